// PopupPanel: a drop-down panel, the top-level window a combo box, date picker or any control opens
// under itself (its list, its calendar) and that closes by itself.
//
// The panel is a pop-up window owned by the anchor control's form; its content is made of child
// windows of GetWindow(). Open() places it under the anchor, or above the anchor when it would pass
// the bottom of the screen, shifted left to stay on the screen, and shows it. It closes (and calls
// OnClose with the reason, after it is hidden) when:
//   - it is deactivated: with take_focus, when the panel stops being the active window; without,
//     when the anchor's form does;
//   - a mouse button is pressed outside it (the press is consumed, with its release, unless
//     consume_outside_click is off). Presses on the anchor itself are left to the anchor, which
//     decides whether they close the panel (a drop button toggles it), and the deactivation such a
//     press causes does not close it either;
//   - Enter or Escape is pressed in the panel or in the anchor's form: once the key and its character
//     have been delivered, so the content and the anchor still see the key;
//   - the anchor's form moves or is resized, or the anchor is destroyed;
//   - Close() is called.
// With take_focus the panel becomes the active window and the keyboard goes to it (focus a child
// after Open to direct it); closing hands the activation back to the form. Without it the keyboard
// stays with the anchor (a combo box keeps typing into its edit part while its list is open).
// Works on every backend: it only uses windows, activation and input filters of the Application.
#pragma once

#include <functional>
#include <memory>

#include <corvana/platform/application.h>
#include <corvana/platform/window.h>

namespace corvana {

enum class PopupCloseReason { Code, Deactivated, OutsideClick, Enter, Escape, OwnerMoved, AnchorDestroyed };

struct PopupPanelOptions {
  bool take_focus = true;
  bool consume_outside_click = true;
  // Pixels the screen's bottom may cut off the panel before it is placed above the anchor instead.
  int overlap = 0;
  uint32_t background = 0xFFFFFFFFu;  // pixel the panel's backing store starts with
};

class PopupPanel {
 public:
  PopupPanel(Window& anchor, int width, int height, PopupPanelOptions options = {});
  ~PopupPanel();
  PopupPanel(const PopupPanel&) = delete;
  PopupPanel& operator=(const PopupPanel&) = delete;

  Window& GetWindow() { return window_; }
  Window* Anchor() const { return anchor_.Get(); }
  bool IsOpen() const { return open_; }
  void Size(int width, int height);
  // Places and shows the panel; false when the anchor is gone or not showing.
  bool Open();
  void Close(PopupCloseReason reason = PopupCloseReason::Code);

  // Called after the panel closed; it may destroy the panel.
  std::function<void(PopupCloseReason)> OnClose;

  // Where a panel of this size goes for an anchor (screen coordinates).
  static Rect Place(const Rect& anchor, int width, int height, const Rect& screen, int overlap = 0);

 private:
  bool Filter(Window& target, Message& msg);
  bool InPanel(const Window& target) const;
  bool OnAnchor(const Window& target) const;
  void CloseAfterKey(PopupCloseReason reason);

  WindowRef anchor_;
  PopupPanelOptions options_;
  Window window_;
  bool open_ = false;
  bool anchor_press_ = false;
  InputFilterHandle filter_;
  MessageHook activation_hook_;
  MessageHook form_hook_;
  MessageHook anchor_hook_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

// WM_xBUTTONDOWN and WM_xBUTTONDBLCLK of any button.
bool IsButtonPress(uint32_t number);
// Consumes the release that belongs to a press (WM_xBUTTONDOWN or DBLCLK) that was consumed, so the
// window under the pointer never gets a release without its press.
void ConsumeReleaseOf(Application& app, uint32_t press);

}  // namespace corvana
