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
#include "core/nmea/nmealog.h"
#include "core/nmea/polldriver.h"
#include "core/survey/survey.h"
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

void printstatus(const PollDriver &driver, const Survey &survey, const FileLogSink &log,
                 const std::string &completeness) {
  const SkyState &sky = survey.sky();
  std::fprintf(stderr, "\r%llu characters, %llu sentences, %d in view  %s %s  %s%s\x1b[K",
               static_cast<unsigned long long>(driver.totalcharacters()),
               static_cast<unsigned long long>(survey.counters().sentences), sky.satsinview,
               latin1toutf8(sky.latitudetext).c_str(), latin1toutf8(sky.longitudetext).c_str(), completeness.c_str(),
               log.error().empty() ? "" : "  LOG STOPPED (write error)");
}

// "recorded 48213 characters, 512 sentences (1 with a bad checksum) from
// COM 1 (/dev/ttyUSB0) in 60 s; survey saved to "site.skl"; log "log.txt"".
std::string totals(const PollDriver &driver, const Survey &survey, const std::string &source, double seconds,
                   const RecordOptions &options, bool logfailed) {
  const StreamCounters &counters = survey.counters();
  std::string text = "recorded " + std::to_string(driver.totalcharacters()) + " characters, " +
                     std::to_string(counters.sentences) + " sentences (" + std::to_string(counters.checksum_failures) +
                     " with a bad checksum) from " + source + " in " + std::to_string(std::llround(seconds)) + " s; ";
  text += options.saveresume.empty() ? "survey not saved (no --save-resume)"
                                     : "survey saved to \"" + options.saveresume + "\"";
  if (!options.log.empty()) text += "; log \"" + options.log + "\"" + (logfailed ? " (stopped at a write error)" : "");
  return text;
}

// The device or network address behind the port the options name; a
// network address that does not parse is a usage error (false after
// complaining).
bool resolvedevice(const RecordOptions &options, int &portnumber, std::string &device) {
  const serial::PortTable table = serial::PortTable::discover(options.mapped);
  portnumber = options.port.empty() ? options.com : 1;
  device = options.port.empty() ? table.path(portnumber) : options.port;
  if (const Result checked = serial::checksourceaddress(device); !checked.ok) {
    complain(checked.message);
    return false;
  }
  return true;
}

// Every check comes before any output is opened: a refused run leaves the
// files of another run (or of yesterday) as they are.
Result checkoutputs(const RecordOptions &options, const std::string &device) {
  InputFiles inputs;
  inputs.add("the port \"" + device + "\"", device);
  if (Result usable = checkoutput(inputs, "--survey", options.survey, OutputKind::replaced); !usable.ok) return usable;
  inputs.add("--survey \"" + options.survey + "\"", options.survey);
  if (Result usable = checkoutput(inputs, "--save-resume", options.saveresume, OutputKind::replaced); !usable.ok)
    return usable;
  inputs.add("--load-resume \"" + options.loadresume + "\"", options.loadresume);
  return checkoutput(inputs, "--log", options.log, OutputKind::written);
}

// One recording from open to close: the survey and its files, what happens
// after each poll tick (news of the receiver, the log's flush, the autosave,
// the status line) and the end.
class Recording {
public:
  Recording(const RecordOptions &options, serial::ReceiverConnection &receiver, ExitStatus &status)
      : options_(options), receiver_(receiver), status_(status), terminal_(::isatty(STDERR_FILENO) == 1) {}

  // Loads what the run continues; false when it cannot start.
  bool load() {
    if (!status_.take(
            loadsurvey(survey_.sky(), options_.loadresume, savesback(options_.loadresume, options_.saveresume))))
      return false;
    return status_.told(opensurveyfile(surveyfile_, options_.survey, survey_.sky(), survey_.signalsurvey()));
  }

  bool openlog() {
    if (!status_.take(createlog(log_, options_.log))) return false;
    if (log_.isopen()) survey_.setlog(&log_);
    return true;
  }

  void run() {
    start_ = lastsave_ = laststatus_ = lastflush_ = Clock::now();
    runpolling(
        driver_, receiver_, [this] { return keepgoing(); }, [this] { aftertick(); });
  }

  void end() {
    // What is left of the stream counts as a last sentence, as at the end of a replay.
    survey_.finish();
    if (terminal_) {
      printstatus(driver_, survey_, log_, completeness());
      std::fputc('\n', stderr);
    }
    if (receiver_.sentences() == 0) status_.fail(receiver_.silencemessage());
    receiver_.close();
    flushlog();
    if (const Result closed = log_.close(); !logfailed_) status_.take(closed);
    save();
    // Off a terminal nobody saw the status line: the totals, and where they went.
    if (!terminal_) complain(totals(driver_, survey_, receiver_.name(), elapsed(), options_, logfailed_));
  }

private:
  double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

  // The status line's completeness of every satellite system that arrived.
  std::string completeness() {
    return completenessstatus(survey_.signalsurvey(), sitelatitude(survey_.view(true), options_.latitude), forecast_,
                              elapsed());
  }

  // A message goes on a line of its own, not into the status line.
  void tell(const std::string &message) {
    if (terminal_) std::fputc('\n', stderr);
    complain(message);
  }
  void failed(const std::string &message) {
    if (terminal_) std::fputc('\n', stderr);
    status_.fail(message);
  }

  // The log reaches the disk every second, so a power cut or a kill loses
  // about a second of it; a failure is told at once and the survey goes on.
  void flushlog() {
    if (!log_.isopen() || logfailed_ || log_.flush(true)) return;
    logfailed_ = true;
    failed(log_.error() + "; the log stops here, the survey goes on");
  }

  void save() {
    flushlog();
    status_.take(savesurvey(survey_.sky(), options_.saveresume));
    status_.told(savesurveyfile(surveyfile_, survey_.sky(), survey_.signalsurvey()));
  }

  bool keepgoing() const {
    if (stoprequested()) return false;
    return !options_.duration || elapsed() < *options_.duration;
  }

  void tellevents() {
    for (const serial::ConnectionEvent &event : receiver_.takeevents()) {
      if (event.kind != serial::ConnectionEvent::Kind::lost) {
        tell(event.text);
        continue;
      }
      tell(event.text + "; the survey so far is kept; trying to reopen it");
      // The stream ended here: the sentence still waiting for the next "$"
      // counts now, and what the reopened source sends starts afresh.
      survey_.endofstream();
      save();
    }
  }

  void aftertick() {
    tellevents();
    const auto now = Clock::now();
    if (now - lastflush_ >= std::chrono::seconds(1)) {
      lastflush_ = now;
      flushlog();
    }
    if (now - lastsave_ >= std::chrono::seconds(options_.autosave)) {
      lastsave_ = now;
      save();
    }
    if (terminal_ && now - laststatus_ >= std::chrono::seconds(2)) {
      laststatus_ = now;
      printstatus(driver_, survey_, log_, completeness());
    }
  }

  const RecordOptions &options_;
  serial::ReceiverConnection &receiver_;
  ExitStatus &status_;
  const bool terminal_;
  // The signal-aware survey beside the grids tells the status line the
  // completeness of every satellite system that arrives.
  Survey survey_{SignalIntake::direct};
  SurveyFile surveyfile_;
  FileLogSink log_;
  PollDriver driver_{survey_};
  CompletionForecast forecast_;
  Clock::time_point start_, lastsave_, laststatus_, lastflush_;
  bool logfailed_ = false;
};

} // namespace

int recordcommand(int argc, char **argv, int first) {
  int ended = kExitOk;
  const auto options = parse(argc, argv, first, ended);
  if (!options) return ended;
  int portnumber = 0;
  std::string device;
  if (!resolvedevice(*options, portnumber, device)) return kExitUsage;
  ExitStatus status;
  if (!status.take(checkoutputs(*options, device))) return status.code();

  serial::TermiosComm comm;
  serial::ReceiverConnection::Options connecting;
  connecting.numbered = options->port.empty();
  serial::ReceiverConnection receiver(
      comm, [&device](int) { return device; }, connecting);
  receiver.setspeed(options->speed);
  auto recording = std::make_unique<Recording>(*options, receiver, status);
  if (!recording->load()) return status.code();
  if (!status.take(receiver.open(portnumber))) return status.code();
  if (!recording->openlog()) {
    receiver.close();
    return status.code();
  }
  catchstopsignals();
  recording->run();
  recording->end();
  return status.code();
}

} // namespace zenitrax::cli
