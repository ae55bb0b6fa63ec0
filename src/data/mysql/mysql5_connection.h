// IMySQL5_Connection: a MySQL (MariaDB) client in the shape of the SQLite classes: connect, run
// statements, read results as recordsets, generate INSERT and UPDATE statements from a recordset
// row, back a database up to an SQL script and restore it, export query results.
//
// Two faces.
//   - The class's own members never throw: a failure stores ErrNo/ErrorDesc (also ErrMessage),
//     raises on.OnError and returns false, -1, an empty text or no recordset. Every member that
//     talks to the server clears the stored error first, so ErrNo() == 0 after a success.
//   - It is also a DataConnection, so Recordset::Open(sql, connection), Execute and OpenSchema work
//     as with any connection. Those follow the recordset library's protocol and throw
//     corvana::Error (the server's number and text); they store the error as well.
//
// Recordsets. Recordset(SQL) returns a client-side, static, batch-optimistic recordset holding
// every row, typed from the result's columns (see mysql5_bridge.cpp for the type table). When its
// columns come from one table the recordset writes its changes back through UpdateBatch (or at
// once, with an optimistic lock type): see mysql5_table_source.h. Requery runs the query again.
//
// Connecting. OpenConnection(host, user, password, port, database) or Open(connection string) with
// the keywords SERVER (or Host, Data Source), PORT, DATABASE (or Initial Catalog), UID (or User,
// User ID), PWD (or Password), SOCKET, SSLMODE (Disabled, Required, Verify_CA, Verify_Identity),
// SSLCA, SSLCAPATH, SSLCERT, SSLKEY, SSLCIPHER, CHARSET and Connect Timeout. TLS is used only when
// asked for; Verify_CA is treated as Verify_Identity (the client library checks the name too).
// The connection's character set is utf8mb4. The password is handed to the client library and not
// kept by this class.
//
// SQL built here quotes identifiers in backticks (backticks doubled) and values through the live
// connection's escaping (mysql_real_escape_string) or binds them; statements passed in are run as
// given.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <corvana/data/recordset/connection.h>
#include <corvana/data/mysql/mysql5_bridge.h>
#include <corvana/framework/event.h>
#include <corvana/framework/variant.h>
#include <corvana/platform/shell.h>

namespace corvana {

class Recordset;
class IMySQL5_Recordset;

enum MySQL_Connection_State : int32_t { MY_CONN_CLOSED = 0, MY_CONN_OPEN = 1 };
enum MySQL_FLUSH : int32_t {
  MY_FLUSH_ALL = 0,
  MY_FLUSH_HOSTS = 1,
  MY_FLUSH_LOGS = 2,
  MY_FLUSH_PRIVILEGES = 3,
  MY_FLUSH_STATUS = 4,
  MY_FLUSH_TABLES = 5,
  MY_FLUSH_TABLES_WITH_READ_LOCK = 6,
};
enum MySQL_LOCKTYPE : int32_t {
  MY_LOCK_READ = 1,
  MY_LOCK_READ_LOCAL = 2,
  MY_LOCK_WRITE = 3,
  MY_LOCK_LOW_PRIORITY_WRITE = 4,
};
enum MySQL_DIANOGSTICS : int32_t {
  MY_TABLE_ANALYZE = 1,
  MY_TABLE_CHECK = 2,
  MY_TABLE_OPTIMIZE = 3,
  MY_TABLE_REPAIR = 4,
};

class IMySQL5_Connection : public DataConnection {
 public:
  IMySQL5_Connection();
  ~IMySQL5_Connection() override;

  struct Events {
    // The stored error, after every failure.
    Event<int32_t, std::string> OnError;
  } on;

  std::string TypeName() const override { return "IMySQL5_Connection"; }

  // ---- Connecting ----
  // TLS, socket and time-out settings for the next OpenConnection.
  const MySQL5_ConnectOptions& ConnectOptions() const { return options_; }
  void ConnectOptions(const MySQL5_ConnectOptions& value) { options_ = value; }
  // Closes any open connection, connects, sets the character set. Port 0 takes the default 3306.
  bool OpenConnection(std::string_view Host, std::string_view UserName, std::string_view Password,
                      int32_t Port = 3306, std::string_view DBName = {});
  void CloseConnection();
  MySQL_Connection_State State() const;

  // ---- Statements ----
  // Runs a statement (stored "VIEW" queries expanded); rows it returns are read and dropped.
  bool Execute(std::string_view SQL);
  // Runs a statement with "?" placeholders bound to the values; the affected rows or -1.
  int64_t ExecDML(std::string_view SQL, const std::vector<Variant>& value = {});
  // Column Index (0-based) of the first row as the server wrote it; "" for no row or Null.
  std::string ExecScalar(std::string_view SQL, int32_t Index = 0);
  // The same as a value of the column's type; Null for no row.
  Variant SQL_Result(std::string_view SQL, int32_t Index = 0);
  bool HaveRecords(std::string_view SQL);
  // Every row as texts (Null as ""); the number of rows, or -1.
  int32_t GetArrayFromSQL(std::string_view SQL, std::vector<std::vector<std::string>>& sArrData);
  // The bytes of the first column of the first row.
  std::vector<uint8_t> GetByteArray(std::string_view SQL);
  int64_t Last_Insert_ID() const;
  int64_t AffectedRows() const;
  bool BeginTrans();
  bool CommitTrans();
  bool RollbackTrans();
  bool LockTable(std::string_view TableName, MySQL_LOCKTYPE LockType);
  bool Flush(MySQL_FLUSH FlushType);
  // ANALYZE, CHECK, OPTIMIZE or REPAIR TABLE; the server's report as a recordset.
  std::shared_ptr<corvana::Recordset> TableDiagnostics(std::string_view TableName, MySQL_DIANOGSTICS Diagnostics);
  bool SelectDB(std::string_view DBName);
  bool SetCharacterSet(std::string_view charset_name);
  bool Ping();

  // ---- Results ----
  // The rows of a query as a recordset (see the note above); nullptr on failure or for a statement
  // without rows.
  std::shared_ptr<corvana::Recordset> Recordset(std::string_view SQL);
  std::shared_ptr<IMySQL5_Recordset> OpenRecordset(std::string_view SQL);

  // ---- Statement text ----
  // "INSERT INTO `table` VALUES(...)" from the current row of RsX.
  std::string GenerateInsertStmt(corvana::Recordset& RsX, std::string_view TableName);
  // "UPDATE `table` SET `f` =... WHERE " + Conditions (run as given) from the current row of RsX.
  std::string GenerateUpdateStmt(corvana::Recordset& RsX, std::string_view TableName, std::string_view Conditions);
  // Escapes text for a '...' literal; with AddDelimiter the quotes are added.
  std::string ESC(std::string_view SQL, bool AddDelimiter = false) const;

  // ---- Scripts and files ----
  // Writes the current database as an SQL script; LngTickTime receives the milliseconds taken.
  bool BackUpDatabase(const std::string& StrFilename, int32_t& LngTickTime);
  // Runs a script written by BackUpDatabase (or any script of statements). An empty character set
  // means utf8mb4, the set the backup was written in.
  bool Restore(const std::string& StrFilename, std::string_view ChartsetName, int32_t& LngTickTime);
  // LOAD DATA LOCAL INFILE: the server reads the file from this machine. The rows loaded, or -1.
  int64_t Load_Data_Infile(const std::string& StrFilename, std::string_view sTableName);
  // Header row and rows, comma-separated; text quoted, binary values as "{BLOB}".
  bool ExportToCSV(std::string_view SQL, const std::string& sFileName);
  // A page with one table of the rows; every value HTML-escaped.
  bool ExportToHTML(std::string_view SQL, const std::string& sFileName, std::string_view Title);
  // The rows in the text format LOAD DATA reads by default (tab-separated, \N for Null, backslash
  // escapes), without a header: Load_Data_Infile reads it back.
  bool ExecSQLToFile(std::string_view SQL, const std::string& FileName);
  // A field-definition file for the query's columns (one section, one line per column).
  bool CreateTTX(const std::string& FileName, std::string_view SQL);
  // The rows as a spreadsheet workbook (see data/xlsx_export.h: bold header row, typed cells,
  // fitted columns) written to FileName; nothing is written when the query fails.
  bool ExportToExcel(std::string_view SQL, const std::string& FileName);
  // The same workbook in a new file of a private temporary folder, opened with the desktop's
  // default application for it (WorkbookOpener). When no application could be started the
  // workbook stays where it was written and error 429 names it.
  bool ExportToExcel(std::string_view SQL);
  // The program that opens the workbooks of ExportToExcel(SQL): the desktop's opener by default.
  const ShellOpener& WorkbookOpener() const { return workbookOpener_; }
  void WorkbookOpener(ShellOpener value) { workbookOpener_ = std::move(value); }

  // ---- Information ----
  int64_t ClientVersion() const;
  std::string ClientVersionInfo() const;
  int64_t ServerVersion() const;
  std::string ServerVersionInfo() const;
  std::string HostInfo() const;
  int64_t ConnectionID() const;
  std::string Stat();
  int32_t ErrNo() const { return errNo_; }
  const std::string& ErrorDesc() const { return errDesc_; }
  const std::string& ErrMessage() const { return errDesc_; }
  std::string CharacterSetName() const;
  std::string DBName();
  std::string UserName();
  std::string Uptime();
  // The cipher of the TLS session; "" when the connection is not encrypted.
  std::string SslCipher() const;
  // The client library's connection handle (MYSQL*), for code that calls it directly.
  void* ConnPTR() const;

  // ---- DataConnection ----
  void Open(std::string_view connectionString = {}, std::string_view userId = {}, std::string_view password = {},
            int32_t options = -1) override;
  void Close() override;
  std::shared_ptr<corvana::Recordset> Execute(std::string_view commandText, int32_t* recordsAffected,
                                              int32_t options) override;
  // adSchemaTables, adSchemaColumns, adSchemaProcedures, adSchemaViews of the current database (or
  // the catalog given as the first restriction; the third restriction narrows to one name).
  std::shared_ptr<corvana::Recordset> OpenSchema(SchemaEnum schema, const Variant& restrictions = Variant()) override;
  void OpenRecordset(corvana::Recordset& recordset, std::string_view source, CursorTypeEnum cursorType,
                     LockTypeEnum lockType, int32_t options) override;

  // The bridge session, shared with the recordsets that write back through it.
  const std::shared_ptr<mysql5::Session>& Session() const { return session_; }

 private:
  friend class IMySQL5_Recordset;
  // Whether a "VIEW name args" statement is looked up in xp_proc before it runs.
  enum class StatementText { AsGiven, ExpandStoredQueries };
  // Closes any open connection, connects and sets the character set; the error stored on failure.
  bool Connect(std::string_view host, std::string_view user, std::string_view password, int32_t port,
               std::string_view db, const MySQL5_ConnectOptions& options);
  bool RequireOpen();
  // Stores the session's last error (when there is one) and raises OnError; returns false.
  bool Fail();
  bool Fail(int32_t number, std::string description);
  void ClearError();
  // The statement to run: "VIEW" calls expanded.
  std::string Rewrite(std::string_view sql);
  // Runs a query and returns its stored rows: nullptr with the error stored on failure, nullptr
  // with ErrNo() 0 for a statement without rows. `ran` receives the statement actually run.
  std::unique_ptr<mysql5::Result> QueryRows(std::string_view sql, StatementText text, std::string* ran = nullptr);
  // Fills a closed recordset from a result: fields, rows, and the write-back source.
  void FillRecordset(corvana::Recordset& recordset, mysql5::Result& result, std::string sql,
                     CursorTypeEnum cursorType, LockTypeEnum lockType);
  std::shared_ptr<corvana::Recordset> RecordsetFromQuery(std::string_view sql, StatementText text, LockTypeEnum lockType);
  // The rows of an export as a read-only recordset; nullptr with the error stored (also for a
  // statement without rows).
  std::shared_ptr<corvana::Recordset> ExportRows(std::string_view sql);
  // Writes a file through a temporary one that replaces it only when `write` succeeded.
  bool WriteFile(const std::string& fileName, const std::function<bool(std::ostream&)>& write);
  // Runs a query and hands each row of its streamed result to `row` (after `columns` got the
  // column list); false with the error stored when the query, the stream or a callback failed.
  bool StreamRows(std::string_view sql, const std::function<bool(const mysql5::Result&)>& columns,
                  const std::function<bool(const mysql5::Result&)>& row);
  // The rows of a query standing on the first one; nullptr (error stored) without one or when the
  // column index is out of range.
  std::unique_ptr<mysql5::Result> FirstRow(std::string_view sql, int32_t index);

  std::shared_ptr<mysql5::Session> session_;
  MySQL5_ConnectOptions options_;
  ShellOpener workbookOpener_;
  int32_t errNo_ = 0;
  std::string errDesc_;
  Liveness liveness_;
};

}  // namespace corvana
