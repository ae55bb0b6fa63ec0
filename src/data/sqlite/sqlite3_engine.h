// The SQLite engine underneath SQLite3_Connection and SQLite3_Recordset: handle and statement
// ownership, binding and reading values, SQL text helpers and the yield to the host's loop.
// Internal to the data folder.
//
// Ownership. A Database owns one engine handle and is shared by the connection and by every
// Statement prepared on it. Closing the database (CloseDB, a reopen) finalizes the statements still
// alive and closes the handle at once, so the file is released even while recordsets are still
// around; those Statements then see a closed database (Get() is null) and report "Connection not
// active" instead of touching freed memory.
//
// Errors. Everything here throws corvana::Error: engine failures carry the engine's error code and
// message, the library's own failures the numbers below. The public classes catch them at their
// boundary, store them and raise OnError.
//
// Values. A Variant is bound by kind: Null and Empty as NULL, Booleans as 1/0, whole numbers as
// integers, Single/Double/Currency as reals, Dates as text ("yyyy-mm-dd hh:mm:ss", or the date alone
// for date-only columns), strings as text, byte arrays and pictures (PNG bytes) as blobs. Values read
// back keep the engine's storage class: integers as Long (LongLong beyond 32 bits), reals as Double,
// text as String, blobs as byte arrays, NULL as Null.
#pragma once

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/data/sqlite/sqlite3_errors.h>
#include <corvana/framework/date.h>
#include <corvana/framework/variant.h>
#include <corvana/platform/error.h>

namespace corvana {

class Picture;

namespace sqlite3_detail {

// Flags added to every open: a connection and its statements live on one thread (the one of its
// Application), so the engine's per-call locking would only cost time.
inline constexpr int kOpenThreadFlags = SQLITE_OPEN_NOMUTEX;

class Database {
 public:
  explicit Database(sqlite3* db) : db_(db) {}
  ~Database() { Close(); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* Get() const { return db_; }
  bool IsOpen() const { return db_ != nullptr; }
  // Finalizes what is still prepared and closes the handle.
  void Close();

 private:
  sqlite3* db_;
};

class Statement {
 public:
  Statement() = default;
  Statement(std::shared_ptr<Database> db, sqlite3_stmt* stmt) : db_(std::move(db)), stmt_(stmt) {}
  ~Statement() { Finalize(); }
  Statement(Statement&& other) noexcept : db_(std::move(other.db_)), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Null when nothing is prepared or the database was closed under the statement.
  sqlite3_stmt* Get() const { return db_ && db_->IsOpen() ? stmt_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  // The prepared statement, or error 3704 "Connection not active".
  sqlite3_stmt* Require(std::string_view source) const;
  const std::shared_ptr<Database>& Db() const { return db_; }
  void Finalize();

  // SQLITE_ROW or SQLITE_DONE; anything else throws the engine's error.
  int Step(std::string_view source);
  void Reset();

 private:
  std::shared_ptr<Database> db_;
  sqlite3_stmt* stmt_ = nullptr;
};

[[noreturn]] void ThrowEngineError(sqlite3* db, std::string_view source);
[[noreturn]] void ThrowEngineCode(int code, std::string_view source, std::string_view message = {});
[[noreturn]] void ThrowNotOpen(std::string_view source);

// Prepares the first statement of `sql`; `rest` (when given) receives what follows it. A text with
// only blanks and comments gives an empty Statement.
Statement Prepare(const std::shared_ptr<Database>& db, std::string_view sql, std::string_view* rest = nullptr);
// Prepares exactly one statement: more than one (ignoring trailing blanks and comments) is refused.
Statement PrepareSingle(const std::shared_ptr<Database>& db, std::string_view sql, std::string_view source);
// Runs a statement without rows that the library builds itself, binding `params` to ?1, ?2, ...
void Run(const std::shared_ptr<Database>& db, std::string_view sql, const std::vector<Variant>& params,
         std::string_view source);
// The first column of the first row (Null when there is none).
Variant QueryValue(const std::shared_ptr<Database>& db, std::string_view sql, const std::vector<Variant>& params,
                   std::string_view source);

enum class DateStyle { DateTime, DateOnly };
void Bind(sqlite3_stmt* stmt, int index, const Variant& value, std::string_view source,
          DateStyle dates = DateStyle::DateTime);
void BindBytes(sqlite3_stmt* stmt, int index, const std::vector<uint8_t>& bytes, std::string_view source);
Variant ColumnValue(sqlite3_stmt* stmt, int column);
std::string ColumnText(sqlite3_stmt* stmt, int column);

// "name" with embedded quotes doubled: the form every library-built statement uses for names.
std::string QuoteIdentifier(std::string_view name);
// `name` with embedded back-quotes doubled: the form of the written scripts.
std::string QuoteBacktick(std::string_view name);
// 'text' with embedded quotes doubled.
std::string QuoteLiteral(std::string_view text);
// A value as an SQL literal for the statement generators and scripts: NULL, numbers (reals with
// every digit needed to read them back), 1/0 for Booleans, 'yyyy-mm-dd hh:mm:ss' for dates,
// X'..' for bytes, quoted text otherwise.
std::string SqlLiteral(const Variant& value);
// The shortest decimal text that reads back as the same double.
std::string RealText(double value);

std::string DateTimeText(Date date);
std::string DateOnlyText(Date date);
// Dates as columns hold them: "yyyy-mm-dd[ hh:mm[:ss[.fff]]]" with '-', '/', '.' or blanks between
// the numbers (and 'T' before the time) are read directly; anything else goes through ParseDate.
std::optional<Date> ParseDateText(std::string_view text);
// A Julian day number (the engine's numeric date form) as a Date.
std::optional<Date> DateFromJulianDay(double julianDay);

// Whole-file reads and writes. WriteFileReplacing writes "<path>.tmp" first and renames it over
// `path`, so a failed write never leaves half a file behind.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileReplacing(const std::string& path, std::string_view content);
bool FileExists(const std::string& path);

// The bytes a picture is stored as (PNG: lossless and with alpha); error 5 for an empty picture.
std::vector<uint8_t> PictureBytes(const Picture& picture);

// Upper-cased ASCII, for keyword and type-name comparisons.
std::string UpperAscii(std::string_view text);

// Lets the host's loop run during long operations when an Application exists on this thread. The
// clock is read every `every` ticks, and the loop runs at most every 15 ms (per thread), so a tight
// row loop pays nearly nothing.
class HostYield {
 public:
  explicit HostYield(uint32_t every = 256) : every_(every) {}
  void Tick() {
    if (++count_ >= every_) {
      count_ = 0;
      Maybe();
    }
  }
  // Yields when the last yield on this thread is long enough ago.
  static void Maybe();
  // Yields unconditionally.
  static void Now();

 private:
  uint32_t every_;
  uint32_t count_ = 0;
};

// Milliseconds since `start`, for TickTime.
int32_t ElapsedMilliseconds(std::chrono::steady_clock::time_point start);

// The engine functions every connection registers: left$(text, n) and right$(text, n), counting
// characters, not bytes.
void RegisterFunctions(sqlite3* db);

}  // namespace sqlite3_detail
}  // namespace corvana
