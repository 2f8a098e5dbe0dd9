#pragma once
// Angles: the degree is the unit of every position in the survey, radians
// only what the trigonometric functions take.

#include <numbers>

namespace zenitrax {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDeg = kPi / 180.0; // radians in a degree

// Radians as degrees * pi / 180, rounded after each step: the horizon's fits
// and files were worked out so, and degrees * kDeg can differ in the last bit.
constexpr double radians(double degrees) { return degrees * kPi / 180.0; }

} // namespace zenitrax
