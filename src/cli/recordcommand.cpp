#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/optiontable.h"
#include "cli/signals.h"
#include "cli/siteproducts.h"
#include "cli/surveyfiles.h"
#include "core/completeness/completionforecast.h"
#include "core/completeness/streamtally.h"
#include "core/nmea/framing.h"
#include "core/nmea/nmealog.h"
#include "core/nmea/polldriver.h"
#include "serial/networksource.h"
#include "serial/porttable.h"
#include "serial/serialport.h"
#include "serial/serialsource.h"
#include "serial/sourceaddress.h"
#include "serial/termioscomm.h"

namespace zenitrax::cli {
namespace {

using Clock = std::chrono::steady_clock;

struct RecordOptions {
  int com = 0;                       // selected port number, 0: none yet
  std::map<int, std::string> mapped; // --com N=PATH
  std::string port;                  // --port PATH
  std::string loadresume;
  std::string survey;
  std::string saveresume;
  long long autosave = 600; // [s]
  std::string log;
  std::optional<double> duration; // [s]
  std::optional<double> latitude; // [deg]
};

// Seconds beyond this would overflow the clock's arithmetic (nanoseconds in 64 bits).
constexpr long long kMaxAutosave = 365LL * 24 * 3600;

std::optional<RecordOptions> parse(int argc, char **argv, int first) {
  RecordOptions options;
  const Option table[] = {
      comoption(options.com, options.mapped),
      filename("--port", options.port),
      filename("--load-resume", options.loadresume),
      filename("--survey", options.survey),
      filename("--save-resume", options.saveresume),
      wholenumber("--autosave", "a number of seconds", 1, kMaxAutosave, options.autosave),
      filename("--log", options.log),
      realnumber("--duration", "a number of seconds", 0.0, std::numeric_limits<double>::infinity(), options.duration),
      latitudeoption(options.latitude),
  };
  if (!parseoptions("record", table, argc, argv, first)) return std::nullopt;
  if (options.com == 0 && options.port.empty()) {
    if (options.mapped.size() == 1) {
      options.com = options.mapped.begin()->first; // --com N=PATH alone picks N
    } else {
      complain("record needs --com N or --port PATH");
      return std::nullopt;
    }
  }
  if (options.com != 0 && !options.port.empty()) {
    complain("give either --com N or --port PATH, not both");
    return std::nullopt;
  }
  if (const std::string conflict = surveyconflict(options.survey, options.loadresume); !conflict.empty()) {
    complain(conflict);
    return std::nullopt;
  }
  return options;
}

void printstatus(const PollDriver &driver, const SentenceStream &stream, const SkyState &sky, const FileLogSink &log,
                 const std::string &completeness) {
  std::fprintf(stderr, "\r%llu characters, %llu sentences, %d in view  %s %s  %s%s\x1b[K",
               static_cast<unsigned long long>(driver.totalcharacters()),
               static_cast<unsigned long long>(stream.counters().sentences), sky.satsinview,
               latin1toutf8(sky.latitudetext).c_str(), latin1toutf8(sky.longitudetext).c_str(), completeness.c_str(),
               log.error().empty() ? "" : "  LOG STOPPED (write error)");
}

} // namespace

int recordcommand(int argc, char **argv, int first) {
  const auto options = parse(argc, argv, first);
  if (!options) return kExitUsage;

  const serial::PortTable table = serial::PortTable::discover(options->mapped);
  const int portnumber = options->port.empty() ? options->com : 1;
  const std::string device = options->port.empty() ? table.path(portnumber) : options->port;
  const std::string portname =
      options->port.empty() ? serial::PortTable::name(portnumber) + " (" + (device.empty() ? "no device" : device) + ")"
                            : device;

  // Every check comes before any output is opened: a refused run leaves the
  // files of another run (or of yesterday) as they are.
  ExitStatus status;
  InputFiles inputs;
  inputs.add("the port \"" + device + "\"", device);
  if (!status.take(checkoutput(inputs, "--survey", options->survey, OutputKind::replaced))) return status.code();
  inputs.add("--survey \"" + options->survey + "\"", options->survey);
  if (!status.take(checkoutput(inputs, "--save-resume", options->saveresume, OutputKind::replaced)))
    return status.code();
  inputs.add("--load-resume \"" + options->loadresume + "\"", options->loadresume);
  if (!status.take(checkoutput(inputs, "--log", options->log, OutputKind::written))) return status.code();

  auto sky = std::make_unique<SkyState>();
  auto signals = std::make_unique<SignalSurvey>();
  SurveyFile surveyfile;
  if (!status.take(loadsurvey(*sky, options->loadresume))) return status.code();
  if (!status.told(opensurveyfile(surveyfile, options->survey, *sky, *signals))) return status.code();

  const ValueResult<serial::SourceAddress> address = serial::parsesourceaddress(device);
  if (!address.ok) {
    complain(address.message);
    return kExitUsage;
  }
  // A device path is a serial port with its port logic; an address a network source.
  serial::TermiosComm comm;
  serial::SerialPort port(comm, [&device](int) { return device; });
  port.comport = static_cast<std::uint8_t>(portnumber);
  std::unique_ptr<serial::ByteSource> source;
  if (address.value.kind == serial::SourceAddress::Kind::serialdevice)
    source = std::make_unique<serial::SerialSource>(port);
  else source = std::make_unique<serial::NetworkSource>(address.value);
  if (const Result opened = source->open(); !opened.ok)
    return status.fail("cannot open " + portname + ": " + opened.message);
  FileLogSink log;
  if (!status.take(createlog(log, options->log))) {
    source->close();
    return status.code();
  }

  catchstopsignals();
  const auto start = Clock::now();
  // The tally tells the status line which satellite systems arrive.
  StreamTally tally(log.isopen() ? &log : nullptr);
  SentenceStream stream(&tally);
  PollDriver driver(*sky, stream);
  CompletionForecast forecast;
  auto completeness = [&]() {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return completenessstatus(*sky, sitelatitude(*sky, options->latitude), tally.systems(), forecast, seconds);
  };
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  auto lastsave = start;
  auto laststatus = start;
  auto lastreopen = start;
  auto lastflush = start;
  bool lost = false;
  bool logfailed = false;

  // The log reaches the disk every second, so a power cut or a kill loses
  // about a second of it; a failure is told at once and the survey goes on.
  auto flushlog = [&]() {
    if (!log.isopen() || logfailed || log.flush(true)) return;
    logfailed = true;
    if (terminal) std::fputc('\n', stderr);
    status.fail(log.error() + "; the log stops here, the survey goes on");
  };
  auto save = [&]() {
    flushlog();
    status.take(savesurvey(*sky, options->saveresume));
    status.told(savesurveyfile(surveyfile, *sky, *signals));
  };
  auto keepgoing = [&]() {
    if (stoprequested()) return false;
    if (!options->duration) return true;
    return std::chrono::duration<double>(Clock::now() - start).count() < *options->duration;
  };
  auto aftertick = [&]() {
    const auto now = Clock::now();
    if (source->lost() && !lost) {
      lost = true;
      if (terminal) std::fputc('\n', stderr);
      complain(portname + " stopped answering; the survey so far is kept; trying to reopen it");
      // The stream ended here: the sentence still waiting for the next "$"
      // counts now, and what the reopened source sends starts afresh.
      stream.finish(*sky);
      source->close();
      lastreopen = now;
      save();
    }
    if (lost && now - lastreopen >= std::chrono::seconds(5)) {
      lastreopen = now;
      if (source->open().ok) {
        lost = false;
        complain(portname + " reopened");
      }
    }
    if (now - lastflush >= std::chrono::seconds(1)) {
      lastflush = now;
      flushlog();
    }
    if (now - lastsave >= std::chrono::seconds(options->autosave)) {
      lastsave = now;
      save();
    }
    if (terminal && now - laststatus >= std::chrono::seconds(2)) {
      laststatus = now;
      printstatus(driver, stream, *sky, log, completeness());
    }
  };
  runpolling(driver, *source, keepgoing, aftertick);

  // What is left of the stream counts as a last sentence, as at the end of a replay.
  stream.finish(*sky);
  if (terminal) {
    printstatus(driver, stream, *sky, log, completeness());
    std::fputc('\n', stderr);
  }
  source->close();
  flushlog();
  if (const Result closed = log.close(); !logfailed) status.take(closed);
  save();
  return status.code();
}

} // namespace zenitrax::cli
