// Caption text cost: what a button pays per paint for its caption (8-point Tahoma, 12 characters,
// centred with word break in a 75 x 23 face), drawn and measured, once the glyph cache is warm.
#include <benchmark/benchmark.h>

#include <corvana/render/font.h>
#include <corvana/render/surface.h>
#include <corvana/render/text.h>

using namespace corvana;

namespace {

// Every benchmark uses this one string, so the draw, measure, narrow-rectangle and width figures
// all time the same text.
constexpr const char* kCaption = "Save Changes";  // 12 characters

// Fixture that each benchmark builds before its timed loop, so creating the face and looking up
// its font are never timed. The surface is declared after the buffer, so the buffer already exists
// when the surface is constructed over it.
struct ButtonFace {
  PixelBuffer buffer{75, 23, 0xFFF1F1EDu};
  Surface surface{buffer};
  ButtonFace() {
    FontDesc desc;
    desc.name = "Tahoma";
    desc.size = 8;
    surface.SetFont(Font::Get(desc));
    surface.SetTextColor(RGB(0, 0, 0));
  }
};

void BM_DrawCaption8pt12Chars(benchmark::State& state) {
  ButtonFace face;
  for (auto _ : state) {
    // The rectangle is rebuilt inside the loop, so every iteration starts from the same
    // 72-pixel-wide rectangle.
    Rect rect{1, 5, 73, 21};
    benchmark::DoNotOptimize(DrawCaptionText(face.surface, kCaption, rect, DT_CENTER | DT_WORDBREAK, false));
  }
}
BENCHMARK(BM_DrawCaption8pt12Chars);

void BM_MeasureCaption8pt12Chars(benchmark::State& state) {
  ButtonFace face;
  for (auto _ : state) {
    Rect rect{1, 1, 73, 21};
    benchmark::DoNotOptimize(
        DrawCaptionText(face.surface, kCaption, rect, DT_CENTER | DT_WORDBREAK | DT_CALCRECT, false));
    // Keeps the rectangle that DT_CALCRECT measured from being optimised away along with the call.
    benchmark::DoNotOptimize(rect);
  }
}
BENCHMARK(BM_MeasureCaption8pt12Chars);

void BM_DrawCaptionWithEllipsis(benchmark::State& state) {
  ButtonFace face;
  for (auto _ : state) {
    // This rectangle is 39 pixels wide (1 to 40), against 72 in the other two, and the text is
    // kept to one line.
    Rect rect{1, 5, 40, 21};
    benchmark::DoNotOptimize(DrawCaptionText(face.surface, kCaption, rect, DT_CENTER | DT_SINGLELINE, false));
  }
}
BENCHMARK(BM_DrawCaptionWithEllipsis);

void BM_TextWidth12Chars(benchmark::State& state) {
  ButtonFace face;
  // The font reference is taken once, outside the loop, so only TextWidth is timed.
  const Font& font = *face.surface.CurrentFont();
  for (auto _ : state) benchmark::DoNotOptimize(font.TextWidth(kCaption));
}
BENCHMARK(BM_TextWidth12Chars);

void BM_FontLookupCached(benchmark::State& state) {
  FontDesc desc;
  desc.name = "Tahoma";
  desc.size = 8;
  // This first call, made before the loop, fills the cache, so every timed call is a cached
  // lookup.
  Font::Get(desc);
  for (auto _ : state) benchmark::DoNotOptimize(Font::Get(desc));
}
BENCHMARK(BM_FontLookupCached);

}  // namespace
