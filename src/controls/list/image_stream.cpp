// Image stream and images collection file: writer and bounds-checked reader.
#include <corvana/controls/list/image_stream.h>

#include <cmath>

#include <corvana/platform/error.h>
#include <corvana/platform/utf8.h>
#include <corvana/util/rounding.h>

namespace corvana {

namespace {

// The icon header is three u32 values: the reader skips it whole, and the writer puts the flag 1
// and the hot spot w / 2, h / 2.
constexpr size_t kIconHeaderLength = 12;
// Matches PutDescription: five fields of 4 bytes and two of 2 bytes (4 + 4 + 4 + 4 + 2 + 2 + 4 =
// 24).
constexpr size_t kDescriptionLength = 24;
// The file's keys block separates keys with this single raw byte, while the bag text uses the
// two-byte UTF-8 form below, so Split must test for both in bag form.
constexpr char kFileSeparator = '\xFF';
constexpr std::string_view kBagSeparator = "\xC3\xBF";  // U+00FF in UTF-8

// Every reading failure goes through here, so each one raises the same file-format error with the
// component name as its source.
[[noreturn]] void Corrupt(const std::string& what) {
  throw Error(kErrInvalidFileFormat, "Invalid file format: " + what, "MyImageList");
}

// Little-endian: the low byte goes first.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Field order follows the description layout: type 0, width, height, bytes per row, one plane,
// bits per pixel, bits pointer 0.
void PutDescription(std::vector<uint8_t>& out, int w, int h, int bytes_per_row, int bits) {
  PutU32(out, 0);
  PutU32(out, uint32_t(w));
  PutU32(out, uint32_t(h));
  PutU32(out, uint32_t(bytes_per_row));
  PutU16(out, 1);
  PutU16(out, uint16_t(bits));
  PutU32(out, 0);
}

// Little-endian read; callers only pass pointers returned by Reader::Take, so the four bytes are
// known to be there.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A bitmap row rounded up to a multiple of 4 bytes: width 5 at 24 bits is 15 bytes, padded to 16;
// a 1-bit row of 32 pixels is exactly 4.
size_t DibStride(int width, int bits) { return (size_t(width) * size_t(bits) + 31) / 32 * 4; }

// A cursor over the bytes given: every take is checked against what is left.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Left() const { return size_ - pos_; }
  size_t Position() const { return pos_; }
  // Checks n against what is left rather than pos_ + n against size_, so a huge n cannot wrap
  // around; on failure it raises before moving, so pos_ never passes size_.
  const uint8_t* Take(size_t n, const std::string& what) {
    if (n > Left())
      Corrupt(what + " is cut short (needs " + std::to_string(n) + " bytes, " + std::to_string(Left()) + " left)");
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  uint32_t U32(const std::string& what) { return GetU32(Take(4, what)); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Points into the caller's bytes and owns nothing, so a Plane is only valid while those bytes
// live.
struct Plane {
  int width = 0;
  int height = 0;
  const uint8_t* rows = nullptr;
};

// The size is checked before the block length is computed, so the length rules never see a
// negative or oversized side. The block length comes from those rules; the description's
// bytes-per-row and bit-count fields are not read.
Plane ReadPlane(Reader& in, const std::string& what, bool colour, int32_t version) {
  const uint8_t* d = in.Take(kDescriptionLength, what + " description");
  const int32_t w = int32_t(GetU32(d + 4));
  const int32_t h = int32_t(GetU32(d + 8));
  if (w < 1 || w > kMaxStoredIconSide || h < 1 || h > kMaxStoredIconSide)
    Corrupt(what + " is " + std::to_string(w) + " x " + std::to_string(h) + " pixels (1 to " +
            std::to_string(kMaxStoredIconSide) + " allowed)");
  const size_t length = colour ? ColourBlockLength(w, h, version) : MaskBlockLength(w, h);
  return Plane{w, h, in.Take(length, what + " pixels")};
}

// Rows are stored bottom first, so image row y is stored row h - 1 - y; the leftmost pixel is the
// top bit of a byte. For x = 10: byte 1, bit 7 - 2 = 5 (0x20).
bool MaskBit(const Plane& mask, int x, int y) {
  const uint8_t* row = mask.rows + size_t(mask.height - 1 - y) * DibStride(mask.width, 1);
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Planes of different sizes give nullopt rather than an error, so the caller keeps one entry per
// record and the keys stay aligned.
std::optional<PixelBuffer> BuildIcon(const Plane& colour, const Plane& mask, int32_t version) {
  if (mask.width != colour.width || mask.height != colour.height) return std::nullopt;
  const int w = colour.width;
  const int h = colour.height;
  const bool deep = version >= 1;
  const size_t stride = DibStride(w, deep ? 32 : 24);
  bool has_alpha = false;
  // One non-zero alpha byte anywhere is enough: after that, the plane's alpha decides every pixel
  // and the mask is ignored. The break leaves the inner loop, and the outer condition stops the
  // scan.
  if (deep) {
    for (int y = 0; y < h && !has_alpha; ++y)
      for (int x = 0; x < w; ++x)
        if (colour.rows[size_t(y) * stride + size_t(x) * 4 + 3] != 0) {
          has_alpha = true;
          break;
        }
  }
  PixelBuffer icon(w, h, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = colour.rows + size_t(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = row + size_t(x) * (deep ? 4 : 3);
      // Without alpha (a 24-bit plane, or a 32-bit one written with keep_alpha false), a set mask
      // bit gives 0 and a clear bit gives 255.
      const uint8_t alpha = has_alpha ? p[3] : (MaskBit(mask, x, y) ? 0 : 255);
      // The colour bytes are stored B, G, R. A transparent pixel becomes 0 whatever colour bytes
      // it had.
      icon.At(x, y) = alpha == 0 ? 0u : PixelFromRgb(p[2], p[1], p[0], alpha);
    }
  }
  return icon;
}

// A one-byte step over a byte of 0x80 or above means that byte begins no multi-byte character, so
// the text is treated as not UTF-8.
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8::CharLength(text, i);
    if (n == 1 && static_cast<unsigned char>(text[i]) >= 0x80) return false;
    i += n;
  }
  return true;
}

// A segment that is not UTF-8 is rebuilt byte by byte, each byte taken as the character of that
// code (Latin-1).
std::string KeyFromSegment(std::string_view segment) {
  if (IsUtf8(segment)) return std::string(segment);
  std::string out;
  for (char c : segment) utf8::Append(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace

// Examples: width 4 gives 11 / 8 = 1.375, rounded to 1; width 5 gives 1.5, rounded to 2; width 13
// gives 2.5, rounded to 2 (halves go to even); width 32 gives 4.875, rounded to 5.
int MaskRowBytesRounded(int width) {
  return RoundHalfEvenToInt((static_cast<double>(width) + 7.0) / 8.0);
}

// For 16 x 16, version 1 gives 4 * 256 = 1024 bytes, and version 0 gives 16 * (48 + 3) = 816.
size_t ColourBlockLength(int width, int height, int32_t version) {
  return version >= 1 ? 4 * size_t(width) * size_t(height) : size_t(height) * (3 * size_t(width) + 3);
}

// B is rounded up to a multiple of 4. For width 32, B = 5, so each row takes 8 bytes and 32 rows
// take 256, while the real rows (stride 4) fill only the first 128.
size_t MaskBlockLength(int width, int height) {
  const size_t row = (size_t(MaskRowBytesRounded(width)) + 3) / 4 * 4;
  return size_t(height) * row;
}

// Runs two passes: the first checks every icon and sums the lengths, so a bad icon raises before
// anything is written, and the output is reserved once.
std::vector<uint8_t> EncodeImageStream(const std::vector<PixelBuffer>& icons, bool keep_alpha) {
  std::vector<uint8_t> out;
  size_t total = 0;
  for (const PixelBuffer& icon : icons) {
    const int w = icon.width;
    const int h = icon.height;
    if (w < 1 || h < 1 || w > kMaxStoredIconSide || h > kMaxStoredIconSide)
      throw Error(kErrBadPropertyValue, "Invalid property value: an icon of " + std::to_string(w) + " x " + std::to_string(h) +
                           " pixels cannot be stored", "MyImageList");
    total += kIconHeaderLength + 2 * kDescriptionLength + ColourBlockLength(w, h, kImageStreamVersion) +
             MaskBlockLength(w, h);
  }
  out.reserve(total);
  for (const PixelBuffer& icon : icons) {
    const int w = icon.width;
    const int h = icon.height;
    PutU32(out, 1);
    PutU32(out, uint32_t(w / 2));
    PutU32(out, uint32_t(h / 2));

    PutDescription(out, w, h, 4 * w, 32);
    size_t at = out.size();
    // The block is zero-filled, so transparent pixels that are skipped stay as zero bytes. Rows
    // are exactly 4 * w bytes, so walking y from h - 1 down to 0 while `at` advances fills C = 4wh
    // bottom row first.
    out.resize(at + ColourBlockLength(w, h, kImageStreamVersion));
    for (int y = h - 1; y >= 0; --y) {
      const uint32_t* row = icon.Row(y);
      for (int x = 0; x < w; ++x, at += 4) {
        const uint32_t p = row[x];
        const uint8_t a = PixelAlpha(p);
        if (a == 0) continue;  // transparent pixels stay zero bytes
        out[at] = PixelBlue(p);
        out[at + 1] = PixelGreen(p);
        out[at + 2] = PixelRed(p);
        // With keep_alpha false, every alpha byte is 0, so BuildIcon's scan finds no alpha and
        // falls back to the mask.
        out[at + 3] = keep_alpha ? a : 0;
      }
    }

    // The bytes-per-row field (width rounded up to 16 bits) is written for readers that use it;
    // this reader takes the block length from MaskBlockLength instead.
    PutDescription(out, w, h, (w + 15) / 16 * 2, 1);
    const size_t mask_start = out.size();
    const size_t stride = DibStride(w, 1);
    out.resize(mask_start + MaskBlockLength(w, h), 0);
    for (int y = h - 1; y >= 0; --y) {
      // The row is computed directly as stored row h - 1 - y, the same mapping MaskBit reads, so
      // the loop's direction does not matter.
      uint8_t* row = out.data() + mask_start + size_t(h - 1 - y) * stride;
      for (int x = 0; x < w; ++x)
        if (PixelAlpha(icon.At(x, y)) == 0) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return out;
}

// Each pass consumes one whole record or raises, so trailing bytes too short for a record are an
// error rather than ignored.
std::vector<std::optional<PixelBuffer>> DecodeImageStream(const uint8_t* data, size_t size, int32_t version,
                                                          size_t existing) {
  std::vector<std::optional<PixelBuffer>> icons;
  Reader in(data, size);
  while (in.Left() > 0) {
    const std::string what = "image record " + std::to_string(icons.size() + 1);
    // Empty entries count too. With 32760 images already present, the eighth record raises (32760
    // + 7 >= 32767), so at most seven are added.
    if (existing + icons.size() >= size_t(kMaxImageCount))
      Corrupt(what + " goes beyond " + std::to_string(kMaxImageCount) + " images");
    in.Take(kIconHeaderLength, what + " header");  // flag and hot spot: every image is an icon
    const Plane colour = ReadPlane(in, what + " colour plane", true, version);
    const Plane mask = ReadPlane(in, what + " mask plane", false, version);
    icons.push_back(BuildIcon(colour, mask, version));
  }
  return icons;
}

// The stream length must fit the u32 N field. The version written is the current one, so a reader
// expects 32-bit colour planes.
std::vector<uint8_t> EncodeImagesCollection(const std::vector<uint8_t>& stream, const std::vector<std::string>& keys) {
  if (stream.size() > UINT32_MAX) throw Error(kErrOverflow, "Overflow", "MyImageList");
  const std::string text = JoinFileKeys(keys);
  std::vector<uint8_t> out;
  out.reserve(16 + stream.size() + text.size());
  PutU32(out, kImagesCollectionMagic);
  PutU32(out, uint32_t(kImageStreamVersion));
  PutU32(out, uint32_t(stream.size()));
  out.insert(out.end(), stream.begin(), stream.end());
  PutU32(out, uint32_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

ImagesCollection DecodeImagesCollection(const uint8_t* data, size_t size) {
  ImagesCollection file;
  Reader in(data, size);
  uint32_t length = in.U32("the file header");
  // Any other first u32 is the stream length of the older layout, and version stays 0.
  if (length == kImagesCollectionMagic) {
    file.version = int32_t(in.U32("the file header"));
    length = in.U32("the file header");
  }
  // Take raises when the stated length goes beyond the data, so a false N cannot overread.
  const uint8_t* stream = in.Take(length, "the image stream");
  file.stream.assign(stream, stream + length);
  // A file that ends right after the stream leaves has_keys false and the keys empty.
  if (in.Left() > 0) {
    const uint32_t keys_length = in.U32("the keys length");
    const uint8_t* keys = in.Take(keys_length, "the keys");
    file.keys.assign(reinterpret_cast<const char*>(keys), keys_length);
    file.has_keys = true;
    if (in.Left() > 0) Corrupt(std::to_string(in.Left()) + " unexpected bytes after the keys");
  }
  return file;
}

// Every key, the last included, is followed by the separator: {"a", ""} gives "aÿÿ", and an empty
// list gives "".
std::string JoinBagKeys(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) (out += key) += kBagSeparator;
  return out;
}

// {"a"} gives "a", 0xFF, 0xFF, and an empty list gives a lone 0xFF; the extra separator reads back
// as one empty segment, which the caller's limit drops.
std::string JoinFileKeys(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) (out += key) += kFileSeparator;
  return out += kFileSeparator;
}

namespace {

// Each separator closes a segment, even an empty one. Text after the last separator becomes a
// segment only if it is non-empty. Scanning stops at `limit`. For example, "a", 0xFF, 0xFF gives
// {"a", ""}, or {"a"} with limit 1.
std::vector<std::string> Split(std::string_view text, size_t limit, bool bag_form) {
  std::vector<std::string> keys;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size() && keys.size() < limit) {
    size_t separator = 0;
    if (text[i] == kFileSeparator) {
      separator = 1;
    } else if (bag_form && text.compare(i, kBagSeparator.size(), kBagSeparator) == 0) {
      separator = kBagSeparator.size();
    }
    if (separator == 0) {
      ++i;
      continue;
    }
    keys.push_back(KeyFromSegment(text.substr(start, i - start)));
    i += separator;
    start = i;
  }
  if (start < text.size() && keys.size() < limit) keys.push_back(KeyFromSegment(text.substr(start)));
  return keys;
}

}  // namespace

std::vector<std::string> SplitBagKeys(std::string_view text, size_t limit) { return Split(text, limit, true); }
std::vector<std::string> SplitFileKeys(std::string_view text, size_t limit) { return Split(text, limit, false); }

// Both separators are refused, because the same keys are written to the bag, which splits at both.
bool IsStorableKey(std::string_view key) {
  return key.find(kFileSeparator) == std::string_view::npos && key.find(kBagSeparator) == std::string_view::npos;
}

}  // namespace corvana
