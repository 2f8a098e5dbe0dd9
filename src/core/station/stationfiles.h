#pragma once
// Finding and reading station files: what a file holds by its first bytes
// (inflated when gzip), its lines in order, the navigation files beside an
// observation file, and the navigation they hold.

#include <string>
#include <vector>

#include "core/io/result.h"

namespace zenitrax {

struct Navigation;
class LineSink;

enum class StationFileKind { other, observations, navigation };

// Standard input ("-") is never looked into: other.
StationFileKind stationfilekind(const std::string &path);

// Every line of a file, inflated when gzip, in order. The message names the
// file and, for damage, where it was met.
Result readlines(const std::string &path, LineSink &sink);

// The navigation files beside an observation file that belong to its day,
// its own station's first.
std::vector<std::string> navigationbeside(const std::string &observation);
// The same for several observation files: each navigation file once, in
// the order the observation files find them.
std::vector<std::string> navigationbeside(const std::vector<std::string> &observations);

// Reads navigation files into navigation.
Result loadnavigation(const std::vector<std::string> &files, Navigation &navigation);

} // namespace zenitrax
