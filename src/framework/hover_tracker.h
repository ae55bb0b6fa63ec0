// HoverTracker: the one record of where the pointer is and what it holds down, for every control
// that reacts to hover and press. A control holds one as a member (it is not a base class) and
// decides only what each state looks like and which of its own events to raise; the tracker keeps
// the state and runs the timers.
//
// A control is divided into parts, small positive numbers the control chooses (the scroll bar's
// arrows, thumb and track; a tab header per tab; the button's drop-down arrow). A control without
// parts uses kWholeControl. kNoPart means "none". Both are declared with the control
// (framework/control.h), which reads the hot part as its paint input "hover".
//
// State: the hot part (the part the pointer is over, shown hot), the pressed part with the button
// that pressed it, the part of the last press (kept after the release, for the click), whether the
// hover poll runs and whether the auto-repeat runs with its current interval.
//
//   event              | condition                        | state after                   | timers
//   -------------------+----------------------------------+-------------------------------+----------------------
//   StartPoll          | run mode                         | unchanged                     | hover poll on (the
//                      |                                  |                               | class's timer id and
//                      |                                  |                               | interval, 5 ms)
//   SetHot(p)          |                                  | hot p                         |
//   Press(p, button)   |                                  | pressed p by button; last p   |
//   StartRepeat(d)     | pressed, run mode, not repeating | unchanged                     | repeat on, first tick
//                      |                                  |                               | after d
//   poll tick          | pointer over the control         | unchanged: StillOver          |
//                      | pressed, leave waits for release | unchanged: StillOver          |
//                      | otherwise                        | hot none: Left                | hover poll off
//   repeat tick        | pressed part repeats             | unchanged: Repeat             | interval becomes the
//                      |                                  |                               | second delay
//                      | otherwise (released, or a part   | unchanged: Ignored            | repeat off
//                      | that does not repeat)            |                               |
//   Release(r)         |                                  | not pressed; r is where the   | repeat off
//                      |                                  | button went up                |
//   ForgetPressedPart  |                                  | pressed part and r none; a    |
//                      |                                  | held button stays held        |
//   capture lost       | pressed (when watched)           | as Release, then the control  | repeat off
//                      |                                  | is told                       |
//   Reset (run mode    |                                  | hot none                      | poll and repeat off
//   left, disabled)    |                                  |                               |
//
// Timer ticks reach a control only in run mode (framework/control.h), so the poll and the repeat
// start only there. Whether the poll runs is this one flag: every way the poll starts or stops
// goes through the tracker (leaving run mode resets it), and a mouse move reads the flag, not the
// window's timers.
//
// The differences between controls are options, not copies:
//   - mouse events before or after the control's reaction (Around): the button raises MouseMove
//     first and reacts after, the check box reacts first. The order is the option mouse_events,
//     or, cheaper on the mouse-move path, fixed where the control calls Around<Order>;
//   - the click: on any release inside the control, or only on a release over the part that was
//     pressed (tab headers, toolbar and grid header buttons);
//   - the leave: at the first tick that finds the pointer gone, or only once the press is over
//     (the check box keeps its pressed look while the button is held outside);
//   - auto-repeat: which parts repeat while held and after what first delay (the scroll bar's
//     arrows 100 ms, its track 200 ms), and the second delay between the repeats after that.
//
// Nothing is mirrored: Control::IsHovering and the paint input "hover" read the hot part here.
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <vector>

#include <corvana/framework/control.h>
#include <corvana/platform/window.h>

namespace corvana {

enum class MouseEventOrder {
  EventFirst,     // the host's mouse event, then the control's reaction
  ReactionFirst,  // the reaction, then the event
};

enum class ClickRule {
  ReleaseInControl,      // any left release inside the control's shape clicks
  ReleaseOnPressedPart,  // only a release over the part that was pressed
};

enum class LeaveRule {
  AtOnce,             // the first poll tick without the pointer ends the hover
  AfterRelease,       // while pressed the hover holds, wherever the pointer is
};

// A part that repeats while held, with the delay before its first repeat.
struct RepeatPart {
  int part = kNoPart;
  int first_delay_ms = 0;
};

struct HoverTrackerOptions {
  MouseEventOrder mouse_events = MouseEventOrder::EventFirst;
  ClickRule click = ClickRule::ReleaseInControl;
  LeaveRule leave = LeaveRule::AtOnce;
  // Auto-repeat on the control's own window; timer id 0 means none.
  uintptr_t repeat_timer_id = 0;
  int repeat_interval_ms = 40;  // the second delay, between the repeats after the first
  std::vector<RepeatPart> repeat_parts;
};

class HoverTracker : public HotPartSource {
 public:
  enum class Tick {
    Ignored,    // not one of the tracker's timers, or a repeat that stopped itself
    StillOver,  // a poll tick that changed nothing
    Left,       // the poll found the pointer gone: hot is none and the poll has stopped
    Repeat,     // the pressed part repeats now
  };

  HoverTracker(Control& control, HoverTrackerOptions options = {});
  ~HoverTracker();
  HoverTracker(const HoverTracker&) = delete;
  HoverTracker& operator=(const HoverTracker&) = delete;

  const HoverTrackerOptions& Options() const { return options_; }

  // --- state (HotPart and Hot come from HotPartSource) ---
  bool Pressed() const { return pressed_button_ != 0; }
  int16_t PressedButton() const { return pressed_button_; }
  // The part of the current press, or of the last one once released (kNoPart before any).
  int PressedPart() const { return pressed_part_; }
  bool Polling() const { return polling_; }
  bool Repeating() const;
  int RepeatInterval() const { return repeat_interval_; }

  // --- transitions ---
  // True when the hot part changed.
  bool SetHot(int part);
  // Starts the hover poll (run mode only); false when it does not run.
  bool StartPoll();
  void StopPoll();
  void Press(int part, int16_t button);
  // Ends the press and its repeat; `releasePart` is the part under the pointer at the release.
  void Release(int releasePart = kNoPart);
  // Forgets which part the last press was on (PressedPart reads kNoPart until the next Press),
  // for a control that has answered that press already.
  void ForgetPressedPart();
  // Whether the release just made clicks, by the click rule.
  bool ClickCounts() const;
  // The delay before the first repeat of a part, 0 when it does not repeat.
  int RepeatDelay(int part) const;
  // Starts the repeat of the current press after `firstDelayMs` (its table delay by default).
  void StartRepeat(int firstDelayMs);
  void StartRepeat() { StartRepeat(RepeatDelay(pressed_part_)); }
  void StopRepeat();
  // Everything back to rest: hot none, poll and repeat off. The press is the control's to end.
  void Reset() final;

  // Every timer message of the control's window, classified (see the table).
  Tick OnTimer(uintptr_t id);

  // Ends a press when the control loses the mouse without a release (hidden, disabled, another
  // window capturing it), then calls `lost`. Installed once; harmless to call again.
  void WatchCapture(std::function<void()> lost);

  // Runs the control's reaction and raises its mouse event in the configured order; `raise`
  // returns whether the control survived (Control::Raise), and an event-first reaction runs only
  // then. A reaction-first reaction must leave the control alive (it paints, it does not raise).
  template <class React, class RaiseEvent>
  void Around(React&& react, RaiseEvent&& raise) {
    if (options_.mouse_events == MouseEventOrder::EventFirst) {
      Around<MouseEventOrder::EventFirst>(react, raise);
    } else {
      Around<MouseEventOrder::ReactionFirst>(react, raise);
    }
  }
  // The same with the order fixed where it is called, so that the order costs nothing on the mouse
  // path; it must be the order of the options.
  template <MouseEventOrder Order, class React, class RaiseEvent>
  void Around(React&& react, RaiseEvent&& raise) {
    assert(Order == options_.mouse_events);
    if constexpr (Order == MouseEventOrder::EventFirst) {
      if (raise()) react();
    } else {
      react();
      raise();
    }
  }

 private:
  Control& control_;
  HoverTrackerOptions options_;
  bool polling_ = false;
  int pressed_part_ = kNoPart;
  int16_t pressed_button_ = 0;
  int release_part_ = kNoPart;
  int repeat_interval_ = 0;
  MessageHook capture_watch_;
};

}  // namespace corvana
