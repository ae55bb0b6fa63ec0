/*
 * Checks how MyTransBlt, PaintPicture and PaintPictureX turn a source picture into destination
 * pixels, by drawing small bitmaps and icons onto a PixelBuffer-backed Surface and comparing the
 * resulting colours. Row builds a one-row bitmap and Dest a one-row destination filled with a
 * background colour, so any pixel left at that colour counts as transparent or undrawn. A table of
 * RecolorCase values runs through one parameterised test that covers the per-pixel rules for
 * brush, mono mask, greyscale, blend and transparency colour. Separate tests cover sizing,
 * clipping, icons and the two PaintPicture variants.
 */
#include <corvana/render/trans_blt.h>

#include <gtest/gtest.h>

#include <vector>

using namespace corvana;

namespace {

constexpr OLE_COLOR kMagenta = 0xFF00FF;
constexpr OLE_COLOR kWhite = RGB(255, 255, 255);
constexpr OLE_COLOR kBack = RGB(20, 40, 60);

// A one-row bitmap of the given colours.
Picture Row(std::vector<OLE_COLOR> colors) {
  PixelBuffer p(int(colors.size()), 1);
  for (size_t i = 0; i < colors.size(); ++i) p.pixels[i] = PixelFromColor(colors[i]);
  return Picture(PictureType::Bitmap, std::move(p));
}

// A destination row of n pixels in one colour, and what MyTransBlt left in it.
struct Dest {
  // buf must be declared before s, because members initialise in declaration order and s is built
  // on the already filled buffer.
  explicit Dest(int n, OLE_COLOR back = kBack) : buf(n, 1, PixelFromColor(back)), s(buf) {}
  std::vector<OLE_COLOR> Colors() const {
    std::vector<OLE_COLOR> out;
    for (uint32_t p : buf.pixels) out.push_back(ColorFromPixel(p));
    return out;
  }
  PixelBuffer buf;
  Surface s;
};

using Colors = std::vector<OLE_COLOR>;

// One table row: a source row, the destination fill colour, the options passed to MyTransBlt, and
// the colours the row must hold afterwards; `what` names the row in failure output.
struct RecolorCase {
  const char* what;
  Colors source;
  OLE_COLOR background;
  TransBltOptions options;
  Colors expected;
};

class MyTransBltRecolorTest : public testing::TestWithParam<RecolorCase> {};

TEST_P(MyTransBltRecolorTest, AppliesThePixelRule) {
  const RecolorCase& rc = GetParam();
  Dest d(int(rc.source.size()), rc.background);
  // The drawn region is exactly as wide as the source, so every destination pixel comes from one
  // source pixel.
  MyTransBlt(d.s, 0, 0, int(rc.source.size()), 1, Row(rc.source), rc.options);
  EXPECT_EQ(d.Colors(), rc.expected) << rc.what;
}

// The expected values give the rules worked out below. Mono mask paints pixels with R+G+B at most
// 384 (128+128+128) and leaves 385 transparent. Greyscale maps full red, green and blue to 76, 150
// and 28, so white sums to 254. Blend gives (2*picture + background)/3: black over white is 255/3
// = 85 and white over black is 510/3 = 170. A brush beats greyscale, and greyscale beats blend.
INSTANTIATE_TEST_SUITE_P(
    Cases, MyTransBltRecolorTest,
    testing::Values(
        RecolorCase{"silhouette: sum 384 is painted, 385 is not",
                    {RGB(128, 128, 128), RGB(129, 128, 128)},
                    kWhite,
                    {.BrushColor = 0, .MonoMask = true},
                    {RGB(0, 0, 0), kWhite}},
        RecolorCase{"silhouette in a brush colour",
                    {RGB(0, 0, 0), RGB(255, 255, 255)},
                    kBack,
                    {.BrushColor = int32_t(RGB(10, 20, 30)), .MonoMask = true},
                    {RGB(10, 20, 30), kBack}},
        RecolorCase{"brush without mono paints every opaque pixel",
                    {RGB(0, 0, 0), RGB(255, 255, 255), kMagenta},
                    kBack,
                    {.BrushColor = int32_t(RGB(10, 20, 30))},
                    {RGB(10, 20, 30), RGB(10, 20, 30), kBack}},
        RecolorCase{"greyscale rounds halves to even",
                    {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(128, 128, 128)},
                    kBack,
                    {.isGreyscale = true},
                    {RGB(76, 76, 76), RGB(150, 150, 150), RGB(28, 28, 28), RGB(254, 254, 254), RGB(128, 128, 128)}},
        RecolorCase{"a brush wins over greyscale",
                    {RGB(255, 0, 0)},
                    kBack,
                    {.BrushColor = 0, .isGreyscale = true},
                    {RGB(0, 0, 0)}},
        RecolorCase{"blend is two thirds picture", {RGB(0, 0, 0)}, kWhite, {.XPBlend = true}, {RGB(85, 85, 85)}},
        RecolorCase{"blend of white over black", {kWhite}, RGB(0, 0, 0), {.XPBlend = true}, {RGB(170, 170, 170)}},
        RecolorCase{"greyscale wins over blend",
                    {RGB(0, 255, 0)},
                    kWhite,
                    {.isGreyscale = true, .XPBlend = true},
                    {RGB(150, 150, 150)}},
        RecolorCase{"TransColor 0 means the mask colour", {kMagenta, RGB(1, 2, 3)}, kBack, {}, {kBack, RGB(1, 2, 3)}},
        RecolorCase{"an explicit TransColor",
                    {kMagenta, RGB(1, 2, 3)},
                    kBack,
                    {.TransColor = RGB(1, 2, 3)},
                    {kMagenta, kBack}},
        RecolorCase{"UseMask False draws the mask colour too", {kMagenta}, kBack, {.UseMask = false}, {kMagenta}},
        RecolorCase{"a system mask colour is translated",
                    {RGB(236, 233, 216), RGB(0, 0, 0)},
                    kBack,
                    {.MaskColor = 0x8000000F},
                    {kBack, RGB(0, 0, 0)}}));

// The 4x4 picture is placed at (1,1), so its blue pixels at (1,1) and (2,2) land on (2,2) and
// (3,3) of the 6x6 surface. Every magenta pixel and the one-pixel rim outside the picture must
// stay kBack.
TEST(MyTransBlt, MagentaMaskedPictureLeavesTheBackgroundUnderEveryMagentaPixel) {
  PixelBuffer pix(4, 4, PixelFromColor(kMagenta));
  pix.At(1, 1) = PixelFromColor(RGB(0, 0, 255));
  pix.At(2, 2) = PixelFromColor(RGB(0, 0, 255));
  PixelBuffer buf(6, 6, PixelFromColor(kBack));
  Surface s(buf);
  MyTransBlt(s, 1, 1, 4, 4, Picture(PictureType::Bitmap, pix), {.MaskColor = kMagenta});
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool ink = (x == 2 && y == 2) || (x == 3 && y == 3);
      EXPECT_EQ(ColorFromPixel(buf.At(x, y)), ink ? RGB(0, 0, 255) : kBack) << x << "," << y;
    }
}

// The third call pairs width 0 with a negative height; the zero width alone must still stop
// drawing.
TEST(MyTransBlt, ZeroWidthOrHeightDrawsNothing) {
  const Picture pic = Row({RGB(1, 1, 1), RGB(2, 2, 2)});
  Dest d(2);
  MyTransBlt(d.s, 0, 0, 0, 1, pic);
  MyTransBlt(d.s, 0, 0, 2, 0, pic);
  MyTransBlt(d.s, 0, 0, 0, -1, pic);
  EXPECT_EQ(d.Colors(), (Colors{kBack, kBack}));
}

// Both negative sizes fall back to the 2x2 picture size, so the four pixels at (1..2, 1..2) are
// painted and (3,3) keeps kBack.
TEST(MyTransBlt, NegativeSizesTakeThePicturesSize) {
  PixelBuffer pix(2, 2, PixelFromColor(RGB(9, 9, 9)));
  PixelBuffer buf(4, 4, PixelFromColor(kBack));
  Surface s(buf);
  MyTransBlt(s, 1, 1, -1, -5, Picture(PictureType::Bitmap, pix));
  int painted = 0;
  for (uint32_t p : buf.pixels) painted += ColorFromPixel(p) == RGB(9, 9, 9);
  EXPECT_EQ(painted, 4);
  EXPECT_EQ(ColorFromPixel(buf.At(2, 2)), RGB(9, 9, 9));
  EXPECT_EQ(ColorFromPixel(buf.At(3, 3)), kBack);
}

// The region is 4 wide but the bitmap only 2, so columns 2 and 3 are neither stretched into nor
// tiled and keep their colour.
TEST(MyTransBlt, BitmapSmallerThanTheRegionLeavesTheRestAlone) {
  Dest d(4);
  MyTransBlt(d.s, 0, 0, 4, 1, Row({RGB(1, 1, 1), RGB(2, 2, 2)}));
  EXPECT_EQ(d.Colors(), (Colors{RGB(1, 1, 1), RGB(2, 2, 2), kBack, kBack}));
}

// At x = -1, source column 0 falls off the left edge and column 4 falls past the 3-pixel surface,
// so only source columns 1 to 3 appear.
TEST(MyTransBlt, IsClippedToTheSurface) {
  Dest d(3);
  MyTransBlt(d.s, -1, 0, 5, 1, Row({RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4), RGB(5, 5, 5)}));
  EXPECT_EQ(d.Colors(), (Colors{RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4)}));
}

// An icon's transparent pixels carry the mask colour once it is drawn onto the mask-filled image.
class MyTransBltIconTest : public testing::Test {
 protected:
  // Pixel 1 has alpha 0, which marks it as outside the icon. The tests draw a 3-wide region, so
  // column 2 also lies beyond the icon.
  MyTransBltIconTest() {
    PixelBuffer pix(2, 1);
    pix.pixels[0] = PixelFromRgb(0, 0, 200);     // opaque
    pix.pixels[1] = PixelFromRgb(0, 0, 0, 0);    // outside the icon's mask
    icon = Picture(PictureType::Icon, std::move(pix));
  }
  Picture icon;
};

TEST_F(MyTransBltIconTest, MaskColourAreasStayTransparent) {
  Dest d(3);
  MyTransBlt(d.s, 0, 0, 3, 1, icon, {.MaskColor = kMagenta});
  EXPECT_EQ(d.Colors(), (Colors{RGB(0, 0, 200), kBack, kBack}));
}

// When the transparency colour differs from MaskColor, the magenta fill shows in both the alpha-0
// pixel and the column past the icon's width. Bitmaps leave that area alone.
TEST_F(MyTransBltIconTest, WithAnotherTransColourTheMaskFillShows) {
  Dest d(3);
  MyTransBlt(d.s, 0, 0, 3, 1, icon, {.TransColor = RGB(1, 1, 1), .MaskColor = kMagenta});
  EXPECT_EQ(d.Colors(), (Colors{RGB(0, 0, 200), kMagenta, kMagenta}));
}

// -1 sizes take the icon's 2x1 size. The blue of 200 greys to 22, and the alpha-0 pixel still
// leaves kBack.
TEST_F(MyTransBltIconTest, GreyedIconKeepsItsTransparency) {
  Dest d(2);
  MyTransBlt(d.s, 0, 0, -1, -1, icon, {.isGreyscale = true});
  EXPECT_EQ(d.Colors(), (Colors{RGB(22, 22, 22), kBack}));
}

// --- PaintPicture and PaintPictureX -------------------------------------------------------------

class PaintPictureTest : public testing::Test {
 protected:
  // Each of the four pixels tests a different rule: opaque red, the magenta mask colour, alpha
  // 128, and alpha 0.
  PaintPictureTest() {
    PixelBuffer pix(4, 1);
    pix.pixels[0] = PixelFromRgb(255, 0, 0);
    pix.pixels[1] = PixelFromColor(kMagenta);
    pix.pixels[2] = PixelFromRgb(0, 0, 255, 128);  // half-transparent blue
    pix.pixels[3] = PixelFromRgb(0, 255, 0, 0);    // fully transparent
    pic = Picture(PictureType::Bitmap, std::move(pix));
  }
  Picture pic;
};

// Source columns 0 to 3 go to destination 1 to 4. The magenta pixel is skipped, the alpha-128 blue
// is drawn at full strength, and the alpha-0 pixel leaves white.
TEST_F(PaintPictureTest, DrawsOpaquelyWithoutTheMaskColour) {
  Dest d(5, kWhite);
  PaintPicture(d.s, pic, 1, 0, 4, 1, 0, 0, kMagenta);
  EXPECT_EQ(d.Colors(), (Colors{kWhite, RGB(255, 0, 0), kWhite, RGB(0, 0, 255), kWhite}));
}

// The alpha-128 blue over white blends to 255*(255-128)/255 = 127 in red and green, while blue
// stays 255.
TEST_F(PaintPictureTest, XFormBlendsByAlpha) {
  Dest d(5, kWhite);
  PaintPictureX(d.s, pic, 1, 0, 4, 1, 0, 0, kMagenta);
  EXPECT_EQ(d.Colors(), (Colors{kWhite, RGB(255, 0, 0), kWhite, RGB(127, 127, 255), kWhite}));
}

// With source x 1, destination 0 gets the magenta pixel, which is drawn because no mask colour is
// passed. Destination 1 gets the blue, and the third pixel has no source.
TEST_F(PaintPictureTest, DrawsTheSourceRegionAndNoMaskMeansEveryPixel) {
  Dest d(3, kWhite);
  PaintPicture(d.s, pic, 0, 0, 2, 1, 1, 0);
  EXPECT_EQ(d.Colors(), (Colors{kMagenta, RGB(0, 0, 255), kWhite}));
}

// With source x -2, the first two destination pixels have no source pixels and stay white. The
// 10x3 region is then cut to the 4-wide, 1-high destination. Source x 3 is the alpha-0 pixel, and
// source x 7 lies past the 4-wide picture, so neither call changes e.
TEST_F(PaintPictureTest, RegionsBeyondThePictureAreCut) {
  Dest d(4, kWhite);
  PaintPicture(d.s, pic, 0, 0, 10, 3, -2, 0);
  EXPECT_EQ(d.Colors(), (Colors{kWhite, kWhite, RGB(255, 0, 0), kMagenta}));
  Dest e(2, kWhite);
  PaintPicture(e.s, pic, 0, 0, -1, -1, 3, 0);
  PaintPicture(e.s, pic, 0, 0, 2, 1, 7, 0);
  EXPECT_EQ(e.Colors(), (Colors{kWhite, kWhite}));
}

}  // namespace
