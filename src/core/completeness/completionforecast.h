#pragma once
// When the survey will reach a given completeness, from how fast it grew
// over the last half hour.

#include <deque>
#include <optional>
#include <string>

namespace zenitrax {

class CompletionForecast {
public:
  static constexpr double kWindow = 1800.0;      // [s] of history the rate is taken over
  static constexpr double kShortestSpan = 300.0; // [s] of history needed for a rate

  // A completeness share [0, 1] at this time [s]; times must not go back.
  void add(double seconds, double share);

  enum class Outlook { reached, estimated, stalled, tooearly };
  struct Forecast {
    Outlook outlook = Outlook::tooearly;
    double seconds = 0.0; // [s] until the target, when estimated
  };
  Forecast until(double target) const;

private:
  struct Sample {
    double seconds;
    double share;
  };
  std::deque<Sample> samples_;
};

// "19 s" under a minute; "45 min", "3 h 20 min", "2 d 4 h" rounded to the
// minute; "over a year" beyond.
std::string durationtext(double seconds);

} // namespace zenitrax
