/*
 * Converts between calendar dates, seconds counted from the GPS epoch, and the GPS and UTC scales.
 * Calendar conversions go through whole day numbers and ignore leap seconds; these enter through
 * kLeapSteps, which leapseconds and gpsfromutc scan to the end, the last step reached giving the
 * offset. The table must therefore stay in ascending order of date.
 */
#include "core/station/gnsstime.h"

#include <array>
#include <cmath>

namespace zenitrax {
namespace {

constexpr std::int64_t kGpsEpochDay = 3657; // 1980-01-06 in days since 1970-01-01
constexpr double kSecondsPerDay = 86400.0;

struct LeapStep {
  int year;
  int month; // the step happens at 00:00 UTC of the first of this month
  int gpsminusutc;
};
// Every leap second since the GPS epoch; none has been announced after 2017.
constexpr std::array<LeapStep, 18> kLeapSteps{{
    {1981, 7, 1},
    {1982, 7, 2},
    {1983, 7, 3},
    {1985, 7, 4},
    {1988, 1, 5},
    {1990, 1, 6},
    {1991, 1, 7},
    {1992, 7, 8},
    {1993, 7, 9},
    {1994, 7, 10},
    {1996, 1, 11},
    {1997, 7, 12},
    {1999, 1, 13},
    {2006, 1, 14},
    {2009, 1, 15},
    {2012, 7, 16},
    {2015, 7, 17},
    {2017, 1, 18},
}};

double utcstepseconds(const LeapStep &step) {
  return static_cast<double>(daysfromcivil(step.year, step.month, 1) - kGpsEpochDay) * kSecondsPerDay;
}

} // namespace

std::int64_t daysfromcivil(int year, int month, int day) {
  // Howard Hinnant's days_from_civil.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are shifted to round down: y = -1 gives era
  // -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Counts months from March as 0, so February's leap day comes last and shifts no other month;
  // April, mp = 1, starts at day (153 + 2) / 5 = 31.
  const std::int64_t mp = (month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

double secondssincegpsepoch(const CalendarTime &time) {
  const std::int64_t days = daysfromcivil(time.year, time.month, time.day) - kGpsEpochDay;
  return static_cast<double>(days) * kSecondsPerDay + time.hour * 3600.0 + time.minute * 60.0 + time.second;
}

CalendarTime calendarfromseconds(double seconds) {
  // floor keeps the rest non-negative before the epoch: -1 s gives day -1 and rest 86399.
  const double wholedays = std::floor(seconds / kSecondsPerDay);
  double rest = seconds - wholedays * kSecondsPerDay;
  // civil_from_days
  const std::int64_t z = static_cast<std::int64_t>(wholedays) + kGpsEpochDay + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing: doe 1460, a 29 February, gives 1459 / 365 = 3, still
  // the fourth year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CalendarTime time;
  time.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  time.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  time.year = static_cast<int>(yoe + era * 400 + (time.month <= 2 ? 1 : 0));
  time.hour = static_cast<int>(rest / 3600.0);
  rest -= time.hour * 3600.0;
  time.minute = static_cast<int>(rest / 60.0);
  time.second = rest - time.minute * 60.0;
  return time;
}

int leapseconds(double gpstime) {
  int leap = 0;
  // Each step's UTC time is moved to GPS before comparing: the 2017 step takes effect at 00:00:18
  // GPS.
  for (const LeapStep &step : kLeapSteps)
    if (gpstime >= utcstepseconds(step) + step.gpsminusutc) leap = step.gpsminusutc;
  return leap;
}

double utcfromgps(double gpstime) { return gpstime - leapseconds(gpstime); }

double gpsfromutc(double utctime) {
  int leap = 0;
  for (const LeapStep &step : kLeapSteps)
    if (utctime >= utcstepseconds(step)) leap = step.gpsminusutc;
  return utctime + leap;
}

} // namespace zenitrax
