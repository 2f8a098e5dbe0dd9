#include "core/completeness/reachablesky.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/sky/angles.h"

namespace zenitrax {
namespace {

constexpr double kEarthRadius = 6371.0; // [km]

} // namespace

namespace {

ReachableRows::Terms shellterms(double latitude, Constellation constellation) {
  const OrbitShell shell = orbitshell(constellation);
  ReachableRows::Terms terms{};
  terms.sinlat = std::sin(latitude * kDeg);
  terms.coslat = std::cos(latitude * kDeg);
  terms.px = kEarthRadius * terms.coslat;
  terms.pz = kEarthRadius * terms.sinlat;
  terms.radius = shell.radius;
  terms.radius2 = shell.radius * shell.radius - kEarthRadius * kEarthRadius;
  terms.limit = std::sin(shell.inclination * kDeg) + 1e-12;
  return terms;
}

// The test for the directions of one elevation, as a function of their
// north component. It runs at every cell of every row: it is always inlined,
// so that its terms stay in registers rather than being read again at each
// cell.
struct RowTest {
  ReachableRows::Terms terms;
  double upcos, upsin; // the site's cosine and sine of latitude times up

  [[gnu::always_inline]] bool operator()(double north) const {
    // Earth-centred frame with the site on the zero meridian: x towards it
    // in the equator's plane, z to the north pole; east adds nothing to z.
    const double dx = -terms.sinlat * north + upcos;
    const double dz = terms.coslat * north + upsin;
    const double along = terms.px * dx + terms.pz * dz;
    const double t = -along + std::sqrt(along * along + terms.radius2);
    return std::fabs((terms.pz + t * dz) / terms.radius) <= terms.limit;
  }
};

// For the elevation whose sine is up: its terms worked out once for the row.
RowTest rowtest(const ReachableRows::Terms &terms, double up) { return {terms, terms.coslat * up, terms.sinlat * up}; }

} // namespace

ReachableRows::ReachableRows(double latitude, Constellation constellation)
    : terms_(shellterms(latitude, constellation)) {
  for (int a = 0; a < kAzimuthColumns; ++a) cosines_[static_cast<std::size_t>(a)] = std::cos(a * kDeg);
}

void ReachableRows::fill(int elevation, std::uint8_t *cells) const {
  const double up = std::sin(elevation * kDeg), level = std::cos(elevation * kDeg);
  const RowTest meets = rowtest(terms_, up);
  // Through plain pointers: an index checked per cell would cost more than
  // the test itself in the checked builds.
  const double *const cosines = cosines_.data();
  int a = 0;
#if defined(__SSE2__)
  // Four directions at a time, two in each vector: every lane makes the
  // operations of RowTest in the same order, each rounded once as a double
  // operation is (no fused multiply-add), so each lane's answer is the
  // scalar test's to the bit.
  const ReachableRows::Terms &t = meets.terms;
  const __m128d negsinlat = _mm_set1_pd(-t.sinlat), coslat = _mm_set1_pd(t.coslat);
  const __m128d upcos = _mm_set1_pd(meets.upcos), upsin = _mm_set1_pd(meets.upsin);
  const __m128d px = _mm_set1_pd(t.px), pz = _mm_set1_pd(t.pz), radius2 = _mm_set1_pd(t.radius2);
  const __m128d radius = _mm_set1_pd(t.radius), limit = _mm_set1_pd(t.limit), levels = _mm_set1_pd(level);
  const __m128d sign = _mm_set1_pd(-0.0);
  const auto test = [&](__m128d cosine) {
    const __m128d north = _mm_mul_pd(levels, cosine);
    const __m128d dx = _mm_add_pd(_mm_mul_pd(negsinlat, north), upcos);
    const __m128d dz = _mm_add_pd(_mm_mul_pd(coslat, north), upsin);
    const __m128d along = _mm_add_pd(_mm_mul_pd(px, dx), _mm_mul_pd(pz, dz));
    const __m128d root = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(along, along), radius2));
    const __m128d distance = _mm_add_pd(_mm_xor_pd(along, sign), root);
    const __m128d z = _mm_div_pd(_mm_add_pd(pz, _mm_mul_pd(distance, dz)), radius);
    return _mm_movemask_pd(_mm_cmple_pd(_mm_andnot_pd(sign, z), limit));
  };
  for (; a + 4 <= kAzimuthColumns; a += 4) {
    const int low = test(_mm_loadu_pd(cosines + a)), high = test(_mm_loadu_pd(cosines + a + 2));
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(low & 1), static_cast<std::uint8_t>(low >> 1),
                                   static_cast<std::uint8_t>(high & 1), static_cast<std::uint8_t>(high >> 1)};
    std::memcpy(cells + a, bytes, sizeof bytes);
  }
#endif
  for (; a < kAzimuthColumns; ++a) cells[a] = meets(level * cosines[a]) ? 1 : 0;
}

bool reachable(double latitude, Constellation constellation, double elevation, double azimuth) {
  const double e = elevation * kDeg, a = azimuth * kDeg;
  return rowtest(shellterms(latitude, constellation), std::sin(e))(std::cos(e) * std::cos(a));
}

std::vector<std::uint8_t> reachablecells(double latitude, Constellation constellation) {
  const ReachableRows rows(latitude, constellation);
  std::vector<std::uint8_t> cells(kCellCount);
  for (int e = 0; e < kElevationRows; ++e) rows.fill(e, cells.data() + cellindex(e, 0));
  return cells;
}

double cellweight(int elevation) {
  // Row e holds the elevations within half a degree of e, inside 0..90.
  const double low = std::max(elevation - 0.5, 0.0) * kDeg;
  const double high = std::min(elevation + 0.5, 90.0) * kDeg;
  return (std::sin(high) - std::sin(low)) / kAzimuthColumns;
}

} // namespace zenitrax
