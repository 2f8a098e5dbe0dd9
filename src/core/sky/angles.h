#pragma once
// Angles: the degree is the unit of every position in the survey, radians
// only what the trigonometric functions take.

#include <numbers>

namespace zenitrax {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDeg = kPi / 180.0; // radians in a degree

} // namespace zenitrax
