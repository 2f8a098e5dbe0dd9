#pragma once
// Navigation files read the way a station file is read, whole or gzipped,
// for the orbit tests.

#include <string>

#include "core/orbits/navigation.h"

namespace zenitrax::testsupport {

// The path of a real recording in the shared RINEX samples folder.
std::string rinexsample(const std::string &name);
bool rinexsamplesthere();

// Reads the file (gunzipped on the way when its name ends in ".gz") into
// navigation, cut into chunks of chunk bytes; false when it cannot be opened.
bool readnavigationfile(const std::string &path, Navigation &navigation, std::size_t chunk = 65536);
// Reads text, cut into chunks of chunk bytes.
void readnavigationtext(const std::string &text, Navigation &navigation, std::size_t chunk = 65536);

} // namespace zenitrax::testsupport
