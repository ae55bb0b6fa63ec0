// ToolTip: the small pale-yellow note a window shows while the pointer rests on it.
//
// One ToolTip serves one tool window (a control's window; its child windows count as the tool too).
// It watches the mouse and keys the Application routes (an input filter that never consumes) and
// runs its delays on the Application's clock through timers of its own pop-up window, so tests drive
// it with AdvanceClock.
//
// States and what moves between them:
//
//   state    | pointer moves in the tool        | press, key            | leaves the tool | timer
//   ---------+----------------------------------+-----------------------+-----------------+----------------
//   Outside  | -> Waiting                       | -                     | -               | -
//   Waiting  | to a new point: wait anew        | -> Dismissed          | -> Outside      | initial: Shown
//   Shown    | stays (the note does not follow) | hide, -> Dismissed    | hide, -> Outside| auto-pop: hide,
//            |                                  |                       |                 |   -> Dismissed
//   Dismissed| stays                            | -                     | -> Outside      | -
//
// "Leaves" is a routed mouse message for a window outside the tool, or the tool no longer under the
// pointer when the leave poll looks (the pointer went to another program's window or the desktop,
// where no message reaches the Application), or the tool hidden or destroyed. The note is shown only
// when the text is not empty and the tool is under the pointer when the initial delay ends.
//
// Placement: the note's top-left goes kCursorHeight pixels below the pointer, or above the pointer
// when the note would pass the bottom of the work area of the display under the pointer; it is then
// moved left or up as far as needed to lie inside that work area (and never left of or above it).
//
// Look: background RGB(255, 255, 225), a one-pixel black frame, the text in black kTextLeft pixels
// from the left and kTextTop from the top, one line per "\n". The window is a topmost pop-up that is
// never activated, so showing it or clicking it never moves the focus. The text renderer comes from
// the layer that owns fonts (render/ gives the desktop's tool-tip font); without one the platform's
// block renderer is used.
//
// Changing the text while the note is shown repaints and resizes it in place (kept inside the work
// area); an empty text hides it.
#pragma once

#include <memory>
#include <string>

#include <corvana/platform/application.h>
#include <corvana/platform/text_renderer.h>
#include <corvana/platform/window.h>

namespace corvana {

struct ToolTipOptions {
  int initial_ms = 500;     // the rest before the note shows
  int auto_pop_ms = 5000;   // how long it stays when nothing else hides it
  int leave_poll_ms = 100;  // how often the pointer is looked for while it is in the tool
  TextRendererPtr font;     // null: BlockTextRenderer::Default()
};

class ToolTip {
 public:
  enum class State { Outside, Waiting, Shown, Dismissed };

  static constexpr uint32_t kBackground = 0xFFFFFFE1u;  // RGB(255, 255, 225)
  static constexpr uint32_t kFrame = 0xFF000000u;
  static constexpr uint32_t kTextColor = 0xFF000000u;
  static constexpr int kTextLeft = 3;
  static constexpr int kTextTop = 2;
  static constexpr int kCursorHeight = 20;

  ToolTip(Window& tool, std::string text = {}, ToolTipOptions options = {});
  ~ToolTip();
  ToolTip(const ToolTip&) = delete;
  ToolTip& operator=(const ToolTip&) = delete;

  const std::string& Text() const { return text_; }
  void Text(std::string text);
  Window* Tool() const { return tool_.Get(); }
  State CurrentState() const { return state_; }
  bool IsShown() const { return state_ == State::Shown; }
  // The note's own window (a pop-up; its rectangle is the note's place on the screen).
  Window& GetWindow() { return window_; }
  // Hides the note now; it shows again only after the pointer leaves the tool and comes back.
  void Hide();

  // The note's rectangle for a text, at the origin.
  static Rect NoteRect(const TextRenderer& font, const std::string& text);
  // Where a note of this size goes for a pointer at `cursor` within `work_area` (screen coordinates).
  static Rect Place(Point cursor, int width, int height, const Rect& work_area);

 private:
  enum TimerId : uintptr_t { kInitialTimer = 1, kAutoPopTimer = 2, kLeaveTimer = 3 };

  bool Filter(Window& target, Message& msg);
  intptr_t Handle(Message& msg);
  bool InTool(const Window& window) const;
  void Enter(Point cursor);
  void Leave();
  void Dismiss();
  void ShowNote();
  void HideNote();
  void Layout(bool keep_place);
  void Paint();
  const TextRenderer& Font() const;

  WindowRef tool_;
  std::string text_;
  ToolTipOptions options_;
  Window window_;
  State state_ = State::Outside;
  Point rest_point_;
  InputFilterHandle filter_;
};

}  // namespace corvana
