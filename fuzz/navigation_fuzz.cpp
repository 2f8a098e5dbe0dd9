// The navigation reader, any bytes: no crash, no undefined behaviour, the
// same ephemerides however the lines are cut, held in time order, and every
// satellite held placed somewhere or refused with a defined answer.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/orbits/lookangles.h"
#include "core/orbits/navigation.h"
#include "core/orbits/navigationreader.h"
#include "core/station/linesink.h"

namespace {

using namespace zenitrax;

void readcut(std::string_view bytes, std::size_t piece, Navigation &navigation) {
  NavigationReader reader(navigation);
  LineSplitter splitter;
  for (std::size_t at = 0; at < bytes.size(); at += piece) splitter.take(bytes.substr(at, piece), reader);
  splitter.finish(reader);
  reader.finish();
}

bool samecounts(const Navigation &a, const Navigation &b) {
  return a.records == b.records && a.damaged == b.damaged && a.duplicates == b.duplicates &&
         a.skippedtotal() == b.skippedtotal() && a.glonasschannel == b.glonasschannel;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  (void)looksnavigation(bytes);
  const auto whole = std::make_unique<Navigation>();
  const auto cut = std::make_unique<Navigation>();
  readcut(bytes, bytes.size() + 1, *whole);
  readcut(bytes, 1 + (size == 0 ? 0 : data[0] % 61), *cut);
  if (!samecounts(*whole, *cut)) std::abort(); // the cut of the lines changed what was read
  // A station in Delft; every held satellite at its own reference time.
  const Ecef station{3924687.7, 301132.8, 5001910.8};
  for (std::size_t system = 0; system < whole->satellites.size(); ++system)
    for (int number = 1; number <= kMaxOrbitNumber; ++number) {
      const SatelliteEphemerides &held = whole->satellites[system][static_cast<std::size_t>(number)];
      for (std::size_t i = 1; i < held.kepler.size(); ++i)
        if (held.kepler[i - 1].toe > held.kepler[i].toe) std::abort();
      for (std::size_t i = 1; i < held.glonass.size(); ++i)
        if (held.glonass[i - 1].tb > held.glonass[i].tb) std::abort();
      double time = NAN;
      if (!held.kepler.empty()) time = held.kepler.front().toe;
      if (!held.glonass.empty()) time = held.glonass.front().tb;
      if (std::isnan(time)) continue;
      LookAngles angles;
      const OrbitAnswer answer =
          lookangles(*whole, static_cast<GnssSystem>(system), number, time + 600.0, station, angles);
      if (answer == OrbitAnswer::ok &&
          !(angles.azimuth >= 0.0 && angles.azimuth < 360.0 && angles.elevation >= -90.0 && angles.elevation <= 90.0))
        std::abort(); // angles outside their ranges, or not numbers
    }
  return 0;
}
