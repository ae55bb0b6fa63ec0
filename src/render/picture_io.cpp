// Picture loaders: BMP and ICO/CUR parsed here, PNG through libpng, JPEG in jpeg_codec.cpp.
//
// Every header field that decides where to read or how much to allocate is checked against the data
// before use, in 64-bit arithmetic so that no product or sum can wrap: sizes must be positive and at
// most kMaxPictureSide, offsets and lengths must lie inside the bytes given, and palettes, bit masks
// and pixel rows must be present in full. A file that fails any check raises 481 naming the fault;
// nothing is guessed and no partial picture is returned. Colour-table indices beyond the table read as
// black, as the platform draws them.

#include <cstring>
#include <filesystem>
#include <fstream>

#include <corvana/platform/error.h>
#include <corvana/platform/png_reader.h>
#include <corvana/render/picture.h>
#include <corvana/render/picture_codec.h>
#include <corvana/render/surface.h>

namespace corvana {

namespace picture_detail {

void ThrowInvalidPicture(const std::string& reason) { throw Error(kErrBadPicture, "Invalid picture: " + reason, "Picture"); }

PixelBuffer DecodePng(const uint8_t* data, size_t size) {
  PixelBuffer pixels = corvana::DecodePng(std::span<const uint8_t>(data, size));
  if (pixels.width > kMaxPictureSide || pixels.height > kMaxPictureSide) ThrowInvalidPicture("PNG size out of range");
  return pixels;
}

}  // namespace picture_detail

using picture_detail::kMaxPictureSide;
using picture_detail::ThrowInvalidPicture;

namespace {

// A bounded little-endian view of the input; every read checks its range first.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }
  bool Has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
  void Need(uint64_t offset, uint64_t length, const char* fault) const {
    if (!Has(offset, length)) ThrowInvalidPicture(fault);
  }
  uint8_t U8(uint64_t at, const char* fault) const {
    Need(at, 1, fault);
    return data_[at];
  }
  uint16_t U16(uint64_t at, const char* fault) const {
    Need(at, 2, fault);
    return static_cast<uint16_t>(data_[at] | data_[at + 1] << 8);
  }
  uint32_t U32(uint64_t at, const char* fault) const {
    Need(at, 4, fault);
    return uint32_t(data_[at]) | uint32_t(data_[at + 1]) << 8 | uint32_t(data_[at + 2]) << 16 |
           uint32_t(data_[at + 3]) << 24;
  }
  int32_t I32(uint64_t at, const char* fault) const { return static_cast<int32_t>(U32(at, fault)); }
  Bytes Sub(uint64_t offset, uint64_t length) const {
    return Bytes(data_ + offset, static_cast<size_t>(length));  // callers check Has first
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

constexpr uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool StartsWithPng(const Bytes& b) {
  return b.Has(0, 8) && std::memcmp(b.data(), kPngSignature, 8) == 0;
}

// One colour channel of a bit-field pixel, scaled to 0-255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    max = (uint64_t(1) << std::popcount(m >> shift)) - 1;
  }
  uint8_t Get(uint32_t v) const {
    if (!mask) return 0;
    return static_cast<uint8_t>(uint64_t((v & mask) >> shift) * 255 / max);
  }
};

// A device-independent bitmap header with its bit masks and colour table, validated.
struct Dib {
  int width = 0;
  int height = 0;  // rows of the image (for an icon: of the colour part, without the mask)
  bool top_down = false;
  int bpp = 0;
  uint32_t compression = kBiRgb;
  Channel red, green, blue, alpha;
  std::vector<uint32_t> palette;
  uint64_t header_end = 0;  // end of the header proper
  uint64_t tables_end = 0;  // end of masks and colour table: where an icon's pixels start
};

Dib ReadDibHeader(const Bytes& b, uint64_t at, bool icon) {
  Dib d;
  const uint32_t header_size = b.U32(at, "truncated bitmap header");
  int64_t height = 0;
  uint32_t colors_used = 0;
  uint64_t entry_size = 4;
  int planes = 1;
  if (header_size == 12) {  // the old OS/2 header: 16-bit sizes, 3-byte colour table entries
    b.Need(at, 12, "truncated bitmap header");
    d.width = b.U16(at + 4, "");
    height = b.U16(at + 6, "");
    planes = b.U16(at + 8, "");
    d.bpp = b.U16(at + 10, "");
    entry_size = 3;
  } else if (header_size >= 40 && header_size <= 1024) {
    b.Need(at, header_size, "truncated bitmap header");
    const int32_t width = b.I32(at + 4, "");
    if (width <= 0) ThrowInvalidPicture(width == 0 ? "zero width" : "negative width");
    if (width > kMaxPictureSide) ThrowInvalidPicture("image too large");
    d.width = width;
    height = b.I32(at + 8, "");
    planes = b.U16(at + 12, "");
    d.bpp = b.U16(at + 14, "");
    d.compression = b.U32(at + 16, "");
    colors_used = b.U32(at + 32, "");
    if (header_size >= 52) {
      d.red = Channel(b.U32(at + 40, ""));
      d.green = Channel(b.U32(at + 44, ""));
      d.blue = Channel(b.U32(at + 48, ""));
    }
    if (header_size >= 56) d.alpha = Channel(b.U32(at + 52, ""));
  } else {
    ThrowInvalidPicture("unknown bitmap header size " + std::to_string(header_size));
  }
  if (planes != 1) ThrowInvalidPicture("bad plane count");
  if (d.width == 0) ThrowInvalidPicture("zero width");
  if (d.width > kMaxPictureSide) ThrowInvalidPicture("image too large");
  if (height < 0) {
    d.top_down = true;
    height = -height;
  }
  if (icon) height /= 2;  // an icon's height counts the colour rows and the mask rows
  if (height == 0) ThrowInvalidPicture("zero height");
  if (height > kMaxPictureSide) ThrowInvalidPicture("image too large");
  d.height = static_cast<int>(height);
  if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 16 && d.bpp != 24 && d.bpp != 32)
    ThrowInvalidPicture("unsupported bit depth " + std::to_string(d.bpp));

  d.header_end = at + header_size;
  uint64_t pos = d.header_end;
  if (d.compression == kBiBitfields || d.compression == kBiAlphaBitfields) {
    if (d.bpp != 16 && d.bpp != 32) ThrowInvalidPicture("bit-field masks need 16 or 32 bits per pixel");
    if (header_size < 52) {
      d.red = Channel(b.U32(pos, "truncated bit masks"));
      d.green = Channel(b.U32(pos + 4, "truncated bit masks"));
      d.blue = Channel(b.U32(pos + 8, "truncated bit masks"));
      pos += 12;
      if (d.compression == kBiAlphaBitfields) {
        d.alpha = Channel(b.U32(pos, "truncated bit masks"));
        pos += 4;
      }
    }
  } else if (d.compression == kBiRgb) {
    if (d.bpp == 16) {
      d.red = Channel(0x7C00), d.green = Channel(0x03E0), d.blue = Channel(0x001F), d.alpha = Channel();
    } else if (d.bpp == 32) {
      d.red = Channel(0xFF0000), d.green = Channel(0xFF00), d.blue = Channel(0xFF), d.alpha = Channel(0xFF000000u);
    }
  } else {
    ThrowInvalidPicture("unsupported compression " + std::to_string(d.compression));
  }

  uint64_t entries = colors_used;
  if (d.bpp <= 8) {
    if (entries == 0) entries = uint64_t(1) << d.bpp;
    if (entries > 256) ThrowInvalidPicture("bad colour table size");
    b.Need(pos, entries * entry_size, "truncated colour table");
    d.palette.reserve(entries);
    for (uint64_t i = 0; i < entries; ++i) {
      const uint8_t* e = b.data() + pos + i * entry_size;
      d.palette.push_back(PixelFromRgb(e[2], e[1], e[0]));
    }
  } else if (icon) {
    // Deep images may carry an optional table the pixels do not use; an icon's pixels follow it.
    b.Need(pos, entries * entry_size, "truncated colour table");
  }
  d.tables_end = pos + (d.bpp <= 8 || icon ? entries * entry_size : 0);
  return d;
}

uint64_t RowStride(int width, int bpp) { return (uint64_t(width) * bpp + 31) / 32 * 4; }

// Decodes the colour rows at `at` into `out`, which is sized only after the rows are known to be
// there, so a small file cannot make us allocate for a huge image it does not hold. Alpha is taken
// from the pixels when the format has it, else 0xFF. Returns whether any pixel had non-zero alpha.
bool ReadDibPixels(const Bytes& b, const Dib& d, uint64_t at, PixelBuffer& out) {
  const uint64_t stride = RowStride(d.width, d.bpp);
  b.Need(at, stride * uint64_t(d.height), "pixel data truncated");
  out.Resize(d.width, d.height);
  const uint32_t black = PixelFromRgb(0, 0, 0);
  auto indexed = [&](unsigned index) { return index < d.palette.size() ? d.palette[index] : black; };
  bool any_alpha = false;
  for (int r = 0; r < d.height; ++r) {
    const uint8_t* src = b.data() + at + uint64_t(r) * stride;
    uint32_t* row = out.Row(d.top_down ? r : d.height - 1 - r);
    for (int x = 0; x < d.width; ++x) {
      switch (d.bpp) {
        case 1: row[x] = indexed((src[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: row[x] = indexed((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F); break;
        case 8: row[x] = indexed(src[x]); break;
        case 24: row[x] = PixelFromRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
        case 16:
        case 32: {
          const uint32_t v = d.bpp == 16 ? uint32_t(src[x * 2] | src[x * 2 + 1] << 8)
                                         : uint32_t(src[x * 4]) | uint32_t(src[x * 4 + 1]) << 8 |
                                               uint32_t(src[x * 4 + 2]) << 16 | uint32_t(src[x * 4 + 3]) << 24;
          const uint8_t a = d.alpha.mask ? d.alpha.Get(v) : 0xFF;
          any_alpha = any_alpha || (d.alpha.mask && a != 0);
          row[x] = PixelFromRgb(d.red.Get(v), d.green.Get(v), d.blue.Get(v), a);
          break;
        }
      }
    }
  }
  return any_alpha;
}

void MakeOpaque(PixelBuffer& p) {
  for (uint32_t& px : p.pixels) px |= 0xFF000000u;
}

Picture DecodeBmp(const Bytes& b) {
  b.Need(0, 14, "truncated file header");
  const uint32_t offset = b.U32(10, "");
  const Dib d = ReadDibHeader(b, 14, false);
  if (offset < d.header_end || offset >= b.size()) ThrowInvalidPicture("bad pixel data offset");
  PixelBuffer pixels;
  ReadDibPixels(b, d, offset, pixels);
  MakeOpaque(pixels);  // a bitmap's fourth byte is padding, not alpha
  return Picture(PictureType::Bitmap, std::move(pixels));
}

Picture DecodeIconImage(const Bytes& b) {
  if (StartsWithPng(b)) return Picture(PictureType::Icon, picture_detail::DecodePng(b.data(), b.size()));
  const Dib d = ReadDibHeader(b, 0, true);
  PixelBuffer pixels;
  const bool has_alpha = ReadDibPixels(b, d, d.tables_end, pixels) && d.bpp == 32;
  const uint64_t mask_at = d.tables_end + RowStride(d.width, d.bpp) * uint64_t(d.height);
  const uint64_t mask_stride = RowStride(d.width, 1);
  if (has_alpha) {
    // The image's own alpha rules; the AND mask, kept for older systems, is not needed and may be
    // missing. Fully transparent pixels are cleared so that no stray colour survives scaling.
    for (uint32_t& px : pixels.pixels) {
      if (PixelAlpha(px) == 0) px = 0;
    }
  } else {
    b.Need(mask_at, mask_stride * uint64_t(d.height), "icon mask truncated");
    for (int r = 0; r < d.height; ++r) {
      const uint8_t* src = b.data() + mask_at + uint64_t(r) * mask_stride;
      uint32_t* row = pixels.Row(d.top_down ? r : d.height - 1 - r);
      for (int x = 0; x < d.width; ++x) {
        const bool transparent = (src[x >> 3] >> (7 - (x & 7))) & 1;
        row[x] = transparent ? 0u : (row[x] | 0xFF000000u);
      }
    }
  }
  return Picture(PictureType::Icon, std::move(pixels));
}

Picture DecodeIcon(const Bytes& b) {
  const uint16_t count = b.U16(4, "truncated icon header");
  if (count == 0) ThrowInvalidPicture("icon holds no images");
  const uint64_t directory_end = 6 + 16 * uint64_t(count);
  b.Need(6, 16 * uint64_t(count), "truncated icon directory");
  int best = -1;
  uint64_t best_area = 0;
  int best_depth = -1;
  for (int i = 0; i < count; ++i) {
    const uint64_t e = 6 + 16 * uint64_t(i);
    const uint64_t w = b.U8(e, "") ? b.U8(e, "") : 256;
    const uint64_t h = b.U8(e + 1, "") ? b.U8(e + 1, "") : 256;
    const int depth = b.U16(e + 6, "");
    const uint32_t size = b.U32(e + 8, "");
    const uint32_t offset = b.U32(e + 12, "");
    if (size == 0 || offset < directory_end || !b.Has(offset, size))
      ThrowInvalidPicture("icon image data out of range");
    if (best < 0 || w * h > best_area || (w * h == best_area && depth > best_depth)) {
      best = i;
      best_area = w * h;
      best_depth = depth;
    }
  }
  const uint64_t e = 6 + 16 * uint64_t(best);
  return DecodeIconImage(b.Sub(b.U32(e + 12, ""), b.U32(e + 8, "")));
}

}  // namespace

Picture Picture::FromBytes(const uint8_t* data, size_t size) {
  const Bytes b(data, size);
  if (size == 0) ThrowInvalidPicture("no data");
  if (b.Has(0, 2) && data[0] == 'B' && data[1] == 'M') return DecodeBmp(b);
  if (b.Has(0, 4) && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0)
    return DecodeIcon(b);
  if (StartsWithPng(b)) return Picture(PictureType::Bitmap, picture_detail::DecodePng(data, size));
  if (b.Has(0, 3) && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    return Picture(PictureType::Bitmap, picture_detail::DecodeJpeg(data, size));
  ThrowInvalidPicture("unknown format");
}

Picture Picture::FromBytes(const std::vector<uint8_t>& bytes) { return FromBytes(bytes.data(), bytes.size()); }

Picture Picture::FromFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw Error(kErrNoSuchFile, "File not found: " + path, "Picture");
  if (!std::filesystem::is_regular_file(path, ec)) throw Error(kErrPathAccess, "Path/File access error: " + path, "Picture");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(kErrPathAccess, "Path/File access error: " + path, "Picture");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Error(kErrPathAccess, "Path/File access error: " + path, "Picture");
  return FromBytes(bytes);
}

void DrawPngBytes(Surface& surface, const std::vector<uint8_t>& bytes, int x, int y) {
  if (bytes.empty()) return;
  const Picture picture = Picture::FromBytes(bytes);
  surface.AlphaBlit(x, y, picture.Pixels(), Rect{0, 0, picture.Width(), picture.Height()}, 255);
}

}  // namespace corvana
