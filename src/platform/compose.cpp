#include <corvana/platform/compose.h>

#include <algorithm>
#include <cstring>

#include <corvana/platform/window.h>

namespace corvana {

namespace {

// Copies a row of pixels, making each opaque. Spelled out over four-pixel vectors because the plain
// loop stays scalar at -O2 (the rows might overlap as far as the compiler knows), and this loop runs
// over every damaged pixel of every present: written this way it runs at the speed of a memcpy.
void CopyOpaque(uint32_t* dst, const uint32_t* src, int count) {
  using Lanes = uint32_t __attribute__((vector_size(16)));
  constexpr Lanes kOpaque = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    Lanes a, b;
    std::memcpy(&a, src + i, sizeof a);
    std::memcpy(&b, src + i + 4, sizeof b);
    a |= kOpaque;
    b |= kOpaque;
    std::memcpy(dst + i, &a, sizeof a);
    std::memcpy(dst + i + 4, &b, sizeof b);
  }
  for (; i < count; ++i) dst[i] = src[i] | 0xFF000000u;
}

// `origin` is the window's client origin in `out`; `clip` the part of `out` its ancestors leave
// visible (and the caller asked for), in `out` coordinates, `clip_bounds` its bounding rectangle.
void ComposeWindow(const Window& window, PixelBuffer& out, Point origin, const Region& clip, const Rect& clip_bounds) {
  const Rect frame = Rect::FromSize(origin.x, origin.y, window.Width(), window.Height());
  // Most windows of a partial compose lie wholly outside it: they cost one rectangle test.
  if (frame.Intersect(clip_bounds).IsEmpty()) return;
  Region visible(frame);
  if (const auto& shape = window.WindowRegion()) {
    Region moved = *shape;
    moved.Offset(origin.x, origin.y);
    visible.Intersect(moved);
  }
  visible.Intersect(clip);
  if (visible.IsEmpty()) return;

  const PixelBuffer& store = window.BackingStore();
  for (const Rect& r : visible.Rects())
    for (int y = r.top; y < r.bottom; ++y)
      CopyOpaque(out.Row(y) + r.left, store.Row(y - origin.y) + (r.left - origin.x), r.Width());
  const Rect visible_bounds = visible.Bounds();
  for (const Window* child : window.Children()) {
    if (!child->Visible()) continue;
    const Rect& b = child->Bounds();
    ComposeWindow(*child, out, Point{origin.x + b.left, origin.y + b.top}, visible, visible_bounds);
  }
}

}  // namespace

void ComposeArea(const Window& window, PixelBuffer& out, std::span<const Rect> area) {
  const Rect client = window.ClientRect();
  Region clip;
  for (const Rect& r : area) clip.Union(r.Intersect(client));
  if (clip.IsEmpty()) return;
  // A root shaped by a region leaves the rest transparent: the backend shapes its window by that.
  if (const auto& shape = window.WindowRegion()) {
    Region outside = clip;
    outside.Subtract(*shape);
    for (const Rect& r : outside.Rects())
      for (int y = r.top; y < r.bottom; ++y) std::fill_n(out.Row(y) + r.left, r.Width(), 0x00000000u);
  }
  ComposeWindow(window, out, Point{0, 0}, clip, clip.Bounds());
}

void Compose(const Window& window, PixelBuffer& out) {
  // Every pixel is composed or cleared below, so a buffer of the right size is not filled first.
  if (out.width != window.Width() || out.height != window.Height())
    out.Resize(window.Width(), window.Height(), 0x00000000u);
  const Rect whole = window.ClientRect();
  ComposeArea(window, out, std::span<const Rect>(&whole, 1));
}

PixelBuffer Compose(const Window& window) {
  PixelBuffer out;
  Compose(window, out);
  return out;
}

void CopyArea(PixelBuffer& dst, const PixelBuffer& src, std::span<const Rect> area) {
  const Rect both{0, 0, std::min(dst.width, src.width), std::min(dst.height, src.height)};
  for (const Rect& a : area) {
    const Rect r = a.Intersect(both);
    for (int y = r.top; y < r.bottom; ++y) std::copy_n(src.Row(y) + r.left, r.Width(), dst.Row(y) + r.left);
  }
}

void BlendOnto(PixelBuffer& dst, int x, int y, const PixelBuffer& src, uint8_t opacity) {
  Rect area = Rect::FromSize(x, y, src.width, src.height).Intersect(Rect{0, 0, dst.width, dst.height});
  for (int dy = area.top; dy < area.bottom; ++dy) {
    const uint32_t* s = src.Row(dy - y) + (area.left - x);
    uint32_t* d = dst.Row(dy) + area.left;
    for (int dx = area.left; dx < area.right; ++dx, ++s, ++d) {
      uint32_t a = (uint32_t(PixelAlpha(*s)) * opacity + 127) / 255;
      if (a == 0) continue;
      if (a == 255) {
        *d = *s | 0xFF000000u;
        continue;
      }
      auto mix = [a](uint32_t fg, uint32_t bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
      *d = PixelFromRgb(uint8_t(mix(PixelRed(*s), PixelRed(*d))), uint8_t(mix(PixelGreen(*s), PixelGreen(*d))),
                        uint8_t(mix(PixelBlue(*s), PixelBlue(*d))), PixelAlpha(*d));
    }
  }
}

}  // namespace corvana
