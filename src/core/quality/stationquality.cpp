#include "core/quality/stationquality.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/quality/bandfrequency.h"

namespace zenitrax {
namespace {

// Satellite numbers as RINEX writes them stay below this in every system
// (SBAS 120..158); larger ones are bad input and are passed over.
constexpr int kNumberLimit = 200;
constexpr std::size_t kSlotCount = kSystems.size() * kNumberLimit;

int systemindex(GnssSystem system) {
  for (std::size_t s = 0; s < kSystems.size(); ++s)
    if (kSystems[s].system == system) return static_cast<int>(s);
  return -1;
}

// -1 for a system outside the table or a number out of range.
int slotkey(GnssSystem system, int number) {
  const int s = systemindex(system);
  if (s < 0 || number <= 0 || number >= kNumberLimit) return -1;
  return s * kNumberLimit + number;
}

int banddigit(char band) { return band >= '0' && band <= '9' ? band - '0' : -1; }

// How the header's codes of one system fall into its bands.
struct SystemLayout {
  const std::vector<ObservationCode> *codes = nullptr; // null: the header lists none
  char first = 0;                                      // 0: none
  char second = 0;
};

SystemLayout layoutof(const StationHeader &header, GnssSystem system) {
  SystemLayout layout;
  for (const SystemObservationTypes &types : header.types)
    if (types.system == system && !types.codes.empty()) layout.codes = &types.codes;
  if (layout.codes == nullptr) return layout;
  const auto listed = [&](char band, bool phaseonly) {
    return std::any_of(layout.codes->begin(), layout.codes->end(), [&](const ObservationCode &code) {
      return code.band() == band && (!phaseonly || code.type() == 'L');
    });
  };
  for (const char band : bandorder(system)) {
    if (layout.first == 0) {
      if (listed(band, false)) layout.first = band;
    } else if (listed(band, true)) {
      layout.second = band;
      break;
    }
  }
  return layout;
}

// What one satellite's record holds in one band at this epoch: the offsets
// of its first present code and phase, -1 where none.
struct BandValues {
  int code = -1;
  int phase = -1;
  bool observed = false;
  bool losslock = false; // on any of its carrier phases
  double strength = 0.0; // of its first strength value, as written
};

bool present(const ObservationValue &value) {
  return value.present && value.value != 0.0 && std::isfinite(value.value);
}

// Angles the orbits could not have given are taken as no angles at all.
bool sane(const LookAngles &angles) {
  return std::isfinite(angles.azimuth) && std::isfinite(angles.elevation) && angles.elevation >= -90.0 &&
         angles.elevation <= 90.0;
}

SquareSums &add(SquareSums &sums, double square) {
  sums.sumsquares += square;
  ++sums.count;
  return sums;
}

int findmultipath(QualityFigures &figures, GnssSystem system, char band) {
  for (std::size_t m = 0; m < figures.multipath.size(); ++m)
    if (figures.multipath[m].system == system && figures.multipath[m].band == band) return static_cast<int>(m);
  BandMultipath &added = figures.multipath.emplace_back();
  added.system = system;
  added.band = band;
  return static_cast<int>(figures.multipath.size() - 1);
}

// The strength [dB-Hz] a band's value stands for; above any real one when
// none was written, so that it never decides which band is the weaker.
double strengthof(const BandValues &band) { return band.strength > 0.0 ? band.strength : 1000.0; }

// How much noisier than a strong signal's a carrier and a code of this
// strength are: thermal noise grows as the square root of the noise over
// the carrier. 1 for kStrongSignal and above, or no strength written.
double noisefactor(bool strengthflags, double strength) {
  if (strength >= 1000.0) return 1.0;
  // The 1..9 flag stands for 6 dB-Hz steps: 1 below 12, 9 from 54.
  const double decibels = strengthflags ? 6.0 * strength + 3.0 : strength;
  return std::max(1.0, std::pow(10.0, (kStrongSignal - decibels) / 20.0));
}

// Removes the arc's mean and folds its points into the figures.
void closearc(QualityFigures &figures, BandArc &arc) {
  if (arc.band == 0) return;
  BandMultipath &target = figures.multipath[static_cast<std::size_t>(arc.multipath)];
  if (arc.abovecount >= static_cast<std::uint32_t>(kMinArcPoints)) {
    const double mean = arc.abovesum / arc.abovecount;
    if (target.sky.empty()) target.sky.resize(kQualitySkyCells);
    for (const HeldPoint &point : arc.points) {
      const double residual = point.offset - mean;
      const double square = residual * residual;
      add(target.elevationbins[point.bin], square);
      if (point.above != 0) {
        add(target.abovemask, square);
        add(target.sky[point.cell], square);
      }
    }
    ++target.arcs;
  } else {
    target.shortarcpoints += arc.points.size();
  }
  arc.points.clear();
  arc.band = 0;
  arc.abovesum = 0.0;
  arc.abovecount = 0;
}

void closearcs(QualityFigures &figures, SatelliteArcs &satellite) {
  for (BandArc &arc : satellite.bands) closearc(figures, arc);
  satellite.gfpoints = 0;
  satellite.wlpoints = 0;
}

SatelliteArcs &satellitearcs(QualityWork &work, GnssSystem system, int number, int key) {
  if (work.slot.empty()) {
    work.slot.assign(kSlotCount, -1);
    work.observedat.assign(kSlotCount, 0);
    work.expectedat.assign(kSlotCount, 0);
  }
  std::int32_t &slot = work.slot[static_cast<std::size_t>(key)];
  if (slot < 0) {
    slot = static_cast<std::int32_t>(work.satellites.size());
    SatelliteArcs &added = work.satellites.emplace_back();
    added.system = system;
    added.number = number;
  }
  return work.satellites[static_cast<std::size_t>(slot)];
}

struct EpochContext {
  double time = 0.0;
  double gaplimit = 0.0;          // [s] of the slip tests
  double multipathgaplimit = 0.0; // [s] of a multipath arc
  double mask = 0.0;
  bool strengthflags = false; // strengths written as the 1..9 flag
};

bool continues(double lasttime, const EpochContext &context, double limit) {
  const double step = context.time - lasttime;
  return lasttime >= 0.0 && step > 0.0 && step <= limit;
}
bool continues(double lasttime, const EpochContext &context) { return continues(lasttime, context, context.gaplimit); }

struct SlipFound {
  bool geometryfree = false;
  bool widelane = false;
  bool unresolved = false; // a jump held when the gap came: a slip or not, nobody can tell
  double at = 0.0;         // [s] the epoch whose jump this one confirmed
};

// The combinations begin again from this epoch, each where it has a value.
void restartslips(SatelliteArcs &satellite, double time, double geometryfree, bool haswidelane, double widelane) {
  satellite.gfpoints = 1;
  satellite.gf = geometryfree;
  satellite.gftime = time;
  satellite.gfrate = 0.0;
  satellite.wlpoints = haswidelane ? 1 : 0;
  satellite.wlmean = widelane;
  satellite.wltime = time;
  satellite.pendingtime = -1.0;
}

// Whether a second look at a jump finds it again at about its size: a slip
// stays, a burst of noise does not.
bool stays(double first, double second) { return std::abs(second - first) < 0.5 * std::abs(first); }

// The geometry-free and Melbourne-Wuebbena tests of one epoch. A jump is
// held until the next epoch with both carriers: the slip is found there if
// the jump is still there. Phases in cycles, codes in metres, each 0 where
// absent; losslock: the receiver said so, the combinations begin again.
SlipFound testslips(SatelliteArcs &satellite, const EpochContext &context, bool losslock, double weakness, double f1,
                    double f2, double phase1, double phase2, double code1, double code2) {
  SlipFound found;
  if (f1 <= 0.0 || f2 <= 0.0 || phase1 == 0.0 || phase2 == 0.0) {
    if (losslock) {
      satellite.gfpoints = satellite.wlpoints = 0;
      satellite.pendingtime = -1.0;
    }
    return found;
  }
  const double geometryfree = phase1 * kSpeedOfLight / f1 - phase2 * kSpeedOfLight / f2; // [m]
  const bool haswidelane = code1 != 0.0 && code2 != 0.0;
  // Wide-lane phase minus narrow-lane code, in wide-lane cycles.
  const double widelane =
      haswidelane ? (phase1 - phase2) - (f1 * code1 + f2 * code2) / (f1 + f2) * (f1 - f2) / kSpeedOfLight : 0.0;

  // After a gap what is known of the satellite's noise goes too.
  if (satellite.gfpoints == 0 || !continues(satellite.gftime, context)) {
    satellite.gfpoints = satellite.gfmoves = 0;
    satellite.gfsquares = 0.0;
  }
  if (satellite.wlpoints == 0 || !continues(satellite.wltime, context)) {
    satellite.wlpoints = satellite.wlmoves = 0;
    satellite.wlsquares = 0.0;
  }
  if (satellite.gfpoints == 0 && satellite.wlpoints == 0 && satellite.pendingtime >= 0.0) {
    found.unresolved = true;
    found.at = satellite.pendingtime;
    satellite.pendingtime = -1.0;
  }

  // Its trend is known from two points on: the second only starts it.
  const bool gftrend = satellite.gfpoints > 1;
  double move = 0.0; // [m] from the trend
  bool gfout = false;
  if (gftrend) {
    const double step = context.time - satellite.gftime;
    move = geometryfree - (satellite.gf + satellite.gfrate * step);
    const double limit = std::max(kGeometryFreeJump * std::max(1.0, step / kGeometryFreeInterval),
                                  kGeometryFreeSigmas * weakness * std::sqrt(satellite.gfsquares));
    gfout = satellite.gfmoves >= kGeometryFreeSettle && std::abs(move) > limit;
  }
  const bool wlgoes = haswidelane && satellite.wlpoints > 0;
  double jump = 0.0; // [cycles] from the arc's mean
  bool wlout = false;
  if (wlgoes) {
    const double sigma =
        satellite.wlmoves >= kWideLaneSettle ? weakness * std::sqrt(satellite.wlsquares) : kWideLaneStartSigma;
    jump = widelane - satellite.wlmean;
    wlout = std::abs(jump) > std::max(kWideLaneSigmas * sigma, kWideLaneMinimum);
  }

  if (losslock) {
    restartslips(satellite, context.time, geometryfree, haswidelane, widelane);
    return found;
  }
  if (satellite.pendingtime >= 0.0) {
    found.at = satellite.pendingtime;
    found.geometryfree = satellite.pendinggf != 0.0 && gftrend && stays(satellite.pendinggf, move);
    found.widelane = satellite.pendingwl != 0.0 && wlgoes && stays(satellite.pendingwl, jump);
    // A small step of the geometry-free combination alone is as likely the
    // ionosphere turning as a slip,
    if (!found.widelane && std::abs(move) < kGeometryFreeAlone) found.geometryfree = false;
    // And a small one of the wide lane alone as likely the code's multipath.
    if (!found.geometryfree && std::abs(jump) < kWideLaneAlone) found.widelane = false;
    found.unresolved = (satellite.pendinggf != 0.0 && !gftrend) || (satellite.pendingwl != 0.0 && !wlgoes);
    satellite.pendingtime = -1.0;
    if (found.geometryfree || found.widelane) {
      restartslips(satellite, context.time, geometryfree, haswidelane, widelane);
      return found;
    }
  }
  if (gfout || wlout) { // held; the combinations stay as they were
    satellite.pendingtime = context.time;
    satellite.pendinggf = gfout ? move : 0.0;
    satellite.pendingwl = wlout ? jump : 0.0;
    return found;
  }

  // The first moves weigh in fully, later ones as moving averages; a slip
  // begins the trend and the mean again but leaves what is known of the noise.
  const double step = context.time - satellite.gftime;
  if (gftrend) {
    ++satellite.gfmoves;
    const double scaled = move / weakness;
    satellite.gfsquares += (scaled * scaled - satellite.gfsquares) / std::min(satellite.gfmoves, kGeometryFreeMemory);
    // The trend follows the ionosphere smoothly, so that one noisy epoch
    // does not tilt the next prediction.
    satellite.gf += satellite.gfrate * step + kGeometryFreeLevelGain * move;
    satellite.gfrate += kGeometryFreeRateGain * move / step;
  } else if (satellite.gfpoints == 1) {
    satellite.gfrate = (geometryfree - satellite.gf) / step;
    satellite.gf = geometryfree;
  } else {
    satellite.gf = geometryfree;
    satellite.gfrate = 0.0;
  }
  ++satellite.gfpoints;
  satellite.gftime = context.time;
  if (!haswidelane) return found;
  if (wlgoes) {
    // The mean of the recent epochs: code multipath moves it slowly.
    ++satellite.wlmoves;
    const double scaled = jump / weakness;
    satellite.wlsquares += (scaled * scaled - satellite.wlsquares) / std::min(satellite.wlmoves, kWideLaneMemory);
    ++satellite.wlpoints;
    satellite.wlmean += jump / std::min(satellite.wlpoints, kWideLaneMemory);
  } else {
    satellite.wlpoints = 1;
    satellite.wlmean = widelane;
  }
  satellite.wltime = context.time;
  return found;
}

// Ends a band's arc at a slip found an epoch late: the point of the slip's
// epoch, if the arc has it, begins the next arc.
void splitarc(QualityFigures &figures, BandArc &arc, double at) {
  if (arc.band == 0) return;
  if (arc.points.empty() || arc.lastpointtime != at) {
    closearc(figures, arc);
    return;
  }
  const HeldPoint point = arc.points.back();
  arc.points.pop_back();
  if (point.above != 0) {
    arc.abovesum -= point.offset;
    --arc.abovecount;
  }
  const char band = arc.band; // the next arc is of the same band and codes
  const double value = arc.reference + point.offset;
  closearc(figures, arc);
  arc.band = band;
  arc.lasttime = arc.lastpointtime = at;
  arc.reference = value;
  arc.points.push_back({0.0F, point.cell, point.bin, point.above});
  arc.abovecount = point.above;
}

// Adds one multipath point to the band's arc, closing the arc first where it
// does not go on.
void addmultipath(QualityFigures &figures, SatelliteArcs &satellite, const EpochContext &context, char band,
                  const BandValues &values, int pairphase, bool restart, double multipath,
                  const SatelliteGeometry *geometry) {
  BandArc *arc = nullptr;
  BandArc *unused = nullptr;
  for (BandArc &candidate : satellite.bands) {
    if (candidate.band == band) arc = &candidate;
    if (candidate.band == 0 && unused == nullptr) unused = &candidate;
  }
  if (arc != nullptr && (restart || !continues(arc->lasttime, context, context.multipathgaplimit) ||
                         arc->code != values.code || arc->phase != values.phase || arc->pairphase != pairphase ||
                         arc->points.size() >= static_cast<std::size_t>(kMaxArcPoints) ||
                         std::abs(multipath - arc->reference) > kMultipathBreak)) {
    closearc(figures, *arc);
    unused = arc;
    arc = nullptr;
  }
  if (arc == nullptr) {
    if (unused == nullptr) return; // more bands than any system has: bad input
    arc = unused;
    arc->band = band;
    arc->multipath = findmultipath(figures, satellite.system, band);
    arc->code = values.code;
    arc->phase = values.phase;
    arc->pairphase = pairphase;
    arc->reference = multipath;
  }
  arc->lasttime = context.time;
  if (geometry == nullptr || geometry->answer != OrbitAnswer::ok || geometry->angles.elevation < 0.0) return;
  const bool above = geometry->angles.elevation >= context.mask;
  const auto offset = static_cast<float>(multipath - arc->reference);
  arc->lastpointtime = context.time;
  arc->points.push_back({offset, static_cast<std::uint16_t>(qualitycell(geometry->angles)),
                         static_cast<std::uint8_t>(elevationbin(geometry->angles.elevation)),
                         static_cast<std::uint8_t>(above ? 1 : 0)});
  if (above) {
    arc->abovesum += offset;
    ++arc->abovecount;
  }
}

void takesatellite(StationQuality &quality, const SystemLayout &layout, const SatelliteObservations &record,
                   const ObservationEpoch &epoch, const SatelliteGeometry *geometry, const EpochContext &context,
                   int glonasschannel) {
  QualityFigures &figures = quality.figures;
  const int key = slotkey(record.system, record.number);
  const std::vector<ObservationCode> &codes = *layout.codes;
  const std::size_t count = std::min(record.count, codes.size());
  if (key < 0 || record.first > epoch.values.size() || epoch.values.size() - record.first < count) return;
  SystemQuality &system = figures.systems[static_cast<std::size_t>(systemindex(record.system))];

  // Band digit -> what the record holds in it.
  std::array<BandValues, 10> bands{};
  bool anyobservation = false, anyphase = false;
  for (std::size_t c = 0; c < count; ++c) {
    const ObservationValue &value = epoch.values[record.first + c];
    const int digit = banddigit(codes[c].band());
    if (digit < 0 || !present(value)) continue;
    BandValues &band = bands[static_cast<std::size_t>(digit)];
    band.observed = true;
    anyobservation = true;
    if (codes[c].type() == 'C' && band.code < 0) band.code = static_cast<int>(c);
    if (codes[c].type() == 'S' && band.strength == 0.0) band.strength = value.value;
    if (codes[c].type() == 'L') {
      if (band.phase < 0) band.phase = static_cast<int>(c);
      anyphase = true;
      band.losslock = band.losslock || (value.lli & 1U) != 0;
    }
  }
  if (!anyobservation) return;
  ++system.satelliteepochs;

  const bool placed = geometry != nullptr && geometry->answer == OrbitAnswer::ok && sane(geometry->angles);
  if (placed) {
    figures.lowestelevation = figures.observedelevation ? std::min(figures.lowestelevation, geometry->angles.elevation)
                                                        : geometry->angles.elevation;
    figures.observedelevation = true;
  } else {
    ++figures.unplaced;
  }
  const BandValues &first = bands[static_cast<std::size_t>(banddigit(layout.first))];
  if (first.observed) quality.work.observedat[static_cast<std::size_t>(key)] = figures.epochs;
  if (!anyphase) return;

  SatelliteArcs &satellite = satellitearcs(quality.work, record.system, record.number, key);
  const bool open = continues(satellite.lasttime, context);
  if (!open) closearcs(figures, satellite);
  satellite.lasttime = context.time;
  if (first.phase >= 0) ++system.phaseobservations;
  if (record.system == GnssSystem::glonass && glonasschannel == kUnknownGlonassChannel) ++figures.unknownchannel;

  const auto value = [&](int offset) {
    return offset < 0 ? 0.0 : epoch.values[record.first + static_cast<std::size_t>(offset)].value;
  };
  const auto frequency = [&](char band) {
    return band == 0 ? 0.0 : bandfrequency(record.system, band, glonasschannel);
  };
  const double f1 = frequency(layout.first), f2 = frequency(layout.second);
  const BandValues second =
      layout.second == 0 ? BandValues{} : bands[static_cast<std::size_t>(banddigit(layout.second))];
  // Loss of lock on another band ends that band's arc alone, below.
  const bool losslock = first.losslock || second.losslock;
  const double weakness = noisefactor(context.strengthflags, std::min(strengthof(first), strengthof(second)));
  const SlipFound tests = testslips(satellite, context, open && losslock, weakness, f1, f2, value(first.phase),
                                    value(second.phase), value(first.code), value(second.code));
  if (open && (losslock || tests.geometryfree || tests.widelane)) {
    ++system.slips;
    if (losslock) {
      ++system.losslockslips;
      for (BandArc &arc : satellite.bands) closearc(figures, arc);
    } else {
      if (tests.geometryfree) ++system.geometryfreeslips;
      if (tests.widelane) ++system.widelaneslips;
      for (BandArc &arc : satellite.bands) splitarc(figures, arc, tests.at);
    }
  } else if (tests.unresolved) {
    for (BandArc &arc : satellite.bands) splitarc(figures, arc, tests.at);
  }

  for (const char band : bandorder(record.system)) {
    const BandValues &own = bands[static_cast<std::size_t>(banddigit(band))];
    if (own.code < 0 || own.phase < 0) continue;
    const char pair = band == layout.first ? layout.second : layout.first;
    if (pair == 0 || pair == band) continue;
    const int pairphase = bands[static_cast<std::size_t>(banddigit(pair))].phase;
    const double fi = frequency(band), fj = frequency(pair);
    if (pairphase < 0 || fi <= 0.0 || fj <= 0.0) continue;
    const double a = (fi / fj) * (fi / fj);
    const double li = value(own.phase) * kSpeedOfLight / fi, lj = value(pairphase) * kSpeedOfLight / fj;
    const double multipath = value(own.code) - (1.0 + 2.0 / (a - 1.0)) * li + 2.0 / (a - 1.0) * lj;
    if (!std::isfinite(multipath)) continue;
    addmultipath(figures, satellite, context, band, own, pairphase, own.losslock, multipath,
                 placed ? geometry : nullptr);
  }
}

void takesliprecords(StationQuality &quality, const ObservationEpoch &epoch) {
  for (const SatelliteObservations &record : epoch.satellites) {
    const int key = slotkey(record.system, record.number);
    if (key < 0) continue;
    SystemQuality &system = quality.figures.systems[static_cast<std::size_t>(systemindex(record.system))];
    ++system.slips;
    ++system.recordedslips;
    closearcs(quality.figures, satellitearcs(quality.work, record.system, record.number, key));
  }
}

void keepheader(QualityFigures &figures, const StationHeader &header) {
  // Compared first: an epoch's header is nearly always the one before.
  const auto keep = [](std::string &kept, const std::string &text) {
    if (kept != text) kept = text;
  };
  keep(figures.receivertype, header.receivertype);
  keep(figures.receivernumber, header.receivernumber);
  keep(figures.receiverversion, header.receiverversion);
  keep(figures.antennatype, header.antennatype);
  keep(figures.antennanumber, header.antennanumber);
}

} // namespace

void takeepoch(StationQuality &quality, const StationHeader &header, const ObservationEpoch &epoch,
               std::span<const SatelliteGeometry> geometry, std::span<const ExpectedSatellite> expected) {
  QualityFigures &figures = quality.figures;
  QualityWork &work = quality.work;
  keepheader(figures, header);
  if (epoch.flag == EpochFlag::cycleslips) {
    takesliprecords(quality, epoch);
    return;
  }
  if (epoch.flag != EpochFlag::ok && epoch.flag != EpochFlag::powerfailure) return;
  if (!std::isfinite(epoch.gpstime)) return; // no reader gives one: nothing to place it by
  if (epoch.flag == EpochFlag::powerfailure)
    for (SatelliteArcs &satellite : work.satellites) {
      closearcs(figures, satellite);
      satellite.lasttime = -1.0;
    }
  if (work.slot.empty()) {
    work.slot.assign(kSlotCount, -1);
    work.observedat.assign(kSlotCount, 0);
    work.expectedat.assign(kSlotCount, 0);
  }
  if (work.lastepoch >= 0.0 && epoch.gpstime > work.lastepoch) {
    const double step = epoch.gpstime - work.lastepoch;
    work.interval = work.interval > 0.0 ? std::min(work.interval, step) : step;
  }
  work.lastepoch = epoch.gpstime;
  ++figures.epochs; // the stamp of this epoch's observations

  EpochContext context;
  context.time = epoch.gpstime;
  context.mask = figures.mask;
  context.strengthflags = header.strengthflags;
  const double interval = header.interval > 0.0 ? header.interval : work.interval;
  context.gaplimit = interval > 0.0 ? kArcGapIntervals * interval : std::numeric_limits<double>::infinity();
  // Half an interval over, for epochs a little late.
  context.multipathgaplimit =
      interval > 0.0 ? (kMultipathGapIntervals + 0.5) * interval : std::numeric_limits<double>::infinity();

  std::array<SystemLayout, kSystems.size()> layouts{};
  for (std::size_t s = 0; s < kSystems.size(); ++s) layouts[s] = layoutof(header, kSystems[s].system);

  for (std::size_t i = 0; i < epoch.satellites.size(); ++i) {
    const SatelliteObservations &record = epoch.satellites[i];
    const int s = systemindex(record.system);
    if (s < 0 || layouts[static_cast<std::size_t>(s)].first == 0) continue;
    const int channel = record.system == GnssSystem::glonass && record.number >= 1 && record.number <= 24
                            ? header.glonasschannel[static_cast<std::size_t>(record.number)]
                            : kUnknownGlonassChannel;
    takesatellite(quality, layouts[static_cast<std::size_t>(s)], record, epoch,
                  i < geometry.size() ? &geometry[i] : nullptr, context, channel);
  }

  for (const ExpectedSatellite &satellite : expected) {
    const int key = slotkey(satellite.system, satellite.number);
    if (key < 0 || !satellite.healthy || !sane(satellite.angles) || satellite.angles.elevation < 0.0) continue;
    const auto s = static_cast<std::size_t>(systemindex(satellite.system));
    if (layouts[s].first == 0) continue; // a system the receiver was not set to observe
    std::uint64_t &stamp = work.expectedat[static_cast<std::size_t>(key)];
    if (stamp == figures.epochs) continue; // named twice
    stamp = figures.epochs;
    SystemQuality &system = figures.systems[s];
    const bool observed = work.observedat[static_cast<std::size_t>(key)] == figures.epochs;
    const bool above = satellite.angles.elevation >= figures.mask;
    ++system.expected;
    if (observed) ++system.observed;
    if (above) ++system.expectedabovemask;
    if (above && observed) ++system.observedabovemask;
  }
}

void breakarcs(StationQuality &quality, GnssSystem system, int number) {
  const int key = slotkey(system, number);
  if (key < 0 || quality.work.slot.empty()) return;
  const std::int32_t slot = quality.work.slot[static_cast<std::size_t>(key)];
  // The carriers' combinations do not see the orbit: the slip tests go on.
  if (slot >= 0)
    for (BandArc &arc : quality.work.satellites[static_cast<std::size_t>(slot)].bands) closearc(quality.figures, arc);
}

void finishquality(StationQuality &quality) {
  for (SatelliteArcs &satellite : quality.work.satellites) closearcs(quality.figures, satellite);
}

void addfigures(QualityFigures &total, const QualityFigures &part) {
  const auto sum = [](SquareSums &into, const SquareSums &from) {
    into.sumsquares += from.sumsquares;
    into.count += from.count;
  };
  for (std::size_t s = 0; s < total.systems.size(); ++s) {
    SystemQuality &into = total.systems[s];
    const SystemQuality &from = part.systems[s];
    into.expected += from.expected;
    into.satelliteepochs += from.satelliteepochs;
    into.observed += from.observed;
    into.expectedabovemask += from.expectedabovemask;
    into.observedabovemask += from.observedabovemask;
    into.phaseobservations += from.phaseobservations;
    into.slips += from.slips;
    into.losslockslips += from.losslockslips;
    into.geometryfreeslips += from.geometryfreeslips;
    into.widelaneslips += from.widelaneslips;
    into.recordedslips += from.recordedslips;
  }
  for (const BandMultipath &from : part.multipath) {
    BandMultipath &into = total.multipath[static_cast<std::size_t>(findmultipath(total, from.system, from.band))];
    into.arcs += from.arcs;
    into.shortarcpoints += from.shortarcpoints;
    sum(into.abovemask, from.abovemask);
    for (std::size_t bin = 0; bin < into.elevationbins.size(); ++bin)
      sum(into.elevationbins[bin], from.elevationbins[bin]);
    if (from.sky.empty()) continue;
    if (into.sky.empty()) into.sky.resize(kQualitySkyCells);
    for (std::size_t cell = 0; cell < into.sky.size(); ++cell) sum(into.sky[cell], from.sky[cell]);
  }
  if (part.observedelevation)
    total.lowestelevation =
        total.observedelevation ? std::min(total.lowestelevation, part.lowestelevation) : part.lowestelevation;
  total.observedelevation = total.observedelevation || part.observedelevation;
  total.epochs += part.epochs;
  total.unplaced += part.unplaced;
  total.unknownchannel += part.unknownchannel;
  const auto keep = [](std::string &kept, const std::string &text) {
    if (!text.empty()) kept = text;
  };
  keep(total.receivertype, part.receivertype);
  keep(total.receivernumber, part.receivernumber);
  keep(total.receiverversion, part.receiverversion);
  keep(total.antennatype, part.antennatype);
  keep(total.antennanumber, part.antennanumber);
}

double rootmeansquare(const SquareSums &sums) {
  return sums.count == 0 ? 0.0 : std::sqrt(sums.sumsquares / static_cast<double>(sums.count));
}

int elevationbin(double elevation) {
  const int bin = static_cast<int>(std::floor(elevation / kQualityBinDegrees));
  return std::clamp(bin, 0, kQualityElevationBins - 1);
}

int qualitycell(const LookAngles &angles) {
  int column = static_cast<int>(std::floor(angles.azimuth / kQualityBinDegrees)) % kQualityAzimuthBins;
  if (column < 0) column += kQualityAzimuthBins;
  return elevationbin(angles.elevation) * kQualityAzimuthBins + column;
}

int worstsector(const QualityFigures &figures) {
  constexpr int kSectors = 360 / kWorstSectorStep;
  constexpr int kColumnsPerSector = kWorstSectorDegrees / kQualityBinDegrees;
  constexpr int kColumnsPerStep = kWorstSectorStep / kQualityBinDegrees;
  std::array<double, kSectors> squares{}, expected{};
  std::array<std::uint64_t, kSectors> points{};
  std::uint64_t total = 0;
  for (const BandMultipath &band : figures.multipath) {
    if (band.sky.empty()) continue;
    for (int row = 0; row < kQualityElevationBins; ++row) {
      const SquareSums *const cells = &band.sky[static_cast<std::size_t>(row) * kQualityAzimuthBins];
      SquareSums whole;
      for (int column = 0; column < kQualityAzimuthBins; ++column) {
        whole.sumsquares += cells[column].sumsquares;
        whole.count += cells[column].count;
      }
      if (whole.count == 0) continue;
      total += whole.count;
      const double meansquare = whole.sumsquares / static_cast<double>(whole.count);
      for (int sector = 0; sector < kSectors; ++sector)
        for (int c = 0; c < kColumnsPerSector; ++c) {
          const SquareSums &cell = cells[(sector * kColumnsPerStep + c) % kQualityAzimuthBins];
          squares[static_cast<std::size_t>(sector)] += cell.sumsquares;
          expected[static_cast<std::size_t>(sector)] += static_cast<double>(cell.count) * meansquare;
          points[static_cast<std::size_t>(sector)] += cell.count;
        }
    }
  }
  int worst = -1;
  double highest = 0.0;
  for (int sector = 0; sector < kSectors; ++sector) {
    const auto s = static_cast<std::size_t>(sector);
    if (points[s] == 0 || static_cast<double>(points[s]) < kWorstSectorMinimumShare * static_cast<double>(total) ||
        expected[s] <= 0.0)
      continue;
    const double ratio = squares[s] / expected[s];
    if (worst < 0 || ratio > highest) {
      worst = sector * kWorstSectorStep;
      highest = ratio;
    }
  }
  return worst;
}

} // namespace zenitrax
