// Native windows on a real X server: what reaches the screen, stacking, focus, and the window
// manager's requests.
#include "sdl/sdl_fixture.h"

namespace corvana::testing {
namespace {

// Bounds are client bounds: the capture of exactly that rectangle must equal the image, so any
// frame offset would fail the comparison.
TEST_F(SdlDesktop, PresentedImageAppearsExactlyOnTheClientArea) {
  Rect bounds = Rect::FromSize(100, 80, 160, 120);
  NativeWindowId form = MakeWindow(bounds);
  PixelBuffer image = QuadrantImage(160, 120, 0x204060);
  backend->Present(form, image);
  EXPECT_TRUE(PumpUntilOnScreen(bounds, image));
  EXPECT_EQ(backend->NativeBounds(form), bounds);
}

TEST_F(SdlDesktop, ImagePresentedWhileHiddenAppearsWhenShown) {
  // Created directly rather than through MakeWindow, and shown only after Present, so the image
  // must be kept until the window is mapped.
  NativeWindowSpec desc;
  desc.bounds = Rect::FromSize(300, 200, 64, 48);
  NativeWindowId form = backend->CreateNativeWindow(desc);
  PixelBuffer image = QuadrantImage(64, 48, 0x805030);
  backend->Present(form, image);
  backend->SetNativeVisible(form, true);
  EXPECT_TRUE(PumpUntilOnScreen(desc.bounds, image));
}

TEST_F(SdlDesktop, UncoveredPartIsRepaintedFromTheLastImageWithoutTheApplication) {
  Rect form_bounds = Rect::FromSize(100, 100, 200, 150);
  NativeWindowId form = MakeWindow(form_bounds);
  PixelBuffer form_image = QuadrantImage(200, 150, 0x102030);
  backend->Present(form, form_image);
  NativeWindowId popup = MakeWindow(Rect::FromSize(150, 130, 80, 60), WindowKind::Popup, false, form);
  backend->Present(popup, PixelBuffer(80, 60, 0xFFFF0000u));
  // (160, 140) lies inside the popup, which spans 150 to 230 by 130 to 190. Red there means the
  // popup is above the form.
  ASSERT_TRUE(PumpUntil([&] { return probe.Capture(Rect::FromSize(160, 140, 1, 1)).At(0, 0) == 0xFFFF0000u; }));

  backend->SetNativeVisible(popup, false);
  EXPECT_TRUE(PumpUntilOnScreen(form_bounds, form_image));
  // Hiding the popup uncovers part of the form. The backend must redraw that part from the form's
  // last image with no Exposed event reaching the application.
  EXPECT_TRUE(Of(NativeEventKind::Exposed).empty()) << "the backend repaints what it still has";
}

TEST_F(SdlDesktop, RestackingRaisesWindowsInTheGivenOrder) {
  NativeWindowId red = MakeWindow(Rect::FromSize(400, 300, 100, 100), WindowKind::Popup, false);
  NativeWindowId blue = MakeWindow(Rect::FromSize(450, 350, 100, 100), WindowKind::Popup, false);
  backend->Present(red, PixelBuffer(100, 100, 0xFFFF0000u));
  backend->Present(blue, PixelBuffer(100, 100, 0xFF0000FFu));
  // The two windows share 450 to 500 by 350 to 400, and (470, 370) lies in both.
  Rect overlap = Rect::FromSize(470, 370, 1, 1);
  auto overlap_is = [&](uint32_t pixel) { return PumpUntil([&] { return probe.Capture(overlap).At(0, 0) == pixel; }); };

  // The array runs bottom to top, so its last window ends up highest.
  NativeWindowId red_on_top[] = {blue, red};
  backend->RestackNativeWindows(red_on_top);
  EXPECT_TRUE(overlap_is(0xFFFF0000u));
  NativeWindowId blue_on_top[] = {red, blue};
  backend->RestackNativeWindows(blue_on_top);
  EXPECT_TRUE(overlap_is(0xFF0000FFu));
}

TEST_F(SdlDesktop, ActivationGivesTheWindowTheKeyboardFocus) {
  NativeWindowId first = MakeWindow(Rect::FromSize(50, 50, 100, 80));
  NativeWindowId second = MakeWindow(Rect::FromSize(300, 50, 100, 80));
  backend->ActivateNativeWindow(first);
  ASSERT_TRUE(PumpUntil([&] { return LastFocusChange() == std::pair{NativeEventKind::Activated, first}; }));
  // Events from the first activation are dropped so the counts below see only the switch to the
  // second window.
  events.clear();

  backend->ActivateNativeWindow(second);
  ASSERT_TRUE(PumpUntilEvent(NativeEventKind::Activated));
  EXPECT_EQ(probe.FocusWindow(), backend->NativeHandle(second));
  EXPECT_EQ(Of(NativeEventKind::Activated).back().window, second);
  ASSERT_EQ(Of(NativeEventKind::Deactivated).size(), 1u);
  EXPECT_EQ(Of(NativeEventKind::Deactivated)[0].window, first);
}

TEST_F(SdlDesktop, NonActivatablePopupLeavesTheFocusWithItsOwner) {
  auto [form, popup] = ClickPopupOfActiveForm();
  EXPECT_EQ(probe.FocusWindow(), backend->NativeHandle(form));
  EXPECT_EQ(LastFocusChange().first, NativeEventKind::Quit) << "no focus change at all";
  ASSERT_EQ(Of(NativeEventKind::MouseDown).size(), 1u);
  EXPECT_EQ(Of(NativeEventKind::MouseDown)[0].window, popup);
  // Press positions are in the popup's own client coordinates.
  EXPECT_EQ(Of(NativeEventKind::MouseDown)[0].position, (Point{20, 20}));
}

TEST_F(SdlDesktop, ProgrammaticBoundsAreNotEchoedBack) {
  NativeWindowId form = MakeWindow(Rect::FromSize(100, 100, 120, 90));
  Rect moved = Rect::FromSize(140, 130, 200, 100);
  backend->SetNativeBounds(form, moved);
  ASSERT_TRUE(PumpUntil([&] { return backend->NativeBounds(form) == moved; }));
  // Waiting 50 ms more lets any late report from the server arrive before checking that none
  // became Moved or Resized.
  backend->Wait({}, 50, events);
  EXPECT_TRUE(Of(NativeEventKind::Moved).empty());
  EXPECT_TRUE(Of(NativeEventKind::Resized).empty());
}

TEST_F(SdlDesktop, DesktopMoveIsReportedWithTheNewClientPosition) {
  NativeWindowId form = MakeWindow(Rect::FromSize(100, 100, 120, 90));
  // Drains the events from creation so the Moved checked below can only come from the probe's
  // move.
  backend->Wait({}, 0, events);
  probe.MoveWindow(backend->NativeHandle(form), Point{222, 111});
  ASSERT_TRUE(PumpUntilEvent(NativeEventKind::Moved));
  NativeEvent moved = Of(NativeEventKind::Moved).back();
  EXPECT_EQ(moved.window, form);
  // The reported position equals the one the probe asked for, with no frame offset added.
  EXPECT_EQ(moved.bounds.left, 222);
  EXPECT_EQ(moved.bounds.top, 111);
}

TEST_F(SdlDesktop, DesktopCloseRequestBecomesCloseForThatWindow) {
  NativeWindowId form = MakeWindow(Rect::FromSize(100, 100, 120, 90));
  probe.RequestClose(backend->NativeHandle(form));
  ASSERT_TRUE(PumpUntilEvent(NativeEventKind::Close));
  EXPECT_EQ(Of(NativeEventKind::Close)[0].window, form);
  EXPECT_TRUE(Of(NativeEventKind::Quit).empty()) << "closing the last window is the application's decision";
}

TEST_F(SdlDesktop, OpacityIsRememberedAndHandedToTheDesktop) {
  NativeWindowId form = MakeWindow(Rect::FromSize(100, 100, 120, 90));
  uint64_t handle = backend->NativeHandle(form);
  EXPECT_EQ(backend->NativeOpacity(form), 255);
  // While the window is fully opaque at 255, no opacity property is set.
  EXPECT_FALSE(probe.CardinalProperty(handle, "_NET_WM_WINDOW_OPACITY").has_value());

  backend->SetNativeOpacity(form, 128);
  backend->Wait({}, 0, events);  // the loop sends what is pending to the server
  EXPECT_EQ(backend->NativeOpacity(form), 128);
  std::optional<uint32_t> property = probe.CardinalProperty(handle, "_NET_WM_WINDOW_OPACITY");
  ASSERT_TRUE(property.has_value());
  // The property scales opacity to 0xFFFFFFFF, and 0xFFFFFFFF / 255 is exactly 16843009. So 128
  // maps to 0x80808080, and the tolerance only allows for rounding.
  EXPECT_NEAR(double(*property) / 0xFFFFFFFFu, 128.0 / 255.0, 0.001);
}

TEST_F(SdlDesktop, PopupsCarryNoDesktopFrameAndKeepTheirOwner) {
  NativeWindowId form = MakeWindow(Rect::FromSize(100, 100, 200, 150));
  Rect popup_bounds = Rect::FromSize(120, 260, 90, 40);
  NativeWindowId popup = MakeWindow(popup_bounds, WindowKind::Popup, true, form);
  PixelBuffer image = QuadrantImage(90, 40, 0x406080);
  backend->Present(popup, image);
  EXPECT_TRUE(PumpUntilOnScreen(popup_bounds, image));
  // Bounds equal to the requested ones show that no frame was added around the popup.
  EXPECT_EQ(backend->NativeBounds(popup), popup_bounds);
}

TEST_F(SdlDesktop, HitTesterCaptionAreaTakesThePressAwayFromTheApplication) {
  NativeWindowId form = MakeWindow(Rect::FromSize(200, 200, 200, 150));
  backend->SetNativeFrame(form, FrameStyle::Borderless);
  backend->SetNativeHitTester(form, HitTesterFromRegions({{Rect{0, 0, 200, 24}, HitArea::Caption},
                                                          {Rect{190, 140, 200, 150}, HitArea::BottomRight}}));
  backend->Present(form, PixelBuffer(200, 150, 0xFF808080u));
  ASSERT_TRUE(PumpUntil([&] { return probe.Capture(Rect::FromSize(250, 300, 1, 1)).At(0, 0) == 0xFF808080u; }));

  // Of the three clicks, only the third, at form-relative (60, 100), should reach the application.
  // The caption and corner presses are taken by the hit tester.
  probe.Click(Point{260, 210});  // caption
  probe.Click(Point{395, 345});  // sizing corner
  probe.Click(Point{260, 300});  // client area
  ASSERT_TRUE(PumpUntilEvent(NativeEventKind::MouseDown));
  backend->Wait({}, 50, events);
  std::vector<NativeEvent> downs = Of(NativeEventKind::MouseDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].position, (Point{60, 100}));

  // With the hit tester cleared, the caption point is plain client area and arrives at
  // form-relative (60, 10).
  backend->SetNativeHitTester(form, {});
  events.clear();
  probe.Click(Point{260, 210});
  ASSERT_TRUE(PumpUntilEvent(NativeEventKind::MouseDown));
  EXPECT_EQ(Of(NativeEventKind::MouseDown)[0].position, (Point{60, 10}));
}

TEST_F(SdlDesktop, HitTesterFromRegionsAnswersTheFirstRegionContainingThePoint) {
  HitTester tester = HitTesterFromRegions({{Rect{0, 0, 10, 10}, HitArea::TopLeft},
                                           {Rect{0, 0, 100, 20}, HitArea::Caption}});
  // Regions are tried in order, so the overlapping TopLeft wins at (5, 5). Bottom edges are
  // excluded, so y = 20 misses the caption and gives Client.
  EXPECT_EQ(tester(Point{5, 5}), HitArea::TopLeft);
  EXPECT_EQ(tester(Point{50, 5}), HitArea::Caption);
  EXPECT_EQ(tester(Point{50, 20}), HitArea::Client);  // bottom edge is outside
}

TEST_F(SdlDesktop, ChildWindowsHaveNoNativeWindow) {
  NativeWindowSpec desc;
  desc.kind = WindowKind::Child;
  // A Child spec is refused with Error instead of producing a native window.
  EXPECT_THROW(backend->CreateNativeWindow(desc), Error);
}

}  // namespace
}  // namespace corvana::testing
