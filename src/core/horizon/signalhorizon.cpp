#include "core/horizon/signalhorizon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/horizon/stepfit.h"
#include "core/signals/gnsssignals.h"
#include "core/sky/angles.h"

namespace zenitrax {
namespace {

// How it works. Each layer (system and signal) has its own open-sky C/N0 at
// each elevation: what its best-lit directions give, taken from this survey.
// Against it every cell has a deficit [dB] per layer and a share of lost
// reports. Two kinds of obstruction leave different marks:
// - A wall or the terrain hides the satellite: every signal is lost (the
//   combined layer, which counts a satellite as tracked when any of its
//   signals was, goes untracked), or right at the edge every band is weakened
//   by 10 dB and more.
// - Foliage absorbs and scatters: the upper band (L1, E1, B1) loses lock often
//   and weakens by several dB, the lower band (L2, L5, E5) less. Some signal
//   of the satellite usually stays tracked.
// The hard horizon is the step between cells voting "hidden" and the rest;
// above it, a second step between "weakened" cells and clear ones gives how
// far partial obstruction reaches.

constexpr std::uint32_t kTrustedInView = 5;  // reports a cell needs for a vote
constexpr std::uint32_t kTrustedTracked = 3; // tracked reports behind a mean C/N0
constexpr int kProfileCells = 8;             // cells a row needs for its own open-sky value
constexpr double kOpenQuantile = 0.75;       // of the cell means of a row
constexpr double kBelowModel = 2.5;          // [dB] a row this far under the fitted curve is obstructed
constexpr std::uint64_t kProfileReports = 200;

// Hard: untracked share, or the least-hurt band's deficit [dB].
constexpr double kLostOpen = 0.5, kLostHidden = 0.15;
constexpr double kBothBandsOpen = 8.0, kBothBandsHidden = 11.0;
constexpr double kOneBandOpen = 11.5, kOneBandHidden = 13.5; // no lower band to tell foliage by
// Partial: deficit [dB] or extra share of lost reports.
constexpr double kDeficitClear = 1.5, kDeficitWeakened = 3.5;
constexpr double kLossClear = 0.05, kLossWeakened = 0.12;
// A partial obstruction must reach this far above the hard horizon [deg].
constexpr double kLeastPartial = 3.0;

double ramp(double value, double low, double high) { return std::clamp((value - low) / (high - low), 0.0, 1.0); }

double quantile(std::vector<double> &values, double q) {
  const auto at = static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[static_cast<std::size_t>(at)];
}

struct LayerProfile {
  std::array<double, kElevationRows> cn0{}; // [dB-Hz] open sky; 0: unknown
  double trackedshare = 0.0;                // of reports in open sky
  bool known = false;
};

// Weighted least squares of value = a + b sin(e) over the rows in use.
bool fitcurve(const std::array<double, kElevationRows> &raw, const std::array<double, kElevationRows> &weight,
              const std::array<bool, kElevationRows> &use, double &a, double &b) {
  double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int e = 0; e < kElevationRows; ++e) {
    if (!use[e]) continue;
    const double x = std::sin(radians(e));
    sw += weight[e];
    sx += weight[e] * x;
    sy += weight[e] * raw[e];
    sxx += weight[e] * x * x;
    sxy += weight[e] * x * raw[e];
  }
  const double determinant = sw * sxx - sx * sx;
  if (sw <= 0.0 || std::fabs(determinant) < 1e-9 * sw * sw) return false;
  b = (sw * sxy - sx * sy) / determinant;
  a = (sy - b * sx) / sw;
  return std::isfinite(a) && std::isfinite(b);
}

// Open sky of one layer: per row the upper quartile of its cells' mean C/N0.
// Rows where most directions are obstructed read low; a curve a + b sin(e)
// fitted to the unobstructed rows stands in for them.
LayerProfile layerprofile(const SignalLayer &layer) {
  LayerProfile profile;
  if (layer.trackedreports < kProfileReports) return profile;
  std::array<double, kElevationRows> raw{}, weight{};
  std::array<bool, kElevationRows> use{};
  std::vector<double> values, shares;
  for (int e = 0; e < kElevationRows; ++e) {
    values.clear();
    // A row without reports gives neither values nor shares.
    if (rowiszero(layer.tracked, e) && rowiszero(layer.inview, e)) continue;
    const std::uint32_t *inview = layer.inview.row(e), *tracked = layer.tracked.row(e);
    const std::uint64_t *cn0sum = layer.cn0sum.row(e);
    for (int a = 0; a < kAzimuthColumns; ++a) {
      if (tracked[a] >= kTrustedTracked && tracked[a] <= inview[a])
        values.push_back(static_cast<double>(cn0sum[a]) / tracked[a]);
      if (e >= 30 && inview[a] >= 10 && tracked[a] <= inview[a])
        shares.push_back(static_cast<double>(tracked[a]) / inview[a]);
    }
    if (static_cast<int>(values.size()) >= kProfileCells) {
      raw[e] = quantile(values, kOpenQuantile);
      weight[e] = static_cast<double>(values.size());
      use[e] = true;
    }
  }
  double a = 0.0, b = 0.0;
  if (!fitcurve(raw, weight, use, a, b)) return profile;
  for (int round = 0; round < 3; ++round) {
    std::array<bool, kElevationRows> kept = use;
    for (int e = 0; e < kElevationRows; ++e)
      if (use[e] && raw[e] < a + b * std::sin(radians(e)) - kBelowModel) kept[e] = false;
    double a2 = a, b2 = b;
    if (!fitcurve(raw, weight, kept, a2, b2)) break;
    a = a2;
    b = b2;
  }
  for (int e = 0; e < kElevationRows; ++e) {
    const double model = a + b * std::sin(radians(e));
    profile.cn0[e] = use[e] && raw[e] >= model - kBelowModel ? raw[e] : model;
    if (!(profile.cn0[e] > 0.0)) profile.cn0[e] = 0.0;
  }
  profile.trackedshare = shares.empty() ? 1.0 : quantile(shares, kOpenQuantile);
  profile.known = true;
  return profile;
}

struct CellSignals {
  double deficitupper = 0.0, upperweight = 0.0; // [dB] tracked-weighted
  double deficitlower = 0.0, lowerweight = 0.0;
  double lossupper = 0.0, upperinview = 0.0; // share of reports lost beyond open sky's
  double lossall = 0.0, allinview = 0.0;
};

} // namespace

SignalVotes signalvotes(const SignalSurvey &settled) {
  std::vector<LayerProfile> profiles;
  for (const SignalLayer &layer : settled.layers) profiles.push_back(layerprofile(layer));

  // A row at a time: every cell's sums are added over the layers in the same
  // order as over the whole grid, in a few kilobytes instead of two megabytes
  // of sums that a process would have to fault in for one use.
  SignalVotes votes;
  CellVotes &hard = votes.hard, &partial = votes.partial;
  std::array<CellSignals, kAzimuthColumns> row;
  for (int e = 0; e < kElevationRows; ++e) {
    // Rows nothing was seen in (inview 0 in every layer then) have no vote.
    if (rowiszero(settled.combined.inview, e)) continue;
    row.fill(CellSignals{});
    for (std::size_t l = 0; l < settled.layers.size(); ++l) {
      const SignalLayer &layer = settled.layers[l];
      const LayerProfile &profile = profiles[l];
      if (!profile.known || rowiszero(layer.inview, e)) continue;
      const bool upper = upperband(layer.key.system, layer.key.signal);
      const std::uint32_t *inviewrow = layer.inview.row(e), *trackedrow = layer.tracked.row(e);
      const std::uint64_t *cn0row = layer.cn0sum.row(e);
      for (int a = 0; a < kAzimuthColumns; ++a) {
        const double inview = inviewrow[a];
        const double tracked = trackedrow[a];
        if (inview < 1.0 || tracked > inview) continue;
        CellSignals &signals = row[static_cast<std::size_t>(a)];
        const double loss = std::max(0.0, profile.trackedshare - tracked / inview);
        signals.lossall += inview * loss;
        signals.allinview += inview;
        if (upper) {
          signals.lossupper += inview * loss;
          signals.upperinview += inview;
        }
        if (tracked < kTrustedTracked || profile.cn0[e] <= 0.0) continue;
        const double deficit = std::max(0.0, profile.cn0[e] - static_cast<double>(cn0row[a]) / tracked);
        if (upper) {
          signals.deficitupper += tracked * deficit;
          signals.upperweight += tracked;
        } else {
          signals.deficitlower += tracked * deficit;
          signals.lowerweight += tracked;
        }
      }
    }

    const std::uint32_t *inviewrow = settled.combined.inview.row(e), *trackedrow = settled.combined.tracked.row(e);
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const auto at = static_cast<std::size_t>(cellindex(e, a));
      const std::uint32_t inview = inviewrow[a];
      const std::uint32_t tracked = trackedrow[a];
      if (inview < kTrustedInView || tracked > inview) continue;
      const CellSignals &signals = row[static_cast<std::size_t>(a)];
      double vote = ramp(kLostOpen - static_cast<double>(tracked) / inview, 0.0, kLostOpen - kLostHidden);
      if (signals.lowerweight >= kTrustedTracked) {
        // The least-hurt band: foliage leaves it, a wall's edge does not.
        double least = signals.deficitlower / signals.lowerweight;
        if (signals.upperweight >= kTrustedTracked) least = std::min(least, signals.deficitupper / signals.upperweight);
        vote = std::max(vote, ramp(least, kBothBandsOpen, kBothBandsHidden));
      } else if (signals.upperweight >= kTrustedTracked) {
        vote = std::max(vote, ramp(signals.deficitupper / signals.upperweight, kOneBandOpen, kOneBandHidden));
      }
      hard.set(at, vote, inview);

      const double weight = signals.upperweight + signals.lowerweight;
      const double deficit = weight > 0.0 ? (signals.deficitupper + signals.deficitlower) / weight : 0.0;
      const double loss = signals.upperinview > 0.0 ? signals.lossupper / signals.upperinview
                          : signals.allinview > 0.0 ? signals.lossall / signals.allinview
                                                    : 0.0;
      partial.set(at, std::max(ramp(deficit, kDeficitClear, kDeficitWeakened), ramp(loss, kLossClear, kLossWeakened)),
                  inview);
    }
  }
  return votes;
}

SiteHorizon estimatesignalhorizon(const SignalSurvey &settled) {
  return estimatesignalhorizon(settled, signalvotes(settled));
}

SiteHorizon estimatesignalhorizon(const SignalSurvey &settled, const SignalVotes &votes) {
  const int mask = receivermask(settled.lowestelevation);
  SiteHorizon horizon;
  horizon.points = fitsteps(votes.hard, {}, mask);
  // Foliage is looked for above the hard horizon, or above the receiver's
  // mask where the sky is open down to it.
  std::array<int, kAzimuthColumns> floor{};
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    floor[static_cast<std::size_t>(a)] =
        point.status == HorizonStatus::estimated || point.status == HorizonStatus::belowmask
            ? std::clamp(static_cast<int>(std::ceil(point.elevation)), 0, 90)
            : 91;
  }
  const std::array<HorizonPoint, kAzimuthColumns> weakened = fitsteps(votes.partial, floor);
  for (int a = 0; a < kAzimuthColumns; ++a) {
    HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    const HorizonPoint &top = weakened[static_cast<std::size_t>(a)];
    if ((point.status == HorizonStatus::estimated || point.status == HorizonStatus::belowmask) &&
        top.status == HorizonStatus::estimated && top.elevation >= point.elevation + kLeastPartial)
      point.partialto = std::min(top.elevation, 90.0);
  }
  return horizon;
}

} // namespace zenitrax
