// The window and its receiver: the line's speed from the Action menu, an
// address entered in the window, what is kept for the next start, network
// sources that come late or never answer, and the notes about a silent or
// overfull line.

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/windowmemory.h"
#include "support/loopbacklistener.h"
#include "support/ptypair.h"
#include "support/sentencetext.h"
#include "windowfixture.h"

namespace zenitrax::app::windowtests {
namespace {

using testsupport::sentence;

using Listener = testsupport::LoopbackListener;

class WindowReceiver : public ::testing::Test {
protected:
  TempFolder folder;
  WindowSettings settings() const {
    WindowSettings s;
    s.surveydir = folder.path().string();
    return s;
  }
};

TEST_F(WindowReceiver, PortSpeedEndsTheActionMenuAndSetsTheLine) {
  testsupport::PtyPair receiver;
  ASSERT_TRUE(receiver.ok());
  WindowSettings s = settings();
  s.commap[1] = receiver.device();
  s.memory = folder.file("zenitrax.conf");
  WindowUnderTest w(s);

  // The form's menus keep their captions; the new items come after the old.
  std::vector<QString> menus;
  for (QAction *menu : w.form->menuBar()->actions()) menus.push_back(menu->text());
  EXPECT_EQ(menus, (std::vector<QString>{"File", "Action", "Site", "About"}));
  const QList<QAction *> action = w.control<QMenu>("Action1")->actions();
  ASSERT_EQ(action.size(), 4);
  EXPECT_EQ(action[0]->text(), "reset log");
  EXPECT_EQ(action[1]->text(), "interpolate every 10 min");
  EXPECT_EQ(action[2]->text(), "receiver address...");
  EXPECT_EQ(action[3]->text(), "port speed");
  ASSERT_EQ(action[3]->menu(), w.control<QMenu>("portspeed1"));
  std::vector<QString> speeds;
  for (QAction *speed : action[3]->menu()->actions())
    if (!speed->isSeparator()) speeds.push_back(speed->text() + (speed->isChecked() ? "*" : ""));
  EXPECT_EQ(speeds, (std::vector<QString>{"1200", "2400", "4800*", "9600", "19200", "38400", "57600", "115200",
                                          "230400", "460800", "921600", "detect"}));
  const auto linespeed = [&] {
    const termios line = receiver.settings();
    return ::cfgetispeed(&line);
  };
  EXPECT_EQ(linespeed(), B4800);

  // A rate picked applies to the open line at once, as another program sees it.
  w.trigger("baud38400");
  EXPECT_EQ(linespeed(), B38400);
  EXPECT_TRUE(w.control<QComboBox>("ComboBox1")->toolTip().endsWith("(open, 38400 baud 8N1)"))
      << w.control<QComboBox>("ComboBox1")->toolTip().toStdString();
  EXPECT_TRUE(w.control<QAction>("baud38400")->isChecked());
  EXPECT_FALSE(w.control<QAction>("baud4800")->isChecked());

  // An address typed for COM 5 stands behind it from then on.
  Listener server;
  ASSERT_TRUE(server.ok());
  emit w.control<QComboBox>("ComboBox1")->activated(4);
  whenmodal("QInputDialog", [&](QWidget *modal) {
    auto *dialog = static_cast<QInputDialog *>(modal);
    EXPECT_TRUE(dialog->labelText().contains("COM 5")) << dialog->labelText().toStdString();
    EXPECT_EQ(dialog->textValue(), "");
    dialog->setTextValue(QString::fromStdString(" " + server.address() + " "));
    dialog->accept();
  });
  w.trigger("receiveraddress1");
  EXPECT_EQ(w.control<QComboBox>("ComboBox1")->itemData(4, Qt::ToolTipRole).toString().toStdString(),
            "COM 5: " + server.address());
  EXPECT_GE(server.acceptkept(), 0) << "connected to what was typed";

  // Something that is no address is refused, and nothing changes.
  QString refused;
  whenmodal("QInputDialog", [](QWidget *modal) {
    auto *dialog = static_cast<QInputDialog *>(modal);
    dialog->setTextValue("tcp://nowhere");
    dialog->accept();
  });
  whenmessage([&](const QString &text) { refused = text; });
  w.trigger("receiveraddress1");
  EXPECT_FALSE(refused.isEmpty());
  EXPECT_EQ(w.control<QComboBox>("ComboBox1")->itemData(4, Qt::ToolTipRole).toString().toStdString(),
            "COM 5: " + server.address());

  // The next start takes up the port, the address and the speed; the command line wins.
  WindowSettings next;
  next.memory = s.memory;
  recallchoices(next, {});
  EXPECT_EQ(next.port, 5);
  EXPECT_EQ(next.commap[5], server.address());
  EXPECT_EQ(next.speed, (serial::LineSpeed{38400, false}));
  WindowSettings given;
  given.memory = s.memory;
  given.commap[5] = "/dev/ttyUSB3";
  given.speed = {9600, false};
  recallchoices(given, {.surveydir = false, .speed = true});
  EXPECT_EQ(given.commap[5], "/dev/ttyUSB3");
  EXPECT_EQ(given.speed.baud, 9600u);
}

TEST_F(WindowReceiver, ANetworkSourceThatComesLateIsTakenUpAndOneThatNeverAnswersHoldsNothingUp) {
  // Nobody answers the handshake: the window is built and runs all the same.
  Listener silent(0, 0);
  ASSERT_TRUE(silent.ok());
  silent.fillqueue();
  int late = 0;
  { late = Listener().port(); } // free now; a server comes up there later
  WindowSettings s = settings();
  s.commap[1] = silent.address();
  s.commap[2] = "tcp://127.0.0.1:" + std::to_string(late);
  // Built while the handshake waits (its limit is 3 s): the window did not
  // wait for it. How long the start takes is measured in bench/window_bench.cpp.
  WindowUnderTest w(s);
  auto *ports = w.control<QComboBox>("ComboBox1");
  EXPECT_TRUE(ports->toolTip().contains("(connecting)")) << ports->toolTip().toStdString();
  // The event loop keeps turning while the handshake waits: a poll held by
  // the handshake would return only once it had failed.
  int ticks = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
  beat.start(20);
  pump(1000);
  EXPECT_GT(ticks, 0);
  EXPECT_TRUE(ports->toolTip().contains("(connecting)")) << ports->toolTip().toStdString();

  // Refused at the pick, retried every 5 s, taken up once the server is there.
  emit ports->activated(1);
  ASSERT_TRUE(waitfor([&] { return w.control<QTimer>("reopentimer")->isActive(); }, 2000));
  EXPECT_TRUE(ports->toolTip().contains("refused; trying again every 5 seconds")) << ports->toolTip().toStdString();
  Listener server(late);
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(waitfor([&] { return ports->toolTip().contains("(connected)"); }, 8000))
      << ports->toolTip().toStdString();
  const int peer = server.acceptkept();
  ASSERT_GE(peer, 0);
  const std::string stream = sentence("GPGSV,1,1,01,05,40,083,46") + "$";
  ASSERT_EQ(::send(peer, stream.data(), stream.size(), MSG_NOSIGNAL), static_cast<ssize_t>(stream.size()));
  EXPECT_TRUE(waitfor([&] { return w.form->sky().coveragearray[cellindex(40, 83)] == 1; }));
  EXPECT_FALSE(w.control<QTimer>("reopentimer")->isActive());
}

TEST_F(WindowReceiver, SilenceAndAnOverfullLineAreToldOnceInTheStatusNote) {
  testsupport::PtyPair receiver;
  ASSERT_TRUE(receiver.ok());
  WindowSettings s = settings();
  s.commap[1] = receiver.device();
  s.speed = {1200, false};
  ::testing::internal::CaptureStderr();
  WindowUnderTest w(s);
  ASSERT_TRUE(w.control<QAction>("baud1200")->isChecked());

  // Nothing for 10 s after opening: the likely causes, without a box.
  ASSERT_TRUE(waitfor([&] { return w.caption("Label7").startsWith("No whole NMEA sentence"); }, 13000))
      << w.caption("Label7").toStdString();
  EXPECT_TRUE(w.caption("Label7").contains("\"detect\" in Action > port speed tries 4800, 9600"))
      << w.caption("Label7").toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Then a stream that fills nearly all 120 characters a second carries.
  const std::string gsv = sentence("GPGSV,1,1,01,05,40,083,46");
  std::string feed;
  while (feed.size() < 2000) feed += gsv;
  std::size_t written = 0;
  QElapsedTimer clock;
  clock.start();
  QTimer pace;
  QObject::connect(&pace, &QTimer::timeout, [&] {
    const auto due = static_cast<std::size_t>(0.97 * 120.0 * static_cast<double>(clock.elapsed()) / 1000.0);
    if (due > written && due < feed.size()) {
      ASSERT_TRUE(receiver.write(std::string_view(feed).substr(written, due - written)));
      written = due;
    }
  });
  pace.start(50);
  ASSERT_TRUE(waitfor([&] { return w.caption("Label7") == ""; }, 3000)) << "sentences arrive again";
  ASSERT_TRUE(waitfor([&] { return w.caption("Label7").contains("dropping sentences"); }, 14000))
      << w.caption("Label7").toStdString();
  EXPECT_TRUE(w.caption("Label7").contains("1200 baud")) << w.caption("Label7").toStdString();
  pace.stop();
  const std::string told = ::testing::internal::GetCapturedStderr();
  std::size_t times = 0;
  for (std::size_t at = told.find("dropping"); at != std::string::npos; at = told.find("dropping", at + 1)) ++times;
  EXPECT_EQ(times, 1u) << told;

  // The survey's own word outranks a note about the line.
  ASSERT_TRUE(receiver.write(sentence("GPGSV,1,1,01,05,95,083,46") + "$"));
  ASSERT_TRUE(waitfor([&] { return w.caption("Label7") == "Position out of range!"; }));
}

} // namespace
} // namespace zenitrax::app::windowtests
