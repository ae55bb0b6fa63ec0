// Screen: the metrics and state of the display an Application runs on.
//
// Host units are twips, 15 to the pixel in both directions (the 96-dpi figure, which the controls'
// persisted sizes assume). Cursor position and lock-key state come from the backend on each call.
#pragma once

#include <corvana/platform/backend.h>
#include <corvana/platform/geometry.h>

#include <cstdint>
#include <vector>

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
  std::vector<MonitorInfo> Monitors() const { return backend_->Monitors(); }
  // The display holding the point, else the one nearest to it.
  MonitorInfo MonitorAt(Point screen) const {
    const auto all = Monitors();
    const MonitorInfo* best = nullptr;
    int64_t best_distance = 0;
    for (const MonitorInfo& m : all) {
      const int dx = screen.x < m.bounds.left ? m.bounds.left - screen.x
                     : screen.x >= m.bounds.right ? screen.x - m.bounds.right + 1 : 0;
      const int dy = screen.y < m.bounds.top ? m.bounds.top - screen.y
                     : screen.y >= m.bounds.bottom ? screen.y - m.bounds.bottom + 1 : 0;
      const int64_t d = int64_t{dx} * dx + int64_t{dy} * dy;
      if (best == nullptr || d < best_distance) best = &m, best_distance = d;
    }
    return best != nullptr ? *best : MonitorInfo{Bounds(), Bounds(), true};
  }
  // The display holding most of the rectangle (a window's monitor); an empty overlap goes by centre.
  MonitorInfo MonitorOf(const Rect& screen_rect) const {
    const auto all = Monitors();
    const MonitorInfo* best = nullptr;
    int64_t best_area = 0;
    for (const MonitorInfo& m : all) {
      const Rect i = m.bounds.Intersect(screen_rect);
      const int64_t a = i.IsEmpty() ? 0 : int64_t{i.Width()} * i.Height();
      if (a > best_area) best = &m, best_area = a;
    }
    if (best != nullptr) return *best;
    return MonitorAt({screen_rect.left + screen_rect.Width() / 2, screen_rect.top + screen_rect.Height() / 2});
  }
  Point CursorPosition() const { return backend_->CursorPosition(); }
  bool CapsLock() const { return backend_->LockKeys().caps; }
  bool NumLock() const { return backend_->LockKeys().num; }
  bool ScrollLock() const { return backend_->LockKeys().scroll; }

 private:
  Backend* backend_;
};

}  // namespace corvana
