// The main window's commands and their dialogs: the resume file, the
// picture exports, the log, the About box, the autosave and its offer to
// continue, and the errors and notices they tell.

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/aboutbox.h"
#include "app/autosavefile.h"
#include "app/sitemenu.h"
#include "app/tform1.h"
#include "core/sky/resumefile.h"
#include "products/png/picturefile.h"

namespace zenitrax::app {
namespace {

// The shared save dialog's four filters, in the order the commands select them.
const QStringList kSaveFilters{"Bitmap Images (*.bmp)", "skyline files (*.skl)", "Text Files (*.TXT *.txt)",
                               "all files (*)"};
const QStringList kOpenFilters{"skyline files (*.skl)"};
// Offered by the picture exports only, after the four.
const QString kPngFilter = "PNG Images (*.png)";

QString chosenfile(const QFileDialog *dialog) { return dialog->selectedFiles().value(0); }

} // namespace

void TForm1::createdialogs() {
  SaveDialog1 = new QFileDialog(this);
  SaveDialog1->setObjectName("SaveDialog1");
  // The same dialog on every desktop, and one whose settings stay between uses.
  SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  SaveDialog1->setNameFilters(kSaveFilters);
  // A picture's name typed without an extension takes the chosen filter's.
  connect(SaveDialog1, &QFileDialog::filterSelected, this, [this](const QString &filter) {
    if (!SaveDialog1->nameFilters().contains(kPngFilter)) return;
    if (filter == kPngFilter) SaveDialog1->setDefaultSuffix("png");
    else if (filter == kSaveFilters[0]) SaveDialog1->setDefaultSuffix("bmp");
  });
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setNameFilters(kOpenFilters);
}

void TForm1::CheckBox1Click(bool checked) {
  if (checked) {
    // The text filter, so that the logs already there show and bitmaps do not.
    SaveDialog1->setNameFilters(kSaveFilters);
    SaveDialog1->setDefaultSuffix("txt");
    SaveDialog1->selectNameFilter(kSaveFilters[2]);
    SaveDialog1->selectFile(proposedfile("nmealog.txt"));
    if (SaveDialog1->exec() == QDialog::Accepted) {
      const QString path = chosenfile(SaveDialog1);
      rememberfolder(path);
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

void TForm1::saveforresume() {
  Timer1->stop(); // no sentence changes the grids while they are written
  SaveDialog1->setNameFilters(kSaveFilters);
  SaveDialog1->setDefaultSuffix("skl");
  SaveDialog1->selectNameFilter(kSaveFilters[1]);
  SaveDialog1->selectFile(proposedfile("save.skl"));
  if (SaveDialog1->exec() == QDialog::Accepted) {
    rememberfolder(chosenfile(SaveDialog1));
    const Result saved = zenitrax::saveforresume(survey_.sky(), chosenfile(SaveDialog1).toStdString());
    if (!saved.ok) showerror(QString::fromStdString(saved.message));
  }
  // On again whatever the source (a port, gpsd, TCP); with none, its ticks read nothing.
  Timer1->start();
}

void TForm1::loadtoresume() {
  OpenDialog1->setDefaultSuffix("skl");
  OpenDialog1->selectFile(proposedfile("save.skl"));
  if (OpenDialog1->exec() != QDialog::Accepted) return;
  rememberfolder(chosenfile(OpenDialog1));
  const LoadResult loaded = zenitrax::loadtoresume(survey_.sky(), chosenfile(OpenDialog1).toStdString());
  switch (loaded.outcome) {
  case LoadOutcome::loaded:
    Edit1->setText(QString::number(survey_.sky().lowestSNR));
    sitemenu->refreshview();
    break;
  case LoadOutcome::wrongsize: // no resume file: nothing changes, nothing is said
    break;
  case LoadOutcome::unreadable: showerror(QString::fromStdString(loaded.message)); break;
  }
}

void TForm1::exportimage(const BgrImage &image, const char *proposedname) {
  SaveDialog1->setNameFilters(kSaveFilters + QStringList{kPngFilter});
  SaveDialog1->setDefaultSuffix("bmp");
  SaveDialog1->selectNameFilter(kSaveFilters[0]);
  SaveDialog1->selectFile(proposedfile(proposedname));
  if (SaveDialog1->exec() != QDialog::Accepted) return;
  rememberfolder(chosenfile(SaveDialog1));
  // The picture as it is when the user confirms: ticks ran while the dialog was open.
  // PNG when the name ends in .png, the bitmap file otherwise.
  const Result written = writepicture(image, chosenfile(SaveDialog1).toStdString());
  if (!written.ok) showerror(QString::fromStdString(written.message));
}

void TForm1::savecoverageimage1Click() { exportimage(images_->coverage, "coverage.bmp"); }
void TForm1::saveskylineimage1Click() { exportimage(images_->skyline, "skyline.bmp"); }
void TForm1::saveinterpolated1Click() { exportimage(interp_, "interpolate.bmp"); }

void TForm1::close1Click() { close(); }

void TForm1::resetlog1Click() {
  resetlog(survey_.sky());
  sitemenu->refreshview();
}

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

void TForm1::closeerror(const std::string &text) {
  // The message is on standard error already; a box is for a person only.
  if (settings_.unattended) {
    exitstatus_ = 1;
    return;
  }
  showerror(QString::fromStdString(text));
}

QString TForm1::proposedfile(const char *name) const {
  return QDir(QString::fromStdString(settings_.surveydir)).absoluteFilePath(QString::fromLatin1(name));
}

void TForm1::showerror(const QString &text) {
  QMessageBox box(QMessageBox::Warning, "Zenitrax", text, QMessageBox::Ok, this);
  box.setObjectName("errorbox");
  box.exec();
}

void TForm1::openautosave() {
  if (settings_.autosave.empty()) return;
  autosave_ = std::make_unique<AutosaveFile>(settings_.autosave);
  // Checked now, not at the first save ten minutes on: a target that cannot
  // take the survey, or holds something that is no survey, is left alone.
  if (const Result opened = autosave_->open(); !opened.ok) {
    autosave_.reset();
    autosaveproblem_ = "autosave is off: " + opened.message;
    std::fprintf(stderr, "zenitrax: %s\n", autosaveproblem_.c_str());
    if (!settings_.unattended) notice(QString::fromStdString(autosaveproblem_));
    return;
  }
  autosavetimer->start();
  if (autosave_->holdssurvey()) offercontinuation();
}

void TForm1::offercontinuation() {
  choicepending_ = true;
  continuebox = new QMessageBox(QMessageBox::Question, "Zenitrax", "", QMessageBox::NoButton, this);
  continuebox->setObjectName("continuebox");
  continuebox->setModal(false);
  continuebox->setText(QString::fromStdString(
      "The autosave file \"" + autosave_->path() + "\" holds a survey of " + std::to_string(autosave_->heldreports()) +
      " satellite reports.\n\nContinue it, or start empty? An empty start keeps the earlier survey: its file is "
      "renamed with the date and time."));
  QPushButton *resume = continuebox->addButton("&Continue the survey", QMessageBox::AcceptRole);
  resume->setObjectName("continuebutton");
  QPushButton *fresh = continuebox->addButton("&Start empty", QMessageBox::RejectRole);
  fresh->setObjectName("startemptybutton");
  continuebox->setDefaultButton(fresh); // an empty start, as without autosave
  connect(resume, &QPushButton::clicked, this, [this] { continueautosave(true); });
  connect(fresh, &QPushButton::clicked, this, [this] { continueautosave(false); });
  std::fprintf(stderr, "zenitrax: %s\n", continuebox->text().toStdString().c_str());
  continuebox->show();
}

void TForm1::continueautosave(bool continued) {
  if (!choicepending_ || !autosave_) return;
  choicepending_ = false;
  if (continuebox != nullptr) continuebox->hide();
  if (continued) {
    // As a load: what came since the start gives way to the survey continued.
    autosave_->continueinto(survey_.sky(), survey_.signalsurvey());
    Edit1->setText(QString::number(survey_.sky().lowestSNR));
    sitemenu->refreshview();
    return;
  }
  if (const Result aside = autosave_->setaside(); !aside.ok) {
    // Nothing may replace the earlier survey now: autosave stops.
    autosave_.reset();
    autosavetimer->stop();
    std::fprintf(stderr, "zenitrax: autosave is off: %s\n", aside.message.c_str());
    notice("Autosave is off: " + QString::fromStdString(aside.message));
    return;
  }
  shownote("The earlier survey was kept as \"" + autosave_->setasidepath() + "\".");
}

void TForm1::autosave() {
  if (!autosave_) return;
  if (saveautosave()) {
    autosavefailurereported_ = false;
    return;
  }
  if (autosavefailurereported_) return; // once, not a box every few minutes
  autosavefailurereported_ = true;
  notice("Autosave failed: " + QString::fromStdString(lastautosaveerror_));
}

bool TForm1::saveautosave() {
  // Unanswered by the first save, the offer takes its default: start empty.
  if (choicepending_) continueautosave(false);
  if (!autosave_) return false;
  const Result saved = autosave_->save(survey_.sky(), survey_.signalsurvey());
  if (saved.ok) return true;
  lastautosaveerror_ = saved.message;
  std::fprintf(stderr, "zenitrax: %s\n", saved.message.c_str());
  return false;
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
