/*
 * Implements the window tree. Windows of one Application are linked either as parent and children
 * (children in z-order, bottom first) or as roots with an optional owner. Each window has a
 * backing store and a damage region, and messages pass through a chain of hooks and a handler. A
 * message reaches the newest hook first, each hook may pass it down through HookNext, and the
 * chain ends in the handler, Default or a terminal. Any callback may delete the window, so sending
 * methods hold a copy of the shared WindowLife and stop once life->window no longer points at the
 * window. WindowLife also counts nested dispatches, so removed hooks are compacted only when none
 * is running.
 */
#include <corvana/platform/window.h>

#include <algorithm>

#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/invariant.h>
#include <corvana/platform/keys.h>
#include <corvana/platform/message_params.h>

namespace corvana {

// Defined at the end of the file and called after each change to the tree.
void CheckWindowTree(const Window& window);

namespace detail {

// One installed hook, shared by the window's list, the MessageHook that removes it, and any
// dispatch running it.
struct HookEntry {
  std::vector<uint32_t> numbers;  // sorted; empty means every message
  HookProc proc;
  // Set by Remove; the entry stays in the list, skipped, until CompactHooks erases it.
  bool removed = false;

  bool Wants(uint32_t number) const {
    return numbers.empty() || std::binary_search(numbers.begin(), numbers.end(), number);
  }
};

}  // namespace detail

namespace {

// How many rectangles a root's damage may hold before it is merged into one.
constexpr size_t kMaxDamageRects = 16;

// Keeps a window's dispatch depth right even when a handler throws.
class DispatchScope {
 public:
  explicit DispatchScope(detail::WindowLife& life) : life_(life) { ++life_.dispatch_depth; }
  ~DispatchScope() { --life_.dispatch_depth; }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  detail::WindowLife& life_;
};

}  // namespace

// A null window gives an empty reference.
WindowRef::WindowRef(const Window* window) : life_(window ? window->life_ : nullptr) {}

// Passes the message on to the hooks below the running one. below_ is capped at the list's current
// size in case the list shrank; a deleted window answers 0.
intptr_t HookNext::operator()(Message& msg) const {
  Window* window = life_->window;
  if (window == nullptr) return 0;
  return window->DispatchFrom(std::min(below_, window->hooks_.size()), msg, terminal_);
}

// The hook this object held is removed before it takes the other's, and the moved-from object is
// left empty.
MessageHook& MessageHook::operator=(MessageHook&& other) noexcept {
  if (this != &other) {
    Remove();
    entry_ = std::move(other.entry_);
    life_ = std::move(other.life_);
  }
  return *this;
}

// The handle is cleared first, so a second Remove, or one whose entry has already expired, does
// nothing.
void MessageHook::Remove() {
  std::shared_ptr<detail::HookEntry> entry = entry_.lock();
  std::shared_ptr<detail::WindowLife> life = life_.lock();
  entry_.reset();
  life_.reset();
  if (!entry) return;
  // The entry may be running right now (a hook removing itself), so its function is kept until
  // the entry leaves the window's list, which waits for the outermost dispatch to end.
  entry->removed = true;
  if (life && life->window != nullptr) {
    life->hooks_dirty = true;
    // Outside any dispatch the list is compacted now; during a dispatch, compaction waits until
    // the outermost dispatch ends.
    if (life->dispatch_depth == 0) life->window->CompactHooks();
  }
}

// False for an empty handle, a removed hook, or a window that is gone.
bool MessageHook::Attached() const {
  std::shared_ptr<detail::HookEntry> entry = entry_.lock();
  std::shared_ptr<detail::WindowLife> life = life_.lock();
  return entry && !entry->removed && life && life->window != nullptr;
}

Window::Window(Application& app, const WindowOptions& options)
    : app_(&app), life_(std::make_shared<detail::WindowLife>()) {
  Create(options);
}

namespace {
Application& CurrentApplication() {
  Application* app = Application::Current();
  // Throws when no Application runs on the calling thread.
  if (app == nullptr) throw Error(kErrInvalidArgument, "No Application runs on this thread", "Window");
  return *app;
}
}  // namespace

Window::Window(const WindowOptions& options) : Window(CurrentApplication(), options) {}

// The kind, parent and owner are checked before any state changes, so a throw there leaves nothing
// registered.
void Window::Create(const WindowOptions& options) {
  kind_ = options.kind;
  if (kind_ == WindowKind::Child) {
    if (options.parent == nullptr || !options.parent->alive_)
      throw Error(kErrInvalidArgument, "A child window needs a live parent window", "Window");
    if (&options.parent->App() != app_)
      throw Error(kErrInvalidArgument, "A child window belongs to its parent's Application", "Window");
  } else {
    if (options.parent != nullptr)
      throw Error(kErrInvalidArgument, "Top-level and pop-up windows have an owner, not a parent", "Window");
    if (options.owner != nullptr && (!options.owner->alive_ || &options.owner->App() != app_))
      throw Error(kErrInvalidArgument, "The owner window is not a live window of this Application", "Window");
  }
  bounds_ = options.bounds;
  // An inverted rectangle collapses to zero width or height at its left or top edge.
  bounds_.right = std::max(bounds_.right, bounds_.left);
  bounds_.bottom = std::max(bounds_.bottom, bounds_.top);
  // Unless the options say otherwise, children start visible and roots start hidden.
  visible_ = options.visible.value_or(kind_ == WindowKind::Child);
  title_ = options.title;
  topmost_ = options.topmost;
  activatable_ = options.activatable;
  double_clicks_ = options.double_clicks;
  // Pop-ups are always kept off the task bar and always borderless, whatever the options ask.
  skip_taskbar_ = options.skip_taskbar || kind_ == WindowKind::Popup;
  tool_window_ = options.tool_window;
  frame_ = kind_ == WindowKind::Popup ? FrameStyle::Borderless : options.frame;
  background_ = options.background;
  store_.Resize(bounds_.Width(), bounds_.Height(), background_);

  life_->window = this;
  alive_ = true;
  app_->Register(*this);
  if (kind_ == WindowKind::Child) {
    parent_ = options.parent;
    parent_->children_.push_back(this);
  } else {
    owner_ = options.owner;
    // Roots are registered before their native window exists, so a failing RootCreated has to undo
    // the registration.
    try {
      app_->RootCreated(*this);
    } catch (...) {
      // The backend could not make the native window: the half-made window leaves no trace.
      alive_ = false;
      life_->window = nullptr;
      app_->Forget(*this);
      throw;
    }
  }
  CheckWindowTree(*this);
  // Starts invalid, so the first Update paints it; DamageFrame then shows it in its parent or
  // presents it.
  Invalidate();
  DamageFrame();
  if (kind_ != WindowKind::Child && visible_) app_->RootShown(*this, true);
}

Window::~Window() {
  // The owner is going away: its handler must not be called any more. Hooks of other objects still
  // see WM_DESTROY.
  handler_.reset();
  Destroy();
  life_->window = nullptr;
}

// Order of destruction: owned roots first, then focus and capture are dropped, WM_DESTROY goes
// out, children are destroyed, and roots get WM_NCDESTROY last; Finalize then unlinks and forgets
// the window. destroying_ makes a nested Destroy, such as a handler destroying the window again,
// go straight to Finalize.
void Window::Destroy() {
  if (!alive_) return;
  std::shared_ptr<detail::WindowLife> life = life_;
  // Every callback below may delete this window; life->window then no longer points here and the
  // deletion has already finished the destruction.
  auto gone = [&] { return life->window != this; };
  if (!destroying_) {
    destroying_ = true;
    // Owned roots are collected as WindowRefs first, because destroying one changes top_levels_
    // and may delete others.
    std::vector<WindowRef> owned;
    for (Window* root : app_->top_levels_)
      if (root->owner_.Get() == this) owned.emplace_back(root);
    for (WindowRef& ref : owned) {
      if (Window* w = ref.Get()) w->Destroy();
      if (gone()) return;
    }
    app_->DropFocusWithin(*this);
    if (gone()) return;
    app_->DropCaptureWithin(*this);
    Send(WM_DESTROY);
    if (gone()) return;
    // The children are copied the same way, since each destroyed child leaves children_.
    std::vector<WindowRef> kids(children_.begin(), children_.end());
    for (WindowRef& ref : kids) {
      if (Window* w = ref.Get()) w->Destroy();
      if (gone()) return;
    }
    // Top-level and pop-up windows hear last of all that their window is gone (what a hook that
    // subclassed a form waits for to let go of it).
    if (parent_ == nullptr) {
      Send(WM_NCDESTROY);
      if (gone()) return;
    }
  }
  Finalize();
}

void Window::Finalize() {
  // A window that has already finished its destruction is left alone.
  if (!alive_) return;
  alive_ = false;
  // Children made during WM_DESTROY, or left when a handler cut the destruction short, die too.
  // A child is still listed after Destroy only when it is already dead and finishing its own
  // destruction further up the stack (a handler of one of its children destroyed this window): it
  // is unlinked here, so that it never reaches back to this window, which may be deleted by then.
  while (!children_.empty()) {
    Window* child = children_.back();
    child->Destroy();
    // The child unlinked itself, so the loop moves on to the next one.
    if (std::find(children_.begin(), children_.end(), child) == children_.end()) continue;
    CORVANA_ASSERT_INVARIANT(!child->alive_, "a child still listed after its destruction is finishing it");
    child->Unlink();
  }
  Unlink();
  app_->Forget(*this);
  hooks_.clear();
  handler_.reset();
  // WindowRefs and pending HookNext objects see the window as gone from this point on.
  life_->window = nullptr;
}

void Window::Unlink() {
  if (parent_ == nullptr) return;
  // Also while dying (no longer alive itself): the parent shows what the window covered.
  if (visible_) parent_->Damage(bounds_);
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

Window& Window::Root() {
  Window* w = this;
  while (w->parent_ != nullptr) w = w->parent_;
  return *w;
}

const Window& Window::Root() const {
  const Window* w = this;
  while (w->parent_ != nullptr) w = w->parent_;
  return *w;
}

// A strict test: the walk starts at other's parent, so a window is never its own ancestor.
bool Window::IsAncestorOf(const Window& other) const {
  for (const Window* p = other.parent_; p != nullptr; p = p->parent_)
    if (p == this) return true;
  return false;
}

// Roots count the Application's top-level list as their siblings.
std::vector<Window*>& Window::Siblings() { return parent_ ? parent_->children_ : app_->top_levels_; }

// A child moves to the end of its parent's list, which is the top of the z-order; a root is moved
// by the Application.
void Window::BringToTop() {
  if (!alive_) return;
  if (parent_ == nullptr) {
    app_->BringRootToTop(*this);
    return;
  }
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  siblings.push_back(this);
  DamageFrame();
  CheckWindowTree(*this);
}

// A child moves to the front of its parent's list, the bottom of the z-order.
void Window::SendToBack() {
  if (!alive_) return;
  if (parent_ == nullptr) {
    app_->SendRootToBack(*this);
    return;
  }
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  siblings.insert(siblings.begin(), this);
  DamageFrame();
  CheckWindowTree(*this);
}

namespace {
Rect Normalized(Rect r) {
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}
}  // namespace

// For roots, WM_WINDOWPOSCHANGING may rewrite the change first. The result then goes to the native
// window, is stored, and is announced with WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE; after each
// send the code checks whether the window was deleted.
void Window::Bounds(const Rect& bounds) {
  if (!alive_) return;
  const Rect requested = Normalized(bounds);
  Rect r = requested;
  if (r == bounds_) return;
  std::shared_ptr<detail::WindowLife> life = life_;
  bool moved = r.left != bounds_.left || r.top != bounds_.top;
  bool sized = r.Width() != bounds_.Width() || r.Height() != bounds_.Height();
  // A change that came from the desktop is not sent back to it unless a hook altered it.
  const bool from_desktop = app_->applying_native_;
  if (parent_ == nullptr) {
    // Top-level windows announce the change first; a hook may alter or refuse it (a refused move
    // of the desktop's goes back to the desktop).
    WindowPos pos{handle_, r.left, r.top, r.Width(), r.Height(), (moved ? 0u : SWP_NOMOVE) | (sized ? 0u : SWP_NOSIZE)};
    SendPayload(*this, WM_WINDOWPOSCHANGING, 0, pos);
    if (life->window != this) return;
    // A hook that sets SWP_NOMOVE keeps the old top-left corner even when the caller asked for a
    // move; SWP_NOSIZE keeps the old size the same way.
    r = Normalized(Rect::FromSize((pos.flags & SWP_NOMOVE) ? bounds_.left : pos.x,
                                  (pos.flags & SWP_NOMOVE) ? bounds_.top : pos.y,
                                  (pos.flags & SWP_NOSIZE) ? bounds_.Width() : pos.cx,
                                  (pos.flags & SWP_NOSIZE) ? bounds_.Height() : pos.cy));
    moved = r.left != bounds_.left || r.top != bounds_.top;
    sized = r.Width() != bounds_.Width() || r.Height() != bounds_.Height();
  }
  if (native_ != 0 && (!from_desktop || r != requested)) app_->GetBackend().SetNativeBounds(native_, r);
  // A hook may have cancelled the change entirely; the native bounds were still set above, so the
  // desktop returns to the old rectangle.
  if (r == bounds_) return;
  // A child shows its pixels elsewhere now; a root moved by itself keeps its image.
  if (parent_ != nullptr) DamageFrame();
  bounds_ = r;
  // The overlapping top-left pixels survive a resize, and new areas get the background.
  if (sized) ResizeStore(r.Width(), r.Height());
  if (parent_ != nullptr || sized) DamageFrame();
  if (parent_ == nullptr) {
    const WindowPos pos{handle_, r.left, r.top, r.Width(), r.Height(), (moved ? 0u : SWP_NOMOVE) | (sized ? 0u : SWP_NOSIZE)};
    SendPayload(*this, WM_WINDOWPOSCHANGED, 0, pos);
    if (life->window != this) return;
  }
  if (moved) {
    Send(WM_MOVE, 0, MakeLParam(r.left, r.top));
    if (life->window != this) return;
  }
  if (sized) {
    // The content is invalidated before WM_SIZE, so the window repaints at its new size.
    Invalidate();
    SendSize();
  }
}

// A minimized window reports 0 as its size.
void Window::SendSize() {
  switch (state_) {
    case WindowState::Minimized: Send(WM_SIZE, SIZE_MINIMIZED, 0); break;
    case WindowState::Maximized: Send(WM_SIZE, SIZE_MAXIMIZED, MakeLParam(Width(), Height())); break;
    case WindowState::Normal: Send(WM_SIZE, SIZE_RESTORED, MakeLParam(Width(), Height())); break;
  }
}

// Only live roots change state, and asking for the current state does nothing. Leaving Minimized
// returns to the state held before minimizing, so a window that was maximized stays maximized, and
// its bounds are not touched.
void Window::State(WindowState state) {
  if (!alive_ || parent_ != nullptr || state == state_) return;
  std::shared_ptr<detail::WindowLife> life = life_;
  Backend& backend = app_->GetBackend();
  const WindowState old = state_;
  switch (state) {
    case WindowState::Minimized:
      state_before_minimize_ = old;
      state_ = WindowState::Minimized;
      backend.SetNativeState(native_, WindowState::Minimized);
      // A minimized active window hands activation on to the next candidate.
      if (app_->ActiveWindow() == this) {
        app_->Activate(app_->NextActivationCandidate(this));
        if (life->window != this) return;
      }
      SendSize();
      return;
    case WindowState::Maximized:
      if (old == WindowState::Minimized) backend.SetNativeState(native_, WindowState::Normal);
      ApplyMaximize();
      if (life->window != this) return;
      if (old == WindowState::Minimized && visible_ && activatable_) app_->Activate(this);
      return;
    case WindowState::Normal:
      backend.SetNativeState(native_, WindowState::Normal);
      if (old == WindowState::Minimized) {
        state_ = state_before_minimize_;
        SendSize();
        if (life->window != this) return;
        if (visible_ && activatable_) app_->Activate(this);
        return;
      }
      state_ = WindowState::Normal;
      // Bounds sends WM_SIZE only when the size changes; when restore_bounds_ already has the
      // current size, SendSize reports the state change itself.
      if (restore_bounds_.Width() == Width() && restore_bounds_.Height() == Height()) {
        Bounds(restore_bounds_);
        if (life->window == this) SendSize();
      } else {
        Bounds(restore_bounds_);
      }
      return;
  }
}

// Defaults come from the monitor around the rectangle: the maximized size and position from its
// work area, a minimum track size of 1x1, and a maximum track size of the whole monitor.
// WM_GETMINMAXINFO may then change them. Returns false when the window died during the send.
bool Window::QueryMinMax(const Rect& around, MinMaxInfo& info) {
  std::shared_ptr<detail::WindowLife> life = life_;
  const MonitorInfo monitor = app_->GetScreen().MonitorOf(around);
  const Rect& work = monitor.work_area;
  info = MinMaxInfo{Point{work.Width(), work.Height()}, Point{work.left, work.top}, Point{1, 1},
                    Point{monitor.bounds.Width(), monitor.bounds.Height()}};
  SendPayload(*this, WM_GETMINMAXINFO, 0, info);
  return life->window == this;
}

// A negative minimum counts as 0, and a maximum below the minimum is raised to it, so std::clamp
// always gets low <= high. Example: minimum 100, maximum 50, width 30: the result is 100.
Point Window::ClampToTrack(const MinMaxInfo& info, int width, int height) {
  const Point low{std::max(0, info.minTrackSize.x), std::max(0, info.minTrackSize.y)};
  const Point high{std::max(low.x, info.maxTrackSize.x), std::max(low.y, info.maxTrackSize.y)};
  return Point{std::clamp(width, low.x, high.x), std::clamp(height, low.y, high.y)};
}

void Window::ApplyMaximize() {
  std::shared_ptr<detail::WindowLife> life = life_;
  // Only a Normal window's own bounds become the restore rectangle; in any other state the
  // rectangle saved earlier is kept.
  const Rect normal = state_ == WindowState::Normal ? bounds_ : restore_bounds_;
  MinMaxInfo info;
  if (!QueryMinMax(normal, info)) return;
  const Point size = ClampToTrack(info, info.maxSize.x, info.maxSize.y);
  const int width = size.x, height = size.y;
  restore_bounds_ = normal;
  state_ = WindowState::Maximized;
  app_->GetBackend().SetNativeState(native_, WindowState::Maximized);
  const Rect target = Rect::FromSize(info.maxPosition.x, info.maxPosition.y, width, height);
  // As in State: when the size does not change, Bounds sends no WM_SIZE, so SendSize reports the
  // maximized state.
  if (target.Width() == Width() && target.Height() == Height()) {
    Bounds(target);
    if (life->window == this) SendSize();
  } else {
    Bounds(target);
  }
}

// Turns a child or a root into a root of the given kind and keeps its visibility. The owner
// defaults to a child's old root, or to a root's current owner; it may not be the window itself or
// one of its descendants.
void Window::Detach(const RootOptions& options) {
  if (!alive_) return;
  if (options.kind == WindowKind::Child)
    throw Error(kErrInvalidArgument, "Detach makes a top-level or pop-up window, not a child", "Window::Detach");
  Window* owner = options.owner;
  if (owner != nullptr && (!owner->alive_ || &owner->App() != app_ || owner == this || IsAncestorOf(*owner)))
    throw Error(kErrInvalidArgument, "The owner window is not a live window of this Application outside this one",
                "Window::Detach");
  if (owner == nullptr) owner = parent_ != nullptr ? &Root() : owner_.Get();
  WindowRef owner_ref(owner);
  std::shared_ptr<detail::WindowLife> life = life_;
  app_->DropFocusWithin(*this);
  if (life->window != this) return;
  if (parent_ != nullptr) {
    Unlink();
  } else {
    app_->RootRemoved(*this);
    if (life->window != this) return;
  }
  const Rect old = bounds_;
  kind_ = options.kind;
  owner_ = owner_ref;
  bounds_ = Normalized(options.bounds);
  topmost_ = options.topmost;
  activatable_ = options.activatable;
  skip_taskbar_ = options.skip_taskbar || kind_ == WindowKind::Popup;
  tool_window_ = options.tool_window;
  frame_ = kind_ == WindowKind::Popup ? FrameStyle::Borderless : options.frame;
  state_ = WindowState::Normal;
  // The store is rebuilt only when the size changes; otherwise its pixels stay as they are.
  if (old.Width() != bounds_.Width() || old.Height() != bounds_.Height()) ResizeStore(bounds_.Width(), bounds_.Height());
  app_->RootCreated(*this);
  CheckWindowTree(*this);
  DamageFrame();
  if (visible_) {
    app_->RootShown(*this, true);
    if (life->window != this) return;
  }
  if (old.Width() != bounds_.Width() || old.Height() != bounds_.Height()) {
    Invalidate();
    SendSize();
  }
}

// Makes the window a child of parent at bounds, given in the parent's client coordinates. A former
// root loses its state, owner, focus, damage and composed image. A new parent inside this window
// would form a cycle, so it throws.
void Window::SetParent(Window& parent, const Rect& bounds) {
  if (!alive_) return;
  if (!parent.alive_ || &parent.App() != app_ || &parent == this || IsAncestorOf(parent))
    throw Error(kErrInvalidArgument, "The new parent is not a live window of this Application outside this one",
                "Window::SetParent");
  std::shared_ptr<detail::WindowLife> life = life_;
  WindowRef parent_ref(&parent);
  app_->DropFocusWithin(*this);
  // Dropping focus can run handlers that delete this window or the new parent; either one ends the
  // move.
  if (life->window != this || !parent_ref) return;
  if (parent_ != nullptr) {
    Unlink();
  } else {
    app_->RootRemoved(*this);
    if (life->window != this || !parent_ref) return;
  }
  const Rect old = bounds_;
  kind_ = WindowKind::Child;
  owner_ = WindowRef();
  state_ = WindowState::Normal;
  focus_ = WindowRef();
  damage_ = Region();
  composed_ = PixelBuffer();
  parent_ = &parent;
  parent.children_.push_back(this);
  CheckWindowTree(*this);
  bounds_ = Normalized(bounds);
  const bool sized = old.Width() != bounds_.Width() || old.Height() != bounds_.Height();
  if (sized) ResizeStore(bounds_.Width(), bounds_.Height());
  DamageFrame();
  Invalidate();
  if (sized) SendSize();
}

// The new owner's chain of owners is walked so that no ownership cycle forms; calls on children
// are ignored. The native owner is the root of the owner.
void Window::Owner(Window* owner) {
  if (!alive_ || parent_ != nullptr) return;
  if (owner != nullptr && (!owner->alive_ || &owner->App() != app_ || owner == this))
    throw Error(kErrInvalidArgument, "The owner window is not another live window of this Application", "Window::Owner");
  for (Window* o = owner; o != nullptr; o = o->owner_.Get())
    if (o == this) throw Error(kErrInvalidArgument, "A window cannot own its own owner", "Window::Owner");
  owner_ = WindowRef(owner);
  CheckWindowTree(*this);
  app_->GetBackend().SetNativeOwner(native_, owner != nullptr ? owner->Root().native_ : 0);
}

// A change in topmost re-sorts the root in the z-order.
void Window::Topmost(bool topmost) {
  if (!alive_ || parent_ != nullptr || topmost == topmost_) return;
  topmost_ = topmost;
  app_->GetBackend().SetNativeTopmost(native_, topmost);
  app_->BringRootToTop(*this);
}

void Window::Frame(FrameStyle style) {
  // Pop-ups stay borderless.
  if (!alive_ || kind_ == WindowKind::Popup) return;
  frame_ = style;
  if (native_ != 0) app_->GetBackend().SetNativeFrame(native_, style);
}

void Window::Resizable(bool resizable) {
  if (!alive_) return;
  resizable_ = resizable;
  if (native_ != 0) app_->GetBackend().SetNativeResizable(native_, resizable);
}

void Window::SetHitTester(HitTester tester) {
  if (!alive_) return;
  hit_tester_ = std::move(tester);
  if (native_ != 0) app_->GetBackend().SetNativeHitTester(native_, hit_tester_);
}

void Window::TrackMouseLeave() {
  if (alive_) app_->TrackMouseLeave(*this);
}

bool Window::TrackingMouseLeave() const { return alive_ && app_->IsTrackingMouseLeave(*this); }

// Example: 100x50 grown to 120x60 copies the 100x50 block and fills the new strips with the
// background.
void Window::ResizeStore(int width, int height) {
  PixelBuffer next(width, height, background_);
  int w = std::min(width, store_.width);
  int h = std::min(height, store_.height);
  for (int y = 0; y < h; ++y) std::copy_n(store_.Row(y), w, next.Row(y));
  store_ = std::move(next);
}

// Bounds are relative to the parent's client area, so adding them up the parent chain gives screen
// coordinates.
Point Window::ClientToScreen(Point client) const {
  Point p{client.x + bounds_.left, client.y + bounds_.top};
  return parent_ ? parent_->ClientToScreen(p) : p;
}

Point Window::ScreenToClient(Point screen) const {
  Point origin = ClientToScreen(Point{0, 0});
  return Point{screen.x - origin.x, screen.y - origin.y};
}

Rect Window::ScreenBounds() const {
  Point origin = ClientToScreen(Point{0, 0});
  return Rect::FromSize(origin.x, origin.y, bounds_.Width(), bounds_.Height());
}

// Hiding first gives up focus and capture; if a handler deletes the window during that, nothing
// more happens.
void Window::Visible(bool visible) {
  if (!alive_ || visible == visible_) return;
  std::shared_ptr<detail::WindowLife> life = life_;
  visible_ = visible;
  if (!visible && !GiveUpInput()) return;
  if (native_ != 0) app_->GetBackend().SetNativeVisible(native_, visible);
  // What a child covered or uncovers is composed anew; a root shown is presented whole.
  if (parent_ != nullptr)
    parent_->Damage(bounds_);
  else if (visible)
    DamageFrame();
  // WM_SHOWWINDOW goes out after the native change and the damage; roots tell the Application
  // last.
  Send(WM_SHOWWINDOW, visible ? 1 : 0);
  if (life->window != this) return;
  if (parent_ == nullptr) app_->RootShown(*this, visible);
}

// Releases capture held by the window or a descendant; returns false when the window died along
// the way.
bool Window::GiveUpInput() {
  std::shared_ptr<detail::WindowLife> life = life_;
  app_->DropFocusWithin(*this);
  if (life->window != this) return false;
  if (Window* capture = app_->CaptureWindow(); capture == this || (capture && IsAncestorOf(*capture)))
    app_->ReleaseCapture();
  return life->window == this;
}

// Showing means this window and every ancestor are visible; owners do not count.
bool Window::IsShowing() const {
  if (!alive_) return false;
  for (const Window* w = this; w != nullptr; w = w->parent_)
    if (!w->visible_) return false;
  return true;
}

void Window::Enabled(bool enabled) {
  if (!alive_ || enabled == enabled_) return;
  std::shared_ptr<detail::WindowLife> life = life_;
  enabled_ = enabled;
  if (!enabled && !GiveUpInput()) return;
  Send(WM_ENABLE, enabled ? 1 : 0);
}

// Enabled for input means this window and every ancestor are enabled.
bool Window::IsEnabledForInput() const {
  if (!alive_) return false;
  for (const Window* w = this; w != nullptr; w = w->parent_)
    if (!w->enabled_) return false;
  return true;
}

void Window::Title(const std::string& title) {
  if (!alive_) return;
  title_ = title;
  if (native_ != 0) app_->GetBackend().SetNativeTitle(native_, title_);
}

void Window::Opacity(uint8_t opacity) {
  if (!alive_) return;
  opacity_ = opacity;
  if (native_ != 0) app_->GetBackend().SetNativeOpacity(native_, opacity_);
}

void Window::WindowRegion(std::optional<Region> region) {
  if (!alive_) return;
  region_ = std::move(region);
  DamageFrame();
}

// Handing out the store marks the whole client area damaged, since the caller may write anywhere
// in it.
PixelBuffer& Window::BackingStore() {
  Damage(ClientRect());
  return store_;
}

// Walks up to the root, clipping to each parent's client area; a hidden window on the way, or an
// area clipped to nothing, adds no damage. Only roots hold damage, in their own client
// coordinates. Example: a child at (10,10) damaging (0,0,5,5) adds (10,10,15,15) to a root parent.
void Window::Damage(const Rect& area) {
  if (!alive_) return;
  Rect r = area.Intersect(ClientRect());
  Window* w = this;
  for (; w->parent_ != nullptr; w = w->parent_) {
    if (!w->visible_ || r.IsEmpty()) return;
    r = r.Offset(w->bounds_.left, w->bounds_.top).Intersect(w->parent_->ClientRect());
  }
  if (r.IsEmpty()) return;
  w->damage_.Union(r);
  // Many pieces (a whole form of controls repainting) cost more to clip every window against than
  // composing the few pixels between them: past a handful the damage becomes their bounding box.
  if (w->damage_.Rects().size() > kMaxDamageRects) w->damage_ = Region(w->damage_.Bounds());
  app_->NeedsPresent();
}

// A visible child damages its rectangle in its parent; a root marks its whole client area,
// replacing any earlier region.
void Window::DamageFrame() {
  if (!alive_) return;
  if (parent_ != nullptr) {
    if (visible_) parent_->Damage(bounds_);
    return;
  }
  // Also when the image is empty: the present that follows tells the backend its new size.
  damage_ = Region(ClientRect());
  app_->NeedsPresent();
}

// Repeated calls before the paint queue the window only once.
void Window::Invalidate() {
  if (!alive_ || invalid_) return;
  invalid_ = true;
  app_->NeedsPaint(*this);
}

// A window that is not showing stays invalid, so it paints on the first Update after it shows.
void Window::Update() {
  if (!alive_ || !invalid_ || !IsShowing()) return;
  invalid_ = false;
  Send(WM_PAINT);
}

bool Window::ShapeContains(Point client) const {
  return ClientRect().Contains(client) && (!region_ || region_->Contains(client));
}

// Children are tried from the top of the z-order down, each with coordinates made relative to it;
// hidden windows, and points outside a window's shape, hit nothing.
Window* Window::WindowAt(Point client) {
  if (!alive_ || !visible_ || !ShapeContains(client)) return nullptr;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    Window* child = *it;
    if (Window* hit = child->WindowAt(Point{client.x - child->bounds_.left, client.y - child->bounds_.top}))
      return hit;
  }
  return this;
}

// Also true when the pointer is over a descendant.
bool Window::IsCursorOver() const {
  if (!IsShowing()) return false;
  Window* hit = app_->WindowFromPoint(app_->CursorPosition());
  return hit != nullptr && (hit == this || IsAncestorOf(*hit));
}

void Window::SetHandler(MessageHandler handler) {
  if (!alive_) return;
  // Kept in a shared_ptr so CallHandler can hold it while it runs, even if the window is deleted
  // or the handler is replaced.
  handler_ = handler ? std::make_shared<MessageHandler>(std::move(handler)) : nullptr;
}

intptr_t Window::Send(uint32_t number, intptr_t wParam, intptr_t lParam) {
  Message msg{number, wParam, lParam};
  return Dispatch(msg);
}

intptr_t Window::Dispatch(Message& msg) {
  // A dead window answers 0 and runs no hook or handler.
  if (!alive_) return 0;
  std::shared_ptr<detail::WindowLife> life = life_;
  intptr_t result;
  {
    DispatchScope scope(*life);
    result = DispatchFrom(hooks_.size(), msg);
  }
  // Removed hooks leave the list only now: no running loop holds an index into it any more.
  if (life->dispatch_depth == 0 && life->hooks_dirty && life->window != nullptr) life->window->CompactHooks();
  return result;
}

// Like Dispatch, except that the chain ends in terminal instead of the handler.
intptr_t Window::DispatchThrough(Message& msg, const Terminal& terminal) {
  if (!alive_) return 0;
  std::shared_ptr<detail::WindowLife> life = life_;
  intptr_t result;
  {
    DispatchScope scope(*life);
    result = DispatchFrom(hooks_.size(), msg, &terminal);
  }
  if (life->dispatch_depth == 0 && life->hooks_dirty && life->window != nullptr) life->window->CompactHooks();
  return result;
}

intptr_t Window::DispatchFrom(size_t below, Message& msg, const Terminal* terminal) {
  // Newest hook first. Hooks installed during this dispatch sit above `below` and are skipped;
  // removed ones stay in place (marked) until the outermost dispatch ends, so indices hold.
  for (size_t i = below; i-- > 0;) {
    const std::shared_ptr<detail::HookEntry>& entry = hooks_[i];
    if (entry->removed || !entry->Wants(msg.number)) continue;
    std::shared_ptr<detail::HookEntry> running = entry;  // survives removal and window deletion
    HookNext next(life_, i, terminal);
    // Only the first matching hook runs here; the ones below it run only if it calls next.
    return running->proc(msg, next);
  }
  return terminal != nullptr ? (*terminal)(msg) : CallHandler(msg);
}

intptr_t Window::CallHandler(Message& msg) {
  std::shared_ptr<MessageHandler> handler = handler_;  // survives the window's deletion
  if (handler) return (*handler)(msg);
  return Default(msg);
}

// WM_CLOSE destroys the window, the wheel travels up to the root, and system commands act on the
// root; every other message answers 0.
intptr_t Window::Default(Message& msg) {
  if (!alive_) return 0;
  switch (msg.number) {
    case WM_CLOSE:
      Destroy();
      return 0;
    case WM_MOUSEWHEEL:
      if (parent_ != nullptr) {
        // A copy goes to the parent, so changes the parent makes do not reach this window's
        // message.
        Message copy = msg;
        return parent_->Dispatch(copy);
      }
      return 0;
    case WM_SYSCOMMAND: {
      Window& root = Root();
      switch (msg.SysCommand()) {
        case SC_MINIMIZE: root.State(WindowState::Minimized); break;
        case SC_MAXIMIZE: root.State(WindowState::Maximized); break;
        case SC_RESTORE: root.State(WindowState::Normal); break;
        case SC_CLOSE: root.Send(WM_CLOSE); break;
        case SC_MOVE:  // SC_DRAGMOVE too: the low bits are masked
          // A maximized window is not dragged.
          if (root.state_ == WindowState::Maximized) break;
          app_->ReleaseCapture();
          if (root.alive_) app_->BeginMoveDrag(root);
          break;
        default: break;
      }
      return 0;
    }
    default:
      return 0;
  }
}

bool Window::Post(uint32_t number, intptr_t wParam, intptr_t lParam) {
  if (!alive_) return false;
  return app_->Post(*this, number, wParam, lParam);
}

// The numbers are sorted and deduplicated for the binary search in Wants, and an empty list hooks
// every message. A dead window or an empty proc gives an empty handle. The new hook is placed
// last, so it runs first.
MessageHook Window::AddHook(std::vector<uint32_t> numbers, HookProc proc) {
  MessageHook hook;
  if (!alive_ || !proc) return hook;
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  auto entry = std::make_shared<detail::HookEntry>();
  entry->numbers = std::move(numbers);
  entry->proc = std::move(proc);
  hooks_.push_back(entry);
  hook.entry_ = entry;
  hook.life_ = life_;
  return hook;
}

// Removed hooks still waiting in the list are not counted.
size_t Window::HookCount() const {
  return static_cast<size_t>(std::count_if(hooks_.begin(), hooks_.end(), [](const auto& e) { return !e->removed; }));
}

// Called only when no dispatch is running, since erasing entries would shift the indices a running
// loop holds.
void Window::CompactHooks() {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const auto& e) { return e->removed; }), hooks_.end());
  life_->hooks_dirty = false;
}

bool Window::SetFocus() { return alive_ && app_->SetFocus(this); }

bool Window::HasFocus() const { return alive_ && app_->FocusedWindow() == this; }

void Window::SetCapture() {
  if (alive_) app_->SetCapture(*this);
}

bool Window::HasCapture() const { return alive_ && app_->CaptureWindow() == this; }

void Window::ReleaseCapture() {
  if (HasCapture()) app_->ReleaseCapture();
}

// A dead window sets no timer and returns 0.
uintptr_t Window::SetTimer(uintptr_t id, int interval_ms) {
  return alive_ ? app_->SetTimer(*this, id, interval_ms) : 0;
}

bool Window::KillTimer(uintptr_t id) { return alive_ && app_->KillTimer(*this, id); }

// ---- The window tree's invariants --------------------------------------------------------------------
//
// Checked in debug builds after every change to the tree, around the window changed: a child's
// parent is a live window of the same Application and lists it exactly once among its children
// (the list is the z-order, bottom first); the parent chain never comes back to the window; a
// window without a parent stands exactly once in its Application's top-level z-order; every child
// listed names this window as its parent; an owner is another live window of the Application.
void CheckWindowTree(const Window& window) {
  // Does nothing when invariant checks are off or the window is dead.
  if (!kCheckInvariants || !window.IsAlive()) return;
  const Application& app = window.App();
  const auto once = [](const std::vector<Window*>& list, const Window* w) {
    return std::count(list.begin(), list.end(), w) == 1;
  };
  if (const Window* parent = window.Parent()) {
    CORVANA_ASSERT_INVARIANT(parent->IsAlive() && &parent->App() == &app, "a child's parent is a live window of its Application");
    CORVANA_ASSERT_INVARIANT(once(parent->Children(), &window), "a child stands once in its parent's z-order");
    for (const Window* p = parent; p != nullptr; p = p->Parent())
      CORVANA_ASSERT_INVARIANT(p != &window, "a window is not its own ancestor");
  } else {
    CORVANA_ASSERT_INVARIANT(once(app.TopLevelWindows(), &window), "a window without a parent stands once in the top-level z-order");
  }
  for (const Window* child : window.Children()) {
    CORVANA_ASSERT_INVARIANT(child != nullptr && child->Parent() == &window, "a listed child names its parent");
    CORVANA_ASSERT_INVARIANT(once(window.Children(), child), "a child stands once in its parent's z-order");
  }
  if (const Window* owner = window.Owner())
    CORVANA_ASSERT_INVARIANT(owner != &window && owner->IsAlive() && &owner->App() == &app, "an owner is another live window of the Application");
}

}  // namespace corvana
