// Test tool: serves a recording on a new pseudo-terminal, as a receiver on a
// serial line would. Prints the device path, waits until STARTFILE exists,
// writes the recording byte for byte, creates DONEFILE once the reader has
// taken it all, and keeps the line open until it is terminated.
//
//   ptyfeeder RECORDING STARTFILE DONEFILE

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "core/io/systemerror.h"
#include "core/io/writeall.h"
#include "support/ptypair.h"

namespace {

volatile std::sig_atomic_t stopping = 0;
void stop(int) { stopping = 1; }
bool stopped() { return stopping != 0; }

bool exists(const char *path) { return ::access(path, F_OK) == 0; }

} // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ptyfeeder RECORDING STARTFILE DONEFILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string recording{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "ptyfeeder: cannot read %s\n", argv[1]);
    return 1;
  }
  zenitrax::testsupport::PtyPair line;
  if (!line.ok()) {
    std::fprintf(stderr, "ptyfeeder: cannot make a pseudo-terminal\n");
    return 1;
  }
  std::signal(SIGTERM, stop);
  std::signal(SIGINT, stop);
  std::printf("%s\n", line.device().c_str());
  std::fflush(stdout);

  while (!stopping && !exists(argv[2])) ::usleep(20000);
  if (const zenitrax::WriteAll written = zenitrax::writeall(line.masterfd(), recording, stopped);
      written.error != 0 && !stopping) {
    std::fprintf(stderr, "%s\n", zenitrax::systemerror("ptyfeeder: write", written.error).c_str());
    return 1;
  }
  // Done once the reader has taken everything: nothing waits on the line for
  // half a second.
  for (int quiet = 0; !stopping && quiet < 25;) {
    quiet = line.waiting() == 0 ? quiet + 1 : 0;
    ::usleep(20000);
  }
  if (FILE *flag = std::fopen(argv[3], "w")) std::fclose(flag);
  while (!stopping) ::pause();
  return 0;
}
