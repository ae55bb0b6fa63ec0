// The scroll bars: property tables, assignments and the interaction table of velaxp_scroll_bar.h.
#include <corvana/controls/basic/velaxp_scroll_bar.h>

#include <cmath>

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
  t.template Add<int32_t>("value", "Value").Get(&S::value).Set(&S::value).Field(&S::value_).Default(0).Initial(0);
  // Written as "Colorscheme"; keys compare without regard to case, so "ColorScheme" reads it.
  t.template Add<XPTheme>("ColorScheme", "Colorscheme")
      .Get(&S::ColorScheme)
      .Set(&S::ColorScheme)
      .Field(&S::color_scheme_)
      .Default(xpBlue)
      .Initial(std::function<XPTheme(const C&)>([](const C&) {
        const XPTheme scheme = DefaultScheme();
        return scheme == xpDefault ? xpBlue : scheme;
      }));
  if (withRightToLeft) {
    t.template Add<bool>("RightToLeft", "RightToLeft")
        .Get(&S::RightToLeft)
        .Set(&S::RightToLeft)
        .Field(&S::right_to_left_)
        .Default(false)
        .Initial(false);
  }
}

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
    if (!IsAttached()) return;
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
  float unit = Host() ? Host()->ScaleFromPixels(1) : 15.0f;
  if (!(unit > 0.0f)) unit = 15.0f;
  return static_cast<int>(std::lround((Horizontal() ? x : y) / unit));
}

// ---------------------------------------------------------------------------------------------
// Properties

void ScrollBarControl::Enabled(bool value) {
  if (!value) {
    EndInteraction();
    hot_part_ = kScrollNoPart;
    StopHoverTimer();
  }
  Control::Enabled(value);
}

void ScrollBarControl::LargeChange(int32_t value) {
  if (value < 1) throw Error(380, "Invalid property value: LargeChange must be at least 1", TypeName());
  large_change_ = value;
  UpdateGeometry();
  Changed("LargeChange");
}

void ScrollBarControl::SmallChange(int32_t value) {
  if (value < 1) throw Error(380, "Invalid property value: SmallChange must be at least 1", TypeName());
  small_change_ = value;
  Changed("SmallChange");
}

void ScrollBarControl::Min(int32_t value) {
  min_ = value;
  UpdateGeometry();
  if (!AssignValue(value_)) return;
  Changed("Min");
}

void ScrollBarControl::Max(int32_t value) {
  max_ = value;
  UpdateGeometry();
  if (!AssignValue(value_)) return;
  Changed("Max");
}

void ScrollBarControl::value(int32_t newValue) { AssignValue(newValue); }

bool ScrollBarControl::AssignValue(int64_t newValue) {
  const int32_t v = ClampScrollValue(newValue, min_, max_);
  if (v == value_) return true;
  value_ = v;
  UpdateGeometry();
  ReDraw(0, kForce);
  if (!Raise(on.Change)) return false;
  PropertyChanged(Class().KeyOf("value"));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Painting

void ScrollBarControl::Paint(Surface& surface, uint8_t /*curStat*/) const {
  ScrollPaintState state;
  state.orientation = orientation_;
  state.scheme = color_scheme_;
  state.enabled = enabled_;
  state.geometry = geometry_;
  state.hotPart = hot_part_;
  state.pressedPart = button_down_ && left_down_ ? pressed_part_ : 0;
  state.thumbColours = &thumb_colours_;
  PaintScrollBar(surface, state);
}

// ---------------------------------------------------------------------------------------------
// Input

int ScrollBarControl::DirectionOf(int part) const {
  int direction = 0;
  if (part == kScrollFirstArrow || part == kScrollTrackBefore) direction = -1;
  if (part == kScrollLastArrow || part == kScrollTrackAfter) direction = 1;
  return Mirrored() ? -direction : direction;
}

bool ScrollBarControl::StepFor(int part) {
  const int64_t step = IsArrow(part) ? small_change_ : large_change_;
  return AssignValue(static_cast<int64_t>(value_) + DirectionOf(part) * step);
}

bool ScrollBarControl::Press(int along, PressKind kind) {
  last_along_ = along;
  pressed_part_ = ScrollPartAt(geometry_, along);
  if (kind == PressKind::Double && IsArrow(pressed_part_)) {
    if (!Raise(pressed_part_ == kScrollFirstArrow ? on.LeftArrowDblClick : on.RightArrowDblClick)) return false;
  }
  button_down_ = true;
  if (pressed_part_ == kScrollThumb) {
    dragging_ = true;
    drag_start_along_ = along;
    drag_start_value_ = value_;
    track_pixels_ = geometry_.Travel();
    ReDraw(0, kForce);
    return true;
  }
  if (IsTrack(pressed_part_)) drag_start_along_ = along;
  ReDraw(0, kForce);
  // Every press steps once at once; holding repeats it.
  if (!StepFor(pressed_part_)) return false;
  const int delay = kind == PressKind::Double ? kDoubleClickRepeatDelayMs
                    : IsArrow(pressed_part_)  ? kArrowRepeatDelayMs
                                              : kTrackRepeatDelayMs;
  // A Change handler may have ended the hold (disabling the bar, say).
  if (button_down_) StartRepeat(delay);
  return true;
}

void ScrollBarControl::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
  if (!RaiseMouseDown(button, shift, x, y)) return;
  WatchCapture();
  last_mouse_button_ = button;
  left_down_ = button == vbLeftButton;
  Press(AlongOf(x, y), PressKind::Single);
}

void ScrollBarControl::HandleDoubleClick(int16_t /*shift*/, float x, float y) {
  WatchCapture();
  last_mouse_button_ = vbLeftButton;
  left_down_ = true;
  if (!Press(AlongOf(x, y), PressKind::Double)) return;
  // The release of the second press must come back here to end the repeat; it clicks nothing.
  if (IsAttached()) GetWindow()->SetCapture();
}

void ScrollBarControl::HandleMouseMove(int16_t button, int16_t shift, float x, float y) {
  if (!RaiseMouseMove(button, shift, x, y)) return;
  const int along = AlongOf(x, y);
  last_along_ = along;
  if (button == 0) {
    if (!run_mode_ || button_down_) return;
    const int part = CursorOver() ? ScrollPartAt(geometry_, along) : kScrollNoPart;
    if (part != hot_part_) {
      hot_part_ = part;
      ReDraw(0, kForce);
    }
    if (part != kScrollNoPart && !HoverTimerRunning()) StartHoverTimer();
    return;
  }
  if ((button & vbLeftButton) == 0) return;
  if (dragging_ && pressed_part_ == kScrollThumb) {
    const int32_t v =
        ScrollDragValue(drag_start_value_, drag_start_along_, along, track_pixels_, min_, max_, Mirrored());
    if (!AssignValue(v)) return;
    Raise(on.Scroll);
  } else if (IsTrack(pressed_part_)) {
    drag_start_along_ = along;
  }
}

void ScrollBarControl::HandleMouseUp(int16_t button, int16_t shift, float x, float y) {
  if (!RaiseMouseUp(button, shift, x, y)) return;
  EndInteraction();
  hot_part_ = run_mode_ && CursorOver() ? ScrollPartAt(geometry_, AlongOf(x, y)) : kScrollNoPart;
  if (hot_part_ != kScrollNoPart && !HoverTimerRunning()) StartHoverTimer();
  ReDraw(0, kForce);
}

void ScrollBarControl::HandleClick() {
  if (pressed_part_ == kScrollFirstArrow) Raise(on.LeftArrowClick);
  if (pressed_part_ == kScrollLastArrow) Raise(on.RightArrowClick);
}

void ScrollBarControl::WatchCapture() {
  if (capture_watch_.Attached() || !IsAttached()) return;
  capture_watch_ = GetWindow()->AddHook({WM_CAPTURECHANGED}, [this](Message& msg, HookNext& next) -> intptr_t {
    const intptr_t result = next(msg);
    if (button_down_ && msg.OtherWindow() != hwnd()) {
      Guarded("CaptureChanged", [&] {
        EndInteraction();
        ReDraw(0, kForce);
      });
    }
    return result;
  });
}

void ScrollBarControl::EndInteraction() {
  button_down_ = false;
  left_down_ = false;
  dragging_ = false;
  StopRepeat();
}

// ---------------------------------------------------------------------------------------------
// Timers

bool ScrollBarControl::RepeatRunning() const {
  return IsAttached() && GetWindow()->App().HasTimer(*GetWindow(), kRepeatTimer);
}

void ScrollBarControl::StartRepeat(int intervalMs) {
  // Ticks reach the control only in run mode.
  if (!run_mode_ || !IsAttached() || RepeatRunning()) return;
  GetWindow()->SetTimer(kRepeatTimer, intervalMs);
  repeat_interval_ = intervalMs;
}

void ScrollBarControl::StopRepeat() {
  if (IsAttached()) GetWindow()->KillTimer(kRepeatTimer);
  repeat_interval_ = 0;
}

void ScrollBarControl::HandleTimer(uintptr_t id) {
  if (id == kRepeatTimer) {
    RepeatTick();
  } else if (id == kHoverTimer) {
    HoverTick();
  }
}

void ScrollBarControl::RepeatTick() {
  if (!button_down_ || dragging_) {
    StopRepeat();
    return;
  }
  const int part = pressed_part_;
  if (IsArrow(part)) {
    if (!StepFor(part)) return;
    if (!Raise(part == kScrollFirstArrow ? on.LeftArrowHold : on.RightArrowHold)) return;
  } else if (IsTrack(part) && ScrollPartAt(geometry_, last_along_) == part) {
    // Paging stops once the thumb has reached the cursor, as on every desktop.
    if (!StepFor(part)) return;
  }
  // A handler may have ended the hold.
  if (!button_down_) return;
  if (repeat_interval_ != kRepeatIntervalMs && IsAttached()) {
    GetWindow()->SetTimer(kRepeatTimer, kRepeatIntervalMs);
    repeat_interval_ = kRepeatIntervalMs;
  }
}

void ScrollBarControl::HoverTick() {
  if (button_down_ || CursorOver()) return;
  StopHoverTimer();
  if (hot_part_ == kScrollNoPart) return;
  hot_part_ = kScrollNoPart;
  ReDraw(0, kForce);
}

}  // namespace corvana
