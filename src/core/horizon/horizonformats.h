#pragma once
// Every file the horizon can be written as, in one table, so that the
// command line and a save dialog offer the same formats under the same names.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/horizon/horizonestimate.h"
#include "core/io/result.h"

namespace zenitrax {

enum class HorizonFormat { csv, hrz, apcc, rtklib, stellarium, hpts, geojson };

struct HorizonFormatInfo {
  HorizonFormat format;
  std::string_view name;      // as --format takes it: "apcc"
  std::string_view extension; // ".csv"; "/" for a folder
  std::string_view filter;    // for a save dialog: "Horizon table (*.csv)"
  std::string_view purpose;   // who reads it, in a few words
  // A path ending in the extension (any case) asks for this format. False
  // where another format shares the extension or it says too little (".txt").
  bool byextension;
};

// In the order a user is offered them.
std::span<const HorizonFormatInfo> horizonformats();
const HorizonFormatInfo &horizonformatinfo(HorizonFormat format);
std::optional<HorizonFormat> horizonformatnamed(std::string_view name);
// By the path alone: an extension only one format claims, or a folder path
// ending in "/" for the Stellarium landscape.
std::optional<HorizonFormat> horizonformatfor(std::string_view path);
// "csv, hrz, apcc, ..." for messages.
std::string horizonformatnames();
// ".csv, .hrz, .hpts or .geojson" for messages.
std::string horizonextensions();

// What the files know of the site besides its horizon.
// The programs that write horizon files, as the files name them.
inline constexpr std::string_view kCommandLineProgram = "zenitrax-cli";
inline constexpr std::string_view kWindowProgram = "zenitrax";

struct HorizonSite {
  std::optional<double> latitude;                // [deg], north positive
  std::optional<double> longitude;               // [deg], east positive
  std::string_view writer = kCommandLineProgram; // named in the files' comments
  bool positionknown() const { return latitude && longitude; }
};

// Whether the format can be written for this site, and why not.
Result checkhorizonsite(HorizonFormat format, const HorizonSite &site);

// The files a write of format to path replaces: the path itself, or the two
// files of a landscape folder.
std::vector<std::string> horizonoutputs(HorizonFormat format, const std::string &path);

// Writes the horizon as format; a landscape folder is created when missing.
Result writehorizon(const SiteHorizon &horizon, const std::string &path, HorizonFormat format, const HorizonSite &site);
// The same, in the format the path asks for.
Result writehorizon(const SiteHorizon &horizon, const std::string &path, const HorizonSite &site);

} // namespace zenitrax
