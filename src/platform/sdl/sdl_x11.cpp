/*
 * Reaches Xlib through dlopen at run time and makes its calls on the display connection SDL
 * already uses. Open checks SDL's window-manager info to confirm the window is on X11, then loads
 * libX11 and resolves the required functions into an Api table. If any function is missing, the
 * library is closed and no link is returned. XKB's named-indicator lookup is optional; when
 * present, the three lock-indicator atoms are interned once at open. The other members cast the
 * stored display back to Display* and call through the table, and the destructor closes the
 * library handle.
 */
#include <corvana/platform/sdl/sdl_x11.h>

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <dlfcn.h>

namespace corvana::sdl {

// Function pointers typed after the Xlib declarations, so a signature mistake fails to compile.
struct X11Link::Api {
  decltype(&::XConnectionNumber) connection_number = nullptr;
  decltype(&::XFlush) flush = nullptr;
  decltype(&::XSync) sync = nullptr;
  decltype(&::XGetInputFocus) get_input_focus = nullptr;
  decltype(&::XSetInputFocus) set_input_focus = nullptr;
  decltype(&::XSetErrorHandler) set_error_handler = nullptr;
  decltype(&::XRaiseWindow) raise_window = nullptr;
  decltype(&::XInternAtom) intern_atom = nullptr;
  decltype(&::XkbGetNamedIndicator) get_named_indicator = nullptr;
  // These stay None when XKB is absent; LockKeys checks get_named_indicator before it reads them.
  Atom caps = 0;
  Atom num = 0;
  Atom scroll = 0;
};

namespace {

bool WmInfo(SDL_Window* window, SDL_SysWMinfo& info) {
  if (window == nullptr) return false;
  // SDL_GetWindowWMInfo only fills the struct when its version field is set to the compiled SDL
  // version.
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

template <typename F>
bool Resolve(void* library, const char* name, F& out) {
  // dlsym returns void*, which is cast to the exact Xlib function-pointer type held in F.
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

}  // namespace

uint64_t X11WindowId(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!WmInfo(window, info)) return 0;
  return static_cast<uint64_t>(info.info.x11.window);
}

std::unique_ptr<X11Link> X11Link::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!WmInfo(window, info) || info.info.x11.display == nullptr) return nullptr;
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  auto api = std::make_unique<Api>();
  bool ok = Resolve(library, "XConnectionNumber", api->connection_number) &&
            Resolve(library, "XFlush", api->flush) && Resolve(library, "XRaiseWindow", api->raise_window) &&
            Resolve(library, "XInternAtom", api->intern_atom) && Resolve(library, "XSync", api->sync) &&
            Resolve(library, "XGetInputFocus", api->get_input_focus) &&
            Resolve(library, "XSetInputFocus", api->set_input_focus) &&
            Resolve(library, "XSetErrorHandler", api->set_error_handler);
  if (!ok) {
    dlclose(library);
    return nullptr;
  }
  // XKB is optional: without it the lock state comes from SDL.
  if (Resolve(library, "XkbGetNamedIndicator", api->get_named_indicator)) {
    Display* display = info.info.x11.display;
    // False for only_if_exists creates an atom the server does not know yet; a None result is
    // still handled in LockKeys.
    api->caps = api->intern_atom(display, "Caps Lock", False);
    api->num = api->intern_atom(display, "Num Lock", False);
    api->scroll = api->intern_atom(display, "Scroll Lock", False);
  }
  return std::unique_ptr<X11Link>(new X11Link(library, info.info.x11.display, std::move(api)));
}

X11Link::X11Link(void* library, void* display, std::unique_ptr<Api> api)
    : library_(library), display_(display), api_(std::move(api)) {}

X11Link::~X11Link() { dlclose(library_); }

int X11Link::ConnectionFd() const { return api_->connection_number(static_cast<Display*>(display_)); }

void X11Link::Flush() const { api_->flush(static_cast<Display*>(display_)); }

void X11Link::Sync() const { api_->sync(static_cast<Display*>(display_), False); }

uint64_t X11Link::FocusedWindow() const {
  ::Window focus = None;
  int revert_to = 0;
  api_->get_input_focus(static_cast<Display*>(display_), &focus, &revert_to);
  return focus;
}

void X11Link::SetFocusedWindow(uint64_t focus) const {
  auto* display = static_cast<Display*>(display_);
  // The window may belong to another client and be gone by now; Xlib's default answer to that
  // error ends the process, so errors of this one request are swallowed.
  auto previous = api_->set_error_handler([](Display*, XErrorEvent*) { return 0; });
  api_->set_input_focus(display, static_cast<::Window>(focus), RevertToPointerRoot, CurrentTime);
  // Syncing before the old handler is restored makes any error for this request arrive while the
  // silent handler is still installed. Without it, the error could reach the previous handler
  // later.
  api_->sync(display, False);
  api_->set_error_handler(previous);
}

void X11Link::Raise(uint64_t xid) const {
  // 0 is what X11WindowId returns for a non-X11 window, so there is nothing to raise.
  if (xid == 0) return;
  api_->raise_window(static_cast<Display*>(display_), static_cast<::Window>(xid));
}

std::optional<LockKeyState> X11Link::LockKeys() const {
  if (api_->get_named_indicator == nullptr) return std::nullopt;
  auto* display = static_cast<Display*>(display_);
  auto lit = [&](Atom name, bool& out) {
    int index = 0;
    Bool on = False;
    XkbIndicatorMapRec map{};
    Bool real = False;
    // The lookup fails when the keyboard has no indicator of that name; out is then left unchanged
    // and false is returned.
    if (name == None || !api_->get_named_indicator(display, name, &index, &on, &map, &real)) return false;
    out = on == True;
    return true;
  };
  LockKeyState state;
  // Caps and Num must both be readable, or nothing is returned and the caller falls back to SDL's
  // state.
  if (!lit(api_->caps, state.caps) || !lit(api_->num, state.num)) return std::nullopt;
  // Many keyboards have no Scroll Lock indicator; it is then off.
  lit(api_->scroll, state.scroll);
  return state;
}

}  // namespace corvana::sdl
