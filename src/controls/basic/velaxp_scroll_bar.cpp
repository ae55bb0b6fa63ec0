// The scroll bars: property tables, assignments and the interaction table of velaxp_scroll_bar.h.
#include <corvana/controls/basic/velaxp_scroll_bar.h>

#include <cmath>

#include <corvana/framework/common_properties.h>
#include <corvana/framework/control_registry.h>
#include <corvana/platform/application.h>
#include <corvana/platform/error.h>

namespace corvana {

namespace {

ControlRegistration<VelaXPHScrollBar> hregistration;
ControlRegistration<VelaXPVScrollBar> vregistration;

bool IsArrow(int part) { return part == kScrollFirstArrow || part == kScrollLastArrow; }
bool IsTrack(int part) { return part == kScrollTrackBefore || part == kScrollTrackAfter; }

}  // namespace

template <class C>
void ScrollBarControl::DefineProperties(PropertyTable<C>& t, bool withRightToLeft) {
  using S = ScrollBarControl;
  t.template Add<bool>("Enabled", "Enabled").Get(&S::Enabled).Set(&S::Enabled).Field(&S::enabled_).Default(true).Initial(
      true);
  // No write default: 1 would be left out and read back as 10.
  t.template Add<int32_t>("LargeChange", "LargeChange")
      .Get(&S::LargeChange)
      .Set(&S::LargeChange)
      .Field(&S::large_change_)
      .ReadDefault(10)
      .Initial(10);
  t.template Add<int32_t>("Min", "Min").Get(&S::Min).Set(&S::Min).Field(&S::min_).Default(0).Initial(0);
  // No write default: 32767 would be left out and read back as 255.
  t.template Add<int32_t>("Max", "Max").Get(&S::Max).Set(&S::Max).Field(&S::max_).ReadDefault(255).Initial(255);
  t.template Add<int32_t>("SmallChange", "SmallChange")
      .Get(&S::SmallChange)
      .Set(&S::SmallChange)
      .Field(&S::small_change_)
      .Default(1)
      .Initial(1);
  // AssignValue reports value changes under the key "value" given here.
  t.template Add<int32_t>("value", "Value").Get(&S::value).Set(&S::value).Field(&S::value_).Default(0).Initial(0);
  // Written as "Colorscheme"; keys compare without regard to case, so "ColorScheme" reads it.
  AddCommonProperty(t, CommonProperties::ColorScheme, "Colorscheme")
      .Default(xpBlue)
      .Initial(std::function<XPTheme(const C&)>([](const C&) {
        // A default scheme of xpDefault is turned into blue, so a new bar always starts with a
        // concrete scheme, the same one the write default names.
        const XPTheme scheme = DefaultScheme();
        return scheme == xpDefault ? xpBlue : scheme;
      }));
  // Only the horizontal class passes true; the vertical bar has no RightToLeft property at all.
  if (withRightToLeft) {
    AddCommonProperty(t, CommonProperties::RightToLeft, "RightToLeft").Default(false).Initial(false);
  }
}

// Built once, on the first call. The minimum width leaves room for both arrows, and the height is
// the one thickness that Layout enforces anyway.
const ControlClass& VelaXPHScrollBar::StaticClass() {
  static const ControlClass cls = ControlClass::Make<VelaXPHScrollBar>(
      "VelaXPHScrollBar",
      ControlTraits{.hover_timer_id = kHoverTimer,
                    .hover_interval_ms = 5,
                    .min_width = 2 * kScrollArrowLength,
                    .min_height = kScrollBarThickness,
                    .can_get_focus = false},
      [](PropertyTable<VelaXPHScrollBar>& t) { DefineProperties(t, true); });
  return cls;
}

const ControlClass& VelaXPVScrollBar::StaticClass() {
  static const ControlClass cls = ControlClass::Make<VelaXPVScrollBar>(
      "VelaXPVScrollBar",
      ControlTraits{.hover_timer_id = kHoverTimer,
                    .hover_interval_ms = 5,
                    .min_width = kScrollBarThickness,
                    .min_height = 2 * kScrollArrowLength,
                    .can_get_focus = false},
      [](PropertyTable<VelaXPVScrollBar>& t) { DefineProperties(t, false); });
  return cls;
}

ScrollBarControl::ScrollBarControl(ScrollOrientation orientation) : Control(on), orientation_(orientation) {
  thumb_colours_ = ScrollThumbColours(color_scheme_);
}

// ---------------------------------------------------------------------------------------------
// Life cycle and layout

void ScrollBarControl::OnInitProperties() {
  // The colour scheme may have been set by the initial values, so the thumb colours and the
  // geometry are recomputed from it.
  thumb_colours_ = ScrollThumbColours(color_scheme_);
  UpdateGeometry();
}

void ScrollBarControl::OnReadProperties(const PropertyBag& /*bag*/) {
  // A stored value outside the stored range is brought into it, as an assignment would (silently:
  // restoring raises no events).
  value_ = ClampScrollValue(value_, min_, max_);
  thumb_colours_ = ScrollThumbColours(color_scheme_);
  UpdateGeometry();
}

void ScrollBarControl::ResetSchemeColors() { thumb_colours_ = ScrollThumbColours(color_scheme_); }

void ScrollBarControl::Layout() {
  if (IsAttached()) {
    // The bar is exactly one arrow thick, whatever size the host asks for.
    Window& w = *GetWindow();
    const Rect b = w.Bounds();
    if (Horizontal() && b.Height() != kScrollBarThickness) {
      w.Bounds(Rect::FromSize(b.left, b.top, b.Width(), kScrollBarThickness));
    } else if (!Horizontal() && b.Width() != kScrollBarThickness) {
      w.Bounds(Rect::FromSize(b.left, b.top, kScrollBarThickness, b.Height()));
    }
    // The resize above can leave the bar detached; in that case the window is not read again, and
    // the old scale is kept for the geometry.
    if (!IsAttached()) return;
    // The window's extent along the bar (width or height) is the length that UpdateGeometry lays
    // the arrows, track and thumb out on.
    scale_width_ = GetWindow()->Width();
    scale_height_ = GetWindow()->Height();
  }
  UpdateGeometry();
}

void ScrollBarControl::UpdateGeometry() {
  geometry_ = ComputeScrollGeometry(Horizontal() ? scale_width_ : scale_height_, large_change_, max_, value_,
                                    Mirrored());
}

int ScrollBarControl::AlongOf(float x, float y) const {
  // Host units per pixel. With no host, or with a scale that is zero, negative or NaN (the negated
  // comparison catches NaN), 15 is used instead; for example x = 300 then gives 20 pixels, rounded
  // to the nearest one by lround.
  float unit = Host() ? Host()->ScaleFromPixels(1) : 15.0f;
  if (!(unit > 0.0f)) unit = 15.0f;
  return static_cast<int>(std::lround((Horizontal() ? x : y) / unit));
}

// ---------------------------------------------------------------------------------------------
// Properties

void ScrollBarControl::Enabled(bool value) {
  // Disabling ends any hold, hover and hover poll first, so no repeat tick or hot painting
  // outlives the disabled state.
  if (!value) {
    tracker_.Release();
    tracker_.SetHot(kNoPart);
    tracker_.StopPoll();
  }
  Control::Enabled(value);
}

void ScrollBarControl::LargeChange(int32_t value) {
  // The check comes before the store, so a rejected value leaves the old one in place. LargeChange
  // also sizes the thumb, which is why the geometry is recomputed.
  if (value < 1) throw Error(kErrBadPropertyValue, "Invalid property value: LargeChange must be at least 1", TypeName());
  large_change_ = value;
  UpdateGeometry();
  Changed("LargeChange");
}

void ScrollBarControl::SmallChange(int32_t value) {
  // SmallChange is not an input to the geometry, so there is nothing to recompute here.
  if (value < 1) throw Error(kErrBadPropertyValue, "Invalid property value: SmallChange must be at least 1", TypeName());
  small_change_ = value;
  Changed("SmallChange");
}

void ScrollBarControl::Min(int32_t value) {
  // Min is stored without any check against Max. Re-assigning the current value then clamps it
  // into the new range, raising Change if it moves; when a Change handler ends the control, "Min"
  // is not reported.
  min_ = value;
  UpdateGeometry();
  if (!AssignValue(value_)) return;
  Changed("Min");
}

void ScrollBarControl::Max(int32_t value) {
  // For example, with value 200 and Max(100), value becomes 100, Change is raised, and only then
  // is "Max" reported.
  max_ = value;
  UpdateGeometry();
  if (!AssignValue(value_)) return;
  Changed("Max");
}

void ScrollBarControl::value(int32_t newValue) { AssignValue(newValue); }

// The wide parameter lets callers add a step to value_ without 32-bit overflow: value_ near
// INT32_MAX plus LargeChange is summed in 64 bits and only then clamped.
bool ScrollBarControl::AssignValue(int64_t newValue) {
  const int32_t v = ClampScrollValue(newValue, min_, max_);
  // An unchanged value returns true with no repaint and no events, so callers carry on as normal.
  if (v == value_) return true;
  value_ = v;
  UpdateGeometry();
  // The repaint comes before Change, so handlers already see the thumb at its new place.
  ReDraw(0, kForce);
  if (!Raise(on.Change)) return false;
  PropertyChanged(Class().KeyOf("value"));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Painting

void ScrollBarControl::Paint(Surface& surface, uint8_t /*curStat*/) const {
  // Only a left-button hold is painted as pressed. A right-button press still steps and repeats,
  // but paints as hot or normal.
  const int pressed = tracker_.PressedButton() == vbLeftButton ? tracker_.PressedPart() : 0;
  ScrollPaintState state;
  static_cast<PaintCommon&>(state) = CommonPaintInputs(pressed != 0          ? VisualState::Pressed
                                                       : tracker_.Hot() ? VisualState::Hot
                                                                        : VisualState::Normal);
  state.orientation = orientation_;
  state.geometry = geometry_;
  state.hotPart = HotPart();
  state.pressedPart = pressed;
  state.thumbColours = &thumb_colours_;
  PaintScrollBar(surface, state);
}

// ---------------------------------------------------------------------------------------------
// Input

HoverTrackerOptions ScrollBarControl::TrackerOptions() {
  HoverTrackerOptions options;
  // Leaving only after the release keeps a held part hot while the cursor wanders off the bar.
  options.leave = LeaveRule::AfterRelease;
  options.repeat_timer_id = kRepeatTimer;
  options.repeat_interval_ms = kRepeatIntervalMs;
  options.repeat_parts = {{kScrollFirstArrow, kArrowRepeatDelayMs},
                          {kScrollLastArrow, kArrowRepeatDelayMs},
                          {kScrollTrackBefore, kTrackRepeatDelayMs},
                          {kScrollTrackAfter, kTrackRepeatDelayMs}};
  return options;
}

int ScrollBarControl::DirectionOf(int part) const {
  int direction = 0;
  if (part == kScrollFirstArrow || part == kScrollTrackBefore) direction = -1;
  if (part == kScrollLastArrow || part == kScrollTrackAfter) direction = 1;
  // Mirroring flips the sign. On a right-to-left horizontal bar the first arrow gives +1, so the
  // left arrow adds; the thumb stays 0.
  return Mirrored() ? -direction : direction;
}

bool ScrollBarControl::StepFor(int part) {
  // Arrows step by SmallChange and the track by LargeChange. The sum is made in 64 bits before
  // AssignValue clamps it.
  const int64_t step = IsArrow(part) ? small_change_ : large_change_;
  return AssignValue(static_cast<int64_t>(value_) + DirectionOf(part) * step);
}

bool ScrollBarControl::Press(int along, PressKind kind, int16_t button) {
  // Recorded so that the first repeat tick can test whether the cursor is still over the pressed
  // stretch of track.
  last_along_ = along;
  const int part = ScrollPartAt(geometry_, along);
  tracker_.Press(part, button);
  if (kind == PressKind::Double && IsArrow(part)) {
    // A double-click on an arrow raises its DblClick event before the step. If that handler ends
    // the control, nothing else runs.
    if (!Raise(part == kScrollFirstArrow ? on.LeftArrowDblClick : on.RightArrowDblClick)) return false;
  }
  if (part == kScrollThumb) {
    // A drag is measured from this fixed start (position, value and travel), so later moves never
    // accumulate rounding. The thumb neither steps nor repeats.
    drag_start_along_ = along;
    drag_start_value_ = value_;
    track_pixels_ = geometry_.Travel();
    ReDraw(0, kForce);
    return true;
  }
  if (IsTrack(part)) drag_start_along_ = along;
  ReDraw(0, kForce);
  // Every press steps once at once; holding repeats it (unless a Change handler ended the hold).
  if (!StepFor(part)) return false;
  // A double-click repeats after a fixed 100 ms on every part, where a single press on the track
  // would wait 200 ms.
  tracker_.StartRepeat(kind == PressKind::Double ? kDoubleClickRepeatDelayMs : tracker_.RepeatDelay(part));
  return true;
}

void ScrollBarControl::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
  tracker_.Around<MouseEventOrder::EventFirst>(
      [&] {
        // Armed before the press, so losing the mouse during the hold ends it just as a release
        // would.
        WatchCapture();
        last_mouse_button_ = button;
        Press(AlongOf(x, y), PressKind::Single, button);
      },
      [&] { return RaiseMouseDown(button, shift, x, y); });
}

void ScrollBarControl::HandleDoubleClick(int16_t /*shift*/, float x, float y) {
  WatchCapture();
  last_mouse_button_ = vbLeftButton;
  // When the press reports that the control has died, capture is not taken.
  if (!Press(AlongOf(x, y), PressKind::Double, vbLeftButton)) return;
  // The release of the second press must come back here to end the repeat; it clicks nothing.
  if (IsAttached()) GetWindow()->SetCapture();
}

void ScrollBarControl::HandleMouseMove(int16_t button, int16_t shift, float x, float y) {
  tracker_.Around<MouseEventOrder::EventFirst>(
      [&] {
        const int along = AlongOf(x, y);
        last_along_ = along;
        if (button == 0) {
          // Hover tracking applies only in run mode with no part held, because a held part keeps
          // its hover.
          if (!run_mode_ || tracker_.Pressed()) return;
          const int part = CursorOver() ? TrackedPart(ScrollPartAt(geometry_, along)) : kNoPart;
          // SetHot reports whether the part changed, so a repaint happens only when the hot part
          // really changes; the poll then notices when the cursor leaves.
          if (tracker_.SetHot(part)) ReDraw(0, kForce);
          if (part != kNoPart && !tracker_.Polling()) tracker_.StartPoll();
          return;
        }
        // Only the left button drags; a right-button press on the thumb never moves it.
        if ((button & vbLeftButton) == 0) return;
        if (Dragging()) {
          const int32_t v =
              ScrollDragValue(drag_start_value_, drag_start_along_, along, track_pixels_, min_, max_, Mirrored());
          if (!AssignValue(v)) return;
          // Scroll follows every drag move that leaves the control alive, even one that does not
          // change the value. Change, by contrast, comes only with a real change.
          Raise(on.Scroll);
        } else if (IsTrack(tracker_.PressedPart())) {
          drag_start_along_ = along;
        }
      },
      [&] { return RaiseMouseMove(button, shift, x, y); });
}

void ScrollBarControl::HandleMouseUp(int16_t button, int16_t shift, float x, float y) {
  tracker_.Around<MouseEventOrder::EventFirst>(
      [&] {
        const int along = AlongOf(x, y);
        // The part under the cursor at release goes to the tracker, which decides later in
        // HandleClick whether the release counts as a click.
        tracker_.Release(TrackedPart(ScrollPartAt(geometry_, along)));
        // The hot part is recomputed at once, so the repaint right after the release already shows
        // the hover.
        const int hot = run_mode_ && CursorOver() ? TrackedPart(ScrollPartAt(geometry_, along)) : kNoPart;
        tracker_.SetHot(hot);
        if (hot != kNoPart && !tracker_.Polling()) tracker_.StartPoll();
        ReDraw(0, kForce);
      },
      [&] { return RaiseMouseUp(button, shift, x, y); });
}

void ScrollBarControl::HandleClick() {
  // The pressed part is still readable after the release, which is what lets the click name the
  // arrow that was used.
  if (!tracker_.ClickCounts()) return;
  if (tracker_.PressedPart() == kScrollFirstArrow) Raise(on.LeftArrowClick);
  if (tracker_.PressedPart() == kScrollLastArrow) Raise(on.RightArrowClick);
}

void ScrollBarControl::WatchCapture() {
  tracker_.WatchCapture([this] { ReDraw(0, kForce); });
}

// ---------------------------------------------------------------------------------------------
// Timers

void ScrollBarControl::HandleTimer(uintptr_t id) {
  // Read before OnTimer, because a leave tick clears the hover; the repaint is needed only if
  // something was actually hot.
  const bool wasHot = tracker_.Hot();
  switch (tracker_.OnTimer(id)) {
    case HoverTracker::Tick::Repeat:
      RepeatTick();
      break;
    case HoverTracker::Tick::Left:
      if (wasHot) ReDraw(0, kForce);
      break;
    default:
      break;
  }
}

void ScrollBarControl::RepeatTick() {
  const int part = tracker_.PressedPart();
  if (IsArrow(part)) {
    // The Hold event follows the step, and is skipped when a Change handler ended the control.
    if (!StepFor(part)) return;
    Raise(part == kScrollFirstArrow ? on.LeftArrowHold : on.RightArrowHold);
  } else if (IsTrack(part) && ScrollPartAt(geometry_, last_along_) == part) {
    // Paging stops once the thumb has reached the cursor, as on every desktop.
    StepFor(part);
  }
}

}  // namespace corvana
