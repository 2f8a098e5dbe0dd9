/*
 * Runs station files through PlainStationBytes in pieces and checks the plain text, the result and
 * the flags that come out. The tests share plainof, which makes a fresh decoder and sink, feeds
 * the pieces in order, finishes, and hands back a snapshot. Expected text comes from a plain twin
 * of the sample where there is one; otherwise the decoded epochs are walked and counted. Tests
 * whose samples read as empty are skipped, not failed.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/station/plainstation.h"
#include "support/files.h"
#include "support/gzipped.h"
#include "support/textlines.h"

namespace zenitrax {
namespace {

using testsupport::gzipped;

struct Collected final : ByteSink {
  std::string text;
  void bytes(std::string_view chunk) override { text.append(chunk); }
};

struct Plain {
  std::string text;
  Result result;
  bool gzip = false;
  bool hatanaka = false;
};

// The last piece may be shorter, since substr clamps at the end; an empty file goes straight to
// finish. The piece size must not be 0, or the loop would never advance. finish also gets the
// sink, so the text is compared and copied after it.
Plain plainof(std::string_view file, std::size_t piece = 65536) {
  PlainStationBytes plain;
  Collected out;
  for (std::size_t at = 0; at < file.size(); at += piece) plain.take(file.substr(at, piece), out);
  plain.finish(out);
  EXPECT_EQ(plain.plainbytes(), out.text.size());
  return {out.text, plain.result(), plain.gzip(), plain.hatanaka()};
}

std::string sample(const std::string &name) { return std::string(ZENITRAX_RINEX_SAMPLES_DIR) + "/" + name; }

// The files without a plain twin: the two full days, gzipped, and a part of
// an hour. Every epoch 30 s after the one before, from its start to its end,
// each with as many records as it names satellites.
TEST(PlainStationBytes, DecodesTheFilesWithoutTwinsToWholeEpochs) {
  struct Recording {
    const char *file;
    bool gzip;
    double first; // [s] of the day
    // Both ends count: 10:00:00 to 10:09:00 is 540 s, so 540 / 30 + 1 = 19 epochs.
    std::size_t epochs;
  };
  const Recording recordings[] = {
      {"AJAC00FRA_R_20242090000_01D_30S_MO.crx.gz", true, 0, 2880}, // 24 hours
      {"NYA100NOR_S_20241270000_01D_30S_MO.crx.gz", true, 0, 2880},
      {"KMS300DNK_R_20221591000_01H_30S_MO.crx", false, 36000, 19}, // 10:00:00 to 10:09:00
  };
  for (const Recording &recording : recordings) {
    SCOPED_TRACE(recording.file);
    const std::string file = testsupport::readtext(sample(recording.file));
    if (file.empty()) GTEST_SKIP() << "samples folder " << ZENITRAX_RINEX_SAMPLES_DIR << " is absent: skipped";
    const Plain plain = plainof(file);
    ASSERT_TRUE(plain.result.ok) << plain.result.message;
    EXPECT_TRUE(plain.gzip == recording.gzip && plain.hatanaka);
    const std::vector<std::string> lines = testsupport::splitlines(plain.text);
    ASSERT_GT(lines.size(), 100u);
    EXPECT_TRUE(lines[0].ends_with("RINEX VERSION / TYPE") && lines[0][20] == 'O') << lines[0];
    std::size_t line = 0;
    while (line < lines.size() && !lines[line].ends_with("END OF HEADER")) ++line;
    ASSERT_LT(line, lines.size());
    ++line;
    std::size_t epochs = 0;
    // One step before the start, so the first epoch passes through the same check as the rest:
    // 35970 + 30 = 36000.
    double lastsecond = recording.first - 30;
    while (line < lines.size()) {
      const std::string &epoch = lines[line];
      ASSERT_TRUE(epoch.starts_with("> 20")) << epoch;
      ASSERT_EQ(epoch[31], '0') << epoch;
      const std::size_t count = std::stoul(epoch.substr(32, 3));
      const double second =
          std::stod(epoch.substr(13, 2)) * 3600 + std::stod(epoch.substr(16, 2)) * 60 + std::stod(epoch.substr(18, 11));
      EXPECT_EQ(second, lastsecond + 30) << epoch;
      lastsecond = second;
      // The last record sits at line + count, which must still be an index into lines.
      ASSERT_LE(line + count, lines.size() - 1);
      for (std::size_t s = 1; s <= count; ++s) {
        const std::string &record = lines[line + s];
        // The size is tested first, so record[0] is not read from an empty line.
        ASSERT_TRUE(record.size() >= 3 && std::string_view("GRECJIS").find(record[0]) != std::string_view::npos &&
                    !record.ends_with(" "))
            << record;
      }
      line += count + 1;
      ++epochs;
    }
    EXPECT_EQ(epochs, recording.epochs);
  }
}

TEST(PlainStationBytes, PassesPlainAndGzippedPlainFilesThrough) {
  const std::string plain = testsupport::readtext(sample("pdel0010.21o"));
  if (plain.empty()) GTEST_SKIP() << "samples folder " << ZENITRAX_RINEX_SAMPLES_DIR << " is absent: skipped";
  // Seven-byte pieces cut across lines, and the one-byte pieces below split even the two-byte gzip
  // signature.
  const Plain asis = plainof(plain, 7);
  EXPECT_TRUE(asis.result.ok && !asis.gzip && !asis.hatanaka);
  EXPECT_TRUE(asis.text == plain);
  const Plain inflated = plainof(gzipped(plain), 1);
  EXPECT_TRUE(inflated.result.ok && inflated.gzip && !inflated.hatanaka);
  EXPECT_TRUE(inflated.text == plain);
}

// Gzipped Compact RINEX cut short: the gzip offset is told, and the plain
// lines decoded up to there are the start of the original, ending whole.
TEST(PlainStationBytes, KeepsWholeLinesOfACutGzippedFile) {
  const std::string compact = testsupport::readtext(sample("pdel0010.21d"));
  const std::string plain = testsupport::readtext(sample("pdel0010.21o"));
  if (compact.empty() || plain.empty())
    GTEST_SKIP() << "samples folder " << ZENITRAX_RINEX_SAMPLES_DIR << " is absent: skipped";
  const std::string file = gzipped(compact);
  const Plain cut = plainof(file.substr(0, file.size() / 2), 1000);
  EXPECT_FALSE(cut.result.ok);
  // rfind from position 0 can match at the start alone, so this is a prefix test. The offset
  // counts compressed bytes: a 1000-byte file cut in half must report byte 500.
  EXPECT_EQ(cut.result.message.rfind("byte " + std::to_string(file.size() / 2) + ": the gzip data ends", 0), 0u)
      << cut.result.message;
  // Without a minimum length, an empty output would pass the prefix comparison below.
  EXPECT_GT(cut.text.size(), plain.size() / 4);
  EXPECT_EQ(plain.compare(0, cut.text.size(), cut.text), 0);
  EXPECT_TRUE(cut.text.ends_with("\n"));
}

} // namespace
} // namespace zenitrax
