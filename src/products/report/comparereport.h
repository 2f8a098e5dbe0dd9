#pragma once
// The comparison of two surveys of a site as one self-contained HTML file:
// the changed sectors in words, both horizons on one polar chart and the
// signed map of changed cells. No script, no link out of the file.

#include <string>

#include "core/horizon/horizoncompare.h"
#include "core/io/atomicwrite.h"

namespace zenitrax {

struct CompareSources {
  std::string before; // what each survey was read from, as the user named it
  std::string after;
};

std::string comparereporthtml(const SiteHorizon &before, const SiteHorizon &after, const SurveyComparison &comparison,
                              const CompareSources &sources);
Result writecomparereport(const SiteHorizon &before, const SiteHorizon &after, const SurveyComparison &comparison,
                          const CompareSources &sources, const std::string &path);

} // namespace zenitrax
