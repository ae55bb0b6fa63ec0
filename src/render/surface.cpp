/*
 * Implements Surface over a borrowed PixelBuffer. Every write adds the origin and must land inside
 * both clip_ and the buffer. The per-pixel calls test each point, while FillRect, Blit and
 * AlphaBlit intersect once with EffectiveClip and then loop over raw rows. Pixels are stored as
 * 0xAARRGGBB, and Blend gives the rounded source-over mix that BlendPixel and AlphaBlit share.
 */
#include <corvana/render/surface.h>

#include <algorithm>

namespace corvana {

// Only a pointer is kept, so the buffer must outlive the surface; the clip starts as all of it.
Surface::Surface(PixelBuffer& target) : target_(&target) { ResetClip(); }

// A clip wholly outside the buffer becomes empty, and every write is then dropped.
void Surface::SetClip(const Rect& clip) { clip_ = clip.Intersect(Rect{0, 0, target_->width, target_->height}); }

void Surface::ResetClip() { clip_ = Rect{0, 0, target_->width, target_->height}; }

Rect Surface::EffectiveClip() const { return clip_.Intersect(Rect{0, 0, target_->width, target_->height}); }

void Surface::PutPixel(int x, int y, uint32_t pixel) {
  x += origin_.x;
  y += origin_.y;
  if (!clip_.Contains(x, y) || !target_->Contains(x, y)) return;
  target_->At(x, y) = pixel;
}

void Surface::SetPixel(int x, int y, OLE_COLOR rgb) { PutPixel(x, y, PixelFromColor(rgb)); }

OLE_COLOR Surface::GetPixel(int x, int y) const {
  x += origin_.x;
  y += origin_.y;
  if (!clip_.Contains(x, y) || !target_->Contains(x, y)) return 0xFFFFFFFFu;
  return ColorFromPixel(target_->At(x, y));
}

// Each channel rounds to nearest, and the result alpha is the source alpha plus the remaining
// share of the destination's. Example: a white source at alpha 128 over opaque black gives channel
// (255·128 + 127) / 255 = 128 and alpha 128 + (255·127 + 127) / 255 = 255, so opaque stays opaque.
static inline uint32_t Blend(uint32_t dst, uint32_t src, unsigned alpha) {
  // alpha in 0..255; integer rounding (x + 127) / 255 keeps 255 exact and 0 a no-op.
  auto mix = [alpha](unsigned d, unsigned s) { return (s * alpha + d * (255 - alpha) + 127) / 255; };
  unsigned r = mix(PixelRed(dst), PixelRed(src));
  unsigned g = mix(PixelGreen(dst), PixelGreen(src));
  unsigned b = mix(PixelBlue(dst), PixelBlue(src));
  unsigned a = alpha + (PixelAlpha(dst) * (255 - alpha) + 127) / 255;
  return PixelFromRgb(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
}

void Surface::BlendPixel(int x, int y, uint32_t argb) {
  x += origin_.x;
  y += origin_.y;
  if (!clip_.Contains(x, y) || !target_->Contains(x, y)) return;
  unsigned a = PixelAlpha(argb);
  if (a == 0) return;
  uint32_t& d = target_->At(x, y);
  // Full alpha stores the pixel unchanged and skips the blend.
  d = a == 255 ? argb : Blend(d, argb, a);
}

void Surface::FillRect(const Rect& r, OLE_COLOR rgb) {
  // The rectangle is shifted and clipped once, so each row is a single std::fill.
  Rect area = r.Offset(origin_.x, origin_.y).Intersect(EffectiveClip());
  if (area.IsEmpty()) return;
  const uint32_t px = PixelFromColor(rgb);
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = target_->Row(y);
    std::fill(row + area.left, row + area.right, px);
  }
}

void Surface::Blit(int x, int y, const PixelBuffer& src, const Rect& src_rect) {
  // The source rectangle is trimmed to the source buffer first, and the destination is shifted by
  // the amount trimmed. With src_rect.left = -3, s.left becomes 0 and copying starts 3 pixels
  // right of x.
  Rect s = src_rect.Intersect(Rect{0, 0, src.width, src.height});
  if (s.IsEmpty()) return;
  // Destination area, then map back so clipped parts of the source are skipped.
  Rect d = Rect::FromSize(x + origin_.x + (s.left - src_rect.left), y + origin_.y + (s.top - src_rect.top), s.Width(),
                          s.Height());
  Rect c = d.Intersect(EffectiveClip());
  if (c.IsEmpty()) return;
  for (int row = c.top; row < c.bottom; ++row) {
    const uint32_t* from = src.Row(s.top + (row - d.top)) + s.left + (c.left - d.left);
    std::copy(from, from + c.Width(), target_->Row(row) + c.left);
  }
}

void Surface::AlphaBlit(int x, int y, const PixelBuffer& src, const Rect& src_rect, uint8_t opacity) {
  Rect s = src_rect.Intersect(Rect{0, 0, src.width, src.height});
  if (s.IsEmpty() || opacity == 0) return;
  Rect d = Rect::FromSize(x + origin_.x + (s.left - src_rect.left), y + origin_.y + (s.top - src_rect.top), s.Width(),
                          s.Height());
  Rect c = d.Intersect(EffectiveClip());
  if (c.IsEmpty()) return;
  for (int row = c.top; row < c.bottom; ++row) {
    const uint32_t* from = src.Row(s.top + (row - d.top)) + s.left + (c.left - d.left);
    uint32_t* to = target_->Row(row) + c.left;
    for (int i = 0; i < c.Width(); ++i) {
      // The pixel's alpha is scaled by opacity and rounded, so alpha 255 at opacity 128 gives 128.
      // Only alpha 255 at opacity 255 reaches 255, and that pixel is copied with its alpha forced
      // to full.
      unsigned a = (PixelAlpha(from[i]) * opacity + 127) / 255;
      if (a == 255) {
        to[i] = from[i] | 0xFF000000u;
      } else if (a != 0) {
        to[i] = Blend(to[i], from[i], a);
      }
    }
  }
}

}  // namespace corvana
