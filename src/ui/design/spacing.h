#pragma once

// The spacing scale: the primitives every padding and gap is built from, and the semantic names
// the component styles use.

namespace spacing {

inline constexpr int kXxs = 2;
inline constexpr int kXs = 4;
inline constexpr int kS = 6;
inline constexpr int kM = 8;
inline constexpr int kL = 12;
inline constexpr int kXl = 16;
inline constexpr int kXxl = 24;

// Between the rows of a list and the lines of a card.
inline constexpr int kRowGap = kL;
// Around the content of a sheet.
inline constexpr int kSheetEdge = 20;
// Inside a card, left and right.
inline constexpr int kCardEdge = 20;

} // namespace spacing
