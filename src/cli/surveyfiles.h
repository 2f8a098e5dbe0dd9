#pragma once
// The files around a survey run, shared by replay and record.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/io/result.h"
#include "core/nmea/nmealog.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"
#include "core/survey/survey.h"
#include "products/surveyfile/surveyfile.h"

namespace zenitrax::cli {

// The files a run reads, known by device and inode, so that an output that
// would overwrite one is recognised however its name is spelt.
class InputFiles {
public:
  // An input already open.
  void add(std::string name, int fd);
  // An input named by its path; nothing when it does not exist (yet).
  void add(std::string name, const std::string &path);
  // The name of the input that path is, or "" when it is none of them.
  std::string match(const std::string &path) const;

private:
  struct Identity {
    std::string name;
    unsigned long long device;
    unsigned long long inode;
  };
  std::vector<Identity> inputs_;
};

enum class OutputKind {
  replaced, // saved whole beside the target and renamed over it: a regular file only
  written,  // written in place (the log): a device or FIFO is fine
};

// Refuses an output that is one of the inputs, or a replaced one whose target
// is not a regular file. Call it for every output before anything is written.
// An empty path is no output.
Result checkoutput(const InputFiles &inputs, std::string_view option, const std::string &path, OutputKind kind);

// Loads the resume file where asked; fails when it cannot be read. A file of
// the wrong size is no resume file: warned about, and the survey starts empty;
// unless the run would save over it (savedback), which would destroy the
// survey the user meant to continue: then it is refused.
Result loadsurvey(SkyState &sky, const std::string &loadresume, bool savedback = false);

// Whether saveresume names the file loadresume is (however either is spelt).
bool savesback(const std::string &loadresume, const std::string &saveresume);

// Loads a resume file that a command cannot do without: a file of the wrong
// size is refused like an unreadable one.
Result loadresumefile(SkyState &sky, const std::string &path);

// Creates the log where asked.
Result createlog(FileLogSink &log, const std::string &logpath);

// Saves the resume file where asked.
Result savesurvey(const SkyState &sky, const std::string &saveresume);

// "--survey and --load-resume do not go together" when both are given: a
// usage error.
Result checksurveyinputs(const std::string &survey, const std::string &loadresume);

// Opens the --survey file of a run that continues it, where asked: an
// existing one is loaded into sky and signals (onlyread: for a run that
// does not save it back). False after complaining.
bool opensurveyfile(SurveyFile &file, const std::string &path, SkyState &sky, SignalSurvey &signals,
                    bool onlyread = false);

// Saves the survey into the --survey file, where one was opened; false after
// complaining.
bool savesurveyfile(SurveyFile &file, const SkyState &sky, const SignalSurvey &signals);

// Loads a --survey file that a command only reads; false after complaining.
bool readsurveyfile(const std::string &path, SkyState &sky, SignalSurvey &signals);

// The same for a whole survey: what station files gave comes back with it.
bool opensurveyfile(SurveyFile &file, const std::string &path, Survey &survey, bool onlyread = false);
bool savesurveyfile(SurveyFile &file, Survey &survey);
bool readsurveyfile(const std::string &path, Survey &survey);

} // namespace zenitrax::cli
