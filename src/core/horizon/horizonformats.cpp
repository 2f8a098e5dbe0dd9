#include "core/horizon/horizonformats.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/horizon/horizonfiles.h"
#include "core/horizon/horizongeojson.h"
#include "core/horizon/horizonlandscape.h"
#include "core/horizon/horizonlists.h"
#include "core/io/atomicwrite.h"

namespace zenitrax {
namespace {

// ".hrz" is ours, as before: the imaging programs' list. The mount-control
// dialect uses the same extension, and an RTKLIB mask is any ".txt", so
// those two are written only when asked for by name.
constexpr std::array kFormats{
    HorizonFormatInfo{HorizonFormat::csv, "csv", ".csv", "Horizon table (*.csv)",
                      "every azimuth with its status and evidence, for spreadsheets and scripts", true},
    HorizonFormatInfo{HorizonFormat::hrz, "hrz", ".hrz", "Imaging horizon (*.hrz)",
                      "custom horizons of imaging and planning suites", true},
    HorizonFormatInfo{HorizonFormat::apcc, "apcc", ".hrz", "Mount horizon limits (*.hrz)",
                      "horizon tracking limits of mount control software", false},
    HorizonFormatInfo{HorizonFormat::rtklib, "rtklib", ".txt", "RTKLIB elevation mask (*.txt)",
                      "an elevation mask for RTKLIB's plotting and processing tools", false},
    HorizonFormatInfo{HorizonFormat::stellarium, "stellarium", "/", "Stellarium landscape folder",
                      "a landscape for the Stellarium planetarium", true},
    HorizonFormatInfo{HorizonFormat::hpts, "hpts", ".hpts", "Horizon points (*.hpts)",
                      "horizon point lists of mount and imaging software", true},
    HorizonFormatInfo{HorizonFormat::geojson, "geojson", ".geojson", "GeoJSON (*.geojson)",
                      "the horizon and the site on a map in GIS tools", true},
};

bool endswithnocase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char wanted, char c) { return std::tolower(static_cast<unsigned char>(c)) == wanted; });
}

std::string folderpath(const std::string &path) { return path.ends_with('/') ? path : path + "/"; }

std::vector<std::uint8_t> bytesof(const std::string &text) { return {text.begin(), text.end()}; }

} // namespace

std::span<const HorizonFormatInfo> horizonformats() { return kFormats; }

const HorizonFormatInfo &horizonformatinfo(HorizonFormat format) {
  const auto row = std::find_if(kFormats.begin(), kFormats.end(),
                                [format](const HorizonFormatInfo &info) { return info.format == format; });
  assert(row != kFormats.end() && "every format has its row");
  return *row;
}

std::optional<HorizonFormat> horizonformatnamed(std::string_view name) {
  for (const HorizonFormatInfo &info : kFormats)
    if (info.name == name) return info.format;
  return std::nullopt;
}

std::optional<HorizonFormat> horizonformatfor(std::string_view path) {
  for (const HorizonFormatInfo &info : kFormats) {
    if (!info.byextension) continue;
    if (info.extension == "/" ? path.ends_with('/') : endswithnocase(path, info.extension)) return info.format;
  }
  return std::nullopt;
}

std::string horizonformatnames() {
  std::string names;
  for (const HorizonFormatInfo &info : kFormats) names += (names.empty() ? "" : ", ") + std::string(info.name);
  return names;
}

std::string horizonextensions() {
  std::vector<std::string_view> extensions;
  for (const HorizonFormatInfo &info : kFormats)
    if (info.byextension && info.extension != "/") extensions.push_back(info.extension);
  std::string text;
  for (std::size_t i = 0; i < extensions.size(); ++i)
    text += (i == 0 ? "" : i + 1 == extensions.size() ? " or " : ", ") + std::string(extensions[i]);
  return text;
}

Result checkhorizonsite(HorizonFormat format, const HorizonSite &site) {
  if (format == HorizonFormat::geojson && !site.positionknown())
    return Result::failure("a GeoJSON horizon needs the site's position, and the survey holds none");
  return {};
}

std::vector<std::string> horizonoutputs(HorizonFormat format, const std::string &path) {
  if (format != HorizonFormat::stellarium) return {path};
  const std::string folder = folderpath(path);
  return {folder + std::string(kLandscapeListName), folder + std::string(kLandscapeIniName)};
}

Result writehorizon(const SiteHorizon &horizon, const std::string &path, HorizonFormat format,
                    const HorizonSite &site) {
  if (const Result usable = checkhorizonsite(format, site); !usable.ok) return usable;
  switch (format) {
  case HorizonFormat::csv: return writefileatomically(path, bytesof(horizoncsv(horizon)));
  case HorizonFormat::hrz: return writefileatomically(path, bytesof(horizonlist(horizon, site.writer)));
  case HorizonFormat::apcc: return writefileatomically(path, bytesof(apcchorizon(horizon)));
  case HorizonFormat::rtklib: return writefileatomically(path, bytesof(rtklibmask(horizon, site.writer)));
  case HorizonFormat::hpts: return writefileatomically(path, bytesof(hptshorizon(horizon)));
  case HorizonFormat::geojson: return writefileatomically(path, bytesof(horizongeojson(horizon, site)));
  case HorizonFormat::stellarium: break;
  }
  const std::string folder = folderpath(path);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Result::failure("cannot create the folder \"" + folder + "\": " + error.message());
  const std::vector<std::string> files = horizonoutputs(format, folder);
  if (Result list = writefileatomically(files[0], bytesof(landscapelist(horizon, site.writer))); !list.ok) return list;
  return writefileatomically(files[1], bytesof(landscapeini(site)));
}

Result writehorizon(const SiteHorizon &horizon, const std::string &path, const HorizonSite &site) {
  const auto format = horizonformatfor(path);
  if (!format)
    return Result::failure("\"" + path + "\" names no horizon format: use " + horizonextensions() +
                           " or a folder ending in /");
  return writehorizon(horizon, path, *format, site);
}

} // namespace zenitrax
