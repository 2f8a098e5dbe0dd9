#include "core/options/optiontable.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace zenitrax {
namespace {

OptionsRead refused(std::string message) {
  OptionsRead read;
  read.ok = false;
  read.message = std::move(message);
  return read;
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out.append(text);
  out += '"';
  return out;
}

} // namespace

OptionsRead parseoptions(std::string_view command, std::span<const Option> table,
                         std::span<const std::string_view> arguments, const Operand &operand) {
  const std::string of = command.empty() ? std::string() : std::string(command) + " ";
  bool optionsended = false;
  for (std::size_t next = 0; next < arguments.size(); ++next) {
    const std::string_view argument = arguments[next];
    if (!optionsended && argument == "--") {
      optionsended = true;
      continue;
    }
    if (optionsended || argument == "-" || !argument.starts_with("-")) {
      if (!operand || !operand(argument)) return refused("unexpected " + of + "argument " + quoted(argument));
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      OptionsRead read;
      read.help = true;
      return read;
    }
    const auto row =
        std::find_if(table.begin(), table.end(), [&](const Option &option) { return option.name == argument; });
    if (row == table.end()) return refused("unknown " + of + "option " + quoted(argument));
    if (row->takes.empty()) {
      (void)row->set({});
      continue;
    }
    if (next + 1 >= arguments.size()) return refused(std::string(row->name) + " needs " + row->takes);
    const std::string_view value = arguments[++next];
    if (!row->set(value)) return refused(std::string(row->name) + " takes " + row->takes + ", not " + quoted(value));
  }
  return {};
}

OptionsRead parseoptions(std::string_view command, std::span<const Option> table, int argc, char **argv, int first,
                         const Operand &operand) {
  std::vector<std::string_view> arguments;
  for (int next = first; next < argc; ++next) arguments.emplace_back(argv[next]);
  return parseoptions(command, table, arguments, operand);
}

std::optional<long long> parsecount(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<double> parsereal(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string formatbound(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} ? std::string(text, end) : std::string("?");
}

bool parsecommapping(std::string_view value, int &selected, std::map<int, std::string> &mapped) {
  const std::size_t equals = value.find('=');
  const auto number = parsecount(value.substr(0, equals));
  if (!number || *number < 1 || *number > 8 || (equals != std::string_view::npos && equals + 1 == value.size()))
    return false;
  if (equals == std::string_view::npos) selected = static_cast<int>(*number);
  else mapped[static_cast<int>(*number)] = std::string(value.substr(equals + 1));
  return true;
}

Option flag(std::string_view name, bool &target) {
  return {name, {}, [&target](std::string_view) {
            target = true;
            return true;
          }};
}

Option textoption(std::string_view name, std::string &target) {
  return {name, "a text", [&target](std::string_view value) {
            if (value.empty()) return false;
            target = value;
            return true;
          }};
}

Option filename(std::string_view name, std::string &target) {
  return {name, "a file name", [&target](std::string_view value) {
            if (value.empty()) return false;
            target = value;
            return true;
          }};
}

Option comoption(int &selected, std::map<int, std::string> &mapped) {
  return {"--com", "a port number 1 to 8, or N=PATH",
          [&selected, &mapped](std::string_view value) { return parsecommapping(value, selected, mapped); }};
}

Option commapoption(std::map<int, std::string> &mapped) {
  return {"--com", "N=PATH with N from 1 to 8", [&mapped](std::string_view value) {
            int selected = 0;
            return value.find('=') != std::string_view::npos && parsecommapping(value, selected, mapped);
          }};
}

} // namespace zenitrax
