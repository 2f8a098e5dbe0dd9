#include "core/display/bmpfile.h"

#include <cassert>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/io/atomicwrite.h"
#include "core/io/littleendian.h"

namespace zenitrax {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;

std::size_t rowbytes(int width) { return (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3}; }

ValueResult<BgrImage> reject(const std::string &why) {
  return {Result::failure("not a 24-bit BMP file as written here: " + why)};
}

} // namespace

std::vector<std::uint8_t> encodebmp(const BgrImage &image) {
  const std::size_t row = rowbytes(image.width());
  const std::size_t imagesize = row * static_cast<std::size_t>(image.height());
  std::vector<std::uint8_t> out(kPixelOffset + imagesize, 0);
  out[0] = 'B';
  out[1] = 'M';
  put32le(&out[2], static_cast<std::uint32_t>(out.size()));
  put32le(&out[10], kPixelOffset);
  put32le(&out[14], kInfoHeaderSize);
  put32le(&out[18], static_cast<std::uint32_t>(image.width()));
  put32le(&out[22], static_cast<std::uint32_t>(image.height())); // positive: bottom-up rows
  put16le(&out[26], 1);                                          // planes
  put16le(&out[28], 24);                                         // bits per pixel
  put32le(&out[34], static_cast<std::uint32_t>(imagesize));
  for (int y = 0; y < image.height(); ++y) {
    const std::size_t at = kPixelOffset + row * static_cast<std::size_t>(image.height() - 1 - y);
    std::memcpy(&out[at], image.scanline(y), static_cast<std::size_t>(image.stride()));
  }
  return out;
}

Result writebmp(const BgrImage &image, const std::string &path) { return writefileatomically(path, encodebmp(image)); }

ValueResult<BgrImage> decodebmp(const std::vector<std::uint8_t> &bytes) {
  if (bytes.size() < kPixelOffset) return reject("shorter than its headers");
  if (bytes[0] != 'B' || bytes[1] != 'M') return reject("no \"BM\" signature");
  if (get32le(&bytes[2]) != bytes.size()) return reject("file size field does not match the file");
  if (get32le(&bytes[6]) != 0) return reject("reserved fields are not 0");
  if (get32le(&bytes[10]) != kPixelOffset) return reject("pixels do not start at offset 54");
  if (get32le(&bytes[14]) != kInfoHeaderSize) return reject("information header is not 40 bytes");
  const auto width = static_cast<std::int32_t>(get32le(&bytes[18]));
  const auto height = static_cast<std::int32_t>(get32le(&bytes[22]));
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return reject("width or height out of range");
  if (get16le(&bytes[26]) != 1 || get16le(&bytes[28]) != 24) return reject("not 1 plane of 24 bits per pixel");
  if (get32le(&bytes[30]) != 0) return reject("compressed");
  const std::size_t row = rowbytes(width);
  const std::size_t imagesize = row * static_cast<std::size_t>(height);
  if (get32le(&bytes[34]) != imagesize) return reject("image size field does not match the rows");
  for (std::size_t at = 38; at < kPixelOffset; at += 4)
    if (get32le(&bytes[at]) != 0) return reject("resolution or palette fields are not 0");
  if (bytes.size() != kPixelOffset + imagesize) return reject("pixel data does not match the size");

  const std::size_t pixels = 3 * static_cast<std::size_t>(width);
  for (std::size_t at = kPixelOffset + pixels; at < bytes.size(); at += row)
    for (std::size_t pad = 0; pad < row - pixels; ++pad)
      if (bytes[at + pad] != 0) return reject("row padding is not 0");

  ValueResult<BgrImage> result;
  result.value = BgrImage(width, height);
  assert(static_cast<std::size_t>(result.value.stride()) == pixels);
  for (int y = 0; y < height; ++y) {
    const std::size_t at = kPixelOffset + row * static_cast<std::size_t>(height - 1 - y);
    std::memcpy(result.value.scanline(y), &bytes[at], pixels);
  }
  return result;
}

ValueResult<BgrImage> readbmp(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {Result::failure("cannot open \"" + path + "\"")};
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return {Result::failure("cannot read \"" + path + "\"")};
  ValueResult<BgrImage> result = decodebmp(bytes);
  if (!result.ok) result.message = "\"" + path + "\": " + result.message;
  return result;
}

} // namespace zenitrax
