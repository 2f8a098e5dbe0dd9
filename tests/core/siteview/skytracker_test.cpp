#include <gtest/gtest.h>

#include "core/siteview/skytracker.h"

namespace zenitrax {
namespace {

EpochReport report(GnssSystem system, int number, int elevation, int azimuth, int cn0) {
  EpochReport r;
  r.system = system;
  r.satellite = static_cast<std::uint16_t>(number);
  r.elevation = static_cast<std::int16_t>(elevation);
  r.azimuth = static_cast<std::int16_t>(azimuth);
  r.cn0 = static_cast<std::uint8_t>(cn0);
  return r;
}

// A survey standing at this time with these reports in the epoch under way.
void standat(SignalSurvey &survey, double time, std::uint64_t epochs, std::vector<EpochReport> reports) {
  survey.clock.started = true;
  survey.clock.current = time;
  survey.epochs = epochs;
  survey.epoch.reports = std::move(reports);
}

const TrackedSatellite *find(const SkyTracker &tracker, GnssSystem system, int number) {
  for (const TrackedSatellite &s : tracker.satellites)
    if (s.system == system && s.satellite == number) return &s;
  return nullptr;
}

TEST(SkyTracker, ATrackGrowsCellByCellAndForgetsWhatIsOlderThanHalfAnHour) {
  SignalSurvey survey;
  SkyTracker tracker;
  // Looked at ten times per epoch, as the poll does; one new cell a minute.
  for (int minute = 0; minute <= 40; ++minute) {
    for (int look = 0; look < 10; ++look) {
      standat(survey, 1000.0 + 60.0 * minute, static_cast<std::uint64_t>(minute),
              {report(GnssSystem::galileo, 11, 20 + minute, 100, 40)});
      observe(tracker, survey);
    }
  }
  const TrackedSatellite *e11 = find(tracker, GnssSystem::galileo, 11);
  ASSERT_NE(e11, nullptr);
  EXPECT_TRUE(inview(tracker, *e11));
  ASSERT_EQ(e11->track.size(), 31u) << "minutes 10..40, each cell once";
  EXPECT_EQ(e11->track.front().elevation, 30);
  EXPECT_TRUE(e11->track.front().newsegment);
  EXPECT_EQ(e11->track.back().elevation, 60);
  EXPECT_EQ(e11->latest.cn0, 40);
}

TEST(SkyTracker, SystemsStillToComeInABurstStayInView) {
  SignalSurvey survey;
  SkyTracker tracker;
  standat(survey, 10.0, 5,
          {report(GnssSystem::gps, 3, 40, 10, 44), report(GnssSystem::glonass, 3, 50, 200, 0),
           report(GnssSystem::beidou, 30, 70, 300, 38)});
  observe(tracker, survey);
  // The next epoch has begun: only GPS has been read so far.
  standat(survey, 11.0, 6, {report(GnssSystem::gps, 3, 40, 10, 45)});
  observe(tracker, survey);
  ASSERT_EQ(tracker.satellites.size(), 3u);
  for (const TrackedSatellite &s : tracker.satellites) EXPECT_TRUE(inview(tracker, s)) << static_cast<int>(s.system);
  EXPECT_EQ(find(tracker, GnssSystem::glonass, 3)->latest.cn0, 0) << "untracked, as reported";

  // A whole epoch later without GLONASS 3 and BeiDou 30: they have set.
  standat(survey, 12.0, 7, {report(GnssSystem::gps, 3, 40, 11, 45)});
  observe(tracker, survey);
  EXPECT_TRUE(inview(tracker, *find(tracker, GnssSystem::gps, 3)));
  EXPECT_FALSE(inview(tracker, *find(tracker, GnssSystem::glonass, 3)));
  EXPECT_FALSE(inview(tracker, *find(tracker, GnssSystem::beidou, 30)));
  EXPECT_EQ(find(tracker, GnssSystem::gps, 3)->track.size(), 2u);
}

TEST(SkyTracker, GapsBreakTracksAndTimeGoingBackStartsAfresh) {
  SignalSurvey survey;
  SkyTracker tracker;
  standat(survey, 100.0, 1, {report(GnssSystem::gps, 7, 10, 10, 30)});
  observe(tracker, survey);
  standat(survey, 160.0, 2, {report(GnssSystem::gps, 7, 11, 10, 30)});
  observe(tracker, survey);
  standat(survey, 160.0 + kTrackGap + 1.0, 3, {report(GnssSystem::gps, 7, 20, 10, 30)});
  observe(tracker, survey);
  const TrackedSatellite *g7 = find(tracker, GnssSystem::gps, 7);
  ASSERT_EQ(g7->track.size(), 3u);
  EXPECT_FALSE(g7->track[1].newsegment);
  EXPECT_TRUE(g7->track[2].newsegment) << "not drawn through the gap";

  // A report without a position is in view but adds nothing to the track.
  standat(survey, 600.0, 4, {report(GnssSystem::gps, 7, -1, -1, 33)});
  observe(tracker, survey);
  EXPECT_EQ(find(tracker, GnssSystem::gps, 7)->track.size(), 3u);

  standat(survey, 50.0, 1, {report(GnssSystem::gps, 9, 45, 45, 30)});
  observe(tracker, survey);
  ASSERT_EQ(tracker.satellites.size(), 1u) << "a new stream";
  EXPECT_EQ(tracker.satellites[0].satellite, 9);

  // Without time sentences, one second per epoch.
  SignalSurvey untimed;
  untimed.epochs = 42;
  EXPECT_EQ(trackertime(untimed), 42.0);
}

} // namespace
} // namespace zenitrax
