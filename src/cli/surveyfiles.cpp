#include "surveyfiles.h"

#include "options.h"
#include "sky/resumefile.h"

namespace zenitrax::cli {

bool opensurveyfiles(SkyState &sky, const std::string &loadresume, FileLogSink &log, const std::string &logpath) {
  if (!loadresume.empty()) {
    const LoadResult loaded = loadtoresume(sky, loadresume);
    if (loaded.outcome == LoadOutcome::unreadable) {
      complain(loaded.message);
      return false;
    }
    if (loaded.outcome == LoadOutcome::wrongsize) complain(loaded.message + "; survey starts empty");
  }
  if (!logpath.empty()) {
    if (const std::string error = log.create(logpath); !error.empty()) {
      complain(error);
      return false;
    }
  }
  return true;
}

bool savesurvey(const SkyState &sky, const std::string &saveresume) {
  if (saveresume.empty()) return true;
  const FileResult saved = saveforresume(sky, saveresume);
  if (!saved.ok) complain(saved.message);
  return saved.ok;
}

} // namespace zenitrax::cli
