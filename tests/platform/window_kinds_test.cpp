// A child window that becomes a top-level or pop-up window and comes back, and the kinds and
// bands of top-level windows.
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include <corvana/platform/error.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// The fixture builds a form holding `panel` at (10, 50), 120 × 90, which in turn holds `item`.
// `log` records `panel`'s messages under the name "panel".
class WindowKindTest : public HeadlessTest {
 protected:
  WindowKindTest() {
    form = MakeForm();
    panel = MakeChild(*form, Rect::FromSize(10, 50, 120, 90));
    item = MakeChild(*panel, Rect::FromSize(5, 5, 20, 20));
    log.Attach(*panel, "panel");
  }
  // These options describe a non-activatable pop-up at screen (110, 300). At 120 × 150 it is
  // taller than the panel's 120 × 90, so `Detach` grows the backing store.
  RootOptions DropDown() const {
    return RootOptions{.kind = WindowKind::Popup, .bounds = Rect::FromSize(110, 300, 120, 150), .activatable = false};
  }

  std::unique_ptr<Window> form, panel, item;
};

}  // namespace

TEST_F(WindowKindTest, AChildBecomesAPopupAndComesBackKeepingItsObjectAndState) {
  const intptr_t handle = panel->Handle();
  int hooked = 0;
  MessageHook hook = panel->AddHook({WM_USER}, [&](Message& m, HookNext& next) {
    ++hooked;
    return next(m);
  });
  // A hook, a timer and a marked pixel are set up before detaching, so the test can show they
  // survive both moves.
  panel->SetTimer(7, 50);
  panel->BackingStore().At(3, 3) = 0xFF123456u;

  panel->Detach(DropDown());
  EXPECT_EQ(panel->Kind(), WindowKind::Popup);
  EXPECT_EQ(panel->Parent(), nullptr);
  EXPECT_EQ(panel->Owner(), form.get()) << "owned by the form it came from";
  ASSERT_NE(panel->NativeId(), 0u);
  EXPECT_EQ(app.TopLevelWindows().back(), panel.get());
  const auto* native = desktop->Native(panel->NativeId());
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->desc.bounds, Rect::FromSize(110, 300, 120, 150));
  EXPECT_EQ(native->desc.owner, form->NativeId());
  EXPECT_TRUE(native->desc.skip_taskbar);
  EXPECT_TRUE(native->desc.visible);
  EXPECT_EQ(app.ActiveWindow(), form.get()) << "a non-activatable pop-up leaves the form active";
  // `item` still reaches the same handle as its root, so the detached panel keeps its identity.
  EXPECT_EQ(item->Root().Handle(), handle);
  EXPECT_EQ(panel->ScreenBounds(), Rect::FromSize(110, 300, 120, 150));
  EXPECT_EQ(panel->BackingStore().At(3, 3), 0xFF123456u) << "the image survives a resize that grows";

  const NativeWindowId popup_native = panel->NativeId();
  // Returning the panel must drop its native window and restore child state while keeping the same
  // handle, the `FromHandle` lookup, the timer and the hook.
  panel->SetParent(*form, Rect::FromSize(10, 50, 120, 90));
  EXPECT_EQ(panel->Kind(), WindowKind::Child);
  EXPECT_EQ(panel->Parent(), form.get());
  EXPECT_EQ(panel->NativeId(), 0u);
  EXPECT_EQ(desktop->Native(popup_native), nullptr) << "the native window is gone";
  EXPECT_EQ(app.TopLevelWindows().size(), 1u);
  EXPECT_EQ(panel->Handle(), handle);
  EXPECT_EQ(app.FromHandle(handle), panel.get());
  EXPECT_TRUE(app.HasTimer(*panel, 7));
  panel->Send(WM_USER);
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(form->WindowAt(Point{20, 60}), item.get());
}

// Focus belonged to `item` inside the panel. Detaching leaves no window focused, but `item` keeps
// the mouse capture.
TEST_F(WindowKindTest, LeavingTheFormTakesTheFocusAlongButNotTheCapture) {
  ASSERT_TRUE(item->SetFocus());
  item->SetCapture();
  panel->Detach(DropDown());
  EXPECT_EQ(app.FocusedWindow(), nullptr);
  EXPECT_EQ(app.CaptureWindow(), item.get());
  EXPECT_EQ(log.Names({WM_KILLFOCUS}).size(), 0u) << "the item, not the panel, had the focus";
}

TEST_F(WindowKindTest, AnActivatableToolWindowTakesTheActivationAndGivesItBackWhenReturned) {
  RootOptions tool = DropDown();
  tool.kind = WindowKind::TopLevel;
  tool.activatable = true;
  // An activatable top-level detach becomes a borderless tool window and takes the activation.
  // Returning it gives the activation back to the form.
  panel->Detach(tool);
  EXPECT_EQ(app.ActiveWindow(), panel.get());
  EXPECT_TRUE(desktop->Native(panel->NativeId())->desc.tool_window);
  EXPECT_EQ(desktop->Native(panel->NativeId())->desc.frame, FrameStyle::Borderless);
  panel->SetParent(*form, Rect::FromSize(10, 50, 120, 90));
  EXPECT_EQ(app.ActiveWindow(), form.get());
}

// Reparenting into a descendant or into itself throws. `Detach` also throws when the owner is
// inside the panel or when the kind is `Child`. After each refusal the panel keeps its parent.
TEST_F(WindowKindTest, ReparentingIntoItselfOrWithABadOwnerIsRefused) {
  EXPECT_THROW(panel->SetParent(*item, Rect{}), Error);
  EXPECT_THROW(panel->SetParent(*panel, Rect{}), Error);
  RootOptions bad = DropDown();
  bad.owner = item.get();
  EXPECT_THROW(panel->Detach(bad), Error);
  bad = DropDown();
  bad.kind = WindowKind::Child;
  EXPECT_THROW(panel->Detach(bad), Error);
  EXPECT_EQ(panel->Parent(), form.get()) << "nothing changed";
}

TEST_F(WindowKindTest, TopmostWindowsStayAboveTheOthersAndCanLeaveTheBand) {
  auto other = MakeForm(Rect::FromSize(400, 100, 100, 100));
  form->Topmost(true);
  EXPECT_TRUE(desktop->Native(form->NativeId())->desc.topmost);
  EXPECT_EQ(form->Bounds(), Rect::FromSize(100, 100, 300, 200)) << "neither moved nor sized";
  auto later = MakeForm(Rect::FromSize(450, 150, 100, 100));
  later->BringToTop();
  // The back of `TopLevelWindows()` is the top of the order. The topmost form stays there even
  // after `later` is brought to the top, until it leaves the band.
  EXPECT_EQ(app.TopLevelWindows().back(), form.get());
  form->Topmost(false);
  EXPECT_FALSE(desktop->Native(form->NativeId())->desc.topmost);
  later->BringToTop();
  EXPECT_EQ(app.TopLevelWindows().back(), later.get());
}

TEST_F(WindowKindTest, FrameTaskbarAndHitTesterReachTheNativeWindow) {
  Window borderless(app, WindowOptions{.kind = WindowKind::TopLevel,
                                       .bounds = Rect::FromSize(0, 0, 100, 100),
                                       .skip_taskbar = true,
                                       .frame = FrameStyle::Borderless});
  // `native` is read once, and later checks through the same pointer see the changes made by
  // `Frame` and `Resizable`.
  const auto* native = desktop->Native(borderless.NativeId());
  EXPECT_EQ(native->desc.frame, FrameStyle::Borderless);
  EXPECT_TRUE(native->desc.skip_taskbar);
  // Points inside the 24-pixel strip at the top hit `Caption`; points outside every listed region
  // hit `Client`.
  borderless.SetHitTester(HitTesterFromRegions({{Rect{0, 0, 100, 24}, HitArea::Caption}}));
  EXPECT_TRUE(native->has_hit_tester);
  EXPECT_EQ(borderless.GetHitTester()(Point{50, 10}), HitArea::Caption);
  EXPECT_EQ(borderless.GetHitTester()(Point{50, 50}), HitArea::Client);
  borderless.Frame(FrameStyle::Framed);
  EXPECT_EQ(native->desc.frame, FrameStyle::Framed);
  borderless.Resizable(false);
  EXPECT_FALSE(native->desc.resizable);
}
