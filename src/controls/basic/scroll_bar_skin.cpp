// The scroll bars' artwork, drawn anew: arrow buttons in code from the thumb's rows, grips and the
// arrow glyph as pixel text.
#include <corvana/controls/basic/scroll_bar_skin.h>

#include <mutex>
#include <string>
#include <vector>

#include <corvana/platform/error.h>
#include <corvana/render/skin.h>
#include <corvana/render/surface.h>

namespace corvana {

namespace {

// Olive green and silver keep their own value, and any other scheme falls to blue; the result
// indexes the three-entry tables below and offsets the track id.
int SchemeIndex(XPTheme scheme) { return scheme == xpOliveGreen || scheme == xpSilver ? scheme : xpBlue; }
// Each scheme owns eight consecutive ids: left arrows at +0..2, right arrows at +3..5, the
// disabled arrow at +6 and the grip at +7.
int SchemeBase(XPTheme scheme) { return 9301 + 8 * SchemeIndex(scheme); }

// One look of a thumb: edge colour and the top and bottom of the face's shading.
struct ThumbShade {
  // Track tiles reuse this struct, with edge as the first and last row.
  OLE_COLOR edge, top, bottom;
};

// [scheme][look]
constexpr ThumbShade kThumbShades[3][3] = {
    {{RGB(124, 156, 220), RGB(218, 230, 255), RGB(176, 200, 250)},
     {RGB(146, 178, 240), RGB(236, 243, 255), RGB(196, 216, 255)},
     {RGB(104, 134, 204), RGB(176, 196, 244), RGB(148, 174, 236)}},
    {{RGB(164, 180, 124), RGB(236, 242, 214), RGB(196, 210, 150)},
     {RGB(180, 196, 140), RGB(246, 250, 228), RGB(212, 224, 170)},
     {RGB(140, 157, 105), RGB(208, 220, 172), RGB(180, 196, 130)}},
    {{RGB(160, 164, 180), RGB(252, 252, 253), RGB(208, 210, 222)},
     {RGB(176, 180, 196), RGB(255, 255, 255), RGB(222, 224, 234)},
     {RGB(136, 140, 158), RGB(224, 226, 234), RGB(184, 188, 204)}},
};

// The face of a disabled arrow button: flat, with a soft edge.
constexpr ThumbShade kDisabledArrow{RGB(214, 214, 206), RGB(244, 244, 240), RGB(236, 236, 230)};

constexpr OLE_COLOR kGlyph[3] = {RGB(77, 97, 133), RGB(86, 102, 45), RGB(72, 72, 96)};
constexpr OLE_COLOR kGlyphDisabled = RGB(190, 190, 180);

constexpr ScrollGripColors kGrips[3] = {
    {RGB(238, 244, 254), RGB(140, 176, 248)},
    {RGB(208, 223, 172), RGB(140, 157, 115)},
    {RGB(255, 255, 255), RGB(142, 149, 162)},
};

// Track tiles: edge rows (first and last) and the shading between them.
constexpr ThumbShade kTracks[3] = {
    {RGB(238, 237, 229), RGB(243, 241, 236), RGB(254, 254, 251)},
    {RGB(236, 235, 222), RGB(245, 244, 234), RGB(254, 254, 249)},
    {RGB(234, 234, 240), RGB(243, 243, 247), RGB(255, 255, 255)},
};
constexpr ThumbShade kTrackDisabled{RGB(236, 236, 230), RGB(246, 246, 242), RGB(246, 246, 242)};

// Interpolates each channel from a (step 0) to b (step steps), adding half of steps with the sign
// of the difference so that integer division rounds rather than truncates. Example: 0 to 255, step
// 1 of 13 gives (255 + 6) / 13 = 20.
OLE_COLOR Mix(OLE_COLOR a, OLE_COLOR b, int step, int steps) {
  auto channel = [&](int shift) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    return ca + ((cb - ca) * step + (cb >= ca ? steps / 2 : -steps / 2)) / steps;
  };
  // RGB takes red, green, blue, and red sits in the low byte, so shift 0 is red.
  return RGB(channel(0), channel(8), channel(16));
}

// `count` colours: edge, the shading from top to bottom, edge.
std::vector<OLE_COLOR> ShadedRows(const ThumbShade& shade, int count) {
  // Example, count 16: rows 0 and 15 are the edge, inner is 14, and i = 0..13 runs step i of 13,
  // so row 1 is exactly top and row 14 exactly bottom.
  std::vector<OLE_COLOR> rows(static_cast<size_t>(count));
  rows.front() = rows.back() = shade.edge;
  const int inner = count - 2;
  for (int i = 0; i < inner; ++i) rows[static_cast<size_t>(i + 1)] = Mix(shade.top, shade.bottom, i, inner - 1);
  return rows;
}

// The left-pointing chevron, centred in the 17 x 16 button.
const std::vector<std::string> kChevron = {
    ".................", ".................", ".................", ".................",
    ".........##......", "........##.......", ".......##........", "......##.........",
    "......##.........", ".......##........", "........##.......", ".........##......",
    ".................", ".................", ".................", ".................",
};

// A button face (edge rows and columns, shaded between) with the chevron; `mirror` points it right.
void PaintArrowButton(Surface& s, const ThumbShade& shade, OLE_COLOR glyph, bool mirror) {
  // The face uses the same 16-row shading as the thumb of that look, which keeps the arrows and
  // thumb matching.
  const std::vector<OLE_COLOR> rows = ShadedRows(shade, kScrollArrowDepth);
  const int w = kScrollArrowLength, h = kScrollArrowDepth;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The first and last columns take the edge colour; together with the edge rows this frames
      // all four sides.
      const bool edge = x == 0 || x == w - 1;
      s.SetPixel(x, y, edge ? shade.edge : rows[static_cast<size_t>(y)]);
    }
  }
  // The chevron is drawn after the face so that it overwrites it; mirroring the columns turns the
  // same text into the right-pointing arrow.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (kChevron[static_cast<size_t>(y)][static_cast<size_t>(x)] != '#') continue;
      s.SetPixel(mirror ? w - 1 - x : x, y, glyph);
    }
  }
}

PixelText GripArt(const ScrollGripColors& c) {
  // '.' maps to the key colour, which PaintScrollBar skips when drawing, so only the ridges land
  // on the thumb; the text is 8 x 8 to match kScrollGripSize.
  return PixelText({{'.', kScrollGripKey}, {'L', c.light}, {'D', c.dark}},
                   {
                       "L.L.L.L.",
                       "LDLDLDLD",
                       "LDLDLDLD",
                       "LDLDLDLD",
                       "LDLDLDLD",
                       "LDLDLDLD",
                       "LDLDLDLD",
                       ".D.D.D.D",
                   });
}

void PaintTrackTile(Surface& s, const ThumbShade& shade) {
  // Every column is identical, so the three-pixel tile repeats along the bar without seams.
  const std::vector<OLE_COLOR> rows = ShadedRows(shade, kScrollBarThickness);
  for (int y = 0; y < kScrollBarThickness; ++y)
    for (int x = 0; x < kScrollTrackTileLength; ++x) s.SetPixel(x, y, rows[static_cast<size_t>(y)]);
}

void RegisterOnce(SkinRegistry& skins, int id, int width, int height, SkinPainter painter) {
  // The check and Register are separate calls, so another registration can land between them; that
  // case is caught below, while any other error still propagates.
  if (skins.Contains(id)) return;
  try {
    skins.Register(id, width, height, std::move(painter));
  } catch (const Error& e) {
    if (e.Number() != 457) throw;  // registered meanwhile by another thread: theirs stands
  }
}

}  // namespace

int ScrollLeftArrowId(XPTheme scheme, ScrollLook look) { return SchemeBase(scheme) + static_cast<int>(look); }
int ScrollRightArrowId(XPTheme scheme, ScrollLook look) { return SchemeBase(scheme) + 3 + static_cast<int>(look); }
int ScrollDisabledArrowId(XPTheme scheme) { return SchemeBase(scheme) + 6; }
int ScrollGripId(XPTheme scheme) { return SchemeBase(scheme) + 7; }
// Track ids sit outside the eight-id blocks, at 9266 + scheme index; the shared disabled tile
// follows at 9269.
int ScrollTrackId(XPTheme scheme) { return 9266 + SchemeIndex(scheme); }

ScrollGripColors ScrollGripColorsOf(XPTheme scheme) { return kGrips[SchemeIndex(scheme)]; }

ScrollThumbTable ScrollThumbColours(XPTheme scheme) {
  // The table is rebuilt on each call from the shades, with rows 0 and 15 as edge.
  ScrollThumbTable table{};
  for (int look = 0; look < 3; ++look) {
    const std::vector<OLE_COLOR> rows = ShadedRows(kThumbShades[SchemeIndex(scheme)][look], kScrollArrowDepth);
    for (int y = 0; y < kScrollArrowDepth; ++y)
      table[static_cast<size_t>(look)][static_cast<size_t>(y)] = rows[static_cast<size_t>(y)];
  }
  return table;
}

void RegisterScrollBarSkins() {
  static std::once_flag once;
  // call_once runs the body once even when several threads paint their first bar at the same time;
  // if the body throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    SkinRegistry& skins = SkinRegistry::Library();
    // Each scheme registers nine bitmaps: six arrow looks, the disabled arrow, the grip and the
    // track. With the shared disabled track that makes 28 in all.
    for (XPTheme scheme : {xpBlue, xpOliveGreen, xpSilver}) {
      const int i = SchemeIndex(scheme);
      for (ScrollLook look : {ScrollLook::Normal, ScrollLook::Hot, ScrollLook::Pressed}) {
        const ThumbShade shade = kThumbShades[i][static_cast<int>(look)];
        RegisterOnce(skins, ScrollLeftArrowId(scheme, look), kScrollArrowLength, kScrollArrowDepth,
                     [shade, glyph = kGlyph[i]](Surface& s) { PaintArrowButton(s, shade, glyph, false); });
        RegisterOnce(skins, ScrollRightArrowId(scheme, look), kScrollArrowLength, kScrollArrowDepth,
                     [shade, glyph = kGlyph[i]](Surface& s) { PaintArrowButton(s, shade, glyph, true); });
      }
      // Only a left disabled arrow is registered; PaintScrollBar mirrors it for the far end.
      RegisterOnce(skins, ScrollDisabledArrowId(scheme), kScrollArrowLength, kScrollArrowDepth,
                   [](Surface& s) { PaintArrowButton(s, kDisabledArrow, kGlyphDisabled, false); });
      RegisterOnce(skins, ScrollGripId(scheme), kScrollGripSize, kScrollGripSize,
                   [art = GripArt(kGrips[i])](Surface& s) { art.Paint(s); });
      RegisterOnce(skins, ScrollTrackId(scheme), kScrollTrackTileLength, kScrollBarThickness,
                   [shade = kTracks[i]](Surface& s) { PaintTrackTile(s, shade); });
    }
    // The disabled track lies outside the loop because all schemes share it.
    RegisterOnce(skins, kScrollTrackDisabledId, kScrollTrackTileLength, kScrollBarThickness,
                 [](Surface& s) { PaintTrackTile(s, kTrackDisabled); });
  });
}

}  // namespace corvana
