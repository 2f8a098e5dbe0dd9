#pragma once
// The sky grids' small facts, each written once: their size, the cell of an
// elevation and azimuth, which positions fall inside, and where a cell lies in
// a picture of the grid.

#include <cassert>

namespace zenitrax {

inline constexpr int kElevationRows = 91;   // elevation 0..90 [deg]
inline constexpr int kAzimuthColumns = 360; // azimuth 0..359 [deg]
inline constexpr int kCellCount = kElevationRows * kAzimuthColumns;

// Whether a reported position has a cell: whole degrees from 0 to 90 up and
// from 0 to 359 around. Anything else is bad input, dropped by the caller.
constexpr bool insidegrid(int elevation, int azimuth) {
  return elevation >= 0 && elevation < kElevationRows && azimuth >= 0 && azimuth < kAzimuthColumns;
}

// Row-major, elevation 0 first, azimuth 0..359 within a row. The one place
// where the (e, a) cell order is spelt out.
constexpr int cellindex(int elevation, int azimuth) {
  assert(insidegrid(elevation, azimuth));
  return elevation * kAzimuthColumns + azimuth;
}

// The scan line of an elevation in a 360 x 91 picture of a grid, whose top
// line is the zenith; the column is the azimuth. Its own inverse.
constexpr int imageline(int elevation) { return kElevationRows - 1 - elevation; }

} // namespace zenitrax
