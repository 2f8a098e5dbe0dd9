#include "serial/networksource.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/io/systemerror.h"
#include "serial/tcpconnect.h"

namespace zenitrax::serial {
namespace {

bool sendall(int fd, const std::string &text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t sent = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd state{fd, POLLOUT, 0};
        if (::poll(&state, 1, 1000) == 1) continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

} // namespace

NetworkSource::NetworkSource(SourceAddress address)
    : address_(std::move(address)), watches_(address_.kind == SourceAddress::Kind::gpsd) {}

NetworkSource::~NetworkSource() { close(); }

std::string NetworkSource::watchcommand(const std::string &device) {
  std::string command = "?WATCH={\"enable\":true,\"nmea\":true";
  if (!device.empty()) {
    // The device name goes into gpsd's JSON as a string and nothing else.
    command += ",\"device\":\"";
    for (const char c : device) {
      if (c == '"' || c == '\\') {
        command += '\\';
        command += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        command += escaped;
      } else {
        command += c;
      }
    }
    command += '"';
  }
  return command + "};\n";
}

Result NetworkSource::open() {
  close();
  const TcpConnected connected = connectnow(address_, kConnectTimeout);
  if (connected.fd < 0) return refuse(connected.words, connected.problem);
  const Result attached = attach(connected.fd);
  if (!attached.ok) return refuse("", attached.message);
  return attached;
}

Result NetworkSource::startopen(std::chrono::milliseconds wait) {
  close();
  connecting_ = std::make_unique<BackgroundConnect>(address_, kConnectTimeout);
  if (!connecting_->waitfor(wait)) return {};
  return settle();
}

bool NetworkSource::opening() {
  if (!connecting_) return false;
  if (!connecting_->finished()) return true;
  (void)settle();
  return false;
}

Result NetworkSource::settle() {
  const TcpConnected outcome = connecting_->take();
  connecting_.reset();
  if (outcome.fd < 0) return refuse(outcome.words, outcome.problem);
  const Result attached = attach(outcome.fd);
  if (!attached.ok) return refuse("", attached.message);
  return attached;
}

Result NetworkSource::refuse(std::string words, std::string reason) {
  refusal_ = {words.empty() ? "not connected" : std::move(words), reason, ""};
  return Result::failure(std::move(reason));
}

Result NetworkSource::attach(int fd) {
  close();
  lost_ = false;
  filter_.reset();
  fd_ = fd;
  // A peer that vanishes without a word (no power, out of radio range) is
  // noticed after about 40 s of unanswered probes, not the kernel's 2 hours.
  const int on = 1;
  const int idle = 20;    // [s] without traffic before the first probe
  const int interval = 5; // [s] between probes
  const int count = 4;
  const unsigned int unacknowledged = 40000; // [ms] for what we send (gpsd's WATCH)
  (void)::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  (void)::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  (void)::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  (void)::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  (void)::setsockopt(fd_, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
  if (watches_ && !sendall(fd_, watchcommand(address_.device))) {
    const Result failed = Result::failure(systemerror("gpsd does not take its watch request", errno));
    close();
    return failed;
  }
  return {};
}

void NetworkSource::close() {
  connecting_.reset(); // abandoned: its socket is closed when it comes
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::uint32_t NetworkSource::readcom(std::string &text) {
  if (fd_ < 0) return 0;
  received_.clear();
  char block[65536];
  std::size_t taken = 0;
  while (taken < kMaxPerTick) {
    const ssize_t got = ::recv(fd_, block, sizeof block, 0);
    if (got > 0) {
      taken += static_cast<std::size_t>(got);
      if (watches_) filter_.take(std::string_view(block, static_cast<std::size_t>(got)), received_);
      else received_.append(block, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The peer hung up or the connection broke: what came before is delivered.
    lost_ = true;
    close();
    break;
  }
  const auto count = static_cast<std::uint32_t>(received_.size());
  if (count > 0) text.assign(received_);
  return count;
}

std::vector<std::string> NetworkSource::silencecauses(const SilenceFacts & /*facts*/) const {
  if (watches_)
    return {
        "gpsd has no receiver, or its receiver sends nothing (is it plugged in? gpsd://HOST/DEVICE names the "
        "device to watch)"};
  return {"the server sends nothing (is its receiver connected to it and on?)"};
}

PortProbe NetworkSource::probe() {
  const TcpConnected outcome = connectnow(address_, std::chrono::milliseconds(1000));
  if (outcome.fd < 0) return {outcome.words, ""};
  ::close(outcome.fd);
  return {"reachable", ""};
}

Result NetworkSource::reachable(const SourceAddress &address) {
  const TcpConnected connected = connectnow(address, std::chrono::milliseconds(1000));
  if (connected.fd < 0) return Result::failure(connected.problem);
  ::close(connected.fd);
  return {};
}

} // namespace zenitrax::serial
