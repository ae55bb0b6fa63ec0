// A form of 100 buttons (10 x 10, 75 x 23 pixels each) on the headless desktop: repainting every
// button, and one mouse move over a button that is already hovered, which must paint nothing and
// so costs only the message dispatch and the skip test.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <corvana/controls/basic/velaxp_button.h>
#include <corvana/framework/form.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>

namespace corvana {
namespace {

struct ButtonForm {
  HeadlessBackend* desktop = nullptr;
  std::unique_ptr<Application> app;
  std::unique_ptr<Form> form;
  std::vector<VelaXPButton*> buttons;

  ButtonForm() {
    auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 1024, 768}, ClockKind::Virtual);
    desktop = backend.get();
    app = std::make_unique<Application>(std::move(backend));
    form = std::make_unique<Form>(*app, FormOptions{.Width = PixelsToTwips(820), .Height = PixelsToTwips(300)});
    for (int i = 0; i < 100; ++i) {
      const int col = i % 10, row = i / 10;
      buttons.push_back(&form->Add<VelaXPButton>(
          "cmd" + std::to_string(i),
          Placement{.Left = PixelsToTwips(4 + col * 80), .Top = PixelsToTwips(4 + row * 28),
                    .Width = PixelsToTwips(75), .Height = PixelsToTwips(23)}));
    }
    form->Show();
    app->DoEvents();
  }
};

void BM_FormOf100ButtonsRepaintedWhole(benchmark::State& st) {
  ButtonForm f;
  for (auto _ : st) {
    for (VelaXPButton* b : f.buttons) b->ReDraw(0, Control::kForce);
    f.app->DoEvents();
  }
  st.SetItemsProcessed(st.iterations() * 100);
}
BENCHMARK(BM_FormOf100ButtonsRepaintedWhole)->Unit(benchmark::kMicrosecond);

void BM_MouseMoveOverUnchangedButton(benchmark::State& st) {
  ButtonForm f;
  VelaXPButton& b = *f.buttons[55];
  const Point a = b.GetWindow()->ClientToScreen(Point{20, 10});
  const Point c = b.GetWindow()->ClientToScreen(Point{21, 11});
  f.desktop->MouseMove(a);  // starts hovering: the one paint
  f.app->DoEvents();
  bool flip = false;
  for (auto _ : st) {
    f.desktop->MouseMove(flip ? a : c);
    flip = !flip;
  }
  if (!b.IsHovering()) st.SkipWithError("the button stopped hovering");
}
BENCHMARK(BM_MouseMoveOverUnchangedButton);

}  // namespace
}  // namespace corvana
