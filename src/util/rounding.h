// Rounding as the host rounds numbers: a half goes to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). Percentages, colour steps, timer intervals and currency all round this way, so a
// value computed in one control matches the same value computed in another.
//
// std::nearbyint rounds in the current floating-point rounding mode, which is to-nearest-even
// unless changed; nothing in the library changes it, and a caller that does gets what it asked for.
#pragma once

#include <cmath>
#include <cstdint>

namespace corvana {

inline double RoundHalfEven(double value) { return std::nearbyint(value); }

// The same, as an int; the caller keeps the value within the int range.
inline int32_t RoundHalfEvenToInt(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace corvana
