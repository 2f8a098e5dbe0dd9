#pragma once
// A TCP listener on loopback, at a port the system picks: the far end of a
// network source under test.

#include <string>

namespace zenitrax::testsupport {

class LoopbackListener {
public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener &) = delete;
  LoopbackListener &operator=(const LoopbackListener &) = delete;

  // False when no listener could be set up.
  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  // "tcp://127.0.0.1:PORT", or with another scheme ("gpsd").
  std::string address(const char *scheme = "tcp") const;
  // The next connection's descriptor (the caller closes it), or -1.
  int accept();
  // Stops listening: a connection tried from now on is refused.
  void close();

private:
  int fd_ = -1;
  int port_ = 0;
};

} // namespace zenitrax::testsupport
