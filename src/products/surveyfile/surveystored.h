#pragma once
// What a survey file holds, as the survey file code keeps it to tell what a
// save must write. Internal to the survey file library.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"
#include "products/surveyfile/sqlitedb.h"
#include "products/surveyfile/surveyfile.h"
#include "products/surveyfile/surveystation.h"

namespace zenitrax {

struct SurveyFile::Stored {
  SkyGrid<std::int32_t> coverage{};
  SkyGrid<std::int32_t> snr{};
  std::array<SatEntry, kSatListEntries + 1> satlist{};
  SignalSurvey signals;
  // What the station tables hold, when they were read or written; none: not known.
  std::optional<surveyformat::StationStored> station;
};

namespace surveyformat {

// Every layer of the survey with its slot, and for a day slice its epochs:
// the whole survey's combined layer, its layers by key, then the days'.
struct SlotLayer {
  LayerSlot slot;
  const SignalLayer *layer;
  std::uint64_t epochs; // a day slice's; 0 for the whole survey's layers
};
std::vector<SlotLayer> slotlayers(const SignalSurvey &signals);

// Reads every table into sky and signals (as a new survey has them), the
// save count and the row ID of every layer. An empty message on success;
// otherwise what is wrong, and the survey is left part-read.
std::string readsurvey(sqlite::Database &db, SkyState &sky, SignalSurvey &signals, std::int64_t &saves,
                       std::map<LayerSlot, std::int64_t> &layerids);

bool sameentry(const SatEntry &a, const SatEntry &b);
bool samereport(const EpochReport &a, const EpochReport &b);
bool samecycle(const EpochCycle &a, const EpochCycle &b);
bool samebin(const PositionBin &a, const PositionBin &b);

} // namespace surveyformat
} // namespace zenitrax
