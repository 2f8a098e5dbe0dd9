#include "serial/tcpconnect.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zenitrax::serial {
namespace {

TcpConnected failed(int error, std::chrono::milliseconds timeout) {
  switch (error) {
  case ECONNREFUSED: return {-1, "refused", "the connection was refused (is the server running?)"};
  case ETIMEDOUT:
    return {-1, "unreachable", "no answer within " + std::to_string(timeout.count() / 1000) + " s (unreachable)"};
  case EHOSTUNREACH:
  case ENETUNREACH:
  case EHOSTDOWN:
  case ENETDOWN: return {-1, "unreachable", std::string("unreachable (") + std::strerror(error) + ")"};
  case ECANCELED: return {-1, "cancelled", "the connection was abandoned"};
  default: return {-1, "not connected", std::strerror(error)};
  }
}

// Waits for the handshake of a non-blocking connect; 0 or the errno of its failure.
int finishconnect(int fd, std::chrono::steady_clock::time_point until, int cancelfd) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd watched[2] = {{fd, POLLOUT, 0}, {cancelfd, POLLIN, 0}};
    const int ready = ::poll(watched, cancelfd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    if (cancelfd >= 0 && (watched[1].revents & POLLIN) != 0) return ECANCELED;
    int failure = 0;
    socklen_t length = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) return errno;
    return failure;
  }
}

} // namespace

TcpConnected connectnow(const SourceAddress &address, std::chrono::milliseconds timeout, int cancelfd) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (const int problem = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found); problem != 0) {
    if (problem == EAI_SYSTEM) return failed(errno, timeout);
    return {-1, "unknown host", "there is no host named " + address.host + " (" + ::gai_strerror(problem) + ")"};
  }
  int error = ECONNREFUSED;
  int fd = -1;
  for (addrinfo *candidate = found; candidate != nullptr && fd < 0; candidate = candidate->ai_next) {
    fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, candidate->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = ::connect(fd, candidate->ai_addr, candidate->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) error = finishconnect(fd, until, cancelfd);
    if (error != 0) {
      ::close(fd);
      fd = -1;
      if (error == ECANCELED || error == ETIMEDOUT) break;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) return failed(error, timeout);
  return {fd, "", ""};
}

struct BackgroundConnect::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  TcpConnected outcome;
  int cancelfd = -1;
  ~Shared() {
    if (outcome.fd >= 0) ::close(outcome.fd);
    if (cancelfd >= 0) ::close(cancelfd);
  }
};

BackgroundConnect::BackgroundConnect(const SourceAddress &address, std::chrono::milliseconds timeout)
    : shared_(std::make_shared<Shared>()) {
  shared_->cancelfd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The thread holds the shared part: an abandoned connection finishes (or
  // notices the cancel) on its own and closes what it made.
  std::thread([shared = shared_, address, timeout] {
    TcpConnected outcome = connectnow(address, timeout, shared->cancelfd);
    const std::lock_guard lock(shared->mutex);
    shared->outcome = std::move(outcome);
    shared->done = true;
    shared->changed.notify_all();
  }).detach();
}

BackgroundConnect::~BackgroundConnect() {
  const std::lock_guard lock(shared_->mutex);
  if (!shared_->done && shared_->cancelfd >= 0) {
    const std::uint64_t one = 1;
    (void)::write(shared_->cancelfd, &one, sizeof one);
  }
}

bool BackgroundConnect::waitfor(std::chrono::milliseconds wait) {
  std::unique_lock lock(shared_->mutex);
  return shared_->changed.wait_for(lock, wait, [this] { return shared_->done; });
}

TcpConnected BackgroundConnect::take() {
  const std::lock_guard lock(shared_->mutex);
  TcpConnected outcome = std::move(shared_->outcome);
  shared_->outcome.fd = -1;
  return outcome;
}

} // namespace zenitrax::serial
