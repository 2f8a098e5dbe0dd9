#pragma once
// The reader of RINEX observation files (2.10/2.11, 3.0x, 4.0x), a line at a
// time: it fills the StationHeader, then hands on one ObservationEpoch at a
// time, reusing the epoch's vectors (no allocation per epoch once warmed up).
//
// Header
//   RINEX 2 "# / TYPES OF OBSERV" is one list for every system; its types
//   become RINEX 3 codes per system (rinex2codes.h). A single-system file
//   gives its system the list, a mixed file every system (G R E S J C),
//   whether or not satellites of it come.
//   Errors: no "RINEX VERSION / TYPE" first, a type other than O, a version
//   other than 2, 3 or 4, no observation types at all, a count that the
//   listed codes do not match, a code repeated within a system, a system
//   listed twice, an unknown system letter or time system, no END OF HEADER.
//   A position or interval that does not read is taken as absent.
//
// Signal strengths
//   strengthflags is set when the S values are the 1..9 flag rather than
//   dB-Hz: decided by the first epoch (flag 0 or 1) with S values, whose
//   nonzero S values must all be whole numbers 1 to 9; the header is handed
//   again when that epoch comes after others and sets it. A comment "SNR is
//   mapped to RINEX snr flag value" does not decide it: the stations that
//   write it (AJAC, ACOR, PDEL, DELF) write their S values in dB-Hz and mean
//   the one-digit signal strength indicator beside each value; strengthnote
//   records that the comment was there.
//
// Epochs
//   Times are converted from the header's time system to GPS time: GLO is
//   UTC (plus the leap seconds), BDT runs 14 s behind, GAL, QZS and IRN keep
//   GPS time. Flags 0 and 1 (power failure) and 6 (cycle slips) are handed to
//   stationepoch with their flag; flags 2 to 5 read the header lines that
//   follow (marker, antenna, receiver, position, interval and observation
//   types are taken), hand the header again when they changed it, and go to
//   stationevent with no satellites (time 0 where the record leaves it blank).
//   A value written as blanks or 0.0 (RINEX's two ways to say "missing") is
//   absent. An epoch with no satellites is handed on empty. Blank lines between
//   epochs are skipped. A field of asterisks (a Fortran number too wide for
//   its field) is taken as absent and counted.
//   Errors: a malformed epoch record (a date out of range, a flag above 6, a
//   missing '>'), a satellite of a system without types or of an unknown
//   system, a field that is not a number, a flag digit that is not a digit,
//   values beyond the system's types, a satellite line where a '>' was due
//   or a '>' where a satellite or an event's header line was due, the file ending inside its header
//   or an epoch (that epoch is not handed on). After an error the reader
//   takes no more lines; what it handed on before stays valid.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/station/linesink.h"
#include "core/station/observationepoch.h"

namespace zenitrax {

class StationSink {
public:
  virtual ~StationSink() = default;
  // The whole header: before the first epoch (whose strengths decide
  // strengthflags), again whenever an event record changes it, and at the end
  // of a file that has a header but no epochs.
  virtual void stationheader(const StationHeader &header) = 0;
  // An epoch of flag ok, powerfailure or cycleslips.
  virtual void stationepoch(const StationHeader &header, const ObservationEpoch &epoch) = 0;
  // An event (flags 2 to 5), after its header lines were taken.
  virtual void stationevent(const StationHeader &, const ObservationEpoch &) {}
};

class ObservationReader : public LineSink {
public:
  explicit ObservationReader(StationSink &sink);
  void line(std::string_view text) override;
  // The end of the stream: an unfinished header or epoch is an error.
  void finish();
  // The lines came Hatanaka-compressed.
  void markcompact() { header_.compact = true; }

  bool failed() const { return !error_.empty(); }
  const std::string &error() const { return error_; } // "line 812: ..."
  const StationHeader &header() const { return header_; }
  std::uint64_t lines() const { return lines_; }
  std::uint64_t epochs() const { return epochs_; } // handed to stationepoch
  std::uint64_t events() const { return events_; }
  std::uint64_t overflowfields() const { return overflowfields_; }

private:
  enum class Stage : std::uint8_t { version, header, epoch, satellitelist, observations, eventrecords, done };
  // Where a system's types sit in header_.types, by RINEX letter.
  struct Layout {
    std::int16_t types = -1;
    std::uint16_t count = 0;
  };

  void fail(std::string why);
  void headerline(std::string_view text, bool event);
  void versionline(std::string_view text);
  void rinex2types(std::string_view text, bool event);
  void rinex3types(std::string_view text, bool event);
  void glonassslots(std::string_view text);
  void rinex2incomplete();
  void rinex3incomplete();
  void endofheader();
  bool typescomplete();
  void buildlayouts();
  void epochline(std::string_view text);
  void rinex2satellites(std::string_view text, std::size_t from);
  void rinex3observations(std::string_view text);
  void rinex2observations(std::string_view text);
  bool readfields(std::string_view text, std::size_t first, std::size_t count, std::size_t column,
                  const SatelliteObservations &satellite);
  void eventrecord(std::string_view text);
  void endevent();
  void handepoch();
  void decidestrengths();
  bool addsatellite(char letter, std::string_view number);

  StationSink &sink_;
  StationHeader header_;
  ObservationEpoch epoch_;
  std::array<Layout, 128> layouts_{};
  std::string error_;
  Stage stage_ = Stage::version;
  int major_ = 0;         // 2, 3 or 4
  char filesystem_ = 'G'; // of RINEX VERSION / TYPE; M for mixed
  bool headerhanded_ = false;
  bool strengthsdecided_ = false;
  bool headerchanged_ = false;
  bool typeschanged_ = false;
  bool timesystemgiven_ = false;
  // Observation types under way: RINEX 2 two-letter types, or the RINEX 3
  // system whose codes continue on the next line.
  std::vector<std::array<char, 2>> rinex2pending_;
  std::size_t rinex2count_ = 0;
  std::int16_t rinex3system_ = -1;
  std::size_t rinex3left_ = 0;
  // The epoch under way.
  std::size_t satellitesdue_ = 0;  // satellites (or event records) the epoch record announced
  std::size_t satellitesread_ = 0; // of them complete
  std::size_t linesper_ = 1;       // RINEX 2 lines per satellite
  std::size_t lineofsatellite_ = 0;
  std::uint64_t lines_ = 0;
  std::uint64_t epochs_ = 0;
  std::uint64_t events_ = 0;
  std::uint64_t overflowfields_ = 0;
};

// The first line of a plain RINEX observation file: "RINEX VERSION / TYPE"
// at column 61 and an observation type at column 21.
bool looksobservation(std::string_view firstbytes);

} // namespace zenitrax
