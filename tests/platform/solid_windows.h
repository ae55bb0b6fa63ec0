// Windows filled with one opaque colour each, so that a composed or presented pixel names the window
// it came from.
#pragma once

#include <algorithm>
#include <cstdint>

#include <corvana/platform/window.h>

namespace corvana::testing {

inline constexpr uint32_t kRed = 0xFFFF0000u;
inline constexpr uint32_t kBlue = 0xFF0000FFu;
inline constexpr uint32_t kGreen = 0xFF00FF00u;
inline constexpr uint32_t kGrey = 0xFF808080u;
inline constexpr uint32_t kYellow = 0xFFFFFF00u;

inline void Fill(Window& w, uint32_t pixel) {
  PixelBuffer& store = w.BackingStore();
  std::fill(store.pixels.begin(), store.pixels.end(), pixel);
}

}  // namespace corvana::testing
