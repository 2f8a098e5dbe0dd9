#pragma once
// The main window: a thin shell over the survey core. It owns the survey
// state, the port, the stream, the log, the pictures, the timers and the
// controls; its handlers read controls, call the core and show what it returns.

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "core/display/palette.h"
#include "core/display/skyimages.h"
#include "core/interpolation/skyprojection.h"
#include "core/nmea/framing.h"
#include "core/nmea/nmealog.h"
#include "core/nmea/polldriver.h"
#include "core/signals/signalsurvey.h"
#include "core/siteview/skytracker.h"
#include "core/sky/skystate.h"
#include "core/survey/survey.h"
#include "serial/linespeed.h"
#include "serial/porttable.h"
#include "serial/receiverconnection.h"
#include "serial/termioscomm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zenitrax::app {

class AutosaveFile;
class ImageWidget;
class SiteMenu;
class TAboutBox;

struct WindowSettings {
  std::map<int, std::string> commap; // --com N=PATH, and addresses entered in the window
  std::string devroot = "/dev";      // where the other ports are looked for
  std::string surveydir = ".";
  std::string autosave; // the file the survey is kept in; empty: none
  int autosaveminutes = 10;
  // Nobody watches the window (--quit-after, an offscreen run): a failure
  // at close is printed and makes the exit status, never a box to click.
  bool unattended = false;
  int port = 1; // the number opened at start
  serial::LineSpeed speed;
  // The settings file in which the user's choices (port, speed, addresses,
  // survey folder) are kept for the next start; empty: nothing is kept.
  std::string memory;
};

class TForm1 : public QMainWindow {
  Q_OBJECT
public:
  explicit TForm1(const WindowSettings &settings, QWidget *parent = nullptr);
  ~TForm1() override;

  void setaboutbox(TAboutBox *box) { AboutBox = box; }

  // Read-only views for the program's own checks and benchmarks.
  const SkyState &sky() const { return survey_.sky(); }
  const SkyImages &skyimages() const { return *images_; }
  const BgrImage &interpolatedimage() const { return interp_; }
  const BgrImage &projectionimage() const { return repro_; }
  const serial::SerialPort &port() const { return receiver_.serialport(); }
  const serial::ReceiverConnection &receiver() const { return receiver_; }
  const SignalSurvey &signalsurvey() const { return survey_.signalsurvey(); }
  // Why the autosave file was refused at start ("" when it was not): the
  // window then runs without autosave.
  const std::string &autosaveproblem() const { return autosaveproblem_; }
  // 0, or 1 once a save or the log failed at close without a person to tell.
  int exitstatus() const { return exitstatus_; }
  // The survey itself, for benchmarks that need one without a receiver.
  SkyState &surveyforbenchmarks() { return survey_.sky(); }
  // The caption of a label as the program set it, lines split by a lone CR.
  static QString caption(const QLabel *label);

  // The interpolation command; only a user's request is answered with a
  // box when the survey cannot be completed yet.
  void runinterpolation(bool askedbyuser);

public slots:
  void pollcom();
  void Timer2Timer();
  void interpol2btnClick();
  void CheckBox4Click();
  void CheckBox1Click(bool checked);
  void CheckBox2Click(bool checked);
  void Edit1Change(const QString &text);
  void ComboBox1Change(int index);
  void saveforresume();
  void loadtoresume();
  void savecoverageimage1Click();
  void saveskylineimage1Click();
  void saveinterpolated1Click();
  void close1Click();
  void resetlog1Click();
  void About2Click();
  void receiveraddress1Click();
  void portspeedClick(serial::LineSpeed speed);
  void ImagecoverageMouseMove(QPoint position);
  void ImageskylineMouseMove(QPoint position);
  void ImagesklinterpMouseMove(QPoint position);
  void FormMouseMove(QPoint position);

protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  static serial::ReceiverConnection::Options connectionoptions();
  void FormCreate();
  void FormClose();
  void createcontrols();
  QWidget *createform(); // the bare window the controls go on
  void placecontrols(QWidget *form);
  void findcontrols(QWidget *form);
  void setcontrolstarts();
  void connectcontrols();
  void createmenu();
  void createtimers();
  void createdialogs();
  void openstartport();
  void aftersourcechange(); // the timers, the tooltip and the speed menu after an open or a close

  void exportimage(const BgrImage &image, const char *proposedname);
  QString proposedfile(const char *name) const;
  void showerror(const QString &text); // a failed command: waits for OK
  void notice(const QString &text);    // news during a survey: never waits
  void setcaption(QLabel *label, const std::string &text);
  void describeports();
  void shownote(const std::string &text);
  void showstatus(); // Label7: the note, or what the survey itself has to say
  void takeevents();
  void retrylostport();
  void checkspeed();
  void remember(const QString &key, const QString &value);
  void rememberfolder(const QString &file);
  void openautosave();
  void offercontinuation();
  void continueautosave(bool continued);
  void autosave();
  bool saveautosave(); // false: failed, and told
  void closeerror(const std::string &text);
  void flushlog();

  WindowSettings settings_;

  // The survey and what feeds it.
  SkyTracker tracker_; // the satellites in view and their tracks
  FileLogSink log_;
  Survey survey_; // the grids and every system and band beside them, logged to log_
  PollDriver driver_;
  serial::TermiosComm comm_;
  serial::PortTable porttable_;
  serial::ReceiverConnection receiver_;
  bool logging = false;

  // The pictures: the core's buffers, shown as they are.
  std::unique_ptr<SkyImages> images_;
  BgrImage interp_;
  BgrImage repro_;
  BgrImage legend_;
  Palette palette_{};
  std::unique_ptr<ProjectionMap> map_;
  QImage skyviewbitmap;

  bool interpolating_ = false;
  bool closed_ = false;
  serial::ReceiverConnection::State shownstate_ = serial::ReceiverConnection::State::closed;
  std::string note_;        // what the window last told in Label7 (a refusal and its fix, silence, ...); "" for none
  std::string refusalnote_; // the port's refusal among them
  bool autosavefailurereported_ = false;
  std::unique_ptr<AutosaveFile> autosave_; // null: no autosave
  std::string autosaveproblem_;
  std::string lastautosaveerror_;
  bool choicepending_ = false; // the autosave file's survey is neither continued nor set aside yet
  int exitstatus_ = 0;
  bool logfailurereported_ = false;
  QElapsedTimer logflushclock_;

  // Controls, by their form names.
  ImageWidget *ImageSkyview = nullptr;              // polar view of the satellites of the current GSV cycle
  ImageWidget *Imagecoverage = nullptr;             // reports per cell, the current satellites in red
  ImageWidget *Imageskyline = nullptr;              // average signal per cell
  ImageWidget *Imagesklinterp = nullptr;            // the completed skyline
  ImageWidget *reproImage = nullptr;                // the completed skyline as a round sky view
  ImageWidget *PalImage = nullptr;                  // legend of the colour palette
  QLabel *Label1 = nullptr;                         // characters of the latest poll
  QLabel *Label2 = nullptr;                         // SNR of the satellites in the sky view
  QLabel *Label3 = nullptr;                         // their numbers
  QLabel *Label4 = nullptr;                         // coverage count under the pointer
  QLabel *Label5 = nullptr;                         // skyline value under the pointer
  QLabel *Label6 = nullptr;                         // the two SNR bounds
  QLabel *Label7 = nullptr;                         // status note: out-of-range positions, the port and the line
  QLabel *Label8 = nullptr;                         // latitude and longitude
  QCheckBox *CheckBox1 = nullptr;                   // "log to disk"
  QCheckBox *CheckBox2 = nullptr;                   // "draw images": Timer2 on or off
  QCheckBox *CheckBox3 = nullptr;                   // "process NMEA stream", read by every poll
  QCheckBox *CheckBox4 = nullptr;                   // "use color palette" for the completed pictures
  QComboBox *ComboBox1 = nullptr;                   // the port box, COM 1 to COM 8
  QLineEdit *Edit1 = nullptr;                       // the lowest-SNR entry
  QPushButton *interpol2btn = nullptr;              // runs the interpolation
  QProgressBar *ProgressBar1 = nullptr;             // the interpolation's smoothing passes
  QTimer *Timer1 = nullptr;                         // the poll, every 110 ms
  QTimer *Timer2 = nullptr;                         // the redraw, every second
  QTimer *Timer3 = nullptr;                         // "interpolate every 10 min"
  QTimer *autosavetimer = nullptr;                  // the autosave, every --autosave-minutes
  QTimer *reopentimer = nullptr;                    // tries a lost source again every 5 seconds
  QAction *interpolateevery10min1 = nullptr;        // Action menu: switches Timer3
  QAction *receiveraddress1 = nullptr;              // Action menu: the address behind the shown port
  QMenu *portspeed1 = nullptr;                      // Action menu, last: the line's speed
  std::map<std::uint32_t, QAction *> speedactions_; // the rates of "port speed", by baud
  QAction *detectspeed1 = nullptr;                  // "detect" in the speed menu
  QFileDialog *SaveDialog1 = nullptr;               // shared by the resume save, the log and the exports
  QFileDialog *OpenDialog1 = nullptr;               // the resume file to load
  QMessageBox *noticebox = nullptr;                 // lost port and failed autosave: shown, never waited for
  QMessageBox *continuebox = nullptr;               // offers to continue the autosaved survey; never waited for
  TAboutBox *AboutBox = nullptr;                    // shown without being modal, one instance
  SiteMenu *sitemenu = nullptr;                     // the Site menu and its commands
};

} // namespace zenitrax::app
