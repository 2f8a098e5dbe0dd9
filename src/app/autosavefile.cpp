#include "app/autosavefile.h"

#include <QDateTime>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "core/sky/resumefile.h"
#include "products/surveyfile/surveyfile.h"

namespace zenitrax::app {
namespace {

bool endswithskl(const std::string &path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension.size() == 4 && (extension[1] | 0x20) == 's' && (extension[2] | 0x20) == 'k' &&
         (extension[3] | 0x20) == 'l';
}

std::uint64_t reports(const SkyState &sky) {
  return std::accumulate(sky.coveragearray.begin(), sky.coveragearray.end(), std::uint64_t{0},
                         [](std::uint64_t sum, std::int32_t count) { return count > 0 ? sum + count : sum; });
}

} // namespace

AutosaveFile::AutosaveFile(std::string path) : path_(std::move(path)), resumefile_(endswithskl(path_)) {}

AutosaveFile::~AutosaveFile() = default;

Result AutosaveFile::open() {
  // Checked before anything reads it: opening a FIFO would wait for a writer.
  if (Result target = checksavetarget(path_); !target.ok) return target;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  if (std::error_code ignored; !folder.empty() && !std::filesystem::is_directory(folder, ignored))
    return {false, "cannot save \"" + path_ + "\": the folder \"" + folder.string() + "\" does not exist"};
  heldsky_ = std::make_unique<SkyState>();
  heldsignals_ = std::make_unique<SignalSurvey>();
  heldreports_ = 0;
  if (!resumefile_) {
    if (Result opened = opensurveyfile(); !opened.ok) return opened;
  } else if (std::error_code ignored; std::filesystem::exists(path_, ignored)) {
    const LoadResult loaded = loadtoresume(*heldsky_, path_);
    if (loaded.outcome == LoadOutcome::unreadable) return {false, loaded.message};
    if (loaded.outcome == LoadOutcome::wrongsize)
      return {false, "\"" + path_ + "\" is no resume file (not 262088 bytes); it is left as it is"};
  }
  heldreports_ = reports(*heldsky_);
  return {};
}

Result AutosaveFile::opensurveyfile() {
  file_ = std::make_unique<SurveyFile>();
  return file_->open(path_, *heldsky_, *heldsignals_);
}

void AutosaveFile::continueinto(SkyState &sky, SignalSurvey &signalsurvey) {
  if (!heldsky_) return;
  sky = *heldsky_;
  signalsurvey = std::move(*heldsignals_);
  heldsky_.reset();
  heldsignals_.reset();
}

Result AutosaveFile::setaside() {
  const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  const std::string aside = setasidename(path_, stamp.toStdString());
  file_.reset(); // closed before its file moves
  std::error_code error;
  std::filesystem::rename(path_, aside, error);
  if (error) {
    // The file stays where it is and keeps its survey: nothing may replace it now.
    if (!resumefile_) (void)opensurveyfile();
    return {false, "cannot set \"" + path_ + "\" aside as \"" + aside + "\": " + error.message()};
  }
  setasidepath_ = aside;
  heldsky_ = std::make_unique<SkyState>();
  heldsignals_ = std::make_unique<SignalSurvey>();
  heldreports_ = 0;
  if (!resumefile_) return opensurveyfile();
  return {};
}

Result AutosaveFile::save(const SkyState &sky, const SignalSurvey &signalsurvey) {
  if (resumefile_) return saveforresume(sky, path_);
  if (!file_) return {false, "the autosave file \"" + path_ + "\" was not opened"};
  return file_->save(sky, signalsurvey);
}

std::string setasidename(const std::string &path, const std::string &stamp) {
  const std::filesystem::path target(path);
  const std::string stem = (target.parent_path() / target.stem()).string() + "-" + stamp;
  const std::string extension = target.extension().string();
  std::string name = stem + extension;
  std::error_code ignored;
  for (int n = 2; std::filesystem::exists(name, ignored) || std::filesystem::is_symlink(name, ignored); ++n)
    name = stem + "-" + std::to_string(n) + extension;
  return name;
}

} // namespace zenitrax::app
