// Internal to the render layer: the image codecs behind Picture's loaders and the JPEG writer.
// Every decoder takes a bounded byte range, reads nothing outside it, and reports bad data with
// ThrowInvalidPicture (error 481).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <corvana/platform/pixel_buffer.h>

namespace corvana::picture_detail {

// Neither side of a decoded picture may exceed this; larger claims are refused before allocating.
inline constexpr int kMaxPictureSide = 16384;

[[noreturn]] void ThrowInvalidPicture(const std::string& reason);

// Pixels with alpha (0xFF where the PNG has none).
PixelBuffer DecodePng(const uint8_t* data, size_t size);
// Opaque pixels.
PixelBuffer DecodeJpeg(const uint8_t* data, size_t size);

}  // namespace corvana::picture_detail
