// A form of 100 buttons (10 x 10, 75 x 23 pixels each) on the headless desktop: repainting every
// button, one mouse move over a button that is already hovered, which must paint nothing and so
// costs only the message dispatch and the skip test, and property writes: assignments that change
// the value (one repaint and one change report each), assignments of the value already held, and
// saving and restoring every key of a button through a property bag.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <corvana/controls/basic/velaxp_button.h>
#include <corvana/framework/form.h>
#include <corvana/framework/property_bag.h>
#include <corvana/framework/variant.h>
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

// The unit of work of a benchmark, kept out of line so that instruction counts (callgrind) can be
// read per call of these functions.
[[gnu::noinline]] void RepaintAll(ButtonForm& f) {
  for (VelaXPButton* b : f.buttons) b->ReDraw(0, Control::kForce);
  f.app->DoEvents();
}
[[gnu::noinline]] void MoveTo(ButtonForm& f, Point p) { f.desktop->MouseMove(p); }

void BM_FormOf100ButtonsRepaintedWhole(benchmark::State& st) {
  ButtonForm f;
  for (auto _ : st) RepaintAll(f);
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
    MoveTo(f, flip ? a : c);
    flip = !flip;
  }
  if (!b.IsHovering()) st.SkipWithError("the button stopped hovering");
}
BENCHMARK(BM_MouseMoveOverUnchangedButton);

[[gnu::noinline]] void AssignBackColor(VelaXPButton& b, OLE_COLOR value) { b.BackColor(value); }
[[gnu::noinline]] void AssignCaption(VelaXPButton& b, const std::string& value) { b.Caption(value); }
[[gnu::noinline]] void AssignForecolor(VelaXPButton& b, OLE_COLOR value) { b.Forecolor(value); }
[[gnu::noinline]] void SetByName(VelaXPButton& b, const Variant& value) { b.SetProperty("DropDownWidth", value); }
[[gnu::noinline]] size_t WriteAndRead(VelaXPButton& b) {
  PropertyBag bag;
  b.WriteProperties(bag);
  b.ReadProperties(bag);
  return bag.Count();
}

// Alternates between two values, so that every assignment is a change.
template <class V, class F>
void Alternate(benchmark::State& st, const V (&values)[2], F assign) {
  bool flip = false;
  for (auto _ : st) {
    assign(values[flip]);
    flip = !flip;
  }
}

void BM_AssignBackColorThatChanges(benchmark::State& st) {
  ButtonForm f;
  const OLE_COLOR colours[2] = {RGB(30, 20, 10), RGB(10, 20, 30)};
  Alternate(st, colours, [&](OLE_COLOR c) { AssignBackColor(*f.buttons[55], c); });
}
BENCHMARK(BM_AssignBackColorThatChanges);

void BM_AssignCaptionThatChanges(benchmark::State& st) {
  ButtonForm f;
  const std::string captions[2] = {"&Open", "&Close"};
  Alternate(st, captions, [&](const std::string& c) { AssignCaption(*f.buttons[55], c); });
}
BENCHMARK(BM_AssignCaptionThatChanges);

void BM_AssignTheValueAlreadyHeld(benchmark::State& st) {
  ButtonForm f;
  VelaXPButton& b = *f.buttons[55];
  b.Forecolor(RGB(1, 2, 3));
  for (auto _ : st) AssignForecolor(b, RGB(1, 2, 3));
}
BENCHMARK(BM_AssignTheValueAlreadyHeld);

void BM_SetPropertyByName(benchmark::State& st) {
  ButtonForm f;
  const Variant widths[2] = {Variant(int32_t{18}), Variant(int32_t{20})};
  Alternate(st, widths, [&](const Variant& w) { SetByName(*f.buttons[55], w); });
}
BENCHMARK(BM_SetPropertyByName);

void BM_WriteAndReadEveryKey(benchmark::State& st) {
  ButtonForm f;
  VelaXPButton& b = *f.buttons[55];
  b.GradientColor(false);
  b.Forecolor(RGB(200, 0, 0));
  b.DropDownButton(true);
  for (auto _ : st) benchmark::DoNotOptimize(WriteAndRead(b));
}
BENCHMARK(BM_WriteAndReadEveryKey);

}  // namespace
}  // namespace corvana
