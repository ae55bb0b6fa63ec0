// One paint of a 75 x 23 button, as the control repaints it on every state change: target under
// 20 microseconds for the up, hot and pressed looks. The layout is computed once, as the control
// does on resize, and measured on its own.
#include <benchmark/benchmark.h>

#include <corvana/controls/basic/button_look.h>
#include <corvana/controls/basic/button_properties.h>
#include <corvana/render/surface.h>

namespace corvana {
namespace {

constexpr int kWidth = 75;
constexpr int kHeight = 23;

ButtonLook MakeLook(bool gradient, ButtonStyle style) {
  ButtonLook look;
  look.Caption = "Button1";
  ResetButtonSchemeColors(look, xpBlue);
  look.GradientColor = gradient;
  look.Style = style;
  return look;
}

void PaintBench(benchmark::State& st, ButtonLook look, ButtonState state) {
  PixelBuffer buf(kWidth, kHeight);
  Surface surface(buf);
  const ButtonLayout layout = LayoutButton(look, kWidth, kHeight);
  PaintButton(surface, look, state, layout);  // glyphs and skins are made once, on first use
  for (auto _ : st) {
    benchmark::DoNotOptimize(PaintButton(surface, look, state, layout));
    benchmark::ClobberMemory();
  }
}

void BM_ButtonUp(benchmark::State& st) { PaintBench(st, MakeLook(false, WindowsXP), {kButtonUp, false, false, false, kWidth, kHeight}); }
void BM_ButtonHot(benchmark::State& st) { PaintBench(st, MakeLook(false, WindowsXP), {kButtonUp, true, false, false, kWidth, kHeight}); }
void BM_ButtonPressed(benchmark::State& st) {
  PaintBench(st, MakeLook(false, WindowsXP), {kButtonPressed, true, false, false, kWidth, kHeight});
}
void BM_ButtonGradientUp(benchmark::State& st) {
  PaintBench(st, MakeLook(true, WindowsXP), {kButtonUp, false, false, false, kWidth, kHeight});
}
void BM_ButtonOffice2007Hot(benchmark::State& st) {
  PaintBench(st, MakeLook(false, Office2007), {kButtonUp, true, false, false, kWidth, kHeight});
}

void BM_ButtonLayout(benchmark::State& st) {
  const ButtonLook look = MakeLook(false, WindowsXP);
  for (auto _ : st) benchmark::DoNotOptimize(LayoutButton(look, kWidth, kHeight));
}

BENCHMARK(BM_ButtonUp);
BENCHMARK(BM_ButtonHot);
BENCHMARK(BM_ButtonPressed);
BENCHMARK(BM_ButtonGradientUp);
BENCHMARK(BM_ButtonOffice2007Hot);
BENCHMARK(BM_ButtonLayout);

}  // namespace
}  // namespace corvana
