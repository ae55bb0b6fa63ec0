// PNG output of pixel buffers: 8-bit RGBA, alpha kept as it is in the buffer.
//
// Used to save composed windows (headless screenshots, the gallery's pictures, golden images) and
// by anything else that has to hand a PixelBuffer on as a PNG file or byte array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <corvana/platform/pixel_buffer.h>

namespace corvana {

// The complete bytes of a PNG file. Throws Error for an empty buffer.
std::vector<uint8_t> EncodePng(const PixelBuffer& buffer);

// Writes the PNG to `path` (replaced when it exists). Throws Error when the file cannot be written.
void SavePng(const PixelBuffer& buffer, const std::string& path);

}  // namespace corvana
