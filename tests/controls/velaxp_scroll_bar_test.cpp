// The scroll bars on a headless form with the virtual clock: sizes, value assignments and their
// events, auto-repeat timing, page steps, drags, hover, right to left, persistence, and golden
// pictures.
//
// The goldens live in tests/golden/ (controls/golden_picture.h says how to rewrite them).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <corvana/controls/basic/velaxp_scroll_bar.h>
#include "controls/golden_picture.h"
#include <corvana/framework/control_registry.h>
#include "framework/error_number.h"
#include <corvana/framework/form.h>
#include <corvana/framework/form_file.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/render/skin.h>

using namespace corvana;
using corvana::testing_support::CompareWithGolden;
using corvana::testing_support::ErrorNumberOf;

namespace {

using Strings = std::vector<std::string>;

// Each test gets an 800x600 headless desktop on a virtual clock and a 400x300-pixel form, since
// form units are 15 per pixel. Two journals record what happens: `journal` holds control event
// names and `changes` holds property-changed notices.
class ScrollBarTest : public ::testing::Test {
 public:
  // The backend has to exist before the Application does, so it is built in the member
  // initializer. MakeBackend keeps a raw pointer in `desktop` while ownership moves into `app`.
  ScrollBarTest() : app(MakeBackend()) {
    form = std::make_unique<Form>(app, FormOptions{.Left = 1500, .Top = 1500, .Width = 6000, .Height = 4500});
    // Each notice is stored as "control key", for example "hsbValue Value", so tests can compare
    // whole sequences, including their order.
    form->on.PropertyChanged += [this](std::string& name, std::string& key) { changes.push_back(name + " " + key); };
  }

  std::unique_ptr<Backend> MakeBackend() {
    auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, ClockKind::Virtual);
    desktop = backend.get();
    return backend;
  }

  // Positions and sizes are given in pixels and scaled by 15 into form units. Every event gets a
  // handler that appends its name, so a test can assert the exact order of Change, Scroll, click,
  // double-click and hold events.
  template <class T>
  T& Add(const std::string& name, int x, int y, int w, int h) {
    T& bar = form->Add<T>(name, Placement{.Left = x * 15, .Top = y * 15, .Width = w * 15, .Height = h * 15});
    // The outer lambda binds the event name as a string literal, so each inner handler pushes a
    // different string into the same journal.
    auto record = [this](const char* event) { return [this, event] { journal.push_back(event); }; };
    bar.on.Change += record("Change");
    bar.on.Scroll += record("Scroll");
    bar.on.LeftArrowClick += record("LeftArrowClick");
    bar.on.RightArrowClick += record("RightArrowClick");
    bar.on.LeftArrowDblClick += record("LeftArrowDblClick");
    bar.on.RightArrowDblClick += record("RightArrowDblClick");
    bar.on.LeftArrowHold += record("LeftArrowHold");
    bar.on.RightArrowHold += record("RightArrowHold");
    return bar;
  }
  // A horizontal bar 134 pixels long with Max 100 and LargeChange 10: thumb 16, travel 84.
  VelaXPHScrollBar& AddStandard(const std::string& name = "hsbTest") {
    VelaXPHScrollBar& bar = Add<VelaXPHScrollBar>(name, 10, 10, 134, 17);
    bar.Max(100);
    return bar;
  }

  // Events pumped while the form first shows, together with any value, Min or Max set before Show,
  // are cleared from both journals, so tests see only what they do afterwards.
  void Show() {
    form->Show();
    app.DoEvents();
    journal.clear();
    changes.clear();
  }
  // Coordinates are client pixels of the bar. The default y of 8 is the middle row of a
  // 17-pixel-thick bar.
  void MoveTo(const Control& bar, int x, int y = 8) { desktop->MouseMove(bar.GetWindow()->ClientToScreen(Point{x, y})); }
  // Point 380,280 on the form's client area lies clear of every bar the tests place, so it counts
  // as leaving the bar.
  void MoveOff() { desktop->MouseMove(form->GetWindow().ClientToScreen(Point{380, 280})); }
  void PressAt(const Control& bar, int x, int y = 8) {
    MoveTo(bar, x, y);
    desktop->MouseDown();
  }
  // A click that is not taken for the second half of a double click.
  void ClickAt(const Control& bar, int x, int y = 8) {
    PressAt(bar, x, y);
    desktop->MouseUp();
    // Waiting one millisecond past the double-click time means the next press starts a fresh click
    // rather than a double click.
    app.AdvanceClock(app.DoubleClick().time_ms + 1);
  }
  int Count(const std::string& event) const { return static_cast<int>(std::count(journal.begin(), journal.end(), event)); }
  static OLE_COLOR Pixel(Control& c, int x, int y) { return c.hDC().GetPixel(x, y); }

  // `desktop` is declared before `app`, so its nullptr initializer runs first and MakeBackend,
  // called from app's initializer, then stores the real pointer; with the order reversed, the
  // initializer would overwrite the pointer after MakeBackend had set it.
  HeadlessBackend* desktop = nullptr;
  Application app;
  std::unique_ptr<Form> form;
  Strings journal;
  Strings changes;
};

// ---------------------------------------------------------------------------------------------
// Size

TEST_F(ScrollBarTest, BarsAreOneArrowThickAndTwoArrowsLong) {
  // Both bars ask for less length than two 17-pixel arrows and for the wrong thickness. The checks
  // show the length grows to 34 and the thickness is forced to 17 pixels, which is 255 form units.
  VelaXPHScrollBar& h = Add<VelaXPHScrollBar>("hsbSmall", 10, 10, 20, 40);
  VelaXPVScrollBar& v = Add<VelaXPVScrollBar>("vsbSmall", 100, 10, 40, 20);
  Show();
  EXPECT_EQ(h.ScaleWidth(), 34);
  EXPECT_EQ(h.ScaleHeight(), 17);
  EXPECT_EQ(form->ExtenderOf(h).Height(), 17 * 15);
  EXPECT_EQ(v.ScaleWidth(), 17);
  EXPECT_EQ(v.ScaleHeight(), 34);

  // A 5-pixel height request is still raised to 17, while a 300-pixel length is kept. The thumb
  // length is checked against ScrollThumbLength with the default LargeChange of 10 and Max of 255.
  form->ExtenderOf(h).Move(150, 150, 300 * 15, 5 * 15);
  EXPECT_EQ(h.ScaleWidth(), 300);
  EXPECT_EQ(h.ScaleHeight(), 17);
  EXPECT_EQ(h.Geometry().length, 300);
  EXPECT_EQ(h.Geometry().thumbLength, ScrollThumbLength(300, 10, 255));
}

// ---------------------------------------------------------------------------------------------
// value

TEST_F(ScrollBarTest, ValueIsLimitedAndChangeRaisedOncePerChange) {
  VelaXPHScrollBar& bar = Add<VelaXPHScrollBar>("hsbValue", 10, 10, 134, 17);
  Show();
  // The default Max is 255, so 300 is clamped to 255 and gives exactly one Change and one "Value"
  // notice.
  bar.value(300);
  EXPECT_EQ(bar.value(), 255);
  EXPECT_EQ(journal, (Strings{"Change"}));
  EXPECT_EQ(changes, (Strings{"hsbValue Value"}));
  // Setting the current value again, or a value that clamps to it, changes nothing, so no event is
  // raised. The later -4 clamps to 0, which is a real change.
  bar.value(255);
  bar.value(1000);
  EXPECT_EQ(journal.size(), 1u);
  bar.value(-4);
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(ScrollBarTest, MinAndMaxBringTheValueIntoRange) {
  VelaXPHScrollBar& bar = AddStandard();
  bar.value(80);
  Show();
  // Lowering Max to 50 clamps the value from 80. The notice order shows "Value" comes before "Max"
  // when a limit moves the value.
  bar.Max(50);
  EXPECT_EQ(bar.value(), 50);
  bar.Min(60);
  EXPECT_EQ(bar.value(), 50);  // Min above Max: the value goes to Max
  bar.Min(10);
  // Min 10 moves nothing. Max 40 clamps 50 down to 40, so only the two Max calls produce Change
  // events.
  bar.Max(40);
  EXPECT_EQ(bar.value(), 40);
  EXPECT_EQ(journal, (Strings{"Change", "Change"}));
  EXPECT_EQ(changes, (Strings{"hsbTest Value", "hsbTest Max", "hsbTest Min", "hsbTest Min", "hsbTest Value",
                              "hsbTest Max"}));
}

TEST_F(ScrollBarTest, ValueMovesAndRepaintsTheThumb) {
  VelaXPHScrollBar& bar = AddStandard();
  Show();
  // Row 0 of ThumbColours is the look checked when the thumb is not hot. Column 0 is its edge,
  // which starts at x = 17 just after the 17-pixel left arrow.
  const OLE_COLOR thumbEdge = bar.ThumbColours()[0][0];
  EXPECT_EQ(Pixel(bar, 17, 8), thumbEdge);
  bar.value(50);
  // Travel is 134 - 2*17 - 16 = 84 pixels, so value 50 of Max 100 puts the thumb at 17 + 84*50/100
  // = 59.
  EXPECT_EQ(bar.Geometry().thumbPos, 59);
  EXPECT_EQ(Pixel(bar, 59, 8), thumbEdge);
  EXPECT_NE(Pixel(bar, 17, 8), thumbEdge);
}

TEST_F(ScrollBarTest, ChangesBelowOneAreRefused) {
  VelaXPHScrollBar& bar = AddStandard();
  // Error 380 is raised for a step below 1, and the stored LargeChange and SmallChange keep their
  // earlier values.
  EXPECT_EQ(ErrorNumberOf([&] { bar.LargeChange(0); }), 380);
  EXPECT_EQ(ErrorNumberOf([&] { bar.SmallChange(-1); }), 380);
  EXPECT_EQ(bar.LargeChange(), 10);
  EXPECT_EQ(bar.SmallChange(), 1);
}

// ---------------------------------------------------------------------------------------------
// Arrows, track and auto-repeat

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsAfter100MsThenEvery40Ms) {
  VelaXPHScrollBar& bar = AddStandard();
  bar.value(10);
  Show();
  // x = 125 falls inside the right arrow, which covers pixels 117 to 133.
  PressAt(bar, 125);
  EXPECT_EQ(bar.value(), 11);  // the press itself steps
  EXPECT_EQ(journal, (Strings{"Change"}));
  EXPECT_EQ(bar.RepeatInterval(), 100);
  app.AdvanceClock(99);
  EXPECT_EQ(bar.value(), 11);
  app.AdvanceClock(1);
  EXPECT_EQ(bar.value(), 12);
  // The first repeat at 100 ms raises Change and then RightArrowHold. Further repeats at 140, 180
  // and 220 ms give four holds, and the value goes 11, 12, 13, 14, 15.
  EXPECT_EQ(journal, (Strings{"Change", "Change", "RightArrowHold"}));
  EXPECT_EQ(bar.RepeatInterval(), 40);
  app.AdvanceClock(39);
  EXPECT_EQ(bar.value(), 12);
  app.AdvanceClock(1);
  EXPECT_EQ(bar.value(), 13);
  app.AdvanceClock(80);
  EXPECT_EQ(bar.value(), 15);
  EXPECT_EQ(Count("RightArrowHold"), 4);
  // Releasing the button stops the timer. RightArrowClick is raised only on this release, once for
  // the whole hold.
  desktop->MouseUp();
  EXPECT_FALSE(bar.RepeatRunning());
  app.AdvanceClock(500);
  EXPECT_EQ(bar.value(), 15);
  EXPECT_EQ(Count("RightArrowClick"), 1);
}

TEST_F(ScrollBarTest, HoldAtTheEndRaisesHoldButNoChange) {
  VelaXPHScrollBar& bar = AddStandard();
  Show();
  // With the value already 0, each repeat at 100, 140 and 180 ms raises a hold but no Change. The
  // click follows on release.
  PressAt(bar, 5);  // already at Min
  app.AdvanceClock(180);
  desktop->MouseUp();
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(journal, (Strings{"LeftArrowHold", "LeftArrowHold", "LeftArrowHold", "LeftArrowClick"}));
}

TEST_F(ScrollBarTest, TrackPagesAfter200MsUntilTheThumbReachesTheCursor) {
  VelaXPHScrollBar& bar = AddStandard();
  Show();
  // Thumb length is 16, so at value 0 the thumb spans 17 to 32 and x = 100 is on the track after
  // it. The press pages once straight away, then waits 200 ms and repeats every 40 ms.
  PressAt(bar, 100);  // right of the thumb at 17
  EXPECT_EQ(bar.value(), 10);
  EXPECT_EQ(bar.PressedPart(), kScrollTrackAfter);
  app.AdvanceClock(199);
  EXPECT_EQ(bar.value(), 10);
  app.AdvanceClock(1);
  EXPECT_EQ(bar.value(), 20);
  // Thumb at 17 + 0.84 * value: it covers x = 100 from value 90 on, and paging stops there.
  app.AdvanceClock(40 * 10);
  EXPECT_EQ(bar.value(), 90);
  // At value 80 the thumb spans 84 to 99, which misses x = 100. At 90 it spans 93 to 108, which
  // covers it, so paging stops, leaving 9 Changes for 10 through 90.
  EXPECT_EQ(bar.Geometry().thumbPos, 93);
  desktop->MouseUp();
  EXPECT_EQ(Count("Change"), 9);
  EXPECT_EQ(Count("RightArrowClick") + Count("LeftArrowClick"), 0);
}

TEST_F(ScrollBarTest, PressedPartPaintsPressedWhileTheLeftButtonIsDown) {
  VelaXPHScrollBar& bar = AddStandard();
  Show();
  PressAt(bar, 5);
  const PixelBuffer& pressed = SkinBitmap(ScrollLeftArrowId(xpBlue, ScrollLook::Pressed)).Pixels();
  EXPECT_EQ(Pixel(bar, 8, 8), ColorFromPixel(pressed.At(8, 8)));
  desktop->MouseUp();
  const PixelBuffer& hot = SkinBitmap(ScrollLeftArrowId(xpBlue, ScrollLook::Hot)).Pixels();
  EXPECT_EQ(Pixel(bar, 8, 8), ColorFromPixel(hot.At(8, 8)));  // released under the cursor: hot

  // A right button press must not paint the arrow as pressed. It may show either the hot or the
  // normal look.
  desktop->MouseDown(MouseButton::Right);
  const PixelBuffer& normal = SkinBitmap(ScrollLeftArrowId(xpBlue, ScrollLook::Normal)).Pixels();
  EXPECT_NE(Pixel(bar, 8, 8), ColorFromPixel(pressed.At(8, 8)));
  EXPECT_TRUE(Pixel(bar, 8, 8) == ColorFromPixel(hot.At(8, 8)) || Pixel(bar, 8, 8) == ColorFromPixel(normal.At(8, 8)));
  desktop->MouseUp(MouseButton::Right);
}

TEST_F(ScrollBarTest, DoubleClickOnAnArrowRaisesDblClickAndRepeatsAfter100Ms) {
  VelaXPHScrollBar& bar = AddStandard();
  bar.value(50);
  Show();
  MoveTo(bar, 5);
  desktop->MouseDown();
  desktop->MouseUp();
  // The journal shows the first press stepping to 49 and its release raising a click. The second
  // press within the double-click time raises LeftArrowDblClick and steps again to 48, then
  // repeats 100 ms later.
  desktop->MouseDown();  // the second press in time: a double click
  EXPECT_EQ(journal, (Strings{"Change", "LeftArrowClick", "LeftArrowDblClick", "Change"}));
  EXPECT_EQ(bar.value(), 48);
  EXPECT_TRUE(bar.ButtonDown());
  app.AdvanceClock(100);
  EXPECT_EQ(bar.value(), 47);
  desktop->MouseUp();
  EXPECT_FALSE(bar.RepeatRunning());
  EXPECT_EQ(Count("LeftArrowClick"), 1);  // the double click's release clicks nothing
}

// ---------------------------------------------------------------------------------------------
// Drag

TEST_F(ScrollBarTest, DraggingTheThumbMapsTheTravelOntoMax) {
  VelaXPHScrollBar& bar = AddStandard();
  Show();
  // x = 20 is on the thumb, so the press starts a drag and raises no event.
  PressAt(bar, 20);
  EXPECT_TRUE(bar.Dragging());
  EXPECT_TRUE(journal.empty());
  // The drag offset maps onto the range as 42 of 84 travel pixels times Max 100, which gives 50.
  // Each move raises Scroll, and Change comes first only when the value differs.
  MoveTo(bar, 62);  // 42 of 84 pixels
  EXPECT_EQ(bar.value(), 50);
  EXPECT_EQ(journal, (Strings{"Change", "Scroll"}));
  MoveTo(bar, 62, 30);  // off the bar, same distance: Scroll, no Change
  EXPECT_EQ(journal, (Strings{"Change", "Scroll", "Scroll"}));
  // The drag clamps at both ends: at value 100 the thumb sits at 17 + 84 = 101. The three Changes
  // are 50, 100 and 0.
  MoveTo(bar, 500);
  EXPECT_EQ(bar.value(), 100);
  EXPECT_EQ(bar.Geometry().thumbPos, 101);
  MoveTo(bar, -300);
  EXPECT_EQ(bar.value(), 0);
  desktop->MouseUp();
  EXPECT_FALSE(bar.Dragging());
  app.AdvanceClock(500);
  EXPECT_EQ(Count("Change"), 3);
}

TEST_F(ScrollBarTest, VerticalBarDragsAlongItsHeight) {
  VelaXPVScrollBar& bar = Add<VelaXPVScrollBar>("vsbDrag", 10, 10, 17, 134);
  bar.Max(100);
  Show();
  PressAt(bar, 8, 20);
  MoveTo(bar, 8, 62);
  EXPECT_EQ(bar.value(), 50);
  desktop->MouseUp();
  // y = 130 is in the bottom arrow. That arrow raises the RightArrow events and adds SmallChange.
  ClickAt(bar, 8, 130);  // the bottom arrow adds
  EXPECT_EQ(bar.value(), 51);
  EXPECT_EQ(Count("RightArrowClick"), 1);
}

// ---------------------------------------------------------------------------------------------
// Right to left

TEST_F(ScrollBarTest, RightToLeftMirrorsThumbArrowsTrackAndDrag) {
  VelaXPHScrollBar& bar = AddStandard();
  bar.RightToLeft(true);
  Show();
  // With right to left, value 0 puts the thumb at the right end (101). The arrows and track swap
  // directions, so value 50 is still at 17 + 84*(100-50)/100 = 59.
  EXPECT_EQ(bar.Geometry().thumbPos, 101);
  ClickAt(bar, 5);  // the left arrow adds
  EXPECT_EQ(bar.value(), 1);
  EXPECT_EQ(Count("LeftArrowClick"), 1);
  ClickAt(bar, 125);  // the right arrow subtracts
  EXPECT_EQ(bar.value(), 0);
  ClickAt(bar, 50);  // track left of the thumb pages up
  EXPECT_EQ(bar.value(), 10);
  bar.value(50);
  EXPECT_EQ(bar.Geometry().thumbPos, 59);
  // x = 65 is on the thumb (59 to 74). Dragging it 42 pixels left adds 50, so the value reaches
  // 100 and the thumb reaches the left end at 17.
  PressAt(bar, 65);
  MoveTo(bar, 23);  // 42 pixels leftwards
  EXPECT_EQ(bar.value(), 100);
  EXPECT_EQ(bar.Geometry().thumbPos, 17);
  desktop->MouseUp();
}

// ---------------------------------------------------------------------------------------------
// Hover

TEST_F(ScrollBarTest, HoverHighlightsThePartUnderTheCursorUntilItLeaves) {
  VelaXPHScrollBar& bar = AddStandard();
  Show();
  MoveTo(bar, 5);
  EXPECT_EQ(bar.HotPart(), kScrollFirstArrow);
  const PixelBuffer& hot = SkinBitmap(ScrollLeftArrowId(xpBlue, ScrollLook::Hot)).Pixels();
  EXPECT_EQ(Pixel(bar, 8, 3), ColorFromPixel(hot.At(8, 3)));
  MoveTo(bar, 20);
  EXPECT_EQ(bar.HotPart(), kScrollThumb);
  // Row 1 of ThumbColours is the hot look. Once the hot part moves to the thumb, the arrow goes
  // back to its normal picture.
  EXPECT_EQ(Pixel(bar, 20, 8), bar.ThumbColours()[1][8]);
  const PixelBuffer& normal = SkinBitmap(ScrollLeftArrowId(xpBlue, ScrollLook::Normal)).Pixels();
  EXPECT_EQ(Pixel(bar, 8, 3), ColorFromPixel(normal.At(8, 3)));
  // Leaving the bar does not clear the hot part at once. It clears after the clock advances 5 ms,
  // and after that no timer is left.
  MoveOff();
  EXPECT_EQ(bar.HotPart(), kScrollThumb);
  app.AdvanceClock(5);
  EXPECT_EQ(bar.HotPart(), kScrollNoPart);
  EXPECT_EQ(Pixel(bar, 20, 8), bar.ThumbColours()[0][8]);
  EXPECT_EQ(app.TimerCount(), 0u);
}

TEST_F(ScrollBarTest, DisabledBarTakesNoInput) {
  VelaXPHScrollBar& bar = AddStandard();
  Show();
  // A disabled bar ignores presses and hover, raises nothing, and paints the disabled arrow
  // picture.
  bar.Enabled(false);
  ClickAt(bar, 125);
  MoveTo(bar, 20);
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(bar.HotPart(), kScrollNoPart);
  EXPECT_TRUE(journal.empty());
  const PixelBuffer& disabled = SkinBitmap(ScrollDisabledArrowId(xpBlue)).Pixels();
  EXPECT_EQ(Pixel(bar, 8, 8), ColorFromPixel(disabled.At(8, 8)));
}

TEST_F(ScrollBarTest, DisablingWhileHeldStopsTheRepeat) {
  VelaXPHScrollBar& bar = AddStandard();
  Show();
  PressAt(bar, 125);
  // Only the initial press step counts. Disabling the bar ends the hold, and the repeat never
  // fires.
  bar.Enabled(false);
  app.AdvanceClock(300);
  EXPECT_EQ(bar.value(), 1);
  EXPECT_FALSE(bar.ButtonDown());
}

TEST_F(ScrollBarTest, LosingTheMouseWhileHeldEndsTheHold) {
  VelaXPHScrollBar& bar = AddStandard();
  VelaXPHScrollBar& other = Add<VelaXPHScrollBar>("hsbOther", 10, 60, 134, 17);
  Show();
  PressAt(bar, 125);
  // When another window takes mouse capture, the hold ends: the value stays at the press step, the
  // repeat stops, and the arrow is no longer painted pressed.
  other.GetWindow()->SetCapture();
  app.AdvanceClock(300);
  EXPECT_EQ(bar.value(), 1);
  EXPECT_FALSE(bar.ButtonDown());
  EXPECT_FALSE(bar.RepeatRunning());
  const PixelBuffer& pressed = SkinBitmap(ScrollRightArrowId(xpBlue, ScrollLook::Pressed)).Pixels();
  EXPECT_NE(Pixel(bar, 125, 8), ColorFromPixel(pressed.At(8, 8)));
}

TEST_F(ScrollBarTest, HandlerMayRemoveTheBarDuringAHold) {
  VelaXPHScrollBar& bar = AddStandard();
  Show();
  // This local `changes` hides the fixture's notice journal inside this test.
  int changes = 0;
  bar.on.Change += [&] {
    if (++changes == 2) form->Remove(bar);
  };
  PressAt(bar, 125);
  // The second Change comes from the first repeat at 100 ms. Its handler removes the bar, and
  // after that no more Changes fire and no timer is left.
  app.AdvanceClock(100);  // the first repeat step removes the bar
  app.AdvanceClock(200);
  desktop->MouseUp();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(form->Controls("hsbTest"), nullptr);
  EXPECT_EQ(app.TimerCount(), 0u);
}

TEST_F(ScrollBarTest, SchemeChangeRefillsTheThumbColours) {
  VelaXPHScrollBar& bar = AddStandard();
  Show();
  // Changing the scheme refills the thumb colours, repaints, and raises a single "Colorscheme"
  // notice.
  bar.ColorScheme(xpOliveGreen);
  EXPECT_EQ(bar.ThumbColours(), ScrollThumbColours(xpOliveGreen));
  EXPECT_EQ(Pixel(bar, 20, 8), ScrollThumbColours(xpOliveGreen)[0][8]);
  EXPECT_EQ(changes, (Strings{"hsbTest Colorscheme"}));
}

// ---------------------------------------------------------------------------------------------
// Properties and persistence

TEST_F(ScrollBarTest, NewBarsStartWithTheInitialValuesAndTheDefaultScheme) {
  // The default scheme is read when a bar is created. Switching back to blue before the checks
  // shows that later changes leave existing bars alone.
  DefaultScheme(xpSilver);
  VelaXPHScrollBar& h = Add<VelaXPHScrollBar>("hsbNew", 10, 10, 100, 17);
  VelaXPVScrollBar& v = Add<VelaXPVScrollBar>("vsbNew", 150, 10, 17, 100);
  DefaultScheme(xpBlue);
  for (ScrollBarControl* bar : {static_cast<ScrollBarControl*>(&h), static_cast<ScrollBarControl*>(&v)}) {
    EXPECT_EQ(bar->ColorScheme(), xpSilver);
    EXPECT_EQ(bar->LargeChange(), 10);
    EXPECT_EQ(bar->SmallChange(), 1);
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 255);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(bar->Enabled());
  }
}

TEST_F(ScrollBarTest, TablesHoldTheStoredKeysInOrder) {
  auto keys = [](const ControlClass& cls) {
    Strings k;
    for (const PropertyInfo& row : cls.Properties()) k.push_back(row.key);
    return k;
  };
  // The tables list the stored keys in this order, and only the horizontal bar has RightToLeft.
  // The registry lookups succeed with an all lower-case name as well as the mixed-case one.
  EXPECT_EQ(keys(VelaXPHScrollBar::StaticClass()),
            (Strings{"Enabled", "LargeChange", "Min", "Max", "SmallChange", "Value", "Colorscheme", "RightToLeft"}));
  EXPECT_EQ(keys(VelaXPVScrollBar::StaticClass()),
            (Strings{"Enabled", "LargeChange", "Min", "Max", "SmallChange", "Value", "Colorscheme"}));
  ASSERT_NE(ControlRegistry::Default().Find("velaxphscrollbar"), nullptr);
  ASSERT_NE(ControlRegistry::Default().Find("VelaXPVScrollBar"), nullptr);
}

TEST_F(ScrollBarTest, EmptyBagReadsTheReadDefaults) {
  VelaXPHScrollBar& bar = AddStandard();
  // An empty bag resets every property to its read default, so Max returns to 255 even though
  // AddStandard set it to 100.
  bar.ReadProperties(PropertyBag{});
  EXPECT_EQ(bar.LargeChange(), 10);
  EXPECT_EQ(bar.Max(), 255);
  EXPECT_EQ(bar.SmallChange(), 1);
  EXPECT_EQ(bar.ColorScheme(), xpBlue);
}

TEST_F(ScrollBarTest, StoredValueOutsideTheStoredRangeIsBroughtIntoIt) {
  VelaXPHScrollBar& bar = AddStandard();
  PropertyBag bag;
  bag.WriteProperty("Max", Variant(int32_t{10}));
  // The value read from the bag is clamped to the Max stored with it, so the thumb ends at the far
  // end, 134 - 17 - thumbLength.
  bag.WriteProperty("Value", Variant(int32_t{1000000000}));
  bar.ReadProperties(bag);
  Show();
  EXPECT_EQ(bar.value(), 10);
  EXPECT_EQ(bar.Geometry().thumbPos, 134 - 17 - bar.Geometry().thumbLength);
  EXPECT_TRUE(journal.empty());
}

TEST_F(ScrollBarTest, SchemeIsReadUnderEitherSpellingOfItsKey) {
  VelaXPHScrollBar& bar = AddStandard();
  PropertyBag bag;
  // The key is spelled "ColorScheme", unlike the table's "Colorscheme". It is still read, and the
  // thumb colours follow the scheme.
  bag.WriteProperty("ColorScheme", Variant(int32_t{2}));
  bar.ReadProperties(bag);
  EXPECT_EQ(bar.ColorScheme(), xpSilver);
  EXPECT_EQ(bar.ThumbColours(), ScrollThumbColours(xpSilver));
}

TEST_F(ScrollBarTest, SavedBarsLoadAsSavedEvenAtTheWriteDefaults) {
  VelaXPHScrollBar& bar = Add<VelaXPHScrollBar>("hsbSaved", 10, 10, 200, 17);
  bar.Max(32767);
  bar.LargeChange(1);
  bar.Min(-5);
  bar.SmallChange(3);
  bar.value(1234);
  bar.ColorScheme(xpOliveGreen);
  bar.RightToLeft(true);
  VelaXPVScrollBar& v = Add<VelaXPVScrollBar>("vsbSaved", 250, 10, 17, 200);
  v.Enabled(false);
  v.value(7);

  PropertyBag bag;
  bar.WriteProperties(bag);
  // Enabled is true on this bar and is not written to the bag, while the vertical bar's false
  // value does make the round trip.
  for (const char* absent : {"Enabled"}) EXPECT_EQ(bag.Find(absent), nullptr) << absent;

  // The whole form goes out to text and back in. The new form must restore every setting,
  // including Min -5, value 1234 and right to left.
  const std::string text = FormToText(*form);
  std::unique_ptr<Form> loaded = FormFromText(app, text);
  auto* h2 = dynamic_cast<VelaXPHScrollBar*>(loaded->Controls("hsbSaved"));
  auto* v2 = dynamic_cast<VelaXPVScrollBar*>(loaded->Controls("vsbSaved"));
  ASSERT_NE(h2, nullptr);
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(h2->Max(), 32767);
  EXPECT_EQ(h2->LargeChange(), 1);
  EXPECT_EQ(h2->Min(), -5);
  EXPECT_EQ(h2->SmallChange(), 3);
  EXPECT_EQ(h2->value(), 1234);
  EXPECT_EQ(h2->ColorScheme(), xpOliveGreen);
  EXPECT_TRUE(h2->RightToLeft());
  EXPECT_FALSE(v2->Enabled());
  EXPECT_EQ(v2->value(), 7);
  loaded->Show();
  EXPECT_EQ(h2->Geometry().thumbPos, ComputeScrollGeometry(200, 1, 32767, 1234, true).thumbPos);
}

// Setting and getting by name goes through the property table. The name "max" is found in lower
// case, setters still raise 380, and the vertical bar, which has no RightToLeft row, gives 438.
TEST_F(ScrollBarTest, PropertiesByNameGoThroughTheTable) {
  VelaXPHScrollBar& bar = AddStandard();
  bar.SetProperty("Value", Variant(int32_t{40}));
  EXPECT_EQ(bar.value(), 40);
  EXPECT_EQ(CLng(bar.GetProperty("max")), 100);
  EXPECT_EQ(ErrorNumberOf([&] { bar.SetProperty("LargeChange", Variant(int32_t{0})); }), 380);
  VelaXPVScrollBar& v = Add<VelaXPVScrollBar>("vsbNames", 200, 10, 17, 100);
  EXPECT_EQ(ErrorNumberOf([&] { v.SetProperty("RightToLeft", Variant(true)); }), 438);
}

// ---------------------------------------------------------------------------------------------
// Golden pictures: a horizontal bar with its thumb hot, and a vertical one, in the three schemes

class ScrollBarGoldens : public ScrollBarTest, public ::testing::WithParamInterface<XPTheme> {};

TEST_P(ScrollBarGoldens, MatchThePicturesOnFile) {
  // The array is indexed by the theme value, so its order must follow the theme enumeration used
  // in the instantiation below.
  static const char* schemes[] = {"blue", "olive", "silver"};
  const XPTheme scheme = GetParam();
  VelaXPHScrollBar& h = Add<VelaXPHScrollBar>("hsbGolden", 10, 10, 160, 17);
  VelaXPVScrollBar& v = Add<VelaXPVScrollBar>("vsbGolden", 200, 10, 17, 120);
  for (ScrollBarControl* bar : {static_cast<ScrollBarControl*>(&h), static_cast<ScrollBarControl*>(&v)}) {
    bar->ColorScheme(scheme);
    bar->Max(40);
    bar->value(15);
  }
  Show();
  // The pointer rests 4 pixels inside the horizontal thumb, so that golden captures the hot thumb.
  MoveTo(h, h.Geometry().thumbPos + 4);
  EXPECT_NO_FATAL_FAILURE(
      CompareWithGolden(h.GetWindow()->BackingStore(), std::string("velaxp_hscrollbar_") + schemes[scheme] + "_hot"));
  EXPECT_NO_FATAL_FAILURE(
      CompareWithGolden(v.GetWindow()->BackingStore(), std::string("velaxp_vscrollbar_") + schemes[scheme]));
}

// The name generator gives each case a readable suffix (Blue, Olive, Silver) in place of its
// index.
INSTANTIATE_TEST_SUITE_P(Schemes, ScrollBarGoldens, ::testing::Values(xpBlue, xpOliveGreen, xpSilver),
                         [](const ::testing::TestParamInfo<XPTheme>& info) {
                           return std::string(info.param == xpBlue         ? "Blue"
                                              : info.param == xpOliveGreen ? "Olive"
                                                                           : "Silver");
                         });

}  // namespace
