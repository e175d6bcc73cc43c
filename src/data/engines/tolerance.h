#pragma once

// Threshold comparisons for fractions built from counts: 0.6 - 0.5 >= 0.1 and a swing of
// exactly 0.15 between k/2000 and (k + 300)/2000 must count, which plain doubles miss.
namespace tolerance {

inline constexpr double kEpsilon = 1e-9;

// a >= b, allowing for rounding in a.
constexpr bool geq(double a, double b) { return a >= b - kEpsilon; }
// a <= b, allowing for rounding in a.
constexpr bool leq(double a, double b) { return a <= b + kEpsilon; }
// a > b by more than rounding.
constexpr bool gt(double a, double b) { return a > b + kEpsilon; }
// a < b by more than rounding.
constexpr bool lt(double a, double b) { return a < b - kEpsilon; }

} // namespace tolerance
