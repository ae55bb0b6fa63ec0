// X11Link: the few Xlib calls SDL2 does not offer, made on SDL's own display connection.
//
// SDL loads libX11 itself; this opens the same library again (the loader shares it) and looks up
// a handful of functions, so the library links no X11 library at build time and a machine
// running another video driver simply gets no link. Needed for:
//  - the connection descriptor, so Wait() can sleep in poll() on input and the caller's
//    descriptors together;
//  - raising a window without activating it (SDL_RaiseWindow also asks for the focus);
//  - the real Caps/Num/Scroll Lock state, which SDL only learns while one of its windows has
//    the keyboard focus;
//  - reading and restoring the input focus around showing a window that must not take it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>

#include <corvana/platform/backend.h>

namespace corvana::sdl {

// The X11 window id of an SDL window; 0 when the window is not an X11 window.
uint64_t X11WindowId(SDL_Window* window);

class X11Link {
 public:
  // A link to the display connection `window` lives on, or nullptr when the window is not on X11
  // or libX11 cannot be reached.
  static std::unique_ptr<X11Link> Open(SDL_Window* window);
  ~X11Link();
  X11Link(const X11Link&) = delete;
  X11Link& operator=(const X11Link&) = delete;

  int ConnectionFd() const;
  void Flush() const;
  // Flushes and waits until the server has handled every request and sent its events.
  void Sync() const;
  // Raises the window to the top of its siblings without touching the focus.
  void Raise(uint64_t xid) const;
  // The keyboard's lock indicators, or nothing when XKB cannot tell.
  std::optional<LockKeyState> LockKeys() const;
  // The window with the input focus (or the server's None/PointerRoot values), and setting it back.
  uint64_t FocusedWindow() const;
  void SetFocusedWindow(uint64_t focus) const;

 private:
  struct Api;
  X11Link(void* library, void* display, std::unique_ptr<Api> api);

  void* library_;
  void* display_;
  std::unique_ptr<Api> api_;
};

}  // namespace corvana::sdl
