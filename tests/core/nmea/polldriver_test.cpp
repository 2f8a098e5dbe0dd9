/*
 * Feeds a poll driver from a scripted queue of chunks and checks what it counts and what reaches
 * the survey behind it. Each pollcom call takes one chunk and adds its size to the counts, but the
 * text goes on to the sentence stream only while processing is set. runpolling repeats such ticks
 * until its condition turns false.
 */
#include <deque>

#include <gtest/gtest.h>

#include "core/nmea/polldriver.h"
#include "core/survey/survey.h"
#include "support/sentencetext.h"

namespace zenitrax {
namespace {

class ScriptedSource : public CharacterSource {
public:
  std::deque<std::string> chunks;
  std::uint32_t readcom(std::string &text) override {
    // An empty queue returns 0 and leaves text as it was, so the caller must go by the count.
    if (chunks.empty()) return 0;
    text = chunks.front();
    chunks.pop_front();
    return static_cast<std::uint32_t>(text.size());
  }
};

TEST(PollDriver, CountsEveryTickAndDiscardsWhileProcessingIsOff) {
  Survey stream(SignalIntake::none);
  SkyState *const sky = &stream.sky();
  PollDriver driver(stream);
  ScriptedSource source;
  const std::string gsv = testsupport::sentence("GPGSV,1,1,01,07,40,083,46");
  // The first sentence is split after 10 characters, so it counts only if the rest buffer carries
  // it over to the next tick.
  source.chunks = {gsv.substr(0, 10), gsv.substr(10) + "$GP", "$GPGSV,garbage", gsv + "$"};
  EXPECT_EQ(driver.pollcom(source), 10u);
  EXPECT_EQ(driver.pollcom(source), gsv.size() - 10 + 3);
  EXPECT_EQ(sky->coveragearray[cellindex(40, 83)], 1);
  driver.processing = false;
  EXPECT_EQ(driver.pollcom(source), 14u); // read and counted, not processed
  EXPECT_EQ(stream.restbuffer(), "$GP");
  driver.processing = true;
  EXPECT_EQ(driver.pollcom(source), gsv.size() + 1);
  EXPECT_EQ(driver.lastcount(), gsv.size() + 1);
  // "$GP" joined to the next chunk makes a damaged first sentence, then the GSV counts.
  EXPECT_EQ(stream.counters().checksum_failures, 1u);
  EXPECT_EQ(sky->coveragearray[cellindex(40, 83)], 2);
  EXPECT_EQ(driver.pollcom(source), 0u);
  EXPECT_EQ(driver.lastcount(), 0u);
  EXPECT_EQ(driver.totalcharacters(), 10u + gsv.size() - 10 + 3 + 14 + gsv.size() + 1);
}

TEST(PollDriver, RunsTicksUntilToldToStop) {
  Survey stream(SignalIntake::none);
  PollDriver driver(stream);
  ScriptedSource source;
  source.chunks = {"a", "b", "c"};
  int ticks = 0;
  runpolling(
      driver, source, [&] { return ticks < 3; }, [&] { ++ticks; });
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(driver.totalcharacters(), 3u);
}

} // namespace
} // namespace zenitrax
