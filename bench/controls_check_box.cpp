// One full paint of a 120 x 17 check box with a caption, as every look change repaints it: target
// under 50 microseconds per look. And selecting one option button of a group of twelve, which
// clears the one set before and repaints both: target under 150 microseconds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <corvana/controls/basic/velaxp_check_box.h>
#include <corvana/controls/basic/velaxp_option_button.h>
#include <corvana/framework/form.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>

namespace corvana {
namespace {

struct Desk {
  Desk() : app(std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, ClockKind::Virtual)), form(app) {}
  Application app;
  Form form;
};

void PaintLook(benchmark::State& st, uint8_t look, CheckTypes value) {
  Desk desk;
  auto& box = desk.form.Add<VelaXPCheckBox>("chkBench", Placement{.Width = 120 * 15, .Height = 17 * 15});
  box.Caption("Remember my choice");
  box.value(value);
  desk.form.Show();
  desk.app.DoEvents();
  for (auto _ : st) {
    box.ReDraw(look, Control::kForce);
    benchmark::ClobberMemory();
  }
}

void BM_CheckBoxNormal(benchmark::State& st) { PaintLook(st, 0, Unchecked); }
void BM_CheckBoxHotChecked(benchmark::State& st) { PaintLook(st, 1, Checked); }
void BM_CheckBoxPressedGreyed(benchmark::State& st) { PaintLook(st, 2, Greyed); }

void BM_OptionGroupSelect(benchmark::State& st) {
  Desk desk;
  std::vector<VelaXPOptionButton*> group;
  for (int i = 0; i < 12; ++i) {
    group.push_back(&desk.form.Add<VelaXPOptionButton>(
        "opt" + std::to_string(i), Placement{.Top = i * 20 * 15, .Width = 100 * 15, .Height = 17 * 15}));
  }
  desk.form.Show();
  desk.app.DoEvents();
  size_t next = 0;
  for (auto _ : st) {
    group[next]->value(true);
    next = (next + 1) % group.size();
  }
}

// A shown box with a caption and the headless desktop to move the pointer on.
struct BoxDesk : Desk {
  BoxDesk() : box(form.Add<VelaXPCheckBox>("chkBench", Placement{.Width = 120 * 15, .Height = 17 * 15})) {
    box.Caption("Remember my choice");
    form.Show();
    app.DoEvents();
    desktop = static_cast<HeadlessBackend*>(&app.GetBackend());
  }
  Point At(int x, int y) const { return box.GetWindow()->ClientToScreen(Point{x, y}); }
  VelaXPCheckBox& box;
  HeadlessBackend* desktop = nullptr;
};

// Mouse moves over a box that already shows its hot look: each must change and paint nothing.
void BM_CheckBoxHoverMove(benchmark::State& st) {
  BoxDesk desk;
  const Point a = desk.At(20, 8);
  const Point b = desk.At(21, 9);
  desk.desktop->MouseMove(a);
  bool flip = false;
  for (auto _ : st) desk.desktop->MouseMove((flip = !flip) ? b : a);
  if (!desk.box.IsHot()) st.SkipWithError("the box lost its hot look");
}

// Hover begun and ended once per iteration: hot look on entry, normal look at the tick after the
// pointer left.
void BM_CheckBoxHoverEnterLeave(benchmark::State& st) {
  BoxDesk desk;
  const Point on = desk.At(20, 8);
  const Point off = desk.At(20, 60);
  // One round first: the first hot paint and the first tick set up what every later one reuses.
  desk.desktop->MouseMove(on);
  desk.desktop->MouseMove(off);
  desk.app.AdvanceClock(5);
  for (auto _ : st) {
    desk.desktop->MouseMove(on);
    desk.desktop->MouseMove(off);
    desk.app.AdvanceClock(5);
  }
  if (desk.box.IsHot()) st.SkipWithError("the box is still hot after the leave");
}

BENCHMARK(BM_CheckBoxNormal);
BENCHMARK(BM_CheckBoxHoverMove);
BENCHMARK(BM_CheckBoxHoverEnterLeave);
BENCHMARK(BM_CheckBoxHotChecked);
BENCHMARK(BM_CheckBoxPressedGreyed);
BENCHMARK(BM_OptionGroupSelect);

}  // namespace
}  // namespace corvana
