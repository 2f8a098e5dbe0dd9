#pragma once
// Drives the real main window offscreen: a survey folder of its own, a /dev
// with no serial ports unless a test adds a pseudo-terminal, and answers to
// the dialogs the window shows.

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/aboutbox.h"
#include "app/tform1.h"
#include "support/ptypair.h"
#include "support/tempfolder.h"

namespace zenitrax::app::windowtests {

// The window reads the device of a pseudo-terminal pair; the test writes the master.
using testsupport::PtyPair;
using testsupport::TempFolder;

// Runs `answer` on the next modal dialog of the class named once it is shown
// (the window's exec() blocks the test until the dialog closes).
void whenmodal(const char *classname, std::function<void(QWidget *)> answer);
// Answers the next message box with OK and hands its text to `seen`.
void whenmessage(std::function<void(const QString &)> seen);
// Accepts the file dialog with `path` chosen, after `inspect` looked at it.
void choosefile(const std::string &path, std::function<void(QFileDialog *)> inspect = {});
void cancelfile(std::function<void(QFileDialog *)> inspect = {});

struct WindowUnderTest {
  explicit WindowUnderTest(WindowSettings settings);
  ~WindowUnderTest();
  TempFolder devroot;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<TAboutBox> about;

  template <typename T>
  T *control(const char *name) const {
    T *found = form->findChild<T *>(name);
    if (found == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return found;
  }
  QString caption(const char *label) const;
  void trigger(const char *action) const; // a menu command, as chosen by the user
};

// Lets the event loop run for about this long.
void pump(int milliseconds);
// Runs the event loop until the condition holds or the time runs out.
bool waitfor(const std::function<bool()> &condition, int milliseconds = 5000);

} // namespace zenitrax::app::windowtests
