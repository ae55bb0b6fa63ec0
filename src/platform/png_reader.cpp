#include <corvana/platform/png_reader.h>

#include <png.h>

#include <bit>
#include <fstream>
#include <iterator>
#include <vector>

#include <corvana/platform/error.h>

namespace corvana {

namespace {
constexpr unsigned kMaxPngSide = 16384;
}  // namespace

PixelBuffer DecodePng(std::span<const uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw Error(kErrBadPicture, std::string("Invalid picture: PNG data rejected (") + image.message + ")",
                "DecodePng");
  // The header's size is checked before anything is allocated: a few bytes must not claim gigabytes.
  if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide || image.height > kMaxPngSide) {
    png_image_free(&image);
    throw Error(kErrBadPicture, "Invalid picture: PNG size out of range", "DecodePng");
  }
  // Bytes B, G, R, A in memory are the 0xAARRGGBB words of a PixelBuffer on a little-endian machine.
  image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  PixelBuffer out;
  try {
    out.Resize(static_cast<int>(image.width), static_cast<int>(image.height), 0);
  } catch (...) {
    png_image_free(&image);
    throw;
  }
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw Error(kErrBadPicture, "Invalid picture: PNG data rejected (" + message + ")", "DecodePng");
  }
  png_image_free(&image);
  return out;
}

PixelBuffer LoadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(kErrNoSuchFile, "File not found: " + path, "LoadPng");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePng(bytes);
}

}  // namespace corvana
