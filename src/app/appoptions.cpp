#include "app/appoptions.h"

#include <charconv>
#include <optional>

namespace zenitrax::app {

const char *const kAppUsage =
    "usage: zenitrax [options] [Qt options such as -platform offscreen]\n"
    "\n"
    "Surveys the sky visibility of a GNSS antenna site in a window.\n"
    "\n"
    "  --com N=PATH            the device behind \"COM N\" (N 1 to 8; may be repeated);\n"
    "                          the others are found under /dev as zenitrax-cli does\n"
    "  --survey-dir DIR        folder of the proposed file names (save.skl,\n"
    "                          nmealog.txt, coverage.bmp, ...); default: the current\n"
    "                          folder\n"
    "  --autosave FILE         save the survey to FILE every few minutes and on close\n"
    "  --autosave-minutes M    how often (default 10)\n"
    "  --demo                  survey a simulated receiver on a new pseudo-terminal\n"
    "                          (COM 1)\n"
    "  --screenshot FILE       write a PNG of the window before quitting\n"
    "  --quit-after SECONDS    close the window after this long\n"
    "  --interpolate           run the interpolation once before the screenshot\n"
    "  --help                  show this text\n"
    "  --version               show the version\n";

namespace {

std::optional<double> number(const std::string &text) {
  double value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (problem != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

} // namespace

ValueResult<AppOptions> parseappoptions(const std::vector<std::string> &arguments) {
  ValueResult<AppOptions> parsed;
  AppOptions &options = parsed.value;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &arg = arguments[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (arg == "--demo") {
      options.demo = true;
      continue;
    }
    if (arg == "--interpolate") {
      options.interpolate = true;
      continue;
    }
    const bool takesvalue = arg == "--com" || arg == "--survey-dir" || arg == "--autosave" ||
                            arg == "--autosave-minutes" || arg == "--screenshot" || arg == "--quit-after";
    if (!takesvalue) {
      return {Result::failure("unknown option " + arg)};
    }
    if (i + 1 >= arguments.size()) {
      return {Result::failure(arg + " needs a value")};
    }
    const std::string &value = arguments[++i];
    if (arg == "--com") {
      const std::size_t equals = value.find('=');
      const auto port = number(value.substr(0, equals));
      if (equals == std::string::npos || equals + 1 == value.size() || !port || *port < 1 || *port > 8 ||
          *port != static_cast<int>(*port)) {
        return {Result::failure("--com takes N=PATH with N from 1 to 8")};
      }
      options.commap[static_cast<int>(*port)] = value.substr(equals + 1);
    } else if (arg == "--survey-dir") {
      options.surveydir = value;
    } else if (arg == "--autosave") {
      options.autosave = value;
    } else if (arg == "--autosave-minutes") {
      const auto minutes = number(value);
      if (!minutes || *minutes < 1 || *minutes > 10000 || *minutes != static_cast<int>(*minutes)) {
        return {Result::failure("--autosave-minutes takes a whole number of minutes from 1 to 10000")};
      }
      options.autosaveminutes = static_cast<int>(*minutes);
    } else if (arg == "--screenshot") {
      options.screenshot = value;
    } else if (arg == "--quit-after") {
      const auto seconds = number(value);
      if (!seconds || !(*seconds >= 0 && *seconds <= 1e6)) {
        return {Result::failure("--quit-after takes a number of seconds")};
      }
      options.quitafter = *seconds;
    }
  }
  if (options.autosave.empty() && options.autosaveminutes != 10) {
    return {Result::failure("--autosave-minutes goes with --autosave FILE")};
  }
  return parsed;
}

} // namespace zenitrax::app
