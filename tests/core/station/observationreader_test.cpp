// The RINEX observation reader on the real station files kept beside the
// project, and on small fixtures of what they do not show: RINEX 2 wrapping,
// event records, time systems, strengths as flags and damaged input.

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/station/gnsstime.h"
#include "core/station/observationreader.h"
#include "support/files.h"

namespace zenitrax {
namespace {

// What the reader handed on, in order: h(eader), e(poch), v(event).
struct Recorder : StationSink {
  std::vector<StationHeader> headers;
  std::vector<ObservationEpoch> epochs;
  std::vector<ObservationEpoch> events;
  std::string order;
  std::vector<const ObservationValue *> storage; // where each epoch's values lay
  void stationheader(const StationHeader &header) override {
    headers.push_back(header);
    order += 'h';
  }
  void stationepoch(const StationHeader &, const ObservationEpoch &epoch) override {
    epochs.push_back(epoch);
    storage.push_back(epoch.values.data());
    order += 'e';
  }
  void stationevent(const StationHeader &, const ObservationEpoch &epoch) override {
    events.push_back(epoch);
    order += 'v';
  }
};

struct Reading {
  Recorder sink;
  ObservationReader reader{sink};
};

// The text through the line splitter in pieces of the given size, as a
// stream would come.
std::unique_ptr<Reading> read(std::string_view text, std::size_t piece = 4096) {
  auto reading = std::make_unique<Reading>();
  LineSplitter splitter;
  for (std::size_t at = 0; at < text.size(); at += piece) splitter.take(text.substr(at, piece), reading->reader);
  splitter.finish(reading->reader);
  reading->reader.finish();
  return reading;
}

std::string codes(const StationHeader &header, GnssSystem system) {
  for (const SystemObservationTypes &types : header.types) {
    if (types.system != system) continue;
    std::string out;
    for (const ObservationCode &code : types.codes) {
      if (!out.empty()) out += ' ';
      out.append(code.text.begin(), code.text.end());
    }
    return out;
  }
  return "(none)";
}

// The value of a code of a satellite ("G05", "S20") in an epoch; null when
// the satellite is not in it.
const ObservationValue *value(const StationHeader &header, const ObservationEpoch &epoch, std::string_view satellite,
                              std::string_view code) {
  for (const SatelliteObservations &s : epoch.satellites) {
    const SystemRow *row = systemrow(s.system);
    const int number = s.system == GnssSystem::sbas ? s.number - 100 : s.number;
    char name[8];
    std::snprintf(name, sizeof name, "%c%02d", row->letter, number);
    if (satellite != name) continue;
    for (const SystemObservationTypes &types : header.types) {
      if (types.system != s.system) continue;
      for (std::size_t k = 0; k < types.codes.size(); ++k)
        if (std::string_view(types.codes[k].text.data(), 3) == code) return &epoch.values[s.first + k];
    }
    ADD_FAILURE() << satellite << " has no code " << code;
    return nullptr;
  }
  return nullptr;
}

std::string satellites(const ObservationEpoch &epoch) {
  std::string out;
  for (const SatelliteObservations &s : epoch.satellites) {
    char name[8];
    std::snprintf(name, sizeof name, "%c%02d", systemrow(s.system)->letter,
                  s.system == GnssSystem::sbas ? s.number - 100 : s.number);
    out += name;
  }
  return out;
}

// A header line: its content in columns 1-60, its label from 61.
std::string headerline(std::string_view content, std::string_view label) {
  std::string line(content);
  line.resize(60, ' ');
  return line.append(label) + "\n";
}

// One observation field: F14.3, then the loss of lock and strength digits.
std::string field(double number, char lli = ' ', char ssi = ' ') {
  char text[32];
  std::snprintf(text, sizeof text, "%14.3f%c%c", number, lli, ssi);
  return text;
}
const std::string kBlankField(16, ' ');

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string rinex3header(std::string_view types, std::string_view extra = "") {
  return headerline("     3.04           OBSERVATION DATA    M: MIXED", "RINEX VERSION / TYPE") +
         headerline("TEST", "MARKER NAME") + std::string(types) + std::string(extra) + headerline("", "END OF HEADER");
}
const std::string kGpsTypes = headerline("G    3 C1C L1C S1C", "SYS / # / OBS TYPES");

std::string rinex2header(std::string_view system, std::string_view types) {
  return headerline("     2.11           OBSERVATION DATA    " + std::string(system), "RINEX VERSION / TYPE") +
         headerline("TEST", "MARKER NAME") + std::string(types) + headerline("", "END OF HEADER");
}

// GPS seconds of 2021-01-01 00:00:00: week 2138, its Friday.
constexpr double kNewYear2021 = 2138 * 604800.0 + 5 * 86400.0;

// ---- the real station files -------------------------------------------------

struct SampleFacts {
  const char *file;
  double version;
  const char *marker;
  const char *receiver;
  const char *antenna;
  std::array<double, 3> position;
  std::vector<std::pair<GnssSystem, const char *>> types;
  std::size_t epochs;
  std::size_t satellites; // over every epoch: counted with awk over the file
  double firsttime;
  const char *firstsatellites;
  std::vector<std::pair<int, int>> channels; // GLONASS slot, frequency channel (99: not given)
};

TEST(ObservationSamples, HeaderFactsAndEpochCounts) {
  const std::vector<SampleFacts> samples{
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx",
       3.04,
       "ACOR",
       "LEICA GR50",
       "LEIAT504        LEIS",
       {4594489.8680, -678367.9920, 4357065.8700},
       {{GnssSystem::gps, "C1C L1C S1C C2S L2S S2S C2W L2W S2W C5Q L5Q S5Q"},
        {GnssSystem::glonass, "C1C L1C S1C C2P L2P S2P C2C L2C S2C C3Q L3Q S3Q"},
        {GnssSystem::galileo, "C1C L1C S1C C5Q L5Q S5Q C6C L6C S6C C7Q L7Q S7Q C8Q L8Q S8Q"},
        {GnssSystem::beidou, "C2I L2I S2I C6I L6I S6I C7I L7I S7I"}},
       25,
       950,
       kNewYear2021 + 354 * 86400.0,
       "G01G07G08G10G16G18G21G23G26G30",
       {{1, 1}, {2, -4}, {10, -7}, {11, 99}, {15, 0}, {24, 2}}},
      {"pdel0010.21o",
       3.02,
       "PDEL",
       "LEICA GRX1200GGPRO",
       "LEIAT504GG      NONE",
       {4551596.0624, -2186893.3724, 3883410.6118},
       {{GnssSystem::gps, "C1C L1C D1C S1C C2W L2W D2W S2W"}, {GnssSystem::glonass, "C1C L1C D1C S1C C2P L2P D2P S2P"}},
       67,
       1324,
       kNewYear2021,
       "G01G07G08",
       {{1, 1}, {16, -1}, {24, 2}}},
      // RINEX 2.11: one list of types for every system, in RINEX 3 terms.
      {"delf0010.21o",
       2.11,
       "DELFT-16",
       "TPS ODYSSEY_E",
       "TRM29659.00     UNAV",
       {3924687.7020, 301132.7660, 5001910.7750},
       {{GnssSystem::gps, "L1C L2W C1C C2W C1W S1C S2W"}, {GnssSystem::glonass, "L1C L2P C1C C2P C1P S1C S2P"}},
       105,
       2079,
       kNewYear2021,
       "G07G23G26G20G21G18R24R09G08G27G10G16R18G13R01R16R17G15R02R15",
       {{1, 99}, {24, 99}}},
  };
  for (const SampleFacts &sample : samples) {
    SCOPED_TRACE(sample.file);
    const std::string path = std::string(ZENITRAX_RINEX_SAMPLES_DIR) + "/" + sample.file;
    const std::string text = testsupport::readtext(path);
    if (text.empty()) GTEST_SKIP() << "station file " << path << " is absent: skipped";
    const auto reading = read(text);
    ASSERT_FALSE(reading->reader.failed()) << reading->reader.error();
    const Recorder &sink = reading->sink;
    ASSERT_EQ(sink.headers.size(), 1u);
    const StationHeader &header = sink.headers.front();
    EXPECT_DOUBLE_EQ(header.version, sample.version);
    EXPECT_EQ(header.marker, sample.marker);
    EXPECT_EQ(header.receivertype, sample.receiver);
    EXPECT_EQ(header.antennatype, sample.antenna);
    ASSERT_TRUE(header.position.has_value());
    EXPECT_EQ(*header.position, sample.position);
    EXPECT_EQ(header.interval, 30.0);
    EXPECT_EQ(header.timesystem, 'G');
    for (const auto &[system, list] : sample.types) EXPECT_EQ(codes(header, system), list);
    for (const auto &[slot, channel] : sample.channels) EXPECT_EQ(header.glonasschannel[slot], channel) << "R" << slot;
    // Each writes the 1-9 mapping comment, and each writes dB-Hz.
    EXPECT_TRUE(header.strengthnote);
    EXPECT_FALSE(header.strengthflags);
    ASSERT_EQ(sink.epochs.size(), sample.epochs);
    std::size_t total = 0;
    for (const ObservationEpoch &epoch : sink.epochs) {
      total += epoch.satellites.size();
      EXPECT_EQ(epoch.flag, EpochFlag::ok);
    }
    EXPECT_EQ(total, sample.satellites);
    EXPECT_EQ(sink.epochs.front().gpstime, sample.firsttime);
    EXPECT_EQ(sink.epochs[1].gpstime, sample.firsttime + 30.0);
    EXPECT_EQ(satellites(sink.epochs.front()).substr(0, std::string_view(sample.firstsatellites).size()),
              sample.firstsatellites);
    EXPECT_EQ(sink.order, "h" + std::string(sample.epochs, 'e'));
  }
}

struct SampleValue {
  const char *file;
  std::size_t epoch;
  const char *satellite;
  const char *code;
  double value; // 0: absent
  int lli;
  int ssi;
};

TEST(ObservationSamples, ValuesAndFlagsAsTheFileWritesThem) {
  const SampleValue rows[] = {
      // "G01  24600158.420   129274705.78406        38.300 ..."
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 0, "G01", "C1C", 24600158.420, 0, 0},
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 0, "G01", "L1C", 129274705.784, 0, 6},
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 0, "G01", "S1C", 38.300, 0, 0},
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 0, "G01", "L5Q", 96536320.758, 0, 6},
      // G16 has no L2C: three blank fields, then L2W.
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 0, "G16", "C2S", 0.0, 0, 0},
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 0, "G16", "C2W", 21389145.280, 0, 0},
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 0, "G18", "L5Q", 98509081.276, 1, 6},
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 0, "E33", "L1C", 148298627.714, 4, 6},
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 0, "C05", "L2I", 211380189.551, 1, 5},
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 0, "C05", "C6I", 0.0, 0, 0},
      {"ACOR00ESP_R_20213550000_01D_30S_MO.rnx", 1, "E33", "C1C", 28234918.560, 0, 0},
      // "G01  23304001.080   122463355.10707      3646.410          43.250 ..."
      {"pdel0010.21o", 0, "G01", "L1C", 122463355.107, 0, 7},
      {"pdel0010.21o", 0, "G01", "D1C", 3646.410, 0, 0},
      {"pdel0010.21o", 66, "G07", "D1C", -284.672, 0, 0},
      {"pdel0010.21o", 66, "G08", "L2W", 84713666.637, 0, 9},
      // RINEX 2, two lines per satellite: " 126298057.858 6  98414080.64743 ..."
      {"delf0010.21o", 0, "G07", "L1C", 126298057.858, 0, 6},
      {"delf0010.21o", 0, "G07", "L2W", 98414080.647, 4, 3},
      {"delf0010.21o", 0, "G07", "C1W", 24033719.353, 0, 0},
      {"delf0010.21o", 0, "G07", "S2W", 22.000, 4, 0},
      // the eighth satellite, a GLONASS one, on lines 45 and 46
      {"delf0010.21o", 0, "R09", "L2P", 93477190.884, 0, 7},
      {"delf0010.21o", 0, "R09", "C1P", 22506777.465, 0, 0},
      {"delf0010.21o", 0, "R09", "S2P", 43.000, 0, 0},
      // the last epoch's satellite after the continuation line
      {"delf0010.21o", 104, "G01", "C1C", 23969098.480, 0, 0},
      {"delf0010.21o", 104, "G01", "S2W", 20.000, 4, 0},
  };
  std::string loaded;
  std::unique_ptr<Reading> reading;
  for (const SampleValue &row : rows) {
    SCOPED_TRACE(std::string(row.file) + " " + row.satellite + " " + row.code);
    if (loaded != row.file) {
      const std::string path = std::string(ZENITRAX_RINEX_SAMPLES_DIR) + "/" + row.file;
      const std::string text = testsupport::readtext(path);
      if (text.empty()) GTEST_SKIP() << "station file " << path << " is absent: skipped";
      reading = read(text);
      loaded = row.file;
      ASSERT_FALSE(reading->reader.failed()) << reading->reader.error();
    }
    const Recorder &sink = reading->sink;
    ASSERT_LT(row.epoch, sink.epochs.size());
    const ObservationValue *found = value(sink.headers.back(), sink.epochs[row.epoch], row.satellite, row.code);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->present, row.value != 0.0);
    if (row.value != 0.0) {
      EXPECT_NEAR(found->value, row.value, 5e-4);
    }
    EXPECT_EQ(found->lli, row.lli);
    EXPECT_EQ(found->ssi, row.ssi);
  }
}

TEST(ObservationSamples, TheEpochsVectorsAreReusedOnceLargeEnough) {
  const std::string path = std::string(ZENITRAX_RINEX_SAMPLES_DIR) + "/ACOR00ESP_R_20213550000_01D_30S_MO.rnx";
  const std::string text = testsupport::readtext(path);
  if (text.empty()) GTEST_SKIP() << "station file " << path << " is absent: skipped";
  const auto reading = read(text);
  const Recorder &sink = reading->sink;
  ASSERT_EQ(sink.epochs.size(), 25u);
  // The values move only when an epoch needs more of them than any before.
  std::size_t most = 0;
  for (std::size_t i = 0; i < sink.epochs.size(); ++i) {
    const std::size_t size = sink.epochs[i].values.size();
    if (i > 0 && size <= most) {
      EXPECT_EQ(sink.storage[i], sink.storage[i - 1]) << "epoch " << i;
    }
    most = std::max(most, size);
  }
}

// ---- fixtures ----------------------------------------------------------------

TEST(ObservationReader, Rinex2TypesBecomeRinex3CodesByTheirPairing) {
  struct Row {
    const char *name;
    const char *filesystem;
    const char *types; // as listed in # / TYPES OF OBSERV
    GnssSystem system;
    const char *expected;
  };
  const Row rows[] = {
      {"geodetic GPS", "G", "L1 L2 C1 P2 P1 S1 S2 D1 D2", GnssSystem::gps, "L1C L2W C1C C2W C1W S1C S2W D1C D2W"},
      {"P code only", "G", "L1 L2 P1 P2 S1", GnssSystem::gps, "L1W L2W C1W C2W S1W"},
      {"civil L2", "G", "C1 L1 C2 L2 S2", GnssSystem::gps, "C1C L1C C2C L2C S2C"},
      {"civil and P on L2", "G", "C1 L1 C2 P2 L2", GnssSystem::gps, "C1C L1C C2C C2W L2W"},
      {"band 5", "G", "C1 L1 C5 L5 S5", GnssSystem::gps, "C1C L1C C5X L5X S5X"},
      {"GLONASS P", "M", "L1 L2 C1 P2 P1 S1 S2", GnssSystem::glonass, "L1C L2P C1C C2P C1P S1C S2P"},
      {"Galileo", "M", "C1 L1 C5 L5 C7 L7 P1", GnssSystem::galileo, "C1X L1X C5X L5X C7X L7X C1W"},
      {"SBAS", "M", "C1 L1 C5 S1", GnssSystem::sbas, "C1C L1C C5X S1C"},
      {"GLONASS file", "R", "C1 L1 P2 L2", GnssSystem::glonass, "C1C L1C C2P L2P"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> types;
    std::string list;
    for (std::string_view rest = row.types; !rest.empty();) {
      const std::size_t space = rest.find(' ');
      types.emplace_back(rest.substr(0, space));
      rest = space == std::string_view::npos ? "" : rest.substr(space + 1);
    }
    char count[8];
    std::snprintf(count, sizeof count, "%6zu", types.size());
    list = count;
    for (const std::string &type : types) list += "    " + type;
    const auto reading = read(rinex2header(row.filesystem, headerline(list, "# / TYPES OF OBSERV")));
    ASSERT_FALSE(reading->reader.failed()) << reading->reader.error();
    ASSERT_EQ(reading->sink.headers.size(), 1u);
    EXPECT_EQ(codes(reading->sink.headers[0], row.system), row.expected);
  }
}

TEST(ObservationReader, Rinex2WrapsSatellitesAtTwelveAndValuesAtFive) {
  // Seven types: two lines a satellite; thirteen satellites: a second line of them.
  std::string text =
      rinex2header("M (MIXED)", headerline("     7    L1    L2    C1    P2    P1    S1    S2", "# / TYPES OF OBSERV"));
  text += " 21  1  1  0  0 30.0000000  0 13G01G02G03G04G05G06G07G08G09G10R11 12 0.000123456\n";
  text += std::string(32, ' ') + "S20\n";
  for (int satellite = 1; satellite <= 13; ++satellite) {
    const double base = satellite * 1000.0;
    // the first line's fourth field blank, the second line's last one too
    text +=
        field(base + 1, '1', '7') + field(base + 2) + field(base + 3, ' ', '5') + kBlankField + field(base + 5) + "\n";
    text += field(base + 6, ' ', '4') + "\n";
  }
  text += " 21  1  1  0  1  0.0000000  0  1G05\n" + field(1.5) + "\n\n";
  const auto reading = read(text, 7);
  ASSERT_FALSE(reading->reader.failed()) << reading->reader.error();
  const Recorder &sink = reading->sink;
  ASSERT_EQ(sink.epochs.size(), 2u);
  const ObservationEpoch &epoch = sink.epochs[0];
  EXPECT_EQ(satellites(epoch), "G01G02G03G04G05G06G07G08G09G10R11G12S20");
  EXPECT_EQ(epoch.satellites[12].number, 120); // SBAS by its PRN
  EXPECT_EQ(epoch.gpstime, kNewYear2021 + 30.0);
  EXPECT_DOUBLE_EQ(epoch.clockoffset, 0.000123456);
  const StationHeader &header = sink.headers.back();
  struct Expect {
    const char *satellite;
    const char *code;
    double value;
    int lli;
    int ssi;
  };
  const Expect expects[] = {
      {"G01", "L1C", 1001, 1, 7},  {"G01", "C2W", 0, 0, 0},     {"G01", "C1W", 1005, 0, 0},
      {"G01", "S1C", 1006, 0, 4},  {"G01", "S2W", 0, 0, 0},     {"R11", "L2P", 11002, 0, 0},
      {"R11", "S1C", 11006, 0, 4}, {"G12", "C1C", 12003, 0, 5}, {"S20", "L1C", 13001, 1, 7},
      {"S20", "S1C", 13006, 0, 4},
  };
  for (const Expect &e : expects) {
    SCOPED_TRACE(std::string(e.satellite) + " " + e.code);
    const ObservationValue *found = value(header, epoch, e.satellite, e.code);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->present, e.value != 0.0);
    EXPECT_EQ(found->value, e.value);
    EXPECT_EQ(found->lli, e.lli);
    EXPECT_EQ(found->ssi, e.ssi);
  }
  // A satellite whose values end early has the rest absent.
  const ObservationValue *short1 = value(header, sink.epochs[1], "G05", "L2W");
  ASSERT_NE(short1, nullptr);
  EXPECT_FALSE(short1->present);
  EXPECT_EQ(value(header, sink.epochs[1], "G05", "L1C")->value, 1.5);
}

TEST(ObservationReader, EventRecordsAreTakenNotMistakenForObservations) {
  std::string text = rinex3header(kGpsTypes, headerline(padded("ANT-1", 20) + "TRM59800.00     NONE", "ANT # / TYPE"));
  text += "> 2021 01 01 00 00  0.0000000  0  1\n";
  text += "G01" + field(2.0e7) + field(1.0e8, ' ', '7') + field(45.0) + "\n";
  // A new site: its name and antenna, and a comment, in header lines.
  text += "> 2021 01 01 00 00 30.0000000  3  3\n";
  text += headerline("NEW", "MARKER NAME");
  text += headerline(padded("ANT-2", 20) + "LEIAR25.R4      LEIT", "ANT # / TYPE");
  text += headerline("moved to the roof", "COMMENT");
  // Cycle slips found afterwards: a record shaped like observations.
  text += "> 2021 01 01 00 00 30.0000000  6  1\n";
  text += "G01" + kBlankField + field(1.0e8 + 5, '1') + "\n";
  // Power restored: observations follow.
  text += "> 2021 01 01 00 01  0.0000000  1  1\n";
  text += "G01" + field(2.1e7) + field(1.1e8) + field(44.0) + "\n";
  // An external event with no records, and a header record of no change, time left blank.
  text += "> 2021 01 01 00 01 10.0000000  5  0\n";
  text += ">" + std::string(30, ' ') + "4  1\n";
  text += headerline("just a remark", "COMMENT");
  text += "> 2021 01 01 00 01 30.0000000  0  0\n";
  const auto reading = read(text);
  ASSERT_FALSE(reading->reader.failed()) << reading->reader.error();
  const Recorder &sink = reading->sink;
  EXPECT_EQ(sink.order, "hehveevve");
  ASSERT_EQ(sink.headers.size(), 2u);
  EXPECT_EQ(sink.headers[0].marker, "TEST");
  EXPECT_EQ(sink.headers[0].antennatype, "TRM59800.00     NONE");
  EXPECT_EQ(sink.headers[1].marker, "NEW");
  EXPECT_EQ(sink.headers[1].antennanumber, "ANT-2");
  EXPECT_EQ(sink.headers[1].antennatype, "LEIAR25.R4      LEIT");
  ASSERT_EQ(sink.epochs.size(), 4u);
  EXPECT_EQ(sink.epochs[1].flag, EpochFlag::cycleslips);
  EXPECT_EQ(sink.epochs[1].satellites.size(), 1u);
  EXPECT_EQ(value(sink.headers[1], sink.epochs[1], "G01", "L1C")->lli, 1);
  EXPECT_EQ(sink.epochs[2].flag, EpochFlag::powerfailure);
  EXPECT_EQ(sink.epochs[2].gpstime, kNewYear2021 + 60.0);
  // An epoch with no satellites is handed on, empty.
  EXPECT_EQ(sink.epochs[3].flag, EpochFlag::ok);
  EXPECT_TRUE(sink.epochs[3].satellites.empty());
  ASSERT_EQ(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0].flag, EpochFlag::newsite);
  EXPECT_EQ(sink.events[0].gpstime, kNewYear2021 + 30.0);
  EXPECT_EQ(sink.events[1].flag, EpochFlag::external);
  EXPECT_EQ(sink.events[2].flag, EpochFlag::headerinfo);
  EXPECT_EQ(sink.events[2].gpstime, 0.0);
  EXPECT_EQ(reading->reader.epochs(), 4u);
  EXPECT_EQ(reading->reader.events(), 3u);
}

TEST(ObservationReader, Rinex2EventMayChangeTheObservationTypes) {
  std::string text = rinex2header("G", headerline("     2    C1    L1", "# / TYPES OF OBSERV"));
  text += " 21  1  1  0  0  0.0000000  0  1G01\n" + field(2.0e7) + field(1.0e8) + "\n";
  text += std::string(28, ' ') + "4  1\n";
  text += headerline("     3    C1    L1    S1", "# / TYPES OF OBSERV");
  text += " 21  1  1  0  0 30.0000000  0  1G01\n" + field(2.0e7) + field(1.0e8) + field(41.0) + "\n";
  const auto reading = read(text);
  ASSERT_FALSE(reading->reader.failed()) << reading->reader.error();
  const Recorder &sink = reading->sink;
  EXPECT_EQ(sink.order, "hehve");
  EXPECT_EQ(codes(sink.headers.back(), GnssSystem::gps), "C1C L1C S1C");
  EXPECT_EQ(value(sink.headers.back(), sink.epochs[1], "G01", "S1C")->value, 41.0);
}

TEST(ObservationReader, EpochTimesBecomeGpsTime) {
  struct Row {
    const char *name;
    const char *scale; // of TIME OF FIRST OBS; "" for none
    const char *filesystem;
    double offset; // GPS time minus the written time [s]
  };
  const Row rows[] = {
      {"GPS", "GPS", "M", 0.0},
      {"Galileo", "GAL", "M", 0.0},
      {"QZSS", "QZS", "M", 0.0},
      {"GLONASS is UTC", "GLO", "M", 18.0},
      {"BeiDou", "BDT", "M", 14.0},
      {"mixed, unsaid", "", "M", 0.0},
      {"GLONASS file, unsaid", "", "R", 18.0},
      {"BeiDou file, unsaid", "", "C", 14.0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::string types;
    for (const char letter : std::string_view("GRCEJ"))
      types += headerline(std::string(1, letter) + "    1 C1C", "SYS / # / OBS TYPES");
    const std::string text =
        headerline(std::string("     3.04           OBSERVATION DATA    ") + row.filesystem, "RINEX VERSION / TYPE") +
        types +
        headerline(std::string("  2021    01    01    00    00    0.0000000     ") + row.scale, "TIME OF FIRST OBS") +
        headerline("", "END OF HEADER") + "> 2021 01 01 00 00  0.0000000  0  0\n";
    const auto reading = read(text);
    ASSERT_FALSE(reading->reader.failed()) << reading->reader.error();
    ASSERT_EQ(reading->sink.epochs.size(), 1u);
    EXPECT_EQ(reading->sink.epochs[0].gpstime, kNewYear2021 + row.offset);
  }
  // RINEX 2 years are two digits: 80 to 99 the last century.
  const auto old =
      read(rinex2header("G", headerline("     1    C1", "# / TYPES OF OBSERV")) + " 99 12 31 23 59 59.5000000  0  0\n");
  ASSERT_EQ(old->sink.epochs.size(), 1u);
  EXPECT_EQ(old->sink.epochs[0].gpstime, secondssincegpsepoch(CalendarTime{1999, 12, 31, 23, 59, 59.5}));
}

TEST(ObservationReader, StrengthFlagsAreToldFromTheValues) {
  struct Row {
    const char *name;
    std::string types;
    std::string satellites; // the first epoch's lines
    bool flags;
    const char *order; // of the sink's calls
    std::string comment{};
  };
  const std::string withs = headerline("G    2 C1C S1C", "SYS / # / OBS TYPES");
  const std::string withouts = headerline("G    1 C1C", "SYS / # / OBS TYPES");
  const std::string noS = "G01" + field(2e7) + "\nG02" + field(2e7) + "\n";
  const Row rows[] = {
      {"dB-Hz", withs, "G01" + field(2e7) + field(45.25) + "\nG02" + field(2e7) + field(8.0) + "\n", false, "hee"},
      {"flags 1 to 9", withs, "G01" + field(2e7) + field(7.0) + "\nG02" + field(2e7) + field(1.0) + "\n", true, "hee"},
      {"a flag and a blank", withs, "G01" + field(2e7) + field(9.0) + "\nG02" + field(2e7) + "\n", true, "hee"},
      {"whole dB-Hz", withs, "G01" + field(2e7) + field(40.0) + "\nG02" + field(2e7) + field(9.0) + "\n", false, "hee"},
      {"fractions below 10", withs, "G01" + field(2e7) + field(5.5) + "\nG02" + field(2e7) + field(6.0) + "\n", false,
       "hee"},
      // The second epoch decides, and the header comes again.
      {"no S values at first", withs, noS, true, "hehe"},
      {"no S types", withouts, noS, false, "hee"},
      // The comment of the real station files, whose S values are dB-Hz.
      {"the 1-9 comment over dB-Hz", withs, "G01" + field(2e7) + field(45.25) + "\nG02" + field(2e7) + "\n", false,
       "hee", headerline("SNR is mapped to RINEX snr flag value [1-9]", "COMMENT")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // The second epoch's strength says the opposite: the first epoch with any decides.
    std::string second = row.flags ? field(33.0) : field(3.0);
    if (row.order == std::string("hehe")) second = field(3.0); // this one is the first with any
    if (row.types == withouts) second.clear();
    const std::string text = rinex3header(row.types, row.comment) + "> 2021 01 01 00 00  0.0000000  0  2\n" +
                             row.satellites + "> 2021 01 01 00 00 30.0000000  0  1\nG01" + field(2e7) + second + "\n";
    const auto reading = read(text);
    ASSERT_FALSE(reading->reader.failed()) << reading->reader.error();
    EXPECT_EQ(reading->sink.order, row.order);
    EXPECT_EQ(reading->sink.headers.back().strengthflags, row.flags);
    EXPECT_EQ(reading->sink.headers.back().strengthnote, !row.comment.empty());
  }
}

struct BadInput {
  const char *name;
  std::string text;
  const char *error;  // a part of the message, line number included
  std::size_t epochs; // handed on before
};

TEST(ObservationReader, BadInputGetsAClearErrorAndKeepsWhatCameBefore) {
  const std::string header = rinex3header(kGpsTypes);
  const std::string epoch = "> 2021 01 01 00 00  0.0000000  0  1\nG01" + field(2e7) + field(1e8) + field(40.0) + "\n";
  const std::string version = headerline("     3.04           OBSERVATION DATA    M", "RINEX VERSION / TYPE");
  const std::string end = headerline("", "END OF HEADER");
  const BadInput rows[] = {
      {"not RINEX", "$GPGSV,3,1,11,03,03,111,00*74\n", "line 1: not a RINEX observation file", 0},
      {"navigation", headerline("     3.04           N: GNSS NAV DATA    M", "RINEX VERSION / TYPE"),
       "line 1: not an observation file", 0},
      {"version 1", headerline("     1.00           OBSERVATION DATA    G", "RINEX VERSION / TYPE"),
       "line 1: RINEX version 1.00 is not read", 0},
      {"empty", "", "the file is not a RINEX observation file: it is empty", 0},
      {"no types", version + end, "line 2: the header gives no observation types", 0},
      {"too few codes", version + headerline("G    4 C1C L1C S1C", "SYS / # / OBS TYPES") + end,
       "line 3: the observation types of G stop after 3 of the 4 announced", 0},
      {"too few before the next system",
       version + headerline("G    4 C1C L1C S1C", "SYS / # / OBS TYPES") +
           headerline("R    1 C1C", "SYS / # / OBS TYPES") + end,
       "line 3: the observation types of G stop after 3", 0},
      {"too many codes", version + headerline("G    2 C1C L1C S1C", "SYS / # / OBS TYPES") + end,
       "line 2: more observation codes of G are listed than announced", 0},
      {"a repeated code", version + headerline("G    3 C1C L1C C1C", "SYS / # / OBS TYPES") + end,
       "line 2: the observation code C1C of G is listed twice", 0},
      {"a system twice", version + kGpsTypes + kGpsTypes + end, "line 3: the observation types of G are given twice",
       0},
      {"an unknown system", version + headerline("X    1 C1C", "SYS / # / OBS TYPES") + end,
       "line 2: observation types for the unknown satellite system \"X\"", 0},
      {"not a code", version + headerline("G    1 C1", "SYS / # / OBS TYPES") + end,
       "line 2: the observation code \"C1\" is not a RINEX 3 code", 0},
      {"RINEX 2 count", rinex2header("G", headerline("     3    C1    L1", "# / TYPES OF OBSERV")),
       "line 4: the observation types stop after 2 of the 3 announced", 0},
      {"RINEX 2 repeated", rinex2header("G", headerline("     2    C1    C1", "# / TYPES OF OBSERV")),
       "line 3: the observation type C1 is listed twice", 0},
      {"unknown time system",
       version + kGpsTypes + headerline("  2021    01    01    00    00    0.0000000     XYZ", "TIME OF FIRST OBS") +
           end,
       "line 3: the time system \"XYZ\" of TIME OF FIRST OBS", 0},
      {"no end of header", version + kGpsTypes, "line 2: the file ends inside its header", 0},
      {"a system without types", header + epoch + "> 2021 01 01 00 00 30.0000000  0  1\nE05" + field(1) + "\n",
       "line 8: the satellite E05 is of a system the header gives no observation types", 1},
      {"an unknown satellite", header + "> 2021 01 01 00 00 30.0000000  0  1\nX05" + field(1) + "\n",
       "line 6: the satellite \"X05\" is not a satellite", 0},
      {"not a number", header + epoch + "> 2021 01 01 00 00 30.0000000  0  1\nG01  24600158.4x0\n",
       "line 8: the value \"  24600158.4x0\" of G01 is not a number", 1},
      {"a flag that is no digit", header + "> 2021 01 01 00 00 30.0000000  0  1\nG01  24600158.420x\n",
       "line 6: the flag \"x\" beside a value of G01 is not a digit", 0},
      {"more values than types",
       header + "> 2021 01 01 00 00 30.0000000  0  1\nG01" + field(1) + field(2) + field(3) + field(4) + "\n",
       "line 6: the line of G01 has more values than the header's 3 observation types", 0},
      {"a short epoch", header + "> 2021 01 01 00 00  0.0000000  0  2\nG01" + field(1) + "\n" + epoch,
       "line 7: a new epoch begins after 1 of the 2 satellites", 0},
      {"a truncated last epoch", header + epoch + "> 2021 01 01 00 00 30.0000000  0  2\nG01" + field(1) + "\n",
       "line 8: the file ends inside an epoch (1 of its 2 records read)", 1},
      {"a satellite where an epoch was due", header + epoch + "G02" + field(1) + "\n",
       "line 7: an epoch record (starting with '>') was due", 1},
      {"an event short of its header lines",
       header + "> 2021 01 01 00 00  0.0000000  4  2\n" + headerline("x", "COMMENT") + epoch,
       "line 7: a new epoch begins after 1 of the 2 header lines of the event before", 0},
      {"month 13", header + "> 2021 13 01 00 00  0.0000000  0  0\n", "line 5: the epoch record", 0},
      {"flag 7", header + epoch + "> 2021 01 01 00 00 30.0000000  7  0\n", "has no flag 0 to 6", 1},
      {"a date that does not read", header + "> 2021 01 x1 00 00  0.0000000  0  0\n", "has no readable date", 0},
      {"an observation epoch with a blank date", header + ">" + std::string(30, ' ') + "0  0\n", "has no readable date",
       0},
      {"RINEX 2 satellites short of the count",
       rinex2header("G", headerline("     1    C1", "# / TYPES OF OBSERV")) +
           " 21  1  1  0  0  0.0000000  0  3G01G02\n",
       "line 5: the epoch lists 2 of its 3 satellites", 0},
      {"RINEX 2 continuation missing",
       rinex2header("G", headerline("     1    C1", "# / TYPES OF OBSERV")) +
           " 21  1  1  0  0  0.0000000  0 13G01G02G03G04G05G06G07G08G09G10G11G12\n" + field(1) + "\n",
       "line 6: a continuation of the epoch's satellites was due", 0},
  };
  for (const BadInput &row : rows) {
    SCOPED_TRACE(row.name);
    const auto reading = read(row.text);
    ASSERT_TRUE(reading->reader.failed());
    const std::string error = reading->reader.error();
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    EXPECT_EQ(reading->sink.epochs.size(), row.epochs);
    // Nothing is taken after the error.
    reading->reader.line("> 2021 01 01 00 02  0.0000000  0  0");
    EXPECT_EQ(reading->reader.error(), error);
    EXPECT_EQ(reading->sink.epochs.size(), row.epochs);
  }
}

TEST(ObservationReader, MissingValuesAreBlanksZerosOrAsterisks) {
  // RINEX writes a missing value as blanks or 0.0; a writer whose number
  // outgrew F14.3 fills the field with asterisks.
  const std::string text = rinex3header(kGpsTypes) + "> 2021 01 01 00 00  0.0000000  0  2\nG01" + field(0.0, ' ', '3') +
                           "**************" + "1 " + field(40.0) + "\nG02" + kBlankField + field(-1.0) + "\n";
  const auto reading = read(text);
  ASSERT_FALSE(reading->reader.failed()) << reading->reader.error();
  ASSERT_EQ(reading->sink.epochs.size(), 1u);
  const StationHeader &header = reading->sink.headers[0];
  const ObservationEpoch &epoch = reading->sink.epochs[0];
  EXPECT_FALSE(value(header, epoch, "G01", "C1C")->present);
  EXPECT_EQ(value(header, epoch, "G01", "C1C")->ssi, 3);
  EXPECT_FALSE(value(header, epoch, "G01", "L1C")->present);
  EXPECT_EQ(value(header, epoch, "G01", "L1C")->lli, 1);
  EXPECT_EQ(value(header, epoch, "G01", "S1C")->value, 40.0);
  EXPECT_FALSE(value(header, epoch, "G02", "C1C")->present);
  EXPECT_EQ(value(header, epoch, "G02", "L1C")->value, -1.0);
  EXPECT_FALSE(value(header, epoch, "G02", "S1C")->present);
  EXPECT_EQ(reading->reader.overflowfields(), 1u);
}

TEST(ObservationReader, NumbersReadAsStrtodWouldReadThem) {
  // Every digit string of a field gives the double nearest its decimal value.
  const char *fields[] = {
      "  24600158.420", "-0.001",         "-.5", "+12.25",      "0.1", "999999999.999", "-123456789.123",
      "12345678901234", "0.000000000001", "  7", "-3253259.123"};
  for (const char *text : fields) {
    SCOPED_TRACE(text);
    char padded[15];
    std::snprintf(padded, sizeof padded, "%14s", text);
    const auto reading = read(rinex3header(kGpsTypes) + "> 2021 01 01 00 00  0.0000000  0  1\nG01" + padded + "\n");
    ASSERT_FALSE(reading->reader.failed()) << reading->reader.error();
    EXPECT_EQ(value(reading->sink.headers[0], reading->sink.epochs[0], "G01", "C1C")->value,
              std::strtod(text, nullptr));
  }
}

TEST(ObservationReader, RecognisesAnObservationHeaderByItsFirstLine) {
  struct Row {
    const char *name;
    std::string bytes;
    bool observation;
  };
  const Row rows[] = {
      {"RINEX 3", headerline("     3.04           OBSERVATION DATA    M: MIXED", "RINEX VERSION / TYPE"), true},
      {"lower case", headerline("     3.05           Observation data    M (MIXED)", "RINEX VERSION / TYPE"), true},
      {"RINEX 2, CRLF",
       headerline("     2.11           OBSERVATION DATA    G (GPS)", "RINEX VERSION / TYPE").insert(80, "\r"), true},
      {"navigation", headerline("     3.04           N: GNSS NAV DATA    M: MIXED", "RINEX VERSION / TYPE"), false},
      {"Hatanaka", headerline("3.0                 COMPACT RINEX FORMAT", "CRINEX VERS   / TYPE"), false},
      {"NMEA", "$GPGSV,3,1,11,03,03,111,00*74\r\n", false},
      {"empty", "", false},
      {"a few bytes", "     3.0", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(looksobservation(row.bytes), row.observation);
  }
}

} // namespace
} // namespace zenitrax
