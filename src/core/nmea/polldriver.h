#pragma once
// The poll tick: read what has arrived, show the count, and cut it into
// sentences while stream processing is on. Any source of characters will do,
// and the survey takes them through its input door.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace zenitrax {

class Survey;

class CharacterSource {
public:
  virtual ~CharacterSource() = default;
  // The characters waiting now; returns their count and leaves text alone when 0.
  virtual std::uint32_t readcom(std::string &text) = 0;
};

class PollDriver {
public:
  static constexpr std::chrono::milliseconds kInterval{110};

  explicit PollDriver(Survey &survey) : survey_(survey) {}

  // One tick. Returns the count read, which the window shows in Label1.
  std::uint32_t pollcom(CharacterSource &source);

  // "process NMEA stream": while off, ticks read and count but discard.
  bool processing = true;
  std::uint32_t lastcount() const { return lastcount_; }
  std::uint64_t totalcharacters() const { return total_; }

private:
  Survey &survey_;
  std::string chunk_;
  std::uint32_t lastcount_ = 0;
  std::uint64_t total_ = 0;
};

// Runs ticks every kInterval (on a steady schedule, not drifting with the
// work of each tick) until keepgoing() says no; aftertick runs after each.
void runpolling(PollDriver &driver, CharacterSource &source, const std::function<bool()> &keepgoing,
                const std::function<void()> &aftertick = {});

} // namespace zenitrax
