// zenitrax: the desktop program.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "app/aboutbox.h"
#include "app/appidentity.h"
#include "app/closesignals.h"
#include "app/demoreceiver.h"
#include "app/tform1.h"
#include "app/windowmemory.h"
#include "core/io/brokenpipe.h"
#include "core/options/optiontable.h"
#include "serial/linespeed.h"
#include "version.h"

namespace {

constexpr const char *kUsage =
    "usage: zenitrax [options] [Qt options such as -platform offscreen]\n"
    "\n"
    "Surveys the sky visibility of a GNSS antenna site in a window.\n"
    "\n"
    "  --com N=PATH            the device behind \"COM N\" (N 1 to 8; may be repeated);\n"
    "                          the others are found under /dev as zenitrax-cli does\n"
    "  --baud N|auto           the line's speed: 1200 to 921600 (default 4800), or\n"
    "                          auto to find it\n"
    "  --survey-dir DIR        folder of the proposed file names (save.skl,\n"
    "                          nmealog.txt, coverage.bmp, ...); default: the current\n"
    "                          folder\n"
    "  --autosave FILE         keep the survey in FILE (a survey file, or a resume\n"
    "                          file when it ends in .skl), saved every few minutes\n"
    "                          and on close; default: autosave.zsv in\n"
    "                          ~/.local/share/zenitrax\n"
    "  --autosave-minutes M    how often (default 10)\n"
    "  --no-autosave           keep no autosave\n"
    "  --demo                  survey a simulated receiver on a new pseudo-terminal\n"
    "                          (COM 1)\n"
    "  --site-view             open the site view at start, as Site > site view does\n"
    "  --screenshot FILE       write a PNG of the window before quitting\n"
    "  --quit-after SECONDS    close the window after this long\n"
    "  --interpolate           run the interpolation once before the screenshot\n"
    "  --help                  show this text\n"
    "  --version               show the version\n"
    "\n"
    "The port picked, the speed, the addresses entered in the window and the folder\n"
    "of the last file chosen are kept for the next start; the options above win.\n";

struct Options {
  zenitrax::app::WindowSettings window;
  zenitrax::app::GivenOnCommandLine given;
  bool demo = false;
  std::string screenshot;   // PNG of the window, taken before quitting
  double quitafter = -1;    // [s]; below 0: run until closed
  bool interpolate = false; // run the interpolation once before the screenshot
  bool noautosave = false;
  bool siteview = false; // opened at start
};

// The survey file in the user's data folder (XDG), made when missing.
std::string defaultautosave() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/zenitrax";
  (void)QDir().mkpath(folder); // a folder that cannot be made is told when the file is checked
  return (folder + "/autosave.zsv").toStdString();
}

// --help and --version, answered before any display is needed: the exit
// status, or nothing for a run.
std::optional<int> answerwithoutdisplay(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("zenitrax %s\n", ZENITRAX_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}

// Reads the options Qt left in argv into options: what is wrong with them in
// words, or "" when they are good.
std::string readoptions(int argc, char **argv, Options &options) {
  zenitrax::app::WindowSettings &settings = options.window;
  const zenitrax::Option speed = zenitrax::serial::speedoption(settings.speed);
  const zenitrax::Option table[] = {
      zenitrax::commapoption(settings.commap),
      {"--baud", speed.takes,
       [&](std::string_view value) {
         options.given.speed = true;
         return speed.set(value);
       }},
      {"--survey-dir", "a folder",
       [&](std::string_view value) {
         options.given.surveydir = true;
         settings.surveydir = value;
         return !value.empty();
       }},
      zenitrax::filename("--autosave", settings.autosave),
      zenitrax::wholenumber("--autosave-minutes", "a whole number of minutes", 1, 10000, settings.autosaveminutes),
      zenitrax::flag("--demo", options.demo),
      zenitrax::filename("--screenshot", options.screenshot),
      zenitrax::realnumber("--quit-after", "a number of seconds", 0.0, 1e6, options.quitafter),
      zenitrax::flag("--interpolate", options.interpolate),
      zenitrax::flag("--no-autosave", options.noautosave),
      zenitrax::flag("--site-view", options.siteview),
  };
  const zenitrax::OptionsRead read = zenitrax::parseoptions("", table, argc, argv, 1);
  if (read.ok && options.noautosave && (!settings.autosave.empty() || settings.autosaveminutes != 10))
    return "--no-autosave goes with neither --autosave nor --autosave-minutes";
  return read.message;
}

// The simulated receiver, on COM 1. False: it did not start, and that was told.
bool startdemo(zenitrax::app::DemoReceiver &demo, zenitrax::app::WindowSettings &settings) {
  if (const zenitrax::Result started = demo.start(); !started.ok) {
    std::fprintf(stderr, "zenitrax: %s\n", started.message.c_str());
    return false;
  }
  settings.commap[1] = demo.devicepath();
  settings.port = 1;
  return true;
}

// What no option chose: the autosave file, and whether anyone watches the window.
void settledefaults(const Options &options, zenitrax::app::WindowSettings &settings) {
  if (!options.noautosave && settings.autosave.empty()) settings.autosave = defaultautosave();
  settings.unattended = options.quitafter >= 0 || QGuiApplication::platformName() == "offscreen" ||
                        QGuiApplication::platformName() == "minimal";
}

// --quit-after: the window closes on time, the screenshot taken first; status
// becomes 1 when the screenshot cannot be written.
void closeontime(zenitrax::app::TForm1 &Form1, const Options &options, int &status) {
  QTimer::singleShot(static_cast<int>(options.quitafter * 1000), &Form1, [&Form1, &options, &status] {
    if (!options.screenshot.empty()) {
      if (options.interpolate) Form1.runinterpolation(false);
      Form1.Timer2Timer();
      if (!Form1.grab().save(QString::fromStdString(options.screenshot), "PNG")) {
        std::fprintf(stderr, "zenitrax: cannot write the screenshot \"%s\"\n", options.screenshot.c_str());
        status = 1;
      }
    }
    Form1.close();
  });
}

} // namespace

int main(int argc, char **argv) {
  if (const std::optional<int> answered = answerwithoutdisplay(argc, argv)) return *answered;
  (void)zenitrax::ignorebrokenpipes();
  QApplication application(argc, argv); // takes Qt's own options out of argv
  zenitrax::app::setappidentity();

  Options options;
  zenitrax::app::WindowSettings &settings = options.window;
  if (const std::string error = readoptions(argc, argv, options); !error.empty()) {
    std::fprintf(stderr, "zenitrax: %s\n%s", error.c_str(), kUsage);
    return 2;
  }

  const QSettings memory(QSettings::IniFormat, QSettings::UserScope, "zenitrax", "zenitrax");
  settings.memory = memory.fileName().toStdString();
  zenitrax::app::recallchoices(settings, options.given);
  zenitrax::app::DemoReceiver demo;
  if (options.demo && !startdemo(demo, settings)) return 1;
  const bool autosavegiven = !settings.autosave.empty();
  settledefaults(options, settings);

  zenitrax::app::TForm1 Form1(settings);
  // A file named on the command line must take the survey, as record's outputs must.
  if (autosavegiven && !Form1.autosaveproblem().empty()) {
    demo.stop();
    return 1;
  }
  const zenitrax::app::CloseOnSignals closeonsignals(&Form1);
  zenitrax::app::TAboutBox AboutBox(&Form1);
  Form1.setaboutbox(&AboutBox);
  Form1.show();
  // As the menu item: a run without a person (offscreen, a benchmark) can have both windows open.
  if (options.siteview) Form1.findChild<QAction *>("siteview1")->trigger();

  int status = 0;
  if (options.quitafter >= 0) closeontime(Form1, options, status);
  const int loop = application.exec();
  demo.stop();
  if (status == 0) status = Form1.exitstatus();
  return status != 0 ? status : loop;
}
