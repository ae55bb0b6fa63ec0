// Costs of the window system's hot paths: message dispatch through hook chains, posted-message
// draining, timer firing on the virtual clock, hit testing and composition.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <corvana/platform/application.h>
#include <corvana/platform/compose.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/window.h>

using namespace corvana;

namespace {

// A headless application with a visible 800 x 600 top-level window, which each benchmark uses as
// the parent of its child windows.
struct Desk {
  Application app{std::make_unique<HeadlessBackend>()};
  Window form{app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = {0, 0, 800, 600}, .visible = true}};
};

// Sends WM_TIMER through range(0) hooks that only pass the message on, so the cost of each hook
// shows against the 0-hook run; the handler returns the running count plus wParam 9, so Send's
// result changes every time.
void BM_SendThroughHookChain(benchmark::State& state) {
  Desk desk;
  Window w(desk.app, WindowOptions{.parent = &desk.form, .bounds = {0, 0, 10, 10}});
  int64_t handled = 0;
  w.SetHandler([&](Message& m) { return ++handled + m.wParam; });
  // Each returned MessageHook is kept in this vector until the function returns, so the hooks stay
  // held throughout the timed loop.
  std::vector<MessageHook> hooks;
  for (int i = 0; i < state.range(0); ++i)
    hooks.push_back(w.AddHook({WM_TIMER}, [](Message& m, HookNext& next) { return next(m); }));
  for (auto _ : state) benchmark::DoNotOptimize(w.Send(WM_TIMER, 9));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendThroughHookChain)->Arg(0)->Arg(1)->Arg(4)->Arg(16);

// The hooks here listen only for WM_PAINT and WM_SIZE while WM_MOUSEMOVE is sent, so the timing
// shows what hooks cost a message they do not take.
void BM_SendPastUnrelatedHooks(benchmark::State& state) {
  Desk desk;
  Window w(desk.app, WindowOptions{.parent = &desk.form, .bounds = {0, 0, 10, 10}});
  w.SetHandler([](Message& m) { return m.wParam; });
  std::vector<MessageHook> hooks;
  for (int i = 0; i < state.range(0); ++i)
    hooks.push_back(w.AddHook({WM_PAINT, WM_SIZE}, [](Message& m, HookNext& next) { return next(m); }));
  for (auto _ : state) benchmark::DoNotOptimize(w.Send(WM_MOUSEMOVE, 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendPastUnrelatedHooks)->Arg(4)->Arg(16);

void BM_PostAndDrain(benchmark::State& state) {
  Desk desk;
  int64_t seen = 0;
  desk.form.SetHandler([&](Message&) { return intptr_t(++seen); });
  // Draining once before timing means that whatever is already queued is handled outside the
  // measured passes.
  desk.app.DoEvents();
  for (auto _ : state) {
    // Each pass posts 1000 messages and then drains them with a single DoEvents, so items are
    // counted at 1000 per iteration.
    for (int i = 0; i < 1000; ++i) desk.form.Post(WM_USER, i);
    desk.app.DoEvents();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PostAndDrain);

// 50 hovering controls, each with its 5 ms poll, ticking through one hook each.
void BM_HoverTimersOnTheVirtualClock(benchmark::State& state) {
  Desk desk;
  std::vector<std::unique_ptr<Window>> windows;
  std::vector<MessageHook> hooks;
  int64_t ticks = 0;
  for (int i = 0; i < 50; ++i) {
    windows.push_back(std::make_unique<Window>(desk.app, WindowOptions{.parent = &desk.form, .bounds = {i, 0, i + 5, 5}}));
    hooks.push_back(windows.back()->AddHook({WM_TIMER}, [&](Message&, HookNext&) { return intptr_t(++ticks); }));
    windows.back()->SetTimer(9, 5);
  }
  desk.app.DoEvents();
  // Each pass moves the virtual clock by 5 ms, one period of every timer set above.
  for (auto _ : state) desk.app.AdvanceClock(5);
  // Reports the firings the hooks actually counted rather than iterations times 50, so any timer
  // that did not fire is not counted.
  state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_HoverTimersOnTheVirtualClock);

// 100 children of 75 x 23 in a ten-by-ten grid of 80 x 60 cells, leaving gaps between them; the
// probe steps by 37 and 53 modulo the form size, e.g. n = 1 probes (37, 53) and n = 2 probes (74,
// 106), so points fall on children and on gaps.
void BM_HitTestAmongChildren(benchmark::State& state) {
  Desk desk;
  std::vector<std::unique_ptr<Window>> windows;
  for (int i = 0; i < 100; ++i)
    windows.push_back(std::make_unique<Window>(
        desk.app, WindowOptions{.parent = &desk.form, .bounds = Rect::FromSize((i % 10) * 80, (i / 10) * 60, 75, 23)}));
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(desk.app.WindowFromPoint(Point{(n * 37) % 800, (n * 53) % 600}));
    ++n;
  }
}
BENCHMARK(BM_HitTestAmongChildren);

// 50 children in five rows of ten, each with its four corner pixels cut from its region, so
// composition must clip against shapes that are not rectangles.
void BM_ComposeForm(benchmark::State& state) {
  Desk desk;
  std::vector<std::unique_ptr<Window>> windows;
  for (int i = 0; i < 50; ++i) {
    windows.push_back(std::make_unique<Window>(
        desk.app, WindowOptions{.parent = &desk.form, .bounds = Rect::FromSize((i % 10) * 80, (i / 10) * 60, 75, 23)}));
    Region shape(Rect{0, 0, 75, 23});
    for (Rect corner : {Rect{0, 0, 1, 1}, Rect{74, 0, 75, 1}, Rect{0, 22, 1, 23}, Rect{74, 22, 75, 23}})
      shape.Subtract(corner);
    windows.back()->WindowRegion(shape);
  }
  // Declared outside the loop, so one output buffer serves every pass.
  PixelBuffer out;
  for (auto _ : state) {
    Compose(desk.form, out);
    benchmark::DoNotOptimize(out.pixels.data());
  }
  // The byte count covers the whole 800 x 600 form at 4 bytes per pixel.
  state.SetBytesProcessed(state.iterations() * 800 * 600 * 4);
}
BENCHMARK(BM_ComposeForm);

}  // namespace
