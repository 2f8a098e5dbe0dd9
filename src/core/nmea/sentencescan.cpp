#include "nmea/sentencescan.h"

#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zenitrax {
namespace {

std::uint8_t foldxor(std::uint64_t wide) {
  wide ^= wide >> 32;
  wide ^= wide >> 16;
  wide ^= wide >> 8;
  return static_cast<std::uint8_t>(wide);
}

// Scalar steps for the last bytes of a text, where a 16-byte load could reach
// past its end.
const char *scalarstar(const char *from, const char *limit, std::uint8_t &x) {
  for (; from < limit; ++from) {
    if (*from == '*' || *from == '$') return from;
    x ^= static_cast<std::uint8_t>(*from);
  }
  return limit;
}

} // namespace

SentenceScan scansentence(const char *start, const char *limit) {
  assert(start < limit && *start == '$');
  const char *at = start + 1;
  std::uint8_t x = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step: where the first "*" or "$" lies, and the XOR of
  // every byte before it (whole steps folded at the end, the last one masked).
  const __m128i dollars = _mm_set1_epi8('$');
  const __m128i stars = _mm_set1_epi8('*');
  __m128i sum = _mm_setzero_si128();
  bool found = false;
  while (limit - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    const int hits =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, dollars), _mm_cmpeq_epi8(bytes, stars)));
    if (hits == 0) {
      sum = _mm_xor_si128(sum, bytes);
      at += 16;
      continue;
    }
    const int before = __builtin_ctz(static_cast<unsigned>(hits));
    // Bytes 0..before-1 of this step: a byte index below before.
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i keep = _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(before)));
    sum = _mm_xor_si128(sum, _mm_and_si128(bytes, keep));
    at += before;
    found = true;
    break;
  }
  alignas(16) std::uint64_t halves[2];
  _mm_store_si128(reinterpret_cast<__m128i *>(halves), sum);
  x = foldxor(halves[0] ^ halves[1]);
  if (!found) at = scalarstar(at, limit, x);
#else
  at = scalarstar(at, limit, x);
#endif
  SentenceScan scan;
  if (at < limit && *at == '*') {
    scan.star = at;
    scan.xorvalue = x;
    // The next "$" is normally a few bytes on, after the checksum digits and CR LF.
    const char *next = at + 1;
    const char *near = limit - next > 8 ? next + 8 : limit;
    while (next < near && *next != '$') ++next;
    if (next == near && near < limit) {
      const void *far = std::memchr(near, '$', static_cast<std::size_t>(limit - near));
      next = far != nullptr ? static_cast<const char *>(far) : limit;
    }
    scan.end = next;
  } else {
    scan.end = at; // the next "$" or the limit: no "*" in between
  }
  return scan;
}

} // namespace zenitrax
