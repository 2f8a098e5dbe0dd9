#pragma once
// What a decoder hands on: the survey's side of the input door. A decoder
// turns the bytes of any source into these calls; the survey object takes
// them. A later input format that is not NMEA text adds its own call here
// (an epoch of observations, a position), never a new path around it.

#include <string_view>

#include "core/station/observationepoch.h"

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

  // A station file's header, then its epoch records in order; the header
  // stays valid until the next header.
  virtual void stationheader(const StationHeader &header) = 0;
  virtual void stationepoch(const StationHeader &header, const ObservationEpoch &epoch) = 0;
  // A station file could not be read on from here (what came before it
  // stands): the reason, for the user.
  virtual void stationproblem(std::string_view message) = 0;
};

} // namespace zenitrax
