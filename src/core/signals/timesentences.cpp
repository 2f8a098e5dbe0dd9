#include "core/signals/timesentences.h"

#include <array>
#include <cmath>
#include <cstring>

#include "core/signals/signalreading.h"
#include "core/signals/siteposition.h"
#include "core/signals/surveyclock.h"

namespace zenitrax {
namespace {

constexpr double kKnot = 1852.0 / 3600.0; // [m/s]

// The fields between "$" and "*", the address first, up to the last one a
// type reads.
struct Fields {
  static constexpr std::size_t kMost = 12;
  std::array<std::string_view, kMost> field;
  std::size_t count = 0;

  std::string_view operator[](std::size_t i) const { return i < count ? field[i] : std::string_view{}; }
};

// Fields are short: a plain loop beats a library search per field.
Fields splitfields(std::string_view body, std::size_t wanted) {
  Fields fields;
  std::size_t start = 0;
  for (std::size_t at = 0; at < body.size() && fields.count + 1 < wanted; ++at)
    if (body[at] == ',') {
      fields.field[fields.count++] = body.substr(start, at - start);
      start = at + 1;
    }
  // The last field wanted runs to its comma, or to the end.
  const std::size_t comma = body.find(',', start);
  fields.field[fields.count++] = body.substr(start, comma == std::string_view::npos ? comma : comma - start);
  return fields;
}

bool isletter(std::string_view field, char letter) { return field.size() == 1 && field[0] == letter; }

// The three characters of a sentence type as one number.
constexpr std::uint32_t typecode(char a, char b, char c) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 | static_cast<unsigned char>(c);
}

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// Whole digits of text[from, from + count).
std::optional<int> digits(std::string_view text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (!isdigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// A whole number of any length above 0 (GGA's quality): digits only, not
// all of them zeros. Read digit by digit, it cannot overflow.
bool abovezero(std::string_view text) {
  bool nonzero = false;
  for (const char c : text) {
    if (!isdigit(c)) return false;
    nonzero = nonzero || c != '0';
  }
  return nonzero;
}

// "ss.sss" or "mm.mmmm": digits, optionally a point and more digits. The
// digits are gathered as a whole number and scaled once: one rounding.
std::optional<double> decimal(std::string_view text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t whole = 0;
  std::size_t point = text.size(); // none
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
    if (digit <= 9) whole = whole * 10 + digit;
    else if (text[i] == '.' && point == text.size()) point = i;
    else return std::nullopt;
  }
  const bool haspoint = point < text.size();
  if (haspoint && text.size() == 1) return std::nullopt; // "." alone
  const std::size_t fraction = haspoint ? text.size() - 1 - point : 0;
  if (!haspoint && text.size() == 20) {
    // Twenty digits without a point (no time, angle or speed) overflow the
    // whole number: the first nineteen do not.
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 19; ++i) head = head * 10 + static_cast<unsigned>(text[i] - '0');
    return static_cast<double>(head) * 10.0 + (text[19] - '0');
  }
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                       1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  return static_cast<double>(whole) / kPowers[fraction];
}

// "hhmmss" or "hhmmss.ss".
std::optional<double> timeofday(std::string_view text) {
  const auto hours = digits(text, 0, 2);
  const auto minutes = digits(text, 2, 2);
  if (!hours || !minutes || *hours > 23 || *minutes > 59 || text.size() < 6) return std::nullopt;
  const auto seconds = decimal(text.substr(4));
  if (!seconds || *seconds >= 61.0) return std::nullopt;
  return *hours * 3600.0 + *minutes * 60.0 + *seconds;
}

// "ddmm.mmmm" (latitude, 2 degree digits) or "dddmm.mmmm" (3) with its
// hemisphere letter.
std::optional<double> angle(std::string_view text, std::size_t degreedigits, std::string_view hemisphere, char positive,
                            char negative) {
  const auto degrees = digits(text, 0, degreedigits);
  const auto minutes = text.size() > degreedigits + 2 ? decimal(text.substr(degreedigits)) : std::nullopt;
  if (!degrees || !minutes || *minutes >= 60.0 || hemisphere.size() != 1) return std::nullopt;
  if (hemisphere[0] != positive && hemisphere[0] != negative) return std::nullopt;
  const double value = *degrees + *minutes / 60.0;
  if (value > (degreedigits == 2 ? 90.0 : 180.0)) return std::nullopt;
  return hemisphere[0] == positive ? value : -value;
}

void position(TimeSentence &out, const Fields &fields, std::size_t at) {
  const auto latitude = angle(fields[at], 2, fields[at + 1], 'N', 'S');
  const auto longitude = angle(fields[at + 2], 3, fields[at + 3], 'E', 'W');
  if (latitude && longitude) {
    out.latitude = latitude;
    out.longitude = longitude;
  }
}

// The types read, in the order of TimeSentenceMemory::kept; kNoType for any
// other.
constexpr std::size_t kNoType = 4;
std::size_t typeslot(std::string_view sentence, std::size_t star) {
  if (sentence.size() < 6 || star == std::string_view::npos || star < 6) return kNoType;
  switch (typecode(sentence[3], sentence[4], sentence[5])) {
  case typecode('R', 'M', 'C'): return 0;
  case typecode('G', 'G', 'A'): return 1;
  case typecode('G', 'L', 'L'): return 2;
  case typecode('Z', 'D', 'A'): return 3;
  default: return kNoType;
  }
}

// The last field each type reads (RMC's date, GGA's quality, GLL's status,
// ZDA's year), and its time field.
constexpr std::array<std::size_t, 4> kFieldsWanted = {10, 7, 7, 5};
constexpr std::array<std::size_t, 4> kTimeField = {1, 1, 5, 1};

// $GPRMC,225446.00,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E,A*68
//   0       1      2    3    4    5     6   7     8     9      10  11 12
// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
//   0      1      2      3     4     5 6  quality in 6
// $GPGLL,4916.45,N,12311.12,W,225444,A,A*5C   time in 5, status in 6
// $GPZDA,201530.00,04,07,2002,00,00*60        day, month, year in 2..4
TimeSentence readfields(std::size_t slot, const Fields &fields) {
  TimeSentence out;
  out.secondofday = timeofday(fields[kTimeField[slot]]);
  if (slot == 0) {
    out.valid = isletter(fields[2], 'A');
    position(out, fields, 3);
    if (const auto knots = decimal(fields[7])) out.speed = *knots * kKnot;
    const auto day = digits(fields[9], 0, 2);
    const auto month = digits(fields[9], 2, 2);
    const auto year = digits(fields[9], 4, 2);
    if (day && month && year && fields[9].size() == 6)
      out.day = daynumber(*year < 80 ? 2000 + *year : 1900 + *year, *month, *day);
  } else if (slot == 1) {
    out.valid = abovezero(fields[6]);
    position(out, fields, 2);
  } else if (slot == 2) {
    out.valid = isletter(fields[6], 'A');
    position(out, fields, 1);
  } else {
    out.valid = true;
    const auto day = digits(fields[2], 0, 2);
    const auto month = digits(fields[3], 0, 2);
    const auto year = digits(fields[4], 0, 4);
    if (day && month && year && fields[2].size() == 2 && fields[3].size() == 2 && fields[4].size() == 4)
      out.day = daynumber(*year, *month, *day);
  }
  return out;
}

} // namespace

std::optional<TimeSentence> readtimesentence(std::string_view sentence, std::size_t star) {
  const std::size_t slot = typeslot(sentence, star);
  if (slot == kNoType) return std::nullopt;
  return readfields(slot, splitfields(sentence.substr(1, star - 1), kFieldsWanted[slot]));
}

std::optional<TimeSentence> readtimesentence(std::string_view sentence, std::size_t star, TimeSentenceMemory &memory) {
  const std::size_t slot = typeslot(sentence, star);
  if (slot == kNoType) return std::nullopt;
  // Every byte that decided a kept reading is the same but those of the
  // time field, and no comma moved into it: the fields are the same ones,
  // all but the time the same text.
  TimeSentenceMemory::Kinds &kinds = memory.kept[slot];
  for (const TimeSentenceMemory::Kept &kept : kinds.kept) {
    if (kept.length == 0 || (kept.toend ? star != kept.length : star < kept.length) ||
        std::memcmp(sentence.data(), kept.text.data(), kept.timefrom) != 0 ||
        std::memcmp(sentence.data() + kept.timeto, kept.text.data() + kept.timeto, kept.length - kept.timeto) != 0)
      continue;
    const std::string_view time = sentence.substr(kept.timefrom, kept.timeto - kept.timefrom);
    if (time.find(',') != std::string_view::npos) break;
    TimeSentence out = kept.read;
    out.secondofday = timeofday(time);
    return out;
  }
  const std::string_view body = sentence.substr(1, star - 1);
  const Fields fields = splitfields(body, kFieldsWanted[slot]);
  const TimeSentence out = readfields(slot, fields);
  const std::size_t timefield = kTimeField[slot];
  if (fields.count > timefield) {
    const std::string_view last = fields.field[fields.count - 1];
    const auto offset = [&](std::string_view field) {
      return static_cast<std::size_t>(field.data() - sentence.data());
    };
    const std::size_t end = offset(last) + last.size();
    const bool toend = end == star;
    const std::size_t length = toend ? star : end + 1; // with the comma after it
    TimeSentenceMemory::Kept &kept = kinds.kept[kinds.next];
    if (length <= kept.text.size()) {
      std::memcpy(kept.text.data(), sentence.data(), length);
      kept.length = length;
      kept.toend = toend;
      kept.timefrom = offset(fields.field[timefield]);
      kept.timeto = kept.timefrom + fields.field[timefield].size();
      kept.read = out;
      kinds.next = (kinds.next + 1) % kinds.kept.size();
    }
  }
  return out;
}

void taketimesentence(SignalSurvey &survey, const TimeSentence &sentence) {
  if (sentence.secondofday) notesentencetime(survey, *sentence.secondofday);
  if (!sentence.valid) return;
  if (sentence.secondofday) taketime(survey.clock, *sentence.secondofday, sentence.day);
  if (sentence.latitude && sentence.longitude) {
    takefix(survey.position, *sentence.latitude, *sentence.longitude);
    if (sentence.speed) takespeed(survey.position, *sentence.speed);
  }
}

} // namespace zenitrax
