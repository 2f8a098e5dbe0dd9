// Replays the real receiver recordings kept beside the project.

#include <memory>

#include <gtest/gtest.h>

#include "core/nmea/framing.h"
#include "support/recordings.h"

namespace zenitrax {
namespace {

TEST(RealRecordings, EveryRecordingReplaysCleanly) {
  const auto recordings = testsupport::readrecordings(ZENITRAX_SAMPLES_DIR);
  if (!recordings) GTEST_SKIP() << "recordings folder " << ZENITRAX_SAMPLES_DIR << " is absent: skipped";
  int replayed = 0;
  for (const auto &[name, text] : *recordings) {
    SCOPED_TRACE(name);

    auto sky = std::make_unique<SkyState>();
    SentenceStream stream;
    for (std::size_t at = 0; at < text.size(); at += 4096) stream.tick(*sky, std::string_view(text).substr(at, 4096));
    stream.finish(*sky);
    const StreamCounters &counters = stream.counters();
    EXPECT_GT(counters.sentences, 0u);
    // Binary frames between sentences may hold a "$" and cost a sentence or two.
    EXPECT_LT(counters.checksum_failures * 4, counters.sentences);
    for (int cell = 0; cell < kCellCount; ++cell) ASSERT_LE(sky->coveragearray[cell], sky->maxcoverage);
    if (counters.gsv_sentences > 20) {
      EXPECT_GT(counters.reports_accumulated, 0u);
    }
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

} // namespace
} // namespace zenitrax
