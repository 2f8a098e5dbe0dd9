#include "core/nmea/polldriver.h"

#include <thread>

#include "core/survey/survey.h"

namespace zenitrax {

std::uint32_t PollDriver::pollcom(CharacterSource &source) {
  const std::uint32_t count = source.readcom(chunk_);
  lastcount_ = count;
  if (count == 0) return 0;
  total_ += count;
  if (processing) survey_.take(std::string_view(chunk_.data(), count));
  return count;
}

void runpolling(PollDriver &driver, CharacterSource &source, const std::function<bool()> &keepgoing,
                const std::function<void()> &aftertick) {
  auto next = std::chrono::steady_clock::now();
  while (keepgoing()) {
    driver.pollcom(source);
    if (aftertick) aftertick();
    next += PollDriver::kInterval;
    const auto now = std::chrono::steady_clock::now();
    if (next < now) next = now; // a late tick does not make the next ones hurry
    std::this_thread::sleep_until(next);
  }
}

} // namespace zenitrax
