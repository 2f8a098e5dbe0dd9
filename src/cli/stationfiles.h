#pragma once
// The command line's side of station files: what each input is, the
// navigation that goes with the observations, and the observation export.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/io/result.h"
#include "core/survey/stationintake.h"

namespace zenitrax {
struct Navigation;
class LineSink;
} // namespace zenitrax

namespace zenitrax::cli {

enum class InputKind { nmea, observations, navigation };

// What a file holds, by its first bytes (inflated when gzip): station
// observations, broadcast navigation, or anything else (NMEA and the rest
// of the door's formats). Standard input is never looked into.
InputKind inputkind(const std::string &path);

// Every line of a file, inflated when gzip, in order. The message names the
// file and, for damage, the line or byte where it was met.
Result readlines(const std::string &path, LineSink &sink);

// The navigation files beside an observation file that belong to its day,
// its own station's first.
std::vector<std::string> navigationbeside(const std::string &observation);

// Reads navigation files into navigation; each one's records counted into
// what it says on standard error when told.
Result loadnavigation(const std::vector<std::string> &files, Navigation &navigation);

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

} // namespace zenitrax::cli
