#include "products/png/pngfile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include <png.h>

#include "core/io/atomicwrite.h"
#include "core/io/systemerror.h"

namespace zenitrax {
namespace {

// libpng reports an error by a long jump back to the setjmp of the call that
// started the work. The functions that set one hold nothing with a
// destructor, so the jump skips no clean-up; the message is kept here.
struct ErrorText {
  char text[160] = "";
};

void onerror(png_structp png, png_const_charp message) {
  auto *error = static_cast<ErrorText *>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}
void onwarning(png_structp, png_const_charp) {}

struct Writer {
  std::vector<std::uint8_t> *out;
};

void appendbytes(png_structp png, png_bytep data, png_size_t length) {
  auto *writer = static_cast<Writer *>(png_get_io_ptr(png));
  bool grown = true;
  try {
    writer->out->insert(writer->out->end(), data, data + length);
  } catch (const std::bad_alloc &) {
    grown = false; // no exception may cross libpng's frames
  }
  if (!grown) png_error(png, "out of memory");
}
void noflush(png_structp) {}

struct Reader {
  const std::vector<std::uint8_t> *bytes;
  std::size_t at;
};

void readbytes(png_structp png, png_bytep data, png_size_t length) {
  auto *reader = static_cast<Reader *>(png_get_io_ptr(png));
  if (length > reader->bytes->size() - reader->at) png_error(png, "the file ends early");
  std::memcpy(data, reader->bytes->data() + reader->at, length);
  reader->at += length;
}

bool writeall(png_structp png, png_infop info, const BgrImage &image, PngCompression compression) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The pictures are flat areas and sharp edges: unfiltered rows compress
  // best and fastest.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, compression == PngCompression::fast ? 1 : 6);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < image.height(); ++y) png_write_row(png, image.scanline(y));
  png_write_end(png, nullptr);
  return true;
}

// Reads the header and sets the conversion to 8-bit blue, green, red.
bool readheader(png_structp png, png_infop info, png_uint_32 &width, png_uint_32 &height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > 16384 || height > 16384) png_error(png, "picture size out of range");
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != 3 * static_cast<png_size_t>(width)) png_error(png, "unexpected row layout");
  return true;
}

bool readrows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

} // namespace

std::vector<std::uint8_t> encodepng(const BgrImage &image, PngCompression compression) {
  std::vector<std::uint8_t> out;
  Writer writer{&out};
  ErrorText error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onerror, onwarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    throw std::bad_alloc();
  }
  png_set_write_fn(png, &writer, appendbytes, noflush);
  const bool written = writeall(png, info, image, compression);
  png_destroy_write_struct(&png, &info);
  // Writing a valid picture to memory fails only for want of memory.
  if (!written) throw std::bad_alloc();
  return out;
}

Result writepng(const BgrImage &image, const std::string &path) { return writefileatomically(path, encodepng(image)); }

ValueResult<BgrImage> decodepng(const std::vector<std::uint8_t> &bytes) {
  ValueResult<BgrImage> result;
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return {Result::failure("not a PNG file")};
  ErrorText error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onerror, onwarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::bad_alloc();
  }
  Reader reader{&bytes, 0};
  png_set_read_fn(png, &reader, readbytes);
  png_uint_32 width = 0, height = 0;
  bool ok = readheader(png, info, width, height);
  if (ok) {
    BgrImage image(static_cast<int>(width), static_cast<int>(height));
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.scanline(static_cast<int>(y));
    ok = readrows(png, rows.data());
    if (ok) result.value = std::move(image);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  result.ok = ok;
  if (!ok) result.message = error.text;
  return result;
}

ValueResult<BgrImage> readpng(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {systemfailure("cannot open", path, errno)};
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ValueResult<BgrImage> result = decodepng(bytes);
  if (!result.ok) result.message = "\"" + path + "\": " + result.message;
  return result;
}

} // namespace zenitrax
