// Picture: the host's picture object, a bitmap or an icon with its mask.
//
// Pixels are kept as 0xAARRGGBB. A bitmap is opaque unless it came from a PNG with alpha; an icon's
// mask is folded into alpha (mask-transparent pixels have alpha 0), so drawing an icon "in normal
// mode" is an alpha draw. Sizes are pixels; the host reports them in HiMetric units (0.01 mm) at
// 96 pixels per inch, which is what HiMetricWidth/HiMetricHeight return.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixel_buffer.h"

namespace corvana {

enum class PictureType : int16_t { None = 0, Bitmap = 1, Icon = 3 };

class Picture {
 public:
  Picture() = default;
  Picture(PictureType type, PixelBuffer pixels) : type_(type), pixels_(std::move(pixels)) {}

  // Loaders throw corvana::Error (number 481, "Invalid picture") naming what is wrong with the data;
  // they never read past the bytes they are given.
  static Picture FromFile(const std::string& path);
  static Picture FromBytes(const std::vector<uint8_t>& bytes);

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

}  // namespace corvana
