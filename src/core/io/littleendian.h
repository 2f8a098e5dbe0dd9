#pragma once
// Little-endian integers in byte images, whatever the host's byte order.

#include <cstdint>

namespace zenitrax {

inline void put16le(std::uint8_t *out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put32le(std::uint8_t *out, std::uint32_t value) {
  put16le(out, value & 0xFFFF);
  put16le(out + 2, value >> 16);
}

inline std::uint32_t get16le(const std::uint8_t *in) { return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8; }

inline std::uint32_t get32le(const std::uint8_t *in) { return get16le(in) | get16le(in + 2) << 16; }

} // namespace zenitrax
