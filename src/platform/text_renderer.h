// TextRenderer: how the platform's own text-showing windows (edit box, menus) measure and draw text.
//
// Fonts belong to the render layer, which sits above this one, so the platform asks for text
// through this small interface and the render layer supplies the real one (render/
// font_text_renderer.h: a TextRenderer over a Font). Windows that are given none use
// BlockTextRenderer, a fixed-cell renderer that needs no font files.
//
// Contract:
//  - Measure lays one line out: `stops` receives, for each character (code point, malformed bytes
//    counting one each, see platform/utf8.h) the pen x where it starts, then the pen x where the
//    line ends, so stops.size() == characters + 1 and stops[0] == 0. Stops never decrease.
//  - With tab_width > 0 a tab advances to the next multiple of tab_width from the start of the
//    line; otherwise it is as wide as a space. Line breaks and other control characters are 0 wide.
//  - Draw puts the same line with its top-left at (x, y) in `pixel` (0xAARRGGBB), touching nothing
//    outside `clip` (target coordinates) or the target; a character drawn at x + stops[i] is the one
//    Measure placed there.
//  - LineHeight is the distance between the tops of two lines; Ascent the baseline below a line top.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <corvana/platform/geometry.h>
#include <corvana/platform/pixel_buffer.h>

namespace corvana {

class TextRenderer {
 public:
  virtual ~TextRenderer() = default;
  virtual int LineHeight() const = 0;
  virtual int Ascent() const = 0;
  virtual int AverageCharWidth() const = 0;
  virtual void Measure(std::string_view utf8, int tab_width, std::vector<int>& stops) const = 0;
  virtual void Draw(PixelBuffer& target, const Rect& clip, int x, int y, std::string_view utf8, int tab_width,
                    uint32_t pixel) const = 0;

  // The pen width of a line (stops.back() of Measure).
  int Width(std::string_view utf8, int tab_width = 0) const;
};

using TextRendererPtr = std::shared_ptr<const TextRenderer>;

// Every character one cell wide (control characters and combining marks none); each visible
// character is drawn as a solid block filling its cell between the rows `ink_top` and the baseline,
// less one pixel at each side. Exact and font-free: the geometry tests and benchmarks rely on.
class BlockTextRenderer : public TextRenderer {
 public:
  explicit BlockTextRenderer(int cell_width = 7, int line_height = 13, int ascent = 10, int ink_top = 2);

  int LineHeight() const override { return line_height_; }
  int Ascent() const override { return ascent_; }
  int AverageCharWidth() const override { return cell_width_; }
  void Measure(std::string_view utf8, int tab_width, std::vector<int>& stops) const override;
  void Draw(PixelBuffer& target, const Rect& clip, int x, int y, std::string_view utf8, int tab_width,
            uint32_t pixel) const override;

  // The shared default instance.
  static const TextRendererPtr& Default();

 private:
  int cell_width_;
  int line_height_;
  int ascent_;
  int ink_top_;
};

// Fills r ∩ clip ∩ target with a pixel: the one primitive the platform's painters need besides text.
void FillPixels(PixelBuffer& target, const Rect& clip, const Rect& r, uint32_t pixel);

// 0x00BBGGRR (the platform's colour value, OLE_COLOR without system colours) to an opaque pixel.
constexpr uint32_t RgbToPixel(uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace corvana
