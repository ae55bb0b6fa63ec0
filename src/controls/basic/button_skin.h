// The button's skin artwork: the "office2007" face tiles and the two 1 x 20 columns (bitmaps 101 and
// 102) the hover glow is made from, drawn anew for this library.
//
// "office2007" is a 43 x 330 strip; the button stretches one 36 x 62 tile of it (x = 2) over its
// whole client area, the tile chosen by state (the Office2007Tile values are the tiles' top rows).
// Each tile is a two-part vertical gradient inside a one-pixel frame. Stretching keeps the outermost
// row and column of the tile at the edges of the destination and spreads the interior over the rest,
// so the frame stays one pixel wide at any size.
//
// Bitmaps 101 and 102 are grey ramps: the grey level of each row is the glow's strength, 101 across
// the height and 102 across the width; a pixel takes the stronger of the two. The outermost ring of
// the glowing area is left alone, so the glow never covers a button's frame.
#pragma once

#include <corvana/platform/geometry.h>
#include <corvana/render/color.h>
#include <corvana/render/surface.h>

namespace corvana {

enum class Office2007Tile : int { Up = 2, Hot = 68, Pressed = 134, Disabled = 200, Focus = 264 };

inline constexpr int kOffice2007TileX = 2;
inline constexpr int kOffice2007TileWidth = 36;
inline constexpr int kOffice2007TileHeight = 62;
inline constexpr int kButtonGlowRowsId = 101;
inline constexpr int kButtonGlowColumnsId = 102;

// The frame colour of a tile (what the tile's outer pixels are painted in).
OLE_COLOR Office2007FrameColor(Office2007Tile tile);

// Registers the button's artwork with the library's skin registry once per process; later calls and
// artwork someone else registered under the same ids are left alone.
void RegisterButtonSkins();

// Stretches the tile over `dest`, clipped by the surface.
void DrawOffice2007Tile(Surface& surface, Office2007Tile tile, const Rect& dest);

// Blends `color` over the part of `area` the surface shows, with the strength of the glow columns
// stretched over that part (so a glow asked for one pixel beyond a clipped edge stays symmetric).
void DrawHoverGlow(Surface& surface, const Rect& area, OLE_COLOR color);

// Source index for destination index d of n when stretching a source of m pixels: 0 -> 0,
// n - 1 -> m - 1, the interior spread evenly over the source's interior.
int EdgeKeepingStretchIndex(int d, int n, int m);

}  // namespace corvana
