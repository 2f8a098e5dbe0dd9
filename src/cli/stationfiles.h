#pragma once
// Station files as the commands that read them share them: their options,
// the orbits found for them before a byte is read, the reading of each file
// as a stream of its own, and the observation export, a CSV file of its own.

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/chunkreader.h"
#include "cli/options.h"
#include "core/io/result.h"
#include "core/options/optiontable.h"
#include "core/orbits/lookangles.h"
#include "core/orbits/navigation.h"
#include "core/survey/stationintake.h"
#include "core/survey/survey.h"

namespace zenitrax::cli {

// The observation export: one row per epoch, satellite and signal strength
// observation, written beside the target and renamed over it at the end.
class ObservationCsv final : public ObservationExport {
public:
  ObservationCsv() = default;
  ~ObservationCsv() override;
  ObservationCsv(const ObservationCsv &) = delete;
  ObservationCsv &operator=(const ObservationCsv &) = delete;

  Result open(const std::string &path);
  void row(const ObservationRow &row) override;
  // Complete: the file takes its name. Not complete: it is removed.
  Result close(bool complete);
  std::uint64_t rows() const { return rows_; }

private:
  std::string path_;
  std::string partial_;
  std::FILE *file_ = nullptr;
  std::uint64_t rows_ = 0;
  bool failed_ = false;
};

// What the options say about station files.
struct StationOptions {
  std::vector<std::string> navigation; // --nav, in the order given
  std::optional<Geodetic> position;    // --position
  // [deg] --mask; not a number when not given: 10, or the mask of the
  // survey file's station figures.
  double mask = std::numeric_limits<double>::quiet_NaN();
  std::string observations; // --observations FILE.csv; replay only
};

// The rows --nav FILE (repeatable), --position LAT,LON,HEIGHT and --mask DEG.
Option navigationoption(StationOptions &options);
Option positionoption(StationOptions &options);
Option maskoption(StationOptions &options);

// The station figures of a survey are taken above one mask: figures above
// another can neither be added to them nor printed as if of it. Refuses a
// --mask that differs from that of the survey file's figures.
Result checkstationmask(const Survey &survey, const StationOptions &options, const std::string &surveyfile);

// Station files among the inputs, and the orbits that place their
// observations in the sky.
struct StationInputs {
  bool any = false;                    // an observation file is among the inputs
  std::vector<std::string> streams;    // the inputs read, each a stream of its own
  std::vector<std::string> navigation; // given or found beside the observations
  std::unique_ptr<Navigation> orbits;
  ObservationCsv observations;
};

// Everything that can stop reading station files does so here, before a
// byte is read or written: no navigation, an unreadable one, no orbit in it.
Result preparestation(const std::vector<std::string> &inputs, const StationOptions &options, StationInputs &station);

// Feeds the inputs to the survey: without station files the LOGs through
// reader in ticks of chunk bytes, else each input as a stream of its own (a
// station file's header opens it), stopping at the first file that cannot
// be read on. Failures are told and kept in status.
void readinputs(Survey &survey, ChunkReader &reader, StationInputs &station, const StationOptions &options,
                std::size_t chunk, ExitStatus &status);

// After the survey's finish: whether the station files gave anything useful.
// When they gave nothing the failure is told and status holds it, and the
// command writes nothing; else the observation export is completed.
bool settlestationinputs(const Survey &survey, StationInputs &station, ExitStatus &status);

} // namespace zenitrax::cli
