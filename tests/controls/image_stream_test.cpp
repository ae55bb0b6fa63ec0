// The image stream and the images collection file: byte layouts checked against bytes built by
// hand for the current version, the 24-bit version and the older file layout; the mask block
// lengths; refusal of cut-short and oversized input; the keys texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <corvana/controls/list/image_stream.h>
#include "framework/error_number.h"
#include <corvana/platform/error.h>

using namespace corvana;
using corvana::testing_support::ErrorNumberOf;

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian byte builder for the expected layouts.
struct Builder {
  Bytes bytes;
  Builder& u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  // Low byte first: u16(0x1234) appends 0x34 then 0x12, and u32 puts its low half first, so
  // u32(0x01020304) gives 04 03 02 01.
  Builder& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  Builder& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
  Builder& raw(std::initializer_list<uint8_t> v) {
    bytes.insert(bytes.end(), v);
    return *this;
  }
  Builder& zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  Builder& text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // Appends a 24-byte description: four 32-bit fields (zero, width, height, bytes per row), two
  // 16-bit fields (one, bits per pixel) and a closing 32-bit zero. The offsets 36 and 12 + 24 used
  // below count on this length.
  Builder& description(int w, int h, int bytesPerRow, int bits) {
    return u32(0).u32(uint32_t(w)).u32(uint32_t(h)).u32(uint32_t(bytesPerRow)).u16(1).u16(uint16_t(bits)).u32(0);
  }
};

// Colour bytes are written blue, green, red, alpha, as the first test's expected bytes show: kTeal
// comes out as 128, 128, 0, 255.
constexpr uint32_t kRed = PixelFromRgb(255, 0, 0);
constexpr uint32_t kTeal = PixelFromRgb(0, 128, 128);

// 2 x 2: top row red, transparent; bottom row teal, half-transparent blue.
PixelBuffer SmallIcon() {
  // All four pixels start at 0, so the top-right pixel is the fully transparent one; At takes x
  // then y, and y = 1 is the bottom row.
  PixelBuffer icon(2, 2, 0);
  icon.At(0, 0) = kRed;
  icon.At(0, 1) = kTeal;
  icon.At(1, 1) = PixelFromRgb(0, 0, 255, 128);
  return icon;
}

// Passes the whole vector as the stream; the version chooses how the records are read.
std::vector<std::optional<PixelBuffer>> Decode(const Bytes& b, int32_t version) {
  return DecodeImageStream(b.data(), b.size(), version);
}

TEST(ImageStreamLayout, WritesTheRecordOfA32BitVersionByteForByte) {
  const Bytes expected = Builder{}
                             .u32(1).u32(1).u32(1)                       // icon, hot spot (1, 1)
                             .description(2, 2, 8, 32)
                             .raw({128, 128, 0, 255, 255, 0, 0, 128})    // bottom row first: teal, blue
                             .raw({0, 0, 255, 255, 0, 0, 0, 0})          // red, transparent as zeros
                             .description(2, 2, 2, 1)
                             .raw({0x00, 0, 0, 0})                       // bottom row: nothing masked
                             .raw({0x40, 0, 0, 0})                       // top row: the second pixel
                             .bytes;
  // With true the alpha bytes are kept. Each 2-pixel colour row takes 8 bytes, and each 1-bit mask
  // row is padded to 4 bytes with 0x80 for the first pixel and 0x40 for the second. Only the fully
  // transparent pixel is masked; the half-transparent blue keeps its alpha 128.
  EXPECT_EQ(EncodeImageStream({SmallIcon()}, true), expected);
}

TEST(ImageStreamLayout, AListWithoutAlphaWritesZeroAlphaBytesAndLetsTheMaskSpeak) {
  PixelBuffer icon = SmallIcon();
  icon.At(1, 1) = PixelFromRgb(0, 0, 255);
  const Bytes stream = EncodeImageStream({icon}, false);
  // Offset 36 skips the 12-byte header and the 24-byte description, so these are the bottom row's
  // 8 colour bytes, with both alpha bytes zero.
  const Bytes colour(stream.begin() + 36, stream.begin() + 44);
  EXPECT_EQ(colour, (Bytes{128, 128, 0, 0, 255, 0, 0, 0}));
  const auto back = Decode(stream, kImageStreamVersion);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_TRUE(back[0]);
  // The blue pixel comes back as it was set, although its alpha byte was written as zero, because
  // the mask marks only the transparent pixel.
  EXPECT_EQ(back[0]->pixels, icon.pixels);
}

TEST(ImageStreamLayout, ReadsThe24BitPlanesOfVersionZeroWithTheirOwnBlockLength) {
  // 2 x 1: C = 1 * (3 * 2 + 3) = 9; the row itself is 8 bytes (6 padded to 4), then one spare byte.
  const Bytes stream = Builder{}
                           .u32(0).u32(7).u32(7)                         // flag forced to icon, hot spot ignored
                           .description(2, 1, 8, 24)
                           .raw({10, 20, 30, 40, 50, 60, 0, 0, 0})
                           .description(2, 1, 2, 1)
                           .raw({0x40, 0, 0, 0})                         // M = 1 * 4
                           .bytes;
  // Version 0 reads the colour plane at 3 bytes per pixel in blue, green, red order and consumes
  // all 9 bytes of the block before the mask description.
  const auto icons = Decode(stream, 0);
  ASSERT_EQ(icons.size(), 1u);
  ASSERT_TRUE(icons[0]);
  EXPECT_EQ(icons[0]->At(0, 0), PixelFromRgb(30, 20, 10));
  // Mask byte 0x40 sets the second pixel's bit, so the pixel built from 40, 50, 60 reads back as
  // 0.
  EXPECT_EQ(icons[0]->At(1, 0), 0u);
}

TEST(ImageStreamLayout, Reads32BitPlanesByTheMaskWhenNoAlphaByteIsSet) {
  const Bytes stream = Builder{}
                           .u32(1).u32(0).u32(0)
                           .description(2, 1, 8, 32)
                           .raw({1, 2, 3, 0, 4, 5, 6, 0})
                           .description(2, 1, 2, 1)
                           .raw({0x80, 0, 0, 0})
                           .bytes;
  // Both alpha bytes are zero, so the mask alone decides: 0x80 masks the first pixel, and the
  // second is read from 4, 5, 6 in blue, green, red order.
  const auto icons = Decode(stream, 1);
  ASSERT_TRUE(icons.at(0));
  EXPECT_EQ(icons[0]->At(0, 0), 0u);
  EXPECT_EQ(icons[0]->At(1, 0), PixelFromRgb(6, 5, 4));
}

// Width in pixels, the expected MaskRowBytesRounded result and the expected padded row length.
struct MaskCase {
  int width;
  int rounded;
  size_t row;
};

class MaskBlock : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskBlock, RowLengthRoundsHalvesToEvenAndPadsToFourBytes) {
  const MaskCase c = GetParam();
  // Each case fits (width + 7) / 8 rounded with halves to even: 5 gives 1.5 and so 2, 13 gives 2.5
  // and so 2, 16 gives 2.875 and so 3.
  EXPECT_EQ(MaskRowBytesRounded(c.width), c.rounded);
  // Three rows, each the rounded length padded up to a multiple of 4: 5 pads to 8 and 10 pads to
  // 12.
  EXPECT_EQ(MaskBlockLength(c.width, 3), 3 * c.row);
}

INSTANTIATE_TEST_SUITE_P(Widths, MaskBlock,
                         ::testing::Values(MaskCase{1, 1, 4}, MaskCase{5, 2, 4}, MaskCase{13, 2, 4},
                                           MaskCase{21, 4, 4}, MaskCase{16, 3, 4}, MaskCase{24, 4, 4},
                                           MaskCase{32, 5, 8}, MaskCase{48, 7, 8}, MaskCase{72, 10, 12}));

TEST(ImageStreamLayout, A32PixelMaskTakes8BytesPerRowWithTheRowsPackedAtTheStart) {
  PixelBuffer icon(32, 32, PixelFromRgb(1, 2, 3));
  icon.At(0, 31) = 0;  // bottom row, first pixel: the first mask bit of the block
  icon.At(31, 0) = 0;  // top row, last pixel: the last bit of the 32nd packed row
  const Bytes stream = EncodeImageStream({icon, icon}, true);
  // 12-byte header, colour description, 4 bytes for each of the 1024 pixels, then the mask
  // description: 4156 bytes before the mask block.
  const size_t maskStart = 12 + 24 + 4 * 32 * 32 + 24;
  // Width 32 rounds to 5 bytes and pads to 8, so the mask block is 256 bytes, although the bits
  // need only 4 bytes per row.
  ASSERT_EQ(stream.size(), 2 * (maskStart + 32 * 8));
  EXPECT_EQ(stream[maskStart], 0x80);
  // The top row is the 32nd row, packed at 4 bytes each, so it starts 31 * 4 bytes in; its last
  // pixel is the lowest bit of that row's fourth byte.
  EXPECT_EQ(stream[maskStart + 31 * 4 + 3], 0x01);
  // The second half of the block, from 128 to 256 bytes in, stays all zero.
  for (size_t i = maskStart + 32 * 4; i < maskStart + 32 * 8; ++i) ASSERT_EQ(stream[i], 0) << i;
  // The second record starts right after the 256-byte block.
  EXPECT_EQ(stream[maskStart + 256], 1);
  // The second record decoding to the same pixels shows the reader also steps over the full
  // 256-byte block.
  const auto icons = Decode(stream, 1);
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[1]->pixels, icon.pixels);
}

TEST(ImageStreamLayout, RoundTripsIconsOfOddSizesByteForByte) {
  PixelBuffer a(5, 3, PixelFromRgb(9, 8, 7, 200));
  a.At(4, 2) = 0;
  PixelBuffer b(13, 1, PixelFromRgb(1, 1, 1));
  const Bytes stream = EncodeImageStream({a, b}, true);
  const auto icons = Decode(stream, kImageStreamVersion);
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0]->pixels, a.pixels);
  EXPECT_EQ(icons[1]->pixels, b.pixels);
  // Re-encoding the decoded icons must give the same bytes, so the widths 5 and 13, the alpha 200
  // and the transparent pixel all survive the round trip.
  EXPECT_EQ(EncodeImageStream({*icons[0], *icons[1]}, true), stream);
}

TEST(ImageStreamLayout, ARecordWhoseMaskDiffersInSizeIsSkippedAndTheNextStillReads) {
  // A 1 x 1 colour plane followed by a 2 x 1 mask description. The record's bytes are complete, so
  // the good record appended after it still lines up.
  Bytes stream = Builder{}
                     .u32(1).u32(0).u32(0)
                     .description(1, 1, 4, 32).raw({1, 2, 3, 0})
                     .description(2, 1, 2, 1).raw({0, 0, 0, 0})
                     .bytes;
  const Bytes good = EncodeImageStream({SmallIcon()}, true);
  stream.insert(stream.end(), good.begin(), good.end());
  const auto icons = Decode(stream, 1);
  ASSERT_EQ(icons.size(), 2u);
  // The mismatched record yields an empty slot rather than an error, and it still counts toward
  // the two results.
  EXPECT_FALSE(icons[0]);
  EXPECT_TRUE(icons[1]);
}

TEST(ImageStreamRefusal, EveryCutShortStreamIsRefusedWith321) {
  const Bytes stream = EncodeImageStream({SmallIcon(), SmallIcon()}, true);
  const size_t record = stream.size() / 2;
  // Every length from 1 byte up to 1 byte short of the whole is refused. The one exception is
  // exactly one record, which ends at a record boundary and is a valid one-icon stream.
  for (size_t n = 1; n < stream.size(); ++n) {
    if (n == record) continue;
    EXPECT_EQ(ErrorNumberOf([&] { DecodeImageStream(stream.data(), n, 1); }), kInvalidFileFormat) << n;
  }
}

TEST(ImageStreamRefusal, SizesOutsideTheAllowedRangeAreRefused) {
  // The widths are 0, a negative width, 257, and 0x40000000, which times four bytes per pixel
  // wraps a 32-bit count to zero; all are refused.
  for (int32_t w : {0, -1, 257, 0x40000000}) {
    const Bytes stream = Builder{}.u32(1).u32(0).u32(0).description(w, 1, 4, 32).zeros(64).bytes;
    try {
      DecodeImageStream(stream.data(), stream.size(), 1);
      ADD_FAILURE() << w;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), kInvalidFileFormat);
      // The message counts records from 1 and names the colour plane as the part that failed.
      EXPECT_NE(e.Description().find("image record 1 colour plane"), std::string::npos) << e.Description();
    }
  }
}

TEST(ImageStreamRefusal, AStreamBeyondTheImageCountLimitIsRefused) {
  const Bytes stream = EncodeImageStream({SmallIcon()}, true);
  // With the fourth argument at kMaxImageCount - 1 the one record is accepted; at kMaxImageCount
  // the same stream is refused.
  EXPECT_EQ(DecodeImageStream(stream.data(), stream.size(), 1, kMaxImageCount - 1).size(), 1u);
  EXPECT_EQ(ErrorNumberOf([&] { DecodeImageStream(stream.data(), stream.size(), 1, kMaxImageCount); }),
            kInvalidFileFormat);
}

TEST(ImagesCollectionFile, WritesMagicVersionStreamAndKeysByteForByte) {
  const Bytes stream = EncodeImageStream({SmallIcon()}, true);
  // Magic, version, stream length and stream, then keys length 6: each key is followed by 0xFF,
  // and one more 0xFF closes the list (1 + 1 + 2 + 2 bytes).
  const Bytes expected = Builder{}
                             .raw({0x56, 0xE4, 0x45, 0x57})
                             .u32(uint32_t(kImageStreamVersion))
                             .u32(uint32_t(stream.size()))
                             .text(std::string(stream.begin(), stream.end()))
                             .u32(6)
                             .text("a\xFF" "bc\xFF\xFF")
                             .bytes;
  EXPECT_EQ(EncodeImagesCollection(stream, {"a", "bc"}), expected);
  // Pins the current version at 1, the value written into the header above.
  EXPECT_EQ(kImageStreamVersion, 1);
}

TEST(ImagesCollectionFile, AFileWithoutTheMagicIsTheOlderLayoutOfVersionZero) {
  // No magic: stream length 3, the 3 stream bytes, then keys length 2 and the keys.
  const Bytes file = Builder{}.u32(3).raw({7, 8, 9}).u32(2).text("k\xFF").bytes;
  const ImagesCollection read = DecodeImagesCollection(file.data(), file.size());
  EXPECT_EQ(read.version, 0);
  EXPECT_EQ(read.stream, (Bytes{7, 8, 9}));
  EXPECT_TRUE(read.has_keys);
  EXPECT_EQ(read.keys, "k\xFF");
}

TEST(ImagesCollectionFile, MayEndRightAfterTheStream) {
  const Bytes file = Builder{}.raw({0x56, 0xE4, 0x45, 0x57}).u32(1).u32(0).bytes;
  // A zero stream length with nothing after it still reads, and has_keys is false.
  const ImagesCollection read = DecodeImagesCollection(file.data(), file.size());
  EXPECT_EQ(read.version, 1);
  EXPECT_FALSE(read.has_keys);
}

TEST(ImagesCollectionFile, EveryCutShortFileAndTrailingBytesAreRefused) {
  const Bytes stream = EncodeImageStream({SmallIcon()}, true);
  Bytes file = EncodeImagesCollection(stream, {"key"});
  // Magic, version and length take 12 bytes. A file ending right after the stream is valid, so
  // only that length is skipped.
  const size_t afterStream = 12 + stream.size();
  for (size_t n = 0; n < file.size(); ++n) {
    if (n == afterStream) continue;
    EXPECT_EQ(ErrorNumberOf([&] { DecodeImagesCollection(file.data(), n); }), kInvalidFileFormat) << n;
  }
  // One byte past the keys is refused as well.
  file.push_back(0);
  EXPECT_EQ(ErrorNumberOf([&] { DecodeImagesCollection(file.data(), file.size()); }), kInvalidFileFormat);
}

TEST(ImagesCollectionFile, LengthsBeyondTheDataAreRefusedWithoutReadingPastIt) {
  // A stream length of 0xFFFFFFF0 with only 8 bytes after it must be refused on the length alone.
  const Bytes hugeStream = Builder{}.raw({0x56, 0xE4, 0x45, 0x57}).u32(1).u32(0xFFFFFFF0u).zeros(8).bytes;
  EXPECT_EQ(ErrorNumberOf([&] { DecodeImagesCollection(hugeStream.data(), hugeStream.size()); }), kInvalidFileFormat);
  // Older layout: an empty stream, then a keys length of 0xFFFFFFFF with only 2 bytes present.
  const Bytes hugeKeys = Builder{}.u32(0).u32(0xFFFFFFFFu).text("ab").bytes;
  EXPECT_EQ(ErrorNumberOf([&] { DecodeImagesCollection(hugeKeys.data(), hugeKeys.size()); }), kInvalidFileFormat);
}

TEST(ImageKeysText, JoinsEachKeyWithItsSeparator) {
  // The bag form ends every key with the two-byte UTF-8 form of character 0xFF and adds no closer.
  // The file form ends every key with the single byte 0xFF and adds one more at the end, which is
  // all an empty list writes.
  EXPECT_EQ(JoinBagKeys({"a", "", "bc"}), "a\xC3\xBF\xC3\xBF" "bc\xC3\xBF");
  EXPECT_EQ(JoinFileKeys({"a", "", "bc"}), "a\xFF\xFF" "bc\xFF\xFF");
  EXPECT_EQ(JoinFileKeys({}), "\xFF");
}

TEST(ImageKeysText, OneCharacterKeysComeBackLikeAnyOther) {
  const std::vector<std::string> keys = {"x", "", "open", "\xC3\xA9"};
  // Both forms return a one-character key, an empty key and a two-byte character unchanged when
  // the limit equals the key count.
  EXPECT_EQ(SplitBagKeys(JoinBagKeys(keys), 4), keys);
  EXPECT_EQ(SplitFileKeys(JoinFileKeys(keys), 4), keys);
}

TEST(ImageKeysText, StopsAtTheLimitAndReadsSingleByteTextAsLatin1) {
  // A limit of 2 stops after two keys and ignores c.
  EXPECT_EQ(SplitFileKeys("a\xFF" "b\xFF" "c\xFF\xFF", 2), (std::vector<std::string>{"a", "b"}));
  // The single byte 0xE9 is read as Latin-1 and comes back in its two-byte UTF-8 form.
  EXPECT_EQ(SplitFileKeys("caf\xE9\xFF", 1), (std::vector<std::string>{"caf\xC3\xA9"}));
  // The bag form also splits at a lone 0xFF byte and keeps a last key that has no separator after
  // it; fewer keys than the limit is accepted.
  EXPECT_EQ(SplitBagKeys("a\xFF" "b", 5), (std::vector<std::string>{"a", "b"}));
  // The file form does not split at the two-byte character: a key may hold it there.
  EXPECT_EQ(SplitFileKeys("\xC3\xBF\xFF", 1), (std::vector<std::string>{"\xC3\xBF"}));
}

TEST(ImageKeysText, KeysHoldingASeparatorCannotBeStored) {
  // A key holding either separator form, the two-byte or the single-byte one, is refused.
  EXPECT_TRUE(IsStorableKey("open"));
  EXPECT_FALSE(IsStorableKey("a\xC3\xBF" "b"));
  EXPECT_FALSE(IsStorableKey("a\xFF"));
}

}  // namespace
