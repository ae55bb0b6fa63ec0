// DrawText: prefix processing, line breaking, ellipses, alignment and drawing. See text.h for the
// layout rules. The pipeline works on "display text" (the text with its '&' prefixes removed) and keeps
// the access-key characters as byte offsets into it, so truncation and wrapping never have to
// re-parse prefixes.
#include <corvana/render/text.h>

#include <algorithm>

#include <corvana/platform/utf8.h>
#include <corvana/render/font.h>
#include <corvana/render/my_functions.h>
#include <corvana/render/surface.h>

namespace corvana {

namespace {

struct Line {
  std::string text;
  std::vector<uint32_t> marks;  // byte offsets of the characters to underline
};

constexpr uint32_t kEllipsisFlags = DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS;
constexpr std::string_view kEllipsis = "...";
// This is the clip under DT_NOCLIP. It is far larger than any buffer, so only the surface's own
// clip and bounds limit the text.
constexpr Rect kEverywhere{-(1 << 29), -(1 << 29), 1 << 29, 1 << 29};

// Removes the access-key prefixes: "&x" marks x, "&&" is a literal '&', a final '&' vanishes.
Line StripPrefixes(std::string_view text, uint32_t flags) {
  Line out;
  if (flags & DT_NOPREFIX) {
    out.text.assign(text);
    return out;
  }
  out.text.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.text += text[i];
      continue;
    }
    if (i + 1 >= text.size()) break;
    if (text[i + 1] == '&') {
      out.text += '&';
      ++i;
      continue;
    }
    // The mark is the current output length, which is where the next iteration appends the marked
    // character: "&File" gives "File" with mark 0. DT_HIDEPREFIX, or a line break after the '&',
    // still removes the '&' but marks nothing.
    if (!(flags & DT_HIDEPREFIX) && text[i + 1] != '\r' && text[i + 1] != '\n')
      out.marks.push_back(static_cast<uint32_t>(out.text.size()));
  }
  return out;
}

// Marks inside [begin, end) are rebased to the sub-line; the others are dropped.
Line SubLine(const Line& from, size_t begin, size_t end) {
  Line out;
  out.text = from.text.substr(begin, end - begin);
  for (uint32_t m : from.marks) {
    if (m >= begin && m < end) out.marks.push_back(static_cast<uint32_t>(m - begin));
  }
  return out;
}

// CR, LF and CRLF each end a paragraph, with CRLF counted once, so "a\r\nb" gives "a" and "b". A
// trailing break yields a final empty paragraph, which DrawText still counts as a line.
// DT_SINGLELINE keeps the breaks inside the one line.
std::vector<Line> SplitParagraphs(const Line& all, uint32_t flags) {
  std::vector<Line> out;
  if (flags & DT_SINGLELINE) {
    out.push_back(all);
    return out;
  }
  size_t begin = 0;
  for (size_t i = 0; i < all.text.size(); ++i) {
    const char c = all.text[i];
    if (c != '\r' && c != '\n') continue;
    out.push_back(SubLine(all, begin, i));
    if (c == '\r' && i + 1 < all.text.size() && all.text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  out.push_back(SubLine(all, begin, all.text.size()));
  return out;
}

bool IsBreakSpace(char32_t ch) { return ch == ' ' || ch == '\t' || ch == 0x3000; }

// Scripts written without spaces between words; a line may break on either side of them.
bool IsCjk(char32_t ch) {
  // In Wrap, each character in these ranges is a word by itself.
  return (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x3040 && ch <= 0x30FF) || (ch >= 0x3400 && ch <= 0x4DBF) ||
         (ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
         (ch >= 0x20000 && ch <= 0x3FFFF);
}

class Layouter {
 public:
  Layouter(const Font& font, uint32_t flags) : font_(font), flags_(flags) {
    // With DT_EXPANDTABS a tab spans eight average character widths; otherwise 0 is passed to
    // Layout.
    tab_width_ = (flags & DT_EXPANDTABS) ? 8 * font.AverageCharWidth() : 0;
  }

  // Width lays out into scratch_ and overwrites any items a caller is holding from it. For this
  // reason Ellipsize lays the line out again after each Width call before reading items.
  int Width(std::string_view text) {
    font_.Layout(text, scratch_, tab_width_);
    return scratch_.width;
  }
  void Layout(std::string_view text, GlyphRun& run) const { font_.Layout(text, run, tab_width_); }

  // Greedy word wrap of one paragraph into lines no wider than `width` where possible.
  void Wrap(const Line& para, int width, std::vector<Line>& out) {
    font_.Layout(para.text, scratch_, tab_width_);
    const auto& items = scratch_.items;
    const size_t n = items.size();
    if (n == 0) {
      out.push_back(para);
      return;
    }
    chars_.resize(n);
    for (size_t k = 0; k < n; ++k) {
      size_t pos = items[k].byte_offset;
      chars_[k] = utf8::Decode(para.text, pos);
    }
    // Index n stands for the paragraph's end: its x is the run width and its byte is the text
    // size.
    auto xat = [&](size_t k) { return k < n ? items[k].x : scratch_.width; };
    auto byte_at = [&](size_t k) { return k < n ? size_t(items[k].byte_offset) : para.text.size(); };

    size_t line_begin = 0, line_end = 0, i = 0;
    bool has_content = false, first_line = true;
    while (i < n) {
      // Each pass takes the spaces before a word, then the word itself: either one CJK character
      // or a run of characters that are neither spaces nor CJK.
      const size_t space_begin = i;
      while (i < n && IsBreakSpace(chars_[i])) ++i;
      const size_t word_begin = i;
      if (i < n && IsCjk(chars_[i])) {
        ++i;
      } else {
        while (i < n && !IsBreakSpace(chars_[i]) && !IsCjk(chars_[i])) ++i;
      }
      const size_t word_end = i;
      if (!has_content) {
        // Only the first line keeps its leading spaces; later lines start at the word, so spaces
        // at a break are dropped. line_end stops at word_end, which leaves trailing spaces out.
        line_begin = first_line ? space_begin : word_begin;
        line_end = word_end;
        has_content = true;
        continue;
      }
      // The test spans from the line's start through the new word, spaces included. With width 50,
      // a line "aaa" and a next word " bbb" ending at x 70 give 70 > 50, so "aaa" is emitted and
      // "bbb" starts the next line. A word wider than width still becomes a line of its own.
      if (xat(word_end) - xat(line_begin) <= width) {
        line_end = word_end;
        continue;
      }
      out.push_back(SubLine(para, byte_at(line_begin), byte_at(line_end)));
      first_line = false;
      if (word_begin == word_end) {  // only trailing spaces were left
        has_content = false;
        break;
      }
      line_begin = word_begin;
      line_end = word_end;
    }
    if (has_content) out.push_back(SubLine(para, byte_at(line_begin), byte_at(line_end)));
  }

  // Cuts a line wider than `width` with the ellipsis mode in the flags.
  void Ellipsize(Line& line, int width) {
    font_.Layout(line.text, scratch_, tab_width_);
    if (scratch_.width <= width) return;
    const int dots = Width(kEllipsis);
    font_.Layout(line.text, scratch_, tab_width_);
    const auto& items = scratch_.items;
    const size_t n = items.size();
    // Largest item count k whose prefix plus the ellipsis fits (0 when none does).
    auto fitting_prefix = [&](int room) {
      size_t k = 0;
      while (k < n && items[k].x + items[k].advance <= room) ++k;
      return k;
    };

    if (flags_ & DT_PATH_ELLIPSIS) {
      const size_t sep = line.text.find_last_of("\\/");
      if (sep != std::string::npos) {
        const std::string tail = line.text.substr(sep);
        const int tail_width = Width(tail);
        font_.Layout(line.text, scratch_, tab_width_);
        size_t k = fitting_prefix(width - dots - tail_width);
        while (k > 0 && items[k - 1].byte_offset >= sep) --k;
        Line cut = Cut(line, k < n ? items[k].byte_offset : line.text.size());
        const uint32_t tail_at = static_cast<uint32_t>(cut.text.size() + kEllipsis.size());
        cut.text.append(kEllipsis).append(tail);
        for (uint32_t m : line.marks) {
          if (m >= sep) cut.marks.push_back(static_cast<uint32_t>(m - sep + tail_at));
        }
        line = std::move(cut);
        if (Width(line.text) > width) EndEllipsis(line, width, dots);
        return;
      }
    }
    if (flags_ & DT_WORD_ELLIPSIS) {
      const size_t k = fitting_prefix(width - dots);
      // Back off to the end of a word: a character followed by a space (or the text's end).
      size_t j = k;
      // j moves left until the character before the cut is not a space and the one at the cut is a
      // space, or the text ends there.
      while (j > 0) {
        size_t pos = items[j - 1].byte_offset;
        const bool last_is_space = IsBreakSpace(utf8::Decode(line.text, pos));
        size_t next = j < n ? items[j].byte_offset : line.text.size();
        const bool next_is_space = j >= n || IsBreakSpace(utf8::Decode(line.text, next));
        if (!last_is_space && next_is_space) break;
        --j;
      }
      // When no word end fits, j reaches 0 and the end mode is used instead.
      if (j > 0) {
        line = Cut(line, items[j].byte_offset);
        line.text.append(kEllipsis);
        return;
      }
    }
    EndEllipsis(line, width, dots);
  }

 private:
  // Keeps the items whose right edge plus the dots fits, and drops marks beyond the cut. The dots
  // are appended even when no item fits, so the result can still be wider than width.
  void EndEllipsis(Line& line, int width, int dots) {
    font_.Layout(line.text, scratch_, tab_width_);
    const auto& items = scratch_.items;
    size_t k = 0;
    while (k < items.size() && items[k].x + items[k].advance + dots <= width) ++k;
    line = Cut(line, k < items.size() ? items[k].byte_offset : line.text.size());
    line.text.append(kEllipsis);
  }

  static Line Cut(const Line& line, size_t end_byte) {
    Line out;
    out.text = line.text.substr(0, end_byte);
    for (uint32_t m : line.marks) {
      if (m < end_byte) out.marks.push_back(m);
    }
    return out;
  }

  const Font& font_;
  uint32_t flags_;
  int tab_width_ = 0;
  GlyphRun scratch_;
  std::vector<char32_t> chars_;
};

}  // namespace

int DrawText(Surface& surface, std::string_view text, Rect& rect, uint32_t flags) {
  if (text.empty()) {
    // Empty text draws nothing; with DT_CALCRECT the rectangle collapses to its top-left corner.
    if (flags & DT_CALCRECT) {
      rect.right = rect.left;
      rect.bottom = rect.top;
    }
    return 0;
  }
  const Font& font = surface.CurrentFont() ? *surface.CurrentFont() : *Font::Default();
  const int width = rect.Width();
  const bool calc = (flags & DT_CALCRECT) != 0;
  Layouter layouter(font, flags);

  std::vector<Line> lines;
  std::vector<Line> paragraphs = SplitParagraphs(StripPrefixes(text, flags), flags);
  if ((flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE)) {
    for (const Line& para : paragraphs) layouter.Wrap(para, width, lines);
  } else {
    lines = std::move(paragraphs);
  }
  // Ellipses are skipped when measuring into a rectangle with no width, where no character could
  // fit beside the dots.
  if ((flags & kEllipsisFlags) && !(calc && width <= 0)) {
    for (Line& line : lines) layouter.Ellipsize(line, width);
  }

  const int line_height = font.Height();
  const int total = line_height * static_cast<int>(lines.size());
  // DT_CALCRECT sets right from the widest line and bottom from the total height, draws nothing
  // and returns that height.
  if (calc) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, layouter.Width(line.text));
    rect.right = rect.left + widest;
    rect.bottom = rect.top + total;
    return total;
  }

  int y = rect.top;
  int result = total;
  if (flags & DT_SINGLELINE) {
    if (flags & DT_VCENTER) {
      // Vertical centring and bottom alignment apply to single lines only, and the result becomes
      // the distance from rect.top to the line's bottom. With a rect height of 20 and a line
      // height of 13, centring gives y = top + 3 and a result of 16.
      y = rect.top + (rect.Height() - line_height) / 2;
      result = y - rect.top + line_height;
    } else if (flags & DT_BOTTOM) {
      y = rect.bottom - line_height;
      result = y - rect.top + line_height;
    }
  }
  const Rect clip = (flags & DT_NOCLIP) ? kEverywhere : rect;
  GlyphRun run;
  for (const Line& line : lines) {
    layouter.Layout(line.text, run);
    int x = rect.left;
    if (flags & DT_CENTER) {
      // Centring truncates: width 100 and run 40 give x = left + 30. A run wider than the
      // rectangle starts left of it.
      x = rect.left + (width - run.width) / 2;
    } else if (flags & DT_RIGHT) {
      x = rect.right - run.width;
    }
    // Opaque mode fills only the line's own extent with the back colour, clipped, not the whole
    // rectangle.
    if (surface.GetBackgroundMode() == BackgroundMode::Opaque) {
      const Rect box = Rect{x, y, x + run.width, y + line_height}.Intersect(clip);
      if (!box.IsEmpty()) surface.FillRect(box, surface.BackColor());
    }
    const int baseline = y + font.Ascent();
    font.DrawRun(surface, run, x, baseline, clip);
    // Each mark underlines the item at the same byte offset. A mark that matches no item, as when
    // its character was cut away, draws nothing.
    for (uint32_t mark : line.marks) {
      for (const GlyphRun::Item& item : run.items) {
        if (item.byte_offset != mark) continue;
        font.DrawStroke(surface, x + item.x, x + item.x + item.advance, baseline + font.UnderlineOffset(),
                        font.UnderlineThickness(), clip);
        break;
      }
    }
    y += line_height;
  }
  return result;
}

std::vector<uint8_t> TextToAnsiBytes(std::string_view text) {
  // Windows-1252 places these characters in 0x80-0x9F; the five unassigned slots hold the C1
  // controls of the same number, as the platform's conversion does.
  static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::vector<uint8_t> out;
  out.reserve(text.size());
  // Each code point becomes exactly one byte. ASCII and 0xA0-0xFF keep their value (U+00E9 gives
  // 0xE9), the table supplies 0x80-0x9F, and any other character becomes '?'.
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t ch = utf8::Decode(text, pos);
    uint8_t byte = '?';
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
      byte = static_cast<uint8_t>(ch);
    } else {
      for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == ch) {
          byte = static_cast<uint8_t>(0x80 + i);
          break;
        }
      }
    }
    out.push_back(byte);
  }
  return out;
}

static size_t CharCount(std::string_view text) {
  size_t count = 0, pos = 0;
  while (pos < text.size()) {
    utf8::Decode(text, pos);
    ++count;
  }
  return count;
}

int DrawCaptionText(Surface& surface, std::string_view text, Rect& rect, uint32_t flags, bool unicode) {
  if (text.empty()) return 0;
  // Captions always get the end ellipsis, whatever flags the caller passed.
  flags |= DT_END_ELLIPSIS;
  if (!unicode) return DrawText(surface, text, rect, flags);
  const std::vector<uint8_t> bytes = TextToAnsiBytes(text);
  std::string decoded = CurrentMyFunctions().BytesToText(bytes);
  std::replace(decoded.begin(), decoded.end(), '\t', ' ');
  // Text that was real Unicode mostly decodes to as many characters or more (malformed bytes become
  // replacement characters); byte-encoded text gets shorter by decoding. With the tabs
  // replaced, "the decoded text up to its first tab" is all of it.
  if (CharCount(text) <= CharCount(decoded)) return DrawText(surface, text, rect, flags);
  // Example: if BytesToText turns four bytes into two characters, then 4 > 2 and the decoded form
  // is drawn.
  return DrawText(surface, decoded, rect, flags);
}

int DrawMyCaption(Surface& surface, std::string_view caption, int x, int y, int x1, int y1, OLE_COLOR color,
                  uint32_t alignment) {
  // The text colour stays set on the surface after the call.
  surface.SetTextColor(color);
  Rect rect{x, y, x1, y1};
  return DrawCaptionText(surface, caption, rect, alignment, false);
}

}  // namespace corvana
