#pragma once
// A 24-bit picture as the window shows it: rows of blue-green-red bytes with
// no padding, scan line 0 at the top.

#include <cassert>
#include <cstdint>
#include <vector>

namespace zenitrax {

struct Bgr {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  friend bool operator==(const Bgr &, const Bgr &) = default;
};

inline constexpr Bgr grey(std::uint8_t value) { return {value, value, value}; }

class BgrImage {
public:
  BgrImage() = default;
  BgrImage(int width, int height, Bgr fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return 3 * width_; } // bytes per scan line
  std::uint8_t *scanline(int y) {
    assert(y >= 0 && y < height_);
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride());
  }
  const std::uint8_t *scanline(int y) const {
    assert(y >= 0 && y < height_);
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride());
  }
  Bgr pixel(int x, int y) const {
    assert(x >= 0 && x < width_);
    const std::uint8_t *p = scanline(y) + 3 * x;
    return {p[0], p[1], p[2]};
  }
  void setpixel(int x, int y, Bgr colour) {
    assert(x >= 0 && x < width_);
    std::uint8_t *p = scanline(y) + 3 * x;
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
  }
  const std::vector<std::uint8_t> &bytes() const { return pixels_; }
  std::uint8_t *data() { return pixels_.data(); }
  friend bool operator==(const BgrImage &, const BgrImage &) = default;

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

} // namespace zenitrax
