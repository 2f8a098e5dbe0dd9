/*
 * Reads plain RINEX 2, 3 or 4 observations line by line and hands headers, epochs and events to
 * the sink. stage_ decides how the next line is taken: after the header, an epoch record sends the
 * lines behind it to the satellite list, the observations or the event records until
 * satellitesread_ reaches satellitesdue_. The header's type lists become layouts_, which fix how
 * many values a satellite gets in epoch_.values, so a changed list needs new layouts before the
 * next epoch. The first failure stops the reading, and finish() must follow the last line to tell
 * a cut file.
 */
#include "core/station/observationreader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/station/gnsstime.h"
#include "core/station/rinex2codes.h"
#include "core/station/rinexfields.h"

namespace zenitrax {
namespace {

// RINEX writes observations in 16 columns: F14.3, then the loss of lock and
// the signal strength digits.
constexpr std::size_t kFieldWidth = 16;
// The two flag digits follow at offsets 14 and 15 of the field.
constexpr std::size_t kValueWidth = 14;
constexpr std::size_t kRinex2FieldsPerLine = 5;
constexpr std::size_t kRinex2SatellitesPerLine = 12;
constexpr std::size_t kRinex3CodesPerLine = 13;
constexpr std::size_t kRinex2TypesPerLine = 9;
constexpr int kSbasPrnOffset = 100;

bool known(char letter) {
  return std::any_of(kSystems.begin(), kSystems.end(), [letter](const SystemRow &row) { return row.letter == letter; });
}

GnssSystem systemofletter(char letter) {
  for (const SystemRow &row : kSystems)
    if (row.letter == letter) return row.system;
  return GnssSystem::other;
}

char letterof(GnssSystem system) {
  const SystemRow *row = systemrow(system);
  return row == nullptr ? '?' : row->letter;
}

// The mask keeps the index within 0 to 127 for whatever byte the file holds, also where char is
// signed.
std::size_t slot(char letter) { return static_cast<unsigned char>(letter) & 0x7F; }

// Undoes the offset addsatellite() puts on SBAS numbers, so messages show the name as the file
// writes it: SBAS 120 gives S20, GPS 5 gives G05.
std::string satellitename(const SatelliteObservations &satellite) {
  const int number = satellite.system == GnssSystem::sbas ? satellite.number - kSbasPrnOffset : satellite.number;
  std::string name(1, letterof(satellite.system));
  if (number < 10) name += '0';
  name += std::to_string(number);
  return name;
}

// Cuts the text at 40 characters, so that a long damaged line does not swamp the message.
std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  out.append(text.substr(0, kShown));
  if (text.size() > kShown) out += "...";
  out += '"';
  return out;
}

bool validcode(std::string_view code) {
  if (code.size() != 3) return false;
  const bool type =
      code[0] == 'C' || code[0] == 'L' || code[0] == 'D' || code[0] == 'S' || code[0] == 'I' || code[0] == 'X';
  return type && code[1] >= '0' && code[1] <= '9' && code[2] >= 'A' && code[2] <= 'Z';
}

} // namespace

ObservationReader::ObservationReader(StationSink &sink) : sink_(sink) {}

// Only the first reason is kept. Stage::done makes line() ignore what follows and finish() return
// quietly. An empty file fails before any line is counted, so its message carries no line number.
void ObservationReader::fail(std::string why) {
  if (failed()) return;
  error_ = lines_ == 0 ? std::move(why) : "line " + std::to_string(lines_) + ": " + std::move(why);
  stage_ = Stage::done;
}

void ObservationReader::line(std::string_view text) {
  if (stage_ == Stage::done) return;
  // Counted before the line is read, so that fail() names the current line, starting from 1.
  ++lines_;
  switch (stage_) {
  case Stage::version: versionline(text); break;
  case Stage::header: headerline(text, false); break;
  // Blank lines are skipped only between epochs. Inside one they count: a RINEX 2 satellite with
  // no values still takes up its lines.
  case Stage::epoch:
    if (!blankfield(text)) epochline(text);
    break;
  // Zero marks a continuation line; epochline() passes 32 for the list that begins on the epoch
  // record itself.
  case Stage::satellitelist: rinex2satellites(text, 0); break;
  case Stage::observations:
    if (major_ == 2) {
      rinex2observations(text);
    } else {
      rinex3observations(text);
    }
    break;
  case Stage::eventrecords: eventrecord(text); break;
  case Stage::done: break;
  }
}

// Only a file that ends between epochs is whole. In the other stages epoch_ is partly filled and
// is not handed on, while the epochs before it have already gone to the sink.
void ObservationReader::finish() {
  switch (stage_) {
  case Stage::version: fail("the file is not a RINEX observation file: it is empty"); return;
  case Stage::header: fail("the file ends inside its header (no END OF HEADER)"); return;
  case Stage::satellitelist:
  case Stage::observations:
  case Stage::eventrecords:
    fail("the file ends inside an epoch (" + std::to_string(satellitesread_) + " of its " +
         std::to_string(satellitesdue_) + " records read); that epoch is left out");
    return;
  case Stage::epoch:
    // A file with a header and no epochs still hands on its header.
    if (!headerhanded_) {
      sink_.stationheader(header_);
      headerhanded_ = true;
    }
    stage_ = Stage::done;
    return;
  case Stage::done: return;
  }
}

void ObservationReader::versionline(std::string_view text) {
  if (label(text) != "RINEX VERSION / TYPE") {
    fail("not a RINEX observation file: its first line is no RINEX VERSION / TYPE");
    return;
  }
  double version = 0.0;
  if (readfixed(columns(text, 0, 9), version) != FieldRead::number) {
    fail("the RINEX version " + quoted(trimmed(columns(text, 0, 9))) + " is not a number");
    return;
  }
  // The cast drops the minor version, so 3.04 becomes 3 and 2.11 becomes 2; the rest of the reader
  // chooses its layout by this number alone.
  major_ = static_cast<int>(version);
  if (major_ < 2 || major_ > 4) {
    fail("RINEX version " + std::string(trimmed(columns(text, 0, 9))) + " is not read (2, 3 and 4 are)");
    return;
  }
  const char type = columns(text, 20, 1).empty() ? ' ' : text[20];
  if (type != 'O' && type != 'o') {
    fail("not an observation file: its RINEX file type is " + quoted(columns(text, 20, 1)));
    return;
  }
  const char system = columns(text, 40, 1).empty() ? ' ' : text[40];
  // A blank system means GPS. 'M' (mixed) is no system of its own and so is let past the check by
  // name.
  filesystem_ = system == ' ' ? 'G' : system;
  if (filesystem_ != 'M' && !known(filesystem_)) {
    fail("the satellite system " + quoted(columns(text, 40, 1)) + " of the file is not one Zenitrax reads");
    return;
  }
  header_.version = version;
  stage_ = Stage::header;
}

// Serves both the file header and the header lines inside an event. With event set, TIME OF FIRST
// OBS and END OF HEADER have no effect, so an event cannot change the time scale or restart the
// epochs. Labels not named here are passed over.
void ObservationReader::headerline(std::string_view text, bool event) {
  const std::string_view name = label(text);
  const bool rinex2list = name == "# / TYPES OF OBSERV" && major_ == 2;
  const bool rinex3list = name == "SYS / # / OBS TYPES" && major_ >= 3;
  // A type list longer than one line must be continued at once. With 12 types announced and 9
  // read, any line with another label fails here, rather than leaving a short list that would
  // misplace every value.
  if (rinex2count_ > rinex2pending_.size() && !rinex2list) {
    rinex2incomplete();
    return;
  }
  if (rinex3left_ > 0 && !rinex3list) {
    rinex3incomplete();
    return;
  }
  if (rinex2list) {
    rinex2types(text, event);
  } else if (rinex3list) {
    rinex3types(text, event);
  } else if (name == "MARKER NAME") {
    header_.marker = trimmed(columns(text, 0, 60));
    headerchanged_ = true;
  } else if (name == "REC # / TYPE / VERS") {
    header_.receivernumber = trimmed(columns(text, 0, 20));
    header_.receivertype = trimmed(columns(text, 20, 20));
    header_.receiverversion = trimmed(columns(text, 40, 20));
    headerchanged_ = true;
  } else if (name == "ANT # / TYPE") {
    header_.antennanumber = trimmed(columns(text, 0, 20));
    header_.antennatype = trimmed(columns(text, 20, 20));
    headerchanged_ = true;
  } else if (name == "APPROX POSITION XYZ") {
    std::array<double, 3> xyz{};
    bool read = true;
    for (std::size_t i = 0; i < 3; ++i)
      read = read && readfixed(columns(text, 14 * i, 14), xyz[i]) == FieldRead::number;
    // Three zeros, or a coordinate that cannot be read, mean no position, and a position from an
    // earlier header line is dropped as well.
    if (read && (xyz[0] != 0.0 || xyz[1] != 0.0 || xyz[2] != 0.0)) {
      header_.position = xyz;
    } else {
      header_.position.reset();
    }
    headerchanged_ = true;
  } else if (name == "INTERVAL") {
    double interval = 0.0;
    header_.interval =
        readfixed(columns(text, 0, 10), interval) == FieldRead::number && interval > 0.0 ? interval : 0.0;
    headerchanged_ = true;
  } else if (name == "SIGNAL STRENGTH UNIT") {
    header_.strengthunit = trimmed(columns(text, 0, 20));
    headerchanged_ = true;
  } else if (name == "GLONASS SLOT / FRQ #") {
    glonassslots(text);
  } else if (name == "COMMENT") {
    std::string comment(columns(text, 0, 60));
    // Lowercased first, so that the search finds the note in any mix of capitals.
    std::transform(comment.begin(), comment.end(), comment.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (comment.find("snr flag") != std::string::npos || comment.find("snr is mapped") != std::string::npos) {
      header_.strengthnote = true;
      headerchanged_ = true;
    }
  } else if (name == "TIME OF FIRST OBS" && !event) {
    const std::string_view scale = trimmed(columns(text, 48, 3));
    // Returning before timesystemgiven_ is set is what lets endofheader() choose the scale.
    if (scale.empty()) return; // the file's own system decides at END OF HEADER
    static constexpr std::array<std::pair<std::string_view, char>, 7> kScales{{
        {"GPS", 'G'},
        {"GLO", 'R'},
        {"GAL", 'E'},
        {"BDT", 'C'},
        {"BDS", 'C'},
        {"QZS", 'J'},
        {"IRN", 'I'},
    }};
    const auto *found =
        std::find_if(kScales.begin(), kScales.end(), [scale](const auto &s) { return s.first == scale; });
    if (found == kScales.end()) {
      fail("the time system " + quoted(scale) + " of TIME OF FIRST OBS is not one Zenitrax reads");
      return;
    }
    header_.timesystem = found->second;
    timesystemgiven_ = true;
  } else if (name == "END OF HEADER" && !event) {
    endofheader();
  }
}

// A number in the first six columns opens a list; blanks there continue the open one. For 12 types
// the first line fills nine and returns early, and the second, with a blank count, adds three and
// completes the list.
void ObservationReader::rinex2types(std::string_view text, bool event) {
  int count = 0;
  const FieldRead countfield = readwhole(columns(text, 0, 6), count);
  if (countfield == FieldRead::bad || (countfield == FieldRead::number && count < 1)) {
    fail("the number of observation types " + quoted(trimmed(columns(text, 0, 6))) + " is not a count");
    return;
  }
  if (countfield == FieldRead::number) {
    if (rinex2count_ > rinex2pending_.size()) {
      rinex2incomplete();
      return;
    }
    // In the file header a second list is an error; in an event it replaces the first.
    if (!rinex2pending_.empty() && !event) {
      fail("the observation types are given twice");
      return;
    }
    rinex2pending_.clear();
    rinex2count_ = static_cast<std::size_t>(count);
  } else if (rinex2count_ == rinex2pending_.size()) {
    fail("a continuation of observation types follows no count");
    return;
  }
  for (std::size_t k = 0; k < kRinex2TypesPerLine; ++k) {
    const std::string_view type = trimmed(columns(text, 6 + 6 * k, 6));
    if (type.empty()) continue;
    if (!validrinex2type(type)) {
      fail("the observation type " + quoted(type) + " is not a RINEX 2 type");
      return;
    }
    if (rinex2pending_.size() == rinex2count_) {
      fail("more observation types are listed than the " + std::to_string(rinex2count_) + " announced");
      return;
    }
    const std::array<char, 2> pair{type[0], type[1]};
    if (std::find(rinex2pending_.begin(), rinex2pending_.end(), pair) != rinex2pending_.end()) {
      fail("the observation type " + std::string(type) + " is listed twice");
      return;
    }
    rinex2pending_.push_back(pair);
  }
  if (rinex2pending_.size() < rinex2count_) return;
  // The list is complete: every system of the file reads it.
  header_.types.clear();
  // A mixed RINEX 2 file has one list for all its systems and does not say which of them appear,
  // so each of these six gets its own translation of it.
  const std::string_view mixed = "GRESJC";
  const std::string_view systems = filesystem_ == 'M' ? mixed : std::string_view(&filesystem_, 1);
  for (const char letter : systems) {
    SystemObservationTypes types;
    types.system = systemofletter(letter);
    // The whole list goes along with each type because a translation can depend on its neighbours:
    // L1 becomes L1C or L1W by its pairing.
    for (const auto &type : rinex2pending_) types.codes.push_back(rinex3code(type, letter, rinex2pending_));
    header_.types.push_back(std::move(types));
  }
  // Satellites are still sized by the old layouts until buildlayouts() runs, at END OF HEADER or
  // at the end of the event.
  typeschanged_ = true;
  headerchanged_ = true;
}

// A letter in the first column opens the list of that system; a blank there continues the one
// rinex3system_ points to. rinex3left_ counts down the codes still due and is zero when no list is
// open.
void ObservationReader::rinex3types(std::string_view text, bool event) {
  const char letter = text.empty() ? ' ' : text[0];
  if (letter != ' ') {
    if (rinex3left_ > 0) {
      rinex3incomplete();
      return;
    }
    if (!known(letter)) {
      fail("observation types for the unknown satellite system " + quoted(columns(text, 0, 1)));
      return;
    }
    int count = 0;
    if (readwhole(columns(text, 1, 5), count) != FieldRead::number || count < 1) {
      fail("the number of observation types of " + std::string(1, letter) + " " + quoted(trimmed(columns(text, 1, 5))) +
           " is not a count");
      return;
    }
    const GnssSystem system = systemofletter(letter);
    auto found = std::find_if(header_.types.begin(), header_.types.end(),
                              [system](const SystemObservationTypes &t) { return t.system == system; });
    if (found != header_.types.end() && !event) {
      fail("the observation types of " + std::string(1, letter) + " are given twice");
      return;
    }
    // In an event a known system keeps its place in types and only its codes are replaced; a new
    // one is appended. The iterator is taken afresh because push_back may move the vector.
    if (found == header_.types.end()) {
      header_.types.push_back(SystemObservationTypes{system, {}});
      found = header_.types.end() - 1;
    }
    found->codes.clear();
    // Kept as an index, since an iterator would not outlive a later push_back.
    rinex3system_ = static_cast<std::int16_t>(found - header_.types.begin());
    rinex3left_ = static_cast<std::size_t>(count);
    typeschanged_ = true;
    headerchanged_ = true;
  } else if (rinex3left_ == 0) {
    fail("a continuation of observation types follows no system");
    return;
  }
  SystemObservationTypes &types = header_.types[static_cast<std::size_t>(rinex3system_)];
  for (std::size_t k = 0; k < kRinex3CodesPerLine; ++k) {
    const std::string_view code = trimmed(columns(text, 6 + 4 * k, 4));
    if (code.empty()) continue;
    if (!validcode(code)) {
      fail("the observation code " + quoted(code) + " is not a RINEX 3 code");
      return;
    }
    if (rinex3left_ == 0) {
      fail("more observation codes of " + std::string(1, letterof(types.system)) + " are listed than announced");
      return;
    }
    const ObservationCode parsed{{code[0], code[1], code[2]}};
    if (std::find(types.codes.begin(), types.codes.end(), parsed) != types.codes.end()) {
      fail("the observation code " + std::string(code) + " of " + std::string(1, letterof(types.system)) +
           " is listed twice");
      return;
    }
    types.codes.push_back(parsed);
    --rinex3left_;
  }
}

// Entries are seven columns wide from column 4, up to eight a line. "R01  1" gives slot 1 channel
// 1. Six characters are enough, as the seventh only separates entries. An entry that is unreadable
// or out of range is passed over and its slot keeps the channel it had.
void ObservationReader::glonassslots(std::string_view text) {
  for (std::size_t k = 0; k < 8; ++k) {
    const std::string_view entry = columns(text, 4 + 7 * k, 7);
    if (entry.size() < 6 || entry[0] != 'R') continue;
    int number = 0;
    int channel = 0;
    if (readwhole(entry.substr(1, 2), number) != FieldRead::number ||
        readwhole(entry.substr(3, 3), channel) != FieldRead::number)
      continue;
    // Index 0 of the table stands for no slot, so slots run from 1 to 24, one below the array's
    // size.
    if (number < 1 || number >= static_cast<int>(header_.glonasschannel.size()) || channel < -7 || channel > 6)
      continue;
    header_.glonasschannel[static_cast<std::size_t>(number)] = channel;
  }
  headerchanged_ = true;
}

void ObservationReader::rinex2incomplete() {
  fail("the observation types stop after " + std::to_string(rinex2pending_.size()) + " of the " +
       std::to_string(rinex2count_) + " announced");
}

void ObservationReader::rinex3incomplete() {
  const SystemObservationTypes &types = header_.types[static_cast<std::size_t>(rinex3system_)];
  // The announced count is not stored, but codes read and codes left add up to it: 13 read and 5
  // left make 18.
  fail("the observation types of " + std::string(1, letterof(types.system)) + " stop after " +
       std::to_string(types.codes.size()) + " of the " + std::to_string(types.codes.size() + rinex3left_) +
       " announced");
}

void ObservationReader::endofheader() {
  if (rinex2count_ > rinex2pending_.size()) {
    rinex2incomplete();
    return;
  }
  if (header_.types.empty()) {
    fail("the header gives no observation types");
    return;
  }
  if (!timesystemgiven_) {
    // Files of one system count in its time; mixed ones in GPS time.
    const char own = filesystem_;
    // GPS, mixed and other remaining files fall to 'G'.
    header_.timesystem = own == 'R' || own == 'E' || own == 'C' || own == 'J' || own == 'I' ? own : 'G';
  }
  buildlayouts();
  stage_ = Stage::epoch;
}

// Indexes the type lists by system letter, so that addsatellite() finds a satellite's list without
// a search. Every slot is reset first; a system without a list keeps the default, and
// addsatellite() refuses it by its negative types.
void ObservationReader::buildlayouts() {
  layouts_.fill(Layout{});
  for (std::size_t i = 0; i < header_.types.size(); ++i) {
    Layout &layout = layouts_[slot(letterof(header_.types[i].system))];
    layout.types = static_cast<std::int16_t>(i);
    layout.count = static_cast<std::uint16_t>(header_.types[i].codes.size());
  }
  if (major_ == 2) {
    // In RINEX 2 all systems share one list length, so the first stands for all. Rounded up, 12
    // types at five a line need (12 + 4) / 5 = 3 lines.
    const std::size_t count = header_.types.front().codes.size();
    linesper_ = (count + kRinex2FieldsPerLine - 1) / kRinex2FieldsPerLine;
  }
  typeschanged_ = false;
}

// RINEX 3: "> 2021 12 21 00 00  0.0000000  0 38       0.000000000000"
//           ^ '>' year(2-5) month(7-8) day(10-11) hour minute second(18-28) flag(31) count(32-34) clock(41-55)
// RINEX 2: " 21  1  1  0  0  0.0000000  0 20G07G23G26...       clock"
//           year(1-2) month(4-5) day(7-8) hour(10-11) minute(13-14) second(15-25) flag(28) count(29-31)
//           satellites from 32, twelve of three columns, clock(68-79)
void ObservationReader::epochline(std::string_view text) {
  const bool modern = major_ >= 3;
  if (modern && text[0] != '>') {
    fail("an epoch record (starting with '>') was due, not " + quoted(text));
    return;
  }
  const std::size_t year = modern ? 2 : 1;
  // The longer year and its place move the later fields by three: the month stands at column 4 in
  // RINEX 2 and 7 in RINEX 3, the flag at 28 and 31.
  const std::size_t shift = modern ? 3 : 0; // of the fields after the year
  int flag = 0;
  int count = 0;
  const FieldRead flagfield = readwhole(columns(text, 28 + shift, 1), flag);
  if (flagfield == FieldRead::bad || flag > 6 || readwhole(columns(text, 29 + shift, 3), count) == FieldRead::bad) {
    fail("the epoch record " + quoted(text) + " has no flag 0 to 6 and count of satellites");
    return;
  }
  std::array<int, 5> parts{};
  const std::array<std::string_view, 5> fields{columns(text, year, modern ? 4 : 2), columns(text, 4 + shift, 2),
                                               columns(text, 7 + shift, 2), columns(text, 10 + shift, 2),
                                               columns(text, 13 + shift, 2)};
  double second = 0.0;
  const FieldRead secondfield = readfixed(columns(text, 15 + shift, 11), second);
  // Stays true only if the seconds and all five other date fields are blank, which is accepted for
  // events alone.
  bool blankdate = secondfield == FieldRead::blank;
  bool readable = secondfield == FieldRead::number || secondfield == FieldRead::blank;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldRead f = readwhole(fields[i], parts[i]);
    blankdate = blankdate && f == FieldRead::blank;
    readable = readable && (f == FieldRead::number || f == FieldRead::blank);
    if (f == FieldRead::blank && secondfield != FieldRead::blank) readable = false;
  }
  // For flags 2 to 5 the count gives the lines that follow, not satellites. Flag 6 is not among
  // them: its slip records have the form of observations and are read as such.
  const bool event = flag >= 2 && flag <= 5;
  if (!readable || (blankdate && !event)) {
    fail("the epoch record " + quoted(text) + " has no readable date");
    return;
  }
  epoch_.satellites.clear();
  epoch_.values.clear();
  epoch_.flag = static_cast<EpochFlag>(flag);
  epoch_.gpstime = 0.0;
  epoch_.clockoffset = 0.0;
  if (!blankdate) {
    CalendarTime time;
    // Two-digit years from 80 on belong to the 1900s and those below to the 2000s: 98 is 1998 and
    // 21 is 2021.
    time.year = modern ? parts[0] : (parts[0] < 80 ? 2000 + parts[0] : 1900 + parts[0]);
    time.month = parts[1];
    time.day = parts[2];
    time.hour = parts[3];
    time.minute = parts[4];
    time.second = second;
    // Seconds may reach past 60 to admit a leap second. Written as a negation, the test also
    // refuses a value that is not a number, for which every comparison is false.
    if (time.year < 1980 || time.year > 2200 || time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 ||
        time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || !(second >= 0.0 && second < 61.0)) {
      fail("the epoch record " + quoted(text) + " has a date out of range");
      return;
    }
    const double seconds = secondssincegpsepoch(time);
    // The date is in the file's own scale. UTC and BeiDou time are converted; the remaining scales
    // are taken as GPS time unchanged.
    switch (header_.timesystem) {
    case 'R': epoch_.gpstime = gpsfromutc(seconds); break;
    case 'C': epoch_.gpstime = seconds - kBeidouMinusGps; break;
    default: epoch_.gpstime = seconds; break;
    }
  }
  double clock = 0.0;
  if (readfixed(modern ? columns(text, 41, 15) : columns(text, 68, 12), clock) == FieldRead::number)
    epoch_.clockoffset = clock;
  // These two count satellites for an observation epoch and header lines for an event.
  satellitesdue_ = static_cast<std::size_t>(std::max(count, 0));
  satellitesread_ = 0;
  lineofsatellite_ = 0;
  if (event) {
    // With no records to come the event must end here, as the next line is already a new epoch
    // record.
    if (satellitesdue_ == 0) {
      endevent();
    } else {
      stage_ = Stage::eventrecords;
    }
    return;
  }
  // An epoch without satellites is still handed on, empty.
  if (satellitesdue_ == 0) {
    handepoch();
    return;
  }
  if (modern) {
    stage_ = Stage::observations;
    return;
  }
  rinex2satellites(text, 32);
}

// Adds the satellite and reserves its block in epoch_.values at once. Satellites with 12 and 8
// types get first 0 and 12, and the vector grows to 20. As epochline() cleared the vector, new
// values start out as not present, and fields the file leaves off stay so.
bool ObservationReader::addsatellite(char letter, std::string_view number) {
  // RINEX 2 may leave the letter blank: the satellite is then of the file's one system, or GPS in
  // a mixed file.
  if (letter == ' ') letter = filesystem_ == 'M' ? 'G' : filesystem_;
  int value = 0;
  if (!known(letter) || readwhole(number, value) != FieldRead::number || value < 1) {
    fail("the satellite " + quoted(std::string(1, letter) + std::string(number)) + " is not a satellite of RINEX");
    return false;
  }
  const Layout &layout = layouts_[slot(letter)];
  if (layout.types < 0) {
    fail("the satellite " + std::string(1, letter) + std::string(number) +
         " is of a system the header gives no observation types");
    return false;
  }
  SatelliteObservations satellite;
  satellite.system = systemofletter(letter);
  satellite.number = satellite.system == GnssSystem::sbas ? value + kSbasPrnOffset : value;
  satellite.first = epoch_.values.size();
  satellite.count = layout.count;
  epoch_.satellites.push_back(satellite);
  epoch_.values.resize(satellite.first + satellite.count);
  return true;
}

// Takes up to twelve satellites from column 32, where both the epoch record and its continuations
// list them. Of 20 satellites, 12 come from the first line and 8 from the next. from only tells
// the two kinds of line apart: a continuation must be blank before the list.
void ObservationReader::rinex2satellites(std::string_view text, std::size_t from) {
  if (from == 0 && !blankfield(columns(text, 0, 32))) {
    fail("a continuation of the epoch's satellites was due, not " + quoted(text));
    return;
  }
  for (std::size_t k = 0; k < kRinex2SatellitesPerLine && epoch_.satellites.size() < satellitesdue_; ++k) {
    const std::string_view entry = columns(text, 32 + 3 * k, 3);
    if (entry.size() < 3) {
      fail("the epoch lists " + std::to_string(epoch_.satellites.size()) + " of its " + std::to_string(satellitesdue_) +
           " satellites");
      return;
    }
    if (!addsatellite(entry[0], entry.substr(1, 2))) return;
  }
  stage_ = epoch_.satellites.size() < satellitesdue_ ? Stage::satellitelist : Stage::observations;
}

// Reads count fields starting at column into epoch_.values from index first on. RINEX 3 calls it
// once for a satellite, RINEX 2 once for each of its lines.
bool ObservationReader::readfields(std::string_view text, std::size_t first, std::size_t count, std::size_t column,
                                   const SatelliteObservations &satellite) {
  for (std::size_t k = 0; k < count; ++k, column += kFieldWidth) {
    // Trailing blanks may be cut from a line, so a short one is no error: the values not reached
    // stay not present.
    if (column >= text.size()) break;
    const std::string_view field = text.substr(column, kFieldWidth);
    ObservationValue &value = epoch_.values[first + k];
    double number = 0.0;
    const FieldRead f = readfixed(field.substr(0, kValueWidth), number);
    if (f == FieldRead::bad) {
      fail("the value " + quoted(field.substr(0, kValueWidth)) + " of " + satellitename(satellite) +
           " is not a number");
      return false;
    }
    // An overflowed field does not stop the reading: it is counted, and the value is left as
    // missing.
    if (f == FieldRead::overflow) ++overflowfields_;
    // RINEX writes a missing observation as blanks or as 0.0.
    value.present = f == FieldRead::number && number != 0.0;
    value.value = value.present ? number : 0.0;
    for (std::size_t d = 0; d < 2; ++d) {
      // The line may end right after the number; a flag that is not there reads as blank, which
      // gives 0.
      const char c = field.size() > kValueWidth + d ? field[kValueWidth + d] : ' ';
      if (c != ' ' && (c < '0' || c > '9')) {
        fail("the flag " + quoted(std::string(1, c)) + " beside a value of " + satellitename(satellite) +
             " is not a digit");
        return false;
      }
      const std::uint8_t digit = c == ' ' ? 0 : static_cast<std::uint8_t>(c - '0');
      (d == 0 ? value.lli : value.ssi) = digit;
    }
  }
  // Text past the last expected field means that line and type list disagree, so the values
  // already read could belong to other types.
  if (column < text.size() && !blankfield(text.substr(column))) {
    fail("the line of " + satellitename(satellite) + " has more values than the header's " +
         std::to_string(satellite.count) + " observation types");
    return false;
  }
  return true;
}

// "G01  24600158.420   129274705.78406        38.300 ..."
void ObservationReader::rinex3observations(std::string_view text) {
  // A '>' before all satellites have come shows lost lines; without this test it would be told as
  // an unknown satellite.
  if (!text.empty() && text[0] == '>') {
    fail("a new epoch begins after " + std::to_string(satellitesread_) + " of the " + std::to_string(satellitesdue_) +
         " satellites of the one before");
    return;
  }
  if (text.size() < 3 || text[0] == ' ') {
    fail("a satellite's observations were due, not " + quoted(text));
    return;
  }
  if (!addsatellite(text[0], text.substr(1, 2))) return;
  const SatelliteObservations &satellite = epoch_.satellites.back();
  if (!readfields(text, satellite.first, satellite.count, 3, satellite)) return;
  // handepoch() sets the stage back, so the next line is read as an epoch record.
  if (++satellitesread_ == satellitesdue_) handepoch();
}

// " 126298057.858 6  98414080.64743  24033720.416    24033721.351    24033719.353"
// five values a line, as many lines per satellite as the types need.
void ObservationReader::rinex2observations(std::string_view text) {
  const SatelliteObservations &satellite = epoch_.satellites[satellitesread_];
  const std::size_t from = lineofsatellite_ * kRinex2FieldsPerLine;
  const std::size_t count = std::min(kRinex2FieldsPerLine, satellite.count - from);
  if (!readfields(text, satellite.first + from, count, 0, satellite)) return;
  if (++lineofsatellite_ < linesper_) return;
  lineofsatellite_ = 0;
  if (++satellitesread_ == satellitesdue_) handepoch();
}

// Every line counts towards the number the epoch record announced, including blank ones and labels
// headerline() passes over.
void ObservationReader::eventrecord(std::string_view text) {
  if (major_ >= 3 && !text.empty() && text[0] == '>') {
    fail("a new epoch begins after " + std::to_string(satellitesread_) + " of the " + std::to_string(satellitesdue_) +
         " header lines of the event before");
    return;
  }
  headerline(text, true);
  if (failed()) return;
  if (++satellitesread_ == satellitesdue_) endevent();
}

void ObservationReader::endevent() {
  // headerline() notices an open list only when another line follows, so one cut off by the end of
  // the event has to be caught here.
  if (rinex2count_ > rinex2pending_.size() || rinex3left_ > 0) {
    fail("the event's observation types are incomplete");
    return;
  }
  // Must come before the next epoch, whose satellites are sized by the layouts. The changed header
  // then goes out ahead of the event, so the sink knows the new types first.
  if (typeschanged_) buildlayouts();
  if (!headerhanded_ || headerchanged_) {
    sink_.stationheader(header_);
    headerhanded_ = true;
    headerchanged_ = false;
  }
  ++events_;
  sink_.stationevent(header_, epoch_);
  stage_ = Stage::epoch;
}

// Tells 1 to 9 flags from dB-Hz by the first epoch with any S value. 7, 5 and 9 make flags; a
// single 38.300 or 6.5 among them makes dB-Hz. Once decided it is not looked at again.
void ObservationReader::decidestrengths() {
  bool seen = false;
  bool flags = true;
  for (const SatelliteObservations &satellite : epoch_.satellites) {
    const Layout &layout = layouts_[slot(letterof(satellite.system))];
    const std::vector<ObservationCode> &codes = header_.types[static_cast<std::size_t>(layout.types)].codes;
    for (std::size_t k = 0; k < satellite.count; ++k) {
      const ObservationValue &value = epoch_.values[satellite.first + k];
      // codes and values run in parallel: the satellite's count was taken from this same list when
      // the layouts were built.
      if (codes[k].type() != 'S' || !value.present) continue;
      seen = true;
      flags = flags && value.value >= 1.0 && value.value <= 9.0 && value.value == std::floor(value.value);
    }
  }
  if (!seen) return; // the next epoch decides
  strengthsdecided_ = true;
  if (flags != header_.strengthflags) {
    header_.strengthflags = flags;
    headerchanged_ = true;
  }
}

void ObservationReader::handepoch() {
  // Comes before the header is handed on, so that strengthflags goes out with it. If the first S
  // values appear in a later epoch and change the answer, the header is sent again. Slip records
  // do not decide.
  if (!strengthsdecided_ && (epoch_.flag == EpochFlag::ok || epoch_.flag == EpochFlag::powerfailure)) decidestrengths();
  if (!headerhanded_ || headerchanged_) {
    sink_.stationheader(header_);
    headerhanded_ = true;
    headerchanged_ = false;
  }
  ++epochs_;
  sink_.stationepoch(header_, epoch_);
  stage_ = Stage::epoch;
}

// Looks at the first line only, or at all the bytes if they hold no newline. The version and
// system are not checked, so versionline() may still refuse a file that passes here.
bool looksobservation(std::string_view firstbytes) {
  std::string_view first = firstbytes.substr(0, firstbytes.find('\n'));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (label(first) != "RINEX VERSION / TYPE") return false;
  const std::string_view type = trimmed(columns(first, 20, 20));
  return !type.empty() && (type[0] == 'O' || type[0] == 'o');
}

} // namespace zenitrax
