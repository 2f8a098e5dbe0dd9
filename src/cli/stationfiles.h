#pragma once
// The observation export of station files: a CSV file of its own.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/io/result.h"
#include "core/survey/stationintake.h"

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

} // namespace zenitrax::cli
