#pragma once
// The help texts of zenitrax-cli: one per command, and all of them together.

#include <string>
#include <string_view>

namespace zenitrax::cli {

// The help of one command: its synopsis and options. Empty for an unknown one.
std::string commandhelp(std::string_view command);
// Every command's, under the program's own synopsis.
std::string usage();

} // namespace zenitrax::cli
