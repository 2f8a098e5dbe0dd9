#pragma once
// The demo's receiver: the project's simulated receiver served on a new
// pseudo-terminal, a thinned day (one second in kThinning) fast enough that
// the pictures fill within about a minute. Everything after the terminal is
// the real path: port, poll, framing, grids.

#include <atomic>
#include <string>
#include <thread>

#include "core/io/result.h"

namespace zenitrax::app {

class DemoReceiver {
public:
  static constexpr int kThinning = 30;

  DemoReceiver() = default;
  ~DemoReceiver();
  DemoReceiver(const DemoReceiver &) = delete;
  DemoReceiver &operator=(const DemoReceiver &) = delete;

  // Opens the terminal and starts feeding it.
  Result start();
  void stop();
  // The device a port opens to read the stream.
  const std::string &devicepath() const { return devicepath_; }

private:
  void feed();

  int master_ = -1;
  int slave_ = -1; // held open so the line never drops between port opens
  std::string devicepath_;
  std::atomic<bool> stopping_{false};
  std::thread feeder_;
};

} // namespace zenitrax::app
