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
  if (connected.fd < 0) return Result::failure(connected.problem);
  return attach(connected.fd);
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
  if (address_.kind == SourceAddress::Kind::gpsd && !sendall(fd_, watchcommand(address_.device))) {
    const Result failed = Result::failure(systemerror("gpsd does not take its watch request", errno));
    close();
    return failed;
  }
  return {};
}

void NetworkSource::close() {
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
      if (address_.kind == SourceAddress::Kind::gpsd)
        filter_.take(std::string_view(block, static_cast<std::size_t>(got)), received_);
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

Result NetworkSource::reachable(const SourceAddress &address) {
  const TcpConnected connected = connectnow(address, std::chrono::milliseconds(1000));
  if (connected.fd < 0) return Result::failure(connected.problem);
  ::close(connected.fd);
  return {};
}

} // namespace zenitrax::serial
