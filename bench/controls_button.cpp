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

PaintCommon Hovering(bool hover) {
  PaintCommon common;
  common.hover = hover;
  return common;
}

void PaintBench(benchmark::State& st, ButtonLook look, uint8_t curStat, bool hover) {
  PixelBuffer buf(kWidth, kHeight);
  Surface surface(buf);
  const PaintCommon common = Hovering(hover);
  const ButtonLayout layout = LayoutButton(look, common, kWidth, kHeight);
  const ButtonPaintState state = ButtonPaintStateFor(common, curStat, look, layout, kWidth, kHeight, false);
  PaintButton(surface, state);  // glyphs and skins are made once, on first use
  for (auto _ : st) {
    benchmark::DoNotOptimize(PaintButton(surface, state));
    benchmark::ClobberMemory();
  }
}

void BM_ButtonUp(benchmark::State& st) { PaintBench(st, MakeLook(false, WindowsXP), kButtonUp, false); }
void BM_ButtonHot(benchmark::State& st) { PaintBench(st, MakeLook(false, WindowsXP), kButtonUp, true); }
void BM_ButtonPressed(benchmark::State& st) { PaintBench(st, MakeLook(false, WindowsXP), kButtonPressed, true); }
void BM_ButtonGradientUp(benchmark::State& st) { PaintBench(st, MakeLook(true, WindowsXP), kButtonUp, false); }
void BM_ButtonOffice2007Hot(benchmark::State& st) { PaintBench(st, MakeLook(false, Office2007), kButtonUp, true); }

void BM_ButtonLayout(benchmark::State& st) {
  const ButtonLook look = MakeLook(false, WindowsXP);
  const PaintCommon common;
  for (auto _ : st) benchmark::DoNotOptimize(LayoutButton(look, common, kWidth, kHeight));
}

BENCHMARK(BM_ButtonUp);
BENCHMARK(BM_ButtonHot);
BENCHMARK(BM_ButtonPressed);
BENCHMARK(BM_ButtonGradientUp);
BENCHMARK(BM_ButtonOffice2007Hot);
BENCHMARK(BM_ButtonLayout);

}  // namespace
}  // namespace corvana
