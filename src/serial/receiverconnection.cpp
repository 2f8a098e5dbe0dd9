#include "serial/receiverconnection.h"

#include <cmath>

#include <unistd.h>

#include "serial/deviceholders.h"
#include "serial/networksource.h"
#include "serial/portaccess.h"
#include "serial/porttable.h"
#include "serial/tcpconnect.h"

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
  if (isnetworkaddress(device())) return opennetwork();
  if (!port_.openselected()) return serialrefused();
  return serialopened();
}

Result ReceiverConnection::choose(int itemindex) {
  const int number = itemindex + 1;
  if (network_ || connecting_) {
    connecting_.reset();
    if (network_) network_->close();
    network_.reset();
  }
  address_.reset();
  lost_ = false;
  state_ = State::closed;
  if (isnetworkaddress(devicepath_(number))) {
    // The port logic's own steps, with a network source in place of its open.
    port_.portopen = false;
    port_.comport = static_cast<std::uint8_t>(number);
    if (port_.portisopen()) port_.closecom();
    return opennetwork();
  }
  if (!port_.ComboBox1Change(itemindex)) return serialrefused();
  return serialopened();
}

Result ReceiverConnection::serialrefused() {
  port_.portopen = false;
  const std::string path = device();
  if (path.empty()) return refuse("nothing stands behind it", "no device", "");
  const OpenRefusal refusal = refusalof(path, port_.openerror(), options_.procroot);
  return refuse(refusal.reason, refusal.words, refusal.advice);
}

Result ReceiverConnection::serialopened() {
  // The device vanished between the probe and the open.
  if (port_.comhandle == kInvalidHandle) return serialrefused();
  words_.clear();
  advice_.clear();
  const TimePoint now = clock_();
  baud_ = kDefaultBaud; // the port logic's row 1
  if (speed_.detect) {
    opened(now);
    startdetection(now);
  } else {
    applyspeed();
    opened(now);
  }
  return {};
}

Result ReceiverConnection::refuse(const std::string &reason, const std::string &words, const std::string &advice) {
  state_ = State::failed;
  words_ = words;
  advice_ = advice;
  return Result::failure("cannot open " + name() + ": " + reason);
}

Result ReceiverConnection::opennetwork() {
  const ValueResult<SourceAddress> parsed = parsesourceaddress(device());
  if (!parsed.ok) return refuse(parsed.message, "not an address", "");
  address_ = parsed.value;
  initialconnect_ = true;
  return connectnetwork();
}

Result ReceiverConnection::connectnetwork() {
  lastattempt_ = clock_();
  connecting_ = std::make_unique<BackgroundConnect>(*address_, kConnectTimeout);
  state_ = State::connecting;
  (void)connecting_->waitfor(options_.connectwait);
  return finishconnect();
}

Result ReceiverConnection::finishconnect() {
  if (!connecting_ || !connecting_->finished()) return {};
  TcpConnected outcome = connecting_->take();
  connecting_.reset();
  Result result;
  if (outcome.fd >= 0) {
    network_ = std::make_unique<NetworkSource>(*address_);
    result = network_->attach(outcome.fd);
    if (!result.ok) network_.reset();
    else outcome.words.clear();
  } else {
    result = Result::failure(outcome.problem);
  }
  const bool initial = initialconnect_;
  initialconnect_ = false;
  if (!result.ok) {
    result.message = "cannot open " + name() + ": " + result.message;
    words_ = outcome.words.empty() ? "not connected" : outcome.words;
    if (initial && !options_.retryunreachable) state_ = State::failed;
    else state_ = State::retrying;
    return result;
  }
  words_.clear();
  opened(clock_());
  if (lost_ && losttold_) tell(ConnectionEvent::Kind::reopened, name() + " reopened");
  lost_ = false;
  return {};
}

void ReceiverConnection::close() {
  connecting_.reset();
  if (network_) network_->close();
  network_.reset();
  address_.reset();
  port_.portopen = false;
  if (port_.portisopen()) port_.closecom();
  state_ = State::closed;
  lost_ = false;
  words_.clear();
  advice_.clear();
}

void ReceiverConnection::closesource() {
  connecting_.reset();
  if (network_) {
    network_->close();
    network_.reset();
  } else {
    // The device is gone: the port logic's close, without the open-port test.
    port_.portopen = false;
    port_.closecom();
  }
}

void ReceiverConnection::retry() {
  if (state_ != State::retrying) return;
  lastattempt_ = clock_();
  if (address_) {
    (void)connectnetwork();
    return;
  }
  if (port_.openselected() && port_.comhandle != kInvalidHandle) {
    (void)serialopened();
    if (lost_ && losttold_) tell(ConnectionEvent::Kind::reopened, name() + " reopened");
    lost_ = false;
    return;
  }
  port_.portopen = false;
  if (!lost_) {
    const OpenRefusal refusal = refusalof(device(), port_.openerror(), options_.procroot);
    words_ = refusal.words;
    advice_ = refusal.advice;
  }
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

void ReceiverConnection::applyspeed() {
  if (speed_.baud == baud_) return;
  (void)port_.SetLineSpeed(speed_.baud);
  // What the device took, which a refusing driver may have left as it was.
  baud_ = port_.portisopen() ? port_.comdcb.BaudRate : speed_.baud;
}

void ReceiverConnection::setspeed(LineSpeed speed) {
  speed_ = speed;
  loadtold_ = false;
  if (network_ || address_ || (state_ != State::open && state_ != State::detecting)) return;
  const TimePoint now = clock_();
  if (speed.detect) {
    startdetection(now);
    return;
  }
  applyspeed();
  opened(now); // the silence rule starts afresh at the new speed
}

void ReceiverConnection::startdetection(TimePoint now) {
  state_ = State::detecting;
  rateindex_ = 0;
  listenat(kDetectionRates[0], now);
}

void ReceiverConnection::listenat(std::uint32_t rate, TimePoint now) {
  if (baud_ != rate) {
    (void)port_.SetLineSpeed(rate);
    baud_ = rate;
  }
  rateuntil_ = now + kDetectListen;
  ratewatch_.reset();
  held_.clear();
}

std::uint32_t ReceiverConnection::detectstep(std::string &text, std::uint32_t count, TimePoint now) {
  if (count > 0) {
    held_.append(text.data(), count);
    (void)ratewatch_.take(std::string_view(text.data(), count));
  }
  if (ratewatch_.sentences() >= 2) {
    speed_ = LineSpeed{baud_, false};
    opened(now);
    tell(ConnectionEvent::Kind::speedfound,
         name() + ": the receiver talks at " + std::to_string(baud_) + " baud; reading at that speed");
    // The survey gets the stream from the first whole sentence on.
    text.assign(held_, static_cast<std::size_t>(*ratewatch_.firststart()));
    held_.clear();
    observe(text, now);
    return static_cast<std::uint32_t>(text.size());
  }
  if (now >= rateuntil_ || ratewatch_.characters() >= kDetectNoise) {
    if (++rateindex_ < kDetectionRates.size()) {
      listenat(kDetectionRates[rateindex_], now);
    } else {
      listenat(speed_.baud, now);
      speed_.detect = false;
      opened(now);
      tell(ConnectionEvent::Kind::speednotfound, name() + ": no whole NMEA sentence at " + detectionratestext() +
                                                     " baud; the line stays at " + std::to_string(baud_) + " baud");
    }
  }
  return 0;
}

std::uint32_t ReceiverConnection::readcom(std::string &text) {
  const TimePoint now = clock_();
  if (state_ == State::connecting) (void)finishconnect();
  if (state_ == State::retrying && now - lastattempt_ >= kRetryInterval) retry();
  if (state_ != State::open && state_ != State::detecting) return 0;
  std::uint32_t count = network_ ? network_->readcom(text) : port_.readcom(text);
  const bool gone = network_ ? network_->lost() : port_.portlost();
  if (state_ == State::detecting) count = detectstep(text, count, now);
  else if (count > 0) observe(std::string_view(text.data(), count), now);
  if (gone) {
    lose(now, "stopped answering", false);
  } else if (state_ == State::open) {
    checksilence(now);
    checkload(now);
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
  if (network_ && now - lastdata_ >= kNetworkSilence) {
    lose(now, "stopped answering (nothing for " + seconds(kNetworkSilence) + "); connecting anew", true);
    return;
  }
  if (silencetold_) return;
  const auto limit = sentencesinceopen_ ? kLaterSilence : kFirstSilence;
  if (now - (sentencesinceopen_ ? lastsentence_ : openedat_) < limit) return;
  silencetold_ = true;
  tell(ConnectionEvent::Kind::silent, silencemessage(limit));
}

void ReceiverConnection::checkload(TimePoint now) {
  if (network_ || loadtold_ || now - loadfrom_ < kLoadWindow) return;
  const double elapsed = std::chrono::duration<double>(now - loadfrom_).count();
  // 8N1: ten bit times a character.
  const double share = static_cast<double>(loadbytes_) / (baud_ / 10.0 * elapsed);
  loadfrom_ = now;
  loadbytes_ = 0;
  // Beyond what the speed could carry at all, the device does not hold the
  // stream to it (a pseudo-terminal, a USB receiver that ignores the setting).
  if (share <= 0.9 || share > 1.1) return;
  loadtold_ = true;
  tell(ConnectionEvent::Kind::lineload,
       name() + ": the stream fills " + std::to_string(static_cast<int>(std::lround(share * 100))) + " % of what " +
           std::to_string(baud_) +
           " baud carries, so the receiver is dropping sentences; use a higher speed or fewer messages");
}

void ReceiverConnection::lose(TimePoint now, const std::string &why, bool silently) {
  // A peer that stays silent after each new connection is told about once.
  const bool tellit = !(silently && silentloss_);
  closesource();
  state_ = State::retrying;
  lost_ = true;
  losttold_ = tellit;
  silentloss_ = silently;
  lastattempt_ = now;
  words_ = "stopped answering";
  if (tellit) tell(ConnectionEvent::Kind::lost, name() + " " + why);
}

std::string ReceiverConnection::silencemessage(std::chrono::seconds quiet) const {
  std::string text = "No whole NMEA sentence from " + name() + " for " + seconds(quiet) + ". ";
  if (address_) {
    if (address_->kind == SourceAddress::Kind::gpsd)
      return text + "Likely cause: gpsd has no receiver, or its receiver sends nothing (is it plugged in? " +
             "gpsd://HOST/DEVICE names the device to watch).";
    return text + "Likely cause: the server sends nothing (is its receiver connected to it and on?).";
  }
  std::vector<std::string> causes;
  const std::string holders = describeholders(deviceholders(device(), options_.procroot));
  if (!holders.empty())
    causes.push_back("another program holds the device and takes the sentences: " + holders +
                     "; stop it, or read through it (gpsd://localhost for gpsd)");
  std::string others;
  for (const std::uint32_t rate : kDetectionRates)
    if (rate != baud_) others += (others.empty() ? "" : ", ") + std::to_string(rate);
  causes.push_back("a wrong speed: the line is at " + std::to_string(baud_) + " baud" +
                   (noise_ > 0 ? " and " + std::to_string(noise_) + " characters came that form no sentence" : "") +
                   "; " + options_.detecthint + " tries " + others);
  causes.push_back("nothing is connected, or the receiver is off");
  text += causes.size() > 1 ? "Likely causes, most likely first: " : "Likely cause: ";
  for (std::size_t i = 0; i < causes.size(); ++i)
    text += "(" + std::to_string(i + 1) + ") " + causes[i] + (i + 1 < causes.size() ? "; " : ".");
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
  case State::detecting: return "finding the speed: listening at " + std::to_string(baud_) + " baud";
  case State::open: return network_ ? "connected" : "open, " + std::to_string(baud_) + " baud 8N1";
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
  const std::string path = devicepath_(number);
  if (path.empty()) return {"no device", ""};
  if (isnetworkaddress(path)) {
    const ValueResult<SourceAddress> parsed = parsesourceaddress(path);
    if (!parsed.ok) return {"not an address", ""};
    const TcpConnected outcome = connectnow(parsed.value, std::chrono::milliseconds(1000));
    if (outcome.fd < 0) return {outcome.words, ""};
    ::close(outcome.fd);
    return {"reachable", ""};
  }
  if (port_.ComAvailable(static_cast<std::uint8_t>(number))) {
    const std::string holders = describeholders(deviceholders(path, options_.procroot));
    return {holders.empty() ? "available" : "in use by " + holders, ""};
  }
  const OpenRefusal refusal = refusalof(path, port_.openerror(), options_.procroot);
  return {refusal.words, refusal.advice};
}

} // namespace zenitrax::serial
