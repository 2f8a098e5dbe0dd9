// Broadcast orbits: reading a day's mixed navigation file, and the look
// angles of every satellite it holds from one station every 30 s of that
// day. The goals: the file (about 5 MB) in under 100 ms, the angles in under
// a second; an observation file's reader asks far fewer (its satellites in
// view only).

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "core/orbits/lookangles.h"
#include "core/orbits/navigation.h"
#include "core/orbits/navigationreader.h"
#include "core/station/gnsstime.h"
#include "core/station/linesink.h"

namespace {

using namespace zenitrax;

constexpr double kDayStart = 2213 * 604800.0 + 3 * 86400.0; // Wednesday of GPS week 2213

void appendfields(std::string &text, const double *values, int count) {
  char field[32];
  for (int i = 0; i < count; ++i) {
    if (i >= 3 && (i - 3) % 4 == 0) text += "\n    ";
    std::snprintf(field, sizeof field, "%19.12E", values[i]);
    text += field;
  }
  text += '\n';
}

std::string epochname(char letter, int number, double time) {
  const CalendarTime t = calendarfromseconds(time);
  char name[40];
  std::snprintf(name, sizeof name, "%c%02d %04d %02d %02d %02d %02d %02d", letter, number, t.year, t.month, t.day,
                t.hour, t.minute, static_cast<int>(t.second));
  return name;
}

// A day as a mixed file of a global network holds it: GPS every 2 h,
// GLONASS every 30 min, Galileo every 10 min, BeiDou every hour.
std::string navigationday() {
  std::string text =
      "     3.04           N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE\n"
      "                                                            END OF HEADER\n";
  const struct {
    char letter;
    int satellites;
    double interval;
    double sqrta;
  } systems[] = {
      {'G', 32, 7200.0, 5153.7}, {'R', 24, 1800.0, 0.0}, {'E', 30, 600.0, 5440.6}, {'C', 45, 3600.0, 5282.6}};
  for (const auto &system : systems)
    for (double time = kDayStart; time < kDayStart + 86400.0; time += system.interval)
      for (int number = 1; number <= system.satellites; ++number) {
        const double spread = number * 0.2;
        if (system.letter == 'R') {
          const double radius = 25510.0;
          const double values[] = {-7e-5,
                                   0.0,
                                   time,
                                   radius * std::cos(spread),
                                   3.9 * std::sin(spread) * 0.4,
                                   1e-9,
                                   0.0,
                                   radius * std::sin(spread) * 0.4,
                                   -3.9 * std::cos(spread) * 0.4,
                                   0.0,
                                   1.0,
                                   radius * std::sin(spread) * 0.9,
                                   3.9 * 0.9,
                                   -1e-9,
                                   0.0};
          text += epochname('R', number, time - 18.0); // stamped in UTC
          appendfields(text, values, 15);
        } else {
          const double toe = std::fmod(time - 2213 * 604800.0 + (system.letter == 'C' ? -14.0 : 0.0), 604800.0);
          const double values[] = {1e-4,         1e-12, 0.0,  42.0,   30.0, 4.5e-9, spread, 1.8e-6, 0.01,  9e-6,
                                   system.sqrta, toe,   1e-7, spread, 2e-7, 0.96,   200.0,  -1.4,   -8e-9, 5e-11,
                                   1.0,          2213,  0.0,  2.0,    0.0,  -1e-8,  42,     toe,    4.0};
          text += epochname(system.letter, number, time + (system.letter == 'C' ? -14.0 : 0.0));
          appendfields(text, values, 29);
        }
      }
  return text;
}

void readinto(const std::string &text, Navigation &navigation) {
  NavigationReader reader(navigation);
  LineSplitter splitter;
  constexpr std::size_t kChunk = 65536;
  for (std::size_t at = 0; at < text.size(); at += kChunk)
    splitter.take(std::string_view(text).substr(at, kChunk), reader);
  splitter.finish(reader);
  reader.finish();
}

void BM_NavigationDayRead(benchmark::State &state) {
  static const std::string day = navigationday();
  for (auto _ : state) {
    auto navigation = std::make_unique<Navigation>();
    readinto(day, *navigation);
    benchmark::DoNotOptimize(navigation->records);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * day.size()));
}
BENCHMARK(BM_NavigationDayRead)->Unit(benchmark::kMillisecond);

void BM_LookAnglesDay(benchmark::State &state) {
  static const std::string day = navigationday();
  auto navigation = std::make_unique<Navigation>();
  readinto(day, *navigation);
  const Ecef station{3924687.7, 301132.8, 5001910.8};
  for (auto _ : state) {
    double sum = 0.0;
    for (double time = kDayStart; time < kDayStart + 86400.0; time += 30.0)
      for (const GnssSystem system : {GnssSystem::gps, GnssSystem::glonass, GnssSystem::galileo, GnssSystem::beidou})
        for (int number = 1; number <= 45; ++number) {
          LookAngles angles;
          if (lookangles(*navigation, system, number, time, station, angles) == OrbitAnswer::ok)
            sum += angles.elevation;
        }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LookAnglesDay)->Unit(benchmark::kMillisecond);

} // namespace
