#pragma once
// The survey file: the whole survey in one SQLite database, the grids and
// bounds the resume file is written from, the signal-aware survey with its
// day slices, epochs, times and position fixes. Saves are SQLite
// transactions: a save interrupted at any moment (kill -9, a power cut)
// leaves the survey of the save before. A save writes only what changed since
// the file was read or last saved. What station files gave (their facts and
// each day's quality figures) is kept beside, for callers that hand a
// StationIntake: the figures of arcs finished by the save (settle first).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/io/atomicwrite.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"
#include "products/surveyfile/sqlitedb.h"

namespace zenitrax {

// Declared only: a window's sources include this file after Qt's, whose
// "signals" keyword the station intake's declarations would meet.
struct StationIntake;

// Which layer of the survey a stored layer is: the whole survey's (day
// absent) or one UTC day's.
struct LayerSlot {
  bool isday = false;
  std::int32_t day = kUndatedDay;
  LayerKey key;
  auto operator<=>(const LayerSlot &) const = default;
};

class SurveyFile {
public:
  SurveyFile();
  ~SurveyFile();
  SurveyFile(const SurveyFile &) = delete;
  SurveyFile &operator=(const SurveyFile &) = delete;

  // Opens the survey file at path for a run that continues it: an existing
  // one is read into sky and signals (both as a new survey has them), and
  // into station, when given, what station files gave (station as a new
  // survey has it); a missing one is made at the first save. A file that is
  // no survey file, of a newer format or damaged is refused and left as it is.
  Result open(const std::string &path, SkyState &sky, SignalSurvey &signalsurvey, StationIntake *station = nullptr);

  // Opens it only to read the survey into sky and signals: a save is refused.
  Result openforreading(const std::string &path, SkyState &sky, SignalSurvey &signalsurvey,
                        StationIntake *station = nullptr);

  // Stores the survey, writing only what differs from the file; with
  // station, what station files gave too (once any header was read). Refused,
  // and the file left as it is, when another program saved to it since.
  Result save(const SkyState &sky, const SignalSurvey &signalsurvey, const StationIntake *station = nullptr);

  bool existed() const { return existed_; }
  const std::string &path() const { return path_; }
  // Rows written by the last save, for tests and benchmarks of the
  // incremental save.
  std::uint64_t rowswritten() const { return rowswritten_; }

  struct Stored; // what the file holds, to compare a save against

private:
  Result read(const std::string &path, SkyState &sky, SignalSurvey &signalsurvey, StationIntake *station);
  Result create();
  Result writechanges(const SkyState &sky, const SignalSurvey &signalsurvey, const StationIntake *station);
  // The steps of a save, in the order it writes. False: a failed write, told by db_.error().
  struct LayerStatements;
  Result claimfile();
  bool writescalars(const SkyState &sky, const SignalSurvey &signalsurvey);
  bool writesatlist(const SkyState &sky);
  bool writeskyrows(const SkyState &sky);
  bool writelayers(const SignalSurvey &signalsurvey);
  bool insertlayer(sqlite::Statement &newlayer, const LayerSlot &slot);
  bool writelayer(LayerStatements &statements, std::int64_t id, const SignalLayer &layer, std::uint64_t epochs,
                  const SignalLayer *was, std::uint64_t wasepochs);
  bool dropgonelayers(const std::map<LayerSlot, const SignalLayer *> &gone);
  bool writepositionbins(const std::vector<PositionBin> &bins);
  bool writeepoch(const EpochState &epoch);
  bool writestationpart(const StationIntake &station);
  Result savefailed() const;

  sqlite::Database db_;
  std::string path_;
  bool existed_ = false;    // the file held a survey when opened
  bool hasschema_ = false;  // the file has our tables
  bool hasstation_ = false; // and the station tables
  bool configured_ = false; // journal and sync set on the connection
  bool readonly_ = false;   // opened by openforreading
  std::int64_t saves_ = 0;
  std::unique_ptr<Stored> stored_;
  std::map<LayerSlot, std::int64_t> layerids_;
  std::uint64_t rowswritten_ = 0;
};

// Reads the survey file at path, for commands that only read it: a missing
// file is refused like a damaged one.
Result loadsurveyfile(const std::string &path, SkyState &sky, SignalSurvey &signalsurvey,
                      StationIntake *station = nullptr);

} // namespace zenitrax
