// The main window's form: its controls, menu and pictures built at start,
// the handlers of its own events (redraw, interpolation, boxes, pointer)
// and its close. Ports and timers, and the commands with their dialogs,
// are in tform1ports.cpp and tform1commands.cpp.

#include "app/tform1.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include "app/autosavefile.h"
#include "app/formlayout.h"
#include "app/imagewidget.h"
#include "app/sitemenu.h"
#include "app/skydrawing.h"
#include "core/display/readouts.h"
#include "core/display/skyview.h"
#include "core/interpolation/completeskyline.h"
#include "core/io/brokenpipe.h"

namespace zenitrax::app {
namespace {

// A new bitmap of the toolkit is white until something draws on it.
constexpr Bgr kNewBitmap = grey(255);

QString fromlatin1(const std::string &text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A control of the kind a row of the form's table names, on form, before it is named and placed.
QWidget *makecontrol(const ControlRow &row, QWidget *form) {
  switch (row.kind) {
  case ControlKind::bevel: {
    auto *frame = new QFrame(form);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // A frame only groups controls: the pointer over it is over the bare window.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
  }
  case ControlKind::image: return new ImageWidget(form);
  case ControlKind::label:
  case ControlKind::statictext: {
    auto *label = new QLabel(form);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  }
  case ControlKind::checkbox: return new QCheckBox(QString::fromLatin1(row.caption), form);
  case ControlKind::combobox: {
    auto *box = new QComboBox(form);
    for (int number = 1; number <= serial::kPortCount; ++number)
      box->addItem(QString::fromStdString(serial::PortTable::name(number)));
    return box;
  }
  case ControlKind::edit: return new QLineEdit(QString::fromLatin1(row.caption), form);
  case ControlKind::button: return new QPushButton(QString::fromLatin1(row.caption), form);
  case ControlKind::progressbar: {
    auto *bar = new QProgressBar(form);
    bar->setRange(0, kSmoothingPasses - 1);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
  }
  }
  Q_UNREACHABLE();
}

} // namespace

TForm1::TForm1(const WindowSettings &settings, QWidget *parent)
    : QMainWindow(parent), settings_(settings), survey_(SignalIntake::direct, &log_), driver_(survey_),
      porttable_(serial::PortTable::discover(settings.commap, settings.devroot)),
      receiver_(
          comm_, [this](int number) { return porttable_.path(number); }, connectionoptions()),
      images_(std::make_unique<SkyImages>()) {
  // A log that is a pipe whose reader went away is a write error, told once;
  // the default would end the window without its close-time save.
  (void)ignorebrokenpipes();
  FormCreate();
}

TForm1::~TForm1() {
  if (Timer1 != nullptr) FormClose();
}

QString TForm1::caption(const QLabel *label) { return label->property("caption").toString(); }

void TForm1::FormCreate() {
  // Every number read or written as text uses "." whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  createcontrols();
  createmenu();
  createtimers();
  createdialogs();

  // COM 1, or the port picked at the last start; from code: not a pick, so no port change runs.
  ComboBox1->setCurrentIndex(settings_.port - 1);
  receiver_.setspeed(settings_.speed);
  openstartport();
  openautosave();

  // The grids start at zero with the state; so do the skyline values.
  images_->coverage = BgrImage(kSkyImageWidth, kSkyImageHeight, kNewBitmap);
  images_->skyline = BgrImage(kSkyImageWidth, kSkyImageHeight, kNewBitmap);
  interp_ = BgrImage(kSkyImageWidth, kSkyImageHeight, kNewBitmap);
  repro_ = BgrImage(reproImage->width(), reproImage->height(), kNewBitmap);
  map_ = std::make_unique<ProjectionMap>(repro_.width(), repro_.height());
  Imagecoverage->showbuffer(&images_->coverage);
  Imageskyline->showbuffer(&images_->skyline);
  Imagesklinterp->showbuffer(&interp_);
  reproImage->showbuffer(&repro_);
  skyviewbitmap = QImage(kSkyViewSize, kSkyViewSize, QImage::Format_RGB32);
  skyviewbitmap.fill(Qt::white);
  ImageSkyview->showimage(skyviewbitmap);

  palette_ = buildpalette();
  legend_ = BgrImage(kLegendWidth, kLegendHeight, kNewBitmap);
  drawlegend(legend_, palette_);
  PalImage->showbuffer(&legend_);
}

void TForm1::createcontrols() {
  QWidget *form = createform();
  placecontrols(form);
  findcontrols(form);
  setcontrolstarts();
  connectcontrols();
}

QWidget *TForm1::createform() {
  setWindowTitle("Zenitrax");
  QFont font(kFontFamily);
  font.setPixelSize(kFontPixels);
  setFont(font);

  auto *form = new QWidget(this);
  form->setObjectName("Form1");
  form->setFixedSize(kClientWidth, kClientHeight);
  form->setMouseTracking(true);
  form->installEventFilter(this);
  // The indicator's gap narrowed so every caption fits the width its box was given.
  form->setStyleSheet("QCheckBox { spacing: 2px; }");
  setCentralWidget(form);
  layout()->setSizeConstraint(QLayout::SetFixedSize); // the user cannot resize the window
  return form;
}

// Every control of the table, named, placed and sized as its row says.
void TForm1::placecontrols(QWidget *form) {
  for (const ControlRow &row : formcontrols()) {
    QWidget *control = makecontrol(row, form);
    control->setObjectName(row.name);
    control->move(row.left, row.top);
    if (row.width > 0) control->setFixedSize(row.width, row.height);
    if (*row.hint != '\0') control->setToolTip(QString::fromLatin1(row.hint));
    if (auto *label = qobject_cast<QLabel *>(control)) setcaption(label, row.caption);
  }
}

void TForm1::findcontrols(QWidget *form) {
  const auto find = [form](auto *&pointer, const char *name) {
    pointer = form->findChild<std::remove_reference_t<decltype(*pointer)> *>(name);
    Q_ASSERT_X(pointer != nullptr, "TForm1", name);
  };
  find(ImageSkyview, "ImageSkyview");
  find(Imagecoverage, "Imagecoverage");
  find(Imageskyline, "Imageskyline");
  find(Imagesklinterp, "Imagesklinterp");
  find(reproImage, "reproImage");
  find(PalImage, "PalImage");
  find(Label1, "Label1");
  find(Label2, "Label2");
  find(Label3, "Label3");
  find(Label4, "Label4");
  find(Label5, "Label5");
  find(Label6, "Label6");
  find(Label7, "Label7");
  find(Label8, "Label8");
  find(CheckBox1, "CheckBox1");
  find(CheckBox2, "CheckBox2");
  find(CheckBox3, "CheckBox3");
  find(CheckBox4, "CheckBox4");
  find(ComboBox1, "ComboBox1");
  find(Edit1, "Edit1");
  find(interpol2btn, "interpol2btn");
  find(ProgressBar1, "ProgressBar1");
}

// What the controls show before the first event: set before their handlers
// are connected, so that none of them runs.
void TForm1::setcontrolstarts() {
  Label7->setWordWrap(true);
  Label7->setFixedWidth(kStatusWidth);

  CheckBox2->setChecked(true);
  CheckBox3->setChecked(true);
  describeports();
}

void TForm1::connectcontrols() {
  connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
  connect(CheckBox2, &QCheckBox::toggled, this, &TForm1::CheckBox2Click);
  connect(CheckBox4, &QCheckBox::clicked, this, &TForm1::CheckBox4Click);
  connect(interpol2btn, &QPushButton::clicked, this, &TForm1::interpol2btnClick);
  connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
  connect(ComboBox1, &QComboBox::activated, this, &TForm1::ComboBox1Change);
  connect(Imagecoverage, &ImageWidget::pointermoved, this, &TForm1::ImagecoverageMouseMove);
  connect(Imageskyline, &ImageWidget::pointermoved, this, &TForm1::ImageskylineMouseMove);
  connect(Imagesklinterp, &ImageWidget::pointermoved, this, &TForm1::ImagesklinterpMouseMove);
}

void TForm1::createmenu() {
  QMenuBar *bar = menuBar();
  bar->setObjectName("MainMenu1");
  const auto item = [this](QMenu *menu, const char *name, const char *text, void (TForm1::*handler)()) {
    QAction *action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QMenu *file = bar->addMenu("File");
  file->setObjectName("File1");
  // Keys beside the captions, which stay as they are; "reset log" gets none:
  // it empties the grids.
  item(file, "savecoveragearray1", "save for resume", &TForm1::saveforresume)->setShortcut(QKeySequence("Ctrl+S"));
  item(file, "saveSNRarray1", "load to resume", &TForm1::loadtoresume)->setShortcut(QKeySequence("Ctrl+O"));
  item(file, "savecoverageimage1", "save coverage image", &TForm1::savecoverageimage1Click)
      ->setShortcut(QKeySequence("Ctrl+1"));
  item(file, "saveskylineimage1", "save skyline image", &TForm1::saveskylineimage1Click)
      ->setShortcut(QKeySequence("Ctrl+2"));
  item(file, "saveinterpolated1", "save interpolated image", &TForm1::saveinterpolated1Click)
      ->setShortcut(QKeySequence("Ctrl+3"));
  item(file, "close1", "close", &TForm1::close1Click)->setShortcut(QKeySequence("Ctrl+Q"));
  QMenu *action = bar->addMenu("Action");
  action->setObjectName("Action1");
  item(action, "resetlog1", "reset log", &TForm1::resetlog1Click);
  interpolateevery10min1 = action->addAction("interpolate every 10 min");
  interpolateevery10min1->setObjectName("interpolateevery10min1");
  interpolateevery10min1->setCheckable(true);
  interpolateevery10min1->setChecked(false);
  interpolateevery10min1->setShortcut(QKeySequence("Ctrl+T"));
  receiveraddress1 = item(action, "receiveraddress1", "receiver address...", &TForm1::receiveraddress1Click);
  receiveraddress1->setShortcut(QKeySequence("Ctrl+L"));
  // The line's speed, last in the menu: the rates, then "detect".
  portspeed1 = action->addMenu("port speed");
  portspeed1->setObjectName("portspeed1");
  auto *speeds = new QActionGroup(portspeed1);
  for (const std::uint32_t rate : serial::kStandardRates) {
    QAction *speed = portspeed1->addAction(QString::number(rate));
    speed->setObjectName(QString("baud%1").arg(rate));
    speed->setCheckable(true);
    speeds->addAction(speed);
    connect(speed, &QAction::triggered, this, [this, rate] { portspeedClick({rate, false}); });
    speedactions_[rate] = speed;
  }
  portspeed1->addSeparator();
  detectspeed1 = portspeed1->addAction("detect");
  detectspeed1->setObjectName("detectspeed1");
  detectspeed1->setCheckable(true);
  speeds->addAction(detectspeed1);
  connect(detectspeed1, &QAction::triggered, this, [this] { portspeedClick({receiver_.speed().baud, true}); });
  speedactions_[serial::kDefaultBaud]->setChecked(true);
  QMenu *about = bar->addMenu("About");
  about->setObjectName("About1");
  item(about, "About2", "About", &TForm1::About2Click)->setShortcut(QKeySequence("F1"));
  sitemenu = new SiteMenu(
      this, survey_.sky(), survey_.signalsurvey(), tracker_, [this](const char *name) { return proposedfile(name); },
      [this] { Edit1->setText(QString::number(survey_.sky().lowestSNR)); });
  sitemenu->addto(bar, about->menuAction());
}

void TForm1::Timer2Timer() {
  const SkyViewContent content = skyviewcontent(survey_.sky());
  paintskyview(skyviewbitmap, content);
  setcaption(Label2, content.snrcaption);
  setcaption(Label3, content.prncaption);
  ImageSkyview->showimage(skyviewbitmap);
  ImageSkyview->repaint();

  repaintskyimages(survey_.sky(), *images_);
  Imageskyline->repaint();
  Imagecoverage->repaint();
  setcaption(Label8, images_->positioncaption);
  setcaption(Label6, images_->boundscaption);
}

void TForm1::interpol2btnClick() { runinterpolation(true); }

void TForm1::CheckBox4Click() { interpol2btnClick(); }

void TForm1::runinterpolation(bool askedbyuser) {
  // A request that arrives during the one message pass below is refused:
  // the running command already draws in the mode the box shows then.
  if (interpolating_) return;
  interpolating_ = true;
  const bool processing = CheckBox3->isChecked();
  CheckBox3->setChecked(false);
  const auto skyline = completeskyline(survey_.sky(), [this](int pass) { ProgressBar1->setValue(pass); });
  if (!skyline) {
    CheckBox3->setChecked(processing);
    ProgressBar1->setValue(0);
    interpolating_ = false;
    if (askedbyuser)
      showerror(
          "The interpolation cannot run yet: too little of the sky observed yet.\n\n"
          "No unobserved cell has two observed neighbours to grow from. "
          "Let the survey run longer and try again.");
    return;
  }
  drawinterpolated(interp_, *skyline, CheckBox4->isChecked() ? &palette_ : nullptr);
  Imagesklinterp->repaint();
  QCoreApplication::processEvents();
  drawprojection(repro_, *map_, *skyline, CheckBox4->isChecked() ? &palette_ : nullptr);
  reproImage->repaint();
  CheckBox3->setChecked(processing);
  ProgressBar1->setValue(0);
  interpolating_ = false;
}

void TForm1::CheckBox2Click(bool checked) {
  if (checked) Timer2->start();
  else Timer2->stop();
}

void TForm1::Edit1Change(const QString &text) { (void)applylowestsnrentry(survey_.sky(), text.toStdString()); }

void TForm1::ImagecoverageMouseMove(QPoint position) {
  setcaption(Label4, coveragereadout(survey_.sky(), position.x(), position.y()));
}

void TForm1::ImageskylineMouseMove(QPoint position) {
  setcaption(Label5, skylinereadout(survey_.sky(), position.x(), position.y()));
}

void TForm1::ImagesklinterpMouseMove(QPoint) {}

void TForm1::FormMouseMove(QPoint) {
  setcaption(Label4, "");
  setcaption(Label5, "");
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
  if (watched == centralWidget() && event->type() == QEvent::MouseMove) {
    const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
    // Moves over a label arrive here too; only the bare window clears the read-outs.
    if (centralWidget()->childAt(position) == nullptr) FormMouseMove(position);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent *event) {
  FormClose();
  event->accept();
}

void TForm1::FormClose() {
  if (closed_) return; // the window closes once; the log and the last save are done then
  closed_ = true;
  Timer1->stop();
  Timer2->stop();
  Timer3->stop();
  reopentimer->stop();
  sitemenu->closeview();
  receiver_.close();
  // Everything logged so far reaches the file; then the survey, when asked for.
  if (logging) {
    logging = false;
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->setChecked(false);
    if (const Result closed = log_.close(); !closed.ok) {
      std::fprintf(stderr, "zenitrax: %s\n", closed.message.c_str());
      closeerror(closed.message);
    }
  }
  autosavetimer->stop();
  if (continuebox != nullptr) continuebox->hide();
  if (autosave_ && !saveautosave()) closeerror(lastautosaveerror_);
}

void TForm1::setcaption(QLabel *label, const std::string &text) {
  const QString caption = fromlatin1(text);
  if (label->property("caption").toString() == caption && !label->text().isNull()) return;
  label->setProperty("caption", caption);
  QString shown = caption;
  shown.replace(QChar('\r'), QChar('\n'));
  label->setText(shown);
  label->adjustSize();
}

void TForm1::shownote(const std::string &text) {
  // Told once, where it stays in view without a box: under the left panels
  // until something else is told there, and on the terminal the window was
  // started from.
  if (text == note_) return;
  if (!text.empty()) std::fprintf(stderr, "zenitrax: %s\n", text.c_str());
  note_ = text;
  showstatus();
}

void TForm1::showstatus() {
  // Once a satellite outside the grid was seen, that stays what the note says.
  setcaption(Label7, survey_.sky().positionoutofrange ? std::string(kPositionOutOfRange) : note_);
}

} // namespace zenitrax::app
