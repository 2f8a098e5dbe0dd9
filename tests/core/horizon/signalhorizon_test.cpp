#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/horizon/signalhorizon.h"
#include "core/horizon/sitehorizon.h"
#include "core/signals/siteposition.h"
#include "core/signals/surveyassessment.h"

namespace zenitrax {
namespace {

using Profile = std::function<double(int azimuth)>;

struct Site {
  Profile hard = [](int) { return 0.0; };    // [deg] every signal lost below
  Profile edge = [](int) { return 0.0; };    // [deg] lost below; weakened in both bands up to `hard`
  Profile treetop = [](int) { return 0.0; }; // [deg] foliage below, above the hard horizon
  bool lowerband = true;                     // an L5 layer beside L1
};

void add(SignalLayer &layer, std::size_t cell, std::uint32_t inview, std::uint32_t tracked, double cn0) {
  layer.inview.cell(cell) += inview;
  layer.tracked.cell(cell) += tracked;
  layer.cn0sum.cell(cell) += static_cast<std::uint64_t>(std::lround(cn0 * tracked));
  layer.reports += inview;
  layer.trackedreports += tracked;
  layer.cn0total += static_cast<std::uint64_t>(std::lround(cn0 * tracked));
}

// Twenty reports per cell and band: open sky 30 + 20 sin(e) dB-Hz (L5 2 dB
// more); foliage costs L1 8 dB and 40 % of its reports, L5 4 dB and 15 %.
std::unique_ptr<SignalSurvey> survey(const Site &site) {
  auto signals = std::make_unique<SignalSurvey>();
  signals->gsvsentences = 1;
  layerfor(*signals, {GnssSystem::gps, {}, 1});
  if (site.lowerband) layerfor(*signals, {GnssSystem::gps, {}, 8});
  // Both made first: a new layer may move the others.
  SignalLayer &first = layerfor(*signals, {GnssSystem::gps, {}, 1});
  for (int e = 0; e < kElevationRows; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const auto cell = static_cast<std::size_t>(cellindex(e, a));
      const double open = 30.0 + 20.0 * std::sin(e * 3.14159265358979323846 / 180.0);
      const bool lost = e < site.edge(a) || (e < site.hard(a) && site.edge(a) <= 0.0);
      const bool edge = !lost && e < site.hard(a);
      const bool tree = !lost && !edge && e < site.treetop(a);
      std::uint32_t l1tracked = lost ? 0 : tree ? 12 : 20;
      double l1cn0 = edge ? open - 13.0 : tree ? open - 8.0 : open;
      add(first, cell, 20, l1tracked, l1cn0);
      std::uint32_t combinedtracked = l1tracked;
      double best = l1cn0;
      if (site.lowerband) {
        SignalLayer &l5 = layerfor(*signals, {GnssSystem::gps, {}, 8});
        const std::uint32_t tracked = lost ? 0 : tree ? 17 : 20;
        const double cn0 = edge ? open - 11.0 : tree ? open - 2.0 : open + 2.0;
        add(l5, cell, 20, tracked, cn0);
        combinedtracked = std::max(combinedtracked, tracked);
        best = std::max(best, cn0);
      }
      add(signals->combined, cell, 20, combinedtracked, best);
    }
  return signals;
}

const HorizonPoint &at(const SiteHorizon &horizon, int a) { return horizon.points[static_cast<std::size_t>(a)]; }

TEST(SignalHorizon, HardHorizonAndFoliageAboveIt) {
  for (const bool lowerband : {true, false}) {
    SCOPED_TRACE(lowerband ? "two bands" : "one band");
    Site site;
    site.lowerband = lowerband;
    site.hard = [](int a) { return a >= 40 && a < 100 ? 30.0 : 4.0; };
    site.edge = [](int a) { return a >= 40 && a < 100 ? 28.0 : 0.0; }; // a wall's edge: both bands weakened
    site.treetop = [](int a) { return a >= 200 && a < 260 ? 22.0 : 0.0; };
    const SiteHorizon horizon = estimatesignalhorizon(*survey(site));
    for (const int a : {60, 80}) {
      EXPECT_EQ(at(horizon, a).status, HorizonStatus::estimated) << a;
      EXPECT_NEAR(at(horizon, a).elevation, 30.0, 1.0) << a;
      EXPECT_FALSE(at(horizon, a).partialto) << a;
    }
    for (const int a : {0, 150, 300}) {
      EXPECT_NEAR(at(horizon, a).elevation, 4.0, 1.0) << a;
      EXPECT_FALSE(at(horizon, a).partialto) << a;
    }
    for (const int a : {210, 230, 250}) {
      EXPECT_NEAR(at(horizon, a).elevation, 4.0, 1.0) << a; // foliage is no hard horizon
      ASSERT_TRUE(at(horizon, a).partialto) << a;
      EXPECT_NEAR(*at(horizon, a).partialto, 22.0, 1.0) << a;
    }
  }
}

TEST(SignalHorizon, WhatTheSiteProductsShow) {
  Site site;
  site.hard = [](int) { return 10.0; };
  const auto signals = survey(site);
  auto sky = std::make_unique<SkyState>();
  // A survey that moved: every azimuth unknown, nothing estimated.
  auto moved = std::make_unique<SignalSurvey>(*signals);
  for (int i = 0; i < 1000; ++i) takefix(moved->position, 48.0 + i * 1e-4, 11.0);
  const SiteHorizon unknown = sitehorizon(*sky, moved.get());
  EXPECT_FALSE(hasestimate(unknown));
  EXPECT_TRUE(std::all_of(unknown.points.begin(), unknown.points.end(),
                          [](const HorizonPoint &p) { return p.status == HorizonStatus::unknown; }));
  EXPECT_TRUE(hasestimate(sitehorizon(*sky, signals.get())));
  // Without a GSV reading the grids speak: empty grids, no estimate.
  EXPECT_FALSE(hasestimate(sitehorizon(*sky, nullptr)));
}

TEST(SignalHorizon, DamagedLayersGiveDefinedAnswers) {
  // Counts that no reading makes (tracked above in view, sums beyond any C/N0)
  // as a damaged survey file might hold them.
  auto signals = std::make_unique<SignalSurvey>();
  signals->gsvsentences = 1;
  SignalLayer &layer = layerfor(*signals, {GnssSystem::gps, {}, 1});
  layer.trackedreports = 1u << 30;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const auto at = static_cast<std::size_t>(cell);
    layer.inview.cell(at) = static_cast<std::uint32_t>(cell % 7 == 0 ? 0xFFFFFFFFu : cell % 13);
    layer.tracked.cell(at) = static_cast<std::uint32_t>(cell % 5 == 0 ? 0xFFFFFFFFu : cell % 11);
    layer.cn0sum.cell(at) = cell % 3 == 0 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(cell) * 40;
    signals->combined.inview.cell(at) = layer.inview[at];
    signals->combined.tracked.cell(at) = layer.tracked[at];
    signals->combined.cn0sum.cell(at) = layer.cn0sum[at];
  }
  const SiteHorizon horizon = estimatesignalhorizon(*signals);
  for (const HorizonPoint &point : horizon.points) {
    ASSERT_TRUE(std::isfinite(point.elevation));
    ASSERT_GE(point.elevation, 0.0);
    ASSERT_LE(point.elevation, 90.0);
    if (point.partialto) {
      ASSERT_GE(*point.partialto, point.elevation);
      ASSERT_LE(*point.partialto, 90.0);
    }
  }
}

TEST(SurveyAssessment, SiteMovedOrTooShort) {
  const struct {
    const char *name;
    double covered; // [s]
    double spread;  // [m] of the fixes, north-south
    SurveyKind kind;
    const char *text;
  } rows[] = {
      {"a day at one place", 86400, 2, SurveyKind::site, ""},
      {"five minutes", 300, 2, SurveyKind::tooshort, "Not enough yet: 5 min of receiver time"},
      {"19 seconds", 19, 0, SurveyKind::tooshort, "Not enough yet: 19 s of receiver time"},
      {"a drive", 86400, 3000, SurveyKind::moved, "The antenna moved during the survey"},
      // As a damaged survey file may hold it.
      {"a negative span", -3600, 2, SurveyKind::tooshort, "Not enough yet: 0 s of receiver time"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    SignalSurvey signals;
    signals.clock.started = true;
    signals.clock.covered = row.covered;
    for (int i = 0; i <= 600; ++i) takefix(signals.position, 48.0 + i * row.spread / 600.0 / 111195.0, 11.0);
    const SurveyAssessment assessment = assesssurvey(signals);
    EXPECT_EQ(assessment.kind, row.kind);
    EXPECT_TRUE(assessmenttext(assessment).starts_with(row.text)) << assessmenttext(assessment);
  }
}

} // namespace
} // namespace zenitrax
