/*
 * Carries station files from the command line into a survey and its observations out to a CSV
 * export. The calls follow one order: preparestation sorts the inputs, loads the orbits and opens
 * the export; readinputs hands both to the survey and feeds it the bytes; settlestationinputs
 * judges the outcome and completes the export. StationInputs owns the orbits and the export
 * throughout, while the survey's settings only point at them. The export grows under a temporary
 * name and takes its real one only on a complete close, so a run that stops early leaves an older
 * file at the target as it was.
 */
#include "cli/stationfiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <unistd.h>

#include "core/io/systemerror.h"
#include "core/orbits/orbitsatellites.h"
#include "core/sky/numbertext.h"
#include "core/station/gnsstime.h"
#include "core/station/stationfiles.h"

namespace zenitrax::cli {
namespace {

// Ticks of station files: their first line whole, whatever --chunk says.
constexpr std::size_t kStationChunk = 64 * 1024;

// Converts GPS time to UTC and splits it with integers, so no field can be rounded up to 60.
std::string isotime(double gpstime) {
  // Whole milliseconds, so that a time a hair below the minute reads as the minute.
  const long long milliseconds = std::llround(utcfromgps(gpstime) * 1000.0);
  // Rounds towards the day before for negative times, where plain division would round towards
  // zero. For -1 ms this gives (-1 - 86399999) / 86400000 = -1, and the time of day becomes
  // 86399999 ms, or 23:59:59.999, instead of a negative number.
  const long long days = (milliseconds >= 0 ? milliseconds : milliseconds - 86399999) / 86400000;
  const long long ofday = milliseconds - days * 86400000;
  const CalendarTime date = calendarfromseconds(static_cast<double>(days) * 86400.0);
  const int hour = static_cast<int>(ofday / 3600000);
  const int minute = static_cast<int>(ofday / 60000 % 60);
  const int second = static_cast<int>(ofday / 1000 % 60);
  const int fraction = static_cast<int>(ofday % 1000);
  char text[48];
  // Whole seconds are written without a fraction, others with three digits, as in "30Z" and
  // "30.500Z".
  if (fraction == 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year, date.month, date.day, hour, minute,
                  second);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year, date.month, date.day, hour,
                  minute, second, fraction);
  return text;
}

char systemletter(GnssSystem system) {
  const SystemRow *row = systemrow(system);
  return row != nullptr ? row->letter : '?';
}

} // namespace

// Removes the partial file of an export that was never completed. After close(true) the handle is
// null and this does nothing.
ObservationCsv::~ObservationCsv() { (void)close(false); }

Result ObservationCsv::open(const std::string &path) {
  path_ = path;
  partial_ = path + ".partial";
  // Rows go to the partial name, in the same folder as the target, so the final rename stays
  // within one file system. A partial file left from an earlier run is emptied here.
  file_ = std::fopen(partial_.c_str(), "w");
  if (file_ == nullptr) return systemfailure("cannot write", path, errno);
  std::fputs("time,system,satellite,signal,azimuth,elevation,cn0\n", file_);
  return {};
}

void ObservationCsv::row(const ObservationRow &row) {
  // Without an open export rows are dropped and not counted.
  if (file_ == nullptr) return;
  char cn0[32];
  // dB-Hz as the file writes them, without trailing zeros.
  std::snprintf(cn0, sizeof cn0, "%.3f", row.cn0);
  std::string_view cn0text(cn0);
  while (cn0text.ends_with('0')) cn0text.remove_suffix(1);
  // "45.250" becomes "45.25" and "45.000" becomes "45." and then "45". The point stops the loop
  // above, so the zero in "40.000" that belongs to the 40 stays.
  if (cn0text.ends_with('.')) cn0text.remove_suffix(1);
  // The shortened view does not end in a null character, so its length is passed along with it. A
  // failed write is only remembered here, since row returns nothing; close reports it.
  if (std::fprintf(file_, "%s,%c,%02d,%.3s,%.2f,%.2f,%.*s\n", isotime(row.gpstime).c_str(), systemletter(row.system),
                   row.number, row.code.text.data(), row.angles.azimuth, row.angles.elevation,
                   static_cast<int>(cn0text.size()), cn0text.data()) < 0)
    failed_ = true;
  ++rows_;
}

// Only a complete close with every step successful renames the file. An incomplete close removes
// it and reports success, as dropping the export was what the caller asked for.
Result ObservationCsv::close(bool complete) {
  if (file_ == nullptr) return {};
  // The data are forced to disk before the rename, so that the target name is not given to
  // contents still waiting to be written.
  const bool flushed = std::fflush(file_) == 0 && ::fsync(fileno(file_)) == 0;
  // Saved at once because fclose may change errno.
  const int error = errno;
  std::fclose(file_);
  file_ = nullptr;
  if (!complete || !flushed || failed_) {
    std::remove(partial_.c_str());
    if (!complete) return {};
    // The errno of a failed row is long overwritten by now, so a general input/output error takes
    // its place.
    return systemfailure("cannot write", path_, failed_ ? EIO : error);
  }
  // rename replaces an existing target in one step: a reader finds the old file or the new one,
  // not half of either.
  if (std::rename(partial_.c_str(), path_.c_str()) != 0) {
    const int renameerror = errno;
    std::remove(partial_.c_str());
    return systemfailure("cannot write", path_, renameerror);
  }
  return {};
}

namespace {

// "LAT,LON,HEIGHT": degrees north and east, metres above the ellipsoid.
std::optional<Geodetic> readposition(std::string_view value) {
  Geodetic position;
  double *fields[] = {&position.latitude, &position.longitude, &position.height};
  for (std::size_t i = 0; i < 3; ++i) {
    // The first two fields end at a comma, the third takes all that is left. In "47.5,8.25,410"
    // the first round finds the comma at 4, reads "47.5" and drops five characters.
    const std::size_t comma = i < 2 ? value.find(',') : value.size();
    if (comma == std::string_view::npos) return std::nullopt;
    const auto number = parsereal(value.substr(0, comma));
    if (!number) return std::nullopt;
    *fields[i] = *number;
    // In the last round comma + 1 lies one past the end, and removing more than the view holds is
    // undefined; the minimum prevents that.
    value.remove_prefix(std::min(value.size(), comma + 1));
  }
  // The limits themselves are allowed: a latitude of 90 passes, 90.1 does not.
  if (std::fabs(position.latitude) > 90.0 || std::fabs(position.longitude) > 180.0 ||
      std::fabs(position.height) > 100000.0)
    return std::nullopt;
  return position;
}

} // namespace

Option navigationoption(StationOptions &options) {
  return {"--nav", "a navigation file", [&options](std::string_view value) {
            if (value.empty()) return false;
            options.navigation.emplace_back(value);
            return true;
          }};
}

Option positionoption(StationOptions &options) {
  return {"--position", "LAT,LON,HEIGHT (degrees north, degrees east, metres)", [&options](std::string_view value) {
            // A value that cannot be read also clears a position given earlier.
            options.position = readposition(value);
            return options.position.has_value();
          }};
}

Option maskoption(StationOptions &options) {
  return realnumber("--mask", "an elevation in degrees", 0.0, 90.0, options.mask);
}

Result preparestation(const std::vector<std::string> &inputs, const StationOptions &options, StationInputs &station) {
  std::vector<std::string> observationfiles;
  // A copy, since navigation files among the inputs are added to it while the options stay as
  // given.
  std::vector<std::string> navigation = options.navigation;
  for (const std::string &input : inputs) {
    switch (stationfilekind(input)) {
    case StationFileKind::observations:
      observationfiles.push_back(input);
      station.streams.push_back(input);
      break;
    case StationFileKind::navigation: // navigation among the inputs is taken as if given with --nav
      navigation.push_back(input);
      break;
    case StationFileKind::other: station.streams.push_back(input); break;
    }
  }
  // Without observation files the survey is fed by the plain reader and needs no orbits. Options
  // or inputs that make sense only with them are refused rather than ignored.
  station.any = !observationfiles.empty();
  if (!station.any) {
    if (!options.observations.empty())
      return Result::failure("--observations needs station observation files among the inputs");
    if (!navigation.empty()) return Result::failure("navigation files need station observation files among the inputs");
    return {};
  }
  // The search beside the observations runs only when no navigation was given at all; given files
  // are not supplemented. What was found is told, as the user did not name it.
  if (navigation.empty()) {
    navigation = navigationbeside(observationfiles);
    if (navigation.empty())
      return Result::failure("no navigation file for \"" + observationfiles.front() +
                             "\" beside it: give the broadcast orbits of its day with --nav FILE");
    std::string taken;
    for (const std::string &file : navigation) taken += (taken.empty() ? "" : ", ") + ("\"" + file + "\"");
    complain("navigation found beside the observations: " + taken);
  }
  station.navigation = navigation;
  station.orbits = std::make_unique<Navigation>();
  // Orbits are loaded and tested before the export is opened, so a refusal over navigation leaves
  // no partial file behind.
  if (const Result loaded = loadnavigation(navigation, *station.orbits); !loaded.ok) return loaded;
  if (orbitsatellites(*station.orbits).empty())
    return Result::failure(
        "no usable orbit in the navigation given: give the broadcast orbits of the "
        "observations' day with --nav FILE");
  if (!options.observations.empty())
    if (const Result opened = station.observations.open(options.observations); !opened.ok) return opened;
  return {};
}

Result checkstationmask(const Survey &survey, const StationOptions &options, const std::string &surveyfile) {
  const StationIntake &held = survey.station();
  // Nothing to compare when the survey holds no station figures or no --mask was given. Equal
  // masks pass too.
  if (!held.header || std::isnan(options.mask) || options.mask == held.settings.mask) return {};
  char kept[32];
  std::snprintf(kept, sizeof kept, "%g", held.settings.mask);
  return Result::failure("the station figures of \"" + surveyfile + "\" are taken above a mask of " + kept +
                         " deg: give --mask " + kept + " or none (nothing done)");
}

void readinputs(Survey &survey, ChunkReader &reader, StationInputs &station, const StationOptions &options,
                std::size_t chunk, ExitStatus &status) {
  std::string_view tick;
  // Without station files only reader is used and station.streams is left alone.
  if (!station.any) {
    while (reader.next(tick, chunk)) survey.take(tick); // up to a read error, if any
    if (!reader.error().empty()) status.fail(reader.error() + "; the survey keeps what was read before");
    return;
  }
  StationSettings settings;
  // The settings keep plain pointers to the orbits and the export, so station must stay alive and
  // in place while the survey reads.
  settings.navigation = station.orbits.get();
  if (options.position) settings.position = eceffromgeodetic(*options.position);
  settings.observations = options.observations.empty() ? nullptr : &station.observations;
  // The mask of the figures the survey holds already, else 10 degrees.
  const double held = survey.station().header ? survey.station().settings.mask : 10.0;
  // A given --mask wins; otherwise the mask already held carries on, so new figures match the old
  // ones.
  settings.mask = std::isnan(options.mask) ? held : options.mask;
  survey.setstation(settings);
  // Each file is a stream of its own: a station file's header opens it.
  for (const std::string &input : station.streams) {
    // A fresh reader for each input keeps the bytes of two files from meeting in one tick.
    ChunkReader one;
    if (!status.take(one.open({input}))) break;
    // The door tells a file's format by its first bytes: a station file's
    // first line must arrive whole, whatever tick an NMEA replay emulates.
    while (one.next(tick, std::max(chunk, kStationChunk))) survey.take(tick);
    if (!one.error().empty()) status.fail(one.error() + "; the survey keeps what was read before");
    // Ends the stream even after a read error, before the intake is asked whether it met a
    // problem.
    survey.endofstream();
    if (!survey.station().problem.empty()) {
      complain("\"" + input + "\": " + survey.station().problem + "; the survey keeps what was read before it");
      break;
    }
  }
}

bool settlestationinputs(const Survey &survey, StationInputs &station, ExitStatus &status) {
  if (!station.any) return true;
  const StationIntake &intake = survey.station();
  // Both refusals return with the export still open, so its destructor removes the partial file. A
  // header that was read but left no station means the position is missing; otherwise no epoch
  // could be read.
  if (intake.counts.epochs == 0) {
    // Nothing useful was made: nothing is written.
    if (intake.counts.headers > 0 && !intake.station)
      status.fail(
          "the observation file's header gives no position (APPROX POSITION XYZ): give it with "
          "--position LAT,LON,HEIGHT");
    else status.fail("no observation epoch could be read; nothing written");
    return false;
  }
  // Epochs alone are not enough: with 120 epochs read but every observed count at 0, no satellite
  // could be given a direction, and the survey gained nothing from the files.
  std::uint64_t placed = 0;
  for (const std::uint64_t count : intake.counts.observed) placed += count;
  if (placed == 0) {
    status.fail(
        "no observation could be placed in the sky: the navigation holds no orbit of the "
        "observations' satellites and day; give the broadcast orbits of that day with --nav FILE "
        "(nothing written)");
    return false;
  }
  // The problem was printed by readinputs when it arose; here only the status learns of it.
  if (!intake.problem.empty()) status.told(false);
  // Without --observations the export was never opened and its close succeeds at once. A failed
  // close is kept in status, yet the survey itself may still be saved, so the result stays true.
  status.take(station.observations.close(true));
  return true;
}

} // namespace zenitrax::cli
