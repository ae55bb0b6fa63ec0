/*
 * Turns a caption into a Code 39 symbol. LayoutBarcode39 checks and upper-cases the text, wraps it
 * in start and stop asterisks, and picks pixel widths that fit the span from X to EndX. It then
 * records every bar rectangle and an optional label anchor. GenerateBarcode39 runs that layout
 * first, so a bad character throws before any pixel changes, and then fills the bars and draws the
 * label. PatternOf is the one lookup into the pattern table, used both for checking and for
 * building the bars.
 */
#include <corvana/render/barcode39.h>

#include <algorithm>
#include <array>

#include <corvana/platform/error.h>
#include <corvana/render/color.h>
#include <corvana/render/font.h>
#include <corvana/render/surface.h>
#include <corvana/render/text.h>

namespace corvana {

namespace {

// A wide element is this many narrow widths, which makes kUnitsPerChar 16 narrow units per
// character.
constexpr int kWideRatio = 3;
// A character is six narrow and three wide elements, plus the narrow gap before the next one.
constexpr int kUnitsPerChar = 6 + 3 * kWideRatio + 1;

struct Code {
  char ch;
  const char* wide;  // nine elements, bar first; '1' marks a wide element
};

// The standard Code 39 table.
constexpr std::array<Code, 44> kCodes = {{
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
}};

const char* PatternOf(char c) {
  for (const auto& code : kCodes) {
    if (code.ch == c) return code.wide;
  }
  // Unknown characters give null. LayoutBarcode39 rejects them up front, so the lookup while
  // building bars always finds a pattern.
  return nullptr;
}

}  // namespace

Barcode39Layout LayoutBarcode39(std::string_view StrCaption, int16_t X, int16_t Y, int16_t EndX, int16_t BarHeight,
                                LabelBarcodePosition LabelPosition) {
  std::string text;
  text.reserve(StrCaption.size());
  for (char c : StrCaption) {
    // Only ASCII a-z is folded to upper case; every other byte is checked as it is.
    const char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // The asterisk is in the table, but it is kept for the start and stop characters, so it is
    // refused inside the caption.
    if (up == '*' || PatternOf(up) == nullptr) {
      throw Error(kErrInvalidArgument, "Invalid procedure call or argument: Code 39 cannot encode '" + std::string(1, c) + "'",
                  "GenerateBarcode39");
    }
    text += up;
  }

  Barcode39Layout layout;
  layout.symbol = "*" + text + "*";
  // No gap follows the last character, hence the minus one. For "AB", the symbol "*AB*" takes 4 *
  // 16 - 1 = 63 units. With EndX - X = 200, the narrow width is 3, the wide width is 9 and the
  // bars span 189 pixels.
  const int units = static_cast<int>(layout.symbol.size()) * kUnitsPerChar - 1;
  // The floor of one pixel also covers an EndX at or to the left of X.
  layout.narrow = std::max(1, (EndX - X) / units);
  layout.wide = layout.narrow * kWideRatio;

  const int height = std::max<int>(0, BarHeight);
  int x = X;
  for (size_t i = 0; i < layout.symbol.size(); ++i) {
    if (i > 0) x += layout.narrow;
    const char* pattern = PatternOf(layout.symbol[i]);
    for (int e = 0; e < 9; ++e) {
      const int w = pattern[e] == '1' ? layout.wide : layout.narrow;
      // Even-numbered elements are bars and get a rectangle; odd-numbered ones are spaces that
      // only advance x.
      if (e % 2 == 0) layout.bars.push_back(Rect{x, Y, x + w, Y + height});
      x += w;
    }
  }
  layout.bounds = Rect{X, Y, x, Y + height};

  int position = LabelPosition;
  if (position < WithoutLabel || position > BottomRight) position = BottomCenter;
  if (position != WithoutLabel) {
    layout.has_label = true;
    BarcodeLabel& label = layout.label;
    label.text = text;
    // Positions 1-3 and 4-6 each run left, centre, right, so (position - 1) % 3 gives the column:
    // TopCenter (2) is column 1 and BottomRight (6) is column 2.
    const int column = (position - 1) % 3;
    label.align = column == 0 ? LabelAlign::Left : column == 1 ? LabelAlign::Center : LabelAlign::Right;
    label.side = position <= TopRight ? LabelSide::Above : LabelSide::Below;
    label.anchor.x = column == 0 ? layout.bounds.left
                     : column == 1 ? (layout.bounds.left + layout.bounds.right) / 2
                                   : layout.bounds.right;
    label.anchor.y = label.side == LabelSide::Above ? layout.bounds.top - kBarcodeLabelGap
                                                     : layout.bounds.bottom + kBarcodeLabelGap;
  }
  return layout;
}

namespace {

// The label in the surface's font (the default font when it has none) and text colour, anchored as
// the layout says: x is the left edge, centre or right edge; y is the text's bottom edge above the
// bars and its top edge below them.
void DrawBarcodeLabel(Surface& surface, const BarcodeLabel& label) {
  std::shared_ptr<const Font> font = surface.CurrentFont() ? surface.CurrentFont() : Font::Default();
  const int width = font->TextWidth(label.text);
  const int height = font->Height();
  int left = label.anchor.x;
  if (label.align == LabelAlign::Center) left -= width / 2;
  if (label.align == LabelAlign::Right) left -= width;
  const int top = label.side == LabelSide::Above ? label.anchor.y - height : label.anchor.y;
  // The caller's font is saved and restored so that the label's font choice does not stay on the
  // surface.
  std::shared_ptr<const Font> previous = surface.CurrentFont();
  surface.SetFont(font);
  Rect rect{left, top, left + width, top + height};
  DrawText(surface, label.text, rect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  surface.SetFont(previous);
}

}  // namespace

Barcode39Layout GenerateBarcode39(Surface& DestPic, std::string_view StrCaption, int16_t X, int16_t Y, int16_t EndX,
                                  int16_t BarHeight, LabelBarcodePosition LabelPosition) {
  Barcode39Layout layout = LayoutBarcode39(StrCaption, X, Y, EndX, BarHeight, LabelPosition);
  // The black text colour stays set on the surface after the call, and the label is drawn in it
  // too.
  DestPic.SetTextColor(RGB(0, 0, 0));
  for (const Rect& bar : layout.bars) DestPic.FillRect(bar, DestPic.TextColor());
  if (layout.has_label) DrawBarcodeLabel(DestPic, layout.label);
  return layout;
}

}  // namespace corvana
