// A real desktop for backend tests: the SDL backend on the test binary's Xvfb, a probe that acts
// as user and window manager, and a pump that runs Wait() until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <corvana/platform/error.h>
#include <corvana/platform/sdl/sdl_backend.h>
#include "sdl/x_probe.h"

namespace corvana::testing {

// A buffer whose quadrants have distinct colours and whose corner pixels differ from their
// quadrant, so a shifted or cropped copy cannot match it.
inline PixelBuffer QuadrantImage(int width, int height, uint32_t base) {
  PixelBuffer image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int quadrant = (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0);
      image.At(x, y) = 0xFF000000u | ((base + 0x00302010u * uint32_t(quadrant)) & 0xFFFFFFu);
    }
  image.At(0, 0) = 0xFFFFFFFFu;
  image.At(width - 1, height - 1) = 0xFF010203u;
  return image;
}

inline bool SameRgb(const PixelBuffer& a, const PixelBuffer& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    if ((a.pixels[i] & 0xFFFFFFu) != (b.pixels[i] & 0xFFFFFFu)) return false;
  return true;
}

class SdlDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(probe.Ok()) << probe.Problem();
    backend = CreateSdlBackend();
  }

  NativeWindowId MakeWindow(Rect bounds, WindowKind kind = WindowKind::TopLevel, bool activatable = true,
                            NativeWindowId owner = 0) {
    NativeWindowSpec desc;
    desc.kind = kind;
    desc.title = "Test";
    desc.bounds = bounds;
    desc.visible = true;
    desc.activatable = activatable;
    desc.owner = owner;
    return backend->CreateNativeWindow(desc);
  }

  // Runs the backend's loop, collecting events, until `done` holds; false after 30 seconds of
  // real time (a broken desktop, not a slow one: a loaded machine has taken over 5).
  bool PumpUntil(const std::function<bool()>& done) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      backend->Wait({}, 20, events);
    }
    return true;
  }
  // Runs the loop until an event of this kind has arrived.
  bool PumpUntilEvent(NativeEventKind kind) {
    return PumpUntil([&] { return !Of(kind).empty(); });
  }
  bool PumpUntilOnScreen(const Rect& area, const PixelBuffer& expected) {
    return PumpUntil([&] { return SameRgb(probe.Capture(area), expected); });
  }

  std::vector<NativeEvent> Of(NativeEventKind kind) const {
    std::vector<NativeEvent> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [kind](const NativeEvent& e) { return e.kind == kind; });
    return out;
  }

  // The last Activated or Deactivated event and its window.
  std::pair<NativeEventKind, NativeWindowId> LastFocusChange() const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == NativeEventKind::Activated || it->kind == NativeEventKind::Deactivated)
        return {it->kind, it->window};
    return {NativeEventKind::Quit, 0};
  }

  // Shows a form and makes it active, then shows a non-activatable pop-up owned by it and clicks
  // the pop-up; afterwards the events hold only what followed the form's activation.
  struct FormAndPopup {
    NativeWindowId form = 0;
    NativeWindowId popup = 0;
  };
  FormAndPopup ClickPopupOfActiveForm() {
    FormAndPopup ids;
    ids.form = MakeWindow(Rect::FromSize(50, 50, 200, 150));
    backend->ActivateNativeWindow(ids.form);
    EXPECT_TRUE(PumpUntil([&] { return LastFocusChange() == std::pair{NativeEventKind::Activated, ids.form}; }));
    events.clear();
    ids.popup = MakeWindow(Rect::FromSize(80, 220, 100, 60), WindowKind::Popup, false, ids.form);
    backend->Present(ids.popup, PixelBuffer(100, 60, 0xFF00FF00u));
    EXPECT_TRUE(PumpUntil([&] { return probe.Capture(Rect::FromSize(90, 230, 1, 1)).At(0, 0) == 0xFF00FF00u; }));
    probe.Click(Point{100, 240});
    EXPECT_TRUE(PumpUntilEvent(NativeEventKind::MouseUp));
    backend->Wait({}, 100, events);  // time for a focus change, should one wrongly follow
    return ids;
  }

  XProbe probe;
  std::unique_ptr<SdlBackend> backend;
  std::vector<NativeEvent> events;
};

}  // namespace corvana::testing
