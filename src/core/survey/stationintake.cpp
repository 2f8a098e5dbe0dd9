#include "core/survey/stationintake.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/nmea/gll.h"
#include "core/nmea/gsv.h"
#include "core/orbits/navigation.h"
#include "core/orbits/orbitsatellites.h"
#include "core/orbits/satelliteorbit.h"
#include "core/signals/timesentences.h"
#include "core/station/gnsstime.h"
#include "core/station/signalcodes.h"

namespace zenitrax {
namespace {

constexpr double kSecondsPerDay = 86400.0;

std::size_t systemindex(GnssSystem system) { return static_cast<std::size_t>(system) & 15U; }

const SystemObservationTypes *typesof(const StationHeader &header, GnssSystem system) {
  for (const SystemObservationTypes &types : header.types)
    if (types.system == system) return &types;
  return nullptr;
}

// "$" + body + "*" + two hex digits.
std::string checkedsentence(const std::string &body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum & 0xFFU);
  return "$" + body + tail;
}

// ddmm.mmmmm for a coordinate [deg] of degreewidth digits of degrees.
std::string minutesfield(double degrees, int degreewidth) {
  const double magnitude = std::fabs(degrees);
  int whole = static_cast<int>(magnitude);
  double minutes = (magnitude - whole) * 60.0;
  if (std::lround(minutes * 100000.0) >= 6000000) { // rounds up to the next degree
    ++whole;
    minutes = 0.0;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%08.5f", degreewidth, whole, minutes);
  return text;
}

// The site's position as a GLL sentence would give it: what the main
// window's position readout shows.
void takeposition(SkyState &sky, const Geodetic &site) {
  const std::string body = "GPGLL," + minutesfield(site.latitude, 2) + (site.latitude < 0 ? ",S," : ",N,") +
                           minutesfield(site.longitude, 3) + (site.longitude < 0 ? ",W," : ",E,") + "000000.00,A,A";
  parsegll(sky, checkedsentence(body));
}

struct SignalReport {
  std::array<char, 2> talker{};
  std::uint8_t signal = 0;
  SignalBlock block;
  std::uint32_t order() const {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(talker[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(talker[1])) << 16 |
           static_cast<std::uint32_t>(signal) << 8;
  }
};

struct CellPlace {
  std::uint8_t elevation = SignalBlock::kNoCell;
  std::uint16_t azimuth = 0;
};

// Elevation and azimuth as a GSV sentence carries them: whole degrees.
CellPlace cellplace(const LookAngles &angles) {
  const long elevation = std::lround(angles.elevation);
  if (elevation < 0 || elevation > 90) return {};
  long azimuth = std::lround(angles.azimuth);
  if (azimuth >= 360) azimuth -= 360;
  if (azimuth < 0) azimuth += 360;
  return {static_cast<std::uint8_t>(elevation), static_cast<std::uint16_t>(azimuth)};
}

std::uint8_t wholecn0(double cn0) {
  const long whole = std::lround(cn0);
  return static_cast<std::uint8_t>(std::clamp(whole, 1L, 99L));
}

// The strength of one signal of a satellite: an S observation of a code of
// that signal, else the strength flag of any of its observations.
struct SignalState {
  std::uint8_t signal = 0;
  bool tracked = false;
  double cn0 = 0.0;
};

class EpochReports {
public:
  std::vector<SignalReport> reports;
  struct GpsL1 {
    int number;
    CellPlace place;
    int snr; // 0: in view, not tracked
  };
  std::vector<GpsL1> gpsl1;

  void clear() {
    reports.clear();
    gpsl1.clear();
  }
};

double strengthvalue(const StationHeader &header, double value) {
  return header.strengthflags ? strengthfromflag(static_cast<int>(std::lround(value))) : value;
}

// What one satellite's observations say per signal, into signals (one
// entry per NMEA signal ID the header lists for its system).
void signalstates(const StationHeader &header, const SystemObservationTypes &types, const ObservationEpoch &epoch,
                  const SatelliteObservations &satellite, std::vector<SignalState> &signals,
                  std::uint64_t &withoutsignal) {
  signals.clear();
  const std::size_t count = std::min(satellite.count, types.codes.size());
  for (std::size_t i = 0; i < count; ++i) {
    const ObservationCode code = types.codes[i];
    if (code.type() != 'C' && code.type() != 'S' && code.type() != 'L') continue;
    const ObservationValue &value = epoch.values[satellite.first + i];
    const std::uint8_t signal = nmeasignal(types.system, code);
    if (signal == 0) {
      if (value.present && code.type() == 'S') ++withoutsignal;
      continue;
    }
    auto found = std::find_if(signals.begin(), signals.end(), [&](const SignalState &s) { return s.signal == signal; });
    if (found == signals.end()) {
      signals.push_back({signal, false, 0.0});
      found = signals.end() - 1;
    }
    if (!value.present) continue;
    if (code.type() == 'S') {
      const double cn0 = strengthvalue(header, value.value);
      if (cn0 > 0.0) {
        found->tracked = true;
        found->cn0 = cn0;
      }
    } else if (code.type() == 'C' && value.value != 0.0) {
      found->tracked = true;
      if (found->cn0 == 0.0 && value.ssi != 0) found->cn0 = strengthfromflag(value.ssi);
    }
  }
}

void addreports(EpochReports &out, GnssSystem system, int number, const CellPlace &place,
                const std::vector<SignalState> &signals) {
  const NmeaSatellite nmea = nmeasatellite(system, number);
  if (nmea.number == 0) return;
  for (const SignalState &state : signals) {
    // A signal tracked without any strength cannot be told from one not
    // tracked at all by a report: it is left out rather than called lost.
    if (state.tracked && state.cn0 <= 0.0) continue;
    SignalReport report;
    report.talker = nmea.talker;
    report.signal = state.signal;
    report.block.prn = nmea.number;
    report.block.elevation = place.elevation;
    report.block.azimuth = place.azimuth;
    report.block.snr = state.tracked ? wholecn0(state.cn0) : std::uint8_t{0};
    out.reports.push_back(report);
    if (system == GnssSystem::gps && state.signal == 1 && number >= 1 && number <= 32 &&
        place.elevation != SignalBlock::kNoCell)
      out.gpsl1.push_back({number, place, report.block.snr});
  }
}

// The signal-aware survey takes the epoch's reports as GSV cycles of one
// talker and signal each, 16 blocks to a message.
void takereports(StationIntake &intake, SignalSurvey &signalsurvey, std::vector<SignalReport> &reports) {
  std::stable_sort(reports.begin(), reports.end(),
                   [](const SignalReport &a, const SignalReport &b) { return a.order() < b.order(); });
  std::size_t at = 0;
  while (at < reports.size()) {
    std::size_t end = at;
    while (end < reports.size() && reports[end].order() == reports[at].order()) ++end;
    std::uint8_t message = 1;
    for (std::size_t from = at; from < end; from += GsvReading::kMaxBlocks, ++message) {
      GsvBlocks &packed = intake.packed;
      packed.talker = reports[at].talker;
      packed.signal = reports[at].signal;
      packed.message = message;
      packed.count = static_cast<int>(std::min<std::size_t>(GsvReading::kMaxBlocks, end - from));
      for (int i = 0; i < packed.count; ++i) packed.blocks[static_cast<std::size_t>(i)] = reports[from + i].block;
      takeblocks(signalsurvey, intake.hints, packed);
    }
    at = end;
  }
}

// The grids take GPS L1 C/A as the GPGSV sentences a receiver would send:
// four satellites to a message, whole degrees and dB-Hz.
void takegpsl1(SkyState &sky, std::vector<EpochReports::GpsL1> &reports) {
  if (reports.empty()) return;
  std::sort(reports.begin(), reports.end(), [](const auto &a, const auto &b) { return a.number < b.number; });
  const std::size_t total = reports.size();
  const std::size_t messages = (total + 3) / 4;
  for (std::size_t message = 0; message < messages; ++message) {
    std::string body = "GPGSV," + std::to_string(messages) + "," + std::to_string(message + 1) + "," +
                       (total < 10 ? "0" : "") + std::to_string(total);
    for (std::size_t i = message * 4; i < std::min(total, message * 4 + 4); ++i) {
      const auto &report = reports[i];
      char block[32];
      if (report.snr > 0)
        std::snprintf(block, sizeof block, ",%02d,%02d,%03d,%02d", report.number, report.place.elevation,
                      report.place.azimuth, report.snr);
      else
        std::snprintf(block, sizeof block, ",%02d,%02d,%03d,", report.number, report.place.elevation,
                      report.place.azimuth);
      body += block;
    }
    parsegsv(sky, checkedsentence(body));
  }
}

void exportrows(ObservationExport &out, const StationHeader &header, const SystemObservationTypes &types,
                const ObservationEpoch &epoch, const SatelliteObservations &satellite, const LookAngles &angles) {
  const std::size_t count = std::min(satellite.count, types.codes.size());
  for (std::size_t i = 0; i < count; ++i) {
    const ObservationCode code = types.codes[i];
    const ObservationValue &value = epoch.values[satellite.first + i];
    if (code.type() != 'S' || !value.present) continue;
    out.row({epoch.gpstime, satellite.system, satellite.number, code, angles, strengthvalue(header, value.value)});
  }
}

// The quality of the UTC day of a GPS time: a new day closes the arcs of
// the days before it.
StationQuality &dayquality(StationIntake &intake, double gpstime) {
  const auto day = static_cast<std::int32_t>(std::floor((utcfromgps(gpstime) + kUnixAtGpsEpoch) / kSecondsPerDay));
  auto found =
      std::lower_bound(intake.days.begin(), intake.days.end(), day,
                       [](const StationIntake::DayQuality &held, std::int32_t wanted) { return held.day < wanted; });
  if (found != intake.days.end() && found->day == day) return found->quality;
  for (StationIntake::DayQuality &held : intake.days) finishquality(held.quality);
  found = intake.days.insert(found, StationIntake::DayQuality{day, {}});
  found->quality.figures.mask = intake.settings.mask;
  return found->quality;
}

} // namespace

// A new ephemeris of a satellite ends its arcs: the orbit, and with it the
// geometry the arcs' means were taken over, changes there.
void noteephemeris(StationIntake &intake, StationQuality &quality, const SatelliteObservations &satellite,
                   double gpstime) {
  const auto system = static_cast<std::size_t>(satellite.system);
  if (system >= intake.ephemeris.size() || satellite.number < 0 ||
      static_cast<std::size_t>(satellite.number) >= intake.ephemeris[system].size())
    return;
  ChosenEphemeris chosen;
  if (chooseephemeris(*intake.settings.navigation, satellite.system, satellite.number, gpstime, chosen) !=
      OrbitAnswer::ok)
    return;
  const void *now = chosen.kepler != nullptr ? static_cast<const void *>(chosen.kepler) : chosen.glonass;
  const void *&last = intake.ephemeris[system][static_cast<std::size_t>(satellite.number)];
  if (last != nullptr && last != now) breakarcs(quality, satellite.system, satellite.number);
  last = now;
}

void takestationheader(StationIntake &intake, SkyState &sky, const StationHeader &header) {
  ++intake.counts.headers;
  intake.header = header;
  intake.observing = {};
  // RINEX 2 headers give no GLONASS channels: the navigation's records do.
  if (intake.settings.navigation != nullptr)
    for (std::size_t slot = 1; slot < intake.header->glonasschannel.size(); ++slot)
      if (intake.header->glonasschannel[slot] == 99 &&
          intake.settings.navigation->glonasschannel[slot] != Navigation::kNoChannel)
        intake.header->glonasschannel[slot] = intake.settings.navigation->glonasschannel[slot];
  if (intake.settings.position) intake.station = intake.settings.position;
  else if (header.position) intake.station = header.position;
  if (intake.station) {
    intake.frame = horizonframe(*intake.station);
    takeposition(sky, geodeticfromecef(*intake.station));
  }
  intake.lookagain = {};
}

void takestationepoch(StationIntake &intake, SkyState &sky, SignalSurvey &signalsurvey, const StationHeader &header,
                      const ObservationEpoch &epoch) {
  StationCounts &counts = intake.counts;
  switch (epoch.flag) {
  case EpochFlag::ok: break;
  case EpochFlag::powerfailure: ++counts.powerfailures; break;
  case EpochFlag::cycleslips:
    ++counts.sliprecords;
    takeepoch(dayquality(intake, epoch.gpstime), header, epoch, {}, {});
    return;
  case EpochFlag::movingantenna:
  case EpochFlag::newsite:
  case EpochFlag::headerinfo:
  case EpochFlag::external: ++counts.eventrecords; return;
  }
  if (!intake.station || intake.settings.navigation == nullptr) {
    ++counts.unplacedepochs;
    return;
  }
  ++counts.epochs;
  const Ecef &station = *intake.station;
  const Navigation &navigation = *intake.settings.navigation;
  const Geodetic site = geodeticfromecef(station);

  // The epoch's time names a survey epoch as a receiver's time sentence does.
  const double unixtime = utcfromgps(epoch.gpstime) + kUnixAtGpsEpoch;
  const double day = std::floor(unixtime / kSecondsPerDay);
  TimeSentence time;
  time.secondofday = unixtime - day * kSecondsPerDay;
  time.day = static_cast<std::int32_t>(day);
  time.valid = true;
  time.latitude = site.latitude;
  time.longitude = site.longitude;
  taketimesentence(signalsurvey, time);

  EpochReports reports;
  std::vector<SignalState> states;
  intake.geometry.assign(epoch.satellites.size(), SatelliteGeometry{});
  intake.expected.clear();
  for (std::size_t s = 0; s < epoch.satellites.size(); ++s) {
    const SatelliteObservations &satellite = epoch.satellites[s];
    LookAngles angles;
    const OrbitAnswer answer =
        lookangles(navigation, satellite.system, satellite.number, epoch.gpstime, intake.frame, angles);
    intake.geometry[s] = {answer, angles};
    const std::size_t index = systemindex(satellite.system);
    if (answer != OrbitAnswer::ok) {
      ++counts.withoutorbit[index];
      if (answer == OrbitAnswer::unhealthy) ++counts.unhealthy[index];
      continue;
    }
    ++counts.observed[index];
    intake.observing[index] = true;
    if (angles.elevation >= 0.0) intake.expected.push_back({satellite.system, satellite.number, true, angles});
    const SystemObservationTypes *types = typesof(header, satellite.system);
    if (types == nullptr) continue;
    if (intake.settings.observations != nullptr)
      exportrows(*intake.settings.observations, header, *types, epoch, satellite, angles);
    if (angles.elevation < 0.0) continue; // observed from below the horizon: no cell to put it in
    signalstates(header, *types, epoch, satellite, states, counts.withoutsignal);
    addreports(reports, satellite.system, satellite.number, cellplace(angles), states);
  }

  // The satellites the orbits put in view that the station did not observe
  // are in view and lost, on every signal the file records for their system.
  for (const OrbitSatellite &orbit : orbitsatellites(navigation)) {
    const bool observed = std::any_of(epoch.satellites.begin(), epoch.satellites.end(), [&](const auto &s) {
      return s.system == orbit.system && s.number == orbit.number;
    });
    if (observed || !intake.observing[systemindex(orbit.system)]) continue;
    double *lookagain = nullptr;
    if (static_cast<std::size_t>(orbit.system) < intake.lookagain.size() && orbit.number >= 0 &&
        static_cast<std::size_t>(orbit.number) < intake.lookagain[0].size())
      lookagain = &intake.lookagain[static_cast<std::size_t>(orbit.system)][static_cast<std::size_t>(orbit.number)];
    if (lookagain != nullptr && epoch.gpstime < *lookagain) continue;
    LookAngles angles;
    if (lookangles(navigation, orbit.system, orbit.number, epoch.gpstime, intake.frame, angles) != OrbitAnswer::ok)
      continue;
    if (angles.elevation < 0.0) {
      // No satellite's elevation changes by a degree a minute: one this far
      // down stays below the horizon for that many minutes, less a margin.
      if (lookagain != nullptr) *lookagain = epoch.gpstime + std::max(0.0, -angles.elevation - 2.0) * 60.0;
      continue;
    }
    intake.expected.push_back({orbit.system, orbit.number, true, angles});
    const SystemObservationTypes *types = typesof(header, orbit.system);
    if (types == nullptr) continue;
    states.clear();
    for (const ObservationCode code : types->codes) {
      const std::uint8_t signal = nmeasignal(orbit.system, code);
      if (signal == 0) continue;
      if (std::none_of(states.begin(), states.end(), [&](const SignalState &s) { return s.signal == signal; }))
        states.push_back({signal, false, 0.0});
    }
    addreports(reports, orbit.system, orbit.number, cellplace(angles), states);
  }

  StationQuality &quality = dayquality(intake, epoch.gpstime);
  for (std::size_t s = 0; s < epoch.satellites.size(); ++s)
    if (intake.geometry[s].answer == OrbitAnswer::ok)
      noteephemeris(intake, quality, epoch.satellites[s], epoch.gpstime);
  // The header as taken, its GLONASS channels completed from the navigation.
  takeepoch(quality, intake.header ? *intake.header : header, epoch, intake.geometry, intake.expected);
  takereports(intake, signalsurvey, reports.reports);
  takegpsl1(sky, reports.gpsl1);
}

void settlestation(StationIntake &intake) {
  for (StationIntake::DayQuality &held : intake.days) finishquality(held.quality);
}

QualityFigures stationfigures(const StationIntake &intake) {
  QualityFigures total;
  total.mask = intake.settings.mask;
  for (const StationIntake::DayQuality &held : intake.days) addfigures(total, held.quality.figures);
  return total;
}

} // namespace zenitrax
