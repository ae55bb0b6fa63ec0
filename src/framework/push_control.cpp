// The push behaviour's handlers, one per row group of the state table in push_control.h.
#include <corvana/framework/push_control.h>

#include <corvana/platform/keys.h>

namespace corvana {

// Stores the path and reports the change with the key KeyOf finds, or with "SoundHover" itself
// when the table has no such row. There is no repaint, and the report is sent even when the value
// is unchanged.
void PushControl::SoundHover(const std::string& value) {
  sound_hover_ = value;
  PropertyChanged(Class().KeyOf("SoundHover"));
}

void PushControl::SoundClick(const std::string& value) {
  sound_click_ = value;
  PropertyChanged(Class().KeyOf("SoundClick"));
}

// The default press paint draws state 2 for the whole control and ignores x and button. Controls
// with parts of their own override this to press the part under x.
void PushControl::PaintPress(float /*x*/, int16_t /*button*/) { ReDraw(2, kUnlessUnchanged); }

// Hot is set only for the length of the paint, so the press is drawn as hovered but IsHovering
// reads false afterwards.
void PushControl::PaintPressHovered(float x, int16_t button) {
  tracker_.SetHot(kWholeControl);
  PaintPress(x, button);
  tracker_.SetHot(kNoPart);
}

// When StartPoll does not start the poll, nothing is painted or raised, and true is still
// returned. The sound plays only if the control survived OnMouseOver.
bool PushControl::BeginHover() {
  if (!tracker_.StartPoll()) return true;
  tracker_.SetHot(kWholeControl);
  ReDraw(0, kForce);
  if (!Guarded("MouseOver", [&] { OnMouseOver(); })) return false;
  PlaySoundFile(sound_hover_);
  return true;
}

void PushControl::HandleMouseMove(int16_t button, int16_t shift, float x, float y) {
  tracker_.Around<MouseEventOrder::EventFirst>(
      [&] {
        // Moves with the right, middle or combined buttons are ignored. The MouseMove event is
        // still raised, because Around raises it first.
        if (button != 0 && button != vbLeftButton) return;
        if (!CursorOver()) {
          ReDraw(0, kUnlessUnchanged);
        } else if (button == 0) {
          // BeginHover's result is not needed here, since nothing follows it in this handler.
          if (!tracker_.Hot()) BeginHover();
        } else {
          PaintPressHovered(x, button);
        }
      },
      [&] { return RaiseMouseMove(button, shift, x, y); });
}

void PushControl::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
  tracker_.Around<MouseEventOrder::EventFirst>(
      [&] {
        if (button != vbRightButton) {
          tracker_.Press(kWholeControl, button);
          PlaySoundFile(sound_click_);
          PaintPressHovered(x, button);
        }
        // Set before the pending messages run: a release already queued must see this press.
        last_mouse_button_ = button;
        ProcessPendingMessages();
      },
      [&] { return RaiseMouseDown(button, shift, x, y); });
}

void PushControl::HandleMouseUp(int16_t button, int16_t shift, float x, float y) {
  tracker_.Around<MouseEventOrder::EventFirst>(
      [&] {
        if (button == vbRightButton) return;
        tracker_.Release(kWholeControl);
        // Hovering is claimed only while the poll runs, so a release after the pointer left and
        // came back does not leave IsHovering on without a timer to clear it.
        tracker_.SetHot(CursorOver() && tracker_.Polling() ? kWholeControl : kNoPart);
        ReDraw(0, kUnlessUnchanged);
      },
      [&] { return RaiseMouseUp(button, shift, x, y); });
}

void PushControl::HandleClick() {
  // Only a left press followed by a release clicks. Enabled is checked here, unlike in the Space
  // key click.
  if (last_mouse_button_ != vbLeftButton || !enabled_) return;
  // FlipState runs before the forced repaint, so a toggle is painted in its new state. If
  // FlipState fails or destroys the control, nothing else runs.
  if (!Guarded("Click", [&] { FlipState(); })) return;
  ReDraw(0, kForce);
  Guarded("Click", [&] { OnClick(); });
}

void PushControl::HandleDoubleClick(int16_t /*shift*/, float /*x*/, float /*y*/) {
  if (last_mouse_button_ != vbLeftButton) return;
  // The guard is read after HandleMouseDown because its MouseDown event may destroy the control.
  // BeginPress then runs only on a live control.
  Liveness::Guard self = Watch();
  HandleMouseDown(vbLeftButton, 0, 0.0f, 0.0f);
  if (self) BeginPress();
}

void PushControl::HandleAccessKeyPress(int16_t /*keyAscii*/) {
  // An access key counts as a left click, so HandleClick's button check passes.
  last_mouse_button_ = vbLeftButton;
  HandleClick();
}

void PushControl::HandleTimer(uintptr_t id) {
  // Only the tick on which the pointer is found gone repaints and raises OnMouseOut.
  if (tracker_.OnTimer(id) != HoverTracker::Tick::Left) return;
  ReDraw(0, kForce);
  Guarded("MouseOut", [&] { OnMouseOut(); });
}

void PushControl::HandleKeyDown(int16_t keyCode, int16_t shift) {
  // The last key is remembered so that a Space release clicks only when the key pressed before it
  // was also Space.
  last_key_ = keyCode;
  switch (keyCode) {
    case VK_SPACE:
      ReDraw(2, kUnlessUnchanged);
      break;
    case VK_LEFT:
    case VK_UP:
      SendKeys("+{Tab}");
      break;
    case VK_RIGHT:
    case VK_DOWN:
      SendKeys("{Tab}");
      break;
    default:
      break;
  }
  RaiseKeyDown(keyCode, shift);
}

void PushControl::HandleKeyUp(int16_t keyCode, int16_t shift) {
  if (last_key_ == VK_SPACE && keyCode == VK_SPACE) {
    if (!Guarded("Click", [&] { FlipState(); })) return;
    ReDraw(0, kUnlessUnchanged);
    if (!Guarded("Click", [&] { OnClick(); })) return;
  }
  RaiseKeyUp(keyCode, shift);
}

}  // namespace corvana
