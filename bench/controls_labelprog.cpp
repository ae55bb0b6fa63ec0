// Repaints of the label and the progress bar as they happen on every hover change and every value
// write: target under 50 microseconds each for a 120 x 20 label and a 200 x 18 bar, so that a
// searching bar ticking every millisecond or a download reporting each chunk stays cheap.
#include <benchmark/benchmark.h>

#include <memory>

#include <corvana/controls/basic/velaxp_label.h>
#include <corvana/controls/basic/velaxp_progress_bar.h>
#include <corvana/framework/form.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>

namespace corvana {
namespace {

struct Host {
  Host() : app(std::make_unique<HeadlessBackend>(Rect{0, 0, 640, 480}, ClockKind::Virtual)), form(app) {}
  Application app;
  Form form;
};

void BM_LabelHoverRepaint(benchmark::State& st) {
  Host host;
  VelaXPLabel& label = host.form.Add<VelaXPLabel>("lblBench", Placement{.Width = 1800, .Height = 300});
  label.AutoSize(false);
  label.Caption("Open orders");
  label.GradientOnOver(st.range(0) != 0);
  host.form.Show();
  uint8_t look = 0;
  for (auto _ : st) {
    look = look == 0 ? 1 : 0;
    label.ReDraw(look, Control::kForce);
  }
}

// Mouse moves over a label that already shows its hover look: each must change and paint nothing.
void BM_LabelHoverMove(benchmark::State& st) {
  Host host;
  VelaXPLabel& label = host.form.Add<VelaXPLabel>("lblBench", Placement{.Width = 1800, .Height = 300});
  label.AutoSize(false);
  label.Caption("Open orders");
  host.form.Show();
  host.app.DoEvents();
  auto* desktop = static_cast<HeadlessBackend*>(&host.app.GetBackend());
  const Point a = label.GetWindow()->ClientToScreen(Point{10, 8});
  const Point b = label.GetWindow()->ClientToScreen(Point{11, 9});
  desktop->MouseMove(a);
  bool flip = false;
  for (auto _ : st) desktop->MouseMove((flip = !flip) ? b : a);
  if (label.Look() != VelaXPLabel::kLookHot) st.SkipWithError("the label lost its hover look");
}

void BM_ProgressValueWrite(benchmark::State& st) {
  Host host;
  VelaXPProgressBar& bar = host.form.Add<VelaXPProgressBar>("pbBench", Placement{.Width = 3000, .Height = 270});
  bar.ScrollingStyle(static_cast<ProgressStyle>(st.range(0)));
  bar.ShowText(true);
  host.form.Show();
  int32_t v = 0;
  for (auto _ : st) {
    v = (v + 7) % 101;
    bar.value(v);
  }
}

BENCHMARK(BM_LabelHoverRepaint)->Arg(0)->Arg(1);
BENCHMARK(BM_LabelHoverMove);
BENCHMARK(BM_ProgressValueWrite)->Arg(0)->Arg(1);

}  // namespace
}  // namespace corvana
