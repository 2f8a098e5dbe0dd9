#pragma once
// Connecting to a network source without making the caller wait: the name
// look-up and the TCP handshake run on a thread of their own, which a caller
// can look in on at every poll tick, wait for a little, or abandon.

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "serial/sourceaddress.h"

namespace zenitrax::serial {

struct TcpConnected {
  int fd = -1;         // the connected socket (non-blocking), or -1
  std::string words;   // why not, in a word or two: "refused", "unreachable", "unknown host"
  std::string problem; // why not, for a message: "the connection was refused (is the server running?)"
};

// Connects, giving up after timeout or when cancelfd (when given) becomes
// readable. Blocks the calling thread.
TcpConnected connectnow(const SourceAddress &address, std::chrono::milliseconds timeout, int cancelfd = -1);

class BackgroundConnect {
public:
  BackgroundConnect(const SourceAddress &address, std::chrono::milliseconds timeout);
  // Abandons a connection still under way: its socket is closed when it comes.
  ~BackgroundConnect();
  BackgroundConnect(const BackgroundConnect &) = delete;
  BackgroundConnect &operator=(const BackgroundConnect &) = delete;

  // Waits up to this long for the outcome; true once there is one.
  bool waitfor(std::chrono::milliseconds wait);
  bool finished() { return waitfor(std::chrono::milliseconds(0)); }
  // The outcome, once finished; the socket is then the caller's.
  TcpConnected take();

private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

} // namespace zenitrax::serial
