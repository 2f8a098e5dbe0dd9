#pragma once
// What a decoder hands on: the survey's side of the input door. A decoder
// turns the bytes of any source into these calls; the survey object takes
// them. A later input format that is not NMEA text adds its own call here
// (an epoch of observations, a position), never a new path around it.

#include <string_view>

namespace zenitrax {

class SurveyInput {
public:
  virtual ~SurveyInput() = default;
  // NMEA 0183 text exactly as it arrived, cut wherever the source cut it:
  // one poll tick (or one chunk of a file) per call. The cuts matter to the
  // sentence framing, so a decoder passes them on unchanged.
  virtual void nmeatext(std::string_view text) = 0;
  // The end of the input: an unfinished last sentence is taken as it stands.
  virtual void endofinput() = 0;
};

} // namespace zenitrax
