#pragma once
// The shared option table as the commands of zenitrax-cli read it: a usage
// error is told on standard error, --help shows the command's own help.

#include <span>
#include <string_view>

#include "core/options/optiontable.h"

namespace zenitrax::cli {

struct Reading {
  bool go = true; // the command runs; else it ends with status
  int status = 0; // kExitOk after the help, kExitUsage after a usage error
};

Reading readoptions(std::string_view command, std::span<const Option> table, int argc, char **argv, int first,
                    const Operand &operand = {});

} // namespace zenitrax::cli
