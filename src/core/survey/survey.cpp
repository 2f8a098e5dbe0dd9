#include "core/survey/survey.h"

#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"

namespace zenitrax {
namespace {

SignalSink *sinkof(SurveySink *direct, ThreadedSurveySink *threaded) {
  if (direct != nullptr) return direct;
  return threaded;
}

} // namespace

Survey::Survey(SignalIntake intake, LogSink *log)
    : sky_(std::make_unique<SkyState>()), signals_(std::make_unique<SignalSurvey>()),
      direct_(intake == SignalIntake::direct ? std::make_unique<SurveySink>(*signals_) : nullptr),
      threaded_(intake == SignalIntake::threaded ? std::make_unique<ThreadedSurveySink>(*signals_) : nullptr),
      stream_(log, sinkof(direct_.get(), threaded_.get())) {}

Survey::~Survey() = default;

void Survey::finish() {
  endofstream();
  drain();
}

void Survey::drain() {
  if (threaded_) threaded_->drain();
}

void Survey::stationheader(const StationHeader &header) { takestationheader(station_, *sky_, header); }

void Survey::stationepoch(const StationHeader &header, const ObservationEpoch &epoch) {
  // Station epochs go to the signals on this thread: whatever NMEA went
  // before them must be in first.
  drain();
  takestationepoch(station_, *sky_, *signals_, header, epoch);
}

void Survey::stationproblem(std::string_view message) {
  if (station_.problem.empty()) station_.problem = message;
}

void Survey::restorestation(const StationIntake &stored) {
  station_.header = stored.header;
  station_.station = stored.station;
  station_.counts = stored.counts;
  station_.days = stored.days;
  station_.settings.mask = stored.settings.mask;
}

void Survey::settle() {
  drain();
  closeepoch(*signals_);
  settlestation(station_);
}

} // namespace zenitrax
