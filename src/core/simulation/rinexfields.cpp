#include "core/simulation/rinexfields.h"

#include <cmath>
#include <cstdio>

namespace zenitrax {

void appendheaderline(std::string &out, std::string_view content, std::string_view label) {
  const std::size_t from = out.size();
  out.append(content.substr(0, 60));
  out.append(60 - (out.size() - from), ' ');
  out.append(label);
  out += '\n';
}

void appendnavigationnumber(std::string &out, double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%19.12E", value);
  out.append(text);
}

void appendfixed3(std::string &out, double value, int width) {
  // Whole thousandths by hand: a day of observations is millions of these.
  const double scaled = std::round(value * 1000.0);
  char digits[32];
  int length = 0;
  if (!(std::fabs(scaled) < 1e15)) {
    out.append(static_cast<std::size_t>(width), ' ');
    return;
  }
  const bool negative = scaled < 0;
  auto magnitude = static_cast<unsigned long long>(std::fabs(scaled));
  for (int i = 0; i < 3; ++i) {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  digits[length++] = '.';
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (negative) digits[length++] = '-';
  if (length > width) {
    out.append(static_cast<std::size_t>(width), ' ');
    return;
  }
  out.append(static_cast<std::size_t>(width - length), ' ');
  while (length > 0) out += digits[--length];
}

void appendrecordtime(std::string &out, const CalendarTime &time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d %02d %02d %02d %02d %02d", time.year, time.month, time.day, time.hour,
                time.minute, static_cast<int>(std::lround(time.second)));
  out.append(text);
}

} // namespace zenitrax
