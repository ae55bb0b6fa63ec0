#include <corvana/render/color.h>

#include <algorithm>
#include <array>

#include <corvana/render/my_functions.h>

namespace corvana {

namespace {

// The blue variant of the XP visual style, as the platform reported its system colours. Index 25 has
// no official name; it is the alternate button face.
constexpr std::array<OLE_COLOR, kSystemColorCount> kSystemColors = {
    RGB(212, 208, 200),  //  0 scroll bar
    RGB(0, 78, 152),     //  1 desktop
    RGB(0, 84, 227),     //  2 active caption
    RGB(122, 150, 223),  //  3 inactive caption
    RGB(255, 255, 255),  //  4 menu
    RGB(255, 255, 255),  //  5 window
    RGB(0, 0, 0),        //  6 window frame
    RGB(0, 0, 0),        //  7 menu text
    RGB(0, 0, 0),        //  8 window text
    RGB(255, 255, 255),  //  9 caption text
    RGB(212, 208, 200),  // 10 active border
    RGB(212, 208, 200),  // 11 inactive border
    RGB(128, 128, 128),  // 12 application workspace
    RGB(49, 106, 197),   // 13 highlight
    RGB(255, 255, 255),  // 14 highlight text
    RGB(236, 233, 216),  // 15 button face
    RGB(172, 168, 153),  // 16 button shadow
    RGB(172, 168, 153),  // 17 grey text
    RGB(0, 0, 0),        // 18 button text
    RGB(216, 228, 248),  // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(113, 111, 100),  // 21 3D dark shadow
    RGB(241, 239, 226),  // 22 3D light
    RGB(0, 0, 0),        // 23 tooltip text
    RGB(255, 255, 225),  // 24 tooltip background
    RGB(181, 181, 181),  // 25 alternate button face
    RGB(0, 0, 128),      // 26 hot-tracking
    RGB(61, 149, 255),   // 27 active caption gradient
    RGB(157, 185, 235),  // 28 inactive caption gradient
    RGB(49, 106, 197),   // 29 menu highlight
    RGB(236, 233, 216),  // 30 menu bar
};

thread_local XPTheme tDefaultScheme = xpBlue;

int Clamp(int v, int d) {
  if (d > 0) return std::min(v, 255);
  if (d < 0) return std::max(v, 0);
  return v;
}

}  // namespace

OLE_COLOR SystemColor(int index) {
  if (index < 0 || index >= kSystemColorCount) return 0;
  return kSystemColors[static_cast<size_t>(index)];
}

OLE_COLOR TranslateColorDirect(OLE_COLOR color) {
  if (!IsSystemColor(color)) return color;
  OLE_COLOR index = color & 0x7FFFFFFFu;
  return index < OLE_COLOR(kSystemColorCount) ? SystemColor(int(index)) : 0;
}

OLE_COLOR TranslateColor(OLE_COLOR color) { return CurrentMyFunctions().TranslateColor(color); }

int GetRvalue(OLE_COLOR color) { return CurrentMyFunctions().GetRValue(color); }
int GetGvalue(OLE_COLOR color) { return CurrentMyFunctions().GetGValue(color); }
int GetBvalue(OLE_COLOR color) { return CurrentMyFunctions().GetBValue(color); }

XPTheme CurrentXPTheme() { return static_cast<XPTheme>(CurrentMyFunctions().CurrentTheme()); }

XPTheme DefaultScheme() { return tDefaultScheme; }
void DefaultScheme(XPTheme scheme) { tDefaultScheme = scheme; }

OLE_COLOR SchemeBaseColor(int scheme) {
  switch (scheme) {
    case xpBlue: return RGB(129, 169, 226);
    case xpOliveGreen: return RGB(170, 184, 131);
    default: return RGB(178, 180, 191);
  }
}

OLE_COLOR SchemeFaceColor(int scheme) { return scheme == xpBlue ? RGB(241, 241, 237) : RGB(233, 232, 213); }

OLE_COLOR ShiftColor(OLE_COLOR color, int amount, BlueShift blue, Bevel bevel) {
  // C++ integer division truncates toward zero, which is the rounding both halvings need.
  const int d = bevel == Bevel::Soft ? amount / 2 : amount;
  int r = int(color & 0xFF) + d;
  int g = int((color >> 8) & 0xFF) + d;
  int b = int((color >> 16) & 0xFF);
  b += blue == BlueShift::Proportional ? (b * d) / 192 : d;
  return RGB(Clamp(r, d), Clamp(g, d), Clamp(b, d));
}

ButtonPalette ComputeButtonPalette(const ButtonColors& c) {
  ButtonPalette p;
  auto shift = [&c](OLE_COLOR color, int amount, BlueShift blue = BlueShift::Even) {
    return ShiftColor(color, amount, blue, c.bevel);
  };
  p.Face = TranslateColor(c.BackColor);
  p.FaceOver = TranslateColor(c.BackOver);
  p.Text = TranslateColor(c.Forecolor);
  p.TextOver = TranslateColor(c.ForeOver);
  p.Dark1 = shift(p.Face, -64);
  p.Light1 = shift(p.Face, 31);
  p.Light2 = shift(p.Face, 47);
  p.Dark3 = shift(p.Face, -192);
  p.Dark2 = shift(p.Face, -128);
  p.Mask = TranslateColor(c.MaskColor);
  p.Accent = c.scheme == xpOliveGreen ? shift(RGB(233, 232, 213), 29, BlueShift::Proportional)
                                      : shift(p.Face, 48, BlueShift::Proportional);
  return p;
}

ButtonColors HoverButtonColors(ButtonColors colors) {
  colors.BackColor = colors.BackOver;
  return colors;
}

}  // namespace corvana
