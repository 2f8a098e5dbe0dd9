#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/display/bmpfile.h"
#include "support/tempfolder.h"

namespace zenitrax {
namespace {

BgrImage pattern(int width, int height) {
  BgrImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setpixel(x, y,
                     {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y)});
  return image;
}

TEST(Bmp, HeadersAndBottomUpRows) {
  const BgrImage image = pattern(360, 91);
  const auto bytes = encodebmp(image);
  ASSERT_EQ(bytes.size(), 54u + 1080u * 91u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  };
  EXPECT_EQ(u32(2), bytes.size());
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(18), 360u);
  EXPECT_EQ(u32(22), 91u);
  EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);
  EXPECT_EQ(bytes[28] | bytes[29] << 8, 24);
  EXPECT_EQ(u32(30), 0u);
  EXPECT_EQ(u32(34), 1080u * 91u);
  // The first stored row is the bottom scan line.
  EXPECT_EQ(bytes[54 + 3 * 5 + 1], 90);
  EXPECT_EQ(bytes[54 + 1080 * 90 + 3 * 5 + 1], 0);
}

TEST(Bmp, RoundTripsEveryWidthPadding) {
  for (const int width : {25, 26, 27, 28, 200, 360}) {
    SCOPED_TRACE(width);
    const BgrImage image = pattern(width, 7);
    const ValueResult<BgrImage> read = decodebmp(encodebmp(image));
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.value, image);
  }
}

TEST(Bmp, RejectsAnythingItDoesNotWrite) {
  const auto good = encodebmp(pattern(26, 3));
  struct Row {
    const char *name;
    std::size_t at; // byte to change, or the new length when truncating
    bool truncate;
  };
  const Row rows[] = {{"signature", 0, false},
                      {"file size", 2, false},
                      {"offset", 10, false},
                      {"header size", 14, false},
                      {"width", 18, false},
                      {"negative height", 25, false},
                      {"planes", 26, false},
                      {"bit depth", 28, false},
                      {"compression", 30, false},
                      {"image size", 34, false},
                      {"resolution", 38, false},
                      {"palette colours", 46, false},
                      {"truncated pixels", 100, true},
                      {"headers only", 20, true},
                      {"first row's padding", 54 + 78, false},
                      {"last row's padding", 54 + 2 * 80 + 79, false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    auto bad = good;
    if (row.truncate) bad.resize(row.at);
    else bad[row.at] ^= 0x80;
    const ValueResult<BgrImage> read = decodebmp(bad);
    EXPECT_FALSE(read.ok);
    EXPECT_FALSE(read.message.empty());
  }
  auto longer = good;
  longer.push_back(0);
  EXPECT_FALSE(decodebmp(longer).ok);
  EXPECT_FALSE(readbmp("/nonexistent/picture.bmp").ok);
}

TEST(Bmp, WrittenFileOpensInAStandardImageTool) {
  if (std::system("command -v identify >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick identify is not installed";
  const testsupport::TempFolder folder("bmp");
  const std::string path = folder.file("identify.bmp");
  ASSERT_TRUE(writebmp(pattern(360, 91), path).ok);
  const ValueResult<BgrImage> read = readbmp(path);
  ASSERT_TRUE(read.ok) << read.message;
  EXPECT_EQ(read.value, pattern(360, 91));
  const std::string command = "identify -format '%w %h %z %m' '" + path + "' 2>&1";
  std::FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char output[256] = {};
  const std::size_t got = std::fread(output, 1, sizeof output - 1, pipe);
  pclose(pipe);
  const std::string described(output, got);
  EXPECT_NE(described.find("360 91"), std::string::npos) << described;
  EXPECT_NE(described.find("BMP"), std::string::npos) << described;
  // ImageMagick reports the depth per channel: 8 bits x 3 channels = 24 bits.
  EXPECT_NE(described.find(" 8 "), std::string::npos) << described;
}

} // namespace
} // namespace zenitrax
