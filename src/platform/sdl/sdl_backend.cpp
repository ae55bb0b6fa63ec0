#include <corvana/platform/sdl/sdl_backend.h>

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include <corvana/platform/application.h>
#include <corvana/platform/compose.h>
#include <corvana/platform/error.h>
#include <corvana/platform/sdl/sdl_keys.h>
#include <corvana/platform/sdl/sdl_sound.h>
#include <corvana/platform/sdl/sdl_x11.h>

namespace corvana {

namespace {

constexpr const char* kSource = "SdlBackend";

// How often Wait() looks at SDL's own queue when nothing wakes it: rarely when the X11 connection
// wakes it for input, often when nothing does.
constexpr int kSliceWithDisplayFd = 100;
constexpr int kSliceWithoutDisplayFd = 10;

bool g_backend_alive = false;

[[noreturn]] void ThrowSdl(const std::string& what) {
  throw Error(kErrInvalidArgument, what + ": " + SDL_GetError(), kSource);
}

SDL_HitTestResult ToSdl(HitArea area) {
  switch (area) {
    case HitArea::Client: return SDL_HITTEST_NORMAL;
    case HitArea::Caption: return SDL_HITTEST_DRAGGABLE;
    case HitArea::Left: return SDL_HITTEST_RESIZE_LEFT;
    case HitArea::Right: return SDL_HITTEST_RESIZE_RIGHT;
    case HitArea::Top: return SDL_HITTEST_RESIZE_TOP;
    case HitArea::TopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
    case HitArea::TopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case HitArea::Bottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case HitArea::BottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case HitArea::BottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
  }
  return SDL_HITTEST_NORMAL;
}

// SDL falls back to an invisible off-screen driver when no desktop answers; a backend for real
// windows tries only the desktop drivers (unless the user named a driver in SDL_VIDEODRIVER) and
// otherwise reports why each failed.
void OpenDesktop() {
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen != nullptr && *chosen != '\0') {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ThrowSdl("Cannot open the display");
    return;
  }
  std::string reasons;
  for (const char* driver : {"x11", "wayland"}) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    bool opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (opened) return;
    reasons += std::string(reasons.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
  }
  const char* display = std::getenv("DISPLAY");
  throw Error(kErrInvalidArgument,
              "Cannot open the display (DISPLAY=" + std::string(display != nullptr ? display : "") + "): " + reasons,
              kSource);
}

}  // namespace

struct SdlBackend::Impl {
  struct Native {
    SDL_Window* window = nullptr;
    WindowKind kind = WindowKind::TopLevel;
    bool activatable = true;
    Rect bounds;  // last set or reported; echoes equal to it are dropped
    // Positions and sizes set and not yet reported back, oldest first. The desktop reports each
    // one it applies, possibly after later ones were set, so an echo of any of them is dropped.
    std::deque<Point> set_positions;
    std::deque<Point> set_sizes;
    uint8_t opacity = 255;
    PixelBuffer image;  // last presented, repainted on expose
    // The window surface the whole image was last converted into: parts of the image go only
    // into that very surface, a new one (after a resize) takes the whole image first.
    SDL_Surface* filled_surface = nullptr;
    int filled_width = 0;
    int filled_height = 0;
    HitTester hit_tester;
  };

  std::map<NativeWindowId, Native> natives;
  std::unordered_map<Uint32, NativeWindowId> by_sdl_id;
  NativeWindowId next_id = 1;
  std::unique_ptr<sdl::X11Link> x11;
  bool x11_looked_up = false;
  sdl::WavePlayer sound;
  std::vector<NativeWindowId> applied_stacking;
  std::vector<NativeEvent> carried;  // translated outside Wait(), handed out by the next Wait()

  Native* Find(NativeWindowId id) {
    auto it = natives.find(id);
    return it == natives.end() ? nullptr : &it->second;
  }
  const Native* Find(NativeWindowId id) const {
    auto it = natives.find(id);
    return it == natives.end() ? nullptr : &it->second;
  }
  std::pair<NativeWindowId, Native*> FromSdl(Uint32 sdl_id) {
    auto it = by_sdl_id.find(sdl_id);
    if (it == by_sdl_id.end()) return {0, nullptr};
    return {it->second, Find(it->second)};
  }

  void Blit(Native& n);
  // Converts and shows only `area` of the image when the surface already holds the rest.
  void Blit(Native& n, std::span<const Rect> area);
  void ShowWithoutFocus(Native& n);
  void Collect(std::vector<NativeEvent>& events);
  void Translate(const SDL_Event& e, std::vector<NativeEvent>& events);
  void TranslateWindowEvent(const SDL_WindowEvent& e, std::vector<NativeEvent>& events);

  // Whether a reported position or size is one that was set; it and every older one are then
  // done with.
  static bool IsEcho(std::deque<Point>& sets, Point reported) {
    auto it = std::find(sets.begin(), sets.end(), reported);
    if (it == sets.end()) return false;
    sets.erase(sets.begin(), it + 1);
    return true;
  }

  static SDL_HitTestResult SDLCALL HitTest(SDL_Window* window, const SDL_Point* area, void* data);
};

// ---------------------------------------------------------------------------------------------
// Life cycle

SdlBackend::SdlBackend() {
  if (g_backend_alive) throw Error(kErrInvalidArgument, "Only one SDL backend can run at a time", kSource);
  // A desktop application: the first click on an inactive window counts, the screen saver keeps
  // working, closing the last window is the application's decision, and the compositor stays on
  // (window opacity needs it). Copying into the window surface needs no GPU context.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  OpenDesktop();
  SDL_StartTextInput();
  impl_ = std::make_unique<Impl>();
  g_backend_alive = true;
}

SdlBackend::~SdlBackend() {
  for (auto& [id, n] : impl_->natives) SDL_DestroyWindow(n.window);
  impl_->natives.clear();
  impl_->x11.reset();
  impl_.reset();  // closes the audio device
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_backend_alive = false;
}

std::unique_ptr<SdlBackend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

std::string SdlBackend::VideoDriver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  return name != nullptr ? name : "";
}

// ---------------------------------------------------------------------------------------------
// Native windows

NativeWindowId SdlBackend::CreateNativeWindow(const NativeWindowSpec& desc) {
  if (desc.kind == WindowKind::Child)
    throw Error(kErrInvalidArgument, "Child windows have no native window", kSource);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (desc.kind == WindowKind::Popup) {
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    // A pop-up menu window is never managed or focused by the desktop (override-redirect on X11).
    if (!desc.activatable) flags |= SDL_WINDOW_POPUP_MENU;
  } else {
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.frame == FrameStyle::Borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.skip_taskbar || desc.tool_window) flags |= SDL_WINDOW_SKIP_TASKBAR;
    if (desc.tool_window) flags |= SDL_WINDOW_UTILITY;
  }
  if (desc.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  Rect bounds = Rect::FromSize(desc.bounds.left, desc.bounds.top, std::max(1, desc.bounds.Width()),
                               std::max(1, desc.bounds.Height()));
  SDL_Window* window =
      SDL_CreateWindow(desc.title.c_str(), bounds.left, bounds.top, bounds.Width(), bounds.Height(), flags);
  if (window == nullptr) ThrowSdl("Cannot create a window");

  NativeWindowId id = impl_->next_id++;
  Impl::Native& n = impl_->natives[id];
  n.window = window;
  n.kind = desc.kind;
  n.activatable = desc.activatable;
  n.bounds = bounds;
  impl_->by_sdl_id[SDL_GetWindowID(window)] = id;
  if (!impl_->x11_looked_up) {
    impl_->x11_looked_up = true;
    impl_->x11 = sdl::X11Link::Open(window);
  }
  if (const Impl::Native* owner = impl_->Find(desc.owner)) SDL_SetWindowModalFor(window, owner->window);
  SetNativeOpacity(id, desc.opacity);
  if (desc.visible) SetNativeVisible(id, true);
  return id;
}

void SdlBackend::DestroyNativeWindow(NativeWindowId id) {
  Impl::Native* n = impl_->Find(id);
  if (n == nullptr) return;
  impl_->by_sdl_id.erase(SDL_GetWindowID(n->window));
  SDL_DestroyWindow(n->window);
  impl_->natives.erase(id);
  std::erase(impl_->applied_stacking, id);
}

void SdlBackend::SetNativeTitle(NativeWindowId id, const std::string& title) {
  if (Impl::Native* n = impl_->Find(id)) SDL_SetWindowTitle(n->window, title.c_str());
}

void SdlBackend::SetNativeBounds(NativeWindowId id, const Rect& screen_bounds) {
  Impl::Native* n = impl_->Find(id);
  if (n == nullptr) return;
  Rect r = Rect::FromSize(screen_bounds.left, screen_bounds.top, std::max(1, screen_bounds.Width()),
                          std::max(1, screen_bounds.Height()));
  n->bounds = r;
  constexpr size_t kRemembered = 32;  // far more than can be in flight between two looks
  auto remember = [](std::deque<Point>& sets, Point p) {
    sets.push_back(p);
    if (sets.size() > kRemembered) sets.pop_front();
  };
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(n->window, &x, &y);
  SDL_GetWindowSize(n->window, &w, &h);
  if (x != r.left || y != r.top) {
    remember(n->set_positions, Point{r.left, r.top});
    SDL_SetWindowPosition(n->window, r.left, r.top);
  }
  if (w != r.Width() || h != r.Height()) {
    remember(n->set_sizes, Point{r.Width(), r.Height()});
    SDL_SetWindowSize(n->window, r.Width(), r.Height());
  }
}

void SdlBackend::SetNativeVisible(NativeWindowId id, bool visible) {
  Impl::Native* n = impl_->Find(id);
  if (n == nullptr) return;
  if (!visible) {
    SDL_HideWindow(n->window);
    return;
  }
  if (n->activatable || !impl_->x11)
    SDL_ShowWindow(n->window);
  else
    impl_->ShowWithoutFocus(*n);
  if (!n->image.Empty()) impl_->Blit(*n);
}

// Without a window manager SDL gives the input focus to every window it maps. A window that must
// not take the focus hands it back at once, and the focus changes this caused are removed from
// SDL's queue so the Application never sees its active form deactivated and reactivated. Events
// that were pending before are translated first and kept, so none of them is lost or reordered.
void SdlBackend::Impl::ShowWithoutFocus(Native& n) {
  x11->Sync();
  Collect(carried);
  uint64_t before = x11->FocusedWindow();
  SDL_ShowWindow(n.window);
  if (x11->FocusedWindow() == before) return;
  x11->SetFocusedWindow(before);
  x11->Sync();
  SDL_PumpEvents();
  SDL_FilterEvents(
      [](void*, SDL_Event* e) -> int {
        return e->type != SDL_WINDOWEVENT ||
               (e->window.event != SDL_WINDOWEVENT_FOCUS_GAINED && e->window.event != SDL_WINDOWEVENT_FOCUS_LOST);
      },
      nullptr);
}

void SdlBackend::SetNativeOpacity(NativeWindowId id, uint8_t opacity) {
  Impl::Native* n = impl_->Find(id);
  if (n == nullptr) return;
  n->opacity = opacity;
  // Desktops without the opacity property answer with an error; the value stays remembered.
  SDL_SetWindowOpacity(n->window, opacity / 255.0f);
}

void SdlBackend::RestackNativeWindows(std::span<const NativeWindowId> bottom_to_top) {
  std::vector<NativeWindowId> order;
  for (NativeWindowId id : bottom_to_top)
    if (impl_->Find(id) != nullptr) order.push_back(id);
  // Raising reorders the desktop's windows and makes it repaint; skip it when nothing changed.
  if (order == impl_->applied_stacking) return;
  for (NativeWindowId id : order) {
    Impl::Native* n = impl_->Find(id);
    if (impl_->x11)
      impl_->x11->Raise(sdl::X11WindowId(n->window));
    else if (!n->activatable || (SDL_GetWindowFlags(n->window) & SDL_WINDOW_SHOWN) == 0)
      continue;  // SDL's own raise also activates, which would steal the focus
    else
      SDL_RaiseWindow(n->window);
  }
  if (impl_->x11) impl_->x11->Flush();
  impl_->applied_stacking = std::move(order);
}

void SdlBackend::ActivateNativeWindow(NativeWindowId id) {
  Impl::Native* n = impl_->Find(id);
  if (n == nullptr || !n->activatable) return;
  SDL_RaiseWindow(n->window);
  SDL_SetWindowInputFocus(n->window);
  impl_->applied_stacking.clear();
}

void SdlBackend::SetNativeFrame(NativeWindowId id, FrameStyle style) {
  Impl::Native* n = impl_->Find(id);
  if (n == nullptr || n->kind == WindowKind::Popup) return;
  SDL_SetWindowBordered(n->window, style == FrameStyle::Framed ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::SetNativeTopmost(NativeWindowId id, bool topmost) {
  if (Impl::Native* n = impl_->Find(id)) SDL_SetWindowAlwaysOnTop(n->window, topmost ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::SetNativeOwner(NativeWindowId id, NativeWindowId owner) {
  Impl::Native* n = impl_->Find(id);
  const Impl::Native* o = impl_->Find(owner);
  // SDL can tie a window to a new owner but not untie it: a window without an owner keeps the
  // desktop's stacking hint it had, and the Application's own stacking decides the rest.
  if (n != nullptr && o != nullptr) SDL_SetWindowModalFor(n->window, o->window);
}

void SdlBackend::SetNativeState(NativeWindowId id, WindowState state) {
  Impl::Native* n = impl_->Find(id);
  if (n == nullptr) return;
  const Uint32 flags = SDL_GetWindowFlags(n->window);
  switch (state) {
    case WindowState::Minimized:
      if ((flags & SDL_WINDOW_MINIMIZED) == 0) SDL_MinimizeWindow(n->window);
      break;
    case WindowState::Maximized:
      // A borderless window fills the work area by the bounds the Application sets; a framed one
      // lets the desktop fit its frame in.
      if ((flags & SDL_WINDOW_BORDERLESS) == 0 && (flags & SDL_WINDOW_MAXIMIZED) == 0) SDL_MaximizeWindow(n->window);
      break;
    case WindowState::Normal:
      // A borderless window was never maximised by the desktop: restoring it is its bounds alone,
      // and asking the window manager would let it put back a geometry of its own.
      if ((flags & SDL_WINDOW_MINIMIZED) != 0 ||
          ((flags & SDL_WINDOW_MAXIMIZED) != 0 && (flags & SDL_WINDOW_BORDERLESS) == 0))
        SDL_RestoreWindow(n->window);
      break;
  }
}

bool SdlBackend::PointerButtonsDown() { return SDL_GetGlobalMouseState(nullptr, nullptr) != 0; }

void SdlBackend::SetNativeResizable(NativeWindowId id, bool resizable) {
  if (Impl::Native* n = impl_->Find(id)) SDL_SetWindowResizable(n->window, resizable ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::SetNativeHitTester(NativeWindowId id, HitTester tester) {
  Impl::Native* n = impl_->Find(id);
  if (n == nullptr) return;
  n->hit_tester = std::move(tester);
  if (SDL_SetWindowHitTest(n->window, n->hit_tester ? &Impl::HitTest : nullptr, impl_.get()) != 0)
    ThrowSdl("This desktop cannot move windows for the application");
}

SDL_HitTestResult SDLCALL SdlBackend::Impl::HitTest(SDL_Window* window, const SDL_Point* area, void* data) {
  auto* impl = static_cast<Impl*>(data);
  auto [id, n] = impl->FromSdl(SDL_GetWindowID(window));
  if (n == nullptr || !n->hit_tester) return SDL_HITTEST_NORMAL;
  // Called from inside SDL's event pump: nothing may unwind through it.
  try {
    return ToSdl(n->hit_tester(Point{area->x, area->y}));
  } catch (...) {
    return SDL_HITTEST_NORMAL;
  }
}

uint8_t SdlBackend::NativeOpacity(NativeWindowId id) const {
  const Impl::Native* n = impl_->Find(id);
  return n != nullptr ? n->opacity : 0;
}

Rect SdlBackend::NativeBounds(NativeWindowId id) const {
  const Impl::Native* n = impl_->Find(id);
  if (n == nullptr) return Rect{};
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(n->window, &x, &y);
  SDL_GetWindowSize(n->window, &w, &h);
  return Rect::FromSize(x, y, w, h);
}

uint64_t SdlBackend::NativeHandle(NativeWindowId id) const {
  const Impl::Native* n = impl_->Find(id);
  return n != nullptr ? sdl::X11WindowId(n->window) : 0;
}

// ---------------------------------------------------------------------------------------------
// Presenting

void SdlBackend::Present(NativeWindowId id, const PixelBuffer& composed) {
  Impl::Native* n = impl_->Find(id);
  if (n == nullptr) return;
  n->image = composed;
  if (SDL_GetWindowFlags(n->window) & SDL_WINDOW_SHOWN) impl_->Blit(*n);
}

void SdlBackend::PresentChanged(NativeWindowId id, const PixelBuffer& composed, std::span<const Rect> changed) {
  Impl::Native* n = impl_->Find(id);
  if (n == nullptr) return;
  if (n->image.width != composed.width || n->image.height != composed.height) {
    Present(id, composed);
    return;
  }
  CopyArea(n->image, composed, changed);
  if (SDL_GetWindowFlags(n->window) & SDL_WINDOW_SHOWN) impl_->Blit(*n, changed);
}

namespace {

// Converts the given rectangles of `image` into the same places of a window surface; the parts that
// do not fit on both are left out. Returns what it converted.
std::vector<SDL_Rect> ConvertInto(SDL_Surface* surface, const PixelBuffer& image, std::span<const Rect> area) {
  const Rect fits{0, 0, std::min(surface->w, image.width), std::min(surface->h, image.height)};
  std::vector<SDL_Rect> done;
  done.reserve(area.size());
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) ThrowSdl("Cannot draw into a window");
  int rc = 0;
  for (const Rect& a : area) {
    const Rect r = a.Intersect(fits);
    if (r.IsEmpty()) continue;
    const auto* from = reinterpret_cast<const uint8_t*>(image.Row(r.top) + r.left);
    auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(r.top) * surface->pitch +
               r.left * surface->format->BytesPerPixel;
    rc |= SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_ARGB8888, from, image.width * 4,
                            surface->format->format, to, surface->pitch);
    done.push_back(SDL_Rect{r.left, r.top, r.Width(), r.Height()});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (rc != 0) ThrowSdl("Cannot convert pixels for the window");
  return done;
}

}  // namespace

void SdlBackend::Impl::Blit(Native& n) {
  SDL_Surface* surface = SDL_GetWindowSurface(n.window);
  if (surface == nullptr) ThrowSdl("Cannot draw into a window");
  // The window may already have a new size the Application has not composed for yet: copy what
  // fits, the next Present brings the rest.
  const Rect whole{0, 0, n.image.width, n.image.height};
  ConvertInto(surface, n.image, std::span<const Rect>(&whole, 1));
  if (SDL_UpdateWindowSurface(n.window) != 0) ThrowSdl("Cannot show a window's pixels");
  n.filled_surface = surface;
  n.filled_width = surface->w;
  n.filled_height = surface->h;
}

void SdlBackend::Impl::Blit(Native& n, std::span<const Rect> area) {
  SDL_Surface* surface = SDL_GetWindowSurface(n.window);
  if (surface == nullptr) ThrowSdl("Cannot draw into a window");
  if (surface != n.filled_surface || surface->w != n.filled_width || surface->h != n.filled_height) {
    Blit(n);
    return;
  }
  const std::vector<SDL_Rect> shown = ConvertInto(surface, n.image, area);
  if (shown.empty()) return;
  if (SDL_UpdateWindowSurfaceRects(n.window, shown.data(), static_cast<int>(shown.size())) != 0)
    ThrowSdl("Cannot show a window's pixels");
}

// ---------------------------------------------------------------------------------------------
// Waiting and event translation

void SdlBackend::Wait(std::span<pollfd> fds, int timeout_ms, std::vector<NativeEvent>& events) {
  const size_t had = events.size();
  const bool forever = timeout_ms < 0;
  const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(timeout_ms, 0));
  std::vector<pollfd> watched(fds.begin(), fds.end());
  int display_fd = impl_->x11 ? impl_->x11->ConnectionFd() : -1;
  if (display_fd >= 0) watched.push_back(pollfd{display_fd, POLLIN, 0});
  const int slice = display_fd >= 0 ? kSliceWithDisplayFd : kSliceWithoutDisplayFd;

  events.insert(events.end(), impl_->carried.begin(), impl_->carried.end());
  impl_->carried.clear();
  for (;;) {
    impl_->Collect(events);
    int wait_ms = 0;
    if (events.size() == had) {
      Uint64 now = SDL_GetTicks64();
      if (forever)
        wait_ms = slice;
      else if (now < deadline)
        wait_ms = static_cast<int>(std::min<Uint64>(deadline - now, static_cast<Uint64>(slice)));
    }
    // Requests SDL left in Xlib's buffer must reach the server before sleeping on its replies.
    if (impl_->x11) impl_->x11->Flush();
    for (pollfd& p : watched) p.revents = 0;
    int ready = poll(watched.data(), watched.size(), wait_ms);
    bool fd_ready = false;
    for (size_t i = 0; i < fds.size(); ++i) {
      fds[i].revents = ready > 0 ? watched[i].revents : 0;
      fd_ready = fd_ready || fds[i].revents != 0;
    }
    if (fd_ready || events.size() > had || wait_ms == 0) {
      if (wait_ms > 0 || events.size() == had) impl_->Collect(events);
      return;
    }
  }
}

// Pumps until a pump brings nothing: translating may call Xlib (repainting syncs with the
// server), which can move events off the connection into Xlib's queue where poll() cannot see them.
void SdlBackend::Impl::Collect(std::vector<NativeEvent>& events) {
  SDL_Event batch[64];
  for (;;) {
    SDL_PumpEvents();
    int count = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (count <= 0) return;
    for (int i = 0; i < count; ++i) Translate(batch[i], events);
  }
}

void SdlBackend::Impl::Translate(const SDL_Event& e, std::vector<NativeEvent>& events) {
  NativeEvent out;
  switch (e.type) {
    case SDL_QUIT:
      out.kind = NativeEventKind::Quit;
      events.push_back(out);
      return;
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(e.window, events);
      return;
    case SDL_MOUSEMOTION: {
      auto [id, n] = FromSdl(e.motion.windowID);
      if (n == nullptr) return;
      out.kind = NativeEventKind::MouseMove;
      out.window = id;
      out.position = Point{e.motion.x, e.motion.y};
      out.modifiers = sdl::ModifiersFromSdl(SDL_GetModState());
      events.push_back(out);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      auto [id, n] = FromSdl(e.button.windowID);
      if (n == nullptr) return;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: out.button = MouseButton::Left; break;
        case SDL_BUTTON_RIGHT: out.button = MouseButton::Right; break;
        case SDL_BUTTON_MIDDLE: out.button = MouseButton::Middle; break;
        default: return;  // side buttons have no messages
      }
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? NativeEventKind::MouseDown : NativeEventKind::MouseUp;
      out.window = id;
      out.position = Point{e.button.x, e.button.y};
      out.modifiers = sdl::ModifiersFromSdl(SDL_GetModState());
      events.push_back(out);
      return;
    }
    case SDL_MOUSEWHEEL: {
      auto [id, n] = FromSdl(e.wheel.windowID);
      if (n == nullptr) return;
      float notches = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      int delta = static_cast<int>(notches * 120.0f + (notches >= 0 ? 0.5f : -0.5f));
      if (delta == 0) return;  // horizontal scrolling
      out.kind = NativeEventKind::MouseWheel;
      out.window = id;
      out.position = Point{e.wheel.mouseX, e.wheel.mouseY};
      out.wheel_delta = delta;
      out.modifiers = sdl::ModifiersFromSdl(SDL_GetModState());
      events.push_back(out);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keysym& key = e.key.keysym;
      int vk = sdl::VirtualKeyFromSdl(key.sym, key.scancode, (key.mod & KMOD_NUM) != 0);
      if (vk == 0) return;
      out.kind = e.type == SDL_KEYDOWN ? NativeEventKind::KeyDown : NativeEventKind::KeyUp;
      out.window = FromSdl(e.key.windowID).first;
      out.key = vk;
      out.modifiers = sdl::ModifiersFromSdl(key.mod);
      events.push_back(out);
      return;
    }
    case SDL_TEXTINPUT: {
      out.kind = NativeEventKind::Char;
      out.window = FromSdl(e.text.windowID).first;
      out.modifiers = sdl::ModifiersFromSdl(SDL_GetModState());
      for (char32_t cp : sdl::CodePointsFromUtf8(e.text.text)) {
        out.character = cp;
        events.push_back(out);
      }
      return;
    }
    default:
      return;
  }
}

void SdlBackend::Impl::TranslateWindowEvent(const SDL_WindowEvent& e, std::vector<NativeEvent>& events) {
  auto [id, n] = FromSdl(e.windowID);
  if (n == nullptr) return;
  NativeEvent out;
  out.window = id;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      out.kind = NativeEventKind::Close;
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (IsEcho(n->set_positions, Point{e.data1, e.data2})) return;
      if (e.data1 == n->bounds.left && e.data2 == n->bounds.top) return;
      n->bounds = Rect::FromSize(e.data1, e.data2, n->bounds.Width(), n->bounds.Height());
      out.kind = NativeEventKind::Moved;
      out.bounds = n->bounds;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (IsEcho(n->set_sizes, Point{e.data1, e.data2})) return;
      if (e.data1 == n->bounds.Width() && e.data2 == n->bounds.Height()) return;
      n->bounds = Rect::FromSize(n->bounds.left, n->bounds.top, e.data1, e.data2);
      out.kind = NativeEventKind::Resized;
      out.bounds = n->bounds;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      applied_stacking.clear();  // the desktop may have raised it
      out.kind = NativeEventKind::Activated;
      break;
    case SDL_WINDOWEVENT_TAKE_FOCUS:
      // The window manager offers the focus (a click on the window, a task-bar switch) and leaves
      // taking it to the window; the Activated event follows when it arrives.
      if (n->activatable) SDL_SetWindowInputFocus(n->window);
      return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      out.kind = NativeEventKind::Deactivated;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      out.kind = NativeEventKind::Minimized;
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      out.kind = NativeEventKind::Maximized;
      break;
    case SDL_WINDOWEVENT_RESTORED:
      out.kind = NativeEventKind::Restored;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      out.kind = NativeEventKind::MouseLeft;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // The last image is still right unless the size changed since: then the Application must
      // compose anew.
      if (!n->image.Empty() && n->image.width == n->bounds.Width() && n->image.height == n->bounds.Height()) {
        Blit(*n);
        return;
      }
      out.kind = NativeEventKind::Exposed;
      break;
    default:
      return;
  }
  events.push_back(out);
}

// ---------------------------------------------------------------------------------------------
// Cursor, keyboard, screen

Point SdlBackend::CursorPosition() {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return Point{x, y};
}

void SdlBackend::SetCursorPosition(Point screen) { SDL_WarpMouseGlobal(screen.x, screen.y); }

void SdlBackend::CaptureMouse(bool captured) {
  // Fails only when no window of ours has the mouse; there is then nothing to keep reporting.
  SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

LockKeyState SdlBackend::LockKeys() {
  if (impl_->x11)
    if (auto state = impl_->x11->LockKeys()) return *state;
  SDL_Keymod mod = SDL_GetModState();
  return LockKeyState{(mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0, (mod & KMOD_SCROLL) != 0};
}

Rect SdlBackend::ScreenBounds() {
  SDL_Rect r{};
  if (SDL_GetDisplayBounds(0, &r) != 0) ThrowSdl("Cannot read the screen size");
  return Rect::FromSize(r.x, r.y, r.w, r.h);
}

// SDL lists the primary display first. The usable bounds leave out the panels and docks the
// window manager announces (its work area); without a window manager they are the whole display.
std::vector<MonitorInfo> SdlBackend::Monitors() {
  const int count = SDL_GetNumVideoDisplays();
  if (count < 1) ThrowSdl("Cannot count the displays");
  std::vector<MonitorInfo> out;
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{}, usable{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) ThrowSdl("Cannot read a display's bounds");
    MonitorInfo m;
    m.bounds = Rect::FromSize(bounds.x, bounds.y, bounds.w, bounds.h);
    m.work_area = SDL_GetDisplayUsableBounds(i, &usable) == 0 ? Rect::FromSize(usable.x, usable.y, usable.w, usable.h)
                                                              : m.bounds;
    m.primary = i == 0;
    out.push_back(m);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Services and clock

std::string SdlBackend::ClipboardText() {
  char* text = SDL_GetClipboardText();
  std::string result = text != nullptr ? text : "";
  SDL_free(text);
  return result;
}

void SdlBackend::SetClipboardText(const std::string& utf8) {
  if (SDL_SetClipboardText(utf8.c_str()) != 0)
    throw Error(kErrCannotOpenClipboard, std::string("Can't open Clipboard: ") + SDL_GetError(), kSource);
}

void SdlBackend::PlaySound(const std::string& wav_path) { impl_->sound.Play(wav_path); }

void SdlBackend::StopSound() { impl_->sound.Stop(); }

int SdlBackend::SoundRemainingMs() const { return impl_->sound.RemainingMs(); }

int64_t SdlBackend::Now() { return static_cast<int64_t>(SDL_GetTicks64()); }

void SdlBackend::SetVirtualNow(int64_t) {
  throw Error(kErrInvalidArgument, "This backend runs on the real clock", "SdlBackend::SetVirtualNow");
}

}  // namespace corvana
