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

// The code-minus-carrier combination of the written numbers finds the
// multipath the truth says was put in: geometry, clocks and the ionosphere
// (by 1/f^2, GLONASS per channel) cancel, so the files' code, carrier and
// frequencies hang together. Arcs break as an estimator breaks them: at the
// loss-of-lock flag, at a jump of the geometry-free carrier, at a gap and at a
// new ephemeris.
TEST(StationSimulatorTest, CodeMinusCarrierOfTheFileFindsTheTruthsMultipath) {
  const Day day = simulate(SimulatedSite::garden, 6.0);
  const double start = dayofsimulation();
  const std::vector<SimulatedSatellite> satellites = simulatedconstellation(start, start + 6 * 3600.0);
  std::map<std::string, const SimulatedSatellite *> byname;
  for (const SimulatedSatellite &s : satellites) {
    char name[8];
    std::snprintf(name, sizeof name, "%c%02d", systemrow(s.system)->letter, s.number);
    byname[name] = &s;
  }
  const std::size_t at = day.header.find("APPROX POSITION XYZ") - 60;
  const StationFrame station =
      stationframe({std::strtod(day.header.c_str() + at, nullptr), std::strtod(day.header.c_str() + at + 14, nullptr),
                    std::strtod(day.header.c_str() + at + 28, nullptr)});
  struct Combination {
    char letter;
    int band, other;      // indexes of the bands in the system's types
    double frequency[2];  // [MHz] of band and other (GLONASS: of channel 0)
    double perchannel[2]; // [MHz]
    const char *truth;
  };
  const Combination combinations[] = {
      {'G', 0, 1, {1575.42, 1227.60}, {0, 0}, "multipath_rms,GPS,1"},
      {'G', 1, 0, {1227.60, 1575.42}, {0, 0}, "multipath_rms,GPS,2"},
      {'R', 0, 1, {1602.0, 1246.0}, {0.5625, 0.4375}, "multipath_rms,GLONASS,1"},
      {'E', 1, 0, {1176.45, 1575.42}, {0, 0}, "multipath_rms,Galileo,5"},
      {'C', 2, 0, {1268.52, 1561.098}, {0, 0}, "multipath_rms,BeiDou,6"},
  };
  for (const Combination &c : combinations) {
    struct Arc {
      double sum = 0, squares = 0, geometryfree = 0, first = 0;
      long long count = 0, lastepoch = -2;
      std::size_t record = 0;
    };
    std::map<std::string, Arc> arcs;
    double squares = 0;
    long long count = 0;
    const auto close = [&](Arc &arc) {
      if (arc.count > 0) squares += arc.squares - arc.sum * arc.sum / static_cast<double>(arc.count);
      count += arc.count;
      arc = Arc{};
    };
    long long epoch = -1;
    for (const std::string_view line : lines(day.body)) {
      if (line[0] == '>') {
        ++epoch;
        continue;
      }
      if (line[0] != c.letter) continue;
      const auto value = [&line](int field, bool &present, bool *lli = nullptr) {
        const std::size_t from = 3 + static_cast<std::size_t>(field) * 16;
        present = from + 14 <= line.size() && line.substr(from, 14) != std::string_view("              ");
        if (lli != nullptr) *lli = from + 14 < line.size() && line[from + 14] == '1';
        return present ? std::strtod(std::string(line.substr(from, 14)).c_str(), nullptr) : 0.0;
      };
      bool hascode = false, hasphase = false, hasother = false, slip = false, otherslip = false;
      const double code = value(3 * c.band, hascode);
      const double phase = value(3 * c.band + 1, hasphase, &slip);
      const double otherphase = value(3 * c.other + 1, hasother, &otherslip);
      const std::string name(line.substr(0, 3));
      Arc &arc = arcs[name];
      const SimulatedSatellite &satellite = *byname.at(name);
      const SignalPath path = signalpath(satellite, station, start + static_cast<double>(epoch) * 30.0);
      if (!hascode || !hasphase || !hasother || path.elevation < 10.0) {
        close(arc);
        continue;
      }
      const double f1 = (c.frequency[0] + satellite.channel * c.perchannel[0]) * 1e6;
      const double f2 = (c.frequency[1] + satellite.channel * c.perchannel[1]) * 1e6;
      const double l1 = phase * 299792458.0 / f1, l2 = otherphase * 299792458.0 / f2;
      const double alpha = (f1 / f2) * (f1 / f2);
      const double multipath = code - (1.0 + 2.0 / (alpha - 1.0)) * l1 + 2.0 / (alpha - 1.0) * l2;
      const double geometryfree = l1 - l2;
      if (slip || otherslip || arc.lastepoch != epoch - 1 || path.record != arc.record ||
          std::fabs(geometryfree - arc.geometryfree) > 0.1)
        close(arc);
      // Relative to the arc's first value: the ambiguities are large.
      if (arc.count == 0) arc.first = multipath;
      const double relative = multipath - arc.first;
      arc.sum += relative;
      arc.squares += relative * relative;
      ++arc.count;
      arc.lastepoch = epoch;
      arc.record = path.record;
      arc.geometryfree = geometryfree;
    }
    for (auto &[name, arc] : arcs) close(arc);
    const double found = std::sqrt(squares / static_cast<double>(count));
    const double truth = truthvalue(day.truth, c.truth);
    EXPECT_NEAR(found, truth, 0.02 * truth) << c.truth << ": found " << found << " over " << count;
  }
}

} // namespace
} // namespace zenitrax
