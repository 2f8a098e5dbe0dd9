/*
 * Builds and tears down the window under test and plays the user's part in its dialogs. A modal
 * dialog blocks the code that opens it, so whenmodal and the helpers built on it must be called
 * before the action that shows the dialog; their timer then fires inside the dialog's own event
 * loop. pump and waitfor turn the event loop for tests that wait on timers or input.
 */
#include "windowfixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace zenitrax::app::windowtests {

void whenmodal(const char *classname, std::function<void(QWidget *)> answer) {
  auto *poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, classname, answer = std::move(answer)] {
    QWidget *modal = QApplication::activeModalWidget();
    // The class check lets two answers wait at once, say for an input dialog and the message box
    // after it, each passing over the other's dialog.
    if (modal == nullptr || !modal->isVisible() || !modal->inherits(classname)) return;
    // Stopped before answering, so an answer that runs an event loop cannot be called twice.
    poll->stop();
    poll->deleteLater();
    answer(modal);
  });
  poll->start();
}

void choosefile(const std::string &path, std::function<void(QFileDialog *)> inspect) {
  whenmodal("QFileDialog", [path, inspect = std::move(inspect)](QWidget *modal) {
    auto *dialog = static_cast<QFileDialog *>(modal); // whenmodal waited for this class
    if (inspect) inspect(dialog);
    // Typed into the name field, as a user does.
    auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
    if (name == nullptr) {
      ADD_FAILURE() << "the file dialog has no name field";
      dialog->close();
      return;
    }
    name->setText(QString::fromStdString(path));
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call still
    // reaches the file dialog's version.
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog checks the name as its OK button does
  });
}

void cancelfile(std::function<void(QFileDialog *)> inspect) {
  whenmodal("QFileDialog", [inspect = std::move(inspect)](QWidget *modal) {
    auto *dialog = static_cast<QFileDialog *>(modal);
    if (inspect) inspect(dialog);
    dialog->reject();
  });
}

void whenmessage(std::function<void(const QString &)> seen) {
  whenmodal("QMessageBox", [seen = std::move(seen)](QWidget *modal) {
    auto *message = static_cast<QMessageBox *>(modal);
    seen(message->text());
    message->accept();
  });
}

WindowUnderTest::WindowUnderTest(WindowSettings settings) {
  // Replaces whatever devroot the caller's settings carried.
  settings.devroot = devroot.path().string();
  form = std::make_unique<TForm1>(settings);
  about = std::make_unique<TAboutBox>(form.get());
  form->setaboutbox(about.get());
  form->show();
}

WindowUnderTest::~WindowUnderTest() {
  form->close();
  // The box goes before the form it was built on.
  about.reset();
  form.reset();
}

QString WindowUnderTest::caption(const char *label) const { return TForm1::caption(control<QLabel>(label)); }

void WindowUnderTest::trigger(const char *action) const { control<QAction>(action)->trigger(); }

void pump(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool waitfor(const std::function<bool()> &condition, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so one that already holds returns true without
  // running any events.
  while (!condition()) {
    if (clock.elapsed() > milliseconds) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

} // namespace zenitrax::app::windowtests
