#pragma once
// Station files into the survey: each epoch of observations is placed in
// the sky by the broadcast orbits and becomes what a receiver would have
// reported. The signal-aware survey takes every system and band (in view
// where the orbits put a satellite above the horizon, tracked where it was
// observed); the GPS-only grids take the GPS L1 C/A reports exactly as a GSV
// sentence would carry them, so the main window's pictures and the resume
// file work for a station day too.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/nmea/gsvreading.h"
#include "core/orbits/lookangles.h"
#include "core/quality/stationquality.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"
#include "core/station/observationepoch.h"

namespace zenitrax {

// One signal strength observation placed in the sky: a row of the
// observation export.
struct ObservationRow {
  double gpstime = 0.0; // [s] since 1980-01-06, GPS time
  GnssSystem system = GnssSystem::gps;
  int number = 0; // as RINEX numbers it
  ObservationCode code;
  LookAngles angles;
  double cn0 = 0.0; // [dB-Hz]; the middle of the flag's range where the file writes flags
};

class ObservationExport {
public:
  virtual ~ObservationExport() = default;
  virtual void row(const ObservationRow &row) = 0;
};

// What the front end says about how station files are read.
struct StationSettings {
  const Navigation *navigation = nullptr; // none: no observation can be placed
  std::optional<Ecef> position;           // overrides the header's
  ObservationExport *observations = nullptr;
  double mask = 10.0; // [deg] of the quality figures
};

// Counted per system (index: GnssSystem's value).
using SystemCounts = std::array<std::uint64_t, 16>;

struct StationCounts {
  std::uint64_t headers = 0;
  std::uint64_t epochs = 0;         // with observations (flags 0 and 1)
  std::uint64_t powerfailures = 0;  // flag 1
  std::uint64_t eventrecords = 0;   // flags 2 to 5
  std::uint64_t sliprecords = 0;    // flag 6
  std::uint64_t unplacedepochs = 0; // no position to place them from
  SystemCounts observed{};          // satellite observations placed in the sky
  SystemCounts withoutorbit{};      // satellite observations of satellites with no usable orbit
  SystemCounts unhealthy{};         // of those, satellites whose only orbits are unhealthy
  std::uint64_t withoutsignal = 0;  // tracked signals NMEA has no signal ID for (quality only)
  bool operator==(const StationCounts &) const = default;
};

struct StationIntake {
  StationSettings settings;
  std::optional<StationHeader> header; // the last one read
  std::optional<Ecef> station;         // where the observations are seen from
  HorizonFrame frame;                  // of station, when there is one
  StationCounts counts;
  std::string problem; // the first thing that stopped a file being read; "" when none
  // The quality figures per UTC day, ordered by day: a survey file keeps
  // them with its day slices. Arcs end at midnight, as day files do.
  struct DayQuality {
    std::int32_t day = 0; // days since 1970-01-01
    StationQuality quality;
  };
  std::vector<DayQuality> days;

  // Held from one epoch to the next, never part of the survey.
  IntakeHints hints;
  GsvBlocks packed;
  std::vector<LookAngles> angles;
  // The ephemeris each satellite was last placed by (system number, satellite
  // number): an arc of the quality figures ends where it changes.
  std::array<std::array<const void *, 64>, 8> ephemeris{};
  // The systems the file has observed so far: only their satellites that
  // went unobserved are lost (a RINEX 2 header lists its types for every
  // system, tracked or not).
  std::array<bool, 16> observing{};
  // The GPS time before which a satellite the station did not observe need
  // not be placed again: it stood so far below the horizon that it cannot
  // have risen yet.
  std::array<std::array<double, 64>, 8> lookagain{};
  std::vector<SatelliteGeometry> geometry; // per satellite of the epoch
  std::vector<ExpectedSatellite> expected; // what the orbits put in view
};

// A file's header: the station position from now on, and the site's
// latitude and longitude for the grids' readout.
void takestationheader(StationIntake &intake, SkyState &sky, const StationHeader &header);

// One epoch record of the file the header belongs to.
void takestationepoch(StationIntake &intake, SkyState &sky, SignalSurvey &signalsurvey, const StationHeader &header,
                      const ObservationEpoch &epoch);

// The end of a run: the quality figures take the arcs still open.
void settlestation(StationIntake &intake);

// The figures of every day together (settle first).
QualityFigures stationfigures(const StationIntake &intake);

} // namespace zenitrax
