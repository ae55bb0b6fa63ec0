/*
 * Copies a picture rectangle onto a surface pixel by pixel, skipping alpha-0 and mask-coloured
 * pixels and replacing or blending the rest by mode; the source is cut to the picture before the
 * destination is cut to what is visible.
 */
#include <corvana/render/masked_picture.h>

#include <algorithm>

#include <corvana/render/primitives_internal.h>

namespace corvana {

using raster::BlendOver;
using raster::VisibleArea;

void DrawMaskedPicture(Surface& dest, const Picture& picture, int xDest, int yDest, int width, int height, int xSrc,
                       int ySrc, OLE_COLOR clrMask, MaskedCopy mode) {
  if (picture.IsEmpty()) return;
  const PixelBuffer& pic = picture.Pixels();
  // 64-bit arithmetic keeps xSrc + w and the later offsets from overflowing int.
  const int64_t w = width < 0 ? int64_t(pic.width) - xSrc : width;
  const int64_t h = height < 0 ? int64_t(pic.height) - ySrc : height;
  // The source region cut to the picture, and where its top-left lands.
  const int64_t sl = std::max<int64_t>(xSrc, 0), st = std::max<int64_t>(ySrc, 0);
  const int64_t sr = std::min<int64_t>(int64_t(xSrc) + w, pic.width), sb = std::min<int64_t>(int64_t(ySrc) + h, pic.height);
  if (sr <= sl || sb <= st) return;
  // The destination moves by what was cut from the source: xSrc = -5, width 20 over a 10-wide
  // picture gives sl = 0, sr = 10, dl = xDest + 5.
  const int64_t dl = int64_t(xDest) + (sl - xSrc), dt = int64_t(yDest) + (st - ySrc);
  const Rect area = VisibleArea(dest, dl, dt, dl + (sr - sl), dt + (sb - st));
  if (area.IsEmpty()) return;

  const OLE_COLOR key = clrMask == CLR_NONE ? CLR_NONE : ResolveColor(clrMask);
  // False for CLR_NONE and any resolved value above 0xFFFFFF, so keying is then off.
  const bool keyed = key <= 0xFFFFFFu;
  const Point org = dest.Origin();
  PixelBuffer& buf = dest.Target();
  for (int y = area.top; y < area.bottom; ++y) {
    // area includes the surface origin, so the origin is added to dt and dl before mapping back to
    // source rows and columns.
    const int64_t sy = st + (y - (dt + org.y));
    const uint32_t* src = pic.Row(static_cast<int>(sy)) + (sl + (area.left - (dl + org.x)));
    uint32_t* dst = buf.Row(y) + area.left;
    for (int i = 0; i < area.Width(); ++i) {
      const uint32_t s = src[i];
      const unsigned a = PixelAlpha(s);
      if (a == 0 || (keyed && ColorFromPixel(s) == key)) continue;
      if (mode == MaskedCopy::Opaque || a == 255) {
        // Opaque mode gives partly transparent pixels full alpha instead of blending them.
        dst[i] = s | 0xFF000000u;
      } else {
        dst[i] = BlendOver(dst[i], s, a);
      }
    }
  }
}

}  // namespace corvana
