#include "core/signals/signalsinks.h"

#include <cassert>
#include <cstring>
#include <string_view>

#include "core/signals/signalreading.h"
#include "core/signals/timesentences.h"

namespace zenitrax {
namespace {

// Batch records: a tag byte, then
//   'G': talker (2), message (1), signal text length (1) and text, block
//        count (1), then the blocks as SatEntry; only whole readings are sent.
//   'T': sentence length up to and with its "*" (2), then the text.
constexpr std::uint8_t kGsv = 'G';
constexpr std::uint8_t kTime = 'T';
// A signal ID field longer than this is no signal ID; a stand-in that does
// not read as one keeps the outcome.
constexpr std::size_t kLongestSignalText = 8;
constexpr std::size_t kLongestTimeSentence = 4096;

template <typename T>
void put(std::vector<std::uint8_t> &out, const T &value) {
  const auto *bytes = reinterpret_cast<const std::uint8_t *>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

template <typename T>
T get(const std::uint8_t *&at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

} // namespace

void SurveySink::gsv(const GsvReading &reading) { takegsv(survey_, reading); }

void SurveySink::timesentence(std::string_view sentence, std::size_t star) {
  if (const auto read = readtimesentence(sentence, star)) taketimesentence(survey_, *read);
}

ThreadedSurveySink::ThreadedSurveySink(SignalSurvey &survey) : survey_(survey) {
  filling_.reserve(kBatchBytes + 4096);
  handed_.reserve(kBatchBytes + 4096);
  thread_ = std::thread([this] { run(); });
}

ThreadedSurveySink::~ThreadedSurveySink() {
  drain();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ThreadedSurveySink::gsv(const GsvReading &reading) {
  if (!reading.whole) return; // takegsv would leave it out
  filling_.push_back(kGsv);
  filling_.push_back(static_cast<std::uint8_t>(reading.talker[0]));
  filling_.push_back(static_cast<std::uint8_t>(reading.talker[1]));
  filling_.push_back(static_cast<std::uint8_t>(reading.message));
  const std::string_view signal = reading.signal.size() <= kLongestSignalText ? reading.signal : "??";
  filling_.push_back(static_cast<std::uint8_t>(signal.size()));
  filling_.insert(filling_.end(), signal.begin(), signal.end());
  assert(reading.count >= 0 && reading.count <= GsvReading::kMaxBlocks);
  filling_.push_back(static_cast<std::uint8_t>(reading.count));
  const auto *blocks = reinterpret_cast<const std::uint8_t *>(reading.blocks.data());
  filling_.insert(filling_.end(), blocks, blocks + sizeof(SatEntry) * static_cast<std::size_t>(reading.count));
  if (filling_.size() >= kBatchBytes) handover();
}

void ThreadedSurveySink::timesentence(std::string_view sentence, std::size_t star) {
  // Only what lies before the "*" is read; a sentence too long for any
  // receiver reads as nothing either way.
  if (star == std::string_view::npos || star >= kLongestTimeSentence) return;
  filling_.push_back(kTime);
  put(filling_, static_cast<std::uint16_t>(star + 1));
  filling_.insert(filling_.end(), sentence.begin(), sentence.begin() + static_cast<std::ptrdiff_t>(star + 1));
  if (filling_.size() >= kBatchBytes) handover();
}

void ThreadedSurveySink::handover() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_; });
  handed_.swap(filling_);
  pending_ = true;
  lock.unlock();
  changed_.notify_all();
  filling_.clear();
}

void ThreadedSurveySink::drain() {
  if (!filling_.empty()) handover();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_ && !working_; });
}

void ThreadedSurveySink::run() {
  std::vector<std::uint8_t> batch;
  batch.reserve(kBatchBytes + 4096);
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return pending_ || stopping_; });
      if (!pending_) return;
      batch.swap(handed_);
      pending_ = false;
      working_ = true;
    }
    changed_.notify_all();
    apply(batch);
    batch.clear();
    {
      const std::lock_guard lock(mutex_);
      working_ = false;
    }
    changed_.notify_all();
  }
}

void ThreadedSurveySink::apply(const std::vector<std::uint8_t> &batch) {
  GsvReading reading;
  const std::uint8_t *at = batch.data();
  const std::uint8_t *const end = at + batch.size();
  while (at < end) {
    const std::uint8_t tag = *at++;
    if (tag == kGsv) {
      reading.talker = {static_cast<char>(at[0]), static_cast<char>(at[1])};
      reading.message = at[2];
      const std::size_t signallength = at[3];
      reading.signal = std::string_view(reinterpret_cast<const char *>(at + 4), signallength);
      at += 4 + signallength;
      reading.count = *at++;
      std::memcpy(reading.blocks.data(), at, sizeof(SatEntry) * static_cast<std::size_t>(reading.count));
      at += sizeof(SatEntry) * static_cast<std::size_t>(reading.count);
      reading.whole = true;
      takegsv(survey_, reading);
    } else {
      assert(tag == kTime);
      const auto length = get<std::uint16_t>(at);
      const std::string_view sentence(reinterpret_cast<const char *>(at), length);
      at += length;
      if (const auto read = readtimesentence(sentence, length - 1U)) taketimesentence(survey_, *read);
    }
  }
}

} // namespace zenitrax
