// The scroll bars' artwork and colours: arrow buttons, grips and track tiles registered in the
// library's skin registry, and the thumb's row colours.
//
// Bitmaps (all of the horizontal bar; the vertical bar draws them transposed, so its arrows point up
// and down and its grip lines run across it):
//
//   id                         size     what
//   9301 + look (blue)         17 x 16  left arrow button, look 0 normal, 1 hot, 2 pressed
//   9304 + look                17 x 16  right arrow button
//   9307                       17 x 16  left arrow button of a disabled bar (the right one is its
//                                       mirror image)
//   9308                        8 x 8   grip, on the magenta key colour
//   9309 ... 9316              olive green, same order
//   9317 ... 9324              silver, same order
//   9266 + scheme (0 - 2)       3 x 17  track tile of a scheme, repeated along the bar
//   9269                        3 x 17  track tile of a disabled bar
//
// The arrow buttons are faces shaded with the thumb's rows of the same look, so arrows and thumb
// always match; the glyph is a two-pixel chevron. The thumb's colours (ScrollThumbColours) are 16
// rows per look: row 0 and row 15 are the edge, rows 1 - 14 run from a light top to a darker bottom.
// The grip is four ridges, each a light line beside a dark line one pixel lower, in the scheme's
// grip colours.
#pragma once

#include <array>

#include <corvana/render/color.h>

namespace corvana {

// Looks of the arrow buttons and the thumb.
enum class ScrollLook : int { Normal = 0, Hot = 1, Pressed = 2 };

inline constexpr int kScrollArrowLength = 17;  // along the bar
inline constexpr int kScrollArrowDepth = 16;   // across the bar
inline constexpr int kScrollBarThickness = 17;
inline constexpr int kScrollGripSize = 8;
inline constexpr int kScrollTrackTileLength = 3;
inline constexpr OLE_COLOR kScrollGripKey = RGB(255, 0, 255);

inline constexpr int kScrollTrackDisabledId = 9269;

// Bitmap ids; a scheme outside the enumeration takes blue's.
int ScrollLeftArrowId(XPTheme scheme, ScrollLook look);
int ScrollRightArrowId(XPTheme scheme, ScrollLook look);
int ScrollDisabledArrowId(XPTheme scheme);
int ScrollGripId(XPTheme scheme);
int ScrollTrackId(XPTheme scheme);

// The scheme's grip colours: light and dark ridge lines.
struct ScrollGripColors {
  OLE_COLOR light;
  OLE_COLOR dark;
};
ScrollGripColors ScrollGripColorsOf(XPTheme scheme);

// 16 row colours per look (index by ScrollLook).
using ScrollThumbRows = std::array<OLE_COLOR, kScrollArrowDepth>;
using ScrollThumbTable = std::array<ScrollThumbRows, 3>;
ScrollThumbTable ScrollThumbColours(XPTheme scheme);

// Registers every bitmap above in the library's registry once per process; ids someone else
// registered already are left alone.
void RegisterScrollBarSkins();

}  // namespace corvana
