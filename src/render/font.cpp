// Font resolution through fontconfig, rasterisation through FreeType, and the per-thread caches.
//
// Ownership: FontCache (one per thread) keeps every Font it handed out, keyed by FontDesc. A Font
// holds its SizedFace (FT_Face at one pixel size plus a synthetic style) and a SizedFace holds the
// FreeType library and the fallback faces it borrowed glyphs from, so a Font kept by a caller after
// its thread's cache is gone still has everything it draws with. Glyphs live in unordered_maps, whose
// elements never move, so the Glyph pointers in GlyphRuns and in the character tables stay valid as
// long as their SizedFace lives.
#include <corvana/platform/utf8.h>
#include <corvana/render/font.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include <corvana/platform/error.h>
#include <corvana/render/surface.h>

namespace corvana {

namespace font_detail {

// Owns one FT_Library for the object's lifetime. SizedFace holds it through shared_ptr, so the
// library is released only after every face opened from it. A failed FT_Init_FreeType throws
// instead of leaving a null handle.
class FtLibrary {
 public:
  FtLibrary() {
    if (FT_Init_FreeType(&lib_) != 0) throw Error(kErrOutOfMemory, "Out of memory: FreeType could not start", "Font");
  }
  ~FtLibrary() { FT_Done_FreeType(lib_); }
  FtLibrary(const FtLibrary&) = delete;
  FtLibrary& operator=(const FtLibrary&) = delete;
  FT_Library get() const { return lib_; }

 private:
  FT_Library lib_ = nullptr;
};

// What fontconfig chose for a name and style.
struct ResolvedFace {
  std::string file;
  int index = 0;
  std::string family;
  std::string style;
};

// Characters that draw nothing and take no room: C0 and C1 controls (line breaks are handled by the
// layout before glyphs are looked up) and the zero-width formatting characters.
static bool IsInvisible(char32_t ch) {
  // Resolve returns nullptr for these before any lookup. Layout therefore gives them no glyph and
  // zero advance, and they never start a fallback search.
  return ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || (ch >= 0x200B && ch <= 0x200F) || ch == 0xFEFF ||
         (ch >= 0x2028 && ch <= 0x202E) || (ch >= 0x2060 && ch <= 0x2064);
}

// One FreeType face at one pixel size with its glyph and character caches. Glyphs come from the
// face itself, or from fallback faces found for characters it lacks. Those fallback faces are
// obtained through the thread's FontCache and kept alive in fallbacks_.
class SizedFace {
 public:
  // The face is synthesised into the wanted style when its file lacks it. The file's own style bits
  // decide, not the fontconfig match: fontconfig's synthetic rules report a roman face matched for an
  // italic request as oblique.
  SizedFace(std::shared_ptr<FtLibrary> lib, const ResolvedFace& rf, int px, bool want_bold, bool want_italic)
      : lib_(std::move(lib)), resolved_(rf), px_(px), want_bold_(want_bold), want_italic_(want_italic) {
    // A file FreeType cannot open throws, so no SizedFace exists without a face.
    if (FT_New_Face(lib_->get(), rf.file.c_str(), rf.index, &face_) != 0) {
      face_ = nullptr;
      throw Error(kErrInvalidArgument, "Font file cannot be read: " + rf.file, "Font");
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    // Bold counts as present from either the style flag or an OS/2 weight of 600 or more, so a
    // semi-bold file is not emboldened again.
    const bool is_bold = (face_->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= 600);
    const bool is_italic = (face_->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // Synthesis happens only when a style is wanted and missing: a regular file for a bold request
    // is emboldened, and a bold file for a regular request is used as it is.
    synth_bold_ = want_bold && !is_bold;
    synth_italic_ = want_italic && !is_italic;
    if (FT_IS_SCALABLE(face_)) {
      FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px));
    } else if (face_->num_fixed_sizes > 0) {
      // A bitmap-only face: take the strike nearest the wanted size.
      int best = 0;
      // The strict comparison keeps the earlier strike on a tie. Example: strikes 10, 13 and 16
      // pixels high with px 14 pick 13, which is off by 1 rather than 2.
      for (int i = 1; i < face_->num_fixed_sizes; ++i) {
        if (std::abs(face_->available_sizes[i].height - px) < std::abs(face_->available_sizes[best].height - px))
          best = i;
      }
      FT_Select_Size(face_, best);
    }
    ComputeMetrics();
    // ascii_known_ is kept apart from ascii_ because nullptr is itself a cached answer for
    // invisible characters.
    ascii_known_.fill(false);
    ascii_.fill(nullptr);
  }
  ~SizedFace() {
    if (face_) FT_Done_Face(face_);
  }
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  const ResolvedFace& resolved() const { return resolved_; }
  int px() const { return px_; }
  bool want_bold() const { return want_bold_; }
  bool want_italic() const { return want_italic_; }
  bool synth_bold() const { return synth_bold_; }
  bool synth_italic() const { return synth_italic_; }
  bool fixed_pitch() const { return FT_IS_FIXED_WIDTH(face_) != 0; }
  bool HasChar(char32_t ch) const { return FT_Get_Char_Index(face_, ch) != 0; }

  // Pixel metrics set by ComputeMetrics. Offsets are added to the baseline, so underline_offset is
  // positive (below it) and strike_offset negative (above it).
  int ascent = 0, descent = 0, avg_char_width = 0;
  int underline_offset = 1, underline_thickness = 1;
  int strike_offset = 0, strike_thickness = 1;

  const Glyph* GlyphForChar(char32_t ch);
  const Glyph* GlyphByIndex(FT_UInt index);

 private:
  void ComputeMetrics();
  const Glyph* Resolve(char32_t ch);

  std::shared_ptr<FtLibrary> lib_;  // first member: released after the faces below
  ResolvedFace resolved_;
  FT_Face face_ = nullptr;
  int px_;
  bool want_bold_;
  bool want_italic_;
  bool synth_bold_ = false;
  bool synth_italic_ = false;
  std::unordered_map<FT_UInt, Glyph> glyphs_;
  std::array<bool, 128> ascii_known_{};
  std::array<const Glyph*, 128> ascii_{};
  // Cache for characters from 128 up. Values may point into a fallback face's glyphs_, which stays
  // alive because fallbacks_ holds that face.
  std::unordered_map<char32_t, const Glyph*> chars_;
  std::vector<std::shared_ptr<SizedFace>> fallbacks_;
};

// Rounds half away from zero: 7/2 gives 4 and -7/2 gives -4. A non-positive denominator gives 0
// instead of dividing.
static int RoundDiv(long long num, long long den) {
  if (den <= 0) return 0;
  return static_cast<int>((num >= 0 ? num + den / 2 : num - den / 2) / den);
}

void SizedFace::ComputeMetrics() {
  const FT_Size_Metrics& m = face_->size->metrics;
  // A face with no size set reports y_ppem 0, and the requested pixel size stands in.
  const int ppem = m.y_ppem > 0 ? m.y_ppem : px_;
  const long long upem = face_->units_per_EM > 0 ? face_->units_per_EM : 0;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  // Version 0xFFFF is treated as having no usable OS/2 table. Example: usWinAscent 1901,
  // units_per_EM 2048 and ppem 11 give 20911/2048, which rounds to 10 pixels.
  if (upem > 0 && os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    // The Windows metrics are what the host's text metrics report; they bound every glyph the
    // face's designers expect on a line.
    ascent = RoundDiv(static_cast<long long>(os2->usWinAscent) * ppem, upem);
    descent = RoundDiv(static_cast<long long>(os2->usWinDescent) * ppem, upem);
  } else {
    // FreeType size metrics are 26.6 fixed point, and adding 32 before the shift rounds to the
    // nearest pixel: 740 gives 12.
    ascent = static_cast<int>((m.ascender + 32) >> 6);
    descent = static_cast<int>((-m.descender + 32) >> 6);
  }
  if (ascent < 1) ascent = std::max(1, ppem);
  if (descent < 0) descent = 0;

  if (upem > 0 && os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
    avg_char_width = std::max(1, RoundDiv(static_cast<long long>(os2->xAvgCharWidth) * ppem, upem));
  } else {
    // Without an OS/2 average, half the widest advance is used as the estimate.
    avg_char_width = std::max(1, static_cast<int>((m.max_advance + 32) >> 6) / 2);
  }

  if (upem > 0 && face_->underline_thickness > 0) {
    underline_thickness = std::max(1, RoundDiv(static_cast<long long>(face_->underline_thickness) * ppem, upem));
    // underline_position is the stroke's centre (negative below the baseline); keep at least one
    // blank row between the letters and the stroke so small sizes stay readable.
    const int top = RoundDiv(-2LL * face_->underline_position * ppem - face_->underline_thickness * ppem, 2 * upem);
    underline_offset = std::max(1, top);
  } else {
    underline_thickness = std::max(1, ppem / 14);
    underline_offset = 1;
  }
  // The stroke is pulled up to end inside the descent when there is room. With descent 3, offset 2
  // and thickness 2 it overflows, so the offset becomes 1. Descents below 2 are left alone.
  if (underline_offset + underline_thickness > descent && descent >= 2)
    underline_offset = std::max(1, descent - underline_thickness);

  if (upem > 0 && os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    strike_thickness = std::max(1, RoundDiv(static_cast<long long>(os2->yStrikeoutSize) * ppem, upem));
    // yStrikeoutPosition is measured upward, so it is negated to become a baseline offset.
    strike_offset = -RoundDiv(static_cast<long long>(os2->yStrikeoutPosition) * ppem, upem);
  } else {
    strike_thickness = underline_thickness;
    // Without OS/2 strikeout data, the strike sits a third of the ascent above the baseline with
    // the underline's thickness.
    strike_offset = -std::max(1, ascent / 3);
  }
}

const Glyph* SizedFace::GlyphByIndex(FT_UInt index) {
  auto found = glyphs_.find(index);
  if (found != glyphs_.end()) return &found->second;
  // The entry is created before loading, so a glyph that fails to load or render stays cached as
  // an empty or advance-only result and is not retried.
  Glyph& g = glyphs_[index];
  FT_Int32 flags = FT_LOAD_DEFAULT;
  // Synthesis works on outlines, so embedded bitmaps are skipped whenever either style is
  // synthesised.
  if (synth_bold_ || synth_italic_) flags |= FT_LOAD_NO_BITMAP;
  if (FT_Load_Glyph(face_, index, flags) != 0) return &g;  // an unloadable glyph draws nothing
  FT_GlyphSlot slot = face_->glyph;
  if (synth_italic_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
  if (synth_bold_) FT_GlyphSlot_Embolden(slot);
  // The advance is read after obliquing and emboldening, so it reflects the modified slot.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  // A slot already in bitmap format needs no rendering. A failed render keeps the advance but
  // leaves no coverage.
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return &g;
  const FT_Bitmap& bm = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  // Coverage is one byte per pixel in rows of exactly width bytes, whatever FreeType's pitch is.
  // Source rows are stepped by the signed pitch.
  g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
  for (int y = 0; y < g.rows; ++y) {
    const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    uint8_t* dst = g.coverage.data() + static_cast<size_t>(y) * g.width;
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      // Gray levels are scaled to 0..255: with 16 levels, a value of 7 becomes 7*255/15 = 119. The
      // usual 256 levels are copied unchanged.
      const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
      for (int x = 0; x < g.width; ++x) dst[x] = static_cast<uint8_t>(levels == 255 ? src[x] : src[x] * 255 / levels);
    } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      // Monochrome rows pack eight pixels per byte, most significant bit first, and a set bit is
      // full coverage.
      for (int x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
      // Colour bitmaps keep only their alpha byte, so they draw in the text colour.
      for (int x = 0; x < g.width; ++x) dst[x] = src[x * 4 + 3];
    }
  }
  return &g;
}

std::shared_ptr<SizedFace> FindFallbackFace(char32_t ch, const SizedFace& primary);

// Lookup order: invisible characters first, then the face itself, then fallbacks already found (in
// the order found), then a new fontconfig fallback, and finally glyph index 0.
const Glyph* SizedFace::Resolve(char32_t ch) {
  if (IsInvisible(ch)) return nullptr;
  if (FT_UInt index = FT_Get_Char_Index(face_, ch); index != 0) return GlyphByIndex(index);
  for (const auto& f : fallbacks_) {
    if (f->HasChar(ch)) return f->GlyphByIndex(FT_Get_Char_Index(f->face_, ch));
  }
  // A new fallback is appended, so later characters it covers are found without asking fontconfig
  // again.
  if (auto f = FindFallbackFace(ch, *this)) {
    fallbacks_.push_back(f);
    return f->GlyphByIndex(FT_Get_Char_Index(f->face_, ch));
  }
  return GlyphByIndex(0);  // the face's "missing character" box
}

const Glyph* SizedFace::GlyphForChar(char32_t ch) {
  // ASCII uses fixed arrays indexed by the code, and everything else uses the hash map. Both
  // remember every answer, nullptr included, so Resolve runs once per character per face.
  if (ch < 128) {
    if (!ascii_known_[ch]) {
      ascii_[ch] = Resolve(ch);
      ascii_known_[ch] = true;
    }
    return ascii_[ch];
  }
  auto found = chars_.find(ch);
  if (found != chars_.end()) return found->second;
  const Glyph* g = Resolve(ch);
  chars_.emplace(ch, g);
  return g;
}

static std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

static std::vector<std::string> AliasFamilies(const std::string& lower_name) {
  return StandInFamilies(FaceClassOf(lower_name));
}

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

// The library's own fontconfig configuration, loaded once and released at exit. fontconfig's
// implicit default configuration is never freed, which leak checkers rightly report; matching against
// a configuration is safe from several threads.
static FcConfig* FontConfig() {
  // Holder is a function-local static, so the configuration loads once on first use and its
  // destructor frees it at exit.
  struct Holder {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~Holder() {
      if (config) FcConfigDestroy(config);
    }
  };
  static Holder holder;
  // A failed load stays null and is not retried, so every later call throws as well.
  if (!holder.config) throw Error(kErrInvalidArgument, "The font configuration cannot be loaded", "Font");
  return holder.config;
}

static PatternPtr MatchPattern(FcPattern* pattern) {
  FcConfig* config = FontConfig();
  // Configuration substitution runs before default substitution and matching. FcFontMatch may
  // return null, which ReadResolved treats as no match.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  return PatternPtr(FcFontMatch(config, pattern, &result));
}

static PatternPtr StylePattern(bool bold, bool italic) {
  PatternPtr p(FcPatternCreate());
  FcPatternAddInteger(p.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Requiring scalable faces keeps bitmap-only fonts out of every match made from this pattern.
  FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
  return p;
}

static bool ReadResolved(FcPattern* match, ResolvedFace& out) {
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  out.file = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
  FcChar8* s = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &s) == FcResultMatch && s) out.family = reinterpret_cast<const char*>(s);
  if (FcPatternGetString(match, FC_STYLE, 0, &s) == FcResultMatch && s) out.style = reinterpret_cast<const char*>(s);
  return true;
}

// fontconfig returns its best match even for an uninstalled family. This test checks,
// case-insensitively across every family name of the match, that the requested family is the one
// found.
static bool HasFamily(FcPattern* match, const std::string& lower_name) {
  FcChar8* s = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &s) == FcResultMatch; ++i) {
    if (s && Lower(reinterpret_cast<const char*>(s)) == lower_name) return true;
  }
  return false;
}

static ResolvedFace ResolveName(const std::string& name, bool bold, bool italic) {
  ResolvedFace rf;
  const std::string lower = Lower(name);
  if (!lower.empty()) {
    // The family itself, when installed, wins over any stand-in.
    PatternPtr p = StylePattern(bold, italic);
    FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    PatternPtr m = MatchPattern(p.get());
    if (m && HasFamily(m.get(), lower) && ReadResolved(m.get(), rf)) return rf;
  }
  PatternPtr p = StylePattern(bold, italic);
  for (const std::string& family : AliasFamilies(lower))
    FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  PatternPtr m = MatchPattern(p.get());
  if (!ReadResolved(m.get(), rf)) throw Error(kErrInvalidArgument, "No installed font can stand in for \"" + name + "\"", "Font");
  return rf;
}

// Mixes the name and size hashes, then folds in the four style flags and the charset shifted above
// them.
struct FontDescHash {
  size_t operator()(const FontDesc& d) const {
    size_t h = std::hash<std::string>()(d.name);
    h ^= std::hash<double>()(d.size) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= (size_t(d.bold) | size_t(d.italic) << 1 | size_t(d.underline) << 2 | size_t(d.strikethrough) << 3 |
          size_t(uint16_t(d.charset)) << 4) * 0x9e3779b97f4a7c15ULL;
    return h;
  }
};

// Em height in pixels at 96 DPI, rounded like the host's point-to-pixel conversion. Sizes that are
// not numbers or not positive take the default size; absurd sizes are capped so a stray property
// value cannot make the rasteriser allocate huge bitmaps.
static int PointsToPixels(double points) {
  // NaN also fails the test and takes the default. Examples: 8.25 points is 11 pixels, 10 points
  // (13.33) rounds to 13, and 1000 points (1333) is capped at 1000.
  if (!(points > 0)) points = 8.25;
  double px = std::round(points * 96.0 / 72.0);
  return static_cast<int>(std::clamp(px, 1.0, 1000.0));
}

class FontCache {
 public:
  static FontCache& Current() {
    // Each thread gets its own cache, created on first use and destroyed when the thread ends.
    thread_local FontCache cache;
    return cache;
  }

  FontPtr Get(const FontDesc& desc) {
    auto found = fonts_.find(desc);
    if (found != fonts_.end()) return found->second;
    // Trimming runs only when a new font must be added to 512 entries, and it removes only fonts
    // no caller holds. If all are held, the map keeps growing.
    if (fonts_.size() >= kMaxFonts) Trim();
    // The reference points into a std::map node, which stays valid while other entries are added.
    const ResolvedFace& rf = Resolve(desc.name, desc.bold, desc.italic);
    // Descs that differ only in underline, strikeout, charset or a size rounding to the same pixel
    // count reach the same face key and share one live SizedFace.
    auto face = Face(rf, PointsToPixels(desc.size), desc.bold, desc.italic);
    auto font = std::make_shared<const Font>(Font::Private{}, desc, std::move(face));
    fonts_.emplace(desc, font);
    return font;
  }

  std::shared_ptr<SizedFace> Face(const ResolvedFace& rf, int px, bool bold, bool italic) {
    // faces_ holds weak pointers, so a face lives only while some Font or fallback list owns it.
    // An expired entry is rebuilt and overwritten on the next request.
    FaceKey key{rf.file, rf.index, px, bold, italic};
    auto found = faces_.find(key);
    if (found != faces_.end()) {
      if (auto face = found->second.lock()) return face;
    }
    auto face = std::make_shared<SizedFace>(library(), rf, px, bold, italic);
    faces_[key] = face;
    return face;
  }

  std::shared_ptr<SizedFace> Fallback(char32_t ch, const SizedFace& primary) {
    PatternPtr p = StylePattern(primary.want_bold(), primary.want_italic());
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, ch);
    FcPatternAddCharSet(p.get(), FC_CHARSET, cs);
    FcCharSetDestroy(cs);
    PatternPtr m = MatchPattern(p.get());
    FcCharSet* have = nullptr;
    // The match's own charset must contain the character, because fontconfig answers with its best
    // match even when no font has it.
    if (!m || FcPatternGetCharSet(m.get(), FC_CHARSET, 0, &have) != FcResultMatch || !FcCharSetHasChar(have, ch))
      return nullptr;
    ResolvedFace rf;
    if (!ReadResolved(m.get(), rf)) return nullptr;
    // The primary file already lacks the character, so a match on it is refused.
    if (rf.file == primary.resolved().file && rf.index == primary.resolved().index) return nullptr;
    try {
      auto face = Face(rf, primary.px(), primary.want_bold(), primary.want_italic());
      // FreeType's own character map confirms the character before the face is used.
      return face->HasChar(ch) ? face : nullptr;
    } catch (const Error&) {
      return nullptr;  // an unreadable fallback file only costs that character its glyph
    }
  }

 private:
  // Keyed by the requested bold and italic, not by what was synthesised, together with file, face
  // index and pixel size.
  struct FaceKey {
    std::string file;
    int index;
    int px;
    bool bold;
    bool italic;
    bool operator<(const FaceKey& o) const {
      return std::tie(file, index, px, bold, italic) < std::tie(o.file, o.index, o.px, o.bold, o.italic);
    }
  };
  static constexpr size_t kMaxFonts = 512;

  FontCache() = default;

  const std::shared_ptr<FtLibrary>& library() {
    if (!library_) library_ = std::make_shared<FtLibrary>();
    return library_;
  }

  const ResolvedFace& Resolve(const std::string& name, bool bold, bool italic) {
    // Keyed by the lower-cased name, so "Tahoma" and "tahoma" share a result. A throwing
    // ResolveName caches nothing, and the next request tries again.
    auto key = std::make_tuple(Lower(name), bold, italic);
    auto found = resolved_.find(key);
    if (found != resolved_.end()) return found->second;
    return resolved_.emplace(std::move(key), ResolveName(name, bold, italic)).first->second;
  }

  // Drops the fonts nobody else holds; the ones in use stay shared.
  void Trim() {
    for (auto it = fonts_.begin(); it != fonts_.end();) {
      // A use count of 1 means only this map holds the font.
      it = it->second.use_count() == 1 ? fonts_.erase(it) : std::next(it);
    }
  }

  std::shared_ptr<FtLibrary> library_;
  std::unordered_map<FontDesc, FontPtr, FontDescHash> fonts_;
  std::map<FaceKey, std::weak_ptr<SizedFace>> faces_;
  std::map<std::tuple<std::string, bool, bool>, ResolvedFace> resolved_;
};

std::shared_ptr<SizedFace> FindFallbackFace(char32_t ch, const SizedFace& primary) {
  // Fallback faces are looked up and opened through the calling thread's cache.
  return FontCache::Current().Fallback(ch, primary);
}

}  // namespace font_detail

using font_detail::FontCache;

namespace {

// Names are lower case because FaceClassOf compares the lower-cased request with them exactly.
constexpr FontAlias kFontAliases[] = {
    {"tahoma", FaceClass::Sans},           {"ms sans serif", FaceClass::Sans},
    {"microsoft sans serif", FaceClass::Sans}, {"ms shell dlg", FaceClass::Sans},
    {"ms shell dlg 2", FaceClass::Sans},   {"arial", FaceClass::Sans},
    {"verdana", FaceClass::Sans},          {"segoe ui", FaceClass::Sans},
    {"trebuchet ms", FaceClass::Sans},     {"helvetica", FaceClass::Sans},
    {"sans-serif", FaceClass::Sans},       {"sans", FaceClass::Sans},
    {"courier new", FaceClass::Monospace}, {"courier", FaceClass::Monospace},
    {"lucida console", FaceClass::Monospace}, {"consolas", FaceClass::Monospace},
    {"fixedsys", FaceClass::Monospace},    {"terminal", FaceClass::Monospace},
    {"monospace", FaceClass::Monospace},   {"times new roman", FaceClass::Serif},
    {"ms serif", FaceClass::Serif},        {"georgia", FaceClass::Serif},
    {"times", FaceClass::Serif},           {"serif", FaceClass::Serif},
};

}  // namespace

std::span<const FontAlias> FontAliases() { return kFontAliases; }

FaceClass FaceClassOf(std::string_view name) {
  // Example: "Courier New" gives Monospace, and a name not in the table, such as "Wingdings",
  // gives Sans.
  const std::string lower = font_detail::Lower(name);
  for (const FontAlias& alias : kFontAliases)
    if (alias.name == lower) return alias.face_class;
  return FaceClass::Sans;
}

std::vector<std::string> StandInFamilies(FaceClass face_class) {
  // Each list names a concrete family first and then a generic alias, which fontconfig's
  // configuration resolves if the concrete family is missing.
  switch (face_class) {
    case FaceClass::Monospace: return {"DejaVu Sans Mono", "monospace"};
    case FaceClass::Serif: return {"DejaVu Serif", "serif"};
    case FaceClass::Sans: break;
  }
  return {"DejaVu Sans", "sans-serif"};
}

std::string ResolvedFamily(std::string_view name) {
  // Resolves in regular style without the per-thread cache, and throws like ResolveName when
  // nothing can stand in.
  return font_detail::ResolveName(std::string(name), false, false).family;
}

Font::Font(Private, FontDesc desc, std::shared_ptr<font_detail::SizedFace> face)
    : desc_(std::move(desc)), face_(std::move(face)) {}

Font::~Font() = default;

FontPtr Font::Get(const FontDesc& desc) { return FontCache::Current().Get(desc); }

const FontPtr& Font::Default() {
  // Built once per thread on first call and kept for the thread's life, so the returned reference
  // stays valid.
  thread_local const FontPtr font = Get(FontDesc{});
  return font;
}

const std::string& Font::FaceFamily() const { return face_->resolved().family; }
const std::string& Font::FaceStyle() const { return face_->resolved().style; }
const std::string& Font::FacePath() const { return face_->resolved().file; }
bool Font::IsFixedPitch() const { return face_->fixed_pitch(); }
bool Font::SynthesizedBold() const { return face_->synth_bold(); }
bool Font::SynthesizedItalic() const { return face_->synth_italic(); }
int Font::PixelSize() const { return face_->px(); }
int Font::Ascent() const { return face_->ascent; }
int Font::Descent() const { return face_->descent; }
int Font::AverageCharWidth() const { return face_->avg_char_width; }
int Font::UnderlineOffset() const { return face_->underline_offset; }
int Font::UnderlineThickness() const { return face_->underline_thickness; }
int Font::StrikeoutOffset() const { return face_->strike_offset; }
int Font::StrikeoutThickness() const { return face_->strike_thickness; }

const Glyph* Font::GlyphFor(char32_t ch) const { return face_->GlyphForChar(ch); }

void Font::Layout(std::string_view utf8, GlyphRun& run, int tab_width) const {
  run.items.clear();
  run.items.reserve(utf8.size());
  int pen = 0;
  int ink_right = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const auto offset = static_cast<uint32_t>(pos);
    const char32_t ch = utf8::Decode(utf8, pos);
    GlyphRun::Item item;
    item.byte_offset = offset;
    item.x = pen;
    if (ch == '\t') {
      const int space = face_->GlyphForChar(' ') ? face_->GlyphForChar(' ')->advance : 0;
      // Tabs jump to the next multiple of tab_width: with 32, a pen at 40 advances 24 and a pen at
      // 64 a full 32. Without tab stops, a tab is as wide as a space. Tab items carry no glyph.
      item.advance = tab_width > 0 ? (pen / tab_width + 1) * tab_width - pen : space;
    } else if (const Glyph* g = face_->GlyphForChar(ch)) {
      item.glyph = g;
      item.advance = g->advance;
      if (g->width > 0) ink_right = std::max(ink_right, pen + g->left + g->width);
    }
    pen += item.advance;
    run.items.push_back(item);
  }
  // The width is the larger of the pen position and the rightmost ink, so a glyph drawn past its
  // advance is counted.
  run.width = std::max(pen, ink_right);
}

int Font::TextWidth(std::string_view utf8) const {
  int pen = 0;
  int ink_right = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t ch = utf8::Decode(utf8, pos);
    // Here a tab always counts as one space, with no tab stops.
    if (const Glyph* g = face_->GlyphForChar(ch == '\t' ? U' ' : ch)) {
      if (g->width > 0) ink_right = std::max(ink_right, pen + g->left + g->width);
      pen += g->advance;
    }
  }
  return std::max(pen, ink_right);
}

static inline uint32_t BlendCoverage(uint32_t dst, uint32_t src, unsigned a) {
  // Rounded linear mix by coverage: with a=128, a white source over black gives (128*255 +
  // 127)/255 = 128. The resulting alpha adds the coverage to the share of the destination alpha
  // that remains.
  auto mix = [a](unsigned d, unsigned s) { return (s * a + d * (255 - a) + 127) / 255; };
  const unsigned r = mix(PixelRed(dst), PixelRed(src));
  const unsigned g = mix(PixelGreen(dst), PixelGreen(src));
  const unsigned b = mix(PixelBlue(dst), PixelBlue(src));
  const unsigned alpha = a + (PixelAlpha(dst) * (255 - a) + 127) / 255;
  return PixelFromRgb(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(alpha));
}

// Clip in buffer coordinates: the caller's rectangle (surface coordinates) within the surface clip.
static Rect BufferClip(const Surface& s, const Rect& clip) {
  const Point o = s.Origin();
  // Origin moves surface coordinates into buffer coordinates before intersecting with the
  // surface's effective clip.
  return clip.Offset(o.x, o.y).Intersect(s.EffectiveClip());
}

void Font::DrawStroke(Surface& surface, int left, int right, int top, int thickness, const Rect& clip) const {
  const Point o = surface.Origin();
  // The stroke covers columns left to right (exclusive) and thickness rows from top. It is clipped
  // and then filled solid without blending.
  const Rect area = Rect{left + o.x, top + o.y, right + o.x, top + thickness + o.y}.Intersect(BufferClip(surface, clip));
  if (area.IsEmpty()) return;
  const uint32_t px = PixelFromColor(surface.TextColor());
  PixelBuffer& buf = surface.Target();
  for (int y = area.top; y < area.bottom; ++y) std::fill(buf.Row(y) + area.left, buf.Row(y) + area.right, px);
}

// x is the run's left edge and baseline is the baseline row, both in surface coordinates.
void Font::DrawRun(Surface& surface, const GlyphRun& run, int x, int baseline, const Rect& clip) const {
  const Rect c = BufferClip(surface, clip);
  if (c.IsEmpty()) return;
  const Point o = surface.Origin();
  const uint32_t color = PixelFromColor(surface.TextColor());
  PixelBuffer& buf = surface.Target();
  for (const GlyphRun::Item& item : run.items) {
    const Glyph* g = item.glyph;
    if (!g || g->coverage.empty()) continue;
    const int gx = x + item.x + g->left + o.x;
    // The bitmap top counts upward from the baseline, so the glyph's first row is the baseline
    // minus top.
    const int gy = baseline - g->top + o.y;
    const int x0 = std::max(gx, c.left), x1 = std::min(gx + g->width, c.right);
    const int y0 = std::max(gy, c.top), y1 = std::min(gy + g->rows, c.bottom);
    for (int y = y0; y < y1; ++y) {
      // The coverage pointer skips the rows and columns cut off by the clip.
      const uint8_t* cov = g->coverage.data() + static_cast<size_t>(y - gy) * g->width + (x0 - gx);
      uint32_t* dst = buf.Row(y) + x0;
      for (int i = 0; i < x1 - x0; ++i) {
        const unsigned a = cov[i];
        // Full coverage writes the colour directly and zero coverage leaves the pixel as it is;
        // only partial values blend.
        if (a == 255) {
          dst[i] = color;
        } else if (a != 0) {
          dst[i] = BlendCoverage(dst[i], color, a);
        }
      }
    }
  }
  // Strokes span run.width, which includes any ink overhang.
  if (desc_.underline)
    DrawStroke(surface, x, x + run.width, baseline + UnderlineOffset(), UnderlineThickness(), clip);
  if (desc_.strikethrough)
    DrawStroke(surface, x, x + run.width, baseline + StrikeoutOffset(), StrikeoutThickness(), clip);
}

void Font::DrawString(Surface& surface, int x, int y, std::string_view utf8) const {
  GlyphRun run;
  Layout(utf8, run);
  // The huge rectangle leaves only the surface's own clip in effect. y is the top of the text, so
  // the baseline is one ascent below it.
  const Rect everywhere{-(1 << 29), -(1 << 29), 1 << 29, 1 << 29};
  DrawRun(surface, run, x, y + Ascent(), everywhere);
}

}  // namespace corvana
