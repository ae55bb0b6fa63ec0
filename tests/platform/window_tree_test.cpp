/*
 * Exercises the headless window tree: which window a screen point hits given z-order, clipping to
 * the parent and window regions, coordinate conversion through ancestors, and how mouse input is
 * routed with capture, disabled windows and the wheel. It also covers destroying parents and
 * children, the MOVE, SIZE and PAINT sequence on geometry changes, the native record that mirrors
 * each top-level window, owned popups, and a desktop that fails to create windows. WindowTreeTest
 * builds the one fixed tree drawn in the comment above it, and At() turns a point in the form's
 * client area into the name of the window hit there, or "none".
 */
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include <corvana/platform/error.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// form (300 x 200 at screen 100,100)
//   A  (10,10 100x100)
//     C (80,20 50x30): reaches past A's right edge, so its right part is clipped away
//   B  (100,50 80x80) above A, shaped without its top-left 20 x 20 square
class WindowTreeTest : public HeadlessTest {
 protected:
  // B, created after A, lies above it. B's region is its 80 x 80 rectangle less the 20 x 20 square
  // at its own origin, which covers form points 100..120 by 50..70.
  WindowTreeTest() {
    form = MakeForm();
    a = MakeChild(*form, Rect::FromSize(10, 10, 100, 100));
    c = MakeChild(*a, Rect::FromSize(80, 20, 50, 30));
    b = MakeChild(*form, Rect::FromSize(100, 50, 80, 80));
    Region shape(Rect{0, 0, 80, 80});
    shape.Subtract(Rect{0, 0, 20, 20});
    b->WindowRegion(shape);
    names = {{form.get(), "form"}, {a.get(), "A"}, {b.get(), "B"}, {c.get(), "C"}};
  }
  // Converts through the form's screen position so each row can be written in form client
  // coordinates; a null hit maps to "none".
  std::string At(Point form_point) {
    Window* hit = app.WindowFromPoint(form->ClientToScreen(form_point));
    return hit ? names[hit] : "none";
  }

  std::unique_ptr<Window> form, a, b, c;
  std::map<Window*, std::string> names;
};

struct HitRow {
  Point form_point;
  const char* expected;
};

}  // namespace

// Traced for 115,35: C spans form x 90..140 but A ends at x 110, and B starts at y 50, so only the
// form is left. At 105,55 the point falls in B's removed corner, so the hit passes through B to C.
// At 300,10 the form is 300 wide, so x 300 is already outside it.
TEST_F(WindowTreeTest, HitTestFollowsZOrderClippingAndRegions) {
  const HitRow rows[] = {
      {{5, 5}, "form"},      // no child there
      {{20, 20}, "A"},
      {{95, 35}, "C"},       // C inside A
      {{115, 35}, "form"},   // C's part beyond A's edge is clipped away
      {{105, 55}, "C"},      // B's cut-away corner shows C beneath
      {{105, 75}, "B"},      // B above A
      {{150, 100}, "B"},
      {{250, 150}, "form"},
      {{300, 10}, "none"},   // right of the form
  };
  for (const HitRow& row : rows) EXPECT_EQ(At(row.form_point), row.expected) << row.form_point.x << "," << row.form_point.y;
}

// After SendToBack, A covers B at 105,75, but B still answers at 150,100 where A does not reach.
// BringToTop makes B the last of Children(), so children are listed bottom to top. Hiding the form
// hides every descendant from hit testing.
TEST_F(WindowTreeTest, ZOrderAndVisibilityChangeWhatIsHit) {
  b->SendToBack();
  EXPECT_EQ(At({105, 75}), "A");
  EXPECT_EQ(At({150, 100}), "B");
  b->BringToTop();
  EXPECT_EQ(At({105, 75}), "B");
  EXPECT_EQ(form->Children().back(), b.get());
  b->Hide();
  EXPECT_EQ(At({150, 100}), "form");
  EXPECT_EQ(At({105, 75}), "A");
  form->Hide();
  EXPECT_EQ(At({20, 20}), "none");
}

// C's client origin is the sum of the offsets 100,100 for the form, 10,10 for A and 80,20 for C,
// giving 190,130; screen 200,140 is therefore 10,10 inside C.
TEST_F(WindowTreeTest, CoordinatesConvertThroughEveryAncestor) {
  EXPECT_EQ(c->ClientToScreen({0, 0}), (Point{100 + 10 + 80, 100 + 10 + 20}));
  EXPECT_EQ(c->ScreenToClient({200, 140}), (Point{10, 10}));
  EXPECT_EQ(b->ScreenBounds(), Rect::FromSize(200, 150, 80, 80));
  EXPECT_EQ(&c->Root(), form.get());
  EXPECT_TRUE(form->IsAncestorOf(*c));
  EXPECT_FALSE(b->IsAncestorOf(*c));
}

// Run moves the real pointer to a form point and asks one window whether the cursor is over it, so
// each row follows the hit rules above: the window or one of its descendants must be the one hit
// there.
class CursorOverTest : public WindowTreeTest {
 public:
  void Run(Point form_point, Window& window, bool expected, const char* name) {
    desktop->MouseMove(form->ClientToScreen(form_point));
    EXPECT_EQ(window.IsCursorOver(), expected) << name;
  }
};

TEST_F(CursorOverTest, AnswersForTheVisiblePartOnly) {
  Run({150, 100}, *b, true, "over the window itself");
  Run({300, 300}, *b, false, "outside every window");
  Run({105, 55}, *b, false, "inside the rectangle but outside the region");
  Run({105, 75}, *a, false, "under the window but covered by a sibling");
  Run({95, 35}, *a, true, "over a descendant");
  Run({95, 35}, *c, true, "over the descendant itself");
  Run({115, 35}, *c, false, "over the part clipped away by the parent");
  a->Hide();
  Run({20, 20}, *a, false, "window hidden");
  a->Show();
  b->Hide();
  // D is created while B is hidden; it spans form 130..150 by 80..100, so 135,85 is over it once B
  // is shown again.
  auto d = MakeChild(*b, Rect::FromSize(30, 30, 20, 20));
  Run({135, 85}, *d, false, "ancestor hidden");
  b->Show();
  Run({135, 85}, *d, true, "ancestor shown again");
}

// The click at form 150,100 lands on B, whose client origin is form 100,50, giving 50,50. The
// button-down carries MK_LBUTTON, and the button-up carries 0, the state once the button is
// released.
TEST_F(WindowTreeTest, MouseGoesToTheTopmostEnabledWindowInClientCoordinates) {
  log.Attach(*form, "form");
  log.Attach(*a, "A");
  log.Attach(*b, "B");
  log.Attach(*c, "C");
  desktop->Click(*form, {150, 100});
  auto downs = log.Of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].window, "B");
  EXPECT_EQ(PointFromLParam(downs[0].lParam), (Point{50, 50}));
  EXPECT_EQ(downs[0].wParam, intptr_t(MK_LBUTTON));
  auto ups = log.Of(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].wParam, 0);

  log.Clear();
  // With Shift held, the right press over C must report both MK_RBUTTON and MK_SHIFT, and
  // app.MouseKeyState() must agree.
  desktop->KeyDown(VK_SHIFT);
  desktop->MouseMove(form->ClientToScreen({95, 35}));
  desktop->MouseDown(MouseButton::Right);
  auto rdown = log.Of(WM_RBUTTONDOWN);
  ASSERT_EQ(rdown.size(), 1u);
  EXPECT_EQ(rdown[0].window, "C");
  EXPECT_EQ(rdown[0].wParam, intptr_t(MK_RBUTTON | MK_SHIFT));
  EXPECT_EQ(app.MouseKeyState(), MK_RBUTTON | MK_SHIFT);
  desktop->MouseUp(MouseButton::Right);
  desktop->KeyUp(VK_SHIFT);
}

// Input over a disabled window, or over a child of a disabled parent, is dropped rather than
// handed to the window beneath; only the third click, over the form itself, produces messages. C's
// own flag stays set while IsEnabledForInput() reflects its disabled parent.
TEST_F(WindowTreeTest, InputOverADisabledWindowGoesNowhere) {
  log.Attach(*form, "form");
  log.Attach(*a, "A");
  log.Attach(*b, "B");
  log.Attach(*c, "C");
  b->Enabled(false);
  a->Enabled(false);
  log.Clear();
  desktop->Click(*form, {150, 100});  // on disabled B
  desktop->Click(*form, {95, 35});    // on C, whose parent is disabled
  desktop->Click(*form, {5, 5});      // on the form: delivered
  EXPECT_EQ(log.Names({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE}),
            (std::vector<std::string>{"form:MOUSEMOVE", "form:LBUTTONDOWN", "form:LBUTTONUP"}));
  EXPECT_FALSE(c->IsEnabledForInput());
  EXPECT_TRUE(c->Enabled());
}

// While A holds capture every move goes to A in A's client coordinates, even over B or over no
// window: A's client origin is screen 110,110, so form 150,100 (screen 250,200) becomes 140,90 and
// screen 5,5 becomes -105,-105.
TEST_F(WindowTreeTest, CaptureTakesAllMouseInputEvenOutsideTheWindow) {
  log.Attach(*a, "A");
  log.Attach(*b, "B");
  a->SetCapture();
  EXPECT_TRUE(desktop->MouseCaptured());
  desktop->MouseMove(form->ClientToScreen({150, 100}));  // over B
  desktop->MouseMove({5, 5});                            // over no window at all
  auto moves = log.Of(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].window, "A");
  EXPECT_EQ(PointFromLParam(moves[0].lParam), (Point{140, 90}));
  EXPECT_EQ(PointFromLParam(moves[1].lParam), (Point{-105, -105}));
}

// Only A is logged; C, under the pointer, has no logging handler, and the wheel message must reach
// A. Unlike the button messages, its lParam holds screen coordinates.
TEST_F(WindowTreeTest, WheelGoesUnderTheCursorAndBubblesToTheParent) {
  log.Attach(*a, "A");
  desktop->MouseMove(form->ClientToScreen({95, 35}));  // over C, which has no handler
  desktop->MouseWheel(-120);
  auto wheels = log.Of(WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 1u);
  Message m{WM_MOUSEWHEEL, wheels[0].wParam, wheels[0].lParam};
  EXPECT_EQ(m.WheelDelta(), -120);
  EXPECT_EQ(m.MousePosition(), form->ClientToScreen({95, 35}));  // screen coordinates
}

// Destruction runs parent first, then down through the children. C's object then still exists but
// is inert: references to it read false, its timer is gone, Send returns 0, Post fails, Move and
// Show must return without throwing, and its handle no longer resolves. The destroyed form is no
// longer listed as a top-level window.
TEST_F(WindowTreeTest, DestroyingAParentDestroysChildrenWhoseObjectsStayHarmless) {
  log.Attach(*form, "form");
  log.Attach(*a, "A");
  log.Attach(*c, "C");
  WindowRef ref_c(c.get());
  c->SetTimer(1, 10);
  form->Destroy();
  EXPECT_EQ(log.Names({WM_DESTROY}), (std::vector<std::string>{"form:DESTROY", "A:DESTROY", "C:DESTROY"}));
  EXPECT_FALSE(c->IsAlive());
  EXPECT_FALSE(ref_c);
  EXPECT_EQ(c->Parent(), nullptr);
  EXPECT_EQ(app.TimerCount(), 0u);
  EXPECT_EQ(c->Send(WM_USER), 0);
  EXPECT_FALSE(c->Post(WM_USER));
  c->Move(1, 2, 3, 4);
  c->Show();
  EXPECT_EQ(app.FromHandle(c->Handle()), nullptr);
  c.reset();
  a.reset();
  EXPECT_TRUE(app.TopLevelWindows().empty());
}

// Deleting a live child's object detaches it from A, so the point that hit C now hits A.
TEST_F(WindowTreeTest, DeletingAChildObjectUnlinksItFromItsParent) {
  c.reset();
  EXPECT_TRUE(a->Children().empty());
  EXPECT_EQ(At({95, 35}), "A");
}

// A child needs a parent, a top-level window must not be given one, and a destroyed form is
// refused as a parent; each refusal is thrown as Error.
TEST_F(HeadlessTest, ChildWindowsNeedALiveParentOfTheSameApplication) {
  EXPECT_THROW(Window(app, WindowOptions{.kind = WindowKind::Child}), Error);
  auto form = MakeForm();
  EXPECT_THROW(Window(app, WindowOptions{.kind = WindowKind::TopLevel, .parent = form.get()}), Error);
  form->Destroy();
  EXPECT_THROW(Window(app, WindowOptions{.parent = form.get()}), Error);
}

// The DoEvents and Clear drop the messages from creation. A move that also resizes sends WM_MOVE
// then WM_SIZE at once, resizes the backing store keeping old pixels and filling the new area with
// the background, and leaves the repaint to the next DoEvents. Changing only the position sends
// WM_MOVE alone.
TEST_F(HeadlessTest, MovingAndResizingSendMoveThenSizeAndRepaint) {
  auto form = MakeForm();
  auto child = MakeChild(*form, Rect::FromSize(0, 0, 10, 10));
  log.Attach(*child, "child");
  app.DoEvents();
  log.Clear();
  child->BackingStore().At(1, 1) = 0xFF123456u;
  child->Move(5, 6, 20, 30);
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"child:MOVE", "child:SIZE"}));
  EXPECT_EQ(PointFromLParam(log.Entries()[0].lParam), (Point{5, 6}));
  Message size{WM_SIZE, log.Entries()[1].wParam, log.Entries()[1].lParam};
  EXPECT_EQ(size.Width(), 20);
  EXPECT_EQ(size.Height(), 30);
  EXPECT_EQ(child->BackingStore().width, 20);
  EXPECT_EQ(child->BackingStore().At(1, 1), 0xFF123456u);  // the old image is kept
  EXPECT_EQ(child->BackingStore().At(15, 25), child->Background());
  app.DoEvents();
  EXPECT_EQ(log.Names({WM_PAINT}), (std::vector<std::string>{"child:PAINT"}));
  log.Clear();
  child->Move(6, 6, 20, 30);
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"child:MOVE"}));
}

// The form is created without .visible, so it stays hidden and nothing is painted. Once shown,
// parent paints before child. A child invalidating itself inside its own paint is painted once per
// round and stays invalid for the next.
TEST_F(HeadlessTest, OnlyShownWindowsArePaintedAndEachOncePerRound) {
  auto form = std::make_unique<Window>(app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = {0, 0, 50, 50}});
  auto child = MakeChild(*form, Rect::FromSize(0, 0, 10, 10));
  log.Attach(*form, "form");
  log.Attach(*child, "child");
  int again = 0;
  app.DoEvents();
  EXPECT_TRUE(log.Of(WM_PAINT).empty());  // the form is still hidden
  form->Show();
  app.DoEvents();
  EXPECT_EQ(log.Names({WM_PAINT}), (std::vector<std::string>{"form:PAINT", "child:PAINT"}));
  child->SetHandler([&](Message& m) {
    if (m.number == WM_PAINT && again++ < 5) child->Invalidate();
    return intptr_t(0);
  });
  child->Invalidate();
  app.DoEvents();
  EXPECT_EQ(again, 1);  // invalidated during its own paint: painted again next time, not in a spin
  EXPECT_TRUE(child->IsInvalid());
  app.DoEvents();
  EXPECT_EQ(again, 2);
}

// One pointer to the native record is read after several changes, each of which must already show
// in it. Children get no native window (id 0), and releasing the form removes its record.
TEST_F(HeadlessTest, NativeWindowMirrorsTopLevelState) {
  auto form = MakeForm();
  const HeadlessBackend::NativeRecord* native = desktop->Native(form->NativeId());
  ASSERT_NE(native, nullptr);
  EXPECT_TRUE(native->desc.visible);
  form->Title("Orders");
  form->Opacity(200);
  form->Move(10, 20, 30, 40);
  form->Hide();
  EXPECT_EQ(native->desc.title, "Orders");
  EXPECT_EQ(native->desc.opacity, 200);
  EXPECT_EQ(native->desc.bounds, Rect::FromSize(10, 20, 30, 40));
  EXPECT_FALSE(native->desc.visible);
  auto child = MakeChild(*form, Rect{0, 0, 5, 5});
  EXPECT_EQ(child->NativeId(), 0u);
  NativeWindowId id = form->NativeId();
  form.reset();
  EXPECT_EQ(desktop->Native(id), nullptr);
}

// A Moved event takes only the position from its bounds, ignoring the 1 x 1 size, and a Resized
// event only the size, keeping 40,50. A Close event goes through the default handling of WM_CLOSE,
// which destroys the form.
TEST_F(HeadlessTest, DesktopMovesResizesAndClosesTheForm) {
  auto form = MakeForm();
  log.Attach(*form, "form");
  NativeEvent moved{.kind = NativeEventKind::Moved, .window = form->NativeId(), .bounds = Rect::FromSize(40, 50, 1, 1)};
  desktop->SendNativeEvent(moved);
  EXPECT_EQ(form->Bounds(), Rect::FromSize(40, 50, 300, 200));
  NativeEvent resized{.kind = NativeEventKind::Resized, .window = form->NativeId(), .bounds = Rect{0, 0, 320, 240}};
  desktop->SendNativeEvent(resized);
  EXPECT_EQ(form->Bounds(), Rect::FromSize(40, 50, 320, 240));
  EXPECT_EQ(log.Names({WM_MOVE, WM_SIZE}), (std::vector<std::string>{"form:MOVE", "form:SIZE"}));
  desktop->SendNativeEvent(NativeEvent{.kind = NativeEventKind::Close, .window = form->NativeId()});
  EXPECT_EQ(log.Names({WM_CLOSE, WM_DESTROY}), (std::vector<std::string>{"form:CLOSE", "form:DESTROY"}));
  EXPECT_FALSE(form->IsAlive());  // the default processing of WM_CLOSE
}

// The popup stays directly above its owner both in TopLevelWindows(), listed bottom to top, and in
// the native stacking, even after form is brought to the top; destroying the owner destroys the
// popup and activation moves to the remaining form.
TEST_F(HeadlessTest, OwnedPopupsStayAboveAndDieWithTheirOwner) {
  auto form = MakeForm();
  auto other = MakeForm(Rect::FromSize(0, 0, 50, 50));
  auto popup = std::make_unique<Window>(app, WindowOptions{.kind = WindowKind::Popup, .owner = form.get(),
                                                           .bounds = Rect::FromSize(120, 120, 40, 40), .visible = true});
  other->BringToTop();
  form->BringToTop();
  const auto& order = app.TopLevelWindows();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], other.get());
  EXPECT_EQ(order[1], form.get());
  EXPECT_EQ(order[2], popup.get());
  EXPECT_EQ(desktop->Stacking(), (std::vector<NativeWindowId>{other->NativeId(), form->NativeId(), popup->NativeId()}));
  form->Destroy();
  EXPECT_FALSE(popup->IsAlive());
  EXPECT_EQ(app.ActiveWindow(), other.get());
}

namespace {
// A desktop that cannot open windows.
class FailingBackend : public HeadlessBackend {
 public:
  // Every attempt to open a native window throws, so window creation on this backend fails.
  NativeWindowId CreateNativeWindow(const NativeWindowSpec&) override {
    throw Error(kErrInvalidArgument, "no display", "FailingBackend");
  }
};
}  // namespace

// The failed construction must pass the Error on and leave no registered top-level window or
// handle; DoEvents afterwards must still run without failing.
TEST(WindowCreation, AFailedNativeWindowLeavesNoTrace) {
  Application app(std::make_unique<FailingBackend>());
  EXPECT_THROW(Window(app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = {0, 0, 10, 10}}), Error);
  EXPECT_TRUE(app.TopLevelWindows().empty());
  EXPECT_EQ(app.FromHandle(1), nullptr);
  app.DoEvents();
}
