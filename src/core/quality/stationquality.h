#pragma once
// The figures station operators judge a site by, taken from a station file's
// epochs one at a time: observed against expected, code multipath per band,
// cycle slips, the lowest elevation observed. The caller places every
// satellite with the orbits; nothing here reads files or ephemerides.
//
// Definitions (the README quotes them):
// - A system's bands are ordered as bandorder() gives them; its first band
//   is the first of them that the header lists any observation code for
//   (GPS 1, GLONASS 1, Galileo 1, BeiDou 2 where B1I is listed), its second
//   band the next after the first that the header lists a carrier phase for.
// - An observation of a band: a value of any of its codes (pseudorange,
//   carrier phase, Doppler or strength) that is present and not zero.
// - Expected: an epoch at which the orbits put a satellite with a healthy
//   ephemeris at 0 degrees of elevation or above (and, for the second figure,
//   at the mask or above), of a system the header lists codes for; observed:
//   those of them at which the epoch holds an observation of the satellite
//   system's first band. A system is written once any satellite of it was
//   observed.
// - Multipath MPi of band i: P_i - (1 + 2/(a-1)) L_i + (2/(a-1)) L_j, with
//   a = (f_i/f_j)^2 and carrier phases in metres; j is the second band for
//   the first band, the first band for every other. The code and the phase
//   of a band are its first listed codes present at the epoch. The mean of
//   the points above the mask is removed per arc; an arc ends at a slip, a
//   loss of lock on its band, an epoch without its point (more than
//   kMultipathGapIntervals intervals since the last), a change of the codes
//   it is made of, a power failure, an ephemeris change the caller reports,
//   a value more than kMultipathBreak from the arc's first, or
//   kMaxArcPoints points. Arcs of fewer than kMinArcPoints points above the
//   mask are left out (a single point is its own mean). The RMS is taken
//   over the points above the mask.
// - Slips: one per satellite and epoch at which any of these holds, at any
//   elevation:
//   - a carrier phase of the first or second band with loss of lock (bit 0)
//     while the satellite's arc is open (it had a carrier phase within
//     kArcGapIntervals intervals); on another band it ends that band's arc;
//   - a jump of the geometry-free combination L1 - L2 [m] of the first and
//     second band from its trend (an alpha-beta filter of the arc's epochs
//     before) of more than kGeometryFreeJump (scaled up in proportion for
//     gaps over kGeometryFreeInterval) and more than kGeometryFreeSigmas
//     times the RMS of its recent moves from the trend (tested once the arc
//     has shown kGeometryFreeSettle such moves);
//   - a jump of the Melbourne-Wuebbena wide lane from its mean over the
//     recent kWideLaneMemory epochs of more than kWideLaneMinimum cycles and
//     more than kWideLaneSigmas times the RMS of its recent deviations from
//     it (kWideLaneStartSigma until the arc has shown kWideLaneSettle);
//     both RMS are scaled to the epoch by the weaker band's signal strength
//     (kStrongSignal); a jump is a slip only when the satellite's next epoch
//     with both carriers shows it again, within half its size (a burst of
//     noise or a damaged code shows once), and a jump one combination shows
//     alone only from kGeometryFreeAlone or kWideLaneAlone on;
//   - an epoch of slip records (flag 6) names the satellite.
//   Observations: epochs with a carrier phase of the system's first band.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/orbits/lookangles.h"
#include "core/signals/systemtable.h"
#include "core/station/observationepoch.h"

namespace zenitrax {

// Where the orbits put one satellite of an epoch, in the order of
// ObservationEpoch::satellites.
struct SatelliteGeometry {
  OrbitAnswer answer = OrbitAnswer::noephemeris;
  LookAngles angles; // when answer is ok
};

// A satellite the orbits put at 0 degrees or above at an epoch, observed or
// not. Unhealthy ones may be given; they are not expected.
struct ExpectedSatellite {
  GnssSystem system = GnssSystem::gps;
  int number = 0; // as RINEX numbers it
  bool healthy = true;
  LookAngles angles;
};

inline constexpr int kArcGapIntervals = 4; // the slip tests outlive a gap of up to this many intervals
// A multipath arc goes on only from a point this many intervals before: a
// receiver may take a carrier up again on another cycle without saying so.
inline constexpr int kMultipathGapIntervals = 1;
inline constexpr int kMinArcPoints = 2;       // above the mask, for an arc to count in multipath
inline constexpr int kMaxArcPoints = 1 << 16; // an arc longer than this is closed and a new one begun
// [m] multipath this far from its arc's first value is a damaged code, not
// multipath: the arc ends there and another begins.
inline constexpr double kMultipathBreak = 100.0;
inline constexpr double kGeometryFreeJump = 0.05;     // [m]
inline constexpr double kGeometryFreeInterval = 30.0; // [s] the jump limit grows in proportion beyond it
// A disturbed ionosphere (high latitudes, scintillation) moves the
// geometry-free combination by centimetres from one epoch to the next: the
// limit is also this many times the arc's recent RMS of those moves, taken
// over about kGeometryFreeMemory epochs.
inline constexpr double kGeometryFreeSigmas = 5.0;
inline constexpr int kGeometryFreeMemory = 20;
inline constexpr int kGeometryFreeSettle = 3; // moves of an arc before the test begins
// The trend's level and rate take these shares of each move (an alpha-beta
// filter): a noisy epoch tilts the next prediction little.
inline constexpr double kGeometryFreeLevelGain = 0.5;
inline constexpr double kGeometryFreeRateGain = 0.1;
// [m] a geometry-free jump that the wide lane does not confirm counts from
// this size on.
inline constexpr double kGeometryFreeAlone = 0.15;
inline constexpr double kWideLaneSigmas = 6.0;
inline constexpr double kWideLaneMinimum = 1.5; // [cycles]
// [cycles] a wide-lane jump that the geometry-free test does not confirm
// counts from this size on.
inline constexpr double kWideLaneAlone = 2.5;
inline constexpr int kWideLaneSettle = 10;         // epochs of an arc before its own spread is trusted
inline constexpr double kWideLaneStartSigma = 1.0; // [cycles] assumed spread before then
inline constexpr int kWideLaneMemory = 20;         // epochs the mean and the spread are taken over
// [dB-Hz] Both tests scale their noise by the weaker band's signal strength:
// by 10^((kStrongSignal - strength) / 20) below it (thermal noise), by 1
// at it and above or where no strength is written.
inline constexpr double kStrongSignal = 45.0;

// Multipath is binned by elevation (every point) and in sky cells and
// azimuth sectors (the points above the mask).
inline constexpr int kQualityBinDegrees = 5;
inline constexpr int kQualityElevationBins = 90 / kQualityBinDegrees;                // 0-5 ... 85-90
inline constexpr int kQualityAzimuthBins = 360 / kQualityBinDegrees;                 // 0-5 ... 355-360
inline constexpr int kQualitySkyCells = kQualityElevationBins * kQualityAzimuthBins; // elevation bin major
inline constexpr int kWorstSectorDegrees = 40;
inline constexpr int kWorstSectorStep = 10;
inline constexpr double kWorstSectorMinimumShare = 0.02; // of the points above the mask, for a sector to be judged

struct SquareSums {
  double sumsquares = 0.0; // [m^2]
  std::uint64_t count = 0;
  bool operator==(const SquareSums &) const = default;
};

// The code multipath of one band of one system.
struct BandMultipath {
  GnssSystem system = GnssSystem::gps;
  char band = '1';
  std::uint64_t arcs = 0;           // arcs that counted
  std::uint64_t shortarcpoints = 0; // points of arcs left out as too short
  SquareSums abovemask;
  std::array<SquareSums, kQualityElevationBins> elevationbins{};
  std::vector<SquareSums> sky; // kQualitySkyCells once a point above the mask came, else empty
  bool operator==(const BandMultipath &) const = default;
};

struct SystemQuality {
  GnssSystem system = GnssSystem::gps;
  std::uint64_t expected = 0; // satellite epochs at 0 degrees or above
  std::uint64_t observed = 0;
  std::uint64_t expectedabovemask = 0;
  std::uint64_t observedabovemask = 0;
  std::uint64_t satelliteepochs = 0;   // with any observation
  std::uint64_t phaseobservations = 0; // epochs with a first-band carrier phase
  std::uint64_t slips = 0;
  // What found the slips (one slip may be found by several).
  std::uint64_t losslockslips = 0;
  std::uint64_t geometryfreeslips = 0;
  std::uint64_t widelaneslips = 0;
  std::uint64_t recordedslips = 0; // named by epochs of slip records
  bool operator==(const SystemQuality &) const = default;
};

// Everything printed and stored: plain numbers, strings and vectors.
struct QualityFigures {
  double mask = 10.0; // [deg]
  std::array<SystemQuality, kSystems.size()> systems = [] {
    std::array<SystemQuality, kSystems.size()> rows{};
    for (std::size_t s = 0; s < kSystems.size(); ++s) rows[s].system = kSystems[s].system;
    return rows;
  }();                                  // in the table's order
  std::vector<BandMultipath> multipath; // in the order first met
  bool observedelevation = false;       // whether lowestelevation holds
  double lowestelevation = 90.0;        // [deg] of any observation the orbits placed
  std::uint64_t epochs = 0;             // epochs of observations taken
  std::uint64_t unplaced = 0;           // satellite epochs with observations but no healthy orbit
  std::uint64_t unknownchannel = 0;     // GLONASS satellite epochs whose frequency channel is unknown
  std::string receivertype, receivernumber, receiverversion;
  std::string antennatype, antennanumber;
  bool operator==(const QualityFigures &) const = default;
};

// The state of one satellite's open arcs; internal to the accumulator.
struct HeldPoint {
  float offset;       // [m] multipath minus the arc's first value
  std::uint16_t cell; // sky cell
  std::uint8_t bin;   // elevation bin
  std::uint8_t above; // at the mask or above
};

struct BandArc {
  char band = 0;                             // 0: no arc open
  int multipath = -1;                        // index in QualityFigures::multipath
  int code = -1, phase = -1, pairphase = -1; // value offsets within the satellite's record
  double lasttime = 0.0;
  double lastpointtime = -1.0; // of its last held point
  double reference = 0.0;      // [m] the arc's first value
  double abovesum = 0.0;       // [m] of offsets above the mask
  std::uint32_t abovecount = 0;
  std::vector<HeldPoint> points;
};

struct SatelliteArcs {
  GnssSystem system = GnssSystem::gps;
  int number = 0;
  double lasttime = -1.0; // of the last epoch with a phase; below 0: none yet
  // The slip tests over the first and second band.
  int gfpoints = 0;
  double gftime = 0.0, gf = 0.0, gfrate = 0.0; // [s], [m] the trend's level then, [m/s]
  int gfmoves = 0;                             // moves from the trend seen since the arc began
  double gfsquares = 0.0;                      // [m^2] recent mean square of its moves from the trend
  int wlpoints = 0;
  double wltime = 0.0; // [s]
  double wlmean = 0.0; // [cycles] over the recent epochs of the arc
  int wlmoves = 0;
  double wlsquares = 0.0; // [cycles^2] recent mean square of the deviations from the mean
  // A jump one of the tests saw at pendingtime, found a slip when the next
  // epoch shows it too: by how much it left the trend or the mean (0: not
  // seen by that test).
  double pendingtime = -1.0;      // below 0: none
  double pendinggf = 0.0;         // [m]
  double pendingwl = 0.0;         // [cycles]
  std::array<BandArc, 6> bands{}; // as many as a system has bands
};

struct QualityWork {
  std::vector<SatelliteArcs> satellites;
  std::vector<std::int32_t> slot; // (system, number) -> index in satellites; -1 none
  // (system, number) -> the epoch count at which it last had a first-band
  // observation, and at which it was last expected.
  std::vector<std::uint64_t> observedat, expectedat;
  double lastepoch = -1.0;
  double interval = 0.0; // [s] smallest step between epochs seen
};

struct StationQuality {
  QualityFigures figures;
  QualityWork work;
};

// Takes one epoch: geometry holds a row per epoch.satellites (fewer rows:
// the rest are unplaced); expected the satellites the orbits put at
// 0 degrees or above, observed or not. Epochs of event flags 2 to 5 carry no
// observations and are passed over; flag 6 counts its satellites' slips;
// flag 1 ends every arc first.
void takeepoch(StationQuality &quality, const StationHeader &header, const ObservationEpoch &epoch,
               std::span<const SatelliteGeometry> geometry, std::span<const ExpectedSatellite> expected);

// Ends a satellite's multipath arcs without a slip (its ephemeris changed);
// the slip tests, which do not see the orbit, go on.
void breakarcs(StationQuality &quality, GnssSystem system, int number);

// Ends every open arc, folding its points into the figures; epochs taken
// after it begin new arcs.
void finishquality(StationQuality &quality);

// Adds the figures of part (of the same mask) to total: a day's figures from
// its slices, each finished at the slice's end.
void addfigures(QualityFigures &total, const QualityFigures &part);

// RMS [m] of sums; 0 for no points.
double rootmeansquare(const SquareSums &sums);

// The sky cell of a direction, and the elevation bin.
int qualitycell(const LookAngles &angles);
int elevationbin(double elevation);

// The kWorstSectorDegrees wide azimuth sector, starting at a multiple of
// kWorstSectorStep, whose multipath stands out most: the highest ratio of
// its points' squares to what each point's band gives in the point's
// elevation bin over the whole sky. Sectors holding fewer than
// kWorstSectorMinimumShare of the points are not judged. Its start [deg], or
// -1 when no sector can be judged.
int worstsector(const QualityFigures &figures);

} // namespace zenitrax
