// The scroll bars' geometry (thumb length and position, parts, drags) and their painting, checked
// without a window: painted into a plain buffer and read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include <corvana/controls/basic/scroll_bar_look.h>
#include <corvana/controls/basic/scroll_bar_skin.h>
#include <corvana/render/skin.h>
#include <corvana/render/surface.h>

using namespace corvana;

namespace {

// ---------------------------------------------------------------------------------------------
// Geometry

struct ThumbLengthRow {
  // Bar length in pixels, LargeChange and Max, followed by the thumb length ScrollThumbLength must
  // return.
  int length;
  int32_t largeChange, max;
  int expected;
};

class ScrollThumbLengths : public ::testing::TestWithParam<ThumbLengthRow> {};

TEST_P(ScrollThumbLengths, FollowTheShareOfTheTrackWithAMinimum) {
  const ThumbLengthRow& r = GetParam();
  // The track is the length minus two 17-pixel arrows, and the thumb takes LargeChange / (Max +
  // LargeChange) of it: 134 leaves 100 and 10 / 110 * 100 rounds to 9; 234 leaves 200 and 10 / 100
  // * 200 = 20; 124 leaves 90 and 90 / 4 = 22.5.
  EXPECT_EQ(ScrollThumbLength(r.length, r.largeChange, r.max), r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollThumbLengths,
    ::testing::Values(ThumbLengthRow{134, 10, 100, 16},  // round(10 / 110 * 100) = 9, raised to 16
                      ThumbLengthRow{234, 10, 90, 20},   // a tenth of a 200-pixel track
                      ThumbLengthRow{124, 1, 3, 22},     // 22.5: halves go to even
                      ThumbLengthRow{128, 1, 3, 24},     // 23.5
                      ThumbLengthRow{134, 0, 100, 16},   // no LargeChange: the smallest thumb
                      ThumbLengthRow{134, 10, 0, 16},    // no Max either
                      ThumbLengthRow{134, 100000, 1, 100},  // nearly all of the track
                      ThumbLengthRow{40, 10, 100, 6},    // a track shorter than 16 is filled
                      ThumbLengthRow{34, 10, 100, 0}));  // no track at all

struct ThumbPosRow {
  int32_t largeChange, max, value;
  bool rightToLeft;
  int expected;
};

class ScrollThumbPositions : public ::testing::TestWithParam<ThumbPosRow> {};

// Position is 17 plus value / Max of the 84-pixel travel: value 50 of 100 gives 17 + 42 = 59, and
// value 1 of 8 gives 17 + 10.5. Right to left counts from Max instead, so value 1 of 8 gives 17 +
// 7 / 8 * 84 = 90.5. Values below 0 or above Max land at 17 or at 101.
TEST_P(ScrollThumbPositions, DivideTheTravelByMax) {
  const ThumbPosRow& r = GetParam();
  const ScrollGeometry g = ComputeScrollGeometry(134, r.largeChange, r.max, r.value, r.rightToLeft);
  EXPECT_EQ(g.thumbPos, r.expected);
}

// A bar 134 pixels long: thumb 16, travel 84.
INSTANTIATE_TEST_SUITE_P(Table, ScrollThumbPositions,
                         ::testing::Values(ThumbPosRow{10, 100, 0, false, 17}, ThumbPosRow{10, 100, -5, false, 17},
                                           ThumbPosRow{10, 100, 50, false, 59}, ThumbPosRow{10, 100, 100, false, 101},
                                           ThumbPosRow{1, 8, 1, false, 28},  // 27.5 to even
                                           ThumbPosRow{10, 100, 0, true, 101}, ThumbPosRow{10, 100, 50, true, 59},
                                           ThumbPosRow{10, 100, 100, true, 17},
                                           ThumbPosRow{10, 100, 500, false, 101},  // beyond Max: at the end
                                           ThumbPosRow{1, 8, 1, true, 90}));  // 90.5 to even

TEST(ScrollGeometryTest, PositionDividesByMaxEvenWithAMinimumAboveZero) {
  // Min 50 does not enter the formula: value 50 of Max 100 sits half way.
  EXPECT_EQ(ComputeScrollGeometry(134, 10, 100, 50, false).thumbPos, 59);
}

TEST(ScrollGeometryTest, PartsFollowWhatIsPainted) {
  // The first arrow covers pixels 0 to 16, the track before the thumb runs to 58, the thumb from
  // 59 to 74, the track after it to 116 and the last arrow from 117 to 133.
  const ScrollGeometry g = ComputeScrollGeometry(134, 10, 100, 50, false);  // thumb [59, 75)
  const struct {
    int along;
    ScrollPart part;
  } rows[] = {{0, kScrollFirstArrow},  {16, kScrollFirstArrow}, {17, kScrollTrackBefore}, {58, kScrollTrackBefore},
              {59, kScrollThumb},      {74, kScrollThumb},      {75, kScrollTrackAfter},   {116, kScrollTrackAfter},
              {117, kScrollLastArrow}, {133, kScrollLastArrow}};
  // Both sides of every boundary are checked, so an off-by-one in any part fails, and the failing
  // position is printed.
  for (const auto& r : rows) EXPECT_EQ(ScrollPartAt(g, r.along), r.part) << r.along;
}

TEST(ScrollGeometryTest, DragsMapTheTravelOntoMax) {
  // Travel 84 pixels for Max 100.
  EXPECT_EQ(ScrollDragValue(0, 60, 102, 84, 0, 100, false), 50);
  // Moving back 42 pixels from 50 takes away 50 and reaches 0.
  EXPECT_EQ(ScrollDragValue(50, 60, 18, 84, 0, 100, false), 0);
  EXPECT_EQ(ScrollDragValue(0, 60, 18, 84, 0, 100, true), 50);  // right to left: leftwards adds
  // Far past the end the result is held at Max 100, and on the next line far before the start at
  // Min 5.
  EXPECT_EQ(ScrollDragValue(10, 60, 400, 84, 0, 100, false), 100);
  EXPECT_EQ(ScrollDragValue(10, 60, -400, 84, 5, 100, false), 5);
  EXPECT_EQ(ScrollDragValue(10, 60, 90, 0, 0, 100, false), 10);  // no room to travel
}

TEST(ScrollGeometryTest, ClampTakesMinThenMax) {
  EXPECT_EQ(ClampScrollValue(300, 0, 255), 255);
  EXPECT_EQ(ClampScrollValue(-3, 0, 255), 0);
  EXPECT_EQ(ClampScrollValue(7, 10, 5), 5);  // Min above Max: Max wins, as the assignment does
  // The value is taken as 64-bit, so one beyond the int32 range is clamped rather than wrapped.
  EXPECT_EQ(ClampScrollValue(int64_t{1} << 40, 0, INT32_MAX), INT32_MAX);
}

// ---------------------------------------------------------------------------------------------
// Painting

OLE_COLOR SkinPixel(int id, int x, int y) { return ColorFromPixel(SkinBitmap(id).Pixels().At(x, y)); }

// Runs every painting test once for each colour scheme; the constructor registers the scroll-bar
// skins before any of them paints or reads a skin bitmap.
class ScrollPaintTest : public ::testing::TestWithParam<XPTheme> {
 public:
  ScrollPaintTest() { RegisterScrollBarSkins(); }

  // Paints a bar of `length` and returns the pixel reader; vertical bars are read transposed.
  void Paint(const ScrollPaintState& st) {
    const bool vertical = st.orientation == ScrollOrientation::Vertical;
    // Seventeen pixels across the bar and its length along it, prefilled with opaque black, so a
    // pixel the painter left alone reads back as black.
    buffer = PixelBuffer(vertical ? 17 : st.geometry.length, vertical ? st.geometry.length : 17, 0xFF000000u);
    Surface s(buffer);
    PaintScrollBar(s, st);
    // Recorded after painting so At reads the new buffer with matching axes.
    vertical_ = vertical;
  }
  OLE_COLOR At(int along, int across) const {
    // Maps (along, across) to (x, y) for a horizontal bar and to (y, x) for a vertical one, so one
    // set of expectations serves both orientations.
    return ColorFromPixel(vertical_ ? buffer.At(across, along) : buffer.At(along, across));
  }
  ScrollPaintState State(XPTheme scheme, int length, int32_t largeChange, int32_t max, int32_t value) {
    // The returned state keeps a pointer to this member table, so the table must outlive every
    // Paint of that state, and calling State again changes the colours every earlier state sees.
    table = ScrollThumbColours(scheme);
    ScrollPaintState st;
    st.scheme = scheme;
    // Always horizontal and left to right; tests set orientation, looks and enabled on the
    // returned state.
    st.geometry = ComputeScrollGeometry(length, largeChange, max, value, false);
    st.thumbColours = &table;
    return st;
  }
  // Every pixel of the bitmap drawn with its top-left at `along` (mirrored for the disabled right
  // arrow).
  void ExpectBitmapAt(int id, int along, bool mirror = false) {
    const PixelBuffer& art = SkinBitmap(id).Pixels();
    // ASSERT stops at the first differing pixel so a wrong bitmap gives one failure; mirror reads
    // column width - 1 - x, so column 0 of a 17-wide bitmap is compared with painted column 16.
    for (int y = 0; y < art.height; ++y)
      for (int x = 0; x < art.width; ++x)
        ASSERT_EQ(At(along + x, y), ColorFromPixel(art.At(mirror ? art.width - 1 - x : x, y)))
            << "bitmap " << id << " at " << x << "," << y;
  }

  PixelBuffer buffer;
  ScrollThumbTable table{};
  bool vertical_ = false;
};

TEST_P(ScrollPaintTest, ArrowsShowTheBitmapOfTheirSchemeAndLook) {
  const XPTheme scheme = GetParam();
  // On a 134-pixel bar the left arrow starts at 0 and the right one at 134 - 17 = 117.
  ScrollPaintState st = State(scheme, 134, 10, 100, 50);
  Paint(st);
  ExpectBitmapAt(ScrollLeftArrowId(scheme, ScrollLook::Normal), 0);
  ExpectBitmapAt(ScrollRightArrowId(scheme, ScrollLook::Normal), 117);
  // Hot on the first arrow and pressed on the last at the same time: each arrow must take its own
  // look.
  st.hotPart = kScrollFirstArrow;
  st.pressedPart = kScrollLastArrow;
  Paint(st);
  ExpectBitmapAt(ScrollLeftArrowId(scheme, ScrollLook::Hot), 0);
  ExpectBitmapAt(ScrollRightArrowId(scheme, ScrollLook::Pressed), 117);
}

TEST_P(ScrollPaintTest, ThumbRowsComeFromTheThumbTableOfItsLook) {
  const XPTheme scheme = GetParam();
  ScrollPaintState st = State(scheme, 134, 10, 100, 50);  // thumb [59, 75)
  for (ScrollLook look : {ScrollLook::Normal, ScrollLook::Hot, ScrollLook::Pressed}) {
    // Only one of hot and pressed points at the thumb in each pass, so each look's rows are read
    // alone.
    st.hotPart = look == ScrollLook::Hot ? kScrollThumb : kScrollNoPart;
    st.pressedPart = look == ScrollLook::Pressed ? kScrollThumb : 0;
    Paint(st);
    // The thumb table is indexed by the look's enum value.
    const ScrollThumbRows& rows = table[static_cast<size_t>(look)];
    for (int y = 0; y < 16; ++y) {
      // Column 60 lies inside the thumb, so row y shows that look's colour for row y, while
      // columns 59 and 74, the thumb's two ends, show row 0's colour all the way down.
      EXPECT_EQ(At(60, y), rows[static_cast<size_t>(y)]) << "row " << y;
      EXPECT_EQ(At(59, y), rows[0]) << "first column, row " << y;
      EXPECT_EQ(At(74, y), rows[0]) << "last column, row " << y;
    }
  }
  // The edge rows are darker than the face between them.
  EXPECT_LT(table[0][0] & 0xFF, table[0][1] & 0xFF);
}

TEST_P(ScrollPaintTest, TrackIsTheSchemesTileAndDarkensWhereHeld) {
  const XPTheme scheme = GetParam();
  ScrollPaintState st = State(scheme, 134, 10, 100, 50);
  Paint(st);
  // The track tile repeats every 3 pixels along the bar, so pixel 20 matches tile column 2 and
  // pixel 100 tile column 1.
  const int tile = ScrollTrackId(scheme);
  for (int y = 0; y < 17; ++y) {
    EXPECT_EQ(At(20, y), SkinPixel(tile, 20 % 3, y)) << y;
    EXPECT_EQ(At(100, y), SkinPixel(tile, 100 % 3, y)) << y;
  }
  // Arrow bitmaps are 16 high on a 17-wide bar, so row 16 under the first arrow is track.
  EXPECT_EQ(At(5, 16), SkinPixel(tile, 5 % 3, 16));  // the track's edge runs under the arrows
  // Holding the track after the thumb darkens only that part, by 40; pixel 20 lies before the
  // thumb at 59 and keeps the plain tile.
  st.pressedPart = kScrollTrackAfter;
  Paint(st);
  EXPECT_EQ(At(100, 8), ShiftColor(SkinPixel(tile, 100 % 3, 8), -40));
  EXPECT_EQ(At(20, 8), SkinPixel(tile, 20 % 3, 8));
}

TEST_P(ScrollPaintTest, GripUsesTheSchemesGripColoursOnALongThumb) {
  const XPTheme scheme = GetParam();
  // A 234-pixel bar leaves a 200-pixel track, and a thumb of 10 / 100 of it is 20 pixels, starting
  // at 17 for value 0.
  ScrollPaintState st = State(scheme, 234, 10, 90, 0);  // thumb [17, 37): 20 pixels
  Paint(st);
  const ScrollGripColors grip = ScrollGripColorsOf(scheme);
  // The 8 by 8 grip is centred along the thumb at 17 + (20 - 8) / 2 = 23 and spans rows 4 to 11 of
  // the 16-high thumb.
  const int along0 = 17 + (20 - 8) / 2;
  EXPECT_EQ(At(along0, 4), grip.light);
  EXPECT_EQ(At(along0 + 1, 5), grip.dark);
  EXPECT_EQ(At(along0 + 7, 11), grip.dark);
  EXPECT_EQ(At(along0 + 1, 4), table[0][4]);  // the key colour lets the thumb show through

  // Indexed by the scheme value, so the entries follow the order xpBlue, xpOliveGreen, xpSilver.
  const OLE_COLOR listed[] = {RGB(140, 176, 248), RGB(140, 157, 115), RGB(142, 149, 162)};
  EXPECT_EQ(grip.dark, listed[scheme]);
  if (scheme == xpOliveGreen) EXPECT_EQ(grip.light, RGB(208, 223, 172));
}

TEST_P(ScrollPaintTest, ShortThumbHasNoGrip) {
  const XPTheme scheme = GetParam();
  // Sixteen pixels is the smallest thumb, at [17, 33) for value 0: rows 1 to 14 must show only
  // thumb colours, the end columns 17 and 32 row 0's colour.
  ScrollPaintState st = State(scheme, 134, 10, 100, 0);  // the 16-pixel thumb
  Paint(st);
  for (int x = 17; x < 33; ++x)
    for (int y = 1; y < 15; ++y) ASSERT_EQ(At(x, y), x == 17 || x == 32 ? table[0][0] : table[0][y]) << x << "," << y;
}

TEST_P(ScrollPaintTest, DisabledBarShowsDisabledArtAndNoThumb) {
  const XPTheme scheme = GetParam();
  ScrollPaintState st = State(scheme, 134, 10, 100, 50);
  st.enabled = false;
  // A hot first arrow on a disabled bar must still show the disabled art.
  st.hotPart = kScrollFirstArrow;
  Paint(st);
  ExpectBitmapAt(ScrollDisabledArrowId(scheme), 0);
  // The right end uses the same disabled bitmap, mirrored.
  ExpectBitmapAt(ScrollDisabledArrowId(scheme), 117, true);
  // At 65 an enabled thumb would cover [59, 75), so finding the disabled track tile there shows no
  // thumb is drawn.
  for (int y = 0; y < 17; ++y) EXPECT_EQ(At(65, y), SkinPixel(kScrollTrackDisabledId, 65 % 3, y));
}

TEST_P(ScrollPaintTest, VerticalBarIsTheTransposeOfTheHorizontalOne) {
  const XPTheme scheme = GetParam();
  // A 150-pixel bar with Max 40 and value 12 puts the thumb away from both ends, and the hot thumb
  // brings a look other than normal into the comparison.
  ScrollPaintState st = State(scheme, 150, 10, 40, 12);
  st.hotPart = kScrollThumb;
  Paint(st);
  // Copied because the next Paint replaces the buffer.
  const PixelBuffer horizontal = buffer;
  st.orientation = ScrollOrientation::Vertical;
  Paint(st);
  ASSERT_EQ(buffer.width, 17);
  ASSERT_EQ(buffer.height, 150);
  for (int along = 0; along < 150; ++along)
    for (int across = 0; across < 17; ++across)
      ASSERT_EQ(buffer.At(across, along), horizontal.At(along, across)) << along << "," << across;
}

std::string SchemeName(const ::testing::TestParamInfo<XPTheme>& info) {
  // Names each instance after its scheme, so a failure reads Blue, Olive or Silver.
  return info.param == xpBlue ? "Blue" : info.param == xpOliveGreen ? "Olive" : "Silver";
}

INSTANTIATE_TEST_SUITE_P(Schemes, ScrollPaintTest, ::testing::Values(xpBlue, xpOliveGreen, xpSilver), SchemeName);

TEST(ScrollSkinTest, BitmapsHaveTheirListedNumbersAndSizes) {
  // Registers the skins before any lookup, as the painting fixture does.
  RegisterScrollBarSkins();
  const struct {
    int id, width, height;
  } rows[] = {{9301, 17, 16}, {9303, 17, 16}, {9304, 17, 16}, {9306, 17, 16}, {9308, 8, 8},
              {9309, 17, 16}, {9312, 17, 16}, {9316, 8, 8},   {9317, 17, 16}, {9320, 17, 16},
              {9324, 8, 8},   {9266, 3, 17},  {9269, 3, 17}};
  // Checks each listed id for its width and height.
  for (const auto& r : rows) {
    const Picture& p = SkinBitmap(r.id);
    EXPECT_EQ(p.Width(), r.width) << r.id;
    EXPECT_EQ(p.Height(), r.height) << r.id;
  }
  // The id functions map a scheme and a look to these numbers.
  EXPECT_EQ(ScrollLeftArrowId(xpOliveGreen, ScrollLook::Hot), 9310);
  EXPECT_EQ(ScrollRightArrowId(xpSilver, ScrollLook::Pressed), 9322);
  EXPECT_EQ(ScrollGripId(xpBlue), 9308);
  EXPECT_EQ(ScrollTrackId(xpSilver), 9268);
  // The arrows of a scheme differ by look, and the right arrow mirrors the left one.
  EXPECT_NE(SkinPixel(9301, 8, 8), SkinPixel(9302, 8, 8));
  // Mirroring a 17-wide arrow sends column 6 to column 17 - 1 - 6 = 10, so pixel (6, 7) of the
  // left arrow equals pixel (10, 7) of the right one.
  EXPECT_EQ(SkinPixel(9301, 6, 7), SkinPixel(9304, 10, 7));
}

}  // namespace
