// Costs of the primitives every control paint is made of. The solid fill of a whole window is meant
// to stay within twice a plain memset of the same bytes (BM_Memset_1024x768).
#include <benchmark/benchmark.h>

#include <cstring>

#include <corvana/render/primitives.h>
#include <corvana/render/trans_blt.h>

using namespace corvana;

namespace {

// The yardstick: one memset of 1024 x 768 pixels at 4 bytes each, 3,145,728 bytes per pass;
// ClobberMemory keeps the stores from being removed as dead writes.
void BM_Memset_1024x768(benchmark::State& state) {
  PixelBuffer buf(1024, 768);
  for (auto _ : state) {
    std::memset(buf.pixels.data(), 0x5A, buf.pixels.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(buf.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 4);
}
BENCHMARK(BM_Memset_1024x768);

// Fills the whole buffer at a control's size (75 x 23) and at a window's size (1024 x 768); the
// larger case is the one to set against BM_Memset_1024x768.
void BM_Fill(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  PixelBuffer buf(w, h);
  Surface s(buf);
  for (auto _ : state) {
    FillOrFrameRect(s, Rect{0, 0, w, h}, RGB(241, 241, 237), RectMode::Fill);
    benchmark::DoNotOptimize(buf.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}
BENCHMARK(BM_Fill)->Args({75, 23})->Args({1024, 768});

// Draws the outline over the same two sizes as BM_Fill; this benchmark reports no byte count.
void BM_Frame(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  PixelBuffer buf(w, h);
  Surface s(buf);
  for (auto _ : state) {
    FillOrFrameRect(s, Rect{0, 0, w, h}, RGB(0, 60, 116), RectMode::Frame);
    benchmark::DoNotOptimize(buf.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Frame)->Args({75, 23})->Args({1024, 768});

void BM_Gradient(benchmark::State& state) {
  // Any nonzero range(0) selects the vertical direction and 0 the horizontal one, both over the
  // full 1024 x 768 buffer.
  const auto direction = state.range(0) ? GradientDirection::Vertical : GradientDirection::Horizontal;
  PixelBuffer buf(1024, 768);
  Surface s(buf);
  for (auto _ : state) {
    DrawGradients(s, 0, 0, 1024, 768, RGB(255, 255, 255), RGB(129, 169, 226), direction);
    benchmark::DoNotOptimize(buf.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 4);
}
BENCHMARK(BM_Gradient)->ArgName("vertical")->Arg(0)->Arg(1);

// A 32 x 32 picture with a magenta background and a dark glyph, drawn in each recolouring mode.
void BM_MyTransBlt32(benchmark::State& state) {
  // The picture is filled with the colour from 0xFF00FF, and its middle 16 x 16 square (x and y
  // from 8 to 23) gets a colour per pixel, e.g. (8, 8) gives red 56, green 40, blue 90.
  PixelBuffer pix(32, 32, PixelFromColor(0xFF00FF));
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x) pix.At(x, y) = PixelFromRgb(uint8_t(x * 7), uint8_t(y * 5), 90);
  const Picture pic(PictureType::Bitmap, pix);
  PixelBuffer buf(64, 64, PixelFromColor(RGB(241, 241, 237)));
  Surface s(buf);
  TransBltOptions o;
  // Each mode changes one group of options from the defaults, so the four runs differ only in how
  // the picture is recoloured.
  switch (state.range(0)) {
    case 1: o.BrushColor = 0, o.MonoMask = true; break;
    case 2: o.isGreyscale = true; break;
    case 3: o.XPBlend = true; break;
    default: break;
  }
  for (auto _ : state) {
    // Drawing at (16, 16) into the 64 x 64 target places the 32 x 32 picture wholly inside it, so
    // no clipping takes part in the timing.
    MyTransBlt(s, 16, 16, 32, 32, pic, o);
    benchmark::DoNotOptimize(buf.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MyTransBlt32)->ArgName("mode(0 plain,1 mono,2 grey,3 blend)")->DenseRange(0, 3);

}  // namespace
