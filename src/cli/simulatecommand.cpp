#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "options.h"
#include "simulation/receiversim.h"

namespace zenitrax::cli {

int simulatecommand(int argc, char **argv, int first) {
  SimulationOptions simulation;
  std::string output;
  ArgumentList args(argc, argv, first);
  while (args.more()) {
    const std::string arg(args.take());
    const auto value = args.value();
    if (!value) {
      complain(arg + " needs a value");
      return kExitUsage;
    }
    if (arg == "--hours") {
      const auto hours = parsereal(*value);
      if (!hours || !(*hours >= 0.0 && *hours <= 24.0 * 365)) {
        complain("--hours takes a number of hours from 0 to 8760");
        return kExitUsage;
      }
      simulation.hours = *hours;
    } else if (arg == "--seed") {
      const auto seed = parsecount(*value);
      if (!seed) {
        complain("--seed takes a whole number");
        return kExitUsage;
      }
      simulation.seed = static_cast<std::uint64_t>(*seed);
    } else if (arg == "--output") {
      output = *value;
    } else {
      complain("unknown simulate option " + arg);
      return kExitUsage;
    }
  }

  std::FILE *out = stdout;
  if (!output.empty() && output != "-") {
    out = std::fopen(output.c_str(), "wb");
    if (out == nullptr) {
      complain("cannot create \"" + output + "\": " + std::strerror(errno));
      return kExitFailure;
    }
  }
  ReceiverSimulator simulator(simulation);
  std::string burst;
  bool failed = false;
  while (!simulator.done() && !failed) {
    burst.clear();
    for (int i = 0; i < 600 && !simulator.done(); ++i) simulator.nextsecond(burst);
    failed = std::fwrite(burst.data(), 1, burst.size(), out) != burst.size();
  }
  if (std::fflush(out) != 0) failed = true;
  if (out != stdout && std::fclose(out) != 0) failed = true;
  if (failed) {
    complain("cannot write the simulated stream: " + std::string(std::strerror(errno)));
    return kExitFailure;
  }
  return kExitOk;
}

} // namespace zenitrax::cli
