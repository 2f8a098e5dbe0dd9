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
  // Observed against expected: the trees and buildings cost a share of what
  // stands above the horizon, less of what stands above 10 degrees.
  for (const char *system : {"GPS", "GLONASS", "Galileo", "BeiDou"}) {
    const std::string name(system);
    const double observed = truthvalue(day.truth, "observations," + name + ",");
    const double expected = truthvalue(day.truth, "expected," + name + ",");
    const double above = truthvalue(day.truth, "observations_above_10," + name + ",") /
                         truthvalue(day.truth, "expected_above_10," + name + ",");
    EXPECT_GT(observed / expected, 0.5) << system;
    EXPECT_LT(observed / expected, above) << system;
    EXPECT_LT(above, 0.99) << system;
  }
  // The fence at 3 degrees, and signals 2 degrees below an edge are still heard.
  EXPECT_NEAR(truthvalue(day.truth, "lowest_elevation,,"), 1.0, 0.2);
}

// One code-minus-carrier combination: a band's code with its own and a
// partner band's carrier.
struct Combination {
  char letter;
  int band, other;      // indexes of the bands in the system's types
  double frequency[2];  // [MHz] of band and other (GLONASS: of channel 0)
  double perchannel[2]; // [MHz]
  const char *truth;
};
constexpr Combination kGpsL1{'G', 0, 1, {1575.42, 1227.60}, {0, 0}, "multipath_rms,GPS,1"};

struct MultipathSample {
  double azimuth;  // [deg]
  double residual; // [m] the combination less its arc's mean
};

// The combination formed from the written file alone, above 10 degrees, as
// an estimator forms it: geometry, clocks and the ionosphere (by 1/f^2,
// GLONASS per channel) cancel; arcs break at the loss-of-lock flag, at a jump
// of the geometry-free carrier, at a gap and at a new ephemeris, and lose
// their mean.
std::vector<MultipathSample> codeminuscarrier(const Day &day, double hours, const Combination &c) {
  const double start = dayofsimulation();
  const std::vector<SimulatedSatellite> satellites = simulatedconstellation(start, start + hours * 3600.0);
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
  struct Arc {
    std::vector<MultipathSample> samples;
    double geometryfree = 0, first = 0;
    long long lastepoch = -2;
    std::size_t record = 0;
  };
  std::map<std::string, Arc> arcs;
  std::vector<MultipathSample> out;
  const auto close = [&out](Arc &arc) {
    double mean = 0;
    for (const MultipathSample &sample : arc.samples) mean += sample.residual;
    mean /= static_cast<double>(std::max<std::size_t>(1, arc.samples.size()));
    for (const MultipathSample &sample : arc.samples) out.push_back({sample.azimuth, sample.residual - mean});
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
    if (arc.samples.empty()) arc.first = multipath;
    arc.samples.push_back({path.azimuth, multipath - arc.first});
    arc.lastepoch = epoch;
    arc.record = path.record;
    arc.geometryfree = geometryfree;
  }
  for (auto &[name, arc] : arcs) close(arc);
  return out;
}

double rms(const std::vector<MultipathSample> &samples) {
  double squares = 0;
  for (const MultipathSample &sample : samples) squares += sample.residual * sample.residual;
  return std::sqrt(squares / static_cast<double>(samples.size()));
}

// The combination formed from the file finds the multipath the truth says
// was put in: the files' code, carrier and frequencies hang together.
TEST(StationSimulatorTest, CodeMinusCarrierOfTheFileFindsTheTruthsMultipath) {
  const Day day = simulate(SimulatedSite::garden, 6.0);
  const Combination combinations[] = {
      kGpsL1,
      {'G', 1, 0, {1227.60, 1575.42}, {0, 0}, "multipath_rms,GPS,2"},
      {'R', 0, 1, {1602.0, 1246.0}, {0.5625, 0.4375}, "multipath_rms,GLONASS,1"},
      {'E', 1, 0, {1176.45, 1575.42}, {0, 0}, "multipath_rms,Galileo,5"},
      {'C', 2, 0, {1268.52, 1561.098}, {0, 0}, "multipath_rms,BeiDou,6"},
  };
  for (const Combination &c : combinations) {
    const std::vector<MultipathSample> samples = codeminuscarrier(day, 6.0, c);
    const double truth = truthvalue(day.truth, c.truth);
    EXPECT_NEAR(rms(samples), truth, 0.02 * truth) << c.truth << " over " << samples.size();
  }
}

// At every site the wall's sector is where the multipath is worst, above
// the noise of signals weakened by trees: 40-degree sectors in steps of 10.
TEST(StationSimulatorTest, TheWallsSectorHasTheWorstMultipath) {
  for (const SimulatedSite site :
       {SimulatedSite::rooftop, SimulatedSite::harbour, SimulatedSite::garden, SimulatedSite::clearing}) {
    const Day day = simulate(site, 12.0);
    std::array<double, 36> squares{};
    std::array<int, 36> count{};
    for (const MultipathSample &sample : codeminuscarrier(day, 12.0, kGpsL1)) {
      const auto bin = static_cast<std::size_t>(sample.azimuth / 10.0) % 36;
      squares[bin] += sample.residual * sample.residual;
      ++count[bin];
    }
    int worst = -1;
    double highest = 0, second = 0;
    for (int from = 0; from < 360; from += 10) {
      double sum = 0;
      int n = 0;
      for (int k = 0; k < 4; ++k) {
        sum += squares[static_cast<std::size_t>((from / 10 + k) % 36)];
        n += count[static_cast<std::size_t>((from / 10 + k) % 36)];
      }
      const double value = n > 50 ? std::sqrt(sum / n) : 0.0;
      if (value > highest) worst = from, highest = value;
    }
    // The best sector that does not overlap the worst one.
    for (int from = 0; from < 360; from += 10) {
      const int apart = std::abs(((from - worst) % 360 + 540) % 360 - 180);
      if (apart < 40) continue;
      double sum = 0;
      int n = 0;
      for (int k = 0; k < 4; ++k) {
        sum += squares[static_cast<std::size_t>((from / 10 + k) % 36)];
        n += count[static_cast<std::size_t>((from / 10 + k) % 36)];
      }
      if (n > 50) second = std::max(second, std::sqrt(sum / n));
    }
    const AzimuthSector wall = reflectingwall(site);
    EXPECT_TRUE(worst + 40 > wall.from && worst < wall.to)
        << day.header.substr(day.header.find("MARKER NAME") - 60, 10) << ": worst sector from " << worst;
    EXPECT_GT(highest, 1.3 * second) << "worst " << highest << ", next " << second;
  }
}

} // namespace
} // namespace zenitrax
