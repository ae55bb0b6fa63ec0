// VelaXPHScrollBar and VelaXPVScrollBar: the themed scroll bars. One implementation,
// ScrollBarControl, serves both; it works along the bar (x of the horizontal bar, y of the vertical
// one), and the two classes only give it an orientation, a property table and a registration. The
// geometry and the painting are controls/basic/scroll_bar_look.h, the artwork scroll_bar_skin.h.
//
// The vertical bar raises the same events as the horizontal one: its top arrow is the "left" arrow
// (LeftArrowClick, LeftArrowHold, ...) and its bottom arrow the "right" one. It has no RightToLeft.
//
// Interaction (PressedPart, ButtonDown, Dragging, HotPart; parts as in scroll_bar_look.h). The
// state is the bar's HoverTracker (framework/hover_tracker.h): mouse events first, a click on any
// release inside the bar, the hover held while a button is down, and the arrows and the track
// repeating while held:
//
//   event                  | condition                 | effect
//   -----------------------+---------------------------+--------------------------------------------
//   press (any button)     | on an arrow               | value -/+ SmallChange; repeat timer 1 at
//                          |                           | 100 ms
//                          | on the track              | value -/+ LargeChange; repeat timer at 200 ms
//                          | on the thumb              | Dragging from here and the current value
//                          | left button               | the pressed part is painted pressed
//   repeat tick (timer 1)  | ButtonDown, not Dragging  | arrows: the step again, then LeftArrowHold or
//                          |                           | RightArrowHold; track: the page step again
//                          |                           | while the cursor is still on that stretch of
//                          |                           | track; then the timer runs at 40 ms
//   move, left button      | Dragging                  | value = start + moved / travel * Max; Scroll
//   move, no button        | run mode                  | HotPart = part under the cursor, painted
//                          |                           | hot; hover timer 2 (5 ms) runs
//   hover tick (timer 2)   | cursor off, no button     | HotPart none, timer off
//   release                |                           | ButtonDown and Dragging end, repeat timer
//                          |                           | off, HotPart from the cursor, repainted
//   mouse lost (capture)   | ButtonDown                | as a release
//   click (left)           | PressedPart an arrow      | LeftArrowClick or RightArrowClick
//   double click (left)    |                           | the press again (an arrow: first
//                          |                           | LeftArrowDblClick or RightArrowDblClick),
//                          |                           | repeating after 100 ms on any part
//
// With RightToLeft the horizontal bar's value grows leftwards: its left arrow and the track left of
// the thumb add, the right ones subtract. The events keep naming the arrow that was used.
//
// value assignments are limited to Min .. Max; a value that changes is stored, the thumb moved and
// repainted, Change raised and "Value" reported, in that order; an unchanged value does nothing.
// Min and Max assignments bring value into the new range the same way (Change included).
//
// Saving. LargeChange and Max read back as 10 and 255 when absent but were once left out at 1 and
// 32767; they are always written, so every saved bar loads as it was saved.
#pragma once

#include <cstdint>

#include <corvana/controls/basic/scroll_bar_look.h>
#include <corvana/framework/control.h>
#include <corvana/framework/hover_tracker.h>

namespace corvana {

class ScrollBarControl : public Control {
 public:
  struct Events : Control::Events {
    Event<> Change;
    Event<> Scroll;
    Event<> LeftArrowClick;
    Event<> RightArrowClick;
    Event<> LeftArrowDblClick;
    Event<> RightArrowDblClick;
    Event<> LeftArrowHold;
    Event<> RightArrowHold;
  };
  Events on;

  // Timer ids on the bar's own window.
  static constexpr uintptr_t kRepeatTimer = 1;
  static constexpr uintptr_t kHoverTimer = 2;
  static constexpr int kArrowRepeatDelayMs = 100;
  static constexpr int kTrackRepeatDelayMs = 200;
  static constexpr int kDoubleClickRepeatDelayMs = 100;
  static constexpr int kRepeatIntervalMs = 40;

  using Control::ColorScheme;
  bool Enabled() const { return enabled_; }
  void Enabled(bool value);
  int32_t LargeChange() const { return large_change_; }
  // Changes below 1 raise 380.
  void LargeChange(int32_t value);
  int32_t SmallChange() const { return small_change_; }
  void SmallChange(int32_t value);
  int32_t Min() const { return min_; }
  void Min(int32_t value);
  int32_t Max() const { return max_; }
  void Max(int32_t value);
  int32_t value() const { return value_; }
  void value(int32_t newValue);

  ScrollOrientation Orientation() const { return orientation_; }

  // --- state, as the last input left it ---
  const ScrollGeometry& Geometry() const { return geometry_; }
  int PressedPart() const { return tracker_.PressedPart(); }
  int HotPart() const { return tracker_.Hot() ? tracker_.HotPart() : kScrollNoPart; }
  bool ButtonDown() const { return tracker_.Pressed(); }
  bool Dragging() const { return tracker_.Pressed() && tracker_.PressedPart() == kScrollThumb; }
  bool RepeatRunning() const { return tracker_.Repeating(); }
  int RepeatInterval() const { return tracker_.RepeatInterval(); }
  const ScrollThumbTable& ThumbColours() const { return thumb_colours_; }

 protected:
  explicit ScrollBarControl(ScrollOrientation orientation);

  // The persisted properties, in reading order; the horizontal bar adds RightToLeft.
  template <class C>
  static void DefineProperties(PropertyTable<C>& t, bool withRightToLeft);

  void Paint(Surface& surface, uint8_t curStat) const override;
  void Layout() override;
  void ResetSchemeColors() override;
  void OnInitProperties() override;
  void OnReadProperties(const PropertyBag& bag) override;

  void HandleMouseDown(int16_t button, int16_t shift, float x, float y) override;
  void HandleMouseMove(int16_t button, int16_t shift, float x, float y) override;
  void HandleMouseUp(int16_t button, int16_t shift, float x, float y) override;
  void HandleClick() override;
  void HandleDoubleClick(int16_t shift, float x, float y) override;
  void HandleTimer(uintptr_t id) override;

 private:
  enum class PressKind { Single, Double };

  // Mouse events first, the hover held while a button is down, the arrows and the track
  // repeating while held.
  static HoverTrackerOptions TrackerOptions();

  bool Horizontal() const { return orientation_ == ScrollOrientation::Horizontal; }
  bool Mirrored() const { return Horizontal() && right_to_left_; }
  // Host units (the mouse events' X and Y) to pixels along the bar.
  int AlongOf(float x, float y) const;
  void UpdateGeometry();
  // Stores a clamped value with its repaint, Change and report; false when the control died.
  bool AssignValue(int64_t newValue);
  // +1 when the part moves the value up, -1 down, 0 for the thumb.
  int DirectionOf(int part) const;
  bool Press(int along, PressKind kind, int16_t button);
  bool StepFor(int part);
  void RepeatTick();
  // A hold ends when the bar loses the mouse without a release (hidden, disabled, another window
  // capturing it): otherwise the repeat would run on to the end of the range.
  void WatchCapture();
  // The tracker's part for a part of the bar (its "none" is kNoPart).
  static int TrackedPart(int part) { return part == kScrollNoPart ? kNoPart : part; }

  ScrollOrientation orientation_;
  int32_t large_change_ = 10;
  int32_t small_change_ = 1;
  int32_t min_ = 0;
  int32_t max_ = 255;
  int32_t value_ = 0;
  ScrollThumbTable thumb_colours_{};

  ScrollGeometry geometry_;
  int drag_start_along_ = 0;
  int32_t drag_start_value_ = 0;
  int track_pixels_ = 0;
  int last_along_ = 0;
  HoverTracker tracker_{*this, TrackerOptions()};
};

class VelaXPHScrollBar final : public ScrollBarControl {
 public:
  VelaXPHScrollBar() : ScrollBarControl(ScrollOrientation::Horizontal) {}
  static const ControlClass& StaticClass();
  const ControlClass& Class() const override { return StaticClass(); }
};

class VelaXPVScrollBar final : public ScrollBarControl {
 public:
  VelaXPVScrollBar() : ScrollBarControl(ScrollOrientation::Vertical) {}
  static const ControlClass& StaticClass();
  const ControlClass& Class() const override { return StaticClass(); }
};

}  // namespace corvana
