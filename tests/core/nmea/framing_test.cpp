#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/nmea/framing.h"
#include "core/nmea/nmealog.h"
#include "support/recordinglog.h"
#include "support/sentencetext.h"

namespace zenitrax {
namespace {

using testsupport::sentence;

// Every accepted GGA is logged as it was cut, which shows what framing handed on.
using testsupport::RecordingLog;

class Framing : public ::testing::Test {
protected:
  void tick(const std::string &chunk) { stream.tick(*sky, chunk); }
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
  RecordingLog log;
  SentenceStream stream{&log};
  const std::string a = sentence("GPGGA,1");
  const std::string b = sentence("GPGGA,2");
};

TEST_F(Framing, NoiseBeforeTheFirstDollarIsDropped) {
  tick("noise\x01\xFF" + a + "$GPG");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], a);
  EXPECT_EQ(stream.restbuffer(), "$GPG");
}

TEST_F(Framing, ChunksWithoutDollar) {
  tick("no sentence here");
  EXPECT_EQ(stream.restbuffer(), "");
  tick("$GPGGA");
  tick(",1*");
  EXPECT_EQ(stream.restbuffer(), "$GPGGA,1*");
  EXPECT_TRUE(log.lines.empty());
  tick("");
  EXPECT_EQ(stream.restbuffer(), "$GPGGA,1*");
}

TEST_F(Framing, ChunkEndingInDollarLeavesJustTheDollar) {
  tick(a + "$");
  EXPECT_EQ(stream.restbuffer(), "$");
  EXPECT_EQ(log.lines, std::vector<std::string>{a});
}

TEST_F(Framing, SentenceSplitOverThreeTicksIsHandedOnOnce) {
  tick(a.substr(0, 3));
  tick(a.substr(3, 4));
  tick(a.substr(7));
  EXPECT_TRUE(log.lines.empty());
  tick("$");
  EXPECT_EQ(log.lines, std::vector<std::string>{a});
}

TEST_F(Framing, BackToBackSentencesWithoutLineEnds) {
  const std::string x = sentence("GPGGA,1", "");
  const std::string y = sentence("GPGGA,2", "");
  tick(x + y + x);
  EXPECT_EQ(log.lines, (std::vector<std::string>{x, y}));
  stream.finish(*sky);
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(stream.counters().sentences, 3u);
}

TEST_F(Framing, AnyChunkingGivesTheSameSentences) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += sentence("GPGGA," + std::to_string(i));
  std::vector<std::string> whole;
  {
    RecordingLog reference;
    SentenceStream once(&reference);
    once.tick(*sky, text);
    once.finish(*sky);
    whole = reference.lines;
  }
  ASSERT_EQ(whole.size(), 30u);
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}}) {
    SCOPED_TRACE(size);
    RecordingLog pieces;
    SentenceStream chunked(&pieces);
    for (std::size_t at = 0; at < text.size(); at += size) chunked.tick(*sky, text.substr(at, size));
    chunked.finish(*sky);
    EXPECT_EQ(pieces.lines, whole);
  }
}

TEST_F(Framing, OverlongTailIsDroppedAtTheEndOfATick) {
  tick("$" + std::string(SentenceStream::kRestLimit - 1, 'x'));
  EXPECT_EQ(stream.restbuffer().size(), SentenceStream::kRestLimit);
  tick("y");
  EXPECT_EQ(stream.restbuffer(), "");
  tick("tail of the lost sentence" + a + "$");
  EXPECT_EQ(log.lines, std::vector<std::string>{a});
}

TEST_F(Framing, BadSentencesDoNotStopTheRestOfTheTick) {
  const std::string brokengsv = sentence("GPGSV,1,1,02,07,4x,083,46,08,20,100,30");
  const std::string gsv = sentence("GPGSV,1,1,01,09,30,200,40");
  tick("$garbage*ZZ\r\n" + brokengsv + gsv + a);
  EXPECT_EQ(sky->coveragearray[cellindex(30, 200)], 1);
  EXPECT_EQ(stream.counters().sentences, 3u);
  EXPECT_EQ(stream.counters().checksum_failures, 1u);
  EXPECT_EQ(stream.counters().gsv_sentences, 2u);
  EXPECT_EQ(stream.counters().reports_accumulated, 1u);
}

TEST_F(Framing, FinishHandsOnTheLastSentence) {
  tick(a + b.substr(0, b.size() - 2)); // no line end after the last one
  EXPECT_EQ(log.lines.size(), 1u);
  stream.finish(*sky);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1], b.substr(0, b.size() - 2));
  EXPECT_EQ(stream.restbuffer(), "");
}

} // namespace
} // namespace zenitrax
