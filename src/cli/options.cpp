#include "cli/options.h"

#include <charconv>
#include <cstdio>

namespace zenitrax::cli {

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

std::string latin1toutf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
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

void complain(const std::string &message) { std::fprintf(stderr, "zenitrax-cli: %s\n", message.c_str()); }

int ExitStatus::fail(const std::string &message) {
  complain(message);
  code_ = kExitFailure;
  return code_;
}

bool ExitStatus::take(const Result &result, std::string_view after) {
  if (!result.ok) fail(result.message + std::string(after));
  return result.ok;
}

bool ExitStatus::told(bool ok) {
  if (!ok) code_ = kExitFailure;
  return ok;
}

} // namespace zenitrax::cli
