#pragma once
// The site view: a second top-level window that answers "can I stop now, and
// where do I put the antenna?". It shows the live polar sky plot of every
// system, a map of one layer and measure, and the answers in words and
// numbers, refreshed once a second from the survey the main window keeps.
// Everything it shows is computed by the core; it only paints and lays out.

#include <QWidget>
#include <memory>
#include <optional>

#include "core/siteview/siteanswers.h"
#include "core/siteview/sitecontent.h"
#include "core/survey/stationintake.h"

class QComboBox;
class QLabel;
class QTimer;

namespace zenitrax::app {

class SceneWidget;

// What the site view reads; owned by the main window, which feeds it.
struct SiteSources {
  const SkyState *sky = nullptr;
  const SignalSurvey *survey = nullptr;
  const SkyTracker *tracker = nullptr;
  // The station files the survey was read from, settled; nullptr: none, and
  // no quality figures are shown.
  const StationIntake *station = nullptr;
};

class SiteView : public QWidget {
  Q_OBJECT
public:
  explicit SiteView(SiteSources sources, QWidget *parent = nullptr);
  ~SiteView() override;

  // Recomputes everything shown from the survey now: at opening, after a
  // survey was loaded.
  void refresh();
  // The once-a-second tick: the sky plot's satellites and tracks each time;
  // the horizon, the map and the answers (which take a day's survey several
  // milliseconds) every kAnswerTicks ticks while the survey grows.
  void tick();
  static constexpr int kAnswerTicks = 10;
  // Other station files (or none): shown from the next refresh on.
  void setstation(const StationIntake *station) { sources_.station = station; }

  const SkyPlotContent &plotcontent() const { return plot_; }
  const LayerMap &mapcontent() const { return *map_; }
  const std::vector<AnswerRow> &answerrows() const { return answers_; }

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void createcontrols();
  void filllayerbox();
  // The measures the chosen layer has: multipath only where the station
  // files gave it figures.
  void fillmeasurebox(const LayerKey &layer);
  void redrawmap();
  void computeanswers();

  SiteSources sources_;
  SkyPlotContent plot_;
  std::unique_ptr<LayerMap> map_;
  std::unique_ptr<ObstructionGrid> classes_; // of the horizon drawn
  std::unique_ptr<SignalSurvey> settled_;    // the survey as the last refresh read it
  std::vector<AnswerRow> answers_;
  std::optional<QualityFigures> quality_; // of the station files, as the last refresh read them
  HorizonMarks marks_{};                  // of the horizon drawn
  std::uint64_t answeredsentences_ = 0;   // the survey's GSV sentences when the answers were computed
  int ticksanswered_ = 0;                 // ticks since
  AnswerForecasts forecasts_;
  std::vector<LayerEntry> layers_;

  SceneWidget *skyplot = nullptr;  // the polar plot of the satellites in view
  SceneWidget *layermap = nullptr; // the chosen layer and measure, cell by cell
  QComboBox *layerbox = nullptr;   // which layer the map shows
  QComboBox *measurebox = nullptr; // which measure the map shows
  QLabel *answers = nullptr;       // the survey's answers in words and numbers
  QLabel *readout = nullptr;       // what lies under the pointer
  QTimer *sitetimer = nullptr;     // the once-a-second refresh
};

} // namespace zenitrax::app
