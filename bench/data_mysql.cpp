// Reading 100,000 rows from a private MariaDB server: into a recordset, through the row reader, and
// with the command-line client in batch mode (`mariadb --batch -e "SELECT ..." > /dev/null`), the
// yardstick, all over the same loopback TCP connection settings in the same run. Then the same rows
// exported: as a CSV file (streamed) and as a spreadsheet workbook (built from a recordset).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "../tests/data/mysql5_test_server.h"
#include <corvana/data/mysql/mysql5_connection.h>
#include <corvana/data/mysql/mysql5_recordset.h>
#include <corvana/data/recordset/recordset.h>

namespace {

using corvana::IMySQL5_Connection;
using corvana::testing_support::MySqlTestServer;

// Used both to fill the table (the sequence runs 1 to kRows) and as the row count every load must
// report, so changing it changes both.
constexpr int kRows = 100000;
constexpr const char* kQuery = "SELECT * FROM bench_rows";

// The server and its table of rows, made on first use.
IMySQL5_Connection* Connection(benchmark::State& state) {
  // Both statics last for the whole process, so the server is started and the table built at most
  // once per run; a failure message stays in failure and every later benchmark skips with it
  // instead of trying again.
  static std::unique_ptr<IMySQL5_Connection> cn;
  static std::string failure;
  if (!cn && failure.empty()) {
    MySqlTestServer& server = MySqlTestServer::Instance();
    // The connection stays local and is moved into cn only after every step below succeeds, so a
    // non-null cn means the server is up and the table is filled.
    auto c = std::make_unique<IMySQL5_Connection>();
    if (!server.Start()) {
      failure = server.Error();
    } else if (!server.ConnectAsUser(*c)) {
      failure = c->ErrorDesc();
    } else if (!c->Execute("DROP TABLE IF EXISTS bench_rows") ||
               !c->Execute("CREATE TABLE bench_rows (id INT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(10,2), "
                           "born DATE, seen DATETIME, score DOUBLE, note VARCHAR(100))") ||
               !c->Execute("INSERT INTO bench_rows SELECT seq, CONCAT('name ', seq), seq / 100, "
                           "DATE_ADD('2000-01-01', INTERVAL seq % 9000 DAY), "
                           "DATE_ADD('2020-01-01 00:00:00', INTERVAL seq MINUTE), seq * 1.5, "
                           "IF(seq % 3 = 0, NULL, REPEAT('x', seq % 50)) FROM seq_1_to_" +
                           std::to_string(kRows))) {
      // The Execute calls short-circuit, so the first failing statement stops the rest and its
      // error text becomes the failure. The rows come from the MariaDB sequence table
      // seq_1_to_kRows, so ids run 1 to kRows and note is NULL on every third row.
      failure = c->ErrorDesc();
    } else {
      cn = std::move(c);
    }
  }
  // Every caller checks for null and returns before entering its timing loop.
  if (!cn) state.SkipWithError(failure.c_str());
  return cn.get();
}

void BM_LoadRecordset100k(benchmark::State& state) {
  IMySQL5_Connection* cn = Connection(state);
  if (!cn) return;
  for (auto _ : state) {
    // The whole result is loaded into memory on each iteration and freed when rs leaves scope, so
    // both loading and freeing fall inside the timed region.
    std::shared_ptr<corvana::Recordset> rs = cn->Recordset(kQuery);
    // Fewer rows than kRows counts as a failure, just as a null recordset does.
    if (!rs || rs->RecordCount() != kRows) {
      state.SkipWithError(cn->ErrorDesc().c_str());
      return;
    }
    benchmark::DoNotOptimize(rs);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
// Wall time is used because much of the work happens in the server process, which this process's
// CPU time would not include.
BENCHMARK(BM_LoadRecordset100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRowByRow100k(benchmark::State& state) {
  IMySQL5_Connection* cn = Connection(state);
  if (!cn) return;
  for (auto _ : state) {
    // A fresh recordset on each iteration puts opening and running the query inside the timed
    // region.
    corvana::IMySQL5_Recordset rs;
    if (!rs.OpenRecordset(kQuery, *cn)) {
      state.SkipWithError(rs.ErrorDesc().c_str());
      return;
    }
    int64_t rows = 0;
    // Eof is checked before each read and MySQLFetchRow advances afterward; only field 1 is read
    // per row, and the count is kept only so the loop cannot be optimised away.
    while (!rs.Eof()) {
      benchmark::DoNotOptimize(rs.FieldValue(1));
      ++rows;
      rs.MySQLFetchRow();
    }
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadRowByRow100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command-line client printing the same rows in batch mode to /dev/null, start-up included.
void BM_CommandLineClientBatch100k(benchmark::State& state) {
  // Called only to make sure the server and table exist; the client opens its own connection.
  if (!Connection(state)) return;
  MySqlTestServer& server = MySqlTestServer::Instance();
  if (server.ClientProgram().empty()) {
    state.SkipWithError("the mariadb command-line client is not installed");
    return;
  }
  const std::string port = std::to_string(server.Port());
  for (auto _ : state) {
    // One fork and exec per iteration, so the client's start-up is timed along with the query.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // In the child, stdout goes to /dev/null and the password travels in MYSQL_PWD rather than
      // on the command line; --no-defaults keeps option files from changing the settings, and
      // _exit(127) runs only if execl returns.
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::setenv("MYSQL_PWD", MySqlTestServer::kPassword, 1);
      ::execl(server.ClientProgram().c_str(), server.ClientProgram().c_str(), "--no-defaults", "--batch",
              "--protocol=TCP", "-h", "127.0.0.1", "-P", port.c_str(), "-u", MySqlTestServer::kUser,
              MySqlTestServer::kDatabase, "-e", kQuery, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal or any non-zero exit, including 127 from a failed exec, ends the benchmark as
    // skipped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the command-line client failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CommandLineClientBatch100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportToCSV100k(benchmark::State& state) {
  IMySQL5_Connection* cn = Connection(state);
  if (!cn) return;
  // Each iteration writes to the same path in the test server's work folder.
  const std::string file = MySqlTestServer::Instance().WorkFolder() + "/bench.csv";
  for (auto _ : state) {
    if (!cn->ExportToCSV(kQuery, file)) {
      state.SkipWithError(cn->ErrorDesc().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExportToCSV100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportToExcel100k(benchmark::State& state) {
  IMySQL5_Connection* cn = Connection(state);
  if (!cn) return;
  const std::string file = MySqlTestServer::Instance().WorkFolder() + "/bench.xlsx";
  for (auto _ : state) {
    if (!cn->ExportToExcel(kQuery, file)) {
      state.SkipWithError(cn->ErrorDesc().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExportToExcel100k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
