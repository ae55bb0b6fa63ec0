// The check box and option button glyphs: one painter per (scheme, id), registered lazily.
#include <corvana/controls/basic/check_glyphs.h>

#include <algorithm>
#include <mutex>
#include <string>

#include <corvana/platform/error.h>
#include <corvana/render/skin.h>
#include <corvana/render/trans_blt.h>

namespace corvana {

namespace {

// The blue palette is also the one CheckGlyphPalette returns for any scheme other than olive green
// or silver.
constexpr GlyphPalette kBluePalette{
    .Border = RGB(28, 81, 128),
    .FaceTop = RGB(220, 220, 215),
    .FaceBottom = RGB(255, 255, 255),
    .PressedTop = RGB(176, 176, 167),
    .PressedBottom = RGB(241, 239, 226),
    .HotOuter = RGB(248, 179, 48),
    .HotInner = RGB(253, 216, 137),
    .Mark = RGB(33, 161, 33),
    .GreyedMark = RGB(123, 198, 123),
    .DisabledBorder = RGB(202, 200, 187),
    .DisabledFace = RGB(255, 255, 255),
    .DisabledMark = RGB(202, 200, 187),
    .DisabledGreyedMark = RGB(227, 226, 218),
};

constexpr GlyphPalette kOlivePalette{
    .Border = RGB(96, 119, 48),
    .FaceTop = RGB(222, 221, 205),
    .FaceBottom = RGB(255, 255, 255),
    .PressedTop = RGB(180, 177, 150),
    .PressedBottom = RGB(240, 238, 222),
    .HotOuter = RGB(248, 179, 48),
    .HotInner = RGB(253, 216, 137),
    .Mark = RGB(74, 130, 38),
    .GreyedMark = RGB(160, 192, 120),
    .DisabledBorder = RGB(202, 200, 187),
    .DisabledFace = RGB(255, 255, 255),
    .DisabledMark = RGB(202, 200, 187),
    .DisabledGreyedMark = RGB(227, 226, 218),
};

constexpr GlyphPalette kSilverPalette{
    .Border = RGB(118, 116, 146),
    .FaceTop = RGB(224, 224, 232),
    .FaceBottom = RGB(255, 255, 255),
    .PressedTop = RGB(178, 177, 198),
    .PressedBottom = RGB(244, 244, 248),
    .HotOuter = RGB(255, 196, 64),
    .HotInner = RGB(255, 230, 160),
    .Mark = RGB(76, 97, 152),
    .GreyedMark = RGB(150, 162, 200),
    .DisabledBorder = RGB(196, 195, 208),
    .DisabledFace = RGB(255, 255, 255),
    .DisabledMark = RGB(196, 195, 208),
    .DisabledGreyedMark = RGB(226, 226, 232),
};

// RegisterCheckGlyphs registers every glyph id once for each of these three schemes.
constexpr XPTheme kSchemes[] = {xpBlue, xpOliveGreen, xpSilver};

// What an id shows.
struct GlyphState {
  bool option = false;
  int value = 0;  // check box 0-2, option button 0-1
  bool enabled = true;
  GlyphLook look = GlyphLook::Normal;
};

// Two inclusive ranges, one for check box ids and one for option button ids.
bool IsGlyphId(int id) {
  return (id >= kCheckGlyphFirst && id <= kCheckGlyphLast) || (id >= kOptionGlyphFirst && id <= kOptionGlyphLast);
}

// Example: kOptionGlyphFirst + 5 gives offset 5, value 1, slot 1, so enabled, and look slot - 1,
// normal. kCheckGlyphFirst + 7 gives value 1, slot 3, so disabled, and the look stays Normal. The
// enabled slot is cast straight to GlyphLook.
GlyphState StateOf(int id) {
  GlyphState s;
  // Check box groups run normal, hot, pressed, disabled; option groups disabled, normal, hot, pressed.
  const int offset = id >= kOptionGlyphFirst ? id - kOptionGlyphFirst : id - kCheckGlyphFirst;
  s.option = id >= kOptionGlyphFirst;
  s.value = offset / 4;
  const int slot = offset % 4;
  const int disabledSlot = s.option ? 0 : 3;
  s.enabled = slot != disabledSlot;
  if (s.enabled) s.look = static_cast<GlyphLook>(s.option ? slot - 1 : slot);
  return s;
}

// Blue, and any other scheme, registers under the bare number; olive and silver get string ids
// with a suffix.
SkinRegistry::Id RegistryId(int id, XPTheme scheme) {
  switch (scheme) {
    case xpOliveGreen:
      return std::to_string(id) + "_OLIVE";
    case xpSilver:
      return std::to_string(id) + "_SILVER";
    default:
      return id;
  }
}

// Each column from 3 to 9 covers three rows starting at its kTop entry, e.g. x = 5 reads 7 and
// covers rows 7..9.
bool CheckTickCovers(int x, int y) {
  static constexpr int kTop[] = {5, 6, 7, 6, 5, 4, 3};
  if (x < 3 || x > 9) return false;
  const int top = kTop[x - 3];
  return y >= top && y < top + 3;
}

bool OptionDotCovers(int x, int y) {
  // Rows 4 and 8 cover x 5..7 and rows 5..7 cover x 4..8, a 5 x 5 dot with its corners cut.
  if (y == 4 || y == 8) return x >= 5 && x <= 7;
  return y >= 5 && y <= 7 && x >= 4 && x <= 8;
}

bool CircleInside(int x, int y) {
  // Coordinates outside the glyph count as not inside, so the neighbour tests at the edge never
  // index beyond kOptionCircle.
  return x >= 0 && y >= 0 && x < kGlyphSize && y < kGlyphSize && kOptionCircle[y][x] == 'i';
}

bool CircleOutline(int x, int y) {
  return x >= 0 && y >= 0 && x < kGlyphSize && y < kGlyphSize && kOptionCircle[y][x] == 'o';
}

bool TouchesOutline(int x, int y) {
  // Only the four direct neighbours count, not diagonals.
  return CircleOutline(x - 1, y) || CircleOutline(x + 1, y) || CircleOutline(x, y - 1) || CircleOutline(x, y + 1);
}

// Inside pixels one step further in than those touching the outline.
bool SecondRing(int x, int y) {
  // A pixel already in the first ring is excluded, so no pixel is in both hot rings.
  if (TouchesOutline(x, y)) return false;
  auto ring = [](int px, int py) { return CircleInside(px, py) && TouchesOutline(px, py); };
  return ring(x - 1, y) || ring(x + 1, y) || ring(x, y - 1) || ring(x, y + 1);
}

// Disabled faces are flat, pressed ones use the pressed gradient, and hot and normal share the
// normal gradient.
OLE_COLOR FaceAt(const GlyphPalette& p, const GlyphState& s, int y) {
  if (!s.enabled) return p.DisabledFace;
  if (s.look == GlyphLook::Pressed) return GlyphFaceRow(p.PressedTop, p.PressedBottom, y);
  return GlyphFaceRow(p.FaceTop, p.FaceBottom, y);
}

void PaintCheckBoxGlyph(Surface& s, const GlyphPalette& p, const GlyphState& g) {
  const OLE_COLOR border = g.enabled ? p.Border : p.DisabledBorder;
  for (int y = 0; y < kGlyphSize; ++y) {
    for (int x = 0; x < kGlyphSize; ++x) {
      OLE_COLOR c;
      // Distance to the nearest edge: 0 is the border, and 1 and 2 are the hot rings when hot.
      const int ring = std::min(std::min(x, y), std::min(kGlyphSize - 1 - x, kGlyphSize - 1 - y));
      if (ring == 0) {
        c = border;
      } else if (g.look == GlyphLook::Hot && ring == 1) {
        c = p.HotOuter;
      } else if (g.look == GlyphLook::Hot && ring == 2) {
        c = p.HotInner;
      } else {
        c = FaceAt(p, g, y);
      }
      // Marks are painted over border, rings and face; value 2 fills the 7 x 7 square at 3..9,
      // inside both hot rings.
      if (g.value == 1 && CheckTickCovers(x, y)) c = g.enabled ? p.Mark : p.DisabledMark;
      if (g.value == 2 && x >= 3 && x <= 9 && y >= 3 && y <= 9) c = g.enabled ? p.GreyedMark : p.DisabledGreyedMark;
      s.SetPixel(x, y, c);
    }
  }
}

void PaintOptionGlyph(Surface& s, const GlyphPalette& p, const GlyphState& g) {
  for (int y = 0; y < kGlyphSize; ++y) {
    for (int x = 0; x < kGlyphSize; ++x) {
      // Pixels off the circle keep kGlyphTransparent, which DrawCheckGlyph drops.
      OLE_COLOR c = kGlyphTransparent;
      if (CircleOutline(x, y)) {
        c = g.enabled ? p.Border : p.DisabledBorder;
      } else if (CircleInside(x, y)) {
        c = FaceAt(p, g, y);
        // Hot rings replace the face only inside the circle, and the dot is painted after them.
        if (g.look == GlyphLook::Hot && TouchesOutline(x, y)) c = p.HotOuter;
        else if (g.look == GlyphLook::Hot && SecondRing(x, y)) c = p.HotInner;
        if (g.value == 1 && OptionDotCovers(x, y)) c = g.enabled ? p.Mark : p.DisabledMark;
      }
      s.SetPixel(x, y, c);
    }
  }
}

void RegisterGlyph(SkinRegistry& skins, int id, XPTheme scheme) {
  const SkinRegistry::Id key = RegistryId(id, scheme);
  // An id already registered under this key is left as it is.
  if (skins.Contains(key)) return;
  const GlyphPalette& palette = CheckGlyphPalette(scheme);
  const GlyphState state = StateOf(id);
  // The palette reference is to one of the namespace-scope constants, so it outlives this call;
  // the state is captured by value.
  skins.Register(key, kGlyphSize, kGlyphSize, [&palette, state](Surface& s) {
    if (state.option) {
      PaintOptionGlyph(s, palette, state);
    } else {
      PaintCheckBoxGlyph(s, palette, state);
    }
  });
}

}  // namespace

const GlyphPalette& CheckGlyphPalette(XPTheme scheme) {
  switch (scheme) {
    case xpOliveGreen:
      return kOlivePalette;
    case xpSilver:
      return kSilverPalette;
    default:
      return kBluePalette;
  }
}

OLE_COLOR GlyphFaceRow(OLE_COLOR top, OLE_COLOR bottom, int y) {
  // Row 0 and row 1 get the top colour, row 11 and below the bottom one. Example: y = 6 gives t =
  // 5, and channels 220 and 255 give (1100 + 1275 + 5) / 10 = 238.
  const int t = std::clamp(y - 1, 0, 10);
  auto channel = [t](int a, int b) { return (a * (10 - t) + b * t + 5) / 10; };
  // The low byte is red, then green, then blue.
  return RGB(channel(top & 0xFF, bottom & 0xFF), channel((top >> 8) & 0xFF, (bottom >> 8) & 0xFF),
             channel((top >> 16) & 0xFF, (bottom >> 16) & 0xFF));
}

void RegisterCheckGlyphs() {
  static std::once_flag once;
  // Thread-safe and once per process: three schemes times every check box and option id.
  std::call_once(once, [] {
    SkinRegistry& skins = SkinRegistry::Library();
    for (XPTheme scheme : kSchemes) {
      for (int id = kCheckGlyphFirst; id <= kCheckGlyphLast; ++id) RegisterGlyph(skins, id, scheme);
      for (int id = kOptionGlyphFirst; id <= kOptionGlyphLast; ++id) RegisterGlyph(skins, id, scheme);
    }
  });
}

const Picture& CheckGlyph(int id, XPTheme scheme) {
  // An id outside both ranges throws before anything is registered.
  if (!IsGlyphId(id)) throw Error(kErrResourceNotFound, "Resource with identifier '" + std::to_string(id) + "' not found", "Glyphs");
  RegisterCheckGlyphs();
  // Any other scheme falls back to blue, the same registry id RegistryId's default branch gives.
  const XPTheme known = scheme == xpOliveGreen || scheme == xpSilver ? scheme : xpBlue;
  return SkinBitmap(RegistryId(id, known));
}

void DrawCheckGlyph(Surface& surface, int x, int y, int id, XPTheme scheme) {
  const Picture& glyph = CheckGlyph(id, scheme);
  // The same colour serves as transparent colour and mask colour, so the pixels off the option
  // circle leave the surface underneath untouched.
  MyTransBlt(surface, x, y, kGlyphSize, kGlyphSize, glyph,
             TransBltOptions{.TransColor = kGlyphTransparent, .UseMask = true, .MaskColor = kGlyphTransparent});
}

}  // namespace corvana
