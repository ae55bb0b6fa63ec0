#include <corvana/render/trans_blt.h>

#include <cmath>
#include <vector>

#include <corvana/render/primitives_internal.h>
#include <corvana/util/rounding.h>

namespace corvana {

using raster::BlendOver;
using raster::VisibleArea;

namespace {

enum class Recolor { MonoBrush, Brush, Grey, Blend, Copy };

inline uint32_t Grey(uint32_t src) {
  // Two roundings on doubles, halves to even, in the order the weights are applied: red first,
  // then the sum.
  const double red = RoundHalfEven(PixelRed(src) * 0.3);
  const auto g = static_cast<uint8_t>(RoundHalfEven(red + PixelGreen(src) * 0.59 + PixelBlue(src) * 0.11));
  return PixelFromRgb(g, g, g);
}

inline uint32_t ThirdsBlend(uint32_t dst, uint32_t src) {
  auto mix = [](unsigned d, unsigned s) { return uint8_t((d + 2 * s) / 3); };
  return PixelFromRgb(mix(PixelRed(dst), PixelRed(src)), mix(PixelGreen(dst), PixelGreen(src)),
                      mix(PixelBlue(dst), PixelBlue(src)));
}

}  // namespace

void MyTransBlt(Surface& dest, int destX, int destY, int destW, int destH, const Picture& picture,
                const TransBltOptions& o) {
  if (destW == 0 || destH == 0) return;
  const OLE_COLOR maskRgb = TranslateColor(o.MaskColor);
  const OLE_COLOR transColor = o.TransColor == 0 ? maskRgb : ResolveColor(o.TransColor);
  if (destW < 0) destW = picture.Width();
  if (destH < 0) destH = picture.Height();
  if (destW <= 0 || destH <= 0 || picture.IsEmpty()) return;

  const bool isIcon = picture.Type() == PictureType::Icon;
  const PixelBuffer& pic = picture.Pixels();
  // An icon becomes a destW x destH image (its own pixels over the mask colour); a bitmap is only
  // its own pixels, so the area beyond it is left alone.
  const int64_t srcW = isIcon ? destW : std::min(destW, pic.width);
  const int64_t srcH = isIcon ? destH : std::min(destH, pic.height);
  const Rect area = VisibleArea(dest, destX, destY, destX + srcW, destY + srcH);
  if (area.IsEmpty()) return;

  // Source colours are compared as red + green * 256 + blue * 65536, so only a value in that range
  // (a translated colour) can ever match; UseMask False turns transparency off.
  const bool keyed = o.UseMask && transColor <= 0xFFFFFFu;
  const Recolor mode = o.BrushColor >= 0 ? (o.MonoMask ? Recolor::MonoBrush : Recolor::Brush)
                       : o.isGreyscale   ? Recolor::Grey
                       : o.XPBlend       ? Recolor::Blend
                                         : Recolor::Copy;
  const uint32_t brush = PixelFromColor(o.BrushColor >= 0 ? OLE_COLOR(o.BrushColor) : 0);
  const uint32_t maskPx = PixelFromColor(maskRgb);

  const Point org = dest.Origin();
  const int64_t left = int64_t(destX) + org.x;  // buffer position of source pixel (0, 0)
  const int64_t top = int64_t(destY) + org.y;
  PixelBuffer& buf = dest.Target();
  std::vector<uint32_t> iconRow(isIcon ? static_cast<size_t>(area.Width()) : 0);

  for (int y = area.top; y < area.bottom; ++y) {
    const int sy = static_cast<int>(y - top);
    const int sx0 = static_cast<int>(area.left - left);
    const uint32_t* src;
    if (isIcon) {
      for (int i = 0; i < area.Width(); ++i) {
        const int sx = sx0 + i;
        uint32_t p = maskPx;
        if (sx < pic.width && sy < pic.height) {
          const uint32_t ip = pic.At(sx, sy);
          const unsigned a = PixelAlpha(ip);
          p = a == 255 ? ip | 0xFF000000u : a == 0 ? maskPx : BlendOver(maskPx, ip, a);
        }
        iconRow[static_cast<size_t>(i)] = p;
      }
      src = iconRow.data();
    } else {
      src = pic.Row(sy) + sx0;
    }
    uint32_t* dst = buf.Row(y) + area.left;
    for (int i = 0; i < area.Width(); ++i) {
      const uint32_t s = src[i];
      if (keyed && ColorFromPixel(s) == transColor) continue;
      switch (mode) {
        case Recolor::MonoBrush:
          if (PixelRed(s) + PixelGreen(s) + PixelBlue(s) < 385) dst[i] = brush;
          break;
        case Recolor::Brush: dst[i] = brush; break;
        case Recolor::Grey: dst[i] = Grey(s); break;
        case Recolor::Blend: dst[i] = ThirdsBlend(dst[i], s); break;
        case Recolor::Copy: dst[i] = s | 0xFF000000u; break;
      }
    }
  }
}

void PaintPicture(Surface& dest, const Picture& picture, int xDest, int yDest, int width, int height, int xSrc,
                  int ySrc, OLE_COLOR clrMask) {
  CurrentMyFunctions().PaintPicture(dest, picture, xDest, yDest, width, height, xSrc, ySrc, clrMask);
}

void PaintPictureX(Surface& dest, const Picture& picture, int xDest, int yDest, int width, int height, int xSrc,
                   int ySrc, OLE_COLOR clrMask) {
  CurrentMyFunctions().PaintPictureX(dest, picture, xDest, yDest, width, height, xSrc, ySrc, clrMask);
}

}  // namespace corvana
