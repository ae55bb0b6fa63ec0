/*
 * Adapts a shared Font to TextRenderer: Measure and Draw both lay text out with Font::Layout, so
 * measured stops and drawn glyphs agree on advances and tabs.
 */
#include <corvana/render/font_text_renderer.h>

#include <corvana/render/color.h>
#include <corvana/render/surface.h>

namespace corvana {

// A null font falls back to the host default, so font_ is never null afterwards.
FontTextRenderer::FontTextRenderer(FontPtr font) : font_(font ? std::move(font) : Font::Default()) {}

TextRendererPtr FontTextRenderer::For(const FontDesc& desc) {
  return std::make_shared<FontTextRenderer>(Font::Get(desc));
}

void FontTextRenderer::Measure(std::string_view utf8, int tab_width, std::vector<int>& stops) const {
  GlyphRun run;
  font_->Layout(utf8, run, tab_width);
  stops.clear();
  stops.reserve(run.items.size() + 1);
  int end = 0;
  for (const GlyphRun::Item& item : run.items) {
    stops.push_back(item.x);
    end = item.x + item.advance;
  }
  // One stop more than characters: for "ab" with advances 6 and 7 the stops are 0, 6, 13.
  stops.push_back(end);
}

void FontTextRenderer::Draw(PixelBuffer& target, const Rect& clip, int x, int y, std::string_view utf8,
                            int tab_width, uint32_t pixel) const {
  if (utf8.empty()) return;
  Surface surface(target);
  surface.SetClip(clip);
  surface.SetTextColor(ColorFromPixel(pixel));
  GlyphRun run;
  font_->Layout(utf8, run, tab_width);
  font_->DrawRun(surface, run, x, y + font_->Ascent(), clip);
}

}  // namespace corvana
