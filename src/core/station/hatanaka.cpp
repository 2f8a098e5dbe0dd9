#include "core/station/hatanaka.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace zenitrax {
namespace {

constexpr std::size_t kLabel = 60; // header labels start in column 61
constexpr std::size_t kMaxTypes = 999;
constexpr std::size_t kNames = 128 * 100; // letter (7 bits) and two digits

// Where the RINEX epoch lines keep their fields (0-based columns).
struct EpochColumns {
  std::size_t flag;
  std::size_t satellites; // the list of names, three characters each
  std::size_t plainend;   // where the plain line ends before its clock offset
  std::size_t clock;      // the clock offset's first column
  int clockwidth;
  int clockdecimals;
};
// RINEX 2: " 21  1  1  0  0  0.0000000  0 20G07G23..." with the clock offset
// F12.9 in columns 69-80 of the first line. RINEX 3: "> 2021 01 01 00 00
// 0.0000000  0 18" with the clock F15.12 in columns 42-56; Compact RINEX
// puts the satellite list where the clock goes.
constexpr EpochColumns kRinex2{28, 32, 32, 68, 12, 9};
constexpr EpochColumns kRinex3{31, 41, 35, 41, 15, 12};

constexpr std::size_t kRinex2SatellitesPerLine = 12;
constexpr std::size_t kRinex2ValuesPerLine = 5;
constexpr std::size_t kField = 14;        // F14.3
constexpr std::size_t kValueColumns = 16; // with the loss of lock and strength flags

// Message text pieces joined by appending: g++ 12 takes literal + string
// concatenations for overlapping copies (-Wrestrict).
std::string words(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

std::string_view labelof(std::string_view text) {
  return text.size() > kLabel ? text.substr(kLabel) : std::string_view{};
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::size_t withouttrailingblanks(const char *text, std::size_t size) {
  while (size > 0 && text[size - 1] == ' ') --size;
  return size;
}

// A decimal integer of at most 18 digits with an optional minus: every such
// number fits 64 bits, longer ones are damage.
bool parseinteger(std::string_view text, std::int64_t &value) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 18) return false;
  std::int64_t sum = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - '0';
    if (digit > 9) return false;
    sum = sum * 10 + static_cast<std::int64_t>(digit);
  }
  value = negative ? -sum : sum;
  return true;
}

// Writes value / 10^decimals right-aligned into width columns as a Fortran
// F format does ("-0.250", "0.005"), digits straight into place from the
// right. False when it does not fit. width > decimals + 1.
bool writefixed(char *field, std::size_t width, std::int64_t value, int decimals) {
  char *p = field + width;
  const bool negative = value < 0;
  auto rest = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && p != field);
  if (rest != 0) return false;
  if (negative) {
    if (p == field) return false;
    *--p = '-';
  }
  while (p != field) *--p = ' ';
  return true;
}

// Compact RINEX writes a changed text (epoch line, flags) as its difference
// from the last one: a blank keeps the old character, "&" makes it a blank,
// anything else replaces it; past the old end every character is new.
void applytextdifference(std::string &text, std::string_view difference) {
  const std::size_t common = std::min(text.size(), difference.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char c = difference[i];
    if (c == ' ') continue;
    text[i] = c == '&' ? ' ' : c;
  }
  for (std::size_t i = common; i < difference.size(); ++i) text.push_back(difference[i] == '&' ? ' ' : difference[i]);
}

} // namespace

bool lookshatanaka(std::string_view firstbytes) {
  std::string_view first = firstbytes.substr(0, firstbytes.find('\n'));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  return labelof(first).starts_with("CRINEX VERS   / TYPE");
}

HatanakaDecoder::HatanakaDecoder() : slot_(kNames, -1) {
  epoch_.reserve(512);
  scratch_.reserve(512);
  out_.reserve(3 + kValueColumns * 64);
}

void HatanakaDecoder::fail(std::string why) {
  if (!result_.ok) return;
  result_ = Result::failure(words({"line ", std::to_string(lineno_), ": ", why}));
}

void HatanakaDecoder::cutline() {
  if (failed()) return;
  ++lineno_;
  fail("the file ends inside this line: it is cut short");
}

void HatanakaDecoder::finish() {
  if (failed()) return;
  switch (stage_) {
  case Stage::versionline: result_ = Result::failure("the file is empty: no Compact RINEX header"); break;
  case Stage::programline:
  case Stage::header: fail("the file ends inside its header (no END OF HEADER): it is cut short"); break;
  case Stage::clockline:
    fail("the file ends after an epoch line, before its clock offset line: it is cut short");
    break;
  case Stage::satellites:
    fail(words({"the file ends inside an epoch (", std::to_string(satnext_), " of ", std::to_string(satcount_),
                " satellites): it is cut short"}));
    break;
  case Stage::eventlines:
    fail(words({"the file ends inside a special event record (", std::to_string(eventleft_),
                " of its header lines missing): it is cut short"}));
    break;
  case Stage::epochline: break;
  }
}

void HatanakaDecoder::line(std::string_view crxline, LineSink &out) {
  if (failed()) return;
  ++lineno_;
  switch (stage_) {
  case Stage::satellites: satelliteline(crxline, out); return;
  case Stage::epochline: epochline(crxline, out); return;
  case Stage::clockline: clockline(crxline, out); return;
  case Stage::eventlines: eventline(crxline, out); return;
  case Stage::versionline:
  case Stage::programline:
  case Stage::header: headerline(crxline, out); return;
  }
}

void HatanakaDecoder::headerline(std::string_view text, LineSink &out) {
  const std::string_view label = labelof(text);
  if (stage_ == Stage::versionline) {
    if (!label.starts_with("CRINEX VERS   / TYPE"))
      return fail("no Compact RINEX file: the first line is no CRINEX VERS / TYPE");
    const std::string_view version = trimmed(text.substr(0, 20));
    if (version == "1.0") {
      crxversion_ = 1;
    } else if (version == "3.0") {
      crxversion_ = 3;
    } else {
      return fail(words({"Compact RINEX version \"", version, "\" is not known (1.0 and 3.0 are)"}));
    }
    stage_ = Stage::programline;
    return;
  }
  if (stage_ == Stage::programline) {
    if (!label.starts_with("CRINEX PROG / DATE")) return fail("the second line is no CRINEX PROG / DATE");
    stage_ = Stage::header;
    return;
  }
  if (label.starts_with("RINEX VERSION / TYPE")) {
    const std::string_view version = trimmed(text.substr(0, 9));
    if (version.empty() || version.front() < '2' || version.front() > '4')
      return fail(words({"RINEX version \"", version, "\" is not one Compact RINEX carries (2, 3 or 4)"}));
    rinexversion_ = version.front() - '0';
  } else if (label.starts_with("END OF HEADER")) {
    if (rinexversion_ == 0) return fail("the header ends without its RINEX VERSION / TYPE");
    stage_ = Stage::epochline;
  } else {
    typesline(text);
    if (failed()) return;
  }
  out.line(text);
}

// "     7    L1    L2    C1    P2    P1    S1    S2            # / TYPES OF OBSERV"
// "G    8 C1C L1C D1C S1C C2W L2W D2W S2W                      SYS / # / OBS TYPES"
// Only the counts matter here; continuation lines carry none.
void HatanakaDecoder::typesline(std::string_view text) {
  const std::string_view label = labelof(text);
  const bool rinex2 = label.starts_with("# / TYPES OF OBSERV");
  if (!rinex2 && !label.starts_with("SYS / # / OBS TYPES")) return;
  const std::string_view count = trimmed(rinex2 ? text.substr(0, 6) : text.substr(3, 3));
  if (count.empty()) return; // a continuation line
  std::int64_t types = 0;
  if (!parseinteger(count, types) || types < 0 || static_cast<std::size_t>(types) > kMaxTypes)
    return fail(words({"the number of observation types \"", count, "\" is no count"}));
  if (rinex2) {
    rinex2types_ = static_cast<std::uint16_t>(types);
    typecount_.fill(rinex2types_);
  } else {
    const auto system = static_cast<unsigned char>(text[0]);
    if (system >= typecount_.size() || system == ' ') return fail("observation types of no system");
    typecount_[system] = static_cast<std::uint16_t>(types);
  }
}

void HatanakaDecoder::epochline(std::string_view text, LineSink &out) {
  const char start = crxversion_ == 1 ? '&' : '>';
  if (!text.empty() && text.front() == start) {
    scratch_.assign(text);
    if (crxversion_ == 1) scratch_[0] = ' ';
  } else {
    if (epoch_.empty()) return fail("an epoch line written as a difference, with no epoch before it to differ from");
    scratch_.assign(epoch_);
    applytextdifference(scratch_, text);
  }
  const EpochColumns &columns = rinexversion_ == 2 ? kRinex2 : kRinex3;
  if (scratch_.size() < columns.flag + 4) return fail("the epoch line is too short for its flag and count");
  const char flag = scratch_[columns.flag];
  std::int64_t count = 0;
  const std::string_view countfield = trimmed(std::string_view(scratch_).substr(columns.flag + 1, 3));
  if ((flag != ' ' && (flag < '0' || flag > '6')) || (!countfield.empty() && !parseinteger(countfield, count)) ||
      count < 0)
    return fail("the epoch line's flag or satellite count is damaged");
  if (flag >= '2' && flag <= '5') {
    // A special event: its header lines follow as they are, and the next
    // observation epoch differs from the last observation epoch, not from it.
    out.line(std::string_view(scratch_.data(), withouttrailingblanks(scratch_.data(), scratch_.size())));
    ++epochs_;
    eventleft_ = static_cast<std::size_t>(count);
    stage_ = eventleft_ > 0 ? Stage::eventlines : Stage::epochline;
    return;
  }
  if (scratch_.size() < columns.satellites + 3 * static_cast<std::size_t>(count))
    return fail("the epoch line names fewer satellites than it counts");
  epoch_.assign(scratch_);
  satcount_ = static_cast<std::size_t>(count);
  stage_ = Stage::clockline;
}

bool HatanakaDecoder::parsearcfield(std::string_view field, Arc &arc) {
  if (field.size() >= 2 && field[1] == '&') {
    const unsigned order = static_cast<unsigned char>(field[0]) - '0';
    std::int64_t value = 0;
    if (order > 9 || !parseinteger(field.substr(2), value)) {
      fail(words({"\"", field, "\" is no start of a difference arc"}));
      return false;
    }
    arc.limit = static_cast<std::int8_t>(order);
    arc.order = 0;
    arc.u[0] = value;
    return true;
  }
  std::int64_t difference = 0;
  if (!parseinteger(field, difference)) {
    fail(words({"\"", field, "\" is no number"}));
    return false;
  }
  if (arc.order < 0) {
    fail(words({"a difference (\"", field, "\") for a value that has none to differ from"}));
    return false;
  }
  if (arc.order < arc.limit) ++arc.order;
  arc.u[arc.order] = difference;
  for (int k = arc.order - 1; k >= 0; --k) {
    if (__builtin_add_overflow(arc.u[k], arc.u[k + 1], &arc.u[k])) {
      fail("the differences add up past any number a field can hold");
      return false;
    }
  }
  return true;
}

void HatanakaDecoder::clockline(std::string_view text, LineSink &out) {
  clockgiven_ = !text.empty();
  if (clockgiven_) {
    if (!parsearcfield(text, clock_)) return;
  } else {
    clock_.order = -1;
  }
  ++dataepochs_;
  ++epochs_;
  writeepoch(out);
  if (failed()) return;
  satnext_ = 0;
  stage_ = satcount_ > 0 ? Stage::satellites : Stage::epochline;
}

void HatanakaDecoder::writeepoch(LineSink &out) {
  const EpochColumns &columns = rinexversion_ == 2 ? kRinex2 : kRinex3;
  const std::string_view epoch(epoch_);
  out_.assign(epoch.substr(0, columns.plainend));
  if (rinexversion_ == 2)
    out_.append(epoch.substr(columns.satellites, 3 * std::min(satcount_, kRinex2SatellitesPerLine)));
  if (clockgiven_) {
    out_.resize(columns.clock + static_cast<std::size_t>(columns.clockwidth), ' ');
    if (!writefixed(out_.data() + columns.clock, static_cast<std::size_t>(columns.clockwidth), clock_.u[0],
                    columns.clockdecimals))
      return fail("the receiver clock offset does not fit its field");
  }
  out.line(std::string_view(out_.data(), withouttrailingblanks(out_.data(), out_.size())));
  if (rinexversion_ != 2) return;
  for (std::size_t first = kRinex2SatellitesPerLine; first < satcount_; first += kRinex2SatellitesPerLine) {
    out_.assign(columns.satellites, ' ');
    out_.append(
        epoch.substr(columns.satellites + 3 * first, 3 * std::min(satcount_ - first, kRinex2SatellitesPerLine)));
    out.line(std::string_view(out_.data(), withouttrailingblanks(out_.data(), out_.size())));
  }
}

HatanakaDecoder::Satellite *HatanakaDecoder::satellitefor(std::string_view name) {
  const auto letter = static_cast<unsigned char>(name[0]);
  const auto digit = [](char c) { return c == ' ' ? 0u : static_cast<unsigned>(static_cast<unsigned char>(c) - '0'); };
  const unsigned tens = digit(name[1]);
  const unsigned ones = digit(name[2]);
  if (letter >= 128 || tens > 9 || ones > 9) {
    fail(words({"the epoch line's \"", name, "\" is no satellite"}));
    return nullptr;
  }
  std::int32_t &slot = slot_[letter * 100 + tens * 10 + ones];
  if (slot < 0) {
    slot = static_cast<std::int32_t>(satellites_.size());
    satellites_.emplace_back();
  }
  return &satellites_[static_cast<std::size_t>(slot)];
}

void HatanakaDecoder::satelliteline(std::string_view text, LineSink &out) {
  const EpochColumns &columns = rinexversion_ == 2 ? kRinex2 : kRinex3;
  const std::string_view name = std::string_view(epoch_).substr(columns.satellites + 3 * satnext_, 3);
  Satellite *satellite = satellitefor(name);
  if (satellite == nullptr) return;
  const std::size_t types = typecount_[static_cast<unsigned char>(name[0])];
  if (types == 0)
    return fail(words({"satellite \"", name, "\": the header gives no observation types for its system"}));
  if (satellite->arcs.size() != types) satellite->arcs.resize(types);
  // A satellite missing from the epoch before starts afresh: every value an
  // arc of its own, the flags differ from nothing.
  if (satellite->seen + 1 != dataepochs_) {
    for (Arc &arc : satellite->arcs) arc.order = -1;
    satellite->flags.clear();
  }
  satellite->seen = dataepochs_;

  // "3&23304001080 3&122463355107 -6781  -500 &&07&&&&&&06&&&&": one field per
  // type, blank when the value is; what follows the last is the flags' difference.
  std::size_t at = 0;
  for (std::size_t i = 0; i < types; ++i) {
    Arc &arc = satellite->arcs[i];
    if (at > text.size()) {
      arc.order = -1;
      continue;
    }
    // Fields are a dozen characters: a plain loop beats a search call.
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ') ++end;
    if (end == at) {
      arc.order = -1;
    } else if (!parsearcfield(text.substr(at, end - at), arc)) {
      return;
    }
    at = end + 1;
  }
  if (at < text.size()) {
    const std::string_view difference = text.substr(at);
    if (difference.size() > 2 * types) return fail("more flags than the satellite has observation types");
    applytextdifference(satellite->flags, difference);
  }

  const std::string &flags = satellite->flags;
  const auto flag = [&flags](std::size_t i) { return i < flags.size() ? flags[i] : ' '; };
  const bool rinex2 = rinexversion_ == 2;
  const std::size_t lead = rinex2 ? 0 : 3;
  out_.resize(lead + kValueColumns * types);
  char *line = out_.data();
  if (!rinex2) std::memcpy(line, name.data(), 3);
  for (std::size_t i = 0; i < types; ++i) {
    char *field = line + lead + kValueColumns * i;
    const Arc &arc = satellite->arcs[i];
    if (arc.order < 0) {
      // A blank value keeps its flags for the next one to differ from, but
      // shows none.
      std::memset(field, ' ', kValueColumns);
      continue;
    }
    if (!writefixed(field, kField, arc.u[0], 3))
      return fail(words({"satellite \"", name, "\": a value does not fit its field"}));
    field[kField] = flag(2 * i);
    field[kField + 1] = flag(2 * i + 1);
  }
  if (rinex2) {
    // Five values to a line of 80 columns, each line cut after its last character.
    for (std::size_t first = 0; first < types; first += kRinex2ValuesPerLine) {
      const char *start = line + kValueColumns * first;
      const std::size_t width = kValueColumns * std::min(kRinex2ValuesPerLine, types - first);
      out.line(std::string_view(start, withouttrailingblanks(start, width)));
    }
  } else {
    out.line(std::string_view(line, withouttrailingblanks(line, out_.size())));
  }
  if (++satnext_ == satcount_) stage_ = Stage::epochline;
}

void HatanakaDecoder::eventline(std::string_view text, LineSink &out) {
  typesline(text);
  if (failed()) return;
  out.line(text);
  if (--eventleft_ == 0) stage_ = Stage::epochline;
}

void HatanakaStream::take(std::string_view bytes, LineSink &out) {
  if (bytes.empty()) return;
  Feed feed;
  feed.decoder = &decoder_;
  feed.out = &out;
  splitter_.take(bytes, feed);
  last_ = bytes.back();
}

void HatanakaStream::finish() {
  if (last_ != '\n') {
    // Never decoded: a number cut in the middle would look like a sound one.
    decoder_.cutline();
    return;
  }
  decoder_.finish();
}

} // namespace zenitrax
