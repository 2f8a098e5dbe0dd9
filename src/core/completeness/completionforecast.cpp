#include "core/completeness/completionforecast.h"

#include <algorithm>
#include <cmath>

namespace zenitrax {

void CompletionForecast::add(double seconds, double share) {
  samples_.push_back({seconds, share});
  while (samples_.size() > 2 && samples_.front().seconds < seconds - kWindow) samples_.pop_front();
}

CompletionForecast::Forecast CompletionForecast::until(double target) const {
  if (samples_.empty()) return {};
  const Sample &last = samples_.back();
  if (last.share >= target) return {Outlook::reached, 0.0};
  const Sample &first = samples_.front();
  const double span = last.seconds - first.seconds;
  if (span < kShortestSpan) return {};
  const double rate = (last.share - first.share) / span; // [1/s]
  if (!(rate > 0.0)) return {Outlook::stalled, 0.0};
  return {Outlook::estimated, (target - last.share) / rate};
}

std::string durationtext(double seconds) {
  if (!(seconds < 365.0 * 86400.0)) return "over a year";
  if (!(seconds >= 0.0)) seconds = 0.0;
  if (seconds < 59.5) return std::to_string(std::llround(seconds)) + " s";
  const long long minutes = std::llround(seconds / 60.0);
  if (minutes < 60) return std::to_string(minutes) + " min";
  const long long hours = minutes / 60;
  if (hours < 48) return std::to_string(hours) + " h " + std::to_string(minutes % 60) + " min";
  return std::to_string(hours / 24) + " d " + std::to_string(hours % 24) + " h";
}

} // namespace zenitrax
