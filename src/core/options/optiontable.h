#pragma once
// The command lines of both programs: each lists its options as rows of a
// table, and one walker reads the arguments against it, so that every
// command takes and refuses alike and answers --help the same way.

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/io/result.h"

namespace zenitrax {

struct Option {
  std::string_view name; // "--log"
  std::string takes;     // what the value must be, for messages; empty for a flag
  // Takes the value (empty for a flag); false refuses it.
  std::function<bool(std::string_view value)> set;
};

// Takes an argument that is no option: "-", or anything after "--" or not
// starting with "-". False refuses it. Empty: the command takes none.
using Operand = std::function<bool(std::string_view argument)>;

struct [[nodiscard]] OptionsRead : Result {
  bool help = false; // --help or -h came: nothing after it was read
};

// Reads the arguments against the table. Fails, saying why, at the first
// argument it cannot take (a usage error). command names the command in the
// messages ("unknown record option"); empty for a program without commands.
OptionsRead parseoptions(std::string_view command, std::span<const Option> table,
                         std::span<const std::string_view> arguments, const Operand &operand = {});
// The same for argv[first..].
OptionsRead parseoptions(std::string_view command, std::span<const Option> table, int argc, char **argv, int first,
                         const Operand &operand = {});

std::optional<long long> parsecount(std::string_view text); // decimal, >= 0
std::optional<double> parsereal(std::string_view text);
// The shortest decimal text of a bound: "0", "8760", "0.5".
std::string formatbound(double value);
// "N" selects port N; "N=PATH" says which device port N is (N 1 to 8).
// False for anything else, with nothing changed.
bool parsecommapping(std::string_view value, int &selected, std::map<int, std::string> &mapped);

// The usual rows.
Option flag(std::string_view name, bool &target);
// Any non-empty text; "-" included.
Option filename(std::string_view name, std::string &target);
// Any non-empty text, for words shown to people (a site's name, notes).
Option textoption(std::string_view name, std::string &target);
// "--com N" or "--com N=PATH", as parsecommapping reads it.
Option comoption(int &selected, std::map<int, std::string> &mapped);
// "--com N=PATH" only.
Option commapoption(std::map<int, std::string> &mapped);

// A decimal whole number from low to high; what = "a number of seconds".
template <typename T>
Option wholenumber(std::string_view name, std::string_view what, long long low, long long high, T &target) {
  return {name, std::string(what) + " from " + std::to_string(low) + " to " + std::to_string(high),
          [&target, low, high](std::string_view value) {
            const auto number = parsecount(value);
            if (!number || *number < low || *number > high) return false;
            target = static_cast<T>(*number);
            return true;
          }};
}

// A finite decimal number from low to high (high may be infinity: no bound).
template <typename T>
Option realnumber(std::string_view name, std::string_view what, double low, double high, T &target) {
  std::string takes = std::string(what) + " from " + formatbound(low);
  takes += std::isinf(high) ? " on" : " to " + formatbound(high);
  return {name, std::move(takes), [&target, low, high](std::string_view value) {
            const auto number = parsereal(value);
            if (!number || !std::isfinite(*number) || *number < low || *number > high) return false;
            target = *number;
            return true;
          }};
}

} // namespace zenitrax
