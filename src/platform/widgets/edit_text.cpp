/*
 * Holds an edit box's text as paragraphs split at "\n", "\r" and "\r\n" (a single-line text is
 * always one paragraph), each with its UTF-8 text, character count, break kind and the character
 * and byte starts of its soft-wrapped lines. Two Fenwick trees over the paragraphs, one of lengths
 * with breaks included and one of visual line counts, map a position or a visual line to its
 * paragraph in logarithmic time. Replace edits a lone paragraph in place and updates the trees by
 * deltas when no break is crossed or made; otherwise it swaps the affected paragraphs and rebuilds
 * the trees. Each edit rewraps only the paragraphs it touches, and positions inside a "\r\n" are
 * snapped to its start before use.
 */
#include <corvana/platform/widgets/edit_text.h>

#include <algorithm>

#include <corvana/platform/invariant.h>
#include <corvana/platform/utf8.h>

namespace corvana {

namespace {

// Characters a wrapped line may end on; a run of them hangs past the width instead of starting the
// next line, and 0x2007 is left out of the 0x2000 to 0x200A run, so it wraps like a letter.
bool IsWrapSpace(char32_t ch) {
  return ch == ' ' || ch == '\t' || ch == 0x3000 || (ch >= 0x2000 && ch <= 0x200A && ch != 0x2007);
}

// Scripts written without spaces: a line may break on either side of such a character.
bool IsIdeographic(char32_t ch) {
  return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFF00 && ch <= 0xFFEF) ||
         (ch >= 0x20000 && ch <= 0x3FFFF);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fenwick tree

void EditText::Fenwick::Build(const std::vector<size_t>& values) {
  // Linear-time build: each finished node adds its sum into its parent, i plus its lowest set bit
  // (~i + 1 is -i in two's complement). Values [4, 3, 2] give the tree [4, 7, 2].
  tree_ = values;
  for (size_t i = 1; i <= tree_.size(); ++i) {
    size_t parent = i + (i & (~i + 1));
    if (parent <= tree_.size()) tree_[parent - 1] += tree_[i - 1];
  }
}

// Point update of the 0-based element index; delta may be negative, so it is applied through
// signed arithmetic on the unsigned nodes.
void EditText::Fenwick::Add(size_t index, long long delta) {
  for (size_t i = index + 1; i <= tree_.size(); i += i & (~i + 1))
    tree_[i - 1] = static_cast<size_t>(static_cast<long long>(tree_[i - 1]) + delta);
}

// Sum of the first count elements, with count clamped to the size; Prefix(0) is 0.
size_t EditText::Fenwick::Prefix(size_t count) const {
  size_t sum = 0;
  for (size_t i = std::min(count, tree_.size()); i > 0; i -= i & (~i + 1)) sum += tree_[i - 1];
  return sum;
}

// Binary lifting: returns the 0-based k with Prefix(k) <= value < Prefix(k + 1), the last index
// when value reaches the total, and 0 on an empty tree. With tree [4, 7, 2] and value 4, step 2
// rejects 7 and step 1 takes 4, giving 1, the paragraph starting at position 4; value 9 gives 3,
// clamped to 2.
size_t EditText::Fenwick::Find(size_t value) const {
  size_t pos = 0;
  size_t step = 1;
  while (step * 2 <= tree_.size()) step *= 2;
  for (; step > 0; step /= 2) {
    if (pos + step <= tree_.size() && tree_[pos + step - 1] <= value) {
      pos += step;
      value -= tree_[pos - 1];
    }
  }
  return tree_.empty() ? 0 : std::min(pos, tree_.size() - 1);
}

// ---------------------------------------------------------------------------------------------
// Text

EditText::EditText(bool multiline) : multiline_(multiline) {
  // An empty text is still one paragraph with one line, so the indexes are never empty and
  // total_lines_ - 1 never underflows.
  paragraphs_.push_back(Para{"", 0, Break::None, {LineMark{0, 0}}});
  RebuildIndex();
  CheckInvariants();
}

std::string_view EditText::BreakText(Break b) {
  switch (b) {
    case Break::LF: return "\n";
    case Break::CR: return "\r";
    case Break::CRLF: return "\r\n";
    case Break::None: break;
  }
  return {};
}

// Each "\r\n" becomes one CRLF break and a lone "\r" or "\n" its own break: "a\r\nb\rc" gives "a"
// (CRLF), "b" (CR), "c" (None). A last paragraph without a break is always added, empty after a
// trailing break. Single-line mode keeps break bytes as text. Pieces come back without line marks,
// so callers must wrap them.
std::vector<EditText::Para> EditText::Split(std::string_view text) const {
  std::vector<Para> out;
  if (!multiline_) {
    out.push_back(Para{std::string(text), static_cast<uint32_t>(utf8::CountChars(text)), Break::None, {}});
    return out;
  }
  size_t begin = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    Break b = Break::LF;
    size_t next = i + 1;
    if (text[i] == '\r') {
      b = Break::CR;
      if (next < text.size() && text[next] == '\n') {
        b = Break::CRLF;
        ++next;
      }
    }
    std::string_view piece = text.substr(begin, i - begin);
    out.push_back(Para{std::string(piece), static_cast<uint32_t>(utf8::CountChars(piece)), b, {}});
    begin = next;
    // Skips the "\n" of a "\r\n" pair; the loop's ++i then lands on the byte after the break.
    i = next - 1;
  }
  std::string_view rest = text.substr(begin);
  out.push_back(Para{std::string(rest), static_cast<uint32_t>(utf8::CountChars(rest)), Break::None, {}});
  return out;
}

void EditText::SetText(std::string_view text) {
  paragraphs_ = Split(text);
  for (Para& p : paragraphs_) WrapParagraph(p);
  RebuildIndex();
  CheckInvariants();
}

std::string EditText::Text() const {
  std::string out;
  size_t bytes = 0;
  // Two bytes per paragraph covers the longest break, so the appends below never reallocate.
  for (const Para& p : paragraphs_) bytes += p.text.size() + 2;
  out.reserve(bytes);
  for (const Para& p : paragraphs_) {
    out += p.text;
    out += BreakText(p.brk);
  }
  return out;
}

void EditText::RebuildIndex() {
  std::vector<size_t> chars(paragraphs_.size());
  std::vector<size_t> lines(paragraphs_.size());
  total_chars_ = 0;
  total_lines_ = 0;
  for (size_t i = 0; i < paragraphs_.size(); ++i) {
    chars[i] = ParaLength(paragraphs_[i]);
    lines[i] = paragraphs_[i].lines.size();
    total_chars_ += chars[i];
    total_lines_ += lines[i];
  }
  chars_index_.Build(chars);
  lines_index_.Build(lines);
}

void EditText::Wrap(const WrapSettings& settings) {
  // Unchanged settings skip the rewrap; any change rewraps every paragraph and rebuilds both
  // indexes.
  if (settings == wrap_) return;
  wrap_ = settings;
  for (Para& p : paragraphs_) WrapParagraph(p);
  RebuildIndex();
  CheckInvariants();
}

void EditText::WrapParagraph(Para& para) const {
  para.lines.assign(1, LineMark{0, 0});
  // Single-line texts, a missing renderer, a width of zero or less and empty paragraphs keep the
  // one line set above.
  if (!multiline_ || wrap_.renderer == nullptr || wrap_.width <= 0 || para.chars == 0) return;
  std::vector<int> stops;
  // stops holds the x of every character boundary, n + 1 values, so characters [i, j) are stops[j]
  // - stops[i] wide.
  wrap_.renderer->Measure(para.text, wrap_.tab_width, stops);
  std::vector<char32_t> cps;
  std::vector<uint32_t> bytes;
  cps.reserve(para.chars);
  bytes.reserve(para.chars + 1);
  // bytes maps each character index to its byte offset, plus one entry for the end, so line marks
  // need no second walk.
  for (size_t pos = 0; pos < para.text.size();) {
    bytes.push_back(static_cast<uint32_t>(pos));
    cps.push_back(utf8::Decode(para.text, pos));
  }
  bytes.push_back(static_cast<uint32_t>(para.text.size()));
  const size_t n = cps.size();
  if (stops.size() != n + 1) return;  // a renderer that broke its contract: leave the line whole
  const int width = wrap_.width;
  size_t i = 0;
  size_t j = 0;
  // j carries over from the previous line, so the scan resumes there instead of at i.
  for (;;) {
    // Characters [i, j) fit on the line.
    j = std::max(j, i);
    while (j < n && stops[j + 1] - stops[i] <= width) ++j;
    // The rest of the paragraph fits: no more breaks.
    if (j >= n) break;
    size_t brk = 0;
    // The first overflowing character is a space: the whole run of spaces stays on this line and
    // the next starts after it. Width 50 and 10 px characters in "hello world": j stops at 5, brk
    // moves to 6, giving "hello " and "world". Spaces reaching the end add no line.
    if (IsWrapSpace(cps[j])) {
      brk = j;
      while (brk < n && IsWrapSpace(cps[brk])) ++brk;
      if (brk >= n) break;
    } else {
      // Looks back for the last break chance inside the line: after a space that precedes a
      // non-space, or beside an ideographic character.
      for (size_t k = j; k > i; --k) {
        if ((IsWrapSpace(cps[k - 1]) && !IsWrapSpace(cps[k])) || IsIdeographic(cps[k - 1]) ||
            IsIdeographic(cps[k])) {
          brk = k;
          break;
        }
      }
      // No chance found: cut at the overflow, and take at least one character when even the first
      // does not fit, so each pass advances.
      if (brk == 0) brk = std::max(j, i + 1);
    }
    para.lines.push_back(LineMark{static_cast<uint32_t>(brk), bytes[brk]});
    i = brk;
  }
}

// Clamps to the text length and moves a position between the "\r" and "\n" of a break to the
// break's start: in "ab\r\nc", 3 becomes 2.
size_t EditText::Snap(size_t pos) const {
  pos = std::min(pos, total_chars_);
  ParagraphView p = ParagraphAt(pos);
  if (pos > p.start + p.chars && pos < p.start + p.chars + p.break_chars) return p.start + p.chars;
  return pos;
}

EditText::ParagraphView EditText::Paragraph(size_t index) const {
  // Out-of-range indexes clamp to the last paragraph; the start is the sum of earlier paragraph
  // lengths, breaks included.
  index = std::min(index, paragraphs_.size() - 1);
  const Para& p = paragraphs_[index];
  return ParagraphView{index, chars_index_.Prefix(index), p.text, p.chars, BreakChars(p.brk)};
}

EditText::ParagraphView EditText::ParagraphAt(size_t pos) const {
  return Paragraph(chars_index_.Find(std::min(pos, total_chars_)));
}

// Line marks act as checkpoints: decoding starts at the wrapped line holding chr, so with a mark
// at character 6, character 8 walks only two characters from the mark's byte.
size_t EditText::ByteInParagraph(const Para& p, size_t chr) const {
  chr = std::min<size_t>(chr, p.chars);
  auto it = std::upper_bound(p.lines.begin(), p.lines.end(), chr,
                             [](size_t c, const LineMark& m) { return c < m.chr; });
  const LineMark& mark = *std::prev(it);
  return mark.byte + utf8::ByteOffset(std::string_view(p.text).substr(mark.byte), chr - mark.chr);
}

// Joins paragraph k's "\r" with a following empty paragraph ending in "\n" into one "\r\n",
// keeping the total length. It leaves the indexes and totals stale, so callers rebuild them.
bool EditText::MergeCrLf(size_t k) {
  if (!multiline_ || k + 1 >= paragraphs_.size()) return false;
  Para& p = paragraphs_[k];
  const Para& q = paragraphs_[k + 1];
  if (p.brk != Break::CR || !q.text.empty() || q.brk != Break::LF) return false;
  p.brk = Break::CRLF;
  paragraphs_.erase(paragraphs_.begin() + static_cast<std::ptrdiff_t>(k) + 1);
  return true;
}

// Returns the position just after the inserted text; both ends are snapped and ordered first, so a
// reversed or out-of-range range is accepted.
size_t EditText::Replace(size_t start, size_t end, std::string_view text) {
  start = Snap(start);
  end = Snap(end);
  if (end < start) std::swap(start, end);
  ParagraphView a = ParagraphAt(start);
  ParagraphView b = ParagraphAt(end);
  // A position inside a break (only its start is possible after Snap) edits the paragraph's end.
  CORVANA_ASSERT_INVARIANT(start - a.start <= a.chars && end - b.start <= b.chars,
                           "a snapped position is never past its paragraph's text");
  size_t off_a = std::min(start - a.start, a.chars);
  size_t off_b = std::min(end - b.start, b.chars);
  std::vector<Para> inserted = Split(text);
  size_t inserted_chars = 0;
  for (const Para& p : inserted) inserted_chars += ParaLength(p);

  // Fast path: the edit stays in one paragraph and adds no break, so only that paragraph is
  // rewrapped and both trees take deltas.
  if (inserted.size() == 1 && a.index == b.index) {
    Para& para = paragraphs_[a.index];
    size_t byte_a = ByteInParagraph(para, off_a);
    size_t byte_b = ByteInParagraph(para, off_b);
    size_t old_lines = para.lines.size();
    para.text.replace(byte_a, byte_b - byte_a, inserted[0].text);
    long long delta = static_cast<long long>(inserted[0].chars) - static_cast<long long>(off_b - off_a);
    para.chars = static_cast<uint32_t>(static_cast<long long>(para.chars) + delta);
    WrapParagraph(para);
    chars_index_.Add(a.index, delta);
    total_chars_ = static_cast<size_t>(static_cast<long long>(total_chars_) + delta);
    long long line_delta = static_cast<long long>(para.lines.size()) - static_cast<long long>(old_lines);
    if (line_delta != 0) {
      lines_index_.Add(a.index, line_delta);
      total_lines_ = static_cast<size_t>(static_cast<long long>(total_lines_) + line_delta);
    }
    // Emptying the paragraph between a "\r" and a "\n" joins the two into one break.
    if (a.index > 0 && MergeCrLf(a.index - 1)) {
      // The merge removed a paragraph, so the indexes are rebuilt, and the end may now fall inside
      // the joined "\r\n": deleting "X" at 2..3 from "a\rX\nb" leaves "a" (CRLF) and "b", and 2
      // snaps back to 1.
      RebuildIndex();
      CheckInvariants();
      return Snap(start + inserted_chars);
    }
    CheckInvariants();
    return start + inserted_chars;
  }

  // The range crosses or makes breaks: paragraphs a..b become the inserted pieces, the first one
  // prefixed with a's head and the last one followed by b's tail and break.
  const Para& pa = paragraphs_[a.index];
  const Para& pb = paragraphs_[b.index];
  // pa and pb point into paragraphs_, so a's head and b's tail are copied before the erase
  // invalidates them. Replacing 1..5 of "abc\ndef" with "X\nY" gives "aX" (LF) and "Yef" (None)
  // and returns 4, just after "Y".
  inserted.front().text.insert(0, pa.text, 0, ByteInParagraph(pa, off_a));
  inserted.back().text.append(pb.text, ByteInParagraph(pb, off_b));
  inserted.back().brk = pb.brk;
  // Only the first and last pieces gained text, so only they are recounted; when both are one
  // piece, it is counted twice with the same result.
  inserted.front().chars = static_cast<uint32_t>(utf8::CountChars(inserted.front().text));
  inserted.back().chars = static_cast<uint32_t>(utf8::CountChars(inserted.back().text));
  size_t first = a.index;
  size_t last = first + inserted.size() - 1;
  paragraphs_.erase(paragraphs_.begin() + static_cast<std::ptrdiff_t>(a.index),
                    paragraphs_.begin() + static_cast<std::ptrdiff_t>(b.index) + 1);
  paragraphs_.insert(paragraphs_.begin() + static_cast<std::ptrdiff_t>(first),
                     std::make_move_iterator(inserted.begin()), std::make_move_iterator(inserted.end()));
  for (size_t k = first; k <= last; ++k) WrapParagraph(paragraphs_[k]);
  // Joined breaks can only appear where the new paragraphs meet each other or the old ones: the
  // inserted text was split with its own "\r\n" pairs whole, but its last piece took b's break and
  // its edges now touch a's and b's neighbours.
  for (size_t k = first > 0 ? first - 1 : first; k <= last && k + 1 < paragraphs_.size();) {
    if (MergeCrLf(k)) {
      // After a merge, k stays to recheck its new neighbour, and last moves down with the removed
      // paragraph.
      if (last > k) --last;
    } else {
      ++k;
    }
  }
  RebuildIndex();
  CheckInvariants();
  return Snap(start + inserted_chars);
}

// A snapped range copies a break whole or not at all: 1..5 of "ab\r\ncd" gives "b\r\nc".
std::string EditText::Substring(size_t start, size_t end) const {
  start = Snap(start);
  end = Snap(end);
  if (end < start) std::swap(start, end);
  std::string out;
  ParagraphView p = ParagraphAt(start);
  size_t pos = start;
  while (pos < end) {
    const Para& para = paragraphs_[p.index];
    size_t off = pos - p.start;
    size_t stop = std::min(end - p.start, p.chars);
    if (off < p.chars) {
      size_t b0 = ByteInParagraph(para, off);
      size_t b1 = ByteInParagraph(para, stop);
      out.append(para.text, b0, b1 - b0);
    }
    // The range runs past this paragraph's text, so it covers the whole break.
    if (end - p.start > p.chars) out += BreakText(para.brk);
    if (p.index + 1 >= paragraphs_.size()) break;
    p = Paragraph(p.index + 1);
    pos = p.start;
  }
  return out;
}

void EditText::CheckInvariants() const {
  // Walks every byte of every paragraph after each edit, so it runs only when kCheckInvariants is
  // set.
  if (!kCheckInvariants) return;
  CORVANA_ASSERT_INVARIANT(!paragraphs_.empty(), "a text has at least one paragraph");
  CORVANA_ASSERT_INVARIANT(multiline_ || paragraphs_.size() == 1, "a single-line text is one paragraph");
  CORVANA_ASSERT_INVARIANT(chars_index_.Size() == paragraphs_.size() && lines_index_.Size() == paragraphs_.size(),
                           "the indexes cover every paragraph");
  size_t chars = 0;
  size_t lines = 0;
  for (size_t k = 0; k < paragraphs_.size(); ++k) {
    const Para& p = paragraphs_[k];
    const bool last = k + 1 == paragraphs_.size();
    CORVANA_ASSERT_INVARIANT(last == (p.brk == Break::None), "every paragraph but the last ends in a break");
    CORVANA_ASSERT_INVARIANT(last || p.brk != Break::CR || !paragraphs_[k + 1].text.empty() ||
                                 paragraphs_[k + 1].brk != Break::LF,
                             "a \"\\r\" directly followed by a \"\\n\" is one \"\\r\\n\" break");
    CORVANA_ASSERT_INVARIANT(!p.lines.empty() && p.lines[0].chr == 0 && p.lines[0].byte == 0,
                             "a paragraph's first line starts at its start");
    // One walk over the text finds every line start on a character boundary, in order.
    size_t chr = 0;
    size_t byte = 0;
    for (size_t line = 1; line < p.lines.size(); ++line) {
      const LineMark& mark = p.lines[line];
      CORVANA_ASSERT_INVARIANT(mark.chr > p.lines[line - 1].chr && mark.chr <= p.chars,
                               "lines start at increasing offsets inside their paragraph");
      for (; chr < mark.chr && byte < p.text.size(); ++chr) byte += utf8::CharLength(p.text, byte);
      CORVANA_ASSERT_INVARIANT(chr == mark.chr && byte == mark.byte, "a line starts on a character boundary");
    }
    for (; byte < p.text.size(); ++chr) byte += utf8::CharLength(p.text, byte);
    CORVANA_ASSERT_INVARIANT(chr == p.chars, "a paragraph's character count is its text's");
    chars += ParaLength(p);
    lines += p.lines.size();
    CORVANA_ASSERT_INVARIANT(chars_index_.Prefix(k + 1) == chars && lines_index_.Prefix(k + 1) == lines,
                             "the indexes hold the paragraphs' counts");
  }
  CORVANA_ASSERT_INVARIANT(total_chars_ == chars && total_lines_ == lines, "the totals are the paragraphs' sums");
}

// ---------------------------------------------------------------------------------------------
// Visual lines

size_t EditText::LineCount() const { return total_lines_; }

size_t EditText::LineParagraph(size_t line, size_t* first_line) const {
  line = std::min(line, total_lines_ - 1);
  size_t k = lines_index_.Find(line);
  *first_line = lines_index_.Prefix(k);
  return k;
}

size_t EditText::LineOf(size_t pos, bool upstream) const {
  ParagraphView pv = ParagraphAt(Snap(pos));
  const Para& p = paragraphs_[pv.index];
  size_t off = std::min(Snap(pos) - pv.start, pv.chars);
  auto it = std::upper_bound(p.lines.begin(), p.lines.end(), off,
                             [](size_t c, const LineMark& m) { return c < m.chr; });
  size_t sub = static_cast<size_t>(std::prev(it) - p.lines.begin());
  if (upstream && sub > 0 && p.lines[sub].chr == off) --sub;
  return lines_index_.Prefix(pv.index) + sub;
}

size_t EditText::LineStart(size_t line) const {
  size_t first = 0;
  size_t k = LineParagraph(line, &first);
  size_t sub = std::min(line, total_lines_ - 1) - first;
  return chars_index_.Prefix(k) + paragraphs_[k].lines[sub].chr;
}

size_t EditText::LineLength(size_t line) const {
  size_t first = 0;
  size_t k = LineParagraph(line, &first);
  const Para& p = paragraphs_[k];
  size_t sub = std::min(line, total_lines_ - 1) - first;
  // A paragraph's last line ends at its text, so line lengths and LineText leave the break out,
  // while a soft-wrapped line keeps its trailing spaces.
  size_t end = sub + 1 < p.lines.size() ? p.lines[sub + 1].chr : p.chars;
  return end - p.lines[sub].chr;
}

std::string_view EditText::LineText(size_t line) const {
  size_t first = 0;
  size_t k = LineParagraph(line, &first);
  const Para& p = paragraphs_[k];
  size_t sub = std::min(line, total_lines_ - 1) - first;
  size_t end = sub + 1 < p.lines.size() ? p.lines[sub + 1].byte : p.text.size();
  return std::string_view(p.text).substr(p.lines[sub].byte, end - p.lines[sub].byte);
}

// True when a break or the end of the text follows the line rather than a soft wrap.
bool EditText::LineEndsParagraph(size_t line) const {
  size_t first = 0;
  size_t k = LineParagraph(line, &first);
  return std::min(line, total_lines_ - 1) - first + 1 == paragraphs_[k].lines.size();
}

}  // namespace corvana
