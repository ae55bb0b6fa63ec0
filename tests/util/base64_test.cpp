/*
 * Checks the Base64 encoder and decoder against fixed vectors, MIME line breaking, streaming in
 * pieces of any size, lenient decoding of white space and missing padding, and rejection of
 * malformed text. The one-shot Base64Encode and Base64DecodeToString results are the reference
 * that the streaming Base64Encoder and Base64Decoder must reproduce, with Update called any number
 * of times and Finish once at the end.
 */
#include <corvana/util/base64.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <corvana/platform/error.h>

namespace corvana {
namespace {

TEST(Base64, EncodesTheStandardVectors) {
  // Each pair is checked in both directions. Inputs of 0 to 6 bytes end with no, one or two
  // leftover bytes, so they cover encodings with no, two or one '=' signs.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Base64Encode(std::string_view(plain)), encoded);
    EXPECT_EQ(Base64DecodeToString(encoded), plain);
  }
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(Base64, MimeLinesAreSeventySixCharactersWithCrLf) {
  // 57 input bytes fill one 76-character MIME line. 57 * 3 + 5 = 176 bytes give three full lines,
  // then 5 bytes that pad out to two 4-character groups, a last line of 8. Every line ends in CR
  // LF.
  const std::string data = RandomBytes(57 * 3 + 5, 1);
  const std::string text = Base64Encode(data, Base64Lines::Mime);
  size_t start = 0;
  std::vector<size_t> lengths;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "last line without CR LF";
    lengths.push_back(end - start);
    start = end + 2;
  }
  EXPECT_EQ(lengths, (std::vector<size_t>{76, 76, 76, 8}));
  EXPECT_EQ(Base64DecodeToString(text), data);
  // A single full line still gets its CR LF, so 76 + 2 = 78 characters. Empty input gives no line
  // break at all.
  EXPECT_EQ(Base64Encode(std::string_view(RandomBytes(57, 2)), Base64Lines::Mime).size(), 78u);
  EXPECT_EQ(Base64Encode(std::string_view(), Base64Lines::Mime), "");
}

TEST(Base64, StreamingGivesTheSameTextForAnySplit) {
  const std::string data = RandomBytes(1000, 3);
  for (auto lines : {Base64Lines::Unbroken, Base64Lines::Mime}) {
    const std::string whole = Base64Encode(data, lines);
    // Sizes around 57 straddle a MIME line boundary, and 999 leaves a one-byte tail. Together they
    // make the encoder carry partial groups and its line position across calls.
    for (size_t piece : {1u, 2u, 4u, 56u, 57u, 58u, 999u}) {
      Base64Encoder encoder(lines);
      std::string text;
      for (size_t at = 0; at < data.size(); at += piece) {
        encoder.Update(data.data() + at, std::min(piece, data.size() - at), text);
      }
      encoder.Finish(text);
      EXPECT_EQ(text, whole) << piece;

      Base64Decoder decoder;
      std::vector<uint8_t> back;
      for (size_t at = 0; at < text.size(); at += piece) decoder.Update(std::string_view(text).substr(at, piece), back);
      decoder.Finish(back);
      EXPECT_EQ(std::string(back.begin(), back.end()), data) << piece;
    }
  }
}

TEST(Base64, DecoderSkipsWhiteSpaceAndAcceptsMissingPadding) {
  EXPECT_EQ(Base64DecodeToString(" Zm9v\r\nYmE=\n"), "fooba");
  EXPECT_EQ(Base64DecodeToString("Zm9vYmE"), "fooba");
  EXPECT_EQ(Base64DecodeToString("Zg"), "f");
  // Padding split by a line break is still read as padding.
  EXPECT_EQ(Base64DecodeToString("Zg=\n="), "f");
}

TEST(Base64, DecoderRejectsMalformedText) {
  // Each must throw error number 5. The cases are a foreign character, one or five significant
  // characters, data after padding, padding first, too much padding, padding inside a group and a
  // non-ASCII byte.
  for (const char* bad : {"Zm9v!", "Z", "Zm9vY", "Zg==Zg==", "=Zg=", "Z===", "Zm=v", "Zm9v\x80"}) {
    try {
      Base64Decode(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 5) << bad;
    }
  }
}

}  // namespace
}  // namespace corvana
