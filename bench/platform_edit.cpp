// Typing into a multi-line edit box: the cost of one character must not grow with the number of
// lines (the box keeps a line index and re-wraps only the paragraph typed into). Each iteration is
// one character typed, with the repaint it causes; every 64
// characters the typed run is removed outside the timing so that the paragraph keeps its length.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <corvana/platform/application.h>
#include <corvana/platform/widgets/edit_box.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/render/font_text_renderer.h>

using namespace corvana;

namespace {

std::string Paragraphs(int count) {
  std::string text;
  char line[96];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "Line %05d of the text: the quick brown fox jumps over the lazy dog\n", i);
    text += line;
  }
  return text;
}

enum class Road { Desktop, Direct };

void TypeIntoMultiLineBox(benchmark::State& state, bool real_font, Road road) {
  auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 1024, 768});
  HeadlessBackend* desktop = backend.get();
  Application app(std::move(backend));
  WindowOptions options;
  options.kind = WindowKind::TopLevel;
  options.bounds = Rect::FromSize(0, 0, 640, 480);
  options.visible = true;
  Window form(app, options);
  EditBoxStyle style;
  style.multiline = true;
  EditBox box(form, Rect::FromSize(10, 10, 300, 300), style);
  box.CaretBlinkTime(0);
  if (real_font) box.Font(FontTextRenderer::For(FontDesc{}));
  box.Text(Paragraphs(static_cast<int>(state.range(0))));
  box.GetWindow().SetFocus();
  size_t at = box.LineIndex(box.LineCount() / 2) + 10;
  box.SelStart(at);
  app.DoEvents();
  int typed = 0;
  for (auto _ : state) {
    if (road == Road::Desktop) {
      desktop->Char('x');
    } else {
      box.GetWindow().Send(WM_CHAR, 'x');
      box.GetWindow().Update();
    }
    if (++typed == 64) {
      state.PauseTiming();
      box.Select(at, at + 64);
      box.Clear();
      app.DoEvents();
      typed = 0;
      state.ResumeTiming();
    }
  }
  state.counters["visual_lines"] = static_cast<double>(box.LineCount());
}

// The whole road: input routing, the edit, the repaint, composing and presenting the form.
void BM_TypeCharBlockFont(benchmark::State& state) { TypeIntoMultiLineBox(state, false, Road::Desktop); }
void BM_TypeCharTahoma(benchmark::State& state) { TypeIntoMultiLineBox(state, true, Road::Desktop); }
// The edit box alone: WM_CHAR sent to it and its repaint.
void BM_TypeCharTahomaBoxOnly(benchmark::State& state) { TypeIntoMultiLineBox(state, true, Road::Direct); }

}  // namespace

BENCHMARK(BM_TypeCharBlockFont)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeCharTahoma)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeCharTahomaBoxOnly)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
