/*
 * Tests the swappable MyFunctions component that drawing primitives and helpers consult. With none
 * installed, every query returns zero, empty or false, and drawing that needs it leaves the canvas
 * untouched. An installed component, including a subclass of LibraryFunctions, answers until its
 * scope ends, separately on each thread. The last part checks the library component's own UTF-8
 * decoding, hex conversion, shading and form gradient.
 */
#include <corvana/render/my_functions.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <corvana/render/primitives.h>
#include <corvana/render/trans_blt.h>

using namespace corvana;

namespace {

constexpr OLE_COLOR kBack = RGB(0, 128, 0);

// An 8 by 8 buffer filled with kBack; Untouched is true only when no pixel has changed from it.
struct Canvas {
  Canvas() : buf(8, 8, PixelFromColor(kBack)), s(buf) {}
  bool Untouched() const {
    for (uint32_t p : buf.pixels)
      if (ColorFromPixel(p) != kBack) return false;
    return true;
  }
  PixelBuffer buf;
  Surface s;
};

// --- The missing component ----------------------------------------------------------------------

struct MissingCase {
  const char* caller;
  std::function<void(Surface&)> call;
};

class MissingComponentTest : public testing::TestWithParam<MissingCase> {
 protected:
  // As a fixture member, this runs every case with no component installed and brings the library
  // one back afterwards.
  ScopedMyFunctions missing_{nullptr};
};

TEST_P(MissingComponentTest, DelegatedDrawingDoesNothing) {
  Canvas c;
  GetParam().call(c.s);
  EXPECT_TRUE(c.Untouched()) << GetParam().caller;
}

const Picture kDot(PictureType::Bitmap, PixelBuffer(2, 2, PixelFromColor(RGB(1, 2, 3))));

// The last two cases fill with the canvas's own back colour, so the canvas still counts as
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Callers, MissingComponentTest,
    testing::Values(
        MissingCase{"DrawGradients",
                    [](Surface& s) { DrawGradients(s, 0, 0, 8, 8, 0, 0xFFFFFF, GradientDirection::Vertical); }},
        MissingCase{"DrawMyGradient", [](Surface& s) { DrawMyGradient(s, 0, 0, 8, 8, xpSilver); }},
        MissingCase{"DrawMyLine", [](Surface& s) { DrawMyLine(s, 0, 0, 7, 7, RGB(1, 2, 3), 3); }},
        MissingCase{"DrawSeparatorLine", [](Surface& s) { DrawSeparatorLine(s, 1, 4, 7, 4); }},
        MissingCase{"PaintPicture", [](Surface& s) { PaintPicture(s, kDot, 0, 0, 2, 2); }},
        MissingCase{"PaintPictureX", [](Surface& s) { PaintPictureX(s, kDot, 0, 0, 2, 2); }},
        MissingCase{"GradientForm clears to a plain back colour only",
                    [](Surface& s) { GradientForm(s, kBack, xpBlue); }},
        MissingCase{"DrawGradient4Pic clears to a plain back colour only",
                    [](Surface& s) { DrawGradient4Pic(s, kBack, xpBlue); }}));

TEST(MissingComponent, AnswersAreZeroOrEmptyAndCallersGoOn) {
  ScopedMyFunctions missing(nullptr);
  // Both a system colour and a plain colour translate to 0.
  EXPECT_EQ(TranslateColor(0x8000000F), 0u);
  EXPECT_EQ(TranslateColor(RGB(1, 2, 3)), 0u);
  EXPECT_EQ(CurrentXPTheme(), 0);
  EXPECT_EQ(GetRvalue(0xFFFFFF), 0);
  EXPECT_EQ(GetBvalue(0xFFFFFF), 0);

  MyFunctions& f = CurrentMyFunctions();
  EXPECT_EQ(f.Shade(RGB(255, 97, 0), 50), 0u);
  EXPECT_FALSE(f.HasWideTextOutput());
  const uint8_t bytes[] = {'a', 'b'};
  EXPECT_EQ(f.BytesToText(bytes), "");
  EXPECT_EQ(f.HexText("ab"), "");
  EXPECT_TRUE(f.SortNumeric(std::vector<double>{2, 1}).empty());
  int key = 'A';
  EXPECT_EQ(f.MaskJudgeKey(key, 1, "999"), "");
  EXPECT_EQ(f.LongToBytes(1234), (std::array<uint8_t, 4>{}));
  EXPECT_FALSE(f.SaveJpeg(kDot, "/nonexistent/x.jpg", 0, 0));

  // Companion objects are inert, never null.
  auto png = f.NewPngImage();
  ASSERT_NE(png, nullptr);
  const uint8_t notPng[] = {1, 2, 3};
  EXPECT_FALSE(png->Load(notPng));
  EXPECT_EQ(png->Width(), 0);
  auto hash = f.NewHashingObject();
  ASSERT_NE(hash, nullptr);
  EXPECT_EQ(hash->MD5("abc"), "");
  ASSERT_NE(f.NewMessageHook(), nullptr);

  // Plain-colour drawing does not need the component; system colours come out black.
  Canvas c;
  FillOrFrameRect(c.s, Rect{0, 0, 1, 1}, RGB(9, 9, 9), RectMode::Fill);
  // 0x8000000F is a system colour, which needs the component to translate, so this cell fills
  // black.
  FillOrFrameRect(c.s, Rect{1, 0, 2, 1}, 0x8000000F, RectMode::Fill);
  EXPECT_EQ(ColorFromPixel(c.buf.At(0, 0)), RGB(9, 9, 9));
  EXPECT_EQ(ColorFromPixel(c.buf.At(1, 0)), 0u);
  // These calls only have to return without failing, and the button palette's face comes out 0.
  DrawBorderStyleX(c.s, 5, kBack);
  MyTransBlt(c.s, 0, 0, 2, 2, kDot);
  EXPECT_EQ(ComputeButtonPalette(ButtonColors{}).Face, 0u);
}

// --- Installing -------------------------------------------------------------------------------

// A component that paints every system colour red: shows the primitives really ask the installed
// component, and how an application extends the library's one by subclassing.
class RedSystemColors : public LibraryFunctions {
 public:
  // Only system colours change; every other colour goes through the library's own translation.
  OLE_COLOR TranslateColor(OLE_COLOR color) override {
    return IsSystemColor(color) ? RGB(255, 0, 0) : LibraryFunctions::TranslateColor(color);
  }
};

TEST(InstallMyFunctions, InstalledComponentAnswersUntilTheScopeEnds) {
  {
    ScopedMyFunctions red(std::make_shared<RedSystemColors>());
    EXPECT_EQ(TranslateColor(0x8000000F), RGB(255, 0, 0));
    EXPECT_EQ(TranslateColor(RGB(1, 2, 3)), RGB(1, 2, 3));
    Canvas c;
    DrawLine(c.s, 0, 0, 3, 0, 0x80000012);
    DrawGradients(c.s, 0, 1, 8, 2, 0x8000000F, 0x8000000F, GradientDirection::Horizontal);
    EXPECT_EQ(ColorFromPixel(c.buf.At(0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(ColorFromPixel(c.buf.At(7, 1)), RGB(255, 0, 0));
  }
  // Once the scope ends, the previous component answers again with the library's colour for this
  // system colour.
  EXPECT_EQ(TranslateColor(0x8000000F), RGB(236, 233, 216));
}

TEST(InstallMyFunctions, UninstallLeavesTheComponentMissingAndReturnsThePrevious) {
  auto previous = InstallMyFunctions(nullptr);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(TranslateColor(0x8000000F), 0u);
  InstallMyFunctions(previous);
  EXPECT_EQ(TranslateColor(0x8000000F), RGB(236, 233, 216));
  {
    ScopedMyFunctions keep(previous);
    // The scope restores what was installed when it was created. After this uninstall, its end
    // brings back previous, so white again translates to itself.
    UninstallMyFunctions();
    EXPECT_EQ(TranslateColor(0xFFFFFF), 0u);
  }
  EXPECT_EQ(TranslateColor(0xFFFFFF), 0xFFFFFFu);
}

TEST(InstallMyFunctions, EachThreadHasItsOwnComponent) {
  ScopedMyFunctions missing(nullptr);
  OLE_COLOR onOtherThread = 0;
  // A new thread sees the library component even though this thread has none installed.
  std::thread([&] { onOtherThread = TranslateColor(0x8000000F); }).join();
  EXPECT_EQ(onOtherThread, RGB(236, 233, 216));
  EXPECT_EQ(TranslateColor(0x8000000F), 0u);
}

// --- The library's component --------------------------------------------------------------------

struct DecodeCase {
  const char* what;
  std::vector<uint8_t> bytes;
  std::string text;
};

class BytesToTextTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(BytesToTextTest, DecodesUtf8AndReplacesMalformedSequences) {
  LibraryFunctions f;
  EXPECT_EQ(f.BytesToText(GetParam().bytes), GetParam().text) << GetParam().what;
}

// EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
#define FFFD "\xEF\xBF\xBD"

// A cut-off but otherwise well-formed sequence gives one replacement. Bytes that cannot start or
// continue a valid sequence give one each: the overlong C0, the surrogate after ED, F4 90 beyond
// U+10FFFF, and lone continuation bytes. NUL passes through as a byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, BytesToTextTest,
    testing::Values(DecodeCase{"empty", {}, ""}, DecodeCase{"ascii", {'T', 'a', 'b', '\t', 'x'}, "Tab\tx"},
                    DecodeCase{"two, three and four bytes",
                               {'h', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80},
                               "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                    DecodeCase{"embedded NUL is kept", {'a', 0, 'b'}, std::string("a\0b", 3)},
                    DecodeCase{"a single Latin-1 byte", {'c', 0xE9, 'd'}, "c" FFFD "d"},
                    DecodeCase{"truncated at the end", {'a', 0xE2, 0x82}, "a" FFFD},
                    DecodeCase{"truncated before ASCII", {0xE2, 0x82, 'z'}, FFFD "z"},
                    DecodeCase{"overlong slash", {0xC0, 0xAF}, FFFD FFFD},
                    DecodeCase{"surrogate", {0xED, 0xA0, 0x80}, FFFD FFFD FFFD},
                    DecodeCase{"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, FFFD FFFD FFFD FFFD},
                    DecodeCase{"lone continuation bytes", {0x80, 0xBF}, FFFD FFFD}));

TEST(LibraryFunctions, HexTextRoundTrips) {
  LibraryFunctions f;
  const std::string bytes("\x00\x7F\x80\xFF", 4);
  EXPECT_EQ(f.HexText(bytes), "007F80FF");
  EXPECT_EQ(f.HexText(""), "");
  // Whitespace between digits is skipped and either case is read; an odd digit count or a non-hex
  // character gives an empty string.
  EXPECT_EQ(f.BytesFromHex("00 7f 80\tFF"), bytes);
  EXPECT_EQ(f.BytesFromHex("ABC"), "");
  EXPECT_EQ(f.BytesFromHex("0G"), "");
}

TEST(LibraryFunctions, ShadeLightensOrDarkensTheTranslatedColour) {
  LibraryFunctions f;
  // Shade adds the amount to each channel and clamps to 0..255: 97 plus 50 is 147, and 255 plus 50
  // stays 255. A system colour is translated first, so 0x8000000F becomes (236, 233, 216), and
  // minus 64 gives (172, 169, 152).
  EXPECT_EQ(f.Shade(RGB(255, 97, 0), 50), RGB(255, 147, 50));
  EXPECT_EQ(f.Shade(RGB(198, 195, 215), -20), RGB(178, 175, 195));
  EXPECT_EQ(f.Shade(0x8000000F, -64), RGB(172, 169, 152));
}

TEST(LibraryFunctions, HasWideTextOutput) { EXPECT_TRUE(LibraryFunctions().HasWideTextOutput()); }

TEST(LibraryFunctions, FormGradientFillsTheGivenSize) {
  LibraryFunctions f;
  Canvas c;
  // Only the 4 by 5 area is painted; the pixels just right of it and just below it keep kBack.
  f.FormGradient(c.s, xpBlue, 4, 5);
  EXPECT_EQ(ColorFromPixel(c.buf.At(0, 0)), RGB(255, 255, 255));
  EXPECT_EQ(ColorFromPixel(c.buf.At(3, 4)), RGB(129, 169, 226));
  EXPECT_EQ(ColorFromPixel(c.buf.At(4, 0)), kBack);
  EXPECT_EQ(ColorFromPixel(c.buf.At(0, 5)), kBack);
}

}  // namespace
