// The window's own costs, offscreen: one redraw tick (sky view, both
// pictures, labels, painted) over a surveyed day, the start-up of the
// window to its first painted frame, and the site view over a day of the
// four-system dual-band receiver: its once-a-second redraw, and the
// recomputation of its horizon, map and answers that every tenth tick adds
// while the survey grows.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/aboutbox.h"
#include "app/siteview.h"
#include "app/tform1.h"
#include "core/nmea/framing.h"
#include "core/signals/signalsinks.h"
#include "core/simulation/receiversim.h"
#include "core/siteview/skytracker.h"
#include "support/loopbacklistener.h"

namespace {

using zenitrax::app::TForm1;

void BM_WindowRedrawTick(benchmark::State &state) {
  zenitrax::app::WindowSettings settings;
  settings.devroot = "/nonexistent";
  TForm1 form(settings);
  form.show();
  QApplication::processEvents();
  zenitrax::SentenceStream stream;
  stream.tick(form.surveyforbenchmarks(), zenitrax::simulatelog({24.0, 1}));
  stream.finish(form.surveyforbenchmarks());
  for (auto _ : state) {
    form.Timer2Timer(); // paints synchronously, as the tick does
    QApplication::processEvents();
  }
}
BENCHMARK(BM_WindowRedrawTick)->Unit(benchmark::kMicrosecond);

// Counts the window's first paint.
class FirstPaint : public QObject {
public:
  bool painted = false;
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void BM_WindowStartToFirstFrame(benchmark::State &state) {
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    zenitrax::app::WindowSettings settings;
    settings.devroot = "/nonexistent";
    auto form = std::make_unique<TForm1>(settings);
    zenitrax::app::TAboutBox about(form.get());
    FirstPaint watch;
    form->centralWidget()->installEventFilter(&watch);
    form->show();
    while (!watch.painted) QApplication::processEvents();
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    form->close();
  }
}
BENCHMARK(BM_WindowStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// COM 1 on a network peer that never answers the handshake (the connect
// limit is 3 s): the window starts, and takes the port picked again, without
// waiting for it. The tests check that it does not wait; here is how long
// each takes (well under a second on an idle machine).
void BM_WindowStartOnASilentPeer(benchmark::State &state) {
  zenitrax::testsupport::LoopbackListener silent(0, 0);
  silent.fillqueue();
  for (auto _ : state) {
    zenitrax::app::WindowSettings settings;
    settings.devroot = "/nonexistent";
    settings.commap[1] = silent.address();
    TForm1 form(settings);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_WindowStartOnASilentPeer)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_WindowPicksASilentPeer(benchmark::State &state) {
  zenitrax::testsupport::LoopbackListener silent(0, 0);
  silent.fillqueue();
  zenitrax::app::WindowSettings settings;
  settings.devroot = "/nonexistent";
  settings.commap[1] = silent.address();
  TForm1 form(settings);
  auto *ports = form.findChild<QComboBox *>("ComboBox1");
  for (auto _ : state) {
    emit ports->activated(0);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_WindowPicksASilentPeer)->Iterations(5)->Unit(benchmark::kMillisecond);

// A day of the dual-band receiver at a site with trees, read a minute at a
// time as a window reads it, the tracker following.
struct SurveyedDay {
  std::unique_ptr<zenitrax::SkyState> sky = std::make_unique<zenitrax::SkyState>();
  std::unique_ptr<zenitrax::SignalSurvey> survey = std::make_unique<zenitrax::SignalSurvey>();
  zenitrax::SkyTracker tracker;
};

const SurveyedDay &surveyedday() {
  static const SurveyedDay day = [] {
    SurveyedDay made;
    zenitrax::SurveySink sink(*made.survey);
    zenitrax::SentenceStream stream(nullptr, sink);
    zenitrax::ReceiverSimulator simulator(
        {24.0, 1, zenitrax::SimulatedSite::garden, zenitrax::SimulatedReceiver::dual});
    std::string minute;
    while (!simulator.done()) {
      for (int second = 0; second < 60 && !simulator.done(); ++second) simulator.nextsecond(minute);
      stream.tick(*made.sky, minute);
      zenitrax::observe(made.tracker, *made.survey);
      minute.clear();
    }
    stream.finish(*made.sky);
    zenitrax::observe(made.tracker, *made.survey);
    return made;
  }();
  return day;
}

// The once-a-second tick of an open site view whose survey has not grown
// since its answers: the sky plot rebuilt and painted.
void BM_SiteViewRedraw(benchmark::State &state) {
  const SurveyedDay &day = surveyedday();
  zenitrax::app::SiteView view({day.sky.get(), day.survey.get(), &day.tracker});
  view.show();
  QApplication::processEvents();
  for (auto _ : state) {
    view.tick();
    QApplication::processEvents(); // paints
  }
}
BENCHMARK(BM_SiteViewRedraw)->Unit(benchmark::kMillisecond);

// Everything recomputed from the survey and painted: the site view opening,
// and the tick that updates its horizon, map and answers.
void BM_SiteViewRefresh(benchmark::State &state) {
  const SurveyedDay &day = surveyedday();
  zenitrax::app::SiteView view({day.sky.get(), day.survey.get(), &day.tracker});
  view.show();
  QApplication::processEvents();
  for (auto _ : state) {
    view.refresh();
    view.findChild<QWidget *>("layermap")->update();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_SiteViewRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
