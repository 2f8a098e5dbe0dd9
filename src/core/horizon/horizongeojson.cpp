#include "core/horizon/horizongeojson.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "core/horizon/horizonfiles.h"
#include "core/horizon/horizonsummary.h"
#include "core/sky/angles.h"

namespace zenitrax {
namespace {

constexpr double kMetresPerDegree = 111320.0; // of latitude, and of longitude at the equator
// Keeps the ring finite next to a pole, where a degree of longitude vanishes.
constexpr double kSmallestCosine = 1e-3;

// Appends the parts in order. (Chains of "literal" + string trip a false
// overlap warning of g++ 12.)
void append(std::string &out, std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) out.append(part);
}

// [longitude, latitude] with 7 decimals (about a centimetre).
void appendposition(std::string &out, double longitude, double latitude) {
  append(out, {"[", decimaltext(longitude, 7), ", ", decimaltext(latitude, 7), "]"});
}

// A JSON string of plain text.
void appendstring(std::string &out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

} // namespace

std::string horizongeojson(const SiteHorizon &horizon, const HorizonSite &site) {
  assert(site.positionknown() && "checkhorizonsite turns a site without a position away");
  const double latitude = *site.latitude;
  const double longitude = *site.longitude;
  const std::array<double, kAzimuthColumns> altitudes = horizonaltitudes(horizon);
  const double cosine = std::max(std::cos(radians(latitude)), kSmallestCosine);

  // RFC 7946 wants the outer ring counterclockwise seen from above, and the
  // azimuth turns clockwise: the ring runs from north through west.
  std::string ring, ringazimuths, ringaltitudes;
  for (int step = 0; step <= kAzimuthColumns; ++step) {
    const int a = (kAzimuthColumns - step) % kAzimuthColumns;
    const double altitude = altitudes[static_cast<std::size_t>(a)];
    const double distance = kGeoJsonRadius * (90.0 - altitude) / 90.0; // [m]
    const double angle = radians(a);
    const double north = distance * std::cos(angle) / kMetresPerDegree;
    const double east = distance * std::sin(angle) / (kMetresPerDegree * cosine);
    const std::string_view separator = step > 0 ? ", " : "";
    ring += separator;
    // Next to a pole the ring would run over it: it stops there instead.
    appendposition(ring, longitude + east, std::clamp(latitude + north, -90.0, 90.0));
    append(ringazimuths, {separator, std::to_string(a)});
    append(ringaltitudes, {separator, decimaltext(altitude, 1)});
  }

  const HorizonSummary summary = summarisehorizon(horizon);
  std::string out = "{\"type\": \"FeatureCollection\", \"features\": [\n";
  append(out, {"{\"type\": \"Feature\", \"geometry\": {\"type\": \"Polygon\", \"coordinates\": [[", ring, "]]},\n"});
  append(out, {" \"properties\": {\"name\": \"horizon\", \"radius_m\": ", decimaltext(kGeoJsonRadius, 1),
               ", \"altitude_unit\": \"deg\",\n"});
  append(out, {"  \"azimuth\": [", ringazimuths, "],\n"});
  append(out, {"  \"altitude\": [", ringaltitudes, "]}},\n"});
  out += "{\"type\": \"Feature\", \"geometry\": {\"type\": \"Point\", \"coordinates\": ";
  appendposition(out, longitude, latitude);
  append(out, {"},\n \"properties\": {\"name\": \"site\", \"latitude\": ", decimaltext(latitude, 7),
               ", \"longitude\": ", decimaltext(longitude, 7), ", \"estimated\": ", std::to_string(summary.estimated),
               ", \"upper_bound\": ", std::to_string(summary.upperbound),
               ", \"unknown\": ", std::to_string(summary.unknown), ", \"verdict\": "});
  appendstring(out, verdicttext(summary));
  out += ", \"source\": \"zenitrax-cli, from GNSS signal strengths\"}}\n]}\n";
  return out;
}

} // namespace zenitrax
