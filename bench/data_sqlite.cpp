// SQLite3_Connection::Recordset against a plain engine scan of the same rows into typed vectors.
//
// The table has 8 mixed columns (integer key, two short texts, real, integer, date, text, flag) and
// 100k or 1M rows; it is made once per size in the temporary folder and reused. Both sides read it
// through the same engine in the same run, opened with the same flags (no per-call locking). The plain scan reaches the engine's functions through
// the dynamic linker, because the engine is a private dependency of the library.
//
// Memory: every benchmark reports the peak growth of the heap (operator new) during one load as
// peak_heap_MB. For the process high-water mark, run one side alone:
//   bench_data_sqlite --hwm=recordset --rows=1000000
//   bench_data_sqlite --hwm=plain --rows=1000000
// which prints VmRSS before the load and VmHWM after it (the table is made first, in a child).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sqlcipher/sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <corvana/data/sqlite/sqlite3_connection.h>

// ---- Counting allocator ---------------------------------------------------------------------------

namespace {
// liveBytes is the usable size of all blocks currently held through operator new; peakBytes is the
// highest value it has reached since the last reset. Memory taken directly with malloc is not
// counted.
std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> peakBytes{0};

void* Count(void* p) {
  if (!p) throw std::bad_alloc();
  // The usable size is counted rather than the requested size, so the total reflects what the heap
  // actually gave out; the atomic += yields the new total.
  const int64_t now = liveBytes += static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = peakBytes.load(std::memory_order_relaxed);
  // If the store fails, compare_exchange_weak reloads peak, so the loop stops once peak is at
  // least now or the store succeeds.
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void Uncount(void* p) {
  if (!p) return;
  liveBytes -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

// A zero-byte request becomes one byte so each new returns a distinct block; a null from malloc
// becomes std::bad_alloc inside Count.
void* operator new(size_t size) { return Count(std::malloc(size ? size : 1)); }
void* operator new[](size_t size) { return Count(std::malloc(size ? size : 1)); }
void* operator new(size_t size, std::align_val_t a) {
  // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at 64
  // becomes (100 + 63) / 64 * 64 = 128.
  return Count(std::aligned_alloc(static_cast<size_t>(a), (size + static_cast<size_t>(a) - 1) / static_cast<size_t>(a) * static_cast<size_t>(a)));
}
void* operator new[](size_t size, std::align_val_t a) { return operator new(size, a); }
// Every form of delete reads the usable size before freeing, so the counter falls by exactly the
// amount new added.
void operator delete(void* p) noexcept { Uncount(p); }
void operator delete[](void* p) noexcept { Uncount(p); }
void operator delete(void* p, size_t) noexcept { Uncount(p); }
void operator delete[](void* p, size_t) noexcept { Uncount(p); }
void operator delete(void* p, std::align_val_t) noexcept { Uncount(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Uncount(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Uncount(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Uncount(p); }

namespace {

using corvana::SQLite3_Connection;

// ---- The table ------------------------------------------------------------------------------------

std::string TableFile(int64_t rows) {
  // The row count is part of the file name, so each size has its own table in the temporary
  // folder, and it survives between runs.
  return (std::filesystem::temp_directory_path() / ("corvana-bench-sqlite-" + std::to_string(rows) + ".db3")).string();
}

void MakeTable(int64_t rows) {
  const std::string file = TableFile(rows);
  SQLite3_Connection db;
  // An existing file is reused only if it opens and its row count, compared as text, matches
  // exactly; any other file is closed, removed and rebuilt.
  if (std::filesystem::exists(file) && db.OpenDB(file) && db.ExecScalar("select count(*) from items") == std::to_string(rows)) {
    return;
  }
  db.CloseDB();
  std::filesystem::remove(file);
  if (!db.OpenDB(file)) std::abort();
  // The recursive CTE produces i from 1 to rows. Row 1234, for example, gets code 'C234', qty 34,
  // flag 0, and sold as the text date 2000-01-01 plus 1234 days.
  const bool made = db.Execute(
      "CREATE TABLE items (id INTEGER PRIMARY KEY, code VARCHAR(10), name VARCHAR(30), price REAL, qty INTEGER, "
      "sold DATE, note TEXT, flag INTEGER);"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
      std::to_string(rows) +
      ") INSERT INTO items SELECT i, 'C' || (i % 1000), 'Item ' || i, (i % 997) * 1.25, i % 50, "
      "date('2000-01-01', '+' || (i % 9000) || ' days'), 'A note about row number ' || i, i % 2 FROM c;");
  if (!made) {
    std::fprintf(stderr, "cannot make the table: %s\n", db.ErrDescription().c_str());
    std::abort();
  }
}

// ---- The plain scan -------------------------------------------------------------------------------

struct Engine {
  // Pointers with the exact types of the engine functions, filled at run time.
  decltype(&sqlite3_open_v2) open_v2;
  decltype(&sqlite3_close_v2) close_v2;
  decltype(&sqlite3_prepare_v2) prepare_v2;
  decltype(&sqlite3_step) step;
  decltype(&sqlite3_finalize) finalize;
  decltype(&sqlite3_column_int64) column_int64;
  decltype(&sqlite3_column_double) column_double;
  decltype(&sqlite3_column_text) column_text;
  decltype(&sqlite3_column_bytes) column_bytes;

  Engine() {
    Load(open_v2, "sqlite3_open_v2");
    Load(close_v2, "sqlite3_close_v2");
    Load(prepare_v2, "sqlite3_prepare_v2");
    Load(step, "sqlite3_step");
    Load(finalize, "sqlite3_finalize");
    Load(column_int64, "sqlite3_column_int64");
    Load(column_double, "sqlite3_column_double");
    Load(column_text, "sqlite3_column_text");
    Load(column_bytes, "sqlite3_column_bytes");
  }
  template <class F>
  static void Load(F& f, const char* name) {
    // RTLD_DEFAULT searches the symbols of objects already loaded; any missing function aborts on
    // the first call to TheEngine.
    f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    if (!f) {
      std::fprintf(stderr, "the engine function %s is not loaded\n", name);
      std::abort();
    }
  }
};

const Engine& TheEngine() {
  // Resolved once, on the first call.
  static const Engine engine;
  return engine;
}

struct Columns {
  std::vector<int64_t> id;
  std::vector<std::string> code;
  std::vector<std::string> name;
  std::vector<double> price;
  std::vector<int64_t> qty;
  std::vector<double> sold;  // days since 30 December 1899
  std::vector<std::string> note;
  std::vector<bool> flag;
};

// Counts days from 1970-01-01 using a year that starts in March, so the leap day falls last. For
// 1970-01-01: y=1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097+135080-719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Reads fixed positions of a YYYY-MM-DD text without checking them and returns days after
// 1899-12-30, so 2000-01-01 gives 10957 + 25569 = 36526.
double DateSerial(const char* t) {
  auto n = [&](int at, int len) {
    int v = 0;
    for (int i = 0; i < len; ++i) v = v * 10 + (t[at + i] - '0');
    return v;
  };
  return static_cast<double>(DaysFromCivil(n(0, 4), static_cast<unsigned>(n(5, 2)), static_cast<unsigned>(n(8, 2))) -
                             DaysFromCivil(1899, 12, 30));
}

// The length comes from column_bytes, so the text is copied without scanning for a terminator.
std::string Text(const Engine& e, sqlite3_stmt* s, int c) {
  return std::string(reinterpret_cast<const char*>(e.column_text(s, c)), static_cast<size_t>(e.column_bytes(s, c)));
}

// The vectors grow by push_back with no reserve, so reallocation is part of the timed and counted
// work. Any step result other than SQLITE_ROW, an error included, ends the loop, so a short scan
// shows up only in the caller's row-count check.
Columns PlainScan(sqlite3* db) {
  const Engine& e = TheEngine();
  sqlite3_stmt* s = nullptr;
  if (e.prepare_v2(db, "select * from items", -1, &s, nullptr) != SQLITE_OK) std::abort();
  Columns c;
  while (e.step(s) == SQLITE_ROW) {
    c.id.push_back(e.column_int64(s, 0));
    c.code.push_back(Text(e, s, 1));
    c.name.push_back(Text(e, s, 2));
    c.price.push_back(e.column_double(s, 3));
    c.qty.push_back(e.column_int64(s, 4));
    // The date column is read as text and converted to the same day serial as the sold field.
    c.sold.push_back(DateSerial(reinterpret_cast<const char*>(e.column_text(s, 5))));
    c.note.push_back(Text(e, s, 6));
    c.flag.push_back(e.column_int64(s, 7) != 0);
  }
  e.finalize(s);
  return c;
}

sqlite3* OpenPlain(int64_t rows) {
  sqlite3* db = nullptr;
  // The file is opened read-only and without a per-connection mutex; failing to open it aborts.
  if (TheEngine().open_v2(TableFile(rows).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::abort();
  }
  return db;
}

// ---- Benchmarks -----------------------------------------------------------------------------------

void ReportPeak(benchmark::State& state, int64_t before, int64_t& worst) {
  // worst keeps the largest growth of any iteration, and the counter is rewritten each time, so it
  // ends at that maximum.
  worst = std::max(worst, peakBytes.load() - before);
  state.counters["peak_heap_MB"] = static_cast<double>(worst) / (1024.0 * 1024.0);
}

void BM_RecordsetSQL(benchmark::State& state) {
  const int64_t rows = state.range(0);
  MakeTable(rows);
  SQLite3_Connection db;
  if (!db.OpenDB(TableFile(rows))) std::abort();
  int64_t worst = 0;
  for (auto _ : state) {
    // rs from the previous iteration has already been destroyed, so before is the baseline, and
    // resetting the peak to it measures growth during this load alone.
    const int64_t before = liveBytes.load();
    peakBytes = before;
    std::shared_ptr<corvana::Recordset> rs = db.Recordset("select * from items");
    if (!rs || rs->RecordCount() != rows) state.SkipWithError("the recordset is incomplete");
    benchmark::DoNotOptimize(rs.get());
    ReportPeak(state, before, worst);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_PlainScan(benchmark::State& state) {
  const int64_t rows = state.range(0);
  MakeTable(rows);
  sqlite3* db = OpenPlain(rows);
  int64_t worst = 0;
  for (auto _ : state) {
    const int64_t before = liveBytes.load();
    peakBytes = before;
    Columns c = PlainScan(db);
    if (static_cast<int64_t>(c.id.size()) != rows) state.SkipWithError("the scan is incomplete");
    benchmark::DoNotOptimize(c.id.data());
    ReportPeak(state, before, worst);
  }
  TheEngine().close_v2(db);
  state.SetItemsProcessed(state.iterations() * rows);
}

// Each size runs against its own table file, made on the first run with that size.
BENCHMARK(BM_RecordsetSQL)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScan)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// ---- High-water mark of one side in its own process -----------------------------------------------

long StatusKilobytes(const char* key) {
  // Lines look like "VmRSS:   12345 kB"; atol skips the spaces after the key and stops at " kB",
  // giving kilobytes. The result is -1 if the key is missing.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  }
  return -1;
}

int HighWaterMark(const std::string& side, int64_t rows) {
  // The table is made in a child so that making it does not count here.
  const pid_t child = fork();
  // The parent waits for the child so the file is complete before it is opened. VmHWM belongs to
  // each process separately, so the child's peak never reaches this process's figure.
  if (child == 0) {
    MakeTable(rows);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Taken after the table exists and before the load; VmHWM is the peak since the process started,
  // so hwm minus rssBefore is the growth caused by the load.
  const long rssBefore = StatusKilobytes("VmRSS:");
  size_t kept = 0;
  // Any side other than "recordset" runs the plain scan.
  if (side == "recordset") {
    SQLite3_Connection db;
    if (!db.OpenDB(TableFile(rows))) return 1;
    std::shared_ptr<corvana::Recordset> rs = db.Recordset("select * from items");
    kept = rs ? static_cast<size_t>(rs->RecordCount()) : 0;
  } else {
    sqlite3* db = OpenPlain(rows);
    Columns c = PlainScan(db);
    kept = c.id.size();
    TheEngine().close_v2(db);
  }
  const long hwm = StatusKilobytes("VmHWM:");
  std::printf("%s rows=%zu VmRSS before=%.1f MB VmHWM after=%.1f MB growth=%.1f MB\n", side.c_str(), kept,
              rssBefore / 1024.0, hwm / 1024.0, (hwm - rssBefore) / 1024.0);
  // The exit code is 0 only if the loaded row count equals rows; a null recordset counts as zero
  // rows.
  return kept == static_cast<size_t>(rows) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string side;
  int64_t rows = 1'000'000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // These flags are read before benchmark::Initialize. With --hwm, the benchmark library never
    // runs.
    if (arg.rfind("--hwm=", 0) == 0) side = arg.substr(6);
    if (arg.rfind("--rows=", 0) == 0) rows = std::atoll(arg.c_str() + 7);
  }
  if (!side.empty()) return HighWaterMark(side, rows);
  benchmark::Initialize(&argc, argv);
  // A --rows without --hwm is still in argv here, so it is reported as unrecognised and main
  // returns 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
