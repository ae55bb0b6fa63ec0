// Screen: the metrics and state of the display an Application runs on.
//
// Host units are twips, 15 to the pixel in both directions (the 96-dpi figure, which the controls'
// persisted sizes assume). Cursor position and lock-key state come from the backend on each call.
#pragma once

#include "platform/backend.h"
#include "platform/geometry.h"

namespace corvana {

inline constexpr int kTwipsPerPixel = 15;

class Screen {
 public:
  explicit Screen(Backend& backend) : backend_(&backend) {}

  static constexpr int TwipsPerPixelX() { return kTwipsPerPixel; }
  static constexpr int TwipsPerPixelY() { return kTwipsPerPixel; }
  Rect Bounds() const { return backend_->ScreenBounds(); }
  int Width() const { return Bounds().Width(); }
  int Height() const { return Bounds().Height(); }
  Point CursorPosition() const { return backend_->CursorPosition(); }
  bool CapsLock() const { return backend_->LockKeys().caps; }
  bool NumLock() const { return backend_->LockKeys().num; }
  bool ScrollLock() const { return backend_->LockKeys().scroll; }

 private:
  Backend* backend_;
};

}  // namespace corvana
