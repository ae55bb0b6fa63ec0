// One paint of a scroll bar, as the control repaints it on every value change while a thumb is
// dragged or an arrow held (every 40 ms at most): a 200-pixel horizontal bar and a 400-pixel
// vertical one. Target: under 50 microseconds each, so a drag keeps up with the mouse.
#include <benchmark/benchmark.h>

#include <corvana/controls/basic/scroll_bar_look.h>
#include <corvana/render/surface.h>

namespace corvana {
namespace {

void PaintBench(benchmark::State& st, ScrollOrientation orientation, int length, int hotPart) {
  const ScrollThumbTable colours = ScrollThumbColours(xpBlue);
  ScrollPaintState state;
  state.orientation = orientation;
  state.geometry = ComputeScrollGeometry(length, 20, 100, 40, false);
  state.hotPart = hotPart;
  state.thumbColours = &colours;
  const bool vertical = orientation == ScrollOrientation::Vertical;
  PixelBuffer buf(vertical ? kScrollBarThickness : length, vertical ? length : kScrollBarThickness);
  Surface surface(buf);
  PaintScrollBar(surface, state);  // the artwork is made once, on first use
  for (auto _ : st) {
    PaintScrollBar(surface, state);
    benchmark::ClobberMemory();
  }
}

void BM_HScrollBar200(benchmark::State& st) { PaintBench(st, ScrollOrientation::Horizontal, 200, kScrollNoPart); }
void BM_HScrollBar200HotThumb(benchmark::State& st) {
  PaintBench(st, ScrollOrientation::Horizontal, 200, kScrollThumb);
}
void BM_VScrollBar400(benchmark::State& st) { PaintBench(st, ScrollOrientation::Vertical, 400, kScrollNoPart); }

BENCHMARK(BM_HScrollBar200);
BENCHMARK(BM_HScrollBar200HotThumb);
BENCHMARK(BM_VScrollBar400);

}  // namespace
}  // namespace corvana
