// Pictures drawn with a transparent colour or recoloured.
//
// MyTransBlt is how every control draws its picture: plain (one colour transparent), blended over
// the background (the XP "ghost" look), greyed (disabled) or as a flat silhouette in one colour. It
// works pixel by pixel on the destination region; for each source pixel, in this order:
//
//   source colour == transColor (and useMask)      -> destination stays
//   brushColor >= 0 and monoMask                   -> brush if r + g + b < 385, else stays
//   brushColor >= 0                                -> brush
//   isGreyscale                                    -> grey round(round(r * 0.3) + g * 0.59 + b * 0.11)
//   xpBlend                                        -> (destination + 2 * source) / 3 per channel
//   otherwise                                      -> source
//
// Roundings are to nearest with halves to even, on doubles, so red 255 greys to 76 and green to 150.
// A bitmap is used as it is (its top-left destW x destH region; destination pixels beyond the
// picture stay); an icon is first drawn by its mask onto a destW x destH image filled with the mask
// colour, so its transparent parts carry the mask colour. Bitmap alpha is ignored, as a 24-bit copy
// would.
//
// PaintPicture and PaintPictureX draw a picture region with one colour transparent; they are the
// utility component's operations (render/my_functions.h says how the library's pair differs, and
// render/masked_picture.h is what the library's pair draws with).
#pragma once

#include <cstdint>

#include <corvana/render/color.h>
#include <corvana/render/my_functions.h>
#include <corvana/render/picture.h>
#include <corvana/render/surface.h>

namespace corvana {

struct TransBltOptions {
  // Colour left transparent; 0 stands for the (translated) mask colour.
  OLE_COLOR TransColor = 0;
  // Silhouette colour as a plain RGB value; negative for none. Colours with the high bit set count
  // as negative, so callers translate system colours first.
  int32_t BrushColor = -1;
  bool MonoMask = false;
  bool isGreyscale = false;
  bool XPBlend = false;
  // False: no pixel is transparent.
  bool UseMask = true;
  OLE_COLOR MaskColor = 0xFF00FF;
};

// Draws `picture` into (destX, destY, destW, destH). A width or height of 0 draws nothing; a negative
// one is replaced by the picture's.
void MyTransBlt(Surface& dest, int destX, int destY, int destW, int destH, const Picture& picture,
                const TransBltOptions& options = {});

// Draws the picture region (xSrc, ySrc, width, height) at (xDest, yDest) with pixels of clrMask left
// out (CLR_NONE: none). Negative sizes mean "to the picture's edge". Performed by the utility
// component; nothing is drawn when it is missing.
void PaintPicture(Surface& dest, const Picture& picture, int xDest, int yDest, int width, int height, int xSrc = 0,
                  int ySrc = 0, OLE_COLOR clrMask = CLR_NONE);
void PaintPictureX(Surface& dest, const Picture& picture, int xDest, int yDest, int width, int height, int xSrc = 0,
                   int ySrc = 0, OLE_COLOR clrMask = CLR_NONE);

}  // namespace corvana
