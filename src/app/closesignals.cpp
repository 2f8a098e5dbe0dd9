#include "app/closesignals.h"

#include <QSocketNotifier>
#include <QWidget>
#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zenitrax::app {
namespace {

constexpr std::array kCloseSignals{SIGTERM, SIGHUP, SIGINT};

// The handler may only write to a descriptor; the event loop does the rest.
// A process has one set of handlers, so their descriptor is one too.
int signalwriter = -1; // NOLINT: read by the signal handler

extern "C" void onclosesignal(int number) {
  const int saved = errno;
  const char byte = static_cast<char>(number);
  (void)!::write(signalwriter, &byte, 1);
  errno = saved;
}

} // namespace

CloseOnSignals::CloseOnSignals(QWidget *window) : QObject(window), window_(window) {
  int pair[2];
  if (signalwriter >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) return;
  signalwriter = pair[1];
  notifier_ = new QSocketNotifier(pair[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (::read(static_cast<int>(notifier_->socket()), bytes, sizeof bytes) > 0) {}
    window_->close();
  });
  struct sigaction action {};
  action.sa_handler = onclosesignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : kCloseSignals) (void)::sigaction(number, &action, nullptr);
}

CloseOnSignals::~CloseOnSignals() {
  if (notifier_ == nullptr) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int number : kCloseSignals) (void)::sigaction(number, &action, nullptr);
  ::close(static_cast<int>(notifier_->socket()));
  ::close(signalwriter);
  signalwriter = -1;
}

} // namespace zenitrax::app
