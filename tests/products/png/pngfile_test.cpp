/*
 * Checks the PNG encoder, the decoder and the picture writer against each other and against the
 * BMP reader, with the pixels as the common measure. The written pictures go through files in a
 * temporary folder, while the byte-level cases stay in memory. Damaged input is mostly made from a
 * good encoding, so that one change to its bytes is what the decoder has to catch.
 */
#include <memory>

#include <gtest/gtest.h>

#include "core/display/bmpfile.h"
#include "core/display/skyimages.h"
#include "products/png/picturefile.h"
#include "products/png/pngfile.h"
#include "support/simulatedsurvey.h"
#include "support/tempfolder.h"

namespace zenitrax {
namespace {

TEST(PngFile, PicturesOfTheCliAreTheSamePixelsAsPngAndAsBmp) {
  // The coverage and skyline pictures of a simulated hour, through the
  // picture writer under both names, read back by libpng and by the BMP reader.
  const auto sky = testsupport::simulatedsurvey({.hours = 1.0});
  auto images = std::make_unique<SkyImages>();
  repaintskyimages(*sky, *images);
  const testsupport::TempFolder folder("png");
  for (const BgrImage *image : {&images->coverage, &images->skyline}) {
    // Both passes use the same two names, so the skyline also has to replace the coverage picture
    // written before it.
    const std::string png = folder.file("picture.PNG");
    const std::string bmp = folder.file("picture.bmp");
    ASSERT_TRUE(writepicture(*image, png).ok);
    ASSERT_TRUE(writepicture(*image, bmp).ok);
    const ValueResult<BgrImage> frompng = readpng(png);
    ASSERT_TRUE(frompng.ok) << frompng.message;
    const ValueResult<BgrImage> frombmp = readbmp(bmp);
    ASSERT_TRUE(frombmp.ok) << frombmp.message;
    EXPECT_EQ(frompng.value, frombmp.value);
    EXPECT_EQ(frompng.value, *image);
  }
}

TEST(PngFile, SamePictureSameBytes) {
  BgrImage image(7, 3);
  image.setpixel(6, 2, {1, 2, 3});
  EXPECT_EQ(encodepng(image), encodepng(image));
  const std::vector<std::uint8_t> bytes = encodepng(image);
  // The range up to begin() + 8 below is valid only if eight bytes are there, so a shorter result
  // ends the test here.
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
}

TEST(PngFile, DamagedFilesAreRefusedWithAReason) {
  BgrImage image(40, 20, {9, 99, 199});
  const std::vector<std::uint8_t> good = encodepng(image);
  struct Case {
    const char *name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<std::uint8_t> flipped = good;
  flipped[good.size() / 2] ^= 0xFF; // breaks a CRC or the compressed data
  const Case cases[] = {
      {"empty", {}}, {"not a PNG", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}}, {"truncated", truncated}, {"flipped", flipped}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ValueResult<BgrImage> result = decodepng(c.bytes);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.empty());
  }
  EXPECT_FALSE(readpng("/nonexistent/zenitrax.png").ok);
}

TEST(PngFile, NameDecidesTheFormat) {
  for (const char *name : {"a.png", "A.PNG", "dir.bmp/x.Png"}) EXPECT_TRUE(wantspng(name)) << name;
  // "png" has no dot, "a.png.bmp" ends in another extension, and ".pn" and the empty name are
  // shorter than the extension itself.
  for (const char *name : {"a.bmp", "png", "a.png.bmp", ".pn", ""}) EXPECT_FALSE(wantspng(name)) << name;
}

} // namespace
} // namespace zenitrax
