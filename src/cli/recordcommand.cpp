#include <chrono>
#include <cmath>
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
#include "core/nmea/framing.h"
#include "core/nmea/nmealog.h"
#include "core/nmea/polldriver.h"
#include "core/signals/signalsinks.h"
#include "core/signals/signalsurvey.h"
#include "serial/porttable.h"
#include "serial/receiverconnection.h"
#include "serial/sourcekinds.h"
#include "serial/termioscomm.h"

namespace zenitrax::cli {
namespace {

using Clock = std::chrono::steady_clock;

struct RecordOptions {
  int com = 0;                       // selected port number, 0: none yet
  std::map<int, std::string> mapped; // --com N=PATH
  std::string port;                  // --port PATH
  serial::LineSpeed speed;           // --baud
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

std::optional<RecordOptions> parse(int argc, char **argv, int first, int &status) {
  status = kExitUsage;
  RecordOptions options;
  const Option table[] = {
      comoption(options.com, options.mapped),
      filename("--port", options.port),
      serial::speedoption(options.speed),
      filename("--load-resume", options.loadresume),
      filename("--survey", options.survey),
      filename("--save-resume", options.saveresume),
      wholenumber("--autosave", "a number of seconds", 1, kMaxAutosave, options.autosave),
      filename("--log", options.log),
      realnumber("--duration", "a number of seconds", 0.0, std::numeric_limits<double>::infinity(), options.duration),
      latitudeoption(options.latitude),
  };
  if (const Reading read = readoptions("record", table, argc, argv, first); !read.go) {
    status = read.status;
    return std::nullopt;
  }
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
  if (const Result inputs = checksurveyinputs(options.survey, options.loadresume); !inputs.ok) {
    complain(inputs.message);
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

// "recorded 48213 characters, 512 sentences (1 with a bad checksum) from
// COM 1 (/dev/ttyUSB0) in 60 s; survey saved to "site.skl"; log "log.txt"".
std::string totals(const PollDriver &driver, const SentenceStream &stream, const std::string &source, double seconds,
                   const RecordOptions &options, bool logfailed) {
  const StreamCounters &counters = stream.counters();
  std::string text = "recorded " + std::to_string(driver.totalcharacters()) + " characters, " +
                     std::to_string(counters.sentences) + " sentences (" + std::to_string(counters.checksum_failures) +
                     " with a bad checksum) from " + source + " in " + std::to_string(std::llround(seconds)) + " s; ";
  text += options.saveresume.empty() ? "survey not saved (no --save-resume)"
                                     : "survey saved to \"" + options.saveresume + "\"";
  if (!options.log.empty()) text += "; log \"" + options.log + "\"" + (logfailed ? " (stopped at a write error)" : "");
  return text;
}

} // namespace

int recordcommand(int argc, char **argv, int first) {
  int ended = kExitOk;
  const auto options = parse(argc, argv, first, ended);
  if (!options) return ended;

  const serial::PortTable table = serial::PortTable::discover(options->mapped);
  const int portnumber = options->port.empty() ? options->com : 1;
  const std::string device = options->port.empty() ? table.path(portnumber) : options->port;
  if (const Result checked = serial::checksourceaddress(device); !checked.ok) {
    complain(checked.message);
    return kExitUsage;
  }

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
  if (!status.take(loadsurvey(*sky, options->loadresume, savesback(options->loadresume, options->saveresume))))
    return status.code();
  if (!status.told(opensurveyfile(surveyfile, options->survey, *sky, *signals))) return status.code();

  serial::TermiosComm comm;
  serial::ReceiverConnection::Options connecting;
  connecting.numbered = options->port.empty();
  serial::ReceiverConnection receiver(
      comm, [&device](int) { return device; }, connecting);
  receiver.setspeed(options->speed);
  if (!status.take(receiver.open(portnumber))) return status.code();
  FileLogSink log;
  if (!status.take(createlog(log, options->log))) {
    receiver.close();
    return status.code();
  }

  catchstopsignals();
  const auto start = Clock::now();
  // The signal-aware survey beside the grids tells the status line the
  // completeness of every satellite system that arrives.
  SurveySink signalsink(*signals);
  SentenceStream stream(log.isopen() ? &log : nullptr, signalsink);
  PollDriver driver(*sky, stream);
  CompletionForecast forecast;
  auto completeness = [&]() {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return completenessstatus(*signals, sitelatitude(SiteSurvey{*sky, signals.get()}, options->latitude), forecast,
                              seconds);
  };
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  auto lastsave = start;
  auto laststatus = start;
  auto lastflush = start;
  bool logfailed = false;
  // A message goes on a line of its own, not into the status line.
  auto tell = [&](const std::string &message) {
    if (terminal) std::fputc('\n', stderr);
    complain(message);
  };
  auto failed = [&](const std::string &message) {
    if (terminal) std::fputc('\n', stderr);
    status.fail(message);
  };

  // The log reaches the disk every second, so a power cut or a kill loses
  // about a second of it; a failure is told at once and the survey goes on.
  auto flushlog = [&]() {
    if (!log.isopen() || logfailed || log.flush(true)) return;
    logfailed = true;
    failed(log.error() + "; the log stops here, the survey goes on");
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
    for (const serial::ConnectionEvent &event : receiver.takeevents()) {
      if (event.kind != serial::ConnectionEvent::Kind::lost) {
        tell(event.text);
        continue;
      }
      tell(event.text + "; the survey so far is kept; trying to reopen it");
      // The stream ended here: the sentence still waiting for the next "$"
      // counts now, and what the reopened source sends starts afresh.
      stream.finish(*sky);
      save();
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
  runpolling(driver, receiver, keepgoing, aftertick);

  // What is left of the stream counts as a last sentence, as at the end of a replay.
  stream.finish(*sky);
  if (terminal) {
    printstatus(driver, stream, *sky, log, completeness());
    std::fputc('\n', stderr);
  }
  if (receiver.sentences() == 0) {
    status.fail(receiver.silencemessage());
  }
  receiver.close();
  flushlog();
  if (const Result closed = log.close(); !logfailed) status.take(closed);
  save();
  // Off a terminal nobody saw the status line: the totals, and where they went.
  if (!terminal) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    complain(totals(driver, stream, receiver.name(), seconds, *options, logfailed));
  }
  return status.code();
}

} // namespace zenitrax::cli
