// The push behaviour's handlers, one per row group of the state table in push_control.h.
#include <corvana/framework/push_control.h>

#include <corvana/platform/keys.h>

namespace corvana {

void PushControl::SoundHover(const std::string& value) {
  sound_hover_ = value;
  PropertyChanged(Class().KeyOf("SoundHover"));
}

void PushControl::SoundClick(const std::string& value) {
  sound_click_ = value;
  PropertyChanged(Class().KeyOf("SoundClick"));
}

void PushControl::PaintPress(float /*x*/) { ReDraw(2, kUnlessUnchanged); }

void PushControl::PaintPressHovered(float x) {
  is_hovering_ = true;
  PaintPress(x);
  is_hovering_ = false;
}

bool PushControl::BeginHover() {
  if (!run_mode_) return true;
  StartHoverTimer();
  is_hovering_ = true;
  ReDraw(0, kForce);
  if (!Guarded("MouseOver", [&] { OnMouseOver(); })) return false;
  PlaySoundFile(sound_hover_);
  return true;
}

void PushControl::HandleMouseMove(int16_t button, int16_t shift, float x, float y) {
  if (!RaiseMouseMove(button, shift, x, y)) return;
  if (button != 0 && button != vbLeftButton) return;
  bool over = CursorOver();
  if (!over) {
    ReDraw(0, kUnlessUnchanged);
  } else if (button == 0) {
    if (!is_hovering_) BeginHover();
  } else {
    PaintPressHovered(x);
  }
}

void PushControl::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
  if (!RaiseMouseDown(button, shift, x, y)) return;
  if (button != vbRightButton) {
    PlaySoundFile(sound_click_);
    PaintPressHovered(x);
  }
  // Set before the pending messages run: a release already queued must see this press.
  last_mouse_button_ = button;
  ProcessPendingMessages();
}

void PushControl::HandleMouseUp(int16_t button, int16_t shift, float x, float y) {
  if (!RaiseMouseUp(button, shift, x, y)) return;
  if (button == vbRightButton) return;
  is_hovering_ = CursorOver() && HoverTimerRunning();
  ReDraw(0, kUnlessUnchanged);
}

void PushControl::HandleClick() {
  if (last_mouse_button_ != vbLeftButton || !enabled_) return;
  if (!Guarded("Click", [&] { FlipState(); })) return;
  ReDraw(0, kForce);
  Guarded("Click", [&] { OnClick(); });
}

void PushControl::HandleDoubleClick(int16_t /*shift*/, float /*x*/, float /*y*/) {
  if (last_mouse_button_ != vbLeftButton) return;
  Liveness::Guard self = Watch();
  HandleMouseDown(vbLeftButton, 0, 0.0f, 0.0f);
  if (self) BeginPress();
}

void PushControl::HandleAccessKeyPress(int16_t /*keyAscii*/) {
  last_mouse_button_ = vbLeftButton;
  HandleClick();
}

void PushControl::HandleTimer(uintptr_t /*id*/) {
  if (CursorOver()) return;
  is_hovering_ = false;
  ReDraw(0, kForce);
  if (!Guarded("MouseOut", [&] { OnMouseOut(); })) return;
  StopHoverTimer();
}

void PushControl::HandleKeyDown(int16_t keyCode, int16_t shift) {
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
