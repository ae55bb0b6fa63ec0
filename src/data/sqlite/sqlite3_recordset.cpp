/*
 * Binds an SQLite3_Recordset to one sqlite3_stmt held by a Statement. position_ tracks where that
 * statement stands: NotRun until the first read, then OnRow or AtEnd. Each public member that can
 * fail runs its body through Guarded, which hands thrown Errors to Fail; Fail stores the error,
 * raises OnError and forwards it to the connection. The values that define the result are kept
 * beside the statement: sql_, stored_ for stored-query arguments and bound_ for the caller's
 * bindings. RecordCount and ADORecordset use them to prepare a second copy bound the same way,
 * without moving the caller's cursor.
 */
#include <corvana/data/sqlite/sqlite3_recordset.h>

#include <corvana/data/sqlite/sqlite3_ado.h>
#include <corvana/data/sqlite/sqlite3_connection.h>
#include <corvana/data/sqlite/sqlite3_engine.h>
#include <corvana/data/sqlite/sqlite3_rewriter.h>
#include <corvana/framework/format.h>

namespace corvana {

using namespace sqlite3_detail;

namespace {

[[noreturn]] void ThrowNoRow(std::string_view source) {
  throw Error{adErrNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted",
              std::string(source)};
}

}  // namespace

template <class R, class F>
R SQLite3_Recordset::Guarded(R failed, F&& body) {
  return StoreFailures(liveness_, std::move(failed), std::forward<F>(body), [this](const Error& e) { Fail(e); });
}

SQLite3_Recordset::SQLite3_Recordset() : stmt_(std::make_unique<Statement>()) {}

SQLite3_Recordset::SQLite3_Recordset(SQLite3_Connection& connection) : SQLite3_Recordset() {
  ActiveConnection(connection);
}

SQLite3_Recordset::~SQLite3_Recordset() = default;

// Stores the error before raising OnError, so a handler already sees it in ErrorNo and
// ErrDescription. A handler may destroy this recordset, so the guard is taken first, and the
// connection is told only if both objects still live.
void SQLite3_Recordset::Fail(const Error& error) {
  errorNo_ = error.Number();
  errDescription_ = error.Description();
  Liveness::Guard alive = liveness_.Watch();
  int32_t number = errorNo_;
  std::string description = errDescription_;
  on.OnError.Raise(number, description);
  if (alive && connection_ && connectionAlive_ && connectionAlive_->Alive()) connection_->Fail(error);
}

// The pointer is paired with the connection's liveness guard, so once that connection is destroyed
// this returns null instead of the stale address.
SQLite3_Connection* SQLite3_Recordset::ActiveConnection() const {
  return connectionAlive_ && connectionAlive_->Alive() ? connection_ : nullptr;
}

void SQLite3_Recordset::ActiveConnection(SQLite3_Connection& connection) {
  connection_ = &connection;
  connectionAlive_ = connection.Watch();
}

SQLite3_Connection& SQLite3_Recordset::Connection(std::string_view source) const {
  SQLite3_Connection* connection = ActiveConnection();
  // Not open covers three cases: no live connection, no engine database, or a database that is
  // closed.
  if (!connection || !connection->EngineDatabase() || !connection->EngineDatabase()->IsOpen()) ThrowNotOpen(source);
  return *connection;
}

// ---- The statement --------------------------------------------------------------------------------

bool SQLite3_Recordset::PrepareText(std::string_view sql, std::string_view source) {
  SQLite3_Connection& connection = Connection(source);
  RewrittenStatement rewritten = connection.Rewrite(sql);
  *stmt_ = PrepareSingle(connection.EngineDatabase(), rewritten.sql, source);
  BindNamed(stmt_->Get(), rewritten.parameters, source);
  stored_ = std::move(rewritten.parameters);
  sql_ = std::move(rewritten.sql);
  bound_.clear();
  position_ = Position::NotRun;
  ado_.reset();
  return true;
}

bool SQLite3_Recordset::Prepare(std::string_view SQL) {
  return Guarded(false, [&] {
    // Closing first means a failed prepare leaves the recordset closed; commandText_ is set before
    // preparing, so it holds the text even then.
    CloseRecordset();
    commandText_ = std::string(SQL);
    return PrepareText(SQL, "Prepare");
  });
}

bool SQLite3_Recordset::BindValue(int32_t Index, const Variant& Data) {
  return Guarded(false, [&] {
    sqlite3_stmt* stmt = stmt_->Require("BindValue");
    // The engine refuses new bindings on a statement that has started stepping, so it is reset
    // first; the next read then runs it from the start with the new value.
    if (position_ != Position::NotRun) {
      sqlite3_reset(stmt);
      position_ = Position::NotRun;
    }
    Bind(stmt, Index, Data, "BindValue");
    // One entry per index: a rebind replaces the earlier value, and the cached recordset is
    // dropped because its rows may now differ.
    std::erase_if(bound_, [&](const auto& b) { return b.first == Index; });
    bound_.emplace_back(Index, Data);
    ado_.reset();
    return true;
  });
}

int32_t SQLite3_Recordset::ExecuteNonQuery() {
  return Guarded(int32_t{-1}, [&] {
    sqlite3_stmt* stmt = stmt_->Require("ExecuteNonQuery");
    if (position_ != Position::NotRun) sqlite3_reset(stmt);
    // Steps until no more rows come back, so any rows are read through and discarded; a step error
    // throws out of the loop.
    while (stmt_->Step("ExecuteNonQuery") == SQLITE_ROW) {
    }
    // The count is the connection's change counter, read before the statement is reset.
    const int32_t changed = sqlite3_changes(sqlite3_db_handle(stmt));
    stmt_->Reset();
    position_ = Position::NotRun;
    HostYield::Maybe();
    return changed;
  });
}

bool SQLite3_Recordset::Reset() {
  return Guarded(false, [&] {
    stmt_->Require("Reset");
    stmt_->Reset();
    position_ = Position::NotRun;
    return true;
  });
}

bool SQLite3_Recordset::Update() {
  // A failure here has already been stored and reported by ExecuteNonQuery, so Update only returns
  // false.
  if (ExecuteNonQuery() < 0) return false;
  return Guarded(false, [&] {
    sqlite3_stmt* stmt = stmt_->Require("Update");
    // Clearing makes every parameter Null, and the stored-query arguments are then bound again.
    // Example: afterwards a statement with ?1 and :xp_arg1 holds Null for ?1 and the stored
    // argument for :xp_arg1.
    sqlite3_clear_bindings(stmt);
    bound_.clear();
    BindNamed(stmt, stored_, "Update");
    return true;
  });
}

void SQLite3_Recordset::CloseRecordset() {
  stmt_->Finalize();
  position_ = Position::NotRun;
  ado_.reset();
  stored_.clear();
  bound_.clear();
  table_.clear();
  sql_.clear();
}

int32_t SQLite3_Recordset::State() const { return stmt_->Get() ? adStateOpen : adStateClosed; }

int32_t SQLite3_Recordset::ParameterCount() const {
  sqlite3_stmt* stmt = stmt_->Get();
  return stmt ? sqlite3_bind_parameter_count(stmt) : 0;
}

std::string SQLite3_Recordset::ParameterName(int32_t Index) const {
  sqlite3_stmt* stmt = stmt_->Get();
  const char* name = stmt ? sqlite3_bind_parameter_name(stmt, Index) : nullptr;
  return name ? name : "";
}

bool SQLite3_Recordset::OpenTable(SQLite3_Connection& SQLite3, std::string_view TableName) {
  // Set outside Guarded so that Connection below finds it, and a failure is then reported to this
  // connection.
  ActiveConnection(SQLite3);
  return Guarded(false, [&] {
    CloseRecordset();
    SQLite3_Connection& connection = Connection("OpenTable");
    const std::string table = QuoteIdentifier(connection.ActiveDBName()) + "." + QuoteIdentifier(TableName);
    sqlite3_stmt* probe = nullptr;
    const std::string test = "SELECT ROWID FROM " + table;
    // Preparing SELECT ROWID fails for views and WITHOUT ROWID tables, which selects the plain
    // SELECT *. The probe is never stepped, and finalize also accepts the null handle a failed
    // prepare leaves.
    const bool hasRowid =
        sqlite3_prepare_v2(connection.EngineDatabase()->Get(), test.c_str(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    commandText_ = (hasRowid ? "SELECT ROWID AS ROWID,* FROM " : "SELECT * FROM ") + table;
    PrepareText(commandText_, "OpenTable");
    // Set only after a successful prepare, so DeleteStmt refuses a table that failed to open.
    table_ = std::string(TableName);
    return true;
  });
}

bool SQLite3_Recordset::IndexInfo(std::string_view IndexName) {
  return Guarded(false, [&] {
    // The connection is checked before closing, so on a closed connection the current statement
    // survives the failed call.
    SQLite3_Connection& connection = Connection("IndexInfo");
    CloseRecordset();
    commandText_ = "PRAGMA " + QuoteIdentifier(connection.ActiveDBName()) + ".index_info(" + QuoteIdentifier(IndexName) + ")";
    return PrepareText(commandText_, "IndexInfo");
  });
}

// ---- Rows -----------------------------------------------------------------------------------------

void SQLite3_Recordset::Step() {
  position_ = stmt_->Step("Recordset") == SQLITE_ROW ? Position::OnRow : Position::AtEnd;
}

void SQLite3_Recordset::EnsureRun() {
  stmt_->Require("Recordset");
  // Require throws when no statement is prepared; otherwise the first read of a fresh statement
  // steps it to its first row.
  if (position_ == Position::NotRun) Step();
}

bool SQLite3_Recordset::Eof() {
  // A closed recordset reads as at the end without storing an error; a failure while running also
  // returns true.
  if (!stmt_->Get()) return true;
  return Guarded(true, [&] {
    EnsureRun();
    return position_ != Position::OnRow;
  });
}

bool SQLite3_Recordset::MoveNext() {
  return Guarded(false, [&] {
    EnsureRun();
    // Stepping only from a row keeps the cursor at the end, since stepping a finished statement
    // again would start it over.
    if (position_ == Position::OnRow) Step();
    return position_ == Position::OnRow;
  });
}

int32_t SQLite3_Recordset::RecordCount() {
  return Guarded(int32_t{0}, [&] {
    sqlite3_stmt* stmt = stmt_->Require("RecordCount");
    // Counting runs the statement a second time, which only a query may do.
    if (sqlite3_column_count(stmt) == 0 || !sqlite3_stmt_readonly(stmt)) return int32_t{0};
    // A separate copy with the same named and positional values is stepped to its end, so this
    // recordset's own position is untouched.
    Statement count = PrepareSingle(stmt_->Db(), sql_, "RecordCount");
    BindNamed(count.Get(), stored_, "RecordCount");
    for (const auto& [index, value] : bound_) Bind(count.Get(), index, value, "RecordCount");
    int32_t rows = 0;
    HostYield yield;
    while (count.Step("RecordCount") == SQLITE_ROW) {
      ++rows;
      yield.Tick();
    }
    return rows;
  });
}

int32_t SQLite3_Recordset::FieldCount() const {
  sqlite3_stmt* stmt = stmt_->Get();
  return stmt ? sqlite3_column_count(stmt) : 0;
}

std::string SQLite3_Recordset::FieldName(int32_t Index) const {
  // An index outside 0..FieldCount-1, or a closed statement with a count of 0, gives an empty
  // result without storing an error.
  if (Index < 0 || Index >= FieldCount()) return {};
  const char* name = sqlite3_column_name(stmt_->Get(), Index);
  return name ? name : "";
}

std::string SQLite3_Recordset::FieldDeclType(int32_t Index) const {
  if (Index < 0 || Index >= FieldCount()) return {};
  const char* type = sqlite3_column_decltype(stmt_->Get(), Index);
  return type ? type : "";
}

Variant SQLite3_Recordset::FieldValue(int32_t Index) {
  return Guarded(Variant(), [&] {
    // Running comes first, so reading a field of a fresh statement steps to its first row; the
    // index is checked before the row, so a bad index reports out of range even at the end.
    EnsureRun();
    if (Index < 0 || Index >= FieldCount()) throw Error{kErrSubscriptOutOfRange, "Subscript out of range", "FieldValue"};
    if (position_ != Position::OnRow) ThrowNoRow("FieldValue");
    return ColumnValue(stmt_->Get(), Index);
  });
}

std::vector<uint8_t> SQLite3_Recordset::BlobData(int32_t Index) {
  return Guarded(std::vector<uint8_t>(), [&] {
    EnsureRun();
    if (Index < 0 || Index >= FieldCount()) throw Error{kErrSubscriptOutOfRange, "Subscript out of range", "BlobData"};
    if (position_ != Position::OnRow) ThrowNoRow("BlobData");
    sqlite3_stmt* stmt = stmt_->Get();
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, Index));
    // The blob pointer is fetched before the byte count, as the engine requires; a Null value
    // gives a null pointer and 0 bytes, hence an empty vector.
    return std::vector<uint8_t>(data, data + sqlite3_column_bytes(stmt, Index));
  });
}

std::vector<Variant> SQLite3_Recordset::ArrayFetchRow() {
  return Guarded(std::vector<Variant>(), [&] {
    EnsureRun();
    std::vector<Variant> row;
    // At the end an empty vector comes back without an error; otherwise all columns are read
    // before stepping, because stepping replaces their values.
    if (position_ != Position::OnRow) return row;
    const int32_t count = FieldCount();
    row.reserve(static_cast<size_t>(count));
    for (int32_t c = 0; c < count; ++c) row.push_back(ColumnValue(stmt_->Get(), c));
    Step();
    return row;
  });
}

std::string SQLite3_Recordset::GetRowString(bool CreateADORecordset) {
  return Guarded(std::string(), [&] {
    EnsureRun();
    const int32_t count = FieldCount();
    std::vector<bool> blob(static_cast<size_t>(count));
    // The marker follows the declared type, in any letter case, not the stored value, so a column
    // without a declared type is never masked.
    for (int32_t c = 0; c < count; ++c) blob[static_cast<size_t>(c)] = UpperAscii(FieldDeclType(c)).find("BLOB") != std::string::npos;
    std::string out;
    HostYield yield;
    // Consumes every remaining row and leaves the statement at its end. Example: rows (1, 'a') and
    // (2, 'b') give "1\ta\n2\tb\n".
    while (position_ == Position::OnRow) {
      sqlite3_stmt* stmt = stmt_->Get();
      for (int32_t c = 0; c < count; ++c) {
        if (c) out += '\t';
        if (blob[static_cast<size_t>(c)]) {
          out += "[#IMG#]";
        } else if (sqlite3_column_type(stmt, c) == SQLITE_FLOAT) {
          out += Format(Variant(sqlite3_column_double(stmt, c)), numberFormat_);
        } else {
          out += ColumnText(stmt, c);
        }
      }
      out += '\n';
      Step();
      yield.Tick();
    }
    if (CreateADORecordset) {
      // A failure here is reported by ADORecordset itself; the text is still the rows'.
      ado_.reset();
      // Dropping the cache makes ADORecordset build a new recordset from a fresh run, since this
      // statement now stands at its end.
      ADORecordset();
    }
    return out;
  });
}

std::shared_ptr<corvana::Recordset> SQLite3_Recordset::ADORecordset() {
  return Guarded(std::shared_ptr<corvana::Recordset>(), [&] {
    // The recordset is reused until a prepare, a bind or GetRowString drops it, so repeated calls
    // return the same object.
    if (ado_) return ado_;
    stmt_->Require("ADORecordset");
    if (bound_.empty()) {
      // Only named values of a stored query: the rows can be written back like Recordset's.
      ado_ = QueryToRecordset(stmt_->Db(), BoundQuery{sql_, stored_}, "ADORecordset");
    } else {
      // With positional values, a fresh statement carries both kinds of binding, leaving this
      // statement's position alone.
      Statement fresh = PrepareSingle(stmt_->Db(), sql_, "ADORecordset");
      BindNamed(fresh.Get(), stored_, "ADORecordset");
      for (const auto& [index, value] : bound_) Bind(fresh.Get(), index, value, "ADORecordset");
      ado_ = StatementToRecordset(fresh, "ADORecordset");
    }
    return ado_;
  });
}

std::string SQLite3_Recordset::DeleteStmt(const corvana::Recordset& Rs) {
  if (table_.empty()) {
    // The error goes through Guarded only so it is stored and reported like any other failure; the
    // empty result is returned separately.
    Guarded(false, [&]() -> bool {
      throw Error{kSQLiteErrInvalidCall, "No table was opened with OpenTable", "DeleteStmt"};
    });
    return {};
  }
  SQLite3_Connection* connection = ActiveConnection();
  // Without a live connection the result is empty and no error is stored.
  return connection ? connection->DeleteStmt(table_, Rs) : std::string();
}

// ---- Binary values --------------------------------------------------------------------------------

bool SQLite3_Recordset::LoadFileFromDB(int32_t Index, const std::string& FileName) {
  return Guarded(false, [&] {
    EnsureRun();
    if (Index < 0 || Index >= FieldCount()) throw Error{kErrSubscriptOutOfRange, "Subscript out of range", "LoadFileFromDB"};
    if (position_ != Position::OnRow) ThrowNoRow("LoadFileFromDB");
    sqlite3_stmt* stmt = stmt_->Get();
    if (sqlite3_column_type(stmt, Index) == SQLITE_NULL) throw Error{kErrInvalidUseOfNull, "Invalid use of Null", "LoadFileFromDB"};
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, Index));
    // A zero-length blob can give a null pointer; the empty text replaces it so an empty file is
    // still written.
    WriteFileReplacing(FileName, std::string_view(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, Index))));
    return true;
  });
}

bool SQLite3_Recordset::SaveBinaryToFile(const std::vector<uint8_t>& Data, const std::string& FileName) {
  return Guarded(false, [&] {
    // No statement is involved; Guarded only turns file errors into stored errors.
    WriteFileReplacing(FileName, std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()));
    return true;
  });
}

std::vector<uint8_t> SQLite3_Recordset::ReadBinaryFromFile(const std::string& FileName) {
  return Guarded(std::vector<uint8_t>(), [&] { return ReadFileBytes(FileName); });
}

}  // namespace corvana
