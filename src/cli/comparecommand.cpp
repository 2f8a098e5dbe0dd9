#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/chunkreader.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/optiontable.h"
#include "cli/surveyfiles.h"
#include "core/horizon/horizoncompare.h"
#include "core/signals/dayslice.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/resumefile.h"
#include "core/survey/survey.h"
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

// One side as it was read: the grids (not for one day of a survey file) and
// the signal-aware survey, settled (not for a resume file).
struct Side {
  Survey survey{SignalIntake::direct};
  bool grids = false;
  bool settled = false;
};

// A side's file, and the day after its last "@" when it names one: a path
// that exists as given is taken whole, "@" and all.
struct SideName {
  std::string path;
  std::string date; // "" for the whole file
};

SideName sidename(const std::string &side) {
  std::error_code error;
  const std::size_t at = side.rfind('@');
  if (at == std::string::npos || std::filesystem::exists(side, error)) return {side, ""};
  return {side.substr(0, at), side.substr(at + 1)};
}

bool issurveyfile(const std::string &path) { return startswith(path, std::string_view("SQLite format 3\0", 16)); }

// One side: a resume file, known by its size, a survey file, known by the
// database's own header, one UTC day of a survey file, or else an NMEA log.
// False after complaining.
bool loadside(const std::string &side, Side &loaded) {
  const SideName name = sidename(side);
  std::error_code error;
  const auto size = std::filesystem::file_size(name.path, error);
  if (error) {
    complain("cannot read \"" + name.path + "\": " + error.message());
    return false;
  }
  if (!name.date.empty()) {
    const auto day = parsedate(name.date);
    if (!day) {
      complain("\"" + side + "\": \"" + name.date + "\" is no date (a UTC day is written YYYY-MM-DD)");
      return false;
    }
    if (!issurveyfile(name.path)) {
      complain("\"" + side + "\": only a survey file keeps its days apart; \"" + name.path + "\" is none");
      return false;
    }
    auto whole = std::make_unique<Survey>(SignalIntake::none);
    if (!readsurveyfile(name.path, whole->sky(), whole->signalsurvey())) return false;
    auto slice = surveyofday(whole->signalsurvey(), *day);
    if (!slice) {
      const std::string days = daylist(whole->signalsurvey());
      complain("\"" + name.path + "\" holds no survey of " + name.date +
               (days.empty() ? std::string(" (it holds no dated day at all)") : " (its days: " + days + ")"));
      return false;
    }
    loaded.survey.signalsurvey() = std::move(*slice);
    loaded.survey.settle();
    loaded.settled = true;
    return true;
  }
  loaded.grids = true;
  if (size == kResumeFileSize) return ExitStatus().take(loadresumefile(loaded.survey.sky(), name.path));
  if (issurveyfile(name.path)) {
    if (!readsurveyfile(name.path, loaded.survey.sky(), loaded.survey.signalsurvey())) return false;
  } else {
    ChunkReader reader;
    if (!ExitStatus().take(reader.open({name.path}))) return false;
    std::string_view tick;
    while (reader.next(tick, kCompareChunk)) loaded.survey.take(tick);
    loaded.survey.finish();
    if (!reader.error().empty()) {
      complain(reader.error());
      return false;
    }
  }
  if (loaded.survey.signalsurvey().gsvsentences > 0) {
    loaded.survey.settle(); // in place: this survey is read once
    loaded.settled = true;
  }
  return true;
}

// Both sides on the same evidence where they can be: the signal-aware survey
// where both have it, else the grids where both have them; only a day of a
// survey file against a resume file mixes the two.
std::array<SurveyEvidence, 2> evidenceof(const std::array<Side, 2> &sides) {
  const bool signalaware = sides[0].settled && sides[1].settled;
  const bool grids = sides[0].grids && sides[1].grids;
  std::array<SurveyEvidence, 2> evidence;
  for (std::size_t i = 0; i < 2; ++i) {
    const Side &side = sides[i];
    const bool usesignals = signalaware || (!grids && side.settled);
    evidence[i] = usesignals ? signalevidence(side.survey.signalsurvey()) : gridevidence(side.survey.sky());
  }
  if (!signalaware && !grids)
    complain(
        "note: one side is a day of a survey file and the other a resume file; the day is read from every "
        "system and band, the resume file from its GPS-only grids");
  return evidence;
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
    complain(
        "compare needs BEFORE and AFTER (each a survey file, a resume file, an NMEA log or FILE@YYYY-MM-DD, one "
        "UTC day of a survey file) and --out FILE");
    return kExitUsage;
  }
  ExitStatus status;
  InputFiles inputs;
  inputs.add("BEFORE \"" + sides[0] + "\"", sidename(sides[0]).path);
  inputs.add("AFTER \"" + sides[1] + "\"", sidename(sides[1]).path);
  const std::string map = mappath(out);
  if (!status.take(checkoutput(inputs, "--out", out, OutputKind::replaced)) ||
      !status.take(checkoutput(inputs, "--out", map, OutputKind::replaced)) ||
      !status.take(checkoutput(inputs, "--report", report, OutputKind::replaced)))
    return status.code();

  std::array<Side, 2> loaded;
  for (std::size_t i = 0; i < 2; ++i)
    if (!loadside(sides[i], loaded[i])) return kExitFailure;
  const auto [before, after] = evidenceof(loaded);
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
