#include "core/interpolation/completeskyline.h"

#include <array>
#include <cassert>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>

namespace zenitrax {
namespace {

constexpr int kTopRow = kElevationRows - 1;

int wrapcolumn(int a) { return a < 0 ? a + kAzimuthColumns : (a >= kAzimuthColumns ? a - kAzimuthColumns : a); }

// A running neighbour sum is a 64-bit real: each addition is done in extended
// precision and rounded back, which is not always what a plain double
// addition gives.
inline double addrounded(double sum, double value) {
  return static_cast<double>(static_cast<long double>(sum) + static_cast<long double>(value));
}

inline double meanof(double sum, int count) { return static_cast<double>(static_cast<long double>(sum) / count); }

// Neighbours of a cell in scan order: rows e-1, e, e+1, and within each
// columns a-1, a, a+1, the cell itself left out; azimuth wraps. The fill stops
// at the horizon and the zenith (5 neighbours there, 8 elsewhere); smoothing
// replaces the row above the zenith by row 89 at the opposite azimuth.
struct Neighbours {
  std::array<int, 8> cells{};
  int count = 0;
};

Neighbours neighbours(int e, int a, bool crosszenith) {
  Neighbours result;
  for (int row = e - 1; row <= e + 1; ++row) {
    if (row < 0) continue;
    if (row > kTopRow && !crosszenith) continue;
    for (int column = a - 1; column <= a + 1; ++column) {
      if (row == e && column == a) continue;
      int r = row;
      int c = wrapcolumn(column);
      if (r > kTopRow) {
        r = kTopRow - 1;
        c = c - 180 < 0 ? c + 180 : c - 180;
      }
      result.cells[static_cast<std::size_t>(result.count++)] = cellindex(r, c);
    }
  }
  return result;
}

// Fill neighbour lists of every cell.
struct NeighbourTable {
  std::vector<Neighbours> fill;
  NeighbourTable() : fill(kCellCount) {
    for (int e = 0; e < kElevationRows; ++e)
      for (int a = 0; a < kAzimuthColumns; ++a)
        fill[static_cast<std::size_t>(cellindex(e, a))] = neighbours(e, a, false);
  }
};

const NeighbourTable &neighbourtable() {
  // Built once and never changed afterwards: a constant, not shared state.
  static const NeighbourTable table;
  return table;
}

} // namespace

SkylineWork averagecells(const SkyState &sky) {
  SkylineWork work;
  std::vector<double> &interparray = work.skyline.interparray;
  interparray.assign(kCellCount, 0.0);
  work.knownarray.assign(kCellCount, 0);
  // Through plain pointers, all of them over kCellCount cells: an index
  // checked per cell would cost more than the cell's work in the checked builds.
  const std::int32_t *const counts = sky.coveragearray.data();
  const std::int32_t *const sums = sky.SNRarray.data();
  double *const averages = interparray.data();
  std::uint8_t *const known = work.knownarray.data();
  // A count of 0 (or less, which only a damaged file holds) is a hole.
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::int32_t count = counts[cell];
    if (count <= 0) {
      work.holecells.push_back(cell);
      continue;
    }
    const double average = static_cast<double>(static_cast<long double>(sums[cell]) / count);
    averages[cell] = average;
    if (average > work.skyline.maxaverage) work.skyline.maxaverage = average;
    known[cell] = 1;
  }
  return work;
}

bool fillholes(SkylineWork &work, int passlimit) {
  const NeighbourTable &table = neighbourtable();
  std::vector<double> &interparray = work.skyline.interparray;
  std::vector<std::uint8_t> &knownarray = work.knownarray;

  // What a pass sets is seen only from the next pass on, so each pass first
  // collects and then applies. Only holes next to a known cell can be
  // filled, so only those are visited: the result is that of visiting all.
  std::vector<int> candidates;
  std::vector<std::uint8_t> iscandidate(kCellCount, 0);
  auto addcandidatesaround = [&](int cell) {
    const Neighbours &around = table.fill[static_cast<std::size_t>(cell)];
    for (int k = 0; k < around.count; ++k) {
      const auto next = static_cast<std::size_t>(around.cells[static_cast<std::size_t>(k)]);
      if (knownarray[next] == 0 && iscandidate[next] == 0) {
        iscandidate[next] = 1;
        candidates.push_back(static_cast<int>(next));
      }
    }
  };
  // The first candidates: the holes with a known neighbour (the neighbours of
  // a cell are those it is a neighbour of). Visiting the holes, not the known
  // cells, costs little on a sky with few holes; the order candidates come
  // in changes nothing, as each pass reads only what the previous one left.
  assert(knownarray.size() == static_cast<std::size_t>(kCellCount));
  std::size_t holes = 0;
  const std::uint8_t *const known = knownarray.data();
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (known[cell] == 1) continue;
    ++holes;
    const Neighbours &around = table.fill[static_cast<std::size_t>(cell)];
    for (int k = 0; k < around.count; ++k)
      if (knownarray[static_cast<std::size_t>(around.cells[static_cast<std::size_t>(k)])] == 1) {
        iscandidate[static_cast<std::size_t>(cell)] = 1;
        candidates.push_back(cell);
        break;
      }
  }

  std::vector<std::pair<int, double>> filled;
  std::vector<int> waiting;
  for (int pass = 0; holes > 0 && pass != passlimit; ++pass) {
    filled.clear();
    waiting.clear();
    for (const int cell : candidates) {
      const Neighbours &around = table.fill[static_cast<std::size_t>(cell)];
      double sum = 0.0;
      int n = 0;
      for (int k = 0; k < around.count; ++k) {
        const auto next = static_cast<std::size_t>(around.cells[static_cast<std::size_t>(k)]);
        if (knownarray[next] == 1) {
          sum = addrounded(sum, interparray[next]);
          ++n;
        }
      }
      if (n >= 2) filled.emplace_back(cell, meanof(sum, n));
      else waiting.push_back(cell);
    }
    // A pass that fills nothing leaves the next pass the same flags: no
    // later pass could fill anything either.
    if (filled.empty()) return false;
    for (const auto &[cell, value] : filled) {
      interparray[static_cast<std::size_t>(cell)] = value;
      knownarray[static_cast<std::size_t>(cell)] = 1;
    }
    holes -= filled.size();
    candidates.swap(waiting);
    for (const auto &[cell, value] : filled) addcandidatesaround(cell);
  }
  return true;
}

namespace {

// Every addition of a neighbour sum is made as addrounded makes it, in
// extended precision and then rounded to a 64-bit real: the filled values,
// and so the pictures, depend on those bits. When no term is negative and
// the positive ones lie within a factor of 146 of each other, every partial
// sum and the next positive term differ in exponent by at most 10 (adding 0
// changes nothing), so the extended sum is exact and a plain double addition
// gives the same bits; a division by 8 then only moves the exponent. Cells
// (or whole passes) that fail the test take the extended-precision path.
struct TermRange {
  double lowest = 0x1p1000;           // smallest term
  double smallestpositive = 0x1p1000; // smallest term above 0
  double largest = 0.0;
  void add(double term) {
    lowest = term < lowest ? term : lowest;
    smallestpositive = term > 0.0 && term < smallestpositive ? term : smallestpositive;
    largest = term > largest ? term : largest;
  }
  bool plain() const {
    return lowest >= 0.0 && largest < 0x1p900 && smallestpositive > 0x1p-900 && largest < 146.0 * smallestpositive;
  }
};

inline double extendedmean(const double *terms, int n) {
  double sum = 0.0;
  for (int k = 0; k < n; ++k) sum = addrounded(sum, terms[k]);
  return meanof(sum, n);
}

inline void gatherterms(const double *grid, const Neighbours &around, double *terms) {
  for (int k = 0; k < around.count; ++k) terms[k] = grid[around.cells[static_cast<std::size_t>(k)]];
}

struct Hole {
  int cell;
  Neighbours around;
};

// Cells with eight neighbours. Each neighbour sum is a chain of eight
// dependent additions, so independent cells side by side keep the processor
// busy.
void smootheight(const double *current, double *next, const std::vector<Hole> &holes, bool allplain) {
  if (allplain) {
    for (const Hole &hole : holes) {
      double sum = 0.0;
      for (int k = 0; k < 8; ++k) sum += current[hole.around.cells[static_cast<std::size_t>(k)]];
      next[hole.cell] = sum * 0.125;
    }
    return;
  }
  std::size_t i = 0;
#if defined(__SSE2__)
  // Two cells side by side, one in each half of a vector: each half adds in
  // the same order as the plain loop, and the range test runs along.
  const __m128d zero = _mm_setzero_pd();
  const __m128d big = _mm_set1_pd(0x1p1000);
  for (; i + 2 <= holes.size(); i += 2) {
    const Neighbours &first = holes[i].around;
    const Neighbours &second = holes[i + 1].around;
    __m128d sum = zero;
    __m128d lowest = big;
    __m128d smallestpositive = big;
    __m128d largest = zero;
    for (std::size_t k = 0; k < 8; ++k) {
      const __m128d term = _mm_loadh_pd(_mm_load_sd(current + first.cells[k]), current + second.cells[k]);
      sum = _mm_add_pd(sum, term);
      lowest = _mm_min_pd(lowest, term);
      largest = _mm_max_pd(largest, term);
      // Zeros count as "big" for the smallest positive term.
      smallestpositive = _mm_min_pd(smallestpositive, _mm_or_pd(term, _mm_and_pd(_mm_cmpeq_pd(term, zero), big)));
    }
    const __m128d plain =
        _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(lowest, zero), _mm_cmplt_pd(largest, _mm_set1_pd(0x1p900))),
                   _mm_and_pd(_mm_cmpgt_pd(smallestpositive, _mm_set1_pd(0x1p-900)),
                              _mm_cmplt_pd(largest, _mm_mul_pd(smallestpositive, _mm_set1_pd(146.0)))));
    const int plainlanes = _mm_movemask_pd(plain);
    double means[2];
    _mm_storeu_pd(means, _mm_mul_pd(sum, _mm_set1_pd(0.125)));
    for (std::size_t lane = 0; lane < 2; ++lane) {
      if ((plainlanes >> lane & 1) == 0) {
        double terms[8];
        gatherterms(current, holes[i + lane].around, terms);
        means[lane] = extendedmean(terms, 8);
      }
      next[holes[i + lane].cell] = means[lane];
    }
  }
#endif
  for (; i < holes.size(); ++i) {
    double terms[8];
    gatherterms(current, holes[i].around, terms);
    TermRange range;
    // Every hole here has eight neighbours (the caller sorts them so): all
    // eight terms are gathered, which the analyzer cannot follow.
    for (int k = 0; k < 8; ++k) range.add(terms[k]); // NOLINT(clang-analyzer-core.CallAndMessage)
    double sum = 0.0;
    for (int k = 0; k < 8; ++k) sum += terms[k];
    next[holes[i].cell] = range.plain() ? sum * 0.125 : extendedmean(terms, 8);
  }
}

} // namespace

void smoothholes(SkylineWork &work, int passes, const SmoothingProgress &progress) {
  std::vector<double> &interparray = work.skyline.interparray;
  // Observed cells never change, so the two grids can simply trade places.
  std::vector<double> interpnext = interparray;
  // A pass reads only the previous pass's values, so cells may be taken in
  // any order: those with eight neighbours go together.
  std::vector<Hole> eight;
  std::vector<Hole> others;
  for (const int cell : work.holecells) {
    const Hole hole{cell, neighbours(cell / kAzimuthColumns, cell % kAzimuthColumns, true)};
    (hole.around.count == 8 ? eight : others).push_back(hole);
  }
  // The range of the whole grid is that of the observed cells, which stays,
  // joined with that of the holes, which each pass changes.
  TermRange observed;
  auto hole = work.holecells.begin();
  const double *const values = interparray.data(); // kCellCount of them
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (hole != work.holecells.end() && *hole == cell) ++hole;
    else observed.add(values[cell]);
  }
  for (int pass = 0; pass < passes; ++pass) {
    if (progress) progress(pass);
    const double *current = interparray.data();
    double *next = interpnext.data();
    // When the values of the whole grid pass the test, so does every cell.
    TermRange range = observed;
    for (const int cell : work.holecells) range.add(current[cell]);
    smootheight(current, next, eight, range.plain());
    for (const Hole &hole : others) {
      double terms[8];
      gatherterms(current, hole.around, terms);
      next[hole.cell] = extendedmean(terms, hole.around.count);
    }
    interparray.swap(interpnext);
  }
}

std::optional<CompletedSkyline> completeskyline(const SkyState &sky, const SmoothingProgress &progress) {
  SkylineWork work = averagecells(sky);
  if (!fillholes(work)) return std::nullopt;
  smoothholes(work, kSmoothingPasses, progress);
  return std::move(work.skyline);
}

} // namespace zenitrax
