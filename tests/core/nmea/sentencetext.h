#pragma once
// Builds sentences with a correct checksum for the tests.

#include <cstdio>
#include <string>

namespace zenitrax::testing {

inline std::string checksumdigits(const std::string &body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", sum);
  return digits;
}

// "$" + body + "*" + checksum + CR LF
inline std::string sentence(const std::string &body, const std::string &end = "\r\n") {
  std::string text;
  text.reserve(body.size() + end.size() + 4);
  text += '$';
  text += body;
  text += '*';
  text += checksumdigits(body);
  text += end;
  return text;
}

} // namespace zenitrax::testing
