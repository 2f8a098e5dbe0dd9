#include "core/display/layerimages.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/display/palette.h"
#include "core/signals/gnsssignals.h"

namespace zenitrax {
namespace {

std::uint8_t paletteindex(double share) {
  if (!(share > 0.0)) return 0;
  return static_cast<std::uint8_t>(std::lround(std::min(share, 1.0) * 255.0));
}

std::string lowercase(std::string_view text) {
  std::string lower(text);
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

} // namespace

BgrImage drawtrackedshare(const SignalLayer &layer) {
  const Palette palette = buildpalette();
  BgrImage image(kAzimuthColumns, kElevationRows, kNoReportColour);
  for (int e = 0; e < kElevationRows; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const auto cell = static_cast<std::size_t>(cellindex(e, a));
      const std::uint32_t inview = layer.inview[cell];
      if (inview == 0) continue;
      const double share = static_cast<double>(std::min(layer.tracked[cell], inview)) / inview;
      image.setpixel(a, 90 - e, palette[paletteindex(share)]);
    }
  return image;
}

BgrImage drawmeancn0(const SignalLayer &layer) {
  const Palette palette = buildpalette();
  BgrImage image(kAzimuthColumns, kElevationRows, kNoReportColour);
  for (int e = 0; e < kElevationRows; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const auto cell = static_cast<std::size_t>(cellindex(e, a));
      if (layer.tracked[cell] == 0) continue;
      const double mean = static_cast<double>(layer.cn0sum[cell]) / layer.tracked[cell];
      image.setpixel(a, 90 - e, palette[paletteindex((mean - kLowestCn0) / (kHighestCn0 - kLowestCn0))]);
    }
  return image;
}

BgrImage drawmultipath(const BandMultipath &band) {
  const Palette palette = buildpalette();
  BgrImage image(kAzimuthColumns, kElevationRows, kNoReportColour);
  if (band.sky.size() != static_cast<std::size_t>(kQualitySkyCells)) return image;
  for (int e = 0; e < kElevationRows; ++e)
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const SquareSums &cell =
          band.sky[static_cast<std::size_t>(qualitycell({static_cast<double>(a), static_cast<double>(e)}))];
      if (cell.count == 0) continue;
      image.setpixel(a, 90 - e, palette[paletteindex(1.0 - rootmeansquare(cell) / kHighestMultipath)]);
    }
  return image;
}

BgrImage drawallmultipath(const QualityFigures &figures) {
  BandMultipath all;
  for (const BandMultipath &band : figures.multipath) {
    if (band.sky.size() != static_cast<std::size_t>(kQualitySkyCells)) continue;
    if (all.sky.empty()) all.sky.resize(band.sky.size());
    for (std::size_t c = 0; c < band.sky.size(); ++c) {
      all.sky[c].sumsquares += band.sky[c].sumsquares;
      all.sky[c].count += band.sky[c].count;
    }
  }
  return drawmultipath(all);
}

BgrImage drawobstruction(const SiteHorizon &horizon) {
  BgrImage image(kAzimuthColumns, kElevationRows, kUnknownColour);
  for (int a = 0; a < kAzimuthColumns; ++a) {
    const HorizonPoint &point = horizon.points[static_cast<std::size_t>(a)];
    if (point.status == HorizonStatus::unknown) continue;
    const bool estimated = point.status == HorizonStatus::estimated;
    const bool belowmask = point.status == HorizonStatus::belowmask;
    const double partialto = (estimated || belowmask) && point.partialto ? *point.partialto : point.elevation;
    for (int e = 0; e < kElevationRows; ++e) {
      // A cell lies below a line when its centre does.
      Bgr colour = kOpenColour;
      if (e < point.elevation) colour = estimated ? kBlockedColour : kUnknownColour;
      else if (e < partialto) colour = kPartialColour;
      image.setpixel(a, 90 - e, colour);
    }
  }
  return image;
}

std::string layerslug(const LayerKey &key) {
  std::string text = systemname(key);
  if (key.system != GnssSystem::all) {
    text.push_back(' ');
    text.append(signalname(key.system, key.signal));
  }
  std::string slug;
  for (const char c : text) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    const bool upper = c >= 'A' && c <= 'Z';
    if (alnum || upper) slug += upper ? static_cast<char>(c - 'A' + 'a') : c;
    else if (!slug.empty() && slug.back() != '-') slug += '-';
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug;
}

std::vector<LayerPicture> drawmultipathpictures(const QualityFigures &figures) {
  std::vector<LayerPicture> pictures;
  for (const SystemRow &row : kSystems) {
    std::vector<const BandMultipath *> bands;
    for (const BandMultipath &band : figures.multipath)
      if (band.system == row.system && band.abovemask.count > 0) bands.push_back(&band);
    std::sort(bands.begin(), bands.end(),
              [](const BandMultipath *a, const BandMultipath *b) { return a->band < b->band; });
    for (const BandMultipath *band : bands)
      pictures.push_back({lowercase(row.name) + "-" + band->band + "-mp.png", drawmultipath(*band)});
  }
  return pictures;
}

std::vector<LayerPicture> drawlayerpictures(const SignalSurvey &settled, const SiteHorizon &horizon) {
  std::vector<LayerPicture> pictures;
  const auto add = [&pictures](const SignalLayer &layer) {
    const std::string slug = layerslug(layer.key);
    pictures.push_back({slug + "-tracked.png", drawtrackedshare(layer)});
    pictures.push_back({slug + "-cn0.png", drawmeancn0(layer)});
  };
  add(settled.combined);
  for (const SignalLayer &layer : settled.layers) add(layer);
  pictures.push_back({"obstruction.png", drawobstruction(horizon)});
  return pictures;
}

} // namespace zenitrax
