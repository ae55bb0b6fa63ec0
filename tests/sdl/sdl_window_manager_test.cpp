// Behaviour that needs a window manager: borderless windows moved and sized through their hit
// tester, and activation by clicking. Openbox runs for each of these tests and is stopped after.
#include "sdl/openbox_session.h"
#include "sdl/sdl_fixture.h"

namespace corvana::testing {
namespace {

class SdlUnderWindowManager : public SdlDesktop {
 protected:
  void SetUp() override {
    ASSERT_TRUE(probe.Ok()) << probe.Problem();
    manager = std::make_unique<OpenboxSession>(probe);
    ASSERT_EQ(manager->Problem(), "");
    SdlDesktop::SetUp();
  }
  void TearDown() override {
    backend.reset();
    manager.reset();
  }

  // A borderless form with a 24-pixel caption and a sizing corner of 10 pixels, shown and
  // painted.
  NativeWindowId MakeSkinnedForm(Rect bounds) {
    NativeWindowId form = MakeWindow(bounds);
    backend->SetNativeFrame(form, FrameStyle::Borderless);
    backend->SetNativeHitTester(form, HitTesterFromRegions({
                                          {Rect{0, 0, bounds.Width(), 24}, HitArea::Caption},
                                          {Rect{bounds.Width() - 10, bounds.Height() - 10, bounds.Width(),
                                                bounds.Height()},
                                           HitArea::BottomRight},
                                      }));
    backend->Present(form, PixelBuffer(bounds.Width(), bounds.Height(), 0xFF3A6EA5u));
    EXPECT_TRUE(PumpUntil([&] { return backend->NativeBounds(form) == bounds; }))
        << "the window manager placed the form elsewhere";
    return form;
  }

  // Presses at `from` and moves to `to` until `arrived` holds, then releases. The window manager
  // takes the drag over only once it has handled the request the press caused, so the pointer
  // keeps moving until it has. A manager that has just started sometimes ignores the request;
  // the drag is then tried again, as a user would.
  bool Drag(Point from, Point to, const std::function<bool()>& arrived) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      probe.MoveMouse(from);
      probe.Button(1, true);
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      bool done = false;
      while (!done && std::chrono::steady_clock::now() < give_up) {
        probe.MoveMouse(Point{(from.x + to.x) / 2, (from.y + to.y) / 2});
        probe.MoveMouse(to);
        backend->Wait({}, 20, events);
        done = arrived();
      }
      probe.Button(1, false);
      if (done) return true;
    }
    return false;
  }

  std::unique_ptr<OpenboxSession> manager;
};

TEST_F(SdlUnderWindowManager, BorderlessFormMovesByDraggingItsCaption) {
  Rect bounds = Rect::FromSize(200, 200, 200, 150);
  NativeWindowId form = MakeSkinnedForm(bounds);
  ASSERT_TRUE(Drag(Point{260, 210}, Point{310, 250}, [&] {
    return !Of(NativeEventKind::Moved).empty() && Of(NativeEventKind::Moved).back().bounds.left == 250;
  }));
  EXPECT_EQ(Of(NativeEventKind::Moved).back().bounds.top, 240);
  EXPECT_EQ(Of(NativeEventKind::Moved).back().window, form);
  EXPECT_TRUE(Of(NativeEventKind::MouseDown).empty()) << "the drag belongs to the desktop";
}

TEST_F(SdlUnderWindowManager, BorderlessFormSizesByDraggingItsCorner) {
  Rect bounds = Rect::FromSize(200, 200, 200, 150);
  NativeWindowId form = MakeSkinnedForm(bounds);
  ASSERT_TRUE(Drag(Point{395, 345}, Point{435, 375}, [&] {
    return !Of(NativeEventKind::Resized).empty() && Of(NativeEventKind::Resized).back().bounds.Width() == 240;
  }));
  EXPECT_EQ(Of(NativeEventKind::Resized).back().bounds.Height(), 180);
  EXPECT_EQ(Of(NativeEventKind::Resized).back().window, form);
}

TEST_F(SdlUnderWindowManager, ClickingAnInactiveFormActivatesIt) {
  NativeWindowId first = MakeWindow(Rect::FromSize(100, 100, 200, 150));
  NativeWindowId second = MakeWindow(Rect::FromSize(500, 100, 200, 150));
  backend->ActivateNativeWindow(second);
  ASSERT_TRUE(PumpUntil([&] { return LastFocusChange() == std::pair{NativeEventKind::Activated, second}; }));
  probe.Click(Point{150, 150});
  // Activation and the click may arrive in either order: wait for both.
  EXPECT_TRUE(PumpUntil([&] {
    return LastFocusChange() == std::pair{NativeEventKind::Activated, first} && !Of(NativeEventKind::MouseDown).empty();
  })) << "the activating click still counts";
}

TEST_F(SdlUnderWindowManager, NonActivatablePopupLeavesTheFocusWithItsOwner) {
  auto [form, popup] = ClickPopupOfActiveForm();
  EXPECT_EQ(probe.FocusWindow(), backend->NativeHandle(form));
  EXPECT_EQ(LastFocusChange().first, NativeEventKind::Quit) << "no focus change at all";
  ASSERT_FALSE(Of(NativeEventKind::MouseDown).empty());
  EXPECT_EQ(Of(NativeEventKind::MouseDown)[0].window, popup);
}

}  // namespace
}  // namespace corvana::testing
