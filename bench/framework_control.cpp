// The control framework's hot paths: a mouse move over a control that changes nothing (must paint
// nothing), and a whole form of 100 controls repainted and presented.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <corvana/framework/form.h>
#include <corvana/framework/push_control.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/render/surface.h>
#include <corvana/render/text.h>

using namespace corvana;

namespace {

// A push control that paints what a simple button does: a face, a frame and its caption.
class BenchButton : public PushControl {
 public:
  Events on;
  BenchButton() : PushControl(on) {}
  static const ControlClass& StaticClass() {
    static const ControlClass cls = ControlClass::Make<BenchButton>(
        "BenchButton", ControlTraits{.acts_as_button = true}, [](PropertyTable<BenchButton>& t) {
          t.Add<std::string>("Caption", "Caption")
              .Field(&BenchButton::caption_)
              .Default("")
              .Initial([](const BenchButton& c) { return c.AmbientDisplayName(); });
        });
    return cls;
  }
  const ControlClass& Class() const override { return StaticClass(); }
  mutable int64_t paints = 0;

 protected:
  std::string_view CaptionText() const override { return caption_; }
  void Paint(Surface& surface, uint8_t curStat) const override {
    ++paints;
    OLE_COLOR face = curStat == 2 ? RGB(226, 225, 218) : tracker_.Hot() ? RGB(255, 243, 206) : RGB(241, 241, 237);
    surface.FillRect(Rect{0, 0, surface.Width(), surface.Height()}, face);
    surface.FillRect(Rect{0, 0, surface.Width(), 1}, RGB(0, 60, 115));
    surface.FillRect(Rect{0, surface.Height() - 1, surface.Width(), surface.Height()}, RGB(0, 60, 115));
    Rect r{4, 2, surface.Width() - 4, surface.Height() - 2};
    DrawCaptionText(surface, caption_, r, DT_CENTER | DT_WORDBREAK, false);
  }

 private:
  std::string caption_;
};

struct Desk {
  Desk() {
    auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 1024, 768}, ClockKind::Virtual);
    desktop = backend.get();
    app = std::make_unique<Application>(std::move(backend));
    form = std::make_unique<Form>(*app, FormOptions{.Left = 0, .Top = 0, .Width = 900 * 15, .Height = 400 * 15});
  }
  HeadlessBackend* desktop;
  std::unique_ptr<Application> app;
  std::unique_ptr<Form> form;
};

void BM_MouseMoveOverUnchangedControl(benchmark::State& state) {
  Desk desk;
  auto& button = desk.form->Add<BenchButton>("cmdOK", Placement{.Left = 150, .Top = 150, .Width = 1200, .Height = 450});
  desk.form->Show();
  Point a = button.GetWindow()->ClientToScreen(Point{10, 10});
  Point b = button.GetWindow()->ClientToScreen(Point{11, 12});
  desk.desktop->MouseMove(a);  // hovering from here on: later moves change nothing
  int64_t before = button.paints;
  bool flip = false;
  for (auto _ : state) {
    desk.desktop->MouseMove((flip = !flip) ? b : a);
  }
  state.counters["paints"] = benchmark::Counter(static_cast<double>(button.paints - before));
  if (button.paints != before) state.SkipWithError("a mouse move over an unchanged control painted");
}
BENCHMARK(BM_MouseMoveOverUnchangedControl);

// The same, without the loop around it: one WM_MOUSEMOVE sent straight to the control's window.
void BM_MouseMoveMessage(benchmark::State& state) {
  Desk desk;
  auto& button = desk.form->Add<BenchButton>("cmdOK", Placement{.Left = 150, .Top = 150, .Width = 1200, .Height = 450});
  desk.form->Show();
  desk.desktop->MouseMove(button.GetWindow()->ClientToScreen(Point{10, 10}));
  int64_t before = button.paints;
  Window& w = *button.GetWindow();
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.Send(WM_MOUSEMOVE, 0, MakeLParam(12, 11)));
  }
  if (button.paints != before) state.SkipWithError("a mouse move over an unchanged control painted");
}
BENCHMARK(BM_MouseMoveMessage);

// Hover begun and ended once per iteration: the move onto the control (poll on, hover paint), the
// move away and the poll tick that finds the pointer gone (normal paint).
void BM_HoverEnterAndLeave(benchmark::State& state) {
  Desk desk;
  auto& button = desk.form->Add<BenchButton>("cmdOK", Placement{.Left = 150, .Top = 150, .Width = 1200, .Height = 450});
  desk.form->Show();
  desk.app->DoEvents();
  const Point on = button.GetWindow()->ClientToScreen(Point{10, 10});
  const Point off = desk.form->GetWindow().ClientToScreen(Point{600, 300});
  // One round first: the first hover paint and the first tick set up what every later one reuses.
  desk.desktop->MouseMove(on);
  desk.desktop->MouseMove(off);
  desk.app->AdvanceClock(5);
  const int64_t before = button.paints;
  for (auto _ : state) {
    desk.desktop->MouseMove(on);
    desk.desktop->MouseMove(off);
    desk.app->AdvanceClock(5);
  }
  state.counters["paints"] = benchmark::Counter(static_cast<double>(button.paints - before) / state.iterations());
  if (button.IsHovering()) state.SkipWithError("the button still hovers after the leave");
}
BENCHMARK(BM_HoverEnterAndLeave);

void BM_RepaintFormOf100Controls(benchmark::State& state) {
  Desk desk;
  std::vector<BenchButton*> buttons;
  for (int i = 0; i < 100; ++i) {
    auto& b = desk.form->Add<BenchButton>(
        "cmd" + std::to_string(i),
        Placement{.Left = (i % 10) * 90 * 15, .Top = (i / 10) * 40 * 15, .Width = 85 * 15, .Height = 35 * 15});
    buttons.push_back(&b);
  }
  desk.form->Show();
  desk.app->DoEvents();
  for (auto _ : state) {
    for (BenchButton* b : buttons) b->ReDraw(0, Control::kForce);
    desk.app->DoEvents();  // compose and present the form
  }
  state.counters["controls"] = 100;
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RepaintFormOf100Controls)->Unit(benchmark::kMicrosecond);

}  // namespace
