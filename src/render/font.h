// Font: a FontDesc resolved to an installed face and rasterised by FreeType.
//
// Resolution. The names applications persist are Windows face names; fontconfig answers them. A name
// that fontconfig knows as an installed family is used as it is. The usual Windows UI, monospace and
// serif names ("Tahoma", "MS Sans Serif", "Courier New", "Times New Roman", ...; the table behind
// FontAliases) fall back to DejaVu Sans, DejaVu Sans Mono and DejaVu Serif first and then to the
// generic families, so that the same text renders to the same pixels on every machine that carries
// fonts-dejavu-core. Any other unknown name ends at the sans face. When the resolved face has no bold or italic style, the style is
// synthesised (outline emboldening, oblique shear).
//
// Metrics follow the host's device context at 96 DPI: the em height is the point size times 96 / 72
// rounded to whole pixels; Ascent and Descent come from the face's Windows metrics rounded to pixels
// and their sum is the line height (what the platform's DrawText advances by); every advance width is
// a whole number of pixels. No kerning is applied, neither when measuring nor when drawing: each
// character is placed at the sum of the advances before it. The width of a string is where the pen
// ends or, when the last glyph's ink reaches further (a leg or a slant overhanging its advance), where
// the ink ends, so text drawn in a rectangle of its measured width is never clipped on the right.
//
// Caching. Font::Get keeps one Font per FontDesc, and every Font of the same face, size and synthetic
// style shares one glyph cache (glyph bitmaps are rendered once, on first use). Characters missing
// from the face are looked up once in a fallback face chosen by fontconfig. Fonts and their caches
// belong to the thread that made them (one Application per thread), like every other painting object.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/platform/geometry.h>
#include <corvana/platform/utf8.h>
#include <corvana/render/font_desc.h>

namespace corvana {

class Surface;

namespace font_detail {
class SizedFace;
class FontCache;
}

// One rendered glyph: an 8-bit coverage bitmap placed relative to the pen position on the baseline.
struct Glyph {
  int left = 0;     // bitmap's left edge relative to the pen
  int top = 0;      // bitmap's top row above the baseline (positive up)
  int width = 0;
  int rows = 0;
  int advance = 0;  // whole pixels
  std::vector<uint8_t> coverage;  // rows x width, 0 = none, 255 = full
};

// A string laid out on one line: one entry per character (code point), in text order.
struct GlyphRun {
  struct Item {
    const Glyph* glyph = nullptr;  // null for characters that draw nothing (controls, tabs)
    int x = 0;                     // pen position relative to the start of the run
    int advance = 0;
    uint32_t byte_offset = 0;      // where the character starts in the laid-out text
  };
  std::vector<Item> items;
  int width = 0;  // the pen's end or the ink's right edge, whichever is further
};

class Font {
 public:
  // The shared Font for a description; cheap after the first call for that description.
  static std::shared_ptr<const Font> Get(const FontDesc& desc);
  // The font a surface without a font draws with: the host's default (Tahoma, 8.25 points).
  static const std::shared_ptr<const Font>& Default();

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  const FontDesc& Desc() const { return desc_; }

  // The installed face the description resolved to.
  const std::string& FaceFamily() const;
  const std::string& FaceStyle() const;
  const std::string& FacePath() const;
  bool IsFixedPitch() const;
  bool SynthesizedBold() const;
  bool SynthesizedItalic() const;

  int PixelSize() const;  // em height in pixels
  int Ascent() const;     // baseline below the line top
  int Descent() const;    // line bottom below the baseline
  int Height() const { return Ascent() + Descent(); }
  int AverageCharWidth() const;
  // Rows relative to the baseline (positive down) and thickness of the font's underline and
  // strikethrough strokes; also used for the underlined access-key character.
  int UnderlineOffset() const;
  int UnderlineThickness() const;
  int StrikeoutOffset() const;
  int StrikeoutThickness() const;

  // Width in pixels of UTF-8 text drawn on one line, overhanging ink included (line breaks and other
  // control characters have no width; a tab is as wide as a space).
  int TextWidth(std::string_view utf8) const;
  // Lays out UTF-8 text on one line. With tab_width > 0, tabs advance to the next multiple of
  // tab_width from the start of the run; otherwise a tab is as wide as a space.
  void Layout(std::string_view utf8, GlyphRun& run, int tab_width = 0) const;
  // The glyph of one character (fallback face included), or null when it draws nothing.
  const Glyph* GlyphFor(char32_t ch) const;

  // Draws a laid-out run with its pen starting at (x, baseline) in the surface's text colour,
  // clipped to `clip` (surface coordinates) and to the surface's own clip. Underline and
  // strikethrough of the description are drawn across the run's width.
  void DrawRun(Surface& surface, const GlyphRun& run, int x, int baseline, const Rect& clip) const;
  // Draws UTF-8 text with its line top-left at (x, y): layout plus DrawRun, clipped to the surface.
  void DrawString(Surface& surface, int x, int y, std::string_view utf8) const;

  // Fills rows [top, top + thickness) of [left, right) in the text colour, clipped like DrawRun.
  void DrawStroke(Surface& surface, int left, int right, int top, int thickness, const Rect& clip) const;

 private:
  friend class font_detail::FontCache;
  struct Private {};

 public:
  // Only the per-thread cache makes Fonts (Private is its key); use Font::Get.
  Font(Private, FontDesc desc, std::shared_ptr<font_detail::SizedFace> face);

 private:
  FontDesc desc_;
  std::shared_ptr<font_detail::SizedFace> face_;
};

using FontPtr = std::shared_ptr<const Font>;

// Face names applications persist that a Linux desktop rarely has, and the kind of face that stands
// in for each. This one table decides resolution (Font::Get), so every caller that needs to know
// what "Courier New" becomes asks it rather than keeping a list of its own.
enum class FaceClass { Sans, Monospace, Serif };

struct FontAlias {
  std::string_view name;  // lower case
  FaceClass face_class;
};

// The alias table, in no particular order.
std::span<const FontAlias> FontAliases();
// The class of a face name (case ignored); Sans for names the table does not hold.
FaceClass FaceClassOf(std::string_view name);
// The families tried, in order, for a name that is not installed: the DejaVu face of its class (the
// same pixels on every machine with fonts-dejavu-core), then the desktop's generic family.
std::vector<std::string> StandInFamilies(FaceClass face_class);
// The installed family a name resolves to: the name itself when installed, else its stand-in.
std::string ResolvedFamily(std::string_view name);

// The platform's UTF-8 walker under the names the controls use: malformed bytes decode as U+FFFD
// one byte at a time, so every input makes progress and nothing is read past the end.
inline char32_t DecodeUtf8(std::string_view text, size_t& pos) { return utf8::Decode(text, pos); }
inline void AppendUtf8(std::string& out, char32_t ch) { utf8::Append(out, ch); }

}  // namespace corvana
