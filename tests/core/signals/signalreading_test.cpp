#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/nmea/framing.h"
#include "core/nmea/nmealog.h"
#include "core/signals/gnsssignals.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"
#include "core/signals/signaltable.h"
#include "core/signals/surveyclock.h"
#include "core/sky/resumefile.h"
#include "support/recordinglog.h"
#include "support/sentencetext.h"

namespace zenitrax {
namespace {

using testsupport::sentence;

struct Survey {
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
  std::unique_ptr<SignalSurvey> signals = std::make_unique<SignalSurvey>();
};

// The stream through framing in chunks of `chunk` bytes (0: whole).
Survey replay(const std::string &stream, std::size_t chunk = 0) {
  Survey survey;
  SurveySink sink(*survey.signals);
  SentenceStream framing(nullptr, sink);
  if (chunk == 0) chunk = stream.size();
  for (std::size_t at = 0; at < stream.size(); at += chunk) framing.tick(*survey.sky, stream.substr(at, chunk));
  framing.finish(*survey.sky);
  return survey;
}

const SignalLayer &layer(const SignalSurvey &survey, GnssSystem system, std::uint8_t signal) {
  const SignalLayer *found = findlayer(survey, {system, {}, signal});
  EXPECT_NE(found, nullptr) << systemname(system) << " signal " << int{signal};
  static const SignalLayer empty;
  return found != nullptr ? *found : empty;
}

std::size_t cell(int elevation, int azimuth) { return static_cast<std::size_t>(cellindex(elevation, azimuth)); }

TEST(SatelliteIdentity, TalkerAndNumberRanges) {
  const struct {
    const char *talker;
    int number;
    GnssSystem system;
    int own;
  } rows[] = {
      {"GP", 5, GnssSystem::gps, 5},       {"GP", 46, GnssSystem::sbas, 46},    {"GP", 194, GnssSystem::qzss, 194},
      {"GL", 70, GnssSystem::glonass, 70}, {"GA", 5, GnssSystem::galileo, 5},   {"GB", 5, GnssSystem::beidou, 5},
      {"BD", 12, GnssSystem::beidou, 12},  {"GQ", 2, GnssSystem::qzss, 2},      {"QZ", 3, GnssSystem::qzss, 3},
      {"GI", 4, GnssSystem::navic, 4},     {"GN", 7, GnssSystem::gps, 7},       {"GN", 40, GnssSystem::sbas, 40},
      {"GN", 70, GnssSystem::glonass, 70}, {"GN", 305, GnssSystem::galileo, 5}, {"GN", 410, GnssSystem::beidou, 10},
      {"GN", 250, GnssSystem::other, 250}, {"GX", 5, GnssSystem::other, 5},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.talker) + " " + std::to_string(row.number));
    const SatelliteIdentity identity = satelliteidentity(row.talker, row.number);
    EXPECT_EQ(identity.system, row.system);
    EXPECT_EQ(identity.number, row.own);
  }
}

TEST(SignalTable, SystemsInTheirOrderWithTheirBands) {
  const Survey survey =
      replay(sentence("GXGSV,1,1,01,05,40,100,40,1") + sentence("GBGSV,1,1,01,05,40,100,40,5") +
             sentence("GPGSV,1,1,02,05,40,100,40,07,20,200,,8") + sentence("GPGSV,1,1,01,05,40,100,30,1") +
             sentence("GLGSV,1,1,01,70,40,100,30") + sentence("GNGSV,1,1,02,305,40,100,30,410,40,100,30,1"));
  const std::vector<SystemSummary> systems = systemsummaries(*survey.signals);
  EXPECT_EQ(satellitestext(systems), "GPS 2, GLONASS 1, Galileo 1, BeiDou 2, talker GX 1");
  EXPECT_EQ(signalstext(systems),
            "GPS L1 C/A, L5-Q; GLONASS unspecified; Galileo E5a; BeiDou B1I, B2a; talker GX signal 1");
  ASSERT_EQ(systems[0].bands.size(), 2u);
  const BandSummary &l5 = systems[0].bands[1];
  EXPECT_EQ(l5.reports, 2u);
  EXPECT_DOUBLE_EQ(l5.trackedshare, 0.5);
  EXPECT_DOUBLE_EQ(l5.meancn0, 40.0);
  EXPECT_EQ(satellitestext({}), "none");
}

TEST(SignalNames, FromTheTableOrSaidToBeUnknown) {
  EXPECT_EQ(signalname(GnssSystem::gps, 1), "L1 C/A");
  EXPECT_EQ(signalname(GnssSystem::gps, 8), "L5-Q");
  EXPECT_EQ(signalname(GnssSystem::galileo, 7), "E1");
  EXPECT_EQ(signalname(GnssSystem::galileo, 1), "E5a");
  EXPECT_EQ(signalname(GnssSystem::beidou, 11), "B2I");
  EXPECT_EQ(signalname(GnssSystem::glonass, 3), "G2 C/A");
  EXPECT_EQ(signalname(GnssSystem::gps, 0), "unspecified");
  EXPECT_EQ(signalname(GnssSystem::gps, 15), "signal 15");
  EXPECT_EQ(signalname(GnssSystem::sbas, 1), "signal 1");
  EXPECT_EQ(systemname(GnssSystem::other, {'G', '\x01'}), "talker G?");

  std::uint8_t signal = 99;
  for (const char *field : {"", "0"}) {
    EXPECT_TRUE(readsignalid(field, signal));
    EXPECT_EQ(signal, kUnspecifiedSignal);
  }
  EXPECT_TRUE(readsignalid("B", signal));
  EXPECT_EQ(signal, 11);
  for (const char *field : {"b", "12", "G", " "}) EXPECT_FALSE(readsignalid(field, signal)) << field;
}

// One epoch of a dual-band receiver: GPS 5 tracked on both bands, GPS 7 lost
// on L1 but tracked on L5, GPS 9 tracked on neither, and a Galileo 5 whose
// number collides with the GPS one.
const std::string kDualBandEpoch = sentence("GPRMC,120000.00,A,4807.0380,N,01131.0000,E,0.02,,010324,,,A") +
                                   sentence("GPGSV,1,1,03,05,40,100,40,07,20,200,,09,10,300,,1") +
                                   sentence("GPGSV,1,1,03,05,40,100,45,07,20,200,30,09,10,300,,8") +
                                   sentence("GAGSV,1,1,01,05,60,050,38,7") +
                                   sentence("GPGGA,120000.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,,M,,");

TEST(SignalSurvey, LayersPerSignalAndOneCombinedReportPerSatellite) {
  const Survey survey = replay(kDualBandEpoch);
  const SignalSurvey settled = settledsurvey(*survey.signals);

  const SignalLayer &l1 = layer(settled, GnssSystem::gps, 1);
  const SignalLayer &l5 = layer(settled, GnssSystem::gps, 8);
  EXPECT_EQ(l1.inview[cell(40, 100)], 1u);
  EXPECT_EQ(l1.cn0sum[cell(40, 100)], 40u);
  EXPECT_EQ(l1.tracked[cell(20, 200)], 0u); // empty SNR: in view, not tracked
  EXPECT_EQ(l1.inview[cell(20, 200)], 1u);
  EXPECT_EQ(l5.cn0sum[cell(20, 200)], 30u);
  EXPECT_EQ(l1.reports, 3u);
  EXPECT_EQ(l1.trackedreports, 1u);
  EXPECT_EQ(satellitecount(l1.satellites), 3);
  EXPECT_EQ(layer(settled, GnssSystem::galileo, 7).cn0sum[cell(60, 50)], 38u);

  // Four satellites, each once: the best signal where one was tracked.
  const SignalLayer &combined = settled.combined;
  EXPECT_EQ(combined.reports, 4u);
  EXPECT_EQ(combined.trackedreports, 3u);
  EXPECT_EQ(combined.cn0sum[cell(40, 100)], 45u);
  EXPECT_EQ(combined.tracked[cell(20, 200)], 1u);
  EXPECT_EQ(combined.inview[cell(10, 300)], 1u);
  EXPECT_EQ(combined.tracked[cell(10, 300)], 0u);
  EXPECT_EQ(settled.epochs, 1u);
  ASSERT_EQ(settled.days.size(), 1u);
  EXPECT_EQ(settled.days[0].day, *daynumber(2024, 3, 1));
  EXPECT_TRUE(settled.days[0].combined == combined);
  EXPECT_EQ(settled.lowestelevation, 10);
  EXPECT_EQ(settled.lowesttrackedelevation, 20);

  // The epoch under way waits for the next one; the settled copy closed it.
  EXPECT_EQ(survey.signals->combined.reports, 0u);
}

TEST(SignalSurvey, EpochsFromTimesOrRepeatedCycles) {
  const std::string cycle = sentence("GPGSV,1,1,01,05,40,100,40");
  const struct {
    const char *name;
    std::string stream;
    std::uint64_t epochs;
  } rows[] = {
      {"GSV only: each repeated cycle", cycle + cycle + cycle, 3},
      {"time first in each burst",
       sentence("GPGGA,120000,4807.0,N,01131.0,E,1,08,,,,,,,") + cycle +
           sentence("GPGGA,120001,4807.0,N,01131.0,E,1,08,,,,,,,") + cycle,
       2},
      {"time last in each burst",
       cycle + sentence("GPGGA,120000,4807.0,N,01131.0,E,1,08,,,,,,,") + cycle +
           sentence("GPGGA,120001,4807.0,N,01131.0,E,1,08,,,,,,,"),
       2},
      {"one time, two cycles of different talkers",
       sentence("GPZDA,120000,01,03,2024,,") + cycle + sentence("GAGSV,1,1,01,05,40,100,40"), 1},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const SignalSurvey settled = settledsurvey(*replay(row.stream).signals);
    EXPECT_EQ(settled.epochs, row.epochs);
    EXPECT_EQ(settled.combined.reports, settled.combined.inview[cell(40, 100)]);
  }
}

TEST(SignalSurvey, SentencesTheSignalSideLeavesOut) {
  const struct {
    const char *name;
    std::string body;
  } rows[] = {
      {"signal ID not a digit", "GPGSV,1,1,01,05,40,100,40,x"},
      {"a field that does not convert", "GPGSV,1,1,02,05,40,100,40,0A,40,101,40,1"},
      {"more blocks than any receiver sends", "GPGSV,1,1,17" +
                                                  [] {
                                                    std::string blocks;
                                                    for (int i = 1; i <= 17; ++i)
                                                      blocks += "," + std::to_string(i) + ",40,100,40";
                                                    return blocks;
                                                  }()},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const Survey survey = replay(sentence(row.body));
    EXPECT_EQ(survey.signals->gsvsentences, 0u);
    EXPECT_TRUE(survey.signals->layers.empty());
  }
  // A signal ID field far too long for one is no signal ID on either path.
  {
    auto sky = std::make_unique<SkyState>();
    auto threaded = std::make_unique<SignalSurvey>();
    {
      ThreadedSurveySink sink(*threaded);
      SentenceStream framing(nullptr, sink);
      framing.tick(*sky, sentence("GPGSV,1,1,01,05,40,100,40,1111111111") + sentence("GPGSV,1,1,01,05,40,100,40,1"));
      framing.finish(*sky);
    }
    EXPECT_EQ(threaded->gsvsentences, 1u);
  }
  // Reports that are no satellite's are dropped one by one, the rest stays.
  const Survey survey = replay(sentence("GPGSV,1,1,03,00,40,100,40,05,40,100,140,07,91,100,40,1"));
  const SignalLayer &l1 = layer(*survey.signals, GnssSystem::gps, 1);
  EXPECT_EQ(l1.reports, 1u);               // number 0 and C/N0 140 dropped
  EXPECT_EQ(l1.inview[cell(40, 100)], 0u); // elevation 91: no cell
  EXPECT_TRUE(hassatellite(l1.satellites, 7));
}

TEST(SignalSurvey, SameSurveyHoweverTheStreamIsCut) {
  std::string stream;
  for (int second = 0; second < 5; ++second) {
    const std::string time = "12000" + std::to_string(second);
    stream += sentence("GNRMC," + time + ".00,A,4807.0380,N,01131.0000,E,0.0,,010324,,,A,V") +
              sentence("GPGSV,2,1,05,05,40,100,40,07,20,200,,09,10,300,,11,05,010,22,1") +
              sentence("GPGSV,2,2,05,13,03,020,,1") + sentence("GLGSV,1,1,01,70,30,090,33,1") +
              sentence("GNGSV,1,1,01,305,60,050,38,7") + "noise\r\n" +
              sentence("GPGLL,4807.0380,N,01131.0000,E," + time + ".00,A,A");
  }
  const Survey whole = replay(stream);
  for (const std::size_t chunk : {1, 2, 7, 64, 333}) {
    SCOPED_TRACE(chunk);
    const Survey cut = replay(stream, chunk);
    EXPECT_TRUE(*cut.signals == *whole.signals);
    // The same on a thread of its own.
    auto sky = std::make_unique<SkyState>();
    auto threaded = std::make_unique<SignalSurvey>();
    {
      ThreadedSurveySink sink(*threaded);
      SentenceStream framing(nullptr, sink);
      for (std::size_t at = 0; at < stream.size(); at += chunk) framing.tick(*sky, stream.substr(at, chunk));
      framing.finish(*sky);
    }
    EXPECT_TRUE(*threaded == *whole.signals);
  }
  EXPECT_EQ(whole.signals->epochs, 4u);
  EXPECT_EQ(whole.signals->clock.covered, 4.0);
}

// The grids, bounds, satellite table and log do not notice the signal side.
TEST(SignalSurvey, SpecifiedOutputsUnchanged) {
  std::string stream;
  for (int second = 0; second < 3; ++second)
    stream += kDualBandEpoch + sentence("GPGSV,2,1,05,33,40,100,40,07,20,200,,09,10,300,,11,05,010,22,6") +
              sentence("GPGSV,2,2,05,13,03,020,,6") + sentence("GPGSV,1,1,01,84,,,40,0") +
              sentence("GPGLL,4807.0380,N,01131.0000,E,12000" + std::to_string(second) + ",A");
  for (const std::size_t chunk : {0, 5}) {
    SCOPED_TRACE(chunk);
    auto plain = std::make_unique<SkyState>();
    testsupport::RecordingLog plainlog, signallog;
    {
      testsupport::RecordingLog &log = plainlog;
      SentenceStream framing(&log);
      for (std::size_t at = 0; at < stream.size(); at += chunk == 0 ? stream.size() : chunk)
        framing.tick(*plain, stream.substr(at, chunk == 0 ? stream.size() : chunk));
      framing.finish(*plain);
    }
    auto withsignals = std::make_unique<SkyState>();
    auto signals = std::make_unique<SignalSurvey>();
    {
      testsupport::RecordingLog &log = signallog;
      SurveySink sink(*signals);
      SentenceStream framing(&log, sink);
      for (std::size_t at = 0; at < stream.size(); at += chunk == 0 ? stream.size() : chunk)
        framing.tick(*withsignals, stream.substr(at, chunk == 0 ? stream.size() : chunk));
      framing.finish(*withsignals);
    }
    EXPECT_EQ(buildresumeimage(*plain), buildresumeimage(*withsignals));
    EXPECT_EQ(plain->maxcoverage, withsignals->maxcoverage);
    EXPECT_EQ(plain->satsinview, withsignals->satsinview);
    for (int entry = 1; entry <= kSatListEntries; ++entry) {
      EXPECT_EQ(plain->sat(entry).prn, withsignals->sat(entry).prn);
      EXPECT_EQ(plain->sat(entry).snr, withsignals->sat(entry).snr);
      EXPECT_EQ(plain->sat(entry).elevation, withsignals->sat(entry).elevation);
      EXPECT_EQ(plain->sat(entry).azimuth, withsignals->sat(entry).azimuth);
      EXPECT_EQ(plain->sat(entry).positionknown, withsignals->sat(entry).positionknown);
    }
    EXPECT_EQ(plain->msgsatcount, withsignals->msgsatcount);
    EXPECT_EQ(plain->latitudetext, withsignals->latitudetext);
    EXPECT_EQ(plain->positionoutofrange, withsignals->positionoutofrange);
    EXPECT_EQ(plainlog.lines, signallog.lines);
    EXPECT_FALSE(plainlog.lines.empty());
  }
}

} // namespace
} // namespace zenitrax
