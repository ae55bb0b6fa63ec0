// Picture loading (BMP, ICO, PNG, JPEG), the JPEG writer and drawing images kept as bytes.
// BMP, ICO and PNG inputs are written byte by byte here, so the decoders are checked against the file
// formats rather than against another library's idea of them.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <corvana/platform/error.h>
#include <corvana/render/picture.h>
#include <corvana/render/surface.h>

using namespace corvana;

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian writers matching the byte order of BMP and ICO fields; Put32 writes the low half
// first.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Overwrites four bytes in place, little-endian, so a field written as a placeholder can be
// patched once its value is known.
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// PNG lengths, dimensions and checksums are big-endian, most significant byte first.
void PutBe32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

// ---- DIB / BMP / ICO writers -------------------------------------------------------------------

struct DibSpec {
  int width = 4;
  int height = 3;
  int bpp = 24;
  // True writes a negative height field and stores the top row first.
  bool top_down = false;
  // Written as-is into the header; the tests use 0 for plain pixels and 3 when masks follow.
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint32_t> masks;    // written after a 40-byte header
};

// The value of pixel (x, y), top row 0: a palette index, or a raw pixel word of bpp bits.
using PixelFn = std::function<uint32_t(int x, int y)>;

// Rows are padded to a multiple of 4 bytes: width 5 at 24 bpp needs 15 bytes and (5 * 24 + 31) /
// 32 * 4 = 16 gives one byte of padding. Bottom-up data stores the last image row first, so stored
// row r holds y = height - 1 - r.
void AppendRows(Bytes& out, int width, int height, int bpp, bool top_down, const PixelFn& value) {
  const size_t stride = (size_t(width) * bpp + 31) / 32 * 4;
  for (int r = 0; r < height; ++r) {
    const int y = top_down ? r : height - 1 - r;
    Bytes row(stride, 0);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = value(x, y);
      switch (bpp) {
        // Sub-byte depths pack the leftmost pixel into the high bits: at 1 bpp pixel x sits at bit
        // 7 - x % 8, and at 4 bpp an even x takes the high nibble.
        case 1: row[x / 8] |= uint8_t((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = uint8_t(v); break;
        // Multi-byte pixels are stored little-endian, so a 24-bit 0x00RRGGBB word lays down blue,
        // green, red in that order.
        case 16: row[x * 2] = uint8_t(v), row[x * 2 + 1] = uint8_t(v >> 8); break;
        case 24: row[x * 3] = uint8_t(v), row[x * 3 + 1] = uint8_t(v >> 8), row[x * 3 + 2] = uint8_t(v >> 16); break;
        case 32:
          for (int i = 0; i < 4; ++i) row[x * 4 + i] = uint8_t(v >> (8 * i));
          break;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

// BITMAPINFOHEADER, masks and colour table; `height_field` is what the header says.
void AppendDibHeader(Bytes& out, const DibSpec& s, int32_t height_field) {
  Put32(out, 40);
  Put32(out, uint32_t(s.width));
  // Callers pass the doubled height for icon images and the negated height for top-down bitmaps.
  Put32(out, uint32_t(height_field));
  Put16(out, 1);
  Put16(out, uint32_t(s.bpp));
  Put32(out, s.compression);
  Put32(out, 0);
  Put32(out, 2835);
  Put32(out, 2835);
  // Colours-used equals the palette length, so a decoder reads exactly the entries written.
  Put32(out, uint32_t(s.palette.size()));
  Put32(out, 0);
  for (uint32_t m : s.masks) Put32(out, m);
  for (uint32_t c : s.palette) Put32(out, c);
}

Bytes MakeBmp(const DibSpec& s, const PixelFn& value) {
  Bytes out = {'B', 'M'};
  Put32(out, 0);  // file size, patched below
  Put32(out, 0);
  Put32(out, 0);  // pixel offset, patched below
  AppendDibHeader(out, s, s.top_down ? -s.height : s.height);
  // The pixel offset is the size so far (14-byte file header, 40-byte info header, masks,
  // palette), so the rows begin right after the colour table.
  Set32(out, 10, uint32_t(out.size()));
  AppendRows(out, s.width, s.height, s.bpp, s.top_down, value);
  // The file size is patched last, once every row is in.
  Set32(out, 2, uint32_t(out.size()));
  return out;
}

// An icon image: colour rows then the AND mask (1 = transparent).
Bytes MakeIconDib(const DibSpec& s, const PixelFn& value, const std::function<bool(int, int)>& transparent) {
  Bytes out;
  // The doubled height covers colour rows and mask rows; both blocks are written bottom-up.
  AppendDibHeader(out, s, s.height * 2);
  AppendRows(out, s.width, s.height, s.bpp, false, value);
  // The mask is always 1 bpp with its own 4-byte row padding, whatever the colour depth.
  AppendRows(out, s.width, s.height, 1, false, [&](int x, int y) { return transparent(x, y) ? 1u : 0u; });
  return out;
}

struct IconEntry {
  int width, height, bpp;
  Bytes data;
};

Bytes MakeIco(const std::vector<IconEntry>& entries, uint16_t type = 1) {
  Bytes out;
  Put16(out, 0);
  // Type 1 marks an icon file; a test passes 2 for a cursor file.
  Put16(out, type);
  Put16(out, uint32_t(entries.size()));
  // Images follow the 6-byte header and the 16-byte entries in entry order; each offset advances
  // by the previous image's length.
  uint32_t offset = 6 + 16 * uint32_t(entries.size());
  for (const IconEntry& e : entries) {
    // 256 does not fit in a byte and is stored as 0.
    out.push_back(uint8_t(e.width == 256 ? 0 : e.width));
    out.push_back(uint8_t(e.height == 256 ? 0 : e.height));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, uint32_t(e.bpp));
    Put32(out, uint32_t(e.data.size()));
    Put32(out, offset);
    offset += uint32_t(e.data.size());
  }
  for (const IconEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

// ---- PNG writer: stored (uncompressed) deflate blocks, so no compressor is needed --------------

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  // The lookup table for the reflected CRC-32 that PNG chunks carry is built once, on the first
  // call.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // The value is inverted on the way in and out, so a previous result passed back as `crc`
  // continues the checksum over further data.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBe32(out, uint32_t(data.size()));
  // The checksum covers the chunk type and data but not the length field.
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBe32(out, Crc32(body.data(), body.size()));
}

// Pixels 0xAARRGGBB, top row first; with_alpha picks colour type 6 (RGBA) or 2 (RGB).
Bytes MakePng(int width, int height, const std::vector<uint32_t>& pixels, bool with_alpha) {
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * width + x];
      raw.push_back(PixelRed(p));
      raw.push_back(PixelGreen(p));
      raw.push_back(PixelBlue(p));
      if (with_alpha) raw.push_back(PixelAlpha(p));
    }
  }
  // A zlib header followed by stored deflate blocks of at most 65535 bytes each.
  Bytes z = {0x78, 0x01};
  // The `at == 0` clause makes empty data still produce one empty final block.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    // The block header byte is 1 only on the block that reaches the end of the data, marking it
    // final; its type bits stay 0 for stored.
    z.push_back(at + n >= raw.size() ? 1 : 0);
    Put16(z, uint32_t(n));
    // Each stored block gives its length and then that length's ones' complement: 3 bytes give 03
    // 00 FC FF.
    Put16(z, uint32_t(~n & 0xFFFF));
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    if (raw.empty()) break;
  }
  // The zlib trailer is the Adler-32 of the uncompressed rows: both sums taken modulo 65521 and
  // written big-endian as b then a.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  PutBe32(z, (b << 16) | a);

  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBe32(ihdr, uint32_t(width));
  PutBe32(ihdr, uint32_t(height));
  // Bit depth 8, colour type 6 or 2, then compression, filter and interlace all 0.
  ihdr.insert(ihdr.end(), {8, uint8_t(with_alpha ? 6 : 2), 0, 0, 0});
  PutChunk(out, "IHDR", ihdr);
  PutChunk(out, "IDAT", z);
  PutChunk(out, "IEND", {});
  return out;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Test images live under the source tree named by CORVANA_SOURCE_DIR.
std::string DataFile(const char* name) { return std::string(CORVANA_SOURCE_DIR) + "/tests/render/data/" + name; }

// The test pattern every format is checked with: distinct colours per pixel.
uint32_t Pattern(int x, int y) { return PixelFromRgb(uint8_t(40 * x + 10), uint8_t(60 * y + 20), uint8_t(200 - 30 * x)); }
uint32_t Bgr(uint32_t argb) { return argb & 0xFFFFFF; }  // a 24/32-bit BMP pixel word is 0x00RRGGBB

// The largest difference over red, green and blue, ignoring alpha, so lossy JPEG output can be
// held to a tolerance.
int ChannelDistance(uint32_t a, uint32_t b) {
  return std::max({std::abs(PixelRed(a) - PixelRed(b)), std::abs(PixelGreen(a) - PixelGreen(b)),
                   std::abs(PixelBlue(a) - PixelBlue(b))});
}

// Passes only if loading throws error 481 with a description starting with the prefix; rfind from
// position 0 returns 0 exactly when the string starts with it.
void ExpectInvalidPicture(const Bytes& bytes, const std::string& label) {
  try {
    Picture::FromBytes(bytes);
    ADD_FAILURE() << label << ": loaded without error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 481) << label;
    EXPECT_EQ(e.Description().rfind("Invalid picture: ", 0), 0u) << label << ": " << e.Description();
  }
}

}  // namespace

// ---- BMP ------------------------------------------------------------------------------------------

struct BmpCase {
  const char* label;
  int bpp;
  bool top_down;
  uint32_t compression;
  std::vector<uint32_t> masks;
};

class BmpDecoding : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpDecoding, EveryPixelComesOutWhereItWasWritten) {
  const BmpCase& c = GetParam();
  DibSpec s;
  s.width = 5;  // odd widths exercise the row padding
  s.height = 3;
  s.bpp = c.bpp;
  s.top_down = c.top_down;
  s.compression = c.compression;
  s.masks = c.masks;
  std::function<uint32_t(int, int)> expected;
  PixelFn value;
  if (c.bpp <= 8) {
    // Fills the full table for the depth, 2 entries at 1 bpp up to 256 at 8, each stored as
    // 0x00RRGGBB.
    const int colours = 1 << c.bpp;
    for (int i = 0; i < colours; ++i) s.palette.push_back(Bgr(PixelFromRgb(uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3))));
    // Indexes cycle through the table so many entries are used; the decoder must return the
    // palette colour with full alpha.
    value = [=](int x, int y) { return uint32_t((x + 2 * y) % colours); };
    expected = [=](int x, int y) { return s.palette[value(x, y)] | 0xFF000000u; };
  } else if (c.bpp == 16) {
    // 5-5-5 (or 5-6-5 through masks): full-intensity and zero channels survive the scaling exactly.
    const bool r565 = !c.masks.empty();
    value = [=](int x, int y) {
      // 5-6-5 gives green 6 bits, so its full value is 63; in 5-5-5 every channel tops out at 31,
      // and both full values must scale to 255.
      const uint32_t r = (x & 1) ? 31 : 0, g = (y & 1) ? (r565 ? 63 : 31) : 0, b = x == 2 ? 31 : 0;
      return r565 ? (r << 11 | g << 5 | b) : (r << 10 | g << 5 | b);
    };
    expected = [](int x, int y) {
      return PixelFromRgb((x & 1) ? 255 : 0, (y & 1) ? 255 : 0, x == 2 ? 255 : 0);
    };
  } else {
    value = [](int x, int y) { return Bgr(Pattern(x, y)) | 0x12000000u; };  // junk in the fourth byte
    expected = [](int x, int y) { return Pattern(x, y); };
  }
  // Each case uses a 5 x 3 image, so every row carries padding at every depth tested.
  const Picture p = Picture::FromBytes(MakeBmp(s, value));
  ASSERT_EQ(p.Type(), PictureType::Bitmap);
  ASSERT_EQ(p.Width(), 5);
  ASSERT_EQ(p.Height(), 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(p.Pixels().At(x, y), expected(x, y)) << "at " << x << "," << y;
  }
}

// Each case is named by its label, so a failure shows which format broke.
INSTANTIATE_TEST_SUITE_P(
    Formats, BmpDecoding,
    testing::Values(BmpCase{"1bit", 1, false, 0, {}}, BmpCase{"4bit", 4, false, 0, {}},
                    BmpCase{"8bit", 8, false, 0, {}}, BmpCase{"8bit_top_down", 8, true, 0, {}},
                    BmpCase{"16bit_555", 16, false, 0, {}}, BmpCase{"16bit_565_bitfields", 16, false, 3, {0xF800, 0x07E0, 0x001F}},
                    BmpCase{"24bit", 24, false, 0, {}}, BmpCase{"24bit_top_down", 24, true, 0, {}},
                    BmpCase{"32bit", 32, false, 0, {}}, BmpCase{"32bit_top_down", 32, true, 0, {}},
                    BmpCase{"32bit_bitfields", 32, false, 3, {0xFF0000, 0xFF00, 0xFF}}),
    [](const testing::TestParamInfo<BmpCase>& info) { return std::string(info.param.label); });

TEST(BmpDecoding, PaletteIndexBeyondTheTableReadsAsBlack) {
  DibSpec s;
  s.bpp = 8;
  s.palette = {0x00FF0000};
  // Only one palette entry is written, so index 200 points past the table.
  const Picture p = Picture::FromBytes(MakeBmp(s, [](int x, int) { return x == 0 ? 0u : 200u; }));
  EXPECT_EQ(p.Pixels().At(0, 0), PixelFromRgb(255, 0, 0));
  EXPECT_EQ(p.Pixels().At(1, 0), PixelFromRgb(0, 0, 0));
}

TEST(PictureSize, HiMetricFollowsPixelsAt96Dpi) {
  DibSpec s;
  s.width = 32;
  s.height = 16;
  const Picture p = Picture::FromBytes(MakeBmp(s, [](int, int) { return 0u; }));
  EXPECT_EQ(p.HiMetricWidth(), 847);  // 32 px = 1/3 inch = 8.4667 mm
  // 16 px is 1/6 inch, 423.3 hundredths of a millimetre, kept as 423; converting both values back
  // gives the pixel counts again.
  EXPECT_EQ(p.HiMetricHeight(), 423);
  EXPECT_EQ(Picture::HiMetricToPixels(p.HiMetricWidth()), 32);
  EXPECT_EQ(Picture::HiMetricToPixels(p.HiMetricHeight()), 16);
}

// ---- ICO ------------------------------------------------------------------------------------------

namespace {
// The two pixels the icon masks mark transparent: the top-left and the bottom-right of a 4 x 3
// image.
bool Corner(int x, int y) { return (x == 0 && y == 0) || (x == 3 && y == 2); }
}  // namespace

TEST(IconDecoding, AndMaskBecomesAlpha) {
  DibSpec s;
  s.width = 4;
  s.height = 3;
  s.bpp = 24;
  const Bytes ico = MakeIco({{4, 3, 24, MakeIconDib(s, [](int x, int y) { return Bgr(Pattern(x, y)); }, Corner)}});
  const Picture p = Picture::FromBytes(ico);
  ASSERT_EQ(p.Type(), PictureType::Icon);
  ASSERT_EQ(p.Width(), 4);
  ASSERT_EQ(p.Height(), 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      if (Corner(x, y)) {
        // Masked pixels are checked only for alpha 0; their colour bits are left out of the test.
        EXPECT_EQ(PixelAlpha(p.Pixels().At(x, y)), 0) << x << "," << y;
      } else {
        EXPECT_EQ(p.Pixels().At(x, y), Pattern(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(IconDecoding, PalettedIconUsesItsColourTableAndMask) {
  DibSpec s;
  s.width = 4;
  s.height = 3;
  s.bpp = 4;
  // Entry i is grey with each channel 0x10 * i, so x = 1, index 2, reads 0x20 0x20 0x20.
  for (int i = 0; i < 16; ++i) s.palette.push_back(uint32_t(i * 0x101010));
  const Picture p = Picture::FromBytes(
      MakeIco({{4, 3, 4, MakeIconDib(s, [](int x, int) { return uint32_t(x + 1); }, Corner)}}));
  EXPECT_EQ(p.Pixels().At(1, 0), PixelFromRgb(0x20, 0x20, 0x20));
  EXPECT_EQ(PixelAlpha(p.Pixels().At(0, 0)), 0);
}

TEST(IconDecoding, ThirtyTwoBitIconKeepsItsOwnAlpha) {
  DibSpec s;
  s.width = 4;
  s.height = 3;
  s.bpp = 32;
  // Alpha grows with x: 0, 80, 160, 240.
  auto value = [](int x, int y) { return Bgr(Pattern(x, y)) | uint32_t(x * 80) << 24; };
  // The AND mask claims everything transparent; the alpha channel wins.
  const Picture p = Picture::FromBytes(MakeIco({{4, 3, 32, MakeIconDib(s, value, [](int, int) { return true; })}}));
  EXPECT_EQ(p.Pixels().At(0, 1), 0u);  // alpha 0: cleared
  EXPECT_EQ(p.Pixels().At(1, 1), (Pattern(1, 1) & 0xFFFFFF) | 80u << 24);
  EXPECT_EQ(p.Pixels().At(3, 2), (Pattern(3, 2) & 0xFFFFFF) | 240u << 24);
}

TEST(IconDecoding, PngCompressedEntryKeepsAlpha) {
  // Full, half, zero and near-zero alpha; the last must come back unchanged, so colours are not
  // premultiplied.
  std::vector<uint32_t> px = {PixelFromRgb(255, 0, 0, 255), PixelFromRgb(0, 255, 0, 128), PixelFromRgb(0, 0, 255, 0),
                              PixelFromRgb(1, 2, 3, 4)};
  // The entry's data is a whole PNG file rather than a DIB.
  const Picture p = Picture::FromBytes(MakeIco({{2, 2, 32, MakePng(2, 2, px, true)}}));
  EXPECT_EQ(p.Type(), PictureType::Icon);
  EXPECT_EQ(p.Pixels().At(0, 0), px[0]);
  EXPECT_EQ(p.Pixels().At(1, 0), px[1]);
  EXPECT_EQ(PixelAlpha(p.Pixels().At(0, 1)), 0);
  EXPECT_EQ(p.Pixels().At(1, 1), px[3]);
}

TEST(IconDecoding, LargestThenDeepestEntryIsTaken) {
  // Builds a one-colour entry; paletted depths use index 0 into a two-entry table of that colour.
  auto solid = [](int w, int h, int bpp, uint32_t rgb) {
    DibSpec s;
    s.width = w;
    s.height = h;
    s.bpp = bpp;
    if (bpp <= 8) s.palette = {rgb, rgb};
    return IconEntry{w, h, bpp, MakeIconDib(s, [=](int, int) { return bpp <= 8 ? 0u : rgb; }, [](int, int) { return false; })};
  };
  // Two 4 x 4 entries tie on size and the 24-bit blue one beats the 1-bit green one; the 3 x 3
  // entry loses on size despite its 32 bits.
  const Bytes ico = MakeIco({solid(2, 2, 24, 0xFF0000), solid(4, 4, 1, 0x00FF00), solid(4, 4, 24, 0x0000FF),
                             solid(3, 3, 32, 0xFFFFFF)});
  const Picture p = Picture::FromBytes(ico);
  EXPECT_EQ(p.Width(), 4);
  EXPECT_EQ(p.Pixels().At(0, 0), PixelFromRgb(0, 0, 255));
}

TEST(IconDecoding, CursorFilesLoadAsIcons) {
  DibSpec s;
  s.width = 2;
  s.height = 2;
  const Picture p =
      Picture::FromBytes(MakeIco({{2, 2, 24, MakeIconDib(s, [](int, int) { return 0x00FF00u; }, Corner)}}, 2));
  EXPECT_EQ(p.Type(), PictureType::Icon);
  // (1, 1) is not a Corner pixel, so it stays opaque.
  EXPECT_EQ(p.Pixels().At(1, 1), PixelFromRgb(0, 255, 0));
}

// ---- PNG and JPEG -------------------------------------------------------------------------------------

TEST(PngDecoding, AlphaIsKeptAndOpaquePngsAreOpaque) {
  std::vector<uint32_t> px;
  for (int y = 0; y < 3; ++y) {
    // Alpha runs 0, 60, 120, 180, 240 across each row, and the decoded buffer must match every
    // word, alpha included.
    for (int x = 0; x < 5; ++x) px.push_back((Pattern(x, y) & 0xFFFFFF) | uint32_t(x * 60) << 24);
  }
  const Picture rgba = Picture::FromBytes(MakePng(5, 3, px, true));
  EXPECT_EQ(rgba.Type(), PictureType::Bitmap);
  EXPECT_EQ(rgba.Pixels().pixels, px);

  // Without an alpha channel each decoded pixel must equal Pattern exactly.
  const Picture rgb = Picture::FromBytes(MakePng(5, 3, px, false));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(rgb.Pixels().At(x, y), Pattern(x, y));
  }
}

TEST(JpegDecoding, ColourGreyAndCmykFilesFromAnotherEncoder) {
  // JPEG is lossy, so colours are checked within a small channel distance instead of exactly.
  const Picture colour = Picture::FromBytes(ReadFile(DataFile("red_left_blue_right_16x8.jpg")));
  ASSERT_EQ(colour.Width(), 16);
  ASSERT_EQ(colour.Height(), 8);
  EXPECT_EQ(colour.Type(), PictureType::Bitmap);
  EXPECT_LE(ChannelDistance(colour.Pixels().At(2, 4), PixelFromRgb(255, 0, 0)), 6);
  EXPECT_LE(ChannelDistance(colour.Pixels().At(13, 4), PixelFromRgb(0, 0, 255)), 6);
  EXPECT_EQ(PixelAlpha(colour.Pixels().At(13, 4)), 0xFF);

  const Picture grey = Picture::FromBytes(ReadFile(DataFile("grey_128_8x8.jpg")));
  ASSERT_EQ(grey.Width(), 8);
  EXPECT_LE(ChannelDistance(grey.Pixels().At(4, 4), PixelFromRgb(128, 128, 128)), 2);

  // A CMYK file must still come out as RGB close to red.
  const Picture cmyk = Picture::FromBytes(ReadFile(DataFile("red_cmyk_8x8.jpg")));
  ASSERT_EQ(cmyk.Width(), 8);
  EXPECT_LE(ChannelDistance(cmyk.Pixels().At(4, 4), PixelFromRgb(255, 0, 0)), 6);
}

TEST(PictureLoading, FormatIsToldByContentNotByName) {
  // A file named .jpg holding BMP bytes must still load as a bitmap.
  const auto dir = std::filesystem::temp_directory_path() / "corvana_picture_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "really_a_bitmap.jpg").string();
  DibSpec s;
  {
    // The inner scope closes the stream, flushing the bytes to disk before FromFile reads them.
    std::ofstream out(path, std::ios::binary);
    const Bytes bmp = MakeBmp(s, [](int x, int y) { return Bgr(Pattern(x, y)); });
    out.write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
  }
  const Picture p = Picture::FromFile(path);
  EXPECT_EQ(p.Pixels().At(1, 2), Pattern(1, 2));
  std::filesystem::remove_all(dir);

  try {
    // The folder was just removed, so this path cannot exist and the loader reports error 53.
    Picture::FromFile((dir / "missing.bmp").string());
    ADD_FAILURE() << "missing file loaded";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 53);
  }
}

// ---- Corrupt input --------------------------------------------------------------------------------

namespace {

// An 8-bit 4 x 3 bitmap with a two-entry palette, the base for the BMP corruption cases.
Bytes ValidBmp() {
  DibSpec s;
  s.bpp = 8;
  s.palette = {0, 0xFFFFFF};
  return MakeBmp(s, [](int x, int) { return uint32_t(x & 1); });
}

// Offsets into ValidBmp(): file header 14 bytes, then the 40-byte info header.
constexpr size_t kOffBits = 10, kWidth = 18, kHeight = 22, kBpp = 28, kCompression = 30, kColorsUsed = 46;

// Takes the vector by value, so each case patches its own copy and the original stays intact.
Bytes Patched(Bytes b, size_t at, uint32_t value) {
  Set32(b, at, value);
  return b;
}
Bytes Patched16(Bytes b, size_t at, uint16_t value) {
  b[at] = uint8_t(value);
  b[at + 1] = uint8_t(value >> 8);
  return b;
}

Bytes ValidIco() {
  DibSpec s;
  s.width = 4;
  s.height = 4;
  return MakeIco({{4, 4, 24, MakeIconDib(s, [](int, int) { return 0x123456u; }, Corner)}});
}
// The image count sits at byte 4; the first directory entry starts at 6, with its size field 8
// bytes in and its offset 12 bytes in.
constexpr size_t kIcoCount = 4, kIcoSize = 6 + 8, kIcoOffset = 6 + 12;

Bytes Truncated(Bytes b, size_t keep) {
  // Keeping more than the file holds leaves it as it is.
  b.resize(std::min(keep, b.size()));
  return b;
}

}  // namespace

TEST(CorruptPictures, AreRejectedWithError481) {
  const Bytes bmp = ValidBmp();
  const Bytes ico = ValidIco();
  const Bytes png = MakePng(3, 3, std::vector<uint32_t>(9, 0xFF102030), true);
  // The 8-byte signature, 4-byte length, 4-byte type and 13 data bytes put the IHDR checksum at
  // bytes 29..32.
  Bytes png_bad_crc = png;
  png_bad_crc[33 - 1] ^= 0xFF;  // last byte of the IHDR CRC
  Bytes png_huge = png;
  png_huge[16] = 0x00, png_huge[17] = 0x01, png_huge[18] = 0x00, png_huge[19] = 0x00;  // width 65536
  const Bytes jpeg = ReadFile(DataFile("red_left_blue_right_16x8.jpg"));

  // Truncations cut inside each part of a file and patches use the offsets above. Per the labels,
  // 16385 and 20000 exceed the allowed size while 16384 square fails because a few bytes cannot
  // hold it; 256 colours fail because the two-entry file ends first. The mask case drops 4 bytes
  // and sets the entry size to the data left after offset 22, so the directory stays consistent
  // and only the AND mask is short.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"no bytes", {}},
      {"unknown format", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
      {"bmp truncated file header", Truncated(bmp, 10)},
      {"bmp truncated info header", Truncated(bmp, 30)},
      {"bmp truncated colour table", Truncated(bmp, 14 + 40 + 4)},
      {"bmp truncated pixels", Truncated(bmp, bmp.size() - 1)},
      {"bmp zero width", Patched(bmp, kWidth, 0)},
      {"bmp zero height", Patched(bmp, kHeight, 0)},
      {"bmp negative width", Patched(bmp, kWidth, uint32_t(-4))},
      {"bmp width too large", Patched(bmp, kWidth, 16385)},
      {"bmp height too large", Patched(bmp, kHeight, 20000)},
      {"bmp most negative height", Patched(bmp, kHeight, uint32_t(INT_MIN))},
      {"bmp claiming 16384 x 16384 pixels in a few bytes", Patched(Patched(bmp, kWidth, 16384), kHeight, 16384)},
      {"bmp pixel offset past the end", Patched(bmp, kOffBits, 0xFFFFFFF0u)},
      {"bmp pixel offset inside the header", Patched(bmp, kOffBits, 20)},
      {"bmp unknown header size", Patched(bmp, 14, 7)},
      {"bmp header size past the end", Patched(bmp, 14, 0x7FFFFFFF)},
      {"bmp bit depth 7", Patched16(bmp, kBpp, 7)},
      {"bmp run-length compression", Patched(bmp, kCompression, 1)},
      {"bmp bit fields on 8 bits", Patched(bmp, kCompression, 3)},
      {"bmp colour table too large", Patched(bmp, kColorsUsed, 1000)},
      {"bmp colour table past the end", Patched(bmp, kColorsUsed, 256)},
      {"ico truncated header", Truncated(ico, 5)},
      {"ico no images", Patched16(ico, kIcoCount, 0)},
      {"ico directory past the end", Patched16(ico, kIcoCount, 500)},
      {"ico image offset past the end", Patched(ico, kIcoOffset, 0xFFFFFFF0u)},
      {"ico image size past the end", Patched(ico, kIcoSize, 0x7FFFFFFF)},
      {"ico image offset inside the directory", Patched(ico, kIcoOffset, 2)},
      {"ico image of zero bytes", Patched(ico, kIcoSize, 0)},
      {"ico mask truncated", Patched(Truncated(ico, ico.size() - 4), kIcoSize, uint32_t(ico.size() - 4 - 22))},
      {"png truncated", Truncated(png, png.size() / 2)},
      {"png bad checksum", png_bad_crc},
      {"png too wide", png_huge},
      {"jpeg truncated", Truncated(jpeg, jpeg.size() / 2)},
      {"jpeg signature only", {0xFF, 0xD8, 0xFF}},
  };
  for (const auto& [label, bytes] : cases) ExpectInvalidPicture(bytes, label);
}

TEST(CorruptPictures, EveryTruncationOfEachFormatIsRejected) {
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"bmp", ValidBmp()},
      {"ico", ValidIco()},
      {"png", MakePng(3, 2, std::vector<uint32_t>(6, 0x80FF0000u), true)},
      {"jpeg", ReadFile(DataFile("grey_128_8x8.jpg"))},
  };
  for (const auto& [label, bytes] : files) {
    // Each whole file must load first, so a later failure comes from the cut alone.
    ASSERT_NO_THROW(Picture::FromBytes(bytes)) << label;
    // A PNG whose pixels are complete loads even when its closing IEND chunk (12 bytes) is cut.
    const size_t complete = std::string(label) == "png" ? bytes.size() - 12 : bytes.size();
    // Every prefix from empty up to one byte short of the complete length must fail.
    for (size_t keep = 0; keep < complete; ++keep) {
      ExpectInvalidPicture(Truncated(bytes, keep), std::string(label) + " cut to " + std::to_string(keep));
    }
  }
}

// ---- JPEG writing -------------------------------------------------------------------------------------

namespace {

// Left half (x < w / 2) one colour, right half the other; the tests sample x = 2 and x = 13, well
// away from the seam.
Picture TwoColourPicture(uint32_t left, uint32_t right, int w = 16, int h = 16) {
  PixelBuffer px(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) px.At(x, y) = x < w / 2 ? left : right;
  }
  return Picture(PictureType::Bitmap, px);
}

}  // namespace

TEST(JpegWriting, MaskColourAndTransparencyBecomeTheBackground) {
  const OLE_COLOR magenta = RGB(255, 0, 255);
  const Picture masked = TwoColourPicture(PixelFromColor(magenta), PixelFromRgb(0, 0, 200));
  JpegOptions options;
  options.quality = 95;
  // Pixels equal to mask_color are replaced like transparent ones; with the default background
  // that half reads back near white.
  options.mask_color = magenta;
  const Picture back = Picture::FromBytes(EncodeJpeg(masked, options));
  ASSERT_EQ(back.Width(), 16);
  EXPECT_LE(ChannelDistance(back.Pixels().At(2, 8), PixelFromRgb(255, 255, 255)), 6);
  EXPECT_LE(ChannelDistance(back.Pixels().At(13, 8), PixelFromRgb(0, 0, 200)), 6);

  // Without a mask colour the magenta stays; transparent pixels take the chosen background.
  options.mask_color.reset();
  options.background = RGB(0, 128, 0);
  // 0x00000000 has alpha 0, so the right half is transparent and takes the green background.
  const Picture clear = TwoColourPicture(PixelFromColor(magenta), 0x00000000u);
  const Picture back2 = Picture::FromBytes(EncodeJpeg(clear, options));
  EXPECT_LE(ChannelDistance(back2.Pixels().At(2, 8), PixelFromColor(magenta)), 6);
  EXPECT_LE(ChannelDistance(back2.Pixels().At(13, 8), PixelFromRgb(0, 128, 0)), 6);
}

TEST(JpegWriting, QualityTradesSizeAndOutOfRangeQualityIsRefused) {
  PixelBuffer noise(64, 64);
  uint32_t seed = 12345;
  // A linear congruential sequence gives reproducible opaque noise, which compresses poorly, so
  // the quality setting shows in the size.
  for (uint32_t& p : noise.pixels) p = (seed = seed * 1103515245u + 12345u) | 0xFF000000u;
  const Picture pic(PictureType::Bitmap, noise);
  JpegOptions low, high;
  low.quality = 10;
  high.quality = 95;
  EXPECT_LT(EncodeJpeg(pic, low).size(), EncodeJpeg(pic, high).size());
  // 0, 101 and -5 are all refused with error 380.
  for (int q : {0, 101, -5}) {
    JpegOptions bad;
    bad.quality = q;
    try {
      EncodeJpeg(pic, bad);
      ADD_FAILURE() << "quality " << q << " accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 380);
    }
  }
  // An empty picture cannot be encoded.
  EXPECT_THROW(EncodeJpeg(Picture(), {}), Error);
}

TEST(JpegWriting, SaveJpegWritesAFileThatLoadsBack) {
  const auto dir = std::filesystem::temp_directory_path() / "corvana_jpeg_save_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "out.jpg").string();
  SaveJpeg(TwoColourPicture(PixelFromRgb(255, 0, 0), PixelFromRgb(0, 255, 0)), path);
  const Picture p = Picture::FromFile(path);
  EXPECT_LE(ChannelDistance(p.Pixels().At(2, 2), PixelFromRgb(255, 0, 0)), 8);
  EXPECT_LE(ChannelDistance(p.Pixels().At(13, 2), PixelFromRgb(0, 255, 0)), 8);
  try {
    // Writing into a folder that does not exist raises error 75.
    SaveJpeg(p, (dir / "no_such_folder" / "x.jpg").string());
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 75);
  }
  std::filesystem::remove_all(dir);
}

// ---- Images kept as bytes --------------------------------------------------------------------------

TEST(PngBytesDrawing, BlendsByAlphaAtFullOpacity) {
  // Opaque red, half-transparent black and fully transparent green in one row, drawn at (2, 1).
  const std::vector<uint32_t> px = {PixelFromRgb(255, 0, 0, 255), PixelFromRgb(0, 0, 0, 128),
                                    PixelFromRgb(0, 255, 0, 0)};
  PixelBuffer target(6, 3, PixelFromRgb(255, 255, 255));
  Surface s(target);
  DrawPngBytes(s, MakePng(3, 1, px, true), 2, 1);
  EXPECT_EQ(s.GetPixel(1, 1), RGB(255, 255, 255));
  EXPECT_EQ(s.GetPixel(2, 1), RGB(255, 0, 0));
  // Black at alpha 128 over white leaves 127 of the white's 255 in each channel.
  EXPECT_EQ(s.GetPixel(3, 1), RGB(127, 127, 127));
  EXPECT_EQ(s.GetPixel(4, 1), RGB(255, 255, 255));
  // The row above stays white: the image is one row high.
  EXPECT_EQ(s.GetPixel(2, 0), RGB(255, 255, 255));

  const PixelBuffer before = target;
  // Empty bytes draw nothing and do not throw; bytes that are not a PNG throw.
  DrawPngBytes(s, {}, 0, 0);
  EXPECT_EQ(target.pixels, before.pixels);
  EXPECT_THROW(DrawPngBytes(s, {1, 2, 3}, 0, 0), Error);
}
