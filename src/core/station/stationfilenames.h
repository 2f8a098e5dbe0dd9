#pragma once
// What the networks' file names say: the station and day of an observation
// file, and which navigation files beside it belong to it. RINEX 3 long
// names ("ACOR00ESP_R_20213550000_01D_30S_MO.crx.gz", navigation "..._MN",
// "_GN", "_RN", "_EN", "_CN", "_JN") and RINEX 2 short names
// ("pdel0010.21o", navigation ".21n", ".21g", ".21l"), compressed or not.

#include <optional>
#include <string>
#include <string_view>

namespace zenitrax {

struct StationFileName {
  std::string station; // as the name writes it: "ACOR00ESP", "pdel"
  int year = 0;        // four digits
  int dayofyear = 0;   // 1..366
  bool navigation = false;
};

// The name without its folder; nothing for a name of neither kind.
std::optional<StationFileName> readstationfilename(std::string_view name);

// Whether candidate (a name without its folder) is a navigation file for the
// observation file observation: the same day (broadcast orbits are the same
// for every station), and the same station ranks first (see below).
bool navigationfor(std::string_view observation, std::string_view candidate);
// 0 for the observation file's own station, 1 for another's.
int navigationrank(std::string_view observation, std::string_view candidate);

// The plain file name decompress writes: "NAME.rnx" for a long name,
// ".YYo" for ".YYd"; the gzip suffix goes. Nothing for an unknown name.
std::optional<std::string> plainname(std::string_view name);

} // namespace zenitrax
