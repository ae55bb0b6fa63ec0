// Window: one node of the window tree, the thing every control stands on.
//
// A window has a rectangle in its parent's client coordinates (screen coordinates for top-level and
// pop-up windows), a visible and an enabled flag, a place in its parent's z-order, an optional
// region (its shape), a title and opacity (used by top-level windows), and a backing store: a
// PixelBuffer of its client size that holds its persistent image. Controls paint into the backing
// store whenever their state changes; the Application composes a top-level window from the backing
// stores of its visible descendants and presents it through the backend. WM_PAINT is sent once a
// window is first shown and after every resize, so it can fill its store.
//
// Damage. A root window keeps the image it last presented and the part of it that no longer
// matches the tree (its damage). Taking a window's store for writing damages the window's
// rectangle; showing, hiding, moving, sizing, restacking, reshaping, adding and removing a window
// damage what it covered before and covers now. A present composes and shows only the damage, so
// the image equals a full composition as long as every change to a store is made through a
// BackingStore() call after the last present (a reference kept across a present does not damage).
//
// Ownership. Whoever constructs a Window owns the object (a control keeps it as a member or in a
// unique_ptr). Destroy() ends the window's life as a window: it is unlinked from the tree, its
// timers, watches, hooks and handler are dropped, and its children are destroyed with it (their
// objects stay with their owners, dead). The destructor destroys a live window without calling its
// own handler (its owner is going away), though hooks installed by others still see WM_DESTROY.
// Every operation on a dead window is harmless: setters do nothing, Send returns 0, Post false.
//
// Messages. Send() runs the message through the hook chain, newest hook first, and then the handler
// (or Default() when there is none). A hook is a function (Message&, HookNext&) -> result that may
// change the message and pass it on (`return next(msg);`), consume it (return without calling
// next), or act after the rest of the chain has run. Hooks may be installed and removed at any
// time, in any order, also from inside a hook call: a hook installed during a dispatch first sees
// the next message; a removed hook is never called again, even later in the current dispatch.
//
// Liveness. A handler or hook may destroy (or delete) the window it is called for. Every dispatch
// holds the window's life block, so the rest of the chain simply stops and nothing touches the dead
// window; WindowRef gives the same guarantee to anyone who keeps a window pointer across calls.
//
// Z-order: Children() lists children bottom first; a new child goes on top.
//
// Kinds. A child may leave its parent and become a top-level or pop-up window (Detach) and come
// back (SetParent), keeping its object, handle, handler, hooks, timers, children and backing store;
// only its native window is made anew each time, with the root options given. It loses the focus on
// the way (its old tree forgets it) but keeps the mouse capture.
//
// States of top-level windows (State):
//   Normal    --SC_MAXIMIZE/State(Maximized)-->  Maximized: WM_GETMINMAXINFO asks for the place
//                                                (default: the display's work area), the bounds
//                                                before are kept for restoring, WM_SIZE(SIZE_MAXIMIZED)
//   Normal/Maximized --SC_MINIMIZE-->            Minimized: deactivated, WM_SIZE(SIZE_MINIMIZED, 0 x 0)
//   Maximized --SC_RESTORE-->                    Normal at the kept bounds, WM_SIZE(SIZE_RESTORED)
//   Minimized --SC_RESTORE-->                    the state it had before minimising
// The desktop may change the state too (task bar, window manager); the same messages follow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <corvana/platform/backend.h>
#include <corvana/platform/geometry.h>
#include <corvana/platform/messages.h>
#include <corvana/platform/pixel_buffer.h>
#include <corvana/platform/region.h>

namespace corvana {

class Application;
class Window;
struct MinMaxInfo;

namespace detail {
struct WindowLife {
  Window* window = nullptr;  // null once the window is destroyed or deleted
  int dispatch_depth = 0;    // nesting of Send() calls currently running on the window
  bool hooks_dirty = false;  // removed hooks wait for the outermost dispatch to end
};
struct HookEntry;
}  // namespace detail

// A weak handle: Get() returns the window while it lives, nullptr after it was destroyed.
class WindowRef {
 public:
  WindowRef() = default;
  WindowRef(const Window* window);  // NOLINT: a window converts to its handle
  Window* Get() const { return life_ ? life_->window : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  Window* operator->() const { return Get(); }
  friend bool operator==(const WindowRef& a, const WindowRef& b) { return a.Get() == b.Get(); }

 private:
  std::shared_ptr<detail::WindowLife> life_;
};

// Passed to every hook: calling it runs the rest of the chain (older hooks, then the handler).
class HookNext {
 public:
  intptr_t operator()(Message& msg) const;

 private:
  friend class Window;
  HookNext(std::shared_ptr<detail::WindowLife> life, size_t below,
           const std::function<intptr_t(Message&)>* terminal = nullptr)
      : life_(std::move(life)), below_(below), terminal_(terminal) {}
  std::shared_ptr<detail::WindowLife> life_;
  size_t below_;
  const std::function<intptr_t(Message&)>* terminal_;
};

using HookProc = std::function<intptr_t(Message& msg, HookNext& next)>;
using MessageHandler = std::function<intptr_t(Message& msg)>;

// Owner's handle to an installed hook. Removing (or destroying the handle) detaches the hook; a
// handle that outlives its window, or whose hook was already removed, is simply detached.
class MessageHook {
 public:
  MessageHook() = default;
  MessageHook(MessageHook&& other) noexcept = default;
  MessageHook& operator=(MessageHook&& other) noexcept;
  MessageHook(const MessageHook&) = delete;
  MessageHook& operator=(const MessageHook&) = delete;
  ~MessageHook() { Remove(); }

  void Remove();
  bool Attached() const;

 private:
  friend class Window;
  std::weak_ptr<detail::HookEntry> entry_;
  std::weak_ptr<detail::WindowLife> life_;
};

struct WindowOptions {
  WindowKind kind = WindowKind::Child;
  Window* parent = nullptr;  // required for Child, must be null otherwise
  Window* owner = nullptr;   // TopLevel/Popup: kept above the owner and destroyed with it
  Rect bounds;               // parent's client coordinates; screen coordinates without a parent
  std::string title;
  // Child windows start visible, top-level and pop-up windows hidden, unless said otherwise.
  std::optional<bool> visible;
  bool topmost = false;       // TopLevel/Popup: above all windows that are not topmost
  bool activatable = true;    // TopLevel/Popup: false keeps showing and clicking from activating it
  bool double_clicks = true;  // a second click in time becomes WM_xBUTTONDBLCLK
  uint32_t background = 0xFFFFFFFFu;  // fills backing-store pixels no paint has reached yet
  bool skip_taskbar = false;  // TopLevel: no task-bar entry (pop-ups never have one)
  bool tool_window = false;   // TopLevel: a tool window (small frame, no task-bar entry)
  FrameStyle frame = FrameStyle::Framed;  // TopLevel: Borderless leaves the frame to the window
};

// A hidden window that only receives messages (socket and download notifications, timers): a
// zero-size child of `parent` when there is one, so it dies with it, else an inactive pop-up.
inline WindowOptions MessageWindowOptions(Window* parent, std::string title) {
  WindowOptions options;
  if (parent != nullptr) {
    options.kind = WindowKind::Child;
    options.parent = parent;
    options.bounds = Rect{0, 0, 0, 0};
  } else {
    options.kind = WindowKind::Popup;
    options.bounds = Rect{0, 0, 1, 1};
    options.activatable = false;
    options.title = std::move(title);
  }
  options.visible = false;
  return options;
}

// How a child window becomes a top-level or pop-up window (Window::Detach).
struct RootOptions {
  WindowKind kind = WindowKind::Popup;  // TopLevel or Popup
  Window* owner = nullptr;              // kept above it; the detached window's old root when null
  Rect bounds;                          // screen coordinates
  bool topmost = false;
  bool activatable = true;
  bool skip_taskbar = true;
  bool tool_window = true;
  FrameStyle frame = FrameStyle::Borderless;
};

class Window {
 public:
  Window(Application& app, const WindowOptions& options);
  // Uses Application::Current(); throws Error when this thread has none.
  explicit Window(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Application& App() const { return *app_; }
  // Unique among the windows of the application, never 0, never reused.
  intptr_t Handle() const { return handle_; }
  WindowKind Kind() const { return kind_; }
  bool IsAlive() const { return alive_; }
  void Destroy();

  // --- tree ---
  Window* Parent() const { return parent_; }
  Window* Owner() const { return owner_.Get(); }
  const std::vector<Window*>& Children() const { return children_; }
  // The root of this window's tree: itself for top-level and pop-up windows.
  Window& Root();
  const Window& Root() const;
  bool IsAncestorOf(const Window& other) const;
  void BringToTop();
  void SendToBack();
  // A child becomes a top-level or pop-up window at the given screen bounds (a root window is
  // made anew with the new options). Throws Error 5 for a kind of Child or a dead owner.
  void Detach(const RootOptions& options);
  // Becomes a child of `parent` at `bounds` (parent's client coordinates); a top-level or pop-up
  // window gives up its native window. Throws Error 5 when `parent` is this window, one of its
  // descendants, dead, or of another Application.
  void SetParent(Window& parent, const Rect& bounds);
  // Top-level and pop-up windows: kept above the owner (nullptr: no owner).
  void Owner(Window* owner);

  // --- geometry ---
  const Rect& Bounds() const { return bounds_; }
  void Bounds(const Rect& bounds);
  void Move(int x, int y, int width, int height) { Bounds(Rect::FromSize(x, y, width, height)); }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  Rect ClientRect() const { return Rect{0, 0, bounds_.Width(), bounds_.Height()}; }
  Point ClientToScreen(Point client) const;
  Point ScreenToClient(Point screen) const;
  Rect ScreenBounds() const;

  // --- state ---
  bool Visible() const { return visible_; }
  void Visible(bool visible);
  void Show() { Visible(true); }
  void Hide() { Visible(false); }
  // Visible itself and every ancestor visible.
  bool IsShowing() const;
  bool Enabled() const { return enabled_; }
  void Enabled(bool enabled);
  // Enabled itself and every ancestor enabled: only such windows receive input.
  bool IsEnabledForInput() const;
  const std::string& Title() const { return title_; }
  void Title(const std::string& title);
  uint8_t Opacity() const { return opacity_; }
  void Opacity(uint8_t opacity);
  const std::optional<Region>& WindowRegion() const { return region_; }
  void WindowRegion(std::optional<Region> region);
  bool Topmost() const { return topmost_; }
  // Top-level and pop-up windows: into or out of the band above all windows that are not topmost,
  // without moving or sizing.
  void Topmost(bool topmost);
  bool SkipTaskbar() const { return skip_taskbar_; }
  bool ToolWindow() const { return tool_window_; }
  FrameStyle Frame() const { return frame_; }
  // Top-level windows: removes or restores the desktop's frame.
  void Frame(FrameStyle style);
  bool Resizable() const { return resizable_; }
  void Resizable(bool resizable);
  // Where the window's own caption and sizing borders are, for the desktop to move and size a
  // borderless window by them; an empty tester removes it. Kept across re-creation of the native
  // window.
  void SetHitTester(HitTester tester);
  const HitTester& GetHitTester() const { return hit_tester_; }
  WindowState State() const { return state_; }
  // Top-level and pop-up windows only (see the state table above); children ignore it.
  void State(WindowState state);
  // The bounds a restore from maximised gives back (the bounds themselves while Normal).
  Rect RestoreBounds() const { return state_ == WindowState::Normal ? bounds_ : restore_bounds_; }
  bool Activatable() const { return activatable_; }
  bool DoubleClicks() const { return double_clicks_; }
  // The backend's window for top-level and pop-up windows; 0 for child windows.
  NativeWindowId NativeId() const { return native_; }

  // --- drawing ---
  // The persistent image. The non-const access damages the window's rectangle (see above).
  PixelBuffer& BackingStore();
  const PixelBuffer& BackingStore() const { return store_; }
  uint32_t Background() const { return background_; }
  // Asks for a WM_PAINT when the loop next runs (only shown windows are painted).
  void Invalidate();
  bool IsInvalid() const { return invalid_; }
  // Sends the pending WM_PAINT now, if any.
  void Update();

  // --- hit testing ---
  // Whether a point in client coordinates is part of the window's shape (rectangle and region).
  bool ShapeContains(Point client) const;
  // The topmost shown window at a client point: a descendant, this window, or nullptr when the
  // point is outside this window's shape or this window is hidden.
  Window* WindowAt(Point client);
  // True when this window is showing, the screen cursor lies on its visible part (inside every
  // ancestor and every region on the way) and the topmost window under the cursor is this window
  // or one of its descendants. Descendants count because a control's own parts (an inner button,
  // a scroll bar) are still "the control" for hover tracking.
  bool IsCursorOver() const;

  // --- messages ---
  void SetHandler(MessageHandler handler);
  intptr_t Send(uint32_t number, intptr_t wParam = 0, intptr_t lParam = 0);
  intptr_t Dispatch(Message& msg);
  bool Post(uint32_t number, intptr_t wParam = 0, intptr_t lParam = 0);
  // The processing a window gets when its handler does not handle a message: WM_CLOSE destroys
  // the window; WM_MOUSEWHEEL goes on to the parent; WM_SYSCOMMAND acts on the top-level window
  // (SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE change its state, SC_CLOSE sends it WM_CLOSE, SC_MOVE
  // and SC_DRAGMOVE release the capture and, while the left button is held, make it follow the
  // pointer until the release unless it is maximised); everything else returns 0.
  intptr_t Default(Message& msg);
  // Installs a hook for the given message numbers (empty: every message).
  [[nodiscard]] MessageHook AddHook(std::vector<uint32_t> numbers, HookProc proc);
  size_t HookCount() const;

  // --- keys and mouse leave ---
  // Root windows: while on, the key messages of the windows in this tree pass this window's hooks
  // first. A hook that does not call next keeps the key from the focused window; calling next
  // runs the older hooks and then delivers the key to the focused window (this window's handler is
  // not called for a key that is not its own).
  void KeyPreview(bool on) { key_preview_ = on; }
  bool KeyPreview() const { return key_preview_; }
  // Asks for one WM_MOUSELEAVE, posted when the pointer is next found outside this window (on
  // another window, a child of this one included, or off the desktop window). Posted at once when
  // the pointer is not over it now. Asking again while tracking changes nothing.
  void TrackMouseLeave();
  bool TrackingMouseLeave() const;

  // --- focus, capture, timers (forwarded to the Application) ---
  bool SetFocus();
  bool HasFocus() const;
  void SetCapture();
  bool HasCapture() const;
  void ReleaseCapture();
  uintptr_t SetTimer(uintptr_t id, int interval_ms);
  bool KillTimer(uintptr_t id);

 private:
  friend class Application;
  friend class HookNext;
  friend class WindowRef;
  friend class MessageHook;

  void Create(const WindowOptions& options);
  void Unlink();
  void Finalize();
  // A hidden or disabled window gives up the focus and the capture held in its tree (the messages
  // announcing it are sent); false when a handler destroyed the window meanwhile.
  bool GiveUpInput();
  using Terminal = std::function<intptr_t(Message&)>;
  // Runs the hooks below index `below`; the end of the chain is `terminal` when given, else the
  // handler.
  intptr_t DispatchFrom(size_t below, Message& msg, const Terminal* terminal = nullptr);
  // The hook chain of this window with `terminal` in place of the handler (key preview).
  intptr_t DispatchThrough(Message& msg, const Terminal& terminal);
  // Asks the window for its limits (WM_GETMINMAXINFO), the defaults being the display holding
  // `around`; false when a handler destroyed the window meanwhile.
  bool QueryMinMax(const Rect& around, MinMaxInfo& info);
  // A size kept within the tracking limits of `info`.
  static Point ClampToTrack(const MinMaxInfo& info, int width, int height);
  // Sends WM_SIZE for the current state and size.
  void SendSize();
  void ApplyMaximize();
  intptr_t CallHandler(Message& msg);
  void CompactHooks();
  // Records that the pixels of `area` (client coordinates) may show differently now, so the next
  // present composes and shows that part of the root's image. Nothing is recorded when an ancestor
  // below the root is hidden: showing it damages its whole rectangle.
  void Damage(const Rect& area);
  // Damage over the window's whole rectangle in its parent, or the whole image of a root window.
  void DamageFrame();
  void ResizeStore(int width, int height);
  std::vector<Window*>& Siblings();

  Application* app_;
  std::shared_ptr<detail::WindowLife> life_;
  intptr_t handle_ = 0;
  WindowKind kind_ = WindowKind::Child;
  bool alive_ = false;
  bool destroying_ = false;
  Window* parent_ = nullptr;
  WindowRef owner_;
  std::vector<Window*> children_;
  Rect bounds_;
  bool visible_ = false;
  bool enabled_ = true;
  std::string title_;
  uint8_t opacity_ = 255;
  std::optional<Region> region_;
  bool topmost_ = false;
  bool activatable_ = true;
  bool double_clicks_ = true;
  bool skip_taskbar_ = false;
  bool tool_window_ = false;
  FrameStyle frame_ = FrameStyle::Framed;
  bool resizable_ = true;
  HitTester hit_tester_;
  WindowState state_ = WindowState::Normal;
  WindowState state_before_minimize_ = WindowState::Normal;
  Rect restore_bounds_;
  bool key_preview_ = false;
  uint32_t background_ = 0xFFFFFFFFu;
  PixelBuffer store_;
  bool invalid_ = false;
  // Root windows only: the part of the composed image (client coordinates) that no longer matches
  // the tree, and the image as it was last composed and presented.
  Region damage_;
  PixelBuffer composed_;
  WindowRef focus_;             // root windows only: the focused window of this tree
  NativeWindowId native_ = 0;   // root windows only
  std::shared_ptr<MessageHandler> handler_;
  std::vector<std::shared_ptr<detail::HookEntry>> hooks_;
};

// Free forms of the two ways to deliver a message.
inline intptr_t Send(Window& window, uint32_t number, intptr_t wParam = 0, intptr_t lParam = 0) {
  return window.Send(number, wParam, lParam);
}
inline bool Post(Window& window, uint32_t number, intptr_t wParam = 0, intptr_t lParam = 0) {
  return window.Post(number, wParam, lParam);
}

}  // namespace corvana
