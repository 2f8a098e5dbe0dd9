#pragma once
// A TCP listener on loopback, at a port the system picks: the far end of a
// network source under test.

#include <chrono>
#include <string>
#include <vector>

namespace zenitrax::testsupport {

class LoopbackListener {
public:
  // Port 0 lets the system pick a free one. A backlog of 0 with its queue
  // filled (fillqueue) leaves further handshakes unanswered.
  explicit LoopbackListener(int port = 0, int backlog = 4);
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
  // The next connection within `limit`, or -1; the listener keeps it and
  // closes it when it goes.
  int acceptkept(std::chrono::seconds limit = std::chrono::seconds(1));
  // Connections nobody accepts, until the queue holds no more.
  void fillqueue();
  // Stops listening: a connection tried from now on is refused.
  void close();

private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> kept_; // accepted and filler connections, closed at the end
};

} // namespace zenitrax::testsupport
