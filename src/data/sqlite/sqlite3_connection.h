// SQLite3_Connection: one SQLite database (SQLCipher engine), with password keys, stored queries,
// statement history, prepared statements, conversions to recordsets, schema lists, backups,
// exports and a script interpreter.
//
// Keys. A password is never used or kept as given: the key is the first DefaultPasswordLength
// characters of its MD5 text from the utility component's hashing object, joined with the MD5 text
// of the key phrase (KeyPhrase, "vaultkeyphrase" unless set); the engine derives the page key from
// that with its own salted key derivation. Only the derived key text is kept, while the database is
// open, to reopen it (RestoreDB, ChangeDatabasePassword) and to key the copies it writes. A wrong
// password fails when the first page is read ("file is encrypted or is not a database") before
// anything is written, so the file stays as it was. Without a hashing object no key can be made and
// a password is refused rather than ignored.
//
// Stored queries. Every database gets the table xp_proc (view_name, param_list, xSQL, def_param,
// opt_param, comment) with the row "master" = "select * from sqlite_master". "VIEW name args"
// statements are expanded from it (see sqlite3_rewriter.h); their arguments are bound, never pasted.
//
// Errors. Nothing is thrown to the caller except by the members of the DataConnection interface
// (Open, Execute with three arguments, OpenRecordset with a recordset, OpenSchema), which behave as
// the recordset library's connection does. Every other member stores the failure (ErrDescription,
// ErrorNo: the engine's code and message, or the numbers of SQLite3ErrorNumber), raises OnError and
// returns false, -1, 0, an empty text or a null pointer. Each Execute clears the last error first.
//
// Safety of SQL. Names the library puts into statements (tables, columns, database aliases) are
// quoted as identifiers, values it supplies are bound parameters. Statements the caller passes
// (Execute, Recordset, Prepare, ...) run as given.
//
// The loop. Execute, the result loops and the copy loops yield to the host's loop (DoEvents) when an
// Application runs on this thread. While one of them runs, CloseDB, the Open members and the members
// that replace the file refuse with kSQLiteErrBusy; destroying the connection from an event raised
// inside its own call is not supported.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/data/recordset/connection.h>
#include <corvana/data/recordset/recordset.h>
#include <corvana/data/sqlite/sqlite3_errors.h>
#include <corvana/framework/event.h>
#include <corvana/framework/variant.h>
#include <corvana/platform/error.h>

namespace corvana {

class Picture;
class SQLite3_Recordset;

namespace sqlite3_detail {
class Database;
class Statement;
class LuaInterpreter;
struct RewrittenStatement;
}  // namespace sqlite3_detail

class SQLite3_Connection : public DataConnection {
 public:
  SQLite3_Connection();
  ~SQLite3_Connection() override;

  std::string TypeName() const override { return "SQLite3_Connection"; }

  struct Events {
    // After every Execute on an open connection: the statement as given, 0, elapsed milliseconds.
    Event<std::string, int32_t, int32_t> ExecuteHistory;
    // After every stored failure: ErrorNo, ErrDescription.
    Event<int32_t, std::string> OnError;
  } on;

  // ---- Opening ----
  bool OpenDB(const std::string& DBPath, const std::string& DatabasePassword = {});
  bool OpenDB3(const std::string& DBPath, const std::string& DatabasePassword, int32_t Int_DefPwdLength);
  bool OpenMemorDB();
  void CloseDB();
  // Reopens the open file keyed with this password.
  void DatabasePassword(const std::string& password);
  // Re-keys the open file (an empty password removes the key; a new one encrypts a plain file).
  void ChangeDatabasePassword(const std::string& password);
  void Synchronous(bool value);
  void TimeOut(int32_t milliseconds);
  int32_t DefaultPasswordLength() const { return defaultPasswordLength_; }
  // 1 to 32 characters of the password's hash.
  void DefaultPasswordLength(int32_t value);
  // The second text hashed into every key (a setting, so that applications can use their own).
  void KeyPhrase(std::string_view phrase);

  // ---- Statements ----
  bool BeginTrans();
  bool CommitTrans();
  bool RollbackTrans();
  // Rewrites and runs every statement of the text; rows of queries are stepped through and dropped.
  bool Execute(std::string_view SQL);
  // Runs a script file between BEGIN and COMMIT (ROLLBACK when a statement fails).
  bool ExecuteFromFile(const std::string& sFileName);
  // Runs an INSERT and returns the new row's id (-1 on failure).
  int64_t InsertSQL(std::string_view SQL);
  // The engine's message for the statement: "not an error" when it compiles.
  std::string VerifySQL(std::string_view sQuery);

  // ---- The prepared statement (parameter indices are 1-based) ----
  bool Prepare(std::string_view SQL);
  bool BindValue(int32_t Index, const Variant& Data);
  bool BindFile(int32_t Index, const std::string& FileName);
  bool BindPicture(int32_t Index, const Picture& Pic);
  // Runs the statement to its end; returns the rows changed (-1 on failure). The statement is reset
  // afterwards, its bindings kept, so it can run again with new values.
  int32_t ExecuteNonQuery();
  // Runs the statement and finalizes it.
  bool UpdateStatement();
  // Drops the bound values and resets the statement (it stays prepared).
  void CancelUpdate();
  void Finalize();

  // ---- Results ----
  // The rows of a query as an open recordset on its first row (null on failure); changes written
  // back with UpdateBatch go to the query's table (see sqlite3_ado.h).
  std::shared_ptr<corvana::Recordset> Recordset(std::string_view SQL);
  std::shared_ptr<corvana::Recordset> Get_ADORS(std::string_view SQL) { return Recordset(SQL); }
  // "SELECT ROWID,* FROM" the table (without ROWID for views and tables without one).
  std::shared_ptr<corvana::Recordset> OpenTable(std::string_view TableName);
  std::shared_ptr<SQLite3_Recordset> OpenRecordset(std::string_view SQL);
  // The first column of the first row as text ("" when there is none).
  std::string ExecScalar(std::string_view SQL);
  // Rows of texts; returns the number of rows (-1 on failure).
  int32_t GetArrayFromSQL(std::string_view SQL, std::vector<std::vector<std::string>>& sArrData);
  bool HaveRecords(std::string_view SQL);

  // ---- Schema ----
  bool TableExists(std::string_view TableName);
  std::shared_ptr<SQLite3_Recordset> TableInfo(std::string_view TableName);
  std::shared_ptr<corvana::Recordset> TableInfoEx(std::string_view TableName);
  std::shared_ptr<SQLite3_Recordset> Index_List(std::string_view TableName);
  std::shared_ptr<corvana::Recordset> IndexList(std::string_view TableName);
  std::shared_ptr<corvana::Recordset> Database_List();
  // Variable_name / Value rows describing the database.
  std::shared_ptr<corvana::Recordset> ShowVariables();
  // The check's lines joined with line feeds ("ok" for a sound database).
  std::string integrity_check();
  bool Vacuum();
  // The key columns (joined with ",") and the declared type of the key, from the table's pk
  // columns; false when the table has none.
  bool KeyInfo(std::string_view TableName, std::string& KeyColumnNames, std::string& KeyType);

  // ---- Attached databases, backups and copies ----
  bool AttachDB(const std::string& DBfilename, std::string_view dbAlias, const std::string& dbPassword = {});
  bool DetachDB(std::string_view DBName);
  // A copy of the main database at DestFileName (replaced when it exists), keyed with NewPassword,
  // or with the current key when none is given.
  bool BackupDB(const std::string& DestFileName, const std::string& NewPassword = {});
  // As BackupDB, but never replaces an existing file (error 58).
  bool CopyDB(const std::string& DestFileName, const std::string& NewPassword = {});
  // Puts a backup in place of the open file: the backup is checked first (it must open with
  // BackupPassword, or with the current key when none is given), the current file is kept as
  // "<name>.yyyy.mm.dd.hh.mm.ss.old.db3", and the restored database is keyed like the current one.
  bool RestoreDB(const std::string& BackupFileName, const std::string& BackupPassword = {});
  // A script of the schema: DROP TABLE IF EXISTS and CREATE for every table, then the other objects.
  bool BackUpStructureDB(const std::string& FileName);

  // ---- Exports ----
  bool ExportTableDataToSQLFile(std::string_view TableName, const std::string& DestFileName);
  // Comma-separated with a header line; text quoted when it needs to be; blobs as "{BLOB}".
  bool ExecSQLtoCSV(std::string_view SQL, const std::string& FileName);
  // Tab-separated with a header line.
  bool ExecSQLToFile(std::string_view SQL, const std::string& FileName);
  // The recordset XML that Recordset::Open reads back.
  bool SQLtoXML(std::string_view SQL, const std::string& FileName);
  // A field-definition file: one line per column, "name<TAB>type<TAB>length<TAB>sample".
  bool CreateTTX(const std::string& FileName, std::string_view SQL);

  // ---- Statement generators ----
  std::string GenerateInsertStmt(const corvana::Recordset& RsX, std::string_view TableName);
  // By the ROWID field when the recordset has one, else by the table's primary key.
  std::string DeleteStmt(std::string_view TableName, const corvana::Recordset& Rs);

  // ---- Values ----
  int64_t LastInsertID() const;
  int32_t Changes() const;
  const std::string& ErrDescription() const { return errDescription_; }
  int32_t ErrorNo() const { return errorNo_; }
  std::string Version() const;
  const std::string& Path() const { return path_; }
  int32_t PageSize();
  const std::string& ActiveDBName() const { return activeDBName_; }
  void ActiveDBName(std::string_view name);
  int32_t TickTime() const { return tickTime_; }
  std::string MD5(std::string_view PlainText);

  // ---- Script interpreter ----
  void LuaClearStack();
  bool LuaDoString(std::string_view script);
  // A stack value (1-based index, negative from the top) or a global variable, as text.
  std::string LuaToString(const Variant& indexOrName);
  // Runs a script and returns a global variable as text.
  std::string LuaToDoString(std::string_view script, std::string_view variableName);
  double LuaToNumber(const Variant& indexOrName);
  // string.format(format, values...), kept in the global String_Output.
  std::string LuaStringPrintF(std::string_view format, std::span<const Variant> values = {});
  // Runs a script and returns its first result as text.
  std::string Exec(std::string_view script);
  // Exec of the script LuaStringPrintF makes.
  std::string ExecPrintF(std::string_view format, std::span<const Variant> values = {});

  // ---- The recordset library's connection ----
  // "Data Source=<file or :memory:>;Password=<password>". Raises the engine's error.
  void Open(std::string_view connectionString = {}, std::string_view userId = {}, std::string_view password = {},
            int32_t options = -1) override;
  void Close() override;
  // Queries return their rows; other statements run and return a closed recordset.
  std::shared_ptr<corvana::Recordset> Execute(std::string_view commandText, int32_t* recordsAffected,
                                              int32_t options) override;
  // adSchemaTables, adSchemaColumns, adSchemaProcedures (the stored queries), adSchemaViews.
  std::shared_ptr<corvana::Recordset> OpenSchema(SchemaEnum schema, const Variant& restrictions = Variant()) override;
  void OpenRecordset(corvana::Recordset& recordset, std::string_view source, CursorTypeEnum cursorType,
                     LockTypeEnum lockType, int32_t options) override;

  // ---- For SQLite3_Recordset ----
  const std::shared_ptr<sqlite3_detail::Database>& EngineDatabase() const { return db_; }
  // The rewritten statement (stored queries expanded, left/right renamed); throws Error.
  sqlite3_detail::RewrittenStatement Rewrite(std::string_view sql);
  // Stores an error and raises OnError (also for failures of the recordsets of this connection).
  void Fail(const Error& error);
  Liveness::Guard Watch() const { return liveness_.Watch(); }

 private:
  enum class XpProcStyle { Text, Sized };
  // Marks a long operation, during which the host's loop runs and the file must stay open.
  struct BusyScope {
    explicit BusyScope(SQLite3_Connection& c) : connection(c) { ++connection.busy_; }
    ~BusyScope() { --connection.busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    SQLite3_Connection& connection;
  };

  template <class R, class F>
  R Guarded(R failed, F&& body);
  void RequireDatabase(std::string_view source) const;
  void RequireIdle(std::string_view source) const;
  void ClearError();
  std::string DeriveKey(const std::string& password);
  void OpenFile(const std::string& path, const std::string& key, XpProcStyle style);
  void CloseEngine();
  void RunScript(std::string_view sql);
  std::string Qualified(std::string_view table) const;
  // Primary key columns in key order: name and declared type.
  std::vector<std::pair<std::string, std::string>> KeyColumns(std::string_view table);
  void ExportMain(const std::string& destination, const std::string& key, bool replace);
  void WriteRows(std::string_view sql, const std::string& fileName, char separator, bool csv);

  std::shared_ptr<sqlite3_detail::Database> db_;
  std::unique_ptr<sqlite3_detail::Statement> prepared_;
  std::unique_ptr<sqlite3_detail::LuaInterpreter> lua_;
  std::string path_;
  std::string key_;
  std::string keyPhrase_ = "vaultkeyphrase";
  std::string activeDBName_ = "main";
  std::string errDescription_;
  int32_t errorNo_ = 0;
  int32_t tickTime_ = 0;
  int32_t defaultPasswordLength_ = 32;
  int32_t timeout_ = 0;
  int busy_ = 0;
  Liveness liveness_;
};

template <class R, class F>
R SQLite3_Connection::Guarded(R failed, F&& body) {
  return StoreFailures(liveness_, std::move(failed), std::forward<F>(body), [this](const Error& e) { Fail(e); });
}

}  // namespace corvana
