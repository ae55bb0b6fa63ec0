// PNG input: any PNG libpng understands (palette, grey, 16-bit, interlaced, with or without alpha)
// becomes a PixelBuffer of 0xAARRGGBB pixels with straight (not premultiplied) alpha.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <corvana/platform/pixel_buffer.h>

namespace corvana {

// Error numbers: 481 "Invalid picture" for bytes that are not a readable PNG, 53 "File not found"
// when LoadPng cannot open the file.
PixelBuffer DecodePng(std::span<const uint8_t> bytes);
PixelBuffer LoadPng(const std::string& path);

}  // namespace corvana
