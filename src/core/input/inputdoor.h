#pragma once
// The input door: every source's bytes come in here, whatever the source (a
// receiver's line, a network stream, a file, standard input), and go on to
// the survey through the decoder their first bytes call for. The door is
// itself a decoder, so whoever feeds the survey holds one object for every
// format.
//
// The choice is made on the first bytes that arrive, at once: nothing is held
// back, nothing is lost, and every byte, the first included, reaches the
// chosen decoder in order and cut as the source cut it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/input/decoder.h"
#include "core/input/decodertable.h"
#include "core/nmea/polldriver.h"

namespace zenitrax {

class InputDoor final : public Decoder {
public:
  explicit InputDoor(std::span<const DecoderRow> table = decodertable()) : table_(table) {}

  // The next bytes of the stream. The first that are not empty choose the
  // decoder.
  void take(std::string_view bytes, SurveyInput &survey) override;
  // The stream ended: the decoder hands on what it holds. Bytes after it
  // begin a new stream, which chooses again.
  void finish(SurveyInput &survey) override;

  // The chosen format's name; "" before the first bytes.
  std::string_view format() const { return chosen_ != nullptr ? chosen_->name : std::string_view(); }

private:
  std::span<const DecoderRow> table_;
  const DecoderRow *chosen_ = nullptr;
  std::unique_ptr<Decoder> decoder_;
};

// One poll tick: what the source has waiting goes through the door. chunk is
// the tick's buffer, kept by the caller from one tick to the next. Returns
// the count read.
std::uint32_t pollinto(CharacterSource &source, std::string &chunk, Decoder &door, SurveyInput &survey);

} // namespace zenitrax
