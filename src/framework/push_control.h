// PushControl: the hover, press, click and key behaviour of push-style controls (the button and
// the controls that behave like it). A control derived from it decides what to paint for each
// state and which of its own events to raise in OnMouseOver, OnMouseOut and OnClick.
//
// States (the tracker's hot state, read as IsHovering and as the paint input "hover"; its hover
// poll; the painted curStat). The control holds a HoverTracker (framework/hover_tracker.h) with
// mouse events first, clicks on any release inside the control and the leave at the first tick
// without the pointer:
//
//   event                      | condition                         | effect
//   ---------------------------+-----------------------------------+----------------------------------------
//   move, no button            | over, not hovering, run mode      | timer on, IsHovering, ReDraw(0, Force),
//                              |                                   | OnMouseOver, hover sound
//   move, no button            | over, hovering                    | nothing
//   move, left button          | over                              | PaintPress(x, left) with IsHovering set
//                              |                                   | for the paint, then IsHovering false
//   move, no or left button    | not over                          | ReDraw(0, unless unchanged)
//   move, other buttons        |                                   | nothing
//   press, not right           |                                   | pressed part whole control; click
//                              |                                   | sound, PaintPress(x, button) as above
//   press, any                 |                                   | LastMouseButton; pending messages run
//   release, not right         |                                   | IsHovering = over and poll running;
//                              |                                   | ReDraw(0, unless unchanged)
//   click (left press+release) | LastMouseButton left, enabled     | FlipState, ReDraw(0, Force), OnClick
//   double click               | LastMouseButton left              | the press again (1, 0, 0, 0), mouse
//                              |                                   | captured so the release clicks
//   access key, Enter, Escape  |                                   | LastMouseButton = left, then click
//   poll tick                  | not over                          | poll off, IsHovering false,
//                              |                                   | ReDraw(0, Force), OnMouseOut
//   key down                   |                                   | LastKey; Space ReDraw(2, unless
//                              |                                   | unchanged); Left/Up "+{Tab}",
//                              |                                   | Right/Down "{Tab}"; then KeyDown
//   key up                     | Space after Space                 | FlipState, ReDraw(0, unless unchanged),
//                              |                                   | OnClick; then KeyUp
//   key press                  |                                   | KeyPress only
//
// Mouse events are raised before the reaction, key events after it (a Space release clicks before
// its KeyUp). The keyboard click does not look at Enabled: a disabled control receives no keys.
//
// IsHovering is true only while the hover timer runs: a release inside the control after the
// timer stopped (the cursor left while the button was held) does not claim hovering, so the next
// move over the control starts hovering again and its leave is noticed.
#pragma once

#include <string>

#include <corvana/framework/control.h>
#include <corvana/framework/hover_tracker.h>

namespace corvana {

class PushControl : public Control {
 public:
  const std::string& SoundHover() const { return sound_hover_; }
  void SoundHover(const std::string& value);
  const std::string& SoundClick() const { return sound_click_; }
  void SoundClick(const std::string& value);

 protected:
  explicit PushControl(Events& events) : Control(events) {}

  // The control's own events; each runs after the framework's state change and paint.
  virtual void OnMouseOver() {}
  virtual void OnMouseOut() {}
  virtual void OnClick() {}
  // Paints a press of `button` at x (host units): ReDraw(2, unless unchanged). A control with
  // parts of its own presses the part at x in its tracker here (the button's drop-down arrow
  // paints 3).
  virtual void PaintPress(float x, int16_t button);
  // Runs before a click repaints (a toggle button flips its State here).
  virtual void FlipState() {}

  void HandleMouseDown(int16_t button, int16_t shift, float x, float y) override;
  void HandleMouseMove(int16_t button, int16_t shift, float x, float y) override;
  void HandleMouseUp(int16_t button, int16_t shift, float x, float y) override;
  void HandleClick() override;
  void HandleDoubleClick(int16_t shift, float x, float y) override;
  void HandleKeyDown(int16_t keyCode, int16_t shift) override;
  void HandleKeyUp(int16_t keyCode, int16_t shift) override;
  void HandleAccessKeyPress(int16_t keyAscii) override;
  void HandleTimer(uintptr_t id) override;

  // Starts hovering (timer, paint, OnMouseOver, sound); false when the control did not survive.
  bool BeginHover();
  // PaintPress with IsHovering set for the paint.
  void PaintPressHovered(float x, int16_t button);

  std::string sound_hover_;
  std::string sound_click_;
  HoverTracker tracker_{*this};
};

}  // namespace corvana
