#pragma once
// The two ways sentences reach the signal-aware survey: at once, on the
// thread that reads them, or on a thread of their own, so that a long replay
// reads the grids and the signal layers side by side on two cores.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/nmea/signalsink.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsurvey.h"
#include "core/signals/timesentences.h"

namespace zenitrax {

class SurveySink final : public SignalSink {
public:
  explicit SurveySink(SignalSurvey &survey) : survey_(survey) {}
  void gsv(const GsvReading &reading) override;
  void timesentence(std::string_view sentence, std::size_t star) override;

private:
  SignalSurvey &survey_;
  IntakeHints hints_;
  GsvBlocks packed_; // each reading's blocks, in turn
  TimeSentenceMemory times_;
};

// Sentences are copied into batches and taken into the survey, in the order
// they came, by a thread of its own. The survey must not be touched by anyone
// else until drain() has returned; then it is complete up to the last
// sentence handed over.
class ThreadedSurveySink final : public SignalSink {
public:
  explicit ThreadedSurveySink(SignalSurvey &survey);
  ~ThreadedSurveySink() override; // drains, then ends the thread
  ThreadedSurveySink(const ThreadedSurveySink &) = delete;
  ThreadedSurveySink &operator=(const ThreadedSurveySink &) = delete;

  void gsv(const GsvReading &reading) override;
  void timesentence(std::string_view sentence, std::size_t star) override;
  void drain();

private:
  static constexpr std::size_t kBatchBytes = 256 * 1024;
  void handover(); // waits for the thread to take the batch being filled
  void run();
  void apply(const std::uint8_t *batch, std::size_t size);

  SignalSurvey &survey_;
  IntakeHints hints_;                 // the thread's own
  GsvBlocks packed_;                  // the thread's own
  TimeSentenceMemory times_;          // the thread's own
  std::vector<std::uint8_t> filling_; // written by the reading thread only; room for one more record
  std::size_t filled_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint8_t> handed_; // the next batch for the thread (guarded)
  std::size_t handedsize_ = 0;       // guarded
  bool pending_ = false;             // handed_ holds a batch not yet taken (guarded)
  bool working_ = false;             // the thread is applying a batch (guarded)
  bool stopping_ = false;            // guarded
  std::thread thread_;
};

} // namespace zenitrax
