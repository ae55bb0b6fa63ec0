/*
 * Tests `utf8::Scan`, which reports the length of the character or malformed stretch at a position
 * and whether it is well formed. The table covers valid, overlong, surrogate, out-of-range and
 * truncated sequences. The tests also check that `CharLength`, `Decode`, `CountChars` and
 * `ByteOffset` step over malformed input one byte at a time, with each bad byte decoding as
 * U+FFFD.
 */
#include <corvana/platform/utf8.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvana {
namespace {

struct ScanCase {
  const char* what;
  std::string text;
  size_t length;
  bool well_formed;
};

class Utf8ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(Utf8ScanTest, FindsTheCharacterOrTheMalformedStretchAtTheStart) {
  const ScanCase& c = GetParam();
  const utf8::Sequence s = utf8::Scan(c.text, 0);
  EXPECT_EQ(s.length, c.length) << c.what;
  EXPECT_EQ(s.well_formed, c.well_formed) << c.what;
  // The walkers count a malformed stretch byte by byte.
  EXPECT_EQ(utf8::CharLength(c.text, 0), c.well_formed ? c.length : 1u) << c.what;
}

// A truncated but otherwise valid start reports the whole cut stretch as one malformed scan, 2 or
// 3 bytes long. A lead that can never begin a valid sequence (overlong, surrogate, above U+10FFFF,
// or F5) reports 1 byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ScanTest,
    testing::Values(ScanCase{"ascii", "A", 1, true}, ScanCase{"two bytes", "\xC3\xA9", 2, true},
                    ScanCase{"three bytes", "\xE2\x82\xAC", 3, true},
                    ScanCase{"four bytes", "\xF0\x9F\x98\x80", 4, true},
                    ScanCase{"last code point", "\xF4\x8F\xBF\xBF", 4, true},
                    ScanCase{"the replacement character itself", "\xEF\xBF\xBD", 3, true},
                    ScanCase{"stray continuation", "\x80" "A", 1, false},
                    ScanCase{"overlong two-byte lead", "\xC0\x80", 1, false},
                    ScanCase{"overlong three bytes", "\xE0\x9F\xBF", 1, false},
                    ScanCase{"overlong four bytes", "\xF0\x8F\xBF\xBF", 1, false},
                    ScanCase{"surrogate", "\xED\xA0\x80", 1, false},
                    ScanCase{"past U+10FFFF", "\xF4\x90\x80\x80", 1, false},
                    ScanCase{"lead F5", "\xF5\x80\x80\x80", 1, false},
                    ScanCase{"three-byte sequence cut by ASCII", "\xE2\x82" "A", 2, false},
                    ScanCase{"four-byte sequence cut by the end", "\xF0\x9F\x98", 3, false},
                    ScanCase{"lead alone at the end", "\xC3", 1, false}));

TEST(Utf8, DecodingReplacesEachMalformedByteAndResumesAtTheNext) {
  // The literal is split after "\x82" so that the 'b' is not read as part of the hex escape. The
  // cut E2 82 then decodes as two U+FFFD, one per byte.
  const std::string text = "a\xE2\x82" "b\xC3\xA9\xFF";
  std::vector<char32_t> decoded;
  for (size_t pos = 0; pos < text.size();) decoded.push_back(utf8::Decode(text, pos));
  EXPECT_EQ(decoded, (std::vector<char32_t>{U'a', 0xFFFD, 0xFFFD, U'b', 0xE9, 0xFFFD}));
  EXPECT_EQ(utf8::CountChars(text), decoded.size());
  // The characters a, FFFD, FFFD and b fill bytes 0–3, so character 4 (é) starts at byte 4. é
  // takes two bytes, so character 5 (the FF) starts at byte 6.
  EXPECT_EQ(utf8::ByteOffset(text, 4), 4u);
  EXPECT_EQ(utf8::ByteOffset(text, 5), 6u);
}

}  // namespace
}  // namespace corvana
