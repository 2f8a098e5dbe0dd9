// The horizon found on simulated sites with trees, scored against the sites'
// known horizons: the hard horizon's error outside the trees, the trees found
// near their tops, and open azimuths left without partial obstruction.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/horizon/sitehorizon.h"
#include "core/nmea/framing.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"
#include "core/simulation/receiversim.h"

namespace zenitrax {
namespace {

struct Score {
  int outsidetrees = 0; // azimuths without a tree above the hard horizon
  int estimated = 0;    // of those, with an estimate
  double medianerror = 0.0;
  double meanerror = 0.0;
  int trees = 0;        // azimuths with a tree above the hard horizon
  int treesfound = 0;   // of those, partly obstructed up to within 6 degrees of the tree's top
  int falsepartial = 0; // azimuths outside the trees with partial obstruction
};

// A dual-band survey of `hours` at the site, its horizon as every site
// product shows it, scored against the truth.
Score scoresite(SimulatedSite site, double hours) {
  auto sky = std::make_unique<SkyState>();
  auto signals = std::make_unique<SignalSurvey>();
  {
    ReceiverSimulator simulator({hours, 1, site, SimulatedReceiver::dual});
    SurveySink sink(*signals);
    SentenceStream stream(nullptr, sink);
    std::string burst;
    while (!simulator.done()) {
      burst.clear();
      for (int second = 0; second < 60 && !simulator.done(); ++second) simulator.nextsecond(burst);
      stream.tick(*sky, burst);
    }
    stream.finish(*sky);
  }
  const auto settled = std::make_unique<SignalSurvey>(settledsurvey(*signals));
  const SiteHorizon horizon = sitehorizon(*sky, settled.get());

  Score score;
  std::vector<double> errors;
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    const double hard = blockedbelowat(site, a);
    const double treetop = treetopat(site, a);
    if (treetop > hard) {
      ++score.trees;
      if (point.partialto && std::fabs(*point.partialto - treetop) <= 6.0) ++score.treesfound;
      continue;
    }
    ++score.outsidetrees;
    if (point.partialto) ++score.falsepartial;
    if (point.status != HorizonStatus::estimated) continue;
    ++score.estimated;
    errors.push_back(std::fabs(point.elevation - hard));
  }
  if (!errors.empty()) {
    std::sort(errors.begin(), errors.end());
    score.medianerror = errors[errors.size() / 2];
    for (const double error : errors) score.meanerror += error / static_cast<double>(errors.size());
  }
  return score;
}

// Hours enough for every system's satellites to cross most of the sky.
constexpr double kSurveyHours = 18.0;

TEST(HorizonGoals, SimulatedSitesWithTrees) {
  const SimulatedSite sites[] = {SimulatedSite::garden, SimulatedSite::clearing};
  // The two surveys side by side: each takes seconds.
  Score scores[2];
  {
    std::jthread other([&scores, &sites] { scores[1] = scoresite(sites[1], kSurveyHours); });
    scores[0] = scoresite(sites[0], kSurveyHours);
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const SimulatedSite site = sites[i];
    const Score &score = scores[i];
    SCOPED_TRACE(site == SimulatedSite::garden ? "garden" : "clearing");
    ASSERT_GT(score.trees, 0);
    ASSERT_GT(score.outsidetrees, 0);
    const double estimated = static_cast<double>(score.estimated) / score.outsidetrees;
    const double found = static_cast<double>(score.treesfound) / score.trees;
    const double falsepartial = static_cast<double>(score.falsepartial) / score.outsidetrees;
    std::printf(
        "%s: estimated %.1f %% outside the trees, median error %.2f, mean %.2f deg; trees found %.1f %%; "
        "partial on open azimuths %.1f %%\n",
        site == SimulatedSite::garden ? "garden" : "clearing", estimated * 100, score.medianerror, score.meanerror,
        found * 100, falsepartial * 100);
    EXPECT_GE(estimated, 0.85);
    EXPECT_LE(score.medianerror, 1.0);
    EXPECT_LE(score.meanerror, 1.5);
    EXPECT_GE(found, 0.80);
    EXPECT_LE(falsepartial, 0.05);
  }
}

} // namespace
} // namespace zenitrax
