/*
 * Takes station file names apart by fixed character positions, and from the parts tells which
 * navigation files go with an observation file and what a decompressed file is called. Compression
 * suffixes are cut first, so a name reads the same packed or plain. The long layout is tried
 * before the short one, and a name that fits neither gives nothing. Matching and ranking parse
 * both names afresh and compare the parts, without touching the disk.
 */
#include "core/station/stationfilenames.h"

#include <cctype>

namespace zenitrax {
namespace {

bool digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

// Checks nothing itself: callers pass slices that digits() has accepted, at most four characters
// long, so the value cannot overflow.
int number(std::string_view text) {
  int value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

// The size test keeps a name that is nothing but the suffix from becoming empty.
std::string_view withoutsuffix(std::string_view name, std::string_view suffix) {
  if (name.size() > suffix.size() && name.ends_with(suffix)) name.remove_suffix(suffix.size());
  return name;
}

std::string_view withoutcompression(std::string_view name) {
  for (const std::string_view suffix : {".gz", ".Z", ".GZ"}) name = withoutsuffix(name, suffix);
  return name;
}

bool lower(char c) { return std::tolower(static_cast<unsigned char>(c)) == c; }

} // namespace

std::optional<StationFileName> readstationfilename(std::string_view name) {
  name = withoutcompression(name);
  // Long: SSSSMRCCC_K_YYYYDDDHHMM_..._XX.ext
  if (name.size() >= 23 && name[9] == '_' && name[11] == '_' && digits(name.substr(12, 11))) {
    StationFileName read;
    read.station = std::string(name.substr(0, 9));
    read.year = number(name.substr(12, 4));
    read.dayofyear = number(name.substr(16, 3));
    // Without a dot rfind gives npos, and the stem is then the whole name.
    const std::size_t dot = name.rfind('.');
    const std::string_view stem = name.substr(0, dot);
    // The two letters after the last underscore give the kind: "_GN" ends in N after a listed
    // letter and is navigation, "_MO" is not. A stem without that underscore keeps navigation
    // false.
    if (stem.size() >= 3 && stem[stem.size() - 3] == '_') {
      const std::string_view kind = stem.substr(stem.size() - 2);
      read.navigation = kind[1] == 'N' && std::string_view("MGREJCIS").find(kind[0]) != std::string_view::npos;
    }
    if (read.dayofyear < 1 || read.dayofyear > 366) return std::nullopt;
    return read;
  }
  // Short: ssssDDDf.YYt
  if (name.size() == 12 && name[8] == '.' && digits(name.substr(4, 3)) && digits(name.substr(9, 2))) {
    StationFileName read;
    read.station = std::string(name.substr(0, 4));
    const int yy = number(name.substr(9, 2));
    // Two-digit years turn over at 80: 79 gives 2079, 80 gives 1980.
    read.year = yy < 80 ? 2000 + yy : 1900 + yy;
    read.dayofyear = number(name.substr(4, 3));
    const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(name[11])));
    read.navigation = type == 'n' || type == 'g' || type == 'l' || type == 'p' || type == 'h';
    if (read.dayofyear < 1 || read.dayofyear > 366) return std::nullopt;
    return read;
  }
  return std::nullopt;
}

bool navigationfor(std::string_view observation, std::string_view candidate) {
  const auto obs = readstationfilename(observation);
  const auto nav = readstationfilename(candidate);
  // Both optionals are tested before they are dereferenced. Long and short names can pair:
  // "ACOR00ESP_R_20213550000_01D_30S_MO.crx" and "pdel3550.21n" both give 2021, day 355.
  return obs && nav && !obs->navigation && nav->navigation && obs->year == nav->year &&
         obs->dayofyear == nav->dayofyear;
}

int navigationrank(std::string_view observation, std::string_view candidate) {
  const auto obs = readstationfilename(observation);
  const auto nav = readstationfilename(candidate);
  // A name that cannot be read ranks with the other stations' files.
  if (!obs || !nav) return 1;
  // A short name's four characters are the start of a long name's nine.
  const std::size_t common = std::min(obs->station.size(), nav->station.size());
  for (std::size_t i = 0; i < common; ++i)
    if (std::tolower(static_cast<unsigned char>(obs->station[i])) !=
        std::tolower(static_cast<unsigned char>(nav->station[i])))
      return 1;
  return 0;
}

std::optional<std::string> plainname(std::string_view name) {
  const std::string_view bare = withoutcompression(name);
  if (bare.ends_with(".crx") || bare.ends_with(".CRX")) return std::string(bare.substr(0, bare.size() - 4)) + ".rnx";
  if (bare.ends_with(".rnx") || bare.ends_with(".RNX")) {
    if (bare.size() == name.size()) return std::nullopt; // already plain
    return std::string(bare);
  }
  // Looser than readstationfilename: only the last four characters are looked at, so the station
  // part may have any length.
  if (bare.size() >= 4 && bare[bare.size() - 4] == '.' && digits(bare.substr(bare.size() - 3, 2))) {
    const char type = bare.back();
    std::string plain(bare);
    if (type == 'd' || type == 'D') {
      // The letter keeps its case: "pdel0010.21d.gz" gives "pdel0010.21o", "PDEL0010.21D" gives
      // "PDEL0010.21O".
      plain.back() = lower(type) ? 'o' : 'O';
      return plain;
    }
    if (bare.size() != name.size()) return plain; // a gzipped plain short name
  }
  return std::nullopt;
}

} // namespace zenitrax
