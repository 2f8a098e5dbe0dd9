#include "core/simulation/simulatedconstellation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/sky/angles.h"
#include "core/station/gnsstime.h"

namespace zenitrax {
namespace {

constexpr double kWeek = 604800.0;
// BeiDou counts its weeks from 2006-01-01, GPS week 1356; its time runs 14 s behind.
constexpr int kBeidouFirstGpsWeek = 1356;
// The orbits are laid out at this instant (2024-01-07 00:00 GPS) and carried
// to any day from there, so that every day of the simulation shares one sky.
constexpr double kLayoutEpoch = 2233.0 * kWeek;

// A fixed value in [0, 1) per satellite and purpose: the layout does not
// depend on the seed of the observations' noise.
double scatter(GnssSystem system, int number, int purpose) {
  std::uint64_t z = (static_cast<std::uint64_t>(system) << 40) ^ (static_cast<std::uint64_t>(number) << 16) ^
                    static_cast<std::uint64_t>(purpose);
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}
// Evenly in [-1, 1).
double spread(GnssSystem system, int number, int purpose) { return 2.0 * scatter(system, number, purpose) - 1.0; }

double wrapped(double angle) { return std::remainder(angle, 2.0 * kPi); }

// A satellite's orbit at kLayoutEpoch, its slow changes and its clock.
struct Elements {
  double a = 0.0; // [m]
  double eccentricity = 0.0;
  double inclination = 0.0; // [rad]
  double node = 0.0;        // [rad] longitude of the ascending node in the Earth-fixed frame
  double perigee = 0.0;     // [rad] argument of perigee
  double anomaly = 0.0;     // [rad] mean anomaly
  double nodedrift = 0.0, inclinationdrift = 0.0, deltan = 0.0; // [rad/s]
  double cuc = 0.0, cus = 0.0, cic = 0.0, cis = 0.0, crc = 0.0, crs = 0.0;
  double clock = 0.0, clockdrift = 0.0; // [s], [s/s]
};

// A satellite of a Walker-like shell: plane and slot give its node and phase.
Elements shell(GnssSystem system, int number, double a, double inclination, double node, double argument,
               double eccentricity, double nodedrift, double deltan) {
  Elements e;
  e.a = a + 2000.0 * spread(system, number, 1);
  e.eccentricity = eccentricity * (0.2 + 0.8 * scatter(system, number, 2));
  e.inclination = (inclination + 0.8 * spread(system, number, 3)) * kDeg;
  e.node = wrapped((node + 0.5 * spread(system, number, 4)) * kDeg);
  e.perigee = wrapped(kPi * spread(system, number, 5));
  e.anomaly = wrapped(argument * kDeg - e.perigee);
  e.nodedrift = nodedrift * (1.0 + 0.05 * spread(system, number, 6));
  e.inclinationdrift = 2e-10 * spread(system, number, 7);
  e.deltan = deltan * (1.0 + 0.1 * spread(system, number, 8));
  e.cuc = 3e-6 * spread(system, number, 9);
  e.cus = 8e-6 * spread(system, number, 10);
  e.cic = 1.5e-7 * spread(system, number, 11);
  e.cis = 1.5e-7 * spread(system, number, 12);
  e.crc = 200.0 + 100.0 * spread(system, number, 13);
  e.crs = 120.0 * spread(system, number, 14);
  e.clock = 5e-4 * spread(system, number, 15);
  e.clockdrift = 5e-12 * spread(system, number, 16);
  return e;
}

// The Earth rotates, and the nodes drift, between kLayoutEpoch and t.
KeplerEphemeris ephemerisat(const Elements &e, const KeplerConstants &constants, double t, double systemtime,
                            int weekoffset) {
  const double since = t - kLayoutEpoch;
  const double weeks = std::floor(systemtime / kWeek);
  KeplerEphemeris eph;
  eph.week = static_cast<int>(weeks) - weekoffset;
  eph.toe = systemtime - weeks * kWeek;
  const double n = std::sqrt(constants.mu / (e.a * e.a * e.a)) + e.deltan;
  eph.sqrta = asnavigationwrites(std::sqrt(e.a));
  eph.eccentricity = asnavigationwrites(e.eccentricity);
  eph.i0 = asnavigationwrites(e.inclination + e.inclinationdrift * since);
  const double node = e.node + (e.nodedrift - constants.earthrotation) * since;
  eph.omega0 = asnavigationwrites(wrapped(node + constants.earthrotation * eph.toe));
  eph.omega = asnavigationwrites(e.perigee);
  eph.m0 = asnavigationwrites(wrapped(e.anomaly + n * since));
  eph.deltan = asnavigationwrites(e.deltan);
  eph.idot = asnavigationwrites(e.inclinationdrift);
  eph.omegadot = asnavigationwrites(e.nodedrift);
  eph.cuc = asnavigationwrites(e.cuc);
  eph.cus = asnavigationwrites(e.cus);
  eph.cic = asnavigationwrites(e.cic);
  eph.cis = asnavigationwrites(e.cis);
  eph.crc = asnavigationwrites(e.crc);
  eph.crs = asnavigationwrites(e.crs);
  eph.af0 = asnavigationwrites(e.clock + e.clockdrift * since);
  eph.af1 = asnavigationwrites(e.clockdrift);
  return eph;
}

// GPS times of records `spacing` apart, at `phase` past the whole spacing,
// from one before start to one after end.
std::vector<double> recordtimes(double start, double end, double spacing, double phase) {
  std::vector<double> times;
  for (double t = std::floor((start - phase) / spacing) * spacing + phase - spacing; t <= end + spacing; t += spacing)
    times.push_back(t);
  return times;
}

void addkepler(std::vector<SimulatedSatellite> &out, GnssSystem system, int number, const Elements &elements,
               const std::vector<double> &times, bool thirdband = true) {
  SimulatedSatellite satellite;
  satellite.system = system;
  satellite.number = number;
  satellite.thirdband = thirdband;
  satellite.first = times.front();
  satellite.spacing = times.size() > 1 ? times[1] - times[0] : 1.0;
  const KeplerConstants &constants = keplerconstants(system);
  for (const double t : times) {
    const bool beidou = system == GnssSystem::beidou;
    const double systemtime = beidou ? t + kBeidouMinusGps - kBeidouFirstGpsWeek * kWeek : t;
    satellite.kepler.push_back(ephemerisat(elements, constants, t, systemtime, 0));
  }
  out.push_back(std::move(satellite));
}

void addgps(std::vector<SimulatedSatellite> &out, double start, double end) {
  // Six planes, 31 satellites; PRN 22 is not in service. The ones that send L5.
  constexpr int kL5[] = {1, 3, 4, 6, 8, 9, 10, 11, 14, 18, 23, 24, 25, 26, 27, 28, 30, 32};
  const std::vector<double> times = recordtimes(start, end, 7200.0, 0.0);
  int index = 0;
  for (int prn = 1; prn <= 32; ++prn) {
    if (prn == 22) continue;
    const int plane = index % 6;
    const int slot = index / 6;
    const int perplane = plane == 0 ? 6 : 5;
    ++index;
    const Elements e = shell(GnssSystem::gps, prn, 26559700.0, 55.0, 60.0 * plane + 17.0,
                             360.0 / perplane * slot + 41.0 * plane, 0.02, -8.1e-9, 4.6e-9);
    addkepler(out, GnssSystem::gps, prn, e, times, std::find(std::begin(kL5), std::end(kL5), prn) != std::end(kL5));
  }
}

void addgalileo(std::vector<SimulatedSatellite> &out, double start, double end) {
  constexpr int kNumbers[] = {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19, 21, 24, 25, 26, 27, 30, 31, 33, 34, 36};
  // Issues of data every ten minutes; the file keeps one an hour, at ten past.
  const std::vector<double> times = recordtimes(start, end, 3600.0, 600.0);
  for (int i = 0; i < 24; ++i) {
    const int plane = i % 3, slot = i / 3;
    const Elements e = shell(GnssSystem::galileo, kNumbers[i], 29599800.0, 56.0, 120.0 * plane + 83.0,
                             45.0 * slot + 15.0 * plane, 0.0006, -5.6e-9, 3.0e-9);
    addkepler(out, GnssSystem::galileo, kNumbers[i], e, times);
  }
}

void addbeidou(std::vector<SimulatedSatellite> &out, double start, double end) {
  constexpr int kMedium[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                             32, 33, 34, 35, 36, 37, 41, 42, 43, 44, 45, 46};
  // Hourly, on the hour of BeiDou time.
  const std::vector<double> times = recordtimes(start, end, 3600.0, -kBeidouMinusGps);
  for (int i = 0; i < 24; ++i) {
    const int plane = i % 3, slot = i / 3;
    const Elements e = shell(GnssSystem::beidou, kMedium[i], 27906100.0, 55.0, 120.0 * plane + 151.0,
                             45.0 * slot + 7.5 * plane, 0.002, -6.9e-9, 3.9e-9);
    addkepler(out, GnssSystem::beidou, kMedium[i], e, times);
  }
  // Three inclined geosynchronous orbits on one ground track, its figure of
  // eight centred on 118 E: each plane 120 degrees on, each satellite as far behind.
  for (int k = 0; k < 3; ++k) {
    const int number = 38 + k;
    Elements e =
        shell(GnssSystem::beidou, number, 42164170.0, 55.0, 118.0 + 120.0 * k, -120.0 * k, 0.003, -1.0e-9, 0.0);
    e.a = 42164170.0; // geosynchronous: the track must stay where it is
    e.inclination = 55.0 * kDeg;
    e.node = wrapped((118.0 + 120.0 * k) * kDeg);
    e.anomaly = wrapped(-120.0 * k * kDeg - e.perigee);
    e.deltan = 0.0;
    addkepler(out, GnssSystem::beidou, number, e, times);
  }
}

void addglonass(std::vector<SimulatedSatellite> &out, double start, double end) {
  // Antipodal slots share a frequency channel.
  constexpr int kChannel[24] = {1, -4, 5, 6, 1, -4, 5, 6, -2, -7, 0, -1, -2, -7, 0, -1, 4, -3, 3, 2, 4, -3, 3, 2};
  const double leap = leapseconds(start);
  // Every half hour at a quarter past and a quarter to, UTC.
  const std::vector<double> times = recordtimes(start, end, 1800.0, 900.0 + leap);
  const KeplerConstants constants{kGlonassMu, kGlonassEarthRotation};
  for (int slot = 1; slot <= 24; ++slot) {
    const int plane = (slot - 1) / 8;
    const Elements e = shell(GnssSystem::glonass, slot, 25508200.0, 64.8, 120.0 * plane + 211.0,
                             45.0 * ((slot - 1) % 8) + 15.0 * plane, 0.002, -5.9e-9, 0.0);
    Elements plain = e; // integration alone perturbs the orbit
    plain.cuc = plain.cus = plain.cic = plain.cis = plain.crc = plain.crs = 0.0;
    // The Keplerian start, its velocity in the rotating frame by central difference.
    const KeplerEphemeris before = ephemerisat(plain, constants, times.front() - 0.5, times.front() - 0.5, 0);
    const KeplerEphemeris after = ephemerisat(plain, constants, times.front() + 0.5, times.front() + 0.5, 0);
    const KeplerEphemeris at = ephemerisat(plain, constants, times.front(), times.front(), 0);
    GlonassState state;
    state.position = keplerposition(at, constants, at.toe);
    const EcefVector p0 = keplerposition(before, constants, before.toe);
    const EcefVector p1 = keplerposition(after, constants, after.toe);
    for (int k = 0; k < 3; ++k) state.velocity[k] = p1[k] - p0[k];

    SimulatedSatellite satellite;
    satellite.system = GnssSystem::glonass;
    satellite.number = slot;
    satellite.channel = kChannel[slot - 1];
    satellite.first = times.front();
    satellite.spacing = 1800.0;
    for (std::size_t i = 0; i < times.size(); ++i) {
      if (i > 0) state = glonassintegrate(state, times[i] - times[i - 1]);
      GlonassRecord record;
      record.gpstime = times[i];
      for (int k = 0; k < 3; ++k) {
        // Written in km and km/s.
        record.state.position[k] = asnavigationwrites(state.position[k] / 1000.0) * 1000.0;
        record.state.velocity[k] = asnavigationwrites(state.velocity[k] / 1000.0) * 1000.0;
      }
      record.clockbias = asnavigationwrites(e.clock * 0.2 + e.clockdrift * (times[i] - kLayoutEpoch));
      record.frequencybias = asnavigationwrites(e.clockdrift);
      satellite.glonass.push_back(record);
    }
    out.push_back(std::move(satellite));
  }
}

// Seconds of the system's week at GPS time t, for a record of that week.
double weekseconds(const SimulatedSatellite &satellite, const KeplerEphemeris &eph, double t) {
  const double weekstart = (eph.week + (satellite.system == GnssSystem::beidou ? kBeidouFirstGpsWeek : 0)) * kWeek;
  return t - weekstart + (satellite.system == GnssSystem::beidou ? kBeidouMinusGps : 0.0);
}

} // namespace

double asnavigationwrites(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12E", value);
  return std::strtod(text, nullptr);
}

const KeplerConstants &keplerconstants(GnssSystem system) {
  if (system == GnssSystem::galileo) return kGalileoConstants;
  if (system == GnssSystem::beidou) return kBeidouConstants;
  return kGpsConstants;
}

std::vector<SimulatedSatellite> simulatedconstellation(double start, double end) {
  std::vector<SimulatedSatellite> satellites;
  addgps(satellites, start, end);
  addglonass(satellites, start, end);
  addgalileo(satellites, start, end);
  addbeidou(satellites, start, end);
  return satellites;
}

std::size_t nearestrecord(const SimulatedSatellite &satellite, double t) {
  const std::size_t count =
      satellite.system == GnssSystem::glonass ? satellite.glonass.size() : satellite.kepler.size();
  const double index = std::round((t - satellite.first) / satellite.spacing);
  return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(count - 1)));
}

EcefVector recordposition(const SimulatedSatellite &satellite, std::size_t index, double t) {
  if (satellite.system == GnssSystem::glonass) {
    const GlonassRecord &record = satellite.glonass[index];
    return glonassintegrate(record.state, t - record.gpstime).position;
  }
  const KeplerEphemeris &eph = satellite.kepler[index];
  return keplerposition(eph, keplerconstants(satellite.system), weekseconds(satellite, eph, t));
}

EcefVector satelliteposition(const SimulatedSatellite &satellite, double t) {
  return recordposition(satellite, nearestrecord(satellite, t), t);
}

double satelliteclock(const SimulatedSatellite &satellite, double t) {
  if (satellite.system == GnssSystem::glonass) {
    const GlonassRecord &record = satellite.glonass[nearestrecord(satellite, t)];
    return record.clockbias + record.frequencybias * (t - record.gpstime);
  }
  const KeplerEphemeris &eph = satellite.kepler[nearestrecord(satellite, t)];
  return keplerclock(eph, keplerconstants(satellite.system), weekseconds(satellite, eph, t));
}

} // namespace zenitrax
