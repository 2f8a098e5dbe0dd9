#include <vector>

#include <gtest/gtest.h>

#include "core/completeness/completionforecast.h"

namespace zenitrax {
namespace {

using Outlook = CompletionForecast::Outlook;

TEST(CompletionForecast, FromTheRecentRate) {
  struct Case {
    const char *name;
    std::vector<std::pair<double, double>> samples; // seconds, share
    Outlook outlook;
    double seconds;
  };
  const Case cases[] = {
      {"nothing yet", {}, Outlook::tooearly, 0},
      {"four minutes of history", {{0, 0.1}, {240, 0.2}}, Outlook::tooearly, 0},
      // 0.1 per 600 s; 0.45 to go.
      {"steady growth", {{0, 0.4}, {300, 0.45}, {600, 0.5}}, Outlook::estimated, 2700},
      {"no growth", {{0, 0.4}, {900, 0.4}}, Outlook::stalled, 0},
      {"reached", {{0, 0.90}, {10, 0.96}}, Outlook::reached, 0},
      // Only the last half hour counts: fast early growth is forgotten.
      {"old growth forgotten", {{0, 0.0}, {600, 0.5}, {3000, 0.6}, {3600, 0.6}, {4800, 0.6}}, Outlook::stalled, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CompletionForecast forecast;
    for (const auto &[seconds, share] : c.samples) forecast.add(seconds, share);
    const CompletionForecast::Forecast until = forecast.until(0.95);
    EXPECT_EQ(until.outlook, c.outlook);
    if (c.outlook == Outlook::estimated) {
      EXPECT_NEAR(until.seconds, c.seconds, 1e-6);
    }
  }
}

TEST(CompletionForecast, DurationText) {
  const struct {
    double seconds;
    const char *text;
  } cases[] = {{0, "0 s"},
               {19.4, "19 s"}, // under a minute once read "1 min"
               {59.4, "59 s"},
               {59.6, "1 min"},
               {89, "1 min"},
               {91, "2 min"},
               {3599, "1 h 0 min"},
               {3600 * 5 + 1200, "5 h 20 min"},
               {86400 * 2 + 4 * 3600, "2 d 4 h"},
               {1e12, "over a year"}};
  for (const auto &c : cases) EXPECT_EQ(durationtext(c.seconds), c.text) << c.seconds;
}

} // namespace
} // namespace zenitrax
