// The check box and option button glyphs: numbering, exact pixels of each state, the three
// schemes, and transparent drawing.
#include <gtest/gtest.h>

#include <string>

#include <corvana/controls/basic/check_glyphs.h>
#include "framework/error_number.h"
#include <corvana/platform/pixel_buffer.h>
#include <corvana/render/surface.h>

using namespace corvana;
using corvana::testing_support::ErrorNumberOf;

namespace {

// Reads one pixel of the stored glyph picture for an id and scheme and converts it to an
// OLE_COLOR, so each expectation below can be written as an RGB value.
OLE_COLOR GlyphPixel(int id, XPTheme scheme, int x, int y) {
  return ColorFromPixel(CheckGlyph(id, scheme).Pixels().At(x, y));
}

// Each row gives a check box value, an enabled flag and a look, then the check box id and option
// button id they must map to; an option id of 0 skips the option button check, which is used for
// value 2 because OptionButtonGlyphId takes value != 0 as a bool and cannot express a third state.
TEST(CheckGlyphIds, FollowTheResourceNumbering) {
  struct Row {
    int value;
    bool enabled;
    GlyphLook look;
    int check;
    int option;
  };
  // The rows show that a disabled control ignores the look: Normal and Hot both give 7004 for the
  // check box and 9400 for the option button.
  const Row rows[] = {
      {0, true, GlyphLook::Normal, 7001, 9401}, {0, true, GlyphLook::Hot, 7002, 9402},
      {0, true, GlyphLook::Pressed, 7003, 9403}, {0, false, GlyphLook::Normal, 7004, 9400},
      {0, false, GlyphLook::Hot, 7004, 9400},   {1, true, GlyphLook::Normal, 7005, 9405},
      {1, true, GlyphLook::Pressed, 7007, 9407}, {1, false, GlyphLook::Pressed, 7008, 9404},
      {2, true, GlyphLook::Hot, 7010, 0},       {2, false, GlyphLook::Normal, 7012, 0},
  };
  for (const Row& r : rows) {
    // Traces the expected check box id, so a failing row can be found among the ten.
    SCOPED_TRACE(r.check);
    EXPECT_EQ(CheckBoxGlyphId(r.value, r.enabled, r.look), r.check);
    if (r.option != 0) EXPECT_EQ(OptionButtonGlyphId(r.value != 0, r.enabled, r.look), r.option);
  }
}

// One expected pixel: a label for the failure message, the glyph id, the scheme, a coordinate
// inside the 13 x 13 glyph and the colour it must have.
struct PixelRow {
  const char* what;
  int id;
  XPTheme scheme;
  int x;
  int y;
  OLE_COLOR expected;
};

class GlyphPixels : public ::testing::TestWithParam<PixelRow> {};

TEST_P(GlyphPixels, HasTheArtworkColour) {
  const PixelRow& r = GetParam();
  EXPECT_EQ(GlyphPixel(r.id, r.scheme, r.x, r.y), r.expected) << r.what << " of " << r.id;
}

// Marks the pixels outside the option button's circle; DrawCheckGlyph leaves these unpainted, as
// the transparency test further down checks.
constexpr OLE_COLOR kMagenta = RGB(255, 0, 255);

// Check box samples in blue cover the frame, the face at rows 1, 6 and 11 (the face colour changes
// from row to row), the hot rings, the tick and the greyed square, followed by a few olive and
// silver points.
INSTANTIATE_TEST_SUITE_P(
    CheckBox, GlyphPixels,
    ::testing::Values(
        PixelRow{"frame top-left", 7001, xpBlue, 0, 0, RGB(28, 81, 128)},
        PixelRow{"frame bottom-right", 7001, xpBlue, 12, 12, RGB(28, 81, 128)},
        PixelRow{"face row 1", 7001, xpBlue, 1, 1, RGB(220, 220, 215)},
        PixelRow{"face row 6", 7001, xpBlue, 6, 6, RGB(238, 238, 235)},
        PixelRow{"face row 11", 7001, xpBlue, 11, 11, RGB(255, 255, 255)},
        PixelRow{"hot outer ring", 7002, xpBlue, 1, 6, RGB(248, 179, 48)},
        PixelRow{"hot inner ring", 7002, xpBlue, 10, 10, RGB(253, 216, 137)},
        PixelRow{"hot face row 3", 7002, xpBlue, 3, 3, RGB(227, 227, 223)},
        PixelRow{"pressed face row 1", 7003, xpBlue, 1, 1, RGB(176, 176, 167)},
        PixelRow{"pressed face row 11", 7003, xpBlue, 11, 11, RGB(241, 239, 226)},
        PixelRow{"disabled frame", 7004, xpBlue, 0, 6, RGB(202, 200, 187)},
        PixelRow{"disabled face", 7004, xpBlue, 5, 5, RGB(255, 255, 255)},
        PixelRow{"tick left column", 7005, xpBlue, 3, 5, RGB(33, 161, 33)},
        PixelRow{"tick bottom", 7005, xpBlue, 5, 9, RGB(33, 161, 33)},
        PixelRow{"tick top", 7005, xpBlue, 9, 3, RGB(33, 161, 33)},
        PixelRow{"below the tick's left column", 7005, xpBlue, 3, 8, RGB(245, 245, 243)},
        PixelRow{"right of the tick", 7005, xpBlue, 9, 6, RGB(238, 238, 235)},
        PixelRow{"tick over the hot ring", 7006, xpBlue, 9, 3, RGB(33, 161, 33)},
        PixelRow{"disabled tick", 7008, xpBlue, 5, 9, RGB(202, 200, 187)},
        PixelRow{"greyed square corner", 7009, xpBlue, 3, 3, RGB(123, 198, 123)},
        PixelRow{"greyed square other corner", 7009, xpBlue, 9, 9, RGB(123, 198, 123)},
        PixelRow{"outside the greyed square", 7009, xpBlue, 2, 2, RGB(224, 224, 219)},
        PixelRow{"outside the greyed square below", 7009, xpBlue, 10, 10, RGB(252, 252, 251)},
        PixelRow{"disabled greyed square", 7012, xpBlue, 6, 6, RGB(227, 226, 218)},
        PixelRow{"olive frame", 7001, xpOliveGreen, 0, 0, RGB(96, 119, 48)},
        PixelRow{"olive tick", 7005, xpOliveGreen, 5, 9, RGB(74, 130, 38)},
        PixelRow{"olive pressed face", 7007, xpOliveGreen, 1, 1, RGB(180, 177, 150)},
        PixelRow{"silver frame", 7001, xpSilver, 12, 0, RGB(118, 116, 146)},
        PixelRow{"silver tick", 7005, xpSilver, 3, 5, RGB(76, 97, 152)},
        PixelRow{"silver hot ring", 7002, xpSilver, 1, 1, RGB(255, 196, 64)},
        PixelRow{"silver greyed", 7009, xpSilver, 6, 6, RGB(150, 162, 200)}));

// Option button samples cover the magenta corners outside the circle, the outline, the hot rings,
// the dot and its disabled colour, with olive and silver points at the end.
INSTANTIATE_TEST_SUITE_P(
    OptionButton, GlyphPixels,
    ::testing::Values(
        PixelRow{"corner outside the circle", 9401, xpBlue, 0, 0, kMagenta},
        PixelRow{"inside the corner", 9401, xpBlue, 1, 1, kMagenta},
        PixelRow{"outline top", 9401, xpBlue, 4, 0, RGB(28, 81, 128)},
        PixelRow{"outline left", 9401, xpBlue, 0, 6, RGB(28, 81, 128)},
        PixelRow{"outline shoulder", 9401, xpBlue, 2, 1, RGB(28, 81, 128)},
        PixelRow{"face row 6", 9401, xpBlue, 6, 6, RGB(238, 238, 235)},
        PixelRow{"hot ring under the outline", 9402, xpBlue, 6, 1, RGB(248, 179, 48)},
        PixelRow{"hot ring left", 9402, xpBlue, 1, 6, RGB(248, 179, 48)},
        PixelRow{"hot inner ring", 9402, xpBlue, 6, 2, RGB(253, 216, 137)},
        PixelRow{"hot centre is face", 9402, xpBlue, 6, 6, RGB(238, 238, 235)},
        PixelRow{"pressed face row 1", 9403, xpBlue, 6, 1, RGB(176, 176, 167)},
        PixelRow{"disabled outline", 9400, xpBlue, 4, 0, RGB(202, 200, 187)},
        PixelRow{"disabled face", 9400, xpBlue, 6, 6, RGB(255, 255, 255)},
        PixelRow{"dot centre", 9405, xpBlue, 6, 6, RGB(33, 161, 33)},
        PixelRow{"dot left", 9405, xpBlue, 4, 5, RGB(33, 161, 33)},
        PixelRow{"dot top", 9405, xpBlue, 7, 4, RGB(33, 161, 33)},
        PixelRow{"beside the dot's top", 9405, xpBlue, 4, 4, RGB(231, 231, 227)},
        PixelRow{"dot on the hot look", 9406, xpBlue, 6, 8, RGB(33, 161, 33)},
        PixelRow{"ring on the hot set look", 9406, xpBlue, 4, 1, RGB(248, 179, 48)},
        PixelRow{"disabled dot", 9404, xpBlue, 6, 6, RGB(202, 200, 187)},
        PixelRow{"olive outline", 9401, xpOliveGreen, 12, 6, RGB(96, 119, 48)},
        PixelRow{"silver dot", 9405, xpSilver, 6, 6, RGB(76, 97, 152)},
        PixelRow{"silver hot ring", 9402, xpSilver, 4, 1, RGB(255, 196, 64)},
        PixelRow{"silver corner", 9407, xpSilver, 12, 12, kMagenta}));

TEST(CheckGlyphs, EveryGlyphOfEverySchemeIsThirteenSquareWithMagentaOnlyOutsideTheCircle) {
  for (XPTheme scheme : {xpBlue, xpOliveGreen, xpSilver}) {
    // Takes every check box id from 7001 to 7012 in each of the three schemes.
    for (int id = 7001; id <= 7012; ++id) {
      SCOPED_TRACE(std::to_string(id) + " scheme " + std::to_string(scheme));
      const Picture& glyph = CheckGlyph(id, scheme);
      ASSERT_EQ(glyph.Width(), 13);
      ASSERT_EQ(glyph.Height(), 13);
      // A check box glyph fills its whole 13 x 13 box, so none of its 169 pixels may be magenta.
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_NE(GlyphPixel(id, scheme, x, y), kMagenta) << x << "," << y;
    }
    // Takes every option button id from 9400 to 9407.
    for (int id = 9400; id <= 9407; ++id) {
      SCOPED_TRACE(std::to_string(id) + " scheme " + std::to_string(scheme));
      const Picture& glyph = CheckGlyph(id, scheme);
      ASSERT_EQ(glyph.Width(), 13);
      ASSERT_EQ(glyph.Height(), 13);
      // A pixel must be magenta exactly when kOptionCircle holds '.' at that row and column, so
      // the mask is checked in both directions.
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
          EXPECT_EQ(GlyphPixel(id, scheme, x, y) == kMagenta, kOptionCircle[y][x] == '.') << x << "," << y;
    }
  }
}

TEST(CheckGlyphs, SchemesDifferAndAnUnknownSchemeDrawsBlue) {
  EXPECT_NE(GlyphPixel(7001, xpBlue, 0, 0), GlyphPixel(7001, xpOliveGreen, 0, 0));
  EXPECT_NE(GlyphPixel(7001, xpBlue, 0, 0), GlyphPixel(7001, xpSilver, 0, 0));
  // xpDefault is not one of the three schemes, and its tick pixel must match the blue scheme's.
  EXPECT_EQ(GlyphPixel(7005, xpDefault, 5, 9), GlyphPixel(7005, xpBlue, 5, 9));
}

TEST(CheckGlyphs, DrawingLeavesTheMagentaCornersTransparent) {
  // A 20 x 20 background of RGB(10, 20, 30) lets pixels left transparent be told apart from
  // painted ones.
  PixelBuffer buffer(20, 20, PixelFromColor(RGB(10, 20, 30)));
  Surface surface(buffer);
  // Draws the set option button glyph with its top-left corner at (3, 4).
  DrawCheckGlyph(surface, 3, 4, 9405, xpBlue);
  // This is glyph pixel (0, 0), a magenta corner, so the background stays.
  EXPECT_EQ(surface.GetPixel(3, 4), RGB(10, 20, 30));
  // Glyph pixel (4, 0) is the outline.
  EXPECT_EQ(surface.GetPixel(3 + 4, 4), RGB(28, 81, 128));
  // Glyph pixel (6, 6) is the centre of the dot.
  EXPECT_EQ(surface.GetPixel(3 + 6, 4 + 6), RGB(33, 161, 33));
  // x = 16 is one column past the glyph's 13, so drawing never reached it.
  EXPECT_EQ(surface.GetPixel(3 + 13, 4), RGB(10, 20, 30));
}

TEST(CheckGlyphs, AnIdOutsideTheGroupsIsNotFound) {
  // 7013 is one past the last check box id and 9399 is one before the first option button id; both
  // raise error 326.
  EXPECT_EQ(ErrorNumberOf([] { CheckGlyph(7013, xpBlue); }), 326);
  EXPECT_EQ(ErrorNumberOf([] { CheckGlyph(9399, xpBlue); }), 326);
}

}  // namespace
