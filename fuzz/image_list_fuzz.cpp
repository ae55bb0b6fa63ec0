// Fuzz target for the readers of the image list's stored forms: the images collection file and the
// image stream of both colour-plane versions.
//
// Every input is read three ways: as a collection file (and then its stream, with the file's
// version), and as a bare stream of each version. Readers may refuse an input only with
// corvana::Error; anything else, a sanitizer report, or a stream that does not come back the same
// after being written again is a failure.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include <corvana/controls/list/image_stream.h>
#include <corvana/platform/error.h>

using namespace corvana;

namespace {

void RoundTrip(const std::vector<std::optional<PixelBuffer>>& decoded) {
  std::vector<PixelBuffer> icons;
  for (const auto& icon : decoded)
    if (icon) icons.push_back(*icon);
  const std::vector<uint8_t> stream = EncodeImageStream(icons, true);
  const auto again = DecodeImageStream(stream.data(), stream.size(), kImageStreamVersion);
  if (again.size() != icons.size()) std::abort();
  for (size_t i = 0; i < icons.size(); ++i) {
    if (!again[i] || again[i]->width != icons[i].width || again[i]->height != icons[i].height ||
        again[i]->pixels != icons[i].pixels)
      std::abort();
  }
}

void ReadStream(const uint8_t* data, size_t size, int32_t version) {
  try {
    const auto icons = DecodeImageStream(data, size, version);
    RoundTrip(icons);
  } catch (const Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const ImagesCollection file = DecodeImagesCollection(data, size);
    ReadStream(file.stream.data(), file.stream.size(), file.version);
    const auto keys = SplitFileKeys(file.keys, 64);
    for (const auto& key : keys) (void)IsStorableKey(key);
    (void)SplitBagKeys(file.keys, 64);
  } catch (const Error&) {
  }
  ReadStream(data, size, 0);
  ReadStream(data, size, kImageStreamVersion);
  return 0;
}
