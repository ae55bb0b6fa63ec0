// The hover/press tracker's transitions, one per row group of the table in hover_tracker.h.
#include <corvana/framework/hover_tracker.h>

#include <corvana/framework/control.h>
#include <corvana/platform/application.h>

namespace corvana {

HoverTracker::HoverTracker(Control& control, HoverTrackerOptions options)
    : control_(control), options_(std::move(options)) {
  // Registers this tracker on the control, which reads the hot part through it.
  control_.hover_tracker_ = this;
}

HoverTracker::~HoverTracker() {
  // Removes the capture hook first, because its lambda holds this and must not run after the
  // tracker is gone.
  capture_watch_.Remove();
  // Clears the control's pointer only while it still points here, so a tracker registered on the
  // same control later stays registered.
  if (control_.hover_tracker_ == this) control_.hover_tracker_ = nullptr;
}

bool HoverTracker::Repeating() const {
  const Window* window = control_.GetWindow();
  // Asks the application whether the repeat timer exists instead of keeping a flag. The attachment
  // check comes before the window is dereferenced.
  return options_.repeat_timer_id != 0 && control_.IsAttached() &&
         window->App().HasTimer(*window, options_.repeat_timer_id);
}

bool HoverTracker::SetHot(int part) {
  if (part == hot_part_) return false;
  hot_part_ = part;
  return true;
}

bool HoverTracker::StartPoll() {
  // The poll runs only in run mode on an attached control, and polling_ is set only once the timer
  // has really started.
  if (!control_.run_mode_ || !control_.IsAttached()) return false;
  control_.StartHoverTimer();
  polling_ = true;
  return true;
}

void HoverTracker::StopPoll() {
  control_.StopHoverTimer();
  polling_ = false;
}

void HoverTracker::Press(int part, int16_t button) {
  pressed_part_ = part;
  pressed_button_ = button;
  // A new press clears the last release part, so ClickCounts compares only this press with its own
  // release.
  release_part_ = kNoPart;
}

void HoverTracker::Release(int releasePart) {
  pressed_button_ = 0;
  release_part_ = releasePart;
  StopRepeat();
}

void HoverTracker::ForgetPressedPart() {
  pressed_part_ = kNoPart;
  release_part_ = kNoPart;
}

bool HoverTracker::ClickCounts() const {
  // With ReleaseOnPressedPart, pressing tab 2 and releasing over tab 3 gives 3 != 2, so there is
  // no click.
  return options_.click == ClickRule::ReleaseInControl || release_part_ == pressed_part_;
}

int HoverTracker::RepeatDelay(int part) const {
  // kNoPart never repeats. The first row listing the part decides its delay.
  if (part == kNoPart) return 0;
  for (const RepeatPart& row : options_.repeat_parts)
    if (row.part == part) return row.first_delay_ms;
  return 0;
}

void HoverTracker::StartRepeat(int firstDelayMs) {
  if (options_.repeat_timer_id == 0 || firstDelayMs <= 0 || !Pressed()) return;
  // The Repeating check keeps a second StartRepeat from restarting a running repeat with the first
  // delay.
  if (!control_.run_mode_ || !control_.IsAttached() || Repeating()) return;
  control_.GetWindow()->SetTimer(options_.repeat_timer_id, firstDelayMs);
  // Records the first delay. The first tick sees that it differs from repeat_interval_ms and
  // switches to the second delay. For example, an arrow with 100 then 40 ticks at 100 ms, then
  // every 40 ms.
  repeat_interval_ = firstDelayMs;
}

void HoverTracker::StopRepeat() {
  if (options_.repeat_timer_id != 0 && control_.IsAttached())
    control_.GetWindow()->KillTimer(options_.repeat_timer_id);
  repeat_interval_ = 0;
}

void HoverTracker::Reset() {
  StopPoll();
  StopRepeat();
  SetHot(kNoPart);
}

HoverTracker::Tick HoverTracker::OnTimer(uintptr_t id) {
  if (options_.repeat_timer_id != 0 && id == options_.repeat_timer_id) {
    if (!Pressed() || RepeatDelay(pressed_part_) == 0) {
      StopRepeat();
      return Tick::Ignored;
    }
    // The second delay is set before the control steps, so a step that ends the press stops it.
    if (repeat_interval_ != options_.repeat_interval_ms && control_.IsAttached()) {
      control_.GetWindow()->SetTimer(options_.repeat_timer_id, options_.repeat_interval_ms);
      repeat_interval_ = options_.repeat_interval_ms;
    }
    return Tick::Repeat;
  }
  // The poll uses the control class's own hover timer id, separate from the repeat id checked
  // above.
  if (id != control_.Class().Traits().hover_timer_id) return Tick::Ignored;
  if (control_.CursorOver()) return Tick::StillOver;
  // Under AfterRelease a held press keeps the hover, wherever the pointer is.
  if (Pressed() && options_.leave == LeaveRule::AfterRelease) return Tick::StillOver;
  StopPoll();
  SetHot(kNoPart);
  return Tick::Left;
}

void HoverTracker::WatchCapture(std::function<void()> lost) {
  if (capture_watch_.Attached() || !control_.IsAttached()) return;
  capture_watch_ = control_.GetWindow()->AddHook(
      {WM_CAPTURECHANGED}, [this, lost = std::move(lost)](Message& msg, HookNext& next) -> intptr_t {
        // Lets the window's own handling run first and returns its result unchanged.
        const intptr_t result = next(msg);
        // Reacts only when capture moves to a window other than the control's own.
        if (Pressed() && msg.OtherWindow() != control_.hwnd()) {
          control_.Guarded("CaptureChanged", [&] {
            Release();
            lost();
          });
        }
        return result;
      });
}

}  // namespace corvana
