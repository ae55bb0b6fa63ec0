// Writes the seed corpus of the image list fuzz target with the library's own writer: collection
// files of both versions and of the older layout, and bare streams.
//   make_image_list_corpus <folder>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <corvana/controls/list/image_stream.h>

using namespace corvana;

namespace {

// Builds a deterministic icon from the seed. A pixel becomes 0 wherever (x + y + seed) is
// divisible by 5; for seed 1 that includes (0, 4). Alpha is 255 for odd seeds and 64 + x for even
// ones.
PixelBuffer Icon(int w, int h, uint32_t seed) {
  PixelBuffer icon(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The arithmetic is on uint32_t, so the product wraps modulo 2^32. The low three bytes of v
      // give red, green and blue.
      const uint32_t v = seed * 2654435761u + uint32_t(x * 31 + y * 17);
      const bool hole = (x + y + seed) % 5 == 0;
      icon.At(x, y) = hole ? 0u : PixelFromRgb(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), (seed & 1) ? 255 : uint8_t(64 + x));
    }
  return icon;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream is flushed and closed at the end of the statement.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The older layout: no magic and version, a 24-bit colour plane of h * (3w + 3) bytes.
std::vector<uint8_t> OlderLayout(int w, int h) {
  std::vector<uint8_t> stream;
  // Every word is written little-endian, lowest byte first.
  auto u32 = [&stream](uint32_t v) { for (int i = 0; i < 4; ++i) stream.push_back(uint8_t(v >> (8 * i))); };
  auto description = [&](int bpr, int bits) {
    u32(0); u32(uint32_t(w)); u32(uint32_t(h)); u32(uint32_t(bpr));
    stream.push_back(1); stream.push_back(0); stream.push_back(uint8_t(bits)); stream.push_back(0);
    u32(0);
  };
  // Before the two descriptions come three words: 1, then half the width and half the height,
  // rounded down. For 3 x 2 that gives 1, 1, 1.
  u32(1); u32(uint32_t(w / 2)); u32(uint32_t(h / 2));
  // Bytes per row, rounded up to an even count. For w = 3: (72 + 15) / 16 = 5, times 2 gives 10.
  description(((w * 24 + 15) / 16) * 2, 24);
  for (size_t i = 0; i < ColourBlockLength(w, h, 0); ++i) stream.push_back(uint8_t(i * 7));
  // The one-bit mask row for w = 3: (3 + 15) / 16 * 2 = 2 bytes.
  description((w + 15) / 16 * 2, 1);
  for (size_t i = 0; i < MaskBlockLength(w, h); ++i) stream.push_back(uint8_t(i % 3 == 0 ? 0xAA : 0));
  std::vector<uint8_t> file;
  auto put = [&file](uint32_t v) { for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i))); };
  // The file is laid out as the stream's length, the stream, the keys' length, then the keys.
  put(uint32_t(stream.size()));
  file.insert(file.end(), stream.begin(), stream.end());
  const std::string keys = "old\xFF\xFF";
  put(uint32_t(keys.size()));
  file.insert(file.end(), keys.begin(), keys.end());
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const std::vector<PixelBuffer> two = {Icon(16, 16, 1), Icon(16, 16, 2)};
  Write(dir + "/collection_16_keys", EncodeImagesCollection(EncodeImageStream(two, true), {"open", "x"}));
  Write(dir + "/collection_mask_only", EncodeImagesCollection(EncodeImageStream(two, false), {"", ""}));
  Write(dir + "/collection_odd_sizes", EncodeImagesCollection(EncodeImageStream({Icon(5, 3, 3), Icon(13, 2, 4)}, true), {"a"}));
  // A collection with no stream bytes and no keys.
  Write(dir + "/collection_empty", EncodeImagesCollection({}, {}));
  Write(dir + "/older_layout_3x2", OlderLayout(3, 2));
  // A bare stream with no collection wrapper, made with false where the collection seeds mostly
  // pass true.
  Write(dir + "/stream_32", EncodeImageStream({Icon(32, 32, 5)}, false));
  return 0;
}
