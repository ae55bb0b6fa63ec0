// The stored forms of an image list's icons: the image stream (kept in the property bag under
// "Images") and the images collection file that wraps it with its keys.
//
// Image stream: one icon record per image, back to back, little-endian:
//
//   icon header   12 bytes   i32 icon flag (1), u32 hot-spot x, u32 hot-spot y
//   colour plane  24 + C     bitmap description (i32 type, i32 w, i32 h, i32 bytes per row,
//                            u16 planes, u16 bits per pixel, u32 bits pointer, always 0)
//                            then C bytes of pixel rows, bottom row first
//   mask plane    24 + M     the same description for the 1-bit mask, then M bytes of rows
//
// C and M are where the next plane begins, and are computed from that plane's own w and h:
//   colour, version >= 1:  C = 4 * w * h                    (32-bit B, G, R, A rows)
//   colour, version <  1:  C = h * (3 * w + 3)              (24-bit B, G, R rows)
//   mask:                  B = round_half_even((w + 7) / 8); row = ((B + 3) / 4) * 4; M = h * row
// The rows inside a block use the ordinary bitmap stride (padded to 4 bytes) and start at the
// block's beginning; what the block holds beyond them is zero. So a 32-pixel mask has a block of
// 8 bytes per row, of which only the first half carries rows (4 bytes each, packed). Changing any
// of these lengths breaks every stream and file already written.
//
// Mask bits are 1 where the icon is transparent. A 32-bit colour plane with any non-zero alpha
// byte carries the icon's alpha itself (the mask is then only written for readers that need it);
// otherwise the mask alone decides: alpha 0 where the bit is set, 255 elsewhere. Transparent
// pixels are written as zero bytes.
//
// Images collection file, little-endian:
//
//   u32 magic 0x5745E456, u32 version, u32 N, N bytes of image stream, u32 L, L bytes of keys
//
// A file whose first u32 is not the magic is of the older layout: that u32 is N and the version
// is 0 (24-bit colour planes). The keys block is every key followed by byte 0xFF, plus one more
// 0xFF; a file may end right after the stream.
//
// Reading never goes past the data it is given. Anything that does not fit (a record cut short, a
// length beyond what follows, a width or height outside 1-256, more images than a list can hold,
// bytes after the keys) raises corvana::Error 321 ("Invalid file format: ...") naming the record
// and what is wrong; nothing partial is returned. A record that is whole but cannot make an icon
// (a mask of another size than its colour plane) decodes as an empty entry, which callers skip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/platform/error.h>
#include <corvana/platform/pixel_buffer.h>

namespace corvana {

// The library version as stored with images: major * 65536 + minor (major limited to 15 bits).
// Streams written by this library always use 32-bit colour planes.
inline constexpr int32_t kLibraryVersionMajor = 0;
inline constexpr int32_t kLibraryVersionMinor = 1;
inline constexpr int32_t kImageStreamVersion = ((kLibraryVersionMajor & 0x7FFF) << 16) + kLibraryVersionMinor;

inline constexpr uint32_t kImagesCollectionMagic = 0x5745E456u;
// Bounds a reader accepts; larger values are refused as corrupt.
inline constexpr int kMaxStoredIconSide = 256;
inline constexpr int kMaxImageCount = 32767;
// The number a damaged stream raises, under the name the image list's callers know.
inline constexpr int kInvalidFileFormat = kErrInvalidFileFormat;

// Where each block of a record begins, and how long it is, for a plane of w x h.
size_t ColourBlockLength(int width, int height, int32_t version);
size_t MaskBlockLength(int width, int height);
// B of the mask length rule: (w + 7) / 8 rounded to the nearest integer, halves to even.
int MaskRowBytesRounded(int width);

// Writes the icons (0xAARRGGBB; alpha 0 is transparent) as a stream of the current version. With
// keep_alpha false the alpha bytes of the colour planes are written as 0 and only the mask tells
// transparency (lists without an alpha channel).
std::vector<uint8_t> EncodeImageStream(const std::vector<PixelBuffer>& icons, bool keep_alpha);

// Decodes every record; an entry is empty for a record that cannot make an icon. `existing` is
// the number of images already in the list the stream goes into (for the count limit).
std::vector<std::optional<PixelBuffer>> DecodeImageStream(const uint8_t* data, size_t size, int32_t version,
                                                          size_t existing = 0);

struct ImagesCollection {
  int32_t version = 0;
  std::vector<uint8_t> stream;
  std::string keys;        // the keys block as stored (0xFF separators)
  bool has_keys = false;   // the file went on after the stream
};

std::vector<uint8_t> EncodeImagesCollection(const std::vector<uint8_t>& stream, const std::vector<std::string>& keys);
ImagesCollection DecodeImagesCollection(const uint8_t* data, size_t size);

// Keys text of the property bag: every key followed by "ÿ" (U+00FF).
std::string JoinBagKeys(const std::vector<std::string>& keys);
// Keys block of the file: every key followed by byte 0xFF, and one more 0xFF.
std::string JoinFileKeys(const std::vector<std::string>& keys);
// The segments of a keys text, in order, at most `limit` of them. The bag form splits at "ÿ" and
// at a lone byte 0xFF, the file form at byte 0xFF only. A segment that is not UTF-8 (a file from
// a single-byte code page) is read as Latin-1. Every segment is a key, one character long or
// longer; an empty segment is an image without a key.
std::vector<std::string> SplitBagKeys(std::string_view text, size_t limit);
std::vector<std::string> SplitFileKeys(std::string_view text, size_t limit);
// Keys may hold neither separator (380 otherwise): they would split into two keys when read back.
bool IsStorableKey(std::string_view key);

}  // namespace corvana
