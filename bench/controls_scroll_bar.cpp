// One paint of a scroll bar, as the control repaints it on every value change while a thumb is
// dragged or an arrow held (every 40 ms at most): a 200-pixel horizontal bar and a 400-pixel
// vertical one. Target: under 50 microseconds each, so a drag keeps up with the mouse. And the
// pointer moving over a bar on a form: between two points of one part (nothing changes) and from
// part to part (the hot part moves and the bar repaints).
#include <benchmark/benchmark.h>

#include <memory>

#include <corvana/controls/basic/scroll_bar_look.h>
#include <corvana/controls/basic/velaxp_scroll_bar.h>
#include <corvana/framework/form.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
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

// x of the second point: 9 stays on the first arrow, 20 is on the thumb (value 0: the 16-pixel
// thumb from 17).
void HoverBench(benchmark::State& st, int secondX) {
  Application app(std::make_unique<HeadlessBackend>(Rect{0, 0, 640, 480}, ClockKind::Virtual));
  Form form(app);
  auto& bar = form.Add<VelaXPHScrollBar>("hsbBench", Placement{.Width = 200 * 15, .Height = 17 * 15});
  form.Show();
  app.DoEvents();
  auto* desktop = static_cast<HeadlessBackend*>(&app.GetBackend());
  const Point a = bar.GetWindow()->ClientToScreen(Point{8, 8});
  const Point b = bar.GetWindow()->ClientToScreen(Point{secondX, 8});
  desktop->MouseMove(a);
  bool flip = false;
  for (auto _ : st) desktop->MouseMove((flip = !flip) ? b : a);
  if (bar.HotPart() == kScrollNoPart) st.SkipWithError("the bar lost its hot part");
}

void BM_HScrollBarHoverWithinPart(benchmark::State& st) { HoverBench(st, 9); }
void BM_HScrollBarHoverAcrossParts(benchmark::State& st) { HoverBench(st, 20); }

BENCHMARK(BM_HScrollBar200);
BENCHMARK(BM_HScrollBarHoverWithinPart);
BENCHMARK(BM_HScrollBarHoverAcrossParts);
BENCHMARK(BM_HScrollBar200HotThumb);
BENCHMARK(BM_VScrollBar400);

}  // namespace
}  // namespace corvana
