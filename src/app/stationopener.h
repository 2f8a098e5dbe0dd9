#pragma once
// "Site > open station files...": observation and navigation files, several
// at once, read into a survey of their own on a thread of its own, with a
// progress bar and a cancel button. The files are only ever read. What was
// read replaces the window's survey once complete, as a loaded survey file
// does.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/survey/stationintake.h"
#include "core/survey/stationread.h"
#include "core/survey/survey.h"

class QProgressDialog;
class QTimer;
class QWidget;

namespace zenitrax::app {

// What a finished reading hands the window.
struct StationReading {
  std::unique_ptr<Survey> survey;
  std::vector<std::string> navigation; // the navigation files used
  std::string message;                 // why it stopped early; "" when complete
};

class StationOpener : public QObject {
  Q_OBJECT
public:
  using Finished = std::function<void(StationReading &reading)>;
  StationOpener(QWidget *window, Finished finished);
  ~StationOpener() override; // stops and waits for a reading under way

  // Starts reading these files; false (and says why) when they cannot be.
  bool open(const std::vector<std::string> &files);
  bool busy() const { return worker_.joinable(); }

private:
  void poll();
  void finish();

  QWidget *window_;
  Finished finished_;
  std::unique_ptr<Navigation, void (*)(Navigation *)> navigation_;
  StationReading reading_;
  StationReadProgress progress_;
  std::vector<std::string> observations_;
  Result result_;
  std::atomic<bool> done_{false};
  std::thread worker_;
  QProgressDialog *StationProgress1 = nullptr;
  QTimer *StationTimer1 = nullptr;
};

} // namespace zenitrax::app
