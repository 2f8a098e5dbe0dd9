#include "core/horizon/horizoncompare.h"

#include <algorithm>
#include <cmath>

#include "core/horizon/horizonfiles.h"
#include "core/horizon/signalhorizon.h"
#include "core/signals/surveyassessment.h"

namespace zenitrax {
namespace {

// When is a change significant? Each survey's horizon rests on cells it saw
// blocked below and open above; where the two horizons differ, the rows
// between them are the ones that must have changed. A survey explains a
// difference away when it did not look there: its satellites crossed other
// rows on other days, or its value was filled in from neighbours or is only a
// bound. So a change counts only where both surveys saw the same rows between
// the two horizons and saw them the opposite way: blocked before and open
// after for a fall, open before and blocked after for a rise. The rows are
// looked for within a few degrees of azimuth, as the satellites of two surveys
// seldom cross the same cell, and the change must exceed what a step placed
// one or two rows apart from noise gives.
//
// On the signal-aware evidence (survey files, logs) a cell is blocked where
// every signal of its satellites was lost (or all bands weakened as at a
// wall's edge) and open where some signal was kept; foliage, whose leaves
// come and go, weakens signals without losing them all, so it moves neither
// survey's hard horizon and makes no change. A side open down to its
// receiver's mask has the mask as its horizon, a bound: an obstruction rising
// above it is still found.
constexpr int kNearColumns = 2;        // [deg] either side, for the rows between the horizons
constexpr double kLeastChange = 5.0;   // [deg]
constexpr int kLeastContradicting = 3; // rows
constexpr double kBlockedVote = 0.75;  // at or above: blocked
constexpr double kOpenVote = 0.25;     // at or below: open

std::optional<double> horizonof(const HorizonPoint &point) {
  if (point.status == HorizonStatus::unknown) return std::nullopt;
  return std::clamp(point.elevation, 0.0, 90.0);
}

const CellState &stateat(const SurveyEvidence &evidence, int e, int a) {
  return evidence.cells[static_cast<std::size_t>(cellindex(e, (a + kAzimuthColumns) % kAzimuthColumns))];
}

// Rows strictly between the two horizons that `lower` saw open and `higher`
// saw blocked near azimuth a.
int contradictingrows(const SurveyEvidence &higher, const SurveyEvidence &lower, double from, double to, int a) {
  int rows = 0;
  const int first = std::max(0, static_cast<int>(std::ceil(from + 0.5)));
  const int last = std::min(kElevationRows - 1, static_cast<int>(std::floor(to - 0.5)));
  for (int e = first; e <= last; ++e) {
    bool blocked = false, open = false;
    for (int d = -kNearColumns; d <= kNearColumns; ++d) {
      blocked = blocked || stateat(higher, e, a + d) == CellState::blocked;
      open = open || stateat(lower, e, a + d) == CellState::open;
    }
    if (blocked && open) ++rows;
  }
  return rows;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

int sign(const AzimuthChange &change) {
  if (!change.significant) return 0;
  return *change.change() > 0.0 ? 1 : -1;
}

std::vector<ChangedSector> findsectors(const std::array<AzimuthChange, kAzimuthColumns> &azimuths) {
  std::vector<ChangedSector> sectors;
  // Start where the sign changes, so that a sector across north is one run.
  int start = 0;
  while (start < kAzimuthColumns &&
         sign(azimuths[static_cast<std::size_t>(start)]) ==
             sign(azimuths[static_cast<std::size_t>((start + kAzimuthColumns - 1) % kAzimuthColumns)]))
    ++start;
  if (start == kAzimuthColumns) start = 0; // one sign all around
  for (int step = 0; step < kAzimuthColumns;) {
    const int a = (start + step) % kAzimuthColumns;
    const int runsign = sign(azimuths[static_cast<std::size_t>(a)]);
    int length = 1;
    while (step + length < kAzimuthColumns &&
           sign(azimuths[static_cast<std::size_t>((a + length) % kAzimuthColumns)]) == runsign)
      ++length;
    if (runsign != 0) {
      std::vector<double> before, after;
      for (int i = 0; i < length; ++i) {
        const AzimuthChange &change = azimuths[static_cast<std::size_t>((a + i) % kAzimuthColumns)];
        before.push_back(*change.before);
        after.push_back(*change.after);
      }
      sectors.push_back({{a, (a + length - 1) % kAzimuthColumns}, median(before), median(after)});
    }
    step += length;
  }
  std::sort(sectors.begin(), sectors.end(),
            [](const ChangedSector &x, const ChangedSector &y) { return x.range.from < y.range.from; });
  return sectors;
}

std::string wholedegrees(double value) { return std::to_string(static_cast<int>(std::lround(value))); }

} // namespace

CellState cellstateofvote(double vote) {
  if (vote < 0.0) return CellState::unknown;
  if (vote >= kBlockedVote) return CellState::blocked;
  if (vote <= kOpenVote) return CellState::open;
  return CellState::partial;
}

SurveyEvidence gridevidence(const SkyState &sky) {
  SurveyEvidence evidence;
  evidence.horizon = estimatehorizon(sky);
  const std::vector<double> votes = blockedvotes(sky, evidence.horizon.opensky);
  for (std::size_t cell = 0; cell < votes.size(); ++cell) evidence.cells[cell] = cellstateofvote(votes[cell]);
  return evidence;
}

SurveyEvidence signalevidence(const SignalSurvey &settled) {
  SurveyEvidence evidence; // every azimuth and cell unknown
  if (settled.gsvsentences == 0 || assesssurvey(settled).kind == SurveyKind::moved) return evidence;
  const SignalVotes votes = signalvotes(settled);
  evidence.horizon = estimatesignalhorizon(settled, votes);
  // The hard votes alone: a cell behind foliage keeps its signals, weakened,
  // and so lies on the open side of the hard horizon.
  for (std::size_t cell = 0; cell < evidence.cells.size(); ++cell)
    evidence.cells[cell] = cellstateofvote(votes.hard.vote(cell));
  return evidence;
}

SurveyComparison comparesurveys(const SurveyEvidence &before, const SurveyEvidence &after) {
  SurveyComparison comparison;
  for (int a = 0; a < kAzimuthColumns; ++a) {
    AzimuthChange &change = comparison.azimuths[static_cast<std::size_t>(a)];
    change.before = horizonof(before.horizon.points[static_cast<std::size_t>(a)]);
    change.after = horizonof(after.horizon.points[static_cast<std::size_t>(a)]);
    const auto difference = change.change();
    if (!difference || std::fabs(*difference) < kLeastChange) continue;
    // A fall: blocked before, open after; a rise: the other way round.
    change.contradicting = *difference < 0.0 ? contradictingrows(before, after, *change.after, *change.before, a)
                                             : contradictingrows(after, before, *change.before, *change.after, a);
    change.significant = change.contradicting >= kLeastContradicting;
  }
  comparison.sectors = findsectors(comparison.azimuths);
  for (std::size_t cell = 0; cell < comparison.cells.size(); ++cell) {
    const CellState was = before.cells[cell], now = after.cells[cell];
    const bool known =
        (was == CellState::open || was == CellState::blocked) && (now == CellState::open || now == CellState::blocked);
    if (!known) continue;
    comparison.cells[cell] = was == now                  ? CellChange::same
                             : now == CellState::blocked ? CellChange::newlyblocked
                                                         : CellChange::newlyopen;
  }
  return comparison;
}

std::string changescsv(const SurveyComparison &comparison) {
  // `significant`: the change is larger than a step misplaced by noise and
  // both surveys saw the rows between the two horizons, the opposite way
  // (blocked in one, open in the other). Elsewhere a difference can come
  // from where each survey's satellites happened to pass.
  std::string out = "azimuth,before,after,change,significant\n";
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const AzimuthChange &change = comparison.azimuths[static_cast<std::size_t>(a)];
    out += std::to_string(a);
    out += ',';
    if (change.before) out += decimaltext(*change.before, 1);
    out += ',';
    if (change.after) out += decimaltext(*change.after, 1);
    out += ',';
    if (const auto difference = change.change()) out += decimaltext(*difference, 1);
    out += change.significant ? ",yes\n" : ",no\n";
  }
  return out;
}

std::string sectorwords(const ChangedSector &sector) {
  const bool fell = sector.after < sector.before;
  return "the horizon at " + rangetext(sector.range) + " degrees " + (fell ? "fell" : "rose") + " from " +
         wholedegrees(sector.before) + " to " + wholedegrees(sector.after) + " degrees";
}

BgrImage changemap(const SurveyComparison &comparison) {
  constexpr Bgr kBlocked{40, 40, 220}, kOpen{60, 180, 60}, kSame = grey(200), kUnknown = grey(90);
  BgrImage image(kAzimuthColumns, kElevationRows, kUnknown);
  for (int e = 0; e < kElevationRows; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const CellChange change = comparison.cells[static_cast<std::size_t>(cellindex(e, a))];
      // 90 - e: the zenith on the top line, as in the coverage picture.
      if (change == CellChange::newlyblocked) image.setpixel(a, 90 - e, kBlocked);
      else if (change == CellChange::newlyopen) image.setpixel(a, 90 - e, kOpen);
      else if (change == CellChange::same) image.setpixel(a, 90 - e, kSame);
    }
  return image;
}

} // namespace zenitrax
