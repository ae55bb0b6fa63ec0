/*
 * Tests that a repaint sends the backend only the changed rectangle, clipped by windows above it,
 * that changes which show nothing send nothing, and that the presented image equals a full Compose
 * of the form after every kind of change. The fixture builds the window tree drawn above, fills
 * each window with a solid colour and runs DoEvents, so the first present is done before each test
 * starts. Native returns the headless record of the form's native window, with its present count,
 * the rectangles last sent and the presented image. SamePixels compares two images by size and
 * content.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "solid_windows.h"
#include <corvana/platform/compose.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// form 120 x 80 red at (10, 10)
//   low  (10,10 50x30) blue
//   high (40,20 50x30) green, above low
//     inner (5,5 20x10) yellow
class PresentDamageTest : public HeadlessTest {
 protected:
  PresentDamageTest() {
    form = MakeForm(Rect::FromSize(10, 10, 120, 80));
    low = MakeChild(*form, Rect::FromSize(10, 10, 50, 30));
    high = MakeChild(*form, Rect::FromSize(40, 20, 50, 30));
    inner = MakeChild(*high, Rect::FromSize(5, 5, 20, 10));
    Fill(*form, kRed);
    Fill(*low, kBlue);
    Fill(*high, kGreen);
    Fill(*inner, kYellow);
    app.DoEvents();
  }
  const HeadlessBackend::NativeRecord& Native() const { return *desktop->Native(form->NativeId()); }
  const PixelBuffer& Presented() const { return Native().presented; }

  std::unique_ptr<Window> form, low, high, inner;
};

// Images of different sizes count as different, whatever their pixels.
bool SamePixels(const PixelBuffer& a, const PixelBuffer& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

}  // namespace

TEST_F(PresentDamageTest, AControlRepaintPresentsOnlyItsRectangle) {
  // A pixel changed behind the window system's back: a whole-image present would show it.
  PixelBuffer& form_store = form->BackingStore();
  // Pending presents are flushed first, so the direct write below is not part of any repaint.
  app.DoEvents();
  // This write bypasses repaint tracking, so only a whole-image copy would carry grey into the
  // presented image.
  form_store.At(0, 0) = kGrey;
  const int presents = Native().present_count;

  Fill(*low, kGrey);
  app.DoEvents();

  EXPECT_EQ(Native().present_count, presents + 1);
  ASSERT_EQ(Native().changed.size(), 1u);
  // Low's rectangle in form coordinates is 10,10 50 x 30, and it is the only one sent.
  EXPECT_EQ(Native().changed[0], Rect::FromSize(10, 10, 50, 30));
  EXPECT_EQ(Presented().At(0, 0), kRed) << "outside the control's rectangle nothing was copied";
  EXPECT_EQ(Presented().At(10, 10), kGrey) << "the control's own pixels are new";
  EXPECT_EQ(Presented().At(59, 19), kGrey);
  // High covers 40..90 across and 20..50 down. So 42,22 and 59,39 stay green, 59,19 lies above
  // high and shows low's grey, and 60,10 is just right of low, which ends at 60, so it shows the
  // form's red.
  EXPECT_EQ(Presented().At(42, 22), kGreen) << "the window above still covers part of it";
  EXPECT_EQ(Presented().At(59, 39), kGreen);
  EXPECT_EQ(Presented().At(60, 10), kRed);
}

// Low is repainted and flushed first, so only the next change is measured.
TEST_F(PresentDamageTest, ARepaintUnderAnotherWindowPresentsOnlyWhatShows) {
  Fill(*low, kGrey);
  app.DoEvents();
  Fill(*inner, kBlue);  // inside high, which lies above low
  app.DoEvents();
  ASSERT_EQ(Native().changed.size(), 1u);
  // Inner at 5,5 in high at 40,20 gives 45,25 in form coordinates. High lies above low, so all of
  // inner shows and its whole rectangle is sent.
  EXPECT_EQ(Native().changed[0], Rect::FromSize(45, 25, 20, 10));
  EXPECT_TRUE(SamePixels(Presented(), Compose(*form)));
}

TEST_F(PresentDamageTest, ChangesThatShowNothingPresentNothing) {
  const int presents = Native().present_count;
  // With nothing changed, DoEvents presents nothing.
  app.DoEvents();
  EXPECT_EQ(Native().present_count, presents);
  high->Hide();
  app.DoEvents();
  const int hidden = Native().present_count;
  EXPECT_EQ(hidden, presents + 1);
  // High is hidden, so filling, moving and raising it, or filling its child, all show nothing and
  // must not present.
  Fill(*high, kGrey);
  Fill(*inner, kGrey);
  high->Move(0, 0, 60, 60);
  high->BringToTop();
  app.DoEvents();
  EXPECT_EQ(Native().present_count, hidden);
}

// The rows run in order on one tree, each from the state the previous row left. The added and many
// windows are declared outside the table so they outlive the row that made them.
TEST_F(PresentDamageTest, TheScreenMatchesAFullCompositionAfterEveryChange) {
  std::unique_ptr<Window> added;
  std::vector<std::unique_ptr<Window>> many;
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"a child moves", [&] { high->Move(70, 40, 50, 30); }},
      {"a child moves back under nothing", [&] { high->Move(0, 0, 50, 30); }},
      {"a child is sized", [&] { low->Move(10, 10, 90, 60); }},
      {"a child is hidden", [&] { high->Hide(); }},
      {"a child is shown", [&] { high->Show(); }},
      {"a child goes to the back", [&] { high->SendToBack(); }},
      {"a child comes to the top", [&] { high->BringToTop(); }},
      {"a child takes a region", [&] {
         // The region is high's rectangle without a 30 x 20 notch at its top middle.
         Region shape(Rect{0, 0, 50, 30});
         shape.Subtract(Rect{10, 0, 40, 20});
         high->WindowRegion(shape);
       }},
      {"a child drops its region", [&] { high->WindowRegion(std::nullopt); }},
      {"a grandchild moves outside its parent", [&] { inner->Move(40, 25, 20, 10); }},
      {"a window is added", [&] {
         added = MakeChild(*form, Rect::FromSize(60, 5, 30, 60));
         Fill(*added, kGrey);
       }},
      {"twenty windows repaint at once, apart from each other", [&] {
         // There are ten columns 11 pixels apart starting at x 2, in two rows at y 2 and y 62; for
         // example window 13 sits at 35,62. All are 6 x 6.
         for (int i = 0; i < 20; ++i) many.push_back(MakeChild(*form, Rect::FromSize(2 + (i % 10) * 11, 2 + (i / 10) * 60, 6, 6)));
         // The windows are created and flushed first, so the fills that follow form one batch of
         // twenty separate rectangles.
         app.DoEvents();
         for (auto& w : many) Fill(*w, kYellow);
       }},
      {"a window changes inside a hidden parent, which is then shown", [&] {
         high->Hide();
         // High is hidden and flushed before inner changes. Those changes must then appear when
         // high is shown.
         app.DoEvents();
         Fill(*inner, kBlue);
         inner->Move(0, 0, 30, 30);
         app.DoEvents();
         high->Show();
       }},
      {"a child moves to another parent", [&] { inner->SetParent(*low, Rect::FromSize(2, 2, 10, 10)); }},
      {"a window is destroyed", [&] { added.reset(); }},
      {"a child leaves the form", [&] {
         // Low becomes a popup of its own, so the form must no longer show it.
         low->Detach(RootOptions{.kind = WindowKind::Popup, .bounds = Rect::FromSize(300, 300, 90, 60)});
       }},
      {"the form is sized", [&] { form->Move(10, 10, 150, 60); }},
      {"the form takes a region", [&] {
         Region shape(Rect{0, 0, 150, 60});
         shape.Subtract(Rect{0, 0, 30, 30});
         form->WindowRegion(shape);
       }},
  };
  for (const auto& row : changes) {
    row.make();
    app.DoEvents();
    EXPECT_TRUE(SamePixels(Presented(), Compose(*form))) << row.change;
  }
}

TEST_F(PresentDamageTest, WhatAWindowUncoversShowsWhatLiesBeneath) {
  struct Row {
    const char* change;
    std::function<void()> make;
    Point at;  // form client coordinates, covered by high before the change
    uint32_t expected;
  };
  // High starts at 40..90 across and 20..50 down. 45,25 also lies in low (10..60, 10..40), so it
  // uncovers blue. 80,45 and 85,45 lie outside low, so they uncover the form's red.
  const Row rows[] = {
      {"moved away from the form", [&] { high->Move(90, 60, 50, 30); }, Point{45, 25}, kBlue},
      {"moved away, over the form only", [&] { high->Move(0, 50, 50, 30); }, Point{80, 45}, kRed},
      {"hidden", [&] { high->Hide(); }, Point{85, 45}, kRed},
      {"sent under the window it covered", [&] { high->SendToBack(); }, Point{45, 25}, kBlue},
      {"destroyed", [&] { high.reset(); }, Point{45, 25}, kBlue},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    // Each row rebuilds the form and its two children, so rows do not affect one another.
    form = MakeForm(Rect::FromSize(10, 10, 120, 80));
    low = MakeChild(*form, Rect::FromSize(10, 10, 50, 30));
    high = MakeChild(*form, Rect::FromSize(40, 20, 50, 30));
    Fill(*form, kRed);
    Fill(*low, kBlue);
    Fill(*high, kGreen);
    app.DoEvents();
    // This confirms the sampled point was covered by high before the change.
    ASSERT_EQ(Presented().At(row.at.x, row.at.y), kGreen);
    row.make();
    app.DoEvents();
    EXPECT_EQ(Presented().At(row.at.x, row.at.y), row.expected);
  }
}

// Each row expects exactly one sent rectangle: the whole 120 x 80 image.
TEST_F(PresentDamageTest, AWholeImageIsPresentedWhenTheBackendNeedsOne) {
  const Rect whole{0, 0, 120, 80};
  const struct {
    const char* when;
    std::function<void()> make;
  } rows[] = {
      {"the form is shown again", [&] {
         form->Hide();
         app.DoEvents();
         // Low is repainted while the form is hidden, so showing the form must bring that change.
         Fill(*low, kGrey);
         app.DoEvents();
         form->Show();
       }},
      {"the desktop lost the pixels", [&] {
         NativeEvent exposed;
         exposed.kind = NativeEventKind::Exposed;
         exposed.window = form->NativeId();
         desktop->SendNativeEvent(exposed);
       }},
      {"the form has a new native window", [&] {
         form->Detach(RootOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(20, 20, 120, 80)});
       }},
  };
  for (const auto& row : rows) {
    row.make();
    app.DoEvents();
    ASSERT_EQ(Native().changed.size(), 1u) << row.when;
    EXPECT_EQ(Native().changed[0], whole) << row.when;
    EXPECT_TRUE(SamePixels(Presented(), Compose(*form))) << row.when;
  }
}

TEST_F(PresentDamageTest, AFormMovedByItselfKeepsItsImage) {
  const int presents = Native().present_count;
  // Only the position changes. No present happens, yet the screen shot at the new origin plus
  // 42,22 still shows high's green, so the desktop kept the image.
  form->Move(200, 100, 120, 80);
  app.DoEvents();
  EXPECT_EQ(Native().present_count, presents);
  EXPECT_EQ(desktop->ScreenShot().At(200 + 42, 100 + 22), kGreen);
}

TEST(ComposeAreaTest, OnlyTheAreaIsComposedAndTheRootRegionStaysTransparent) {
  HeadlessBackend* desktop = nullptr;
  Application app(MakeHeadless(&desktop));
  Window form(app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(0, 0, 40, 30), .visible = true});
  Window child(app, WindowOptions{.parent = &form, .bounds = Rect::FromSize(10, 10, 20, 10)});
  Fill(form, kRed);
  Fill(child, kBlue);
  Region shape(Rect{0, 0, 40, 30});
  shape.Subtract(Rect{0, 0, 5, 5});
  form.WindowRegion(shape);

  // The output is first filled with yellow so any pixel ComposeArea leaves untouched can be
  // detected.
  PixelBuffer out(40, 30, kYellow);
  const Rect area[] = {Rect{0, 0, 15, 15}, Rect{25, 15, 30, 20}};
  ComposeArea(form, out, area);
  const PixelBuffer full = Compose(form);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = area[0].Contains(x, y) || area[1].Contains(x, y);
      // Inside either rectangle the output must equal the full composition, and outside it must
      // stay yellow.
      ASSERT_EQ(out.At(x, y), inside ? full.At(x, y) : kYellow) << x << "," << y;
    }
  // 2,2 lies in the first area and in the cut-out corner of the form's region, so it comes out as
  // all-zero pixels.
  EXPECT_EQ(out.At(2, 2), 0x00000000u);
  EXPECT_EQ(out.At(12, 12), kBlue);
}
