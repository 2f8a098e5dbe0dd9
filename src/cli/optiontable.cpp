#include "cli/optiontable.h"

#include <cstdio>

#include "cli/options.h"
#include "cli/usage.h"

namespace zenitrax::cli {

Reading readoptions(std::string_view command, std::span<const Option> table, int argc, char **argv, int first,
                    const Operand &operand) {
  const OptionsRead read = parseoptions(command, table, argc, argv, first, operand);
  if (read.help) {
    std::fputs(commandhelp(command).c_str(), stdout);
    return {false, std::fflush(stdout) == 0 ? kExitOk : kExitFailure};
  }
  if (!read.ok) {
    complain(read.message);
    return {false, kExitUsage};
  }
  return {};
}

} // namespace zenitrax::cli
