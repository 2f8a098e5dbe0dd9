/*
 * Finds one day of a survey by its date. parsedate turns text into the day number the slices
 * carry, surveyofday builds a survey around the slice of that number, and daylist names the dated
 * days. The survey passed in is only read.
 */
#include "core/signals/dayslice.h"

#include <algorithm>
#include <charconv>

#include "core/signals/surveyclock.h"

namespace zenitrax {
namespace {

bool digits(std::string_view text, int &value) {
  // from_chars alone would take "1x" as 1 and accept "-1", so every character must be a digit
  // first.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc{};
}

} // namespace

std::optional<std::int32_t> parsedate(std::string_view text) {
  int year = 0, month = 0, day = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text.substr(0, 4), year) ||
      !digits(text.substr(5, 2), month) || !digits(text.substr(8, 2), day))
    return std::nullopt;
  return daynumber(year, month, day);
}

std::string daylist(const SignalSurvey &survey) {
  std::string list;
  for (const DaySlice &slice : survey.days) {
    if (slice.day == kUndatedDay) continue;
    if (!list.empty()) list += ", ";
    list += datetext(slice.day);
  }
  return list;
}

std::optional<SignalSurvey> surveyofday(const SignalSurvey &survey, std::int32_t day) {
  const auto found =
      std::find_if(survey.days.begin(), survey.days.end(), [day](const DaySlice &slice) { return slice.day == day; });
  // Undated reports have a slice of their own under kUndatedDay, so a match is not enough.
  if (day == kUndatedDay || found == survey.days.end()) return std::nullopt;
  SignalSurvey slice;
  slice.combined = found->combined;
  slice.layers = {found->combined};
  slice.days = {*found};
  slice.clock = survey.clock;
  slice.position = survey.position;
  slice.gsvsentences = survey.gsvsentences;
  slice.epochs = found->epochs;
  // A slice stores no lowest elevation, so rows are searched upwards from 0. The break leaves only
  // the azimuth loop; the outer condition then ends the search.
  for (int e = 0; e < kElevationRows && slice.lowestelevation == kNoElevation; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (found->combined.inview[static_cast<std::size_t>(cellindex(e, a))] > 0) {
        slice.lowestelevation = e;
        break;
      }
  for (int e = 0; e < kElevationRows && slice.lowesttrackedelevation == kNoElevation; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a)
      if (found->combined.tracked[static_cast<std::size_t>(cellindex(e, a))] > 0) {
        slice.lowesttrackedelevation = e;
        break;
      }
  return slice;
}

} // namespace zenitrax
