// Picture: the host's picture object, a bitmap or an icon with its mask.
//
// Pixels are kept as 0xAARRGGBB. A bitmap is opaque unless it came from a PNG with alpha; an icon's
// mask is folded into alpha (mask-transparent pixels have alpha 0), so drawing an icon "in normal
// mode" is an alpha draw. Sizes are pixels; the host reports them in HiMetric units (0.01 mm) at
// 96 pixels per inch, which is what HiMetricWidth/HiMetricHeight return.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <corvana/platform/pixel_buffer.h>
#include <corvana/render/color.h>

namespace corvana {

enum class PictureType : int16_t { None = 0, Bitmap = 1, Icon = 3 };

class Picture {
 public:
  Picture() = default;
  Picture(PictureType type, PixelBuffer pixels) : type_(type), pixels_(std::move(pixels)) {}

  // Loaders throw corvana::Error (number 481, "Invalid picture") naming what is wrong with the data;
  // they never read past the bytes they are given.
  //
  // The format is told by the content, never by the file name: BMP (1, 4, 8, 16, 24 and 32 bits per
  // pixel, bottom-up or top-down, uncompressed or with bit-field masks) and JPEG give opaque bitmaps;
  // PNG gives a bitmap that keeps its alpha; ICO and CUR give an icon whose AND mask (or, for 32-bit
  // and PNG-compressed entries, whose own alpha) is the alpha channel. Of the images in an icon file
  // the largest is taken, and among equally large ones the deepest, then the first.
  // Neither side may exceed 16384 pixels. FromFile raises 53 for a missing file and 75 for one that
  // cannot be read.
  static Picture FromFile(const std::string& path);
  static Picture FromBytes(const std::vector<uint8_t>& bytes);
  static Picture FromBytes(const uint8_t* data, size_t size);

  PictureType Type() const { return type_; }
  bool IsEmpty() const { return type_ == PictureType::None || pixels_.Empty(); }
  int Width() const { return pixels_.width; }
  int Height() const { return pixels_.height; }
  int HiMetricWidth() const { return PixelsToHiMetric(pixels_.width); }
  int HiMetricHeight() const { return PixelsToHiMetric(pixels_.height); }
  const PixelBuffer& Pixels() const { return pixels_; }
  PixelBuffer& Pixels() { return pixels_; }

  static int PixelsToHiMetric(int px) { return static_cast<int>((static_cast<long long>(px) * 2540 + 48) / 96); }
  static int HiMetricToPixels(int hm) { return static_cast<int>((static_cast<long long>(hm) * 96 + 1270) / 2540); }

 private:
  PictureType type_ = PictureType::None;
  PixelBuffer pixels_;
};

using PicturePtr = std::shared_ptr<Picture>;

class Surface;

// Saving a picture as JPEG (what XP.BMP2JPG does). JPEG has no transparency: pixels of the mask colour,
// when one is given, become the background colour, and pixels with alpha are composed over it.
struct JpegOptions {
  int quality = 90;                      // 1 (smallest) to 100 (best)
  std::optional<OLE_COLOR> mask_color;   // plain RGB
  OLE_COLOR background = 0xFFFFFF;       // plain RGB, white by default
};
// Raise 380 for a quality outside 1-100 and 481 for an empty picture; SaveJpeg raises 75 when the
// file cannot be written.
std::vector<uint8_t> EncodeJpeg(const Picture& picture, const JpegOptions& options = {});
void SaveJpeg(const Picture& picture, const std::string& path, const JpegOptions& options = {});

// Draws an image kept as bytes (a BinaryImage property: the bytes of a PNG file; any format FromBytes
// reads is accepted) with its top-left at (x, y), blended by its own alpha at full opacity. Empty bytes
// draw nothing; bytes that are not a picture raise 481.
void DrawPngBytes(Surface& surface, const std::vector<uint8_t>& bytes, int x, int y);

}  // namespace corvana
