// The scroll bars' geometry and painting, independent of any window: where the thumb sits for a
// value, which part of the bar a point falls on, what a drag maps to, and what a bar looks like in
// each state. Both bars share it; the vertical bar is the horizontal one with the axes exchanged,
// so everything here works along the bar ("along": x of the horizontal bar, y of the vertical) and
// across it.
//
// Geometry, for a bar `length` pixels long (at least 34) with arrows of 17 pixels at both ends:
//
//   track        = length - 34
//   ThumbLength  = round(LargeChange / (LargeChange + Max) * track), at least 16; 16 when
//                  LargeChange or Max is below 1; never longer than the track
//   ThumbPos     = 17                                                when value < 1
//                  17 + (track - ThumbLength) / Max * value             otherwise, rounded
//   right to left: length - ThumbLength - 17                         when value <= 0
//                  length - (track - ThumbLength) / Max * value - 17 - ThumbLength, rounded
//
// Rounding is to the nearest integer with halves to even. The positions divide by Max, not by
// Max - Min: a bar whose Min is above 0 starts its thumb Min / Max of the way along.
//
// Parts, along the bar: 1 the first arrow [0, 17), 3 the last arrow [length - 17, length), 2 the
// thumb [ThumbPos, ThumbPos + ThumbLength), 4 the track before the thumb, 5 the track after it.
// Parts are physical: with RightToLeft the first arrow is still part 1 (the control swaps what the
// parts do).
//
// Painting (horizontal bar, W x 17; the vertical bar is the transpose): the track tile repeated over
// the whole bar, the pressed stretch of track darkened; the arrow buttons at x 0 and W - 17, rows
// 0 - 15; the thumb's 16 rows from the thumb table of its look with its first and last column in the
// edge colour; the grip centred on a thumb of at least kScrollGripMinThumb pixels. A disabled bar
// shows the disabled track and arrows and no thumb. Row 16 is the track's edge under everything.
#pragma once

#include <cstdint>

#include <corvana/controls/basic/scroll_bar_skin.h>
#include <corvana/framework/paint_state.h>
#include <corvana/render/surface.h>

namespace corvana {

enum class ScrollOrientation { Horizontal, Vertical };

// Parts of the bar; kScrollNoPart is HotPart's "none".
enum ScrollPart : int {
  kScrollFirstArrow = 1,
  kScrollThumb = 2,
  kScrollLastArrow = 3,
  kScrollTrackBefore = 4,
  kScrollTrackAfter = 5,
  kScrollNoPart = 10,
};

inline constexpr int kScrollMinThumb = 16;
inline constexpr int kScrollGripMinThumb = 20;

struct ScrollGeometry {
  int length = 0;       // along the bar, pixels
  int thumbLength = 0;  // 0 when the track has no room at all
  int thumbPos = 0;     // first pixel of the thumb along the bar
  int Track() const { return length - 2 * kScrollArrowLength; }
  // The track pixels the thumb can travel (a drag maps these onto 0 .. Max).
  int Travel() const { return Track() - thumbLength; }
};

int ScrollThumbLength(int length, int32_t largeChange, int32_t max);
int ScrollThumbPos(int length, int thumbLength, int32_t max, int32_t value, bool rightToLeft);
ScrollGeometry ComputeScrollGeometry(int length, int32_t largeChange, int32_t max, int32_t value, bool rightToLeft);

ScrollPart ScrollPartAt(const ScrollGeometry& geometry, int along);

// `value` limited to Min, then to Max (a Min above Max gives Max).
int32_t ClampScrollValue(int64_t value, int32_t min, int32_t max);

// The value a drag from `startAlong` to `along` gives: start + round(moved / travel * Max), moved
// against the direction with RightToLeft, clamped. A thumb with no room to travel stays put.
int32_t ScrollDragValue(int32_t startValue, int startAlong, int along, int travel, int32_t min, int32_t max,
                        bool rightToLeft);

// What a paint of a bar reads; enabled and scheme are the common inputs.
struct ScrollPaintState : PaintCommon {
  ScrollOrientation orientation = ScrollOrientation::Horizontal;
  ScrollGeometry geometry;
  int hotPart = kScrollNoPart;
  int pressedPart = 0;  // painted pressed; 0 for none
  const ScrollThumbTable* thumbColours = nullptr;
};

// The look of a part in a state.
ScrollLook ScrollPartLook(const ScrollPaintState& state, int part);

// Paints the whole bar into (0, 0)-(17 x length) or (length x 17).
void PaintScrollBar(Surface& surface, const ScrollPaintState& state);

}  // namespace corvana
