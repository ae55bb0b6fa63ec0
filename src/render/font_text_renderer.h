// FontTextRenderer: the platform's TextRenderer over a Font, so that the edit box and the menus
// measure and draw text with the same faces, metrics and glyphs as every control.
//
// Stops are pen positions (no ink overhang); a tab advances to the next multiple of the tab width
// from the start of the line. Text is drawn with its line top at y and its baseline Ascent() below.
#pragma once

#include <corvana/platform/text_renderer.h>
#include <corvana/render/font.h>

namespace corvana {

class FontTextRenderer : public TextRenderer {
 public:
  explicit FontTextRenderer(FontPtr font);
  // A renderer for a font description (the Font itself is shared through Font::Get).
  static TextRendererPtr For(const FontDesc& desc);

  const FontPtr& GetFont() const { return font_; }
  int LineHeight() const override { return font_->Height(); }
  int Ascent() const override { return font_->Ascent(); }
  int AverageCharWidth() const override { return font_->AverageCharWidth(); }
  void Measure(std::string_view utf8, int tab_width, std::vector<int>& stops) const override;
  void Draw(PixelBuffer& target, const Rect& clip, int x, int y, std::string_view utf8, int tab_width,
            uint32_t pixel) const override;

 private:
  FontPtr font_;
};

}  // namespace corvana
