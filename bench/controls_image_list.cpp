// Image list costs that scale with use: one icon drawn in each state (a tree or list draws one per
// visible row on every paint; target under 5 microseconds for a 16 x 16 icon), and the image stream
// of a 100-icon list of 32 x 32 written and read (what saving and loading a form costs per list;
// target under 5 milliseconds each way).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <corvana/controls/list/image_list.h>
#include <corvana/controls/list/image_stream.h>
#include <corvana/controls/list/my_image_list.h>
#include <corvana/render/surface.h>

namespace corvana {
namespace {

PixelBuffer Icon(int side, uint32_t seed) {
  PixelBuffer icon(side, side, 0);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if ((x + y + int(seed)) % 7 != 0) icon.At(x, y) = PixelFromRgb(uint8_t(x * 8), uint8_t(y * 8), uint8_t(seed));
  return icon;
}

void DrawBench(benchmark::State& st, bool selected, bool cut, bool disabled) {
  MyImageList images;
  images.AddFromHandle(std::make_shared<Picture>(PictureType::Icon, Icon(16, 1)), IMAGE_ICON, "icon");
  PixelBuffer buf(64, 64);
  Surface surface(buf);
  const Variant key("icon");
  for (auto _ : st) {
    images.DrawImage(key, surface, 8, 8, selected, cut, disabled);
    benchmark::ClobberMemory();
  }
}

void BM_ImageListDrawNormal(benchmark::State& st) { DrawBench(st, false, false, false); }
void BM_ImageListDrawSelected(benchmark::State& st) { DrawBench(st, true, false, false); }
void BM_ImageListDrawCut(benchmark::State& st) { DrawBench(st, false, true, false); }
void BM_ImageListDrawDisabled(benchmark::State& st) { DrawBench(st, false, false, true); }

std::vector<PixelBuffer> HundredIcons() {
  std::vector<PixelBuffer> icons;
  for (uint32_t i = 0; i < 100; ++i) icons.push_back(Icon(32, i));
  return icons;
}

void BM_ImageStreamWrite(benchmark::State& st) {
  const std::vector<PixelBuffer> icons = HundredIcons();
  for (auto _ : st) benchmark::DoNotOptimize(EncodeImageStream(icons, true));
}

void BM_ImageStreamRead(benchmark::State& st) {
  const std::vector<uint8_t> stream = EncodeImageStream(HundredIcons(), true);
  for (auto _ : st) benchmark::DoNotOptimize(DecodeImageStream(stream.data(), stream.size(), kImageStreamVersion));
}

BENCHMARK(BM_ImageListDrawNormal);
BENCHMARK(BM_ImageListDrawSelected);
BENCHMARK(BM_ImageListDrawCut);
BENCHMARK(BM_ImageListDrawDisabled);
BENCHMARK(BM_ImageStreamWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageStreamRead)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvana
