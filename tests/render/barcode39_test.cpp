#include <corvana/render/barcode39.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <corvana/platform/error.h>
#include <corvana/render/surface.h>

namespace corvana {
namespace {

// The Code 39 table rebuilt from its structure rather than copied: the bars of each character
// follow the two-of-five pattern of its column, and the single wide space says which of four
// groups the character belongs to. The four characters $ / + % have three wide spaces instead.
std::map<std::string, char> ReferenceTable() {
  const char* bar_patterns[10] = {"10001", "01001", "11000", "00101", "10100",
                                  "01100", "00011", "10010", "01010", "00110"};
  const std::pair<int, const char*> groups[4] = {
      {1, "1234567890"}, {2, "ABCDEFGHIJ"}, {3, "KLMNOPQRST"}, {0, "UVWXYZ-. *"}};
  std::map<std::string, char> table;
  for (const auto& [wide_space, chars] : groups) {
    for (int k = 0; k < 10; ++k) {
      std::string elements;
      for (int e = 0; e < 9; ++e) {
        elements += e % 2 == 0 ? bar_patterns[k][e / 2] : (e / 2 == wide_space ? '1' : '0');
      }
      table[elements] = chars[k];
    }
  }
  const std::pair<char, int> extras[4] = {{'$', 3}, {'/', 2}, {'+', 1}, {'%', 0}};
  for (const auto& [c, narrow_space] : extras) {
    std::string elements;
    for (int e = 0; e < 9; ++e) elements += e % 2 == 0 ? '0' : (e / 2 == narrow_space ? '0' : '1');
    table[elements] = c;
  }
  return table;
}

// Reads a barcode back from one pixel row the way a scanner does: measures the runs of dark and
// light pixels, calls a run wide when it is more than twice the narrowest one, and looks up each
// group of nine elements. Returns the text between the start and stop characters, or an error
// text starting with "!".
std::string DecodeRow(const PixelBuffer& buf, int y) {
  std::vector<std::pair<bool, int>> runs;  // dark?, width
  for (int x = 0; x < buf.width; ++x) {
    const bool dark = PixelRed(buf.At(x, y)) < 128;
    if (!runs.empty() && runs.back().first == dark) ++runs.back().second;
    else runs.push_back({dark, 1});
  }
  if (!runs.empty() && !runs.front().first) runs.erase(runs.begin());
  if (!runs.empty() && !runs.back().first) runs.pop_back();
  if (runs.empty()) return "!no bars";
  int narrowest = buf.width;
  for (const auto& r : runs) narrowest = std::min(narrowest, r.second);
  const auto table = ReferenceTable();
  std::string symbol;
  size_t i = 0;
  while (i < runs.size()) {
    if (i + 9 > runs.size()) return "!truncated character";
    std::string elements;
    for (size_t e = 0; e < 9; ++e) elements += runs[i + e].second > 2 * narrowest ? '1' : '0';
    const auto it = table.find(elements);
    if (it == table.end()) return "!unknown pattern " + elements;
    symbol += it->second;
    i += 9;
    if (i < runs.size()) {
      if (runs[i].first || runs[i].second > 2 * narrowest) return "!bad gap";
      ++i;
    }
  }
  if (symbol.size() < 2 || symbol.front() != '*' || symbol.back() != '*') return "!no start/stop: " + symbol;
  return symbol.substr(1, symbol.size() - 2);
}

PixelBuffer WhitePicture(int w, int h) { return PixelBuffer(w, h, PixelFromRgb(255, 255, 255)); }

TEST(Barcode39, DecodesBackFromThePixels) {
  const struct {
    const char* caption;
    const char* decoded;
    int end_x;
  } cases[] = {
      {"CODE-39", "CODE-39", 300}, {"abc 123", "ABC 123", 400}, {"$/+%.", "$/+%.", 2000},
      {"0123456789", "0123456789", 60},  // too little room: drawn at one pixel per narrow element
  };
  for (const auto& c : cases) {
    PixelBuffer buf = WhitePicture(c.end_x + 300, 40);
    Surface surface(buf);
    surface.SetTextColor(RGB(255, 0, 0));
    const auto layout = GenerateBarcode39(surface, c.caption, 10, 5, static_cast<int16_t>(c.end_x), 20, BottomCenter);
    EXPECT_EQ(surface.TextColor(), RGB(0, 0, 0));
    EXPECT_EQ(DecodeRow(buf, 15), c.decoded) << c.caption;
    EXPECT_EQ(layout.bounds.left, 10);
    if (layout.narrow > 1) EXPECT_LE(layout.bounds.right, c.end_x) << c.caption;
    // Nothing outside the bars' rows.
    EXPECT_EQ(buf.At(layout.bounds.left, 4), PixelFromRgb(255, 255, 255));
    EXPECT_EQ(buf.At(layout.bounds.left, 25), PixelFromRgb(255, 255, 255));
    EXPECT_EQ(buf.At(layout.bounds.left, 24), PixelFromRgb(0, 0, 0));
  }
}

TEST(Barcode39, NarrowWidthIsTheLargestThatFits) {
  // "*A*" is 3 characters: 3 * 16 - 1 = 47 narrow units.
  const auto fits3 = LayoutBarcode39("A", 0, 0, 47 * 3 + 46, 10, WithoutLabel);
  EXPECT_EQ(fits3.narrow, 3);
  EXPECT_EQ(fits3.wide, 9);
  EXPECT_EQ(fits3.bounds, (Rect{0, 0, 47 * 3, 10}));
  EXPECT_EQ(fits3.bars.size(), 15u);
  EXPECT_EQ(fits3.symbol, "*A*");
}

TEST(Barcode39, LabelSitsAboveOrBelowAtTheChosenEdge) {
  const struct {
    int position;
    LabelAlign align;
    LabelSide side;
    int x, y;
  } cases[] = {
      {TopLeft, LabelAlign::Left, LabelSide::Above, 10, 50 - kBarcodeLabelGap},
      {TopCenter, LabelAlign::Center, LabelSide::Above, 10 + 47, 50 - kBarcodeLabelGap},
      {TopRight, LabelAlign::Right, LabelSide::Above, 10 + 94, 50 - kBarcodeLabelGap},
      {BottomLeft, LabelAlign::Left, LabelSide::Below, 10, 80 + kBarcodeLabelGap},
      {BottomCenter, LabelAlign::Center, LabelSide::Below, 10 + 47, 80 + kBarcodeLabelGap},
      {BottomRight, LabelAlign::Right, LabelSide::Below, 10 + 94, 80 + kBarcodeLabelGap},
      {42, LabelAlign::Center, LabelSide::Below, 10 + 47, 80 + kBarcodeLabelGap},  // out of range: bottom centre
      {-3, LabelAlign::Center, LabelSide::Below, 10 + 47, 80 + kBarcodeLabelGap},
  };
  for (const auto& c : cases) {
    // "*x*" at two pixels per narrow unit: 94 pixels wide.
    const auto layout =
        LayoutBarcode39("x", 10, 50, 10 + 94, 30, static_cast<LabelBarcodePosition>(c.position));
    ASSERT_TRUE(layout.has_label) << c.position;
    EXPECT_EQ(layout.label.text, "X");
    EXPECT_EQ(layout.label.align, c.align) << c.position;
    EXPECT_EQ(layout.label.side, c.side) << c.position;
    EXPECT_EQ(layout.label.anchor, (Point{c.x, c.y})) << c.position;
  }
  EXPECT_FALSE(LayoutBarcode39("x", 0, 0, 100, 10, WithoutLabel).has_label);
}

TEST(Barcode39, RejectsCharactersOutsideTheSetBeforeDrawing) {
  for (const char* bad : {"A*B", "a@b", "caf\xC3\xA9", "tab\t"}) {
    PixelBuffer buf = WhitePicture(400, 30);
    Surface surface(buf);
    try {
      GenerateBarcode39(surface, bad, 0, 0, 400, 20, BottomCenter);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 5);
    }
    EXPECT_EQ(DecodeRow(buf, 10), "!no bars");
  }
}

TEST(Barcode39, LabelTextIsDrawnOnItsSideOfTheBars) {
  // Ink (non-white pixels) in the rows above the bars, below them, or nowhere outside them.
  auto inkRows = [](const PixelBuffer& buf, int top, int bottom) {
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, buf.height); ++y)
      for (int x = 0; x < buf.width; ++x)
        if (buf.At(x, y) != PixelFromRgb(255, 255, 255)) ++count;
    return count;
  };
  const struct {
    LabelBarcodePosition position;
    bool above, below;
  } cases[] = {{TopCenter, true, false}, {BottomLeft, false, true}, {WithoutLabel, false, false}};
  for (const auto& c : cases) {
    PixelBuffer buf = WhitePicture(400, 100);
    Surface surface(buf);
    const auto layout = GenerateBarcode39(surface, "AB12", 20, 30, 380, 40, c.position);
    EXPECT_EQ(inkRows(buf, 0, layout.bounds.top) > 0, c.above) << c.position;
    EXPECT_EQ(inkRows(buf, layout.bounds.bottom, 100) > 0, c.below) << c.position;
  }
}

}  // namespace
}  // namespace corvana
