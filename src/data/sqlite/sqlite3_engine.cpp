/*
 * Implements the engine layer declared in the header: a shared Database handle that Statements
 * point back to, error throwing, preparing and running single statements, Variant binding and
 * column reading, SQL quoting and literal text, date text and parsing against a serial day count
 * from 30 December 1899, whole-file I/O, a per-thread host-loop yield and the left$/right$ engine
 * functions. A Statement holds a shared_ptr to its Database and checks IsOpen before each use, so
 * Database::Close can finalize it first and leave the object to fail with "Connection not active".
 * Run and QueryValue chain PrepareSingle, Bind to ?1, ?2, ... and Step, and every failure leaves
 * as a thrown Error.
 */
#include <corvana/data/sqlite/sqlite3_engine.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <corvana/platform/application.h>
#include <corvana/platform/png_writer.h>
#include <corvana/render/picture.h>
#include <corvana/util/sql_text.h>

namespace corvana::sqlite3_detail {

// ---- Handles ------------------------------------------------------------------------------------

void Database::Close() {
  // A second Close, or the destructor after an explicit Close, returns here, so closing twice is
  // harmless.
  if (!db_) return;
  // Statements of recordsets still alive are finalized here; their owners check IsOpen() first.
  while (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr)) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
  // Clearing the handle is what makes every Statement::Get on this database return null from now
  // on.
  db_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  // The self check keeps Finalize from releasing the very statement that is about to be taken
  // over.
  if (this != &other) {
    // The statement held before is finalized first, so assigning over a live Statement does not
    // leak it.
    Finalize();
    db_ = std::move(other.db_);
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

void Statement::Finalize() {
  // Finalizes only while the database is open: after Database::Close the statement was already
  // finalized by the sqlite3_next_stmt loop there. Dropping db_ releases this statement's share,
  // and the last owner's release runs ~Database and so Close.
  if (stmt_ && db_ && db_->IsOpen()) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  db_.reset();
}

// Throws through ThrowNotOpen both for an empty Statement and for one whose database has been
// closed.
sqlite3_stmt* Statement::Require(std::string_view source) const {
  sqlite3_stmt* stmt = Get();
  if (!stmt) ThrowNotOpen(source);
  return stmt;
}

int Statement::Step(std::string_view source) {
  sqlite3_stmt* stmt = Require(source);
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
  // The statement's own error is the useful one; reset it so it can be run again.
  const int code = sqlite3_errcode(db_->Get());
  std::string message = sqlite3_errmsg(db_->Get());
  sqlite3_reset(stmt);
  // If the connection reports SQLITE_OK, the step's own return code is thrown instead.
  ThrowEngineCode(code != SQLITE_OK ? code : rc, source, message);
}

void Statement::Reset() {
  // Does nothing on an empty Statement or a closed database.
  if (sqlite3_stmt* stmt = Get()) sqlite3_reset(stmt);
}

// ---- Errors -------------------------------------------------------------------------------------

void ThrowEngineError(sqlite3* db, std::string_view source) {
  // Without a handle there is no message to read, so SQLITE_MISUSE is thrown with an empty
  // message, which ThrowEngineCode replaces with the generic text.
  ThrowEngineCode(db ? sqlite3_errcode(db) : SQLITE_MISUSE, source, db ? sqlite3_errmsg(db) : "");
}

void ThrowEngineCode(int code, std::string_view source, std::string_view message) {
  // An empty message falls back to sqlite3_errstr, the engine's generic text for the code.
  throw Error{code, message.empty() ? std::string(sqlite3_errstr(code)) : std::string(message), std::string(source)};
}

void ThrowNotOpen(std::string_view source) {
  throw Error{kSQLiteErrNotOpen, "Connection not active", std::string(source)};
}

// ---- Preparing and running ----------------------------------------------------------------------

Statement Prepare(const std::shared_ptr<Database>& db, std::string_view sql, std::string_view* rest) {
  if (!db || !db->IsOpen()) ThrowNotOpen("Prepare");
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // The length is passed, so sql need not end in a NUL; tail points just past the first statement.
  const int rc = sqlite3_prepare_v2(db->Get(), sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
  if (rc != SQLITE_OK) {
    // sqlite3_finalize accepts null, so this is fine whether or not a statement was produced.
    sqlite3_finalize(stmt);
    ThrowEngineError(db->Get(), "Prepare");
  }
  // rest is taken as an offset into sql, so it remains a view of the caller's text: for "SELECT 1;
  // SELECT 2" it becomes " SELECT 2". Text holding only blanks or comments leaves stmt null,
  // giving an empty Statement.
  if (rest) *rest = tail ? sql.substr(static_cast<size_t>(tail - sql.data())) : std::string_view();
  return Statement(db, stmt);
}

Statement PrepareSingle(const std::shared_ptr<Database>& db, std::string_view sql, std::string_view source) {
  std::string_view rest;
  Statement stmt = Prepare(db, sql, &rest);
  if (!stmt) throw Error{kSQLiteErrInvalidCall, "The statement is empty", std::string(source)};
  // The rest is prepared only to test it, and the temporary Statement is finalized at once. Blanks
  // or a comment prepare to an empty one, so "SELECT 1; -- done" passes while "SELECT 1; SELECT 2"
  // throws. A rest with a syntax error throws from Prepare.
  if (Prepare(db, rest)) {
    throw Error{kSQLiteErrInvalidCall, "Only one statement can be run here", std::string(source)};
  }
  return stmt;
}

void Run(const std::shared_ptr<Database>& db, std::string_view sql, const std::vector<Variant>& params,
         std::string_view source) {
  Statement stmt = PrepareSingle(db, sql, source);
  // Parameters are bound by position, so params[0] goes to ?1. More params than placeholders fails
  // with SQLITE_RANGE in CheckBind.
  for (size_t i = 0; i < params.size(); ++i) Bind(stmt.Get(), static_cast<int>(i + 1), params[i], source);
  // Steps until SQLITE_DONE and discards any rows; Step throws on every other code.
  while (stmt.Step(source) == SQLITE_ROW) {
  }
}

Variant QueryValue(const std::shared_ptr<Database>& db, std::string_view sql, const std::vector<Variant>& params,
                   std::string_view source) {
  Statement stmt = PrepareSingle(db, sql, source);
  for (size_t i = 0; i < params.size(); ++i) Bind(stmt.Get(), static_cast<int>(i + 1), params[i], source);
  // Only the first row is read. A statement without result columns or without rows yields Null
  // rather than throwing, and the destructor finalizes it without stepping further.
  if (stmt.Step(source) != SQLITE_ROW || sqlite3_column_count(stmt.Get()) == 0) return Variant::Null();
  return ColumnValue(stmt.Get(), 0);
}

// ---- Values -------------------------------------------------------------------------------------

namespace {

void CheckBind(sqlite3_stmt* stmt, int rc, std::string_view source) {
  // Replaces the message for SQLITE_RANGE with fixed text; every other code carries the
  // connection's current message.
  if (rc == SQLITE_OK) return;
  sqlite3* db = sqlite3_db_handle(stmt);
  ThrowEngineCode(rc, source, rc == SQLITE_RANGE ? "The parameter index is out of range" : sqlite3_errmsg(db));
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text, std::string_view source) {
  // SQLITE_TRANSIENT makes the engine copy the text, so a view of a temporary, such as
  // DateTimeText's result, may die right after the call.
  CheckBind(stmt, sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), source);
}

}  // namespace

void BindBytes(sqlite3_stmt* stmt, int index, const std::vector<uint8_t>& bytes, std::string_view source) {
  // A zero-length blob, not NULL: an empty file is still a value.
  static const uint8_t kNone = 0;
  // A null data pointer would bind NULL, so the empty case passes the address of a static byte
  // with length 0 instead.
  CheckBind(stmt, sqlite3_bind_blob64(stmt, index, bytes.empty() ? &kNone : bytes.data(), bytes.size(), SQLITE_TRANSIENT),
            source);
}

void Bind(sqlite3_stmt* stmt, int index, const Variant& value, std::string_view source, DateStyle dates) {
  // Each handled kind returns; a kind that matches no case falls through to the type-mismatch
  // throw at the end.
  switch (value.VarType()) {
    case vbEmpty:
    case vbNull: CheckBind(stmt, sqlite3_bind_null(stmt, index), source); return;
    case vbBoolean: CheckBind(stmt, sqlite3_bind_int64(stmt, index, CBool(value) ? 1 : 0), source); return;
    case vbByte:
    case vbInteger:
    case vbLong:
    case vbLongLong: CheckBind(stmt, sqlite3_bind_int64(stmt, index, CLngLng(value)), source); return;
    case vbSingle:
    case vbDouble:
    case vbCurrency: CheckBind(stmt, sqlite3_bind_double(stmt, index, CDbl(value)), source); return;
    case vbDate: {
      const Date d = CDate(value);
      // Date-only columns get "yyyy-mm-dd"; every other use gets the full date and time.
      BindText(stmt, index, dates == DateStyle::DateOnly ? DateOnlyText(d) : DateTimeText(d), source);
      return;
    }
    case vbString: BindText(stmt, index, value.StringView(), source); return;
    case vbObject:
      // A Picture object is stored as its PNG blob and Nothing as NULL; any other object falls
      // through to the type mismatch.
      if (auto picture = value.ObjectAs<Picture>()) {
        BindBytes(stmt, index, PictureBytes(*picture), source);
        return;
      }
      if (value.IsNothing()) {
        CheckBind(stmt, sqlite3_bind_null(stmt, index), source);
        return;
      }
      break;
    default:
      // Byte arrays are the only kind accepted among the remaining kinds.
      if (value.IsByteArray()) {
        BindBytes(stmt, index, value.ByteArray(), source);
        return;
      }
      break;
  }
  throw Error{kErrTypeMismatch, "Type mismatch: a " + TypeName(value) + " cannot be stored in the database", std::string(source)};
}

Variant ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const int64_t v = sqlite3_column_int64(stmt, column);
      // Integers that fit in 32 bits come back as a 32-bit Variant and larger ones as 64-bit: 5
      // gives the former, 3000000000 the latter.
      if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
      return Variant(v);
    }
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      // The length comes from sqlite3_column_bytes, called after sqlite3_column_text, so embedded
      // NUL bytes are kept.
      return Variant(std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, column));
      const size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt, column));
      // A zero-length blob gives an empty byte array.
      return Variant(std::vector<uint8_t>(data, data + size));
    }
    default: return Variant::Null();
  }
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return {};
    // Reals go through RealText instead of the engine's own conversion, so the text matches what
    // SqlLiteral writes.
    case SQLITE_FLOAT: return RealText(sqlite3_column_double(stmt, column));
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      // Integers, text and blobs take the engine's text form; a null text pointer yields an empty
      // string.
      return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
    }
  }
}

// ---- SQL text -----------------------------------------------------------------------------------

namespace {

// Doubling each quote is SQL's escape: O'Brien quoted with ' becomes 'O''Brien'.
std::string Quoted(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  for (char c : text) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

}  // namespace

std::string QuoteIdentifier(std::string_view name) { return Quoted(name, '"'); }
std::string QuoteBacktick(std::string_view name) { return Quoted(name, '`'); }
std::string QuoteLiteral(std::string_view text) { return Quoted(text, '\''); }

std::string RealText(double value) {
  // NaN has no SQL literal and is written as NULL.
  if (std::isnan(value)) return "NULL";
  // Infinities are written as a literal too large for a double, which overflows to infinity when
  // parsed back.
  if (std::isinf(value)) return value > 0 ? "9e999" : "-9e999";
  char buffer[64];
  // to_chars without a precision gives the shortest text that reads back as the same double.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // Keep it a real when read back: "3" would come back as an integer.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string SqlLiteral(const Variant& value) {
  switch (value.VarType()) {
    case vbEmpty:
    case vbNull: return "NULL";
    case vbBoolean: return CBool(value) ? "1" : "0";
    case vbByte:
    case vbInteger:
    case vbLong:
    case vbLongLong: return std::to_string(CLngLng(value));
    case vbSingle:
    case vbDouble:
    case vbCurrency: return RealText(CDbl(value));
    // Dates always use the full date-and-time form here, unlike Bind, which can write date-only
    // text.
    case vbDate: return QuoteLiteral(DateTimeText(CDate(value)));
    case vbString: return QuoteLiteral(value.StringView());
    default: break;
  }
  // Only objects are tested for a picture; byte arrays and pictures both become a hex literal of
  // their bytes.
  const std::shared_ptr<Picture> picture = value.IsObject() ? value.ObjectAs<Picture>() : nullptr;
  if (value.IsByteArray() || picture) {
    const std::vector<uint8_t> bytes = picture ? PictureBytes(*picture) : value.ByteArray();
    return HexLiteral(bytes);
  }
  // Anything else is converted to text by CStr and quoted.
  return QuoteLiteral(CStr(value));
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only a to z change; every byte of a multibyte UTF-8 character lies outside that range and is
    // kept.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// ---- Dates --------------------------------------------------------------------------------------

namespace {

void Append2(std::string& out, int v) {
  // Writes exactly two digits, the tens digit taken modulo 10: 7 gives "07" and 123 gives "23".
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

void AppendDate(std::string& out, const DateParts& p) {
  // The year is written as two halves: 2024 gives "20" and "24", and 987 gives "0987".
  Append2(out, p.year / 100);
  Append2(out, p.year % 100);
  out += '-';
  Append2(out, p.month);
  out += '-';
  Append2(out, p.day);
}

// Days from 1 January 1970 of a proleptic Gregorian date (H. Hinnant's civil algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counting January and February in the previous year puts February at the end of the counted
  // year, so the leap day is its last day.
  y -= m <= 2;
  // Floors the division for negative years; an era is a 400-year cycle of 146097 days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Worked: 1970-01-01 gives y=1969, era=4, yoe=369, doy=306, doe=135080, and
  // 4*146097+135080-719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Day 0 of the serial count; a serial day is DaysFromCivil of the date minus this, so 1900-01-01
// is 2.
const int64_t kSerialEpoch = DaysFromCivil(1899, 12, 30);

// Reads at most maxDigits digits, so "20241" with 4 stops after "2024". It returns false when no
// digit was read, and value is reset either way.
bool ReadNumber(std::string_view text, size_t& i, int maxDigits, int& value) {
  const size_t start = i;
  value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && static_cast<int>(i - start) < maxDigits) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return i > start;
}

}  // namespace

std::string DateTimeText(Date date) {
  const DateParts p = date.Parts();
  std::string out;
  out.reserve(19);
  AppendDate(out, p);
  out += ' ';
  Append2(out, p.hour);
  out += ':';
  Append2(out, p.minute);
  out += ':';
  Append2(out, p.second);
  return out;
}

std::string DateOnlyText(Date date) {
  std::string out;
  out.reserve(10);
  AppendDate(out, date.Parts());
  return out;
}

namespace {

// The two forms the library itself writes, "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss": read digit by
// digit, since a recordset may hold a million of them.
std::optional<Date> ParseWrittenDate(std::string_view t) {
  // Only the exact lengths of the two written forms are tried here; anything else goes to the
  // slower reading in ParseDateText.
  if (t.size() != 10 && t.size() != 19) return std::nullopt;
  auto digits = [&](size_t at, size_t count, int& value) {
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
      // The unsigned conversion turns any character below '0' into a large value, so the single d
      // > 9 test refuses every non-digit.
      const unsigned d = static_cast<unsigned>(t[i] - '0');
      if (d > 9) return false;
      value = value * 10 + static_cast<int>(d);
    }
    return true;
  };
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (t[4] != '-' || t[7] != '-' || !digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day)) {
    return std::nullopt;
  }
  if (t.size() == 19 && (t[10] != ' ' || t[13] != ':' || t[16] != ':' || !digits(11, 2, hour) ||
                         !digits(14, 2, minute) || !digits(17, 2, second))) {
    return std::nullopt;
  }
  // February allows 29 here; the leap-year test below refuses 29 February in common years.
  static constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years below 100 are refused, so such text falls through to the other readers.
  if (year < 100 || month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] || hour > 23 || minute > 59 ||
      second > 59 || (month == 2 && day == 29 && !IsLeapYear(year))) {
    return std::nullopt;
  }
  const double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                          kSerialEpoch);
  // The fraction of a day: 12:00:00 gives 0.5, so 2000-01-01 12:00:00 yields serial 36526.5.
  const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Non-negative serials go to the Date constructor directly, earlier ones through
  // Date::FromLinear.
  return days >= 0 ? Date(days + time) : Date::FromLinear(days + time);
}

}  // namespace

std::optional<Date> ParseDateText(std::string_view text) {
  // The exact written forms are tried first; the code below accepts looser separators, a 'T',
  // fractional seconds and a trailing Z.
  if (std::optional<Date> written = ParseWrittenDate(text)) return written;
  size_t i = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  double fraction = 0;
  auto separator = [&](bool allowT) {
    if (i < text.size() && (text[i] == '-' || text[i] == '/' || text[i] == '.' || text[i] == ' ' ||
                            (allowT && text[i] == 'T'))) {
      ++i;
      return true;
    }
    return false;
  };
  // The year must be four digits at the very start and the text at least 10 bytes, so "2024/3/5"
  // goes straight to ParseDate, while "2024-03-05T10:30" is read here.
  bool fast = i + 10 <= text.size() && ReadNumber(text, i, 4, year) && i == 4 && separator(false) &&
              ReadNumber(text, i, 2, month) && separator(false) && ReadNumber(text, i, 2, day);
  if (fast && i < text.size()) {
    fast = separator(true) && ReadNumber(text, i, 2, hour) && i < text.size() && (text[i] == ':' || text[i] == ' ') &&
           (++i, ReadNumber(text, i, 2, minute));
    if (fast && i < text.size()) {
      fast = (text[i] == ':' || text[i] == ' ') && (++i, ReadNumber(text, i, 2, second));
      // Fractional seconds take any number of digits, each worth a tenth of the one before.
      if (fast && i < text.size() && text[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
          fraction += (text[i++] - '0') * scale;
          scale /= 10;
        }
      }
      // A Z is accepted only after the seconds.
      if (fast && i < text.size() && text[i] == 'Z') ++i;
    }
    // Leftover text, such as a "+02:00" offset, fails the fast path and sends the whole text to
    // ParseDate.
    fast = fast && i == text.size();
  }
  // Uses DaysInMonth, so 2023-02-29 is refused here and handed to ParseDate.
  if (fast && year >= 100 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) && hour < 24 &&
      minute < 60 && second < 60) {
    const double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                            kSerialEpoch);
    const double time = (hour * 3600 + minute * 60 + second + fraction) / 86400.0;
    return Date::FromLinear(days + time);
  }
  // Text that the fast path did not accept is handed to ParseDate.
  return ParseDate(text);
}

std::optional<Date> DateFromJulianDay(double julianDay) {
  // Julian day 2415018.5 is midnight starting 30 December 1899.
  const double linear = julianDay - 2415018.5;
  // Non-finite values and those outside the range from Date::kMinSerial up to 2958466 give no
  // date.
  if (!std::isfinite(linear) || linear < Date::kMinSerial || linear >= 2958466.0) return std::nullopt;
  return Date::FromLinear(linear);
}

// ---- Files and pictures -------------------------------------------------------------------------

bool FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as absent instead of
  // throwing.
  return std::filesystem::exists(path, ec);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::error_code ec;
  // Directories and other entries that are not regular files are reported as not found.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    throw Error{kSQLiteErrFileNotFound, "File not found: " + path, "ReadFile"};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error{kSQLiteErrFileAccess, "Path/File access error: " + path, "ReadFile"};
  // The extra parentheses keep this a variable definition instead of a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Error{kSQLiteErrFileAccess, "Path/File access error: " + path, "ReadFile"};
  return bytes;
}

void WriteFileReplacing(const std::string& path, std::string_view content) {
  if (path.empty()) throw Error{kSQLiteErrFileAccess, "Path/File access error: no file name", "WriteFile"};
  // Any existing "<path>.tmp" is truncated and overwritten.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw Error{kSQLiteErrFileAccess, "Path/File access error: " + path, "WriteFile"};
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Flushing before the state check catches write errors while the temporary file can still be
    // removed.
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      throw Error{kSQLiteErrFileAccess, "Path/File access error: " + path, "WriteFile"};
    }
  }
  // The stream's scope has ended here, so the temporary file is closed before the rename.
  std::error_code ec;
  // std::filesystem::rename replaces an existing target; on failure the temporary file is removed
  // and the target is left as it was.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    throw Error{kSQLiteErrFileAccess, "Path/File access error: " + path + " (" + ec.message() + ")", "WriteFile"};
  }
}

std::vector<uint8_t> PictureBytes(const Picture& picture) {
  if (picture.IsEmpty()) throw Error{kSQLiteErrInvalidCall, "The picture is empty", "Picture"};
  return EncodePng(picture.Pixels());
}

// ---- Host loop ----------------------------------------------------------------------------------

namespace {
// Zero-initialized on each thread, so the first Maybe on a thread yields at once.
thread_local std::chrono::steady_clock::time_point lastYield;
}

void HostYield::Now() {
  if (Application* app = Application::Current()) {
    // The time is stamped before DoEvents, so time spent inside the host loop counts toward the
    // next 15 ms.
    lastYield = std::chrono::steady_clock::now();
    app->DoEvents();
  }
}

void HostYield::Maybe() {
  if (!Application::Current()) return;
  // Returns while less than 15 ms have passed since this thread's last yield.
  if (std::chrono::steady_clock::now() - lastYield < std::chrono::milliseconds(15)) return;
  Now();
}

int32_t ElapsedMilliseconds(std::chrono::steady_clock::time_point start) {
  // The elapsed time is cut to whole milliseconds.
  return static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// ---- Engine functions ---------------------------------------------------------------------------

namespace {

// Byte offset after `count` UTF-8 characters (continuation bytes do not start a character).
size_t Utf8Advance(const unsigned char* text, size_t size, int64_t count) {
  size_t i = 0;
  while (i < size && count > 0) {
    // Each step moves past one lead byte and then its continuation bytes: for "é" (two bytes) and
    // count 1 the result is 2.
    ++i;
    while (i < size && (text[i] & 0xC0) == 0x80) ++i;
    --count;
  }
  return i;
}

int64_t Utf8Length(const unsigned char* text, size_t size) {
  int64_t n = 0;
  // Counts the bytes that are not continuation bytes, which is the number of characters.
  for (size_t i = 0; i < size; ++i) n += (text[i] & 0xC0) != 0x80;
  return n;
}

void LeftOrRight(sqlite3_context* ctx, sqlite3_value** argv, bool right) {
  // A NULL text or count gives NULL.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const unsigned char* text = sqlite3_value_text(argv[0]);
  const size_t size = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
  int64_t count = sqlite3_value_int64(argv[1]);
  // A negative count is treated as 0, giving an empty result.
  if (count < 0) count = 0;
  size_t start = 0, end = size;
  if (right) {
    const int64_t length = Utf8Length(text, size);
    // right$ skips length minus count characters from the front: right$('abcde', 2) skips 3 and
    // returns 'de', and a count at or past the length returns the whole text.
    start = count >= length ? 0 : Utf8Advance(text, size, length - count);
  } else {
    // left$ stops at the end of the text, so left$('abcde', 9) returns 'abcde'.
    end = Utf8Advance(text, size, count);
  }
  // SQLITE_TRANSIENT copies the slice, since the argument's buffer belongs to the engine.
  sqlite3_result_text64(ctx, reinterpret_cast<const char*>(text) + start, end - start, SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

void RegisterFunctions(sqlite3* db) {
  // SQLITE_DETERMINISTIC tells the engine that equal arguments always give equal results.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  // Lambdas without captures convert to the plain function pointers the engine takes.
  sqlite3_create_function_v2(
      db, "left$", 2, flags, nullptr, [](sqlite3_context* c, int, sqlite3_value** v) { LeftOrRight(c, v, false); },
      nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(
      db, "right$", 2, flags, nullptr, [](sqlite3_context* c, int, sqlite3_value** v) { LeftOrRight(c, v, true); },
      nullptr, nullptr, nullptr);
}

}  // namespace corvana::sqlite3_detail
