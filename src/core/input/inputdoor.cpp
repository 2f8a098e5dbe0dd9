/*
 * Picks a decoder on the first chunk that is not empty, feeds it the later ones, and drops it at
 * finish so that the next bytes choose again.
 */
#include "core/input/inputdoor.h"

namespace zenitrax {

void InputDoor::take(std::string_view bytes, SurveyInput &survey) {
  if (bytes.empty()) return;
  if (chosen_ == nullptr) {
    chosen_ = &choosedecoder(table_, bytes);
    decoder_ = chosen_->make();
  }
  decoder_->take(bytes, survey);
}

void InputDoor::finish(SurveyInput &survey) {
  // A stream that brought nothing still ends, for the fallback format.
  if (chosen_ == nullptr) decoder_ = table_.back().make();
  decoder_->finish(survey);
  chosen_ = nullptr;
  decoder_.reset();
}

std::uint32_t pollinto(CharacterSource &source, std::string &chunk, Decoder &door, SurveyInput &survey) {
  const std::uint32_t count = source.readcom(chunk);
  // Only the first count characters are passed on, whatever the size of chunk.
  if (count > 0) door.take(std::string_view(chunk.data(), count), survey);
  return count;
}

} // namespace zenitrax
