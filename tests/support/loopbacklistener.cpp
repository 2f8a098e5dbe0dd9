#include "support/loopbacklistener.h"

#include <cstdint>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace zenitrax::testsupport {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

} // namespace

LoopbackListener::LoopbackListener(int port, int backlog) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // A port of a run that ended a moment ago may be taken again at once.
  const int on = 1;
  (void)::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = loopback(port);
  socklen_t length = sizeof address;
  if (::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd_, backlog) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    close();
    return;
  }
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
  for (const int fd : kept_) ::close(fd);
  close();
}

std::string LoopbackListener::address(const char *scheme) const {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
}

int LoopbackListener::accept() { return fd_ < 0 ? -1 : ::accept(fd_, nullptr, nullptr); }

int LoopbackListener::acceptkept(std::chrono::seconds limit) {
  if (fd_ < 0) return -1;
  timeval wait{static_cast<time_t>(limit.count()), 0};
  (void)::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const int peer = ::accept(fd_, nullptr, nullptr);
  if (peer >= 0) kept_.push_back(peer);
  return peer;
}

void LoopbackListener::fillqueue() {
  for (int i = 0; i < 8; ++i) {
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (filler < 0) return;
    const sockaddr_in address = loopback(port_);
    (void)::connect(filler, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    kept_.push_back(filler);
  }
}

void LoopbackListener::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

} // namespace zenitrax::testsupport
