#include "core/survey/stationread.h"

#include "core/io/fileblocks.h"
#include "core/survey/survey.h"

namespace zenitrax {

Result readstationinputs(Survey &survey, const std::vector<std::string> &files, StationReadProgress &progress) {
  progress.total = 0;
  for (const std::string &file : files) progress.total += filesize(file);
  for (const std::string &file : files) {
    const Result read = readfileblocks(file, [&](std::string_view block) {
      survey.take(block);
      progress.done.fetch_add(block.size(), std::memory_order_relaxed);
      return !progress.cancel.load(std::memory_order_relaxed);
    });
    survey.endofstream();
    if (!read.ok) return read;
    if (!survey.station().problem.empty()) return Result::failure("\"" + file + "\": " + survey.station().problem);
    if (progress.cancel.load()) return Result::failure("cancelled");
  }
  return {};
}

} // namespace zenitrax
