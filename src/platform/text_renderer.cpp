/*
 * Supplies the helpers every TextRenderer shares (Width and the rectangle fill) and the font-free
 * BlockTextRenderer. Measure walks the UTF-8 text once and records a stop for each decoded
 * character. Draw calls Measure, then walks the text again in the same order, so each decoded
 * character's index selects its cell from those stops.
 */
#include <corvana/platform/text_renderer.h>

#include <corvana/platform/utf8.h>

namespace corvana {

int TextRenderer::Width(std::string_view utf8, int tab_width) const {
  std::vector<int> stops;
  Measure(utf8, tab_width, stops);
  // If Measure leaves stops empty, the width is 0.
  return stops.empty() ? 0 : stops.back();
}

void FillPixels(PixelBuffer& target, const Rect& clip, const Rect& r, uint32_t pixel) {
  // Clamping to the target as well as to clip keeps Row(y) and row[x] inside the buffer even when
  // clip is larger than it.
  Rect area = r.Intersect(clip).Intersect(Rect{0, 0, target.width, target.height});
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = target.Row(y);
    for (int x = area.left; x < area.right; ++x) row[x] = pixel;
  }
}

namespace {

bool IsZeroWidth(char32_t ch) {
  // Tab is left out here so that Measure can give it a width.
  if (ch < 0x20 && ch != '\t') return true;
  if (ch == 0x7F) return true;
  return (ch >= 0x0300 && ch <= 0x036F) || ch == 0x200B || ch == 0x200C || ch == 0x200D || ch == 0xFEFF;
}

}  // namespace

BlockTextRenderer::BlockTextRenderer(int cell_width, int line_height, int ascent, int ink_top)
    : cell_width_(cell_width), line_height_(line_height), ascent_(ascent), ink_top_(ink_top) {}

const TextRendererPtr& BlockTextRenderer::Default() {
  static const TextRendererPtr instance = std::make_shared<BlockTextRenderer>();
  return instance;
}

void BlockTextRenderer::Measure(std::string_view utf8, int tab_width, std::vector<int>& stops) const {
  stops.clear();
  int x = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    stops.push_back(x);
    char32_t ch = utf8::Decode(utf8, pos);
    if (ch == '\t' && tab_width > 0)
      x = (x / tab_width + 1) * tab_width;
    else if (!IsZeroWidth(ch))
      x += cell_width_;
  }
  stops.push_back(x);
}

void BlockTextRenderer::Draw(PixelBuffer& target, const Rect& clip, int x, int y, std::string_view utf8,
                             int tab_width, uint32_t pixel) const {
  std::vector<int> stops;
  Measure(utf8, tab_width, stops);
  size_t index = 0;
  // index counts decoded characters exactly as Measure did, so stops[index + 1] exists for each of
  // them.
  for (size_t pos = 0; pos < utf8.size(); ++index) {
    char32_t ch = utf8::Decode(utf8, pos);
    // Blanks and zero-width characters still advance index but get no block.
    if (ch == ' ' || ch == '\t' || IsZeroWidth(ch) || ch == 0xA0 || ch == 0x3000) continue;
    int left = x + stops[index];
    // With the default sizes, a cell starting at 0 fills x 1 to 5 and rows y + 2 to y + 9, since
    // the rectangle's right and bottom edges are exclusive.
    FillPixels(target, clip, Rect{left + 1, y + ink_top_, left + stops[index + 1] - stops[index] - 1, y + ascent_},
               pixel);
  }
}

}  // namespace corvana
