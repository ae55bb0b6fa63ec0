// The 13 x 13 glyphs of the check box and the option button: twenty skin bitmaps, drawn in code,
// in each of the three colour schemes.
//
// Numbering (the library's resource ids; the same numbers in every scheme):
//
//   check box      7001 + 4 * value + look      look 0 normal, 1 hot, 2 pressed; 7004 + 4 * value disabled
//                  7001-7004 unchecked, 7005-7008 checked, 7009-7012 greyed (normal, hot, pressed, disabled)
//   option button  9401 + 4 * value + look      9400 + 4 * value disabled
//                  9400-9403 clear, 9404-9407 set (disabled, normal, hot, pressed)
//
// The blue glyphs are registered with the library's skin registry under the plain numbers, as the
// resources were; the olive and silver ones under "<number>_OLIVE" and "<number>_SILVER". Every
// glyph is an opaque 13 x 13 bitmap in which magenta RGB(255, 0, 255) stands for "transparent":
// the corners outside the option button's circle are magenta; the check box is square and has none.
//
// Artwork (all colours from the scheme's GlyphPalette):
//   check box     a one-pixel frame in Border round an 11 x 11 face. The face is a vertical
//                 gradient, row 1 FaceTop to row 11 FaceBottom (PressedTop/PressedBottom when
//                 pressed, flat DisabledFace when disabled). Hot adds two rings inside the frame:
//                 the outer (x or y = 1 or 11) in HotOuter, the inner (2 or 10) in HotInner.
//                 Checked: the tick, seven columns x = 3..9 three pixels high, the top pixel of
//                 each at y = 5, 6, 7, 6, 5, 4, 3, in Mark. Greyed: the square (3, 3)-(9, 9)
//                 inclusive in GreyedMark.
//   option button a circle: the outline pixels of kOptionCircle in Border, the inside as the check
//                 box's face (same gradient by row). Hot: the inside pixels that touch the
//                 outline (left, right, above or below) in HotOuter, the inside pixels touching
//                 those in HotInner. Set: the dot (rows 4 and 8 x 5..7, rows 5-7 x 4..8) in Mark.
//   disabled      Border, marks and dot take the Disabled colours; there is no hot or pressed
//                 disabled look.
#pragma once

#include <array>
#include <string_view>

#include <corvana/render/color.h>
#include <corvana/render/picture.h>
#include <corvana/render/surface.h>

namespace corvana {

inline constexpr int kGlyphSize = 13;
inline constexpr OLE_COLOR kGlyphTransparent = RGB(255, 0, 255);

inline constexpr int kCheckGlyphFirst = 7001;
inline constexpr int kCheckGlyphLast = 7012;
inline constexpr int kOptionGlyphFirst = 9400;
inline constexpr int kOptionGlyphLast = 9407;

enum class GlyphLook : int { Normal = 0, Hot = 1, Pressed = 2 };

// The bitmap a state shows. `value` is the check box's 0 (unchecked), 1 (checked) or 2 (greyed);
// for the option button, set or clear.
constexpr int CheckBoxGlyphId(int value, bool enabled, GlyphLook look) {
  return enabled ? 7001 + 4 * value + static_cast<int>(look) : 7004 + 4 * value;
}
constexpr int OptionButtonGlyphId(bool value, bool enabled, GlyphLook look) {
  return enabled ? 9401 + 4 * (value ? 1 : 0) + static_cast<int>(look) : 9400 + 4 * (value ? 1 : 0);
}

struct GlyphPalette {
  OLE_COLOR Border;
  OLE_COLOR FaceTop;
  OLE_COLOR FaceBottom;
  OLE_COLOR PressedTop;
  OLE_COLOR PressedBottom;
  OLE_COLOR HotOuter;
  OLE_COLOR HotInner;
  OLE_COLOR Mark;
  OLE_COLOR GreyedMark;
  OLE_COLOR DisabledBorder;
  OLE_COLOR DisabledFace;
  OLE_COLOR DisabledMark;
  OLE_COLOR DisabledGreyedMark;
};

// A scheme outside the enumeration (xpDefault) takes blue's.
const GlyphPalette& CheckGlyphPalette(XPTheme scheme);

// The option button's circle, row by row: 'o' outline, 'i' inside, '.' transparent.
inline constexpr std::array<std::string_view, kGlyphSize> kOptionCircle = {
    "....ooooo....", "..ooiiiiioo..", ".oiiiiiiiiio.", ".oiiiiiiiiio.", "oiiiiiiiiiiio",
    "oiiiiiiiiiiio", "oiiiiiiiiiiio", "oiiiiiiiiiiio", "oiiiiiiiiiiio", ".oiiiiiiiiio.",
    ".oiiiiiiiiio.", "..ooiiiiioo..", "....ooooo....",
};

// The face colour of row y (1-11) of a gradient from `top` (row 1) to `bottom` (row 11).
OLE_COLOR GlyphFaceRow(OLE_COLOR top, OLE_COLOR bottom, int y);

// Registers the twenty glyphs of each scheme once per process; ids someone else registered first
// are left alone.
void RegisterCheckGlyphs();

// The glyph bitmap (raises 326 for an id outside the two groups).
const Picture& CheckGlyph(int id, XPTheme scheme);

// Draws a glyph with its top-left at (x, y), magenta left transparent.
void DrawCheckGlyph(Surface& surface, int x, int y, int id, XPTheme scheme);

}  // namespace corvana
