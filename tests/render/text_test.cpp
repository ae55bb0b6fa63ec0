// DrawText with the platform's text-format flags, DrawCaptionText and DrawMyCaption.
// Most checks compare two drawings pixel for pixel: the flag under test against the plain drawing it
// must equal (right alignment = left alignment moved by the free width, and so on).
#include <gtest/gtest.h>

#include <corvana/render/font.h>
#include <corvana/render/surface.h>
#include <corvana/render/text.h>

using namespace corvana;

namespace {

// Background of every test buffer; InkBox counts any other value as ink.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Only the face name is set, and char_ below relies on every character of this face having one
// width.
FontPtr Mono() {
  FontDesc d;
  d.name = "Courier New";
  return Font::Get(d);
}

class TextTest : public testing::Test {
 protected:
  // Draws into a fresh white buffer and returns it; `height` receives DrawText's result.
  PixelBuffer Render(std::string_view text, Rect rect, uint32_t flags, const FontPtr& font = nullptr,
                     int* height = nullptr) {
    PixelBuffer buf(240, 80, kWhite);
    Surface s(buf);
    s.SetFont(font);
    // Tests that pass no font compare against font_ metrics, so a null font is expected to draw in
    // Font::Default().
    const int h = DrawText(s, text, rect, flags);
    if (height) *height = h;
    return buf;
  }

  static Rect InkBox(const PixelBuffer& buf) {
    // Starts inverted (left at the width, right at 0), so the first ink pixel sets all four edges;
    // with no ink the box stays empty and Rect{} is returned, which tests compare against
    // directly.
    Rect box{buf.width, buf.height, 0, 0};
    for (int y = 0; y < buf.height; ++y) {
      for (int x = 0; x < buf.width; ++x) {
        if (buf.At(x, y) == kWhite) continue;
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
    }
    return box.IsEmpty() ? Rect{} : box;
  }

  // Integer division, so a height that is not a whole number of lines is rounded down.
  static int Lines(int height, const Font& font) { return height / font.Height(); }

  const FontPtr font_ = Font::Default();
  const FontPtr mono_ = Mono();
  const int char_ = Mono()->TextWidth("a");  // every character of the monospace face
};

}  // namespace

TEST_F(TextTest, EmptyTextDrawsNothingAndReturnsZero) {
  PixelBuffer buf(50, 20, kWhite);
  Surface s(buf);
  Rect r{0, 0, 50, 20};
  EXPECT_EQ(DrawCaptionText(s, "", r, DT_CENTER | DT_WORDBREAK, false), 0);
  EXPECT_EQ(DrawCaptionText(s, "", r, 0, true), 0);
  EXPECT_EQ(DrawText(s, "", r, 0), 0);
  EXPECT_EQ(InkBox(buf), Rect{});
  EXPECT_EQ(r, (Rect{0, 0, 50, 20}));
}

TEST_F(TextTest, ReturnsTheHeightOfAllLines) {
  const int line = font_->Height();
  // "\r\n" counts as a single break, a lone "\r" also breaks, and the empty line in "one\n\nthree"
  // still takes a line.
  const std::vector<std::pair<const char*, int>> cases = {
      {"one", 1}, {"one\ntwo", 2}, {"one\r\ntwo", 2}, {"one\rtwo\nthree", 3}, {"one\n\nthree", 3}};
  for (const auto& [text, lines] : cases) {
    int height = 0;
    Render(text, Rect{0, 0, 200, 70}, 0, nullptr, &height);
    EXPECT_EQ(height, lines * line) << text;
  }
  int height = 0;
  // With DT_SINGLELINE the newline does not break the text, so the height is one line.
  Render("one\ntwo", Rect{0, 0, 200, 70}, DT_SINGLELINE, nullptr, &height);
  EXPECT_EQ(height, line);
}

TEST_F(TextTest, LinesFollowEachOtherAtTheLineHeight) {
  const PixelBuffer both = Render("Top\r\nBottom", Rect{4, 2, 200, 70}, 0);
  PixelBuffer apart(240, 80, kWhite);
  Surface s(apart);
  Rect first{4, 2, 200, 70}, second{4, 2 + font_->Height(), 200, 70};
  DrawText(s, "Top", first, 0);
  DrawText(s, "Bottom", second, 0);
  // Two lines must equal the same two strings drawn separately, the second one a full font height
  // lower.
  EXPECT_EQ(both.pixels, apart.pixels);
}

TEST_F(TextTest, CalcRectMeasuresWithoutDrawing) {
  PixelBuffer buf(240, 80, kWhite);
  Surface s(buf);
  Rect r{10, 5, 200, 60};
  // DT_CALCRECT keeps left and top, moves right and bottom to fit the text, returns the height and
  // leaves the buffer white.
  const int h = DrawText(s, "Measure me", r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(h, font_->Height());
  EXPECT_EQ(r, (Rect{10, 5, 10 + font_->TextWidth("Measure me"), 5 + font_->Height()}));
  EXPECT_EQ(InkBox(buf), Rect{});

  Rect two{10, 5, 200, 60};
  // For several lines the measured width is that of the widest line.
  DrawText(s, "short\nmuch longer line", two, DT_CALCRECT);
  EXPECT_EQ(two.Width(), font_->TextWidth("much longer line"));
  EXPECT_EQ(two.Height(), 2 * font_->Height());
}

struct WrapCase {
  const char* text;
  int width_chars;      // rectangle width in monospace characters
  int lines;
  int calc_width_chars;  // width DT_CALCRECT reports
  uint32_t extra_flags;
};

class WordBreak : public TextTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(WordBreak, BreaksBetweenWordsAndMeasuresTheResult) {
  const WrapCase& c = GetParam();
  const uint32_t flags = DT_WORDBREAK | c.extra_flags;
  // The zero height does not limit measuring; DT_CALCRECT grows the rectangle to fit every line.
  Rect calc{0, 0, c.width_chars * char_, 0};
  PixelBuffer buf(240, 80, kWhite);
  Surface s(buf);
  s.SetFont(mono_);
  const int h = DrawText(s, c.text, calc, flags | DT_CALCRECT);
  EXPECT_EQ(Lines(h, *mono_), c.lines) << c.text;
  EXPECT_EQ(calc.Height(), c.lines * mono_->Height());
  EXPECT_EQ(calc.Width(), c.calc_width_chars * char_) << c.text;

  int drawn = 0;
  const PixelBuffer out = Render(c.text, Rect{0, 0, c.width_chars * char_, 80}, flags, mono_, &drawn);
  EXPECT_EQ(drawn, h);
  const Rect ink = InkBox(out);
  // The ink must reach into the last line, below lines - 1 line heights, and stop at lines line
  // heights.
  EXPECT_GT(ink.bottom, (c.lines - 1) * mono_->Height()) << "last line drawn";
  EXPECT_LE(ink.bottom, c.lines * mono_->Height());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordBreak,
    testing::Values(WrapCase{"aaa bbb ccc ddd", 7, 2, 7, 0},       // "aaa bbb" fills a line exactly
                    WrapCase{"aaa bbb ccc ddd", 6, 4, 3, 0},       // one word per line
                    WrapCase{"aaa bbb ccc ddd", 15, 1, 15, 0},     // all fits
                    WrapCase{"aaa   bbb", 4, 2, 3, 0},             // spaces at the break vanish
                    WrapCase{"aaaaaaaaaa bb", 5, 2, 10, 0},        // a long word overflows its line
                    WrapCase{"aaaaaaaaaa bb", 5, 2, 5, DT_END_ELLIPSIS},  // ... unless cut with dots
                    WrapCase{"aa\nbbb ccc", 4, 3, 3, 0}));          // hard breaks still count

TEST_F(TextTest, IdeographsFillLinesWithoutSpaces) {
  const char* text = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97";  // three ideographs
  const int one = font_->TextWidth("\xE4\xB8\xAD");
  // The rectangle holds two ideographs, so the three wrap as two and one with no spaces needed:
  // two lines, two glyphs wide.
  Rect r{0, 0, 2 * font_->TextWidth("\xE4\xB8\xAD"), 0};
  PixelBuffer buf(240, 80, kWhite);
  Surface s(buf);
  EXPECT_EQ(DrawText(s, text, r, DT_WORDBREAK | DT_CALCRECT), 2 * font_->Height());
  EXPECT_EQ(r.Width(), 2 * one);
}

TEST_F(TextTest, TooWideCaptionEndsInDotsEvenWithoutTheFlag) {
  for (const FontPtr& font : {font_, mono_}) {
    const std::string text = "Synchronise all records";
    const int width = font->TextWidth("Synchronise al");
    // The expected result: the longest prefix that fits with "..." after it.
    std::string expected;
    // Searches from the longest prefix down for one that still fits with "..." after it. In the
    // monospace face the width is 14 characters: k = 12 ("Synchronise " plus dots) needs 15, while
    // k = 11 needs exactly 14, giving "Synchronise...".
    for (size_t k = text.size(); k > 0; --k) {
      if (font->TextWidth(text.substr(0, k)) + font->TextWidth("...") <= width) {
        expected = text.substr(0, k) + "...";
        break;
      }
    }
    ASSERT_FALSE(expected.empty());
    PixelBuffer caption(240, 80, kWhite), explicit_dots(240, 80, kWhite);
    Surface a(caption), b(explicit_dots);
    a.SetFont(font);
    b.SetFont(font);
    Rect r1{3, 4, 3 + width, 30}, r2 = r1;
    // DrawCaptionText cuts with dots even though only DT_LEFT is passed, and returns one line
    // height.
    EXPECT_EQ(DrawCaptionText(a, text, r1, DT_LEFT, false), font->Height());
    DrawText(b, expected, r2, DT_LEFT);
    EXPECT_EQ(caption.pixels, explicit_dots.pixels) << font->FaceFamily() << ": expected " << expected;
  }
}

TEST_F(TextTest, EllipsisModes) {
  struct Case {
    const char* text;
    const char* shown;
    int width_chars;
    uint32_t flags;
  };
  const std::vector<Case> cases = {
      {"abcdefghij", "abcd...", 7, DT_END_ELLIPSIS},
      {"abcdefghij", "abcd...", 7, DT_END_ELLIPSIS | DT_SINGLELINE},
      {"alpha beta gamma", "alpha beta...", 14, DT_WORD_ELLIPSIS},
      {"alphabetagamma", "alphabeta...", 12, DT_WORD_ELLIPSIS},  // no word end fits: cut like END
      {"C:\\Program Files\\Corvana\\gallery.exe", "C:\\Pro...\\gallery.exe", 21, DT_PATH_ELLIPSIS},
      {"/usr/share/corvana/skins/office.png", "/usr/shar.../office.png", 23, DT_PATH_ELLIPSIS},
      {"no separators here", "no separat...", 13, DT_PATH_ELLIPSIS},
      {"abc", "...", 2, DT_END_ELLIPSIS},  // not even one character fits beside the dots
      {"fits", "fits", 4, DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS},
  };
  for (const Case& c : cases) {
    const Rect r{0, 0, c.width_chars * char_, 20};
    const PixelBuffer cut = Render(c.text, r, c.flags, mono_);
    // The expected text is drawn with DT_NOPREFIX in a wide rectangle, so it is neither cut nor
    // changed by prefix handling.
    const PixelBuffer expected = Render(c.shown, Rect{0, 0, 240, 20}, DT_NOPREFIX, mono_);
    // Pixels are compared only when the shown text fits; "..." needs 3 characters but the
    // rectangle holds 2, so that drawing is clipped, yet the measured width below is still 3
    // characters.
    if (std::string(c.shown).size() * char_ <= size_t(r.Width())) {
      EXPECT_EQ(cut.pixels, expected.pixels) << c.text << " -> " << c.shown;
    }
    Rect calc = r;
    PixelBuffer unused(1, 1);
    Surface s(unused);
    s.SetFont(mono_);
    DrawText(s, c.text, calc, c.flags | DT_CALCRECT);
    EXPECT_EQ(calc.Width(), int(std::string(c.shown).size()) * char_) << c.text;
  }
}

TEST_F(TextTest, AccessKeyPrefixUnderlinesItsCharacter) {
  const int x0 = 5, y0 = 3;
  const PixelBuffer buf = Render("Sa&ve", Rect{x0, y0, 200, 40}, 0, nullptr);
  // The underline row is top + ascent + underline offset, and its span runs from the width of "Sa"
  // to the width of "Sav", covering exactly the 'v'.
  const int row = y0 + font_->Ascent() + font_->UnderlineOffset();
  const int from = x0 + font_->TextWidth("Sa"), to = x0 + font_->TextWidth("Sav");
  for (int x = from; x < to; ++x) EXPECT_EQ(buf.At(x, row), 0xFF000000u) << x;
  EXPECT_EQ(buf.At(from - 1, row), kWhite);
  EXPECT_EQ(buf.At(to, row), kWhite);
  // Apart from the underline, the same pixels as the text without the prefix.
  PixelBuffer plain = Render("Save", Rect{x0, y0, 200, 40}, 0, nullptr);
  // Adding the underline to the plain drawing must reproduce the prefixed one exactly, so the
  // ampersand takes no space.
  for (int x = from; x < to; ++x) plain.At(x, row) = 0xFF000000u;
  EXPECT_EQ(buf.pixels, plain.pixels);
}

TEST_F(TextTest, PrefixFlags) {
  const Rect r{5, 3, 200, 40};
  struct Case {
    const char* text;
    uint32_t flags;
    const char* same_as;  // drawn with DT_NOPREFIX
  };
  const std::vector<Case> cases = {
      {"Fish && Chips", 0, "Fish & Chips"},  // doubled ampersand, no underline
      {"&Save", DT_NOPREFIX, "&Save"},       // prefixes off: the ampersand shows
      {"&Save", DT_HIDEPREFIX, "Save"},      // prefix consumed, underline hidden
      {"Save&", 0, "Save"},                  // a lone final ampersand vanishes
  };
  for (const Case& c : cases) {
    // Each case must match its same_as text drawn with DT_NOPREFIX, pixel for pixel.
    EXPECT_EQ(Render(c.text, r, c.flags).pixels, Render(c.same_as, r, DT_NOPREFIX).pixels) << c.text;
  }
  // Every prefixed character is underlined.
  const PixelBuffer two = Render("&a&b", r, 0);
  const int row = r.top + font_->Ascent() + font_->UnderlineOffset();
  // In "&a&b" both letters are underlined: at the left edge and at the width of "a".
  EXPECT_EQ(two.At(r.left, row), 0xFF000000u);
  EXPECT_EQ(two.At(r.left + font_->TextWidth("a"), row), 0xFF000000u);
}

TEST_F(TextTest, HorizontalAlignmentPlacesEachLine) {
  const Rect r{10, 4, 170, 40};
  const std::string text = "Align me";
  const int w = font_->TextWidth(text);
  const std::vector<std::pair<uint32_t, int>> cases = {
      {DT_LEFT, r.left}, {DT_CENTER, r.left + (r.Width() - w) / 2}, {DT_RIGHT, r.right - w}};
  for (const auto& [flags, left] : cases) {
    const PixelBuffer aligned = Render(text, r, flags);
    // The right edge moves out to 240, so the shifted copy is not clipped where the aligned
    // drawing was not.
    const PixelBuffer moved = Render(text, Rect{left, r.top, 240, r.bottom}, DT_LEFT);
    EXPECT_EQ(aligned.pixels, moved.pixels) << "flags " << flags;
  }
  // Centring applies per line.
  const PixelBuffer two = Render("wide line\nx", r, DT_CENTER);
  const PixelBuffer second = Render("x", Rect{r.left + (r.Width() - font_->TextWidth("x")) / 2,
                                              r.top + font_->Height(), 240, r.bottom}, DT_LEFT);
  const PixelBuffer first = Render("wide line", r, DT_CENTER);
  // The second line, drawn alone at its own centred position, is laid over the first line's
  // drawing; the two-line result must equal the overlay.
  PixelBuffer combined = first;
  for (size_t i = 0; i < combined.pixels.size(); ++i) {
    if (second.pixels[i] != kWhite) combined.pixels[i] = second.pixels[i];
  }
  EXPECT_EQ(two.pixels, combined.pixels);
}

TEST_F(TextTest, VerticalAlignmentAppliesToSingleLines) {
  // If the line height were 13, DT_VCENTER would place the top at 10 + (33 - 13) / 2 = 20 and
  // return 10 + 13 = 23, the distance from the rectangle top to the text bottom; DT_BOTTOM returns
  // the full 33.
  const Rect r{0, 10, 100, 43};  // 33 pixels high
  const int line = font_->Height();
  struct Case {
    uint32_t flags;
    int top;
    int result;
  };
  const std::vector<Case> cases = {
      {DT_SINGLELINE | DT_VCENTER, 10 + (33 - line) / 2, (33 - line) / 2 + line},
      {DT_SINGLELINE | DT_BOTTOM, 43 - line, 33},
      {DT_SINGLELINE, 10, line},
      {DT_VCENTER, 10, line},  // without DT_SINGLELINE the text stays at the top
  };
  for (const Case& c : cases) {
    int height = 0;
    const PixelBuffer got = Render("Middle", r, c.flags, nullptr, &height);
    // The reference is a plain drawing with its top at c.top in a rectangle tall enough not to
    // clip.
    EXPECT_EQ(got.pixels, Render("Middle", Rect{0, c.top, 100, 80}, 0).pixels) << c.flags;
    EXPECT_EQ(height, c.result) << c.flags;
  }
}

TEST_F(TextTest, ClipsToTheRectangleUnlessNoClip) {
  const Rect r{10, 10, 30, 16};
  // The rectangle is 20 by 6 pixels, narrower and shorter than the text, so the clipped ink stays
  // inside it while DT_NOCLIP lets the glyphs spill past the right and bottom edges.
  const Rect clipped = InkBox(Render("Wide text here", r, 0));
  EXPECT_GE(clipped.left, r.left);
  EXPECT_LE(clipped.right, r.right);
  EXPECT_GE(clipped.top, r.top);
  EXPECT_LE(clipped.bottom, r.bottom);
  const Rect free = InkBox(Render("Wide text here", r, DT_NOCLIP));
  EXPECT_GT(free.right, r.right);
  EXPECT_GT(free.bottom, r.bottom);
}

TEST_F(TextTest, ExpandTabsUsesStopsOfEightAverageCharacters) {
  // Tab stops fall every 8 average character widths from the rectangle's left; the expected
  // picture is "b" drawn at the first stop, laid over "a".
  const int stop = 8 * font_->AverageCharWidth();
  PixelBuffer expected = Render("a", Rect{0, 0, 240, 40}, 0);
  const PixelBuffer b = Render("b", Rect{stop, 0, 240, 40}, 0);
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    if (b.pixels[i] != kWhite) expected.pixels[i] = b.pixels[i];
  }
  EXPECT_EQ(Render("a\tb", Rect{0, 0, 240, 40}, DT_EXPANDTABS).pixels, expected.pixels);
  // Without DT_EXPANDTABS a tab is drawn exactly like a space.
  EXPECT_EQ(Render("a\tb", Rect{0, 0, 240, 40}, 0).pixels, Render("a b", Rect{0, 0, 240, 40}, 0).pixels);
}

TEST_F(TextTest, OpaqueBackgroundFillsTheLineBox) {
  PixelBuffer buf(100, 30, kWhite);
  Surface s(buf);
  s.SetBackgroundMode(BackgroundMode::Opaque);
  s.SetBackColor(RGB(0, 255, 0));
  Rect r{5, 5, 100, 30};
  DrawText(s, "ii", r, 0);
  const int w = font_->TextWidth("ii");
  // An opaque background fills exactly the text width by one line height from the rectangle's
  // top-left; the first pixels past either edge stay white.
  EXPECT_EQ(s.GetPixel(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(s.GetPixel(5 + w - 1, 5 + font_->Height() - 1), RGB(0, 255, 0));
  EXPECT_EQ(s.GetPixel(5 + w, 5), RGB(255, 255, 255));
  EXPECT_EQ(s.GetPixel(5, 5 + font_->Height()), RGB(255, 255, 255));
}

TEST_F(TextTest, UnicodeCaptionsDecodeByteStrings) {
  // "été" stored the old way: its UTF-8 bytes as single-byte characters.
  const char* stored = "\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9";  // "Ã©tÃ©"
  const Rect r{0, 0, 200, 30};
  auto caption = [&](std::string_view text, bool unicode) {
    PixelBuffer buf(240, 80, kWhite);
    Surface s(buf);
    Rect rr = r;
    DrawCaptionText(s, text, rr, DT_LEFT, unicode);
    return buf;
  };
  // With unicode set, each character's code is taken as one byte and the bytes are reread as
  // UTF-8, so the code points C3 and A9 of "Ã©" become "é"; without the flag "Ã©" is drawn as it
  // is and looks different.
  EXPECT_EQ(caption(stored, true).pixels, caption("été", false).pixels);
  EXPECT_NE(caption(stored, false).pixels, caption("été", false).pixels);
  // Real Unicode text is drawn as it is.
  EXPECT_EQ(caption("été 中文", true).pixels, caption("été 中文", false).pixels);
  // Tabs in decoded text become spaces.
  EXPECT_EQ(caption("\xC3\x83\xC2\xA9\tx", true).pixels, caption("é x", false).pixels);
}

TEST(CaptionBytes, TextBecomesCodePageBytes) {
  // The é becomes 0xE9 and the € 0x80; a character the code page lacks becomes a single '?'.
  EXPECT_EQ(TextToAnsiBytes("A\xC3\xA9\xE2\x82\xAC"), (std::vector<uint8_t>{'A', 0xE9, 0x80}));  // A é €
  EXPECT_EQ(TextToAnsiBytes("\xE4\xB8\xAD"), (std::vector<uint8_t>{'?'}));  // not in the code page
}

TEST_F(TextTest, DrawMyCaptionSetsTheColourAndDraws) {
  PixelBuffer buf(120, 30, kWhite);
  Surface s(buf);
  // Takes the rectangle as left, top, right, bottom, leaves the given colour set on the surface,
  // and draws like DrawText with DT_END_ELLIPSIS added to the flags.
  const int h = DrawMyCaption(s, "Colour", 5, 5, 115, 25, RGB(0, 128, 0), DT_CENTER);
  EXPECT_EQ(h, font_->Height());
  EXPECT_EQ(s.TextColor(), RGB(0, 128, 0));
  PixelBuffer expected(120, 30, kWhite);
  Surface e(expected);
  e.SetTextColor(RGB(0, 128, 0));
  Rect r{5, 5, 115, 25};
  DrawText(e, "Colour", r, DT_CENTER | DT_END_ELLIPSIS);
  EXPECT_EQ(buf.pixels, expected.pixels);
  bool green = false;
  // Checks that green ink is actually present, so the match above cannot come from two blank
  // drawings.
  for (uint32_t p : buf.pixels) green = green || p == PixelFromRgb(0, 128, 0);
  EXPECT_TRUE(green);
}
