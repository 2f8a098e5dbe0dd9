#include "core/signals/signalsinks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/signals/gnsssignals.h"
#include "core/signals/signalreading.h"
#include "core/signals/timesentences.h"

namespace zenitrax {
namespace {

// Batch records: a tag byte, then
//   'G': talker (2), message (1), signal ID (1), block count (1), then the
//        blocks as SignalBlock; only readings takegsv takes are sent.
//   'T': sentence length up to and with its "*" (2), then the text.
constexpr std::uint8_t kGsv = 'G';
constexpr std::uint8_t kTime = 'T';
constexpr std::size_t kGsvHeader = 6;
constexpr std::size_t kLongestTimeSentence = 4096;
constexpr std::size_t kPrefetchAhead = 512;
// Room in a batch for the largest record after kBatchBytes.
constexpr std::size_t kLargestRecord = 3 + kLongestTimeSentence;
// A GSV record is written and read back as a whole reading's blocks,
// whatever its count.
static_assert(kLargestRecord >= kGsvHeader + sizeof(GsvBlocks::blocks));

// A sentence's bytes into a batch: copies of fixed sizes, which the
// compiler makes plain moves, rather than one of a size known only here.
void copybytes(std::uint8_t *to, const char *from, std::size_t size) {
  if (size < 16) {
    std::memcpy(to, from, size);
    return;
  }
  for (std::size_t at = 0; at + 16 <= size; at += 16) std::memcpy(to + at, from + at, 16);
  std::memcpy(to + size - 16, from + size - 16, 16); // the tail, overlapping
}

} // namespace

void SurveySink::gsv(const GsvReading &reading) {
  if (gsvblocks(reading, packed_)) takeblocks(survey_, hints_, packed_);
}

void SurveySink::timesentence(std::string_view sentence, std::size_t star) {
  if (const auto read = readtimesentence(sentence, star, times_)) taketimesentence(survey_, *read);
}

ThreadedSurveySink::ThreadedSurveySink(SignalSurvey &survey)
    : survey_(survey), filling_(kBatchBytes + kLargestRecord), handed_(kBatchBytes + kLargestRecord) {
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
  std::uint8_t signal = kUnspecifiedSignal;
  if (!reading.whole || !readsignalid(reading.signal, signal)) return; // takegsv would leave it out
  // As many blocks as a reading holds, whatever its count: one copy of a
  // known size (the buffer has room after the record).
  static_assert(sizeof reading.blocks == sizeof(SignalBlock) * GsvReading::kMaxBlocks);
  std::uint8_t *const out = filling_.data() + filled_;
  out[0] = kGsv;
  out[1] = static_cast<std::uint8_t>(reading.talker[0]);
  out[2] = static_cast<std::uint8_t>(reading.talker[1]);
  out[3] = static_cast<std::uint8_t>(reading.message);
  out[4] = signal;
  const int count = std::min(reading.count, GsvReading::kMaxBlocks);
  out[5] = static_cast<std::uint8_t>(count);
  std::memcpy(out + kGsvHeader, reading.blocks.data(), sizeof reading.blocks);
  filled_ += kGsvHeader + sizeof(SignalBlock) * static_cast<std::size_t>(count);
  if (filled_ >= kBatchBytes) handover();
}

void ThreadedSurveySink::timesentence(std::string_view sentence, std::size_t star) {
  // Only what lies before the "*" is read; a sentence too long for any
  // receiver reads as nothing either way.
  if (star == std::string_view::npos || star >= kLongestTimeSentence) return;
  std::uint8_t *const out = filling_.data() + filled_;
  out[0] = kTime;
  const auto length = static_cast<std::uint16_t>(star + 1);
  std::memcpy(out + 1, &length, sizeof length);
  copybytes(out + 3, sentence.data(), length);
  filled_ += 3 + length;
  if (filled_ >= kBatchBytes) handover();
}

void ThreadedSurveySink::handover() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_; });
  handed_.swap(filling_);
  handedsize_ = filled_;
  pending_ = true;
  lock.unlock();
  changed_.notify_all();
  filled_ = 0;
}

void ThreadedSurveySink::drain() {
  if (filled_ > 0) handover();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_ && !working_; });
}

void ThreadedSurveySink::run() {
  std::vector<std::uint8_t> batch(kBatchBytes + kLargestRecord);
  for (;;) {
    std::size_t size = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return pending_ || stopping_; });
      if (!pending_) return;
      batch.swap(handed_);
      size = handedsize_;
      pending_ = false;
      working_ = true;
    }
    changed_.notify_all();
    apply(batch.data(), size);
    {
      const std::lock_guard lock(mutex_);
      working_ = false;
    }
    changed_.notify_all();
  }
}

void ThreadedSurveySink::apply(const std::uint8_t *at, std::size_t size) {
  const std::uint8_t *const end = at + size;
  while (at < end) {
    // The batch was written on the other core: its next lines are asked for
    // while this record is taken.
    __builtin_prefetch(at + kPrefetchAhead);
    const std::uint8_t tag = *at;
    if (tag == kGsv) {
      packed_.talker = {static_cast<char>(at[1]), static_cast<char>(at[2])};
      packed_.message = at[3];
      packed_.signal = at[4];
      packed_.count = at[5];
      // Copied out, as many as a reading may hold: a batch's bytes keep no
      // alignment, and one copy of a known size is cheaper than one of the
      // record's own (the buffer has room after the record).
      std::memcpy(packed_.blocks.data(), at + kGsvHeader, sizeof packed_.blocks);
      at += kGsvHeader + sizeof(SignalBlock) * static_cast<std::size_t>(packed_.count);
      takeblocks(survey_, hints_, packed_);
    } else {
      assert(tag == kTime);
      std::uint16_t length = 0;
      std::memcpy(&length, at + 1, sizeof length);
      const std::string_view sentence(reinterpret_cast<const char *>(at + 3), length);
      at += 3 + length;
      if (const auto read = readtimesentence(sentence, length - 1U, times_)) taketimesentence(survey_, *read);
    }
  }
}

} // namespace zenitrax
