/*
 * Drives the real main window through clicks, menu commands, timers and pointer events, and
 * compares what it shows and writes with the output of the core functions. Each test takes its
 * settings from the fixture's temporary folder, hands them to a WindowUnderTest and acts on
 * controls found by name. Receiver data enters through a pseudo-terminal or a loopback socket; the
 * window picks it up by timer, so tests wait for it to appear in the window's SkyState. Answers to
 * file dialogs and modal boxes are registered before the click or command that opens them, because
 * that call does not return until the box is answered.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/formlayout.h"
#include "app/imagewidget.h"
#include "core/display/bmpfile.h"
#include "core/display/palette.h"
#include "core/display/skyimages.h"
#include "core/interpolation/completeskyline.h"
#include "core/interpolation/skyprojection.h"
#include "core/sky/resumefile.h"
#include "support/files.h"
#include "support/loopbacklistener.h"
#include "support/sentencetext.h"
#include "support/simulatedsurvey.h"
#include "windowfixture.h"

namespace zenitrax::app::windowtests {
namespace {

using testsupport::readbytes;
using testsupport::sentence;
using testsupport::writebytes;

// The pixels a widget shows on the screen, as blue-green-red rows.
std::vector<std::uint8_t> shownpixels(QWidget *widget) {
  // BGR888 gives three bytes a pixel in the order the core's pictures use, so the result can be
  // compared directly with their bytes().
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_BGR888);
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < image.height(); ++y) {
    // QImage pads each row to a multiple of four bytes: a row 150 pixels wide holds 450 bytes of
    // colour but occupies 452. Copying row by row, three bytes a pixel, leaves the padding out.
    const auto *line = image.constScanLine(y);
    bytes.insert(bytes.end(), line, line + 3 * image.width());
  }
  return bytes;
}

// GoogleTest builds a new fixture for each test, so every test has an empty survey folder and a
// receiver of its own, and file names can repeat between tests. The window is a local of the test
// body and is destroyed before these members, so its folder and device outlive it.
class Window : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no window is started on a
  // pseudo-terminal that could not be opened.
  void SetUp() override { ASSERT_TRUE(receiver.ok()); }
  WindowSettings settings() const {
    WindowSettings s;
    s.surveydir = survey.path().string();
    return s;
  }
  // The settings with the receiver's device as COM number.
  WindowSettings settingswithreceiver(int number) const {
    // COM 1 is opened when the window starts; any other number stays closed until it is picked in
    // the port box. Tests choose the number by which of the two they need.
    WindowSettings s = settings();
    s.commap[number] = receiver.device();
    return s;
  }
  TempFolder survey;
  PtyPair receiver; // the window reads its device, the test writes as the receiver
};

TEST_F(Window, StartsAsTheFormDescribesIt) {
  WindowUnderTest w(settings());
  EXPECT_EQ(w.form->windowTitle(), "Zenitrax");
  EXPECT_EQ(w.form->centralWidget()->size(), QSize(kClientWidth, kClientHeight));
  EXPECT_EQ(w.form->minimumSize(), w.form->maximumSize()) << "the user cannot resize the window";

  for (const ControlRow &row : formcontrols()) {
    SCOPED_TRACE(row.name);
    auto *control = w.control<QWidget>(row.name);
    EXPECT_EQ(control->pos(), QPoint(row.left, row.top));
    // A row without a width leaves the size open, so only its position is checked.
    if (row.width > 0) {
      EXPECT_EQ(control->size(), QSize(row.width, row.height));
      // Every caption fits the room its control leaves for text.
      if (auto *box = qobject_cast<QCheckBox *>(control)) {
        // The style is asked for the contents rectangle because the tick box itself takes part of
        // the control's width; the caption has to fit in what is left.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), text.width());
      }
      if (auto *button = qobject_cast<QPushButton *>(control)) {
        // Eight pixels are kept beyond the text, so a caption 67 pixels wide needs a button of at
        // least 75.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, row.width);
      }
    }
    // The port box is left out because its hint changes with the state of the port, as the port
    // tests further down show.
    if (control != w.control<QWidget>("ComboBox1")) {
      EXPECT_EQ(control->toolTip(), QString::fromLatin1(row.hint));
    }
    if (auto *label = qobject_cast<QLabel *>(control)) {
      EXPECT_EQ(TForm1::caption(label), QString::fromLatin1(row.caption));
    }
  }
  // The caption beside the count ends before the count begins.
  auto *counttitle = w.control<QLabel>("StaticText20");
  // The size hint is the room the text needs, which can differ from the width the label was given.
  EXPECT_LE(counttitle->x() + counttitle->sizeHint().width(), w.control<QLabel>("Label1")->x());

  EXPECT_EQ(w.caption("Label1"), " xxx");
  EXPECT_EQ(w.control<QLineEdit>("Edit1")->text(), "35");
  // The entry field starts at 35 while the survey's own lower bound is 15. The two agree only once
  // something, such as loading a file, brings them together.
  EXPECT_EQ(w.form->sky().lowestSNR, 15);
  EXPECT_FALSE(w.control<QTimer>("Timer1")->isActive()) << "no port: no polling";
  EXPECT_TRUE(w.control<QTimer>("Timer2")->isActive());
  EXPECT_FALSE(w.control<QTimer>("Timer3")->isActive());
  EXPECT_EQ(w.control<QTimer>("Timer1")->interval(), 110);
  EXPECT_EQ(w.control<QTimer>("Timer3")->interval(), 600000);
  EXPECT_FALSE(w.control<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_TRUE(w.control<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_TRUE(w.control<QCheckBox>("CheckBox3")->isChecked());
  EXPECT_FALSE(w.control<QCheckBox>("CheckBox4")->isChecked());
  EXPECT_EQ(w.control<QComboBox>("ComboBox1")->currentText(), "COM 1");
  // The list counts from 0 and the ports from 1, so item 2 is COM 3.
  EXPECT_EQ(w.control<QComboBox>("ComboBox1")->itemData(2, Qt::ToolTipRole).toString(), "COM 3: no device");
  EXPECT_FALSE(w.control<QAction>("interpolateevery10min1")->isChecked());

  // The first redraw comes from Timer2, which fires only while events are processed; until then
  // the label is empty.
  ASSERT_TRUE(waitfor([&] { return !w.caption("Label6").isEmpty(); }, 2500)) << "the first redraw";
  // The caption keeps the carriage return as line separator, while the QLabel holds a line feed in
  // its place. Code that compares captions must use the first form.
  EXPECT_EQ(w.caption("Label6"), "lowest SNR: 15\rhighest SNR: 50");
  EXPECT_EQ(w.control<QLabel>("Label6")->text(), "lowest SNR: 15\nhighest SNR: 50") << "shown as two lines";
  // With no position received both coordinate lines are empty and only the separator between them
  // remains.
  EXPECT_EQ(w.caption("Label8"), "\r");
  EXPECT_EQ(w.caption("Label2"), "");
}

TEST_F(Window, SkyViewCirclesAndPicturesAreTheCoreBuffers) {
  WindowUnderTest w(settings());
  // Calling the redraw directly draws the pictures now instead of waiting for the timer.
  w.form->Timer2Timer();
  // Outer circle over pixels 0..149, the inner one over 37..111, white around.
  const QImage sky = w.control<ImageWidget>("ImageSkyview")->shownimage();
  // Row 75 runs through the middle of the 150 pixel picture, so it cuts each circle once on the
  // left and once on the right. Four dark columns in all also show that the lines are one pixel
  // thick there and nothing else is drawn across the row.
  std::vector<int> dark;
  for (int x = 0; x < sky.width(); ++x)
    if (sky.pixelColor(x, 75) != Qt::white) dark.push_back(x);
  EXPECT_EQ(dark, (std::vector<int>{0, 37, 111, 149}));
  EXPECT_EQ(sky.pixelColor(75, 0), Qt::black);
  EXPECT_EQ(sky.pixelColor(75, 149), Qt::black);
  EXPECT_EQ(sky.pixelColor(1, 1), Qt::white);

  // What the window shows is the core's picture, byte for byte.
  SkyState copy = w.form->sky();
  // The expected pictures are painted from a copy, so the repaint cannot touch the window's own
  // state.
  SkyImages expected;
  repaintskyimages(copy, expected);
  // The byte vectors are equal only if the sizes agree too, so this also catches a picture that is
  // scaled or cut off by its widget.
  EXPECT_EQ(shownpixels(w.control<QWidget>("Imagecoverage")), expected.coverage.bytes());
  EXPECT_EQ(shownpixels(w.control<QWidget>("Imageskyline")), expected.skyline.bytes());
  BgrImage legend(kLegendWidth, kLegendHeight, grey(255));
  drawlegend(legend, buildpalette());
  EXPECT_EQ(shownpixels(w.control<QWidget>("PalImage")), legend.bytes());
}

TEST_F(Window, DrawImagesFreezesAndResumesWhileTheSurveyGoesOn) {
  WindowUnderTest w(settingswithreceiver(1));
  ASSERT_TRUE(w.control<QTimer>("Timer1")->isActive()) << "COM 1 opened at start";

  // Unticking stops only the redraw timer; Timer1 goes on reading the port.
  QTest::mouseClick(w.control<QCheckBox>("CheckBox2"), Qt::LeftButton);
  EXPECT_FALSE(w.control<QTimer>("Timer2")->isActive());
  // The GSV fields give satellite 05 at elevation 40, azimuth 083 with SNR 46, which is why the
  // cell checked at the end is cellindex(40, 83). Streams that a test expects to be taken in end
  // with a lone "$", the character that opens an NMEA sentence, so the last full sentence is
  // followed by the start of another.
  ASSERT_TRUE(
      receiver.write(sentence("GPGSV,1,1,01,05,40,083,46") + sentence("GPGLL,4916.45,N,12311.12,W,225444,A") + "$"));
  ASSERT_TRUE(waitfor([&] { return w.form->sky().satsinview == 1; }));
  // The pause is longer than the second within which a running redraw would have filled the
  // labels, so empty labels mean the display really is frozen.
  pump(1300);
  EXPECT_EQ(w.caption("Label3"), "") << "frozen";
  EXPECT_EQ(w.caption("Label8"), "");

  QTest::mouseClick(w.control<QCheckBox>("CheckBox2"), Qt::LeftButton);
  ASSERT_TRUE(waitfor([&] { return w.caption("Label3") == "05 "; }, 1500)) << "resumed within a second";
  EXPECT_EQ(w.caption("Label2"), "46 ");
  // NMEA writes degrees and minutes as one number: 4916.45 is 49 degrees 16.45 minutes, and
  // 12311.12 is 123 degrees 11.12 minutes. The degree sign is the Latin-1 byte B0, hence
  // fromLatin1; the space after it also ends the hex escape before the next digit.
  EXPECT_EQ(w.caption("Label8"), QString::fromLatin1("N49\xB0 16.45'\rW123\xB0 11.12'"));
  // The sentence that arrived while the display was frozen was counted, and the redraw after it
  // did not count it again.
  EXPECT_EQ(w.form->sky().coveragearray[cellindex(40, 83)], 1);
}

TEST_F(Window, AboutTwiceShowsOneBoxAndTheWindowKeepsRunning) {
  WindowUnderTest w(settings());
  // The box is not modal, so the command returns at once and no answer has to be registered
  // beforehand.
  w.trigger("About2");
  w.trigger("About2");
  const auto boxes = w.form->findChildren<TAboutBox *>();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0]->isVisible());
  EXPECT_FALSE(boxes[0]->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(w.control<QTimer>("Timer2")->isActive());
  auto *ok = boxes[0]->findChild<QPushButton *>("OKButton");
  EXPECT_TRUE(ok->isDefault());
  QTest::mouseClick(ok, Qt::LeftButton);
  // OK hides the box and does not delete it; the pointer is used again below and relies on that.
  EXPECT_FALSE(boxes[0]->isVisible());
  w.trigger("About2");
  EXPECT_TRUE(boxes[0]->isVisible()) << "the same box serves the next showing";
}

TEST_F(Window, SaveAndLoadThroughTheDialogs) {
  WindowUnderTest w(settingswithreceiver(1));
  ASSERT_TRUE(receiver.write(sentence("GPGSV,1,1,02,05,40,083,12,07,10,300,55") + "$"));
  // Waiting for both satellites makes sure the survey holds the whole sentence before it is saved.
  ASSERT_TRUE(waitfor([&] { return w.form->sky().satsinview == 2; }));

  // Save: the proposed name lies in the survey folder; a typed name gets ".skl".
  bool pollingduringdialog = true;
  choosefile(survey.file("monday"), [&](QFileDialog *dialog) {
    EXPECT_EQ(dialog->objectName(), "SaveDialog1");
    EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), survey.file("save.skl"));
    EXPECT_EQ(dialog->defaultSuffix(), "skl");
    EXPECT_EQ(dialog->selectedNameFilter(), "skyline files (*.skl)");
    EXPECT_EQ(dialog->nameFilters().size(), 4);
    // The flag starts out true, so the check below also fails if the dialog never opened.
    pollingduringdialog = w.control<QTimer>("Timer1")->isActive();
  });
  w.trigger("savecoveragearray1");
  EXPECT_FALSE(pollingduringdialog) << "no sentence while the survey is written";
  EXPECT_TRUE(w.control<QTimer>("Timer1")->isActive());
  const std::vector<std::uint8_t> saved = readbytes(survey.file("monday.skl"));
  // Nothing more was sent to the receiver, so the window's state still equals what was written and
  // can serve as the expected value.
  EXPECT_EQ(saved, buildresumeimage(w.form->sky()));
  EXPECT_EQ(saved.size(), kResumeFileSize);

  // Load a different survey: bounds, grids and the entry field follow it.
  auto other = std::make_unique<SkyState>();
  // These bounds differ from the window's starting ones, so each value seen after the load can
  // only have come from this file.
  other->lowestSNR = 22;
  other->highestSNR = 61;
  other->coveragearray[cellindex(3, 4)] = 9;
  other->SNRarray[cellindex(3, 4)] = 90;
  ASSERT_TRUE(writebytes(survey.file("other.skl"), buildresumeimage(*other)));
  choosefile(survey.file("other.skl"), [&](QFileDialog *dialog) {
    EXPECT_EQ(dialog->objectName(), "OpenDialog1");
    EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), survey.file("save.skl")) << "proposed afresh";
  });
  // In spite of its name this action is the load command; its caption is "load to resume". Saving
  // for resume is savecoveragearray1.
  w.trigger("saveSNRarray1");
  EXPECT_EQ(w.form->sky().lowestSNR, 22);
  EXPECT_EQ(w.form->sky().highestSNR, 61);
  // The survey that was written never had maxcoverage set, so the 9 has to be worked out from the
  // largest count in the grid.
  EXPECT_EQ(w.form->sky().maxcoverage, 9);
  EXPECT_EQ(w.control<QLineEdit>("Edit1")->text(), "22");
  EXPECT_EQ(w.form->sky().satsinview, 2) << "the satellite table is not part of the file";

  // A file of the wrong size changes nothing and shows no box.
  std::vector<std::uint8_t> wrong = buildresumeimage(SkyState{});
  // The file is one byte short and built from an empty survey, so a load that wrongly took it
  // would show as cell (3, 4) losing its 9.
  wrong.pop_back();
  ASSERT_TRUE(writebytes(survey.file("short.skl"), wrong));
  choosefile(survey.file("short.skl"));
  w.trigger("saveSNRarray1");
  // Events run for a moment so that a box opened late would be there for the next check to find.
  pump(100);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(w.form->sky().lowestSNR, 22);
  EXPECT_EQ(w.form->sky().coveragearray[cellindex(3, 4)], 9);

  // Cancelling the open dialog changes nothing either.
  cancelfile();
  w.trigger("saveSNRarray1");
  EXPECT_EQ(w.form->sky().lowestSNR, 22);
}

TEST_F(Window, LogBoxCancelFailureAndACompleteLog) {
  WindowUnderTest w(settingswithreceiver(1));
  auto *box = w.control<QCheckBox>("CheckBox1");

  // Cancelling must leave the proposed file uncreated, not just the box unticked.
  cancelfile([&](QFileDialog *dialog) {
    EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), survey.file("nmealog.txt"));
  });
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(std::filesystem::exists(survey.file("nmealog.txt")));

  // A name the system refuses: reported, and the box goes back off.
  QString reported;
  // The file dialog and the error box both come up within the single click below, so both answers
  // have to be in place before it.
  choosefile(survey.file("no such folder/today.txt"));
  whenmessage([&](const QString &text) { reported = text; });
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(reported.contains("cannot create log")) << reported.toStdString();

  // A log that runs: every accepted sentence as received, complete once unchecked.
  choosefile(survey.file("today.txt"));
  QTest::mouseClick(box, Qt::LeftButton);
  ASSERT_TRUE(box->isChecked());
  // Only the two GSV sentences are expected in the log; the GSA sentence between them is left out.
  const std::string gsv = sentence("GPGSV,1,1,01,05,40,083,46");
  const std::string gsa = sentence("GPGSA,A,3,05,,,,,,,,,,,,1.0,1.0,1.0");
  ASSERT_TRUE(receiver.write(gsv + gsa + gsv + "$"));
  // The count reaches 2 only when the last GSV has been taken in, so by then the whole stream has
  // passed the log.
  ASSERT_TRUE(waitfor([&] { return w.form->sky().coveragearray[cellindex(40, 83)] == 2; }));
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->isChecked());
  const std::vector<std::uint8_t> log = readbytes(survey.file("today.txt"));
  EXPECT_EQ(std::string(log.begin(), log.end()), gsv + "\r\n" + gsv + "\r\n");
}

TEST_F(Window, LogToDiskOnAFifoNobodyReadsIsRefusedAtOnce) {
  WindowUnderTest w(settings());
  ASSERT_EQ(::mkfifo(survey.file("pipe.txt").c_str(), 0600), 0);
  auto *box = w.control<QCheckBox>("CheckBox1");
  QString reported;
  choosefile(survey.file("pipe.txt"));
  // The dialog asks before it lets an existing name be chosen; then the window answers.
  whenmodal("QMessageBox", [&](QWidget *modal) {
    auto *question = static_cast<QMessageBox *>(modal);
    // The answer to the window's own message is registered only while the overwrite question is
    // being answered, so the question is not mistaken for that message.
    whenmessage([&](const QString &text) { reported = text; });
    question->button(QMessageBox::Yes)->click();
  });
  // Opening a FIFO without a reader would wait for good: the click returns.
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(reported.isEmpty());
}

TEST_F(Window, ALogThatStopsUnticksTheBoxAndIsToldOnce) {
  // This pair hides the fixture's member of the same name. It is declared before the window and so
  // is destroyed after it.
  PtyPair receiver;
  WindowSettings s = settings();
  s.commap[1] = receiver.device();
  WindowUnderTest w(s);
  auto *box = w.control<QCheckBox>("CheckBox1");
  // A FIFO whose reader goes away after the log began: its writes fail.
  const std::string pipe = survey.file("pipe.txt");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // With O_NONBLOCK the read end opens at once although nobody writes yet. It has to be open
  // before the box is ticked, because a FIFO without a reader is refused, as the test above shows.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  choosefile(pipe, [](QFileDialog *dialog) {
    EXPECT_EQ(dialog->selectedNameFilter(), "Text Files (*.TXT *.txt)") << "logs show, bitmaps do not";
    EXPECT_EQ(dialog->defaultSuffix(), "txt");
  });
  whenmodal("QMessageBox", [](QWidget *modal) { // replace the FIFO? yes
    static_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click();
  });
  QTest::mouseClick(box, Qt::LeftButton);
  ASSERT_TRUE(box->isChecked());
  ::close(reader);
  const std::string gsv = sentence("GPGSV,1,1,01,05,40,083,46");
  ASSERT_TRUE(receiver.write(gsv + gsv + "$"));
  // Nothing clicks the box again, so the untick is the window's own reaction to the failed write.
  ASSERT_TRUE(waitfor([&] { return !box->isChecked(); }, 4000)) << "the box follows the log";
  auto *notice = w.form->findChild<QMessageBox *>("noticebox");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->text().contains("cannot write log")) << notice->text().toStdString();
  // The notice does not block the window, so no answer was registered for it and reading can go
  // on.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_TRUE(receiver.write(gsv + "$"));
  // Two sentences came while the log was failing and one after it had stopped. A count of 3 shows
  // that losing the log loses none of the survey.
  ASSERT_TRUE(waitfor([&] { return w.form->sky().coveragearray[cellindex(40, 83)] == 3; }));
}

TEST_F(Window, PicturesArePngByTheirNameOrFilterAndTheBitmapStaysAsItWas) {
  // The fixed seed gives the same survey on every run.
  const std::unique_ptr<SkyState> survey1h = testsupport::simulatedsurvey({.hours = 1.0, .seed = 7});
  ASSERT_TRUE(writebytes(survey.file("sim.skl"), buildresumeimage(*survey1h)));
  WindowUnderTest w(settings());
  choosefile(survey.file("sim.skl"));
  w.trigger("saveSNRarray1");
  // The coverage picture has to be drawn from the loaded survey before it is saved.
  w.form->Timer2Timer();
  // The first four bytes of the PNG signature are enough to tell the format from a bitmap, which
  // begins with "BM".
  const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G'};
  // One save: the name typed, whether the PNG filter is picked, and the name and format expected
  // on disk. A typed extension outranks the filter, so "e.bmp" stays a bitmap even under the PNG
  // filter; the filter decides only for a bare name, which turns "d" into "d.png".
  struct Row {
    const char *typed;
    bool pngfilter;
    const char *written;
    bool aspng;
  };
  const Row rows[] = {
      {"a", false, "a.bmp", false}, {"b.png", false, "b.png", true}, {"c.PNG", false, "c.PNG", true},
      {"d", true, "d.png", true},   {"e.bmp", true, "e.bmp", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.typed);
    choosefile(survey.file(row.typed), [&](QFileDialog *dialog) {
      EXPECT_EQ(dialog->nameFilters().value(4), "PNG Images (*.png)");
      // Each dialog starts on the bitmap filter again, even for the last row, which follows one
      // where PNG was picked.
      EXPECT_EQ(dialog->selectedNameFilter(), "Bitmap Images (*.bmp)");
      if (row.pngfilter) {
        dialog->selectNameFilter("PNG Images (*.png)");
        // Selecting a filter from code does not send the signal that a user's choice sends, so the
        // test sends it itself.
        emit dialog->filterSelected("PNG Images (*.png)");
      }
    });
    w.trigger("savecoverageimage1");
    const std::vector<std::uint8_t> bytes = readbytes(survey.file(row.written));
    // Stopping here for a missing or short file keeps the four-byte comparison below from running
    // past the end.
    ASSERT_GE(bytes.size(), 4u);
    if (row.aspng) {
      EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), png);
    } else {
      const std::string expected = survey.file("expected.bmp");
      // No receiver is connected, so the picture is unchanged since the save and writing it again
      // gives the bytes to expect.
      ASSERT_TRUE(writebmp(w.form->skyimages().coverage, expected).ok);
      EXPECT_EQ(bytes, readbytes(expected)) << "the bitmap of old, byte for byte";
    }
  }
  // The resume save offers its four filters again.
  cancelfile([](QFileDialog *dialog) { EXPECT_EQ(dialog->nameFilters().size(), 4); });
  w.trigger("savecoveragearray1");
}

TEST_F(Window, MenuCommandsHaveKeysAndKeepTheirCaptions) {
  WindowUnderTest w(settings());
  struct Row {
    const char *action;
    const char *caption;
    const char *keys;
  };
  const Row rows[] = {
      {"savecoveragearray1", "save for resume", "Ctrl+S"},
      {"saveSNRarray1", "load to resume", "Ctrl+O"},
      {"savecoverageimage1", "save coverage image", "Ctrl+1"},
      {"saveskylineimage1", "save skyline image", "Ctrl+2"},
      {"saveinterpolated1", "save interpolated image", "Ctrl+3"},
      {"close1", "close", "Ctrl+Q"},
      {"resetlog1", "reset log", ""},
      {"About2", "About", "F1"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.action);
    auto *action = w.control<QAction>(row.action);
    EXPECT_EQ(action->text(), row.caption);
    // An action without a key gives an empty string, which is what the row for "reset log"
    // expects.
    EXPECT_EQ(action->shortcut().toString(), row.keys);
  }
  // The key does what the menu does.
  w.form->activateWindow();
  // Shortcuts reach only the active window, and activation happens some time after it is asked
  // for.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
  QString opened;
  cancelfile([&](QFileDialog *dialog) { opened = dialog->objectName(); });
  // The key press returns only after the dialog has been cancelled, so the name is already
  // recorded when it is checked.
  QTest::keyClick(w.form.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(opened, "OpenDialog1");
  // Once the dialog's window has given the focus back, the key closes the window.
  EXPECT_TRUE(waitfor(
      [&] {
        // Activation and key are repeated on every try, because a key sent before the window is
        // active again is lost.
        w.form->activateWindow();
        QTest::keyClick(w.form.get(), Qt::Key_Q, Qt::ControlModifier);
        return !w.form->isVisible();
      },
      3000));
}

TEST_F(Window, HoverReadOutsAtTheCornersAndBeyondWhileDragging) {
  auto sky = std::make_unique<SkyState>();
  // Counts and averages differ at the four corners, so reading a wrong corner cannot pass. The SNR
  // array holds a sum, and the read-out is the sum divided by the count: 44 over 11 observations
  // is shown as 4.0.
  sky->coveragearray[cellindex(90, 0)] = 11;
  sky->SNRarray[cellindex(90, 0)] = 44;
  sky->coveragearray[cellindex(90, 359)] = 12;
  sky->SNRarray[cellindex(90, 359)] = 24; // 2.0
  sky->coveragearray[cellindex(0, 0)] = 13;
  sky->SNRarray[cellindex(0, 0)] = 13; // 1.0
  sky->coveragearray[cellindex(0, 359)] = 14;
  sky->SNRarray[cellindex(0, 359)] = 49; // 3.5
  ASSERT_TRUE(writebytes(survey.file("corners.skl"), buildresumeimage(*sky)));
  WindowUnderTest w(settings());
  choosefile(survey.file("corners.skl"));
  w.trigger("saveSNRarray1");
  w.form->Timer2Timer();

  auto *coverage = w.control<QWidget>("Imagecoverage");
  auto *skyline = w.control<QWidget>("Imageskyline");
  struct Row {
    QPoint position;
    const char *count;
  };
  // The column is the azimuth and the row counts down from elevation 90, so (0, 0) is cell (90, 0)
  // and (359, 90) is cell (0, 359). The middle point was never observed: its count reads "0",
  // while the skyline picture shows nothing for such a cell.
  const Row corners[] = {{{0, 0}, "11"}, {{359, 0}, "12"}, {{0, 90}, "13"}, {{359, 90}, "14"}, {{180, 45}, "0"}};
  // Pointer moves as the window system delivers them, with or without a button held.
  const auto pointer = [](QWidget *target, QPoint position, Qt::MouseButtons held) {
    // The event is handled before sendEvent returns, so the labels can be read straight away.
    // QApplication drops moves without a button for a widget that does not track the mouse, so the
    // hover calls depend on tracking being on.
    QMouseEvent move(QEvent::MouseMove, position, target->mapToGlobal(position), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
  };
  const auto hover = [&](QWidget *target, QPoint position) { pointer(target, position, Qt::NoButton); };
  const auto drag = [&](QWidget *target, QPoint position) { pointer(target, position, Qt::LeftButton); };
  for (const Row &row : corners) {
    SCOPED_TRACE(row.count);
    hover(coverage, row.position);
    EXPECT_EQ(w.caption("Label4"), row.count);
  }
  hover(skyline, QPoint(0, 0));
  EXPECT_EQ(w.caption("Label5"), "4.0");
  hover(skyline, QPoint(100, 50));
  EXPECT_EQ(w.caption("Label5"), "") << "never observed";
  hover(skyline, QPoint(359, 90));
  EXPECT_EQ(w.caption("Label5"), "3.5");

  // Dragged beyond the picture, the nearest edge cell is read.
  drag(coverage, {-50, -20});
  EXPECT_EQ(w.caption("Label4"), "11");
  drag(coverage, {900, 400});
  EXPECT_EQ(w.caption("Label4"), "14");
  drag(skyline, {-1, 95});
  EXPECT_EQ(w.caption("Label5"), "1.0");
  drag(skyline, {700, -3});
  EXPECT_EQ(w.caption("Label5"), "2.0");

  // The interpolated picture leaves both; the bare window clears both.
  hover(skyline, QPoint(0, 0));
  hover(w.control<QWidget>("Imagesklinterp"), QPoint(10, 10));
  EXPECT_EQ(w.caption("Label5"), "4.0");
  hover(w.form->centralWidget(), QPoint(30, 100)); // on a caption: not the bare window
  EXPECT_EQ(w.caption("Label5"), "4.0");
  hover(w.form->centralWidget(), QPoint(300, 20)); // inside a frame, on no control
  EXPECT_EQ(w.caption("Label4"), "");
  EXPECT_EQ(w.caption("Label5"), "");
}

TEST_F(Window, InterpolationRefusesCleanlyOnAnEmptySurvey) {
  WindowUnderTest w(settings());
  auto *processing = w.control<QCheckBox>("CheckBox3");
  const std::vector<std::uint8_t> before = shownpixels(w.control<QWidget>("Imagesklinterp"));
  QString reported;
  bool processingduringbox = true;
  whenmessage([&](const QString &text) {
    reported = text;
    // The state is sampled while the box is still open, because a look after the click could not
    // tell whether the controls were restored before or after the message.
    processingduringbox = processing->isChecked();
  });
  QTest::mouseClick(w.control<QPushButton>("interpol2btn"), Qt::LeftButton);
  EXPECT_TRUE(reported.contains("too little of the sky observed yet")) << reported.toStdString();
  EXPECT_TRUE(processingduringbox) << "restored before the user is told";
  EXPECT_TRUE(processing->isChecked());
  EXPECT_EQ(w.control<QProgressBar>("ProgressBar1")->value(), 0);
  // A refused run must leave the earlier picture standing, not a cleared or half-drawn one.
  EXPECT_EQ(shownpixels(w.control<QWidget>("Imagesklinterp")), before);
}

TEST_F(Window, InterpolationDrawsTheCoresPicturesAndRestoresTheControls) {
  const std::unique_ptr<SkyState> survey2h = testsupport::simulatedsurvey({.hours = 2.0, .seed = 7});
  ASSERT_TRUE(writebytes(survey.file("sim.skl"), buildresumeimage(*survey2h)));
  WindowUnderTest w(settings());
  choosefile(survey.file("sim.skl"));
  w.trigger("saveSNRarray1");

  auto *processing = w.control<QCheckBox>("CheckBox3");
  auto *progress = w.control<QProgressBar>("ProgressBar1");
  std::vector<int> passes;
  bool processingduringrun = true;
  QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
    passes.push_back(value);
    // The flag turns false at the first step that finds the box unticked and stays false from then
    // on.
    processingduringrun = processingduringrun && processing->isChecked();
  });
  QTest::mouseClick(w.control<QPushButton>("interpol2btn"), Qt::LeftButton);
  EXPECT_FALSE(processingduringrun);
  EXPECT_TRUE(processing->isChecked());
  EXPECT_EQ(progress->value(), 0);
  // The bar signals only changes, so setting it to 0 at the start is silent. The values 1 to 89
  // and the return to 0 make 90, and index 88 holds 89.
  ASSERT_EQ(passes.size(), 90u); // 1..89 (0 is the bar's value already), then back to 0
  EXPECT_EQ(passes.front(), 1);
  EXPECT_EQ(passes[88], 89);
  EXPECT_EQ(passes.back(), 0);

  // No receiver is connected, so the survey has not changed since the run and completing it again
  // gives the skyline the window drew.
  const auto skyline = completeskyline(w.form->sky());
  ASSERT_TRUE(skyline);
  BgrImage interpolated(kAzimuthColumns, kElevationRows);
  // The null palette stands for drawing without colours, the state before CheckBox4 is ticked.
  drawinterpolated(interpolated, *skyline, nullptr);
  EXPECT_EQ(shownpixels(w.control<QWidget>("Imagesklinterp")), interpolated.bytes());

  // The palette box redraws both in colour; with processing off before, it stays off.
  QTest::mouseClick(processing, Qt::LeftButton);
  QTest::mouseClick(w.control<QCheckBox>("CheckBox4"), Qt::LeftButton);
  // The run puts the box back as it found it; it must not simply tick it at the end.
  EXPECT_FALSE(processing->isChecked());
  const Palette palette = buildpalette();
  BgrImage projection(kProjectionSize, kProjectionSize);
  drawprojection(projection, ProjectionMap(kProjectionSize, kProjectionSize), *skyline, &palette);
  EXPECT_EQ(shownpixels(w.control<QWidget>("reproImage")), projection.bytes());
}

TEST_F(Window, PortBoxWithAPseudoTerminalAndADeviceThatVanishes) {
  WindowUnderTest w(settingswithreceiver(2));
  auto *ports = w.control<QComboBox>("ComboBox1");
  EXPECT_EQ(ports->itemData(1, Qt::ToolTipRole).toString().toStdString(), "COM 2: " + receiver.device());
  EXPECT_FALSE(w.control<QTimer>("Timer1")->isActive());

  ports->setCurrentIndex(1);
  // Changing the index from code does not send activated, so the pick is signalled by hand.
  emit ports->activated(1); // the user's pick
  ASSERT_TRUE(w.control<QTimer>("Timer1")->isActive());
  EXPECT_TRUE(w.form->port().portopen);
  const std::string unfinished = "$GPGSV,1,1,01,05,40,083,46*7";
  ASSERT_TRUE(receiver.write(unfinished));
  // The checksum is cut off after one digit, and the label shows the 28 characters received so
  // far.
  ASSERT_TRUE(waitfor([&] { return w.caption("Label1") == QString::number(unfinished.size()); }));

  // Picking a port with no device closes the open one and stops polling.
  emit ports->activated(4);
  EXPECT_FALSE(w.control<QTimer>("Timer1")->isActive());
  EXPECT_FALSE(w.form->port().portopen);
  emit ports->activated(1);
  ASSERT_TRUE(w.control<QTimer>("Timer1")->isActive());

  // Unplugged: reported once, without a box that waits, and retried.
  receiver.hangup();
  // The loss shows up only when the window next polls the port, so the notice has to be waited
  // for.
  ASSERT_TRUE(waitfor([&] {
    auto *notice = w.form->findChild<QMessageBox *>("noticebox");
    return notice != nullptr && notice->isVisible();
  }));
  auto *notice = w.form->findChild<QMessageBox *>("noticebox");
  EXPECT_TRUE(notice->text().contains("stopped answering")) << notice->text().toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(w.control<QTimer>("reopentimer")->isActive());
  EXPECT_TRUE(ports->toolTip().contains("stopped answering"));
  EXPECT_EQ(w.form->sky().satsinview, 0) << "the unfinished sentence was never handed on";
}

TEST_F(Window, AutosaveOnCloseAndAFailureToldOnce) {
  WindowSettings s = settings();
  s.autosave = survey.file("auto.skl");
  {
    // The block ends this window before the second one starts, so the two never run side by side.
    WindowUnderTest w(s);
    EXPECT_TRUE(w.control<QTimer>("autosavetimer")->isActive());
    EXPECT_EQ(w.control<QTimer>("autosavetimer")->interval(), 10 * 60000);
    w.form->close();
    // The save is finished when close() returns, so the file can be read at once.
    EXPECT_EQ(readbytes(survey.file("auto.skl")), buildresumeimage(w.form->sky()));
  }

  // A folder that goes away after the start: every save fails from then on.
  std::filesystem::create_directory(survey.file("no such folder"));
  s.autosave = survey.file("no such folder/auto.skl");
  WindowUnderTest w(s);
  std::filesystem::remove_all(survey.file("no such folder"));
  auto *autosave = w.control<QTimer>("autosavetimer");
  // Starting with 5 ms replaces the ten-minute interval, so the 60 ms that follow leave room for
  // several failed saves.
  autosave->start(5); // many autosaves in a short while
  pump(60);
  auto *notice = w.form->findChild<QMessageBox *>("noticebox");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->text().contains("no such folder")) << notice->text().toStdString();
  // With the notice hidden by hand, another failure that reported itself would make it visible
  // again.
  notice->hide();
  pump(60);
  autosave->stop();
  EXPECT_FALSE(notice->isVisible()) << "told once, not every few minutes";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QString reported;
  // Unlike the notice, the box shown on closing is modal and holds up close(), so its answer must
  // be registered first.
  whenmessage([&](const QString &text) { reported = text; });
  w.form->close(); // the last chance to save: the user is told and waited for
  EXPECT_TRUE(reported.contains("no such folder")) << reported.toStdString();
}

TEST_F(Window, PortBoxWithANetworkSource) {
  // A bridge on loopback that serves NMEA over TCP.
  testsupport::LoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  const std::string bridge = listener.address();

  WindowSettings s = settings();
  s.commap[3] = bridge;
  WindowUnderTest w(s);
  auto *ports = w.control<QComboBox>("ComboBox1");
  EXPECT_EQ(ports->itemData(2, Qt::ToolTipRole).toString().toStdString(), "COM 3: " + bridge);
  emit ports->activated(2);
  ASSERT_TRUE(w.control<QTimer>("Timer1")->isActive());
  // A TCP connection is completed by the listening side's queue, so the window can be connected
  // before the test calls accept().
  EXPECT_TRUE(ports->toolTip().contains("connected")) << ports->toolTip().toStdString();
  const int peer = listener.accept();
  const std::string stream = sentence("GPGSV,1,1,01,05,40,083,46") + "$";
  // MSG_NOSIGNAL turns a connection that has gone into a failed send instead of a signal that
  // would end the test program.
  ASSERT_EQ(::send(peer, stream.data(), stream.size(), MSG_NOSIGNAL), static_cast<ssize_t>(stream.size()));
  ASSERT_TRUE(waitfor([&] { return w.form->sky().coveragearray[cellindex(40, 83)] == 1; }));

  // The bridge goes away: told once, and tried again.
  ::close(peer);
  // With the listener closed as well, the retries cannot quietly connect again while the notice is
  // awaited.
  listener.close();
  ASSERT_TRUE(waitfor([&] {
    auto *notice = w.form->findChild<QMessageBox *>("noticebox");
    return notice != nullptr && notice->isVisible();
  }));
  EXPECT_TRUE(w.control<QTimer>("reopentimer")->isActive());
  EXPECT_EQ(w.form->sky().coveragearray[cellindex(40, 83)], 1) << "the survey goes on from memory";
}

TEST_F(Window, ReadingGoesOnAfterASaveWithATcpSource) {
  testsupport::LoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  WindowSettings s = settings();
  s.commap[1] = listener.address();
  WindowUnderTest w(s);
  ASSERT_TRUE(w.control<QTimer>("Timer1")->isActive());
  // The connection is accepted before the save and used again after it. Had the window dropped it
  // and connected anew, the sentence sent to this peer would never arrive.
  const int peer = listener.accept();
  ASSERT_GE(peer, 0);
  choosefile(survey.file("tcp.skl"));
  w.trigger("savecoveragearray1");
  // Saving stops the polling while the dialog is open, so for a network source too the timer has
  // to be started again afterwards.
  EXPECT_TRUE(w.control<QTimer>("Timer1")->isActive()) << "reading goes on after the save";
  const std::string stream = sentence("GPGSV,1,1,01,05,40,083,46") + "$";
  ASSERT_EQ(::send(peer, stream.data(), stream.size(), MSG_NOSIGNAL), static_cast<ssize_t>(stream.size()));
  EXPECT_TRUE(waitfor([&] { return w.form->sky().coveragearray[cellindex(40, 83)] == 1; }));
  ::close(peer);
}

} // namespace
} // namespace zenitrax::app::windowtests
