#include "support/recordings.h"

#include <algorithm>
#include <filesystem>

#include "support/files.h"

namespace zenitrax::testsupport {

std::optional<std::vector<Recording>> readrecordings(const std::string &folder) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(folder)) return std::nullopt;
  std::vector<Recording> recordings;
  for (const auto &entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".log")
      recordings.push_back({entry.path().filename().string(), readtext(entry.path().string())});
  std::sort(recordings.begin(), recordings.end(),
            [](const Recording &a, const Recording &b) { return a.name < b.name; });
  return recordings;
}

} // namespace zenitrax::testsupport
