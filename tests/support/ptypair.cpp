#include "support/ptypair.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/io/writeall.h"

namespace zenitrax::testsupport {

PtyPair::PtyPair(Line line) {
  if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  termios settings{};
  if (line == Line::raw && ::tcgetattr(slave_, &settings) == 0) {
    ::cfmakeraw(&settings);
    if (::tcsetattr(slave_, TCSANOW, &settings) != 0) {
      hangup();
      return;
    }
  }
  const char *name = ::ttyname(slave_);
  if (name == nullptr) {
    hangup();
    return;
  }
  device_ = name;
}

PtyPair::~PtyPair() { hangup(); }

bool PtyPair::write(std::string_view bytes) { return master_ >= 0 && writeall(master_, bytes).error == 0; }

int PtyPair::waiting() const {
  int count = 0;
  if (slave_ < 0 || ::ioctl(slave_, FIONREAD, &count) != 0) return 0;
  return count;
}

termios PtyPair::settings() const {
  termios t{};
  const int fd = ::open(device_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    ::tcgetattr(fd, &t);
    ::close(fd);
  } else if (slave_ >= 0) {
    ::tcgetattr(slave_, &t);
  }
  return t;
}

void PtyPair::closemaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtyPair::hangup() {
  if (slave_ >= 0) ::close(slave_);
  closemaster();
  slave_ = -1;
}

} // namespace zenitrax::testsupport
