#include <string>

#include <gtest/gtest.h>

#include "core/completeness/completionforecast.h"
#include "core/horizon/horizonsummary.h"
#include "core/simulation/receiversim.h"
#include "core/sky/resumefile.h"
#include "core/survey/survey.h"
#include "support/sentencetext.h"

namespace zenitrax {
namespace {

// Two hours of the four-system dual-band receiver in the garden: trees,
// position sentences, every band.
const std::string &gardenlog() {
  static const std::string log = simulatelog({2.0, 3, SimulatedSite::garden, SimulatedReceiver::dual, 0.0, false});
  return log;
}

void feed(Survey &survey, std::string_view text, std::size_t chunk) {
  for (std::size_t at = 0; at < text.size(); at += chunk) survey.take(text.substr(at, chunk));
  survey.finish();
}

// Every way of reading gives one survey: the signals on a thread of their own
// or on the reading thread, the text cut anywhere, and the grids the same
// whether the signals are read at all.
TEST(Survey, ReadsTheSameSurveyWhateverTheIntakeAndTheCuts) {
  const std::string &log = gardenlog();
  Survey direct(SignalIntake::direct);
  feed(direct, log, 4096);
  direct.settle();
  ASSERT_GT(direct.signalsurvey().gsvsentences, 0u);

  struct Row {
    const char *name;
    SignalIntake intake;
    std::size_t chunk;
  };
  for (const Row &row :
       {Row{"threaded", SignalIntake::threaded, 4096}, Row{"threaded, small cuts", SignalIntake::threaded, 7},
        Row{"direct, one byte a tick", SignalIntake::direct, 1}, Row{"grids alone", SignalIntake::none, 300}}) {
    SCOPED_TRACE(row.name);
    Survey other(row.intake);
    feed(other, log, row.chunk);
    other.settle();
    EXPECT_TRUE(buildresumeimage(other.sky()) == buildresumeimage(direct.sky())) << "the grids differ";
    EXPECT_EQ(other.sky().latitudetext, direct.sky().latitudetext);
    EXPECT_EQ(other.counters().sentences, direct.counters().sentences);
    if (row.intake == SignalIntake::none) {
      EXPECT_EQ(other.signalsurvey().gsvsentences, 0u);
      continue;
    }
    EXPECT_EQ(other.signalsurvey().gsvsentences, direct.signalsurvey().gsvsentences);
    EXPECT_EQ(other.signalsurvey().epochs, direct.signalsurvey().epochs);
    const HorizonAnswer a = sitehorizonanswer(other.view(true));
    const HorizonAnswer b = sitehorizonanswer(direct.view(true));
    EXPECT_EQ(summarisehorizon(a.horizon).estimated, summarisehorizon(b.horizon).estimated);
  }
}

// The site's position: the median of the fixes, else the last GLL, else none;
// the latitude given by the user wins for completeness only.
TEST(SiteFacts, PositionFromTheFixesElseTheLastGllElseNone) {
  Survey nothing(SignalIntake::direct);
  EXPECT_FALSE(sitelocation(nothing.view(true)).latitude);
  EXPECT_EQ(sitelatitude(nothing.view(true), 12.5), 12.5);

  // A GLL alone: the grids' position text is all there is.
  Survey gllonly(SignalIntake::none);
  gllonly.take(testsupport::sentence("GPGLL,5054.000,N,00130.000,W,120000.00,A,A") + "$");
  gllonly.finish();
  const HorizonSite fromgll = sitelocation(gllonly.view(false));
  ASSERT_TRUE(fromgll.latitude && fromgll.longitude);
  EXPECT_NEAR(*fromgll.latitude, 50.9, 1e-9);
  EXPECT_NEAR(*fromgll.longitude, -1.5, 1e-9);

  // A whole survey: the median of its fixes, at the garden (50.94 N).
  Survey garden(SignalIntake::direct);
  feed(garden, gardenlog(), 4096);
  garden.settle();
  const HorizonSite site = sitelocation(garden.view(true));
  ASSERT_TRUE(site.latitude);
  EXPECT_NEAR(*site.latitude, 50.94, 0.01);
  EXPECT_EQ(sitelatitude(garden.view(true)), site.latitude);
  EXPECT_EQ(sitelatitude(garden.view(true), -33.9), -33.9);
  // Completeness falls back to the grids only where no signal was read.
  EXPECT_FALSE(sitecompleteness(garden.view(true), *site.latitude).assumedgps);
  EXPECT_TRUE(sitecompleteness(garden.view(false), *site.latitude).assumedgps);
}

TEST(SiteFacts, AHorizonIsRefusedWithItsReason) {
  Survey empty(SignalIntake::direct);
  empty.settle();
  EXPECT_EQ(sitehorizonanswer(empty.view(true)).refusal, "no direction of the sky could be estimated");

  Survey garden(SignalIntake::threaded);
  feed(garden, gardenlog(), 4096);
  garden.settle();
  EXPECT_EQ(sitehorizonanswer(garden.view(true)).refusal, "");
}

TEST(SiteFacts, TheOutlookToTheGoalInOneWording) {
  CompletionForecast forecast;
  EXPECT_EQ(outlooktext(forecast), "95 % in: measuring the rate");
  forecast.add(0.0, 0.96);
  EXPECT_EQ(outlooktext(forecast), "95 % reached");
  EXPECT_EQ(percenttext(0.4034), "40.3 %");
}

} // namespace
} // namespace zenitrax
