#include <cstdio>
#include <string_view>

#include "commands.h"
#include "options.h"

namespace {

constexpr const char *kUsage =
    "usage: zenitrax-cli COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  replay [options] LOG...   feed recorded NMEA logs (\"-\" for standard input)\n"
    "                            through the survey and write its results\n"
    "      --chunk BYTES         bytes per poll tick (default 4096)\n"
    "      --load-resume FILE    continue the survey saved in FILE\n"
    "      --lowest-snr N        lowest-SNR entry (1..49), applied after a load\n"
    "      --save-resume FILE    save the survey for resuming\n"
    "      --log FILE            write the accepted GSV, GLL and GGA sentences\n"
    "      --summary             print counts, SNR bounds and position\n"
    "      --coverage FILE       write the coverage picture (BMP, red marks included)\n"
    "      --skyline FILE        write the skyline picture (BMP)\n"
    "      --interpolated FILE   complete the skyline and write it (BMP, 360 x 91)\n"
    "      --projection FILE     write the completed skyline as a round sky view\n"
    "                            (BMP, 200 x 200)\n"
    "      --palette             draw those two in colour instead of grey\n"
    "  simulate [options]        write a synthetic receiver stream\n"
    "      --hours H             length of the stream (default 24)\n"
    "      --seed N              random seed (default 1)\n"
    "      --output FILE         write to FILE instead of standard output\n";

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return zenitrax::cli::kExitUsage;
  }
  const std::string_view command = argv[1];
  if (command == "replay") return zenitrax::cli::replaycommand(argc, argv, 2);
  if (command == "simulate") return zenitrax::cli::simulatecommand(argc, argv, 2);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return zenitrax::cli::kExitOk;
  }
  zenitrax::cli::complain("unknown command \"" + std::string(command) + "\"");
  std::fputs(kUsage, stderr);
  return zenitrax::cli::kExitUsage;
}
