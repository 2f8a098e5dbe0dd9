#pragma once
// Small helpers for the command-line front end.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/io/result.h"

namespace zenitrax::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitIncomplete = 3; // the interpolation could not complete

// Survey texts are 8-bit (degree sign 0xB0); terminals and scripts read UTF-8.
std::string latin1toutf8(std::string_view text);

// Prints "zenitrax-cli: message" to standard error.
void complain(const std::string &message);

// The status a command ends with. Each failure is told as it happens; a
// command that goes on past one (to write its other outputs) still ends with
// kExitFailure.
class ExitStatus {
public:
  // Tells message and remembers the failure; returns kExitFailure, for a
  // command that stops there.
  int fail(const std::string &message);
  // Tells a failed result, with after appended, and remembers it. Returns result.ok.
  bool take(const Result &result, std::string_view after = {});
  // Remembers a failure that the callee has told already. Returns ok.
  bool told(bool ok);
  int code() const { return code_; }

private:
  int code_ = kExitOk;
};

} // namespace zenitrax::cli
