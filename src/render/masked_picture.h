// A picture region copied by its mask: the drawing beneath the utility component's PaintPicture
// and PaintPictureX.
//
// The source region is cut to the picture first and then to the destination's clip, so any
// position and size is safe; negative sizes mean "to the picture's edge". Pixels outside an icon's
// mask (alpha 0) are never drawn, nor pixels of the transparent colour (CLR_NONE: none). This file
// sits below the component's interface: the component's drawing calls down into it, and the
// drawing knows nothing of which component is installed.
#pragma once

#include <corvana/render/color.h>
#include <corvana/render/picture.h>
#include <corvana/render/surface.h>

namespace corvana {

// "No transparent colour" for PaintPicture: every source pixel is drawn.
constexpr OLE_COLOR CLR_NONE = 0xFFFFFFFFu;

// How the library's component draws the pair.
enum class MaskedCopy {
  Opaque,  // pixels with alpha 0 (outside an icon's mask) are left out, the rest replace the destination
  Alpha,   // every drawn pixel is blended by its alpha
};
void DrawMaskedPicture(Surface& dest, const Picture& picture, int xDest, int yDest, int width, int height, int xSrc,
                       int ySrc, OLE_COLOR clrMask, MaskedCopy mode);

}  // namespace corvana
