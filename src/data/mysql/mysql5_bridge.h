// The MySQL bridge: the client operations IMySQL5_Connection and IMySQL5_Recordset are written
// against, one member per operation (Connect, Query, StoreResult, FetchRow, FieldAdoType, ...), each
// a thin layer over one MariaDB Connector/C call. Nothing here builds SQL; the classes above decide
// which statements run and what is made of their results.
//
// Errors. A Session keeps the number and text of its last failure (the server's or the client
// library's, or one of its own below) until the next operation starts; nothing is thrown. The
// password handed to Connect is never kept: it goes to the client library and the temporary copy is
// wiped. Error texts come from the server or the client library, which do not repeat passwords.
//
//   3709  "Connection not active"   an operation on a session that is not connected
//   53    "File not found: ..."     a script or data file that cannot be opened
//   75    "Path/File access error: ..."  a file that cannot be written
//
// Local files. The server may ask the client for a local file while a LOAD DATA LOCAL statement
// runs; a hostile server could ask for any file at any time. A Session only hands out the file its
// own caller named: the one passed to AllowLocalFile for the next statement, or a file named in the
// text of a statement that itself starts with LOAD. Every other request is refused.
//
// Results. A Result owns one result set. A stored result (StoreResult) holds every row and may
// outlive the session; a streamed one (UseResult) must be read to its end or freed before the
// session runs another statement. Column metadata is read once into ColumnInfo, which also carries
// the recordset type chosen for the column (see FieldAdoType in mysql5_bridge.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/data/recordset/recordset_types.h>
#include <corvana/framework/variant.h>

struct st_mysql;
struct st_mysql_res;
struct st_mysql_stmt;

namespace corvana {

// TLS to the server. Disabled sends nothing encrypted; Required encrypts without checking whom it
// talks to; VerifyIdentity also checks the server's certificate against SslCa (or the system's
// authorities) and its name against the host.
enum class MySQL5_SslMode { Disabled, Required, VerifyIdentity };

// Connection settings beside host, user, password, port and database.
struct MySQL5_ConnectOptions {
  // The Unix socket used when the host is "localhost" (empty: the client library's default).
  std::string socket;
  MySQL5_SslMode sslMode = MySQL5_SslMode::Disabled;
  std::string sslCa;      // PEM file of the authorities that may sign the server's certificate
  std::string sslCaPath;  // folder of such files
  std::string sslCert;    // client certificate (PEM), when the server asks for one
  std::string sslKey;     // its private key (PEM)
  std::string sslCipher;
  uint32_t connectTimeout = 15;  // seconds
  // The connection's character set. utf8mb4 holds every UTF-8 text; the server's "utf8" (utf8mb3)
  // cannot store characters outside the Basic Multilingual Plane.
  std::string characterSet = "utf8mb4";
};

namespace mysql5 {

inline constexpr int32_t kErrNotConnected = adErrInvalidConnection;

// The server's and the client library's numbers the classes report for failures they find
// themselves, so a caller sees the number the server would have given.
inline constexpr int32_t kMySqlErrNoDatabase = 1046;        // ER_NO_DB_ERROR
inline constexpr int32_t kMySqlErrNoSuchTable = 1146;       // ER_NO_SUCH_TABLE
inline constexpr int32_t kMySqlErrAccessDenied = 1227;      // ER_SPECIFIC_ACCESS_DENIED_ERROR
inline constexpr int32_t kMySqlErrNoSuchRoutine = 1305;     // ER_SP_DOES_NOT_EXIST
inline constexpr int32_t kMySqlErrUnknown = 2000;           // CR_UNKNOWN_ERROR

// How a cell's text is turned into a value.
enum class CellDecode : uint8_t {
  Int,       // signed whole number
  UInt,      // unsigned whole number (error 6 above the largest signed 64-bit value)
  Real,      // floating or fixed-point number
  Date,      // DATE, DATETIME, TIMESTAMP ("0000-00-00" and other unstorable dates read as Null)
  Time,      // TIME, which may be negative or beyond 24 hours
  BitBool,   // BIT(1)
  BitInt,    // BIT(2..64), the raw big-endian bytes
  Text,      // any character data, kept as UTF-8
  Bytes,     // binary data
  Null,      // the type of a bare NULL
};

struct ColumnInfo {
  std::string name;       // the column's label in the result
  std::string orgName;    // the table column behind it ("" for an expression)
  std::string table;      // the table alias
  std::string orgTable;   // the table behind it ("" for an expression)
  std::string db;         // the database of orgTable
  int32_t mysqlType = 0;  // the protocol's type code
  uint32_t flags = 0;     // the protocol's column flags
  uint32_t charsetNumber = 0;
  uint32_t decimals = 0;
  uint64_t length = 0;     // declared width in bytes of the result's character set
  uint64_t maxLength = 0;  // longest value in a stored result, in bytes

  DataTypeEnum adoType = adVarWChar;
  int32_t definedSize = 0;  // characters for text, bytes for binary, 0 for the type's natural size
  uint8_t precision = 0;
  uint8_t numericScale = 0;
  int32_t attributes = 0;  // FieldAttributeEnum flags for the recordset field
  CellDecode decode = CellDecode::Text;

  bool NotNull() const;
  bool PrimaryKey() const;
  bool AutoIncrement() const;
  bool Unsigned() const;
  bool Binary() const;  // binary character set: bytes, not text
};

class Session;

class Result {
 public:
  explicit Result(st_mysql_res* result);
  ~Result();
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  // Moves to the next row; false at the end (or when the stream broke: see Failed).
  bool FetchRow();
  // Byte lengths of the current row's cells.
  std::span<const unsigned long> FetchLength() const;
  int32_t FieldCount() const { return static_cast<int32_t>(columns_.size()); }
  // Rows of a stored result; rows read so far of a streamed one.
  uint64_t NumRows() const;
  const ColumnInfo& Column(int32_t index) const { return columns_.at(static_cast<size_t>(index)); }
  const std::vector<ColumnInfo>& Columns() const { return columns_; }
  const std::string& FieldName(int32_t index) const { return Column(index).name; }
  // The index of the column of that name (any case), -1 when there is none.
  int32_t FieldIndex(std::string_view name) const;
  DataTypeEnum FieldAdoType(int32_t index) const { return Column(index).adoType; }
  int64_t FieldSize(int32_t index) const { return static_cast<int64_t>(Column(index).length); }
  int64_t FieldMaxLength(int32_t index) const { return static_cast<int64_t>(Column(index).maxLength); }
  int32_t FieldType(int32_t index) const { return Column(index).mysqlType; }
  int32_t FieldFlags(int32_t index) const { return static_cast<int32_t>(Column(index).flags); }
  bool HasRow() const { return row_ != nullptr; }
  // The current row's cells (nullptr for Null), FieldCount() of them, with FetchLength's lengths.
  const char* const* RowData() const { return row_; }
  // The current row's cell as raw bytes; nullopt for Null. Error 381 for a bad index, 3021 without
  // a current row.
  std::optional<std::string_view> Cell(int32_t index) const;
  // The cell's text as the server sent it; "" for Null and for an index of -1.
  std::string Text(int32_t index) const;
  // The cell as a value of the column's recordset type (Null for Null).
  Variant FieldValue(int32_t index) const;
  // The cell's bytes (empty for Null).
  std::vector<uint8_t> BlobValue(int32_t index) const;
  void FreeResult();

 private:
  friend class Session;
  st_mysql_res* result_;
  char** row_ = nullptr;
  unsigned long* lengths_ = nullptr;
  std::vector<ColumnInfo> columns_;
};

// One connection to a server.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Connect(std::string_view host, std::string_view user, std::string_view password, std::string_view db,
               uint32_t port, const MySQL5_ConnectOptions& options);
  void Close();
  bool IsOpen() const { return mysql_ != nullptr; }

  bool SetCharacterSetName(std::string_view name);
  std::string CharacterSetName() const;

  // Runs one statement as given. Results left over from the previous statement (a procedure's
  // extra result sets) are discarded first.
  bool Query(std::string_view sql);
  // The rows of the statement just run; nullptr when it has none (ErrNo() == 0) or on failure.
  std::unique_ptr<Result> StoreResult();
  std::unique_ptr<Result> UseResult();
  // Reads and drops any result sets still pending on the connection.
  void ClearLastQuery();
  // The first row's cell `index` of a query, as text; nullopt for no row, Null or failure.
  std::optional<std::string> ExecScalar(std::string_view sql, int32_t index = 0);
  // Runs a statement with "?" placeholders bound to the values (Null/Empty, Boolean, numbers,
  // Currency, Date, String, byte array); returns the affected rows or -1.
  int64_t ExecDML(std::string_view sql, std::span<const Variant> values);
  bool HaveRecords(std::string_view sql);
  // Runs the statements of a script in order (split as SplitScript does), dropping any rows they
  // return; stops at the first failure, whose line goes to failedLine.
  bool Restore(std::string_view script, int& failedLine);
  // After a streamed result ran out: whether it stopped because the connection failed (the error
  // is then stored).
  bool StreamBroke();

  uint64_t InsertID() const { return insertId_; }
  // Rows changed by the last statement; -1 after a failure or a statement that returned rows.
  int64_t AffectedRow() const { return affected_; }
  // "Rows matched" of the last UPDATE (rows found, changed or not); -1 when not reported.
  int64_t MatchedRows() const { return matched_; }

  int32_t ErrNo() const { return errNo_; }
  const std::string& ErrorDesc() const { return errDesc_; }
  void SetError(int32_t number, std::string description);
  void ClearError();

  std::string HostInfo() const;
  std::string ServerInfo() const;
  uint64_t ServerVersion() const;
  static uint64_t ClientVersion();
  static std::string ClientInfo();
  uint64_t ThreadID() const;
  std::string Stat();
  bool Ping();
  bool SelectDB(std::string_view db);
  // The cipher of the TLS session, "" when the connection is not encrypted.
  std::string SslCipher() const;

  // Escapes text for a '...' literal: mysql_real_escape_string on the live connection (which
  // follows its character set and the server's NO_BACKSLASH_ESCAPES mode), or an escaping that
  // suits every mode when there is no connection.
  std::string Escape(std::string_view text) const;

  // Lets the server read `path` once, during the next statement (LOAD DATA LOCAL INFILE).
  void AllowLocalFile(std::string path);

  st_mysql* MyPTR() const { return mysql_; }

 private:
  bool RequireOpen();
  enum class Rows { Stored, Streamed };
  std::unique_ptr<Result> TakeResult(Rows rows);
  void CaptureError();
  void NoteStatementOutcome();
  static int LocalInfileInit(void** state, const char* filename, void* userdata);
  static int LocalInfileRead(void* state, char* buffer, unsigned int length);
  static void LocalInfileEnd(void* state);
  static int LocalInfileError(void* state, char* message, unsigned int length);

  st_mysql* mysql_ = nullptr;
  int32_t errNo_ = 0;
  std::string errDesc_;
  int64_t affected_ = -1;
  int64_t matched_ = -1;
  uint64_t insertId_ = 0;
  // The file the server may ask for during the current statement (see the note above).
  std::string allowedLocalFile_;
  std::string currentStatement_;
};

}  // namespace mysql5
}  // namespace corvana
