#include "app/tform1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include "app/aboutbox.h"
#include "app/formlayout.h"
#include "app/imagewidget.h"
#include "app/sitemenu.h"
#include "app/skydrawing.h"
#include "core/display/bmpfile.h"
#include "core/display/readouts.h"
#include "core/display/skyview.h"
#include "core/interpolation/completeskyline.h"
#include "core/io/brokenpipe.h"
#include "core/sky/resumefile.h"
#include "serial/portaccess.h"
#include "serial/sourceaddress.h"

namespace zenitrax::app {
namespace {

// The shared save dialog's four filters, in the order the commands select them.
const QStringList kSaveFilters{"Bitmap Images (*.bmp)", "skyline files (*.skl)", "Text Files (*.TXT *.txt)",
                               "all files (*)"};
const QStringList kOpenFilters{"skyline files (*.skl)"};
// A new bitmap of the toolkit is white until something draws on it.
constexpr Bgr kNewBitmap = grey(255);

QString fromlatin1(const std::string &text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
QString chosenfile(const QFileDialog *dialog) { return dialog->selectedFiles().value(0); }

} // namespace

TForm1::TForm1(const WindowSettings &settings, QWidget *parent)
    : QMainWindow(parent), settings_(settings), sky_(std::make_unique<SkyState>()),
      signals_(std::make_unique<SignalSurvey>()), signalsink_(*signals_), stream_(&log_, signalsink_),
      driver_(*sky_, stream_), porttable_(serial::PortTable::discover(settings.commap, settings.devroot)),
      port_(comm_, [this](int number) { return porttable_.path(number); }), images_(std::make_unique<SkyImages>()) {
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

  ComboBox1->setCurrentIndex(0); // from code: not a pick, so no port change runs
  port_.portopen = false;
  openstartport();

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

  for (const ControlRow &row : formcontrols()) {
    QWidget *control = nullptr;
    switch (row.kind) {
    case ControlKind::bevel: {
      auto *frame = new QFrame(form);
      frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
      // A frame only groups controls: the pointer over it is over the bare window.
      frame->setAttribute(Qt::WA_TransparentForMouseEvents);
      control = frame;
      break;
    }
    case ControlKind::image: control = new ImageWidget(form); break;
    case ControlKind::label:
    case ControlKind::statictext: {
      auto *label = new QLabel(form);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      control = label;
      break;
    }
    case ControlKind::checkbox: control = new QCheckBox(QString::fromLatin1(row.caption), form); break;
    case ControlKind::combobox: {
      auto *box = new QComboBox(form);
      for (int number = 1; number <= serial::kPortCount; ++number)
        box->addItem(QString::fromStdString(serial::PortTable::name(number)));
      control = box;
      break;
    }
    case ControlKind::edit: control = new QLineEdit(QString::fromLatin1(row.caption), form); break;
    case ControlKind::button: control = new QPushButton(QString::fromLatin1(row.caption), form); break;
    case ControlKind::progressbar: {
      auto *bar = new QProgressBar(form);
      bar->setRange(0, kSmoothingPasses - 1);
      bar->setValue(0);
      bar->setTextVisible(false);
      control = bar;
      break;
    }
    }
    control->setObjectName(row.name);
    control->move(row.left, row.top);
    if (row.width > 0) control->setFixedSize(row.width, row.height);
    if (*row.hint != '\0') control->setToolTip(QString::fromLatin1(row.hint));
    if (auto *label = qobject_cast<QLabel *>(control)) setcaption(label, row.caption);
  }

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

  Label7->setWordWrap(true);
  Label7->setFixedWidth(kStatusWidth);

  CheckBox2->setChecked(true);
  CheckBox3->setChecked(true);
  describeports();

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
  item(file, "savecoveragearray1", "save for resume", &TForm1::saveforresume);
  item(file, "saveSNRarray1", "load to resume", &TForm1::loadtoresume);
  item(file, "savecoverageimage1", "save coverage image", &TForm1::savecoverageimage1Click);
  item(file, "saveskylineimage1", "save skyline image", &TForm1::saveskylineimage1Click);
  item(file, "saveinterpolated1", "save interpolated image", &TForm1::saveinterpolated1Click);
  item(file, "close1", "close", &TForm1::close1Click);
  QMenu *action = bar->addMenu("Action");
  action->setObjectName("Action1");
  item(action, "resetlog1", "reset log", &TForm1::resetlog1Click);
  interpolateevery10min1 = action->addAction("interpolate every 10 min");
  interpolateevery10min1->setObjectName("interpolateevery10min1");
  interpolateevery10min1->setCheckable(true);
  interpolateevery10min1->setChecked(false);
  QMenu *about = bar->addMenu("About");
  about->setObjectName("About1");
  item(about, "About2", "About", &TForm1::About2Click);
  sitemenu = new SiteMenu(
      this, *sky_, *signals_, tracker_, [this](const char *name) { return proposedfile(name); },
      [this] { Edit1->setText(QString::number(sky_->lowestSNR)); });
  sitemenu->addto(bar, about->menuAction());
}

void TForm1::createtimers() {
  const auto timer = [this](const char *name, int interval) {
    auto *t = new QTimer(this);
    t->setObjectName(name);
    t->setInterval(interval);
    return t;
  };
  Timer1 = timer("Timer1", static_cast<int>(PollDriver::kInterval.count()));
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer2 = timer("Timer2", 1000);
  Timer3 = timer("Timer3", 600000);
  reopentimer = timer("reopentimer", 5000);
  autosavetimer = timer("autosavetimer", settings_.autosaveminutes * 60000);
  connect(Timer1, &QTimer::timeout, this, &TForm1::pollcom);
  connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
  connect(Timer3, &QTimer::timeout, this, [this] { runinterpolation(false); });
  connect(reopentimer, &QTimer::timeout, this, &TForm1::retrylostport);
  connect(autosavetimer, &QTimer::timeout, this, &TForm1::autosave);
  connect(interpolateevery10min1, &QAction::toggled, this, [this](bool on) {
    if (on) Timer3->start();
    else Timer3->stop();
  });
  Timer2->start(); // "draw images" starts checked
  if (!settings_.autosave.empty()) autosavetimer->start();
}

void TForm1::createdialogs() {
  SaveDialog1 = new QFileDialog(this);
  SaveDialog1->setObjectName("SaveDialog1");
  // The same dialog on every desktop, and one whose settings stay between uses.
  SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  SaveDialog1->setNameFilters(kSaveFilters);
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setNameFilters(kOpenFilters);
}

void TForm1::openstartport() {
  if (openselectedport()) Timer1->start();
  describeports();
}

bool TForm1::openselectedport() {
  const std::string &path = porttable_.path(port_.comport);
  if (!serial::isnetworkaddress(path)) return port_.openselected();
  // A network address behind the number: no line settings, the same poll.
  const ValueResult<serial::SourceAddress> address = serial::parsesourceaddress(path);
  if (!address.ok) {
    sourceproblem_ = address.message;
    return false;
  }
  network_ = std::make_unique<serial::NetworkSource>(address.value);
  const Result opened = network_->open();
  if (opened.ok) return true;
  network_.reset();
  sourceproblem_ = opened.message;
  return false;
}

serial::ByteSource *TForm1::openednetwork() const { return network_.get(); }

void TForm1::pollcom() {
  driver_.processing = CheckBox3->isChecked();
  const std::uint32_t count = network_ ? driver_.pollcom(*network_) : driver_.pollcom(port_);
  setcaption(Label1, std::to_string(count));
  if (sky_->positionoutofrange && caption(Label7).isEmpty()) setcaption(Label7, std::string(kPositionOutOfRange));
  observe(tracker_, *signals_);
  const bool lost = network_ ? network_->lost() : port_.portlost();
  if (lost && !portlostreported_) reportlostport();
  flushlog();
}

void TForm1::flushlog() {
  // The log reaches the file about once a second, so a power cut costs at
  // most that much of it; a failure (a full disk) is told when it happens.
  if (!logging || !logflushclock_.hasExpired(1000)) return;
  logflushclock_.start();
  if (!log_.flush() && !logfailurereported_) {
    logfailurereported_ = true;
    notice(QString::fromStdString(log_.error()) + "\nThe survey goes on; the log stops here.");
  }
}

void TForm1::Timer2Timer() {
  const SkyViewContent content = skyviewcontent(*sky_);
  paintskyview(skyviewbitmap, content);
  setcaption(Label2, content.snrcaption);
  setcaption(Label3, content.prncaption);
  ImageSkyview->showimage(skyviewbitmap);
  ImageSkyview->repaint();

  repaintskyimages(*sky_, *images_);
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
  const auto skyline = completeskyline(*sky_, [this](int pass) { ProgressBar1->setValue(pass); });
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

void TForm1::CheckBox1Click(bool checked) {
  if (checked) {
    SaveDialog1->selectFile(proposedfile("nmealog.txt"));
    if (SaveDialog1->exec() == QDialog::Accepted) {
      const QString path = chosenfile(SaveDialog1);
      // A FIFO that nobody reads is refused at once: the window must not stop.
      if (const Result created = log_.create(path.toStdString(), false); !created.ok) {
        logging = false;
        CheckBox1->setChecked(false);
        showerror(QString::fromStdString(created.message));
        return;
      }
      logging = true;
      logfailurereported_ = false;
      logflushclock_.start();
    } else {
      logging = false;
      CheckBox1->setChecked(false); // runs this handler again, which finds nothing to do
    }
  } else if (logging) {
    logging = false;
    if (const Result closed = log_.close(); !closed.ok) showerror(QString::fromStdString(closed.message));
  }
}

void TForm1::CheckBox2Click(bool checked) {
  if (checked) Timer2->start();
  else Timer2->stop();
}

void TForm1::Edit1Change(const QString &text) { (void)applylowestsnrentry(*sky_, text.toStdString()); }

void TForm1::ComboBox1Change(int index) {
  Timer1->stop();
  reopentimer->stop();
  portlostreported_ = false;
  sourceproblem_.clear();
  if (network_) {
    network_->close();
    network_.reset();
  }
  if (serial::isnetworkaddress(porttable_.path(index + 1))) {
    // The port logic's own steps, with a network source in place of its open.
    port_.portopen = false;
    port_.comport = static_cast<std::uint8_t>(index + 1);
    if (port_.portisopen()) port_.closecom();
    if (openselectedport()) Timer1->start();
  } else if (port_.ComboBox1Change(index)) {
    Timer1->start();
  }
  describeports();
}

void TForm1::saveforresume() {
  Timer1->stop(); // no sentence changes the grids while they are written
  SaveDialog1->setDefaultSuffix("skl");
  SaveDialog1->selectNameFilter(kSaveFilters[1]);
  SaveDialog1->selectFile(proposedfile("save.skl"));
  if (SaveDialog1->exec() == QDialog::Accepted) {
    const Result saved = zenitrax::saveforresume(*sky_, chosenfile(SaveDialog1).toStdString());
    if (!saved.ok) showerror(QString::fromStdString(saved.message));
  }
  // On again whatever the source (a port, gpsd, TCP); with none, its ticks read nothing.
  Timer1->start();
}

void TForm1::loadtoresume() {
  OpenDialog1->setDefaultSuffix("skl");
  OpenDialog1->selectFile(proposedfile("save.skl"));
  if (OpenDialog1->exec() != QDialog::Accepted) return;
  const LoadResult loaded = zenitrax::loadtoresume(*sky_, chosenfile(OpenDialog1).toStdString());
  switch (loaded.outcome) {
  case LoadOutcome::loaded: Edit1->setText(QString::number(sky_->lowestSNR)); break;
  case LoadOutcome::wrongsize: // no resume file: nothing changes, nothing is said
    break;
  case LoadOutcome::unreadable: showerror(QString::fromStdString(loaded.message)); break;
  }
}

void TForm1::exportimage(const BgrImage &image, const char *proposedname) {
  SaveDialog1->setDefaultSuffix("bmp");
  SaveDialog1->selectNameFilter(kSaveFilters[0]);
  SaveDialog1->selectFile(proposedfile(proposedname));
  if (SaveDialog1->exec() != QDialog::Accepted) return;
  // The picture as it is when the user confirms: ticks ran while the dialog was open.
  const Result written = writebmp(image, chosenfile(SaveDialog1).toStdString());
  if (!written.ok) showerror(QString::fromStdString(written.message));
}

void TForm1::savecoverageimage1Click() { exportimage(images_->coverage, "coverage.bmp"); }
void TForm1::saveskylineimage1Click() { exportimage(images_->skyline, "skyline.bmp"); }
void TForm1::saveinterpolated1Click() { exportimage(interp_, "interpolate.bmp"); }

void TForm1::close1Click() { close(); }

void TForm1::resetlog1Click() { resetlog(*sky_); }

void TForm1::About2Click() {
  if (AboutBox == nullptr) return;
  if (!AboutBox->isVisible()) {
    const QRect screen = AboutBox->screen()->availableGeometry();
    AboutBox->move(screen.center() - QPoint(AboutBox->width() / 2, AboutBox->height() / 2));
  }
  AboutBox->show();
  AboutBox->raise();
  AboutBox->activateWindow();
}

void TForm1::ImagecoverageMouseMove(QPoint position) {
  setcaption(Label4, coveragereadout(*sky_, position.x(), position.y()));
}

void TForm1::ImageskylineMouseMove(QPoint position) {
  setcaption(Label5, skylinereadout(*sky_, position.x(), position.y()));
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
  port_.portopen = false;
  if (port_.portisopen()) port_.closecom();
  if (network_) network_->close();
  // Everything logged so far reaches the file; then the survey, when asked for.
  if (logging) {
    logging = false;
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->setChecked(false);
    if (const Result closed = log_.close(); !closed.ok) {
      std::fprintf(stderr, "zenitrax: %s\n", closed.message.c_str());
      showerror(QString::fromStdString(closed.message));
    }
  }
  if (!settings_.autosave.empty()) {
    autosavetimer->stop();
    const Result saved = zenitrax::saveforresume(*sky_, settings_.autosave);
    if (!saved.ok) {
      std::fprintf(stderr, "zenitrax: %s\n", saved.message.c_str());
      showerror(QString::fromStdString(saved.message));
    }
  }
}

QString TForm1::proposedfile(const char *name) const {
  return QDir(QString::fromStdString(settings_.surveydir)).absoluteFilePath(QString::fromLatin1(name));
}

void TForm1::showerror(const QString &text) {
  QMessageBox box(QMessageBox::Warning, "Zenitrax", text, QMessageBox::Ok, this);
  box.setObjectName("errorbox");
  box.exec();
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

void TForm1::describeports() {
  for (int number = 1; number <= serial::kPortCount; ++number) {
    const std::string &path = porttable_.path(number);
    const std::string text = serial::PortTable::name(number) + ": " + (path.empty() ? "no device" : path);
    ComboBox1->setItemData(number - 1, QString::fromStdString(text), Qt::ToolTipRole);
  }
  const int number = port_.comport;
  const std::string &path = porttable_.path(number);
  QString state;
  std::string refusal;
  if (portlostreported_) {
    state = "stopped answering; trying again every 5 seconds";
  } else if (network_ && network_->isopen()) {
    state = "connected";
  } else if (port_.portopen && port_.comhandle != serial::kInvalidHandle) {
    state = "open, 4800 baud 8N1";
  } else if (path.empty()) {
    state = "no device";
  } else if (serial::isnetworkaddress(path)) {
    state = QString::fromStdString(sourceproblem_.empty() ? "not connected" : sourceproblem_);
  } else if (serial::permissiondenied(port_.openerror())) {
    state = "no permission";
    refusal = serial::permissionadvice(serial::deviceaccess(path));
  } else {
    state = "missing or in use";
  }
  QString tip = QString::fromStdString(serial::PortTable::name(number) + ": " + (path.empty() ? "no device" : path)) +
                " (" + state + ")";
  if (!refusal.empty()) tip += "\n" + QString::fromStdString(refusal);
  ComboBox1->setToolTip(tip);
  showportrefusal(refusal.empty() ? refusal : serial::PortTable::name(number) + " (" + path + "): " + refusal);
}

void TForm1::showportrefusal(const std::string &text) {
  // Told once, where it stays in view without a box at every start: under
  // the left panels until the port opens or another is picked, and on the
  // terminal the window was started from.
  if (text == portrefusal_) return;
  if (!text.empty()) std::fprintf(stderr, "zenitrax: %s\n", text.c_str());
  if (!text.empty() || caption(Label7) == fromlatin1(portrefusal_)) setcaption(Label7, text);
  portrefusal_ = text;
}

void TForm1::reportlostport() {
  portlostreported_ = true;
  if (network_) {
    network_->close();
  } else {
    port_.portopen = false;
    port_.closecom();
  }
  reopentimer->start();
  describeports();
  if (!settings_.autosave.empty()) autosave();
  const std::string name = serial::PortTable::name(port_.comport) + " (" + porttable_.path(port_.comport) + ")";
  notice(QString::fromStdString(name) +
         " stopped answering. The survey so far is kept; the port is tried again every 5 seconds.");
}

void TForm1::retrylostport() {
  const bool reopened =
      network_ ? network_->open().ok : port_.openselected() && port_.comhandle != serial::kInvalidHandle;
  if (reopened) {
    reopentimer->stop();
    portlostreported_ = false;
    if (!Timer1->isActive()) Timer1->start();
  } else if (!network_) {
    port_.portopen = false;
  }
  describeports();
}

void TForm1::autosave() {
  const Result saved = zenitrax::saveforresume(*sky_, settings_.autosave);
  if (saved.ok) {
    autosavefailurereported_ = false;
    return;
  }
  std::fprintf(stderr, "zenitrax: %s\n", saved.message.c_str());
  if (autosavefailurereported_) return; // once, not a box every few minutes
  autosavefailurereported_ = true;
  notice("Autosave failed: " + QString::fromStdString(saved.message));
}

void TForm1::notice(const QString &text) {
  if (noticebox == nullptr) {
    noticebox = new QMessageBox(QMessageBox::Warning, "Zenitrax", "", QMessageBox::Ok, this);
    noticebox->setObjectName("noticebox");
    noticebox->setModal(false);
  }
  noticebox->setText(text);
  noticebox->show();
}

} // namespace zenitrax::app
