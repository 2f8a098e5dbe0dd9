#pragma once
// The fixed columns of RINEX text: fields cut out by column, labels of
// header lines, and numbers read by hand (the observation values of a day
// are counted in millions: no locale, no stream, no allocation).

#include <cstdint>
#include <string_view>

namespace zenitrax {

// The count columns from (0-based); shorter or empty past the line's end.
std::string_view columns(std::string_view text, std::size_t from, std::size_t count);
bool blankfield(std::string_view text); // only spaces, or empty
std::string_view trimmed(std::string_view text);
// The label of a header line: columns 61-80, trimmed.
std::string_view label(std::string_view text);

enum class FieldRead : std::uint8_t {
  blank,    // only spaces
  number,   // read whole
  overflow, // asterisks: the writer's number did not fit its field
  bad,      // anything else
};

// A fixed-point number ("  24600158.420", "-.5"): the double nearest its
// decimal value, as strtod gives it.
FieldRead readfixed(std::string_view field, double &out);
// A whole number with blanks around it (" 5", "-7 ").
FieldRead readwhole(std::string_view field, int &out);

} // namespace zenitrax
