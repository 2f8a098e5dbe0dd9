#pragma once
// Small helpers for the command-line front end.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zenitrax::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitIncomplete = 3; // the interpolation could not complete

// Walks argv, handing out options and their values.
class ArgumentList {
public:
  ArgumentList(int argc, char **argv, int first) : argc_(argc), argv_(argv), next_(first) {}
  bool more() const { return next_ < argc_; }
  std::string_view take() { return argv_[next_++]; }
  // The value that follows an option; nullopt when the list has ended.
  std::optional<std::string> value() {
    if (!more()) return std::nullopt;
    return std::string(argv_[next_++]);
  }

private:
  int argc_;
  char **argv_;
  int next_;
};

std::optional<long long> parsecount(std::string_view text); // decimal, >= 0
std::optional<double> parsereal(std::string_view text);

// Survey texts are 8-bit (degree sign 0xB0); terminals and scripts read UTF-8.
std::string latin1toutf8(std::string_view text);

// "--com N" selects port N; "--com N=PATH" says which device port N is.
// Complains and returns false for anything else.
bool parsecommapping(const std::string &value, int &selected, std::map<int, std::string> &mapped);

// Prints "zenitrax-cli: message" to standard error.
void complain(const std::string &message);

} // namespace zenitrax::cli
