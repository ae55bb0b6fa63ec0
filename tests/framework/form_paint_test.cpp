// What a form paints: its own image only when it is shown, resized or given a new back colour; a
// control that repaints changes the presented picture inside its own rectangle and nowhere else.
#include <gtest/gtest.h>

#include "test_controls.h"

using namespace corvana;
using namespace corvana::testing_support;

namespace {

// Checks how a form repaints. A hook on the form window counts WM_PAINT messages, and the pixels
// the headless desktop presents are compared before and after a change. A control's repaint must
// leave the form's own backing store untouched and change presented pixels only inside that
// control's bounds. A new back colour must fill the whole form image.
class FormPaintTest : public FormFixture {
 public:
  void SetUp() override {
    MakeForm();
    left = &AddButton("cmdLeft", 10, 10);
    right = &AddButton("cmdRight", 120, 10);
    form->Show();
    // Pending paints from showing the form are flushed before the hook is installed, so
    // form_paints counts only the paints that follow.
    app.DoEvents();
    paint_counter = form->GetWindow().AddHook({WM_PAINT}, [this](Message& msg, HookNext& next) {
      ++form_paints;
      // The counter passes each message on so the form still paints normally.
      return next(msg);
    });
  }
  // The picture the desktop shows for the form's native window, as opposed to the form's own
  // backing store.
  const PixelBuffer& Presented() const { return desktop->Native(form->GetWindow().NativeId())->presented; }

  TestButton* left = nullptr;
  TestButton* right = nullptr;
  MessageHook paint_counter;
  int form_paints = 0;
};

}  // namespace

TEST_F(FormPaintTest, AControlRepaintChangesThePictureOnlyInsideTheControl) {
  // Copies are taken so that the comparison sees the state from before the change.
  const PixelBuffer form_image = form->GetWindow().BackingStore();
  const PixelBuffer before = Presented();
  right->BackColor(RGB(200, 30, 30));
  app.DoEvents();

  EXPECT_EQ(form_paints, 0);
  EXPECT_EQ(form->GetWindow().BackingStore().pixels, form_image.pixels);
  const PixelBuffer& after = Presented();
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  // The control's bounds are in the form's client coordinates, which are also the coordinates of
  // the presented buffer.
  const Rect inside = right->GetWindow()->Bounds();
  int changed_inside = 0;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      if (after.Row(y)[x] == before.Row(y)[x]) continue;
      ASSERT_TRUE(inside.Contains(Point{x, y})) << "changed at " << x << "," << y;
      ++changed_inside;
    }
  // At least one pixel must change, so an empty repaint does not pass.
  EXPECT_GT(changed_inside, 0);
}

TEST_F(FormPaintTest, ANewBackColourFillsTheWholeFormImage) {
  form->BackColor(RGB(10, 120, 200));
  app.DoEvents();
  const PixelBuffer& image = form->GetWindow().BackingStore();
  // The first pixel is the reference. Every other pixel must match it, and the reference must
  // convert back to the colour that was set.
  const uint32_t expected = image.Row(0)[0];
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) ASSERT_EQ(image.Row(y)[x], expected) << x << "," << y;
  EXPECT_EQ(ColorFromPixel(expected), RGB(10, 120, 200));
}
