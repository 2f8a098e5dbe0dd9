#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/io/atomicwrite.h"
#include "support/files.h"
#include "support/tempfolder.h"

namespace zenitrax {
namespace {

namespace fs = std::filesystem;

using testsupport::readtext;

class AtomicWrite : public ::testing::Test {
protected:
  std::string path(const char *name) const { return folder_.file(name); }
  const testsupport::TempFolder folder_{"atomic"};
  const fs::path &dir_ = folder_.path();
  const std::vector<std::uint8_t> bytes_{'n', 'e', 'w'};
};

TEST_F(AtomicWrite, ASymbolicLinkKeepsPointingAtTheReplacedFile) {
  fs::create_directories(dir_ / "real");
  ASSERT_TRUE(testsupport::writetext(path("real/survey.skl"), "old"));
  fs::create_symlink("real/survey.skl", dir_ / "link.skl");
  fs::create_symlink("link.skl", dir_ / "link2.skl"); // a chain of two
  ASSERT_TRUE(writefileatomically(path("link2.skl"), bytes_).ok);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.skl"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link2.skl"));
  EXPECT_EQ(readtext(path("real/survey.skl")), "new");

  // A dangling link creates its target, as a shell redirection would.
  fs::create_symlink("real/fresh.skl", dir_ / "dangling.skl");
  ASSERT_TRUE(writefileatomically(path("dangling.skl"), bytes_).ok);
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.skl"));
  EXPECT_EQ(readtext(path("real/fresh.skl")), "new");
}

TEST_F(AtomicWrite, WhatIsNoRegularFileIsRefusedAndLeftAsItIs) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder");
  fs::create_symlink("fifo", dir_ / "link-to-fifo");
  for (const char *name : {"fifo", "folder", "link-to-fifo"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(checksavetarget(path(name)).ok);
    const Result result = writefileatomically(path(name), bytes_);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(path(name)), std::string::npos);
    EXPECT_NE(result.message.find("not a regular file"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_FALSE(checksavetarget("/dev/null").ok);
  EXPECT_TRUE(checksavetarget(path("not-yet.skl")).ok);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3); // no temporary left
}

TEST_F(AtomicWrite, RemovesTemporariesOfEndedProcessesOnly) {
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const pid_t running = ::fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string stale = path("s.bmp.zenitrax-tmp-") + std::to_string(ended);
  const std::string live = path("s.bmp.zenitrax-tmp-") + std::to_string(running);
  const std::string other = path("other.bmp.zenitrax-tmp-") + std::to_string(ended);
  for (const std::string &file : {stale, live, other}) ASSERT_TRUE(testsupport::writetext(file, "partial"));
  const Result result = writefileatomically(path("s.bmp"), bytes_);
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
  ASSERT_TRUE(result.ok);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));  // its save may still be under way
  EXPECT_TRUE(fs::exists(other)); // another target's business
  EXPECT_EQ(readtext(path("s.bmp")), "new");
}

TEST_F(AtomicWrite, MessagesNameTheUsersFile) {
  const std::string target = path("missing-folder/s.skl");
  const Result result = writefileatomically(target, bytes_);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("\"" + target + "\""), std::string::npos) << result.message;
  EXPECT_EQ(result.message.find("zenitrax-tmp"), std::string::npos) << result.message;
}

} // namespace
} // namespace zenitrax
