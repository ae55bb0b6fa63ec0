/*
 * Tests a `ToolTip` attached to a tool window on a headless desktop whose clock is advanced by
 * hand, so every timer fires at an exact millisecond. The note shows after the pointer rests 500
 * ms on the tool or its child windows and hides after 5000 ms. It also hides on a press, a key,
 * leaving, or the tool being hidden or destroyed, and returns only after the pointer leaves and
 * comes back. Further tests check the note's frame and fill, its size from the text, its placement
 * inside the monitor work area through `ToolTip::Place`, and that it never takes focus.
 */
#include <corvana/platform/widgets/tooltip.h>

#include <gtest/gtest.h>

#include "headless_fixture.h"

using namespace corvana;
using namespace corvana::testing;

namespace {

// A headless desktop whose one display keeps its right and bottom edges for a panel.
class PanelDesktop : public HeadlessBackend {
 public:
  PanelDesktop() : HeadlessBackend(Rect{0, 0, 800, 600}) {}
  // Reports the current `work_area` each time it is asked, so a test can shrink `work_area` before
  // the pointer moves.
  std::vector<MonitorInfo> Monitors() override { return {MonitorInfo{Rect{0, 0, 800, 600}, work_area, true}}; }
  Rect work_area{0, 0, 800, 600};
};

// A form at (100, 100) holding a tool at (10, 10) (with a child part) and another control.
class ToolTipTest : public ::testing::Test {
 public:  // the table rows below act on the fixture
  // `app` is built from `Make()`, which sets `desktop` as a side effect.
  ToolTipTest() : app(Make()) {
    form = std::make_unique<Window>(
        app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(100, 100, 600, 400), .visible = true});
    tool = std::make_unique<Window>(app, WindowOptions{.parent = form.get(), .bounds = Rect::FromSize(10, 10, 100, 40)});
    part = std::make_unique<Window>(app, WindowOptions{.parent = tool.get(), .bounds = Rect::FromSize(60, 5, 30, 30)});
    other = std::make_unique<Window>(app, WindowOptions{.parent = form.get(), .bounds = Rect::FromSize(300, 10, 50, 50)});
    // Lets the new windows settle before the tooltip is attached to `tool`.
    app.DoEvents();
    tip = std::make_unique<ToolTip>(*tool, "abc");
  }
  std::unique_ptr<Backend> Make() {
    auto backend = std::make_unique<PanelDesktop>();
    desktop = backend.get();
    return backend;
  }
  // The default client point (5, 5) is screen (115, 115): the form at 100, plus the tool at 10,
  // plus 5.
  void RestOnTool(Point client = Point{5, 5}) { desktop->MouseMove(*tool, client); }

  // `desktop` must be declared before `app`. Members initialise in declaration order, so if
  // `desktop` came after `app`, its `nullptr` initialiser would run after `Make()` and erase the
  // pointer.
  PanelDesktop* desktop = nullptr;
  Application app;
  std::unique_ptr<Window> form, tool, part, other;
  std::unique_ptr<ToolTip> tip;
};

TEST_F(ToolTipTest, ShowsAfterThePointerRestsHalfASecondAndHidesAfterFiveSeconds) {
  RestOnTool();
  // At 499 ms of rest the note is still hidden; the 500th millisecond shows it. It then lasts
  // until 5000 ms more have passed.
  app.AdvanceClock(499);
  EXPECT_FALSE(tip->IsShown());
  EXPECT_FALSE(tip->GetWindow().Visible());
  app.AdvanceClock(1);
  ASSERT_TRUE(tip->IsShown());
  EXPECT_TRUE(tip->GetWindow().Visible());
  app.AdvanceClock(4999);
  EXPECT_TRUE(tip->IsShown());
  app.AdvanceClock(1);
  EXPECT_FALSE(tip->IsShown());
  EXPECT_FALSE(tip->GetWindow().Visible());
  // Resting on the tool again does not bring it back until the pointer leaves and returns.
  RestOnTool(Point{6, 6});
  app.AdvanceClock(1000);
  EXPECT_FALSE(tip->IsShown());
  // Moving onto another control counts as leaving the tool, which re-arms the note.
  desktop->MouseMove(*other, Point{1, 1});
  RestOnTool();
  app.AdvanceClock(500);
  EXPECT_TRUE(tip->IsShown());
}

// After 400 ms of rest, moving onto `part` restarts the wait. At 800 ms in total, only 400 ms have
// passed since the move, so the note shows at 500 ms after the move.
TEST_F(ToolTipTest, MovingWithinTheToolStartsTheRestAgainAndChildPartsCountAsTheTool) {
  RestOnTool();
  app.AdvanceClock(400);
  desktop->MouseMove(*part, Point{2, 2});
  app.AdvanceClock(400);
  EXPECT_FALSE(tip->IsShown());
  app.AdvanceClock(100);
  EXPECT_TRUE(tip->IsShown());
}

TEST_F(ToolTipTest, PressKeyAndLeavingHideTheNote) {
  struct Row {
    const char* what;
    std::function<void(ToolTipTest&)> act;
  };
  // Before each row, the loop sends the pointer away, releases both buttons and the key, shows the
  // tool and shows the note again, so no row depends on an earlier one.
  for (const Row& row : {
           Row{"left press", [](ToolTipTest& t) { t.desktop->MouseDown(); }},
           Row{"right press", [](ToolTipTest& t) { t.desktop->MouseDown(MouseButton::Right); }},
           Row{"key", [](ToolTipTest& t) { t.desktop->KeyDown('A'); }},
           Row{"move to another control", [](ToolTipTest& t) { t.desktop->MouseMove(*t.other, Point{1, 1}); }},
           // No window is there, so no message arrives: the leave poll notices.
           Row{"move off every window", [](ToolTipTest& t) {
                 t.desktop->MouseMove(Point{5, 5});
                 // With no window under the pointer, only the clock-driven leave poll can notice
                 // the leave, so time must pass.
                 t.app.AdvanceClock(100);
               }},
           Row{"tool hidden", [](ToolTipTest& t) {
                 t.tool->Hide();
                 // Hiding the tool is also noticed only after clock time passes.
                 t.app.AdvanceClock(100);
               }},
       }) {
    SCOPED_TRACE(row.what);
    desktop->MouseMove(*other, Point{1, 1});
    desktop->MouseUp();
    desktop->MouseUp(MouseButton::Right);
    desktop->KeyUp('A');
    tool->Show();
    RestOnTool();
    app.AdvanceClock(500);
    ASSERT_TRUE(tip->IsShown());
    row.act(*this);
    EXPECT_FALSE(tip->IsShown());
    EXPECT_FALSE(tip->GetWindow().Visible());
  }
}

// A press 300 ms into the wait cancels the note. The pointer has not left, so even 1000 ms later
// nothing shows.
TEST_F(ToolTipTest, APressWhileWaitingCancelsTheNote) {
  RestOnTool();
  app.AdvanceClock(300);
  desktop->MouseDown();
  desktop->MouseUp();
  app.AdvanceClock(1000);
  EXPECT_FALSE(tip->IsShown());
}

TEST_F(ToolTipTest, PaintsThePaleYellowNoteWithABlackFrameBelowThePointer) {
  RestOnTool(Point{5, 5});  // screen (115, 115)
  app.AdvanceClock(500);
  const Window& note = tip->GetWindow();
  const int line = BlockTextRenderer::Default()->LineHeight();
  // For "abc", the width is 3 characters × 7 + 6 = 27 and the height is one line + 4. The note's
  // top-left corner is at the pointer's x, 115, and `kCursorHeight` below its y.
  EXPECT_EQ(note.Bounds(), Rect::FromSize(115, 115 + ToolTip::kCursorHeight, 3 * 7 + 6, line + 4));
  const PixelBuffer& store = note.BackingStore();
  const int w = store.width, h = store.height;
  // The four corners and the middle of the top edge must all be the black frame.
  for (Point p : {Point{0, 0}, Point{w - 1, 0}, Point{0, h - 1}, Point{w - 1, h - 1}, Point{w / 2, 0}})
    EXPECT_EQ(store.At(p.x, p.y), 0xFF000000u) << p.x << "," << p.y;
  // Just inside the frame, at both the top-left and bottom-right, is the pale yellow fill.
  EXPECT_EQ(store.At(1, 1), 0xFFFFFFE1u);
  EXPECT_EQ(store.At(w - 2, h - 2), 0xFFFFFFE1u);
  // The first character's block: one pixel in from its cell, from the ink top to the baseline.
  EXPECT_EQ(store.At(ToolTip::kTextLeft + 1, ToolTip::kTextTop + 5), 0xFF000000u);
}

TEST_F(ToolTipTest, TextChangedWhileShownResizesAndRepaintsInPlace) {
  RestOnTool();
  app.AdvanceClock(500);
  const Rect before = tip->GetWindow().Bounds();
  tip->Text("abcdef\nxy");
  app.DoEvents();
  const int line = BlockTextRenderer::Default()->LineHeight();
  // The widest line, "abcdef", gives 6 × 7 + 6 = 48, and two lines give 2 × line + 4. The top-left
  // corner stays where the note was.
  EXPECT_EQ(tip->GetWindow().Bounds(), Rect::FromSize(before.left, before.top, 6 * 7 + 6, 2 * line + 4));
  const PixelBuffer& store = tip->GetWindow().BackingStore();
  EXPECT_EQ(store.width, 6 * 7 + 6);
  EXPECT_EQ(store.At(store.width - 1, store.height - 1), 0xFF000000u);
  EXPECT_EQ(store.At(ToolTip::kTextLeft + 1, ToolTip::kTextTop + line + 5), 0xFF000000u);  // second line
  // Setting empty text while the note is shown hides it at once.
  tip->Text("");
  EXPECT_FALSE(tip->IsShown());
}

TEST_F(ToolTipTest, EmptyTextShowsNothing) {
  tip->Text("");
  RestOnTool();
  app.AdvanceClock(1000);
  EXPECT_FALSE(tip->GetWindow().Visible());
}

TEST_F(ToolTipTest, StaysInsideTheWorkAreaOfTheDisplayUnderThePointer) {
  // With the pointer at screen (140, 135) in a 150 × 140 work area, the note cannot fit below the
  // pointer. Its bottom is moved up to the pointer's y, 135, and its right edge is clamped to 150.
  desktop->work_area = Rect{0, 0, 150, 140};  // the tool's bottom right corner is near its edge
  RestOnTool(Point{30, 25});                 // screen (140, 135)
  app.AdvanceClock(500);
  const Rect note = tip->GetWindow().Bounds();
  EXPECT_EQ(note.right, 150);
  EXPECT_EQ(note.bottom, 135);  // above the pointer, since below it would leave the work area
  EXPECT_TRUE(tip->IsShown());  // and not under the pointer, so the tool still has it
}

TEST(ToolTipPlacement, BelowThePointerAboveItAtTheBottomAndNeverOutsideTheWorkArea) {
  struct Row {
    Point cursor;
    Rect expected;
  };
  // `Rect{…}` is left, top, right, bottom. In every row here the note sits 20 below the pointer
  // when it fits.
  const Rect work{100, 50, 500, 400};
  for (const Row& row : {
           // (200, 370): placed below, the note would end at 410, past the bottom at 400, so its
           // bottom is set to 370. (480, 100): its right edge would be at 540, so it is shifted to
           // 500 − 60 = 440. (20, 10): it is clamped to the work area's top-left, (100, 50).
           Row{{200, 100}, Rect::FromSize(200, 120, 60, 20)},
           Row{{200, 370}, Rect::FromSize(200, 350, 60, 20)},  // above
           Row{{480, 100}, Rect::FromSize(440, 120, 60, 20)},  // shifted left
           Row{{20, 10}, Rect::FromSize(100, 50, 60, 20)},     // pointer outside: to the corner
       }) {
    EXPECT_EQ(ToolTip::Place(row.cursor, 60, 20, work), row.expected);
  }
  // Wider than the work area: the left edge stays visible.
  EXPECT_EQ(ToolTip::Place({200, 100}, 600, 20, work).left, 100);
}

TEST_F(ToolTipTest, NeverTakesTheFocus) {
  other->SetFocus();
  // The native focus is recorded first, so the check can show that showing the note leaves it
  // unchanged.
  const NativeWindowId focused = desktop->FocusedNative();
  RestOnTool();
  app.AdvanceClock(500);
  ASSERT_TRUE(tip->IsShown());
  EXPECT_EQ(app.FocusedWindow(), other.get());
  EXPECT_EQ(app.ActiveWindow(), form.get());
  EXPECT_EQ(desktop->FocusedNative(), focused);
  EXPECT_TRUE(tip->GetWindow().Topmost());
}

TEST_F(ToolTipTest, ADestroyedToolEndsTheNote) {
  RestOnTool();
  app.AdvanceClock(500);
  ASSERT_TRUE(tip->IsShown());
  // The child `part` is reset before its parent `tool`. One clock tick later, the note is hidden
  // and `Tool()` reports nullptr.
  part.reset();
  tool.reset();
  app.AdvanceClock(100);
  EXPECT_FALSE(tip->IsShown());
  EXPECT_EQ(tip->Tool(), nullptr);
}

}  // namespace
