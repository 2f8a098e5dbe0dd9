#include "core/horizon/horizonestimate.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zenitrax {
namespace {

// How the estimate works. A report from behind an obstruction is untracked
// (it adds 0 to its cell's sum) or weak, so a blocked cell's average shifted
// SNR falls well below what open sky gives at the same elevation. Open sky is
// taken from this survey itself: a high quantile of the cell averages across
// all azimuths at each elevation (the best-lit directions), smoothed over
// neighbouring elevations.
//
// Each trusted cell then votes "blocked" or "open" by its ratio to that open
// sky. The vote has a soft middle band on purpose: the shift of a report is
// relative to lowestSNR as it was when the report came in, and lowestSNR only
// falls during a survey, so cells seen early carry sums against a higher base
// and read lower than cells seen later (by 11 dB and more when lowestSNR
// fell from 12 to 1). Such a cell still keeps well above what an untracked
// or strongly weakened signal gives, so it lands in the band or on the open
// side, never firmly on the blocked side. The price: signals only weakened
// by a few dB, as through foliage, count as open sky.
//
// Per azimuth the votes of a column (widened to neighbouring columns while the
// evidence is thin) are split by one step: blocked below h, open from h up,
// with h placed where the fewest votes disagree. A step cannot be fooled by
// one low patch high up (a satellite pass seen under an older base): the
// open cells below the patch outvote it. The horizon is put midway between
// the highest blocked and the lowest open cell around the step, and only
// when they lie close together; otherwise the lowest open cell is an upper
// bound. With no open cell at all the direction is unknown.

constexpr double kOpenQuantile = 0.9; // of the cell averages at one elevation
constexpr int kQuantileCells = 8;     // cells an elevation needs for its own quantile
constexpr int kSmoothRows = 3;        // median over elevation +-3
constexpr double kBlockedRatio = 0.2; // at or below: a firm "blocked" vote
constexpr double kOpenRatio = 0.45;   // at or above: a firm "open" vote
constexpr double kFullWeightReports = 20.0;
constexpr int kMaxGap = 4;                     // cells without a vote allowed between the two sides
constexpr int kGroundRows = 2;                 // open this low: the horizon itself
constexpr int kSideRows = 6;                   // rows on each side of a step that must agree with it
constexpr double kClearVotes = 1.0;            // at least one full vote on each side
constexpr double kSideMargin = 2.0;            // each side's votes at least twice those against it
constexpr double kMaxDisagreement = 0.2;       // of all votes in the window, against the step
constexpr int kWindows[] = {0, 1, 2, 3, 5, 8}; // half-widths tried [deg]

double average(const SkyState &sky, int cell) {
  const double mean = static_cast<double>(sky.SNRarray[cell]) / sky.coveragearray[cell];
  return std::max(mean, 0.0);
}

bool trusted(const SkyState &sky, int cell) { return sky.coveragearray[cell] >= kTrustedReports; }

double quantile(std::vector<double> &values, double q) {
  const auto at = static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[static_cast<std::size_t>(at)];
}

std::array<double, kElevationRows> openskyprofile(const SkyState &sky) {
  std::array<double, kElevationRows> raw{};
  std::array<bool, kElevationRows> known{};
  std::vector<double> values;
  values.reserve(kAzimuthColumns);
  for (int e = 0; e < kElevationRows; ++e) {
    values.clear();
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (const int cell = cellindex(e, a); trusted(sky, cell)) values.push_back(average(sky, cell));
    if (static_cast<int>(values.size()) >= kQuantileCells) {
      raw[e] = quantile(values, kOpenQuantile);
      known[e] = raw[e] > 0.0;
    }
  }
  std::array<double, kElevationRows> smoothed{};
  std::vector<double> window;
  for (int e = 0; e < kElevationRows; ++e) {
    window.clear();
    for (int d = -kSmoothRows; d <= kSmoothRows; ++d)
      if (e + d >= 0 && e + d < kElevationRows && known[e + d]) window.push_back(raw[e + d]);
    if (!window.empty()) smoothed[e] = quantile(window, 0.5);
  }
  // Rows too far from any known one take the nearest smoothed value.
  std::array<double, kElevationRows> profile = smoothed;
  for (int e = 0; e < kElevationRows; ++e)
    for (int d = 1; profile[e] <= 0.0 && d < kElevationRows; ++d) {
      if (e - d >= 0 && smoothed[e - d] > 0.0) profile[e] = smoothed[e - d];
      else if (e + d < kElevationRows && smoothed[e + d] > 0.0) profile[e] = smoothed[e + d];
    }
  // Open sky is seldom weaker low down than half of what it gives high up;
  // an elevation where nearly every azimuth is blocked must not lower the bar.
  std::vector<double> high(profile.begin() + 30, profile.end());
  const double top = quantile(high, 0.5);
  for (double &value : profile) value = std::max(value, 0.5 * top);
  return profile;
}

// 1 for a firm "blocked" vote, 0 for a firm "open" one, between in the band.
double blockedvote(double ratio) { return std::clamp((kOpenRatio - ratio) / (kOpenRatio - kBlockedRatio), 0.0, 1.0); }

struct Votes {
  std::array<double, kElevationRows> blocked{};
  std::array<double, kElevationRows> open{};
  std::int64_t reports = 0;
};

// The votes of the columns a - half .. a + half, around the circle.
Votes gathervotes(const SkyState &sky, const std::vector<double> &blocked, int a, int half) {
  Votes votes;
  for (int d = -half; d <= half; ++d) {
    const int column = (a + d + kAzimuthColumns) % kAzimuthColumns;
    for (int e = 0; e < kElevationRows; ++e) {
      const int cell = cellindex(e, column);
      const double vote = blocked[static_cast<std::size_t>(cell)];
      if (vote < 0.0) continue;
      const double weight = std::min(1.0, sky.coveragearray[cell] / kFullWeightReports);
      votes.blocked[e] += weight * vote;
      votes.open[e] += weight * (1.0 - vote);
      votes.reports += sky.coveragearray[cell];
    }
  }
  return votes;
}

struct Step {
  int highestblocked = -1; // below the step
  int lowestopen = -1;     // at or above it
  // Each side clearly what it claims to be, and few votes against the step
  // overall: a single pass whose signal comes and goes is no horizon.
  bool clear = false;
};

// Votes for (blocked, open) in rows from..to, inside the grid.
std::pair<double, double> tally(const Votes &votes, int from, int to) {
  double blocked = 0.0, open = 0.0;
  for (int e = std::max(from, 0); e <= std::min(to, kElevationRows - 1); ++e) {
    blocked += votes.blocked[e];
    open += votes.open[e];
  }
  return {blocked, open};
}

Step fitstep(const Votes &votes) {
  // cost(h) = open votes below h + blocked votes at or above h.
  double cost = 0.0;
  for (int e = 0; e < kElevationRows; ++e) cost += votes.blocked[e];
  double best = cost;
  int besth = 0;
  for (int h = 1; h <= kElevationRows; ++h) {
    cost += votes.open[h - 1] - votes.blocked[h - 1];
    if (cost < best - 1e-9) {
      best = cost;
      besth = h;
    }
  }
  Step step;
  for (int e = besth - 1; e >= 0 && step.highestblocked < 0; --e)
    if (votes.blocked[e] > votes.open[e]) step.highestblocked = e;
  for (int e = besth; e < kElevationRows && step.lowestopen < 0; ++e)
    if (votes.open[e] > votes.blocked[e]) step.lowestopen = e;
  if (step.lowestopen < 0) return step;
  const auto [blockedabove, openabove] = tally(votes, step.lowestopen, step.lowestopen + kSideRows - 1);
  bool clear = openabove >= kClearVotes && openabove >= kSideMargin * blockedabove;
  if (step.highestblocked >= 0) {
    const auto [blockedbelow, openbelow] = tally(votes, step.highestblocked - kSideRows + 1, step.highestblocked);
    clear = clear && blockedbelow >= kClearVotes && blockedbelow >= kSideMargin * openbelow;
  }
  const auto [blocked, open] = tally(votes, 0, kElevationRows - 1);
  step.clear = clear && best <= kMaxDisagreement * (blocked + open);
  return step;
}

} // namespace

std::vector<double> blockedvotes(const SkyState &sky, const std::array<double, kElevationRows> &opensky) {
  // Without any open sky to compare with, no cell can vote.
  std::vector<double> blocked(kCellCount, -1.0);
  for (int e = 0; e < kElevationRows; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (const int cell = cellindex(e, a); trusted(sky, cell) && opensky[e] > 0.0)
        blocked[static_cast<std::size_t>(cell)] = blockedvote(average(sky, cell) / opensky[e]);
  return blocked;
}

std::vector<double> blockedvotes(const SkyState &sky) { return blockedvotes(sky, openskyprofile(sky)); }

SiteHorizon estimatehorizon(const SkyState &sky) {
  SiteHorizon horizon;
  horizon.opensky = openskyprofile(sky);

  // One vote per trusted cell, worked out once.
  const std::vector<double> blocked = blockedvotes(sky, horizon.opensky);

  for (int a = 0; a < kAzimuthColumns; ++a) {
    HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    // A bound from a wide window may rest on a neighbour's lower horizon, so
    // the narrowest window that finds open sky gives it.
    bool bounded = false;
    for (const int half : kWindows) {
      const Votes votes = gathervotes(sky, blocked, a, half);
      if (!bounded) point.reports = votes.reports;
      if (votes.reports == 0) continue;
      const Step step = fitstep(votes);
      if (step.lowestopen < 0) continue;
      const bool ground = step.clear && step.highestblocked < 0 && step.lowestopen <= kGroundRows;
      const bool close = step.clear && step.highestblocked >= 0 && step.lowestopen - step.highestblocked - 1 <= kMaxGap;
      if (ground || close) {
        const double elevation =
            ground ? std::max(0.0, step.lowestopen - 0.5) : 0.5 * (step.highestblocked + step.lowestopen);
        point = {HorizonStatus::estimated, elevation, votes.reports};
        break;
      }
      if (!bounded) point = {HorizonStatus::upperbound, step.lowestopen - 0.5, votes.reports};
      bounded = true;
    }
  }
  return horizon;
}

} // namespace zenitrax
