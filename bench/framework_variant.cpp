// Copying and comparing a million Variants, the shape of a recordset's column of values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include <corvana/framework/variant.h>

namespace {

using corvana::Variant;

// Every source vector holds this many Variants, so one copy or one comparison pass touches a
// million values, and the item counts below scale by it.
constexpr size_t kCount = 1'000'000;

// Cycles through three numeric kinds by i % 3: index 0 holds int32 0, index 1 the double 0.5,
// index 2 a Currency from FromScaled(200), index 3 int32 3, and so on, so neighbours always differ
// in kind.
std::vector<Variant> Numbers() {
  std::vector<Variant> values;
  values.reserve(kCount);
  for (size_t i = 0; i < kCount; ++i) {
    switch (i % 3) {
      case 0: values.emplace_back(static_cast<int32_t>(i)); break;
      case 1: values.emplace_back(static_cast<double>(i) * 0.5); break;
      default: values.emplace_back(corvana::Currency::FromScaled(static_cast<int64_t>(i) * 100)); break;
    }
  }
  return values;
}

// Each text starts "row <i>" and is padded with 'x' to exactly length characters, so every element
// of one call has the same length; for i = 7 and length 16 that is "row 7" followed by eleven 'x'.
std::vector<Variant> Strings(size_t length) {
  std::vector<Variant> values;
  values.reserve(kCount);
  for (size_t i = 0; i < kCount; ++i) {
    std::string text = "row " + std::to_string(i);
    text.resize(length, 'x');
    values.emplace_back(text);
  }
  return values;
}

// Each timed pass builds a whole new vector, so the time covers allocating its buffer as well as
// copying every Variant; DoNotOptimize on the data pointer keeps the copy from being discarded.
void CopyAll(benchmark::State& state, const std::vector<Variant>& source) {
  for (auto _ : state) {
    std::vector<Variant> copy = source;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

// Counts the adjacent pairs in ascending order by Variant's operator<, so a million values give
// 999,999 comparisons per pass; source must hold at least one element, since size() - 1 is
// computed for the item count.
void CompareNeighbours(benchmark::State& state, const std::vector<Variant>& source) {
  for (auto _ : state) {
    size_t less = 0;
    for (size_t i = 1; i < source.size(); ++i) less += source[i - 1] < source[i] ? 1 : 0;
    benchmark::DoNotOptimize(less);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (source.size() - 1)));
}

// Each benchmark builds its source vector before the timed loop starts, so building it is not part
// of the measured time.
void BM_CopyNumbers(benchmark::State& state) { CopyAll(state, Numbers()); }
void BM_CopyShortStrings(benchmark::State& state) { CopyAll(state, Strings(16)); }
void BM_CopyLongStrings(benchmark::State& state) { CopyAll(state, Strings(64)); }
void BM_CompareNumbers(benchmark::State& state) { CompareNeighbours(state, Numbers()); }
void BM_CompareShortStrings(benchmark::State& state) { CompareNeighbours(state, Strings(16)); }

// The probe is a double, while the elements are int32, double and Currency, so std::count measures
// equality across kinds rather than within one.
void BM_EqualNumbersAcrossKinds(benchmark::State& state) {
  const std::vector<Variant> values = Numbers();
  const Variant probe(500000.0);
  for (auto _ : state) {
    size_t hits = static_cast<size_t>(std::count(values.begin(), values.end(), probe));
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

// Every element is turned into text on each pass; summing the lengths and keeping the total live
// stops the conversions from being dropped.
void BM_CStrNumbers(benchmark::State& state) {
  const std::vector<Variant> values = Numbers();
  for (auto _ : state) {
    size_t total = 0;
    for (const Variant& v : values) total += corvana::CStr(v).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

// Milliseconds suit passes over a million elements.
BENCHMARK(BM_CopyNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyShortStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLongStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareShortStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqualNumbersAcrossKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CStrNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
