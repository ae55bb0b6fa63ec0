// The skin artwork registry: registration, lookup by number and name, errors, and lazy drawing.
#include <gtest/gtest.h>

#include <corvana/platform/error.h>
#include <corvana/render/skin.h>
#include <corvana/render/surface.h>

using namespace corvana;

namespace {

// Runs f and returns the number of the corvana Error it throws, or 0 if f returns normally;
// exceptions of any other type are not caught here and reach the test framework.
int ErrorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

// Seven-by-four downward triangle: each string is one row, '#' maps to dark blue and '.' to white,
// so row 0 is all blue and row 3 has blue only in column 3.
PixelText Arrow() {
  return PixelText({{'.', RGB(255, 255, 255)}, {'#', RGB(0, 60, 115)}}, {
                                                                            "#######",
                                                                            ".#####.",
                                                                            "..###..",
                                                                            "...#...",
                                                                        });
}

}  // namespace

TEST(SkinRegistry, PixelTextGivesAnOpaqueBitmapOfItsSize) {
  SkinRegistry skins;
  skins.Register(7001, Arrow());
  const Picture& p = skins.Get(7001);
  EXPECT_EQ(p.Type(), PictureType::Bitmap);
  ASSERT_EQ(p.Width(), 7);
  ASSERT_EQ(p.Height(), 4);
  // At takes column then row: (0, 1) is the first character of the second row, a '.', and (3, 3)
  // is the single '#' of the last row.
  EXPECT_EQ(p.Pixels().At(0, 0), PixelFromColor(RGB(0, 60, 115)));
  EXPECT_EQ(p.Pixels().At(0, 1), PixelFromColor(RGB(255, 255, 255)));
  EXPECT_EQ(p.Pixels().At(3, 3), PixelFromColor(RGB(0, 60, 115)));
  EXPECT_EQ(p.Pixels().At(6, 3), PixelFromColor(RGB(255, 255, 255)));
}

TEST(SkinRegistry, PaintedArtworkIsDrawnOnceAtTheListedSize) {
  SkinRegistry skins;
  int calls = 0;
  // The painter fills only the top 66 of the 330 rows, so row 100 keeps the bitmap's starting
  // value, which the check below expects to be opaque black.
  skins.Register("office2007", 43, 330, [&calls](Surface& s) {
    ++calls;
    s.FillRect(Rect{0, 0, 43, 66}, RGB(250, 220, 120));
    s.PutPixel(42, 329, 0x00123456u);  // a painter's stray alpha does not survive
  });
  EXPECT_EQ(calls, 0);  // nothing is drawn before it is needed
  const Picture& p = skins.Get("office2007");
  EXPECT_EQ(p.Width(), 43);
  EXPECT_EQ(p.Height(), 330);
  EXPECT_EQ(p.Pixels().At(10, 10), PixelFromColor(RGB(250, 220, 120)));
  EXPECT_EQ(p.Pixels().At(10, 100), PixelFromRgb(0, 0, 0));
  // The stray pixel was written with alpha 0x00 and reads back as 0xFF123456, so full alpha is
  // forced after painting.
  EXPECT_EQ(p.Pixels().At(42, 329), 0xFF123456u);
  EXPECT_EQ(&skins.Get("OFFICE2007"), &p);  // names ignore case, and the bitmap is kept
  // Two lookups and a single call show that the painted bitmap is cached after the first Get.
  EXPECT_EQ(calls, 1);
}

TEST(SkinRegistry, NumbersAndNamesAreSeparateKeys) {
  SkinRegistry skins;
  // Each painter fills its one-pixel column with a different grey, so reading pixel (0, 0) shows
  // which registration a lookup reached.
  skins.Register(101, 1, 20, [](Surface& s) { s.FillRect(Rect{0, 0, 1, 20}, RGB(1, 1, 1)); });
  skins.Register("101", 1, 20, [](Surface& s) { s.FillRect(Rect{0, 0, 1, 20}, RGB(2, 2, 2)); });
  EXPECT_TRUE(skins.Contains(101));
  EXPECT_TRUE(skins.Contains("101"));
  EXPECT_FALSE(skins.Contains(102));
  EXPECT_EQ(skins.Get(101).Pixels().At(0, 0), PixelFromColor(RGB(1, 1, 1)));
  EXPECT_EQ(skins.Get("101").Pixels().At(0, 0), PixelFromColor(RGB(2, 2, 2)));
}

TEST(SkinRegistry, Errors) {
  SkinRegistry skins;
  skins.Register(201, Arrow());
  const auto paint = [](Surface&) {};
  // Numbers checked: 326 for an unknown key, by number or by name; 457 for a number already taken,
  // here 201 by Arrow, even when the new entry is a painter; 380 for a zero width, a height of
  // 5000, an empty SkinPainter or malformed pixel text.
  EXPECT_EQ(ErrorNumber([&] { skins.Get(202); }), 326);
  EXPECT_EQ(ErrorNumber([&] { skins.Get("BLOB"); }), 326);
  EXPECT_EQ(ErrorNumber([&] { skins.Register(201, 21, 21, paint); }), 457);
  EXPECT_EQ(ErrorNumber([&] { skins.Register("x", 0, 21, paint); }), 380);
  EXPECT_EQ(ErrorNumber([&] { skins.Register("y", 21, 5000, paint); }), 380);
  EXPECT_EQ(ErrorNumber([&] { skins.Register("z", 21, 21, SkinPainter{}); }), 380);
  EXPECT_EQ(ErrorNumber([] { PixelText({{'#', 0}}, {"##", "#"}); }), 380);   // ragged rows
  EXPECT_EQ(ErrorNumber([] { PixelText({{'#', 0}}, {"#?"}); }), 380);       // colourless character
  EXPECT_EQ(ErrorNumber([] { PixelText({{'#', 0}}, {}); }), 380);
  // The description quotes the missing key as text, so the number 9999 appears as '9999'.
  try {
    skins.Get(9999);
  } catch (const Error& e) {
    EXPECT_EQ(e.Description(), "Resource with identifier '9999' not found");
  }
}

// A painter's Error leaves Get unchanged, number 7 included, and a failed paint is not cached, so
// the next Get calls the painter again and succeeds.
TEST(SkinRegistry, APainterThatFailsIsTriedAgainOnTheNextLookup) {
  SkinRegistry skins;
  bool fail = true;
  skins.Register(30000, 16, 15, [&fail](Surface& s) {
    if (fail) throw Error(7, "Out of memory");
    s.FillRect(Rect{0, 0, 16, 15}, RGB(9, 9, 9));
  });
  EXPECT_EQ(ErrorNumber([&] { skins.Get(30000); }), 7);
  fail = false;
  EXPECT_EQ(skins.Get(30000).Pixels().At(5, 5), PixelFromColor(RGB(9, 9, 9)));
}

TEST(SkinRegistry, LibraryRegistryIsOneForTheProcess) {
  // Library returns the same object on every call; SkinBitmap with a name that was never
  // registered fails with 326, like a missed Get.
  EXPECT_EQ(&SkinRegistry::Library(), &SkinRegistry::Library());
  EXPECT_EQ(ErrorNumber([] { SkinBitmap("no such artwork"); }), 326);
}
