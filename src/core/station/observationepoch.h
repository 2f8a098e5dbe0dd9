#pragma once
// What a station's observation file says, whatever its version or
// compression: the header facts the survey needs and one epoch at a time.
// The readers fill these; the survey, the quality measures and the
// observation export read them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/signals/systemtable.h"

namespace zenitrax {

// A RINEX 3 observation code: type letter, band digit, attribute ("C1C",
// "L2W", "S5Q"). RINEX 2 types are written in RINEX 3 terms by the reader
// ("C1" -> "C1C", "P2" -> "C2W", "L1" -> "L1C" or "L1W" as its pairing says,
// "S2" -> "S2W" or "S2C"), so that every later stage reads one vocabulary.
struct ObservationCode {
  std::array<char, 3> text{};
  char type() const { return text[0]; } // C, L, D, S (I and X are skipped)
  char band() const { return text[1]; } // 1..9
  char attribute() const { return text[2]; }
  bool operator==(const ObservationCode &) const = default;
};

struct SystemObservationTypes {
  GnssSystem system = GnssSystem::gps;
  std::vector<ObservationCode> codes; // in the file's order for this system
};

struct StationHeader {
  double version = 0.0;       // 2.11, 3.04, 4.01 ...
  bool compact = false;       // arrived Hatanaka-compressed
  std::string marker;         // MARKER NAME, trimmed
  std::string receivernumber; // REC # / TYPE / VERS, each trimmed
  std::string receivertype;
  std::string receiverversion;
  std::string antennanumber; // ANT # / TYPE
  std::string antennatype;
  std::optional<std::array<double, 3>> position; // APPROX POSITION XYZ [m], ECEF; none when absent or 0 0 0
  double interval = 0.0;                         // [s]; 0 when the header gives none
  // SIGNAL STRENGTH UNIT: "DBHZ" or absent with S values in dB-Hz; the
  // reader sets strengthflags when S values are the 1..9 flag instead (the
  // nonzero S values of the first epoch with any all whole numbers 1 to 9).
  std::string strengthunit;
  bool strengthflags = false;
  // A comment says the strengths were mapped to the 1..9 flag ("SNR is
  // mapped to RINEX snr flag value [1-9]"); the stations that write it mean
  // the one-digit indicator beside each value (ObservationValue::ssi).
  bool strengthnote = false;
  std::vector<SystemObservationTypes> types;
  // GLONASS SLOT / FRQ #: frequency channel -7..+6 by slot 1..24; 99 where unknown.
  std::array<int, 25> glonasschannel = [] {
    std::array<int, 25> unknown{};
    unknown.fill(99);
    return unknown;
  }();
  char timesystem = 'G'; // TIME OF FIRST OBS: G (GPS), R (UTC), E, C (BDT), J, I
};

// One value of one observation type: RINEX writes each as a number with
// two optional one-digit flags.
struct ObservationValue {
  double value = 0.0;
  bool present = false;
  std::uint8_t lli = 0; // loss of lock indicator 0..7 (bit 0: a slip may have happened)
  std::uint8_t ssi = 0; // signal strength indicator 0..9 (0: not given)
};

struct SatelliteObservations {
  GnssSystem system = GnssSystem::gps;
  int number = 0;        // as RINEX writes it (G05 -> 5, R24 -> 24), SBAS as its PRN (S20 -> 120)
  std::size_t first = 0; // index of its first value in ObservationEpoch::values
  std::size_t count = 0; // one value per code of its system in StationHeader::types
};

// Event flags of RINEX epoch records.
enum class EpochFlag : std::uint8_t {
  ok = 0,
  powerfailure = 1,  // observations follow, after a power failure
  movingantenna = 2, // the header lines that follow are taken, no observations
  newsite = 3,
  headerinfo = 4,
  external = 5,
  cycleslips = 6, // the records are slips, not observations
};

struct ObservationEpoch {
  double gpstime = 0.0; // [s] since 1980-01-06 in GPS time (converted from the file's time system)
  EpochFlag flag = EpochFlag::ok;
  double clockoffset = 0.0; // [s] receiver clock offset when written
  std::vector<SatelliteObservations> satellites;
  std::vector<ObservationValue> values;
};

} // namespace zenitrax
