#pragma once
// The files around a survey run, shared by replay and record.

#include <string>

#include "nmea/nmealog.h"
#include "sky/skystate.h"

namespace zenitrax::cli {

// Loads the resume file and creates the log, where asked: the steps that
// stop a run before its first sentence. Returns false after complaining. A
// file of the wrong size is no resume file: warned about, and the survey
// starts empty.
bool opensurveyfiles(SkyState &sky, const std::string &loadresume, FileLogSink &log, const std::string &logpath);

// Saves the resume file where asked; false after complaining.
bool savesurvey(const SkyState &sky, const std::string &saveresume);

} // namespace zenitrax::cli
