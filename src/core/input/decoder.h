#pragma once
// The second stage of the input door: a decoder turns the bytes of any
// source into what the survey takes. Decoders are chosen by what the bytes
// are, never by where they came from (see decodertable.h).

#include <string_view>

#include "core/input/surveyinput.h"

namespace zenitrax {

class Decoder {
public:
  virtual ~Decoder() = default;
  // The next bytes of the stream, in order, cut wherever the source cut them.
  virtual void take(std::string_view bytes, SurveyInput &survey) = 0;
  // The stream ended: whatever is held is handed on.
  virtual void finish(SurveyInput &survey) = 0;
};

} // namespace zenitrax
