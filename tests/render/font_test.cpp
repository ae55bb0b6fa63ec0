// Font resolution, metrics, glyph caching and the agreement of measuring with drawing.
#include <gtest/gtest.h>

#include <corvana/render/font.h>
#include <corvana/render/surface.h>

using namespace corvana;

namespace {

// Builds a FontDesc with 8.25 points as the default size, which Font::Get maps to 11 pixels.
FontDesc Desc(const char* name, double size = 8.25, bool bold = false, bool italic = false) {
  FontDesc d;
  d.name = name;
  d.size = size;
  d.bold = bold;
  d.italic = italic;
  return d;
}

// Every test buffer starts filled with this value, so any other pixel counts as ink.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Bounding box of every pixel that is not white; empty when nothing was drawn.
Rect InkBox(const PixelBuffer& buf) {
  // The box starts inverted, with left at the width and right at zero, so the first ink pixel sets
  // all four sides. If no pixel is found, the box stays empty and an empty Rect is returned.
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

// Sums 255 minus green over all pixels. For black text on white, this grows with how much the
// glyphs cover, which lets bold be compared with regular.
long InkSum(const PixelBuffer& buf) {
  long sum = 0;
  for (uint32_t p : buf.pixels) sum += 255 - PixelGreen(p);
  return sum;
}

// Draws onto a fresh 200 by 30 white buffer with the pen at (x, y); the default colour 0 gives
// black text.
PixelBuffer Draw(const FontPtr& font, std::string_view text, int x = 10, int y = 5, OLE_COLOR color = 0) {
  PixelBuffer buf(200, 30, kWhite);
  Surface s(buf);
  s.SetTextColor(color);
  font->DrawString(s, x, y, text);
  return buf;
}

}  // namespace

// One expected resolution: the requested name, the families accepted for it, and whether the face
// must be fixed pitch.
struct ResolveCase {
  const char* name;
  std::vector<std::string> families;  // the installed face itself, or its stand-in
  bool fixed_pitch;
};

class FontResolution : public testing::TestWithParam<ResolveCase> {};

// Besides the family, a resolved regular face must come from a file, with neither bold nor italic
// synthesized.
TEST_P(FontResolution, WindowsFaceNamesResolveToInstalledFaces) {
  const ResolveCase& c = GetParam();
  const FontPtr font = Font::Get(Desc(c.name));
  EXPECT_NE(std::find(c.families.begin(), c.families.end(), font->FaceFamily()), c.families.end())
      << c.name << " resolved to " << font->FaceFamily();
  EXPECT_EQ(font->IsFixedPitch(), c.fixed_pitch);
  EXPECT_FALSE(font->FacePath().empty());
  EXPECT_FALSE(font->SynthesizedBold());
  EXPECT_FALSE(font->SynthesizedItalic());
}

INSTANTIATE_TEST_SUITE_P(
    Names, FontResolution,
    testing::Values(ResolveCase{"Tahoma", {"Tahoma", "DejaVu Sans"}, false},
                    ResolveCase{"MS Sans Serif", {"MS Sans Serif", "DejaVu Sans"}, false},
                    ResolveCase{"Courier New", {"Courier New", "DejaVu Sans Mono"}, true},
                    ResolveCase{"No Such Face 1234", {"DejaVu Sans"}, false}));

TEST(Font, EqualDescriptionsShareOneFontAndOneGlyphCache) {
  const FontPtr a = Font::Get(Desc("Tahoma"));
  // Equal descriptions return the same Font pointer. Underline alone makes a distinct Font that
  // still reuses the glyph rendered for the same face and size.
  EXPECT_EQ(a, Font::Get(Desc("Tahoma")));
  FontDesc underlined = Desc("Tahoma");
  underlined.underline = true;
  const FontPtr b = Font::Get(underlined);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->GlyphFor('A'), b->GlyphFor('A'));  // same face and size: the glyph was rendered once
  EXPECT_EQ(a->GlyphFor(U'é'), a->GlyphFor(U'é'));
}

TEST(Font, PointsBecomePixelsAt96Dpi) {
  // Pixels are points times 96/72, rounded to the nearest pixel. For example, 8 gives 10.67 and so
  // 11, 10 gives 13.33 and so 13, and 24 gives 32.
  const std::vector<std::pair<double, int>> sizes = {{8.25, 11}, {8, 11}, {9, 12}, {10, 13}, {12, 16}, {24, 32}};
  for (const auto& [points, pixels] : sizes) {
    const FontPtr f = Font::Get(Desc("Tahoma", points));
    EXPECT_EQ(f->PixelSize(), pixels) << points << " pt";
    // Height covers the whole line, so it is never less than the pixel size; at 8.25 points it is
    // 13.
    EXPECT_GE(f->Height(), pixels) << points << " pt";
  }
  EXPECT_EQ(Font::Get(Desc("Tahoma", 0))->PixelSize(), 11);  // an unset size takes the default
  EXPECT_EQ(Font::Get(Desc("Tahoma", 8.25))->Height(), 13);
}

TEST(Font, BoldAndItalicUseStyledOrSynthesizedFaces) {
  const FontPtr regular = Font::Get(Desc("Tahoma"));
  const FontPtr bold = Font::Get(Desc("Tahoma", 8.25, true));
  const FontPtr italic = Font::Get(Desc("Tahoma", 8.25, false, true));
  // Either a styled face file was found or the style was synthesized; both pass.
  EXPECT_TRUE(bold->FaceStyle().find("Bold") != std::string::npos || bold->SynthesizedBold()) << bold->FaceStyle();
  EXPECT_TRUE(italic->FaceStyle().find("Oblique") != std::string::npos ||
              italic->FaceStyle().find("Italic") != std::string::npos || italic->SynthesizedItalic())
      << italic->FaceStyle();
  // Bold must lay down more than a quarter more ink than regular for the same word.
  EXPECT_GT(InkSum(Draw(bold, "Hello")), InkSum(Draw(regular, "Hello")) * 5 / 4);
  EXPECT_NE(Draw(regular, "Hill").pixels, Draw(italic, "Hill").pixels);
  // The slant puts the top of a stem right of its foot.
  const FontPtr large_italic = Font::Get(Desc("Tahoma", 24, false, true));
  const PixelBuffer stem = Draw(large_italic, "l", 10, 0);
  const Rect ink = InkBox(stem);
  // Coverage-weighted mean column of one row, with 255 minus green as each pixel's coverage; a row
  // with no ink gives 0.
  auto mean_x = [&](int y) {
    int sum = 0, count = 0;
    for (int x = 0; x < stem.width; ++x) {
      const int cover = 255 - PixelGreen(stem.At(x, y));
      sum += cover * x, count += cover;
    }
    return count ? double(sum) / count : 0.0;
  };
  // The row just below the top of the ink must sit more than two pixels right of the row just
  // above its bottom.
  EXPECT_GT(mean_x(ink.top + 1), mean_x(ink.bottom - 2) + 2);
}

class MeasureVersusDraw : public testing::TestWithParam<std::tuple<const char*, bool, bool>> {};

// For each style and sample text, measuring and drawing must agree. Layout's width must equal
// TextWidth, and the ink must stay between the pen and the pen plus that width, and between y and
// y plus Height. The samples include non-Latin letters, doubled spaces and a tab.
TEST_P(MeasureVersusDraw, InkStaysInsideTheMeasuredAdvanceBox) {
  const auto [name, bold, italic] = GetParam();
  const FontPtr font = Font::Get(Desc(name, 8.25, bold, italic));
  const std::vector<const char*> texts = {"Hello", "Save As...", "OK", "Cancel", "AVATAR", "Wij", "Ünïcödé",
                                          "Привет мир", "12:00 pm", "a  b", "[Mm]", "x\ty"};
  for (const char* text : texts) {
    const int x = 20, y = 5;
    const Rect ink = InkBox(Draw(font, text, x, y));
    ASSERT_FALSE(ink.IsEmpty()) << text;
    const int width = font->TextWidth(text);
    GlyphRun run;
    font->Layout(text, run);
    EXPECT_EQ(run.width, width) << text;
    // An italic's foot may lean one pixel left of its pen position.
    EXPECT_GE(ink.left, x - (italic ? 1 : 0)) << name << " '" << text << "'";
    EXPECT_LE(ink.right, x + width) << name << " '" << text << "'";
    EXPECT_GE(ink.top, y) << text;
    EXPECT_LE(ink.bottom, y + font->Height()) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, MeasureVersusDraw,
                         testing::Values(std::make_tuple("Tahoma", false, false), std::make_tuple("Tahoma", true, false),
                                         std::make_tuple("Tahoma", false, true),
                                         std::make_tuple("Courier New", false, false)));

TEST(Font, CharactersArePlacedAtTheSumOfTheAdvancesBeforeThem) {
  const FontPtr font = Font::Get(Desc("Tahoma"));
  // The sample holds pairs that a kerning table would tighten; each item's x must still be exactly
  // the sum of the plain advances before it.
  const std::string text = "AVAWAY To";
  GlyphRun run;
  font->Layout(text, run);
  ASSERT_EQ(run.items.size(), text.size());
  int pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(run.items[i].x, pen) << i;  // no kerning pulls "AV" or "To" together
    pen += font->GlyphFor(char32_t(text[i]))->advance;
  }
  // The run is as wide as the larger of the advance sum and TextWidth.
  EXPECT_EQ(run.width, std::max(pen, font->TextWidth(text)));
  EXPECT_EQ(Font::Get(Desc("Courier New"))->TextWidth("iiii"), Font::Get(Desc("Courier New"))->TextWidth("MMMM"));
}

TEST(Font, MalformedUtf8DrawsReplacementCharactersAndNeverStalls) {
  const FontPtr font = Font::Get(Desc("Tahoma"));
  // All malformed input must map to this one glyph, so layout items can be checked by pointer.
  const Glyph* replacement = font->GlyphFor(0xFFFD);
  ASSERT_NE(replacement, nullptr);
  // The shape string has one letter per expected layout item: R for the replacement glyph, any
  // other letter for a real glyph. Each rejected byte gets its own item, so a four-byte sequence
  // cut after two bytes gives two replacements.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xFF", "R"},                // not a lead byte
      {"\xC3", "R"},                // cut-off sequence
      {"\xE0\x80\xAF", "RRR"},      // overlong form: each byte rejected on its own
      {"\xED\xA0\x80", "RRR"},      // surrogate
      {"a\xF0\x9F", "aRR"},         // cut-off four-byte sequence after a valid character
      {"\xC3\xA9", "e"},             // valid two-byte character (é)
  };
  for (const auto& [text, shape] : cases) {
    GlyphRun run;
    font->Layout(text, run);
    ASSERT_EQ(run.items.size(), shape.size()) << shape;
    for (size_t i = 0; i < shape.size(); ++i) {
      if (shape[i] == 'R') EXPECT_EQ(run.items[i].glyph, replacement) << shape << " " << i;
      if (shape[i] != 'R') EXPECT_NE(run.items[i].glyph, replacement) << shape << " " << i;
    }
  }
}

TEST(Font, ControlCharactersTakeNoRoomAndTabsAreSpaces) {
  const FontPtr font = Font::Get(Desc("Tahoma"));
  // Bytes 1 and 127 add no width, and a tab measures as one space.
  EXPECT_EQ(font->TextWidth("a\x01\x7f" "b"), font->TextWidth("ab"));
  EXPECT_EQ(font->TextWidth("a\tb"), font->TextWidth("a b"));
  GlyphRun run;
  // With 40 as the third argument, the character after the tab must start exactly at x 40.
  font->Layout("a\tb", run, 40);
  ASSERT_EQ(run.items.size(), 3u);
  EXPECT_EQ(run.items[2].x, 40);
}

TEST(Font, UnderlineAndStrikethroughSpanTheText) {
  FontDesc d = Desc("Tahoma");
  d.underline = true;
  const FontPtr underlined = Font::Get(d);
  d.underline = false;
  d.strikethrough = true;
  const FontPtr struck = Font::Get(d);
  const int x = 10, y = 5;
  // Each line's row is the baseline (y plus Ascent) moved by that font's offset. The whole row
  // must be in the text colour across the measured width, and white one pixel beyond each end.
  for (const auto& [font, row] : {std::pair{underlined, y + underlined->Ascent() + underlined->UnderlineOffset()},
                                  std::pair{struck, y + struck->Ascent() + struck->StrikeoutOffset()}}) {
    const PixelBuffer buf = Draw(font, "a b", x, y, RGB(200, 0, 0));
    const int width = font->TextWidth("a b");
    for (int px = x; px < x + width; ++px) EXPECT_EQ(buf.At(px, row), PixelFromRgb(200, 0, 0)) << px;
    EXPECT_EQ(buf.At(x - 1, row), kWhite);
    EXPECT_EQ(buf.At(x + width, row), kWhite);
  }
  EXPECT_GT(underlined->UnderlineOffset(), 0);                             // below the baseline
  EXPECT_LT(underlined->UnderlineOffset(), underlined->Descent());          // inside the line
  EXPECT_LT(struck->StrikeoutOffset(), 0);                                 // above the baseline
}

TEST(Font, GlyphsAreBlendedInTheTextColour) {
  const FontPtr font = Font::Get(Desc("Tahoma", 12));
  const PixelBuffer buf = Draw(font, "Hm", 10, 5, RGB(0, 0, 255));
  int full = 0;
  // Blending only mixes white toward the text colour. With pure blue text, every inked pixel must
  // keep blue at 255 and equal red and green.
  for (uint32_t p : buf.pixels) {
    if (p == kWhite) continue;
    EXPECT_EQ(PixelBlue(p), 255);
    EXPECT_EQ(PixelRed(p), PixelGreen(p));  // between white and pure blue, nothing else
    full += p == PixelFromRgb(0, 0, 255);
  }
  EXPECT_GT(full, 10);  // the stems are fully covered
}

TEST(Font, DrawingRespectsTheSurfaceClipAndOrigin) {
  const FontPtr font = Font::Get(Desc("Tahoma"));
  PixelBuffer buf(60, 20, kWhite);
  Surface s(buf);
  // Drawing at (0, 0) lands at the origin (5, 2). The clip must cut off the repeated wide letters,
  // so no ink passes column 12.
  s.SetOrigin(Point{5, 2});
  s.SetClip(Rect{0, 0, 12, 20});
  font->DrawString(s, 0, 0, "WWWW");
  const Rect ink = InkBox(buf);
  EXPECT_GE(ink.left, 5);
  EXPECT_LE(ink.right, 12);
  EXPECT_GE(ink.top, 2);
}

TEST(Font, CharactersMissingFromTheFaceComeFromAFallbackFace) {
  // DejaVu Sans Mono has no Hebrew; DejaVu Sans (same package) has.
  const FontPtr mono = Font::Get(Desc("Courier New"));
  // A code point that no face has returns the face's missing-glyph box. The alef must differ from
  // that box both by pointer and by its coverage bitmap.
  const Glyph* missing_everywhere = mono->GlyphFor(0x10FFFD);  // a noncharacter: the face's box
  const Glyph* alef = mono->GlyphFor(0x05D0);
  ASSERT_NE(alef, nullptr);
  EXPECT_NE(alef, missing_everywhere);
  EXPECT_NE(alef->coverage, missing_everywhere->coverage);
  EXPECT_EQ(mono->GlyphFor(0x05D0), alef);  // looked up once
  const PixelBuffer buf = Draw(mono, "a\xD7\x90" "b");  // "a", alef, "b" on one baseline
  EXPECT_FALSE(InkBox(buf).IsEmpty());
  // The fallback glyph must share the baseline, so the ink stays within the primary font's height
  // below y 5.
  EXPECT_LE(InkBox(buf).bottom, 5 + mono->Height());
}
