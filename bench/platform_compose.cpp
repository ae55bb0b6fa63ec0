// Composition and presenting of a form of 1024 x 768 with 22 controls on the headless desktop,
// measured against the yardstick they can be held to: a plain copy of the same bytes.
//
//  - a whole-form repaint: the form and every control changed their backing stores, so the whole
//    frame is composed and presented (yardstick: one memcpy of the 1024 x 768 frame);
//  - one control's repaint: only its rectangle changed (yardstick: a memcpy of that rectangle's
//    rows out of a frame of the form's width);
//  - the same two with real controls on a Form, paints included, for the whole picture.
// The paints themselves are left out of the first two: the backing stores are only touched, the
// way a paint announces that it changed them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <corvana/controls/basic/velaxp_button.h>
#include <corvana/framework/form.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/window.h>

namespace corvana {
namespace {

constexpr int kFormWidth = 1024;
constexpr int kFormHeight = 768;
constexpr int kControls = 22;

// Two columns of eleven fields, every other one with the cut corners of a themed button.
Rect ControlBounds(int i) { return Rect::FromSize(16 + (i % 2) * 500, 16 + (i / 2) * 64, 460, 40); }

Region CutCorners(int width, int height) {
  Region shape(Rect{0, 0, width, height});
  for (Rect corner : {Rect{0, 0, 1, 1}, Rect{width - 1, 0, width, 1}, Rect{0, height - 1, 1, height},
                      Rect{width - 1, height - 1, width, height}})
    shape.Subtract(corner);
  return shape;
}

struct WindowForm {
  Application app{std::make_unique<HeadlessBackend>(Rect{0, 0, 1280, 1024}, ClockKind::Virtual)};
  Window form{app, WindowOptions{.kind = WindowKind::TopLevel,
                                 .bounds = Rect::FromSize(0, 0, kFormWidth, kFormHeight),
                                 .visible = true}};
  std::vector<std::unique_ptr<Window>> controls;

  WindowForm() {
    for (int i = 0; i < kControls; ++i) {
      const Rect b = ControlBounds(i);
      controls.push_back(std::make_unique<Window>(app, WindowOptions{.parent = &form, .bounds = b}));
      if (i % 2 == 1) controls.back()->WindowRegion(CutCorners(b.Width(), b.Height()));
    }
    app.DoEvents();
  }
};

// One iteration each, kept out of line so that callgrind counts them apart from the setting up.
[[gnu::noinline]] void TouchAllAndPresent(WindowForm& f) {
  benchmark::DoNotOptimize(f.form.BackingStore().pixels.data());
  for (auto& c : f.controls) benchmark::DoNotOptimize(c->BackingStore().pixels.data());
  f.app.DoEvents();
}

[[gnu::noinline]] void TouchOneAndPresent(WindowForm& f, Window& control) {
  benchmark::DoNotOptimize(control.BackingStore().pixels.data());
  f.app.DoEvents();
}

void BM_WholeFormComposedAndPresented(benchmark::State& st) {
  WindowForm f;
  for (auto _ : st) TouchAllAndPresent(f);
  st.SetBytesProcessed(st.iterations() * int64_t(kFormWidth) * kFormHeight * 4);
}
BENCHMARK(BM_WholeFormComposedAndPresented)->Unit(benchmark::kMicrosecond);

void BM_WholeFrameMemcpy(benchmark::State& st) {
  std::vector<uint32_t> from(size_t(kFormWidth) * kFormHeight, 0xFFECE9D8u), to(from.size());
  for (auto _ : st) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * int64_t(from.size()) * 4);
}
BENCHMARK(BM_WholeFrameMemcpy)->Unit(benchmark::kMicrosecond);

void BM_OneControlComposedAndPresented(benchmark::State& st) {
  WindowForm f;
  Window& control = *f.controls[7];
  for (auto _ : st) TouchOneAndPresent(f, control);
  st.SetBytesProcessed(st.iterations() * int64_t(control.Width()) * control.Height() * 4);
}
BENCHMARK(BM_OneControlComposedAndPresented)->Unit(benchmark::kMicrosecond);

void BM_OneControlRectMemcpy(benchmark::State& st) {
  const Rect r = ControlBounds(7);
  std::vector<uint32_t> from(size_t(kFormWidth) * kFormHeight, 0xFFECE9D8u), to(from.size());
  for (auto _ : st) {
    for (int y = r.top; y < r.bottom; ++y) {
      const size_t at = size_t(y) * kFormWidth + size_t(r.left);
      std::memcpy(to.data() + at, from.data() + at, size_t(r.Width()) * 4);
    }
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * int64_t(r.Width()) * r.Height() * 4);
}
BENCHMARK(BM_OneControlRectMemcpy)->Unit(benchmark::kMicrosecond);

struct ButtonForm {
  std::unique_ptr<Application> app;
  std::unique_ptr<Form> form;
  std::vector<VelaXPButton*> buttons;

  ButtonForm() {
    app = std::make_unique<Application>(std::make_unique<HeadlessBackend>(Rect{0, 0, 1280, 1024}, ClockKind::Virtual));
    form = std::make_unique<Form>(
        *app, FormOptions{.Width = PixelsToTwips(kFormWidth), .Height = PixelsToTwips(kFormHeight)});
    for (int i = 0; i < kControls; ++i) {
      const Rect b = ControlBounds(i);
      buttons.push_back(&form->Add<VelaXPButton>(
          "cmd" + std::to_string(i), Placement{.Left = PixelsToTwips(b.left), .Top = PixelsToTwips(b.top),
                                               .Width = PixelsToTwips(b.Width()), .Height = PixelsToTwips(b.Height())}));
    }
    form->Show();
    app->DoEvents();
  }
};

// The form paints itself anew and every button repaints: fill, paints, compose and present.
[[gnu::noinline]] void RepaintAll(ButtonForm& f) {
  f.form->GetWindow().Invalidate();
  for (VelaXPButton* b : f.buttons) b->ReDraw(0, Control::kForce);
  f.app->DoEvents();
}

[[gnu::noinline]] void RepaintOne(ButtonForm& f, VelaXPButton& b) {
  b.ReDraw(0, Control::kForce);
  f.app->DoEvents();
}

void BM_FormOf22ButtonsRepaintedWhole(benchmark::State& st) {
  ButtonForm f;
  for (auto _ : st) RepaintAll(f);
}
BENCHMARK(BM_FormOf22ButtonsRepaintedWhole)->Unit(benchmark::kMicrosecond);

void BM_OneButtonOfFormRepainted(benchmark::State& st) {
  ButtonForm f;
  VelaXPButton& b = *f.buttons[7];
  for (auto _ : st) RepaintOne(f, b);
}
BENCHMARK(BM_OneButtonOfFormRepainted)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvana
