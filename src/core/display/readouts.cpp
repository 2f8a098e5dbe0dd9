#include "core/display/readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zenitrax {
namespace {

// Decimal digits of |value| with the decimal exponent of the first one:
// value = 0.d1d2d3... x 10^(exponent + 1). Eighteen digits, as many as an
// extended real carries, so rounding looks at the digits the user would see.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal decimaldigits(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17e", std::fabs(value));
  Decimal decimal;
  for (const char *p = text; *p != '\0' && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') decimal.digits += *p;
  const char *e = std::strchr(text, 'e');
  decimal.exponent = e != nullptr ? std::atoi(e + 1) : 0;
  return decimal;
}

// Keeps the first `keep` digits, rounding half up on the next one; a carry
// out of the first digit moves the exponent.
void rounddigits(Decimal &decimal, int keep) {
  if (keep < 0) {
    decimal.digits.clear();
    return;
  }
  const bool up =
      static_cast<std::size_t>(keep) < decimal.digits.size() && decimal.digits[static_cast<std::size_t>(keep)] >= '5';
  decimal.digits.resize(static_cast<std::size_t>(keep));
  if (!up) return;
  int i = keep - 1;
  for (; i >= 0 && decimal.digits[static_cast<std::size_t>(i)] == '9'; --i)
    decimal.digits[static_cast<std::size_t>(i)] = '0';
  if (i >= 0) {
    ++decimal.digits[static_cast<std::size_t>(i)];
  } else {
    decimal.digits.insert(decimal.digits.begin(), '1');
    ++decimal.exponent;
  }
}

std::string digitsat(const Decimal &decimal, int from, int to) { // positions of the digit string, may pad
  std::string out;
  for (int i = from; i < to; ++i)
    out += i >= 0 && static_cast<std::size_t>(i) < decimal.digits.size() ? decimal.digits[static_cast<std::size_t>(i)]
                                                                         : '0';
  return out;
}

} // namespace

GridCell readoutcell(int x, int y) {
  return {imageline(std::clamp(y, 0, kElevationRows - 1)), std::clamp(x, 0, kAzimuthColumns - 1)};
}

std::string coveragereadout(const SkyState &sky, int x, int y) {
  const GridCell cell = readoutcell(x, y);
  return std::to_string(sky.coveragearray[cellindex(cell.elevation, cell.azimuth)]);
}

std::string skylinereadout(const SkyState &sky, int x, int y) {
  const GridCell cell = readoutcell(x, y);
  const int index = cellindex(cell.elevation, cell.azimuth);
  if (sky.coveragearray[index] < 1) return {};
  return fixedtext(sky.skylinevalues[index]);
}

std::string fixedtext(double value, int precision, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
  Decimal decimal = decimaldigits(value);
  const bool negative = std::signbit(value);
  // The digits that survive: at most `precision`, and none beyond the
  // decimals asked for.
  rounddigits(decimal, std::min(precision, decimal.exponent + 1 + decimals));
  const bool zero = decimal.digits.find_first_not_of('0') == std::string::npos;
  std::string out;
  if (!zero && decimal.exponent + 1 > precision) {
    // Too many whole digits for the precision: d.dd E+ddd.
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%03d", decimal.exponent < 0 ? '-' : '+', std::abs(decimal.exponent));
    out = digitsat(decimal, 0, 1);
    out += '.';
    out += digitsat(decimal, 1, precision);
    out += exponent;
  } else {
    const int whole = decimal.exponent + 1; // digits before "."
    out = whole > 0 ? digitsat(decimal, 0, whole) : "0";
    if (decimals > 0) {
      out += '.';
      out += digitsat(decimal, whole, whole + decimals);
    }
  }
  if (negative && !zero) out.insert(out.begin(), '-');
  return out;
}

} // namespace zenitrax
