// Code 39 barcodes drawn into a picture's surface.
//
// The symbol is "*" + text + "*" (start and stop characters). Each character is nine elements,
// bar and space alternating and starting with a bar, three of them wide; characters are separated
// by one narrow space. Wide elements are three times the narrow width, and the narrow width is
// the largest whole number of pixels for which the symbol fits between X and EndX (at least one
// pixel: a text too long for the room is drawn at one pixel per narrow element and runs past
// EndX, since a cut symbol cannot be read). Bars are drawn from X in the surface's text colour,
// which is set to black first; spaces are left as they are, so the picture's background must be
// light and a quiet zone of at least ten narrow widths must be kept clear on both sides.
//
// The characters are 0-9, A-Z, space and - . $ / + %; lower-case letters are encoded as upper
// case. Anything else raises corvana::Error 5 before anything is drawn.
//
// Label: the encoded text (upper case, without the asterisks) placed above the bars (Top*) or
// below them (Bottom*), at the bars' left edge, centre or right edge. The bars always occupy
// [X, right) x [Y, Y + BarHeight), so a label above them lies above Y. The label's anchor is
// the point the text aligns to: its left end, centre or right end horizontally; its bottom edge
// for a label above the bars, its top edge for a label below them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/platform/geometry.h>

namespace corvana {

class Surface;

enum LabelBarcodePosition : int16_t {
  WithoutLabel = 0,
  TopLeft = 1,
  TopCenter = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomCenter = 5,
  BottomRight = 6,
};

enum class LabelAlign { Left, Center, Right };
enum class LabelSide { Above, Below };

struct BarcodeLabel {
  std::string text;
  Point anchor;
  LabelAlign align = LabelAlign::Center;
  LabelSide side = LabelSide::Below;
};

struct Barcode39Layout {
  std::string symbol;         // what the bars encode, with the start and stop asterisks
  int narrow = 0;             // pixels
  int wide = 0;               // pixels
  Rect bounds;                // the bars' extent
  std::vector<Rect> bars;     // every bar, left to right
  bool has_label = false;
  BarcodeLabel label;
};

// Pixels between the bars and the label.
inline constexpr int kBarcodeLabelGap = 2;

// Computes the layout without drawing; throws like GenerateBarcode39.
Barcode39Layout LayoutBarcode39(std::string_view StrCaption, int16_t X, int16_t Y, int16_t EndX, int16_t BarHeight,
                                LabelBarcodePosition LabelPosition);

// Draws the bars and returns the layout; a LabelPosition outside 0..6 is taken as BottomCenter.
// The label's text is drawn at layout.label in the surface's font and text colour (black).
Barcode39Layout GenerateBarcode39(Surface& DestPic, std::string_view StrCaption, int16_t X, int16_t Y, int16_t EndX,
                                  int16_t BarHeight, LabelBarcodePosition LabelPosition = BottomCenter);

}  // namespace corvana
