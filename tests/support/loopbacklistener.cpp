#include "support/loopbacklistener.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zenitrax::testsupport {

LoopbackListener::LoopbackListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // A port of a run that ended a moment ago may be taken again at once.
  const int on = 1;
  (void)::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd_, 4) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    close();
    return;
  }
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() { close(); }

std::string LoopbackListener::address(const char *scheme) const {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
}

int LoopbackListener::accept() { return fd_ < 0 ? -1 : ::accept(fd_, nullptr, nullptr); }

void LoopbackListener::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

} // namespace zenitrax::testsupport
