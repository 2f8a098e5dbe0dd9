// The window's autosave: a survey the file already holds is offered to be
// continued and never replaced by a smaller one; the file is checked at
// start; a failing close-time save without a person is printed and makes
// the exit status instead of a box nobody clicks.

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/sky/resumefile.h"
#include "products/surveyfile/surveyfile.h"
#include "support/files.h"
#include "support/simulatedsurvey.h"
#include "windowfixture.h"

namespace zenitrax::app::windowtests {
namespace {

namespace fs = std::filesystem;
using testsupport::readbytes;

// Tests what the main window does with its autosave file when it starts, while it runs and when it
// closes. The fixture supplies a temporary folder and one simulated survey; a test puts that
// survey, or something unusable, at the autosave path, builds a WindowUnderTest on it and then
// looks at the window and at what is left on disk. Surveys are compared as the bytes
// buildresumeimage makes of them, so a survey file and a plain resume file can be held against the
// same expected value.
class WindowAutosave : public ::testing::Test {
protected:
  TempFolder folder;
  std::unique_ptr<SkyState> earlier = testsupport::simulatedsurvey({.hours = 0.5, .seed = 3});

  WindowSettings settings(const std::string &autosave) const {
    WindowSettings s;
    s.surveydir = folder.path().string();
    s.autosave = autosave;
    return s;
  }
  // A survey file holding the earlier survey.
  std::string earliersurveyfile(const std::string &name) const {
    // open needs somewhere to put what a file holds; nothing reads these two afterwards, since
    // save writes `earlier`. The local `file` is gone before the caller builds a window on the
    // same path.
    auto held = std::make_unique<SkyState>();
    auto heldsignals = std::make_unique<SignalSurvey>();
    SurveyFile file;
    EXPECT_TRUE(file.open(folder.file(name), *held, *heldsignals).ok);
    EXPECT_TRUE(file.save(*earlier, SignalSurvey{}).ok);
    return folder.file(name);
  }
  // The grids a survey file holds, as the resume file they make.
  static std::vector<std::uint8_t> gridsof(const std::string &path) {
    auto sky = std::make_unique<SkyState>();
    auto signalsurvey = std::make_unique<SignalSurvey>();
    // A file that does not load gives an empty vector, so it shows up as a failed comparison in
    // the calling test.
    if (!loadsurveyfile(path, *sky, *signalsurvey).ok) return {};
    return buildresumeimage(*sky);
  }
};

TEST_F(WindowAutosave, ASurveyTheFileHoldsIsOfferedAndContinued) {
  const std::string path = earliersurveyfile("auto.zsv");
  WindowUnderTest w(settings(path));
  auto *offer = w.form->findChild<QMessageBox *>("continuebox");
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(offer->isVisible());
  EXPECT_FALSE(offer->isModal()) << "the window runs while nobody answers";
  EXPECT_EQ(offer->defaultButton()->objectName(), "startemptybutton") << "an empty start stays the default";
  // Showing the offer must not load anything yet: the window's sky is still empty until the button
  // is clicked.
  EXPECT_EQ(w.form->sky().maxcoverage, 0);

  offer->findChild<QPushButton *>("continuebutton")->click();
  EXPECT_FALSE(offer->isVisible());
  EXPECT_EQ(buildresumeimage(w.form->sky()), buildresumeimage(*earlier));
  EXPECT_EQ(w.control<QLineEdit>("Edit1")->text(), QString::number(earlier->lowestSNR));
  w.form->close();
  // Read only after close(), so a close-time save that lost or changed the continued grids would
  // show here.
  EXPECT_EQ(gridsof(path), buildresumeimage(*earlier));
}

TEST_F(WindowAutosave, AnOfferLeftUnansweredStartsEmptyAndKeepsTheEarlierSurveyAside) {
  struct Row {
    const char *name;
    bool surveyfile;
  };
  for (const Row row : {Row{"auto.zsv", true}, Row{"auto.skl", false}}) {
    SCOPED_TRACE(row.name);
    const std::string path = folder.file(row.name);
    if (row.surveyfile) (void)earliersurveyfile(row.name);
    else ASSERT_TRUE(testsupport::writebytes(path, buildresumeimage(*earlier)));
    {
      // The inner block ends the window's life before the folder is searched, so the checks below
      // see the files as closing left them.
      WindowUnderTest w(settings(path));
      ASSERT_NE(w.form->findChild<QMessageBox *>("continuebox"), nullptr);
      // Restarting with 1 ms replaces the timer's own interval, so the test need not sit through
      // it.
      w.control<QTimer>("autosavetimer")->start(1); // the first autosave comes before any answer
      ASSERT_TRUE(waitfor([&] { return w.caption("Label7").contains("kept as"); }))
          << w.caption("Label7").toStdString();
      EXPECT_FALSE(w.form->findChild<QMessageBox *>("continuebox")->isVisible());
    }
    // The earlier survey beside it, as it was; the file holds the new one.
    std::vector<std::string> aside;
    for (const auto &entry : fs::directory_iterator(folder.path()))
      if (entry.path().filename().string().starts_with("auto-")) aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1u);
    // A .skl file is itself the resume image and is compared byte for byte; a .zsv file has to be
    // loaded and its grids turned into one first.
    EXPECT_EQ(row.surveyfile ? gridsof(aside[0]) : readbytes(aside[0]), buildresumeimage(*earlier));
    EXPECT_EQ(row.surveyfile ? gridsof(path) : readbytes(path), buildresumeimage(SkyState{}));
    // Both rows share the folder and the "auto-" prefix: left in place, the first row's copy would
    // make the second row count two.
    fs::remove(aside[0]);
  }
}

TEST_F(WindowAutosave, TheTargetIsCheckedAtStartAndLeftAsItIs) {
  ASSERT_EQ(::mkfifo(folder.file("fifo.zsv").c_str(), 0600), 0);
  fs::create_directory(folder.file("folder.zsv"));
  ASSERT_TRUE(testsupport::writetext(folder.file("text.zsv"), "no database\n"));
  // The text is 16 bytes long, so its size alone rules it out as a resume file.
  ASSERT_TRUE(testsupport::writetext(folder.file("short.skl"), "not 262088 bytes"));
  for (const char *name : {"fifo.zsv", "folder.zsv", "text.zsv", "short.skl"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.file(name);
    // Only regular files are read: opening the fifo for reading would block, as nothing has it
    // open for writing.
    const auto before = fs::is_regular_file(path) ? readbytes(path) : std::vector<std::uint8_t>{};
    WindowUnderTest w(settings(path));
    EXPECT_FALSE(w.form->autosaveproblem().empty());
    EXPECT_FALSE(w.control<QTimer>("autosavetimer")->isActive());
    auto *notice = w.form->findChild<QMessageBox *>("noticebox");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith("autosave is off")) << notice->text().toStdString();
    notice->hide();
    w.form->close();
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(readbytes(path), before);
    }
  }
}

TEST_F(WindowAutosave, AFailedSaveAtCloseWithoutAPersonIsPrintedAndMakesTheExitStatus) {
  fs::create_directory(folder.file("gone"));
  WindowSettings s = settings(folder.file("gone/auto.zsv"));
  s.unattended = true;
  WindowUnderTest w(s);
  ASSERT_TRUE(w.form->autosaveproblem().empty());
  // The folder has to exist while the window starts, so that the start check passes, and go only
  // now, which leaves the save at close as the one that fails.
  fs::remove_all(folder.file("gone"));
  // A box would wait for a click that never comes: closed here, and counted.
  bool boxed = false;
  // A modal box runs its own event loop inside close(), and this timer still fires there; without
  // it a regression would hang the test instead of failing it.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget *modal = QApplication::activeModalWidget()) {
      boxed = true;
      modal->close();
    }
  });
  guard.start(50);
  ::testing::internal::CaptureStderr();
  w.form->close();
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(boxed);
  EXPECT_EQ(w.form->exitstatus(), 1);
  EXPECT_NE(told.find("gone/auto.zsv"), std::string::npos) << told;
}

} // namespace
} // namespace zenitrax::app::windowtests
