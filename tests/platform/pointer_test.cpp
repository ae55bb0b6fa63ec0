/*
 * Tests mouse pointer shapes: which ids are valid, how a custom image and its hot spot are
 * checked, how a window without its own shape shows its parent's, and how app-wide overrides such
 * as the hourglass stack up and restore. The fixture nests a button in a panel in a form and
 * processes pending events. Shown reads the shape the headless desktop last received, and MoveTo
 * puts the mouse one pixel inside a window so that window's shape gets resolved. SetWindowPointer
 * sets a window's own shape, WindowPointer reads it back, and EffectivePointer gives the shape
 * after inheritance.
 */
#include <corvana/platform/pointer.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "headless_fixture.h"
#include <corvana/platform/error.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// A form at (100, 100) with a panel at (10, 10) and a button inside the panel at (5, 5).
class PointerTest : public HeadlessTest {
 protected:
  PointerTest() {
    form = MakeForm(Rect::FromSize(100, 100, 300, 200));
    panel = MakeChild(*form, Rect::FromSize(10, 10, 100, 100));
    button = MakeChild(*panel, Rect::FromSize(5, 5, 40, 20));
    app.DoEvents();
  }
  // Reads what reached the backend, not what a window asked for, so it shows the result of
  // inheritance, capture and overrides.
  int Shown() const { return desktop->CurrentPointer().id; }
  void MoveTo(Window& window) { desktop->MouseMove(window, Point{1, 1}); }

  std::unique_ptr<Window> form, panel, button;
};

// The accepted ids in the loops are 0, 1, 3, 11, 15 and 99; -1, 16, 98 and 100 are rejected, and
// StandardPointer throws an Error numbered 380 for each of them.
TEST(PointerShapes, StandardNumbersAndCustomAreTheOnlyValidOnes) {
  for (int v : {0, 1, 3, 11, 15, 99}) EXPECT_TRUE(IsValidMousePointer(v)) << v;
  for (int v : {-1, 16, 98, 100}) {
    EXPECT_FALSE(IsValidMousePointer(v)) << v;
    try {
      StandardPointer(v);
      ADD_FAILURE() << v << " was accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 380);
    }
  }
  EXPECT_THROW(StandardPointer(vbCustom), Error);  // 99 needs an image
}

TEST(PointerShapes, CustomKeepsItsImageAndHotSpotAndRefusesAHotSpotOffTheImage) {
  PixelBuffer image(32, 32, 0xFF123456u);
  // The hot spot must lie on the image. For 32 x 32, x runs from 0 to 31, so 32 and -1 throw, and
  // so does an empty image.
  PointerShape shape = CustomPointer(image, Point{31, 4});
  EXPECT_EQ(shape.id, vbCustom);
  EXPECT_EQ(shape.hot_spot, (Point{31, 4}));
  ASSERT_TRUE(shape.image);
  EXPECT_EQ(shape.image->At(0, 0), 0xFF123456u);
  EXPECT_THROW(CustomPointer(image, Point{32, 4}), Error);
  EXPECT_THROW(CustomPointer(image, Point{-1, 0}), Error);
  EXPECT_THROW(CustomPointer(PixelBuffer{}, Point{0, 0}), Error);
}

TEST_F(PointerTest, AWindowShowsItsOwnShapeAndChildrenWithoutOneShowTheirParents) {
  // Only the panel has a shape. The form shows the arrow, and the button, having none of its own,
  // shows the panel's crosshair.
  SetWindowPointer(*panel, StandardPointer(vbCrosshair));
  MoveTo(*form);
  EXPECT_EQ(Shown(), vbArrow);
  MoveTo(*panel);
  EXPECT_EQ(Shown(), vbCrosshair);
  MoveTo(*button);
  EXPECT_EQ(Shown(), vbCrosshair);
  SetWindowPointer(*button, StandardPointer(vbIbeam));  // applies at once under a still pointer
  EXPECT_EQ(Shown(), vbIbeam);
  // Setting vbDefault clears the button's own shape. WindowPointer then reports vbDefault, while
  // EffectivePointer and the screen fall back to the panel's crosshair.
  SetWindowPointer(*button, StandardPointer(vbDefault));
  EXPECT_EQ(Shown(), vbCrosshair);
  EXPECT_EQ(WindowPointer(*button).id, vbDefault);
  EXPECT_EQ(EffectivePointer(*button).id, vbCrosshair);
}

// PointerChanges counts the shapes sent to the backend. Moving within the panel and into the
// button resolves to the same shape, so the count must not grow.
TEST_F(PointerTest, TheBackendIsToldOnlyWhenTheShapeChanges) {
  SetWindowPointer(*panel, StandardPointer(vbSizeAll));
  MoveTo(*panel);
  const int changes = desktop->PointerChanges();
  desktop->MouseMove(*panel, Point{20, 30});
  desktop->MouseMove(*button, Point{3, 3});  // inherits the panel's shape
  EXPECT_EQ(desktop->PointerChanges(), changes);
}

// A 16 x 24 image with one marked pixel at the hot spot. The backend must receive the same image
// size, pixel and hot spot.
TEST_F(PointerTest, CustomPointerReachesTheBackendWithItsHotSpot) {
  PixelBuffer image(16, 24, 0);
  image.At(3, 7) = 0xFF000000u;
  SetWindowPointer(*button, CustomPointer(image, Point{3, 7}));
  MoveTo(*button);
  const PointerShape& shown = desktop->CurrentPointer();
  EXPECT_EQ(shown.id, vbCustom);
  EXPECT_EQ(shown.hot_spot, (Point{3, 7}));
  ASSERT_TRUE(shown.image);
  EXPECT_EQ(shown.image->width, 16);
  EXPECT_EQ(shown.image->At(3, 7), 0xFF000000u);
}

// While the button holds the capture, the mouse over the form still shows the button's shape;
// after release, the next move resolves the form's arrow.
TEST_F(PointerTest, TheCapturingWindowKeepsItsShapeWhileTheMouseLeavesIt) {
  SetWindowPointer(*button, StandardPointer(vbSizeWE));
  MoveTo(*button);
  button->SetCapture();
  desktop->MouseMove(*form, Point{250, 150});
  EXPECT_EQ(Shown(), vbSizeWE);
  button->ReleaseCapture();
  desktop->MouseMove(*form, Point{251, 150});
  EXPECT_EQ(Shown(), vbArrow);
}

// HourglassPointer covers every window while it lives. Its destructor runs during unwinding, and
// because the mouse ended over the button, the button's I-beam returns.
TEST_F(PointerTest, HourglassCoversEveryWindowAndIsRestoredWhenTheOperationThrows) {
  SetWindowPointer(*button, StandardPointer(vbIbeam));
  MoveTo(*button);
  try {
    HourglassPointer busy(app);
    EXPECT_EQ(Shown(), vbHourglass);
    MoveTo(*panel);
    EXPECT_EQ(Shown(), vbHourglass);
    MoveTo(*button);
    throw std::runtime_error("the operation failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Shown(), vbIbeam);
  EXPECT_EQ(CurrentPointer(app).id, vbIbeam);
}

// Two overrides: the outer hourglass is made first, then the inner one. Ending the outer first
// leaves the inner showing, and ending the inner leaves none, so the form's arrow shows again.
TEST_F(PointerTest, OverridesEndingOutOfOrderLeaveTheNewestLiveOneShowing) {
  MoveTo(*form);
  auto outer = std::make_unique<HourglassPointer>(app);
  auto inner = std::make_unique<ScopedPointer>(app, StandardPointer(vbNoDrop));
  EXPECT_EQ(Shown(), vbNoDrop);
  outer.reset();
  EXPECT_EQ(Shown(), vbNoDrop);
  inner.reset();
  EXPECT_EQ(Shown(), vbArrow);
}

// A new window created in the destroyed one's place starts without a shape, so the old setting is
// not carried over to it.
TEST_F(PointerTest, ADestroyedWindowsShapeIsForgotten) {
  auto extra = MakeChild(*form, Rect::FromSize(200, 10, 50, 50));
  SetWindowPointer(*extra, StandardPointer(vbNoDrop));
  extra.reset();
  auto replacement = MakeChild(*form, Rect::FromSize(200, 10, 50, 50));
  EXPECT_EQ(WindowPointer(*replacement).id, vbDefault);
  MoveTo(*replacement);
  EXPECT_EQ(Shown(), vbArrow);
}

// Id 42 is outside the valid set, and vbCustom without an image is refused by both
// SetWindowPointer and the ScopedPointer constructor.
TEST_F(PointerTest, InvalidShapesAreRefused) {
  PointerShape bad;
  bad.id = 42;
  EXPECT_THROW(SetWindowPointer(*form, bad), Error);
  bad.id = vbCustom;  // without an image
  EXPECT_THROW(SetWindowPointer(*form, bad), Error);
  EXPECT_THROW(ScopedPointer(app, bad), Error);
}

}  // namespace
