#include "cli/options.h"

#include <charconv>
#include <cstdio>

namespace zenitrax::cli {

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
