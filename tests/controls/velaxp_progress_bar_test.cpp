// VelaXPProgressBar on a headless form: value arithmetic and its event, the painted bar at exact
// pixels per style, orientation and look, the searching bar on the virtual clock, the two drawing
// methods, the stored format, and downloads of local files on the real clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <corvana/controls/basic/velaxp_progress_bar.h>
#include "controls/labelprog_fixture.h"
#include <corvana/framework/control_registry.h>
#include <corvana/platform/png_writer.h>
#include <corvana/render/primitives.h>

using namespace corvana;
using corvana::labelprog_test::ExpectGolden;
using corvana::labelprog_test::FormFixture;

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// kGreen is the default look's bar colour, as the fresh-bar test checks; kWhite is the empty part
// of the bar.
constexpr OLE_COLOR kWhite = 0xFFFFFF;
constexpr OLE_COLOR kGreen = RGB(40, 210, 43);

// One line of DrawGradient computed independently: start + (end - start) / n * i per channel,
// the step in single precision, rounded half to even.
OLE_COLOR GradientAt(OLE_COLOR start, OLE_COLOR end, int n, int i) {
  // Each channel is taken out by its shift: 0 for red, 8 for green and 16 for blue, the order in
  // which RGB packs them.
  auto channel = [&](int shift) {
    const int s = (start >> shift) & 0xFF, e = (end >> shift) & 0xFF;
    const float step = static_cast<float>(e - s) / static_cast<float>(n);
    // nearbyint uses the default rounding, half to even: a step of 0.5 at i = 1 gives 0, and at i
    // = 3 (1.5) it gives 2.
    return static_cast<int>(std::nearbyint(s + double(step) * i));
  };
  return RGB(channel(0), channel(8), channel(16));
}

// The three arguments of one ProgressAction event, in their order.
struct Action {
  int32_t value, max;
  float percentage;
};

class ProgressTest : public FormFixture {
 public:
  // The clock is virtual by default, so timers run only as the test advances it; the download
  // tests ask for the real clock.
  explicit ProgressTest(ClockKind clock = ClockKind::Virtual) : FormFixture(clock) {}

  // A 102 x 17 bar: with its border the bar area is (2, 2)-(100, 15), 98 long and 13 thick.
  VelaXPProgressBar& AddBar(const std::string& name = "pbLoad", int w = 102, int h = 17) {
    VelaXPProgressBar& b = Add<VelaXPProgressBar>(name, 10, 10, w, h);
    // Every ProgressAction is recorded, so the tests can count events and read their values.
    b.on.ProgressAction += [this](int32_t& v, int32_t& max, float& p) { actions.push_back({v, max, p}); };
    return b;
  }

  std::vector<Action> actions;
};

// ---------------------------------------------------------------------------------------------
// Value

TEST_F(ProgressTest, ValueBecomesAPercentageThroughMaxAndMin) {
  struct Row {
    int32_t min, max, value;
    int32_t percentage;
    float share;
    int32_t readBack;
  };
  // The rows fit this arithmetic: percentage = (value + Min) * 100 / Max, kept within 0..100 and
  // rounded half to even; the event's share is percentage * 100 / Max; and value reads back as
  // percentage * Max / 100 - Min. For example, Max 200 and value 3 give 1.5, which rounds to 2;
  // the share is 2 * 100 / 200 = 1.0 and the read-back is 2 * 200 / 100 = 4.
  const Row rows[] = {
      {0, 100, 50, 50, 50.0f, 50},
      {0, 100, 150, 100, 100.0f, 100},  // a full bar, never more
      {10, 100, 50, 60, 60.0f, 50},     // Min shifts the bar
      {0, 50, 25, 50, 100.0f, 25},      // the share is the percentage over Max
      {0, 100, -5, 0, 0.0f, 0},
      {0, 200, 1, 0, 0.0f, 0},          // 0.5 rounds to even
      {0, 200, 3, 2, 1.0f, 4},          // 1.5 rounds to even
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.min) + " " + std::to_string(row.max) + " " + std::to_string(row.value));
    form = std::make_unique<Form>(app, FormOptions{.Width = 6000, .Height = 4500});
    VelaXPProgressBar& b = AddBar();
    b.Min(row.min);
    b.Max(row.max);
    Show();
    // Clearing after Show drops the events raised during setup, so exactly one event comes from
    // the write.
    actions.clear();
    b.value(row.value);
    EXPECT_EQ(b.Percentage(), row.percentage);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].value, row.percentage);
    EXPECT_EQ(actions[0].max, row.max);
    EXPECT_FLOAT_EQ(actions[0].percentage, row.share);
    EXPECT_EQ(b.value(), row.readBack);
  }
}

TEST_F(ProgressTest, IncreaseAddsToTheValue) {
  VelaXPProgressBar& b = AddBar();
  Show();
  b.value(20);
  // Increase with no argument adds 1.
  b.Increase(15);
  EXPECT_EQ(b.value(), 35);
  b.Increase();
  EXPECT_EQ(b.value(), 36);
}

TEST_F(ProgressTest, WriteWithMaxZeroIsSkipped) {
  VelaXPProgressBar& b = AddBar();
  Show();
  b.value(40);
  actions.clear();
  // With Max 0 the write is skipped: no event is raised and the percentage stays at the earlier
  // 40.
  b.Max(0);
  b.value(10);
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(b.Percentage(), 40);
}

// ---------------------------------------------------------------------------------------------
// Painting

TEST_F(ProgressTest, SmoothFillIsShadedAcrossItsThickness) {
  VelaXPProgressBar& b = AddBar();
  b.ScrollingStyle(ProgressStyle::Smooth);
  Show();
  b.value(50);
  // 49 of 98 pixels from the left edge of the area.
  const OLE_COLOR light = ShiftColor(kGreen, VelaXPProgressBar::kEdgeLight);
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(Pixel(b, 20, 2 + i), GradientAt(light, kGreen, 6, i)) << i;
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(Pixel(b, 20, 8 + i), GradientAt(kGreen, light, 6, i)) << i;
  // Row 8 is the middle of the thickness and pure kGreen from x = 2 to x = 50; x = 51 is past the
  // fill.
  EXPECT_EQ(Pixel(b, 2, 8), kGreen);
  EXPECT_EQ(Pixel(b, 50, 8), kGreen);
  EXPECT_EQ(Pixel(b, 51, 8), kWhite);
  EXPECT_EQ(Pixel(b, 1, 8), kWhite);  // the gap inside the border
  // The top-left corner, the right edge and the bottom row are the border.
  for (auto [x, y] : {Point{0, 0}, Point{101, 8}, Point{50, 16}}) EXPECT_EQ(Pixel(b, x, y), VelaXPProgressBar::kBorderColor);
}

TEST_F(ProgressTest, StandardFillIsCutIntoBlocks) {
  VelaXPProgressBar& b = AddBar();
  Show();
  b.value(50);
  // Blocks of 13 * 2 / 3 = 8 pixels, gaps of 2.
  for (int x : {2, 9, 12, 19, 22, 49}) EXPECT_EQ(Pixel(b, x, 8), kGreen) << x;
  for (int x : {10, 11, 20, 21, 50, 51, 99}) EXPECT_EQ(Pixel(b, x, 8), kWhite) << x;
}

TEST_F(ProgressTest, FillStartsAtTheRightWithRightToLeft) {
  VelaXPProgressBar& b = AddBar();
  b.ScrollingStyle(ProgressStyle::Smooth);
  b.RightToLeft(true);
  Show();
  b.value(50);
  // Mirrored, the 49 pixels run from the right edge at 99 down to 51.
  EXPECT_EQ(Pixel(b, 99, 8), kGreen);
  EXPECT_EQ(Pixel(b, 51, 8), kGreen);
  EXPECT_EQ(Pixel(b, 50, 8), kWhite);
}

TEST_F(ProgressTest, VerticalFillGrowsFromTheBottom) {
  VelaXPProgressBar& b = AddBar("pbTall", 17, 102);
  b.Orientation(cOrientation::Vertical);
  Show();
  b.value(50);
  // Area (2, 2)-(15, 100): 49 rows from the bottom, blocks counted from the bottom.
  for (int y : {99, 92, 89, 52}) EXPECT_EQ(Pixel(b, 8, y), kGreen) << y;
  for (int y : {91, 90, 51, 50, 2}) EXPECT_EQ(Pixel(b, 8, y), kWhite) << y;
  const OLE_COLOR light = ShiftColor(kGreen, VelaXPProgressBar::kEdgeLight);
  // On a vertical bar the shading runs across the width, so both side columns of the area, 2 and
  // 14, take the light edge colour.
  EXPECT_EQ(Pixel(b, 2, 99), light);
  EXPECT_EQ(Pixel(b, 14, 99), light);
}

TEST_F(ProgressTest, WithoutBorderTheBarUsesTheWholeArea) {
  VelaXPProgressBar& b = AddBar();
  // Without the border, the fill reaches both ends of the 102-pixel window, x = 0 and x = 101.
  b.HaveBorder(false);
  b.ScrollingStyle(ProgressStyle::Smooth);
  Show();
  b.value(100);
  EXPECT_EQ(Pixel(b, 0, 8), kGreen);
  EXPECT_EQ(Pixel(b, 101, 8), kGreen);
}

TEST_F(ProgressTest, LooksSetTheBarColour) {
  struct Row {
    ProgressLook look;
    OLE_COLOR colour;
  };
  const Row rows[] = {{ProgressLook::Olive, RGB(228, 134, 74)},
                      {ProgressLook::Silver, RGB(131, 174, 118)},
                      {ProgressLook::Blue, RGB(13, 123, 234)},
                      {ProgressLook::DarkBlue, RGB(57, 90, 183)},
                      {ProgressLook::Default, RGB(40, 210, 43)}};
  VelaXPProgressBar& b = AddBar();
  Show();
  // The bar is full so that each look's colour can be read at (5, 8).
  b.value(100);
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.look));
    changes.clear();
    actions.clear();
    b.ColorScheme(row.look);
    EXPECT_EQ(b.Color(), row.colour);
    EXPECT_EQ(Pixel(b, 5, 8), row.colour);
    // A look change is reported under the key ColorScheme and raises no ProgressAction.
    EXPECT_NE(std::find(changes.begin(), changes.end(), "pbLoad ColorScheme"), changes.end());
    EXPECT_TRUE(actions.empty());
  }
  changes.clear();
  // A colour set directly survives when the same look is assigned again.
  b.ChangeColor(0xFF);
  b.ColorScheme(ProgressLook::Default);  // unchanged look: the colour stays
  EXPECT_EQ(b.Color(), 0xFFu);
  b.ChangeColor(0x8000000Du);  // system colours are stored translated
  EXPECT_EQ(b.Color(), SystemColor(COLOR_HIGHLIGHT));
}

TEST_F(ProgressTest, AutoChangeColorSchemeFollowsTheDefaultScheme) {
  // The default scheme is shared by every control, so it is saved here and put back at the end;
  // the checks are EXPECT, so the restoring line is always reached.
  const XPTheme saved = DefaultScheme();
  VelaXPProgressBar& b = AddBar();
  b.AutoChangeColorScheme(true);
  DefaultScheme(xpOliveGreen);
  Show();
  b.value(100);
  EXPECT_EQ(Pixel(b, 5, 8), RGB(228, 134, 74));
  DefaultScheme(xpBlue);
  // Refresh repaints the bar so the pixel shows the new default scheme.
  b.Refresh();
  EXPECT_EQ(Pixel(b, 5, 8), RGB(13, 123, 234));
  DefaultScheme(saved);
}

TEST_F(ProgressTest, ImageTilesTheFill) {
  VelaXPProgressBar& b = AddBar();
  b.ScrollingStyle(ProgressStyle::Smooth);
  // A 4 x 4 tile of one colour with a dark (0, 0) makes the tiling visible: the dark pixel repeats
  // every 4 pixels from the area's corner at (2, 2), so (6, 6) is dark and (3, 2) is not.
  PixelBuffer pixels(4, 4, PixelFromColor(RGB(200, 0, 200)));
  pixels.At(0, 0) = PixelFromColor(RGB(0, 0, 90));
  b.Image(std::make_shared<Picture>(PictureType::Bitmap, std::move(pixels)));
  Show();
  b.value(50);
  EXPECT_EQ(Pixel(b, 2, 2), RGB(0, 0, 90));
  EXPECT_EQ(Pixel(b, 6, 6), RGB(0, 0, 90));
  EXPECT_EQ(Pixel(b, 3, 2), RGB(200, 0, 200));
  // Beyond the 50 % fill the image is not drawn.
  EXPECT_EQ(Pixel(b, 52, 2), kWhite);
}

// Pixels dark enough to be the black text (no bar colour is).
int Ink(Control& c) {
  const PixelBuffer& store = c.GetWindow()->BackingStore();
  int n = 0;
  for (int y = 0; y < store.height; ++y)
    for (int x = 0; x < store.width; ++x) {
      const OLE_COLOR p = ColorFromPixel(store.At(x, y));
      // Each channel is tested separately; a pixel counts as ink only when red, green and blue are
      // all below 90.
      if ((p & 0xFF) < 90 && ((p >> 8) & 0xFF) < 90 && ((p >> 16) & 0xFF) < 90) ++n;
    }
  return n;
}

TEST_F(ProgressTest, TextShowsThePercentageOrTheSearchText) {
  VelaXPProgressBar& b = AddBar("pbText", 160, 20);
  Show();
  b.value(50);
  // Without ShowText no text is drawn, so there is no ink.
  EXPECT_EQ(Ink(b), 0);
  b.ShowText(true);
  const int percentInk = Ink(b);
  EXPECT_GT(percentInk, 10);
  // While searching, the search text replaces the percentage.
  b.StartSearch();
  // "Searching ..." has more ink than "50%".
  EXPECT_GT(Ink(b), percentInk);
}

// ---------------------------------------------------------------------------------------------
// Searching

TEST_F(ProgressTest, SearchRunsFromMinToFiftyAndRoundOnItsTimer) {
  VelaXPProgressBar& b = AddBar();
  Show();
  b.StartSearch();
  // StartSearch sets State and Max 50 without raising an event; the first tick comes only after 10
  // ms.
  EXPECT_TRUE(b.State());
  EXPECT_EQ(b.Max(), 50);
  EXPECT_TRUE(actions.empty());
  app.AdvanceClock(9);
  EXPECT_TRUE(actions.empty());
  app.AdvanceClock(1);  // Speed 10: every 10 ms
  ASSERT_EQ(actions.size(), 1u);
  // After one tick the value is 1 of 50: the percentage is 1 * 100 / 50 = 2 and the share is 2 *
  // 100 / 50 = 4.
  EXPECT_EQ(b.value(), 1);
  EXPECT_EQ(actions[0].value, 2);
  EXPECT_EQ(actions[0].max, 50);
  EXPECT_FLOAT_EQ(actions[0].percentage, 4.0f);
  app.AdvanceClock(490);
  // 50 ticks in all (10 + 490 ms) reach the full bar. The next tick wraps back to Min, 0, and
  // three more give 3, so there are 50 + 1 + 3 = 54 events.
  EXPECT_EQ(b.value(), 50);
  EXPECT_EQ(b.Percentage(), 100);
  app.AdvanceClock(10);
  EXPECT_EQ(b.value(), 0);  // round again from Min
  app.AdvanceClock(30);
  EXPECT_EQ(b.value(), 3);
  EXPECT_EQ(actions.size(), 54u);

  // Stopping restores Max 100, empties the bar and ends the timer, so more clock raises nothing.
  b.StopSearch();
  EXPECT_FALSE(b.State());
  EXPECT_EQ(b.Max(), 100);
  EXPECT_EQ(b.value(), 0);
  EXPECT_EQ(Pixel(b, 5, 8), kWhite);
  actions.clear();
  app.AdvanceClock(100);
  EXPECT_TRUE(actions.empty());
}

TEST_F(ProgressTest, SpeedSetsTheTickInterval) {
  struct Row {
    int32_t speed;
    int64_t advance;
    int32_t ticks;
  };
  // 100 / Speed milliseconds, rounded half to even: 4 -> 25, 40 -> 2 (2.5), 300 -> 1 (at least).
  const Row rows[] = {{4, 100, 4}, {40, 20, 10}, {300, 20, 20}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.speed);
    form = std::make_unique<Form>(app, FormOptions{.Width = 6000, .Height = 4500});
    VelaXPProgressBar& b = AddBar();
    b.Speed(row.speed);
    Show();
    b.StartSearch();
    app.AdvanceClock(row.advance);
    EXPECT_EQ(b.value(), row.ticks);
    b.StopSearch();
  }
  // Speed 0 is refused at start with Error, and the bar is left not searching.
  VelaXPProgressBar& b = AddBar("pbStill");
  b.Speed(0);
  EXPECT_THROW(b.StartSearch(), Error);
  EXPECT_FALSE(b.State());
}

TEST_F(ProgressTest, StartingTwiceStillStopsBackToTheStyle) {
  VelaXPProgressBar& b = AddBar();
  b.ScrollingStyle(ProgressStyle::Smooth);
  Show();
  b.StartSearch();
  // Starting again while searching must not add a second timer: 20 ms at Speed 10 give 2 ticks.
  b.RunSearchBar();
  app.AdvanceClock(20);
  EXPECT_EQ(b.value(), 2);  // one timer, not two
  b.StopSearch();
  EXPECT_FALSE(b.State());
  // StopSearch brings back the Smooth style even after two starts.
  EXPECT_EQ(b.ScrollingStyle(), ProgressStyle::Smooth);
  b.value(100);
  EXPECT_EQ(Pixel(b, 10, 8), kGreen);  // smooth again: no gap at 10
}

TEST_F(ProgressTest, SearchingPaintsAHatchedRunOfThreeBlocks) {
  VelaXPProgressBar& b = AddBar();
  // HS_SOLID fills the run's blocks fully so single pixels can be checked; the horizontal hatch
  // set afterwards draws only some rows.
  b.BrushStyle(BrushStyle::HS_SOLID);
  Show();
  b.StartSearch();
  app.AdvanceClock(250);  // value 25 of 50: half way
  ASSERT_EQ(b.Percentage(), 50);
  // The run is 3 * 8 + 2 * 2 = 28 long and starts at (98 + 28) / 2 - 28 = 35 in the area.
  for (int x : {37, 44, 47, 54, 57, 64}) EXPECT_EQ(Pixel(b, x, 8), kGreen) << x;
  for (int x : {36, 45, 46, 55, 56, 65, 2}) EXPECT_EQ(Pixel(b, x, 8), kWhite) << x;

  // Changing the brush repaints at once, without waiting for another tick.
  b.BrushStyle(BrushStyle::HS_HORIZONTAL);
  // Row 3 of every 8 is drawn: y = 3 and y = 11.
  EXPECT_EQ(Pixel(b, 40, 3), kGreen);
  EXPECT_EQ(Pixel(b, 40, 11), kGreen);
  EXPECT_EQ(Pixel(b, 40, 4), kWhite);
}

// ---------------------------------------------------------------------------------------------
// Drawing methods

TEST_F(ProgressTest, DrawGradientSpansFromZeroNotFromTheStart) {
  PixelBuffer buffer(200, 40, PixelFromColor(kWhite));
  Surface s(buffer);
  const OLE_COLOR start = RGB(0, 0, 0), end = RGB(200, 100, 50);
  // The first colour argument is where the gradient ends and the second is where it starts, so x =
  // 10 gets start and x = 110 gets end.
  VelaXPProgressBar::DrawGradient(end, start, 10, 5, 100, 20, s, true);
  // 101 vertical lines, x = 10 .. 110, each from y = 5 to 19.
  EXPECT_EQ(s.GetPixel(10, 5), start);
  EXPECT_EQ(s.GetPixel(10, 19), start);
  EXPECT_EQ(s.GetPixel(10, 20), kWhite);
  EXPECT_EQ(s.GetPixel(110, 5), end);
  EXPECT_EQ(s.GetPixel(111, 5), kWhite);
  EXPECT_EQ(s.GetPixel(9, 5), kWhite);
  // x = 60 is step 50 of 100, so each channel is half of end's: (100, 50, 25).
  EXPECT_EQ(s.GetPixel(60, 10), RGB(100, 50, 25));
  EXPECT_EQ(s.GetPixel(11, 10), RGB(2, 1, 0));  // blue 0.5 rounds to 0
  EXPECT_EQ(s.GetPixel(13, 10), RGB(6, 3, 2));  // blue 1.5 rounds to 2
  int lines = 0;
  for (int x = 0; x < 200; ++x) lines += s.GetPixel(x, 12) != kWhite || x == 10;
  EXPECT_EQ(lines, 101);
}

TEST_F(ProgressTest, DrawGradientHorizontalLines) {
  PixelBuffer buffer(40, 40, PixelFromColor(kWhite));
  Surface s(buffer);
  // Here the start is white and the end black; the lines run y = 3..7 (five lines, so four steps),
  // and each spans x = 2 to 29.
  VelaXPProgressBar::DrawGradient(RGB(0, 0, 0), RGB(255, 255, 255), 2, 3, 30, 4, s, false);
  // Lines y = 3 .. 7 from x = 2 to 29.
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(s.GetPixel(15, 3 + i), GradientAt(RGB(255, 255, 255), 0, 4, i)) << i;
  EXPECT_EQ(s.GetPixel(15, 8), kWhite);
  EXPECT_EQ(s.GetPixel(30, 7), kWhite);
  EXPECT_EQ(s.GetPixel(29, 7), 0u);
}

TEST_F(ProgressTest, DrawLineEndsBeforeItsEndPoint) {
  PixelBuffer buffer(20, 10, PixelFromColor(kWhite));
  Surface s(buffer);
  // 0x8000000D is translated the same way as in ChangeColor and paints
  // SystemColor(COLOR_HIGHLIGHT).
  VelaXPProgressBar::DrawLine(2, 3, 8, 3, s, 0x8000000Du);
  // Pixels 2..7 are drawn and the end point 8 is left out.
  for (int x = 2; x < 8; ++x) EXPECT_EQ(s.GetPixel(x, 3), SystemColor(COLOR_HIGHLIGHT)) << x;
  EXPECT_EQ(s.GetPixel(8, 3), kWhite);
  EXPECT_EQ(s.GetPixel(1, 3), kWhite);
}

// ---------------------------------------------------------------------------------------------
// Stored format and registration

TEST_F(ProgressTest, StoredKeysAndRestoringWithoutEvents) {
  VelaXPProgressBar& b = AddBar();
  Show();
  b.Max(200);
  // Each value is set away from its default, so each key must be written.
  b.value(60);
  b.ScrollingStyle(ProgressStyle::Smooth);
  b.Text("Loading");
  b.ColorScheme(ProgressLook::Blue);
  PropertyBag bag;
  b.WriteProperties(bag);
  EXPECT_EQ(bag.Read<int32_t>("Value", 0), 60);
  EXPECT_EQ(bag.Read<int32_t>("Max", 0), 200);
  // The stored numbers: Smooth as 1, Blue as 3, and the colour as a signed 32-bit value cast back
  // to OLE_COLOR.
  EXPECT_EQ(bag.Read<int32_t>("Scrolling", 0), 1);
  EXPECT_EQ(bag.Read<std::string>("text", ""), "Loading");
  EXPECT_EQ(bag.Read<int32_t>("ColorScheme", 0), 3);
  EXPECT_EQ(static_cast<OLE_COLOR>(bag.Read<int32_t>("Color", 0)), RGB(13, 123, 234));
  // HaveBorder and Speed are at their defaults and are left out of the bag.
  EXPECT_FALSE(bag.Contains("HaveBorder"));
  EXPECT_FALSE(bag.Contains("Speed"));

  actions.clear();
  auto copy = std::make_unique<VelaXPProgressBar>();
  auto& loaded = static_cast<VelaXPProgressBar&>(form->Insert(std::move(copy), "pbCopy", Placement{}, &bag));
  EXPECT_EQ(loaded.value(), 60);
  // 60 with Max 200 reads as 30 %: 60 * 100 / 200.
  EXPECT_EQ(loaded.Percentage(), 30);
  EXPECT_EQ(loaded.ScrollingStyle(), ProgressStyle::Smooth);
  EXPECT_EQ(loaded.Text(), "Loading");
  EXPECT_EQ(loaded.Color(), RGB(13, 123, 234));
  // Loading from the bag sets the value without raising ProgressAction.
  EXPECT_TRUE(actions.empty());

  PropertyBag empty;
  auto blank = std::make_unique<VelaXPProgressBar>();
  auto& restored = static_cast<VelaXPProgressBar&>(form->Insert(std::move(blank), "pbBlank", Placement{}, &empty));
  EXPECT_EQ(restored.Max(), 100);
  EXPECT_EQ(restored.Text(), "Searching ...");
  EXPECT_EQ(restored.BrushStyle(), BrushStyle::HS_CROSS);
  // Loaded from an empty bag, the colour is the highlight system colour, while a bar made by its
  // constructor is kGreen, as the next test shows.
  EXPECT_EQ(restored.Color(), SystemColor(COLOR_HIGHLIGHT));
  EXPECT_TRUE(restored.HaveBorder());
}

TEST_F(ProgressTest, FreshBarStartsGreenWithABorder) {
  VelaXPProgressBar& b = AddBar();
  EXPECT_EQ(b.ColorScheme(), ProgressLook::Default);
  EXPECT_EQ(b.Color(), kGreen);
  EXPECT_EQ(b.Max(), 100);
  EXPECT_EQ(b.Min(), 0);
  EXPECT_EQ(b.Text(), "Searching ...");
  EXPECT_TRUE(b.HaveBorder());
  Control& made = form->Add("VelaXPProgressBar", "pbMade", Placement{}, ControlRegistry::Default());
  // Property names match regardless of case here: written as value and read as Value.
  made.SetProperty("value", Variant(int32_t(40)));
  EXPECT_EQ(VariantTo<int32_t>(made.GetProperty("Value")), 40);
}

TEST_F(ProgressTest, LooksMatchThePicturesOnFile) {
  struct Row {
    const char* name;
    ProgressLook look;
    ProgressStyle style;
  };
  const Row rows[] = {{"velaxp_progress_default_standard", ProgressLook::Default, ProgressStyle::Standard},
                      {"velaxp_progress_olive_smooth", ProgressLook::Olive, ProgressStyle::Smooth},
                      {"velaxp_progress_darkblue_standard", ProgressLook::DarkBlue, ProgressStyle::Standard}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    form = std::make_unique<Form>(app, FormOptions{.Width = 6000, .Height = 4500});
    VelaXPProgressBar& b = AddBar("pbGolden", 150, 20);
    b.ColorScheme(row.look);
    b.ScrollingStyle(row.style);
    b.ShowText(true);
    Show();
    b.value(62);
    // Each look and style is compared with its stored reference image at value 62, with the text
    // shown.
    ExpectGolden(b.GetWindow()->BackingStore(), row.name);
  }
}

// ---------------------------------------------------------------------------------------------
// Downloads (real clock: the files are read through the loop)

class ProgressDownloadTest : public ProgressTest {
 protected:
  ProgressDownloadTest()
      : ProgressTest(ClockKind::Real),
        watchdog(app, WindowOptions{.kind = WindowKind::Popup, .bounds = Rect{0, 0, 1, 1}, .visible = false,
                                    .activatable = false}) {
    watchdog.SetHandler([this](Message& msg) -> intptr_t {
      // A timer arriving here means the download took too long: the handler marks the timeout and
      // ends the modal loop so the test cannot hang.
      if (msg.number == WM_TIMER) {
        timed_out = true;
        app.EndModal(0);
      }
      return 0;
    });
    dir = fs::temp_directory_path() / ("corvana_pbdownload_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  ~ProgressDownloadTest() override { fs::remove_all(dir); }

  VelaXPProgressBar& AddDownloadBar() {
    VelaXPProgressBar& b = AddBar();
    // Each progress line records the bytes read, the total, and the status number the control
    // reports.
    b.on.DownloadProgress += [this](int32_t& read, int32_t& max, int32_t& status, std::string&) {
      journal.push_back("Progress " + std::to_string(read) + "/" + std::to_string(max) + " " + std::to_string(status));
    };
    b.on.DownloadComplete += [this](Variant& value, int16_t& type) {
      result = value;
      journal.push_back("Complete " + std::to_string(type));
      // Completion ends the modal loop started by RunToEnd with 1, and an error ends it with 2.
      app.EndModal(1);
    };
    b.on.DownloadError += [this](int32_t& code, std::string& description) {
      journal.push_back("Error " + std::to_string(code));
      error_text = description;
      app.EndModal(2);
    };
    return b;
  }

  void RunToEnd() {
    // A 20-second limit on the real clock; the timer is killed afterwards so it cannot fire during
    // a later run, and the ASSERT fails if the watchdog ended the loop.
    watchdog.SetTimer(1, 20000);
    app.RunModal();
    watchdog.KillTimer(1);
    ASSERT_FALSE(timed_out);
  }

  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir / name;
    // Writes the bytes in binary mode; the stream closes at the end of the statement, before the
    // path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path.string();
  }

  Window watchdog;
  bool timed_out = false;
  Variant result;
  std::string error_text;
  fs::path dir;
};

TEST_F(ProgressDownloadTest, LocalFileMovesTheBarAndCompletesWithItsBytes) {
  std::vector<uint8_t> bytes(200 * 1024);
  // i * 13 cut to a byte gives a varied pattern, so reordered or dropped bytes would not compare
  // equal.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13);
  const std::string path = WriteFile("data.bin", bytes);
  VelaXPProgressBar& b = AddDownloadBar();
  Show();
  b.StartDownload(path);
  // StartDownload returns at once, and no progress is raised until the loop runs.
  EXPECT_TRUE(b.Downloading());
  EXPECT_TRUE(journal.empty());
  RunToEnd();
  // 64 KiB steps of 200 KiB: 32, 64, 96 and 100 %, then the end.
  EXPECT_EQ(journal, (Strings{"Progress 65536/204800 4", "Progress 131072/204800 5", "Progress 196608/204800 5",
                              "Progress 204800/204800 5", "Progress 204800/204800 6", "Complete 2"}));
  // One ProgressAction per progress line, five in all; the first is 65536 * 100 / 204800 = 32.
  ASSERT_EQ(actions.size(), 5u);
  EXPECT_EQ(actions[0].value, 32);
  EXPECT_EQ(actions[2].value, 96);
  EXPECT_EQ(actions[4].value, 100);
  EXPECT_EQ(b.Percentage(), 100);
  // With no type given, the result is the file's bytes and Complete reports type 2.
  EXPECT_EQ(result.ByteArray(), bytes);
  EXPECT_FALSE(b.Downloading());
}

TEST_F(ProgressDownloadTest, FileTypeDecidesTheForm) {
  PixelBuffer pixels(3, 2, PixelFromColor(RGB(1, 2, 3)));
  const std::string png = (dir / "pic.png").string();
  // A real 3 x 2 PNG, so the picture type has something to decode.
  SavePng(pixels, png);
  VelaXPProgressBar& b = AddDownloadBar();
  Show();

  b.StartDownload(png, vbAsyncTypePicture);
  RunToEnd();
  // error_text is printed on failure to show why the download failed.
  ASSERT_EQ(journal.back(), "Complete 0") << error_text;
  auto picture = result.ObjectAs<Picture>();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 3);
  EXPECT_EQ(picture->Height(), 2);

  const std::string text = WriteFile("note.txt", {'h', 'i'});
  b.StartDownload(text, vbAsyncTypeFile);
  RunToEnd();
  ASSERT_EQ(journal.back(), "Complete 1") << error_text;
  const std::string copy = VariantTo<std::string>(result);
  // The file type answers with the path of a copy, not the original path, and the copy holds the
  // same bytes.
  EXPECT_NE(copy, text);
  std::ifstream in(copy, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hi");
  // The copy lives until the next download.
  b.StartDownload(text, vbAsyncTypePicture);
  EXPECT_FALSE(fs::exists(copy));
  RunToEnd();
  // Asking for a picture from a text file fails with error 481.
  EXPECT_EQ(journal.back(), "Error 481");  // "hi" is no picture
}

TEST_F(ProgressDownloadTest, FailuresRaiseDownloadErrorAndLeaveTheBar) {
  VelaXPProgressBar& b = AddDownloadBar();
  Show();
  b.value(30);
  actions.clear();
  // A missing local file raises DownloadError 53 and no progress.
  b.StartDownload((dir / "absent.bin").string());
  RunToEnd();
  EXPECT_EQ(journal, (Strings{"Error 53"}));
  journal.clear();
  // Port 9 on the loopback (discard) has no listener in the test environment.
  b.StartDownload("http://127.0.0.1:9/file");
  RunToEnd();
  EXPECT_EQ(journal, (Strings{"Error 10061"})) << error_text;
  EXPECT_TRUE(actions.empty());
  // A failure moves neither the value nor the events: the bar keeps its 30 %.
  EXPECT_EQ(b.Percentage(), 30);
}

TEST_F(ProgressDownloadTest, CancelledDownloadRaisesNothing) {
  VelaXPProgressBar& b = AddDownloadBar();
  Show();
  b.StartDownload(WriteFile("x.bin", std::vector<uint8_t>(1000, 7)));
  // Cancelling right after the start stops the download before any event.
  b.CancelDownload();
  EXPECT_FALSE(b.Downloading());
  // With no handler to end it, the loop is ended by the watchdog after 50 ms, and nothing may be
  // raised in that time.
  watchdog.SetTimer(1, 50);
  app.RunModal();
  EXPECT_TRUE(journal.empty());
}

TEST_F(ProgressDownloadTest, SaveStringToFileWritesTheBytes) {
  VelaXPProgressBar& b = AddDownloadBar();
  const std::string path = (dir / "saved.txt").string();
  // The string holds a zero byte in the middle, and all three bytes must reach the file.
  b.SaveStringToFile(path, std::string("a\0b", 3));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("a\0b", 3));
  try {
    // Writing into a folder that does not exist throws Error with number 75.
    b.SaveStringToFile((dir / "missing" / "x.txt").string(), "x");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 75);
  }
}

}  // namespace
