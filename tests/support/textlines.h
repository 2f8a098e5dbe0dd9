#pragma once
// Text files taken apart for the checks of what they hold.

#include <string>
#include <vector>

namespace zenitrax::testsupport {

// The lines of text, without their "\n" (a "\r" before it stays).
std::vector<std::string> splitlines(const std::string &text);
// The fields of a line between separators; empty fields are kept.
std::vector<std::string> splitfields(const std::string &line, char separator);

} // namespace zenitrax::testsupport
