/*
 * Paints the "office2007" tile strip in code from a table of tile colours, builds the two glow
 * ramps as one-pixel-wide grey bitmaps, and registers all three with the skin registry.
 * DrawOffice2007Tile and DrawHoverGlow each call RegisterButtonSkins before looking a bitmap up,
 * so either may be the first call in the process. Both draw by mapping each destination pixel to a
 * source pixel through EdgeKeepingStretchIndex, which keeps the first and last source row and
 * column at the destination's edges.
 */
#include <corvana/controls/basic/button_skin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/render/primitives.h>
#include <corvana/render/skin.h>

namespace corvana {

namespace {

// The colours of one tile; `tile` is both its key and, as an int, its top row in the strip.
struct TileArt {
  Office2007Tile tile;
  OLE_COLOR frame;
  OLE_COLOR top1, top2;        // upper half, top to middle
  OLE_COLOR bottom1, bottom2;  // lower half, middle to bottom
};

// Office 2007 blue: a pale face at rest, amber while hot, orange pressed, grey disabled and a
// warm pale face with an amber frame for the focused or default button.
constexpr std::array<TileArt, 5> kTiles = {{
    {Office2007Tile::Up, RGB(157, 187, 227), RGB(245, 249, 255), RGB(222, 235, 252), RGB(204, 223, 249),
     RGB(228, 240, 255)},
    {Office2007Tile::Hot, RGB(221, 207, 155), RGB(255, 253, 235), RGB(255, 238, 181), RGB(255, 220, 120),
     RGB(255, 238, 170)},
    {Office2007Tile::Pressed, RGB(194, 155, 98), RGB(252, 204, 148), RGB(250, 183, 110), RGB(248, 154, 66),
     RGB(253, 200, 120)},
    {Office2007Tile::Disabled, RGB(212, 212, 212), RGB(248, 248, 248), RGB(238, 238, 238), RGB(228, 228, 228),
     RGB(240, 240, 240)},
    {Office2007Tile::Focus, RGB(255, 189, 105), RGB(255, 252, 240), RGB(255, 243, 207), RGB(255, 231, 162),
     RGB(255, 243, 200)},
}};

// Linear search over the five entries; an Office2007Tile value not in the table gets the Up tile's
// art.
const TileArt& ArtOf(Office2007Tile tile) {
  for (const TileArt& art : kTiles) {
    if (art.tile == tile) return art;
  }
  return kTiles[0];
}

// Per-channel average rounded up, e.g. channels 157 and 255 give (157 + 255 + 1) / 2 = 206.
OLE_COLOR Mix(OLE_COLOR a, OLE_COLOR b) {
  auto half = [&](int shift) { return (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2; };
  return RGB(half(0), half(8), half(16));
}

void PaintOffice2007Strip(Surface& s) {
  // Everything outside the tiles stays white.
  s.FillRect(Rect{0, 0, s.Width(), s.Height()}, 0xFFFFFF);
  constexpr int x0 = kOffice2007TileX;
  // For a 62-row tile half is 31, so the Up tile (top 2) gets its upper gradient on rows 3..32,
  // its lower one on rows 33..62 and its frame on rows 2 and 63.
  constexpr int half = kOffice2007TileHeight / 2;
  for (const TileArt& art : kTiles) {
    const int y0 = static_cast<int>(art.tile);
    const Rect tile = Rect::FromSize(x0, y0, kOffice2007TileWidth, kOffice2007TileHeight);
    FillLinearGradient(s, Rect{tile.left + 1, tile.top + 1, tile.right - 1, tile.top + half}, art.top1, art.top2,
                       GradientDirection::Vertical);
    FillLinearGradient(s, Rect{tile.left + 1, tile.top + half, tile.right - 1, tile.bottom - 1}, art.bottom1,
                       art.bottom2, GradientDirection::Vertical);
    // The frame is drawn after both gradients, over the tile's outermost ring of pixels.
    FillOrFrameRect(s, tile, art.frame, RectMode::Frame);
    // Softened corners: the region cuts them off on screen, but a stretched tile should not show
    // a hard square there either.
    const OLE_COLOR corner = Mix(art.frame, 0xFFFFFF);
    // The corners are set after the frame so they replace its colour there.
    s.SetPixel(tile.left, tile.top, corner);
    s.SetPixel(tile.right - 1, tile.top, corner);
    s.SetPixel(tile.left, tile.bottom - 1, corner);
    s.SetPixel(tile.right - 1, tile.bottom - 1, corner);
  }
}

// Glow strength by row ('0' none ... 'f' full): strong just inside the frame, fading towards the
// middle. The columns fade faster, since a button is much wider than it is high.
PixelText GlowColumn(std::string_view ramp) {
  // Digit i maps to grey i * 17, so '0' is black, 'b' is 187 and 'f' is 255; the level is read
  // back later from the red channel.
  std::map<char, OLE_COLOR> palette;
  const std::string levels = "0123456789abcdef";
  for (size_t i = 0; i < levels.size(); ++i) {
    const int g = static_cast<int>(i * 17);
    palette[levels[i]] = RGB(g, g, g);
  }
  std::vector<std::string> rows;
  // Each character becomes a row one pixel wide, so the bitmap is 1 wide and as high as the ramp.
  for (char level : ramp) rows.emplace_back(1, level);
  return PixelText(std::move(palette), std::move(rows));
}

constexpr std::string_view kGlowRows = "0b8531000000001358b0";
constexpr std::string_view kGlowColumns = "09520000000000002590";
static_assert(kGlowRows.size() == 20 && kGlowColumns.size() == 20, "the glow bitmaps are 1 x 20");

}  // namespace

// Example with n = 100 and m = 62: d = 0 gives 0, d = 99 gives 61, d = 50 gives 1 + 49 * 60 / 98 =
// 31. A source of one pixel or fewer always maps to 0; the 64-bit product cannot overflow for
// large sizes, and std::max keeps n = 2 from dividing by zero.
int EdgeKeepingStretchIndex(int d, int n, int m) {
  if (m <= 1 || d <= 0) return 0;
  if (d >= n - 1) return m - 1;
  return 1 + static_cast<int>(int64_t(d - 1) * (m - 2) / std::max(1, n - 2));
}

OLE_COLOR Office2007FrameColor(Office2007Tile tile) { return ArtOf(tile).frame; }

void RegisterButtonSkins() {
  static std::once_flag once;
  std::call_once(once, [] {
    SkinRegistry& skins = SkinRegistry::Library();
    // The strip is registered as 43 x 330 with PaintOffice2007Strip as its painter.
    if (!skins.Contains("office2007")) skins.Register("office2007", 43, 330, PaintOffice2007Strip);
    if (!skins.Contains(kButtonGlowRowsId)) skins.Register(kButtonGlowRowsId, GlowColumn(kGlowRows));
    if (!skins.Contains(kButtonGlowColumnsId)) skins.Register(kButtonGlowColumnsId, GlowColumn(kGlowColumns));
  });
}

void DrawOffice2007Tile(Surface& surface, Office2007Tile tile, const Rect& dest) {
  // An empty destination returns before the artwork is even registered.
  if (dest.IsEmpty()) return;
  RegisterButtonSkins();
  const PixelBuffer& strip = SkinBitmap("office2007").Pixels();
  const int sy0 = static_cast<int>(tile);
  PixelBuffer stretched(dest.Width(), dest.Height());
  // The column mapping is the same for every row, so it is computed once.
  std::vector<int> columns(static_cast<size_t>(dest.Width()));
  for (int x = 0; x < dest.Width(); ++x) {
    columns[static_cast<size_t>(x)] =
        kOffice2007TileX + EdgeKeepingStretchIndex(x, dest.Width(), kOffice2007TileWidth);
  }
  for (int y = 0; y < dest.Height(); ++y) {
    // The source row is the tile's top row plus the stretched index inside the tile.
    const uint32_t* from = strip.Row(sy0 + EdgeKeepingStretchIndex(y, dest.Height(), kOffice2007TileHeight));
    uint32_t* to = stretched.Row(y);
    for (int x = 0; x < dest.Width(); ++x) to[x] = from[columns[static_cast<size_t>(x)]];
  }
  // The stretched copy is blitted in one call; clipping is left to the surface.
  surface.Blit(dest.left, dest.top, stretched, Rect{0, 0, dest.Width(), dest.Height()});
}

void DrawHoverGlow(Surface& surface, const Rect& requested, OLE_COLOR color) {
  const Point o = surface.Origin();
  // The surface's clip is shifted by minus its origin into the coordinates `requested` is given
  // in, so the ramps are stretched over the visible part only.
  const Rect area = requested.Intersect(surface.EffectiveClip().Offset(-o.x, -o.y));
  if (area.IsEmpty()) return;
  RegisterButtonSkins();
  const PixelBuffer& rows = SkinBitmap(kButtonGlowRowsId).Pixels();
  const PixelBuffer& columns = SkinBitmap(kButtonGlowColumnsId).Pixels();
  const OLE_COLOR rgb = ResolveColor(color);
  // The first and last entry of each ramp lie over the button's frame, which the glow leaves alone.
  for (int y = 1; y < area.Height() - 1; ++y) {
    // The row level is the same for the whole row, so it is read outside the inner loop.
    const uint8_t rowLevel = PixelRed(rows.At(0, EdgeKeepingStretchIndex(y, area.Height(), rows.height)));
    for (int x = 1; x < area.Width() - 1; ++x) {
      const uint8_t colLevel = PixelRed(columns.At(0, EdgeKeepingStretchIndex(x, area.Width(), columns.height)));
      const uint8_t level = std::max(rowLevel, colLevel);
      // Pixels where both ramps are zero are not blended at all.
      if (level == 0) continue;
      surface.BlendPixel(area.left + x, area.top + y,
                         PixelFromRgb(uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), level));
    }
  }
}

}  // namespace corvana
