#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/chunkreader.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/optiontable.h"
#include "cli/surveyfiles.h"
#include "core/horizon/horizoncompare.h"
#include "core/nmea/framing.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/resumefile.h"
#include "products/png/picturefile.h"
#include "products/report/comparereport.h"

namespace zenitrax::cli {
namespace {

// Logs are read as replay reads them by default.
constexpr std::size_t kCompareChunk = 4096;

bool startswith(const std::string &path, std::string_view magic) {
  std::ifstream file(path, std::ios::binary);
  std::string head(magic.size(), '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  return file.gcount() == static_cast<std::streamsize>(magic.size()) && head == magic;
}

// One side: a resume file, known by its size, a survey file, known by the
// database's own header, or else an NMEA log. False after complaining.
bool loadside(const std::string &path, SkyState &sky) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) {
    complain("cannot read \"" + path + "\": " + error.message());
    return false;
  }
  if (size == kResumeFileSize) return ExitStatus().take(loadresumefile(sky, path));
  if (startswith(path, std::string_view("SQLite format 3\0", 16))) {
    auto signals = std::make_unique<SignalSurvey>();
    return readsurveyfile(path, sky, *signals);
  }
  ChunkReader reader;
  if (!ExitStatus().take(reader.open({path}))) return false;
  SentenceStream stream;
  std::string_view tick;
  while (reader.next(tick, kCompareChunk)) stream.tick(sky, tick);
  stream.finish(sky);
  if (!reader.error().empty()) {
    complain(reader.error());
    return false;
  }
  return true;
}

// changes.csv -> changes.png; any other name gains ".png".
std::string mappath(const std::string &csv) {
  const std::string stem = csv.size() > 4 && csv.ends_with(".csv") ? csv.substr(0, csv.size() - 4) : csv;
  return stem + ".png";
}

std::vector<std::uint8_t> bytesof(const std::string &text) { return {text.begin(), text.end()}; }

} // namespace

int comparecommand(int argc, char **argv, int first) {
  std::string out;
  std::string report;
  std::vector<std::string> sides;
  const Option table[] = {
      filename("--out", out),
      filename("--report", report),
  };
  const auto addside = [&sides](std::string_view side) {
    sides.emplace_back(side);
    return true;
  };
  if (const Reading read = readoptions("compare", table, argc, argv, first, addside); !read.go) return read.status;
  if (sides.size() != 2 || out.empty()) {
    complain("compare needs BEFORE and AFTER (each a survey file, a resume file or an NMEA log) and --out FILE");
    return kExitUsage;
  }
  ExitStatus status;
  InputFiles inputs;
  inputs.add("BEFORE \"" + sides[0] + "\"", sides[0]);
  inputs.add("AFTER \"" + sides[1] + "\"", sides[1]);
  const std::string map = mappath(out);
  if (!status.take(checkoutput(inputs, "--out", out, OutputKind::replaced)) ||
      !status.take(checkoutput(inputs, "--out", map, OutputKind::replaced)) ||
      !status.take(checkoutput(inputs, "--report", report, OutputKind::replaced)))
    return status.code();

  std::array<std::unique_ptr<SkyState>, 2> skies{std::make_unique<SkyState>(), std::make_unique<SkyState>()};
  for (std::size_t i = 0; i < 2; ++i)
    if (!loadside(sides[i], *skies[i])) return kExitFailure;
  const SurveyEvidence before = gridevidence(*skies[0]);
  const SurveyEvidence after = gridevidence(*skies[1]);
  const SurveyComparison comparison = comparesurveys(before, after);

  status.take(writefileatomically(out, bytesof(changescsv(comparison))));
  status.take(writepicture(changemap(comparison), map));
  if (!report.empty())
    status.take(writecomparereport(before.horizon, after.horizon, comparison, {sides[0], sides[1]}, report));
  for (const ChangedSector &sector : comparison.sectors) std::printf("%s\n", sectorwords(sector).c_str());
  if (comparison.sectors.empty()) std::printf("no significant change\n");
  return status.code();
}

} // namespace zenitrax::cli
