#include "core/simulation/navigationwriter.h"

#include <cmath>
#include <cstdio>

#include "core/simulation/rinexfields.h"
#include "core/station/gnsstime.h"

namespace zenitrax {
namespace {

constexpr double kWeek = 604800.0;

void startrecord(std::string &out, const SimulatedSatellite &satellite, double systemtime, double a, double b,
                 double c) {
  char name[8];
  std::snprintf(name, sizeof name, "%c%02d ", systemrow(satellite.system)->letter, satellite.number);
  out.append(name);
  appendrecordtime(out, calendarfromseconds(std::round(systemtime)));
  appendnavigationnumber(out, a);
  appendnavigationnumber(out, b);
  appendnavigationnumber(out, c);
  out += '\n';
}

void orbitline(std::string &out, std::initializer_list<double> values) {
  out.append("    ");
  for (const double value : values) appendnavigationnumber(out, value);
  out += '\n';
}

// GPS LNAV, Galileo I/NAV and BeiDou D1 share the Keplerian lines; the
// fifth to seventh differ by system.
void keplerrecord(std::string &out, const SimulatedSatellite &satellite, const KeplerEphemeris &eph, int index) {
  const bool beidou = satellite.system == GnssSystem::beidou;
  const bool galileo = satellite.system == GnssSystem::galileo;
  // The record's epoch is the clock's reference, toe, in the system's own time.
  const double weekstart = (eph.week + (beidou ? 1356 : 0)) * kWeek;
  startrecord(out, satellite, weekstart + eph.toe, eph.af0, eph.af1, eph.af2);
  const double issue = (galileo ? index % 1024 : index % 256) * 1.0;
  orbitline(out, {issue, eph.crs, eph.deltan, eph.m0});
  orbitline(out, {eph.cuc, eph.eccentricity, eph.cus, eph.sqrta});
  orbitline(out, {eph.toe, eph.cic, eph.omega0, eph.cis});
  orbitline(out, {eph.i0, eph.crc, eph.omega, eph.omegadot});
  // Sent two hours (Galileo: ten minutes) before its reference; negative
  // seconds belong to the week before, as the format allows.
  const double sent = eph.toe - (galileo ? 600.0 : 7200.0);
  if (galileo) {
    orbitline(out, {eph.idot, 517.0, static_cast<double>(eph.week), 0.0}); // I/NAV E1-B and E5b, clock for E5b
    orbitline(out, {3.12, 0.0, 0.0, 0.0});                                 // SISA, health, BGDs
    orbitline(out, {sent});
  } else if (beidou) {
    orbitline(out, {eph.idot, 0.0, static_cast<double>(eph.week), 0.0});
    orbitline(out, {2.0, 0.0, 0.0, 0.0}); // accuracy, SatH1, TGD1, TGD2
    orbitline(out, {sent, issue});
  } else {
    orbitline(out, {eph.idot, 1.0, static_cast<double>(eph.week), 0.0}); // C/A on L2, L2 P data flag
    orbitline(out, {2.0, 0.0, 0.0, issue});                              // accuracy, health, TGD, IODC
    orbitline(out, {sent, 4.0});                                         // fit interval [h]
  }
}

void glonassrecord(std::string &out, const SimulatedSatellite &satellite, const GlonassRecord &record) {
  // GLONASS records are written in UTC; the frame time in seconds of the UTC week.
  const double utc = std::round(utcfromgps(record.gpstime));
  double frame = utc - std::floor(utc / kWeek) * kWeek - 60.0;
  if (frame < 0) frame += kWeek;
  startrecord(out, satellite, utc, record.clockbias, record.frequencybias, frame);
  const GlonassState &s = record.state;
  orbitline(out, {s.position[0] / 1000.0, s.velocity[0] / 1000.0, 0.0, 0.0});
  orbitline(out, {s.position[1] / 1000.0, s.velocity[1] / 1000.0, 0.0, static_cast<double>(satellite.channel)});
  orbitline(out, {s.position[2] / 1000.0, s.velocity[2] / 1000.0, 0.0, 0.0});
}

void ionosphereline(std::string &out, const char *name, const double (&values)[4]) {
  char text[64];
  std::snprintf(text, sizeof text, "%-4s %12.4E%12.4E%12.4E%12.4E", name, values[0], values[1], values[2], values[3]);
  appendheaderline(out, text, "IONOSPHERIC CORR");
}

} // namespace

std::string navigationfile(const std::vector<SimulatedSatellite> &satellites, double created) {
  std::string out;
  appendheaderline(out, "     3.04           N: GNSS NAV DATA    M: MIXED", "RINEX VERSION / TYPE");
  const CalendarTime made = calendarfromseconds(std::round(created));
  char line[96];
  std::snprintf(line, sizeof line, "%-20s%-20s%04d%02d%02d %02d%02d%02d GPS", "ZENITRAX SIM", "ZENITRAX", made.year,
                made.month, made.day, made.hour, made.minute, static_cast<int>(made.second));
  appendheaderline(out, line, "PGM / RUN BY / DATE");
  ionosphereline(out, "GPSA", kSimulatedIonosphere.alpha);
  ionosphereline(out, "GPSB", kSimulatedIonosphere.beta);
  std::snprintf(line, sizeof line, "%6d", leapseconds(created));
  appendheaderline(out, line, "LEAP SECONDS");
  appendheaderline(out, "", "END OF HEADER");
  for (const SimulatedSatellite &satellite : satellites) {
    if (satellite.system == GnssSystem::glonass) {
      for (const GlonassRecord &record : satellite.glonass) glonassrecord(out, satellite, record);
      continue;
    }
    int index = static_cast<int>(std::fmod(satellite.first / satellite.spacing, 200.0));
    for (const KeplerEphemeris &eph : satellite.kepler) keplerrecord(out, satellite, eph, index++);
  }
  return out;
}

} // namespace zenitrax
