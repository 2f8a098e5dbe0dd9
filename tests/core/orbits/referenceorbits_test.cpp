// The orbits and look angles against the reference tool, rnx2rtkp of the
// rtklib package, on the real navigation files of the samples: the
// satellite positions it traces, and the azimuths and elevations it writes
// for the two stations whose observations are plain RINEX.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/orbits/lookangles.h"
#include "core/orbits/satelliteorbit.h"
#include "core/station/gnsstime.h"
#include "navigationfiles.h"
#include "support/files.h"
#include "support/tempfolder.h"
#include "support/textlines.h"

namespace zenitrax {
namespace {

using testsupport::rinexsample;

double distance(const Ecef &a, const Ecef &b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// The shell's own lookup exits with 0 only when it finds the program, so the tool is not run just
// to see whether it exists.
bool toolthere() { return std::system("command -v rnx2rtkp >/dev/null 2>&1") == 0; }

// The tool reads plain files only where it may write beside them: gzipped
// ones are unpacked into the test's folder.
std::string plaincopy(const std::string &name, const testsupport::TempFolder &folder) {
  if (!name.ends_with(".gz")) return rinexsample(name);
  // The name without its last three characters: "cbw10010.21n.gz" becomes "cbw10010.21n".
  const std::string plain = folder.file(name.substr(0, name.size() - 3));
  const std::string command = "gzip -dc '" + rinexsample(name) + "' > '" + plain + "'";
  // The empty path tells the caller that gzip failed; a file may exist at the target even then,
  // since the shell creates it first.
  return std::system(command.c_str()) == 0 ? plain : std::string();
}

// The tool's own satellite numbering (rtklib 2.4.3): GPS 1-32, GLONASS 33-59,
// Galileo 60-95, QZSS 96-105, BeiDou 106-168.
bool fromtoolnumber(int sat, GnssSystem &system, int &number) {
  // The blocks follow each other without a gap: 33 + 27 = 60, 60 + 36 = 96 and so on up to 168.
  // The number 62 falls into Galileo's block and gives 62 - 60 + 1 = 3, so E03. A number outside
  // them all returns false and leaves system and number as they were.
  const struct {
    GnssSystem system;
    int first, count;
  } blocks[] = {{GnssSystem::gps, 1, 32},
                {GnssSystem::glonass, 33, 27},
                {GnssSystem::galileo, 60, 36},
                {GnssSystem::qzss, 96, 10},
                {GnssSystem::beidou, 106, 63}};
  for (const auto &block : blocks)
    if (sat >= block.first && sat < block.first + block.count) {
      system = block.system;
      number = sat - block.first + 1;
      return true;
    }
  return false;
}

char letterof(GnssSystem system) { return systemrow(system)->letter; }

// "2022 06 08 10 10 00.000000" style GPS time to seconds since 1980-01-06.
double gpstimeof(int year, int month, int day, int hour, int minute, double second) {
  // The fields are taken as GPS time, so no leap seconds come in: 2022-06-08 10:00 gives 2213 *
  // 604800 + 295200 = 1338717600.
  CalendarTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return secondssincegpsepoch(time);
}

std::string headerline(const std::string &text) {
  char line[96];
  // Pads short text with blanks and cuts long text, so it gives exactly 60 characters and the
  // label added by the caller starts at column 61.
  std::snprintf(line, sizeof line, "%-60.60s", text.c_str());
  return line;
}

// An observation file that makes the tool place every satellite of the
// navigation at each epoch: one made-up pseudorange per satellite.
std::string observationfile(const Navigation &navigation, const Ecef &station, double first, double step, int epochs) {
  std::string text = headerline("     3.04           OBSERVATION DATA    M") + "RINEX VERSION / TYPE\n";
  char line[128];
  std::snprintf(line, sizeof line, "%14.4f%14.4f%14.4f", station[0], station[1], station[2]);
  text += headerline(line) + "APPROX POSITION XYZ\n";
  for (const char *types : {"G    1 C1C", "R    1 C1C", "E    1 C1C", "C    1 C2I", "J    1 C1C"})
    text += headerline(types) + "SYS / # / OBS TYPES\n";
  text += headerline("") + "END OF HEADER\n";
  std::vector<std::string> satellites;
  for (const GnssSystem system :
       {GnssSystem::gps, GnssSystem::glonass, GnssSystem::galileo, GnssSystem::beidou, GnssSystem::qzss})
    for (int number = 1; number <= kMaxOrbitNumber; ++number) {
      const SatelliteEphemerides *held = navigation.find(system, number);
      // A satellite without an ephemeris gets no line, as the tool could not place it. The number
      // of satellites in each epoch line is taken from this list, so the two agree.
      if (held->kepler.empty() && held->glonass.empty()) continue;
      // The tool derives the time of transmission from the pseudorange. Light needs about 0.077 s
      // for 23000 km, so the epoch 10:10:00 is traced at about 10:09:59.92. The value need not fit
      // the station, since only the satellites' positions are compared.
      std::snprintf(line, sizeof line, "%c%02d%14.3f", letterof(system), number, 2.3e7);
      satellites.emplace_back(line);
    }
  for (int epoch = 0; epoch < epochs; ++epoch) {
    // Each epoch is computed from the first one, so rounding does not add up over a day of steps.
    const CalendarTime time = calendarfromseconds(first + epoch * step);
    std::snprintf(line, sizeof line, "> %04d %02d %02d %02d %02d %10.7f  0%3zu", time.year, time.month, time.day,
                  time.hour, time.minute, time.second, satellites.size());
    text += std::string(line) + "\n";
    for (const std::string &satellite : satellites) text += satellite + "\n";
  }
  return text;
}

struct Traced {
  double time; // [s GPS] of transmission
  GnssSystem system;
  int number;
  Ecef position;
  bool healthy;
};

// "4 2022/06/08 10:09:59.923908 sat= 7 rs=   629774.074 -20311227.377  17168976.759 dts= ... svh=00"
std::vector<Traced> tracedpositions(const std::string &trace) {
  std::vector<Traced> out;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    // The trace mixes many kinds of lines. The leading 4 is the trace level asked for with -x 4,
    // and "rs=" marks the lines with a satellite's position.
    if (!line.starts_with("4 ") || line.find(" rs=") == std::string::npos) continue;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, sat = 0, health = 0;
    double second = 0.0;
    Traced traced{};
    if (std::sscanf(line.c_str(), "4 %d/%d/%d %d:%d:%lf sat=%d rs=%lf %lf %lf", &year, &month, &day, &hour, &minute,
                    &second, &sat, &traced.position[0], &traced.position[1], &traced.position[2]) != 10)
      continue;
    // Looked up by its name, because the clock values after "dts=" stand between the position and
    // the health. The health is written in hexadecimal.
    const std::size_t svh = line.find("svh=");
    if (svh == std::string::npos || std::sscanf(line.c_str() + svh, "svh=%x", &health) != 1) continue;
    // Three zeros are the centre of the Earth and so no satellite's position; such a line would
    // only spoil the comparison.
    if (traced.position == Ecef{0.0, 0.0, 0.0} || !fromtoolnumber(sat, traced.system, traced.number)) continue;
    traced.time = gpstimeof(year, month, day, hour, minute, second);
    traced.healthy = health == 0;
    out.push_back(traced);
  }
  return out;
}

// Totals for one system, printed at the end of a case. None of them is tested, so choosing another
// ephemeris than the tool does not fail the test.
struct Agreement {
  int compared = 0;
  int samechoice = 0;      // this reader chose the ephemeris the tool did
  int outsidevalidity = 0; // the tool reaches further from an ephemeris than this reader does
  double worst = 0.0;
};

std::string runtool(const testsupport::TempFolder &folder, const std::string &arguments, const std::string &output) {
  // -p 0 asks for single point positioning and -m 0 sets the elevation mask to 0 degrees, so that
  // low satellites stay in. File names in arguments must already be quoted, since the shell splits
  // the command. The tool puts its trace and status files beside the output, under the output's
  // name with ".trace" or ".stat" added.
  const std::string command =
      "rnx2rtkp -p 0 -m 0 -sys G,R,E,C,J " + arguments + " -o '" + folder.file(output) + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? folder.file(output) : std::string();
}

// The epochs run from first in steps of step: 7 epochs of 600 s cover 10:00 to 11:00 with both
// ends, and 48 of 1800 s run from 00:00 to 23:30.
struct PositionCase {
  const char *name;
  std::vector<const char *> files;
  Ecef station;
  double first; // [s GPS]
  double step;  // [s]
  int epochs;
};

TEST(ReferenceOrbits, SatellitePositionsAgreeWithTheReferenceTool) {
  if (!testsupport::rinexsamplesthere()) GTEST_SKIP() << "RINEX samples folder is absent: skipped";
  if (!toolthere()) GTEST_SKIP() << "rnx2rtkp (package rtklib) is not installed: skipped";
  const PositionCase cases[] = {
      {"RINEX 4, every system, an hour at Copenhagen",
       {"KMS300DNK_R_20221591000_01H_MN.rnx.gz"},
       {3516213.4380, 781859.8595, 5246037.9660},
       gpstimeof(2022, 6, 8, 10, 0, 0.0),
       600.0,
       7},
      {"RINEX 2 and 3, GPS, GLONASS, Galileo, BeiDou, a day in the Netherlands",
       {"cbw10010.21n.gz", "AMEL00NLD_R_20210010000_01D_MN.rnx", "CBW100NLD_R_20210010000_01D_MN.rnx", "amel0010.21g",
        "dlf10010.21g"},
       {3924687.7020, 301132.7660, 5001910.7750},
       gpstimeof(2021, 1, 1, 0, 0, 0.0),
       1800.0,
       48},
      {"Galileo, a day in Corsica",
       {"GRAS00FRA_R_20242090000_01D_EN.rnx.gz"},
       {4696989.6880, 723994.1970, 4239678.3040},
       gpstimeof(2024, 7, 27, 0, 0, 0.0),
       3600.0,
       24},
      {"GPS and Galileo, a day on Svalbard",
       {"NYA100NOR_S_20241270000_01D_GN.rnx.gz", "NYA100NOR_S_20241270000_01D_EN.rnx.gz"},
       {1202434.1303, 252632.2212, 6237772.4351},
       gpstimeof(2024, 5, 6, 0, 0, 0.0),
       3600.0,
       24},
  };
  for (const PositionCase &row : cases) {
    SCOPED_TRACE(row.name);
    testsupport::TempFolder folder("orbits");
    Navigation navigation;
    std::string navigationfiles;
    // All files of a row go into one Navigation, just as the tool gets them all in one command, so
    // both sides choose from the same ephemerides.
    for (const char *file : row.files) {
      ASSERT_TRUE(testsupport::readnavigationfile(rinexsample(file), navigation));
      const std::string plain = plaincopy(file, folder);
      ASSERT_FALSE(plain.empty());
      navigationfiles += " '" + plain + "'";
    }
    ASSERT_TRUE(testsupport::writetext(folder.file("made.obs"),
                                       observationfile(navigation, row.station, row.first, row.step, row.epochs)));
    const std::string output = runtool(folder, "-x 4 '" + folder.file("made.obs") + "'" + navigationfiles, "made.pos");
    ASSERT_FALSE(output.empty());
    const std::vector<Traced> traced = tracedpositions(testsupport::readtext(output + ".trace"));
    // Without this check a trace in which no line was recognised would leave nothing to compare,
    // and the test would pass.
    ASSERT_FALSE(traced.empty());
    std::map<char, Agreement> bysystem;
    for (const Traced &reference : traced) {
      if (!reference.healthy) continue;
      SCOPED_TRACE(std::string(1, letterof(reference.system)) + std::to_string(reference.number) + " at " +
                   std::to_string(reference.time));
      Agreement &agreement = bysystem[letterof(reference.system)];
      // The tool may have chosen another ephemeris than the nearest one
      // (Galileo's latest before the time, say): the orbit is checked with
      // each held ephemeris, the closest of them must be the reference's own.
      const SatelliteEphemerides *held = navigation.find(reference.system, reference.number);
      ASSERT_NE(held, nullptr);
      // Stays infinite when no ephemeris is tried, for instance when each GLONASS one lies more
      // than an hour away; the check against 0.02 then fails.
      double best = INFINITY;
      // Either kind of ephemeris may be the closest, so only its address is kept, and it is used
      // for nothing but the comparison with the chosen one.
      const void *bestone = nullptr;
      for (const KeplerEphemeris &ephemeris : held->kepler) {
        const double gap =
            distance(keplerposition(ephemeris, reference.system, reference.number, reference.time), reference.position);
        if (gap < best) best = gap, bestone = &ephemeris;
      }
      for (const GlonassEphemeris &ephemeris : held->glonass) {
        if (std::abs(reference.time - ephemeris.tb) > 3600.0) continue; // integrated far out only for nothing
        const double gap = distance(glonassposition(ephemeris, reference.time), reference.position);
        if (gap < best) best = gap, bestone = &ephemeris;
      }
      // In metres. The trace gives positions to a millimetre, so its rounding uses up only a small
      // part of the 2 cm.
      EXPECT_LT(best, 0.02);
      agreement.worst = std::max(agreement.worst, best);
      ++agreement.compared;
      ChosenEphemeris chosen;
      const OrbitAnswer answer =
          chooseephemeris(navigation, reference.system, reference.number, reference.time, chosen);
      if (answer == OrbitAnswer::noephemeris) ++agreement.outsidevalidity;
      // The chosen pointers lead into the same navigation as bestone, so equal addresses mean the
      // same ephemeris.
      if (answer == OrbitAnswer::ok && (chosen.kepler == bestone || chosen.glonass == bestone)) ++agreement.samechoice;
    }
    for (const auto &[letter, agreement] : bysystem)
      std::printf(
          "%s %c: %d positions, worst %.4f m, the same ephemeris chosen %d times, %d beyond this reader's "
          "validity\n",
          row.name, letter, agreement.compared, agreement.worst, agreement.samechoice, agreement.outsidevalidity);
  }
}

// The station's position as its observation file's header gives it.
bool approxposition(const std::string &path, Ecef &out) {
  for (const std::string &line : testsupport::splitlines(testsupport::readtext(path))) {
    // The position belongs to the header, so the search ends with it and a file without that line
    // gives false.
    if (line.find("END OF HEADER") != std::string::npos) return false;
    if (line.find("APPROX POSITION XYZ") != std::string::npos)
      return std::sscanf(line.c_str(), "%lf %lf %lf", &out[0], &out[1], &out[2]) == 3;
  }
  return false;
}

struct AngleCase {
  const char *name;
  const char *observations;
};

TEST(ReferenceOrbits, LookAnglesAgreeWithTheReferenceTool) {
  if (!testsupport::rinexsamplesthere()) GTEST_SKIP() << "RINEX samples folder is absent: skipped";
  if (!toolthere()) GTEST_SKIP() << "rnx2rtkp (package rtklib) is not installed: skipped";
  const std::vector<const char *> navigationfiles{"cbw10010.21n.gz", "AMEL00NLD_R_20210010000_01D_MN.rnx",
                                                  "CBW100NLD_R_20210010000_01D_MN.rnx", "amel0010.21g", "dlf10010.21g"};
  const AngleCase cases[] = {
      {"Ponta Delgada, RINEX 3 observations", "pdel0010.21o"},
      {"Delft, RINEX 2 observations", "delf0010.21o"},
  };
  for (const AngleCase &row : cases) {
    SCOPED_TRACE(row.name);
    testsupport::TempFolder folder("orbits");
    Navigation navigation;
    // -y 2 makes the tool write the status file with the "$SAT" lines read below. This test uses
    // the station's real observations, so the tool lists the satellites received there.
    std::string arguments = "-y 2 '" + rinexsample(row.observations) + "'";
    for (const char *file : navigationfiles) {
      ASSERT_TRUE(testsupport::readnavigationfile(rinexsample(file), navigation));
      const std::string plain = plaincopy(file, folder);
      ASSERT_FALSE(plain.empty());
      arguments += " '" + plain + "'";
    }
    Ecef station{};
    ASSERT_TRUE(approxposition(rinexsample(row.observations), station));
    const std::string output = runtool(folder, arguments, "angles.pos");
    ASSERT_FALSE(output.empty());
    // "$SAT,2138,432000.000,G01,1,219.2,20.0,..." week, seconds of week,
    // satellite, frequency, azimuth and elevation to a tenth of a degree:
    // the tenth's rounding takes 0.05 degrees, 0.01 is left for a difference
    // (the tool looks from its own fix, metres from the header's position).
    std::map<char, std::pair<double, double>> worst; // azimuth, elevation
    int compared = 0;
    for (const std::string &line : testsupport::splitlines(testsupport::readtext(output + ".stat"))) {
      int week = 0, frequency = 0, number = 0;
      double seconds = 0.0, azimuth = 0.0, elevation = 0.0;
      char letter = 0;
      // %c and %d split "G01" into the letter G and the number 1. Only lines with all seven values
      // count, and of these only frequency 1, so that a satellite is not compared again for each
      // further frequency.
      if (std::sscanf(line.c_str(), "$SAT,%d,%lf,%c%d,%d,%lf,%lf", &week, &seconds, &letter, &number, &frequency,
                      &azimuth, &elevation) != 7 ||
          frequency != 1 || elevation <= 0.0)
        continue;
      SCOPED_TRACE(line);
      // The tool is run with the systems G, R, E, C and J only, so a letter that is none of the
      // first four is J.
      const GnssSystem system = letter == 'G'   ? GnssSystem::gps
                                : letter == 'R' ? GnssSystem::glonass
                                : letter == 'E' ? GnssSystem::galileo
                                : letter == 'C' ? GnssSystem::beidou
                                                : GnssSystem::qzss;
      LookAngles angles;
      // 2138 * 604800 + 432000 = 1293494400 s. A satellite the tool has used must have an answer
      // here too, so anything but ok ends the test.
      ASSERT_EQ(lookangles(navigation, system, number, week * 604800.0 + seconds, station, angles), OrbitAnswer::ok);
      double azimuthgap = std::abs(angles.azimuth - azimuth);
      // Takes the shorter way round the circle: 359.98 and 0.02 differ by 359.96, which becomes
      // 0.04.
      azimuthgap = std::min(azimuthgap, 360.0 - azimuthgap);
      EXPECT_LT(azimuthgap, 0.06);
      EXPECT_LT(std::abs(angles.elevation - elevation), 0.06);
      // References into the map, so the two lines below change the stored values; a letter seen
      // for the first time starts with 0 and 0.
      auto &[worstazimuth, worstelevation] = worst[letter];
      worstazimuth = std::max(worstazimuth, azimuthgap);
      worstelevation = std::max(worstelevation, std::abs(angles.elevation - elevation));
      ++compared;
    }
    // Guards against a status file that is nearly empty or no longer understood, in which case the
    // loop would compare little or nothing and still pass.
    EXPECT_GT(compared, 100);
    for (const auto &[letter, gaps] : worst)
      std::printf("%s %c: worst azimuth %.3f, elevation %.3f degrees (of %d angles)\n", row.name, letter, gaps.first,
                  gaps.second, compared);
  }
}

} // namespace
} // namespace zenitrax
