/*
 * Implements the geometry and painting declared in the header. ComputeScrollGeometry derives the
 * thumb's length and then its position from the bar length, LargeChange, Max and value.
 * ScrollPartAt and ScrollDragValue map pointer positions back onto parts and values through that
 * same geometry. PaintScrollBar draws in layers (track, arrows, thumb, grip), each layer
 * overwriting the pixels beneath it, and registers the skins itself before it reads any bitmap.
 * All drawing goes through Canvas, so one routine serves both orientations.
 */
#include <corvana/controls/basic/scroll_bar_look.h>

#include <algorithm>

#include <corvana/render/skin.h>
#include <corvana/util/rounding.h>

namespace corvana {

namespace {

// Writes along/across coordinates to the surface of either bar.
struct Canvas {
  Surface& s;
  bool vertical;
  // Every pixel is made opaque by setting the top byte; the vertical bar swaps the coordinates, so
  // along becomes y.
  void Put(int along, int across, uint32_t pixel) const {
    if (vertical) {
      s.PutPixel(across, along, pixel | 0xFF000000u);
    } else {
      s.PutPixel(along, across, pixel | 0xFF000000u);
    }
  }
  // A horizontal bar's bitmap with its top-left at `along`, row 0 at across 0.
  void Bitmap(const PixelBuffer& art, int along, bool mirror = false) const {
    // Art rows map to across and columns to along; mirror reads the columns right to left, which
    // turns the disabled left arrow into the right one.
    for (int y = 0; y < art.height; ++y)
      for (int x = 0; x < art.width; ++x) Put(along + x, y, art.At(mirror ? art.width - 1 - x : x, y));
  }
};

}  // namespace

// Example: length 200, LargeChange 10, Max 90 gives track 166 and share 0.1; 16.6 rounds to 17,
// which passes both limits. A bar under 34 pixels has track 0, so the thumb becomes 0.
int ScrollThumbLength(int length, int32_t largeChange, int32_t max) {
  const int track = std::max(0, length - 2 * kScrollArrowLength);
  int thumb = kScrollMinThumb;
  if (largeChange >= 1 && max >= 1) {
    const double share = static_cast<double>(largeChange) / (static_cast<double>(largeChange) + max);
    thumb = std::max(kScrollMinThumb, RoundHalfEvenToInt(share * track));
  }
  // A track shorter than the smallest thumb is filled by it rather than overrun.
  return std::min(thumb, track);
}

// Example: length 200, thumb 17, Max 90, value 45 gives travel 149; 17 + 149 / 90 * 45 = 91.5, and
// halves to even gives 92. Right to left, 200 - 74.5 - 17 - 17 also gives 91.5, so 92.
int ScrollThumbPos(int length, int thumbLength, int32_t max, int32_t value, bool rightToLeft) {
  const double travel = length - 2 * kScrollArrowLength - thumbLength;
  // Assignments keep value <= Max; a value beyond it (Min above Max) must not push the thumb off
  // the track.
  value = std::min(value, max);
  if (!rightToLeft) {
    if (value < 1 || max < 1) return kScrollArrowLength;
    return RoundHalfEvenToInt(kScrollArrowLength + travel / max * value);
  }
  if (value <= 0 || max < 1) return length - thumbLength - kScrollArrowLength;
  return RoundHalfEvenToInt(length - travel / max * value - kScrollArrowLength - thumbLength);
}

ScrollGeometry ComputeScrollGeometry(int length, int32_t largeChange, int32_t max, int32_t value, bool rightToLeft) {
  ScrollGeometry g;
  g.length = length;
  // The length must come first, because the position's travel subtracts it.
  g.thumbLength = ScrollThumbLength(length, largeChange, max);
  g.thumbPos = ScrollThumbPos(length, g.thumbLength, max, value, rightToLeft);
  return g;
}

// Arrows are tested before the thumb, so they win where the two would overlap; a zero-length thumb
// is never hit, and pixels outside [0, length) fall to an arrow.
ScrollPart ScrollPartAt(const ScrollGeometry& g, int along) {
  if (along < kScrollArrowLength) return kScrollFirstArrow;
  if (along >= g.length - kScrollArrowLength) return kScrollLastArrow;
  if (g.thumbLength > 0 && along >= g.thumbPos && along < g.thumbPos + g.thumbLength) return kScrollThumb;
  return along < g.thumbPos ? kScrollTrackBefore : kScrollTrackAfter;
}

// Taking int64 lets a caller add two int32 values without overflow before the clamp.
int32_t ClampScrollValue(int64_t value, int32_t min, int32_t max) {
  if (value < min) value = min;
  if (value > max) value = max;
  return static_cast<int32_t>(value);
}

int32_t ScrollDragValue(int32_t startValue, int startAlong, int along, int travel, int32_t min, int32_t max,
                        bool rightToLeft) {
  // Example: travel 149, Max 90, moved 30 gives 30 / 149 * 90 = 18.1, so the value moves by 18.
  // Right to left, the sign of moved flips.
  if (travel <= 0) return ClampScrollValue(startValue, min, max);
  const int moved = rightToLeft ? startAlong - along : along - startAlong;
  const double delta = RoundHalfEven(static_cast<double>(moved) / travel * max);
  return ClampScrollValue(static_cast<int64_t>(startValue) + static_cast<int64_t>(delta), min, max);
}

ScrollLook ScrollPartLook(const ScrollPaintState& state, int part) {
  // Pressed is tested before hot, so a part that is both shows pressed.
  if (state.pressedPart == part) return ScrollLook::Pressed;
  if (state.hotPart == part) return ScrollLook::Hot;
  return ScrollLook::Normal;
}

void PaintScrollBar(Surface& surface, const ScrollPaintState& st) {
  RegisterScrollBarSkins();
  const Canvas c{surface, st.orientation == ScrollOrientation::Vertical};
  const ScrollGeometry& g = st.geometry;
  const int last = g.length - kScrollArrowLength;

  const PixelBuffer& tile = SkinBitmap(st.enabled ? ScrollTrackId(st.scheme) : kScrollTrackDisabledId).Pixels();
  // The pressed stretch runs from the first arrow's end to the thumb, or from the thumb's end to
  // the last arrow; otherwise it stays empty (0, 0).
  int pressedFrom = 0, pressedTo = 0;
  if (st.enabled && st.pressedPart == kScrollTrackBefore) {
    pressedFrom = kScrollArrowLength;
    pressedTo = g.thumbPos;
  } else if (st.enabled && st.pressedPart == kScrollTrackAfter) {
    pressedFrom = g.thumbPos + g.thumbLength;
    pressedTo = last;
  }
  // The tile repeats by modulo of its width over the whole bar, under the arrows too, so its last
  // row shows below them.
  for (int along = 0; along < g.length; ++along) {
    const bool pressed = along >= pressedFrom && along < pressedTo;
    for (int across = 0; across < tile.height; ++across) {
      uint32_t p = tile.At(along % tile.width, across);
      // A held stretch of track darkens, the way the arrows and the thumb show their press.
      if (pressed) p = PixelFromColor(ShiftColor(ColorFromPixel(p), -40));
      c.Put(along, across, p);
    }
  }

  // A disabled bar returns before the thumb, so it never shows one.
  if (!st.enabled) {
    const PixelBuffer& arrow = SkinBitmap(ScrollDisabledArrowId(st.scheme)).Pixels();
    c.Bitmap(arrow, 0);
    c.Bitmap(arrow, last, true);
    return;
  }
  c.Bitmap(SkinBitmap(ScrollLeftArrowId(st.scheme, ScrollPartLook(st, kScrollFirstArrow))).Pixels(), 0);
  c.Bitmap(SkinBitmap(ScrollRightArrowId(st.scheme, ScrollPartLook(st, kScrollLastArrow))).Pixels(), last);

  // There is no thumb when the track has no room or no colour table was supplied.
  if (g.thumbLength <= 0 || st.thumbColours == nullptr) return;
  const ScrollThumbRows& rows = (*st.thumbColours)[static_cast<size_t>(ScrollPartLook(st, kScrollThumb))];
  // Row 0's colour serves as the edge for the first and last columns along the thumb.
  const uint32_t edge = PixelFromColor(rows.front());
  // Only 16 rows are drawn across, which leaves row 16 to the track.
  for (int across = 0; across < kScrollArrowDepth; ++across) {
    const uint32_t row = PixelFromColor(rows[static_cast<size_t>(across)]);
    for (int i = 0; i < g.thumbLength; ++i) {
      const bool end = i == 0 || i == g.thumbLength - 1;
      c.Put(g.thumbPos + i, across, end ? edge : row);
    }
  }
  if (g.thumbLength < kScrollGripMinThumb) return;
  const PixelBuffer& grip = SkinBitmap(ScrollGripId(st.scheme)).Pixels();
  // The key is compared on RGB alone, because Canvas and the skin may differ in the alpha byte.
  const uint32_t key = PixelFromColor(kScrollGripKey) & 0xFFFFFFu;
  // Example: a 30-pixel thumb and an 8 x 8 grip give along0 = thumbPos + 11 and across0 = (16 - 8)
  // / 2 = 4.
  const int along0 = g.thumbPos + (g.thumbLength - grip.width) / 2;
  const int across0 = (kScrollArrowDepth - grip.height) / 2;
  for (int y = 0; y < grip.height; ++y) {
    for (int x = 0; x < grip.width; ++x) {
      const uint32_t p = grip.At(x, y);
      if ((p & 0xFFFFFFu) != key) c.Put(along0 + x, across0 + y, p);
    }
  }
}

}  // namespace corvana
