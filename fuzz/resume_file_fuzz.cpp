// A damaged resume file and everything that reads the survey after a load:
// the pictures, the completion and projection, the horizon and the site
// report's text, and further reports added on top of hostile bounds and sums.
// No crash, no undefined behaviour, no horizon outside 0..90 degrees, and the
// file is written again byte for byte.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/display/palette.h"
#include "core/display/skyimages.h"
#include "core/horizon/horizonfiles.h"
#include "core/horizon/horizonsummary.h"
#include "core/interpolation/completeskyline.h"
#include "core/interpolation/skyprojection.h"
#include "core/nmea/gsv.h"
#include "core/sky/resumefile.h"
#include "products/report/sitereport.h"

namespace {

using namespace zenitrax;

// A whole file is taken as it is. Anything shorter is read as the two bounds
// followed by records of (cell, count, sum), so that the fuzzer reaches any
// cell and any value without having to grow a 262,088-byte input. A last
// byte beyond the records asks for the completion too: then the records go
// into a survey that has seen every cell (count 1, sums in a pattern), so
// that its holes are the few that records leave (count 0 or less) and the
// completion takes microseconds instead of the tenth of a second an almost
// empty sky takes.
bool askscompletion(std::size_t size) { return size >= 8 && (size - 8) % 10 == 1; }

// Into the same buffer each run: a fresh quarter megabyte per run would make
// page faults, not the reading, the cost of each input.
void resumeimage(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &image) {
  if (size == kResumeFileSize) {
    image.assign(data, data + size);
    return;
  }
  image.assign(kResumeFileSize, 0);
  if (askscompletion(size))
    for (std::size_t cell = 0; cell < kCellCount; ++cell) {
      const std::int32_t count = 1, sum = static_cast<std::int32_t>(cell * 7 % 45);
      std::memcpy(&image[kResumeCoverageOffset + 4 * cell], &count, 4);
      std::memcpy(&image[kResumeSnrOffset + 4 * cell], &sum, 4);
    }
  std::memcpy(image.data(), data, std::min<std::size_t>(size, 8));
  for (std::size_t at = 8; at + 10 <= size; at += 10) {
    const std::size_t cell = (data[at] | static_cast<std::size_t>(data[at + 1]) << 8) % kCellCount;
    std::memcpy(&image[kResumeCoverageOffset + 4 * cell], data + at + 2, 4);
    std::memcpy(&image[kResumeSnrOffset + 4 * cell], data + at + 6, 4);
  }
}

bool within(double value) { return std::isfinite(value) && value >= 0.0 && value <= 90.0; }

// The horizon from the grids alone, as horizon --load-resume and the report
// of a resume file give it.
void checkhorizon(const SkyState &sky) {
  SiteReportInputs inputs;
  inputs.latitude = 48.0;
  const SiteReportText report = sitereporttext(sky, inputs);
  for (const HorizonPoint &point : report.horizon.points)
    if (point.status != HorizonStatus::unknown && !within(point.elevation)) std::abort();
  for (const double altitude : horizonaltitudes(report.horizon))
    if (!within(altitude)) std::abort();
  const HorizonSummary summary = summarisehorizon(report.horizon);
  if (summary.estimated + summary.upperbound + summary.unknown + summary.belowmask != kAzimuthColumns) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const ProjectionMap map(kProjectionSize, kProjectionSize);
  static const Palette palette = buildpalette();

  // Reused from run to run, so that each input costs its work, not page faults.
  static const auto fresh = std::make_unique<SkyState>();
  static const auto sky = std::make_unique<SkyState>();
  static const auto images = std::make_unique<SkyImages>();

  static std::vector<std::uint8_t> image, saved;
  resumeimage(data, size, image);
  *sky = *fresh;
  if (!applyresumeimage(*sky, image)) std::abort();
  buildresumeimage(*sky, saved);
  if (saved != image || sky->maxcoverage != largestcoverage(*sky))
    std::abort(); // a resume file does not survive a load and save unchanged

  repaintskyimages(*sky, *images);
  checkhorizon(*sky);
  // The completion of a whole file may take long (its sky may be all holes):
  // only inputs that end in one byte beyond their records ask for it.
  const bool complete = askscompletion(size);
  if (const auto skyline = complete ? completeskyline(*sky) : std::nullopt) {
    // Kept from run to run too: each drawing writes every pixel.
    static BgrImage picture(kAzimuthColumns, kElevationRows);
    drawinterpolated(picture, *skyline, &palette);
    static BgrImage round(kProjectionSize, kProjectionSize);
    drawprojection(round, map, *skyline, nullptr);
  }

  // Reports on top of the loaded bounds and sums, then the pictures again.
  parsegsv(*sky, "$GPGSV,1,1,02,07,40,083,46,12,00,359,01*00");
  parsegsv(*sky, "$GPGSV,1,1,01,31,90,000,99*00");
  repaintskyimages(*sky, *images);
  return 0;
}
