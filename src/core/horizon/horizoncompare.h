#pragma once
// Two surveys of one site compared: where its horizon changed (an obstruction
// added or removed) by more than the evidence of both surveys can explain.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/display/bgrimage.h"
#include "core/horizon/horizonestimate.h"
#include "core/horizon/horizonsummary.h"
#include "core/signals/signalsurvey.h"

namespace zenitrax {

enum class CellState : std::uint8_t { unknown, open, partial, blocked };

// What one survey says of the site: its horizon and the state of every cell.
struct SurveyEvidence {
  SiteHorizon horizon;
  std::vector<CellState> cells = std::vector<CellState>(kCellCount, CellState::unknown); // cellindex order
};

// The cell states of a vote from blockedvotes: firm votes only.
CellState cellstateofvote(double vote);
// The evidence of a survey from its two grids alone.
SurveyEvidence gridevidence(const SkyState &sky);
// The evidence of the signal-aware survey (settled: see settledsurvey):
// every system and band, lost or tracked: the hard horizon, on which foliage
// leaves no mark. Nothing is known anywhere when the antenna moved.
SurveyEvidence signalevidence(const SignalSurvey &settled);

struct AzimuthChange {
  std::optional<double> before; // [deg] the horizon; nothing where unknown
  std::optional<double> after;
  bool significant = false;
  // Rows between the two horizons that one survey saw blocked and the other
  // open, near this azimuth.
  int contradicting = 0;
  std::optional<double> change() const {
    if (!before || !after) return std::nullopt;
    return *after - *before;
  }
};

struct ChangedSector {
  AzimuthRange range;
  double before = 0.0; // [deg] median of the horizon over the sector
  double after = 0.0;
};

enum class CellChange : std::uint8_t {
  unknown,      // either survey cannot tell
  same,         // both open or both blocked
  newlyblocked, // open before, blocked after
  newlyopen,    // blocked before, open after
};

struct SurveyComparison {
  std::array<AzimuthChange, kAzimuthColumns> azimuths;
  std::vector<ChangedSector> sectors; // runs of significant changes of one sign, in azimuth order
  std::vector<CellChange> cells = std::vector<CellChange>(kCellCount, CellChange::unknown); // cellindex order
};

SurveyComparison comparesurveys(const SurveyEvidence &before, const SurveyEvidence &after);

// "azimuth,before,after,change,significant" and one line per azimuth.
std::string changescsv(const SurveyComparison &comparison);

// "the horizon at 128-142 degrees fell from 45 to 5 degrees"
std::string sectorwords(const ChangedSector &sector);

// The changed cells as a 360 x 91 picture in the layout of the coverage
// picture (zenith on the top line, north at the left edge): red newly
// blocked, green newly open, light grey where both agree, dark grey where
// either cannot tell.
BgrImage changemap(const SurveyComparison &comparison);

} // namespace zenitrax
