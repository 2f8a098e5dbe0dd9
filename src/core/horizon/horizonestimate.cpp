#include "core/horizon/horizonestimate.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/horizon/stepfit.h"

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
    if (rowiszero(sky.coveragearray, e)) continue; // no trusted cell in it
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

// Each trusted cell's vote, handed to `cast` with the cell: rows without
// open sky to compare with, or without reports, have none.
template <typename Cast>
void castvotes(const SkyState &sky, const std::array<double, kElevationRows> &opensky, Cast cast) {
  for (int e = 0; e < kElevationRows; ++e) {
    if (!(opensky[e] > 0.0) || rowiszero(sky.coveragearray, e)) continue;
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (const int cell = cellindex(e, a); trusted(sky, cell))
        cast(static_cast<std::size_t>(cell), blockedvote(average(sky, cell) / opensky[e]));
  }
}

} // namespace

std::vector<double> blockedvotes(const SkyState &sky, const std::array<double, kElevationRows> &opensky) {
  // Without any open sky to compare with, no cell can vote.
  std::vector<double> blocked(kCellCount, -1.0);
  castvotes(sky, opensky, [&blocked](std::size_t cell, double vote) { blocked[cell] = vote; });
  return blocked;
}

std::vector<double> blockedvotes(const SkyState &sky) { return blockedvotes(sky, openskyprofile(sky)); }

SiteHorizon estimatehorizon(const SkyState &sky) {
  SiteHorizon horizon;
  horizon.opensky = openskyprofile(sky);
  // One vote per trusted cell, worked out once. A cell without a vote adds
  // nothing to a step, whatever its reports: only the voting cells carry them.
  CellVotes votes;
  castvotes(sky, horizon.opensky,
            [&sky, &votes](std::size_t cell, double vote) { votes.set(cell, vote, sky.coveragearray[cell]); });
  horizon.points = fitsteps(votes, {}, receivermask(sky));
  return horizon;
}

int receivermask(int lowestreported) {
  // Reports from the lowest two rows make the sky there the horizon itself
  // (the ground rule of fitsteps): a receiver that reports that low has no
  // mask of its own that matters.
  constexpr int kLeastMask = 3;
  return lowestreported >= kLeastMask && lowestreported < kElevationRows ? lowestreported : 0;
}

int receivermask(const SkyState &sky) {
  for (int e = 0; e < kElevationRows; ++e) {
    if (rowiszero(sky.coveragearray, e)) continue;
    const std::int32_t *const counts = gridrow(sky.coveragearray, e);
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (counts[a] > 0) return receivermask(e);
  }
  return 0;
}

} // namespace zenitrax
