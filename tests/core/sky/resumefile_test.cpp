/*
 * Pins the byte layout of the resume file and what saving and loading may change. An image holds
 * the two signal bounds and then the coverage and SNR grids; the highest coverage is not stored
 * but worked out again on loading. The tests build or save an image from one SkyState, load it
 * into another and compare, then check that failed loads leave the state alone and failed saves
 * leave the folder alone.
 */
#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/sky/resumefile.h"
#include "support/files.h"
#include "support/tempfolder.h"

namespace zenitrax {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own. The member dir_ refers into folder_, so folder_ has to be
// declared first.
class ResumeFile : public ::testing::Test {
protected:
  std::string path(const char *name) const { return folder_.file(name); }
  const testsupport::TempFolder folder_{"resume"};
  const fs::path &dir_ = folder_.path();
};

TEST_F(ResumeFile, LayoutIsLittleEndianBoundsThenGrids) {
  auto sky = std::make_unique<SkyState>();
  // Four different bytes show the byte order: the lowest, 0x04, must come first in the file.
  sky->coveragearray[cellindex(1, 0)] = 0x01020304;
  sky->SNRarray[cellindex(90, 359)] = -2;
  const auto image = buildresumeimage(*sky);
  // Two bounds of 4 bytes and two grids of 91 x 360 cells of 4 bytes: 8 + 2 x 131040 = 262088.
  ASSERT_EQ(image.size(), 262088u);
  const std::uint8_t head[] = {0x0F, 0, 0, 0, 0x32, 0, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), image.begin()));
  // Cell (1, 0) has index 360, so its count starts at 8 + 360 x 4 = 1448.
  EXPECT_EQ(image[1448], 0x04);
  EXPECT_EQ(image[1451], 0x01);
  // The last SNR cell fills the last four bytes, and -2 in two's complement is FE FF FF FF in this
  // order.
  for (std::size_t i = 262084; i < 262088; ++i) EXPECT_EQ(image[i], i == 262084 ? 0xFE : 0xFF);
}

TEST_F(ResumeFile, SaveThenLoadRestoresBoundsAndGridsAndRecomputesMaxcoverage) {
  auto saved = std::make_unique<SkyState>();
  saved->lowestSNR = 12;
  saved->highestSNR = 57;
  saved->coveragearray[cellindex(45, 100)] = 9;
  saved->SNRarray[cellindex(45, 100)] = 180;
  saved->coveragearray[cellindex(3, 7)] = 4;
  ASSERT_TRUE(saveforresume(*saved, path("survey.skl")).ok);
  EXPECT_EQ(fs::file_size(path("survey.skl")), 262088u);

  auto loaded = std::make_unique<SkyState>();
  // Loading must replace this value and not take the larger of the two; the counts in the file, 9
  // and 4, give 9.
  loaded->maxcoverage = 500; // higher than anything in the file
  // From here on the fields are not part of the file, and loading must leave them as they are.
  loaded->satsinview = 11;
  loaded->sat(2).prn = 23;
  loaded->msgsatcount[1] = 2;
  loaded->latitudetext = "N48";
  const LoadResult result = loadtoresume(*loaded, path("survey.skl"));
  ASSERT_EQ(result.outcome, LoadOutcome::loaded);
  EXPECT_EQ(loaded->lowestSNR, 12);
  EXPECT_EQ(loaded->highestSNR, 57);
  EXPECT_EQ(loaded->coveragearray, saved->coveragearray);
  EXPECT_EQ(loaded->SNRarray, saved->SNRarray);
  EXPECT_EQ(loaded->maxcoverage, 9);
  EXPECT_EQ(loaded->satsinview, 11);
  EXPECT_EQ(loaded->sat(2).prn, 23);
  EXPECT_EQ(loaded->msgsatcount[1], 2);
  EXPECT_EQ(loaded->latitudetext, "N48");
}

TEST_F(ResumeFile, AllZeroCountsGiveMaxcoverageZeroAndAnyBoundIsTaken) {
  // The bounds are taken without a range check, so even -3 comes back unchanged.
  for (const std::int32_t bound : {0, 60, -3}) {
    SCOPED_TRACE(bound);
    auto source = std::make_unique<SkyState>();
    source->lowestSNR = bound;
    source->coveragearray[0] = -5; // damaged files are taken as they are
    ASSERT_TRUE(testsupport::writebytes(path("zero.skl"), buildresumeimage(*source)));
    auto sky = std::make_unique<SkyState>();
    // A value left from before. The other cells are all zero, so the highest count is 0 despite
    // the -5.
    sky->maxcoverage = 40;
    ASSERT_EQ(loadtoresume(*sky, path("zero.skl")).outcome, LoadOutcome::loaded);
    EXPECT_EQ(sky->maxcoverage, 0);
    EXPECT_EQ(sky->lowestSNR, bound);
    EXPECT_EQ(sky->coveragearray[0], -5);
  }
}

TEST_F(ResumeFile, WrongSizeOrUnreadableFileChangesNothing) {
  // One state goes through all the failing loads and is checked only at the end, so a partial
  // write by any of them would show. The sizes include one byte too few and one too many.
  auto sky = std::make_unique<SkyState>();
  sky->coveragearray[17] = 3;
  sky->maxcoverage = 3;
  for (const std::size_t size : {std::size_t{262087}, std::size_t{262089}, std::size_t{0}}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(testsupport::writebytes(path("bad.skl"), std::vector<std::uint8_t>(size, 0x11)));
    EXPECT_EQ(loadtoresume(*sky, path("bad.skl")).outcome, LoadOutcome::wrongsize);
  }
  EXPECT_EQ(loadtoresume(*sky, path("missing.skl")).outcome, LoadOutcome::unreadable);
  EXPECT_EQ(loadtoresume(*sky, dir_.string()).outcome, LoadOutcome::unreadable);
  // A FIFO with no writer would block a plain open() for ever.
  ASSERT_EQ(::mkfifo(path("fifo.skl").c_str(), 0600), 0);
  EXPECT_EQ(loadtoresume(*sky, path("fifo.skl")).outcome, LoadOutcome::unreadable);
  // This device never reaches an end, so reading it until the end would not return.
  EXPECT_EQ(loadtoresume(*sky, "/dev/zero").outcome, LoadOutcome::unreadable);
  EXPECT_EQ(sky->coveragearray[17], 3);
  EXPECT_EQ(sky->lowestSNR, 15);
  EXPECT_EQ(sky->maxcoverage, 3);
}

TEST_F(ResumeFile, FailedSaveKeepsThePreviousFile) {
  auto sky = std::make_unique<SkyState>();
  sky->coveragearray[0] = 1;
  ASSERT_TRUE(saveforresume(*sky, path("keep.skl")).ok);
  const Result failed = saveforresume(*sky, path("no-such-dir/keep.skl"));
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.message.find("no-such-dir"), std::string::npos);
  // A target that cannot be replaced (a directory) leaves no temporary file.
  fs::create_directories(dir_ / "occupied.skl" / "inner");
  // The target is a directory with something in it, so a file cannot take its place.
  EXPECT_FALSE(saveforresume(*sky, path("occupied.skl")).ok);
  // Counts only the top level, so "inner" is left out and a forgotten temporary file in this
  // folder would make it three.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 2u); // keep.skl and occupied.skl
  EXPECT_EQ(fs::file_size(path("keep.skl")), 262088u);
}

} // namespace
} // namespace zenitrax
