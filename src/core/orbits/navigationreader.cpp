#include "core/orbits/navigationreader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "core/station/gnsstime.h"

namespace zenitrax {
namespace {

constexpr double kSecondsPerWeek = 604800.0;
constexpr std::size_t kFieldWidth = 19;
constexpr std::size_t kLabelColumn = 60;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Columns from..from+width of a line, or what of them the line has.
std::string_view columns(std::string_view line, std::size_t from, std::size_t width) {
  if (from >= line.size()) return {};
  return line.substr(from, width);
}

bool parseint(std::string_view field, int &out) {
  field = trimmed(field);
  if (field.empty()) return false;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), out);
  return error == std::errc{} && end == field.data() + field.size();
}

// A Fortran-written number ("-1.488799804690D+03", " .1000E+01"); blank is 0,
// as writers leave the spare and unknown fields at a record's end empty.
bool parsevalue(std::string_view field, double &out) {
  field = trimmed(field);
  out = 0.0;
  if (field.empty()) return true;
  if (field.front() == '+') field.remove_prefix(1);
  std::array<char, 32> text{};
  if (field.empty() || field.size() > text.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i) text[i] = field[i] == 'D' || field[i] == 'd' ? 'E' : field[i];
  const char *last = text.data() + field.size();
  const auto [end, error] = std::from_chars(text.data(), last, out);
  return error == std::errc{} && end == last && std::isfinite(out);
}

std::string_view label(std::string_view line) { return trimmed(columns(line, kLabelColumn, 20)); }

bool isversionline(std::string_view line) { return label(line).starts_with("RINEX VERSION / TYPE"); }

bool navigationtype(char type) { return type == 'N' || type == 'G' || type == 'L' || type == 'H'; }

double readversion(std::string_view line) {
  double version = 0.0;
  if (!parsevalue(columns(line, 0, 9), version) || version < 1.0 || version >= 5.0) return 0.0;
  return version;
}

std::optional<GnssSystem> systemofletter(char letter) {
  for (const SystemRow &row : kSystems)
    if (row.letter == letter) return row.system;
  return std::nullopt;
}

// Seconds since 1980-01-06 of a calendar epoch, in the scale it is written in.
bool readepoch(int year, std::string_view month, std::string_view day, std::string_view hour, std::string_view minute,
               std::string_view second, double &out) {
  CalendarTime time;
  time.year = year;
  if (!parseint(month, time.month) || !parseint(day, time.day) || !parseint(hour, time.hour) ||
      !parseint(minute, time.minute) || trimmed(second).empty() || !parsevalue(second, time.second))
    return false;
  if (time.year < 1980 || time.year > 2200 || time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 ||
      time.hour < 0 || time.hour > 24 || time.minute < 0 || time.minute > 59 || time.second < 0.0 ||
      time.second >= 61.0)
    return false;
  out = secondssincegpsepoch(time);
  return true;
}

// The broadcast's seconds of the week made whole: the week is the one that
// puts them nearest the record's clock epoch, so that no week field (written
// modulo 1024 by some writers, in the system's own count by others) is needed.
double wholetime(double epoch, double secondsofweek) {
  const double weekstart = std::floor(epoch / kSecondsPerWeek) * kSecondsPerWeek;
  double time = weekstart + secondsofweek;
  if (time - epoch > kSecondsPerWeek / 2) time -= kSecondsPerWeek;
  if (time - epoch < -kSecondsPerWeek / 2) time += kSecondsPerWeek;
  return time;
}

std::uint16_t healthword(double value) {
  if (!(value >= 0.0 && value <= 65535.0)) return 0xFFFF;
  return static_cast<std::uint16_t>(value);
}

// Galileo's health word: per signal a data-validity bit and two health bits,
// E1-B in bits 0-2, E5a in bits 3-5, E5b in bits 6-8. An I/NAV ephemeris is
// healthy when E1-B and E5b are; an F/NAV one when E5a is.
constexpr std::uint16_t kGalileoInavBits = 0x1C7;
constexpr std::uint16_t kGalileoFnavBits = 0x038;
// The data-sources word of a version 3 Galileo record: bit 0 I/NAV E1-B,
// bit 1 F/NAV E5a-I, bit 2 I/NAV E5b-I.
constexpr int kSourceFnav = 2;
constexpr int kSourcesInav = 5;

// Values of the Keplerian records, in the order the lines give them.
enum KeplerValue : std::size_t {
  kIssue = 3,
  kCrs = 4,
  kDeltaN = 5,
  kM0 = 6,
  kCuc = 7,
  kEccentricity = 8,
  kCus = 9,
  kSqrtA = 10,
  kToe = 11,
  kCic = 12,
  kOmega0 = 13,
  kCis = 14,
  kI0 = 15,
  kCrc = 16,
  kOmega = 17,
  kOmegaDot = 18,
  kIdot = 19,
  kDataSources = 20,
  kHealth = 24,
};
constexpr std::size_t kKeplerLines = 7; // through the health line

enum GlonassValue : std::size_t {
  kX = 3,
  kVx = 4,
  kAx = 5,
  kGlonassHealth = 6,
  kY = 7,
  kVy = 8,
  kAy = 9,
  kChannel = 10,
  kZ = 11,
  kVz = 12,
  kAz = 13,
};
constexpr std::size_t kGlonassLines = 4;

bool sortedbefore(const KeplerEphemeris &a, const KeplerEphemeris &b) { return a.toe < b.toe; }

// Whether the values can be an orbit of a navigation satellite at all:
// bounds far outside any broadcast (harmonics of metres and microradians,
// rates of nanoradians a second) that keep every computation from them finite.
template <std::size_t N>
bool plausiblekepler(const std::array<double, N> &v) {
  const auto within = [](double value, double bound) { return std::abs(value) < bound; };
  return v[kSqrtA] > 1000.0 && v[kSqrtA] < 10000.0 && v[kEccentricity] >= 0.0 && v[kEccentricity] < 0.9 &&
         v[kToe] >= 0.0 && v[kToe] <= kSecondsPerWeek && within(v[kCrs], 1e5) && within(v[kCrc], 1e5) &&
         within(v[kCuc], 0.1) && within(v[kCus], 0.1) && within(v[kCic], 0.1) && within(v[kCis], 0.1) &&
         within(v[kM0], 100.0) && within(v[kOmega0], 100.0) && within(v[kOmega], 100.0) && within(v[kI0], 100.0) &&
         within(v[kDeltaN], 1e-5) && within(v[kOmegaDot], 1e-5) && within(v[kIdot], 1e-5);
}

} // namespace

bool looksnavigation(std::string_view firstbytes) {
  std::string_view first = firstbytes.substr(0, firstbytes.find('\n'));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  return isversionline(first) && readversion(first) > 0.0 && first.size() > 20 && navigationtype(first[20]);
}

void NavigationReader::line(std::string_view text) {
  switch (state_) {
  case State::beforeheader:
  case State::header: headerline(text); return;
  case State::notnavigation: return;
  case State::records: break;
  }
  if (trimmed(text).empty()) return;
  if (isversionline(text)) { // files joined end to end: the next one's header
    endrecord();
    state_ = State::beforeheader;
    filesystem_ = GnssSystem::gps;
    version2skip_ = false;
    headerline(text);
    return;
  }
  if (version_ >= 4.0) {
    if (text.front() == '>') {
      endrecord();
      startversion4(text);
    } else if (record_ == Record::skip) {
      return;
    } else if (version4kind_ && lines_ == 0) {
      startrecord(text);
    } else if (lines_ > 0 && text.front() == ' ') {
      valuesline(text, 4);
    } else if (lines_ > 0) {
      damaged_ = true; // a record's lines broken by one that belongs to none
    }
    return;
  }
  const bool version2 = version_ < 3.0;
  const bool start = version2 ? text.size() >= 2 && text[1] != ' ' : text.front() != ' ';
  if (start) {
    endrecord();
    startrecord(text);
  } else if (lines_ > 0) {
    valuesline(text, version2 ? 3 : 4);
  }
}

void NavigationReader::finish() { endrecord(); }

void NavigationReader::headerline(std::string_view text) {
  if (state_ == State::beforeheader) {
    if (!isversionline(text)) return;
    version_ = readversion(text);
    const char type = text.size() > 20 ? text[20] : ' ';
    if (version_ <= 0.0 || !navigationtype(type)) {
      state_ = State::notnavigation;
      return;
    }
    if (version_ < 3.0) {
      filesystem_ = type == 'G' ? GnssSystem::glonass : type == 'L' ? GnssSystem::galileo : GnssSystem::gps;
      version2skip_ = type == 'H';
    }
    state_ = State::header;
    return;
  }
  if (label(text).starts_with("END OF HEADER")) state_ = State::records;
}

// "> EPH G01 LNAV", "> STO E01 IFNV", "> ION G01 LNAV", "> EOP C01 CNVX"
void NavigationReader::startversion4(std::string_view text) {
  text.remove_prefix(1);
  std::array<std::string_view, 3> words{};
  for (std::string_view &word : words) {
    text = trimmed(text);
    word = text.substr(0, text.find(' '));
    text.remove_prefix(word.size());
  }
  record_ = Record::skip;
  if (words[0] != "EPH") {
    skipkind(words[0].empty() ? std::string_view("?") : words[0]);
    return;
  }
  const char letter = words[1].empty() ? ' ' : words[1].front();
  const std::string_view kind = words[2];
  const bool read = ((letter == 'G' || letter == 'J' || letter == 'I') && kind == "LNAV") ||
                    (letter == 'E' && (kind == "INAV" || kind == "FNAV")) ||
                    (letter == 'C' && (kind == "D1" || kind == "D2")) || (letter == 'R' && kind == "FDMA");
  if (!read) {
    std::string name = "EPH ";
    name.append(kind.empty() ? std::string_view("?") : kind);
    skipkind(name);
    return;
  }
  record_ = Record::none;
  version4kind_ = true;
  fnav_ = kind == "FNAV";
}

void NavigationReader::startrecord(std::string_view text) {
  values_.fill(0.0);
  damaged_ = false;
  lines_ = 1;
  number_ = 0;
  std::size_t firstvalue = 23;
  int year = 0;
  bool epochread = false;
  if (version_ < 3.0) {
    // " 1 21  1  1  2  0  0.0 7.874774746600D-04-5.911715561520D-12 0.000000000000D+00"
    system_ = filesystem_;
    record_ = version2skip_ ? Record::skip : system_ == GnssSystem::glonass ? Record::glonass : Record::kepler;
    firstvalue = 22;
    epochread = parseint(columns(text, 0, 2), number_) && parseint(columns(text, 2, 3), year);
    year += year < 80 ? 2000 : 1900;
    epochread = epochread && readepoch(year, columns(text, 5, 3), columns(text, 8, 3), columns(text, 11, 3),
                                       columns(text, 14, 3), columns(text, 17, 5), epoch_);
  } else {
    // "G01 2022 06 08 10 00 00-6.528543308377E-04 3.410605131648E-13 0.000000000000E+00"
    const std::optional<GnssSystem> system = systemofletter(text.front());
    system_ = system.value_or(GnssSystem::other);
    if (system_ == GnssSystem::sbas) {
      record_ = Record::skip;
      skipkind("EPH SBAS");
      return;
    }
    record_ = system_ == GnssSystem::glonass ? Record::glonass : Record::kepler;
    epochread = system.has_value() && parseint(columns(text, 1, 2), number_) && parseint(columns(text, 3, 5), year) &&
                readepoch(year, columns(text, 8, 3), columns(text, 11, 3), columns(text, 14, 3), columns(text, 17, 3),
                          columns(text, 20, 3), epoch_);
  }
  if (record_ == Record::skip) {
    skipkind("EPH SBAS");
    return;
  }
  if (!epochread || number_ < 1 || number_ > kMaxOrbitNumber) damaged_ = true;
  for (std::size_t i = 0; i < 3; ++i)
    if (!parsevalue(columns(text, firstvalue + i * kFieldWidth, kFieldWidth), values_[i])) damaged_ = true;
}

void NavigationReader::valuesline(std::string_view text, std::size_t first) {
  if (record_ == Record::skip || record_ == Record::none) return;
  const std::size_t index = 3 + (lines_ - 1) * 4;
  ++lines_;
  for (std::size_t i = 0; i < 4 && index + i < kMaxValues; ++i)
    if (!parsevalue(columns(text, first + i * kFieldWidth, kFieldWidth), values_[index + i])) damaged_ = true;
}

void NavigationReader::endrecord() {
  if (record_ == Record::kepler) addkepler();
  if (record_ == Record::glonass) addglonass();
  if (record_ == Record::none && version4kind_) ++navigation_.damaged; // a record header with no record
  record_ = Record::none;
  lines_ = 0;
  version4kind_ = false;
  fnav_ = false;
}

void NavigationReader::addkepler() {
  const std::array<double, kMaxValues> &v = values_;
  if (damaged_ || lines_ < kKeplerLines || system_ == GnssSystem::other || !plausiblekepler(v)) {
    ++navigation_.damaged;
    return;
  }
  KeplerEphemeris ephemeris;
  // BeiDou's epochs and times of week are BeiDou time; everything held is GPS time.
  const double togps = system_ == GnssSystem::beidou ? -kBeidouMinusGps : 0.0;
  ephemeris.toe = wholetime(epoch_, v[kToe]) + togps;
  ephemeris.toeweek = v[kToe];
  ephemeris.sqrta = v[kSqrtA];
  ephemeris.eccentricity = v[kEccentricity];
  ephemeris.meananomaly = v[kM0];
  ephemeris.meanmotiondelta = v[kDeltaN];
  ephemeris.perigee = v[kOmega];
  ephemeris.ascendingnode = v[kOmega0];
  ephemeris.nodedot = v[kOmegaDot];
  ephemeris.inclination = v[kI0];
  ephemeris.inclinationdot = v[kIdot];
  ephemeris.cuc = v[kCuc];
  ephemeris.cus = v[kCus];
  ephemeris.crc = v[kCrc];
  ephemeris.crs = v[kCrs];
  ephemeris.cic = v[kCic];
  ephemeris.cis = v[kCis];
  ephemeris.issue = std::abs(v[kIssue]) < 1e6 ? static_cast<int>(v[kIssue]) : -1;
  ephemeris.health = healthword(v[kHealth]);
  if (system_ == GnssSystem::galileo) {
    const int sources = std::abs(v[kDataSources]) < 65536.0 ? static_cast<int>(v[kDataSources]) : 0;
    ephemeris.fnav = version_ >= 4.0 ? fnav_ : (sources & kSourceFnav) != 0 && (sources & kSourcesInav) == 0;
    ephemeris.healthy = (ephemeris.health & (ephemeris.fnav ? kGalileoFnavBits : kGalileoInavBits)) == 0;
  } else {
    ephemeris.healthy = ephemeris.health == 0;
  }
  ++navigation_.records[static_cast<std::size_t>(system_)];
  std::vector<KeplerEphemeris> &held = navigation_.find(system_, number_)->kepler;
  const auto at = std::upper_bound(held.begin(), held.end(), ephemeris, sortedbefore);
  for (auto same = at; same != held.begin() && std::prev(same)->toe == ephemeris.toe; --same) {
    const KeplerEphemeris &other = *std::prev(same);
    if (other.issue == ephemeris.issue && other.fnav == ephemeris.fnav && other.health == ephemeris.health) {
      ++navigation_.duplicates;
      return;
    }
  }
  held.insert(at, ephemeris);
}

void NavigationReader::addglonass() {
  const std::array<double, kMaxValues> &v = values_;
  constexpr double kKilometre = 1000.0;
  GlonassEphemeris ephemeris;
  ephemeris.position = {v[kX] * kKilometre, v[kY] * kKilometre, v[kZ] * kKilometre};
  ephemeris.velocity = {v[kVx] * kKilometre, v[kVy] * kKilometre, v[kVz] * kKilometre};
  ephemeris.acceleration = {v[kAx] * kKilometre, v[kAy] * kKilometre, v[kAz] * kKilometre};
  const double radius = std::hypot(ephemeris.position[0], ephemeris.position[1], ephemeris.position[2]);
  const double speed = std::hypot(ephemeris.velocity[0], ephemeris.velocity[1], ephemeris.velocity[2]);
  const double pull = std::hypot(ephemeris.acceleration[0], ephemeris.acceleration[1], ephemeris.acceleration[2]);
  // A state vector off any GLONASS orbit (zeros of an empty record) places
  // nothing; the Moon and Sun pull by milli-metres a second squared.
  if (damaged_ || lines_ < kGlonassLines || !(radius > 2.0e7 && radius < 3.0e7) || !(speed < 1.0e4) || !(pull < 1.0)) {
    ++navigation_.damaged;
    return;
  }
  ephemeris.tb = gpsfromutc(epoch_); // GLONASS records are stamped in UTC
  ephemeris.healthy = v[kGlonassHealth] == 0.0;
  const double channel = v[kChannel];
  ephemeris.channel = channel >= -7.0 && channel <= 13.0 ? static_cast<int>(channel) : Navigation::kNoChannel;
  if (ephemeris.channel != Navigation::kNoChannel)
    navigation_.glonasschannel[static_cast<std::size_t>(number_)] = ephemeris.channel;
  ++navigation_.records[static_cast<std::size_t>(GnssSystem::glonass)];
  std::vector<GlonassEphemeris> &held = navigation_.find(GnssSystem::glonass, number_)->glonass;
  const auto at = std::upper_bound(held.begin(), held.end(), ephemeris,
                                   [](const GlonassEphemeris &a, const GlonassEphemeris &b) { return a.tb < b.tb; });
  if (at != held.begin() && std::prev(at)->tb == ephemeris.tb && std::prev(at)->position == ephemeris.position) {
    ++navigation_.duplicates;
    return;
  }
  held.insert(at, ephemeris);
}

void NavigationReader::skipkind(std::string_view kind) {
  for (Navigation::Skipped &skipped : navigation_.skipped)
    if (skipped.kind == kind) {
      ++skipped.count;
      return;
    }
  navigation_.skipped.push_back({std::string(kind), 1});
}

} // namespace zenitrax
