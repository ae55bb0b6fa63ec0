// Colour values, colour schemes and the colour arithmetic every control paints with.
//
// OLE_COLOR is 0x00BBGGRR for a plain colour (red in the low byte) and 0x80000000 + n for system
// colour n. Nothing paints an OLE_COLOR directly: TranslateColor turns it into a plain RGB value
// first, and the Surface turns plain RGB into its 0xAARRGGBB pixels.
//
// TranslateColor, CurrentXPTheme and the channel getters are answered by the utility component
// (render/my_functions.h), so an application can replace them; when the component is missing they
// return 0. ShiftColor, the scheme colours and the button palette are plain arithmetic and never
// depend on it, except that the palette translates its inputs through TranslateColor.
//
// Linux has no system colours, so the library's translation uses a fixed table (indices 0-30) with
// the values of the blue variant of the XP visual style; see SystemColor.
#pragma once

#include <cstddef>  // pixel_buffer.h uses size_t without including it
#include <cstdint>

#include <corvana/platform/pixel_buffer.h>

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

// ---------------------------------------------------------------------------------------------
// System colours

// The platform's colour indices; 0x80000000 + index is the OLE form (0x8000000F is the button face).
enum SystemColorIndex : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_BTNALTERNATEFACE = 25,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29,
  COLOR_MENUBAR = 30,
};
constexpr int kSystemColorCount = 31;

constexpr OLE_COLOR SystemColorOle(int index) { return 0x80000000u | OLE_COLOR(index); }

// The fixed system colour table: plain RGB of index 0-30; any other index gives 0 (black), as the
// platform's colour lookup does for indices it does not know.
OLE_COLOR SystemColor(int index);

// The library's translation rule without the utility component: system colours through the fixed
// table, everything else returned as it is.
OLE_COLOR TranslateColorDirect(OLE_COLOR color);

// TranslateColor as the controls use it: asked of the utility component (0 when it is missing).
OLE_COLOR TranslateColor(OLE_COLOR color);

// Translates only system colours and leaves plain ones alone, so that drawing with a plain colour
// does not depend on the utility component. The drawing primitives resolve their colours with it.
inline OLE_COLOR ResolveColor(OLE_COLOR color) { return IsSystemColor(color) ? TranslateColor(color) : color; }

// Channel getters of the global object, answered by the utility component.
int GetRvalue(OLE_COLOR color);
int GetGvalue(OLE_COLOR color);
int GetBvalue(OLE_COLOR color);

// The desktop's colour variant as an XPTheme (xpDefault when the desktop does not say), asked of the
// utility component's current-theme operation.
XPTheme CurrentXPTheme();

// ---------------------------------------------------------------------------------------------
// Schemes

// The per-thread default scheme new controls take. Starts at xpBlue; any value is stored as given,
// xpDefault and values outside the enumeration included.
XPTheme DefaultScheme();
void DefaultScheme(XPTheme scheme);

// Strong colour of a scheme: end colour of the standard gradients. Values other than xpBlue and
// xpOliveGreen (xpDefault included) give the silver colour, the way the gradient helpers map them.
OLE_COLOR SchemeBaseColor(int scheme);
// The button's BackColor after a scheme change: blue has its own face, every other value the
// olive/silver one.
OLE_COLOR SchemeFaceColor(int scheme);
// The companion gradient colour of every scheme.
constexpr OLE_COLOR kSchemeGradientStart = 0xFFFFFF;

// ---------------------------------------------------------------------------------------------
// ShiftColor

// How the blue channel follows the shift: by the same amount, or in proportion to its own value
// (b + b * d / 192), which keeps bluish faces from turning grey.
enum class BlueShift { Even, Proportional };
// A soft-bevel button shifts by half the amount (truncated toward zero).
enum class Bevel { Hard, Soft };

// Lightens (amount > 0) or darkens (amount < 0) a plain RGB colour, clamping each channel at 255 or
// 0 in the direction of the shift. A shift by 0 returns the colour unchanged.
OLE_COLOR ShiftColor(OLE_COLOR color, int amount, BlueShift blue = BlueShift::Even, Bevel bevel = Bevel::Hard);

// ---------------------------------------------------------------------------------------------
// Button palette

// The colour properties a button's palette is derived from. Defaults are those of a button newly
// placed on a form in the blue scheme.
struct ButtonColors {
  OLE_COLOR BackColor = RGB(241, 241, 237);
  OLE_COLOR BackOver = RGB(241, 241, 237);
  OLE_COLOR Forecolor = 0;
  OLE_COLOR ForeOver = 0;
  OLE_COLOR MaskColor = 0xFF00FF;
  XPTheme scheme = xpBlue;
  Bevel bevel = Bevel::Hard;
};

// The colours a button paints with, all plain RGB. Rebuilt from ButtonColors, never patched.
struct ButtonPalette {
  OLE_COLOR Face = 0;
  OLE_COLOR FaceOver = 0;
  OLE_COLOR Text = 0;
  OLE_COLOR TextOver = 0;
  OLE_COLOR Mask = 0;
  OLE_COLOR Light1 = 0;
  OLE_COLOR Light2 = 0;
  OLE_COLOR Dark1 = 0;
  OLE_COLOR Dark2 = 0;
  OLE_COLOR Dark3 = 0;
  OLE_COLOR Accent = 0;
  friend bool operator==(const ButtonPalette&, const ButtonPalette&) = default;
};

ButtonPalette ComputeButtonPalette(const ButtonColors& colors);

// The colours a hovered button is painted from: BackOver stands in for BackColor, so Face and every
// shade derived from it follow the hover back colour. Works on a copy; the button's own values stay.
ButtonColors HoverButtonColors(ButtonColors colors);

}  // namespace corvana
