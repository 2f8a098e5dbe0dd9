#include "app/demoreceiver.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "core/io/systemerror.h"
#include "core/simulation/receiversim.h"

namespace zenitrax::app {

DemoReceiver::~DemoReceiver() { stop(); }

Result DemoReceiver::start() {
  if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
    return Result::failure(systemerror("cannot create a pseudo-terminal", errno));
  termios settings{};
  if (::tcgetattr(slave_, &settings) == 0) {
    ::cfmakeraw(&settings);
    (void)::tcsetattr(slave_, TCSANOW, &settings);
  }
  const char *name = ::ttyname(slave_);
  devicepath_ = name != nullptr ? name : "";
  const int flags = ::fcntl(master_, F_GETFL);
  if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0 || devicepath_.empty()) {
    const Result failed = Result::failure(systemerror("cannot prepare the pseudo-terminal", errno));
    stop();
    return failed;
  }
  feeder_ = std::thread([this] { feed(); });
  return {};
}

void DemoReceiver::stop() {
  stopping_ = true;
  if (feeder_.joinable()) feeder_.join();
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = master_ = -1;
}

void DemoReceiver::feed() {
  // About 2,900 bursts of a day every minute: some 28 KB/s, within what a
  // 110 ms poll takes from a terminal.
  constexpr auto kPace = std::chrono::milliseconds(100);
  constexpr int kBurstsPerPace = 5;
  std::uint64_t seed = 1;
  // The four-system dual-band receiver at the garden, whose trees the site
  // view shows as partly obstructed sky.
  const auto day = [](std::uint64_t daysseed) {
    return SimulationOptions{24.0, daysseed, SimulatedSite::garden, SimulatedReceiver::dual};
  };
  ReceiverSimulator simulator(day(seed));
  std::string pending;
  std::string skipped;
  auto next = std::chrono::steady_clock::now();
  while (!stopping_) {
    for (int burst = 0; burst < kBurstsPerPace && pending.size() < 64 * 1024; ++burst) {
      for (int second = 1; second < kThinning && !simulator.done(); ++second) {
        skipped.clear();
        simulator.nextsecond(skipped);
      }
      if (simulator.done()) simulator = ReceiverSimulator(day(++seed));
      simulator.nextsecond(pending);
    }
    while (!pending.empty() && !stopping_) {
      const ssize_t written = ::write(master_, pending.data(), pending.size());
      if (written > 0) {
        pending.erase(0, static_cast<std::size_t>(written));
        continue;
      }
      if (written < 0 && errno != EAGAIN && errno != EINTR) return; // the terminal is gone
      break; // full: the reader is behind or no port reads it; try again next pace
    }
    next += kPace;
    const auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;
    while (!stopping_ && std::chrono::steady_clock::now() < next) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
      ::poll(nullptr, 0, static_cast<int>(std::max<long long>(1, std::min<long long>(left.count(), 50))));
    }
  }
}

} // namespace zenitrax::app
