// EditText: the text of an edit box, split into paragraphs and wrapped into visual lines.
//
// Positions are character indices into the whole text (code points; a malformed byte counts as one
// character, see platform/utf8.h), the unit of SelStart and of the EM_* messages. A line break is
// part of the text: "\n" and "\r" count one character, "\r\n" two, and no position lies between the
// "\r" and the "\n" (Snap moves such a position to the start of the break). Text() gives back
// exactly the bytes that were set and typed, breaks in the form they came in.
//
// A single-line text is one paragraph whatever it holds (line breaks set by a program stay in it and
// take no room); a multi-line text has one paragraph per line break plus one.
//
// Invariants:
//  - paragraphs_ is never empty; every paragraph but the last has a break, the last has none.
//  - The paragraphs are those the text splits into: a "\r" break is never followed by an empty
//    paragraph ending in "\n" (that text reads as one "\r\n"), whatever edits made it.
//  - Each paragraph knows its visual lines: the char and byte offsets where each starts. Without
//    wrapping (no renderer, wrap width <= 0, or a single-line text) a paragraph is one line.
//  - Two Fenwick trees over the paragraphs hold their character counts (break included) and their
//    line counts, so position <-> paragraph and line <-> paragraph take O(log paragraphs).
//  - A paragraph's character count is that of its text; its visual lines start at increasing
//    character offsets whose byte offsets are character boundaries of the text.
// CheckInvariants asserts all of them in debug builds after every change.
//
// Cost of an edit: a change inside one paragraph re-wraps that paragraph only and updates both
// trees in O(log paragraphs); a change that adds or removes paragraphs also rebuilds the trees,
// O(paragraphs) of integer work. Nothing is ever done per line of the whole text on an edit, which
// keeps typing into a long text as fast as into a short one.
//
// Wrapping is greedy: a line takes as many characters as fit in the wrap width; it breaks after the
// last run of spaces that fits (spaces at the break stay at the end of the line and may hang past
// the width), or next to an ideograph, and a word wider than the whole width is cut between
// characters. Tabs are measured from the start of the paragraph while wrapping and from the start of
// the line when drawn, so a wrapped line with tabs may end a few pixels off the width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/platform/text_renderer.h>

namespace corvana {

class EditText {
 public:
  struct WrapSettings {
    const TextRenderer* renderer = nullptr;
    int width = 0;      // <= 0: no wrapping
    int tab_width = 0;  // passed to the renderer
    friend bool operator==(const WrapSettings&, const WrapSettings&) = default;
  };
  // A paragraph as seen from outside: its index, the position of its first character and its text
  // (without the break).
  struct ParagraphView {
    size_t index = 0;
    size_t start = 0;
    std::string_view text;
    size_t chars = 0;
    size_t break_chars = 0;  // 0 for the last paragraph
  };

  explicit EditText(bool multiline);

  bool MultiLine() const { return multiline_; }
  // Re-wraps every paragraph when the settings change.
  void Wrap(const WrapSettings& settings);
  const WrapSettings& Wrapping() const { return wrap_; }

  void SetText(std::string_view text);
  std::string Text() const;
  std::string Substring(size_t start, size_t end) const;
  size_t Length() const { return total_chars_; }
  size_t ParagraphCount() const { return paragraphs_.size(); }
  // Replaces [start, end) (snapped and clamped) with `text`; returns the position after it.
  size_t Replace(size_t start, size_t end, std::string_view text);
  // Clamps to [0, Length()] and moves a position out of the middle of a "\r\n".
  size_t Snap(size_t pos) const;

  ParagraphView ParagraphAt(size_t pos) const;
  ParagraphView Paragraph(size_t index) const;

  // --- visual lines ---
  size_t LineCount() const;
  // The line holding `pos`. A position where a wrapped line ends is also where the next begins; it
  // belongs to the next line unless `upstream` asks for the end of the previous one.
  size_t LineOf(size_t pos, bool upstream = false) const;
  size_t LineStart(size_t line) const;
  // Characters of the line, without its paragraph's break.
  size_t LineLength(size_t line) const;
  std::string_view LineText(size_t line) const;
  // True when the line is the last of its paragraph (its end is a hard break or the text's end).
  bool LineEndsParagraph(size_t line) const;
  // Whether some visual line is soft-wrapped, i.e. lines != paragraphs.
  bool HasSoftBreaks() const { return LineCount() != paragraphs_.size(); }

 private:
  struct LineMark {
    uint32_t chr;
    uint32_t byte;
  };
  enum class Break : uint8_t { None, LF, CR, CRLF };
  struct Para {
    std::string text;
    uint32_t chars = 0;
    Break brk = Break::None;
    std::vector<LineMark> lines;  // at least one, lines[0] == {0, 0}
  };
  class Fenwick {
   public:
    void Build(const std::vector<size_t>& values);
    void Add(size_t index, long long delta);
    size_t Prefix(size_t count) const;  // sum of the first `count` values
    // The largest index i with Prefix(i) <= value (so the element holding offset `value`).
    size_t Find(size_t value) const;
    size_t Size() const { return tree_.size(); }

   private:
    std::vector<size_t> tree_;
  };

  void CheckInvariants() const;
  void WrapParagraph(Para& para) const;
  void RebuildIndex();
  static size_t BreakChars(Break b) { return b == Break::None ? 0 : b == Break::CRLF ? 2 : 1; }
  static std::string_view BreakText(Break b);
  static size_t ParaLength(const Para& p) { return p.chars + BreakChars(p.brk); }
  // Splits text into paragraphs (multi-line) or keeps it whole (single-line).
  std::vector<Para> Split(std::string_view text) const;
  size_t LineParagraph(size_t line, size_t* first_line) const;
  size_t ByteInParagraph(const Para& p, size_t chr) const;
  // Joins paragraph k's "\r" break with an empty paragraph k + 1 ending in "\n" into one "\r\n";
  // true when it did. The caller rebuilds the indexes.
  bool MergeCrLf(size_t k);

  bool multiline_;
  WrapSettings wrap_;
  std::vector<Para> paragraphs_;
  Fenwick chars_index_;
  Fenwick lines_index_;
  size_t total_chars_ = 0;
  size_t total_lines_ = 1;
};

}  // namespace corvana
