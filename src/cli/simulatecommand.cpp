#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/optiontable.h"
#include "cli/signals.h"
#include "core/io/atomicwrite.h"
#include "core/io/systemerror.h"
#include "core/simulation/receiversim.h"
#include "core/simulation/stationsim.h"
#include "core/station/gnsstime.h"

namespace zenitrax::cli {
namespace {

// Serves the stream on a new pseudo-terminal at the pace of a serial line
// (ten bit times a character), then keeps it open until interrupted so a
// reader never sees the line drop. The terminal never makes it wait: what a
// slow reader (or none) leaves in the full terminal waits for the next tick,
// so a stop signal is always seen within a tick.
int servepty(const SimulationOptions &simulation, long long baud) {
  int master = -1;
  int slave = -1;
  ExitStatus status;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    return status.fail(systemerror("cannot create a pseudo-terminal", errno));
  // Raw, as a receiver's line would be: no echo back, no CR/NL translation.
  termios settings{};
  if (::tcgetattr(slave, &settings) == 0) {
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B4800);
    ::cfsetospeed(&settings, B4800);
    ::tcsetattr(slave, TCSANOW, &settings);
  }
  if (const int flags = ::fcntl(master, F_GETFL); flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(slave);
    ::close(master);
    return status.fail(systemerror("cannot prepare the pseudo-terminal", error));
  }
  const char *name = ::ttyname(slave);
  std::printf("%s\n", name != nullptr ? name : "?");
  std::fflush(stdout);
  catchstopsignals();

  ReceiverSimulator simulator(simulation);
  std::string pending;
  const auto tick = std::chrono::milliseconds(100);
  const auto pertick = static_cast<std::size_t>(std::max(1LL, baud / 100)); // baud / 10 per second
  auto next = std::chrono::steady_clock::now();
  while (!stoprequested()) {
    while (pending.size() < pertick && !simulator.done()) simulator.nextsecond(pending);
    const std::size_t size = std::min(pertick, pending.size());
    if (size > 0) {
      // The terminal does not block: a stop signal is seen even while nobody reads.
      const ssize_t written = ::write(master, pending.data(), size);
      if (written > 0) pending.erase(0, static_cast<std::size_t>(written));
      if (written < 0 && errno != EAGAIN && errno != EINTR) {
        status.fail(systemerror("cannot write to the pseudo-terminal", errno));
        break;
      }
    }
    next += tick;
    std::this_thread::sleep_until(next);
  }
  ::close(slave);
  ::close(master);
  return status.code();
}

// "YYYY-MM-DD" as the GPS time of its midnight; false for anything else.
bool readdate(std::string_view text, double &gpstime) {
  int year = 0, month = 0, day = 0;
  char tail = 0;
  if (text.size() != 10 || std::sscanf(std::string(text).c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3)
    return false;
  if (year < 1981 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  const CalendarTime date{year, month, day, 0, 0, 0.0};
  if (calendarfromseconds(secondssincegpsepoch(date)).day != day) return false; // no 31 April
  gpstime = secondssincegpsepoch(date);
  return true;
}

bool writefile(const std::string &path, const std::string &text) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file != nullptr && std::fclose(file) != 0) written = false;
  return written;
}

struct StationFiles {
  std::string obs;
  std::string nav;
  std::string qualitytruth; // optional
  std::string skytruth;     // optional
};

// The station day: the navigation file whole (it is small), the
// observations and the sky a stretch of epochs at a time. Files that could
// not be finished are removed rather than left looking like a shorter day.
int writestationday(const StationOptions &options, const StationFiles &files) {
  ExitStatus status;
  // Files only: a device or folder is refused before anything is written,
  // and a file of ours can be removed again when it could not be finished.
  for (const std::string *path : {&files.obs, &files.nav, &files.qualitytruth, &files.skytruth})
    if (!path->empty() && !status.take(checksavetarget(*path))) return status.code();
  std::FILE *out = std::fopen(files.obs.c_str(), "wb");
  if (out == nullptr) return status.fail(systemerror("cannot create", files.obs, errno));
  std::FILE *skyout = nullptr;
  if (!files.skytruth.empty() && (skyout = std::fopen(files.skytruth.c_str(), "wb")) == nullptr) {
    const int error = errno;
    std::fclose(out);
    std::remove(files.obs.c_str());
    return status.fail(systemerror("cannot create", files.skytruth, error));
  }
  const auto abandon = [&]() {
    std::remove(files.obs.c_str());
    if (skyout != nullptr) std::remove(files.skytruth.c_str());
  };
  StationSimulator simulator(options);
  if (!writefile(files.nav, simulator.navigationfile())) {
    const int error = errno;
    std::fclose(out);
    if (skyout != nullptr) std::fclose(skyout);
    abandon();
    std::remove(files.nav.c_str());
    return status.fail(systemerror("cannot write", files.nav, error));
  }
  std::string block;
  std::string sky = "time,system,satellite,signal,azimuth,elevation,cn0\n";
  simulator.appendheader(block);
  bool failed = false;
  const std::string *failing = &files.obs;
  while (!failed) {
    for (int i = 0; i < 120 && !simulator.done(); ++i) simulator.appendepoch(block, skyout != nullptr ? &sky : nullptr);
    failed = std::fwrite(block.data(), 1, block.size(), out) != block.size();
    if (!failed && skyout != nullptr && std::fwrite(sky.data(), 1, sky.size(), skyout) != sky.size()) {
      failed = true;
      failing = &files.skytruth;
    }
    block.clear();
    sky.clear();
    if (simulator.done()) break;
  }
  int error = errno;
  if (std::fclose(out) != 0 && !failed) failed = true, error = errno;
  if (skyout != nullptr && std::fclose(skyout) != 0 && !failed) failed = true, error = errno, failing = &files.skytruth;
  if (failed) {
    abandon();
    return status.fail(systemerror("cannot write", *failing, error));
  }
  if (!files.qualitytruth.empty() && !writefile(files.qualitytruth, simulator.truthcsv()))
    return status.fail(systemerror("cannot write", files.qualitytruth, errno));
  return kExitOk;
}

} // namespace

int simulatecommand(int argc, char **argv, int first) {
  SimulationOptions simulation;
  std::string output;
  std::string truth;
  bool pty = false;
  long long baud = 4800;
  bool rinex = false;
  bool nmeaonly = false; // an option of the NMEA stream was given
  StationOptions station;
  bool stationonly = false; // an option of the station day was given
  StationFiles files;
  double start = 0.0;
  readdate("2024-05-06", start);
  const auto stationoption = [&stationonly](Option option) {
    return Option{option.name, option.takes, [&stationonly, set = option.set](std::string_view value) {
                    stationonly = true;
                    return set(value);
                  }};
  };
  const auto nmeaoption = [&nmeaonly](Option option) {
    return Option{option.name, option.takes, [&nmeaonly, set = option.set](std::string_view value) {
                    nmeaonly = true;
                    return set(value);
                  }};
  };
  const Option table[] = {
      realnumber("--hours", "a number of hours", 0.0, 24.0 * 365, simulation.hours),
      {"--site", "rooftop, harbour, garden or clearing",
       [&simulation](std::string_view value) { return simulatedsitenamed(value, simulation.site); }},
      nmeaoption(
          {"--receiver", "single or dual",
           [&simulation](std::string_view value) { return simulatedreceivernamed(value, simulation.receiver); }}),
      realnumber("--elevation-mask", "an elevation in degrees", 0.0, 90.0, simulation.elevationmask),
      nmeaoption(flag("--moving", simulation.moving)),
      wholenumber("--seed", "a whole number", 0, std::numeric_limits<long long>::max(), simulation.seed),
      nmeaoption(filename("--output", output)),
      filename("--truth", truth),
      nmeaoption(flag("--pty", pty)),
      nmeaoption(wholenumber("--baud", "a rate", 300, 4000000, baud)),
      {"--format", "nmea or rinex",
       [&rinex](std::string_view value) {
         rinex = value == "rinex";
         return value == "rinex" || value == "nmea";
       }},
      stationoption(filename("--obs", files.obs)),
      stationoption(filename("--nav", files.nav)),
      stationoption(filename("--quality-truth", files.qualitytruth)),
      stationoption(filename("--sky-truth", files.skytruth)),
      stationoption(wholenumber("--interval", "a number of seconds", 1, 3600, station.interval)),
      stationoption(
          {"--start", "a date YYYY-MM-DD", [&start](std::string_view value) { return readdate(value, start); }}),
  };
  if (const Reading read = readoptions("simulate", table, argc, argv, first); !read.go) return read.status;

  if (rinex && nmeaonly) {
    complain("--receiver, --moving, --output, --pty and --baud are options of the NMEA stream, not of --format rinex");
    return kExitUsage;
  }
  if (!rinex && stationonly) {
    complain("--obs, --nav, --quality-truth, --sky-truth, --interval and --start go with --format rinex");
    return kExitUsage;
  }
  if (rinex) {
    const std::string &obs = files.obs, &nav = files.nav;
    if (obs.empty() || nav.empty() || obs == "-" || nav == "-" || obs == nav) {
      complain("--format rinex needs --obs FILE and --nav FILE, two files of their own");
      return kExitUsage;
    }
    // Every other file apart from these two and from each other.
    const std::pair<const char *, const std::string *> others[] = {
        {"--truth", &truth}, {"--quality-truth", &files.qualitytruth}, {"--sky-truth", &files.skytruth}};
    for (const auto &[name, path] : others) {
      bool shared = !path->empty() && (*path == "-" || *path == obs || *path == nav);
      for (const auto &[othername, other] : others)
        if (other != path && !path->empty() && *other == *path) shared = true;
      if (shared) {
        complain(std::string(name) + " needs a file of its own");
        return kExitUsage;
      }
    }
  }

  if (!truth.empty()) {
    // The site's known horizon, for scoring estimates made from the stream.
    if (truth == "-" || truth == output) {
      complain("--truth needs a file of its own");
      return kExitUsage;
    }
    const std::string csv = sitetruthcsv(simulation.site);
    std::FILE *file = std::fopen(truth.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(csv.data(), 1, csv.size(), file) == csv.size();
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written) return ExitStatus().fail(systemerror("cannot write", truth, errno));
  }

  if (rinex) {
    station.site = simulation.site;
    station.hours = simulation.hours;
    station.seed = simulation.seed;
    station.elevationmask = simulation.elevationmask;
    station.start = start;
    return writestationday(station, files);
  }

  if (pty) {
    if (!output.empty()) {
      complain("--pty and --output do not go together");
      return kExitUsage;
    }
    return servepty(simulation, baud);
  }

  ExitStatus status;
  std::FILE *out = stdout;
  if (!output.empty() && output != "-") {
    out = std::fopen(output.c_str(), "wb");
    if (out == nullptr) return status.fail(systemerror("cannot create", output, errno));
  }
  ReceiverSimulator simulator(simulation);
  std::string burst;
  bool failed = false;
  while (!simulator.done() && !failed) {
    burst.clear();
    for (int i = 0; i < 600 && !simulator.done(); ++i) simulator.nextsecond(burst);
    failed = std::fwrite(burst.data(), 1, burst.size(), out) != burst.size();
  }
  if (std::fflush(out) != 0) failed = true;
  if (out != stdout && std::fclose(out) != 0) failed = true;
  if (failed) return status.fail(systemerror("cannot write the simulated stream", errno));
  return kExitOk;
}

} // namespace zenitrax::cli
