#include "platform/png_reader.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/error.h"

namespace corvana {

namespace {
constexpr int kErrInvalidPicture = 481;
constexpr int kErrFileNotFound = 53;
}  // namespace

PixelBuffer DecodePng(std::span<const uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw Error(kErrInvalidPicture, std::string("Invalid picture: ") + image.message, "DecodePng");
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    throw Error(kErrInvalidPicture, std::string("Invalid picture: ") + image.message, "DecodePng");
  }
  PixelBuffer out(int(image.width), int(image.height), 0);
  const uint8_t* src = rgba.data();
  for (uint32_t& p : out.pixels) {
    p = PixelFromRgb(src[0], src[1], src[2], src[3]);
    src += 4;
  }
  return out;
}

PixelBuffer LoadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(kErrFileNotFound, "File not found: " + path, "LoadPng");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePng(bytes);
}

}  // namespace corvana
