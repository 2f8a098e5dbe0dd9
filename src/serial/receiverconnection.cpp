#include "serial/receiverconnection.h"

#include <cmath>

#include "serial/porttable.h"
#include "serial/sourcekinds.h"

namespace zenitrax::serial {
namespace {

std::string seconds(std::chrono::seconds span) { return std::to_string(span.count()) + " s"; }

} // namespace

ReceiverConnection::ReceiverConnection(CommApi &comm, DevicePath devicepath, Options options)
    : ReceiverConnection(comm, std::move(devicepath), std::move(options),
                         [] { return std::chrono::steady_clock::now(); }) {}

ReceiverConnection::ReceiverConnection(CommApi &comm, DevicePath devicepath, Options options, Clock clock)
    : comm_(comm), devicepath_(std::move(devicepath)), options_(std::move(options)), clock_(std::move(clock)),
      port_(comm_, devicepath_) {}

ReceiverConnection::~ReceiverConnection() {
  if (state_ != State::closed) close();
}

std::string ReceiverConnection::name() const {
  const std::string path = device();
  if (!options_.numbered) return path;
  return PortTable::name(port_.comport) + " (" + (path.empty() ? "no device" : path) + ")";
}

bool ReceiverConnection::reading() const {
  return state_ == State::open || state_ == State::detecting || state_ == State::connecting;
}

Result ReceiverConnection::open(int port) {
  if (state_ != State::closed) close();
  port_.comport = static_cast<std::uint8_t>(port);
  return opensource();
}

Result ReceiverConnection::choose(int itemindex) {
  // A network source hangs up as it goes; a device is closed by the port
  // logic's own selection, which comes first whatever the new source is.
  source_.reset();
  lost_ = false;
  state_ = State::closed;
  port_.selectport(itemindex);
  return opensource();
}

Result ReceiverConnection::opensource() {
  const std::string address = device();
  if (const Result checked = checksourceaddress(address); !checked.ok)
    return refuse({"not an address", checked.message, ""});
  source_ = makesource(address, {port_, port_.comport, options_.procroot}).value;
  return startsource(true);
}

Result ReceiverConnection::startsource(bool initial) {
  lastattempt_ = clock_();
  const Result started = source_->startopen(options_.connectwait);
  if (started.ok && source_->opening()) {
    state_ = State::connecting;
    initialconnect_ = initial;
    return {};
  }
  return settle(initial);
}

Result ReceiverConnection::settle(bool initial) {
  if (source_->isopen()) {
    sourceopened(clock_());
    return {};
  }
  const Refusal refusal = source_->refusal();
  if (initial && !(options_.retryunreachable && source_->mayanswerlater())) return refuse(refusal);
  // Tried again every 5 seconds; a lost source keeps its own words.
  state_ = State::retrying;
  if (!lost_) {
    words_ = refusal.words;
    advice_ = refusal.advice;
  }
  return Result::failure("cannot open " + name() + ": " + refusal.reason);
}

Result ReceiverConnection::refuse(const Refusal &refusal) {
  state_ = State::failed;
  words_ = refusal.words;
  advice_ = refusal.advice;
  return Result::failure("cannot open " + name() + ": " + refusal.reason);
}

void ReceiverConnection::sourceopened(TimePoint now) {
  words_.clear();
  advice_.clear();
  LineSpeedControl *const speedcontrol = line();
  if (speedcontrol != nullptr && speed_.detect) {
    opened(now);
    startdetection(*speedcontrol, now);
  } else {
    if (speedcontrol != nullptr) speedcontrol->setbaud(speed_.baud);
    opened(now);
  }
  if (lost_ && losttold_) tell(ConnectionEvent::Kind::reopened, name() + " reopened");
  lost_ = false;
}

void ReceiverConnection::close() {
  if (source_) source_->close();
  source_.reset();
  state_ = State::closed;
  lost_ = false;
  words_.clear();
  advice_.clear();
}

void ReceiverConnection::retry() {
  if (state_ != State::retrying) return;
  (void)startsource(false);
}

void ReceiverConnection::opened(TimePoint now) {
  state_ = State::open;
  openedat_ = lastdata_ = loadfrom_ = now;
  sentencesinceopen_ = false;
  silencetold_ = false;
  noise_ = 0;
  loadbytes_ = 0;
  watch_.reset();
}

void ReceiverConnection::setspeed(LineSpeed speed) {
  speed_ = speed;
  loadtold_ = false;
  LineSpeedControl *const speedcontrol = line();
  if (speedcontrol == nullptr || (state_ != State::open && state_ != State::detecting)) return;
  const TimePoint now = clock_();
  if (speed.detect) {
    startdetection(*speedcontrol, now);
    return;
  }
  speedcontrol->setbaud(speed_.baud);
  opened(now); // the silence rule starts afresh at the new speed
}

void ReceiverConnection::startdetection(LineSpeedControl &speedcontrol, TimePoint now) {
  state_ = State::detecting;
  rateindex_ = 0;
  listenat(speedcontrol, kDetectionRates[0], now);
}

void ReceiverConnection::listenat(LineSpeedControl &speedcontrol, std::uint32_t rate, TimePoint now) {
  speedcontrol.setbaud(rate);
  rateuntil_ = now + kDetectListen;
  ratewatch_.reset();
  held_.clear();
}

std::uint32_t ReceiverConnection::detectstep(LineSpeedControl &speedcontrol, std::string &text, std::uint32_t count,
                                             TimePoint now) {
  if (count > 0) {
    held_.append(text.data(), count);
    (void)ratewatch_.take(std::string_view(text.data(), count));
  }
  const std::uint32_t baud = speedcontrol.baud();
  if (ratewatch_.sentences() >= 2) {
    speed_ = LineSpeed{baud, false};
    opened(now);
    tell(ConnectionEvent::Kind::speedfound,
         name() + ": the receiver talks at " + std::to_string(baud) + " baud; reading at that speed");
    // The survey gets the stream from the first whole sentence on.
    text.assign(held_, static_cast<std::size_t>(*ratewatch_.firststart()));
    held_.clear();
    observe(text, now);
    return static_cast<std::uint32_t>(text.size());
  }
  if (now >= rateuntil_ || ratewatch_.characters() >= kDetectNoise) {
    if (++rateindex_ < kDetectionRates.size()) {
      listenat(speedcontrol, kDetectionRates[rateindex_], now);
    } else {
      listenat(speedcontrol, speed_.baud, now);
      speed_.detect = false;
      opened(now);
      tell(ConnectionEvent::Kind::speednotfound, name() + ": no whole NMEA sentence at " + detectionratestext() +
                                                     " baud; the line stays at " + std::to_string(speedcontrol.baud()) +
                                                     " baud");
    }
  }
  return 0;
}

std::uint32_t ReceiverConnection::readcom(std::string &text) {
  const TimePoint now = clock_();
  if (state_ == State::connecting && !source_->opening()) (void)settle(initialconnect_);
  if (state_ == State::retrying && now - lastattempt_ >= kRetryInterval) retry();
  if (state_ != State::open && state_ != State::detecting) return 0;
  std::uint32_t count = source_->readcom(text);
  const bool gone = source_->lost();
  if (state_ == State::detecting) count = detectstep(*line(), text, count, now);
  else if (count > 0) observe(std::string_view(text.data(), count), now);
  if (gone) {
    lose(now, "stopped answering", false);
  } else if (state_ == State::open) {
    checksilence(now);
    if (const LineSpeedControl *speedcontrol = line()) checkload(*speedcontrol, now);
  }
  return count;
}

void ReceiverConnection::observe(std::string_view chunk, TimePoint now) {
  lastdata_ = now;
  loadbytes_ += chunk.size();
  silentloss_ = false;
  const std::uint32_t completed = watch_.take(chunk, true);
  if (completed == 0) {
    noise_ += chunk.size();
    return;
  }
  totalsentences_ += completed;
  sentencesinceopen_ = true;
  lastsentence_ = now;
  noise_ = 0;
  if (silencetold_) {
    silencetold_ = false;
    tell(ConnectionEvent::Kind::receiving, name() + ": whole sentences arrive again");
  }
}

void ReceiverConnection::checksilence(TimePoint now) {
  if (const std::chrono::seconds quiet = source_->quietlimit(); quiet.count() > 0 && now - lastdata_ >= quiet) {
    lose(now, "stopped answering (nothing for " + seconds(quiet) + "); connecting anew", true);
    return;
  }
  if (silencetold_) return;
  const auto limit = sentencesinceopen_ ? kLaterSilence : kFirstSilence;
  if (now - (sentencesinceopen_ ? lastsentence_ : openedat_) < limit) return;
  silencetold_ = true;
  tell(ConnectionEvent::Kind::silent, silencemessage(limit));
}

void ReceiverConnection::checkload(const LineSpeedControl &speedcontrol, TimePoint now) {
  if (loadtold_ || now - loadfrom_ < kLoadWindow) return;
  const std::uint32_t baud = speedcontrol.baud();
  const double elapsed = std::chrono::duration<double>(now - loadfrom_).count();
  // 8N1: ten bit times a character.
  const double share = static_cast<double>(loadbytes_) / (baud / 10.0 * elapsed);
  loadfrom_ = now;
  loadbytes_ = 0;
  // Beyond what the speed could carry at all, the device does not hold the
  // stream to it (a pseudo-terminal, a USB receiver that ignores the setting).
  if (share <= 0.9 || share > 1.1) return;
  loadtold_ = true;
  tell(ConnectionEvent::Kind::lineload,
       name() + ": the stream fills " + std::to_string(static_cast<int>(std::lround(share * 100))) + " % of what " +
           std::to_string(baud) +
           " baud carries, so the receiver is dropping sentences; use a higher speed or fewer messages");
}

void ReceiverConnection::lose(TimePoint now, const std::string &why, bool silently) {
  // A peer that stays silent after each new connection is told about once.
  const bool tellit = !(silently && silentloss_);
  source_->close();
  state_ = State::retrying;
  lost_ = true;
  losttold_ = tellit;
  silentloss_ = silently;
  lastattempt_ = now;
  words_ = "stopped answering";
  if (tellit) tell(ConnectionEvent::Kind::lost, name() + " " + why);
}

std::string ReceiverConnection::silencemessage(std::chrono::seconds quiet) const {
  std::string text = "No whole NMEA sentence from " + name() + " for " + seconds(quiet) + ".";
  const std::vector<std::string> causes =
      source_ ? source_->silencecauses({noise_, options_.detecthint}) : std::vector<std::string>{};
  if (causes.empty()) return text;
  // One cause is told as it is; several are numbered.
  text.append(causes.size() > 1 ? " Likely causes, most likely first: " : " Likely cause: ");
  for (std::size_t i = 0; i < causes.size(); ++i) {
    if (causes.size() > 1) text.append("(").append(std::to_string(i + 1)).append(") ");
    text.append(causes[i]).append(i + 1 < causes.size() ? "; " : ".");
  }
  return text;
}

std::string ReceiverConnection::silencemessage() const {
  const TimePoint now = clock_();
  const TimePoint since = sentencesinceopen_ ? lastsentence_ : openedat_;
  return silencemessage(std::chrono::duration_cast<std::chrono::seconds>(now - since));
}

std::string ReceiverConnection::statewords() const {
  switch (state_) {
  case State::closed: return "closed";
  case State::failed: return words_;
  case State::connecting: return "connecting";
  case State::detecting: return "finding the speed: listening at " + std::to_string(line()->baud()) + " baud";
  case State::open: return source_->openwords();
  case State::retrying: return (lost_ ? "stopped answering" : words_) + "; trying again every 5 seconds";
  }
  return {};
}

std::vector<ConnectionEvent> ReceiverConnection::takeevents() {
  std::vector<ConnectionEvent> taken;
  taken.swap(events_);
  return taken;
}

PortProbe ReceiverConnection::probe(int number) {
  const std::string address = devicepath_(number);
  if (!checksourceaddress(address).ok) return {"not an address", ""};
  return makesource(address, {port_, number, options_.procroot}).value->probe();
}

} // namespace zenitrax::serial
