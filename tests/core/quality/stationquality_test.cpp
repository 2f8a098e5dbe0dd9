#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/quality/bandfrequency.h"
#include "core/quality/qualitytext.h"
#include "core/quality/stationquality.h"
#include "support/syntheticstation.h"

namespace zenitrax {
namespace {

using testing::passat;
using testing::Repeatable;
using testing::SatelliteTruth;
using testing::stationheader;
using testing::syntheticepoch;

constexpr double kStep = 30.0;      // [s]
constexpr double kDayStart = 1.4e9; // [s] some GPS time
constexpr double kPeriod = 600.0;   // [s] of the multipath put into codes: 20 epochs
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double sinusoid(double amplitude, double seconds, double phase = 0.0) {
  return amplitude * std::sin(kTwoPi * seconds / kPeriod + phase);
}

const BandMultipath *multipathof(const QualityFigures &figures, GnssSystem system, char band) {
  for (const BandMultipath &row : figures.multipath)
    if (row.system == system && row.band == band) return &row;
  return nullptr;
}

double rmsof(const QualityFigures &figures, GnssSystem system, char band) {
  const BandMultipath *const row = multipathof(figures, system, band);
  return row == nullptr ? -1.0 : rootmeansquare(row->abovemask);
}

const SystemQuality &systemof(const QualityFigures &figures, GnssSystem system) {
  for (const SystemQuality &row : figures.systems)
    if (row.system == system) return row;
  return figures.systems[0];
}

// Feeds epochs 0..count-1 of the satellites that truths gives for each.
void run(StationQuality &quality, const StationHeader &header, int count,
         const std::function<std::vector<SatelliteTruth>(int epoch, double seconds)> &truths) {
  for (int k = 0; k < count; ++k) {
    const double seconds = k * kStep;
    testing::feed(quality, header, syntheticepoch(header, kDayStart + seconds, truths(k, seconds)));
  }
}

const StationHeader kGpsGalileo =
    stationheader({{GnssSystem::gps, "C1C L1C C2W L2W C5Q L5Q S1C"}, {GnssSystem::galileo, "C1C L1C C5Q L5Q C7Q L7Q"}});

// Each band's code carries a sinusoid of its own amplitude; what comes out
// is its RMS, amplitude / sqrt(2), whatever the range and ionosphere do.
TEST(StationQuality, MultipathOfEachBandIsTheRmsOfWhatItsCodeCarries) {
  StationQuality quality;
  run(quality, kGpsGalileo, 720, [](int, double seconds) {
    std::vector<SatelliteTruth> truths;
    for (int number = 1; number <= 4; ++number) {
      SatelliteTruth gps = passat(GnssSystem::gps, number, seconds);
      gps.codeerror[1] = sinusoid(0.5, seconds, number);
      gps.codeerror[2] = sinusoid(0.8, seconds, 2.0 * number);
      gps.codeerror[5] = sinusoid(0.3, seconds, 3.0 * number);
      gps.angles = {90.0 * number, 20.0 + 50.0 * seconds / 21600.0};
      truths.push_back(gps);
      SatelliteTruth galileo = passat(GnssSystem::galileo, number + 10, seconds);
      galileo.codeerror[1] = sinusoid(0.6, seconds, number);
      galileo.codeerror[5] = sinusoid(0.4, seconds, number);
      galileo.codeerror[7] = sinusoid(0.2, seconds, number);
      galileo.angles = {45.0 + 90.0 * number, 60.0};
      truths.push_back(galileo);
    }
    return truths;
  });
  finishquality(quality);

  struct Expected {
    GnssSystem system;
    char band;
    double amplitude;
  };
  for (const Expected &row : {Expected{GnssSystem::gps, '1', 0.5}, Expected{GnssSystem::gps, '2', 0.8},
                              Expected{GnssSystem::gps, '5', 0.3}, Expected{GnssSystem::galileo, '1', 0.6},
                              Expected{GnssSystem::galileo, '5', 0.4}, Expected{GnssSystem::galileo, '7', 0.2}}) {
    SCOPED_TRACE(std::string(systemrow(row.system)->name) + " band " + row.band);
    const double truth = row.amplitude / std::sqrt(2.0);
    EXPECT_NEAR(rmsof(quality.figures, row.system, row.band), truth, 0.02 * truth);
    EXPECT_EQ(multipathof(quality.figures, row.system, row.band)->arcs, 4U);
  }
  EXPECT_EQ(systemof(quality.figures, GnssSystem::gps).slips, 0U);
  EXPECT_EQ(systemof(quality.figures, GnssSystem::gps).phaseobservations, 4U * 720U);
  const std::string text = qualitytext(quality.figures);
  EXPECT_NE(text.find("\nmultipath: GPS MP1 0.35 m, MP2 0.57 m, MP5 0.21 m; Galileo MP1 0.42 m, MP5 0.28 m, "
                      "MP7 0.14 m\n"),
            std::string::npos)
      << text;
}

// A satellite's code takes a new bias and its carrier a new ambiguity
// wherever its arc ends: each arc loses its own mean, so the RMS is the
// multipath's alone (it would be metres with one mean over the pass).
TEST(StationQuality, EachArcLosesItsOwnMean) {
  enum class Break { gap, losslock, found, powerfailure, ephemeris };
  struct Case {
    const char *name;
    Break cause;
    std::uint64_t slips;
  };
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C C2W L2W"}});
  for (const Case &row : {Case{"gap", Break::gap, 0}, Case{"loss of lock", Break::losslock, 2},
                          Case{"slip the tests find", Break::found, 2}, Case{"power failure", Break::powerfailure, 0},
                          // The slip tests do not see the orbit: the same jumps at
                          // a new ephemeris are still slips.
                          Case{"ephemeris", Break::ephemeris, 2}}) {
    SCOPED_TRACE(row.name);
    StationQuality quality;
    // Three arcs of 200 epochs (ten periods each); a gap leaves ten out.
    const int gap = row.cause == Break::gap ? 10 : 0;
    constexpr std::array<double, 3> kBias{0.0, 5.0, -3.0};
    for (int k = 0; k < 600 + 2 * gap; ++k) {
      const int arc = k / (200 + gap);
      const int within = k % (200 + gap);
      if (within >= 200) continue;
      const double seconds = k * kStep;
      SatelliteTruth truth = passat(GnssSystem::gps, 7, seconds);
      truth.codeerror[1] = kBias[static_cast<std::size_t>(arc)] + sinusoid(0.5, seconds);
      truth.codeerror[2] = kBias[static_cast<std::size_t>(arc)] + sinusoid(0.5, seconds, 1.0);
      truth.ambiguity[1] += 7.0 * arc;
      const bool first = within == 0 && arc > 0;
      if (first && row.cause == Break::losslock) truth.lli[1] = 1;
      if (first && row.cause == Break::ephemeris) breakarcs(quality, GnssSystem::gps, 7);
      testing::SyntheticEpoch synthetic = syntheticepoch(header, kDayStart + seconds, {truth});
      if (first && row.cause == Break::powerfailure) synthetic.epoch.flag = EpochFlag::powerfailure;
      testing::feed(quality, header, synthetic);
    }
    finishquality(quality);
    const double truth = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(rmsof(quality.figures, GnssSystem::gps, '1'), truth, 0.02 * truth);
    EXPECT_NEAR(rmsof(quality.figures, GnssSystem::gps, '2'), truth, 0.02 * truth);
    EXPECT_EQ(multipathof(quality.figures, GnssSystem::gps, '1')->arcs, 3U);
    EXPECT_EQ(systemof(quality.figures, GnssSystem::gps).slips, row.slips);
  }
}

// Slips of known cycles on L1 and L2 at two epochs of a pass whose codes
// carry a few centimetres of noise: each is counted once, by the tests that
// can see it, and nothing else is counted.
TEST(StationQuality, SlipsAreFoundOnceEachByTheTestsThatSeeThem) {
  struct Case {
    const char *name;
    double l1, l2; // [cycles]
    std::uint8_t lli;
    bool geometryfree, widelane; // which tests fire
    bool counted;                // as a slip
  };
  const Case cases[] = {
      {"one L1 cycle", 1, 0, 0, true, false, true},
      {"one L2 cycle", 0, 1, 0, true, false, true},
      {"three L1 cycles", 3, 0, 0, true, true, true},
      {"four wide-lane cycles the geometry-free test cannot see", 18, 14, 0, false, true, true},
      {"two wide-lane cycles, too few for the wide lane alone", 9, 7, 0, false, false, false},
      {"equal cycles the wide lane cannot see", 4, 4, 0, true, false, true},
      {"equal cycles too small for the geometry-free test alone", 2, 2, 0, false, false, false},
      {"loss of lock and no jump", 0, 0, 1, false, false, true},
      {"no slip", 0, 0, 0, false, false, false},
  };
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C C2W L2W"}});
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    StationQuality quality;
    Repeatable noise(17);
    run(quality, header, 500, [&](int k, double seconds) {
      SatelliteTruth truth = passat(GnssSystem::gps, 12, seconds);
      truth.codeerror[1] = 0.05 * noise.next();
      truth.codeerror[2] = 0.05 * noise.next();
      const int slipped = (k >= 150 ? 1 : 0) + (k >= 350 ? 1 : 0);
      truth.ambiguity[1] += row.l1 * slipped;
      truth.ambiguity[2] += row.l2 * slipped;
      if (k == 150 || k == 350) truth.lli[1] = row.lli;
      return std::vector<SatelliteTruth>{truth};
    });
    const SystemQuality &gps = systemof(quality.figures, GnssSystem::gps);
    EXPECT_EQ(gps.slips, row.counted ? 2U : 0U);
    EXPECT_EQ(gps.geometryfreeslips, row.geometryfree ? 2U : 0U);
    EXPECT_EQ(gps.widelaneslips, row.widelane ? 2U : 0U);
    EXPECT_EQ(gps.losslockslips, row.lli != 0 ? 2U : 0U);
    EXPECT_EQ(gps.phaseobservations, 500U);
  }
}

// An ionosphere that changes fast, but smoothly, is not a slip; the first
// observation of a satellite is none even with its loss of lock set.
TEST(StationQuality, SmoothChangesAndFirstObservationsAreNoSlips) {
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C C2W L2W"}});
  StationQuality quality;
  run(quality, header, 400, [](int k, double seconds) {
    SatelliteTruth truth = passat(GnssSystem::gps, 3, seconds);
    truth.ionosphere = 5.0 + 0.01 * seconds + 15.0 * std::sin(seconds / 3000.0); // up to half a metre an epoch
    if (k == 0) truth.lli[1] = 1;
    return std::vector<SatelliteTruth>{truth};
  });
  EXPECT_EQ(systemof(quality.figures, GnssSystem::gps).slips, 0U);
}

// A disturbed ionosphere moves the geometry-free combination by
// centimetres an epoch, at random: no slip, while a jump well above those
// moves still is one.
TEST(StationQuality, RestlessIonosphereIsNoSlipButAJumpAboveItIs) {
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C C2W L2W"}});
  StationQuality quality;
  Repeatable noise(5);
  run(quality, header, 600, [&](int k, double seconds) {
    SatelliteTruth truth = passat(GnssSystem::gps, 21, seconds);
    truth.ionosphere += 0.12 * noise.next(); // L1 - L2 moves by up to 8 cm
    truth.codeerror[1] = 0.3 * noise.next();
    truth.codeerror[2] = 0.3 * noise.next();
    if (k >= 400) truth.ambiguity[1] += 5.0; // 0.95 m
    return std::vector<SatelliteTruth>{truth};
  });
  const SystemQuality &gps = systemof(quality.figures, GnssSystem::gps);
  EXPECT_EQ(gps.slips, 1U);
  EXPECT_EQ(gps.geometryfreeslips, 1U) << gps.widelaneslips << " " << gps.losslockslips;
}

// A signal that fades in and out (foliage) is much noisier while weak: its
// strength says so, and the tests expect that much noise then.
TEST(StationQuality, WeakSignalsNoiseIsNoSlip) {
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C S1C C2W L2W S2W"}});
  StationQuality quality;
  Repeatable noise(11);
  run(quality, header, 600, [&](int k, double seconds) {
    SatelliteTruth truth = passat(GnssSystem::gps, 17, seconds);
    const bool weak = (k >= 200 && k < 300) || (k / 10) % 6 == 1;
    truth.strength = weak ? 15.0 : 45.0;
    const double scale = weak ? 31.6 : 1.0; // 30 dB weaker: noise as the square root of the strength
    for (const std::size_t band : {1U, 2U}) {
      truth.codeerror[band] = 0.1 * scale * noise.next();
      truth.phaseerror[band] = 0.003 * scale * noise.next();
    }
    if (k >= 455) truth.ambiguity[1] += 6.0; // in a strong stretch
    return std::vector<SatelliteTruth>{truth};
  });
  EXPECT_EQ(systemof(quality.figures, GnssSystem::gps).slips, 1U)
      << systemof(quality.figures, GnssSystem::gps).geometryfreeslips << ' '
      << systemof(quality.figures, GnssSystem::gps).widelaneslips;
}

// Loss of lock on a third band, or an epoch without it, is no slip of the
// satellite: it ends that band's arc alone.
TEST(StationQuality, LossOfLockOnAThirdBandEndsItsArcAlone) {
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C C2W L2W C5Q L5Q"}});
  StationQuality quality;
  run(quality, header, 400, [](int k, double seconds) {
    SatelliteTruth truth = passat(GnssSystem::gps, 25, seconds);
    truth.codeerror[1] = sinusoid(0.4, seconds);
    truth.codeerror[2] = sinusoid(0.4, seconds, 1.0);
    truth.codeerror[5] = sinusoid(0.4, seconds, 2.0) + (k >= 200 ? 3.0 : 0.0) + (k >= 300 ? -2.0 : 0.0);
    if (k >= 200) truth.ambiguity[5] += 11.0;
    if (k == 200) truth.lli[5] = 1;
    // One epoch without the band, and it comes back on another cycle.
    if (k == 299) truth.missing[5] = true;
    if (k >= 300) truth.ambiguity[5] -= 4.0;
    return std::vector<SatelliteTruth>{truth};
  });
  finishquality(quality);
  EXPECT_EQ(systemof(quality.figures, GnssSystem::gps).slips, 0U);
  EXPECT_EQ(multipathof(quality.figures, GnssSystem::gps, '1')->arcs, 1U);
  EXPECT_EQ(multipathof(quality.figures, GnssSystem::gps, '5')->arcs, 3U);
  const double truth = 0.4 / std::sqrt(2.0);
  EXPECT_NEAR(rmsof(quality.figures, GnssSystem::gps, '5'), truth, 0.02 * truth);
}

// Epochs of slip records count each satellite they name; epochs of events
// carry no observations and are passed over.
TEST(StationQuality, SlipRecordsCountAndEventsAreNoObservations) {
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C C2W L2W"}});
  StationQuality quality;
  const std::vector<SatelliteTruth> two{passat(GnssSystem::gps, 1, 0.0), passat(GnssSystem::gps, 2, 0.0)};
  testing::SyntheticEpoch records = syntheticepoch(header, kDayStart, two);
  records.epoch.flag = EpochFlag::cycleslips;
  testing::feed(quality, header, records);
  testing::SyntheticEpoch event = syntheticepoch(header, kDayStart, two);
  event.epoch.flag = EpochFlag::newsite;
  testing::feed(quality, header, event);
  const SystemQuality &gps = systemof(quality.figures, GnssSystem::gps);
  EXPECT_EQ(gps.slips, 2U);
  EXPECT_EQ(gps.recordedslips, 2U);
  EXPECT_EQ(gps.phaseobservations, 0U);
  EXPECT_EQ(gps.expected, 0U);
  EXPECT_EQ(quality.figures.epochs, 0U);
}

// Expected are the healthy satellites the orbits put at 0 degrees or above,
// of the systems the receiver observes; observed those of them with a
// first-band observation.
TEST(StationQuality, ObservedAgainstExpectedCountsFirstBandObservationsOfHealthySatellitesInView) {
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C C2W L2W"}, {GnssSystem::galileo, "C1C L1C"}});
  StationQuality quality;
  for (int k = 0; k < 100; ++k) {
    const double seconds = k * kStep;
    std::vector<SatelliteTruth> truths;
    SatelliteTruth g01 = passat(GnssSystem::gps, 1, seconds); // in view and observed throughout
    g01.angles.elevation = 45.0;
    truths.push_back(g01);
    SatelliteTruth g02 = passat(GnssSystem::gps, 2, seconds); // below the mask, every other epoch
    g02.angles.elevation = 5.0;
    if (k % 2 == 0) truths.push_back(g02);
    SatelliteTruth g03 = passat(GnssSystem::gps, 3, seconds); // band 2 alone every fourth epoch
    g03.angles.elevation = 30.0;
    if (k % 4 == 0) g03.missing[1] = true;
    truths.push_back(g03);
    SatelliteTruth g04 = passat(GnssSystem::gps, 4, seconds); // its ephemeris unhealthy
    g04.angles.elevation = 20.0;
    truths.push_back(g04);
    SatelliteTruth g05 = passat(GnssSystem::gps, 5, seconds); // no orbit
    g05.answer = OrbitAnswer::noephemeris;
    truths.push_back(g05);
    SatelliteTruth g06 = passat(GnssSystem::gps, 6, seconds); // below the horizon
    g06.angles.elevation = -2.0;
    truths.push_back(g06);
    SatelliteTruth e12 = passat(GnssSystem::galileo, 12, seconds); // observed throughout
    e12.angles = {300.0, 50.0};
    truths.push_back(e12);

    testing::SyntheticEpoch synthetic = syntheticepoch(header, kDayStart + seconds, truths);
    std::vector<ExpectedSatellite> expected{{GnssSystem::gps, 1, true, g01.angles},
                                            {GnssSystem::gps, 1, true, g01.angles}, // named twice
                                            {GnssSystem::gps, 2, true, g02.angles},
                                            {GnssSystem::gps, 3, true, g03.angles},
                                            {GnssSystem::gps, 4, false, g04.angles},
                                            {GnssSystem::galileo, 11, true, {100.0, 60.0}}, // never observed
                                            {GnssSystem::galileo, 12, true, e12.angles},
                                            {GnssSystem::beidou, 20, true, {200.0, 50.0}}}; // not observed by it
    takeepoch(quality, header, synthetic.epoch, synthetic.geometry, expected);
  }
  const SystemQuality &gps = systemof(quality.figures, GnssSystem::gps);
  EXPECT_EQ(gps.expected, 300U);
  EXPECT_EQ(gps.observed, 225U);
  EXPECT_EQ(gps.expectedabovemask, 200U);
  EXPECT_EQ(gps.observedabovemask, 175U);
  const SystemQuality &galileo = systemof(quality.figures, GnssSystem::galileo);
  EXPECT_EQ(galileo.expected, 200U);
  EXPECT_EQ(galileo.observed, 100U);
  EXPECT_EQ(systemof(quality.figures, GnssSystem::beidou).expected, 0U);
  EXPECT_EQ(quality.figures.unplaced, 100U);
  const std::string text = qualitytext(quality.figures);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "observed_expected: GPS 75.0 % (87.5 % above 10 deg), Galileo 50.0 % (50.0 % above 10 deg)");
  EXPECT_NE(text.find("\nlowest_elevation: -2.0 deg\n"), std::string::npos) << text;
}

// A pass rising through the mask with strong multipath below it: the RMS is
// of the points above the mask, the elevation bins keep the low ones.
TEST(StationQuality, MaskKeepsLowPointsOutOfTheRms) {
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C C2W L2W"}});
  for (const double mask : {10.0, 20.0}) {
    SCOPED_TRACE(mask);
    StationQuality quality;
    quality.figures.mask = mask;
    // Elevation rises 10 degrees in 120 epochs, six periods of the multipath.
    run(quality, header, 720, [&](int k, double seconds) {
      SatelliteTruth truth = passat(GnssSystem::gps, 9, seconds);
      truth.angles = {120.0, 10.0 * k / 120.0};
      const double amplitude = truth.angles.elevation < mask ? 2.0 : 0.3;
      truth.codeerror[1] = sinusoid(amplitude, seconds);
      truth.codeerror[2] = sinusoid(amplitude, seconds, 1.0);
      return std::vector<SatelliteTruth>{truth};
    });
    finishquality(quality);
    const double truth = 0.3 / std::sqrt(2.0);
    EXPECT_NEAR(rmsof(quality.figures, GnssSystem::gps, '1'), truth, 0.02 * truth);
    const BandMultipath &band = *multipathof(quality.figures, GnssSystem::gps, '1');
    EXPECT_EQ(band.abovemask.count, static_cast<std::uint64_t>(720 - 12 * mask));
    EXPECT_NEAR(rootmeansquare(band.elevationbins[0]), 2.0 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(rootmeansquare(band.elevationbins[8]), truth, 0.02 * truth);
    EXPECT_EQ(quality.figures.lowestelevation, 0.0);
  }
}

// Satellites all round the sky, with the stronger multipath low down that
// every site has, and a wall reflecting into the satellites behind it: the
// worst sector is the wall's, not the low sky's.
TEST(StationQuality, WorstSectorOverlapsTheReflectingWall) {
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C C2W L2W"}});
  constexpr double kWallFrom = 200.0, kWallTo = 240.0;
  StationQuality quality;
  run(quality, header, 720, [&](int, double seconds) {
    std::vector<SatelliteTruth> truths;
    for (int number = 1; number <= 12; ++number) {
      SatelliteTruth truth = passat(GnssSystem::gps, number, seconds);
      const double azimuth = 15.0 + 30.0 * (number - 1);
      const bool north = azimuth < 60.0 || azimuth > 300.0;
      // The northern satellites stay low, as they do at middle latitudes.
      const double elevation = north ? 12.0 + 8.0 * seconds / 21600.0 : 12.0 + 60.0 * seconds / 21600.0;
      truth.angles = {azimuth, elevation};
      double amplitude = 0.25 + 3.0 * std::exp(-(elevation - 12.0) / 10.0);
      if (azimuth >= kWallFrom && azimuth < kWallTo) amplitude *= 2.0;
      truth.codeerror[1] = sinusoid(amplitude, seconds, number);
      truth.codeerror[2] = sinusoid(amplitude, seconds, 2.0 * number);
      truths.push_back(truth);
    }
    return truths;
  });
  finishquality(quality);
  const int start = worstsector(quality.figures);
  ASSERT_GE(start, 0);
  EXPECT_LT(start, kWallTo);
  EXPECT_GT(start + kWorstSectorDegrees, kWallFrom);
}

// GLONASS carriers are each satellite's own: the range and the ionosphere
// cancel only with the right ones. A satellite whose channel the header does
// not give is counted, and gives no multipath.
TEST(StationQuality, GlonassMultipathUsesEachSatellitesChannel) {
  StationHeader header = stationheader({{GnssSystem::glonass, "C1C L1C C2C L2C"}});
  header.glonasschannel[3] = -7;
  header.glonasschannel[7] = 6;
  header.glonasschannel[9] = 0;
  StationQuality quality;
  run(quality, header, 400, [](int, double seconds) {
    std::vector<SatelliteTruth> truths;
    for (const int number : {3, 7, 9}) {
      SatelliteTruth truth = passat(GnssSystem::glonass, number, seconds);
      truth.codeerror[1] = sinusoid(0.5, seconds, number);
      truth.codeerror[2] = sinusoid(0.5, seconds, number);
      truths.push_back(truth);
    }
    return truths;
  });
  // Now R09's channel is lost: it must stop counting, not count wrong.
  header.glonasschannel[9] = kUnknownGlonassChannel;
  run(quality, header, 10, [](int, double seconds) {
    SatelliteTruth truth = passat(GnssSystem::glonass, 9, 400 * kStep + seconds);
    truth.channel = 0;
    return std::vector<SatelliteTruth>{truth};
  });
  finishquality(quality);
  const double truth = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(rmsof(quality.figures, GnssSystem::glonass, '1'), truth, 0.02 * truth);
  EXPECT_NEAR(rmsof(quality.figures, GnssSystem::glonass, '2'), truth, 0.02 * truth);
  EXPECT_EQ(systemof(quality.figures, GnssSystem::glonass).slips, 0U);
  EXPECT_EQ(quality.figures.unknownchannel, 10U);
}

// Damage in one epoch of one satellite: passed over, and the figures stay
// those of the sound observations (finite, no slip, the multipath's RMS).
TEST(StationQuality, DamagedRecordsArePassedOver) {
  using Damage = std::function<void(testing::SyntheticEpoch &)>;
  struct Case {
    const char *name;
    Damage damage;
  };
  const auto code = [](testing::SyntheticEpoch &synthetic, double value) {
    synthetic.epoch.values[synthetic.epoch.satellites[1].first].value = value; // G11's C1C
  };
  const Case cases[] = {
      {"record beyond the values", [](auto &s) { s.epoch.satellites[1].first = s.epoch.values.size() - 1; }},
      {"record of a huge count", [](auto &s) { s.epoch.satellites[1].count = std::size_t{1} << 40U; }},
      {"satellite number 0", [](auto &s) { s.epoch.satellites[1].number = 0; }},
      {"satellite number 250", [](auto &s) { s.epoch.satellites[1].number = 250; }},
      {"system the header has no codes for", [](auto &s) { s.epoch.satellites[1].system = GnssSystem::beidou; }},
      {"system of no row", [](auto &s) { s.epoch.satellites[1].system = GnssSystem::other; }},
      {"code not a number", [&](auto &s) { code(s, std::numeric_limits<double>::quiet_NaN()); }},
      {"code infinite", [&](auto &s) { code(s, std::numeric_limits<double>::infinity()); }},
      {"code a kilometre off", [&](auto &s) { code(s, s.epoch.values[s.epoch.satellites[1].first].value + 1000.0); }},
      {"code beyond any float", [&](auto &s) { code(s, 1.0e300); }},
      {"no geometry rows", [](auto &s) { s.geometry.clear(); }},
      {"elevation not a number",
       [](auto &s) { s.geometry[1].angles.elevation = std::numeric_limits<double>::quiet_NaN(); }},
      {"elevation beyond the zenith", [](auto &s) { s.geometry[1].angles.elevation = 500.0; }},
      {"azimuth infinite", [](auto &s) { s.geometry[1].angles.azimuth = std::numeric_limits<double>::infinity(); }},
      {"expected at an elevation not a number",
       [](auto &s) { s.expected[1].angles.elevation = std::numeric_limits<double>::quiet_NaN(); }},
      {"time not a number", [](auto &s) { s.epoch.gpstime = std::numeric_limits<double>::quiet_NaN(); }},
  };
  const StationHeader header = stationheader({{GnssSystem::gps, "C1C L1C C2W L2W"}});
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    StationQuality quality;
    for (int k = 0; k < 300; ++k) {
      const double seconds = k * kStep;
      std::vector<SatelliteTruth> truths;
      for (const int number : {10, 11}) {
        SatelliteTruth truth = passat(GnssSystem::gps, number, seconds);
        truth.codeerror[1] = sinusoid(0.5, seconds, number);
        truth.codeerror[2] = sinusoid(0.5, seconds, 2.0 * number);
        truth.angles = {100.0 * number, 50.0};
        truths.push_back(truth);
      }
      testing::SyntheticEpoch synthetic = syntheticepoch(header, kDayStart + seconds, truths);
      if (k == 150) row.damage(synthetic);
      testing::feed(quality, header, synthetic);
    }
    finishquality(quality);
    const double truth = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(rmsof(quality.figures, GnssSystem::gps, '1'), truth, 0.03 * truth);
    EXPECT_NEAR(rmsof(quality.figures, GnssSystem::gps, '2'), truth, 0.03 * truth);
    EXPECT_EQ(systemof(quality.figures, GnssSystem::gps).slips, 0U);
    EXPECT_EQ(quality.figures.lowestelevation, 50.0);
    const std::string text = qualitytext(quality.figures);
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  }
}

// A day taken in two slices, each finished at its end, adds up to the day
// taken whole with its arcs broken at the same epoch.
TEST(StationQuality, SlicesAddUpToTheWhole) {
  const StationHeader header =
      stationheader({{GnssSystem::gps, "C1C L1C C2W L2W"}, {GnssSystem::galileo, "C1C L1C C5Q L5Q"}});
  const auto truths = [](int k, double seconds) {
    std::vector<SatelliteTruth> made;
    for (const int number : {4, 8}) {
      SatelliteTruth truth = passat(number == 4 ? GnssSystem::gps : GnssSystem::galileo, number, seconds);
      truth.codeerror[1] = sinusoid(0.4 + 0.1 * number, seconds);
      truth.codeerror[2] = truth.codeerror[5] = sinusoid(0.3, seconds, 1.0);
      truth.angles = {40.0 * number + seconds / 100.0, 5.0 + seconds / 300.0};
      truth.lli[1] = k == 100 && number == 4 ? 1 : 0;
      made.push_back(truth);
    }
    return made;
  };
  StationQuality whole, first, second;
  for (int k = 0; k < 400; ++k) {
    const double seconds = k * kStep;
    const testing::SyntheticEpoch synthetic = syntheticepoch(header, kDayStart + seconds, truths(k, seconds));
    if (k == 250) {
      for (const int number : {4, 8}) breakarcs(whole, number == 4 ? GnssSystem::gps : GnssSystem::galileo, number);
      finishquality(first);
    }
    testing::feed(whole, header, synthetic);
    testing::feed(k < 250 ? first : second, header, synthetic);
  }
  finishquality(whole);
  finishquality(second);
  QualityFigures sum = first.figures;
  addfigures(sum, second.figures);
  EXPECT_EQ(qualitytext(sum), qualitytext(whole.figures));
  EXPECT_EQ(sum.epochs, 400U);
  EXPECT_EQ(systemof(sum, GnssSystem::gps).slips, 1U);
  for (const BandMultipath &band : whole.figures.multipath) {
    SCOPED_TRACE(std::string(systemrow(band.system)->name) + " band " + band.band);
    const BandMultipath *const added = multipathof(sum, band.system, band.band);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->arcs, band.arcs);
    EXPECT_EQ(added->abovemask.count, band.abovemask.count);
    EXPECT_NEAR(added->abovemask.sumsquares, band.abovemask.sumsquares, 1e-9 * band.abovemask.sumsquares);
    for (std::size_t cell = 0; cell < band.sky.size(); ++cell) EXPECT_EQ(added->sky[cell].count, band.sky[cell].count);
  }
}

} // namespace
} // namespace zenitrax
