#include "serial/termioscomm.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zenitrax::serial {
namespace {

constexpr std::array<std::pair<std::uint32_t, speed_t>, 13> kSpeeds{{{300, B300},
                                                                     {600, B600},
                                                                     {1200, B1200},
                                                                     {2400, B2400},
                                                                     {4800, B4800},
                                                                     {9600, B9600},
                                                                     {19200, B19200},
                                                                     {38400, B38400},
                                                                     {57600, B57600},
                                                                     {115200, B115200},
                                                                     {230400, B230400},
                                                                     {460800, B460800},
                                                                     {921600, B921600}}};

std::uint32_t baudof(speed_t speed) {
  for (const auto &[baud, code] : kSpeeds)
    if (code == speed) return baud;
  return 0;
}

bool speedof(std::uint32_t baud, speed_t &speed) {
  for (const auto &[rate, code] : kSpeeds)
    if (rate == baud) {
      speed = code;
      return true;
    }
  return false;
}

int fdof(CommHandle handle) { return handle >= 0 && handle <= 0x7FFFFFFF ? static_cast<int>(handle) : -1; }

} // namespace

TermiosComm::~TermiosComm() {
  for (const auto &[fd, line] : lines_) {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
  }
}

CommHandle TermiosComm::createfile(const std::string &device) {
  // The cause is kept before close() can overwrite errno.
  const auto fail = [this](int fd, int error) {
    lasterror_ = error;
    if (fd >= 0) ::close(fd);
    return kInvalidHandle;
  };
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(-1, errno);
  if (fd < 3) {
    // Handle 0 means "no port": keep clear of the standard descriptors.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return fail(fd, errno);
    ::close(fd);
    fd = moved;
  }
  // A terminal only, and only one user at a time: the lock keeps out other
  // processes and a second open of our own (root included); TIOCEXCL keeps
  // out programs that do not lock.
  if (::isatty(fd) != 1) return fail(fd, ENOTTY);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) return fail(fd, errno);
  Line line;
  termios settings{};
  if (::tcgetattr(fd, &settings) == 0) line.timeouts.ReadIntervalTimeout = 100u * settings.c_cc[VTIME];
  lines_[fd] = line;
  lasterror_ = 0;
  return fd;
}

bool TermiosComm::closehandle(CommHandle handle) {
  const int fd = fdof(handle);
  if (lines_.erase(fd) == 0) return false;
  ::ioctl(fd, TIOCNXCL); // the mode would outlive us while others hold the device
  return ::close(fd) == 0;
}

CommHandle TermiosComm::createevent() {
  const int fd = ::eventfd(0, EFD_CLOEXEC);
  return fd < 0 ? kInvalidHandle : fd;
}

void TermiosComm::closeevent(CommHandle event) {
  if (fdof(event) >= 0) ::close(fdof(event));
}

bool TermiosComm::getcommstate(CommHandle handle, Dcb &dcb) {
  const int fd = fdof(handle);
  termios settings{};
  if (lines_.count(fd) == 0 || ::tcgetattr(fd, &settings) != 0) return false;
  dcb.BaudRate = baudof(::cfgetispeed(&settings));
  switch (settings.c_cflag & CSIZE) {
  case CS5: dcb.ByteSize = 5; break;
  case CS6: dcb.ByteSize = 6; break;
  case CS7: dcb.ByteSize = 7; break;
  default: dcb.ByteSize = 8; break;
  }
  if ((settings.c_cflag & PARENB) == 0) dcb.Parity = NOPARITY;
  else if ((settings.c_cflag & CMSPAR) != 0) dcb.Parity = (settings.c_cflag & PARODD) != 0 ? MARKPARITY : SPACEPARITY;
  else dcb.Parity = (settings.c_cflag & PARODD) != 0 ? ODDPARITY : EVENPARITY;
  dcb.StopBits = (settings.c_cflag & CSTOPB) != 0 ? TWOSTOPBITS : ONESTOPBIT;
  return true;
}

bool TermiosComm::setcommstate(CommHandle handle, const Dcb &dcb) {
  const int fd = fdof(handle);
  termios settings{};
  if (lines_.count(fd) == 0 || ::tcgetattr(fd, &settings) != 0) return false;
  speed_t speed{};
  if (!speedof(dcb.BaudRate, speed) || dcb.ByteSize < 5 || dcb.ByteSize > 8) return false;
  if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0) return false;
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  settings.c_cflag = (settings.c_cflag & ~CSIZE) | kSizes[dcb.ByteSize - 5];
  settings.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  switch (dcb.Parity) {
  case NOPARITY: break;
  case ODDPARITY: settings.c_cflag |= PARENB | PARODD; break;
  case EVENPARITY: settings.c_cflag |= PARENB; break;
  case MARKPARITY: settings.c_cflag |= PARENB | PARODD | CMSPAR; break;
  case SPACEPARITY: settings.c_cflag |= PARENB | CMSPAR; break;
  default: return false;
  }
  if (dcb.StopBits == ONESTOPBIT) settings.c_cflag &= ~CSTOPB;
  else if (dcb.StopBits == TWOSTOPBITS) settings.c_cflag |= CSTOPB;
  else return false; // termios has no 1.5 stop bits
  // Raw line: every byte arrives exactly as the receiver sent it, so the log
  // is byte-exact (no line editing, echo, CR/NL translation or XON/XOFF).
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  settings.c_oflag &= ~OPOST;
  settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag |= CREAD | CLOCAL;
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) return false;
  // tcsetattr succeeds when any part was applied: check the four fields.
  Dcb applied;
  return getcommstate(handle, applied) && applied.BaudRate == dcb.BaudRate && applied.ByteSize == dcb.ByteSize &&
         applied.Parity == dcb.Parity && applied.StopBits == dcb.StopBits;
}

bool TermiosComm::getcommtimeouts(CommHandle handle, CommTimeouts &timeouts) {
  const auto line = lines_.find(fdof(handle));
  if (line == lines_.end()) return false;
  timeouts = line->second.timeouts;
  return true;
}

bool TermiosComm::setcommtimeouts(CommHandle handle, const CommTimeouts &timeouts) {
  const int fd = fdof(handle);
  const auto line = lines_.find(fd);
  termios settings{};
  if (line == lines_.end() || ::tcgetattr(fd, &settings) != 0) return false;
  // Reads never block here (only waiting characters are asked for); the
  // interval time-out is what termios can hold, in tenths of a second.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = static_cast<cc_t>(std::min<std::uint32_t>(timeouts.ReadIntervalTimeout / 100, 255));
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) return false;
  line->second.timeouts = timeouts;
  return true;
}

bool TermiosComm::readerrorcounts(int fd, LineErrorCounts &counts) {
  serial_icounter_struct kernel{};
  if (::ioctl(fd, TIOCGICOUNT, &kernel) != 0) return false;
  counts.frame = static_cast<std::uint64_t>(kernel.frame);
  counts.overrun = static_cast<std::uint64_t>(kernel.overrun);
  counts.parity = static_cast<std::uint64_t>(kernel.parity);
  counts.brk = static_cast<std::uint64_t>(kernel.brk);
  counts.bufoverrun = static_cast<std::uint64_t>(kernel.buf_overrun);
  return true;
}

bool TermiosComm::clearcommerror(CommHandle handle, std::uint32_t &errors, ComStat &stat) {
  const int fd = fdof(handle);
  const auto line = lines_.find(fd);
  if (line == lines_.end()) return false;
  // A hung-up line (an unplugged adapter, a closed pseudo-terminal master)
  // has nothing valid to report, once the characters it still holds are read.
  pollfd state{fd, POLLIN, 0};
  if (::poll(&state, 1, 0) < 0 || (state.revents & POLLNVAL) != 0) return false;
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0) return false;
  if ((state.revents & (POLLHUP | POLLERR)) != 0 && waiting == 0) return false;
  stat.cbInQue = static_cast<std::uint32_t>(waiting);
  errors = 0;
  LineErrorCounts now;
  if (readerrorcounts(fd, now)) {
    Line &known = line->second;
    if (known.countsknown) {
      if (now.frame != known.seen.frame) errors |= CE_FRAME;
      if (now.overrun != known.seen.overrun) errors |= CE_OVERRUN;
      if (now.parity != known.seen.parity) errors |= CE_RXPARITY;
      if (now.brk != known.seen.brk) errors |= CE_BREAK;
      if (now.bufoverrun != known.seen.bufoverrun) errors |= CE_RXOVER;
    }
    known.seen = now;
    known.countsknown = true;
  }
  return true;
}

bool TermiosComm::readfile(CommHandle handle, char *buffer, std::uint32_t count, std::uint32_t &read) {
  const int fd = fdof(handle);
  read = 0;
  if (lines_.count(fd) == 0) return false;
  ssize_t got = 0;
  do {
    got = ::read(fd, buffer, count);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return false; // EAGAIN: nothing delivered at once
  read = static_cast<std::uint32_t>(got);
  return true;
}

bool TermiosComm::purgecomm(CommHandle handle, std::uint32_t) {
  const int fd = fdof(handle);
  return lines_.count(fd) != 0 && ::tcflush(fd, TCIOFLUSH) == 0;
}

bool TermiosComm::setcommmask(CommHandle handle, std::uint32_t) {
  // No communication events are ever waited for.
  return lines_.count(fdof(handle)) != 0;
}

} // namespace zenitrax::serial
