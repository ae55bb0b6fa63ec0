// Presenting only what changed in a window's image, on a real X server.
#include <corvana/platform/compose.h>

#include "sdl/sdl_fixture.h"

namespace corvana::testing {
namespace {

// Opaque green in the buffer's 0xAARRGGBB layout, the same layout as the opaque colours used
// elsewhere in these tests.
constexpr uint32_t kGreen = 0xFF00FF00u;

// Rects written with braces are left, top, right, bottom, with right and bottom excluded. So {10,
// 20, 50, 60} covers 40 by 40 pixels. Every pixel of the second image differs from the first, so
// green outside these two rectangles would show that more was copied than asked.
TEST_F(SdlDesktop, ChangedRectanglesReplaceOnlyTheirPartOfTheWindow) {
  const Rect bounds = Rect::FromSize(120, 90, 160, 120);
  NativeWindowId form = MakeWindow(bounds);
  const PixelBuffer first = QuadrantImage(160, 120, 0x204060);
  backend->Present(form, first);
  ASSERT_TRUE(PumpUntilOnScreen(bounds, first));

  const PixelBuffer next(160, 120, kGreen);  // differs from the first image everywhere
  const Rect changed[] = {Rect{10, 20, 50, 60}, Rect{100, 0, 160, 10}};
  backend->PresentChanged(form, next, changed);
  PixelBuffer expected = first;
  CopyArea(expected, next, changed);
  EXPECT_TRUE(PumpUntilOnScreen(bounds, expected));
}

TEST_F(SdlDesktop, AChangedPartOfAnImageOfAnotherSizeShowsTheWholeImage) {
  NativeWindowId form = MakeWindow(Rect::FromSize(120, 90, 160, 120));
  backend->Present(form, QuadrantImage(160, 120, 0x204060));
  const Rect larger = Rect::FromSize(120, 90, 200, 150);
  // The window grows to 200x150, so the last image no longer fits it. A change list covering only
  // 10x10 must still put the whole green image on screen.
  backend->SetNativeBounds(form, larger);
  const PixelBuffer next(200, 150, kGreen);
  const Rect changed[] = {Rect{0, 0, 10, 10}};
  backend->PresentChanged(form, next, changed);
  EXPECT_TRUE(PumpUntilOnScreen(larger, next));
}

}  // namespace
}  // namespace corvana::testing
