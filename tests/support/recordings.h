#pragma once
// The real receiver recordings (*.log) that tests may read where they lie,
// outside the project; they are never copied into it.

#include <optional>
#include <string>
#include <vector>

namespace zenitrax::testsupport {

struct Recording {
  std::string name; // the file's name, for the trace of a failure
  std::string text;
};

// Every *.log in folder, in name order; nothing when the folder is absent
// (the caller says the test was skipped).
std::optional<std::vector<Recording>> readrecordings(const std::string &folder);

} // namespace zenitrax::testsupport
