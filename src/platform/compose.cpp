#include <corvana/platform/compose.h>

#include <corvana/platform/window.h>

namespace corvana {

namespace {

// `origin` is the window's client origin in `out`; `clip` the part of `out` its ancestors leave
// visible, in `out` coordinates.
void ComposeWindow(const Window& window, PixelBuffer& out, Point origin, const Region& clip) {
  Region visible(Rect::FromSize(origin.x, origin.y, window.Width(), window.Height()));
  if (const auto& shape = window.WindowRegion()) {
    Region moved = *shape;
    moved.Offset(origin.x, origin.y);
    visible.Intersect(moved);
  }
  visible.Intersect(clip);
  if (visible.IsEmpty()) return;

  const PixelBuffer& store = window.BackingStore();
  for (const Rect& r : visible.Rects()) {
    for (int y = r.top; y < r.bottom; ++y) {
      const uint32_t* src = store.Row(y - origin.y) + (r.left - origin.x);
      uint32_t* dst = out.Row(y) + r.left;
      for (int x = r.left; x < r.right; ++x) *dst++ = *src++ | 0xFF000000u;
    }
  }
  for (const Window* child : window.Children()) {
    if (!child->Visible()) continue;
    const Rect& b = child->Bounds();
    ComposeWindow(*child, out, Point{origin.x + b.left, origin.y + b.top}, visible);
  }
}

}  // namespace

void Compose(const Window& window, PixelBuffer& out) {
  out.Resize(window.Width(), window.Height(), 0x00000000u);
  ComposeWindow(window, out, Point{0, 0}, Region(Rect{0, 0, out.width, out.height}));
}

PixelBuffer Compose(const Window& window) {
  PixelBuffer out;
  Compose(window, out);
  return out;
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
