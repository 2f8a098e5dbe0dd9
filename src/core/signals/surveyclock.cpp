#include "core/signals/surveyclock.h"

#include <cmath>
#include <cstdio>

namespace zenitrax {
namespace {

constexpr double kDay = 86400.0;

bool agree(double earlier, double later) {
  const double step = later - earlier;
  return step >= -kTimeBackTolerance && step <= kLongestStep;
}

// An undated time of day placed on the day that puts it nearest to the
// reference [s]: a time just after midnight follows one just before it.
double placed(double secondofday, double reference) {
  const double day = std::floor(reference / kDay);
  double time = day * kDay + secondofday;
  if (time < reference - kDay / 2) time += kDay;
  else if (time > reference + kDay / 2) time -= kDay;
  return time;
}

void advance(SurveyClock &clock, double time) {
  if (time > clock.current) clock.covered += time - clock.current;
  clock.current = std::max(clock.current, time);
  clock.first = std::min(clock.first, time);
  clock.last = std::max(clock.last, time);
}

// The first date seen turns the undated times so far into calendar times:
// the dated sentence is taken to belong to the time the stream stands at.
void date(SurveyClock &clock, double datedtime, double undatedtime) {
  const double shift = datedtime - undatedtime;
  clock.first += shift;
  clock.last += shift;
  clock.current += shift;
  clock.pending += shift;
  clock.dated = true;
}

} // namespace

void taketime(SurveyClock &clock, double secondofday, std::optional<std::int32_t> day) {
  // The very first time stands on day 0 of an undated survey.
  double time = secondofday;
  if (clock.started || clock.haspending) time = placed(secondofday, clock.started ? clock.current : clock.pending);
  if (day) {
    const double datedtime = *day * kDay + secondofday;
    if (!clock.dated) date(clock, datedtime, time);
    time = datedtime;
  }
  if (clock.started && agree(clock.current, time)) {
    advance(clock, time);
    clock.haspending = false;
    return;
  }
  if (clock.haspending && agree(clock.pending, time)) {
    // Two agreeing times: the survey starts, or goes on after a gap.
    if (!clock.started) {
      clock.started = true;
      clock.first = clock.last = clock.current = clock.pending;
    } else {
      clock.first = std::min(clock.first, clock.pending);
      clock.last = std::max(clock.last, clock.pending);
      clock.current = clock.pending;
    }
    advance(clock, time);
    clock.haspending = false;
    return;
  }
  clock.pending = time;
  clock.haspending = true;
}

std::optional<std::int32_t> daynumber(int year, int month, int day) {
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  // Days from the civil calendar, counting eras of 400 years from March.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;
  const int yearofera = y - era * 400;
  const int dayofyear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayofera = yearofera * 365 + yearofera / 4 - yearofera / 100 + dayofyear;
  return era * 146097 + dayofera - 719468;
}

std::string datetext(std::int32_t day) {
  // The inverse of daynumber.
  const long long z = static_cast<long long>(day) + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayofera = z - era * 146097;
  const long long yearofera = (dayofera - dayofera / 1460 + dayofera / 36524 - dayofera / 146096) / 365;
  const long long dayofyear = dayofera - (365 * yearofera + yearofera / 4 - yearofera / 100);
  const long long mp = (5 * dayofyear + 2) / 153;
  const long long d = dayofyear - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yearofera + era * 400 + (m <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", y, m, d);
  return text;
}

std::string timetext(double seconds, bool dated) {
  // Far beyond any receiver's dates (a damaged survey file): no calendar.
  if (!(std::fabs(seconds) < kDay * 1e8)) return "an unknown time";
  const double day = std::floor(seconds / kDay);
  const auto secondofday = static_cast<long long>(std::floor(seconds - day * kDay));
  char clock[64];
  std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", secondofday / 3600, secondofday / 60 % 60,
                secondofday % 60);
  if (!dated) return clock;
  return datetext(static_cast<std::int32_t>(day)) + " " + clock + " UTC";
}

} // namespace zenitrax
