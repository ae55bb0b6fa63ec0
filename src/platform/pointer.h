// Mouse pointers: which shape the desktop shows over the application's windows.
//
// Shapes are the host's MousePointer numbers: 0-15 name standard pointers, 99 is a custom image
// with a hot spot (the pixel that clicks). Every window may carry a shape; the one shown over a
// window is
//   1. the newest live application-wide override (ScopedPointer, HourglassPointer), else
//   2. the window's own shape, or, while it is vbDefault, the nearest ancestor's that is not, else
//   3. the arrow.
// A window that sets no shape thus looks like its parent, so the inner parts of a control (its
// button, its scroll bar) show the control's pointer without each being told.
//
// The shape is looked at whenever a mouse message is routed (the window under the pointer, or the
// one holding the capture) and whenever a shape or an override changes; the backend is only told
// when the result differs from what it shows. Overrides are RAII guards: an exception thrown
// through an operation that shows the hourglass still puts the old pointer back. Guards may end in
// any order; the newest one still alive decides.
//
// Windows are remembered by weak handles, so a destroyed window's shape is forgotten and never
// applies to a new window that happens to reuse its address. Everything here is per thread, like
// the Application it serves.
#pragma once

#include <cstdint>
#include <memory>

#include <corvana/platform/backend.h>
#include <corvana/platform/error.h>
#include <corvana/platform/geometry.h>
#include <corvana/platform/pixel_buffer.h>

namespace corvana {

class Application;
class Window;

enum MousePointerConstants : int16_t {
  vbDefault = 0,
  vbArrow = 1,
  vbCrosshair = 2,
  vbIbeam = 3,
  vbIconPointer = 4,
  vbSizePointer = 5,
  vbSizeNESW = 6,
  vbSizeNS = 7,
  vbSizeNWSE = 8,
  vbSizeWE = 9,
  vbUpArrow = 10,
  vbHourglass = 11,
  vbNoDrop = 12,
  vbArrowHourglass = 13,
  vbArrowQuestion = 14,
  vbSizeAll = 15,
  vbCustom = 99,
};

using PointerShape = Backend::PointerShape;

bool IsValidMousePointer(int value);
// A standard shape (0-15); raises 380 "Invalid property value" for anything else (99 needs an image).
PointerShape StandardPointer(int value);
// Shape 99 from an image. The hot spot must lie on the image (else 380); an empty image raises 380.
PointerShape CustomPointer(PixelBuffer image, Point hot_spot);

// --- per window ---
void SetWindowPointer(Window& window, const PointerShape& shape);
// The shape set on the window itself (vbDefault when none was set).
PointerShape WindowPointer(const Window& window);
// The shape shown over the window when no override is active (rules 2 and 3 above).
PointerShape EffectivePointer(const Window& window);

// --- application-wide ---
// The shape the application wants shown now, over the window under the pointer.
PointerShape CurrentPointer(Application& app);
// Looks at the pointer's position again and tells the backend if the shape changed. Called by
// everything here; a window that moves under a still pointer may call it too.
void RefreshPointer(Application& app);

// Shows one shape over every window of the application while it lives.
class ScopedPointer {
 public:
  ScopedPointer(Application& app, const PointerShape& shape);
  ~ScopedPointer();
  ScopedPointer(const ScopedPointer&) = delete;
  ScopedPointer& operator=(const ScopedPointer&) = delete;

 private:
  Application& app_;
  uint64_t id_;
};

// The busy pointer over the whole application for a scope.
class HourglassPointer : public ScopedPointer {
 public:
  explicit HourglassPointer(Application& app) : ScopedPointer(app, StandardPointer(vbHourglass)) {}
};

}  // namespace corvana
