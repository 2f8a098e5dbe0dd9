#include "core/simulation/stationsim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/simulation/navigationwriter.h"
#include "core/simulation/observationheader.h"
#include "core/simulation/rinexfields.h"
#include "core/sky/angles.h"
#include "core/station/gnsstime.h"

namespace zenitrax {
namespace {

constexpr double kL1 = 1575.42e6;
constexpr double kTruthMask = 10.0;          // [deg] the multipath truth is taken above it
constexpr double kWallAmplitude = 1.2;       // [m] of the code multipath from the wall
constexpr double kElsewhereAmplitude = 0.25; // [m] near the horizon, less higher up
constexpr double kSlipRate = 0.001;          // [1/s] under the deepest foliage

bool inside(const AzimuthSector &sector, double azimuth) { return azimuth >= sector.from && azimuth < sector.to; }

} // namespace

AzimuthSector reflectingwall(SimulatedSite site) {
  // Open sky in front of each wall, so that the reflected signals are
  // logged rather than hidden.
  switch (site) {
  case SimulatedSite::harbour: return {200, 235};
  case SimulatedSite::garden: return {20, 60};
  case SimulatedSite::clearing: return {320, 360};
  case SimulatedSite::rooftop: break;
  }
  return {160, 190};
}

StationSimulator::StationSimulator(const StationOptions &options)
    : options_(options),
      epochs_(static_cast<long long>(std::floor(std::max(0.0, options.hours) * 3600.0 / options.interval + 1e-9))),
      state_(options.seed) {
  const double end = options.start + static_cast<double>(epochs_) * options.interval;
  satellites_ = simulatedconstellation(options.start, end);
  std::stable_sort(satellites_.begin(), satellites_.end(), [](const auto &a, const auto &b) {
    return stationplanindex(a.system) != stationplanindex(b.system)
               ? stationplanindex(a.system) < stationplanindex(b.system)
               : a.number < b.number;
  });
  // The antenna 100 m up at the site, to the tenth of a millimetre the header writes.
  const SiteGeometry site = sitegeometry(options.site);
  EcefVector position = ecefof(site.latitude, site.longitude, 100.0);
  for (double &value : position) value = std::round(value * 1e4) / 1e4;
  station_ = stationframe(position);
  tracks_.resize(satellites_.size());
}

std::uint64_t StationSimulator::random() {
  // splitmix64: the same sequence on every platform.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

double StationSimulator::uniform() { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

double StationSimulator::gaussian() {
  // Box-Muller; the second value is let go to keep the sequence simple.
  const double u = 1.0 - uniform();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * kPi * uniform());
}

std::string StationSimulator::navigationfile() const { return zenitrax::navigationfile(satellites_, options_.start); }

void StationSimulator::appendheader(std::string &out) const {
  appendobservationheader(out, options_, station_.position, satellites_);
}

void StationSimulator::closearc(Track &track, int band) {
  const auto b = static_cast<std::size_t>(band);
  Accumulator &arc = track.arc[b];
  track.sampled[b] = false;
  if (arc.count == 0) return;
  // Only the arc's own mean is unknown to a code-minus-carrier estimator:
  // what it finds is the spread about that mean.
  Accumulator &total = residuals_[track.plan][b];
  total.squares += arc.squares - arc.sum * arc.sum / static_cast<double>(arc.count);
  total.count += arc.count;
  arc = Accumulator{};
}

void StationSimulator::appendepoch(std::string &out, std::string *sky) {
  const double nominal = options_.start + static_cast<double>(epoch_) * options_.interval;
  ++epoch_;
  // The receiver's clock runs a few tens of nanoseconds off: the epoch is
  // its reading, the signals arrive at the true time.
  const double receiverclock = 2e-8 + 1.5e-8 * std::sin(2.0 * kPi * nominal / 86400.0);
  const double t = nominal - receiverclock;
  const AzimuthSector wall = reflectingwall(options_.site);
  char utcstamp[32] = "";
  if (sky != nullptr) {
    const CalendarTime utc = calendarfromseconds(std::round(utcfromgps(nominal)));
    std::snprintf(utcstamp, sizeof utcstamp, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.year, utc.month, utc.day, utc.hour,
                  utc.minute, static_cast<int>(utc.second));
  }
  std::string lines;
  int count = 0;
  for (std::size_t i = 0; i < satellites_.size(); ++i) {
    const SimulatedSatellite &satellite = satellites_[i];
    Track &track = tracks_[i];
    track.plan = stationplanindex(satellite.system);
    const StationPlan &plan = stationplans()[track.plan];
    const SignalPath path = signalpath(satellite, station_, t);
    const double elevation = path.elevation, azimuth = path.azimuth;
    const double blocked = blockedbelowat(options_.site, azimuth);
    const double treetop = treetopat(options_.site, azimuth);
    const std::size_t bands = satellite.system == GnssSystem::gps && !satellite.thirdband ? 2 : plan.bands.size();
    const bool ephemerischanged = path.record != track.record;
    track.record = path.record;
    if (elevation > 0.0) ++expected_[track.plan];
    if (elevation >= kTruthMask) ++expectedabove_[track.plan];
    if (elevation <= std::max(0.0, options_.elevationmask) || elevation < blocked - 2.0) {
      // Out of sight: the arc ends; when it is seen again the count of cycles starts anew.
      for (int b = 0; b < 3; ++b) closearc(track, b);
      track.inarc = false;
      track.tracked = {};
      continue;
    }
    if (!track.inarc) {
      track.inarc = true;
      for (std::size_t b = 0; b < 3; ++b) {
        track.ambiguity[b] = static_cast<long long>(random() % 1001) - 500;
        track.multipathphase[b] = 2.0 * kPi * uniform();
      }
    }
    const bool undertrees = elevation < treetop;
    const double depth = std::clamp((treetop - elevation) / 6.0, 0.35, 1.0);

    // Strength and tracking per band; deeper in the crown the signal is
    // weaker and more often lost, the lower bands less so.
    const double base = 35.0 + 15.0 * std::sin(elevation * kDeg) + gaussian();
    std::array<double, 3> strength{};
    std::array<bool, 3> tracked{};
    for (std::size_t b = 0; b < bands; ++b) {
      const bool upper = b == 0;
      double cn0 = base + plan.bands[b].strength + 0.7 * gaussian();
      if (elevation < blocked) cn0 -= upper ? 14.0 : 12.0; // diffracted at the edge
      if (undertrees) cn0 -= (upper ? 1.0 : 0.6) * depth * (7.0 + uniform() * 7.0);
      const bool lost = undertrees && uniform() < (upper ? 0.25 : 0.12) * depth;
      tracked[b] = cn0 >= 20.0 && !lost && uniform() >= 0.003;
      strength[b] = cn0;
    }

    // A slip where the signal was held on both first bands at this epoch
    // and the last, so that it can be told from a gap: most flagged by the
    // receiver with a jump on every band, the rest unnoticed by it, a jump
    // of a few cycles on the first band that the carriers' combinations show.
    bool slip = false, flagged = false;
    if (undertrees && tracked[0] && tracked[1] && track.tracked[0] && track.tracked[1] &&
        uniform() < kSlipRate * options_.interval * depth) {
      slip = true;
      flagged = uniform() < 0.7;
      if (flagged) {
        for (std::size_t b = 1; b < 3; ++b) track.ambiguity[b] += static_cast<long long>(random() % 41) - 20;
        const long long first = 1 + static_cast<long long>(random() % 20); // never nothing on the first band
        track.ambiguity[0] += (random() & 1) != 0 ? first : -first;
        ++flaggedslips_[track.plan];
      } else {
        const long long size = 1 + static_cast<long long>(random() % 9);
        track.ambiguity[0] += (random() & 1) != 0 ? size : -size;
        ++unflaggedslips_[track.plan];
      }
    }
    track.tracked = tracked;
    if (std::none_of(tracked.begin(), tracked.end(), [](bool held) { return held; })) {
      for (int b = 0; b < 3; ++b) closearc(track, b);
      continue;
    }
    if (tracked[0]) ++observations_[track.plan];
    if (tracked[0] && elevation >= kTruthMask) ++observedabove_[track.plan];
    lowest_ = std::min(lowest_, elevation);

    const double satelliteclockoffset = satelliteclock(satellite, path.transmission);
    const double geometric =
        path.range + kLightSpeed * (receiverclock - satelliteclockoffset) + troposphericdelay(station_, elevation);
    const double ionosphere = ionosphericdelayl1(station_, azimuth, elevation, path.transmission);
    const bool atwall = inside(wall, azimuth);
    const double sine = std::sin(elevation * kDeg);

    char name[8];
    std::snprintf(name, sizeof name, "%c%02d", systemrow(satellite.system)->letter, satellite.number);
    const std::size_t linestart = lines.size();
    lines.append(name);
    for (std::size_t b = 0; b < plan.bands.size(); ++b) {
      if (b >= bands || !tracked[b]) {
        lines.append(48, ' ');
        closearc(track, static_cast<int>(b));
        continue;
      }
      const StationBand &band = plan.bands[b];
      const double frequency = band.frequency + satellite.channel * band.perchannel;
      const double wavelength = kLightSpeed / frequency;
      const double delay = ionosphere * (kL1 / frequency) * (kL1 / frequency);
      const double weakness = std::pow(10.0, (45.0 - strength[b]) / 20.0);
      const double phase = track.multipathphase[b];
      const double multipath =
          atwall ? kWallAmplitude * band.multipath * std::sin(100.0 * sine + phase)
                 : kElsewhereAmplitude * band.multipath * std::exp(-elevation / 30.0) * std::sin(60.0 * sine + phase);
      const double noise = 0.1 * band.codenoise * weakness * gaussian();
      const double code = geometric + delay + multipath + noise;
      const double carrier =
          (geometric - delay + 0.001 * weakness * gaussian()) / wavelength + static_cast<double>(track.ambiguity[b]);
      const int ssi = std::clamp(static_cast<int>(strength[b] / 6.0), 1, 9);
      const char ssichar = static_cast<char>('0' + ssi);
      appendfixed3(lines, code, 14);
      lines += ' ';
      lines += ssichar;
      appendfixed3(lines, carrier, 14);
      lines += flagged ? '1' : ' ';
      lines += ssichar;
      appendfixed3(lines, strength[b], 14);
      lines.append("  ");
      if (sky != nullptr) {
        char row[128];
        std::snprintf(row, sizeof row, "%s,%c,%d,S%c%c,%.2f,%.2f,", utcstamp, systemrow(satellite.system)->letter,
                      satellite.number, band.digit, band.attribute, azimuth, elevation);
        sky->append(row);
        const std::size_t from = sky->size();
        appendfixed3(*sky, strength[b], 14);
        sky->erase(from, sky->find_first_not_of(' ', from) - from);
        *sky += '\n';
      }

      // The truth: the code's multipath and noise above the mask where the
      // code-minus-carrier combination can be formed (this band's code and
      // carrier and its partner's carrier: the first band pairs with the
      // second, the others with the first), arcs broken where an estimator
      // has to start again.
      const std::size_t partner = b == 0 ? 1 : 0;
      const bool formed = elevation >= kTruthMask && partner < bands && tracked[partner];
      if (!formed || slip || ephemerischanged || !track.sampled[b]) closearc(track, static_cast<int>(b));
      if (formed) {
        Accumulator &arc = track.arc[b];
        const double residual = multipath + noise;
        arc.sum += residual;
        arc.squares += residual * residual;
        ++arc.count;
        track.sampled[b] = true;
      }
    }
    while (lines.size() > linestart && lines.back() == ' ') lines.pop_back();
    lines += '\n';
    ++count;
  }
  const CalendarTime when = calendarfromseconds(nominal);
  char line[64];
  std::snprintf(line, sizeof line, "> %04d %02d %02d %02d %02d%11.7f  0%3d\n", when.year, when.month, when.day,
                when.hour, when.minute, when.second, count);
  out.append(line);
  out.append(lines);
}

std::string StationSimulator::truthcsv() {
  for (Track &track : tracks_)
    for (int b = 0; b < 3; ++b) closearc(track, b);
  std::string csv = "quantity,system,band,value\n";
  char row[96];
  for (std::size_t s = 0; s < stationplans().size(); ++s) {
    const std::string_view name = systemrow(stationplans()[s].system)->name;
    for (std::size_t b = 0; b < stationplans()[s].bands.size(); ++b) {
      const Accumulator &total = residuals_[s][b];
      const double rms = total.count > 0 ? std::sqrt(total.squares / static_cast<double>(total.count)) : 0.0;
      std::snprintf(row, sizeof row, "multipath_rms,%.*s,%c,%.3f\n", static_cast<int>(name.size()), name.data(),
                    stationplans()[s].bands[b].digit, rms);
      csv += row;
      std::snprintf(row, sizeof row, "multipath_samples,%.*s,%c,%lld\n", static_cast<int>(name.size()), name.data(),
                    stationplans()[s].bands[b].digit, total.count);
      csv += row;
    }
    std::snprintf(row, sizeof row, "slips,%.*s,,%lld\n", static_cast<int>(name.size()), name.data(),
                  flaggedslips_[s] + unflaggedslips_[s]);
    csv += row;
    std::snprintf(row, sizeof row, "slips_flagged,%.*s,,%lld\n", static_cast<int>(name.size()), name.data(),
                  flaggedslips_[s]);
    csv += row;
    std::snprintf(row, sizeof row, "slips_unflagged,%.*s,,%lld\n", static_cast<int>(name.size()), name.data(),
                  unflaggedslips_[s]);
    csv += row;
    const std::pair<const char *, long long> counts[] = {{"observations", observations_[s]},
                                                         {"observations_above_10", observedabove_[s]},
                                                         {"expected", expected_[s]},
                                                         {"expected_above_10", expectedabove_[s]}};
    for (const auto &[quantity, value] : counts) {
      std::snprintf(row, sizeof row, "%s,%.*s,,%lld\n", quantity, static_cast<int>(name.size()), name.data(), value);
      csv += row;
    }
  }
  std::snprintf(row, sizeof row, "lowest_elevation,,,%.2f\n", lowest_);
  csv += row;
  const AzimuthSector wall = reflectingwall(options_.site);
  std::snprintf(row, sizeof row, "wall_sector,,,%d-%d\n", wall.from, wall.to);
  csv += row;
  return csv;
}

} // namespace zenitrax
