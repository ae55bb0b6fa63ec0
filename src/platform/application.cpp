/*
 * Runs one thread's message loop on top of a platform Backend. It registers windows by handle,
 * keeps the z-order of top-level windows and mirrors it onto their native windows, and tracks
 * activation, keyboard focus, the key panel, mouse capture, timers and descriptor watches. Native
 * events from Backend::Wait go through RouteNative into mouse, key and window-state handling, and
 * each one is followed by DrainQueue, which dispatches posted messages and tasks. RunLoop repeats
 * DoEvents (pump without blocking, fire due timers, drain and paint, present) until its modal
 * frame ends or Quit sets quit_, and then blocks for the next event or timer. Windows are held in
 * WindowRefs and re-checked after each Send, because a handler may destroy a window or move the
 * activation partway through a sequence.
 */
#include <corvana/platform/application.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>

#include <corvana/platform/compose.h>
#include <corvana/platform/error.h>
#include <corvana/platform/invariant.h>
#include <corvana/platform/keys.h>
#include <corvana/platform/message_params.h>
#include <corvana/platform/screen.h>

namespace corvana {

namespace {

// Applications of this thread, oldest first; Current() is the newest. A stack rather than one
// pointer so that Applications may end in any order.
thread_local std::vector<Application*> t_applications;

// Gives the MK_ bit that RouteMouse sets in buttons_ on a press and clears on a release. A value
// outside the enum gives 0 and leaves buttons_ unchanged.
uint32_t ButtonBit(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return MK_LBUTTON;
    case MouseButton::Right: return MK_RBUTTON;
    case MouseButton::Middle: return MK_MBUTTON;
  }
  return 0;
}

// RouteMouse derives the up message as this value plus 1 and the double-click message as this
// value plus 2, so the result must be a WM_xBUTTONDOWN number.
uint32_t DownMessage(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return WM_LBUTTONDOWN;
    case MouseButton::Right: return WM_RBUTTONDOWN;
    case MouseButton::Middle: return WM_MBUTTONDOWN;
  }
  return WM_NULL;
}

// The control characters a key produces besides its key messages (what the platform's key
// translation does): Enter, Escape, Tab, Backspace and Ctrl with a letter. Printable text comes from
// the backend's Char events instead.
char32_t TranslateKey(int vk, uint32_t modifiers) {
  // A key pressed with Alt held never yields a character, so Alt combinations reach windows only
  // as system key messages.
  if (modifiers & kModAlt) return 0;
  switch (vk) {
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_TAB: return 9;
    case VK_BACK: return 8;
    default: break;
  }
  // Ctrl with a letter gives that letter's control code, for example Ctrl+C (vk 67) gives 67 - 65
  // + 1 = 3. Enter, Escape, Tab and Backspace are matched by the switch first, so Ctrl+Enter still
  // gives 13.
  if ((modifiers & kModCtrl) && vk >= 'A' && vk <= 'Z') return char32_t(vk - 'A' + 1);
  return 0;
}

}  // namespace

// The constructor throws before anything is registered when no backend is given. This Application
// is pushed on the thread's stack before Attach runs, so Current() already returns it while the
// backend attaches.
Application::Application(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  if (!backend_) throw Error(kErrInvalidArgument, "An Application needs a backend", "Application");
  screen_ = std::make_unique<Screen>(*backend_);
  t_applications.push_back(this);
  backend_->Attach(*this);
}

Application::~Application() {
  // Set first so that RootRemoved does not move the activation to another root while each root is
  // torn down.
  shutting_down_ = true;
  // A destroyed root has left the list: its end forgets it, and its native window goes with it.
  // Release builds still drop one that stayed, so the loop always ends.
  while (!top_levels_.empty()) {
    Window* root = top_levels_.back();
    root->Destroy();
    const auto stayed = std::find(top_levels_.begin(), top_levels_.end(), root);
    CORVANA_ASSERT_INVARIANT(stayed == top_levels_.end(), "a destroyed window leaves the top-level z-order");
    if (stayed != top_levels_.end()) top_levels_.erase(stayed);
  }
  // Queued items, timers and watches still refer to windows, so they are dropped after the windows
  // and before the Application leaves the thread's stack.
  queue_.clear();
  timers_.clear();
  timer_order_.clear();
  watches_.clear();
  // Removed by value rather than with pop_back, because an older Application may end before a
  // newer one.
  t_applications.erase(std::remove(t_applications.begin(), t_applications.end(), this), t_applications.end());
}

Application* Application::Current() { return t_applications.empty() ? nullptr : t_applications.back(); }

// ---------------------------------------------------------------------------------------------
// Window bookkeeping

void Application::Register(Window& window) {
  // Handles come from a counter that only increases, so a destroyed window's handle is not handed
  // to a later window of this Application. Timers and the double-click state rely on this, since
  // they are keyed by handle.
  window.handle_ = next_handle_++;
  windows_[window.handle_] = &window;
}

// Removes every trace of a window that is going away: its handle entry, its timers in both timers_
// and timer_order_, its descriptor watches, and the mouse capture if it holds it. A window with a
// native window is a root, so it also leaves the z-order.
void Application::Forget(Window& window) {
  windows_.erase(window.handle_);
  // Starts from id 0, the smallest key this window's handle can have, and walks forward while the
  // keys still belong to it. Each timer is removed from timer_order_ with its exact (due, seq,
  // key) triple before it leaves timers_.
  for (auto it = timers_.lower_bound(TimerKey{window.handle_, 0});
       it != timers_.end() && it->first.window == window.handle_;) {
    timer_order_.erase({it->second.due, it->second.seq, it->first});
    it = timers_.erase(it);
  }
  watches_.erase(std::remove_if(watches_.begin(), watches_.end(),
                                [&](const Watch& w) { return w.window.Get() == &window; }),
                 watches_.end());
  if (capture_.Get() == &window) {
    capture_ = WindowRef();
    backend_->CaptureMouse(false);
  }
  if (window.native_ != 0) RootRemoved(window);
}

// The root leaves top_levels_ and has native_ cleared before its native window is destroyed, so
// FromNative and Restack no longer see it. If it was active, the activation passes on, except
// during the destructor.
void Application::RootRemoved(Window& root) {
  top_levels_.erase(std::remove(top_levels_.begin(), top_levels_.end(), &root), top_levels_.end());
  NativeWindowId native = root.native_;
  root.native_ = 0;
  if (native != 0) backend_->DestroyNativeWindow(native);
  Restack();
  if (active_.Get() == &root) {
    active_ = WindowRef();
    if (!shutting_down_) Activate(NextActivationCandidate(&root));
  }
}

// Describes the root to the backend by copying its state into a NativeWindowSpec. The owner's
// native id is taken from the owner's root, so a window owned by a child control is still attached
// to a native top-level window, and 0 is used when there is no owner. The hit tester can be
// attached only once a native id exists.
void Application::RootCreated(Window& root) {
  NativeWindowSpec desc;
  desc.kind = root.kind_;
  desc.title = root.title_;
  desc.bounds = root.bounds_;
  desc.visible = root.visible_;
  desc.opacity = root.opacity_;
  Window* owner = root.owner_.Get();
  desc.owner = owner ? owner->Root().native_ : 0;
  desc.topmost = root.topmost_;
  desc.activatable = root.activatable_;
  desc.skip_taskbar = root.skip_taskbar_;
  desc.tool_window = root.tool_window_;
  desc.frame = root.frame_;
  desc.resizable = root.resizable_;
  root.native_ = backend_->CreateNativeWindow(desc);
  if (root.hit_tester_) backend_->SetNativeHitTester(root.native_, root.hit_tester_);
  top_levels_.push_back(&root);
  // Topmost windows stay above the rest; a new window goes on top of its band.
  std::stable_partition(top_levels_.begin(), top_levels_.end(), [](Window* w) { return !w->topmost_; });
  Restack();
}

// Sends the full bottom-to-top order on every change, rather than only the window that moved.
void Application::Restack() {
  std::vector<NativeWindowId> ids;
  ids.reserve(top_levels_.size());
  for (Window* w : top_levels_) ids.push_back(w->native_);
  backend_->RestackNativeWindows(ids);
}

// Example: in [A, R, O, B], where O is owned by R, moving R to the top gives [A, O, B, R], and the
// owned-window partition then gives [A, B, R, O]. The last partition keeps topmost windows above
// all others, so a plain root brought to the top still stays under every topmost window.
void Application::BringRootToTop(Window& root) {
  top_levels_.erase(std::remove(top_levels_.begin(), top_levels_.end(), &root), top_levels_.end());
  top_levels_.push_back(&root);
  // Windows owned by it, directly or not, come along and stay above it in their old order.
  auto owned_by_root = [&](Window* w) {
    for (Window* o = w->owner_.Get(); o != nullptr; o = o->owner_.Get())
      if (o == &root) return true;
    return false;
  };
  std::stable_partition(top_levels_.begin(), top_levels_.end(), [&](Window* w) { return !owned_by_root(w); });
  std::stable_partition(top_levels_.begin(), top_levels_.end(), [](Window* w) { return !w->topmost_; });
  Restack();
}

// A topmost root sent to the back goes only to the bottom of the topmost band, because the
// partition moves it back above every plain window.
void Application::SendRootToBack(Window& root) {
  top_levels_.erase(std::remove(top_levels_.begin(), top_levels_.end(), &root), top_levels_.end());
  top_levels_.insert(top_levels_.begin(), &root);
  std::stable_partition(top_levels_.begin(), top_levels_.end(), [](Window* w) { return !w->topmost_; });
  Restack();
}

// Showing a root activates it when it can be activated. Hiding a root drops it as key panel and,
// if it was active, passes the activation on.
void Application::RootShown(Window& root, bool visible) {
  if (visible) {
    if (root.activatable_) Activate(&root);
  } else {
    if (key_panel_.Get() == &root) key_panel_ = WindowRef();
    if (active_.Get() == &root) Activate(NextActivationCandidate(&root));
  }
}

// Prefers the leaving window's owner and otherwise takes the highest usable root in the z-order.
// It returns null when no root qualifies, and Activate(nullptr) then leaves nothing active.
Window* Application::NextActivationCandidate(const Window* leaving) const {
  auto usable = [&](Window* w) {
    return w && w != leaving && w->alive_ && w->visible_ && w->activatable_ && w->enabled_ &&
           w->state_ != WindowState::Minimized;
  };
  if (leaving != nullptr && usable(leaving->owner_.Get())) return leaving->owner_.Get();
  for (auto it = top_levels_.rbegin(); it != top_levels_.rend(); ++it)
    if (usable(*it)) return *it;
  return nullptr;
}

Window* Application::FromHandle(intptr_t handle) const {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second;
}

// Native id 0 never identifies a window. The lookup scans the roots linearly, since only roots
// have native windows.
Window* Application::FromNative(NativeWindowId id) const {
  if (id == 0) return nullptr;
  for (Window* w : top_levels_)
    if (w->native_ == id) return w;
  return nullptr;
}

// Searches the roots from the top down and converts the point to each root's coordinates. For
// example, screen (150,120) over a root at (100,100) asks WindowAt(50,20). The first root that
// reports a hit wins.
Window* Application::WindowFromPoint(Point screen) const {
  for (auto it = top_levels_.rbegin(); it != top_levels_.rend(); ++it) {
    Window* root = *it;
    if (Window* hit = root->WindowAt(Point{screen.x - root->bounds_.left, screen.y - root->bounds_.top}))
      return hit;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Messages

bool Application::Post(Window& window, uint32_t number, intptr_t wParam, intptr_t lParam) {
  // Refuses dead windows and windows of another Application. Posted messages carry watch_id 0, so
  // DrainQueue does not treat them as descriptor reports.
  if (!window.alive_ || &window.App() != this) return false;
  queue_.push_back(Posted{WindowRef(&window), Message{number, wParam, lParam}, {}, 0});
  return true;
}

void Application::PostTask(std::function<void()> task) {
  // An empty function is dropped here, so DrainQueue never calls an empty task.
  if (task) queue_.push_back(Posted{WindowRef(), Message{}, std::move(task), 0});
}

uint32_t Application::RegisterMessage(std::string_view name) { return RegisterWindowMessage(name); }

// ---------------------------------------------------------------------------------------------
// Activation, focus, capture

void Application::Activate(Window* root) {
  // A null root means nothing becomes active. A dead window or a child window is ignored without
  // any message.
  if (root != nullptr && (!root->alive_ || root->parent_ != nullptr)) return;
  Window* old = active_.Get();
  if (old == root) return;
  WindowRef target(root);
  WindowRef previous(old);
  active_ = target;
  // Each message may activate something else; a later step runs only while this activation holds.
  auto still = [&] { return active_.Get() == target.Get() && (root == nullptr || target); };
  // The focus handles are read before any message goes out, because handlers may change focus_.
  // WM_KILLFOCUS then names the incoming focus and WM_SETFOCUS names the outgoing one.
  Window* incoming_focus = root ? root->focus_.Get() : nullptr;
  intptr_t incoming_handle = incoming_focus ? incoming_focus->handle_ : 0;
  intptr_t outgoing_handle = 0;
  if (old != nullptr) {
    old->Send(WM_NCACTIVATE, 0, 0);
    if (!still()) return;
    if (Window* prev = previous.Get()) prev->Send(WM_ACTIVATE, WA_INACTIVE, root ? root->handle_ : 0);
    if (!still()) return;
    if (Window* prev = previous.Get()) {
      if (Window* focus = prev->focus_.Get()) {
        outgoing_handle = focus->handle_;
        focus->Send(WM_KILLFOCUS, incoming_handle);
        if (!still()) return;
      }
    }
  }
  if (Window* now = target.Get()) {
    // The backend is told before the window's own messages, so the native activation matches
    // active_ by the time handlers run.
    if (now->native_ != 0) backend_->ActivateNativeWindow(now->native_);
    now->Send(WM_NCACTIVATE, 1, 0);
    if (!still()) return;
    now->Send(WM_ACTIVATE, WA_ACTIVE, previous ? previous->handle_ : 0);
    if (!still()) return;
    if (Window* focus = now->focus_.Get()) focus->Send(WM_SETFOCUS, outgoing_handle);
  }
}

// Only the active root's remembered focus counts. An inactive root keeps its focus_ but has no
// keyboard focus.
Window* Application::FocusedWindow() const {
  Window* active = active_.Get();
  return active ? active->focus_.Get() : nullptr;
}

// A null window clears the active root's focus, always returns true, and sends WM_KILLFOCUS with
// 0. Otherwise the window must be live, belong to this Application and accept input. Within the
// key panel, focus moves without any activation. In an inactive root, focus is set through
// Activate. In the active root, it moves from the old window to the new one.
bool Application::SetFocus(Window* window) {
  if (window == nullptr) {
    Window* active = active_.Get();
    Window* old = active ? active->focus_.Get() : nullptr;
    if (old == nullptr) return true;
    active->focus_ = WindowRef();
    old->Send(WM_KILLFOCUS, 0);
    return true;
  }
  if (!window->alive_ || &window->App() != this || !window->IsEnabledForInput()) return false;
  Window& root = window->Root();
  if (&root == KeyPanel()) {
    // The panel's own focus: announced within the panel, the active window is not involved.
    Window* old = root.focus_.Get();
    if (old == window) return true;
    WindowRef wanted(window);
    root.focus_ = wanted;
    if (old != nullptr) {
      old->Send(WM_KILLFOCUS, window->handle_);
      // If the WM_KILLFOCUS handler destroyed the wanted window or moved focus elsewhere,
      // WM_SETFOCUS is not sent and the call reports failure.
      if (!wanted || root.focus_.Get() != wanted.Get()) return false;
    }
    wanted->Send(WM_SETFOCUS, old ? old->handle_ : 0);
    return true;
  }
  if (!root.activatable_) return false;
  WindowRef wanted(window);
  if (active_.Get() != &root) {
    // An inactive tree has no keyboard focus to take away: remember the window and let the
    // activation announce it.
    root.focus_ = wanted;
    Activate(&root);
    return wanted && FocusedWindow() == wanted.Get();
  }
  Window* old = root.focus_.Get();
  if (old == window) return true;
  intptr_t old_handle = old ? old->handle_ : 0;
  root.focus_ = wanted;
  if (old != nullptr) {
    old->Send(WM_KILLFOCUS, window->handle_);
    if (!wanted || root.focus_.Get() != wanted.Get()) return false;
  }
  wanted->Send(WM_SETFOCUS, old_handle);
  return true;
}

// Clears the root's focus when it is on this window or one of its descendants. WM_KILLFOCUS is
// sent only when the root is active or is the key panel, the cases in which SetFocus would have
// announced the focus.
void Application::DropFocusWithin(Window& window) {
  Window& root = window.Root();
  Window* focus = root.focus_.Get();
  if (focus == nullptr || (focus != &window && !window.IsAncestorOf(*focus))) return;
  root.focus_ = WindowRef();
  if (active_.Get() == &root || key_panel_.Get() == &root) focus->Send(WM_KILLFOCUS, 0);
}

void Application::KeyPanel(Window* panel) {
  // Null clears the key panel. Anything other than a live top-level or pop-up window of this
  // Application throws, so no child window can become the key panel.
  if (panel != nullptr && (!panel->alive_ || &panel->App() != this || panel->parent_ != nullptr))
    throw Error(kErrInvalidArgument, "A key panel is a live top-level or pop-up window of this Application",
                "Application::KeyPanel");
  key_panel_ = WindowRef(panel);
}

Window* Application::KeyPanel() const {
  Window* panel = key_panel_.Get();
  // The stored panel counts only while it is showing and accepts input. Otherwise keys go to the
  // focused or active window as though there were no panel.
  return panel != nullptr && panel->IsShowing() && panel->IsEnabledForInput() ? panel : nullptr;
}

// Order of choice: the key panel's focus while it is showing, else the panel itself, else the
// focused window, else the active root. The result is null when nothing is active.
Window* Application::KeyTarget() const {
  if (Window* panel = KeyPanel()) {
    Window* focus = panel->focus_.Get();
    return focus != nullptr && focus->IsShowing() ? focus : panel;
  }
  if (Window* focus = FocusedWindow()) return focus;
  return active_.Get();
}

// Returns the highest visible, enabled and activatable root whose owner chain reaches root at any
// depth. Activation and mouse routing use it to pass a disabled root's input to its modal form.
Window* Application::ModalOwnedBy(const Window& root) const {
  for (auto it = top_levels_.rbegin(); it != top_levels_.rend(); ++it) {
    Window* w = *it;
    if (w == &root || !w->visible_ || !w->enabled_ || !w->activatable_) continue;
    for (Window* o = w->owner_.Get(); o != nullptr; o = o->owner_.Get())
      if (o == &root) return w;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Mouse leave

void Application::TrackMouseLeave(Window& window) {
  // A window already tracked is not added twice. If the pointer is already elsewhere,
  // CheckMouseLeave posts WM_MOUSELEAVE straight away.
  if (IsTrackingMouseLeave(window)) return;
  leave_tracked_.emplace_back(&window);
  Window* over = WindowFromPoint(CursorPosition());
  if (over != &window) CheckMouseLeave(over);
}

bool Application::IsTrackingMouseLeave(const Window& window) const {
  return std::any_of(leave_tracked_.begin(), leave_tracked_.end(), [&](const WindowRef& r) { return r.Get() == &window; });
}

// Every tracked window other than the one under the pointer leaves the list and is posted
// WM_MOUSELEAVE, and dead references are dropped without a message. Only an exact match stays
// tracked, so a parent whose child is under the pointer counts as left.
void Application::CheckMouseLeave(const Window* over) {
  if (leave_tracked_.empty()) return;
  std::vector<WindowRef> left;
  std::erase_if(leave_tracked_, [&](const WindowRef& r) {
    Window* w = r.Get();
    if (w == nullptr) return true;
    if (w == over) return false;
    left.push_back(r);
    return true;
  });
  for (WindowRef& r : left)
    if (Window* w = r.Get()) Post(*w, WM_MOUSELEAVE);
}

// ---------------------------------------------------------------------------------------------
// Window states and the desktop's moves

void Application::NativeState(Window& root, NativeEventKind kind) {
  WindowRef ref(&root);
  switch (kind) {
    case NativeEventKind::Minimized:
      if (root.state_ == WindowState::Minimized) return;
      root.state_before_minimize_ = root.state_;
      root.state_ = WindowState::Minimized;
      if (active_.Get() == &root) Activate(NextActivationCandidate(&root));
      if (ref) root.SendSize();
      return;
    case NativeEventKind::Maximized:
      if (root.state_ == WindowState::Maximized) return;
      if (root.state_ == WindowState::Normal) root.restore_bounds_ = root.bounds_;
      root.state_ = WindowState::Maximized;
      root.SendSize();
      return;
    case NativeEventKind::Restored:
      if (root.state_ == WindowState::Minimized) {
        root.state_ = root.state_before_minimize_;
        root.SendSize();
        if (ref && root.visible_ && root.activatable_ && root.enabled_) Activate(&root);
      } else if (root.state_ == WindowState::Maximized && root.frame_ == FrameStyle::Framed) {
        // A framed window the desktop maximised comes back by the desktop's sizing.
        root.state_ = WindowState::Normal;
        root.SendSize();
      }
      return;
    default:
      return;
  }
}

bool Application::BeginMoveDrag(Window& root) {
  // Starts only for a live root while the left button is held, as buttons_ records it, and when no
  // other drag is running.
  if (!root.alive_ || root.parent_ != nullptr || (buttons_ & MK_LBUTTON) == 0 || move_drag_.root) return false;
  const Point cursor = CursorPosition();
  // The grip is the cursor's offset from the window's corner. For example, cursor (300,210) over a
  // window at (250,200) gives grip (50,10), so a later cursor at (400,300) places the window at
  // (350,290).
  move_drag_ = MoveDrag{WindowRef(&root), Point{cursor.x - root.bounds_.left, cursor.y - root.bounds_.top}};
  SetCapture(root);
  root.Send(WM_ENTERSIZEMOVE);
  return true;
}

// While a drag runs, this consumes every mouse event. A dead root clears the drag and returns
// false, so the event is routed normally. RouteMouse clears the button bit before calling here, so
// the MouseUp that ends the drag already sees the left button up.
bool Application::RouteMoveDrag(const NativeEvent& event) {
  Window* root = move_drag_.root.Get();
  if (root == nullptr) {
    move_drag_ = MoveDrag{};
    return false;
  }
  // The pointer's own screen position: the event's window may have moved since it was reported.
  const Point cursor = CursorPosition();
  if (event.kind == NativeEventKind::MouseMove || event.kind == NativeEventKind::MouseUp)
    root->Bounds(Rect::FromSize(cursor.x - move_drag_.grip.x, cursor.y - move_drag_.grip.y, root->Width(), root->Height()));
  if ((buttons_ & MK_LBUTTON) == 0) {
    WindowRef ref = move_drag_.root;
    move_drag_ = MoveDrag{};
    if (capture_.Get() == ref.Get()) ReleaseCapture();
    if (Window* w = ref.Get()) w->Send(WM_EXITSIZEMOVE);
  }
  return true;
}

// Only the first report for a root sends WM_ENTERSIZEMOVE. Further reports are ignored until
// FinishSizeMoves ends the move.
void Application::NoteSizeMove(Window& root) {
  for (const WindowRef& r : size_moving_)
    if (r.Get() == &root) return;
  size_moving_.emplace_back(&root);
  root.Send(WM_ENTERSIZEMOVE);
}

// A move or size the desktop reports ends once no pointer button is held any more (a drag of the
// frame); one the desktop made by itself ends with the batch of events that reported it.
void Application::FinishSizeMoves() {
  if (size_moving_.empty() || backend_->PointerButtonsDown()) return;
  std::vector<WindowRef> done;
  // The list is swapped out before any message is sent, so a move started by a handler begins a
  // fresh list rather than being ended here.
  done.swap(size_moving_);
  for (WindowRef& r : done)
    if (Window* w = r.Get()) w->Send(WM_EXITSIZEMOVE);
}

// The previous capturer gets WM_CAPTURECHANGED with the new capturer's handle in lParam.
void Application::SetCapture(Window& window) {
  if (!window.alive_ || &window.App() != this) return;
  Window* old = capture_.Get();
  if (old == &window) return;
  capture_ = WindowRef(&window);
  backend_->CaptureMouse(true);
  if (old != nullptr) old->Send(WM_CAPTURECHANGED, 0, window.handle_);
}

void Application::ReleaseCapture() {
  Window* old = capture_.Get();
  if (old == nullptr) return;
  capture_ = WindowRef();
  backend_->CaptureMouse(false);
  old->Send(WM_CAPTURECHANGED, 0, 0);
}

// Unlike ReleaseCapture, this sends no WM_CAPTURECHANGED.
void Application::DropCaptureWithin(Window& window) {
  Window* capture = capture_.Get();
  if (capture == nullptr || (capture != &window && !window.IsAncestorOf(*capture))) return;
  capture_ = WindowRef();
  backend_->CaptureMouse(false);
}

// ---------------------------------------------------------------------------------------------
// Input state

bool Application::IsKeyDown(int virtual_key) const {
  // Negative or out-of-range keys read as up rather than indexing outside key_down_.
  return virtual_key >= 0 && virtual_key < kVirtualKeyCount && key_down_[virtual_key];
}

uint32_t Application::ModifierState() const {
  return (key_down_[VK_SHIFT] ? kModShift : 0u) | (key_down_[VK_CONTROL] ? kModCtrl : 0u) |
         (key_down_[VK_MENU] ? kModAlt : 0u);
}

// Combines the held buttons with the Shift and Control bits. Alt has no MK_ bit, so it is not
// included.
uint32_t Application::MouseKeyState() const {
  return buttons_ | (key_down_[VK_SHIFT] ? MK_SHIFT : 0u) | (key_down_[VK_CONTROL] ? MK_CONTROL : 0u);
}

// The event's modifier mask overrides the tracked state, so a modifier whose KeyUp never arrived
// is corrected by the next mouse or key event.
void Application::SyncModifiers(uint32_t modifiers) {
  key_down_[VK_SHIFT] = (modifiers & kModShift) != 0;
  key_down_[VK_CONTROL] = (modifiers & kModCtrl) != 0;
  key_down_[VK_MENU] = (modifiers & kModAlt) != 0;
}

// ---------------------------------------------------------------------------------------------
// Timers

uintptr_t Application::SetTimer(Window& window, uintptr_t id, int interval_ms) {
  if (!window.alive_ || &window.App() != this) return 0;
  // An interval of 0 or less becomes 1 ms. Setting the same window and id again replaces the old
  // schedule, so the first tick is due one interval from now.
  int interval = std::max(interval_ms, 1);
  TimerKey key{window.handle_, id};
  auto it = timers_.find(key);
  if (it != timers_.end()) timer_order_.erase({it->second.due, it->second.seq, key});
  // Each schedule gets a new sequence number, so timers due at the same moment fire in the order
  // they were scheduled.
  TimerState state{WindowRef(&window), interval, Now() + interval, ++timer_seq_};
  timer_order_.insert({state.due, state.seq, key});
  timers_[key] = state;
  return id;
}

bool Application::KillTimer(Window& window, uintptr_t id) {
  auto it = timers_.find(TimerKey{window.handle_, id});
  if (it == timers_.end()) return false;
  timer_order_.erase({it->second.due, it->second.seq, it->first});
  timers_.erase(it);
  return true;
}

bool Application::HasTimer(const Window& window, uintptr_t id) const {
  return timers_.count(TimerKey{window.handle_, id}) != 0;
}

std::optional<int64_t> Application::NextTimerDue() const {
  if (timer_order_.empty()) return std::nullopt;
  return std::get<0>(*timer_order_.begin());
}

// Example: with interval 100 and due 1000, a tick handled at 1050 is next due at 1100. If handled
// at 1350 instead, 1100 has already passed, so the next tick is due at 1450 and the missed ticks
// are not replayed.
void Application::FireTimer(const TimerKey& key) {
  auto it = timers_.find(key);
  if (it == timers_.end()) return;
  TimerState& state = it->second;
  timer_order_.erase({state.due, state.seq, key});
  // Rescheduled before the tick runs, so a KillTimer or SetTimer inside the tick has the last word.
  int64_t now = Now();
  int64_t next = state.due + state.interval;
  if (next <= now) next = now + state.interval;  // a late real clock coalesces missed ticks
  state.due = next;
  state.seq = ++timer_seq_;
  timer_order_.insert({state.due, state.seq, key});
  WindowRef target = state.window;
  if (Window* w = target.Get()) w->Send(WM_TIMER, static_cast<intptr_t>(key.id), 0);
}

// FireTimer always reschedules past the current time, and a limit of Now() is never later than
// that. So a call with Now() fires each existing timer at most once. The queue is drained after
// each tick.
bool Application::FireDueTimers(int64_t limit) {
  bool any = false;
  while (!timer_order_.empty()) {
    auto [due, seq, key] = *timer_order_.begin();
    if (due > limit) break;
    FireTimer(key);
    DrainQueue();
    any = true;
  }
  return any;
}

// The clock is stepped to each due timer in turn rather than jumped straight to the target, so
// ticks fire at their own times with pending work run between them. Example: from 0 with ms 250
// and a 100 ms timer, the clock goes to 100 and then 200, stops short of 300, and ends at 250.
void Application::AdvanceClock(int64_t ms) {
  if (Clock() != ClockKind::Virtual)
    throw Error(kErrInvalidArgument, "Only a virtual clock can be advanced", "Application::AdvanceClock");
  if (ms < 0) throw Error(kErrInvalidArgument, "The clock cannot go back", "Application::AdvanceClock");
  int64_t target = Now() + ms;
  DoEvents();
  for (std::optional<int64_t> due = NextTimerDue(); due && *due <= target; due = NextTimerDue()) {
    if (*due > Now()) backend_->SetVirtualNow(*due);
    FireDueTimers(Now());
    RunPending();
  }
  if (target > Now()) backend_->SetVirtualNow(target);
  DoEvents();
}

// ---------------------------------------------------------------------------------------------
// Descriptor watches

int Application::WatchDescriptor(int fd, uint32_t interest, Window& window, uint32_t message) {
  if (fd < 0) throw Error(kErrInvalidArgument, "Invalid descriptor", "Application::WatchDescriptor");
  // Bits other than readable and writable are dropped before the empty check. A watch starts
  // armed.
  interest &= (kFdReadable | kFdWritable);
  if (interest == 0)
    throw Error(kErrInvalidArgument, "A watch needs kFdReadable or kFdWritable", "Application::WatchDescriptor");
  if (!window.alive_ || &window.App() != this)
    throw Error(kErrInvalidArgument, "A watch needs a live window of this Application", "Application::WatchDescriptor");
  int id = next_watch_id_++;
  watches_.push_back(Watch{id, fd, interest, WindowRef(&window), message, true});
  return id;
}

bool Application::UnwatchDescriptor(int watch_id) {
  auto it = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& w) { return w.id == watch_id; });
  if (it == watches_.end()) return false;
  watches_.erase(it);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Loop

bool Application::PumpNative(int timeout_ms) {
  std::vector<pollfd> fds;
  std::vector<int> ids;
  for (const Watch& w : watches_) {
    if (!w.armed || !w.window) continue;
    short events = short(((w.interest & kFdReadable) ? POLLIN : 0) | ((w.interest & kFdWritable) ? POLLOUT : 0));
    fds.push_back(pollfd{w.fd, events, 0});
    ids.push_back(w.id);
  }
  std::vector<NativeEvent> events;
  backend_->Wait(fds, timeout_ms, events);
  bool any = !events.empty();
  for (const NativeEvent& event : events) {
    RouteNative(event);
    DrainQueue();
  }
  FinishSizeMoves();
  for (size_t i = 0; i < fds.size(); ++i) {
    short r = fds[i].revents;
    if (r == 0) continue;
    // The watch is looked up again by id, because routing the events may have removed it or
    // disarmed it.
    auto it = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& w) { return w.id == ids[i]; });
    if (it == watches_.end() || !it->armed || !it->window) continue;
    uint32_t flags = ((r & POLLIN) ? kFdReadable : 0u) | ((r & POLLOUT) ? kFdWritable : 0u) |
                     ((r & POLLHUP) ? kFdHangup : 0u) | ((r & (POLLERR | POLLNVAL)) ? kFdError : 0u);
    // Disarmed until DrainQueue dispatches this report, so a descriptor that stays ready produces
    // one queued message at a time rather than one per poll. The report carries the fd in wParam
    // and the kFd flags in lParam.
    it->armed = false;
    queue_.push_back(Posted{it->window, Message{it->message, it->fd, intptr_t(flags)}, {}, it->id});
    any = true;
  }
  return any;
}

// Keeps going until the queue is empty, so anything posted by a handler runs in the same call. A
// message for a window that has died is dropped.
bool Application::DrainQueue() {
  bool any = false;
  while (!queue_.empty()) {
    Posted item = std::move(queue_.front());
    queue_.pop_front();
    any = true;
    if (item.watch_id != 0) {
      // Re-armed first: the handler may unwatch, or read only part of what is there.
      auto it = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& w) { return w.id == item.watch_id; });
      if (it != watches_.end()) it->armed = true;
    }
    if (item.task) {
      item.task();
    } else if (Window* w = item.window.Get()) {
      w->Dispatch(item.msg);
    }
  }
  return any;
}

// The same window may be added more than once. PaintInvalid skips entries whose invalid_ flag is
// already cleared.
void Application::NeedsPaint(Window& window) { invalid_.emplace_back(&window); }

bool Application::PaintInvalid(std::unordered_set<intptr_t>& painted) {
  if (invalid_.empty()) return false;
  std::vector<WindowRef> pending;
  pending.swap(invalid_);
  auto depth = [](const WindowRef& ref) {
    int d = 0;
    for (const Window* w = ref.Get(); w && w->Parent(); w = w->Parent()) ++d;
    return d;
  };
  // Sorted by depth, with parents before children and the stable sort keeping the order of equal
  // depths, so a parent's WM_PAINT comes before its children's.
  std::stable_sort(pending.begin(), pending.end(),
                   [&](const WindowRef& a, const WindowRef& b) { return depth(a) < depth(b); });
  bool any = false;
  for (WindowRef& ref : pending) {
    Window* w = ref.Get();
    if (w == nullptr || !w->invalid_) continue;
    if (!w->IsShowing() || painted.count(w->handle_) != 0) {
      invalid_.push_back(ref);  // painted once it shows, or in the next round of the loop
      continue;
    }
    painted.insert(w->handle_);
    w->invalid_ = false;
    w->Send(WM_PAINT);
    any = true;
  }
  return any;
}

void Application::RunPending() {
  // Each window is painted at most once here: one that invalidates itself while painting waits for
  // the next call instead of spinning this one.
  std::unordered_set<intptr_t> painted;
  for (;;) {
    bool drained = DrainQueue();
    bool repainted = PaintInvalid(painted);
    // Stops only when a pass neither drained messages nor painted anything, since painting can
    // post messages and messages can invalidate windows.
    if (!drained && !repainted) break;
  }
  PresentDirty();
}

// Runs only when present_pending_ is set. The roots are copied into WindowRefs first, so a root
// destroyed during the loop is skipped rather than followed.
void Application::PresentDirty() {
  if (!present_pending_) return;
  present_pending_ = false;
  std::vector<WindowRef> roots(top_levels_.begin(), top_levels_.end());
  for (WindowRef& ref : roots) {
    Window* root = ref.Get();
    if (root == nullptr || !root->visible_) continue;  // a hidden root keeps its damage until shown
    PixelBuffer& image = root->composed_;
    if (image.width != root->Width() || image.height != root->Height()) {
      // Sizing damaged the whole image; the buffer is filled by the composition below.
      image.Resize(root->Width(), root->Height(), 0x00000000u);
      root->damage_ = Region(root->ClientRect());
    } else if (root->damage_.IsEmpty()) {
      continue;
    }
    // The damage is moved out and reset before composing, so damage added during composition stays
    // for the next present.
    const Region damage = std::move(root->damage_);
    root->damage_ = Region();
    ComposeArea(*root, image, damage.Rects());
    backend_->PresentChanged(root->native_, image, damage.Rects());
  }
}

void Application::DoEvents() {
  // Timeout 0: the native events are collected without blocking.
  PumpNative(0);
  FireDueTimers(Now());
  RunPending();
}

bool Application::HasQueuedWork() const { return !queue_.empty(); }

// With a virtual clock, waiting means moving the clock to the next timer. With no timer, it polls
// the armed watches for idle_fd_wait_ms_, or not at all when there are none, and throws if nothing
// happened, because the loop would otherwise never advance. A real clock blocks until the next
// timer is due, clamped to 0 to INT_MAX ms, or indefinitely (-1) when no timer is set.
void Application::WaitForWork() {
  if (Clock() == ClockKind::Virtual) {
    if (std::optional<int64_t> due = NextTimerDue()) {
      if (*due > Now()) backend_->SetVirtualNow(*due);
      return;
    }
    bool watching = std::any_of(watches_.begin(), watches_.end(), [](const Watch& w) { return w.armed && w.window; });
    if (PumpNative(watching ? idle_fd_wait_ms_ : 0)) return;
    throw Error(kErrInvalidArgument,
                "The message loop has nothing to wait for: no timer is set, no message is queued and no "
                "watched descriptor became ready",
                "Application::RunModal");
  }
  int timeout = -1;
  if (std::optional<int64_t> due = NextTimerDue())
    timeout = static_cast<int>(std::clamp<int64_t>(*due - Now(), 0, INT_MAX));
  PumpNative(timeout);
}

void Application::RunLoop(ModalFrame& frame) {
  for (;;) {
    DoEvents();
    // The end is checked only after a full DoEvents, so the work queued before EndModal or Quit is
    // still handled.
    if (frame.ended || quit_) return;
    if (HasQueuedWork()) continue;
    WaitForWork();
  }
}

intptr_t Application::RunModal() {
  // Once Quit has been called, a new modal loop returns 0 without running.
  if (quit_) return 0;
  ModalFrame frame;
  modal_frames_.push_back(&frame);
  struct Pop {
    std::vector<ModalFrame*>& frames;
    ModalFrame* frame;
    ~Pop() { frames.erase(std::remove(frames.begin(), frames.end(), frame), frames.end()); }
  } pop{modal_frames_, &frame};
  RunLoop(frame);
  // A loop ended by Quit rather than EndModal returns 0.
  return frame.ended ? frame.result : 0;
}

// Ends the innermost frame not yet ended. For nested loops that both end before the inner one
// returns, the first call ends the inner frame and the second ends the outer. Run's frame is never
// in modal_frames_, so this cannot end Run.
bool Application::EndModal(intptr_t result) {
  for (auto it = modal_frames_.rbegin(); it != modal_frames_.rend(); ++it) {
    if (!(*it)->ended) {
      (*it)->ended = true;
      (*it)->result = result;
      return true;
    }
  }
  return false;
}

int Application::Run() {
  ModalFrame frame;  // ended only by Quit
  RunLoop(frame);
  // quit_ stays set until here, so every modal loop nested inside Run returns first. It is then
  // reset so a later Run works.
  quit_ = false;
  return exit_code_;
}

void Application::Quit(int exit_code) {
  quit_ = true;
  exit_code_ = exit_code;
}

void Application::PlaySound(const std::string& wav_path) {
  if (!wav_path.empty()) backend_->PlaySound(wav_path);
}

// ---------------------------------------------------------------------------------------------
// Input routing

void Application::RouteNative(const NativeEvent& event) {
  switch (event.kind) {
    case NativeEventKind::MouseMove:
    case NativeEventKind::MouseDown:
    case NativeEventKind::MouseUp:
    case NativeEventKind::MouseWheel:
      SyncModifiers(event.modifiers);
      RouteMouse(event);
      return;
    case NativeEventKind::KeyDown:
    case NativeEventKind::KeyUp:
    case NativeEventKind::Char:
      RouteKey(event);
      return;
    case NativeEventKind::Quit:
      Quit(0);
      return;
    default:
      break;
  }
  Window* root = FromNative(event.window);
  if (root == nullptr) return;
  switch (event.kind) {
    case NativeEventKind::Close:
      // The window manager's close (its button, Alt+F4) is the system menu's Close: handlers may
      // refuse it by not passing WM_SYSCOMMAND or WM_CLOSE on.
      root->Send(WM_SYSCOMMAND, SC_CLOSE, PointToLParam(CursorPosition()));
      break;
    case NativeEventKind::Minimized:
    case NativeEventKind::Maximized:
    case NativeEventKind::Restored:
      NativeState(*root, event.kind);
      break;
    case NativeEventKind::MouseLeft:
      CheckMouseLeave(WindowFromPoint(CursorPosition()));
      break;
    case NativeEventKind::Moved:
    case NativeEventKind::Resized: {
      // While the Application's own move loop drags the window, the desktop only reports back
      // positions it was given: the loop's are the ones that count.
      if (move_drag_.root.Get() == root && event.kind == NativeEventKind::Moved) break;
      WindowRef ref(root);
      NoteSizeMove(*root);
      // NoteSizeMove sends WM_ENTERSIZEMOVE, and its handler may have destroyed the window.
      if (!ref) break;
      Rect r = root->bounds_;
      bool clamped = false;
      if (event.kind == NativeEventKind::Moved) {
        // A move keeps the current size and takes only the reported corner.
        r = Rect::FromSize(event.bounds.left, event.bounds.top, r.Width(), r.Height());
      } else {
        // The user sizes within the limits WM_GETMINMAXINFO gives; a size outside goes back.
        MinMaxInfo info;
        if (!root->QueryMinMax(root->bounds_, info)) break;
        // Example: with a minimum tracking width of 200, a drag to 150 wide is applied as 200 and
        // marked clamped.
        const Point size = Window::ClampToTrack(info, event.bounds.Width(), event.bounds.Height());
        clamped = size.x != event.bounds.Width() || size.y != event.bounds.Height();
        r = Rect::FromSize(r.left, r.top, size.x, size.y);
      }
      // applying_native_ is true only while a position or size the desktop already has is applied.
      // A clamped size is applied with it false and then pushed back to the native window.
      applying_native_ = !clamped;
      root->Bounds(r);
      applying_native_ = false;
      if (clamped && ref && root->native_ != 0) backend_->SetNativeBounds(root->native_, root->bounds_);
      break;
    }
    case NativeEventKind::Activated:
      if (!root->enabled_) {
        // A window with a modal form up hands the activation to that form.
        if (Window* modal = ModalOwnedBy(*root)) {
          BringRootToTop(*modal);
          Activate(modal);
          // The native activation is repeated here only if the modal form is still the active one
          // after its own activation messages.
          if (modal->native_ != 0 && active_.Get() == modal) backend_->ActivateNativeWindow(modal->native_);
        }
        break;
      }
      if (root->activatable_) Activate(root);
      break;
    case NativeEventKind::Deactivated:
      if (active_.Get() == root) Activate(nullptr);
      break;
    case NativeEventKind::Exposed:
      root->DamageFrame();
      break;
    default:
      break;
  }
}

// An event with a native window has its position in that window's client area and is converted to
// screen coordinates. An event for an unknown native window is dropped. buttons_ is updated before
// drag routing, so the drag sees the release that ends it.
void Application::RouteMouse(const NativeEvent& event) {
  Point screen = event.position;
  if (event.window != 0) {
    Window* native = FromNative(event.window);
    if (native == nullptr) return;
    screen = native->ClientToScreen(event.position);
  }
  uint32_t bit = ButtonBit(event.button);
  if (event.kind == NativeEventKind::MouseDown) buttons_ |= bit;
  if (event.kind == NativeEventKind::MouseUp) buttons_ &= ~bit;
  if (move_drag_.root && RouteMoveDrag(event)) return;

  Window* under = WindowFromPoint(screen);
  CheckMouseLeave(under);
  Window* target = capture_.Get();
  if (target == nullptr) target = under;
  if (target == nullptr) {
    // A press on nothing disarms the double-click, so two presses separated by a press elsewhere
    // do not pair.
    if (event.kind == NativeEventKind::MouseDown) last_click_.armed = false;
    return;
  }
  if (!target->IsEnabledForInput()) {
    // A press on a form that has a modal form up brings the modal form forward instead.
    if (event.kind == NativeEventKind::MouseDown && !target->Root().enabled_)
      if (Window* modal = ModalOwnedBy(target->Root())) {
        BringRootToTop(*modal);
        Activate(modal);
      }
    return;
  }
  WindowRef ref(target);
  intptr_t keys = MouseKeyState();
  intptr_t client = PointToLParam(target->ScreenToClient(screen));
  Message msg;
  switch (event.kind) {
    case NativeEventKind::MouseMove:
      msg = Message{WM_MOUSEMOVE, keys, client};
      break;
    case NativeEventKind::MouseDown: {
      uint32_t number = DownMessage(event.button);
      int64_t now = Now();
      // Example with a width and height of 4: a press at (100,100) followed within time_ms by one
      // at (102,99), with the same button and window, differs by 2 and 1, both at most 4/2, so it
      // becomes a double-click.
      bool dbl = target->double_clicks_ && last_click_.armed && last_click_.window == target->handle_ &&
                 last_click_.button == event.button && now - last_click_.time <= double_click_.time_ms &&
                 std::abs(screen.x - last_click_.screen.x) <= double_click_.width / 2 &&
                 std::abs(screen.y - last_click_.screen.y) <= double_click_.height / 2;
      if (dbl) {
        number += 2;  // WM_xBUTTONDOWN + 2 == WM_xBUTTONDBLCLK
        last_click_.armed = false;  // a third press starts a new pair
      } else {
        last_click_ = LastClick{target->handle_, event.button, now, screen, true};
      }
      msg = Message{number, keys, client};
      break;
    }
    case NativeEventKind::MouseUp:
      msg = Message{DownMessage(event.button) + 1, keys, client};
      break;
    case NativeEventKind::MouseWheel:
      // Unlike the other mouse messages, the wheel message carries screen coordinates, and its
      // wParam packs the key state with the wheel delta.
      msg = Message{WM_MOUSEWHEEL, MakeWParam(int(keys), event.wheel_delta), PointToLParam(screen)};
      break;
    default:
      return;
  }
  // Filters come before activation: a press that closes an open menu is consumed and activates
  // nothing.
  if (FilterInput(*target, msg)) return;
  // A filter may destroy or disable the target, so the target is re-read before activation and
  // checked again afterwards.
  target = ref.Get();
  if (target == nullptr || !target->IsEnabledForInput()) return;
  if (event.kind == NativeEventKind::MouseDown) {
    Window& root = target->Root();
    if (root.activatable_ && active_.Get() != &root) {
      Activate(&root);
      target = ref.Get();
      if (target == nullptr || !target->IsEnabledForInput()) return;
    }
  }
  target->Dispatch(msg);
}

// Key messages get a repeat count of 1 in lParam. Bit 30 is set when the key was already down, and
// KeyUp sets bits 30 and 31. Char events bypass key_down_. F10, the Alt key itself and any key
// with Alt held produce the system variants.
void Application::RouteKey(const NativeEvent& event) {
  // The previous state is read before the modifier mask is applied: the mask of a modifier's own
  // first KeyDown already holds it, and that press is not a repeat.
  bool valid_key = event.kind != NativeEventKind::Char && event.key >= 0 && event.key < kVirtualKeyCount;
  bool was_down = valid_key && key_down_[event.key];
  SyncModifiers(event.modifiers);
  bool alt = (event.modifiers & kModAlt) != 0;
  if (valid_key) key_down_[event.key] = event.kind == NativeEventKind::KeyDown;
  Window* target = KeyTarget();
  if (target == nullptr || !target->IsEnabledForInput()) return;
  bool system = alt || event.key == VK_F10 || event.key == VK_MENU;
  switch (event.kind) {
    case NativeEventKind::KeyDown: {
      WindowRef ref(target);
      WindowRef root(&target->Root());
      // For example, a first press of a key gives lParam 1, and an auto-repeat gives 1 | 1<<30.
      Message msg{system ? WM_SYSKEYDOWN : WM_KEYDOWN, event.key, 1 | (was_down ? (intptr_t(1) << 30) : 0)};
      if (FilterInput(*target, msg)) break;
      // delivered is false when a key-preview hook kept the key, and that also suppresses the
      // Alt+F4 close below. The root is held as a ref from before dispatch, so the close goes to
      // the root of the window that received the key.
      bool delivered = ref && DispatchKey(*ref.Get(), msg);
      // Alt+F4 closes the top-level window, as the system menu's Close, unless a filter or a key
      // preview kept the key.
      if (delivered && msg.number == WM_SYSKEYDOWN && msg.wParam == VK_F4 && root && root->kind_ == WindowKind::TopLevel &&
          (event.modifiers & (kModCtrl | kModShift)) == 0 && !was_down)
        root->Send(WM_SYSCOMMAND, SC_CLOSE, 0);
      char32_t ch = TranslateKey(event.key, event.modifiers);
      if (ch != 0 && ref) {
        // Posted as a task rather than a message so that filters see the character too.
        PostTask([this, ref, ch] {
          Message translated{WM_CHAR, intptr_t(ch), 1};
          if (Window* w = ref.Get()) DeliverInput(*w, translated);
        });
      }
      break;
    }
    case NativeEventKind::KeyUp: {
      Message msg{system ? WM_SYSKEYUP : WM_KEYUP, event.key, 1 | (intptr_t(1) << 30) | (intptr_t(1) << 31)};
      DeliverInput(*target, msg);
      break;
    }
    case NativeEventKind::Char: {
      Message msg{alt ? WM_SYSCHAR : WM_CHAR, intptr_t(event.character), 1};
      DeliverInput(*target, msg);
      break;
    }
    default:
      break;
  }
}

// A null filter yields an empty handle. Entries marked removed are purged only when a filter is
// added; until then FilterInput skips them.
InputFilterHandle Application::AddInputFilter(InputFilter filter) {
  InputFilterHandle handle;
  if (!filter) return handle;
  std::erase_if(filters_, [](const auto& e) { return e->removed; });
  auto entry = std::make_shared<detail::FilterEntry>();
  entry->filter = std::move(filter);
  filters_.push_back(entry);
  handle.entry_ = entry;
  return handle;
}

bool Application::FilterInput(Window& target, Message& msg) {
  if (filters_.empty()) return false;
  // A snapshot: filters may add or remove filters, and the entries keep their functions alive.
  std::vector<std::shared_ptr<detail::FilterEntry>> snapshot = filters_;
  WindowRef ref(&target);
  // The newest filter runs first, and the first filter that returns true consumes the message.
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if ((*it)->removed) continue;
    if ((*it)->filter(target, msg)) return true;
    if (!ref) return true;  // the filter destroyed the target: nothing is left to deliver to
  }
  return false;
}

void Application::DeliverInput(Window& target, Message& msg) {
  WindowRef ref(&target);
  if (FilterInput(target, msg)) return;
  if (Window* w = ref.Get()) {
    // Key messages go through DispatchKey, so the root's key preview sees translated characters
    // and key-up messages as well.
    if (msg.IsKeyMessage())
      DispatchKey(*w, msg);
    else
      w->Dispatch(msg);
  }
}

// Without key preview, or when the target is the root itself, or when the root has no hooks, the
// message goes straight to the target. Otherwise it runs through the root's hook chain, and the
// chain's last step dispatches to the target if it is still alive. It returns true only when the
// chain reached that last step.
bool Application::DispatchKey(Window& target, Message& msg) {
  Window& root = target.Root();
  if (&root == &target || !root.key_preview_ || root.HookCount() == 0) {
    target.Dispatch(msg);
    return true;
  }
  WindowRef ref(&target);
  bool delivered = false;
  root.DispatchThrough(msg, [&](Message& m) -> intptr_t {
    delivered = true;
    Window* w = ref.Get();
    return w != nullptr ? w->Dispatch(m) : 0;
  });
  return delivered;
}

}  // namespace corvana
