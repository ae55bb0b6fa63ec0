// The bridge over MariaDB Connector/C. See mysql5_bridge.h for the error and local-file rules.
//
// Column types. The recordset type of a column follows its protocol type:
//
//   protocol type                      | recordset type                          | cells
//   TINY / SHORT / INT24, LONG / LONGLONG | adTinyInt 16 / adSmallInt 2 / adInteger 3 / adBigInt 20,
//                                      |   the unsigned ones 17 / 18 / 19 / 21   | Int, UInt
//   FLOAT / DOUBLE                     | adSingle 4 / adDouble 5                 | Real
//   DECIMAL                            | adNumeric 131 with precision and scale  | Real
//   DATE / DATETIME, TIMESTAMP / TIME  | adDBDate 133 / adDBTimeStamp 135 / adDBTime 134 | Date, Time
//   YEAR                               | adSmallInt 2                            | Int
//   BIT(1) / BIT(n)                    | adBoolean 11 / adBigInt 20              | BitBool, BitInt
//   CHAR / VARCHAR / TEXT, JSON        | adWChar 130 / adVarWChar 202 / adLongVarWChar 203 | Text
//   BINARY / VARBINARY / BLOB, GEOMETRY| adBinary 128 / adVarBinary 204 / adLongVarBinary 205 | Bytes
//
// Recordsets keep DECIMAL values as doubles, which hold 15 significant digits exactly. A DECIMAL
// column declared wider is still numeric when its longest value in the result has at most 15
// digits; otherwise it is carried as text (adVarWChar), so that no digit is lost on the way to the
// screen and back (an empty result, with nothing to measure, carries such a column as text too).
// Text sizes are in characters (the declared bytes over the character set's widest character).
// Date and auto-increment columns always accept Null: a stored zero date reads as Null, and a new
// row leaves its automatic key to the server.
#include <corvana/data/mysql/mysql5_bridge.h>

#include <errmsg.h>
#include <mysql.h>
#include <string.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <mutex>

#include <corvana/data/mysql/mysql5_sql.h>
#include <corvana/data/mysql/mysql5_values.h>
#include <corvana/data/recordset/recordset_table.h>
#include <corvana/platform/error.h>
#include <corvana/util/sql_text.h>

namespace corvana::mysql5 {

namespace {

// Charset number that marks a column as raw bytes; PlanColumn picks the binary recordset types for
// it and ColumnInfo::Binary tests it.
constexpr uint32_t kBinaryCharset = 63;

// Copies a counted C string from the client library; a null pointer gives an empty string, so a
// missing name or message never throws.
std::string CText(const char* s, unsigned int length) { return s ? std::string(s, length) : std::string(); }
std::string CText(const char* s) { return s ? std::string(s) : std::string(); }

// Narrows a 64-bit size to int32_t by saturating at INT32_MAX, so a length of 4294967295 becomes
// 2147483647 instead of wrapping negative.
int32_t ClampSize(uint64_t size) { return static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX)); }

// Digits a DECIMAL column may hold, from its width in characters.
uint64_t DecimalPrecision(const MYSQL_FIELD& f) {
  // Starts from the reported width in characters, then drops one for the decimal point when there
  // is a fractional part and one for the sign when signed. For example, a signed column with 2
  // decimals reported 12 wide gives 12 - 1 - 1 = 10 digits. The result is floored at 1.
  uint64_t p = f.length;
  if (f.decimals > 0 && p > 0) --p;                           // the point
  if (!(f.flags & UNSIGNED_FLAG) && p > 0) --p;               // the sign
  return std::max<uint64_t>(p, 1);
}

// Copies the field's names and raw metadata, then picks the recordset type, defined size, cell
// decoding and attributes following the type table at the top of the file.
ColumnInfo PlanColumn(const MYSQL_FIELD& f) {
  ColumnInfo c;
  c.name = CText(f.name, f.name_length);
  c.orgName = CText(f.org_name, f.org_name_length);
  c.table = CText(f.table, f.table_length);
  c.orgTable = CText(f.org_table, f.org_table_length);
  c.db = CText(f.db, f.db_length);
  c.mysqlType = static_cast<int32_t>(f.type);
  c.flags = f.flags;
  c.charsetNumber = f.charsetnr;
  c.decimals = f.decimals;
  c.length = f.length;
  c.maxLength = f.max_length;

  const bool binary = f.charsetnr == kBinaryCharset;
  uint32_t widest = 1;
  if (!binary) {
    // Width of the charset's widest character in bytes. It stays 1 for binary or unknown charsets,
    // and a reported 0 is raised to 1, so the divisions below never divide by zero.
    if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(f.charsetnr)) widest = std::max(1u, cs->char_maxlen);
  }
  // Declared bytes over widest character gives characters: a 200-byte column in a 4-byte charset
  // has 50 characters. Both sizes are floored at 1, so a zero-length column still gets a size.
  const int32_t characters = std::max(1, ClampSize(f.length / widest));
  const int32_t bytes = std::max(1, ClampSize(f.length));
  const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
  // Auto-increment columns count as nullable even when declared NOT NULL, so a new row may leave
  // its key empty for the server to fill.
  bool nullable = !(f.flags & NOT_NULL_FLAG) || (f.flags & AUTO_INCREMENT_FLAG);

  // Only unsigned BIGINT is decoded as UInt. Every other integer column, unsigned or not, uses Int
  // decoding and only its recordset type records the sign.
  auto integer = [&](DataTypeEnum signedType, DataTypeEnum unsignedType) {
    c.adoType = isUnsigned ? unsignedType : signedType;
    c.decode = isUnsigned && unsignedType == adUnsignedBigInt ? CellDecode::UInt : CellDecode::Int;
  };
  // A binary-charset column gets the byte type sized in bytes. Any other column gets the character
  // type sized in characters.
  auto text = [&](DataTypeEnum textType, DataTypeEnum binaryType) {
    c.adoType = binary ? binaryType : textType;
    c.definedSize = binary ? bytes : characters;
    c.decode = binary ? CellDecode::Bytes : CellDecode::Text;
  };

  switch (f.type) {
    case MYSQL_TYPE_TINY: integer(adTinyInt, adUnsignedTinyInt); break;
    case MYSQL_TYPE_SHORT: integer(adSmallInt, adUnsignedSmallInt); break;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG: integer(adInteger, adUnsignedInt); break;
    case MYSQL_TYPE_LONGLONG: integer(adBigInt, adUnsignedBigInt); break;
    // YEAR is always a signed small integer, whatever its unsigned flag says.
    case MYSQL_TYPE_YEAR: c.adoType = adSmallInt; c.decode = CellDecode::Int; break;
    case MYSQL_TYPE_FLOAT: c.adoType = adSingle; c.decode = CellDecode::Real; break;
    case MYSQL_TYPE_DOUBLE: c.adoType = adDouble; c.decode = CellDecode::Real; break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: {
      const uint64_t precision = DecimalPrecision(f);
      // Digits of the longest value actually in this result, less one for the point when there are
      // decimals. Values up to "12345.67" give max_length 8, so longest is 7. Without a measured
      // value, longest is 0.
      const uint64_t longest = f.max_length > (f.decimals ? 1u : 0u) ? f.max_length - (f.decimals ? 1 : 0) : 0;
      // Numeric when the declared precision or the measured values fit in 15 digits. A column
      // declared with 20 digits holding at most "123456.78" stays numeric and keeps precision 18.
      // With max_length 0, only the declared precision can make it numeric.
      if (precision <= 15 || (f.max_length > 0 && longest <= 15)) {
        c.adoType = adNumeric;
        c.decode = CellDecode::Real;
        // Precision and scale are clamped to 255 to fit their uint8_t fields.
        c.precision = static_cast<uint8_t>(std::min<uint64_t>(precision, 255));
        c.numericScale = static_cast<uint8_t>(std::min(f.decimals, 255u));
      } else {
        c.adoType = adVarWChar;
        // The text column takes the full declared width, so every digit, sign and point of the
        // widest value fits.
        c.definedSize = std::max(1, ClampSize(f.length));
        c.decode = CellDecode::Text;
      }
      break;
    }
    case MYSQL_TYPE_DATE:
    // Date and timestamp columns are forced nullable because a stored zero date reads back as
    // Null.
    case MYSQL_TYPE_NEWDATE: c.adoType = adDBDate; c.decode = CellDecode::Date; nullable = true; break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: c.adoType = adDBTimeStamp; c.decode = CellDecode::Date; nullable = true; break;
    case MYSQL_TYPE_TIME: c.adoType = adDBTime; c.decode = CellDecode::Time; break;
    case MYSQL_TYPE_BIT:
      // A BIT length counts bits. BIT(1) becomes a boolean; anything wider is carried in a 64-bit
      // integer.
      if (f.length == 1) {
        c.adoType = adBoolean;
        c.decode = CellDecode::BitBool;
      } else {
        c.adoType = adBigInt;
        c.decode = CellDecode::BitInt;
      }
      break;
    case MYSQL_TYPE_STRING:
      // ENUM and SET values can arrive as STRING marked by flags. They always become variable
      // text, whatever the charset number.
      if (f.flags & (ENUM_FLAG | SET_FLAG)) {
        c.adoType = adVarWChar;
        c.definedSize = characters;
        c.decode = CellDecode::Text;
      } else {
        text(adWChar, adBinary);
      }
      break;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET: text(adVarWChar, adVarBinary); break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_JSON: text(adLongVarWChar, adLongVarBinary); break;
    // Geometry is always bytes, sized in bytes, regardless of charset.
    case MYSQL_TYPE_GEOMETRY:
      c.adoType = adLongVarBinary;
      c.definedSize = bytes;
      c.decode = CellDecode::Bytes;
      break;
    // A column of type NULL, such as a bare NULL in a select list, becomes a one-character text
    // column whose cells all decode as Null.
    case MYSQL_TYPE_NULL:
      c.adoType = adVarWChar;
      c.definedSize = 1;
      c.decode = CellDecode::Null;
      nullable = true;
      break;
    // Any protocol type not listed above falls back to variable text, or variable bytes for the
    // binary charset.
    default: text(adVarWChar, adVarBinary); break;
  }
  // Updatable only when the column comes from a real table (org_table set), so computed
  // expressions are read-only. The key attribute follows the primary-key flag alone.
  c.attributes = (nullable ? adFldIsNullable | adFldMayBeNull : 0) | (c.orgTable.empty() ? 0 : adFldUpdatable) |
                 ((f.flags & PRI_KEY_FLAG) ? adFldKeyColumn : 0);
  return c;
}

// Copies of secrets that must not linger in freed memory.
class WipedString {
 public:
  // Keeps its own copy of the secret; the destructor zeroes it with explicit_bzero, which the
  // compiler may not drop as a dead store.
  explicit WipedString(std::string_view s) : s_(s) {}
  ~WipedString() { explicit_bzero(s_.data(), s_.size()); }
  // Copying is deleted so no unwiped duplicate of the secret can be made.
  WipedString(const WipedString&) = delete;
  WipedString& operator=(const WipedString&) = delete;
  const char* c_str() const { return s_.c_str(); }

 private:
  std::string s_;
};

// Passes empty text as a null pointer, so an empty host, database, socket or SSL setting reaches
// the client as "not given" rather than as an empty name.
const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

// Skips leading blanks, line breaks and opening parentheses, then compares four letters without
// case. " (LOAD DATA ..." passes; "select 'load'" does not.
bool StartsWithLoad(std::string_view sql) {
  while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\t' || sql.front() == '\r' || sql.front() == '\n' ||
                          sql.front() == '(')) {
    sql.remove_prefix(1);
  }
  return sql.size() >= 4 && strncasecmp(sql.data(), "load", 4) == 0;
}

// State for one local-file request. LocalInfileInit allocates it and LocalInfileEnd frees it;
// `error` holds the text LocalInfileError hands back.
struct LocalFile {
  FILE* file = nullptr;
  std::string error;
};

}  // namespace

// ---- ColumnInfo -------------------------------------------------------------------------------------

bool ColumnInfo::NotNull() const { return (flags & NOT_NULL_FLAG) != 0; }
bool ColumnInfo::PrimaryKey() const { return (flags & PRI_KEY_FLAG) != 0; }
bool ColumnInfo::AutoIncrement() const { return (flags & AUTO_INCREMENT_FLAG) != 0; }
bool ColumnInfo::Unsigned() const { return (flags & UNSIGNED_FLAG) != 0; }
// Binary is judged by charset number, the same test PlanColumn uses, not by the field's binary
// flag.
bool ColumnInfo::Binary() const { return charsetNumber == kBinaryCharset; }

// ---- Result -----------------------------------------------------------------------------------------

Result::Result(st_mysql_res* result) : result_(result) {
  // Plans every column once, at construction. For a streamed result max_length is still 0 here, so
  // a wide DECIMAL in such a result is carried as text.
  const unsigned int count = mysql_num_fields(result_);
  const MYSQL_FIELD* fields = mysql_fetch_fields(result_);
  columns_.reserve(count);
  for (unsigned int i = 0; i < count; ++i) columns_.push_back(PlanColumn(fields[i]));
}

// The result owns the client result set and frees it on destruction.
Result::~Result() { FreeResult(); }

// Also clears the row and length pointers, which point into the freed set. Afterwards FetchRow
// returns false and Cell throws "no current record".
void Result::FreeResult() {
  if (result_) mysql_free_result(result_);
  result_ = nullptr;
  row_ = nullptr;
  lengths_ = nullptr;
}

bool Result::FetchRow() {
  if (!result_) return false;
  row_ = mysql_fetch_row(result_);
  // Lengths are fetched only when there is a row. At the end of the rows both pointers are null,
  // which Cell reports as no current record.
  lengths_ = row_ ? mysql_fetch_lengths(result_) : nullptr;
  return row_ != nullptr;
}

// Empty span without a current row; otherwise one length per column.
std::span<const unsigned long> Result::FetchLength() const {
  if (!lengths_) return {};
  return {lengths_, columns_.size()};
}

// Zero without a result set. For a streamed result, mysql_num_rows is final only after all rows
// have been fetched.
uint64_t Result::NumRows() const { return result_ ? mysql_num_rows(result_) : 0; }

std::optional<std::string_view> Result::Cell(int32_t index) const {
  // The index is checked before the row, so a bad index is reported as out of range even when
  // there is no current row.
  if (index < 0 || static_cast<size_t>(index) >= columns_.size()) {
    throw Error(kErrBadPropertyIndex, "Subscript out of range", "IMySQL5_Recordset");
  }
  if (!row_) throw Error(adErrNoCurrentRecord, AdoErrorText(adErrNoCurrentRecord), "IMySQL5_Recordset");
  // SQL NULL gives nullopt, which is distinct from an empty value (a zero-length view).
  if (!row_[index]) return std::nullopt;
  return std::string_view(row_[index], lengths_[index]);
}

// Returns the first column whose name matches without case, or -1. Text accepts -1, so a missing
// column simply reads as empty.
int32_t Result::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (recordset_detail::CompareTextNoCase(columns_[i].name, name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

std::string Result::Text(int32_t index) const {
  // A negative index, a missing column from FieldIndex, reads as empty text, as does a NULL cell.
  if (index < 0) return {};
  const auto cell = Cell(index);
  return cell ? std::string(*cell) : std::string();
}

Variant Result::FieldValue(int32_t index) const {
  const auto cell = Cell(index);
  // NULL becomes a Null variant; any other value is decoded by the column's plan.
  return cell ? DecodeCell(Column(index), cell->data(), cell->size()) : Variant::Null();
}

std::vector<uint8_t> Result::BlobValue(int32_t index) const {
  const auto cell = Cell(index);
  // Both NULL and a zero-length value give an empty vector.
  if (!cell) return {};
  return std::vector<uint8_t>(cell->begin(), cell->end());
}

// ---- Session ----------------------------------------------------------------------------------------

Session::Session() {
  // mysql_init would set the library up on first use, but not safely from two threads at once.
  static std::once_flag once;
  // Runs mysql_library_init exactly once per process, however many sessions are created or on
  // which threads.
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

Session::~Session() { Close(); }

void Session::SetError(int32_t number, std::string description) {
  errNo_ = number;
  errDesc_ = std::move(description);
}

void Session::ClearError() {
  errNo_ = 0;
  errDesc_.clear();
}

// Takes the client's last error. If the library reports 0 after a failure, CR_UNKNOWN_ERROR is
// stored instead, so callers that test errNo_ != 0 still see the failure. Does nothing without a
// handle.
void Session::CaptureError() {
  if (!mysql_) return;
  errNo_ = static_cast<int32_t>(mysql_errno(mysql_));
  errDesc_ = CText(mysql_error(mysql_));
  if (errNo_ == 0) errNo_ = CR_UNKNOWN_ERROR;
}

// Without a handle, records kErrNotConnected; the public methods check this first.
bool Session::RequireOpen() {
  if (mysql_) return true;
  SetError(kErrNotConnected, "Connection not active");
  return false;
}

bool Session::Connect(std::string_view host, std::string_view user, std::string_view password, std::string_view db,
                      uint32_t port, const MySQL5_ConnectOptions& options) {
  // Closes first, so reconnecting drops the previous handle and resets the counters.
  Close();
  ClearError();
  MYSQL* m = mysql_init(nullptr);
  if (!m) {
    SetError(CR_OUT_OF_MEMORY, "Cannot create a client connection");
    return false;
  }
  const unsigned int timeout = options.connectTimeout;
  mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  // When no character set is given, utf8mb4 is used.
  mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, options.characterSet.empty() ? "utf8mb4" : options.characterSet.c_str());
  // The capability is announced so that LOAD DATA LOCAL works at all; the handler below decides
  // which file, if any, the server gets.
  const unsigned int localInfile = 1;
  mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &localInfile);
  mysql_set_local_infile_handler(m, &Session::LocalInfileInit, &Session::LocalInfileRead, &Session::LocalInfileEnd,
                                 &Session::LocalInfileError, this);
  // SSL settings are applied only when SSL is not disabled. Enforce makes the connection fail
  // instead of falling back to plain text; server-certificate checking is on only for
  // VerifyIdentity.
  if (options.sslMode != MySQL5_SslMode::Disabled) {
    mysql_optionsv(m, MYSQL_OPT_SSL_KEY, OrNull(options.sslKey));
    mysql_optionsv(m, MYSQL_OPT_SSL_CERT, OrNull(options.sslCert));
    mysql_optionsv(m, MYSQL_OPT_SSL_CA, OrNull(options.sslCa));
    mysql_optionsv(m, MYSQL_OPT_SSL_CAPATH, OrNull(options.sslCaPath));
    mysql_optionsv(m, MYSQL_OPT_SSL_CIPHER, OrNull(options.sslCipher));
    const my_bool enforce = 1;
    mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &enforce);
  }
  const my_bool verify = options.sslMode == MySQL5_SslMode::VerifyIdentity ? 1 : 0;
  mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);

  // Copies the views into NUL-terminated strings for the C API. The password copy is wiped when
  // Connect returns, on both paths.
  const std::string hostText(host), userText(user), dbText(db);
  const WipedString secret(password);
  // CLIENT_MULTI_RESULTS permits the multiple result sets that ClearLastQuery drains.
  // CLIENT_LOCAL_FILES pairs with the local-file handler set above.
  if (!mysql_real_connect(m, OrNull(hostText), userText.c_str(), secret.c_str(), OrNull(dbText), port,
                          OrNull(options.socket), CLIENT_MULTI_RESULTS | CLIENT_LOCAL_FILES)) {
    // On failure mysql_ is still null, so the error is read from m before m is closed; the session
    // stays closed.
    errNo_ = static_cast<int32_t>(mysql_errno(m));
    errDesc_ = CText(mysql_error(m));
    if (errNo_ == 0) errNo_ = CR_UNKNOWN_ERROR;
    mysql_close(m);
    return false;
  }
  mysql_ = m;
  return true;
}

void Session::Close() {
  if (mysql_) mysql_close(mysql_);
  mysql_ = nullptr;
  // A count of -1 means no count is known.
  affected_ = -1;
  matched_ = -1;
  insertId_ = 0;
}

bool Session::SetCharacterSetName(std::string_view name) {
  ClearError();
  if (!RequireOpen()) return false;
  const std::string text(name);
  // Switches the character set of the live connection. CharacterSetName reads it back, and
  // Load_Data_Infile names it for the file.
  if (mysql_set_character_set(mysql_, text.c_str()) != 0) {
    CaptureError();
    return false;
  }
  return true;
}

std::string Session::CharacterSetName() const { return mysql_ ? CText(mysql_character_set_name(mysql_)) : std::string(); }

void Session::ClearLastQuery() {
  if (!mysql_) return;
  // Drains result sets still pending from a multi-result statement; otherwise the next command is
  // refused as out of sync. It stops at the first error.
  while (mysql_more_results(mysql_)) {
    if (mysql_next_result(mysql_) != 0) break;
    if (MYSQL_RES* r = mysql_store_result(mysql_)) mysql_free_result(r);
  }
}

void Session::NoteStatementOutcome() {
  const my_ulonglong affected = mysql_affected_rows(mysql_);
  // The library's (my_ulonglong)-1 "no count" maps to -1.
  affected_ = affected == static_cast<my_ulonglong>(-1) ? -1 : static_cast<int64_t>(affected);
  insertId_ = mysql_insert_id(mysql_);
  matched_ = -1;
  if (const char* info = mysql_info(mysql_)) {
    unsigned long long matched = 0;
    // Matched rows come from the info text: "Rows matched: 3 Changed: 1 Warnings: 0" gives 3.
    // Statements with no such text leave -1.
    if (std::sscanf(info, "Rows matched: %llu", &matched) == 1) matched_ = static_cast<int64_t>(matched);
  }
}

bool Session::Query(std::string_view sql) {
  ClearError();
  if (!RequireOpen()) return false;
  ClearLastQuery();
  // Only a LOAD statement may be asked for a file, so only such a statement is kept for the check.
  if (StartsWithLoad(sql)) currentStatement_.assign(sql);
  const int rc = mysql_real_query(mysql_, sql.data(), static_cast<unsigned long>(sql.size()));
  currentStatement_.clear();
  allowedLocalFile_.clear();
  if (rc != 0) {
    CaptureError();
    // A failed statement leaves the affected count unknown.
    affected_ = -1;
    return false;
  }
  NoteStatementOutcome();
  return true;
}

std::unique_ptr<Result> Session::TakeResult(Rows rows) {
  if (!mysql_) return nullptr;
  // Streamed rows are read from the server as they are fetched; stored rows are all read at once.
  MYSQL_RES* r = rows == Rows::Streamed ? mysql_use_result(mysql_) : mysql_store_result(mysql_);
  if (!r) {
    // No result is also the answer for a statement without rows; only then is the count 0.
    if (mysql_field_count(mysql_) != 0) CaptureError();
    return nullptr;
  }
  return std::make_unique<Result>(r);
}

std::unique_ptr<Result> Session::StoreResult() { return TakeResult(Rows::Stored); }
std::unique_ptr<Result> Session::UseResult() { return TakeResult(Rows::Streamed); }

// Gives nullopt on failure, no row, NULL value or a bad index; errNo_ tells a failure from a NULL
// or an empty result.
std::optional<std::string> Session::ExecScalar(std::string_view sql, int32_t index) {
  if (!Query(sql)) return std::nullopt;
  std::unique_ptr<Result> r = StoreResult();
  if (!r || !r->FetchRow()) return std::nullopt;
  if (index < 0 || index >= r->FieldCount()) {
    SetError(kErrBadPropertyIndex, "Subscript out of range");
    return std::nullopt;
  }
  const auto cell = r->Cell(index);
  if (!cell) return std::nullopt;
  return std::string(*cell);
}

bool Session::HaveRecords(std::string_view sql) {
  if (!Query(sql)) return false;
  std::unique_ptr<Result> r = StoreResult();
  // False for failure and for an empty result alike.
  return r && r->NumRows() > 0;
}

bool Session::Restore(std::string_view script, int& failedLine) {
  failedLine = 0;
  ClearError();
  if (!RequireOpen()) return false;
  // SplitScript hands over each statement with its starting line. The statement's rows are stored
  // and freed so the next query is not out of sync, and StoreResult's error shows in errNo_. The
  // first failing statement stops the run and records its line.
  return SplitScript(script, [&](std::string_view statement, int line) {
    if (Query(statement)) {
      StoreResult();  // rows a statement returns are dropped
      if (errNo_ == 0) return true;
    }
    failedLine = line;
    return false;
  });
}

bool Session::StreamBroke() {
  // When FetchRow returns false on a streamed result, this tells the end of the rows from a broken
  // stream by the connection's error number.
  if (!mysql_ || mysql_errno(mysql_) == 0) return false;
  CaptureError();
  return true;
}

int64_t Session::ExecDML(std::string_view sql, std::span<const Variant> values) {
  // Without values the statement is sent as plain text. Any rows it returns are freed when `rows`
  // leaves scope.
  if (values.empty()) {
    if (!Query(sql)) return -1;
    // A statement that returns rows affects none; its rows are read and dropped.
    if (std::unique_ptr<Result> rows = StoreResult()) return 0;
    // affected_ was set by NoteStatementOutcome inside Query.
    return errNo_ ? -1 : affected_;
  }
  ClearError();
  if (!RequireOpen()) return -1;
  ClearLastQuery();
  MYSQL_STMT* stmt = mysql_stmt_init(mysql_);
  if (!stmt) {
    CaptureError();
    return -1;
  }
  // Closes the statement on every return, including the early error returns.
  struct StmtCloser {
    MYSQL_STMT* s;
    ~StmtCloser() { mysql_stmt_close(s); }
  } closer{stmt};
  // Reads the statement's own error, not the connection's. Like CaptureError, it substitutes
  // CR_UNKNOWN_ERROR for 0.
  auto fail = [&] {
    errNo_ = static_cast<int32_t>(mysql_stmt_errno(stmt));
    errDesc_ = CText(mysql_stmt_error(stmt));
    if (errNo_ == 0) errNo_ = CR_UNKNOWN_ERROR;
    affected_ = -1;
    return -1;
  };
  if (mysql_stmt_prepare(stmt, sql.data(), static_cast<unsigned long>(sql.size())) != 0) return fail();
  const unsigned long expected = mysql_stmt_param_count(stmt);
  // A placeholder count that differs from the number of values is rejected before any binding.
  if (expected != values.size()) {
    SetError(CR_PARAMS_NOT_BOUND, "The statement has " + std::to_string(expected) + " placeholders but " +
                                      std::to_string(values.size()) + " values were given");
    return -1;
  }

  // Storage for the bound values; the vectors are sized up front so pointers into them stay valid.
  const size_t n = values.size();
  std::vector<MYSQL_BIND> binds(n);
  std::vector<long long> integers(n);
  std::vector<double> reals(n);
  std::vector<MYSQL_TIME> times(n);
  std::vector<std::string> texts(n);
  std::vector<unsigned long> lengths(n);
  for (size_t i = 0; i < n; ++i) {
    const Variant& v = values[i];
    MYSQL_BIND& b = binds[i];
    // Zeroing leaves is_null and length null, so only the fields set below are used; Empty and
    // Null are sent as the NULL type.
    std::memset(&b, 0, sizeof b);
    try {
      switch (v.VarType()) {
        case vbEmpty:
        case vbNull: b.buffer_type = MYSQL_TYPE_NULL; break;
        case vbBoolean:
        case vbByte:
        case vbInteger:
        case vbLong:
        case vbLongLong:
          // The server's TRUE is 1, where the host's True is -1.
          integers[i] = v.VarType() == vbBoolean ? (CBool(v) ? 1 : 0) : CLngLng(v);
          b.buffer_type = MYSQL_TYPE_LONGLONG;
          b.buffer = &integers[i];
          break;
        case vbSingle:
        case vbDouble:
          reals[i] = CDbl(v);
          b.buffer_type = MYSQL_TYPE_DOUBLE;
          b.buffer = &reals[i];
          break;
        case vbCurrency:
          // Currency is sent as decimal text, so it reaches the server without binary rounding.
          texts[i] = NumberText(v);
          lengths[i] = texts[i].size();
          b.buffer_type = MYSQL_TYPE_NEWDECIMAL;
          b.buffer = texts[i].data();
          b.buffer_length = lengths[i];
          b.length = &lengths[i];
          break;
        // Only year through second are sent, always as DATETIME, so any fraction of a second is
        // lost.
        case vbDate: {
          const Date d = CDate(v);
          const DateParts p = d.Parts();
          MYSQL_TIME& t = times[i];
          std::memset(&t, 0, sizeof t);
          t.year = static_cast<unsigned>(p.year);
          t.month = static_cast<unsigned>(p.month);
          t.day = static_cast<unsigned>(p.day);
          t.hour = static_cast<unsigned>(p.hour);
          t.minute = static_cast<unsigned>(p.minute);
          t.second = static_cast<unsigned>(p.second);
          t.time_type = MYSQL_TIMESTAMP_DATETIME;
          b.buffer_type = MYSQL_TYPE_DATETIME;
          b.buffer = &t;
          break;
        }
        case vbString:
          texts[i] = std::string(v.StringView());
          lengths[i] = texts[i].size();
          b.buffer_type = MYSQL_TYPE_STRING;
          b.buffer = texts[i].data();
          b.buffer_length = lengths[i];
          b.length = &lengths[i];
          break;
        default:
          // Byte arrays are copied into the text storage and sent as a BLOB. Any other type is
          // refused, with its 1-based position in the message.
          if (v.IsByteArray()) {
            const auto& bytes = v.ByteArray();
            texts[i] = std::string(bytes.begin(), bytes.end());
            lengths[i] = texts[i].size();
            b.buffer_type = MYSQL_TYPE_BLOB;
            b.buffer = texts[i].data();
            b.buffer_length = lengths[i];
            b.length = &lengths[i];
            break;
          }
          SetError(kErrTypeMismatch, "Type mismatch: value " + std::to_string(i + 1) + " cannot be bound (" + TypeName(v) + ")");
          return -1;
      }
    } catch (const Error& e) {
      SetError(e.Number(), "Value " + std::to_string(i + 1) + ": " + e.Description());
      return -1;
    }
  }
  if (mysql_stmt_bind_param(stmt, binds.data()) != 0) return fail();
  if (mysql_stmt_execute(stmt) != 0) return fail();
  // A statement that returns rows has them stored and dropped and counts 0 affected, as in the
  // plain-text path.
  if (mysql_stmt_field_count(stmt) > 0) {
    mysql_stmt_store_result(stmt);
    mysql_stmt_free_result(stmt);
    affected_ = 0;
  } else {
    const my_ulonglong affected = mysql_stmt_affected_rows(stmt);
    affected_ = affected == static_cast<my_ulonglong>(-1) ? -1 : static_cast<int64_t>(affected);
  }
  // Prepared statements give no info text, so the matched count stays unknown.
  insertId_ = mysql_stmt_insert_id(stmt);
  matched_ = -1;
  return affected_;
}

// These information getters return empty text or 0 when there is no connection.
std::string Session::HostInfo() const { return mysql_ ? CText(mysql_get_host_info(mysql_)) : std::string(); }
std::string Session::ServerInfo() const { return mysql_ ? CText(mysql_get_server_info(mysql_)) : std::string(); }
uint64_t Session::ServerVersion() const { return mysql_ ? mysql_get_server_version(mysql_) : 0; }
uint64_t Session::ClientVersion() { return mysql_get_client_version(); }
std::string Session::ClientInfo() { return CText(mysql_get_client_info()); }
uint64_t Session::ThreadID() const { return mysql_ ? mysql_thread_id(mysql_) : 0; }

std::string Session::Stat() {
  ClearError();
  if (!RequireOpen()) return {};
  // Pending results are drained first; otherwise the stat request would be refused as out of sync.
  ClearLastQuery();
  const char* s = mysql_stat(mysql_);
  if (!s) CaptureError();
  return CText(s);
}

bool Session::Ping() {
  ClearError();
  if (!RequireOpen()) return false;
  ClearLastQuery();
  if (mysql_ping(mysql_) != 0) {
    CaptureError();
    return false;
  }
  return true;
}

bool Session::SelectDB(std::string_view db) {
  ClearError();
  if (!RequireOpen()) return false;
  ClearLastQuery();
  const std::string name(db);
  if (mysql_select_db(mysql_, name.c_str()) != 0) {
    CaptureError();
    return false;
  }
  return true;
}

std::string Session::SslCipher() const {
  if (!mysql_) return {};
  return CText(mysql_get_ssl_cipher(mysql_));
}

// Escapes on the live connection, following its character set. The buffer of 2n+1 bytes is the
// library's worst case. Without a handle, or when the library returns -1, it falls back to
// EscapeString.
std::string Session::Escape(std::string_view text) const {
  if (!mysql_) return EscapeString(text);
  std::string out(text.size() * 2 + 1, '\0');
  const unsigned long n =
      mysql_real_escape_string(mysql_, out.data(), text.data(), static_cast<unsigned long>(text.size()));
  if (n == static_cast<unsigned long>(-1)) return EscapeString(text);
  out.resize(n);
  return out;
}

// The allowance holds for the next Query only and takes precedence over the statement-text check
// in LocalInfileInit.
void Session::AllowLocalFile(std::string path) { allowedLocalFile_ = std::move(path); }

int Session::LocalInfileInit(void** state, const char* filename, void* userdata) {
  auto* self = static_cast<Session*>(userdata);
  // The state is allocated before any check, so LocalInfileError and LocalInfileEnd always have a
  // record to read and free.
  auto* local = new LocalFile;
  *state = local;
  const std::string_view requested = filename ? std::string_view(filename) : std::string_view();
  bool allowed = false;
  // An empty name is always refused. With an allowance, the name must equal it exactly. Without
  // one, the name must appear in the text of the current LOAD statement.
  if (!requested.empty()) {
    if (!self->allowedLocalFile_.empty()) {
      allowed = requested == self->allowedLocalFile_;
    } else {
      allowed = !self->currentStatement_.empty() && self->currentStatement_.find(requested) != std::string::npos;
    }
  }
  if (!allowed) {
    local->error = "The server asked for a local file the statement did not name";
    return 1;
  }
  // The file is opened in binary mode, so its bytes go to the server unchanged.
  local->file = std::fopen(std::string(requested).c_str(), "rb");
  if (!local->file) {
    local->error = "File not found: " + std::string(requested);
    return 1;
  }
  return 0;
}

int Session::LocalInfileRead(void* state, char* buffer, unsigned int length) {
  auto* local = static_cast<LocalFile*>(state);
  if (!local->file) return -1;
  // Returns the byte count. A count of 0 at end of file ends the upload; -1 signals a read error.
  const size_t n = std::fread(buffer, 1, length, local->file);
  if (n == 0 && std::ferror(local->file)) {
    local->error = "Cannot read the local file";
    return -1;
  }
  return static_cast<int>(n);
}

void Session::LocalInfileEnd(void* state) {
  auto* local = static_cast<LocalFile*>(state);
  // A null state is ignored; otherwise the file is closed and the state freed.
  if (!local) return;
  if (local->file) std::fclose(local->file);
  delete local;
}

int Session::LocalInfileError(void* state, char* message, unsigned int length) {
  auto* local = static_cast<LocalFile*>(state);
  const std::string text = local && !local->error.empty() ? local->error : "Cannot read the local file";
  // The message is cut to fit and always NUL-terminated: with length 10, at most 9 characters are
  // copied. A zero length writes nothing.
  if (length > 0) {
    const size_t n = std::min<size_t>(text.size(), length - 1);
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
  }
  return CR_UNKNOWN_ERROR;
}

}  // namespace corvana::mysql5
