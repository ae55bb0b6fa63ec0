// SQLite3_Connection: what it writes to files (backups, copies, restores, scripts and exports) and
// the statement texts it generates.
//
// Every file is written whole to "<name>.tmp" and then renamed over its name, so a failure leaves the
// previous file (or none) rather than half a file. Database copies are made by the engine's export
// into an attached file keyed as asked, which also converts between plain and keyed files.
#include <filesystem>
#include <sstream>

#include <corvana/data/sqlite/sqlite3_ado.h>
#include <corvana/data/sqlite/sqlite3_connection.h>
#include <corvana/data/sqlite/sqlite3_engine.h>
#include <corvana/framework/format.h>

namespace corvana {

using namespace sqlite3_detail;

namespace {

// Alias under which each export attaches its target file; it is attached only for the length of
// one ExportDatabase call.
constexpr const char* kCopyAlias = "xp_copy";

// Opens an existing database file with a key and proves the key and the file with a check. The
// file itself is only read; it is opened for writing and creating because the copies attached to it
// take its flags (callers make sure the file exists).
std::shared_ptr<Database> OpenChecked(const std::string& path, const std::string& key, std::string_view source) {
  // The handle is taken into db before rc is checked, so the handle the engine returns even on a
  // failed open is held by db while ThrowEngineError reads its message.
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOpenThreadFlags, nullptr);
  auto db = std::make_shared<Database>(raw);
  if (rc != SQLITE_OK) ThrowEngineError(raw, source);
  // An empty key opens the file plain. A wrong key is not noticed here but at the first page read,
  // which is the quick_check below.
  if (!key.empty() && sqlite3_key(raw, key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
    ThrowEngineError(raw, source);
  }
  // quick_check must answer exactly "ok"; any other first value, such as a line naming a damaged
  // page, is thrown as SQLITE_CORRUPT with that text, and the handle is released with db.
  const std::string check = CStr(QueryValue(db, "PRAGMA quick_check", {}, source));
  if (check != "ok") throw Error{SQLITE_CORRUPT, "The database failed its check: " + check, std::string(source)};
  return db;
}

// Writes the main database of `db` to `destination` keyed with `key` (plain when empty), through
// "<destination>.tmp".
void ExportDatabase(const std::shared_ptr<Database>& db, const std::string& destination, const std::string& key,
                    std::string_view source) {
  // Any leftover temp file is removed first so that ATTACH creates a new empty file. The
  // error_code overload keeps a missing file from counting as an error.
  const std::string temp = destination + ".tmp";
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  // The path and key are bound, and the alias is a constant. An empty key attaches the copy
  // unencrypted, which is how a keyed database is exported to a plain file.
  Run(db, std::string("ATTACH DATABASE ?1 AS ") + kCopyAlias + " KEY ?2", {Variant(temp), Variant(key)}, source);
  try {
    QueryValue(db, std::string("SELECT sqlcipher_export('") + kCopyAlias + "')", {}, source);
  } catch (...) {
    sqlite3_exec(db->Get(), (std::string("DETACH DATABASE ") + kCopyAlias).c_str(), nullptr, nullptr, nullptr);
    std::filesystem::remove(temp, ec);
    throw;
  }
  // Detaching closes the copy before the rename, so the finished file is not held open while it is
  // moved over the destination.
  Run(db, std::string("DETACH DATABASE ") + kCopyAlias, {}, source);
  std::filesystem::rename(temp, destination, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw Error{kSQLiteErrFileAccess, "Path/File access error: " + destination, std::string(source)};
  }
}

// Text is returned unchanged unless it holds a comma, quote, CR or LF, or starts or ends with a
// space. Otherwise it is quoted with inner quotes doubled: a"b becomes "a""b". Empty text stays
// empty.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos && (text.empty() || (text.front() != ' ' && text.back() != ' '))) {
    return std::string(text);
  }
  return QuoteIdentifier(text);  // the same doubling of quotes
}

}  // namespace

// The source passed to ExportDatabase names the caller, so errors read "BackupDB" or "CopyDB".
void SQLite3_Connection::ExportMain(const std::string& destination, const std::string& key, bool replace) {
  if (destination.empty()) throw Error{kSQLiteErrInvalidCall, "No file name was given", "BackupDB"};
  // When replace is false, an existing destination stops the copy before anything is attached or
  // written.
  if (!replace && FileExists(destination)) {
    throw Error{kSQLiteErrFileExists, "File already exists: " + destination, "CopyDB"};
  }
  // While the export runs, CloseDB, the Open members and RestoreDB refuse with kSQLiteErrBusy.
  BusyScope busy(*this);
  ExportDatabase(db_, destination, key, replace ? "BackupDB" : "CopyDB");
}

bool SQLite3_Connection::BackupDB(const std::string& DestFileName, const std::string& NewPassword) {
  return Guarded(false, [&] {
    RequireDatabase("BackupDB");
    // With no new password the copy keeps the current key, so the copy of a plain database is
    // plain. A new password is derived exactly as for opening.
    ExportMain(DestFileName, NewPassword.empty() ? key_ : DeriveKey(NewPassword), true);
    return true;
  });
}

bool SQLite3_Connection::CopyDB(const std::string& DestFileName, const std::string& NewPassword) {
  return Guarded(false, [&] {
    RequireDatabase("CopyDB");
    ExportMain(DestFileName, NewPassword.empty() ? key_ : DeriveKey(NewPassword), false);
    return true;
  });
}

bool SQLite3_Connection::RestoreDB(const std::string& BackupFileName, const std::string& BackupPassword) {
  return Guarded(false, [&] {
    RequireDatabase("RestoreDB");
    // RestoreDB closes and reopens the engine, so it cannot run while another long operation of
    // this connection is running.
    RequireIdle("RestoreDB");
    if (path_ == ":memory:") throw Error{kSQLiteErrInvalidCall, "An in-memory database cannot be restored", "RestoreDB"};
    if (!FileExists(BackupFileName)) throw Error{kSQLiteErrFileNotFound, "File not found: " + BackupFileName, "RestoreDB"};
    // Local copies of the path and key are kept so that every reopen below does not depend on the
    // members after CloseEngine.
    const std::string path = path_;
    const std::string key = key_;
    // The backup must open and pass its check before anything is moved; it is copied keyed like the
    // current database, so the password of the connection stays what it was.
    const std::string restored = path + ".restore";
    {
      // The backup handle lives only in this block, so it is closed before any file is renamed.
      // The copy is re-keyed with the current key, so the connection's password does not change.
      std::shared_ptr<Database> backup =
          OpenChecked(BackupFileName, BackupPassword.empty() ? key : DeriveKey(BackupPassword), "RestoreDB");
      ExportDatabase(backup, restored, key, "RestoreDB");
    }
    const std::filesystem::path current(path);
    // The stem drops the extension, so data/app.db3 is kept as data/app.<stamp>.old.db3.
    const std::string kept = (current.parent_path() / current.stem()).string() + "." +
                             Format(Variant(Now()), "yyyy.mm.dd.hh.mm.ss") + ".old.db3";
    CloseEngine();
    std::error_code ec;
    // If the current file cannot be moved aside, the prepared copy is deleted and the untouched
    // original is reopened.
    std::filesystem::rename(path, kept, ec);
    if (ec) {
      std::filesystem::remove(restored, ec);
      OpenFile(path, key, XpProcStyle::Text);
      throw Error{kSQLiteErrFileAccess, "The current file cannot be kept as " + kept, "RestoreDB"};
    }
    // If the copy cannot take the original's place, the kept file is renamed back and reopened
    // before the error is thrown.
    std::filesystem::rename(restored, path, ec);
    if (ec) {
      std::filesystem::rename(kept, path, ec);
      OpenFile(path, key, XpProcStyle::Text);
      throw Error{kSQLiteErrFileAccess, "The backup cannot be put in place of " + path, "RestoreDB"};
    }
    // The restored file was exported with the old key, so it reopens with that key.
    OpenFile(path, key, XpProcStyle::Text);
    return true;
  });
}

bool SQLite3_Connection::BackUpStructureDB(const std::string& FileName) {
  return Guarded(false, [&] {
    RequireDatabase("BackUpStructureDB");
    // The schema read is that of ActiveDBName, quoted, so an attached alias works too.
    const std::string master = QuoteIdentifier(activeDBName_) + ".sqlite_master";
    std::string script = "-- Structure of " + (path_.empty() ? activeDBName_ : path_) + ", " + DateTimeText(Now()) + "\n";
    // Tables come first and in name order, so the script recreates them before their indexes,
    // views and triggers. The LIKE escape makes "_" literal; without it, "sqliteXabc" would also
    // be skipped.
    Statement tables = PrepareSingle(db_,
                                     "select  tbl_name,sql from " + master +
                                         " where type='table' and not (name like 'sqlite\\_%' escape '\\') order by tbl_name",
                                     "BackUpStructureDB");
    while (tables.Step("BackUpStructureDB") == SQLITE_ROW) {
      script += "DROP TABLE IF EXISTS " + QuoteBacktick(ColumnText(tables.Get(), 0)) + ";\n";
      script += ColumnText(tables.Get(), 1) + ";\n";
    }
    // Objects whose sql is null, such as automatic indexes, are left out, since the engine makes
    // them itself.
    Statement others = PrepareSingle(db_,
                                     "select  tbl_name,sql from " + master +
                                         " where type !='table' and sql not null  and not (name like 'sqlite\\_%' escape '\\')",
                                     "BackUpStructureDB");
    while (others.Step("BackUpStructureDB") == SQLITE_ROW) script += ColumnText(others.Get(), 1) + ";\n";
    WriteFileReplacing(FileName, script);
    return true;
  });
}

bool SQLite3_Connection::ExportTableDataToSQLFile(std::string_view TableName, const std::string& DestFileName) {
  return Guarded(false, [&] {
    RequireDatabase("ExportTableDataToSQLFile");
    BusyScope busy(*this);
    // Rows are read from the active database. The INSERT names only the table, so the script can
    // be loaded into any database.
    Statement stmt = PrepareSingle(db_, "SELECT * FROM " + Qualified(TableName), "ExportTableDataToSQLFile");
    const int columns = sqlite3_column_count(stmt.Get());
    const std::string prefix = "INSERT INTO " + QuoteBacktick(TableName) + " VALUES(";
    std::string script;
    // Tick yields to the host's loop once per row; the BusyScope keeps the file open during those
    // yields.
    HostYield yield;
    while (stmt.Step("ExportTableDataToSQLFile") == SQLITE_ROW) {
      script += prefix;
      for (int c = 0; c < columns; ++c) {
        if (c) script += ',';
        script += SqlLiteral(ColumnValue(stmt.Get(), c));
      }
      script += ");\n";
      yield.Tick();
    }
    // The whole script is built in memory and written in one go, so an error while stepping writes
    // no file.
    WriteFileReplacing(DestFileName, script);
    return true;
  });
}

void SQLite3_Connection::WriteRows(std::string_view sql, const std::string& fileName, char separator, bool csv) {
  RequireDatabase("Export");
  BusyScope busy(*this);
  Statement stmt = PrepareSingle(db_, sql, "Export");
  const int columns = sqlite3_column_count(stmt.Get());
  // CSV lines end with CRLF, tab lines with LF; the header line is built from the column names the
  // same way.
  const char* const newline = csv ? "\r\n" : "\n";
  std::string out;
  for (int c = 0; c < columns; ++c) {
    if (c) out += separator;
    const std::string name = sqlite3_column_name(stmt.Get(), c);
    out += csv ? CsvField(name) : name;
  }
  out += newline;
  HostYield yield;
  while (stmt.Step("Export") == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      if (c) out += separator;
      sqlite3_stmt* s = stmt.Get();
      if (sqlite3_column_type(s, c) == SQLITE_BLOB) {
        out += csv ? "\"{BLOB}\"" : "{BLOB}";
      } else {
        const std::string text = ColumnText(s, c);
        // Only TEXT cells go through CsvField. Numbers and other non-blob values are written as
        // their text, and blobs become the {BLOB} marker.
        out += csv && sqlite3_column_type(s, c) == SQLITE_TEXT ? CsvField(text) : text;
      }
    }
    out += newline;
    yield.Tick();
  }
  WriteFileReplacing(fileName, out);
}

bool SQLite3_Connection::ExecSQLtoCSV(std::string_view SQL, const std::string& FileName) {
  return Guarded(false, [&] {
    WriteRows(SQL, FileName, ',', true);
    return true;
  });
}

bool SQLite3_Connection::ExecSQLToFile(std::string_view SQL, const std::string& FileName) {
  return Guarded(false, [&] {
    WriteRows(SQL, FileName, '\t', false);
    return true;
  });
}

bool SQLite3_Connection::SQLtoXML(std::string_view SQL, const std::string& FileName) {
  return Guarded(false, [&] {
    RequireDatabase("SQLtoXML");
    BusyScope busy(*this);
    std::shared_ptr<corvana::Recordset> rs = QueryToRecordset(db_, BoundQuery{std::string(SQL), {}}, "SQLtoXML");
    // A statement that returns no rows yields a closed recordset, which is refused rather than
    // saved as an empty file.
    if (rs->State() != adStateOpen) throw Error{kSQLiteErrInvalidCall, "The statement returns no rows", "SQLtoXML"};
    std::ostringstream xml;
    rs->Save(xml);
    WriteFileReplacing(FileName, xml.str());
    return true;
  });
}

bool SQLite3_Connection::CreateTTX(const std::string& FileName, std::string_view SQL) {
  return Guarded(false, [&] {
    RequireDatabase("CreateTTX");
    Statement stmt = PrepareSingle(db_, SQL, "CreateTTX");
    const std::vector<ColumnPlan> plans = PlanColumns(stmt.Get());
    // Only the first row is stepped, as the sample. With no rows, every sample field stays empty.
    const bool sample = stmt.Step("CreateTTX") == SQLITE_ROW;
    std::string out;
    for (size_t c = 0; c < plans.size(); ++c) {
      const ColumnPlan& plan = plans[c];
      std::string type;
      std::string length;
      switch (plan.conversion) {
        case CellConversion::Integer:
        case CellConversion::Real: type = "Number"; break;
        case CellConversion::Currency: type = "Currency"; break;
        case CellConversion::Binary: type = "Blob"; break;
        case CellConversion::Date: type = "Date"; break;
        case CellConversion::DateTime: type = "DateTime"; break;
        case CellConversion::Text:
          // Long text (adLongVarWChar) is a Memo with no length; other text is a String with its
          // defined size.
          type = plan.type == adLongVarWChar ? "Memo" : "String";
          if (plan.type != adLongVarWChar) length = std::to_string(plan.definedSize);
          break;
        case CellConversion::Variant:
          type = "String";
          length = "255";
          break;
      }
      std::string value;
      if (sample && plan.conversion != CellConversion::Binary &&
          sqlite3_column_type(stmt.Get(), static_cast<int>(c)) != SQLITE_BLOB) {
        value = ColumnText(stmt.Get(), static_cast<int>(c));
        for (char& ch : value) {
          // Tabs and line breaks in the sample become spaces, so each column stays one line of
          // four tab-separated fields.
          if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
        }
      }
      out += plan.name + "\t" + type + "\t" + length + "\t" + value + "\r\n";
    }
    WriteFileReplacing(FileName, out);
    return true;
  });
}

std::string SQLite3_Connection::GenerateInsertStmt(const corvana::Recordset& RsX, std::string_view TableName) {
  return Guarded(std::string(), [&] {
    const corvana::Fields& fields = RsX.Fields();
    // A ROWID field of OpenTable is not a column of the table.
    int skip = fields.IndexOf("ROWID");
    if (skip >= 0 && db_ && db_->IsOpen()) {
      Statement info = PrepareSingle(
          db_, "PRAGMA " + QuoteIdentifier(activeDBName_) + ".table_info(" + QuoteIdentifier(TableName) + ")",
          "GenerateInsertStmt");
      while (info.Step("GenerateInsertStmt") == SQLITE_ROW) {
        if (UpperAscii(ColumnText(info.Get(), 1)) == "ROWID") skip = -1;
      }
    }
    // No column list is written, so the remaining fields must be in the table's column order.
    // Fields ROWID,id,name give VALUES(id,name) as literals.
    std::string sql = "INSERT INTO " + QuoteIdentifier(TableName) + " VALUES(";
    bool first = true;
    for (int32_t i = 0; i < fields.Count(); ++i) {
      if (i == skip) continue;
      if (!first) sql += ",";
      first = false;
      sql += SqlLiteral(fields.Item(i).Value());
    }
    return sql + ")";
  });
}

std::string SQLite3_Connection::DeleteStmt(std::string_view TableName, const corvana::Recordset& Rs) {
  return Guarded(std::string(), [&] {
    const corvana::Fields& fields = Rs.Fields();
    // A recordset with a ROWID field deletes by rowid alone, without reading the schema.
    if (fields.IndexOf("ROWID") >= 0) {
      return "DELETE from " + QuoteIdentifier(TableName) + " where rowid=" + SqlLiteral(fields.Item("ROWID").Value());
    }
    RequireDatabase("DeleteStmt");
    const std::vector<std::pair<std::string, std::string>> keys = KeyColumns(TableName);
    if (keys.empty()) {
      throw Error{kSQLiteErrInvalidCall, "The table has neither a ROWID field nor a primary key", "DeleteStmt"};
    }
    std::string where;
    // Composite keys are joined with AND in key order: keys a,b give "a"=1 AND "b"='x'.
    for (const auto& key : keys) {
      if (!where.empty()) where += " AND ";
      where += QuoteIdentifier(key.first) + "=" + SqlLiteral(fields.Item(key.first).Value());
    }
    return "DELETE FROM " + QuoteIdentifier(TableName) + " WHERE " + where;
  });
}

}  // namespace corvana
