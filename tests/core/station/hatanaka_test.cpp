#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/station/hatanaka.h"
#include "support/files.h"

namespace zenitrax {
namespace {

// Collects the plain lines as a file holds them.
struct TextSink final : LineSink {
  std::string text;
  void line(std::string_view plain) override {
    text.append(plain);
    text.push_back('\n');
  }
};

struct Decoded {
  std::string text;
  Result result;
  std::uint64_t epochs = 0;
};

// The compressed bytes through a stream in pieces of the given size.
Decoded decode(std::string_view compressed, std::size_t piece = 4096) {
  HatanakaStream stream;
  TextSink sink;
  for (std::size_t at = 0; at < compressed.size(); at += piece) stream.take(compressed.substr(at, piece), sink);
  stream.finish();
  return {sink.text, stream.decoder().result(), stream.decoder().epochs()};
}

std::string sample(const std::string &name) { return std::string(ZENITRAX_RINEX_SAMPLES_DIR) + "/" + name; }

// A header line: text, then its label from column 61.
std::string labelled(std::string text, std::string_view label) {
  text.resize(60, ' ');
  return text.append(label);
}

std::string joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text.append(line).push_back('\n');
  return text;
}

std::string firstlines(const std::string &text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// RINEX 3 in Compact RINEX 3.0, line by line (numbered as the messages count):
// a receiver clock offset differenced at second order, a Galileo satellite
// whose arc runs on while GPS leaves and comes back afresh, a special event
// between epochs, flags that change and vanish, values between -1 and 0.
const std::vector<std::string> kCompact3 = {
    labelled("3.0                 COMPACT RINEX FORMAT", "CRINEX VERS   / TYPE"),              // 1
    labelled("TEST                                    18-Dec-26 00:00", "CRINEX PROG / DATE"), // 2
    labelled("     3.04           OBSERVATION DATA    M", "RINEX VERSION / TYPE"),             // 3
    labelled("G    2 C1C L1C", "SYS / # / OBS TYPES"),                                         // 4
    labelled("E    1 C1X", "SYS / # / OBS TYPES"),                                             // 5
    labelled("", "END OF HEADER"),                                                             // 6
    "> 2024 05 06 00 00  0.0000000  0  2      G01E11",                                         // 7
    "2&-123456",                                                                               // 8
    "3&20000000100 2&-500 &5",                                                                 // 9
    "3&22000000200",                                                                           // 10
    "                   3",                                                                    // 11
    "-1000",                                                                                   // 12
    "10 -250 &&",                                                                              // 13
    "2",                                                                                       // 14
    "> 2024 05 06 00 01  0.0000000  4  1",                                                     // 15
    labelled("A SPECIAL EVENT", "COMMENT"),                                                    // 16
    "> 2024 05 06 00 01  0.0000000  0  1      E11",                                            // 17
    "",                                                                                        // 18
    "3",                                                                                       // 19
    "> 2024 05 06 00 01 30.0000000  0  2      E11G01",                                         // 20
    "",                                                                                        // 21
    "7",                                                                                       // 22
    "3&20000001000 2&-1",                                                                      // 23
};

const std::vector<std::string> kPlain3 = {
    labelled("     3.04           OBSERVATION DATA    M", "RINEX VERSION / TYPE"),
    labelled("G    2 C1C L1C", "SYS / # / OBS TYPES"),
    labelled("E    1 C1X", "SYS / # / OBS TYPES"),
    labelled("", "END OF HEADER"),
    "> 2024 05 06 00 00  0.0000000  0  2      -0.000000123456",
    "G01  20000000.100 5        -0.500",
    "E11  22000000.200",
    "> 2024 05 06 00 00 30.0000000  0  2      -0.000000124456",
    "G01  20000000.110          -0.750",
    "E11  22000000.202",
    "> 2024 05 06 00 01  0.0000000  4  1",
    labelled("A SPECIAL EVENT", "COMMENT"),
    "> 2024 05 06 00 01  0.0000000  0  1",
    "E11  22000000.207",
    "> 2024 05 06 00 01 30.0000000  0  2",
    // Third order from the start: 2 (first), 3 (second), 7 (third difference).
    "E11  22000000.222",
    "G01  20000001.000          -0.001",
};

TEST(Hatanaka, DecodesEachSamplePairToItsPlainTwin) {
  struct Pair {
    const char *compressed;
    const char *plain;
  };
  const Pair pairs[] = {
      {"ACOR00ESP_R_20213550000_01D_30S_MO.crx", "ACOR00ESP_R_20213550000_01D_30S_MO.rnx"}, // 3.0, RINEX 3.04
      {"pdel0010.21d", "pdel0010.21o"},                                                     // 3.0, RINEX 3.02
      {"delf0010.21d", "delf0010.21o"}, // 1.0, RINEX 2.11: 20 satellites, 7 types
  };
  for (const Pair &pair : pairs) {
    SCOPED_TRACE(pair.compressed);
    const std::string compressed = testsupport::readtext(sample(pair.compressed));
    const std::string plain = testsupport::readtext(sample(pair.plain));
    if (compressed.empty() || plain.empty())
      GTEST_SKIP() << "samples folder " << ZENITRAX_RINEX_SAMPLES_DIR << " is absent: skipped";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4093}, compressed.size()}) {
      SCOPED_TRACE(piece);
      const Decoded decoded = decode(compressed, piece);
      EXPECT_TRUE(decoded.result.ok) << decoded.result.message;
      ASSERT_EQ(decoded.text.size(), plain.size());
      EXPECT_TRUE(decoded.text == plain);
    }
  }
}

TEST(Hatanaka, RestoresClockOffsetsEventsAndReturningSatellites) {
  const Decoded decoded = decode(joined(kCompact3));
  EXPECT_TRUE(decoded.result.ok) << decoded.result.message;
  EXPECT_EQ(decoded.text, joined(kPlain3));
  EXPECT_EQ(decoded.epochs, 5u);
}

// RINEX 2 in Compact RINEX 1.0: thirteen satellites and six types wrap onto
// continuation lines, the clock offset (F12.9) closes the first epoch line,
// a blank value shows no flags, and a blank value's arc must start again.
TEST(Hatanaka, WrapsRinex2EpochsAndRecordsAt80Columns) {
  std::vector<std::string> compact = {
      labelled("1.0                 COMPACT RINEX FORMAT", "CRINEX VERS   / TYPE"),
      labelled("TEST                                    18-Dec-26 00:00", "CRINEX PROG / DATE"),
      labelled("     2.11           OBSERVATION DATA    G (GPS)", "RINEX VERSION / TYPE"),
      labelled("     6    C1    L1    L2    P2    S1    S2", "# / TYPES OF OBSERV"),
      labelled("", "END OF HEADER"),
      "&24  5  6  0  0  0.0000000  0 13G01G02G03G04G05G06G07G08G09G10G11G12G13",
      "1&123456789",
  };
  std::vector<std::string> plain = {
      compact[2],
      compact[3],
      compact[4],
      " 24  5  6  0  0  0.0000000  0 13G01G02G03G04G05G06G07G08G09G10G11G12 0.123456789",
      "                                G13",
  };
  for (int satellite = 1; satellite <= 13; ++satellite) {
    compact.emplace_back("1&1000 1&-2000  1&4000 1&5000 1&6000   1 4");
    plain.emplace_back("         1.000          -2.0001                          4.000           5.000");
    plain.emplace_back("         6.000");
  }
  // Thirty seconds later with G01 alone: the list's end blanked by "&".
  compact.push_back(std::string(16, ' ') + "3" + std::string(13, ' ') + "&1" + std::string(3, ' ') +
                    std::string(36, '&'));
  compact.emplace_back("-1123456789");
  compact.emplace_back("1 1 1&3000 1 1 1   & &");
  plain.push_back(" 24  5  6  0  0 30.0000000  0  1G01" + std::string(33, ' ') + "-1.000000000");
  plain.emplace_back("         1.001          -1.999           3.000           4.001           5.001");
  plain.emplace_back("         6.001");

  const Decoded decoded = decode(joined(compact));
  EXPECT_TRUE(decoded.result.ok) << decoded.result.message;
  EXPECT_EQ(decoded.text, joined(plain));
}

// Each damage stops the decoding at its line, told by number; every plain
// line before it is kept as it would have been.
TEST(Hatanaka, TellsDamageByLineAndKeepsWhatCameBefore) {
  struct Damage {
    const char *name;
    std::size_t line; // 1-based line of kCompact3 replaced (0: none)
    const char *replacement;
    std::size_t cutafter; // lines kept whole before the end (0: all)
    const char *cutline;  // a last line without its end
    const char *message;
    std::size_t plainlines; // lines of kPlain3 that come out
  };
  const Damage damages[] = {
      {"garbled number", 13, "1x0 -250 &&", 0, nullptr, "line 13: \"1x0\" is no number", 8},
      {"number longer than 64 bits", 9, "3&99999999999999999999 2&-500 &5", 0, nullptr,
       "line 9: \"3&99999999999999999999\"", 5},
      {"value wider than its field", 9, "3&99999999999999 2&-500 &5", 0, nullptr,
       "line 9: satellite \"G01\": a value does not fit", 5},
      {"clock wider than its field", 8, "2&-99999999999999999", 0, nullptr,
       "line 8: the receiver clock offset does not fit", 4},
      {"arc order no digit", 10, "x&22000000200", 0, nullptr, "line 10: \"x&22000000200\"", 6},
      {"difference with no arc", 23, "5 5", 0, nullptr, "line 23: a difference (\"5\")", 16},
      {"more flags than types", 10, "3&22000000200 123", 0, nullptr, "line 10: more flags", 6},
      {"system without types", 7, "> 2024 05 06 00 00  0.0000000  0  2      C01E11", 0, nullptr,
       "line 9: satellite \"C01\": the header gives no observation types", 5},
      {"satellite name", 7, "> 2024 05 06 00 00  0.0000000  0  2      G0xE11", 0, nullptr,
       "line 9: the epoch line's \"G0x\" is no satellite", 5},
      {"count past the list", 7, "> 2024 05 06 00 00  0.0000000  0  3      G01E11", 0, nullptr,
       "line 7: the epoch line names fewer satellites", 4},
      {"damaged flag", 7, "> 2024 05 06 00 00  0.0000000  x  2      G01E11", 0, nullptr,
       "line 7: the epoch line's flag or satellite count", 4},
      {"difference before any epoch", 7, "                   3", 0, nullptr,
       "line 7: an epoch line written as a difference", 4},
      {"no Compact RINEX", 1, "     3.04           OBSERVATION DATA    M", 0, nullptr, "line 1: no Compact RINEX file",
       0},
      {"unknown version", 1, "2.0                 COMPACT RINEX FORMAT                    CRINEX VERS   / TYPE", 0,
       nullptr, "line 1: Compact RINEX version \"2.0\"", 0},
      {"cut inside the header", 0, nullptr, 4, nullptr, "line 4: the file ends inside its header", 2},
      {"cut inside an epoch", 0, nullptr, 9, nullptr, "line 9: the file ends inside an epoch (1 of 2 satellites)", 6},
      {"cut before a clock line", 0, nullptr, 11, nullptr, "line 11: the file ends after an epoch line", 7},
      {"cut inside an event", 0, nullptr, 15, nullptr, "line 15: the file ends inside a special event record", 11},
      {"cut inside a line", 0, nullptr, 12, "1", "line 13: the file ends inside this line", 8},
  };
  for (const Damage &damage : damages) {
    SCOPED_TRACE(damage.name);
    std::vector<std::string> lines = kCompact3;
    if (damage.line > 0) lines[damage.line - 1] = damage.replacement;
    if (damage.cutafter > 0) lines.resize(damage.cutafter);
    std::string text = joined(lines);
    if (damage.cutline != nullptr) text += damage.cutline;
    const Decoded decoded = decode(text, 5);
    EXPECT_FALSE(decoded.result.ok);
    EXPECT_EQ(decoded.result.message.rfind(damage.message, 0), 0u) << decoded.result.message;
    EXPECT_EQ(decoded.text, firstlines(joined(kPlain3), damage.plainlines));
  }
}

TEST(Hatanaka, KnowsItsFirstLine) {
  struct Case {
    std::string first;
    bool hatanaka;
  };
  const Case cases[] = {
      {labelled("3.0                 COMPACT RINEX FORMAT", "CRINEX VERS   / TYPE") + "\r\nmore", true},
      {labelled("1.0                 COMPACT RINEX FORMAT", "CRINEX VERS   / TYPE"), true},
      {labelled("     3.04           OBSERVATION DATA    M", "RINEX VERSION / TYPE") + "\n", false},
      {"CRINEX VERS   / TYPE\n", false},
      {"", false},
  };
  for (const Case &c : cases) EXPECT_EQ(lookshatanaka(c.first), c.hatanaka) << c.first;
}

} // namespace
} // namespace zenitrax
