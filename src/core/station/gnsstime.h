#pragma once
// Times of station files. Observation epochs and broadcast orbits are
// reckoned in GPS time: seconds since 1980-01-06 00:00:00 GPS, a double
// (its 1e-7 s at today's magnitude is a fraction of a millimetre of orbit).
// Outputs for people are UTC, which differs by the leap seconds.

#include <cstdint>

namespace zenitrax {

struct CalendarTime {
  int year = 1980;
  int month = 1; // 1..12
  int day = 1;   // 1..31
  int hour = 0;
  int minute = 0;
  double second = 0.0; // 0 to below 61
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysfromcivil(int year, int month, int day);
// Seconds of the time scale the calendar time is written in, counted from
// 1980-01-06 00:00:00 of that same scale (no leap seconds inside).
double secondssincegpsepoch(const CalendarTime &time);
CalendarTime calendarfromseconds(double secondssincegpsepoch);

// GPS minus UTC [s] at a GPS time (the leap seconds since 1980).
int leapseconds(double gpstime);
double utcfromgps(double gpstime); // both counted from 1980-01-06 00:00:00
double gpsfromutc(double utctime);
// BeiDou time runs 14 s behind GPS time; Galileo and QZSS time keep GPS's.
inline constexpr double kBeidouMinusGps = -14.0;

// Seconds since 1970-01-01 00:00:00 UTC of a UTC time counted from 1980-01-06.
inline constexpr double kUnixAtGpsEpoch = 315964800.0;

} // namespace zenitrax
