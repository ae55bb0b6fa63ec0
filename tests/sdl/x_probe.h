// XProbe: a second client of the test's X server that looks at the screen and acts as the user and
// the window manager would: reads pixels back, drives the pointer and keyboard through the XTEST
// extension, moves windows and asks them to close, reads window properties.
//
// libX11 and libXtst are opened at run time (libX11 comes with SDL, libXtst with the X test
// tools), so the test binary links no X library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <corvana/platform/geometry.h>
#include <corvana/platform/pixel_buffer.h>

namespace corvana::testing {

class XProbe {
 public:
  // Connects to DISPLAY; Ok() tells whether that and the XTEST extension worked, Problem() why not.
  XProbe();
  ~XProbe();
  bool Ok() const { return problem_.empty(); }
  const std::string& Problem() const { return problem_; }

  // The screen's pixels in a rectangle, as opaque 0xFFRRGGBB.
  PixelBuffer Capture(const Rect& screen_area);
  void MoveMouse(Point screen);
  void Button(int button, bool press);  // 1 left, 2 middle, 3 right, 4/5 wheel away/toward the user
  void Click(Point screen, int button = 1);
  // Presses or releases the key producing an X keysym name such as "a", "Return", "KP_1".
  void Key(const std::string& keysym, bool press);
  void Tap(const std::string& keysym);
  Point Pointer();
  // What the window manager would do.
  void MoveWindow(uint64_t window, Point screen);
  void ResizeWindow(uint64_t window, int width, int height);
  void RequestClose(uint64_t window);
  uint64_t FocusWindow();
  // A 32-bit property of a window (0: the root window), of any type.
  std::optional<uint32_t> CardinalProperty(uint64_t window, const std::string& name);
  // Maps a window of its own and tells whether a window manager framed it and got it onto the
  // screen within `wait_ms` (a manager that is still starting may lose the request).
  bool MappedByWindowManager(int wait_ms);
  void Sync();

 private:
  struct Api;
  std::unique_ptr<Api> api_;
  std::string problem_;
};

}  // namespace corvana::testing
