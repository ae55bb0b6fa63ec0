// PixelBuffer: the memory every window and off-screen image paints into.
//
// Pixels are 32-bit 0xAARRGGBB words in row-major order with no padding (stride == width), the
// layout SDL calls ARGB8888, so a backend can upload a buffer without converting it. Alpha is 0xFF for
// opaque pixels; windows are opaque, pictures may carry alpha. The platform layer owns this type
// because the window system composes and saves buffers; the render layer draws into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvana {

struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  PixelBuffer() = default;
  PixelBuffer(int w, int h, uint32_t fill = 0xFF000000u) { Resize(w, h, fill); }

  void Resize(int w, int h, uint32_t fill = 0xFF000000u) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  uint32_t At(int x, int y) const { return Row(y)[x]; }
  uint32_t& At(int x, int y) { return Row(y)[x]; }
  bool Empty() const { return width == 0 || height == 0; }
};

inline constexpr uint32_t PixelFromRgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF) {
  return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
inline constexpr uint8_t PixelRed(uint32_t p) { return uint8_t(p >> 16); }
inline constexpr uint8_t PixelGreen(uint32_t p) { return uint8_t(p >> 8); }
inline constexpr uint8_t PixelBlue(uint32_t p) { return uint8_t(p); }
inline constexpr uint8_t PixelAlpha(uint32_t p) { return uint8_t(p >> 24); }

}  // namespace corvana
