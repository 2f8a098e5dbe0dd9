#include "app/stationopener.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "core/orbits/navigation.h"
#include "core/orbits/orbitsatellites.h"
#include "core/station/stationfiles.h"

namespace zenitrax::app {
namespace {

void deletenavigation(Navigation *navigation) { delete navigation; }

constexpr int kProgressSteps = 1000;

} // namespace

StationOpener::StationOpener(QWidget *window, Finished finished)
    : QObject(window), window_(window), finished_(std::move(finished)), navigation_(nullptr, deletenavigation) {
  StationTimer1 = new QTimer(this);
  StationTimer1->setObjectName("StationTimer1");
  StationTimer1->setInterval(100);
  connect(StationTimer1, &QTimer::timeout, this, &StationOpener::poll);
}

StationOpener::~StationOpener() {
  progress_.cancel = true;
  if (worker_.joinable()) worker_.join();
}

bool StationOpener::open(const std::vector<std::string> &files) {
  if (busy()) return false;
  observations_.clear();
  std::vector<std::string> navigation;
  for (const std::string &file : files) {
    switch (stationfilekind(file)) {
    case StationFileKind::observations: observations_.push_back(file); break;
    case StationFileKind::navigation: navigation.push_back(file); break;
    case StationFileKind::other:
      QMessageBox::warning(window_, "Station files",
                           QString::fromStdString("\"" + file + "\" is no RINEX observation or navigation file."));
      return false;
    }
  }
  if (observations_.empty()) {
    QMessageBox::warning(window_, "Station files", "Choose at least one observation file (with its navigation).");
    return false;
  }
  if (navigation.empty()) navigation = navigationbeside(observations_);
  if (navigation.empty()) {
    QMessageBox::warning(window_, "Station files",
                         "No navigation file of the observations' day was chosen or lies beside them: choose the "
                         "broadcast orbits too.");
    return false;
  }
  navigation_.reset(new Navigation());
  if (const Result loaded = loadnavigation(navigation, *navigation_); !loaded.ok) {
    QMessageBox::warning(window_, "Station files", QString::fromStdString(loaded.message));
    return false;
  }
  if (orbitsatellites(*navigation_).empty()) {
    QMessageBox::warning(window_, "Station files", "The navigation files hold no usable orbit.");
    return false;
  }

  reading_ = StationReading{};
  reading_.navigation = navigation;
  reading_.survey = std::make_unique<Survey>(SignalIntake::direct);
  StationSettings settings;
  settings.navigation = navigation_.get();
  reading_.survey->setstation(settings);
  progress_.done = 0;
  progress_.cancel = false;
  done_ = false;

  StationProgress1 = new QProgressDialog("Reading station files...", "Cancel", 0, kProgressSteps, window_);
  StationProgress1->setObjectName("StationProgress1");
  StationProgress1->setWindowModality(Qt::WindowModal);
  StationProgress1->setMinimumDuration(0);
  StationProgress1->setAutoClose(false);
  StationProgress1->setAutoReset(false);
  connect(StationProgress1, &QProgressDialog::canceled, this, [this] { progress_.cancel = true; });
  StationProgress1->show();

  worker_ = std::thread([this] {
    result_ = readstationinputs(*reading_.survey, observations_, progress_);
    reading_.survey->finish();
    done_ = true;
  });
  StationTimer1->start();
  return true;
}

void StationOpener::poll() {
  if (StationProgress1 != nullptr && progress_.total > 0) {
    const double share = static_cast<double>(progress_.done.load()) / static_cast<double>(progress_.total);
    StationProgress1->setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * kProgressSteps));
  }
  if (done_) finish();
}

void StationOpener::finish() {
  StationTimer1->stop();
  worker_.join();
  const bool cancelled = progress_.cancel.load();
  if (StationProgress1 != nullptr) {
    // Closing the dialog would tell it as a cancel.
    StationProgress1->disconnect(this);
    StationProgress1->close();
    StationProgress1->deleteLater();
    StationProgress1 = nullptr;
  }
  if (!result_.ok) reading_.message = result_.message;
  // A cancelled reading leaves the window's survey as it was.
  if (cancelled) return;
  if (reading_.survey->station().counts.epochs == 0) {
    QMessageBox::warning(window_, "Station files",
                         QString::fromStdString(reading_.message.empty()
                                                    ? "No observation epoch could be placed in the sky: the header "
                                                      "gives no position, or no orbit fits the observations' day."
                                                    : reading_.message));
    return;
  }
  if (!reading_.message.empty())
    QMessageBox::warning(window_, "Station files",
                         QString::fromStdString(reading_.message + "; the survey keeps what was read before it."));
  finished_(reading_);
}

} // namespace zenitrax::app
