#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <thread>

#include <gtest/gtest.h>

#include "app/siteview.h"
#include "core/completeness/siteposition.h"
#include "core/horizon/horizonestimate.h"
#include "core/horizon/horizonformats.h"
#include "core/nmea/framing.h"
#include "core/signals/signalsinks.h"
#include "core/simulation/receiversim.h"
#include "products/surveyfile/surveyfile.h"
#include "support/files.h"
#include "windowfixture.h"

namespace zenitrax::app::windowtests {
namespace {

class SiteViewTest : public ::testing::Test {
protected:
  TempFolder survey;
  WindowSettings settings() const {
    WindowSettings s;
    s.surveydir = survey.path().string();
    return s;
  }
};

// Writes a whole stream to the receiver's line from a thread of its own, as
// a receiver does, while the window's event loop reads it; returns once the
// window's survey equals what the core makes of the same bytes.
std::unique_ptr<SkyState> feed(WindowUnderTest &w, PtyPair &receiver, const std::string &bytes) {
  auto expected = std::make_unique<SkyState>();
  SentenceStream replay;
  replay.tick(*expected, bytes);
  bool written = false;
  std::thread writer([&] { written = receiver.write(bytes); });
  const bool taken = waitfor(
      [&] {
        const SkyState &sky = w.form->sky();
        return sky.coveragearray == expected->coveragearray && sky.latitudetext == expected->latitudetext;
      },
      60000);
  writer.join();
  EXPECT_TRUE(written) << "the receiver's line broke";
  EXPECT_TRUE(taken) << "the window did not take the whole stream";
  return expected;
}

TEST_F(SiteViewTest, OpensOnceBesideTheMainWindowAndRemembersItsGeometry) {
  {
    WindowUnderTest w(settings());
    QStringList menus;
    for (QAction *menu : w.form->menuBar()->actions()) menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"File", "Action", "Site", "About"}));

    w.trigger("siteview1");
    w.trigger("siteview1");
    const auto views = w.form->findChildren<SiteView *>();
    ASSERT_EQ(views.size(), 1);
    SiteView *view = views[0];
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->isWindow());
    EXPECT_EQ(view->windowTitle(), "Site");
    EXPECT_FALSE(view->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w.control<QTimer>("Timer2")->isActive()) << "the main window goes on";
    auto *refresh = view->findChild<QTimer *>("sitetimer");
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(refresh->isActive());
    EXPECT_EQ(refresh->interval(), 1000);
    EXPECT_LT(view->minimumSize().width(), view->maximumSize().width()) << "resizable";

    view->resize(900, 650);
    view->close();
    EXPECT_FALSE(refresh->isActive()) << "nothing computed while closed";
    w.trigger("siteview1");
    EXPECT_EQ(w.form->findChildren<SiteView *>().size(), 1) << "the same window opens again";
    EXPECT_TRUE(refresh->isActive());
  }
  WindowUnderTest again(settings());
  again.trigger("siteview1");
  EXPECT_EQ(again.form->findChild<SiteView *>()->size(), QSize(900, 650)) << "remembered from the last run";
}

TEST_F(SiteViewTest, SaveHorizonWritesEveryFormatByFilterOrExtension) {
  PtyPair receiver;
  ASSERT_TRUE(receiver.ok());
  WindowSettings s = settings();
  s.commap[1] = receiver.device();
  WindowUnderTest w(s);
  const std::unique_ptr<SkyState> expected = feed(w, receiver, simulatelog({0.1, 4}) + "$");
  const HorizonSite site{latitudefromtext(expected->latitudetext), longitudefromtext(expected->longitudetext)};
  ASSERT_TRUE(site.positionknown());
  const SiteHorizon horizon = estimatehorizon(*expected);

  struct Row {
    HorizonFormat filter; // the filter chosen in the dialog
    const char *typed;
    HorizonFormat format;
    const char *written;
  };
  using F = HorizonFormat;
  const Row rows[] = {
      {F::csv, "plain", F::csv, "plain.csv"},          {F::apcc, "mount.hrz", F::apcc, "mount.hrz"},
      {F::csv, "imaging.hrz", F::hrz, "imaging.hrz"},  {F::rtklib, "mask", F::rtklib, "mask.txt"},
      {F::hpts, "points", F::hpts, "points.hpts"},     {F::csv, "map.geojson", F::geojson, "map.geojson"},
      {F::stellarium, "roof", F::stellarium, "roof/"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.typed);
    choosefile(survey.file(row.typed), [&](QFileDialog *dialog) {
      EXPECT_EQ(dialog->objectName(), "SiteDialog1");
      EXPECT_EQ(dialog->nameFilters().size(), static_cast<qsizetype>(horizonformats().size()));
      dialog->selectNameFilter(dialog->nameFilters().value(static_cast<int>(row.filter)));
    });
    w.trigger("savehorizon1");
    const std::string mine = survey.file(std::string("expected-") + row.written);
    ASSERT_TRUE(writehorizon(horizon, mine, row.format, site).ok);
    for (std::size_t i = 0; i < horizonoutputs(row.format, mine).size(); ++i) {
      const std::string shown = horizonoutputs(row.format, survey.file(row.written))[i];
      EXPECT_FALSE(testsupport::readbytes(shown).empty()) << shown;
      EXPECT_EQ(testsupport::readbytes(shown), testsupport::readbytes(horizonoutputs(row.format, mine)[i])) << shown;
    }
  }
}

TEST_F(SiteViewTest, SaveAndLoadSurveyThroughTheSiteMenu) {
  PtyPair receiver;
  WindowSettings s = settings();
  s.commap[1] = receiver.device();
  {
    WindowUnderTest w(s);
    const std::string bytes = simulatelog({0.05, 2}) + "$";
    feed(w, receiver, bytes);
    // The stream feeds the signal-aware survey too, as replay does.
    auto replayed = std::make_unique<SignalSurvey>();
    {
      auto sky = std::make_unique<SkyState>();
      SurveySink sink(*replayed);
      SentenceStream replay(nullptr, sink);
      replay.tick(*sky, bytes);
    }
    EXPECT_GT(w.form->signalsurvey().gsvsentences, 0u);
    EXPECT_EQ(w.form->signalsurvey().gsvsentences, replayed->gsvsentences);
    EXPECT_EQ(w.form->signalsurvey().layers.size(), replayed->layers.size());
    EXPECT_EQ(w.form->signalsurvey().combined.inview, replayed->combined.inview);
    choosefile(survey.file("monday"), [&](QFileDialog *dialog) {
      EXPECT_EQ(dialog->objectName(), "SiteDialog1");
      EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), survey.file("survey.zsv"));
    });
    w.trigger("savesurvey1");
    auto stored = std::make_unique<SkyState>();
    auto storedsignals = std::make_unique<SignalSurvey>();
    ASSERT_TRUE(loadsurveyfile(survey.file("monday.zsv"), *stored, *storedsignals).ok);
    EXPECT_EQ(stored->coveragearray, w.form->sky().coveragearray);
    EXPECT_EQ(stored->SNRarray, w.form->sky().SNRarray);
    EXPECT_EQ(stored->lowestSNR, w.form->sky().lowestSNR);
  }

  // A fresh window continues it: grids, bounds and the entry field follow the file.
  WindowUnderTest w(settings());
  choosefile(survey.file("monday.zsv"));
  w.trigger("loadsurvey1");
  auto stored = std::make_unique<SkyState>();
  auto storedsignals = std::make_unique<SignalSurvey>();
  ASSERT_TRUE(loadsurveyfile(survey.file("monday.zsv"), *stored, *storedsignals).ok);
  EXPECT_EQ(w.form->sky().coveragearray, stored->coveragearray);
  EXPECT_EQ(w.form->sky().highestSNR, stored->highestSNR);
  EXPECT_EQ(w.control<QLineEdit>("Edit1")->text(), QString::number(stored->lowestSNR));

  // A file that is no survey file is refused with a message and changes nothing.
  ASSERT_TRUE(testsupport::writetext(survey.file("notes.zsv"), "not a survey"));
  QString reported;
  choosefile(survey.file("notes.zsv"));
  whenmessage([&](const QString &text) { reported = text; });
  w.trigger("loadsurvey1");
  EXPECT_FALSE(reported.isEmpty());
  EXPECT_EQ(w.form->sky().coveragearray, stored->coveragearray);
}

} // namespace
} // namespace zenitrax::app::windowtests
