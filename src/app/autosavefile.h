#pragma once
// The window's autosave: one file that keeps the survey from one start to
// the next. A name ending in .skl is a resume file (the grids and bounds);
// any other is a survey file (the grids and the signal-aware survey). The
// file is checked and read when the window starts, so that a survey it
// holds is continued or set aside under a name of its own, and never
// replaced by a smaller one.

#include <cstdint>
#include <memory>
#include <string>

#include "core/io/atomicwrite.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"

namespace zenitrax {
class SurveyFile;
}

namespace zenitrax::app {

class AutosaveFile {
public:
  explicit AutosaveFile(std::string path);
  ~AutosaveFile();
  AutosaveFile(const AutosaveFile &) = delete;
  AutosaveFile &operator=(const AutosaveFile &) = delete;

  // Whether the file can take the survey, and what it holds: a device, a
  // FIFO, a folder, a file that is no survey of its kind (a resume file of
  // the wrong size, a damaged survey file) is refused and left as it is.
  Result open();
  // The file held a survey with at least one report when opened.
  bool holdssurvey() const { return heldreports_ > 0; }
  std::uint64_t heldreports() const { return heldreports_; }
  // Hands the held survey over, to be continued.
  void continueinto(SkyState &sky, SignalSurvey &signalsurvey);
  // Renames the held survey's file to a name of its own beside it (told in
  // setasidepath) and starts a new file at the path on the next save.
  Result setaside();
  const std::string &setasidepath() const { return setasidepath_; }

  Result save(const SkyState &sky, const SignalSurvey &signalsurvey);
  const std::string &path() const { return path_; }
  bool resumefile() const { return resumefile_; }

private:
  Result opensurveyfile();

  std::string path_;
  bool resumefile_ = false;
  std::unique_ptr<SkyState> heldsky_;
  std::unique_ptr<SignalSurvey> heldsignals_;
  std::unique_ptr<SurveyFile> file_;
  std::uint64_t heldreports_ = 0;
  std::string setasidepath_;
};

// The name a survey set aside takes: NAME-YYYYMMDD-HHMMSS.EXT beside it (a
// number added while that is taken too).
std::string setasidename(const std::string &path, const std::string &stamp);

} // namespace zenitrax::app
