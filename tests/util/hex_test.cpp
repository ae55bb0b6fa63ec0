/*
 * Tests the hex helpers. These cover byte conversion in either case, appending to existing text,
 * numbers padded to a minimum width, a strict reader for stored values that returns nullopt, and a
 * lenient reader that skips white space but throws on anything else.
 */
#include <corvana/util/hex.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <corvana/platform/error.h>

namespace corvana {
namespace {

TEST(Hex, BytesInEitherCaseRoundTrip) {
  const std::vector<uint8_t> bytes = {0x00, 0x0A, 0x7F, 0x80, 0xAB, 0xFF};
  EXPECT_EQ(BytesToHex(bytes.data(), bytes.size()), "000A7F80ABFF");
  EXPECT_EQ(BytesToHex(bytes.data(), bytes.size(), HexCase::Lower), "000a7f80abff");
  EXPECT_EQ(HexToBytes("000a7f80ABff"), bytes);
  std::string appended = "X'";
  // AppendHex adds to the text already there and converts only the first 2 bytes.
  AppendHex(appended, bytes.data(), 2, HexCase::Lower);
  EXPECT_EQ(appended, "X'000a");
}

struct NumberCase {
  uint64_t value;
  int min_digits;
  const char* text;
};

TEST(Hex, NumbersArePaddedToTheDigitsAskedAndNeverCut) {
  // min_digits is only a lower bound. 0x123456789 gets all nine digits even when eight are asked,
  // and 0x1 with 18 asked is padded with seventeen zeros.
  const NumberCase cases[] = {
      {0, 1, "0"},           {0x9, 1, "9"},           {0x1F, 1, "1F"},   {0x7F, 2, "7F"},
      {0x5, 2, "05"},        {0xCBF43926, 8, "CBF43926"}, {0x1234, 8, "00001234"},
      {0x123456789, 8, "123456789"}, {0xFFFFFFFFFFFFFFFFull, 1, "FFFFFFFFFFFFFFFF"},
      {0x1, 18, "000000000000000001"},
  };
  for (const NumberCase& c : cases) {
    std::string out = "&#x";
    // The "&#x" prefix shows that AppendHexNumber appends instead of replacing the text.
    AppendHexNumber(out, c.value, c.min_digits);
    EXPECT_EQ(out, std::string("&#x") + c.text) << c.value << " in " << c.min_digits;
  }
}

struct ExactCase {
  const char* text;
  std::optional<std::vector<uint8_t>> bytes;
};

TEST(Hex, StoredValuesReadBackOnlyWhenMadeOfDigitPairs) {
  // Empty text reads back as an empty vector, not nullopt. Any odd count, blank, sign, prefix or
  // non-hex letter gives nullopt rather than throwing.
  const ExactCase cases[] = {
      {"", std::vector<uint8_t>{}},
      {"00ff7A", std::vector<uint8_t>{0x00, 0xFF, 0x7A}},
      {"0", std::nullopt},       // odd
      {"0 ff", std::nullopt},    // white space the lenient reader would skip
      {"0\nff0", std::nullopt},
      {"0x", std::nullopt},      // a prefix is not a digit
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"g0", std::nullopt},
  };
  for (const ExactCase& c : cases) EXPECT_EQ(HexToBytesExact(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(Hex, LenientReaderSkipsBlanksButRejectsStrayCharacters) {
  EXPECT_EQ(HexToText("41 42\r\n\t43"), "ABC");
  // The lenient reader still throws error number 5 on an odd digit count, a non-hex letter, a dash
  // and a 0x prefix.
  for (const char* bad : {"4", "4G", "41-42", "0x41"}) {
    try {
      HexToText(bad);
      ADD_FAILURE() << '"' << bad << "\" was read";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 5) << bad;
    }
  }
}

}  // namespace
}  // namespace corvana
