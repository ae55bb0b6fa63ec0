// Raster helpers shared by the primitive and picture routines (not part of the public API).
//
// They turn drawing coordinates into the part of the target buffer a Surface lets us write, once per
// operation, so inner loops run on plain row pointers with no per-pixel clipping. Coordinates are
// widened to 64 bits before the origin is added: callers may pass any int without overflow.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <corvana/platform/geometry.h>
#include <corvana/render/surface.h>

namespace corvana::raster {

inline int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The part of [left, right) x [top, bottom), in drawing coordinates, that the surface shows, in
// buffer coordinates. Empty when nothing is visible.
inline Rect VisibleArea(const Surface& s, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const Point o = s.Origin();
  Rect r{ClampToInt(left + o.x), ClampToInt(top + o.y), ClampToInt(right + o.x), ClampToInt(bottom + o.y)};
  return r.Intersect(s.EffectiveClip());
}

// Stores one pixel value n times. The compiler does not vectorise std::fill_n of 32-bit values at
// -O2, and a window-sized fill should cost about what memset of the same bytes costs, so the aligned
// middle is written 16 bytes at a time.
inline void FillRow(uint32_t* p, size_t n, uint32_t pixel) {
#if defined(__SSE2__)
  while (n != 0 && (reinterpret_cast<uintptr_t>(p) & 15) != 0) {
    *p++ = pixel;
    --n;
  }
  const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
  for (; n >= 16; n -= 16, p += 16) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 4), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 8), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 12), v);
  }
  for (; n >= 4; n -= 4, p += 4) _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
#endif
  std::fill_n(p, n, pixel);
}

// Fills an area already clipped by VisibleArea. Rows spanning the whole buffer width are contiguous
// and filled as one run.
inline void FillArea(PixelBuffer& buf, const Rect& area, uint32_t pixel) {
  if (area.IsEmpty()) return;
  const size_t n = static_cast<size_t>(area.Width());
  if (area.left == 0 && area.right == buf.width) {
    FillRow(buf.Row(area.top), n * static_cast<size_t>(area.Height()), pixel);
    return;
  }
  for (int y = area.top; y < area.bottom; ++y) FillRow(buf.Row(y) + area.left, n, pixel);
}

// Source-over of one colour on another by `alpha` (0-255), rounded to nearest; the result is opaque.
inline uint32_t BlendOver(uint32_t dst, uint32_t src, unsigned alpha) {
  auto mix = [alpha](unsigned d, unsigned s) { return uint8_t((s * alpha + d * (255 - alpha) + 127) / 255); };
  return PixelFromRgb(mix(PixelRed(dst), PixelRed(src)), mix(PixelGreen(dst), PixelGreen(src)),
                      mix(PixelBlue(dst), PixelBlue(src)));
}

}  // namespace corvana::raster
