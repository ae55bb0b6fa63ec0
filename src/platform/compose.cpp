#include <corvana/platform/compose.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

// Copies the window's pixels of `area` (in `out` coordinates) except where `covers` lie: the parts
// that shown children paint over anyway, so a full compose writes each pixel once. Covers may
// overlap; they are cut into horizontal bands inside which the same covers span every row.
void CopyUncovered(PixelBuffer& out, const PixelBuffer& store, Point origin, const Rect& area,
                   const std::vector<Rect>& covers) {
  auto copy = [&](int top, int bottom, int left, int right) {
    for (int y = top; y < bottom; ++y)
      CopyOpaque(out.Row(y) + left, store.Row(y - origin.y) + (left - origin.x), right - left);
  };
  std::vector<Rect> cut;
  std::vector<int> edges{area.top, area.bottom};
  for (const Rect& c : covers) {
    const Rect r = c.Intersect(area);
    if (r.IsEmpty()) continue;
    cut.push_back(r);
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  if (cut.empty()) {
    copy(area.top, area.bottom, area.left, area.right);
    return;
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::sort(cut.begin(), cut.end(), [](const Rect& a, const Rect& b) { return a.left < b.left; });
  for (size_t band = 0; band + 1 < edges.size(); ++band) {
    const int top = edges[band], bottom = edges[band + 1];
    int x = area.left;
    for (const Rect& c : cut) {
      if (c.top > top || c.bottom < bottom) continue;
      if (c.left > x) copy(top, bottom, x, c.left);
      x = std::max(x, c.right);
    }
    if (x < area.right) copy(top, bottom, x, area.right);
  }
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

  const Rect visible_bounds = visible.Bounds();
  std::vector<Rect> covers;
  for (const Window* child : window.Children()) {
    if (!child->Visible()) continue;
    const Rect frame = child->Bounds().Offset(origin.x, origin.y);
    if (frame.Intersect(visible_bounds).IsEmpty()) continue;
    if (const auto& shape = child->WindowRegion()) {
      for (const Rect& r : shape->Rects()) covers.push_back(r.Offset(frame.left, frame.top).Intersect(frame));
    } else {
      covers.push_back(frame);
    }
  }
  const PixelBuffer& store = window.BackingStore();
  for (const Rect& r : visible.Rects()) CopyUncovered(out, store, origin, r, covers);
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
