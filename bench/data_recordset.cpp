// The in-memory recordset at a million rows of eight mixed columns (int key, two short texts, real,
// int, date, text, flag) against the plain-code baselines its speed is measured by:
//   build   - filling the recordset through its loader vs push_back into eight typed vectors
//             (targets: within 1.3x of the time, at most twice the peak memory);
//   move    - MoveFirst..MoveNext reading the key vs a loop over the key vector;
//   filter  - Filter on the int key vs collecting matching indices;
//   sort    - Sort on the int key (target 1.2x) and on a short text (target 1.5x) vs std::stable_sort
//             of row indices by the same key.
// Memory is counted by a replacement operator new (usable size of every block), so the counters
// "peak_bytes_per_row" and "bytes_per_row" are exact for both sides.
//
// The build runs in two memory regimes, because the heap's state decides much of its time: /0
// "fresh" maps large arrays anew for every build (page faults and zeroing, as the first load in a
// program meets them); /1 "reused" keeps them in the heap, so a build runs on memory the previous
// one gave back (as a reload does). Both sides run under the same regime.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <corvana/data/recordset/recordset.h>

namespace {

std::atomic<size_t> g_current{0};
std::atomic<size_t> g_peak{0};

void* Allocate(size_t size, size_t alignment) {
  void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                                                  : std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const size_t now = g_current.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Release(void* p) noexcept {
  if (!p) return;
  g_current.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size, 0); }
void* operator new[](size_t size) { return Allocate(size, 0); }
void* operator new(size_t size, std::align_val_t a) { return Allocate(size, static_cast<size_t>(a)); }
void* operator new[](size_t size, std::align_val_t a) { return Allocate(size, static_cast<size_t>(a)); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Release(p); }

namespace {

using namespace corvana;

constexpr size_t kRows = 1'000'000;

// The rows both sides are built from, generated once.
struct Source {
  std::vector<int32_t> key;
  std::vector<std::string> first, city;
  std::vector<double> real;
  std::vector<int32_t> quantity;
  std::vector<double> date;
  std::vector<std::string> note;
  std::vector<uint8_t> flag;

  Source() {
    key.resize(kRows);
    std::iota(key.begin(), key.end(), 0);
    std::shuffle(key.begin(), key.end(), std::mt19937(20240601));  // every key once, in random order
    for (size_t i = 0; i < kRows; ++i) {
      first.push_back("Name" + std::to_string((i * 31) % 50000));
      city.push_back("City" + std::to_string(i % 977));
      real.push_back(static_cast<double>(i) * 0.37);
      quantity.push_back(static_cast<int32_t>(i % 1000));
      date.push_back(43000.0 + static_cast<double>(i % 5000) + static_cast<double>(i % 86400) / 86400.0);
      note.push_back("Customer note number " + std::to_string(i));  // longer than a Variant keeps inline
      flag.push_back(i % 3 == 0);
    }
  }
};

const Source& Data() {
  static const Source source;
  return source;
}

struct PlainTable {
  std::vector<int32_t> key;
  std::vector<std::string> first, city;
  std::vector<double> real;
  std::vector<int32_t> quantity;
  std::vector<double> date;
  std::vector<std::string> note;
  std::vector<bool> flag;
};

std::unique_ptr<PlainTable> BuildPlain(const Source& s) {
  auto t = std::make_unique<PlainTable>();
  t->key.reserve(kRows);
  t->first.reserve(kRows);
  t->city.reserve(kRows);
  t->real.reserve(kRows);
  t->quantity.reserve(kRows);
  t->date.reserve(kRows);
  t->note.reserve(kRows);
  t->flag.reserve(kRows);
  for (size_t i = 0; i < kRows; ++i) {
    t->key.push_back(s.key[i]);
    t->first.push_back(s.first[i]);
    t->city.push_back(s.city[i]);
    t->real.push_back(s.real[i]);
    t->quantity.push_back(s.quantity[i]);
    t->date.push_back(s.date[i]);
    t->note.push_back(s.note[i]);
    t->flag.push_back(s.flag[i] != 0);
  }
  return t;
}

std::shared_ptr<Recordset> BuildRecordset(const Source& s) {
  auto rs = std::make_shared<Recordset>();
  rs->Fields().Append("key", adInteger);
  rs->Fields().Append("first", adVarWChar, 20);
  rs->Fields().Append("city", adVarWChar, 20);
  rs->Fields().Append("real", adDouble);
  rs->Fields().Append("quantity", adInteger);
  rs->Fields().Append("date", adDate);
  rs->Fields().Append("note", adVarWChar, 100);
  rs->Fields().Append("flag", adBoolean);
  rs->Open();
  RecordsetLoader load = rs->Load();
  load.Reserve(kRows);
  for (size_t i = 0; i < kRows; ++i) {
    load.Int(s.key[i]).Text(s.first[i]).Text(s.city[i]).Real(s.real[i]).Int(s.quantity[i]);
    load.Date(Date(s.date[i])).Text(s.note[i]).Bool(s.flag[i] != 0);
    load.EndRow();
  }
  load.Finish();
  return rs;
}

// Fixes the allocator's regime (see above) for the builds that follow.
void SetMemoryRegime(bool reuse) {
  mallopt(M_MMAP_THRESHOLD, reuse ? 1 << 30 : 128 << 10);
  mallopt(M_TRIM_THRESHOLD, reuse ? 1 << 30 : 128 << 10);
}

template <class Build>
void MeasureBuild(benchmark::State& state, Build build) {
  const Source& s = Data();
  SetMemoryRegime(state.range(0) != 0);
  double retained = 0, peak = 0;
  for (auto _ : state) {
    const size_t before = g_current.load();
    g_peak.store(before);
    auto built = build(s);
    benchmark::DoNotOptimize(built.get());
    state.PauseTiming();
    retained = static_cast<double>(g_current.load() - before);
    peak = static_cast<double>(g_peak.load() - before);
    built.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_row"] = retained / kRows;
  state.counters["peak_bytes_per_row"] = peak / kRows;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}

void BM_BuildPlainVectors(benchmark::State& state) { MeasureBuild(state, BuildPlain); }
void BM_BuildRecordset(benchmark::State& state) { MeasureBuild(state, BuildRecordset); }

void BM_ScanPlainKey(benchmark::State& state) {
  auto t = BuildPlain(Data());
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t k : t->key) sum += k;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}

void BM_MoveThroughRecordset(benchmark::State& state) {
  auto rs = BuildRecordset(Data());
  Field& key = rs->Fields()["key"];
  for (auto _ : state) {
    int64_t sum = 0;
    rs->MoveFirst();
    while (!rs->Eof()) {
      sum += CLng(key.Value());
      rs->MoveNext();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}

void BM_FilterPlainKey(benchmark::State& state) {
  auto t = BuildPlain(Data());
  for (auto _ : state) {
    std::vector<uint32_t> rows;
    rows.reserve(kRows);
    for (uint32_t i = 0; i < kRows; ++i) {
      if (t->key[i] < 250000) rows.push_back(i);
    }
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_FilterRecordsetKey(benchmark::State& state) {
  auto rs = BuildRecordset(Data());
  for (auto _ : state) {
    rs->Filter(Variant("key < 250000"));
    benchmark::DoNotOptimize(rs->RecordCount());
    state.PauseTiming();
    rs->Filter(adFilterNone);
    state.ResumeTiming();
  }
}

template <class Key>
void StableSortIndices(benchmark::State& state, const std::vector<Key>& keys) {
  for (auto _ : state) {
    std::vector<uint32_t> rows(kRows);
    std::iota(rows.begin(), rows.end(), 0u);
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_SortPlainInt(benchmark::State& state) { StableSortIndices(state, BuildPlain(Data())->key); }
void BM_SortPlainText(benchmark::State& state) { StableSortIndices(state, BuildPlain(Data())->first); }
void BM_SortPlainNote(benchmark::State& state) { StableSortIndices(state, BuildPlain(Data())->note); }

void SortRecordset(benchmark::State& state, const char* sort) {
  auto rs = BuildRecordset(Data());
  for (auto _ : state) {
    rs->Sort(sort);
    state.PauseTiming();
    rs->Sort("");
    state.ResumeTiming();
  }
}

void BM_SortRecordsetInt(benchmark::State& state) { SortRecordset(state, "key"); }
void BM_SortRecordsetText(benchmark::State& state) { SortRecordset(state, "first"); }
void BM_SortRecordsetNote(benchmark::State& state) { SortRecordset(state, "note"); }

BENCHMARK(BM_BuildPlainVectors)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRecordset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPlainKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveThroughRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterPlainKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRecordsetKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPlainInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRecordsetInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRecordsetText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPlainNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRecordsetNote)->Unit(benchmark::kMillisecond);

}  // namespace
