// Colour values as the controls store and persist them.
//
// OLE_COLOR is 0x00BBGGRR for a plain colour (red in the low byte) and 0x80000000 + n for system
// colour n. Nothing paints an OLE_COLOR directly: TranslateColor turns it into a plain RGB value
// first, and the Surface turns plain RGB into its 0xAARRGGBB pixels.
#pragma once

#include <cstdint>

#include "platform/pixel_buffer.h"

namespace corvana {

using OLE_COLOR = uint32_t;

constexpr OLE_COLOR RGB(int r, int g, int b) {
  return OLE_COLOR(r & 0xFF) | (OLE_COLOR(g & 0xFF) << 8) | (OLE_COLOR(b & 0xFF) << 16);
}
constexpr bool IsSystemColor(OLE_COLOR c) { return (c & 0x80000000u) != 0; }

// Plain RGB (0x00BBGGRR) to an opaque surface pixel and back.
constexpr uint32_t PixelFromColor(OLE_COLOR rgb) {
  return PixelFromRgb(uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16));
}
constexpr OLE_COLOR ColorFromPixel(uint32_t p) { return RGB(PixelRed(p), PixelGreen(p), PixelBlue(p)); }

enum XPTheme : int16_t { xpDefault = -1, xpBlue = 0, xpOliveGreen = 1, xpSilver = 2 };

}  // namespace corvana
