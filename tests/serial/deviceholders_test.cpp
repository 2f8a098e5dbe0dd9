#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "serial/deviceholders.h"
#include "support/files.h"
#include "support/ptypair.h"
#include "support/tempfolder.h"

namespace zenitrax::serial {
namespace {

namespace fs = std::filesystem;

// One process of a made-up /proc: its name and its open files.
void addprocess(const testsupport::TempFolder &proc, int pid, const std::string &program,
                const std::vector<std::pair<std::string, std::string>> &files) { // target, fdinfo
  const fs::path root = proc.path() / std::to_string(pid);
  fs::create_directories(root / "fd");
  fs::create_directories(root / "fdinfo");
  ASSERT_TRUE(testsupport::writetext((root / "comm").string(), program + "\n"));
  int fd = 3;
  for (const auto &[target, info] : files) {
    fs::create_symlink(target, root / "fd" / std::to_string(fd));
    ASSERT_TRUE(testsupport::writetext((root / "fdinfo" / std::to_string(fd)).string(), "pos:\t0\n" + info));
    ++fd;
  }
}

TEST(DeviceHolders, OtherProgramsButNotTheTerminalsOtherEnd) {
  testsupport::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const std::string index = pty.device().substr(pty.device().rfind('/') + 1);
  testsupport::TempFolder proc("proc");
  // The simulator that serves the terminal holds both of its sides.
  addprocess(proc, 5000, "zenitrax-cli", {{"/dev/ptmx", "tty-index:\t" + index + "\n"}, {pty.device(), ""}});
  addprocess(proc, 812, "gpsd", {{"/dev/null", ""}, {pty.device(), ""}});
  // A master of another terminal makes no one the other end of this one.
  addprocess(proc, 6000, "cat", {{"/dev/ptmx", "tty-index:\t" + index + "9\n"}, {pty.device(), ""}});
  addprocess(proc, 7000, "bash", {{"/dev/null", ""}});
  addprocess(proc, static_cast<int>(::getpid()), "us", {{pty.device(), ""}});
  fs::create_directories(proc.path() / "self");

  const auto holders = deviceholders(pty.device(), proc.path().string());
  ASSERT_EQ(holders.size(), 2u);
  EXPECT_EQ(describeholders(holders), "gpsd (PID 812), cat (PID 6000)");
  EXPECT_TRUE(deviceholders("/nonexistent/tty", proc.path().string()).empty());
  EXPECT_EQ(describeholders({}), "");
}

TEST(DeviceHolders, AProcessThatHoldsAPseudoTerminalShowsInProc) {
  testsupport::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  EXPECT_TRUE(deviceholders(pty.device()).empty()) << "only this process holds it";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the device: the child must not hold the master side too.
  posix_spawn_file_actions_addclose(&actions, pty.masterfd());
  posix_spawn_file_actions_addclose(&actions, pty.devicefd());
  posix_spawn_file_actions_addopen(&actions, 0, pty.device().c_str(), O_RDONLY | O_NOCTTY, 0);
  pid_t child = 0;
  char sleep[] = "sleep";
  char seconds[] = "30";
  char *arguments[] = {sleep, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&child, "sleep", &actions, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::vector<DeviceHolder> holders;
  for (int i = 0; i < 200 && holders.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    holders = deviceholders(pty.device());
    // Until it runs sleep, the child is a copy of this program.
    if (!holders.empty() && holders[0].program != "sleep") holders.clear();
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(holders[0].pid, child);
  EXPECT_EQ(holders[0].program, "sleep");
}

} // namespace
} // namespace zenitrax::serial
