/*
 * Guards and performs the loading and saving of surveys for the commands. Outputs are compared
 * with the inputs by file identity before anything is written, so that no input is overwritten by
 * accident. An empty path means that the option was not given, and most helpers then succeed
 * without doing anything. The overloads that take a Survey also carry its station figures, while
 * those with a sky and signals leave them out.
 */
#include "cli/surveyfiles.h"

#include <sys/stat.h>

#include "cli/options.h"
#include "core/io/atomicwrite.h"
#include "core/sky/resumefile.h"

namespace zenitrax::cli {

// An open descriptor is recorded by device and inode, which works without knowing its path. If
// fstat fails, the input is left out and cannot be matched later.
void InputFiles::add(std::string name, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0) inputs_.push_back({std::move(name), info.st_dev, info.st_ino});
}

void InputFiles::add(std::string name, const std::string &path) {
  struct stat info {};
  // A path that does not exist yet is not recorded, so files must be added once they exist.
  if (!path.empty() && ::stat(path.c_str(), &info) == 0) inputs_.push_back({std::move(name), info.st_dev, info.st_ino});
}

std::string InputFiles::match(const std::string &path) const {
  struct stat info {};
  // stat follows symbolic links, so another spelling, a link or a hard link of an input is
  // recognised. An output that does not exist yet cannot be an input and gives an empty name.
  if (::stat(path.c_str(), &info) != 0) return {};
  for (const Identity &input : inputs_)
    if (input.device == info.st_dev && input.inode == info.st_ino) return input.name;
  return {};
}

Result checkoutput(const InputFiles &inputs, std::string_view option, const std::string &path, OutputKind kind) {
  if (path.empty()) return {};
  // The clash with an input comes first, so the user learns of it before any trouble with the
  // target itself.
  if (const std::string input = inputs.match(path); !input.empty())
    return Result::failure("the " + std::string(option) + " file \"" + path + "\" is also an input (" + input +
                           "): it would be overwritten; nothing written");
  if (kind == OutputKind::replaced) return checksavetarget(path);
  return {};
}

// An unreadable file stops the command in any case. One of the wrong size is only told and the
// survey starts empty, unless the same file is to be saved back: then the new survey would replace
// it, so the load fails instead.
Result loadsurvey(SkyState &sky, const std::string &loadresume, bool savedback) {
  if (loadresume.empty()) return {};
  const LoadResult loaded = loadtoresume(sky, loadresume);
  if (loaded.outcome == LoadOutcome::unreadable) return loaded;
  if (loaded.outcome == LoadOutcome::wrongsize && savedback)
    return Result::failure(loaded.message +
                           "; --save-resume would replace it, so nothing is done (the file is left as it is)");
  if (loaded.outcome == LoadOutcome::wrongsize) complain(loaded.message + "; survey starts empty");
  return {};
}

// Compares the files, not the spelling: "a" and "./a" count as the same. A save target that does
// not exist yet gives false.
bool savesback(const std::string &loadresume, const std::string &saveresume) {
  if (loadresume.empty() || saveresume.empty()) return false;
  InputFiles loaded;
  loaded.add("--load-resume", loadresume);
  return !loaded.match(saveresume).empty();
}

Result loadresumefile(SkyState &sky, const std::string &path) { return loadtoresume(sky, path); }

Result createlog(FileLogSink &log, const std::string &logpath) {
  if (logpath.empty()) return {};
  return log.create(logpath);
}

Result savesurvey(const SkyState &sky, const std::string &saveresume) {
  if (saveresume.empty()) return {};
  return saveforresume(sky, saveresume);
}

Result checksurveyinputs(const std::string &survey, const std::string &loadresume) {
  if (survey.empty() || loadresume.empty()) return {};
  return Result::failure("--survey and --load-resume do not go together: the survey file holds the whole survey");
}

bool opensurveyfile(SurveyFile &file, const std::string &path, SkyState &sky, SignalSurvey &signals, bool onlyread) {
  if (path.empty()) return true;
  const Result opened = onlyread ? file.openforreading(path, sky, signals) : file.open(path, sky, signals);
  if (!opened.ok) complain(opened.message);
  return opened.ok;
}

bool savesurveyfile(SurveyFile &file, const SkyState &sky, const SignalSurvey &signals) {
  // No path means that no survey file was opened, so there is nothing to save and that is no
  // failure.
  if (file.path().empty()) return true;
  const Result saved = file.save(sky, signals);
  if (!saved.ok) complain(saved.message);
  return saved.ok;
}

bool readsurveyfile(const std::string &path, SkyState &sky, SignalSurvey &signals) {
  const Result loaded = loadsurveyfile(path, sky, signals);
  if (!loaded.ok) complain(loaded.message);
  return loaded.ok;
}

bool opensurveyfile(SurveyFile &file, const std::string &path, Survey &survey, bool onlyread) {
  if (path.empty()) return true;
  // Station figures are read into a separate intake and handed to the survey only if the file
  // opened and holds some, so a failed load does not touch those of the survey.
  StationIntake stored;
  const Result opened = onlyread ? file.openforreading(path, survey.sky(), survey.signalsurvey(), &stored)
                                 : file.open(path, survey.sky(), survey.signalsurvey(), &stored);
  if (!opened.ok) complain(opened.message);
  else if (stored.header) survey.restorestation(stored);
  return opened.ok;
}

// Changes the survey as well as the file, since open arcs are ended first; hence the reference
// that is not const.
bool savesurveyfile(SurveyFile &file, Survey &survey) {
  if (file.path().empty()) return true;
  // The file keeps figures, not the arcs still open: they end here.
  survey.settlestationfigures();
  const Result saved = file.save(survey.sky(), survey.signalsurvey(), &survey.station());
  if (!saved.ok) complain(saved.message);
  return saved.ok;
}

// Loads without a SurveyFile, so nothing is kept for saving back. An empty path gets no special
// treatment here.
bool readsurveyfile(const std::string &path, Survey &survey) {
  StationIntake stored;
  const Result loaded = loadsurveyfile(path, survey.sky(), survey.signalsurvey(), &stored);
  if (!loaded.ok) complain(loaded.message);
  else if (stored.header) survey.restorestation(stored);
  return loaded.ok;
}

} // namespace zenitrax::cli
