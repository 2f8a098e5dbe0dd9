// The main window's receiver: the port box, the poll and retry timers,
// the receiver address and the line's speed, the notes about the line, and
// the choices kept for the next start.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include "app/tform1.h"
#include "serial/sourcekinds.h"

namespace zenitrax::app {
serial::ReceiverConnection::Options TForm1::connectionoptions() {
  serial::ReceiverConnection::Options options;
  // A gpsd that comes up after the window is taken up when it does.
  options.retryunreachable = true;
  // The connection is made in the background and the poll ticks look in on
  // it, so a host that does not answer never holds up the window; a bridge
  // on this machine or the next answers within the short wait, and its
  // port shows "connected" at once.
  options.connectwait = std::chrono::milliseconds(20);
  options.detecthint = "\"detect\" in Action > port speed";
  return options;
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
}

void TForm1::openstartport() {
  // Why a port cannot be opened is told in the port box's tooltip.
  (void)receiver_.open(settings_.port);
  aftersourcechange();
}

void TForm1::aftersourcechange() {
  if (receiver_.reading()) {
    if (!Timer1->isActive()) Timer1->start();
  } else {
    Timer1->stop();
  }
  if (!receiver_.retrying()) reopentimer->stop();
  else if (!reopentimer->isActive()) reopentimer->start();
  shownstate_ = receiver_.state();
  describeports();
  checkspeed();
}

void TForm1::takeevents() {
  using Kind = serial::ConnectionEvent::Kind;
  for (const serial::ConnectionEvent &event : receiver_.takeevents()) {
    switch (event.kind) {
    case Kind::lost:
      autosave();
      notice(QString::fromStdString(event.text) +
             ". The survey so far is kept; the port is tried again every 5 seconds.");
      break;
    case Kind::reopened: break;
    case Kind::receiving: shownote(""); break;
    case Kind::speedfound:
      remember("speed", QString::number(receiver_.speed().baud));
      shownote(event.text);
      break;
    case Kind::silent:
    case Kind::lineload:
    case Kind::speednotfound: shownote(event.text); break;
    }
  }
  if (receiver_.state() != shownstate_) aftersourcechange();
}

void TForm1::pollcom() {
  driver_.processing = CheckBox3->isChecked();
  const std::uint32_t count = driver_.pollcom(receiver_);
  setcaption(Label1, std::to_string(count));
  if (survey_.sky().positionoutofrange) showstatus();
  observe(tracker_, survey_.signalsurvey());
  takeevents();
  flushlog();
}

void TForm1::flushlog() {
  // The log reaches the file about once a second, so a power cut costs at
  // most that much of it; a failure (a full disk) is told when it happens.
  if (!logging || !logflushclock_.hasExpired(1000)) return;
  logflushclock_.start();
  if (log_.flush()) return;
  // The log has stopped: the box says so too, and a tick starts a new one.
  logging = false;
  (void)log_.close(); // tells the same first failure again
  {
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->setChecked(false);
  }
  if (logfailurereported_) return;
  logfailurereported_ = true;
  notice(QString::fromStdString(log_.error()) + "\nThe survey goes on; the log stops here.");
}

void TForm1::ComboBox1Change(int index) {
  Timer1->stop();
  reopentimer->stop();
  // Why the port cannot be opened is told in the tooltip.
  (void)receiver_.choose(index);
  remember("port", QString::number(index + 1));
  takeevents();
  aftersourcechange();
}

void TForm1::receiveraddress1Click() {
  const int number = receiver_.port();
  QInputDialog dialog(this);
  dialog.setObjectName("addressdialog");
  dialog.setWindowTitle("Receiver address");
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setLabelText(QString::fromStdString("The device or network address behind " + serial::PortTable::name(number) +
                                             ":\n/dev/ttyUSB0, gpsd://HOST[:PORT][/DEVICE] or tcp://HOST:PORT\n"
                                             "(empty: the device found under /dev)"));
  const auto given = settings_.commap.find(number);
  dialog.setTextValue(QString::fromStdString(given != settings_.commap.end() ? given->second : ""));
  if (dialog.exec() != QDialog::Accepted) return;
  const std::string address = dialog.textValue().trimmed().toStdString();
  if (address == (given != settings_.commap.end() ? given->second : "")) return; // nothing new to open or keep
  if (const Result checked = serial::checksourceaddress(address); !checked.ok) {
    showerror(QString::fromStdString(checked.message));
    return;
  }
  if (address.empty()) settings_.commap.erase(number);
  else settings_.commap[number] = address;
  porttable_ = serial::PortTable::discover(settings_.commap, settings_.devroot);
  remember(QString("address%1").arg(number), QString::fromStdString(address));
  ComboBox1Change(number - 1); // as if picked again: closed, and opened with what stands there now
}

void TForm1::portspeedClick(serial::LineSpeed speed) {
  receiver_.setspeed(speed);
  if (!speed.detect) remember("speed", QString::number(speed.baud));
  takeevents();
  aftersourcechange();
}

void TForm1::checkspeed() {
  const serial::LineSpeed speed = receiver_.speed();
  if (speed.detect) detectspeed1->setChecked(true);
  else if (const auto rate = speedactions_.find(speed.baud); rate != speedactions_.end())
    rate->second->setChecked(true);
}

void TForm1::describeports() {
  for (int number = 1; number <= serial::kPortCount; ++number) {
    const std::string &path = porttable_.path(number);
    const std::string text = serial::PortTable::name(number) + ": " + (path.empty() ? "no device" : path);
    ComboBox1->setItemData(number - 1, QString::fromStdString(text), Qt::ToolTipRole);
  }
  const int number = receiver_.port();
  const std::string &path = porttable_.path(number);
  QString tip = QString::fromStdString(serial::PortTable::name(number) + ": " + (path.empty() ? "no device" : path) +
                                       " (" + receiver_.statewords() + ")");
  const std::string &refusal = receiver_.advice();
  if (!refusal.empty()) tip += "\n" + QString::fromStdString(refusal);
  ComboBox1->setToolTip(tip);
  // A refusal the user can mend goes in the status note too, until it is mended.
  const std::string note = refusal.empty() ? refusal : serial::PortTable::name(number) + " (" + path + "): " + refusal;
  if (note != refusalnote_) {
    if (!note.empty() || note_ == refusalnote_) shownote(note);
    refusalnote_ = note;
  }
}

void TForm1::retrylostport() {
  receiver_.retry();
  takeevents();
  aftersourcechange();
}

void TForm1::remember(const QString &key, const QString &value) {
  if (settings_.memory.empty()) return;
  QSettings memory(QString::fromStdString(settings_.memory), QSettings::IniFormat);
  if (value.isEmpty()) memory.remove(key);
  else memory.setValue(key, value);
}

void TForm1::rememberfolder(const QString &file) {
  // For the next start: within this one the proposed names stay where they began.
  remember("surveydir", QFileInfo(file).absolutePath());
}

} // namespace zenitrax::app
