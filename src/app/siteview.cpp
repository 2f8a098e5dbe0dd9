/*
 * Shows a site's sky plot, layer map and answers, kept current by a one-second timer that runs
 * only while the window is visible. computeanswers() settles a copy of the live survey and derives
 * the horizon, obstruction classes, marks, quality figures and answer rows from it. The two scene
 * widgets read plot_ and map_ at each paint, so new content needs only an update(). tick() renews
 * the plot every time but the answers only when enough ticks have passed and new sentences have
 * come in. Choosing another layer or measure redraws just the map.
 */
#include "app/siteview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <iterator>

#include "app/formlayout.h"
#include "app/scenewidget.h"
#include "core/horizon/sitehorizon.h"
#include "core/signals/signalreading.h"
#include "core/siteview/mapview.h"

namespace zenitrax::app {
namespace {

// The order is that of the entries in measurebox. Multipath is left out because fillmeasurebox()
// adds it only for layers that have it.
constexpr MapMeasure kMeasures[] = {MapMeasure::trackedshare, MapMeasure::meancn0, MapMeasure::coverage,
                                    MapMeasure::obstruction};
const char *const kGeometryKey = "siteview/geometry";

// The answers as a table of two columns; system rows indented.
QString answerstable(const std::vector<AnswerRow> &rows) {
  QString html = "<table cellspacing=\"0\" cellpadding=\"2\">";
  for (const AnswerRow &row : rows) {
    // Two leading spaces mark a system row: "  GPS" is shown as "GPS", 12 px further in. Labels
    // and values are escaped, or a "<" in them would be read as a tag.
    const bool indented = row.label.starts_with("  ");
    const QString label = QString::fromStdString(indented ? row.label.substr(2) : row.label).toHtmlEscaped();
    // The last arg() fills both texts in one pass, so a "%3" inside a label is not replaced by the
    // value.
    html += QString("<tr><td valign=\"top\" style=\"padding-left:%1px\"><b>%2</b></td><td>%3</td></tr>")
                .arg(indented ? 12 : 0)
                .arg(label, QString::fromStdString(row.value).toHtmlEscaped());
  }
  return html + "</table>";
}

} // namespace

SiteView::SiteView(SiteSources sources, QWidget *parent)
    : QWidget(parent, Qt::Window), sources_(sources), map_(std::make_unique<LayerMap>()),
      classes_(std::make_unique<ObstructionGrid>()), settled_(std::make_unique<SignalSurvey>()) {
  // Until the first computeanswers() each cell counts as unknown.
  classes_->fill(ObstructionClass::unknown);
  setObjectName("SiteView");
  setWindowTitle("Site");
  createcontrols();
  resize(1000, 720);
  // Comes after resize(), whose size stands when no geometry has been stored yet.
  restoreGeometry(QSettings().value(kGeometryKey).toByteArray());
}

// Defined here because the unique_ptr members need the complete types to delete them.
SiteView::~SiteView() = default;

void SiteView::createcontrols() {
  QFont font(kFontFamily);
  font.setPixelSize(12);
  setFont(font);
  setMinimumSize(640, 480);

  skyplot = new SceneWidget([this](double w, double h) { return skyplotscene(plot_, w, h); },
                            [this](double w, double h, ScenePoint p) { return skyplotreadout(plot_, w, h, p); }, this);
  skyplot->setObjectName("skyplot");
  skyplot->setMinimumSize(360, 260);
  layermap = new SceneWidget([this](double w, double h) { return mapscene(*map_, plot_.horizon, w, h); },
                             [this](double w, double h, ScenePoint p) { return mapreadout(*map_, w, h, p); }, this);
  layermap->setObjectName("layermap");
  layermap->setMinimumSize(400, 150);

  layerbox = new QComboBox(this);
  layerbox->setObjectName("layerbox");
  measurebox = new QComboBox(this);
  measurebox->setObjectName("measurebox");
  // No layer is known yet; an empty key still gives the box its fixed measures.
  fillmeasurebox(LayerKey{});

  answers = new QLabel(this);
  answers->setObjectName("answers");
  answers->setTextFormat(Qt::RichText);
  answers->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  answers->setWordWrap(true);
  answers->setTextInteractionFlags(Qt::TextSelectableByMouse);
  answers->setMinimumWidth(260);
  readout = new QLabel(this);
  readout->setObjectName("readout");
  readout->setTextFormat(Qt::PlainText);

  sitetimer = new QTimer(this);
  sitetimer->setObjectName("sitetimer");
  sitetimer->setInterval(1000);

  auto *top = new QHBoxLayout;
  top->addWidget(skyplot, 3);
  // A station day's quality rows make the answers longer than the plot is
  // high: they scroll rather than being cut off.
  auto *answersarea = new QScrollArea(this);
  answersarea->setObjectName("answersarea");
  answersarea->setWidgetResizable(true);
  answersarea->setFrameShape(QFrame::NoFrame);
  answersarea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  answersarea->setWidget(answers);
  // There is no horizontal bar, so an area narrower than the label's minimum would cut the text
  // off out of reach.
  answersarea->setMinimumWidth(answers->minimumWidth());
  top->addWidget(answersarea, 2);
  auto *choice = new QHBoxLayout;
  choice->addWidget(new QLabel("Map of", this));
  choice->addWidget(layerbox);
  choice->addWidget(measurebox);
  choice->addStretch(1);
  auto *column = new QVBoxLayout(this);
  column->addLayout(top, 3);
  column->addLayout(choice);
  column->addWidget(layermap, 2);
  column->addWidget(readout);

  connect(sitetimer, &QTimer::timeout, this, &SiteView::tick);
  connect(layerbox, &QComboBox::currentIndexChanged, this, [this] { redrawmap(); });
  connect(measurebox, &QComboBox::currentIndexChanged, this, [this] { redrawmap(); });
  connect(skyplot, &SceneWidget::readoutchanged, readout, &QLabel::setText);
  connect(layermap, &SceneWidget::readoutchanged, readout, &QLabel::setText);
}

// Rebuilds the box only when the layer keys have changed, and keeps the chosen layer by key, not
// by place: if a new layer is listed ahead of it, index 2 becomes 3. A layer that is gone gives
// way to the first.
void SiteView::filllayerbox() {
  std::vector<LayerEntry> entries = layerentries(*sources_.survey);
  const bool same = entries.size() == layers_.size() &&
                    std::equal(entries.begin(), entries.end(), layers_.begin(),
                               [](const LayerEntry &a, const LayerEntry &b) { return a.key == b.key; });
  if (same) return;
  // Read while layers_ is still the old list, which the box's index refers to.
  const LayerKey chosen =
      layerbox->currentIndex() >= 0 ? layers_[static_cast<std::size_t>(layerbox->currentIndex())].key : LayerKey{};
  layers_ = std::move(entries);
  // Clearing and adding would otherwise call redrawmap() on a half-filled box; computeanswers()
  // redraws the map afterwards.
  const QSignalBlocker quiet(layerbox);
  layerbox->clear();
  int index = 0;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    layerbox->addItem(QString::fromStdString(layers_[i].name));
    if (layers_[i].key == chosen) index = static_cast<int>(i);
  }
  layerbox->setCurrentIndex(index);
}

void SiteView::fillmeasurebox(const LayerKey &layer) {
  const QualityFigures *quality = quality_ ? &*quality_ : nullptr;
  const bool multipath = hasmultipath(quality, layer);
  const int wanted = static_cast<int>(std::size(kMeasures)) + (multipath ? 1 : 0);
  // Only multipath comes and goes, so the count alone tells whether the box is right: four entries
  // without it, five with it.
  if (measurebox->count() == wanted) return;
  const QVariant chosen = measurebox->currentData();
  const QSignalBlocker quiet(measurebox);
  measurebox->clear();
  for (const MapMeasure measure : kMeasures)
    measurebox->addItem(QString::fromStdString(measurename(measure)), static_cast<int>(measure));
  if (multipath)
    measurebox->addItem(QString::fromStdString(measurename(MapMeasure::multipath)),
                        static_cast<int>(MapMeasure::multipath));
  // A measure the layer no longer has gives way to the first.
  measurebox->setCurrentIndex(std::max(0, measurebox->findData(chosen)));
}

void SiteView::redrawmap() {
  // An empty box has index -1, raised to 0 here; the size check below then yields an empty key if
  // there are no layers.
  const int index = std::max(0, layerbox->currentIndex());
  const LayerKey layer =
      static_cast<std::size_t>(index) < layers_.size() ? layers_[static_cast<std::size_t>(index)].key : LayerKey{};
  // Must run before the measure is read, as it may drop the chosen multipath and select the first
  // measure.
  fillmeasurebox(layer);
  const auto measure = static_cast<MapMeasure>(measurebox->currentData().toInt());
  *map_ = drawlayermap(*sources_.survey, layer, measure, classes_.get(), quality_ ? &*quality_ : nullptr);
  layermap->update();
}

void SiteView::refresh() {
  // Comes first because the plot is drawn with the marks it computes.
  computeanswers();
  plot_ = skyplotcontent(*sources_.tracker, marks_);
  skyplot->update();
}

void SiteView::tick() {
  // The count runs on while nothing new arrives, so after a quiet spell the first new sentences
  // are answered at the next tick.
  if (++ticksanswered_ >= kAnswerTicks && sources_.survey->gsvsentences != answeredsentences_) computeanswers();
  plot_ = skyplotcontent(*sources_.tracker, marks_);
  skyplot->update();
}

void SiteView::computeanswers() {
  // The signal-aware survey, settled as every site product reads it; the
  // grids alone while it holds no GSV report.
  // Copied into the same survey each time: its memory is reused, not
  // fetched anew from the system.
  *settled_ = *sources_.survey;
  // Works on the copy, so the live survey keeps its epoch open for the sentences still to come.
  closeepoch(*settled_);
  const SiteHorizon horizon = sitehorizon(*sources_.sky, settled_.get());
  *classes_ = obstructionclasses(horizon);
  marks_ = horizonmarks(horizon);
  if (sources_.station != nullptr) quality_ = stationfigures(*sources_.station);
  else quality_.reset();
  std::vector<AnswerRow> rows =
      siteanswers(*sources_.sky, *settled_, horizon, forecasts_, quality_ ? &*quality_ : nullptr);
  // Setting the text again would drop what the user has selected in it, so unchanged rows are left
  // alone.
  if (rows != answers_) {
    answers_ = std::move(rows);
    answers->setText(answerstable(answers_));
  }
  filllayerbox();
  // Needs the refilled layers_, since it finds the layer by the box's index.
  redrawmap();
  // Together with the zeroed ticks this tells tick() when the next answers are due.
  answeredsentences_ = sources_.survey->gsvsentences;
  ticksanswered_ = 0;
}

void SiteView::showEvent(QShowEvent *event) {
  // Nothing is computed while the window is closed.
  refresh();
  sitetimer->start();
  QWidget::showEvent(event);
}

void SiteView::hideEvent(QHideEvent *event) {
  sitetimer->stop();
  // Closing the window hides it too, so its last place and size are stored here for the
  // constructor to restore.
  QSettings().setValue(kGeometryKey, saveGeometry());
  QWidget::hideEvent(event);
}

} // namespace zenitrax::app
