#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/simulation/signalpath.h"
#include "core/simulation/simulatedconstellation.h"
#include "core/simulation/simulatedsite.h"
#include "core/simulation/stationsim.h"
#include "core/station/gnsstime.h"

namespace zenitrax {
namespace {

double dayofsimulation() { return secondssincegpsepoch(CalendarTime{2024, 5, 6, 0, 0, 0.0}); }

struct Day {
  std::string header;
  std::string body;
  std::string truth;
};

Day simulate(SimulatedSite site, double hours, std::uint64_t seed = 1, int interval = 30) {
  StationOptions options;
  options.site = site;
  options.hours = hours;
  options.seed = seed;
  options.interval = interval;
  options.start = dayofsimulation();
  StationSimulator simulator(options);
  Day day;
  simulator.appendheader(day.header);
  while (!simulator.done()) simulator.appendepoch(day.body);
  day.truth = simulator.truthcsv();
  return day;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    out.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return out;
}

// The value of a truth row "quantity,system,band,value".
double truthvalue(const std::string &truth, const std::string &key) {
  const std::size_t at = truth.find("\n" + key + ",");
  if (at == std::string::npos) return -1.0;
  return std::strtod(truth.c_str() + at + key.size() + 2, nullptr);
}

TEST(StationSimulatorTest, EpochsCountTheirSatellitesAndTheSameSeedGivesTheSameDay) {
  const Day day = simulate(SimulatedSite::harbour, 2.0);
  const std::vector<std::string_view> body = lines(day.body);
  int epochs = 0;
  for (std::size_t i = 0; i < body.size();) {
    ASSERT_EQ(body[i].substr(0, 2), "> ") << "line " << i;
    ASSERT_EQ(body[i].size(), 35U);
    const int count = std::atoi(std::string(body[i].substr(32)).c_str());
    ASSERT_GT(count, 15) << body[i];
    for (int k = 1; k <= count; ++k) ASSERT_NE(std::string_view("GREC").find(body[i + k][0]), std::string_view::npos);
    i += static_cast<std::size_t>(count) + 1;
    ++epochs;
  }
  EXPECT_EQ(epochs, 240);
  EXPECT_EQ(body.front().substr(0, 30), "> 2024 05 06 00 00  0.0000000 ");

  EXPECT_EQ(simulate(SimulatedSite::harbour, 2.0).body, day.body);
  EXPECT_NE(simulate(SimulatedSite::harbour, 2.0, 2).body, day.body);
  // The header is the site's, whatever the seed.
  EXPECT_EQ(simulate(SimulatedSite::harbour, 0.5, 2).header, day.header);
  EXPECT_NE(day.header.find("HARBOUR"), std::string::npos);
}

// Nothing is logged from behind a building or below the horizon: every
// satellite line's satellite stands where the site's sky lets it be seen.
TEST(StationSimulatorTest, SatellitesAreLoggedOnlyWhereTheSkyIsOpen) {
  for (const SimulatedSite site : {SimulatedSite::garden, SimulatedSite::rooftop}) {
    const Day day = simulate(site, 3.0, 1, 300);
    const double start = dayofsimulation();
    const std::vector<SimulatedSatellite> satellites = simulatedconstellation(start, start + 3 * 3600.0);
    std::map<std::string, const SimulatedSatellite *> byname;
    for (const SimulatedSatellite &s : satellites) {
      char name[8];
      std::snprintf(name, sizeof name, "%c%02d", systemrow(s.system)->letter, s.number);
      byname[name] = &s;
    }
    const std::size_t at = day.header.find("APPROX POSITION XYZ") - 60;
    const EcefVector position{std::strtod(day.header.c_str() + at, nullptr),
                              std::strtod(day.header.c_str() + at + 14, nullptr),
                              std::strtod(day.header.c_str() + at + 28, nullptr)};
    const StationFrame station = stationframe(position);
    double t = start - 300.0;
    int logged = 0, behind = 0;
    std::map<std::string, int> seen;
    for (const std::string_view line : lines(day.body)) {
      if (line[0] == '>') {
        t += 300.0;
        continue;
      }
      const SignalPath path = signalpath(*byname.at(std::string(line.substr(0, 3))), station, t);
      ++logged;
      if (path.elevation <= 0.0 || path.elevation < blockedbelowat(site, path.azimuth) - 2.0) ++behind;
      ++seen[std::string(line.substr(0, 1))];
    }
    EXPECT_EQ(behind, 0);
    EXPECT_GT(logged, 36 * 20);
    EXPECT_EQ(seen.size(), 4U); // all four systems
  }
}

// Every slip the truth counts as flagged is a satellite line whose phases
// carry the loss-of-lock bit, and no other line carries it.
TEST(StationSimulatorTest, FlaggedSlipsInTheFileAreTheOnesTheTruthCounts) {
  const Day day = simulate(SimulatedSite::garden, 6.0);
  std::map<char, int> flagged;
  for (const std::string_view line : lines(day.body)) {
    if (line[0] == '>') continue;
    // Phases are the second of each band's three fields of 16 columns.
    bool slip = false;
    for (std::size_t field = 1; 3 + field * 16 + 14 < line.size(); field += 3)
      if (line[3 + field * 16 + 14] == '1') slip = true;
    if (slip) ++flagged[line[0]];
  }
  const std::map<char, std::string> names{{'G', "GPS"}, {'R', "GLONASS"}, {'E', "Galileo"}, {'C', "BeiDou"}};
  int total = 0;
  for (const auto &[letter, name] : names) {
    const double truth = truthvalue(day.truth, "slips_flagged," + name + ",");
    EXPECT_EQ(flagged[letter], truth) << name;
    total += flagged[letter];
    EXPECT_GT(truthvalue(day.truth, "slips_unflagged," + name + ","), 0.0) << name;
  }
  EXPECT_GT(total, 20);
}

// The wall's multipath dominates: a site's code multipath is well above
// the noise alone, and plausible for a geodetic receiver.
TEST(StationSimulatorTest, TruthHoldsMultipathPerBandAndTheWall) {
  const Day day = simulate(SimulatedSite::garden, 6.0);
  EXPECT_EQ(day.truth.substr(0, day.truth.find('\n')), "quantity,system,band,value");
  const char *bands[] = {"GPS,1",     "GPS,2",     "GPS,5",    "GLONASS,1", "GLONASS,2", "Galileo,1",
                         "Galileo,5", "Galileo,7", "BeiDou,2", "BeiDou,7",  "BeiDou,6"};
  for (const char *band : bands) {
    const double rms = truthvalue(day.truth, std::string("multipath_rms,") + band);
    EXPECT_GT(rms, 0.1) << band;
    EXPECT_LT(rms, 1.0) << band;
    EXPECT_GT(truthvalue(day.truth, std::string("multipath_samples,") + band), 500.0) << band;
  }
  EXPECT_NE(day.truth.find("\nwall_sector,,,20-60\n"), std::string::npos);
}

} // namespace
} // namespace zenitrax
