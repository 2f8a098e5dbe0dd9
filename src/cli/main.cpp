#include <cstdio>
#include <string_view>

#include <malloc.h>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/usage.h"
#include "core/io/brokenpipe.h"
#include "version.h"

namespace {

// The commands that read a survey, make its products and end allocate and
// free grids of half a megabyte and more in turn. Kept in the heap once
// freed, not handed back to the system, each is taken up again by the next
// instead of being faulted in afresh page by page (a third of what a command
// on a day's survey file cost). Not for record, which runs for days.
void keepfreedgrids() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
  constexpr int kKeptBytes = 32 << 20; // the largest mmap threshold glibc takes
  (void)mallopt(M_MMAP_THRESHOLD, kKeptBytes);
  (void)mallopt(M_TRIM_THRESHOLD, 2 * kKeptBytes);
#endif
}

} // namespace

int main(int argc, char **argv) {
  (void)zenitrax::ignorebrokenpipes();
  if (argc < 2) {
    std::fputs(zenitrax::cli::usage().c_str(), stderr);
    return zenitrax::cli::kExitUsage;
  }
  const std::string_view command = argv[1];
  if (command == "replay" || command == "horizon" || command == "report" || command == "compare") keepfreedgrids();
  if (command == "replay") return zenitrax::cli::replaycommand(argc, argv, 2);
  if (command == "simulate") return zenitrax::cli::simulatecommand(argc, argv, 2);
  if (command == "record") return zenitrax::cli::recordcommand(argc, argv, 2);
  if (command == "ports") return zenitrax::cli::portscommand(argc, argv, 2);
  if (command == "horizon") return zenitrax::cli::horizoncommand(argc, argv, 2);
  if (command == "report") return zenitrax::cli::reportcommand(argc, argv, 2);
  if (command == "help" && argc > 2 && !zenitrax::cli::commandhelp(argv[2]).empty()) {
    std::fputs(zenitrax::cli::commandhelp(argv[2]).c_str(), stdout);
    return zenitrax::cli::kExitOk;
  }
  if (command == "compare") return zenitrax::cli::comparecommand(argc, argv, 2);
  if (command == "decompress") return zenitrax::cli::decompresscommand(argc, argv, 2);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(zenitrax::cli::usage().c_str(), stdout);
    return zenitrax::cli::kExitOk;
  }
  if (command == "--version") {
    std::printf("zenitrax-cli %s\n", ZENITRAX_VERSION);
    return zenitrax::cli::kExitOk;
  }
  zenitrax::cli::complain("unknown command \"" + std::string(command) + "\"");
  std::fputs(zenitrax::cli::usage().c_str(), stderr);
  return zenitrax::cli::kExitUsage;
}
