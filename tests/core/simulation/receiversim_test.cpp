#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/nmea/framing.h"
#include "core/simulation/receiversim.h"

namespace zenitrax {
namespace {

// A sentence's fields between "$" and "*", or nothing when its checksum fails
// (the simulator damages a few on purpose).
std::vector<std::string_view> checkedfields(std::string_view line) {
  const std::size_t star = line.rfind('*');
  if (line.size() < 4 || line[0] != '$' || star == std::string_view::npos || star + 3 > line.size()) return {};
  unsigned sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  if (std::strtoul(std::string(line.substr(star + 1, 2)).c_str(), nullptr, 16) != sum) return {};
  std::vector<std::string_view> fields;
  std::size_t from = 1;
  for (std::size_t comma; (comma = line.find(',', from)) < star; from = comma + 1)
    fields.push_back(line.substr(from, comma - from));
  fields.push_back(line.substr(from, star - from));
  return fields;
}

// The intact sentences of a log, split into fields that point into it.
std::vector<std::vector<std::string_view>> checkedsentences(std::string_view log) {
  std::vector<std::vector<std::string_view>> sentences;
  for (std::size_t from = 0; from < log.size();) {
    const std::size_t end = std::min(log.find('\n', from), log.size());
    std::string_view line = log.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fields = checkedfields(line);
    if (!fields.empty()) sentences.push_back(std::move(fields));
    from = end + 1;
  }
  return sentences;
}

int number(std::string_view field) { return std::atoi(std::string(field).c_str()); }
double real(std::string_view field) { return std::atof(std::string(field).c_str()); }

struct Report {
  std::string_view talker; // into the log
  std::string_view signal; // empty before NMEA 4.10
  int number;
  int elevation;
  int azimuth;
  int snr;         // -1: in view, not tracked
  long long epoch; // counts GGA sentences
};

// Every satellite block of every intact GSV sentence.
std::vector<Report> gsvreports(std::string_view log) {
  std::vector<Report> reports;
  long long epoch = 0;
  for (const auto &f : checkedsentences(log)) {
    if (f[0].substr(2) == "GGA") ++epoch;
    if (f[0].substr(2) != "GSV") continue;
    const bool withsignal = f.size() % 4 == 1;
    const std::size_t blocks = (f.size() - 4) / 4;
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::size_t at = 4 + 4 * b;
      reports.push_back({f[0].substr(0, 2), withsignal ? f.back() : "", number(f[at]), number(f[at + 1]),
                         number(f[at + 2]), f[at + 3].empty() ? -1 : number(f[at + 3]), epoch});
    }
  }
  return reports;
}

TEST(ReceiverSimulator, SameSeedSameStreamOtherSeedOtherStream) {
  EXPECT_EQ(simulatelog({0.1, 5}), simulatelog({0.1, 5}));
  EXPECT_NE(simulatelog({0.1, 5}), simulatelog({0.1, 6}));
  EXPECT_EQ(simulatelog({0.0, 5}), "");
}

TEST(ReceiverSimulator, AnHourBuildsASkylineWithHolesBehindTheBuildings) {
  const std::string log = simulatelog({1.0, 1});
  auto sky = std::make_unique<SkyState>();
  SentenceStream stream;
  stream.tick(*sky, log);
  stream.finish(*sky);
  const StreamCounters &counters = stream.counters();
  EXPECT_GT(counters.gsv_sentences, 3600u * 3);
  EXPECT_GT(counters.checksum_failures, 0u);
  EXPECT_LT(counters.checksum_failures * 100, counters.sentences);
  EXPECT_GE(sky->satsinview, 1);
  EXPECT_EQ(sky->latitudetext.substr(0, 4), "N48\xB0");
  // Reports in a blocked sector carry no signal; open sky carries strong ones.
  long long blockedsum = 0, blockedcount = 0, opensum = 0, opencount = 0;
  for (int e = 5; e < 90; ++e)
    for (int a = 0; a < 360; ++a) {
      const int cell = cellindex(e, a);
      if (sky->coveragearray[cell] == 0) continue;
      const bool blocked = e < ReceiverSimulator::blockedbelow(a) - 3;
      (blocked ? blockedsum : opensum) += sky->SNRarray[cell];
      (blocked ? blockedcount : opencount) += sky->coveragearray[cell];
    }
  EXPECT_GT(opencount, 1000);
  EXPECT_GT(opensum, opencount * 10);
  EXPECT_EQ(blockedsum, 0);
}

TEST(ReceiverSimulator, DualReceiverSpeaksNmea411WithASignalOnEveryGsv) {
  const std::string log = simulatelog({0.2, 3, SimulatedSite::garden, SimulatedReceiver::dual});
  std::map<std::string, int, std::less<>> sentences;
  for (const auto &f : checkedsentences(log)) {
    ++sentences[std::string(f[0])];
    if (f[0].substr(2) != "GSV") continue;
    // Header, four fields a satellite, then the signal ID.
    ASSERT_EQ(f.size() % 4, 1u) << f[0];
    const int total = number(f[3]);
    ASSERT_EQ(f[1] == f[2], (f.size() - 5) / 4 == static_cast<std::size_t>(total - (number(f[2]) - 1) * 4))
        << "the last sentence of a cycle holds the rest";
  }
  const int seconds = sentences["GNGGA"];
  EXPECT_GT(seconds, 700);
  for (const char *type : {"GNRMC", "GNGLL", "GNZDA", "GNVTG"}) EXPECT_GT(sentences[type], 700) << type;
  EXPECT_GT(sentences["GNGSA"], 4 * 700);
  for (const char *old : {"GPGGA", "GPRMC", "GPGLL"}) EXPECT_EQ(sentences[old], 0) << old;

  // Which signals each system sends, and the numbers its satellites take.
  struct Expected {
    std::string_view talker;
    std::set<std::string_view> signals;
    int lowest, highest;
  };
  const Expected table[] = {
      {"GP", {"1", "8"}, 1, 32}, {"GL", {"1"}, 65, 96}, {"GA", {"7", "1"}, 1, 36}, {"GB", {"1", "5"}, 1, 63}};
  const std::vector<Report> reports = gsvreports(log);
  std::map<std::string_view, std::set<std::string_view>> signals;
  std::map<std::string_view, std::map<std::string_view, int>> untracked;
  std::map<long long, std::map<int, std::set<std::string_view>>> talkersbynumber;
  for (const Report &r : reports) {
    signals[r.talker].insert(r.signal);
    if (r.snr < 0) ++untracked[r.talker][r.signal];
    talkersbynumber[r.epoch][r.number].insert(r.talker);
  }
  EXPECT_EQ(signals.size(), 4u);
  for (const Expected &row : table) {
    SCOPED_TRACE(std::string(row.talker));
    EXPECT_EQ(signals[row.talker], row.signals);
    for (const std::string_view signal : row.signals) EXPECT_GT(untracked[row.talker][signal], 0) << signal;
    for (const Report &r : reports)
      if (r.talker == row.talker) {
        ASSERT_GE(r.number, row.lowest);
        ASSERT_LE(r.number, row.highest);
        ASSERT_GE(r.elevation, 0);
        ASSERT_LE(r.elevation, 90);
        ASSERT_LT(r.azimuth, 360);
      }
  }
  // The same number names satellites of different systems in one epoch.
  int collisions = 0;
  for (const auto &[epoch, numbers] : talkersbynumber)
    for (const auto &[number, talkers] : numbers) collisions += talkers.size() > 1 ? 1 : 0;
  EXPECT_GT(collisions, seconds);
}

// Under foliage lock is lost often and C/N0 falls well below open sky at the
// same elevation, L5 less than L1; open sky and hard obstruction behave as
// they always did.
TEST(ReceiverSimulator, FoliageWeakensL1MoreThanL5) {
  for (const SimulatedSite site : {SimulatedSite::garden, SimulatedSite::clearing}) {
    SCOPED_TRACE(site == SimulatedSite::garden ? "garden" : "clearing");
    const std::string log = simulatelog({3.0, 2, site, SimulatedReceiver::dual});
    const std::vector<Report> reports = gsvreports(log);
    struct Tally {
      long long reports = 0, tracked = 0;
      double snr = 0.0;
      double deficit = 0.0; // below the open-sky mean at that elevation [dB-Hz]
    };
    // Open-sky mean C/N0 of each band by elevation.
    std::map<bool, std::map<int, std::pair<double, int>>> open;
    const auto l5 = [](const Report &r) {
      return r.signal == "8" || r.signal == "5" || (r.signal == "1" && r.talker == "GA");
    };
    // Reported azimuths are rounded: a report is placed only where the model
    // is the same a degree either side.
    const auto where = [site](const Report &r) {
      double hard[3], tree[3];
      for (int k = 0; k < 3; ++k) {
        const int a = (r.azimuth + 359 + k) % 360;
        hard[k] = blockedbelowat(site, a);
        tree[k] = treetopat(site, a);
      }
      const double highhard = std::max({hard[0], hard[1], hard[2]}), lowhard = std::min({hard[0], hard[1], hard[2]});
      const double hightree = std::max({tree[0], tree[1], tree[2]}), lowtree = std::min({tree[0], tree[1], tree[2]});
      if (r.elevation > std::max(highhard, hightree) + 3) return 0;          // open
      if (r.elevation > highhard + 3 && r.elevation < lowtree - 2) return 1; // in the trees
      if (r.elevation < lowhard - 3) return 2;                               // behind a wall
      return 3;                                                              // edges
    };
    for (const Report &r : reports)
      if (where(r) == 0 && r.snr > 0) {
        auto &[sum, count] = open[l5(r)][r.elevation];
        sum += r.snr;
        ++count;
      }
    Tally tally[2][3];
    for (const Report &r : reports) {
      const int place = where(r);
      if (place > 2) continue;
      Tally &t = tally[l5(r)][place];
      ++t.reports;
      if (r.snr < 0) continue;
      ++t.tracked;
      t.snr += r.snr;
      const auto &[sum, count] = open[l5(r)][r.elevation];
      if (count > 0) t.deficit += sum / count - r.snr;
    }
    const auto share = [](const Tally &t) { return static_cast<double>(t.tracked) / static_cast<double>(t.reports); };
    const auto deficit = [](const Tally &t) { return t.deficit / static_cast<double>(t.tracked); };
    for (const int band : {0, 1}) {
      SCOPED_TRACE(band == 1 ? "L5" : "L1");
      ASSERT_GT(tally[band][1].reports, 2000);
      EXPECT_GT(share(tally[band][0]), 0.93);
      EXPECT_LT(share(tally[band][1]), 0.9);
      EXPECT_GT(deficit(tally[band][1]), 3.5);
      EXPECT_EQ(tally[band][2].tracked, 0);
    }
    EXPECT_LT(share(tally[0][1]), 0.75);
    EXPECT_LT(share(tally[0][1]) + 0.1, share(tally[1][1]));
    EXPECT_GT(deficit(tally[0][1]), deficit(tally[1][1]) + 2.0);
  }
}

TEST(ReceiverSimulator, ElevationMaskHidesLowSatellitesFromEitherReceiver) {
  for (const SimulatedReceiver receiver : {SimulatedReceiver::single, SimulatedReceiver::dual}) {
    SCOPED_TRACE(receiver == SimulatedReceiver::dual ? "dual" : "single");
    for (const double mask : {0.0, 10.0}) {
      int lowest = 90;
      const std::string log = simulatelog({0.5, 1, SimulatedSite::harbour, receiver, mask});
      for (const Report &r : gsvreports(log)) lowest = std::min(lowest, r.elevation);
      if (mask > 0) EXPECT_GE(lowest, 10);
      else EXPECT_LT(lowest, 5);
    }
  }
}

TEST(ReceiverSimulator, MovingAntennaDrivesAwayAndSaysHowFast) {
  for (const SimulatedReceiver receiver : {SimulatedReceiver::single, SimulatedReceiver::dual}) {
    SCOPED_TRACE(receiver == SimulatedReceiver::dual ? "dual" : "single");
    for (const bool moving : {false, true}) {
      const std::string log = simulatelog({0.1, 1, SimulatedSite::rooftop, receiver, 0.0, moving});
      double south = 90, north = -90, fastest = 0;
      for (const auto &f : checkedsentences(log)) {
        if (f[0].substr(2) == "GGA") {
          const double latitude = number(f[2].substr(0, 2)) + real(f[2].substr(2)) / 60.0;
          south = std::min(south, latitude);
          north = std::max(north, latitude);
        }
        if (f[0].substr(2) == "RMC") fastest = std::max(fastest, real(f[7]));
      }
      const double spread = (north - south) * 111195.0; // [m]
      if (moving) {
        EXPECT_GT(spread, 300.0);
        EXPECT_GT(fastest, 15.0); // [kn]
      } else {
        EXPECT_LT(spread, 10.0);
        EXPECT_LT(fastest, 0.1);
      }
    }
  }
}

TEST(ReceiverSimulator, TruthTableIsTheSiteModel) {
  for (const SimulatedSite site :
       {SimulatedSite::rooftop, SimulatedSite::harbour, SimulatedSite::garden, SimulatedSite::clearing}) {
    std::stringstream csv(sitetruthcsv(site));
    std::string row;
    std::getline(csv, row);
    EXPECT_EQ(row, "azimuth,hard,treetop");
    int azimuth = 0;
    int trees = 0;
    for (; std::getline(csv, row); ++azimuth) {
      char expected[64];
      const double hard = blockedbelowat(site, azimuth), tree = treetopat(site, azimuth);
      std::snprintf(expected, sizeof expected, tree > hard ? "%d,%.1f,%.1f" : "%d,%.1f,", azimuth, hard, tree);
      ASSERT_EQ(row, expected);
      trees += tree > hard ? 1 : 0;
    }
    EXPECT_EQ(azimuth, 360);
    EXPECT_GT(trees, 30);
  }
}

} // namespace
} // namespace zenitrax
