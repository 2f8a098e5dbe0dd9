// The input door: NMEA text goes through untouched and cut as it came, the
// decoder is chosen by the first bytes, and a decoder added to a table is
// chosen by its own bytes and gets every one of them.

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/input/decodertable.h"
#include "core/input/inputdoor.h"
#include "core/input/nmeadecoder.h"
#include "support/sentencetext.h"

namespace zenitrax {
namespace {

using testsupport::sentence;

// What the survey was handed, call by call.
class RecordedSurvey : public SurveyInput {
public:
  void nmeatext(std::string_view text) override { calls.emplace_back(text); }
  void endofinput() override { calls.emplace_back("<end>"); }
  void stationheader(const StationHeader &header) override { calls.push_back("<header " + header.marker + ">"); }
  void stationepoch(const StationHeader & /*header*/, const ObservationEpoch &epoch) override {
    calls.push_back("<epoch of " + std::to_string(epoch.satellites.size()) + ">");
  }
  void stationproblem(std::string_view message) override { calls.push_back("<problem " + std::string(message) + ">"); }
  std::vector<std::string> calls;
};

// A binary format of the test's own: frames begin with the bytes 0xA5 0x5A.
// Its decoder keeps every byte it is given and, at the end, hands on how
// many it took.
class FrameDecoder final : public Decoder {
public:
  void take(std::string_view bytes, SurveyInput & /*survey*/) override { taken.append(bytes); }
  void finish(SurveyInput &survey) override { survey.nmeatext("frames:" + taken); }
  std::string taken;
};

int recognisesframes(std::string_view first) { return first.starts_with("\xA5\x5A") ? 2 : 0; }
std::unique_ptr<Decoder> makeframedecoder() { return std::make_unique<FrameDecoder>(); }

// The built-in table with the test's format added before NMEA.
const DecoderRow kWithFrames[] = {
    {"frames", recognisesframes, makeframedecoder},
    {"NMEA 0183", recognisesnmea, makenmeadecoder},
};

const std::string kText = sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                          sentence("GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45") +
                          sentence("GPGSV,2,2,08,15,58,120,47,18,12,030,38,22,44,250,43,24,05,170,35") +
                          "$GPGSV,garbage\r\n" + sentence("GPGLL,4916.45,N,12311.12,W,225444,A");

// kText cut into pieces of size, the last one shorter.
std::vector<std::string> cut(const std::string &text, std::size_t size) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size(); at += size) pieces.push_back(text.substr(at, size));
  return pieces;
}

TEST(InputDoor, NmeaTextGoesOnAsTheSameCallsWithTheSameCuts) {
  struct Row {
    const char *name;
    std::vector<std::string> cuts;
  };
  const Row rows[] = {
      {"one byte a tick", cut(kText, 1)},
      {"seven bytes a tick", cut(kText, 7)},
      {"a sentence's length", cut(kText, 82)},
      {"all at once", {kText}},
      {"cut at a sentence start", {kText.substr(0, 71), kText.substr(71, 1), kText.substr(72)}},
      {"starting inside a sentence", {kText.substr(30, 40), kText.substr(70)}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    RecordedSurvey survey;
    InputDoor door;
    for (const std::string &piece : row.cuts) door.take(piece, survey);
    door.finish(survey);
    std::vector<std::string> expected = row.cuts;
    expected.emplace_back("<end>");
    EXPECT_EQ(survey.calls, expected);
    EXPECT_EQ(door.format(), "") << "a finished stream chooses again";
  }
}

TEST(InputDoor, AnEmptyReadIsNoTickAndAStreamWithoutBytesStillEnds) {
  RecordedSurvey survey;
  InputDoor door;
  door.take("", survey);
  EXPECT_EQ(door.format(), "") << "nothing to choose by";
  door.take("$GP", survey);
  door.take("", survey);
  door.take("GLL", survey);
  door.finish(survey);
  EXPECT_EQ(survey.calls, (std::vector<std::string>{"$GP", "GLL", "<end>"}));

  RecordedSurvey nothing;
  InputDoor(kWithFrames).finish(nothing);
  EXPECT_EQ(nothing.calls, (std::vector<std::string>{"<end>"}));
}

TEST(DecoderTable, ChoosesByTheFirstBytes) {
  struct Row {
    const char *name;
    std::string first;
    std::string_view chosen;
  };
  const Row rows[] = {
      {"a sentence", "$GPGSV,1,1,01", "NMEA 0183"},
      {"an encapsulated sentence", "!AIVDM,1,1", "NMEA 0183"},
      {"the tail of a sentence", "45*7F\r\n", "NMEA 0183"},
      {"a frame's sync bytes", std::string("\xA5\x5A\x01\x00", 4), "frames"},
      {"sync bytes later on", std::string("$GP\xA5\x5A", 5), "NMEA 0183"},
      {"bytes nobody claims", std::string("\x01\x02\x03", 3), "NMEA 0183"},
  };
  EXPECT_EQ(decodertable().back().name, "NMEA 0183") << "the fallback is the last row";
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(choosedecoder(kWithFrames, row.first).name, row.chosen);
  }
  // On a tie the earlier row wins.
  const DecoderRow tied[] = {{"first", recognisesnmea, makenmeadecoder}, {"second", recognisesnmea, makenmeadecoder}};
  EXPECT_EQ(choosedecoder(tied, "$GP").name, "first");
}

TEST(InputDoor, AnAddedDecoderIsChosenByItsBytesAndGetsEveryOne) {
  const std::string stream("\xA5\x5A\x10\x00payload\xA5\x5A\x02\x00ok", 17);
  RecordedSurvey survey;
  InputDoor door(kWithFrames);
  // The first tick is too short to tell anything but the sync bytes.
  door.take(stream.substr(0, 2), survey);
  EXPECT_EQ(door.format(), "frames");
  door.take(stream.substr(2, 9), survey);
  door.take(stream.substr(11), survey);
  EXPECT_TRUE(survey.calls.empty()) << "nothing reaches the survey but what the decoder hands on";
  door.finish(survey);
  EXPECT_EQ(survey.calls, (std::vector<std::string>{"frames:" + stream}));

  // The same door, a new stream of text: chosen again, by what it is.
  door.take(kText, survey);
  EXPECT_EQ(door.format(), "NMEA 0183");
}

// A source that hands out its chunks one a tick, with empty reads between.
class ScriptedSource : public CharacterSource {
public:
  std::deque<std::string> chunks;
  std::uint32_t readcom(std::string &text) override {
    if (chunks.empty()) return 0;
    std::string next = std::move(chunks.front());
    chunks.pop_front();
    if (next.empty()) return 0;
    text = std::move(next);
    return static_cast<std::uint32_t>(text.size());
  }
};

TEST(InputDoor, AnySourceFeedsItTickByTick) {
  ScriptedSource source;
  source.chunks = {"", kText.substr(0, 50), "", kText.substr(50)};
  RecordedSurvey survey;
  InputDoor door;
  std::string chunk;
  std::vector<std::uint32_t> counts;
  while (!source.chunks.empty()) counts.push_back(pollinto(source, chunk, door, survey));
  EXPECT_EQ(counts, (std::vector<std::uint32_t>{0, 50, 0, static_cast<std::uint32_t>(kText.size() - 50)}));
  EXPECT_EQ(survey.calls, (std::vector<std::string>{kText.substr(0, 50), kText.substr(50)}));
}

} // namespace
} // namespace zenitrax
