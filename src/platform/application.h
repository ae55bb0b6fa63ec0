// Application: the message loop of one thread and everything that is global to its windows.
//
// It owns the backend and keeps, for the windows created on it: the z-order of top-level and
// pop-up windows, the active window, the focus (one focused window per top-level tree, the active
// tree's being the keyboard focus), the mouse capture, timers, the queue of posted messages and
// tasks, descriptor watches, key and button state and double-click tracking.
//
// One Application per thread is the rule, but nothing here is global: Current() is only the most
// recently constructed Application of the calling thread that is still alive, so two tests may each
// build their own side by side. Windows name their Application explicitly.
//
// Loop structure. DoEvents() runs everything pending and returns:
//   1. native input and descriptor readiness are collected (never waiting); each native event is
//      routed, and the posted queue is drained after each one, so a WM_CHAR posted for a key
//      arrives before the next key event;
//   2. timers due by now fire, earliest first (each at most once per call);
//   3. the posted queue is drained, including messages posted while draining;
//   4. invalid shown windows get WM_PAINT (each at most once per call), then steps 3-4 repeat
//      until both are empty;
//   5. top-level windows whose trees changed are composed and presented.
// RunModal() and Run() repeat DoEvents and then wait: on a real clock, for native events or
// descriptors with the time to the next timer as limit; on a virtual clock, by moving the clock to
// the next due timer. A virtual-clock loop with no timers and nothing queued would wait forever, so
// it throws Error instead (watched descriptors are first given IdleDescriptorWait() of real time).
//
// Timers. SetTimer(window, id, ms) starts or replaces the window's timer id (a new interval counts
// from now); KillTimer removes it (unknown ids are harmless). A firing timer is rescheduled before
// WM_TIMER is sent, so a timer killed or re-set inside its own tick stays killed or re-set. On a
// virtual clock a timer fires exactly at each multiple of its interval that the clock passes; on a
// real clock missed ticks are coalesced into one.
//
// Mouse routing. Mouse messages go to the capturing window, else to the topmost shown window under
// the cursor (clipped by its ancestors and regions). If that window or an ancestor is disabled the
// input is dropped: a disabled window neither receives input nor passes it to what lies beneath.
// Pressing a button activates the target's top-level window. Key messages go to the focused window
// of the active window, or to the active window itself when nothing has the focus; with Alt held
// they are the WM_SYS* forms. A WM_KEYDOWN of Enter, Escape, Tab, Backspace or Ctrl+letter is
// followed by the posted WM_CHAR of its control character (13, 27, 9, 8, 1-26). Every routed mouse,
// key and character message passes the input filters (AddInputFilter) first; a mouse press
// activates its window's top-level window only once the filters let it through.
//
// Focus. Hiding, disabling or destroying the focused window (or an ancestor) takes the focus away
// with WM_KILLFOCUS (wParam 0) and leaves nothing focused in that tree. Moving the focus sends
// WM_KILLFOCUS to the old window before WM_SETFOCUS to the new one; switching the active window
// sends WM_NCACTIVATE(0) and WM_ACTIVATE(WA_INACTIVE) to the old, WM_KILLFOCUS to its focus,
// WM_NCACTIVATE(1) and WM_ACTIVATE(WA_ACTIVE) to the new and WM_SETFOCUS to the focus it
// remembered. Disabled and minimised windows are never chosen to take over the activation; a
// disabled top-level window that is pressed on or activated by the desktop hands the activation
// to the enabled window it owns (its modal form).
//
// Keys beyond the focus. A key panel (KeyPanel) takes the keys while it shows, without becoming
// active. A top-level window with KeyPreview on runs its hooks before the focused window gets a
// key. Alt+F4 that reaches its window is followed by WM_SYSCOMMAND(SC_CLOSE) to the top-level
// window.
//
// Move drags. SC_MOVE (and SC_DRAGMOVE) while the left button is held start a move loop of the
// Application's own: WM_ENTERSIZEMOVE, the window captures the mouse and follows the pointer, and
// the release ends it with WM_EXITSIZEMOVE. A maximised window does not move.
//
// The desktop's moves and sizes. The first Moved/Resized of a window sends WM_ENTERSIZEMOVE; once
// no pointer button is held (at the end of a batch of native events) WM_EXITSIZEMOVE follows. A
// size the user gives is kept within the window's WM_GETMINMAXINFO limits and sent back to the
// desktop when it was outside. The desktop's close request arrives as WM_SYSCOMMAND(SC_CLOSE).
//
// Mouse leave. TrackMouseLeave registrations are checked on every routed mouse event and when the
// desktop reports the pointer left a window; each ends with one posted WM_MOUSELEAVE.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <corvana/platform/backend.h>
#include <corvana/platform/error.h>
#include <corvana/platform/messages.h>
#include <corvana/platform/screen.h>
#include <corvana/platform/shell.h>
#include <corvana/platform/window.h>

namespace corvana {

// Bits of lParam in a descriptor-watch notification, and of the interest given to WatchDescriptor.
enum FdEvent : uint32_t {
  kFdReadable = 1,
  kFdWritable = 2,
  kFdHangup = 4,  // the peer closed (reported with whatever interest was asked)
  kFdError = 8,   // an error condition or an invalid descriptor
};

// The double-click rule: a second press of the same button on the same window within this time and
// within this rectangle (centred on the first press) is a double click.
struct DoubleClickRule {
  int time_ms = 500;
  int width = 4;
  int height = 4;
};

// An input filter sees every mouse, key and character message the loop routes to a window (the
// translated WM_CHAR of a key included) before that window's hooks do, and returns true to consume
// it. Menus and pop-up panels use filters to see input meant for other windows while they are open.
// Filters run newest first; one added or removed by a filter takes effect with the next message.
// A consumed key-down is not translated into a character.
using InputFilter = std::function<bool(Window& target, Message& msg)>;

namespace detail {
struct FilterEntry {
  InputFilter filter;
  bool removed = false;
};
}  // namespace detail

// Owner's handle to an installed input filter; removing or destroying it detaches the filter.
class InputFilterHandle {
 public:
  InputFilterHandle() = default;
  InputFilterHandle(InputFilterHandle&&) noexcept = default;
  InputFilterHandle& operator=(InputFilterHandle&& other) noexcept {
    if (this != &other) {
      Remove();
      entry_ = std::move(other.entry_);
    }
    return *this;
  }
  InputFilterHandle(const InputFilterHandle&) = delete;
  InputFilterHandle& operator=(const InputFilterHandle&) = delete;
  ~InputFilterHandle() { Remove(); }

  void Remove() {
    if (auto entry = entry_.lock()) entry->removed = true;
    entry_.reset();
  }
  bool Attached() const {
    auto entry = entry_.lock();
    return entry && !entry->removed;
  }

 private:
  friend class Application;
  std::weak_ptr<detail::FilterEntry> entry_;
};


class Application {
 public:
  explicit Application(std::unique_ptr<Backend> backend);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The most recently constructed live Application of this thread, or nullptr.
  static Application* Current();

  Backend& GetBackend() { return *backend_; }
  Screen& GetScreen() { return *screen_; }

  // --- windows ---
  Window* FromHandle(intptr_t handle) const;
  Window* FromNative(NativeWindowId id) const;
  // Top-level and pop-up windows, bottom first.
  const std::vector<Window*>& TopLevelWindows() const { return top_levels_; }
  // The topmost shown window at a screen point, or nullptr.
  Window* WindowFromPoint(Point screen) const;

  // --- messages ---
  intptr_t Send(Window& window, uint32_t number, intptr_t wParam = 0, intptr_t lParam = 0) {
    return window.Send(number, wParam, lParam);
  }
  // Queues a message; false when the window is dead. A message whose window dies before delivery
  // is dropped.
  bool Post(Window& window, uint32_t number, intptr_t wParam = 0, intptr_t lParam = 0);
  void PostTask(std::function<void()> task);
  size_t PendingCount() const { return queue_.size(); }
  // The same name always gives the same number, in every Application of the process (from
  // kFirstRegisteredMessage on; see RegisterWindowMessage).
  uint32_t RegisterMessage(std::string_view name);

  // --- focus, activation, capture ---
  Window* ActiveWindow() const { return active_.Get(); }
  // A shown pop-up panel that gets the keyboard without becoming active: while set (and showing
  // and enabled), key and character messages go to the window focused in the panel (SetFocus on a
  // window of the panel), or to the panel itself, and the active window keeps its look and focus.
  // nullptr ends it; so does hiding or destroying the panel.
  void KeyPanel(Window* panel);
  Window* KeyPanel() const;
  // Where the next key message goes: the key panel's focus, else the focused window, else the
  // active window.
  Window* KeyTarget() const;
  // Makes a top-level window active (WM_ACTIVATE to the old and new, focus messages after).
  void Activate(Window* root);
  Window* FocusedWindow() const;
  // Focus to a window (activating its top-level window); false for a dead or disabled window, or
  // one whose top-level window cannot be activated. nullptr removes the focus.
  bool SetFocus(Window* window);
  Window* CaptureWindow() const { return capture_.Get(); }
  void SetCapture(Window& window);
  void ReleaseCapture();

  [[nodiscard]] InputFilterHandle AddInputFilter(InputFilter filter);

  // --- input state ---
  bool IsKeyDown(int virtual_key) const;
  // kModShift | kModCtrl | kModAlt as currently held.
  uint32_t ModifierState() const;
  // MK_* bits of the buttons currently held and of Shift and Ctrl.
  uint32_t MouseKeyState() const;
  Point CursorPosition() const { return backend_->CursorPosition(); }
  const DoubleClickRule& DoubleClick() const { return double_click_; }
  void DoubleClick(const DoubleClickRule& rule) { double_click_ = rule; }

  // --- timers and clock ---
  int64_t Now() const { return backend_->Now(); }
  ClockKind Clock() const { return backend_->Clock(); }
  uintptr_t SetTimer(Window& window, uintptr_t id, int interval_ms);
  bool KillTimer(Window& window, uintptr_t id);
  bool HasTimer(const Window& window, uintptr_t id) const;
  size_t TimerCount() const { return timers_.size(); }
  // Virtual clock only: moves the clock forward, firing every timer due on the way at its due time
  // and running what each tick leaves pending. Throws Error on a real clock.
  void AdvanceClock(int64_t ms);

  // --- descriptor watches ---
  // While `fd` is ready for the interest (kFdReadable and/or kFdWritable), `message` is posted to
  // `window` with wParam = fd and lParam = the ready FdEvent bits. One notification is outstanding
  // at a time: the watch waits until its message has been delivered before looking again, so a
  // handler that does not read yet is not flooded. Watches die with their window.
  int WatchDescriptor(int fd, uint32_t interest, Window& window, uint32_t message);
  bool UnwatchDescriptor(int watch_id);
  int IdleDescriptorWait() const { return idle_fd_wait_ms_; }
  void IdleDescriptorWait(int ms) { idle_fd_wait_ms_ = ms; }

  // --- loops ---
  void DoEvents();
  // Runs the loop until EndModal or Quit; returns the EndModal result (0 after Quit).
  intptr_t RunModal();
  // Ends the innermost running modal loop that has not been ended yet; false when there is none.
  bool EndModal(intptr_t result);
  int ModalDepth() const { return static_cast<int>(modal_frames_.size()); }
  // Runs the loop until Quit; returns its exit code.
  int Run();
  // Ends every loop: the running modal loops return, then Run.
  void Quit(int exit_code = 0);
  bool QuitRequested() const { return quit_; }

  // --- services ---
  std::string ClipboardText() { return backend_->ClipboardText(); }
  void ClipboardText(const std::string& utf8) { backend_->SetClipboardText(utf8); }
  // Plays a wave file without waiting; an empty path plays nothing, a new sound cuts the old.
  void PlaySound(const std::string& wav_path);
  const ShellOpener& Opener() const { return opener_; }
  void Opener(ShellOpener opener) { opener_ = std::move(opener); }
  // Hands a link or an existing file to the desktop (see platform/shell.h).
  bool ShellOpen(const std::string& target) const { return corvana::ShellOpen(target, opener_); }

 private:
  friend class Window;

  struct TimerKey {
    intptr_t window;
    uintptr_t id;
    friend auto operator<=>(const TimerKey&, const TimerKey&) = default;
  };
  struct TimerState {
    WindowRef window;
    int interval;
    int64_t due;
    uint64_t seq;
  };
  struct Watch {
    int id;
    int fd;
    uint32_t interest;
    WindowRef window;
    uint32_t message;
    bool armed;
  };
  struct Posted {
    WindowRef window;  // empty for a task
    Message msg;
    std::function<void()> task;
    int watch_id = 0;  // re-armed once the notification is delivered
  };
  struct ModalFrame {
    bool ended = false;
    intptr_t result = 0;
  };

  // Window life cycle, called by Window.
  void Register(Window& window);
  void Forget(Window& window);
  void RootCreated(Window& root);
  // The window gives up its native window (destroyed, or becoming a child).
  void RootRemoved(Window& root);
  void TrackMouseLeave(Window& window);
  bool IsTrackingMouseLeave(const Window& window) const;
  // Posts WM_MOUSELEAVE to tracked windows the pointer is not over (`over`: the window under it).
  void CheckMouseLeave(const Window* over);
  // The enabled, shown window that keeps a disabled top-level window disabled (its modal form).
  Window* ModalOwnedBy(const Window& root) const;
  // Key messages: the target's top-level window's hooks first when it previews keys; false when a
  // preview hook kept the message.
  bool DispatchKey(Window& target, Message& msg);
  void NativeState(Window& root, NativeEventKind kind);
  void NoteSizeMove(Window& root);
  void FinishSizeMoves();
  // SC_MOVE with the left button held: the window follows the pointer until the button is
  // released (the move loop of a title-bar drag, for windows that draw their own caption).
  bool BeginMoveDrag(Window& root);
  // True when the event belonged to a running move drag.
  bool RouteMoveDrag(const NativeEvent& event);
  void Restack();
  void RootShown(Window& root, bool visible);
  void DropFocusWithin(Window& window);
  void DropCaptureWithin(Window& window);
  void NeedsPaint(Window& window);
  void NeedsPresent() { present_pending_ = true; }
  void BringRootToTop(Window& root);
  void SendRootToBack(Window& root);
  Window* NextActivationCandidate(const Window* leaving) const;

  // Loop pieces.
  bool PumpNative(int timeout_ms);
  void RouteNative(const NativeEvent& event);
  void RouteMouse(const NativeEvent& event);
  void RouteKey(const NativeEvent& event);
  void SyncModifiers(uint32_t modifiers);
  // Runs the input filters on a message for `target`; true when one consumed it.
  bool FilterInput(Window& target, Message& msg);
  // Filters, then dispatches: the road of every routed input message.
  void DeliverInput(Window& target, Message& msg);
  bool FireDueTimers(int64_t limit);
  void FireTimer(const TimerKey& key);
  bool DrainQueue();
  bool PaintInvalid(std::unordered_set<intptr_t>& painted);
  void RunPending();
  void PresentDirty();
  bool HasQueuedWork() const;
  std::optional<int64_t> NextTimerDue() const;
  void RunLoop(ModalFrame& frame);
  void WaitForWork();

  std::unique_ptr<Backend> backend_;
  bool applying_native_ = false;  // a native move/resize is being mirrored: do not echo it back
  bool shutting_down_ = false;
  std::unique_ptr<Screen> screen_;
  Application* previous_current_;
  intptr_t next_handle_ = 1;
  std::unordered_map<intptr_t, Window*> windows_;
  std::vector<Window*> top_levels_;
  WindowRef active_;
  WindowRef capture_;
  WindowRef key_panel_;
  std::vector<WindowRef> leave_tracked_;
  std::vector<WindowRef> size_moving_;  // top-level windows the user is moving or sizing
  struct MoveDrag {
    WindowRef root;
    Point grip;  // the pointer's place in the window when the drag began
  } move_drag_;
  std::vector<std::shared_ptr<detail::FilterEntry>> filters_;

  std::deque<Posted> queue_;
  std::vector<WindowRef> invalid_;
  bool present_pending_ = false;

  std::map<TimerKey, TimerState> timers_;
  std::set<std::tuple<int64_t, uint64_t, TimerKey>> timer_order_;
  uint64_t timer_seq_ = 0;

  std::vector<Watch> watches_;
  int next_watch_id_ = 1;
  int idle_fd_wait_ms_ = 5000;

  std::vector<ModalFrame*> modal_frames_;
  bool quit_ = false;
  int exit_code_ = 0;

  bool key_down_[256] = {};
  uint32_t buttons_ = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
  DoubleClickRule double_click_;
  struct LastClick {
    intptr_t window = 0;
    MouseButton button = MouseButton::Left;
    int64_t time = 0;
    Point screen;
    bool armed = false;
  } last_click_;

  ShellOpener opener_;
};

}  // namespace corvana
