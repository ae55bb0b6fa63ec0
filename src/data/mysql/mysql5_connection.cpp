/*
 * Implements IMySQL5_Connection on one mysql5::Session that it shares with the recordset sources
 * it creates: it reads connection settings, connects, runs statements and turns stored results
 * into text, values, byte arrays or client-side recordsets. Most methods begin with ClearError and
 * a check that the session is open; a failure copies the session's error into errNo_/errDesc_
 * through Fail, which also raises OnError. The older-style methods report by return value, while
 * the DataConnection overrides (Open, Execute with recordsAffected, OpenRecordset, OpenSchema)
 * throw Error instead. Statements go through QueryRows, which may first rewrite a stored-query
 * call from the xp_proc table and always reads rows with StoreResult. FillRecordset builds the
 * fields, loads every row and attaches a TableSource holding the shared session, the statement
 * that ran and its column metadata.
 */
#include <corvana/data/mysql/mysql5_connection.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include <corvana/data/mysql/mysql5_recordset.h>
#include <corvana/data/mysql/mysql5_sql.h>
#include <corvana/data/mysql/mysql5_table_source.h>
#include <corvana/data/mysql/mysql5_values.h>
#include <corvana/data/recordset/recordset.h>
#include <corvana/data/recordset/recordset_table.h>
#include <corvana/platform/error.h>

namespace corvana {

namespace {

// The field names a recordset can hold: unique (any case) and never empty.
std::vector<std::string> FieldNames(const std::vector<mysql5::ColumnInfo>& columns) {
  // Names are checked case-insensitively against those already chosen, so n columns cost up to n²
  // comparisons; the result lines up one to one with columns.
  std::vector<std::string> names;
  auto taken = [&](const std::string& name) {
    for (const std::string& n : names) {
      if (recordset_detail::CompareTextNoCase(n, name) == 0) return true;
    }
    return false;
  };
  for (size_t i = 0; i < columns.size(); ++i) {
    const mysql5::ColumnInfo& c = columns[i];
    // A column with no label is named Expr plus 1000 plus its position, so the third unnamed
    // column (i = 2) becomes Expr1002.
    std::string name = c.name.empty() ? "Expr" + std::to_string(1000 + i) : c.name;
    // A clash is first settled with the table alias: a second id read through alias o becomes
    // o.id. Without an alias the name is kept for the suffix loop below.
    if (taken(name) && !c.table.empty()) name = c.table + "." + c.name;
    const std::string base = name;
    // Numbered suffixes are tried from 1 until one is free: if o.id is also taken it becomes
    // o.id_1, then o.id_2.
    for (int k = 1; taken(name); ++k) name = base + "_" + std::to_string(k);
    names.push_back(std::move(name));
  }
  return names;
}

// Underscores, dashes and spaces are dropped and the rest lowercased, so VERIFY_IDENTITY,
// Verify-Identity and verifyidentity all match the same key.
MySQL5_SslMode ParseSslMode(std::string_view text) {
  std::string key;
  for (char c : text) {
    if (c != '_' && c != '-' && c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (key.empty() || key == "disabled" || key == "none" || key == "false" || key == "0") return MySQL5_SslMode::Disabled;
  if (key == "required" || key == "require" || key == "true" || key == "1") return MySQL5_SslMode::Required;
  // verifyca and verifyfull are mapped to the strictest mode, which also checks the host name.
  if (key == "verifyca" || key == "verifyidentity" || key == "verifyfull") return MySQL5_SslMode::VerifyIdentity;
  // Any other text throws, so Open fails before a connection is attempted.
  ThrowAdoError(adErrInvalidArgument, "Open", "unknown SSLMODE '" + std::string(text) + "'");
}

}  // namespace

// The session is held by shared_ptr so TableSources made by FillRecordset can keep using it.
IMySQL5_Connection::IMySQL5_Connection() : session_(std::make_shared<mysql5::Session>()) {}

// The session is closed here even while recordset sources still hold the shared pointer to it.
IMySQL5_Connection::~IMySQL5_Connection() { session_->Close(); }

// ---- Errors -----------------------------------------------------------------------------------------

void IMySQL5_Connection::ClearError() {
  errNo_ = 0;
  errDesc_.clear();
}

// Returns false so callers can write return Fail(...) or ok || Fail(). OnError gets copies rather
// than the members themselves, so whatever a handler does to its arguments does not reach
// errNo_/errDesc_.
bool IMySQL5_Connection::Fail(int32_t number, std::string description) {
  errNo_ = number;
  errDesc_ = std::move(description);
  int32_t n = errNo_;
  std::string d = errDesc_;
  on.OnError.Raise(n, d);
  return false;
}

bool IMySQL5_Connection::Fail() {
  // A failure the session did not record is reported as 2000, so a failed call never shows error
  // 0.
  if (session_->ErrNo() == 0) return Fail(mysql5::kMySqlErrUnknown, "Unknown MySQL error");
  return Fail(session_->ErrNo(), session_->ErrorDesc());
}

bool IMySQL5_Connection::RequireOpen() {
  if (session_->IsOpen()) return true;
  return Fail(mysql5::kErrNotConnected, "Connection not active");
}

// ---- Connecting -------------------------------------------------------------------------------------

bool IMySQL5_Connection::OpenConnection(std::string_view Host, std::string_view UserName, std::string_view Password,
                                        int32_t Port, std::string_view DBName) {
  // Uses the options stored on the object, then marks the DataConnection open with an empty
  // connection string.
  if (!Connect(Host, UserName, Password, Port, DBName, options_)) return false;
  DataConnection::Open({}, UserName);
  return true;
}

bool IMySQL5_Connection::Connect(std::string_view host, std::string_view user, std::string_view password, int32_t port,
                                 std::string_view db, const MySQL5_ConnectOptions& options) {
  // Any earlier connection is closed first, so a failed Connect leaves the object closed rather
  // than on the old server.
  CloseConnection();
  ClearError();
  // Port 0 stands for the default 3306; negative values or values above 65535 fail with the
  // invalid-argument error before the session is touched.
  if (port < 0 || port > 65535) return Fail(kErrInvalidArgument, "Invalid procedure call or argument: port " + std::to_string(port));
  if (!session_->Connect(host, user, password, db, static_cast<uint32_t>(port == 0 ? 3306 : port), options)) {
    return Fail();
  }
  // An empty character set falls back to utf8mb4. Fail runs before Close so the session's error is
  // copied before closing can change it; the session is then closed so no connection is left open
  // with the wrong character set.
  if (!session_->SetCharacterSetName(options.characterSet.empty() ? "utf8mb4" : options.characterSet)) {
    Fail();
    session_->Close();
    return false;
  }
  return true;
}

void IMySQL5_Connection::CloseConnection() {
  session_->Close();
  // The DataConnection is closed only when its state is open, so the call at the start of Connect
  // on a closed object touches only the session.
  if (DataConnection::State() == adStateOpen) DataConnection::Close();
}

MySQL_Connection_State IMySQL5_Connection::State() const {
  // Reports the session's state, which can differ from DataConnection::State after Connect alone.
  return session_->IsOpen() ? MY_CONN_OPEN : MY_CONN_CLOSED;
}

void IMySQL5_Connection::Open(std::string_view connectionString, std::string_view userId, std::string_view password,
                              int32_t) {
  // A connection string is applied only when one is given; otherwise the one already set is read.
  if (DataConnection::State() == adStateOpen) ThrowAdoError(adErrObjectOpen, "Open");
  if (!connectionString.empty()) ConnectionString(connectionString);
  // Returns the first non-empty setting among the synonyms in order, so Server wins over Host and
  // Host over Data Source.
  auto setting = [&](std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys) {
      std::string v = ConnectionSetting(k);
      if (!v.empty()) return v;
    }
    return std::string();
  };
  MySQL5_ConnectOptions options = options_;
  const std::string host = setting({"Server", "Host", "Data Source"});
  const std::string db = setting({"Database", "Initial Catalog"});
  // A userId argument overrides UID, User ID and User from the connection string.
  const std::string user = userId.empty() ? setting({"UID", "User ID", "User"}) : std::string(userId);
  const std::string portText = setting({"Port"});
  int32_t port = 3306;
  if (!portText.empty()) {
    const auto r = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The whole text must be a number: 3306x throws, and a value beyond int32 throws as out of
    // range. A negative number passes here and is then refused by Connect's range check.
    if (r.ec != std::errc() || r.ptr != portText.data() + portText.size()) {
      ThrowAdoError(adErrInvalidArgument, "Open", "PORT must be a number");
    }
  }
  if (std::string v = setting({"Socket"}); !v.empty()) options.socket = v;
  if (std::string v = setting({"SSLMODE", "SSL Mode"}); !v.empty()) options.sslMode = ParseSslMode(v);
  if (std::string v = setting({"SSLCA", "SSL CA"}); !v.empty()) options.sslCa = v;
  if (std::string v = setting({"SSLCAPATH"}); !v.empty()) options.sslCaPath = v;
  if (std::string v = setting({"SSLCERT", "SSL Cert"}); !v.empty()) options.sslCert = v;
  if (std::string v = setting({"SSLKEY", "SSL Key"}); !v.empty()) options.sslKey = v;
  if (std::string v = setting({"SSLCIPHER"}); !v.empty()) options.sslCipher = v;
  if (std::string v = setting({"CHARSET", "Character Set"}); !v.empty()) options.characterSet = v;
  if (std::string v = setting({"Connect Timeout", "Connection Timeout"}); !v.empty()) {
    // strtol reads leading digits only and gives 0 for text without them; the max clamps that to
    // 1, so abc means a 1-second timeout.
    options.connectTimeout = static_cast<uint32_t>(std::max(1L, std::strtol(v.c_str(), nullptr, 10)));
  } else {
    options.connectTimeout = static_cast<uint32_t>(std::max(1, ConnectionTimeout()));
  }

  // A password argument wins over PWD or Password in the connection string.
  const bool ok = password.empty() ? Connect(host, user, setting({"PWD", "Password"}), port, db, options)
                                    : Connect(host, user, password, port, db, options);
  // The error Connect left in errNo_/errDesc_ is thrown unchanged.
  if (!ok) throw Error(errNo_, errDesc_, "IMySQL5_Connection.Open");
  DataConnection::Open({}, userId, {});
}

void IMySQL5_Connection::Close() {
  // Only a connection marked open through DataConnection can be closed here; one opened by Connect
  // alone is closed with CloseConnection.
  if (DataConnection::State() != adStateOpen) ThrowAdoError(adErrObjectClosed, "Close");
  CloseConnection();
}

// ---- Statements -------------------------------------------------------------------------------------

std::string IMySQL5_Connection::Rewrite(std::string_view sql) {
  // Statements that are not a stored-query call run as given.
  const auto call = mysql5::ParseStoredQueryCall(sql);
  if (!call) return std::string(sql);
  // A missing xp_proc table or row leaves the statement as it was given.
  if (!session_->Query("select * from xp_proc where view_name='" + session_->Escape(call->name) + "'")) {
    // A failed lookup, such as a missing xp_proc table, is not a failure of the caller's
    // statement, so the session's error is cleared.
    session_->ClearError();
    return std::string(sql);
  }
  std::unique_ptr<mysql5::Result> r = session_->StoreResult();
  if (!r || !r->FetchRow()) {
    session_->ClearError();
    return std::string(sql);
  }
  mysql5::StoredQuery stored;
  // Text of FieldIndex -1 is empty, so an xp_proc table lacking one of these columns gives an
  // empty value rather than an error.
  stored.xSQL = r->Text(r->FieldIndex("xSQL"));
  stored.paramList = r->Text(r->FieldIndex("param_list"));
  stored.defParam = r->Text(r->FieldIndex("def_param"));
  stored.optParam = r->Text(r->FieldIndex("opt_param"));
  return mysql5::ExpandStoredQuery(stored, call->arguments, sql);
}

std::unique_ptr<mysql5::Result> IMySQL5_Connection::QueryRows(std::string_view sql, StatementText text, std::string* ran) {
  // Clearing first means errNo_ afterwards tells only about this statement.
  ClearError();
  if (!RequireOpen()) return nullptr;
  std::string statement = text == StatementText::ExpandStoredQueries ? Rewrite(sql) : std::string(sql);
  if (!session_->Query(statement)) {
    Fail();
    return nullptr;
  }
  // A null result with ErrNo 0 means the statement returned no rows, which is not a failure.
  std::unique_ptr<mysql5::Result> r = session_->StoreResult();
  if (!r && session_->ErrNo() != 0) Fail();
  // ran receives the text actually sent, after any stored-query rewrite, so the recordset source
  // repeats that exact statement.
  if (ran) *ran = std::move(statement);
  return r;
}

bool IMySQL5_Connection::Execute(std::string_view SQL) {
  // The rows, if any, are dropped; success is judged by the error QueryRows left.
  QueryRows(SQL, StatementText::ExpandStoredQueries);
  return errNo_ == 0;
}

int64_t IMySQL5_Connection::ExecDML(std::string_view SQL, const std::vector<Variant>& value) {
  ClearError();
  if (!RequireOpen()) return -1;
  // The session returns -1 on failure, which Fail turns into the connection's error.
  const int64_t n = session_->ExecDML(SQL, value);
  if (n < 0) {
    Fail();
    return -1;
  }
  return n;
}

std::unique_ptr<mysql5::Result> IMySQL5_Connection::FirstRow(std::string_view sql, int32_t index) {
  std::unique_ptr<mysql5::Result> r = QueryRows(sql, StatementText::AsGiven);
  // No row returns null without an error, so callers tell an empty result from a failure by
  // errNo_.
  if (!r || !r->FetchRow()) return nullptr;
  if (index < 0 || index >= r->FieldCount()) {
    // Error 381 is set only when a row exists; an index past the columns of an empty result is not
    // reported.
    Fail(kErrBadPropertyIndex, "Subscript out of range");
    return nullptr;
  }
  return r;
}

std::string IMySQL5_Connection::ExecScalar(std::string_view SQL, int32_t Index) {
  std::unique_ptr<mysql5::Result> r = FirstRow(SQL, Index);
  // Gives "" for no row, for Null and for failure alike; only errNo_ separates them.
  return r ? r->Text(Index) : std::string();
}

Variant IMySQL5_Connection::SQL_Result(std::string_view SQL, int32_t Index) {
  std::unique_ptr<mysql5::Result> r = FirstRow(SQL, Index);
  if (!r) return Variant::Null();
  try {
    // Conversion may throw, for example error 6 for an unsigned value above the largest signed
    // 64-bit number; that becomes the connection's error and Null.
    return r->FieldValue(Index);
  } catch (const Error& e) {
    Fail(e.Number(), e.Description());
    return Variant::Null();
  }
}

bool IMySQL5_Connection::HaveRecords(std::string_view SQL) {
  std::unique_ptr<mysql5::Result> r = QueryRows(SQL, StatementText::AsGiven);
  // The result is stored, so NumRows counts every row without fetching them.
  return r && r->NumRows() > 0;
}

int32_t IMySQL5_Connection::GetArrayFromSQL(std::string_view SQL, std::vector<std::vector<std::string>>& sArrData) {
  sArrData.clear();
  std::unique_ptr<mysql5::Result> r = QueryRows(SQL, StatementText::AsGiven);
  // Returns -1 on error and 0 for a statement without a result set.
  if (!r) return errNo_ ? -1 : 0;
  sArrData.reserve(static_cast<size_t>(r->NumRows()));
  while (r->FetchRow()) {
    std::vector<std::string>& row = sArrData.emplace_back();
    row.reserve(static_cast<size_t>(r->FieldCount()));
    // Null cells come out as "", the same as empty strings.
    for (int32_t i = 0; i < r->FieldCount(); ++i) row.push_back(r->Text(i));
  }
  return static_cast<int32_t>(sArrData.size());
}

std::vector<uint8_t> IMySQL5_Connection::GetByteArray(std::string_view SQL) {
  std::unique_ptr<mysql5::Result> r = QueryRows(SQL, StatementText::AsGiven);
  if (!r || !r->FetchRow()) return {};
  // Takes the first column of the first row; no row or Null gives an empty array.
  return r->BlobValue(0);
}

int64_t IMySQL5_Connection::Last_Insert_ID() const { return static_cast<int64_t>(session_->InsertID()); }

int64_t IMySQL5_Connection::AffectedRows() const { return session_->AffectedRow(); }

// Transactions are plain statements through Execute; the result is true when no error was
// recorded.
bool IMySQL5_Connection::BeginTrans() { return Execute("BEGIN"); }
bool IMySQL5_Connection::CommitTrans() { return Execute("COMMIT"); }
bool IMySQL5_Connection::RollbackTrans() { return Execute("ROLLBACK"); }

bool IMySQL5_Connection::LockTable(std::string_view TableName, MySQL_LOCKTYPE LockType) {
  static constexpr const char* kLocks[] = {" READ", " READ LOCAL", " WRITE", " LOW_PRIORITY WRITE"};
  ClearError();
  // The range check keeps LockType - 1 inside kLocks, giving for example LOCK TABLES followed by
  // the quoted name and WRITE.
  if (LockType < MY_LOCK_READ || LockType > MY_LOCK_LOW_PRIORITY_WRITE) {
    return Fail(kErrInvalidArgument, "Invalid procedure call or argument: lock type " + std::to_string(LockType));
  }
  return Execute("LOCK TABLES " + mysql5::QuoteTableName(TableName) + kLocks[LockType - 1]);
}

bool IMySQL5_Connection::Flush(MySQL_FLUSH FlushType) {
  // The server's grammar does not let TABLES share a FLUSH with other options, so flushing all
  // takes two statements.
  static constexpr const char* kWhat[] = {"HOSTS, LOGS, PRIVILEGES, STATUS",
                                          "HOSTS",
                                          "LOGS",
                                          "PRIVILEGES",
                                          "STATUS",
                                          "TABLES",
                                          "TABLES WITH READ LOCK"};
  ClearError();
  // kWhat is indexed by FlushType itself, with MY_FLUSH_ALL choosing the combined first entry.
  if (FlushType < MY_FLUSH_ALL || FlushType > MY_FLUSH_TABLES_WITH_READ_LOCK) {
    return Fail(kErrInvalidArgument, "Invalid procedure call or argument: flush type " + std::to_string(FlushType));
  }
  if (!Execute(std::string("FLUSH ") + kWhat[FlushType])) return false;
  // For MY_FLUSH_ALL a second FLUSH TABLES statement follows; a failure of the first statement
  // skips it, and any other type stops after one.
  return FlushType != MY_FLUSH_ALL || Execute("FLUSH TABLES");
}

std::shared_ptr<corvana::Recordset> IMySQL5_Connection::TableDiagnostics(std::string_view TableName,
                                                                        MySQL_DIANOGSTICS Diagnostics) {
  static constexpr const char* kWhat[] = {"ANALYZE TABLE ", "CHECK TABLE ", "OPTIMIZE TABLE ", "REPAIR TABLE "};
  ClearError();
  // The range check keeps Diagnostics - 1 inside kWhat; the server's report comes back as a
  // read-only recordset.
  if (Diagnostics < MY_TABLE_ANALYZE || Diagnostics > MY_TABLE_REPAIR) {
    Fail(kErrInvalidArgument, "Invalid procedure call or argument: diagnostics " + std::to_string(Diagnostics));
    return nullptr;
  }
  return RecordsetFromQuery(kWhat[Diagnostics - 1] + mysql5::QuoteTableName(TableName), StatementText::AsGiven,
                            adLockReadOnly);
}

bool IMySQL5_Connection::SelectDB(std::string_view DBName) {
  ClearError();
  if (!RequireOpen()) return false;
  // Fail returns false, so a session failure both records the error and becomes the result.
  return session_->SelectDB(DBName) || Fail();
}

bool IMySQL5_Connection::SetCharacterSet(std::string_view charset_name) {
  ClearError();
  if (!RequireOpen()) return false;
  return session_->SetCharacterSetName(charset_name) || Fail();
}

bool IMySQL5_Connection::Ping() {
  ClearError();
  if (!RequireOpen()) return false;
  return session_->Ping() || Fail();
}

// ---- Recordsets -------------------------------------------------------------------------------------

void IMySQL5_Connection::FillRecordset(corvana::Recordset& recordset, mysql5::Result& result, std::string sql,
                                       CursorTypeEnum cursorType, LockTypeEnum lockType) {
  const std::vector<mysql5::ColumnInfo>& columns = result.Columns();
  // Existing fields are deleted from the last so each index stays valid while the collection
  // shrinks.
  corvana::Fields& fields = recordset.Fields();
  while (fields.Count() > 0) fields.Delete(Variant(fields.Count() - 1));
  const std::vector<std::string> names = FieldNames(columns);
  for (size_t i = 0; i < columns.size(); ++i) {
    const mysql5::ColumnInfo& c = columns[i];
    fields.Append(names[i], c.adoType, c.definedSize, c.attributes);
    Field& f = fields.Item(static_cast<int32_t>(i));
    // Precision and scale are set only for adNumeric; other types keep the field's defaults.
    if (c.adoType == adNumeric) {
      f.Precision(c.precision);
      f.NumericScale(c.numericScale);
    }
    // The names the recordset library's providers give the same facts.
    corvana::Properties& p = f.Properties();
    p.Item("BASECATALOGNAME", Variant(c.db));
    p.Item("BASETABLENAME", Variant(c.orgTable));
    p.Item("BASECOLUMNNAME", Variant(c.orgName));
    p.Item("KEYCOLUMN", Variant(c.PrimaryKey()));
    p.Item("ISAUTOINCREMENT", Variant(c.AutoIncrement()));
  }
  // Fields must exist before Open, and rows are loaded only after it; the source is attached last,
  // once the rows are in.
  recordset.CursorLocation(adUseClient);
  // weak_from_this gives a live pointer only when this connection is owned by a shared_ptr;
  // otherwise the recordset is opened with a null connection. Unspecified cursor and lock types
  // become static and batch-optimistic.
  recordset.Open(Variant(), weak_from_this().lock(), cursorType == adOpenUnspecified ? adOpenStatic : cursorType,
                 lockType == adLockUnspecified ? adLockBatchOptimistic : lockType);
  mysql5::LoadResultRows(recordset, result, columns, LoadMode::Append);
  recordset.AttachSource(std::make_shared<mysql5::TableSource>(session_, std::move(sql), columns));
}

std::shared_ptr<corvana::Recordset> IMySQL5_Connection::RecordsetFromQuery(std::string_view sql, StatementText text,
                                                                          LockTypeEnum lockType) {
  std::string ran;
  std::unique_ptr<mysql5::Result> r = QueryRows(sql, text, &ran);
  // Null also when the statement returned no rows, in which case errNo_ stays 0.
  if (!r) return nullptr;
  auto rs = std::make_shared<corvana::Recordset>();
  try {
    FillRecordset(*rs, *r, std::move(ran), adOpenStatic, lockType);
  } catch (const Error& e) {
    // An Error from building the recordset becomes the connection's error instead of escaping.
    Fail(e.Number(), e.Description());
    return nullptr;
  }
  return rs;
}

std::shared_ptr<corvana::Recordset> IMySQL5_Connection::Recordset(std::string_view SQL) {
  return RecordsetFromQuery(SQL, StatementText::ExpandStoredQueries, adLockBatchOptimistic);
}

std::shared_ptr<IMySQL5_Recordset> IMySQL5_Connection::OpenRecordset(std::string_view SQL) {
  auto rs = std::make_shared<IMySQL5_Recordset>();
  // The recordset opens itself through this connection and reports its own failure.
  if (!rs->OpenRecordset(SQL, *this)) return nullptr;
  return rs;
}

// ---- Statement text ---------------------------------------------------------------------------------

std::string IMySQL5_Connection::GenerateInsertStmt(corvana::Recordset& RsX, std::string_view TableName) {
  ClearError();
  if (!RequireOpen()) return {};
  try {
    std::string values;
    // Values follow field order with no column list, so the fields must match the table's columns
    // in number and order.
    for (Field& f : RsX.Fields()) {
      if (!values.empty()) values += ',';
      // SqlLiteral escapes through the live session, which is why an open connection is required
      // first.
      values += mysql5::SqlLiteral(f.Value(), f.Type(), *session_);
    }
    return "INSERT INTO " + mysql5::QuoteTableName(TableName) + " VALUES(" + values + ")";
  } catch (const Error& e) {
    Fail(e.Number(), e.Description());
    return {};
  }
}

std::string IMySQL5_Connection::GenerateUpdateStmt(corvana::Recordset& RsX, std::string_view TableName,
                                                   std::string_view Conditions) {
  ClearError();
  if (!RequireOpen()) return {};
  try {
    std::string sets;
    for (Field& f : RsX.Fields()) {
      if (!sets.empty()) sets += ',';
      sets += mysql5::QuoteIdentifier(f.Name()) + " =" + mysql5::SqlLiteral(f.Value(), f.Type(), *session_);
    }
    // Conditions is pasted after WHERE exactly as given.
    return "UPDATE " + mysql5::QuoteTableName(TableName) + " SET " + sets + " WHERE " + std::string(Conditions);
  } catch (const Error& e) {
    Fail(e.Number(), e.Description());
    return {};
  }
}

std::string IMySQL5_Connection::ESC(std::string_view SQL, bool AddDelimiter) const {
  // Escape also works without a connection, using an escaping that suits every server mode.
  std::string escaped = session_->Escape(SQL);
  return AddDelimiter ? "'" + escaped + "'" : escaped;
}

// ---- Information ------------------------------------------------------------------------------------

int64_t IMySQL5_Connection::ClientVersion() const { return static_cast<int64_t>(mysql5::Session::ClientVersion()); }
std::string IMySQL5_Connection::ClientVersionInfo() const { return mysql5::Session::ClientInfo(); }
int64_t IMySQL5_Connection::ServerVersion() const { return static_cast<int64_t>(session_->ServerVersion()); }
std::string IMySQL5_Connection::ServerVersionInfo() const { return session_->ServerInfo(); }
std::string IMySQL5_Connection::HostInfo() const { return session_->HostInfo(); }
int64_t IMySQL5_Connection::ConnectionID() const { return static_cast<int64_t>(session_->ThreadID()); }
std::string IMySQL5_Connection::CharacterSetName() const { return session_->CharacterSetName(); }
std::string IMySQL5_Connection::SslCipher() const { return session_->SslCipher(); }
void* IMySQL5_Connection::ConnPTR() const { return session_->MyPTR(); }

std::string IMySQL5_Connection::Stat() {
  ClearError();
  if (!RequireOpen()) return {};
  std::string s = session_->Stat();
  // Stat returns text, so failure is detected through the session's error number.
  if (session_->ErrNo() != 0) Fail();
  return s;
}

// A session with no current database returns Null, which ExecScalar gives as "".
std::string IMySQL5_Connection::DBName() { return ExecScalar("select database()"); }

std::string IMySQL5_Connection::UserName() { return ExecScalar("Select user()"); }

std::string IMySQL5_Connection::Uptime() {
  std::unique_ptr<mysql5::Result> r = QueryRows("show status like 'uptime';", StatementText::AsGiven);
  if (!r || !r->FetchRow() || r->FieldCount() < 2) return {};
  const std::string seconds = r->Text(1);
  // Only digits pass, because the value is placed unquoted into the next statement's text.
  if (seconds.empty() || seconds.find_first_not_of("0123456789") != std::string::npos) {
    Fail(kErrTypeMismatch, "Type mismatch: uptime '" + seconds + "'");
    return {};
  }
  // The server formats the seconds: 3725 becomes 01:02:05.
  return ExecScalar("select sec_to_time(" + seconds + ")");
}

// ---- DataConnection ---------------------------------------------------------------------------------

std::shared_ptr<corvana::Recordset> IMySQL5_Connection::Execute(std::string_view commandText, int32_t* recordsAffected,
                                                                int32_t) {
  DataConnection::RequireOpen("Execute");
  std::string ran;
  std::unique_ptr<mysql5::Result> r = QueryRows(commandText, StatementText::ExpandStoredQueries, &ran);
  // The DataConnection interface throws where the older methods only record the error.
  if (errNo_ != 0) throw Error(errNo_, errDesc_, "IMySQL5_Connection.Execute");
  auto rs = std::make_shared<corvana::Recordset>();
  if (!r) {
    // A statement without rows yields an empty recordset and the session's affected count,
    // narrowed to int32.
    if (recordsAffected) *recordsAffected = static_cast<int32_t>(session_->AffectedRow());
    return rs;
  }
  if (recordsAffected) *recordsAffected = -1;
  FillRecordset(*rs, *r, std::move(ran), adOpenStatic, adLockBatchOptimistic);
  return rs;
}

void IMySQL5_Connection::OpenRecordset(corvana::Recordset& recordset, std::string_view source,
                                       CursorTypeEnum cursorType, LockTypeEnum lockType, int32_t options) {
  DataConnection::RequireOpen("Recordset.Open");
  // With adCmdTable or adCmdTableDirect, source is a table name read whole, and no stored-query
  // rewrite is attempted.
  const bool table = options != adCmdUnspecified && (options & (adCmdTable | adCmdTableDirect)) != 0;
  const std::string sql = table ? "SELECT * FROM " + mysql5::QuoteTableName(source) : std::string(source);
  std::string ran;
  std::unique_ptr<mysql5::Result> r = QueryRows(sql, table ? StatementText::AsGiven : StatementText::ExpandStoredQueries, &ran);
  if (errNo_ != 0) throw Error(errNo_, errDesc_, "Recordset.Open");
  // A statement that succeeds without a result set cannot open a recordset and throws.
  if (!r) ThrowAdoError(adErrFeatureNotAvailable, "Recordset.Open", "the statement returned no rows");
  FillRecordset(recordset, *r, std::move(ran), cursorType, lockType);
}

std::shared_ptr<corvana::Recordset> IMySQL5_Connection::OpenSchema(SchemaEnum schema, const Variant& restrictions) {
  DataConnection::RequireOpen("OpenSchema");
  auto restriction = [&](int32_t index) -> std::string {
    // Byte arrays and non-arrays give no restrictions; an index outside the bounds, Null or Empty
    // gives "".
    if (!restrictions.IsArray() || restrictions.IsByteArray()) return {};
    if (index < restrictions.LBound() || index > restrictions.UBound()) return {};
    const Variant v = restrictions.Item(index);
    return v.IsNull() || v.IsEmpty() ? std::string() : CStr(v);
  };
  // Positions are counted from LBound, so element base is the catalog and base + 2 the name; base
  // + 1 is not read.
  const int32_t base = restrictions.IsArray() && !restrictions.IsByteArray() ? restrictions.LBound() : 0;
  const std::string catalog = restriction(base);
  const std::string name = restriction(base + 2);
  auto literal = [&](const std::string& s) { return "'" + session_->Escape(s) + "'"; };
  // With no catalog the current database is used, so restrictions ("shop", Empty, "orders") on
  // tables give WHERE TABLE_SCHEMA = 'shop' AND TABLE_NAME = 'orders'.
  const std::string schemaTest = catalog.empty() ? "DATABASE()" : literal(catalog);

  // The recordset library's schema rowsets, from the server's information_schema; PROCEDURE_TYPE is
  // 2 for a procedure and 3 for a function (the providers' DB_PT_ numbers).
  struct SchemaQuery {
    SchemaEnum schema;
    const char* select;
    const char* schemaColumn;
    const char* nameColumn;
    const char* order;
  };
  static constexpr SchemaQuery kQueries[] = {
      {adSchemaTables,
       "SELECT TABLE_SCHEMA AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, TABLE_NAME, CASE TABLE_TYPE WHEN 'BASE TABLE' "
       "THEN 'TABLE' WHEN 'SYSTEM VIEW' THEN 'SYSTEM TABLE' ELSE TABLE_TYPE END AS TABLE_TYPE, TABLE_COMMENT AS "
       "DESCRIPTION, CREATE_TIME AS DATE_CREATED, UPDATE_TIME AS DATE_MODIFIED FROM information_schema.TABLES",
       "TABLE_SCHEMA", "TABLE_NAME", "TABLE_NAME"},
      {adSchemaColumns,
       "SELECT TABLE_SCHEMA AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, "
       "COLUMN_DEFAULT, IS_NULLABLE = 'YES' AS IS_NULLABLE, DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, "
       "NUMERIC_PRECISION, NUMERIC_SCALE, COLUMN_COMMENT AS DESCRIPTION FROM information_schema.COLUMNS",
       "TABLE_SCHEMA", "TABLE_NAME", "TABLE_NAME, ORDINAL_POSITION"},
      {adSchemaProcedures,
       "SELECT ROUTINE_SCHEMA AS PROCEDURE_CATALOG, NULL AS PROCEDURE_SCHEMA, ROUTINE_NAME AS PROCEDURE_NAME, "
       "CASE ROUTINE_TYPE WHEN 'FUNCTION' THEN 3 ELSE 2 END AS PROCEDURE_TYPE, ROUTINE_DEFINITION AS "
       "PROCEDURE_DEFINITION, ROUTINE_COMMENT AS DESCRIPTION, CREATED AS DATE_CREATED, LAST_ALTERED AS "
       "DATE_MODIFIED FROM information_schema.ROUTINES",
       "ROUTINE_SCHEMA", "ROUTINE_NAME", "ROUTINE_NAME"},
      {adSchemaViews,
       "SELECT TABLE_SCHEMA AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION <> "
       "'NONE' AS CHECK_OPTION, IS_UPDATABLE = 'YES' AS IS_UPDATABLE FROM information_schema.VIEWS",
       "TABLE_SCHEMA", "TABLE_NAME", "TABLE_NAME"},
  };
  const SchemaQuery* query = nullptr;
  for (const SchemaQuery& q : kQueries) {
    if (q.schema == schema) query = &q;
  }
  // Schemas without a query here go to the base class's handling.
  if (!query) return DataConnection::OpenSchema(schema, restrictions);
  const std::string sql = std::string(query->select) + " WHERE " + query->schemaColumn + " = " + schemaTest +
                          (name.empty() ? std::string() : std::string(" AND ") + query->nameColumn + " = " + literal(name)) +
                          " ORDER BY " + query->order;
  std::shared_ptr<corvana::Recordset> rs = RecordsetFromQuery(sql, StatementText::AsGiven, adLockReadOnly);
  // A missing recordset is thrown with the connection's error.
  if (!rs) throw Error(errNo_, errDesc_, "IMySQL5_Connection.OpenSchema");
  return rs;
}

}  // namespace corvana
