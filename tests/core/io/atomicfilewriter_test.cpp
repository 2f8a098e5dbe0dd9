#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/io/atomicwrite.h"
#include "support/files.h"
#include "support/tempfolder.h"

namespace zenitrax {
namespace {

namespace fs = std::filesystem;

std::size_t entries(const fs::path &folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder)) ++count;
  return count;
}

// A file written in pieces shows under its name only once committed; until
// then, and when the writer is dropped, the previous file stays as it was.
TEST(AtomicFileWriter, ReplacesTheFileOnlyOnceCommitted) {
  const testsupport::TempFolder folder("atomicwriter");
  const std::string path = folder.file("day.rnx");
  ASSERT_TRUE(testsupport::writetext(path, "old"));
  {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path).ok);
    ASSERT_TRUE(writer.write("dropped ").ok);
    EXPECT_EQ(testsupport::readtext(path), "old");
  }
  EXPECT_EQ(testsupport::readtext(path), "old");
  EXPECT_EQ(entries(folder.path()), 1u) << "the dropped writer's temporary file is gone";

  AtomicFileWriter writer;
  ASSERT_TRUE(writer.open(path).ok);
  for (const char *piece : {"first ", "second ", "third"}) ASSERT_TRUE(writer.write(piece).ok);
  EXPECT_EQ(testsupport::readtext(path), "old");
  ASSERT_TRUE(writer.commit().ok);
  EXPECT_EQ(testsupport::readtext(path), "first second third");
  EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(AtomicFileWriter, RefusesAFolderAndANeverOpenedWriter) {
  const testsupport::TempFolder folder("atomicwriter");
  fs::create_directory(folder.path() / "sub");
  AtomicFileWriter writer;
  const Result opened = writer.open(folder.file("sub"));
  EXPECT_FALSE(opened.ok);
  EXPECT_NE(opened.message.find("not a regular file"), std::string::npos) << opened.message;
  EXPECT_FALSE(writer.commit().ok);
  EXPECT_TRUE(fs::is_directory(folder.path() / "sub"));
}

} // namespace
} // namespace zenitrax
