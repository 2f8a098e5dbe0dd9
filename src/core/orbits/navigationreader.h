#pragma once
// Reads RINEX navigation files a line at a time into a Navigation: versions
// 2 (GPS "N", GLONASS "G", Galileo "L"), 3.0x (one system or mixed) and 4.0x
// ("> EPH G01 LNAV" records). Several files may be read into one Navigation,
// each through a reader of its own.
//
// Bad input has a defined outcome: a record that cannot be read is counted
// in Navigation::damaged and skipped, and the records around it are kept.
// Records of kinds no orbit is computed from are counted in
// Navigation::skipped. Lines before the header's first line are ignored; a
// file whose header says it holds no navigation data adds nothing.

#include <array>
#include <cstddef>
#include <string_view>

#include "core/orbits/navigation.h"
#include "core/station/linesink.h"

namespace zenitrax {

// Whether the first bytes of a file are a RINEX navigation header: its
// "RINEX VERSION / TYPE" line with a navigation file type.
bool looksnavigation(std::string_view firstbytes);

class NavigationReader : public LineSink {
public:
  explicit NavigationReader(Navigation &navigation) : navigation_(navigation) {}
  void line(std::string_view text) override;
  // The file ended: its last record is complete.
  void finish();

  bool header() const { return state_ == State::records; } // a navigation header was read to its end
  double version() const { return version_; }

private:
  enum class State { beforeheader, header, records, notnavigation };
  // What the record being read is, and what happens when it ends.
  enum class Record { none, kepler, glonass, skip };

  void headerline(std::string_view text);
  void startrecord(std::string_view text);
  void startversion4(std::string_view text);
  void valuesline(std::string_view text, std::size_t first); // four values from column first
  void endrecord();
  void addkepler();
  void addglonass();
  void skipkind(std::string_view kind);

  Navigation &navigation_;
  State state_ = State::beforeheader;
  double version_ = 0.0;
  GnssSystem filesystem_ = GnssSystem::gps; // records of a version 2 file
  bool version2skip_ = false;               // a version 2 file of a kind read no further (SBAS)

  // The record being read: its first line's facts and its values in order
  // (the first line's three, then four a line).
  static constexpr std::size_t kMaxValues = 44;
  Record record_ = Record::none;
  GnssSystem system_ = GnssSystem::gps;
  int number_ = 0;
  bool fnav_ = false;         // version 4 told the Galileo message
  bool version4kind_ = false; // version 4 told the kind (EPH LNAV ...) before the first line
  double epoch_ = 0.0;        // [s since 1980-01-06 in the system's own scale] of the first line
  bool damaged_ = false;
  std::size_t lines_ = 0;
  std::array<double, kMaxValues> values_{};
};

} // namespace zenitrax
