#include <string>

#include <gtest/gtest.h>

#include "serial/linespeed.h"
#include "serial/sentencewatch.h"
#include "support/sentencetext.h"

namespace zenitrax::serial {
namespace {

using testsupport::sentence;

TEST(SentenceWatch, CountsOnlyWholeSentencesWithAGoodChecksum) {
  const std::string good = sentence("GPGLL,4916.45,N,12311.12,W,225444,A");
  struct Row {
    const char *name;
    std::string stream;
    std::uint64_t sentences;
  };
  std::string badsum = good;
  badsum[badsum.size() - 3] = badsum[badsum.size() - 3] == '0' ? '1' : '0';
  const Row rows[] = {
      {"one", good, 1},
      {"line feed alone", sentence("GPGSV,1,1,00", "\n"), 1},
      {"lower-case digits", "$GPGSV,1,1,00*79\r\n", 1},
      {"a wrong checksum", badsum, 0},
      {"no line end yet", good.substr(0, good.size() - 2), 0},
      {"cut by the next $", good.substr(0, 20) + good, 1},
      {"too short to be one", sentence("GP"), 0},
      {"a control character inside", "$GPGSV,1\x01,1,00*79\r\n", 0},
      {"noise around", "\x93\xff$$*\r\n" + good + "\x01" + good, 2},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Whole, and one character at a time.
    SentenceWatch whole;
    EXPECT_EQ(whole.take(row.stream), row.sentences);
    SentenceWatch bytes;
    std::uint64_t completed = 0;
    for (const char c : row.stream) completed += bytes.take(std::string_view(&c, 1));
    EXPECT_EQ(completed, row.sentences);
    EXPECT_EQ(bytes.sentences(), row.sentences);
    EXPECT_EQ(bytes.characters(), row.stream.size());
  }
  SentenceWatch first;
  EXPECT_EQ(first.take(good + good + "\x01", true), 1u) << "only whether one came";
  EXPECT_EQ(first.characters(), 2 * good.size() + 1);
  EXPECT_EQ(first.take(good), 1u);
  SentenceWatch watch;
  (void)watch.take("\x01\x02$GP");
  (void)watch.take(good);
  EXPECT_EQ(watch.firststart(), 5u) << "the $ of the first whole sentence";
  watch.reset();
  EXPECT_EQ(watch.sentences(), 0u);
  EXPECT_FALSE(watch.firststart());
}

TEST(LineSpeed, StandardRatesOrDetection) {
  for (const std::uint32_t rate : kStandardRates)
    EXPECT_EQ(parselinespeed(std::to_string(rate)), (LineSpeed{rate, false})) << rate;
  EXPECT_EQ(parselinespeed("auto"), (LineSpeed{4800, true}));
  for (const char *text : {"", "300", "600", "4801", "1000000", "9600 ", "+9600", "AUTO", "0x2580"})
    EXPECT_FALSE(parselinespeed(text)) << text;
  EXPECT_EQ(detectionratestext(), "4800, 9600, 38400, 115200, 19200, 57600");
}

} // namespace
} // namespace zenitrax::serial
