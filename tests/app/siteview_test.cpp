#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app/scenepainter.h"
#include "app/scenewidget.h"
#include "app/siteview.h"
#include "core/completeness/siteposition.h"
#include "core/horizon/horizonestimate.h"
#include "core/horizon/horizonformats.h"
#include "core/horizon/sitehorizon.h"
#include "core/nmea/framing.h"
#include "core/signals/gnsssignals.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"
#include "core/signals/siteposition.h"
#include "core/simulation/receiversim.h"
#include "core/siteview/mapview.h"
#include "core/siteview/siteanswers.h"
#include "core/siteview/skyplot.h"
#include "core/survey/stationintake.h"
#include "products/surveyfile/surveyfile.h"
#include "support/files.h"
#include "windowfixture.h"
// Last, and without Qt's keyword of the same name: the report's inputs have a
// member called signals.
#undef signals
#include "products/report/sitereport.h"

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

// The bytes as replay reads them: the signal-aware survey, settled.
std::unique_ptr<SignalSurvey> replayedsignals(const std::string &bytes) {
  auto signals = std::make_unique<SignalSurvey>();
  {
    auto sky = std::make_unique<SkyState>();
    SurveySink sink(*signals);
    SentenceStream replay(nullptr, sink);
    replay.tick(*sky, bytes);
    replay.finish(*sky);
  }
  return std::make_unique<SignalSurvey>(settledsurvey(*signals));
}

TEST_F(SiteViewTest, SaveHorizonWritesEveryFormatByFilterOrExtension) {
  PtyPair receiver;
  ASSERT_TRUE(receiver.ok());
  WindowSettings s = settings();
  s.commap[1] = receiver.device();
  WindowUnderTest w(s);
  const std::string bytes = simulatelog({0.1, 4}) + "$";
  const std::unique_ptr<SkyState> expected = feed(w, receiver, bytes);
  const std::unique_ptr<SignalSurvey> settled = replayedsignals(bytes);
  ASSERT_TRUE(waitfor([&] { return w.form->signalsurvey().gsvsentences == settled->gsvsentences; }, 10000));
  // What zenitrax-cli replay --horizon writes for the same bytes (naming the window as its writer): the
  // signal-aware horizon at the survey's own position.
  const std::optional<SitePosition> position = siteposition(settled->position);
  ASSERT_TRUE(position);
  const HorizonSite site{position->latitude, position->longitude, kWindowProgram};
  const SiteHorizon horizon = sitehorizon(*expected, settled.get());
  ASSERT_TRUE(hasestimate(horizon));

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

// A survey that holds nothing to estimate from: the horizon is refused in
// the command line's words, and nothing is written.
TEST_F(SiteViewTest, AHorizonThatCannotBeEstimatedIsRefusedWithTheReason) {
  WindowUnderTest w(settings());
  const std::string target = survey.file("empty.csv");
  choosefile(target, [](QFileDialog *dialog) {
    dialog->selectNameFilter(dialog->nameFilters().value(static_cast<int>(HorizonFormat::csv)));
  });
  QString told;
  whenmessage([&](const QString &text) { told = text; });
  w.trigger("savehorizon1");
  EXPECT_EQ(told.toStdString(),
            "Horizon not written to \"" + target + "\": no direction of the sky could be estimated.");
  EXPECT_FALSE(std::filesystem::exists(target));
}

// The site view answers from the signal-aware survey of the same bytes: its
// horizon, the obstruction map and the answers panel are what the core makes
// of them.
TEST_F(SiteViewTest, AnswersAndHorizonComeFromTheSignalAwareSurvey) {
  PtyPair receiver;
  WindowSettings s = settings();
  s.commap[1] = receiver.device();
  WindowUnderTest w(s);
  const std::string bytes = simulatelog({0.25, 3, SimulatedSite::garden, SimulatedReceiver::dual}) + "$";
  const std::unique_ptr<SkyState> expected = feed(w, receiver, bytes);
  const std::unique_ptr<SignalSurvey> settled = replayedsignals(bytes);
  ASSERT_TRUE(waitfor([&] { return w.form->signalsurvey().gsvsentences == settled->gsvsentences; }, 10000));

  w.trigger("siteview1");
  auto *view = w.form->findChild<SiteView *>();
  ASSERT_NE(view, nullptr);
  const SiteHorizon horizon = sitehorizon(*expected, settled.get());
  ASSERT_TRUE(hasestimate(horizon));
  const HorizonMarks marks = horizonmarks(horizon);
  for (std::size_t a = 0; a < marks.size(); ++a) {
    EXPECT_EQ(view->plotcontent().horizon[a].known, marks[a].known) << a;
    EXPECT_EQ(view->plotcontent().horizon[a].elevation, marks[a].elevation) << a;
    EXPECT_EQ(view->plotcontent().horizon[a].partialto, marks[a].partialto) << a;
  }

  AnswerForecasts forecasts;
  const std::vector<AnswerRow> rows = siteanswers(*expected, *settled, horizon, forecasts);
  ASSERT_EQ(view->answerrows().size(), rows.size());
  const QString shown = view->findChild<QLabel *>("answers")->text();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(view->answerrows()[i].label, rows[i].label);
    EXPECT_EQ(view->answerrows()[i].value, rows[i].value) << rows[i].label;
    EXPECT_TRUE(shown.contains(QString::fromStdString(rows[i].value).toHtmlEscaped())) << rows[i].label;
  }

  // The map's obstruction measure shows the classes of that horizon.
  auto *measures = view->findChild<QComboBox *>("measurebox");
  measures->setCurrentIndex(measures->findData(static_cast<int>(MapMeasure::obstruction)));
  const ObstructionGrid classes = obstructionclasses(horizon);
  int known = 0;
  for (std::size_t cell = 0; cell < classes.size(); ++cell) {
    EXPECT_EQ(view->mapcontent().values[cell], static_cast<float>(classes[cell])) << cell;
    known += classes[cell] != ObstructionClass::unknown;
  }
  EXPECT_GT(known, 0);
}

// "save site report" asks for the report's texts, remembers them, and writes
// the report zenitrax-cli report writes for the same survey and texts.
TEST_F(SiteViewTest, SaveSiteReportAsksForItsTextsAndRemembersThem) {
  PtyPair receiver;
  WindowSettings s = settings();
  s.commap[1] = receiver.device();
  WindowUnderTest w(s);
  const std::string bytes = simulatelog({0.2, 5}) + "$";
  const std::unique_ptr<SkyState> expected = feed(w, receiver, bytes);
  const std::unique_ptr<SignalSurvey> settled = replayedsignals(bytes);
  ASSERT_TRUE(waitfor([&] { return w.form->signalsurvey().gsvsentences == settled->gsvsentences; }, 10000));

  const auto answer = [](const char *site, const char *person, const char *antenna, const char *notes) {
    whenmodal("zenitrax::app::SiteReportDialog", [=](QWidget *dialog) {
      EXPECT_EQ(dialog->objectName(), "SiteReportDialog1");
      dialog->findChild<QLineEdit *>("sitename")->setText(site);
      dialog->findChild<QLineEdit *>("operatorname")->setText(person);
      dialog->findChild<QLineEdit *>("antenna")->setText(antenna);
      dialog->findChild<QPlainTextEdit *>("notes")->setPlainText(notes);
      static_cast<QDialog *>(dialog)->accept();
    });
  };
  answer("Roof <north>", "Ann", "AX-3 on a pole", "Two lines\nof notes & more");
  choosefile(survey.file("roof"), [](QFileDialog *dialog) { EXPECT_EQ(dialog->objectName(), "SiteDialog1"); });
  w.trigger("savereport1");
  SiteReportInputs inputs;
  inputs.signals = settled.get();
  inputs.sitename = "Roof <north>";
  inputs.operatorname = "Ann";
  inputs.antenna = "AX-3 on a pole";
  inputs.notes = "Two lines\nof notes & more";
  inputs.program = kWindowProgram;
  const std::string html = sitereporthtml(*expected, inputs);
  EXPECT_EQ(testsupport::readbytes(survey.file("roof.html")), std::vector<std::uint8_t>(html.begin(), html.end()));

  // The next report offers the same texts; cancelled, nothing is written.
  QStringList offered;
  whenmodal("zenitrax::app::SiteReportDialog", [&](QWidget *dialog) {
    offered << dialog->findChild<QLineEdit *>("sitename")->text()
            << dialog->findChild<QLineEdit *>("operatorname")->text()
            << dialog->findChild<QLineEdit *>("antenna")->text()
            << dialog->findChild<QPlainTextEdit *>("notes")->toPlainText();
    static_cast<QDialog *>(dialog)->reject();
  });
  w.trigger("savereport1");
  EXPECT_EQ(offered, (QStringList{"Roof <north>", "Ann", "AX-3 on a pole", "Two lines\nof notes & more"}));
  EXPECT_FALSE(std::filesystem::exists(survey.file("report.html")));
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

// Station files open in the background and replace the survey: the grids of
// the main window take their GPS L1 C/A reports, the signal-aware survey
// every system; the files are never changed.
TEST_F(SiteViewTest, OpensStationFilesInTheBackgroundAndShowsThem) {
  const std::filesystem::path samples = ZENITRAX_RINEX_SAMPLES_DIR;
  const std::string observations = "KMS300DNK_R_20221591000_01H_30S_MO.crx";
  const std::string navigation = "KMS300DNK_R_20221591000_01H_MN.rnx.gz";
  if (!std::filesystem::exists(samples / observations)) GTEST_SKIP() << "no station samples in " << samples;
  std::filesystem::copy_file(samples / observations, survey.path() / observations);
  std::filesystem::copy_file(samples / navigation, survey.path() / navigation);
  const auto before = testsupport::readbytes(survey.file(observations));

  WindowUnderTest w(settings());
  choosefile(survey.file(observations), [](QFileDialog *dialog) {
    EXPECT_EQ(dialog->objectName(), "SiteDialog1");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  });
  w.trigger("openstationfiles1");
  ASSERT_TRUE(waitfor([&] { return w.form->sky().maxcoverage > 0; }, 30000));
  // The navigation beside the observations placed every system.
  for (const GnssSystem system : {GnssSystem::gps, GnssSystem::glonass, GnssSystem::galileo, GnssSystem::beidou}) {
    bool found = false;
    for (const SignalLayer &layer : w.form->signalsurvey().layers) found = found || layer.key.system == system;
    EXPECT_TRUE(found) << systemname(system);
  }
  EXPECT_FALSE(w.form->sky().latitudetext.empty());
  EXPECT_EQ(testsupport::readbytes(survey.file(observations)), before);
}

// Run again under QT_SCALE_FACTOR=2 (its own ctest entry): the site view is
// painted at the screen's full resolution with no text cut off at an edge,
// and the pointer's read-outs name the directions under it, as at scale 1.
TEST_F(SiteViewTest, PaintsWholeAndReadsOutUnderThePointerAtAnyScale) {
  PtyPair receiver;
  WindowSettings s = settings();
  s.commap[1] = receiver.device();
  WindowUnderTest w(s);
  feed(w, receiver, simulatelog({0.05, 6, SimulatedSite::garden, SimulatedReceiver::dual}) + "$");
  w.trigger("siteview1");
  auto *view = w.form->findChild<SiteView *>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  view->refresh();
  const double scale =
      qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
  EXPECT_DOUBLE_EQ(view->devicePixelRatioF(), scale);
  ASSERT_FALSE(view->plotcontent().satellites.empty());

  auto *skyplot = view->findChild<SceneWidget *>("skyplot");
  auto *layermap = view->findChild<SceneWidget *>("layermap");
  ASSERT_NE(skyplot, nullptr);
  ASSERT_NE(layermap, nullptr);
  const QColor ground(kBackground.red, kBackground.green, kBackground.blue);
  for (SceneWidget *plot : {skyplot, layermap}) {
    SCOPED_TRACE(plot->objectName().toStdString());
    // Every text of the drawing lies inside the widget.
    const QRectF inside(QPointF(0, 0), QSizeF(plot->size()));
    const Scene scene = plot->scene();
    for (const SceneItem &item : scene.items)
      if (const auto *text = std::get_if<SceneText>(&item)) {
        const QRectF box = scenetextbox(*text);
        EXPECT_TRUE(inside.contains(box))
            << text->text << " at " << box.x() << "," << box.y() << " " << box.width() << " x " << box.height();
      }
    // Painted at the screen's resolution, over the whole widget: the drawing
    // reaches the right and bottom quarters of the device pixels too.
    const QImage shot = plot->grab().toImage();
    ASSERT_EQ(shot.size(), plot->size() * scale);
    QRect drawn;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixelColor(x, y) != ground) drawn |= QRect(x, y, 1, 1);
    EXPECT_GT(drawn.right(), shot.width() * 3 / 4);
    EXPECT_GT(drawn.bottom(), shot.height() * 3 / 4);
  }
  // The controls get the room they ask for.
  for (QWidget *control : view->findChildren<QWidget *>()) {
    if (!control->isVisible()) continue;
    EXPECT_TRUE(control->width() >= control->minimumSizeHint().width() &&
                control->height() >= control->minimumSizeHint().height())
        << control->objectName().toStdString();
  }

  auto *readout = view->findChild<QLabel *>("readout");
  const auto hover = [&](SceneWidget *plot, ScenePoint at) {
    const QPoint pointer(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    // Through the window, as the platform delivers the pointer.
    QTest::mouseMove(view->windowHandle(), plot->mapTo(view, pointer));
    QApplication::processEvents();
    return std::pair{readout->text().toStdString(), ScenePoint{double(pointer.x()), double(pointer.y())}};
  };
  const PolarFrame frame = skyplotlayout(skyplot->width(), skyplot->height()).frame;
  {
    const auto [text, at] = hover(skyplot, polarpoint(frame, 45.0, 90.0));
    EXPECT_TRUE(text.starts_with("azimuth 90\u00b0, elevation 45\u00b0: ")) << text;
    EXPECT_EQ(text, skyplotreadout(view->plotcontent(), skyplot->width(), skyplot->height(), at));
  }
  {
    // A copy: the refresh while the pointer moves rebuilds the plot's content.
    const PlottedSatellite satellite = view->plotcontent().satellites.front();
    const auto [text, at] = hover(skyplot, polarpoint(frame, satellite.elevation, satellite.azimuth));
    EXPECT_NE(text.find("; " + satellite.name + ", "), std::string::npos) << text;
  }
  {
    // The middle of the cell at azimuth 200, elevation 30.
    const SceneRect cells = maplayout(layermap->width(), layermap->height()).cells;
    const ScenePoint middle{cells.left + 200.5 * cells.width / 360.0,
                            cells.top + (kElevationRows - 1 - 30 + 0.5) * cells.height / kElevationRows};
    const auto [text, at] = hover(layermap, middle);
    EXPECT_TRUE(text.starts_with("azimuth 200\u00b0, elevation 30\u00b0: ")) << text;
    EXPECT_EQ(text, mapreadout(view->mapcontent(), layermap->width(), layermap->height(), at));
  }
}

// The tick redraws the sky plot each second; the horizon, the map and the
// answers of a growing survey only every tenth tick.
TEST_F(SiteViewTest, TheAnswersFollowAGrowingSurveyEveryTenthTick) {
  PtyPair receiver;
  WindowSettings s = settings();
  s.commap[1] = receiver.device();
  WindowUnderTest w(s);
  const std::string all = simulatelog({0.1, 7, SimulatedSite::garden, SimulatedReceiver::dual}) + "$";
  const std::size_t half = all.find("\n$", all.size() / 2) + 1;
  feed(w, receiver, all.substr(0, half));
  w.trigger("siteview1");
  auto *view = w.form->findChild<SiteView *>();
  ASSERT_NE(view, nullptr);
  view->findChild<QTimer *>("sitetimer")->stop(); // the test ticks
  const std::vector<AnswerRow> before = view->answerrows();

  const std::uint64_t sentences = replayedsignals(all)->gsvsentences;
  bool written = false;
  std::thread writer([&] { written = receiver.write(all.substr(half)); });
  const bool taken = waitfor([&] { return w.form->signalsurvey().gsvsentences == sentences; }, 60000);
  writer.join();
  ASSERT_TRUE(written && taken);
  for (int tick = 1; tick < SiteView::kAnswerTicks; ++tick) {
    view->tick();
    EXPECT_EQ(view->answerrows(), before) << tick;
  }
  view->tick();
  EXPECT_NE(view->answerrows(), before) << "the tenth tick answers for the grown survey";
}

// The figures of station files: the multipath measure offered where a layer
// has it, and the quality rows among the answers; both gone with the files.
TEST_F(SiteViewTest, StationFilesAddTheMultipathMeasureAndTheQualityRows) {
  const auto sky = std::make_unique<SkyState>();
  const auto survey = std::make_unique<SignalSurvey>();
  const SkyTracker tracker;
  const auto intake = std::make_unique<StationIntake>();
  StationIntake::DayQuality day;
  BandMultipath band;
  band.band = '1';
  band.sky.resize(kQualitySkyCells);
  band.abovemask = {0.3 * 0.3 * 4, 4};
  band.sky[6 * kQualityAzimuthBins + 20] = band.abovemask; // 30-35 deg, 100-105 deg
  day.quality.figures.multipath.push_back(band);
  intake->days.push_back(std::move(day));

  SiteView view({sky.get(), survey.get(), &tracker, intake.get()});
  view.refresh();
  const auto valueof = [&view](const std::string &label) {
    for (const AnswerRow &row : view.answerrows())
      if (row.label == label) return row.value;
    return std::string("(no row)");
  };
  EXPECT_EQ(valueof("Multipath"), "GPS MP1 0.30 m");
  EXPECT_TRUE(view.findChild<QLabel *>("answers")->text().contains("GPS MP1 0.30 m"));
  auto *measures = view.findChild<QComboBox *>("measurebox");
  const int multipath = measures->findData(static_cast<int>(MapMeasure::multipath));
  ASSERT_GE(multipath, 0) << "the combined layer has every band's multipath";
  EXPECT_EQ(measures->itemText(multipath), "multipath RMS [m]");
  measures->setCurrentIndex(multipath);
  EXPECT_EQ(view.mapcontent().measure, MapMeasure::multipath);
  EXPECT_EQ(cellvaluetext(view.mapcontent(), 34, 104), "multipath RMS 0.30 m over 4 points of its 5\u00b0 cell");

  view.setstation(nullptr);
  view.refresh();
  EXPECT_EQ(measures->findData(static_cast<int>(MapMeasure::multipath)), -1);
  EXPECT_EQ(view.mapcontent().measure, MapMeasure::trackedshare);
  EXPECT_EQ(valueof("Multipath"), "(no row)");
}

} // namespace
} // namespace zenitrax::app::windowtests
