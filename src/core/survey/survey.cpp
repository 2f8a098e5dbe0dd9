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

void Survey::settle() {
  drain();
  closeepoch(*signals_);
}

} // namespace zenitrax
