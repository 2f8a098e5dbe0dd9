// zenitrax: the desktop program.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/aboutbox.h"
#include "app/appidentity.h"
#include "app/appoptions.h"
#include "app/demoreceiver.h"
#include "app/tform1.h"
#include "version.h"

int main(int argc, char **argv) {
  // Answered before any display is needed.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(zenitrax::app::kAppUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("zenitrax %s\n", ZENITRAX_VERSION);
      return 0;
    }
  }
  QApplication application(argc, argv); // takes Qt's own options out of argv
  zenitrax::app::setappidentity();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const zenitrax::ValueResult<zenitrax::app::AppOptions> parsed = zenitrax::app::parseappoptions(arguments);
  if (!parsed.ok) {
    std::fprintf(stderr, "zenitrax: %s\n%s", parsed.message.c_str(), zenitrax::app::kAppUsage);
    return 2;
  }
  const zenitrax::app::AppOptions *options = &parsed.value;

  zenitrax::app::WindowSettings settings;
  settings.commap = options->commap;
  settings.surveydir = options->surveydir;
  settings.autosave = options->autosave;
  settings.autosaveminutes = options->autosaveminutes;
  zenitrax::app::DemoReceiver demo;
  if (options->demo) {
    if (const zenitrax::Result started = demo.start(); !started.ok) {
      std::fprintf(stderr, "zenitrax: %s\n", started.message.c_str());
      return 1;
    }
    settings.commap[1] = demo.devicepath();
  }

  zenitrax::app::TForm1 Form1(settings);
  zenitrax::app::TAboutBox AboutBox(&Form1);
  Form1.setaboutbox(&AboutBox);
  Form1.show();

  int status = 0;
  if (options->quitafter >= 0) {
    QTimer::singleShot(static_cast<int>(options->quitafter * 1000), &Form1, [&] {
      if (!options->screenshot.empty()) {
        if (options->interpolate) Form1.runinterpolation(false);
        Form1.Timer2Timer();
        if (!Form1.grab().save(QString::fromStdString(options->screenshot), "PNG")) {
          std::fprintf(stderr, "zenitrax: cannot write the screenshot \"%s\"\n", options->screenshot.c_str());
          status = 1;
        }
      }
      Form1.close();
    });
  }
  const int loop = application.exec();
  demo.stop();
  return status != 0 ? status : loop;
}
