/*
 * Implements SQLite3_Connection: it opens plain, keyed and in-memory database files, runs
 * statements and whole scripts, keeps one reusable prepared statement, returns query results as
 * recordsets, lists schema objects, attaches databases and hosts a lazily created script
 * interpreter. Every open goes through OpenFile, which proves the key with a first read and
 * creates the xp_proc table of stored queries when it is absent. db_, path_, key_ and
 * activeDBName_ are the state the other methods share, and table names are qualified with
 * activeDBName_. The statement-running methods pass their text through Rewrite, which expands
 * calls of stored queries found in xp_proc. Most public methods run their work inside Guarded with
 * a fallback result, while the ADO-style overloads near the end call their Require and Throw
 * helpers outside it. Passwords become keys through DeriveKey, and keys are overwritten with Wipe
 * once used.
 */
#include <corvana/data/sqlite/sqlite3_connection.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <corvana/data/sqlite/sqlite3_ado.h>
#include <corvana/data/sqlite/sqlite3_engine.h>
#include <corvana/data/sqlite/sqlite3_lua.h>
#include <corvana/data/sqlite/sqlite3_recordset.h>
#include <corvana/data/sqlite/sqlite3_rewriter.h>
#include <corvana/framework/format.h>
#include <corvana/render/my_functions.h>
#include <corvana/render/picture.h>

namespace corvana {

using namespace sqlite3_detail;

namespace {

// The unqualified sqlite_master is the main database's, so this counts the xp_proc table of the
// file just opened. A result of zero makes OpenFile create the table.
constexpr const char* kXpProcCount = "select count(*) from sqlite_master where type='table' and tbl_name='xp_proc';";
// Seeds xp_proc with one stored query named master, which selects the schema table.
constexpr const char* kMasterRow = "insert into xp_proc(view_name,xSQL) values('master','select * from sqlite_master');";

// Builds the creation script for xp_proc. Sized declares VARCHAR columns with the primary key
// inline, and the other form declares TEXT columns with a separate PRIMARY KEY clause. Both forms
// make view_name the key and end with the master row.
std::string XpProcScript(bool sized) {
  // The leading lines are SQL comments, so the engine skips them and they only label the script.
  std::string script = "-- Created date: " + DateTimeText(Now()) + "\n-- Stored queries of the Corvana library\n";
  script += sized ? "CREATE TABLE xp_proc (view_name VARCHAR(20) PRIMARY KEY, param_list VARCHAR(255), xSQL TEXT, "
                    "def_param VARCHAR(255), opt_param VARCHAR(255), comment TEXT);\n"
                  : "CREATE TABLE xp_proc (view_name TEXT, param_list TEXT, xSQL TEXT, def_param TEXT, opt_param TEXT, "
                    "comment TEXT, PRIMARY KEY (view_name));\n";
  return script + kMasterRow;
}

// OPENSSL_cleanse overwrites the bytes in a way the compiler may not remove as a dead store. The
// clear() then leaves the string empty, so a wiped key reads as "no key".
void Wipe(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

SQLite3_Connection::SQLite3_Connection() = default;

// The engine is closed before key_ is wiped, so the handle does not outlive the object and the
// key's bytes do not stay in memory.
SQLite3_Connection::~SQLite3_Connection() {
  CloseEngine();
  Wipe(key_);
}

// ---- Errors ---------------------------------------------------------------------------------------

void SQLite3_Connection::Fail(const Error& error) {
  // The error is recorded in the members before the event fires, so a handler that reads the
  // connection's error sees this one.
  errorNo_ = error.Number();
  errDescription_ = error.Description();
  // The event receives local copies, not the members themselves.
  int32_t number = errorNo_;
  std::string description = errDescription_;
  on.OnError.Raise(number, description);
}

void SQLite3_Connection::ClearError() {
  errorNo_ = 0;
  errDescription_.clear();
}

void SQLite3_Connection::RequireDatabase(std::string_view source) const {
  if (!db_ || !db_->IsOpen()) throw Error{kSQLiteErrNotOpen, "The database not open!", std::string(source)};
}

void SQLite3_Connection::RequireIdle(std::string_view source) const {
  // Any nonzero busy_ refuses the call. This keeps a reentrant call, for example from an event
  // handler, from closing or reopening the database under a running operation.
  if (busy_ > 0) {
    throw Error{kSQLiteErrBusy, "The connection is busy with another operation", std::string(source)};
  }
}

// ---- Opening --------------------------------------------------------------------------------------

void SQLite3_Connection::DefaultPasswordLength(int32_t value) {
  // For example, 0 becomes 1 and 40 becomes 32. The value is the number of characters of the
  // password's hash that DeriveKey keeps.
  defaultPasswordLength_ = std::clamp(value, 1, 32);
}

void SQLite3_Connection::KeyPhrase(std::string_view phrase) { keyPhrase_ = std::string(phrase); }

// The key is the first defaultPasswordLength_ characters of the password's hash followed by the
// whole hash of keyPhrase_. With a length of 8, that is eight hash characters plus the full phrase
// hash. An empty password gives an empty key, which every caller treats as an unkeyed database.
std::string SQLite3_Connection::DeriveKey(const std::string& password) {
  if (password.empty()) return {};
  std::unique_ptr<HashingObject> hashing = CurrentMyFunctions().NewHashingObject();
  std::string hash = hashing ? hashing->MD5(password) : std::string();
  std::string phrase = hashing ? hashing->MD5(keyPhrase_) : std::string();
  // Without a hashing object, no key can be made. Refusing here keeps a password from silently
  // opening the file as if it were unkeyed.
  if (hash.empty() || phrase.empty()) {
    throw Error{kSQLiteErrInvalidCall, "The password cannot be used: no hashing object is available to make the key",
                "OpenDB"};
  }
  std::string key = hash.substr(0, static_cast<size_t>(defaultPasswordLength_)) + phrase;
  // Only the password hash is wiped. Its prefix now lives in key, which the caller must wipe.
  Wipe(hash);
  return key;
}

void SQLite3_Connection::OpenFile(const std::string& path, const std::string& key, XpProcStyle style) {
  sqlite3* raw = nullptr;
  // Opening with SQLITE_OPEN_CREATE makes a missing file a new empty database rather than an
  // error.
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOpenThreadFlags, nullptr);
  // The handle is wrapped before rc is checked. The engine returns a handle even when opening
  // fails, so ThrowEngineError can read its message while db holds it.
  auto db = std::make_shared<Database>(raw);
  if (rc != SQLITE_OK) ThrowEngineError(raw, "OpenDB");
  // The key must be applied before the first read, because the engine uses it to decrypt pages. A
  // wrong key does not fail here; it fails at the query below.
  if (!key.empty() && sqlite3_key(raw, key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
    ThrowEngineError(raw, "OpenDB");
  }
  // A timeout of zero leaves the engine's default, so a busy database fails at once.
  if (timeout_ > 0) sqlite3_busy_timeout(raw, timeout_);
  RegisterFunctions(raw);
  // The first read proves the key; a wrong one fails here, before anything is written.
  if (CLngLng(QueryValue(db, kXpProcCount, {}, "OpenDB")) == 0) {
    char* message = nullptr;
    // The savepoint makes the table creation and the master row one unit that can be undone
    // together if either step fails.
    const std::string script = "SAVEPOINT xp_open;\n" + XpProcScript(style == XpProcStyle::Sized) + "\nRELEASE xp_open;";
    // sqlite3_exec hands back an error message the engine allocated. It is copied into text before
    // sqlite3_free releases it.
    const int created = sqlite3_exec(raw, script.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    if (created != SQLITE_OK) {
      // The rollback undoes a half-made table, and the release then ends the savepoint, so no
      // transaction is left open.
      sqlite3_exec(raw, "ROLLBACK TO xp_open; RELEASE xp_open;", nullptr, nullptr, nullptr);
      // A read-only database is still worth opening; anything else is a failure.
      if ((created & 0xFF) != SQLITE_READONLY) ThrowEngineCode(created, "OpenDB", text);
    }
  }
  // The members change only after every step above succeeded. When OpenFile throws, db_, path_ and
  // key_ keep their previous values, and the local db releases the new handle.
  db_ = std::move(db);
  path_ = path;
  key_ = key;
  activeDBName_ = "main";
}

void SQLite3_Connection::CloseEngine() {
  // The prepared statement belongs to the engine connection, so it is released before that
  // connection is closed.
  prepared_.reset();
  if (db_) {
    db_->Close();
    db_.reset();
  }
}

bool SQLite3_Connection::OpenDB(const std::string& DBPath, const std::string& DatabasePassword) {
  return Guarded(false, [&] {
    RequireIdle("OpenDB");
    if (DBPath.empty()) throw Error{kSQLiteErrInvalidCall, "No database file was given", "OpenDB"};
    // The key is derived before any open database is closed, so a hashing failure leaves the
    // current database open.
    std::string key = DeriveKey(DatabasePassword);
    if (State() == adStateOpen) CloseDB();
    OpenFile(DBPath, key, XpProcStyle::Text);
    Wipe(key);
    // Records the file as the DataConnection's connection string, so State() reports the
    // connection open.
    DataConnection::Open("Data Source=" + QuoteIdentifier(DBPath));
    return true;
  });
}

bool SQLite3_Connection::OpenDB3(const std::string& DBPath, const std::string& DatabasePassword,
                                 int32_t Int_DefPwdLength) {
  // The clamped length stays set for later keys, including keys for AttachDB and password changes.
  DefaultPasswordLength(Int_DefPwdLength);
  return OpenDB(DBPath, DatabasePassword);
}

bool SQLite3_Connection::OpenMemorDB() {
  return Guarded(false, [&] {
    RequireIdle("OpenMemorDB");
    if (State() == adStateOpen) CloseDB();
    // An in-memory database takes no key. Each open gives a new, empty database with a fresh
    // xp_proc table.
    OpenFile(":memory:", {}, XpProcStyle::Sized);
    DataConnection::Open("Data Source=:memory:");
    return true;
  });
}

void SQLite3_Connection::CloseDB() {
  Guarded(false, [&] {
    RequireIdle("CloseDB");
    CloseEngine();
    Wipe(key_);
    path_.clear();
    activeDBName_ = "main";
    // DataConnection::Close is called only when it is open, so CloseDB is also harmless on a
    // connection that was never opened.
    if (State() == adStateOpen) DataConnection::Close();
    return true;
  });
}

// Does not change the file's key. It reopens the same file with the key derived from password, and
// the first read in OpenFile proves that key or throws.
void SQLite3_Connection::DatabasePassword(const std::string& password) {
  Guarded(false, [&] {
    RequireDatabase("DatabasePassword");
    RequireIdle("DatabasePassword");
    if (path_ == ":memory:") throw Error{kSQLiteErrInvalidCall, "An in-memory database has no key", "DatabasePassword"};
    const std::string path = path_;
    // The old key is kept so the file can be reopened as it was if the new key does not read it.
    std::string oldKey = key_;
    std::string key = DeriveKey(password);
    CloseEngine();
    try {
      OpenFile(path, key, XpProcStyle::Sized);
    } catch (const Error&) {
      // The key does not open the file: keep the database open as it was.
      OpenFile(path, oldKey, XpProcStyle::Sized);
      Wipe(oldKey);
      throw;
    }
    Wipe(oldKey);
    Wipe(key);
    return true;
  });
}

void SQLite3_Connection::ChangeDatabasePassword(const std::string& password) {
  Guarded(false, [&] {
    RequireDatabase("ChangeDatabasePassword");
    RequireIdle("ChangeDatabasePassword");
    if (path_ == ":memory:") {
      throw Error{kSQLiteErrInvalidCall, "An in-memory database has no key", "ChangeDatabasePassword"};
    }
    std::string key = DeriveKey(password);
    // When the file is keyed and a new key is given, the engine re-encrypts in place under the
    // current handle, and key_ takes the new key.
    if (!key_.empty() && !key.empty()) {
      if (sqlite3_rekey(db_->Get(), key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
        ThrowEngineError(db_->Get(), "ChangeDatabasePassword");
      }
      Wipe(key_);
      key_ = std::move(key);
      return true;
    }
    // Both keys empty means an unkeyed file is being set to no password, so nothing needs to
    // change.
    if (key_.empty() && key.empty()) return true;
    // Between a plain and a keyed file the engine cannot re-key in place: a converted copy is
    // written, proven to open, and put in place of the file.
    const std::string path = path_;
    // For example, a file named data.db gets the copy data.db.rekey next to it. This is the name
    // the rename below moves over the original.
    const std::string converted = path + ".rekey";
    ExportMain(converted, key, true);
    {
      sqlite3* raw = nullptr;
      // The copy is opened read-only, so the check cannot change it.
      sqlite3_open_v2(converted.c_str(), &raw, SQLITE_OPEN_READONLY | kOpenThreadFlags, nullptr);
      auto check = std::make_shared<Database>(raw);
      if (!key.empty()) sqlite3_key(raw, key.data(), static_cast<int>(key.size()));
      // quick_check returns the single row ok when the pages read cleanly. With a keyed copy, this
      // also proves the new key decrypts it.
      if (CStr(QueryValue(check, "PRAGMA quick_check", {}, "ChangeDatabasePassword")) != "ok") {
        std::filesystem::remove(converted);
        throw Error{SQLITE_CORRUPT, "The re-keyed copy failed its check; the database was left as it was",
                    "ChangeDatabasePassword"};
      }
    }
    std::string oldKey = key_;
    // The engine is closed before the rename so the original file is not held open while it is
    // replaced.
    CloseEngine();
    std::error_code ec;
    // The error_code overload reports a failure in ec instead of throwing, so the original file
    // can be reopened with the old key below.
    std::filesystem::rename(converted, path, ec);
    if (ec) {
      OpenFile(path, oldKey, XpProcStyle::Text);
      Wipe(oldKey);
      throw Error{kSQLiteErrFileAccess, "The re-keyed copy cannot replace the file: " + ec.message(),
                  "ChangeDatabasePassword"};
    }
    Wipe(oldKey);
    OpenFile(path, key, XpProcStyle::Text);
    Wipe(key);
    return true;
  });
}

void SQLite3_Connection::Synchronous(bool value) {
  if (db_) Execute(value ? "PRAGMA synchronous=2" : "PRAGMA synchronous=0");
}

void SQLite3_Connection::TimeOut(int32_t milliseconds) {
  // A negative value becomes 0. The value is stored even when no database is open, and OpenFile
  // applies it to the next open when it is above zero.
  timeout_ = std::max(0, milliseconds);
  if (db_ && db_->IsOpen()) sqlite3_busy_timeout(db_->Get(), timeout_);
}

// ---- Statements -----------------------------------------------------------------------------------

RewrittenStatement SQLite3_Connection::Rewrite(std::string_view sql) {
  RewrittenStatement out;
  // Only a call of a stored query is looked up. Any other text skips the xp_proc query.
  if (std::optional<ViewCall> call = ParseViewCall(sql)) {
    StoredQuery query;
    bool found = false;
    try {
      // The lookup uses activeDBName_'s xp_proc and ignores case in the name, so a call to MyQuery
      // finds a row named myquery.
      Statement lookup = PrepareSingle(
          db_,
          "select param_list, xSQL, def_param, opt_param from " + QuoteIdentifier(activeDBName_) +
              ".xp_proc where view_name = ?1 COLLATE NOCASE",
          "Execute");
      Bind(lookup.Get(), 1, Variant(call->name), "Execute");
      if (lookup.Step("Execute") == SQLITE_ROW) {
        query.paramList = ColumnText(lookup.Get(), 0);
        query.sql = ColumnText(lookup.Get(), 1);
        query.defParam = ColumnText(lookup.Get(), 2);
        query.optParam = ColumnText(lookup.Get(), 3);
        found = true;
      }
    } catch (const Error&) {
      // No xp_proc in this database: the statement goes to the engine as it is.
    }
    // A found row with empty SQL counts as not found, and the call text is then passed on
    // unchanged.
    if (found && !query.sql.empty()) out = ExpandStoredQuery(query, call->arguments);
  }
  // out.sql is still empty when the text was no stored-query call, when no row matched, or when
  // the expansion gave nothing.
  if (out.sql.empty()) out.sql = std::string(sql);
  // RenameLeftRight is applied to every statement, whether or not it was expanded.
  out.sql = RenameLeftRight(out.sql);
  return out;
}

void SQLite3_Connection::RunScript(std::string_view sql) {
  const RewrittenStatement rewritten = Rewrite(sql);
  std::string_view rest = rewritten.sql;
  bool first = true;
  for (;;) {
    std::string_view next;
    // Prepare compiles one statement and points next at the rest of the text. An empty Statement
    // means nothing is left to run.
    Statement stmt = sqlite3_detail::Prepare(db_, rest, &next);
    if (!stmt) break;
    // Parameters from a stored-query expansion are bound to the first statement only.
    if (first) BindNamed(stmt.Get(), rewritten.parameters, "Execute");
    first = false;
    HostYield rows;
    while (stmt.Step("Execute") == SQLITE_ROW) rows.Tick();
    rest = next;
    HostYield::Maybe();
  }
}

bool SQLite3_Connection::Execute(std::string_view SQL) {
  ClearError();
  // Fails through Fail instead of throwing, so OnError fires and the caller gets false.
  if (!db_ || !db_->IsOpen()) {
    Fail(Error{kSQLiteErrNotOpen, "The database not open!", "Execute"});
    return false;
  }
  // The script and the history event may hand control to the host. alive is tested before the
  // connection's members are touched again.
  Liveness::Guard alive = liveness_.Watch();
  const auto start = std::chrono::steady_clock::now();
  bool ok;
  {
    BusyScope busy(*this);
    ok = Guarded(false, [&] {
      RunScript(SQL);
      return true;
    });
  }
  if (!alive) return ok;
  tickTime_ = ElapsedMilliseconds(start);
  std::string statement(SQL);
  int32_t rows = 0;
  int32_t tick = tickTime_;
  // A handler that returns false skips the final host yield. The row count is always reported as
  // 0.
  if (!on.ExecuteHistory.Raise(statement, rows, tick) || !alive) return ok;
  HostYield::Now();
  return ok;
}

// The db_ test makes these return false without raising OnError when no database object exists.
bool SQLite3_Connection::BeginTrans() { return db_ && Execute("BEGIN"); }
bool SQLite3_Connection::CommitTrans() { return db_ && Execute("COMMIT"); }
bool SQLite3_Connection::RollbackTrans() { return db_ && Execute("ROLLBACK"); }

bool SQLite3_Connection::ExecuteFromFile(const std::string& sFileName) {
  std::vector<uint8_t> bytes;
  // Reading the file runs inside Guarded before BEGIN, so a missing file starts no transaction.
  if (!Guarded(false, [&] {
        RequireDatabase("ExecuteFromFile");
        bytes = ReadFileBytes(sFileName);
        return true;
      })) {
    return false;
  }
  if (!Execute("BEGIN")) return false;
  std::string_view script(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Editors put a byte-order mark in front of UTF-8 files; the engine would read it as a token.
  if (script.substr(0, 3) == "\xEF\xBB\xBF") script.remove_prefix(3);
  if (Execute(script)) return Execute("COMMIT");
  // Keep the script's error, not the rollback's result.
  const Error failure{errorNo_, errDescription_, "ExecuteFromFile"};
  Execute("ROLLBACK");
  errorNo_ = failure.Number();
  errDescription_ = failure.Description();
  return false;
}

int64_t SQLite3_Connection::InsertSQL(std::string_view SQL) {
  // Returns -1 on failure. On success, the value is the connection's last inserted rowid, which
  // stays at an earlier insert's value when the statement inserted nothing.
  return Execute(SQL) ? LastInsertID() : -1;
}

// Compiles every statement of the rewritten text without running any of them. It returns the first
// compile error's description, or the engine's text for SQLITE_OK when all statements compile.
std::string SQLite3_Connection::VerifySQL(std::string_view sQuery) {
  return Guarded(std::string(), [&] {
    RequireDatabase("VerifySQL");
    const RewrittenStatement rewritten = Rewrite(sQuery);
    std::string_view rest = rewritten.sql;
    try {
      for (;;) {
        std::string_view next;
        Statement stmt = sqlite3_detail::Prepare(db_, rest, &next);
        if (!stmt) break;
        rest = next;
      }
    } catch (const Error& e) {
      return e.Description();
    }
    return std::string(sqlite3_errstr(SQLITE_OK));
  });
}

// ---- The prepared statement -----------------------------------------------------------------------

bool SQLite3_Connection::Prepare(std::string_view SQL) {
  return Guarded(false, [&] {
    RequireDatabase("Prepare");
    // The old statement is released first. When the new text fails to compile, prepared_ is left
    // empty rather than holding the previous statement.
    prepared_.reset();
    prepared_ = std::make_unique<Statement>(PrepareSingle(db_, SQL, "Prepare"));
    return true;
  });
}

bool SQLite3_Connection::BindValue(int32_t Index, const Variant& Data) {
  return Guarded(false, [&] {
    if (!prepared_) ThrowNotOpen("BindValue");
    // Require yields the engine statement for prepared_. The index is passed to Bind as given.
    Bind(prepared_->Require("BindValue"), Index, Data, "BindValue");
    return true;
  });
}

bool SQLite3_Connection::BindFile(int32_t Index, const std::string& FileName) {
  return Guarded(false, [&] {
    if (!prepared_) ThrowNotOpen("BindFile");
    sqlite3_stmt* stmt = prepared_->Require("BindFile");
    // The whole file is read into memory and bound as bytes.
    BindBytes(stmt, Index, ReadFileBytes(FileName), "BindFile");
    return true;
  });
}

bool SQLite3_Connection::BindPicture(int32_t Index, const Picture& Pic) {
  return Guarded(false, [&] {
    if (!prepared_) ThrowNotOpen("BindPicture");
    sqlite3_stmt* stmt = prepared_->Require("BindPicture");
    BindBytes(stmt, Index, PictureBytes(Pic), "BindPicture");
    return true;
  });
}

int32_t SQLite3_Connection::ExecuteNonQuery() {
  const int32_t changed = Guarded(int32_t{-1}, [&] {
    if (!prepared_) ThrowNotOpen("ExecuteNonQuery");
    prepared_->Require("ExecuteNonQuery");
    // Rows are stepped and discarded until the statement is done.
    while (prepared_->Step("ExecuteNonQuery") == SQLITE_ROW) {
    }
    // sqlite3_changes counts rows changed by the last completed INSERT, UPDATE or DELETE. A
    // statement that changes nothing keeps the earlier count.
    const int32_t n = sqlite3_changes(db_->Get());
    // Reset lets the statement run again with its current bindings, since a reset keeps bound
    // values. The function returns -1 on failure.
    prepared_->Reset();
    return n;
  });
  HostYield::Maybe();
  return changed;
}

bool SQLite3_Connection::UpdateStatement() {
  const bool ok = ExecuteNonQuery() >= 0;
  // The statement is finalized whether or not it succeeded, so a new Prepare is needed before the
  // next run.
  Finalize();
  return ok;
}

void SQLite3_Connection::CancelUpdate() {
  if (!prepared_) return;
  if (sqlite3_stmt* stmt = prepared_->Get()) {
    // Reset stops any run in progress, and clear_bindings sets every parameter to NULL. The
    // statement itself stays prepared.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
}

void SQLite3_Connection::Finalize() { prepared_.reset(); }

// ---- Results --------------------------------------------------------------------------------------

std::shared_ptr<corvana::Recordset> SQLite3_Connection::Recordset(std::string_view SQL) {
  return Guarded(std::shared_ptr<corvana::Recordset>(), [&] {
    RequireDatabase("Recordset");
    BusyScope busy(*this);
    RewrittenStatement rewritten = Rewrite(SQL);
    std::shared_ptr<corvana::Recordset> rs =
        QueryToRecordset(db_, BoundQuery{std::move(rewritten.sql), std::move(rewritten.parameters)}, "Recordset");
    // The connection is attached only when a shared_ptr owns it. Otherwise the recordset is
    // returned without one.
    if (std::shared_ptr<DataConnection> self = weak_from_this().lock()) rs->ActiveConnection(std::move(self));
    return rs;
  });
}

std::shared_ptr<corvana::Recordset> SQLite3_Connection::OpenTable(std::string_view TableName) {
  return Guarded(std::shared_ptr<corvana::Recordset>(), [&] {
    RequireDatabase("OpenTable");
    const std::string table = Qualified(TableName);
    // Views and WITHOUT ROWID tables have no rowid; the probe tells without running anything.
    sqlite3_stmt* probe = nullptr;
    const std::string test = "SELECT ROWID FROM " + table;
    const bool hasRowid = sqlite3_prepare_v2(db_->Get(), test.c_str(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    BusyScope busy(*this);
    // Including the rowid gives the write-back source a way to locate rows even in tables without
    // a declared key. The alias fixes the field's name as ROWID.
    std::shared_ptr<corvana::Recordset> rs = QueryToRecordset(
        db_, BoundQuery{(hasRowid ? "SELECT ROWID AS ROWID,* FROM " : "SELECT * FROM ") + table, {}}, "OpenTable");
    if (std::shared_ptr<DataConnection> self = weak_from_this().lock()) rs->ActiveConnection(std::move(self));
    return rs;
  });
}

std::shared_ptr<SQLite3_Recordset> SQLite3_Connection::OpenRecordset(std::string_view SQL) {
  // The SQLite3_Recordset is tied to this connection. nullptr signals that its statement failed to
  // compile.
  auto rs = std::make_shared<SQLite3_Recordset>(*this);
  if (!rs->Prepare(SQL)) return nullptr;
  return rs;
}

std::string SQLite3_Connection::ExecScalar(std::string_view SQL) {
  return Guarded(std::string(), [&] {
    RequireDatabase("ExecScalar");
    // The text goes to the engine without Rewrite, so stored-query calls are not expanded. Only
    // the first column of the first row is read, and the result is empty when there is no row or
    // no column.
    Statement stmt = PrepareSingle(db_, SQL, "ExecScalar");
    if (stmt.Step("ExecScalar") != SQLITE_ROW || sqlite3_column_count(stmt.Get()) == 0) return std::string();
    return ColumnText(stmt.Get(), 0);
  });
}

int32_t SQLite3_Connection::GetArrayFromSQL(std::string_view SQL, std::vector<std::vector<std::string>>& sArrData) {
  // The output is cleared before anything can fail. A failure midway leaves the rows read so far
  // and returns -1.
  sArrData.clear();
  return Guarded(int32_t{-1}, [&] {
    RequireDatabase("GetArrayFromSQL");
    BusyScope busy(*this);
    Statement stmt = PrepareSingle(db_, SQL, "GetArrayFromSQL");
    const int columns = sqlite3_column_count(stmt.Get());
    HostYield yield;
    while (stmt.Step("GetArrayFromSQL") == SQLITE_ROW) {
      std::vector<std::string>& row = sArrData.emplace_back();
      row.reserve(static_cast<size_t>(columns));
      // Every value is read as text, whatever its stored type.
      for (int c = 0; c < columns; ++c) row.push_back(ColumnText(stmt.Get(), c));
      yield.Tick();
    }
    return static_cast<int32_t>(sArrData.size());
  });
}

bool SQLite3_Connection::HaveRecords(std::string_view SQL) {
  return Guarded(false, [&] {
    RequireDatabase("HaveRecords");
    Statement stmt = PrepareSingle(db_, SQL, "HaveRecords");
    // Only the first step is taken. One row is enough to return true.
    return stmt.Step("HaveRecords") == SQLITE_ROW;
  });
}

// ---- Schema ---------------------------------------------------------------------------------------

std::string SQLite3_Connection::Qualified(std::string_view table) const {
  // Both parts are quoted. A table named t in database main gives the two quoted names joined by a
  // dot.
  return QuoteIdentifier(activeDBName_) + "." + QuoteIdentifier(table);
}

bool SQLite3_Connection::TableExists(std::string_view TableName) {
  return Guarded(false, [&] {
    RequireDatabase("TableExists");
    // Only type 'table' counts, so a view of the same name is not found. The comparison ignores
    // case, as the engine's own name lookup does.
    const Variant count = QueryValue(db_,
                                     "select count(*) from " + QuoteIdentifier(activeDBName_) +
                                         ".sqlite_master where type='table' and name = ?1 COLLATE NOCASE",
                                     {Variant(TableName)}, "TableExists");
    return CLngLng(count) > 0;
  });
}

std::shared_ptr<SQLite3_Recordset> SQLite3_Connection::TableInfo(std::string_view TableName) {
  return OpenRecordset("PRAGMA " + QuoteIdentifier(activeDBName_) + ".table_info(" + QuoteIdentifier(TableName) + ")");
}

std::shared_ptr<corvana::Recordset> SQLite3_Connection::TableInfoEx(std::string_view TableName) {
  return Recordset("PRAGMA " + QuoteIdentifier(activeDBName_) + ".table_info(" + QuoteIdentifier(TableName) + ")");
}

std::shared_ptr<SQLite3_Recordset> SQLite3_Connection::Index_List(std::string_view TableName) {
  return OpenRecordset("pragma " + QuoteIdentifier(activeDBName_) + ".index_list(" + QuoteIdentifier(TableName) + ")");
}

std::shared_ptr<corvana::Recordset> SQLite3_Connection::IndexList(std::string_view TableName) {
  return Recordset("pragma " + QuoteIdentifier(activeDBName_) + ".index_list(" + QuoteIdentifier(TableName) + ")");
}

std::shared_ptr<corvana::Recordset> SQLite3_Connection::Database_List() { return Recordset("PRAGMA database_list;"); }

std::vector<std::pair<std::string, std::string>> SQLite3_Connection::KeyColumns(std::string_view table) {
  // The columns of table_info are cid, name, type, notnull, dflt_value and pk, in that order,
  // which fixes the indexes read below.
  Statement info = PrepareSingle(
      db_, "PRAGMA " + QuoteIdentifier(activeDBName_) + ".table_info(" + QuoteIdentifier(table) + ")", "KeyInfo");
  std::vector<std::pair<int, std::pair<std::string, std::string>>> keyed;
  while (info.Step("KeyInfo") == SQLITE_ROW) {
    // pk is a column's 1-based position in the primary key, or 0 when the column is not part of
    // it.
    const int pk = sqlite3_column_int(info.Get(), 5);
    if (pk > 0) keyed.push_back({pk, {ColumnText(info.Get(), 1), ColumnText(info.Get(), 2)}});
  }
  // Sorting by that position puts a composite key in declared key order. For example, b with pk 2
  // and a with pk 1 come out as a, b.
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::pair<std::string, std::string>> keys;
  for (auto& k : keyed) keys.push_back(std::move(k.second));
  return keys;
}

bool SQLite3_Connection::KeyInfo(std::string_view TableName, std::string& KeyColumnNames, std::string& KeyType) {
  KeyColumnNames.clear();
  KeyType.clear();
  return Guarded(false, [&] {
    RequireDatabase("KeyInfo");
    const std::vector<std::pair<std::string, std::string>> keys = KeyColumns(TableName);
    for (const auto& key : keys) {
      if (!KeyColumnNames.empty()) KeyColumnNames += ",";
      KeyColumnNames += key.first;
    }
    // KeyType is the declared type of the first key column only.
    if (!keys.empty()) KeyType = keys.front().second;
    return !keys.empty();
  });
}

std::shared_ptr<corvana::Recordset> SQLite3_Connection::ShowVariables() {
  return Guarded(std::shared_ptr<corvana::Recordset>(), [&] {
    RequireDatabase("ShowVariables");
    std::vector<std::vector<Variant>> rows;
    auto add = [&](std::string name, std::string value) {
      rows.push_back({Variant(std::move(name)), Variant(std::move(value))});
    };
    auto pragma = [&](const char* sql) { return CStr(QueryValue(db_, sql, {}, "ShowVariables")); };
    add("Filename", path_);
    std::error_code ec;
    // For an in-memory database, or when file_size fails, the size is reported as 0. The
    // error_code overload returns a max value on error, which is why ec is tested.
    const auto size = path_ == ":memory:" ? 0 : std::filesystem::file_size(path_, ec);
    add("Filesize", std::to_string(ec ? 0 : size));
    add("Page Size", pragma("PRAGMA page_size;"));
    add("Cache Size", pragma("PRAGMA cache_size;"));
    static const char* const kSynchronous[] = {"OFF", "NORMAL", "FULL", "EXTRA"};
    const std::string sync = pragma("PRAGMA synchronous;");
    const int level = sync.empty() ? -1 : std::atoi(sync.c_str());
    add("Synchronous", level >= 0 && level <= 3 ? kSynchronous[level] : sync);
    add("Encoding", pragma("PRAGMA encoding;"));
    add("temp store", pragma("PRAGMA temp_store;"));
    add("short column names", pragma("PRAGMA short_column_names;"));
    add("legacy file format", pragma("PRAGMA legacy_file_format;"));
    add("full column names", pragma("PRAGMA full_column_names;"));
    add("read uncommitted", pragma("PRAGMA read_uncommitted;"));
    // Adds one row per object type, such as table or index, with its count from the main
    // database's schema.
    Statement counts = PrepareSingle(db_, "select distinct type,count(*) from sqlite_master group by type", "ShowVariables");
    while (counts.Step("ShowVariables") == SQLITE_ROW) add(ColumnText(counts.Get(), 0), ColumnText(counts.Get(), 1));
    return ValuesRecordset({{"Variable_name", adVarWChar}, {"Value", adVarWChar}}, rows);
  });
}

std::string SQLite3_Connection::integrity_check() {
  return Guarded(std::string(), [&] {
    RequireDatabase("integrity_check");
    BusyScope busy(*this);
    Statement stmt = PrepareSingle(db_, "PRAGMA integrity_check;", "integrity_check");
    std::string result;
    while (stmt.Step("integrity_check") == SQLITE_ROW) {
      if (!result.empty()) result += '\n';
      result += ColumnText(stmt.Get(), 0);
    }
    return result;
  });
}

bool SQLite3_Connection::Vacuum() { return Execute("VACUUM"); }

// ---- Attachments ----------------------------------------------------------------------------------

bool SQLite3_Connection::AttachDB(const std::string& DBfilename, std::string_view dbAlias, const std::string& dbPassword) {
  return Guarded(false, [&] {
    RequireDatabase("AttachDB");
    // An empty password gives an empty key, which is used only when the KEY clause is added.
    std::string key = DeriveKey(dbPassword);
    std::vector<Variant> params{Variant(DBfilename)};
    // The file name is bound as a parameter, and the alias is quoted, so neither is spliced into
    // the SQL as raw text.
    std::string sql = "ATTACH DATABASE ?1 AS " + QuoteIdentifier(dbAlias);
    if (!dbPassword.empty()) {
      sql += " KEY ?2";
      params.emplace_back(key);
    }
    // The local key is wiped after it has been copied into params.
    Wipe(key);
    Run(db_, sql, params, "AttachDB");
    return true;
  });
}

bool SQLite3_Connection::DetachDB(std::string_view DBName) {
  return Guarded(false, [&] {
    RequireDatabase("DetachDB");
    Run(db_, "DETACH DATABASE " + QuoteIdentifier(DBName), {}, "DetachDB");
    // When the active database is detached, later qualified names fall back to main. The names are
    // compared with ASCII case ignored.
    if (UpperAscii(DBName) == UpperAscii(activeDBName_)) activeDBName_ = "main";
    return true;
  });
}

// ---- Values ---------------------------------------------------------------------------------------

int64_t SQLite3_Connection::LastInsertID() const {
  // Returns 0 when no database is open.
  return db_ && db_->IsOpen() ? sqlite3_last_insert_rowid(db_->Get()) : 0;
}

int32_t SQLite3_Connection::Changes() const { return db_ && db_->IsOpen() ? sqlite3_changes(db_->Get()) : 0; }

std::string SQLite3_Connection::Version() const { return sqlite3_libversion(); }

int32_t SQLite3_Connection::PageSize() {
  return Guarded(int32_t{0}, [&] {
    RequireDatabase("PageSize");
    return CLng(QueryValue(db_, "PRAGMA " + QuoteIdentifier(activeDBName_) + ".page_size", {}, "PageSize"));
  });
}

// An empty name means main. Any other name is taken as given and is only checked when a query uses
// it.
void SQLite3_Connection::ActiveDBName(std::string_view name) { activeDBName_ = name.empty() ? "main" : std::string(name); }

std::string SQLite3_Connection::MD5(std::string_view PlainText) {
  std::unique_ptr<HashingObject> hashing = CurrentMyFunctions().NewHashingObject();
  // Returns an empty string when no hashing object is available.
  return hashing ? hashing->MD5(PlainText) : std::string();
}

// ---- Script interpreter ---------------------------------------------------------------------------

namespace {

LuaInterpreter& Interpreter(std::unique_ptr<LuaInterpreter>& lua) {
  // The interpreter is created on first use and then kept for the connection's lifetime, so
  // globals persist between calls.
  if (!lua) lua = std::make_unique<LuaInterpreter>();
  return *lua;
}

}  // namespace

void SQLite3_Connection::LuaClearStack() {
  // Does nothing before the interpreter exists.
  if (lua_) lua_->ClearStack();
}

bool SQLite3_Connection::LuaDoString(std::string_view script) {
  return Guarded(false, [&] {
    Interpreter(lua_).DoString(script);
    return true;
  });
}

std::string SQLite3_Connection::LuaToString(const Variant& indexOrName) {
  return Guarded(std::string(), [&] { return Interpreter(lua_).ToString(indexOrName); });
}

std::string SQLite3_Connection::LuaToDoString(std::string_view script, std::string_view variableName) {
  return Guarded(std::string(), [&] {
    LuaInterpreter& lua = Interpreter(lua_);
    lua.DoString(script);
    // The name is passed as a Variant, the form LuaToString also takes.
    return lua.ToString(Variant(variableName));
  });
}

double SQLite3_Connection::LuaToNumber(const Variant& indexOrName) {
  return Guarded(0.0, [&] { return Interpreter(lua_).ToNumber(indexOrName); });
}

std::string SQLite3_Connection::LuaStringPrintF(std::string_view format, std::span<const Variant> values) {
  return Guarded(std::string(), [&] { return Interpreter(lua_).StringPrintF(format, values); });
}

namespace {

// Runs a chunk and returns its first result as text, leaving the stack as it was.
std::string RunForResult(LuaInterpreter& lua, std::string_view script) {
  // For example, with 3 values on the stack, a chunk that returns two values raises the size to 5.
  // Index 4 is read, and SetTop(3) drops both results.
  const int before = lua.StackSize();
  lua.DoString(script);
  std::string result = lua.StackSize() > before ? lua.ToString(Variant(before + 1)) : std::string();
  lua.SetTop(before);
  return result;
}

}  // namespace

std::string SQLite3_Connection::Exec(std::string_view script) {
  return Guarded(std::string(), [&] { return RunForResult(Interpreter(lua_), script); });
}

std::string SQLite3_Connection::ExecPrintF(std::string_view format, std::span<const Variant> values) {
  return Guarded(std::string(), [&] {
    LuaInterpreter& lua = Interpreter(lua_);
    // The formatted text is itself run as the chunk.
    return RunForResult(lua, lua.StringPrintF(format, values));
  });
}

// ---- The recordset library's connection -----------------------------------------------------------

void SQLite3_Connection::Open(std::string_view connectionString, std::string_view userId, std::string_view password,
                              int32_t options) {
  RequireIdle("Open");
  // Unlike OpenDB, this refuses an open connection instead of closing it first.
  if (State() == adStateOpen) ThrowAdoError(adErrObjectOpen, "Open");
  if (!connectionString.empty()) ConnectionString(connectionString);
  const std::string file = ConnectionSetting("Data Source");
  // The password argument wins over the Password setting, which wins over Pwd.
  std::string secret = !password.empty() ? std::string(password) : ConnectionSetting("Password");
  if (secret.empty()) secret = ConnectionSetting("Pwd");
  if (file.empty()) ThrowAdoError(adErrInvalidArgument, "Open", "the connection string names no Data Source");
  std::string key = DeriveKey(secret);
  Wipe(secret);
  // An in-memory source gets the sized xp_proc form, the same one OpenMemorDB uses.
  OpenFile(file, key, file == ":memory:" ? XpProcStyle::Sized : XpProcStyle::Text);
  Wipe(key);
  // An empty connection string is passed here, since the settings were read from the string given
  // to ConnectionString above.
  DataConnection::Open({}, userId, password, options);
}

void SQLite3_Connection::Close() {
  // Throws when the connection is not open, whereas CloseDB accepts that case.
  if (State() != adStateOpen) ThrowAdoError(adErrObjectClosed, "Close");
  RequireIdle("Close");
  CloseDB();
}

std::shared_ptr<corvana::Recordset> SQLite3_Connection::Execute(std::string_view commandText, int32_t* recordsAffected,
                                                                int32_t) {
  RequireOpen("Execute");
  RequireDatabase("Execute");
  BusyScope busy(*this);
  RewrittenStatement rewritten = Rewrite(commandText);
  {
    std::string_view rest;
    // Only compiling decides whether the text is a query, so nothing runs before the choice is
    // made.
    Statement first = sqlite3_detail::Prepare(db_, rewritten.sql, &rest);
    // A recordset is returned only for a single statement that yields columns. For example,
    // "SELECT 1;" qualifies, while "SELECT 1; DELETE FROM t" runs as a script.
    if (first && sqlite3_column_count(first.Get()) > 0 && !sqlite3_detail::Prepare(db_, rest)) {
      // The probe statement is released before QueryToRecordset prepares the text again.
      first.Finalize();
      std::shared_ptr<corvana::Recordset> rs = QueryToRecordset(
          db_, BoundQuery{std::move(rewritten.sql), std::move(rewritten.parameters)}, "Execute");
      rs->ActiveConnection(std::static_pointer_cast<DataConnection>(shared_from_this()));
      if (recordsAffected) *recordsAffected = -1;
      return rs;
    }
  }
  // The difference in total changes covers every statement of the script. For example, a count of
  // 10 before and 13 after reports 3.
  const int before = sqlite3_total_changes(db_->Get());
  RunScript(commandText);
  if (recordsAffected) *recordsAffected = sqlite3_total_changes(db_->Get()) - before;
  // A statement with no rows returns an empty recordset, never null.
  return std::make_shared<corvana::Recordset>();
}

std::shared_ptr<corvana::Recordset> SQLite3_Connection::OpenSchema(SchemaEnum schema, const Variant&) {
  RequireOpen("OpenSchema");
  RequireDatabase("OpenSchema");
  const std::string master = QuoteIdentifier(activeDBName_) + ".sqlite_master";
  std::vector<std::vector<Variant>> rows;
  // Turns a NULL into a Null Variant, while other values become text.
  auto text = [](sqlite3_stmt* s, int c) {
    return sqlite3_column_type(s, c) == SQLITE_NULL ? Variant::Null() : Variant(ColumnText(s, c));
  };
  switch (schema) {
    case adSchemaTables: {
      Statement stmt = PrepareSingle(
          db_, "SELECT name, type FROM " + master + " WHERE type IN ('table','view') ORDER BY name", "OpenSchema");
      while (stmt.Step("OpenSchema") == SQLITE_ROW) {
        const std::string name = ColumnText(stmt.Get(), 0);
        // Names starting with SQLITE_ in any case are the engine's own tables. rfind with position
        // 0 tests only that prefix.
        const std::string type = ColumnText(stmt.Get(), 1) == "view"          ? "VIEW"
                                 : UpperAscii(name).rfind("SQLITE_", 0) == 0 ? "SYSTEM TABLE"
                                                                               : "TABLE";
        rows.push_back({Variant::Null(), Variant::Null(), Variant(name), Variant(type), Variant::Null()});
      }
      return ValuesRecordset({{"TABLE_CATALOG", adVarWChar},
                              {"TABLE_SCHEMA", adVarWChar},
                              {"TABLE_NAME", adVarWChar},
                              {"TABLE_TYPE", adVarWChar},
                              {"DESCRIPTION", adVarWChar}},
                             rows);
    }
    case adSchemaColumns: {
      Statement tables =
          PrepareSingle(db_, "SELECT name FROM " + master + " WHERE type IN ('table','view') ORDER BY name", "OpenSchema");
      while (tables.Step("OpenSchema") == SQLITE_ROW) {
        const std::string table = ColumnText(tables.Get(), 0);
        Statement info = PrepareSingle(
            db_, "PRAGMA " + QuoteIdentifier(activeDBName_) + ".table_info(" + QuoteIdentifier(table) + ")", "OpenSchema");
        while (info.Step("OpenSchema") == SQLITE_ROW) {
          const std::string declared = ColumnText(info.Get(), 2);
          const ColumnPlan plan = PlanForDeclaredType(declared);
          rows.push_back({Variant(table), Variant(ColumnText(info.Get(), 1)),
                          Variant(static_cast<int32_t>(sqlite3_column_int(info.Get(), 0) + 1)),
                          Variant(sqlite3_column_int(info.Get(), 3) == 0), text(info.Get(), 4),
                          Variant(static_cast<int32_t>(plan.type)), Variant(declared)});
        }
      }
      return ValuesRecordset({{"TABLE_NAME", adVarWChar},
                              {"COLUMN_NAME", adVarWChar},
                              {"ORDINAL_POSITION", adInteger},
                              {"IS_NULLABLE", adBoolean},
                              {"COLUMN_DEFAULT", adVarWChar},
                              {"DATA_TYPE", adInteger},
                              {"TYPE_NAME", adVarWChar}},
                             rows);
    }
    case adSchemaProcedures: {
      // Reads activeDBName_'s xp_proc. If that database has no such table, the prepare throws.
      Statement stmt = PrepareSingle(
          db_, "SELECT view_name, xSQL, comment, param_list FROM " + QuoteIdentifier(activeDBName_) + ".xp_proc ORDER BY view_name",
          "OpenSchema");
      while (stmt.Step("OpenSchema") == SQLITE_ROW) {
        rows.push_back({Variant::Null(), Variant::Null(), text(stmt.Get(), 0), Variant(int32_t{2}), text(stmt.Get(), 1),
                        text(stmt.Get(), 2), text(stmt.Get(), 3)});
      }
      return ValuesRecordset({{"PROCEDURE_CATALOG", adVarWChar},
                              {"PROCEDURE_SCHEMA", adVarWChar},
                              {"PROCEDURE_NAME", adVarWChar},
                              {"PROCEDURE_TYPE", adSmallInt},
                              {"PROCEDURE_DEFINITION", adLongVarWChar},
                              {"DESCRIPTION", adLongVarWChar},
                              {"PARAMETERS", adVarWChar}},
                             rows);
    }
    case adSchemaViews: {
      Statement stmt =
          PrepareSingle(db_, "SELECT name, sql FROM " + master + " WHERE type = 'view' ORDER BY name", "OpenSchema");
      while (stmt.Step("OpenSchema") == SQLITE_ROW) {
        rows.push_back({Variant::Null(), Variant::Null(), text(stmt.Get(), 0), text(stmt.Get(), 1), Variant(false),
                        Variant(false), Variant::Null()});
      }
      return ValuesRecordset({{"TABLE_CATALOG", adVarWChar},
                              {"TABLE_SCHEMA", adVarWChar},
                              {"TABLE_NAME", adVarWChar},
                              {"VIEW_DEFINITION", adLongVarWChar},
                              {"CHECK_OPTION", adBoolean},
                              {"IS_UPDATABLE", adBoolean},
                              {"DESCRIPTION", adVarWChar}},
                             rows);
    }
  }
  // Reached for every schema kind not handled above. The restriction argument is ignored for all
  // kinds.
  ThrowAdoError(adErrFeatureNotAvailable, "OpenSchema", "schema " + std::to_string(static_cast<int>(schema)));
}

void SQLite3_Connection::OpenRecordset(corvana::Recordset& recordset, std::string_view source, CursorTypeEnum,
                                       LockTypeEnum, int32_t options) {
  RequireOpen("Recordset.Open");
  RequireDatabase("Recordset.Open");
  BusyScope busy(*this);
  // adCmdUnspecified is checked apart from the mask, so an unspecified command type is always
  // treated as a statement.
  const bool table = options != adCmdUnspecified && (options & (adCmdTable | adCmdTableDirect)) != 0;
  BoundQuery query;
  if (table) {
    // A table source is qualified with activeDBName_ and skips Rewrite. Unlike OpenTable, it adds
    // no ROWID column.
    query.sql = "SELECT * FROM " + Qualified(source);
  } else {
    RewrittenStatement rewritten = Rewrite(source);
    query.sql = std::move(rewritten.sql);
    query.parameters = std::move(rewritten.parameters);
  }
  // The cursor and lock types are ignored. FillRecordset replaces the given recordset's fields
  // with the query's columns.
  FillRecordset(recordset, db_, query, "Recordset.Open");
}

}  // namespace corvana
