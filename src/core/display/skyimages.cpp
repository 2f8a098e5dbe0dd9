#include "core/display/skyimages.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zenitrax {
namespace {

// Rounds to nearest, ties to even (rint in the default rounding mode, which
// compiles to one frndint; lround would round halves away from zero), and
// keeps the result in 0..255.
std::uint8_t tobyte(long double value) {
  const long double rounded = std::rint(value);
  return static_cast<std::uint8_t>(std::clamp(rounded, 0.0L, 255.0L));
}

// Label captions separate their lines with a carriage return alone.
constexpr char kLineBreak = '\r';

// The SNR span of the bounds; only a damaged resume file gives one below 1,
// which is taken as 1.
long double snrspan(std::int32_t lowestSNR, std::int32_t highestSNR) {
  return static_cast<long double>(std::max<std::int64_t>(std::int64_t{highestSNR} - lowestSNR + 1, 1));
}

std::uint8_t skylinebyte(std::int32_t sum, std::int32_t count, long double span) {
  // Extended precision in exactly this order: the bytes depend on it (count 5,
  // sum 18, span 36 gives 25 here and 26 in double precision).
  long double v = static_cast<long double>(sum) / count;
  v = v / span;
  v = v * 255;
  return tobyte(v);
}

// `scale` is maxcoverage + 1, in extended precision.
std::uint8_t coveragebyte(std::int32_t count, long double scale) {
  long double u = static_cast<long double>(count) / scale;
  u = u * 200;
  const long double rounded = std::rint(u) + 55;
  // A count above maxcoverage comes only from a damaged file.
  return static_cast<std::uint8_t>(std::clamp(rounded, 0.0L, 255.0L));
}

long double coveragescale(std::int32_t maxcoverage) { return static_cast<long double>(maxcoverage) + 1; }

} // namespace

std::uint8_t skylinevalue(std::int32_t sum, std::int32_t count, std::int32_t lowestSNR, std::int32_t highestSNR) {
  return skylinebyte(sum, count, snrspan(lowestSNR, highestSNR));
}

std::uint8_t coveragevalue(std::int32_t count, std::int32_t maxcoverage) {
  return coveragebyte(count, coveragescale(maxcoverage));
}

void repaintskyimages(SkyState &sky, SkyImages &images) {
  // The same for every cell: worked out once.
  const long double span = snrspan(sky.lowestSNR, sky.highestSNR);
  const long double scale = coveragescale(sky.maxcoverage);
  // Neighbouring cells often hold the same count: its grey level is kept.
  std::int32_t lastcount = 0;
  std::uint8_t lastgrey = 0;
  // Most cells of a survey hold a few reports with small sums, and a
  // skyline grey depends on nothing else: each such pair is worked out once
  // per repaint (0: not yet; else the grey + 1).
  constexpr std::uint32_t kMemoCounts = 8, kMemoSums = 512;
  std::array<std::uint16_t, kMemoCounts * kMemoSums> memo{};
  for (int e = 0; e < kElevationRows; ++e) {
    std::uint8_t *coverageline = images.coverage.scanline(imageline(e));
    std::uint8_t *skylineline = images.skyline.scanline(imageline(e));
    if (rowiszero(sky.coveragearray, e)) {
      // No report in the row: every cell of it as an unobserved one below.
      std::fill_n(skylineline, 3 * kAzimuthColumns, kUnobservedSkyline);
      std::fill_n(coverageline, 3 * kAzimuthColumns, std::uint8_t{0});
      std::fill_n(sky.skylinevalues.begin() + cellindex(e, 0), kAzimuthColumns, 0.0);
      continue;
    }
    // The row's cells through plain pointers: a check per cell would cost
    // more than the cell in the checked builds.
    const std::int32_t *const counts = sky.coveragearray.data() + cellindex(e, 0);
    const std::int32_t *const sums = sky.SNRarray.data() + cellindex(e, 0);
    double *const averages = sky.skylinevalues.data() + cellindex(e, 0);
    for (int a = 0; a < kAzimuthColumns; ++a) {
      const std::int32_t n = counts[a];
      std::uint8_t v = kUnobservedSkyline;
      std::uint8_t u = 0;
      double average = 0.0;
      if (n >= 1) {
        const std::int32_t s = sums[a];
        const auto count = static_cast<std::uint32_t>(n - 1), sum = static_cast<std::uint32_t>(s);
        if (count < kMemoCounts && sum < kMemoSums) {
          std::uint16_t &grey = memo[count * kMemoSums + sum];
          if (grey == 0) grey = static_cast<std::uint16_t>(skylinebyte(s, n, span) + 1);
          v = static_cast<std::uint8_t>(grey - 1);
        } else {
          v = skylinebyte(s, n, span);
        }
        if (n != lastcount) {
          lastcount = n;
          lastgrey = coveragebyte(n, scale);
        }
        u = lastgrey;
        average = static_cast<double>(static_cast<long double>(s) / n);
      }
      averages[a] = average;
      skylineline[3 * a] = skylineline[3 * a + 1] = skylineline[3 * a + 2] = v;
      coverageline[3 * a] = coverageline[3 * a + 1] = coverageline[3 * a + 2] = u;
    }
  }

  // Entries that no sentence has written yet hold zeros and so mark (0, 0);
  // satellites with an unknown or impossible position have no pixel.
  for (int entry = 1; entry <= sky.listedsatellites(); ++entry) {
    const SatEntry &sat = sky.sat(entry);
    if (!sat.positionknown || !insidegrid(sat.elevation, sat.azimuth)) continue;
    images.coverage.setpixel(sat.azimuth, imageline(sat.elevation), kMarkColour);
  }

  images.positioncaption = sky.latitudetext + kLineBreak + sky.longitudetext;
  images.boundscaption =
      "lowest SNR: " + std::to_string(sky.lowestSNR) + kLineBreak + "highest SNR: " + std::to_string(sky.highestSNR);
}

} // namespace zenitrax
