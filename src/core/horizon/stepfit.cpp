#include "core/horizon/stepfit.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace zenitrax {
namespace {

constexpr double kFullWeightReports = 20.0;
constexpr int kMaxGap = 4;                     // cells without a vote allowed between the two sides
constexpr int kGroundRows = 2;                 // open this low: the horizon itself
constexpr int kSideRows = 6;                   // rows on each side of a step that must agree with it
constexpr double kClearVotes = 1.0;            // at least one full vote on each side
constexpr double kSideMargin = 2.0;            // each side's votes at least twice those against it
constexpr double kMaxDisagreement = 0.2;       // of all votes in the window, against the step
constexpr int kWindows[] = {0, 1, 2, 3, 5, 8}; // half-widths tried [deg]

// The sums of a window. The rows any cell of it voted in lie in
// lowest..highest (none when highest < lowest), and only those rows' sums
// are kept: every other row's are +0. The sums are made for each window of
// each azimuth, so the rows no cell reaches are not even cleared.
struct Votes {
  std::array<double, kElevationRows> blocked; // rows lowest..highest
  std::array<double, kElevationRows> open;    // rows lowest..highest
  std::int64_t reports = 0;
  int lowest = kElevationRows;
  int highest = -1;

  // Takes rows low..high into the range, those new to it at +0.
  void reach(int low, int high) {
    assert(0 <= low && low <= high && high < kElevationRows);
    if (highest < lowest) {
      clear(low, high);
      lowest = low;
      highest = high;
      return;
    }
    if (low < lowest) {
      clear(low, lowest - 1);
      lowest = low;
    }
    if (high > highest) {
      clear(highest + 1, high);
      highest = high;
    }
  }

private:
  void clear(int from, int to) {
    std::fill(blocked.begin() + from, blocked.begin() + to + 1, 0.0);
    std::fill(open.begin() + from, open.begin() + to + 1, 0.0);
  }
};

// Each cell's vote weighed once, column by column (azimuth-major), for the
// windows of every azimuth to add up: a window is tried at up to six widths
// around each of 360 azimuths. Only the cells with a vote are kept, each
// column's from its lowest row up: the others would add nothing but zeros
// (to sums that start at +0 and so never are -0), and a sparse survey, or a
// column with a few passes, has many of them. Each row's sum still takes the
// window's columns in the same order.
struct WeighedCell {
  double blocked = 0.0;
  double open = 0.0;
  std::int64_t reports = 0;
  int elevation = 0;
};

struct WeighedCells {
  // The cells of column a: first[a] .. first[a + 1] - 1.
  std::array<std::size_t, kAzimuthColumns + 1> first{};
  std::vector<WeighedCell> cells;
};

WeighedCells weigh(const CellVotes &cells) {
  // Row by row through the rows' memory, the rows without votes passed over
  // whole: an index checked per cell would cost more than the cell's own
  // work in the checked builds.
  WeighedCells weighed;
  std::array<std::size_t, kAzimuthColumns> counts{};
  int lowest = kElevationRows, highest = -1;
  for (int e = 0; e < kElevationRows; ++e) {
    const double *const vote = cells.voterow(e);
    if (vote == nullptr) continue;
    bool any = false;
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (vote[a] >= 0.0) {
        ++counts[static_cast<std::size_t>(a)];
        any = true;
      }
    if (any) {
      lowest = std::min(lowest, e);
      highest = e;
    }
  }
  std::array<std::size_t, kAzimuthColumns> next{};
  for (std::size_t a = 0; a < next.size(); ++a) {
    next[a] = weighed.first[a];
    weighed.first[a + 1] = weighed.first[a] + counts[a];
  }
  weighed.cells.resize(weighed.first.back());
  // Rows upwards: each column's cells come out ordered by elevation.
  for (int e = lowest; e <= highest; ++e) {
    const double *const vote = cells.voterow(e);
    if (vote == nullptr) continue;
    const std::int64_t *const reports = cells.reportsrow(e);
    for (int a = 0; a < kAzimuthColumns; ++a) {
      if (!(vote[a] >= 0.0)) continue;
      const double weight = std::min(1.0, static_cast<double>(reports[a]) / kFullWeightReports);
      WeighedCell &cell = weighed.cells[next[static_cast<std::size_t>(a)]++];
      cell.blocked = weight * std::min(vote[a], 1.0);
      cell.open = weight * (1.0 - std::min(vote[a], 1.0));
      cell.reports = reports[a];
      cell.elevation = e;
    }
  }
  return weighed;
}

// The votes of the columns a - half .. a + half, around the circle.
Votes gathervotes(const WeighedCells &weighed, int a, int half, int floor) {
  assert(floor >= 0);
  Votes votes;
  // Each cell's elevation is a row of the grid (weigh): the sums are indexed
  // through plain pointers, not checked again at each of the window's cells.
  double *const blockedsum = votes.blocked.data();
  double *const opensum = votes.open.data();
  const WeighedCell *const cells = weighed.cells.data();
  for (int d = -half; d <= half; ++d) {
    const auto column = static_cast<std::size_t>((a + d + kAzimuthColumns) % kAzimuthColumns);
    const WeighedCell *cell = cells + weighed.first[column];
    const WeighedCell *const end = cells + weighed.first[column + 1];
    while (cell != end && cell->elevation < floor) ++cell;
    if (cell == end) continue;
    // A column's cells are ordered by elevation (weigh).
    votes.reach(cell->elevation, (end - 1)->elevation);
    for (; cell != end; ++cell) {
      blockedsum[cell->elevation] += cell->blocked;
      opensum[cell->elevation] += cell->open;
      votes.reports += cell->reports;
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
  double disagreement = 1.0; // share of all votes against the step
};

// How sure an estimate is. Four kinds of evidence stand behind a step:
// - the reports: a step on a few dozen reports can be one pass's noise;
// - how cleanly the cells split into lost and tracked (or weakened and clear)
//   on either side: the share of votes against the step, which is near 0 when
//   every satellite behind the obstruction was lost and every one above it
//   kept;
// - the orbit holes: where no satellite ever passed, the step lies somewhere
//   in the gap between the highest blocked and the lowest open row, and a
//   column without passes of its own borrows its neighbours' (a wider window);
// - the receiver's own mask: below it nothing is known at all, so a column
//   open down to it has no estimate and no confidence (belowmask).
// High needs all of them good, medium tolerates some of each; an upper bound
// is always low: it says only where the sky is open.
constexpr std::int64_t kHighReports = 500, kMediumReports = 100;
constexpr int kHighGap = 1, kMediumGap = 3;       // rows between the two sides
constexpr int kHighWindow = 1, kMediumWindow = 3; // [deg] half-width of the window used
constexpr double kHighAgreement = 0.05, kMediumAgreement = 0.12;

HorizonConfidence confidenceof(std::int64_t reports, double disagreement, int gap, int half) {
  if (reports >= kHighReports && disagreement <= kHighAgreement && gap <= kHighGap && half <= kHighWindow)
    return HorizonConfidence::high;
  if (reports >= kMediumReports && disagreement <= kMediumAgreement && gap <= kMediumGap && half <= kMediumWindow)
    return HorizonConfidence::medium;
  return HorizonConfidence::low;
}

// Votes for (blocked, open) in rows from..to, inside the grid (the rows
// with votes: the others add +0).
std::pair<double, double> tally(const Votes &votes, int from, int to) {
  double blocked = 0.0, open = 0.0;
  const double *const blockedrows = votes.blocked.data();
  const double *const openrows = votes.open.data();
  for (int e = std::max(from, votes.lowest); e <= std::min(to, votes.highest); ++e) {
    blocked += blockedrows[e];
    open += openrows[e];
  }
  return {blocked, open};
}

Step fitstep(const Votes &votes) {
  // Every row below is inside 0..kElevationRows - 1 by its loop's bounds: the
  // rows are read through plain pointers, as this runs for each window of
  // each azimuth.
  const double *const blockedrows = votes.blocked.data();
  const double *const openrows = votes.open.data();
  // Only the rows lowest..highest hold votes; the sums of the others are +0.
  // Adding +0 to a sum (never -0: it starts at +0 and only non-negative votes
  // come in) changes nothing, a row with no votes moves no cost, and none of
  // them is blocked or open: every loop keeps to those rows, with the same
  // results as over the whole column.
  const int lowest = votes.lowest, highest = votes.highest;
  // cost(h) = open votes below h + blocked votes at or above h.
  double cost = 0.0;
  for (int e = lowest; e <= highest; ++e) cost += blockedrows[e];
  double best = cost;
  int besth = 0;
  for (int h = lowest + 1; h <= highest + 1; ++h) {
    cost += openrows[h - 1] - blockedrows[h - 1];
    if (cost < best - 1e-9) {
      best = cost;
      besth = h;
    }
  }
  Step step;
  for (int e = std::min(besth - 1, highest); e >= lowest && step.highestblocked < 0; --e)
    if (blockedrows[e] > openrows[e]) step.highestblocked = e;
  for (int e = std::max(besth, lowest); e <= highest && step.lowestopen < 0; ++e)
    if (openrows[e] > blockedrows[e]) step.lowestopen = e;
  if (step.lowestopen < 0) return step;
  const auto [blockedabove, openabove] = tally(votes, step.lowestopen, step.lowestopen + kSideRows - 1);
  bool clear = openabove >= kClearVotes && openabove >= kSideMargin * blockedabove;
  if (step.highestblocked >= 0) {
    const auto [blockedbelow, openbelow] = tally(votes, step.highestblocked - kSideRows + 1, step.highestblocked);
    clear = clear && blockedbelow >= kClearVotes && blockedbelow >= kSideMargin * openbelow;
  }
  const auto [blocked, open] = tally(votes, lowest, highest);
  step.disagreement = blocked + open > 0.0 ? best / (blocked + open) : 1.0;
  step.clear = clear && step.disagreement <= kMaxDisagreement;
  return step;
}

} // namespace

std::array<HorizonPoint, kAzimuthColumns> fitsteps(const CellVotes &cells,
                                                   const std::array<int, kAzimuthColumns> &floor, int mask) {
  std::array<HorizonPoint, kAzimuthColumns> points{};
  const WeighedCells weighed = weigh(cells);
  for (int a = 0; a < kAzimuthColumns; ++a) {
    HorizonPoint &point = points[static_cast<std::size_t>(a)];
    // Nothing is ever reported below the receiver's mask: the lowest row that can be seen.
    const int bottom = std::max(floor[static_cast<std::size_t>(a)], mask);
    // A bound from a wide window may rest on a neighbour's lower horizon, so
    // the narrowest window that finds open sky gives it.
    bool bounded = false;
    for (const int half : kWindows) {
      const Votes votes = gathervotes(weighed, a, half, bottom);
      if (!bounded) point.reports = votes.reports;
      if (votes.reports == 0) continue;
      const Step step = fitstep(votes);
      if (step.lowestopen < 0) continue;
      const bool ground = step.clear && step.highestblocked < 0 && step.lowestopen - bottom <= kGroundRows;
      const bool close = step.clear && step.highestblocked >= 0 && step.lowestopen - step.highestblocked - 1 <= kMaxGap;
      if (ground && mask > 0 && bottom == mask) {
        // Open down to what the receiver reports at all: no horizon at the mask.
        point = {HorizonStatus::belowmask, static_cast<double>(mask), votes.reports};
        break;
      }
      if (ground || close) {
        const double elevation = ground ? std::max(static_cast<double>(bottom), step.lowestopen - 0.5)
                                        : 0.5 * (step.highestblocked + step.lowestopen);
        point = {HorizonStatus::estimated, elevation, votes.reports};
        const int gap = ground ? step.lowestopen - bottom : step.lowestopen - step.highestblocked - 1;
        point.confidence = confidenceof(votes.reports, step.disagreement, gap, half);
        break;
      }
      // Open from the lowest row up: the bound is the ground itself, not below it.
      if (!bounded) {
        point = {HorizonStatus::upperbound, std::max(static_cast<double>(bottom), step.lowestopen - 0.5),
                 votes.reports};
        point.confidence = HorizonConfidence::low;
      }
      bounded = true;
    }
  }
  return points;
}

} // namespace zenitrax
