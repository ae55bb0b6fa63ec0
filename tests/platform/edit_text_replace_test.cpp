// Replace over mixed line breaks: after every edit the paragraph and line tables must be exactly
// those a fresh count of the resulting text gives, "\r\n" being one break wherever its two halves
// came from.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/platform/widgets/edit_text.h>

using namespace corvana;

namespace {

// One paragraph as counted by Recount: its start in characters, its text without the break, and 1
// or 2 break characters, 0 for the last paragraph.
struct CountedParagraph {
  size_t start;
  std::string text;
  size_t break_chars;
};

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte character
// counts once.
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Splits the text at its breaks by a plain scan, independent of the model.
std::vector<CountedParagraph> Recount(std::string_view text) {
  std::vector<CountedParagraph> out;
  size_t start = 0;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      current += text[i];
      continue;
    }
    // CR directly followed by LF is one two-character break; a lone CR or LF counts 1.
    const size_t brk = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    out.push_back({start, current, brk});
    // Positions count characters, breaks included: 'x', CR, LF, 'y' gives paragraphs starting at 0
    // and 3.
    start += CodePoints(current) + brk;
    current.clear();
    // Skips the LF of a pair; the loop's ++i then moves past it.
    i += brk - 1;
  }
  // The text after the last break is always a paragraph, empty when the text ends in a break, so
  // 'a' then LF gives two.
  out.push_back({start, current, 0});
  return out;
}

struct ReplaceRow {
  const char* what;
  std::string text;
  size_t start;
  size_t end;
  std::string inserted;
  std::string expected;
  size_t caret;  // what Replace returns
};

// Each row replaces characters start..end of text with inserted. In the first, removing the 'y' of
// x, CR, y, LF leaves CR next to LF, now one break; the returned 1 is position 2 snapped back to
// the pair's start.
const ReplaceRow kReplaceRows[] = {
    {"emptying the line between CR and LF joins them", "x\ry\n", 2, 3, "", "x\r\n", 1},
    {"emptying a wider line between CR and LF joins them", "ab\rcd\nef", 3, 5, "", "ab\r\nef", 2},
    {"a joined break keeps multibyte neighbours", "\xC3\xA9\r\xC3\xBC\n\xC3\xA0", 2, 3, "", "\xC3\xA9\r\n\xC3\xA0", 1},
    {"deleting across a line leaves CR then LF joined", "a\r1\n2\nb", 2, 5, "", "a\r\nb", 1},
    {"typing CR before LF joins them", "a\nb", 1, 1, "\r", "a\r\nb", 1},
    {"typing CR before the last LF joins them", "a\n", 1, 1, "\r", "a\r\n", 1},
    {"typing text ending in CR before LF joins them", "a\nb", 1, 1, "z\r", "az\r\nb", 2},
    {"typing LF after CR joins them", "x\ry", 2, 2, "\n", "x\r\ny", 3},
    {"typing LF between two CRs joins the first pair", "a\r\rb", 2, 2, "\n", "a\r\n\rb", 3},
    {"replacing a line with LF after CR joins them", "a\rb\nc", 2, 3, "\n", "a\r\n\nc", 3},
    {"a line that keeps text keeps both breaks", "x\ry\n", 2, 3, "z", "x\rz\n", 3},
    {"deleting a whole CR LF removes one break", "x\r\ny", 1, 3, "", "xy", 1},
    {"deleting from CR to past LF joins the lines", "a\rb\nc", 1, 4, "", "ac", 1},
    {"inserting CR LF pairs keeps each whole", "ab", 1, 1, "\r\n\r\n\r", "a\r\n\r\n\rb", 6},
    {"inserting CR LF after CR LF adds one break", "x\r\ny", 3, 3, "\r\n", "x\r\n\r\ny", 5},
    {"a position inside CR LF snaps to its start", "x\r\ny", 2, 2, "z", "xz\r\ny", 2},
    {"splitting a line with LF", "ab", 1, 1, "\n", "a\nb", 2},
    {"replacing everything with mixed breaks", "a\rb\nc\r\nd", 0, 8, "\n\r\r\n", "\n\r\r\n", 4},
};

// Lets gtest print a row by its description.
void PrintTo(const ReplaceRow& row, std::ostream* os) { *os << row.what; }

class EditTextReplace : public ::testing::TestWithParam<ReplaceRow> {};

}  // namespace

TEST_P(EditTextReplace, LineTableMatchesARecountOfTheText) {
  const ReplaceRow& row = GetParam();
  EditText text(true);
  text.SetText(row.text);
  const size_t caret = text.Replace(row.start, row.end, row.inserted);

  ASSERT_EQ(text.Text(), row.expected);
  EXPECT_EQ(caret, row.caret);
  const std::vector<CountedParagraph> counted = Recount(row.expected);
  ASSERT_EQ(text.ParagraphCount(), counted.size());
  // Each paragraph is expected to be one line here, so line starts and texts must equal the
  // paragraphs'.
  ASSERT_EQ(text.LineCount(), counted.size());
  size_t length = 0;
  for (size_t i = 0; i < counted.size(); ++i) {
    SCOPED_TRACE("paragraph " + std::to_string(i));
    const EditText::ParagraphView p = text.Paragraph(i);
    EXPECT_EQ(p.start, counted[i].start);
    EXPECT_EQ(std::string(p.text), counted[i].text);
    EXPECT_EQ(p.break_chars, counted[i].break_chars);
    EXPECT_EQ(text.LineStart(i), counted[i].start);
    EXPECT_EQ(std::string(text.LineText(i)), counted[i].text);
    EXPECT_EQ(text.LineOf(counted[i].start), i);
    length += CodePoints(counted[i].text) + counted[i].break_chars;
  }
  // The model's length must equal the recount's characters plus break characters.
  EXPECT_EQ(text.Length(), length);
  // No position lies between the halves of a break.
  for (const CountedParagraph& p : counted)
    if (p.break_chars == 2) {
      // One past the CR, between the two halves, must snap back to the CR.
      const size_t inside = p.start + CodePoints(p.text) + 1;
      EXPECT_EQ(text.Snap(inside), inside - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(MixedBreaks, EditTextReplace, ::testing::ValuesIn(kReplaceRows),
                         [](const ::testing::TestParamInfo<ReplaceRow>& info) {
                           std::string name;
                           bool upper = true;
                           for (const char* c = info.param.what; *c; ++c) {
                             if (*c == ' ') {
                               upper = true;
                               continue;
                             }
                             name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
                             upper = false;
                           }
                           return name;
                         });
