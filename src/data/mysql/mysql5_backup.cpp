// IMySQL5_Connection: the backup script, its restore, and loading data files.
//
// Script layout (BackUpDatabase):
//
//   /*                                        header between lines of asterisks: Database, Username,
//   ******...                                 BackUp Date, Server, ThreadID
//   */
//   --SET SQL_MODE='';                        the two disabled lines of the classic layout
//   --SET NAMES utf8;
//   DROP DATABASE IF EXISTS `db`;
//   CREATE DATABASE `db`;
//   USE `db`;
//   --SET @OLD_FOREIGN_KEY_CHECKS=...         two more disabled lines of the classic layout
//   --SET @OLD_SQL_MODE=...
//   SET NAMES utf8mb4;                        what a faithful restore needs: the data's character
//   SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO';   set, keys of 0 kept as 0,
//   SET FOREIGN_KEY_CHECKS=0;                 and tables loadable in name order whatever refers to what
//   per table: /* Table structure for `t` */, DROP TABLES IF EXISTS `t`; SHOW CREATE TABLE text;
//              /* Table data for `t` */, one INSERT INTO `t` VALUES (...); per row
//   DELIMITER $$, CREATE TRIGGER ... FOR EACH ROW body$$ per trigger, DELIMITER ;
//   DELIMITER $$, SHOW CREATE PROCEDURE / FUNCTION text$$ per routine, DELIMITER ;
//   per view: /* View structure for `v` */, DROP VIEW IF EXISTS `v`; SHOW CREATE VIEW text;
//   SET FOREIGN_KEY_CHECKS=1;
//   SET SQL_MODE=@OLD_SQL_MODE;
//
// Views come last (after the routines they may call) and hold no data. Values are written exactly:
// numbers as the server sent them, dates and times as their text (zero dates included), binary and
// BIT values as X'hex', text escaped on the live connection. Names and other server texts that go
// into comments have any "*/" broken up, so no name can end a comment early.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <corvana/data/mysql/mysql5_connection.h>
#include <corvana/data/mysql/mysql5_sql.h>
#include <corvana/data/mysql/mysql5_values.h>
#include <corvana/util/sql_text.h>

namespace corvana {

namespace {

using Clock = std::chrono::steady_clock;

int32_t ElapsedMs(Clock::time_point start) {
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Text for inside a /* ... */ comment.
std::string CommentText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/') out += ' ';
  }
  return out;
}

// A cell of a table's data as it goes into the script.
void AppendBackupValue(std::string& out, const mysql5::ColumnInfo& c, const char* data, size_t length,
                       const mysql5::Session& session) {
  using mysql5::CellDecode;
  if (!data) {
    out += "NULL";
    return;
  }
  const std::string_view text(data, length);
  switch (c.decode) {
    case CellDecode::Int:
    case CellDecode::UInt:
    case CellDecode::Real: out += text; return;
    case CellDecode::BitBool:
    case CellDecode::BitInt:
    case CellDecode::Bytes: out += HexLiteral(std::span(reinterpret_cast<const uint8_t*>(data), length)); return;
    case CellDecode::Date:
    case CellDecode::Time:
      out += '\'';
      out += text;
      out += '\'';
      return;
    default:
      // A DECIMAL too wide for the recordset is still a number here.
      if (c.mysqlType == 0 || c.mysqlType == 246) {
        out += text;
        return;
      }
      out += '\'';
      out += session.Escape(text);
      out += '\'';
      return;
  }
}

}  // namespace

bool IMySQL5_Connection::WriteFile(const std::string& fileName, const std::function<bool(std::ostream&)>& write) {
  const std::string temporary = fileName + ".part";
  bool ok = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(kErrPathAccess, "Path/File access error: " + fileName);
    ok = write(out);
    out.flush();
    if (ok && !out) {
      ok = false;
      Fail(kErrPathAccess, "Path/File access error: " + fileName);
    }
  }
  std::error_code ec;
  if (!ok) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, fileName, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return Fail(kErrPathAccess, "Path/File access error: " + fileName);
  }
  return true;
}

bool IMySQL5_Connection::StreamRows(std::string_view sql, const std::function<bool(const mysql5::Result&)>& columns,
                                    const std::function<bool(const mysql5::Result&)>& row) {
  ClearError();
  if (!RequireOpen()) return false;
  if (!session_->Query(sql)) return Fail();
  std::unique_ptr<mysql5::Result> r = session_->UseResult();
  if (!r) {
    if (session_->ErrNo() != 0) return Fail();
    return Fail(adErrObjectClosed, "The statement returned no rows");
  }
  if (!columns(*r)) return false;  // the result is freed (and drained) on the way out
  while (r->FetchRow()) {
    if (!row(*r)) return false;
  }
  if (session_->StreamBroke()) return Fail();
  return true;
}

bool IMySQL5_Connection::BackUpDatabase(const std::string& StrFilename, int32_t& LngTickTime) {
  const Clock::time_point start = Clock::now();
  LngTickTime = 0;
  ClearError();
  if (!RequireOpen()) return false;
  const std::string db = ExecScalar("select database()");
  if (errNo_ != 0) return false;
  if (db.empty()) return Fail(mysql5::kMySqlErrNoDatabase, "No database selected");
  const std::string user = ExecScalar("select user()");
  const std::string now = ExecScalar("select now()");
  if (errNo_ != 0) return false;

  struct Table {
    std::string name;
    bool view;
  };
  std::vector<Table> tables;
  {
    std::unique_ptr<mysql5::Result> r = QueryRows("SHOW FULL TABLES", StatementText::AsGiven);
    if (!r) return errNo_ ? false : Fail(mysql5::kMySqlErrNoSuchTable, "SHOW FULL TABLES returned nothing");
    while (r->FetchRow()) tables.push_back({r->Text(0), r->Text(1) == "VIEW"});
  }
  const std::string quotedDb = mysql5::QuoteIdentifier(db);

  const bool ok = WriteFile(StrFilename, [&](std::ostream& out) {
    const std::string stars(65, '*');
    out << "/*\n" << stars << '\n'
        << "Database    : " << CommentText(db) << '\n'
        << "Username    : " << CommentText(user) << '\n'
        << "BackUp Date : " << CommentText(now) << '\n'
        << "Server      : " << CommentText(session_->ServerInfo()) << '\n'
        << "ThreadID    : " << session_->ThreadID() << '\n'
        << stars << "\n*/\n\n";
    out << "--SET SQL_MODE='';\n"
        << "--SET NAMES utf8;\n"
        << "DROP DATABASE IF EXISTS " << quotedDb << ";\n"
        << "CREATE DATABASE " << quotedDb << ";\n"
        << "USE " << quotedDb << ";\n"
        << "--SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0;\n"
        << "--SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO';\n"
        << "SET NAMES utf8mb4;\n"
        << "SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO';\n"
        << "SET FOREIGN_KEY_CHECKS=0;\n\n";

    for (const Table& t : tables) {
      if (t.view) continue;
      const std::string quoted = mysql5::QuoteIdentifier(t.name);
      std::unique_ptr<mysql5::Result> create = QueryRows("show create table " + quoted, StatementText::AsGiven);
      if (!create || !create->FetchRow()) return errNo_ ? false : Fail(mysql5::kMySqlErrNoSuchTable, "No definition for table " + t.name);
      out << "/* Table structure for " << CommentText(quoted) << " */\n"
          << "DROP TABLES IF EXISTS " << quoted << ";\n"
          << create->Text(1) << ";\n\n"
          << "/* Table data for " << CommentText(quoted) << " */\n";
      std::string line;
      const bool rowsOk = StreamRows(
          "select * from " + quoted, [](const mysql5::Result&) { return true; },
          [&](const mysql5::Result& r) {
            line = "INSERT INTO " + quoted + " VALUES (";
            const char* const* cells = r.RowData();
            const std::span<const unsigned long> lengths = r.FetchLength();
            for (int32_t i = 0; i < r.FieldCount(); ++i) {
              if (i) line += ',';
              AppendBackupValue(line, r.Column(i), cells[i], lengths[static_cast<size_t>(i)], *session_);
            }
            line += ");\n";
            out << line;
            return true;
          });
      if (!rowsOk) return false;
      out << '\n';
    }

    {
      std::unique_ptr<mysql5::Result> r = QueryRows("show triggers", StatementText::AsGiven);
      if (!r) return errNo_ == 0;
      const int32_t name = r->FieldIndex("Trigger"), event = r->FieldIndex("Event"),
                    table = r->FieldIndex("Table"), body = r->FieldIndex("Statement"),
                    timing = r->FieldIndex("Timing");
      if (r->NumRows() > 0) {
        out << "DELIMITER $$\n";
        while (r->FetchRow()) {
          out << "CREATE TRIGGER " << mysql5::QuoteIdentifier(r->Text(name)) << ' ' << r->Text(timing) << ' '
              << r->Text(event) << " ON " << mysql5::QuoteIdentifier(r->Text(table)) << " FOR EACH ROW "
              << r->Text(body) << "$$\n";
        }
        out << "DELIMITER ;\n\n";
      }
    }

    for (const char* kind : {"procedure", "function"}) {
      std::vector<std::string> names;
      {
        std::unique_ptr<mysql5::Result> r =
            QueryRows(std::string("show ") + kind + " status where db='" + session_->Escape(db) + "'", StatementText::AsGiven);
        if (!r) return errNo_ == 0;
        const int32_t name = r->FieldIndex("Name");
        while (r->FetchRow()) names.push_back(r->Text(name));
      }
      if (names.empty()) continue;
      out << "DELIMITER $$\n";
      for (const std::string& n : names) {
        std::unique_ptr<mysql5::Result> r =
            QueryRows(std::string("show create ") + kind + ' ' + quotedDb + '.' + mysql5::QuoteIdentifier(n), StatementText::AsGiven);
        if (!r || !r->FetchRow()) return errNo_ ? false : Fail(mysql5::kMySqlErrNoSuchRoutine, std::string("No definition for ") + kind + ' ' + n);
        const int32_t text = r->FieldIndex(kind[0] == 'p' ? "Create Procedure" : "Create Function");
        if (text < 0 || !r->Cell(text)) {
          return Fail(mysql5::kMySqlErrAccessDenied, std::string("The text of ") + kind + ' ' + n + " cannot be read by this user");
        }
        out << r->Text(text) << "$$\n";
      }
      out << "DELIMITER ;\n\n";
    }

    for (const Table& t : tables) {
      if (!t.view) continue;
      const std::string quoted = mysql5::QuoteIdentifier(t.name);
      std::unique_ptr<mysql5::Result> create = QueryRows("show create view " + quoted, StatementText::AsGiven);
      if (!create || !create->FetchRow()) return errNo_ ? false : Fail(mysql5::kMySqlErrNoSuchTable, "No definition for view " + t.name);
      out << "/* View structure for " << CommentText(quoted) << " */\n"
          << "DROP VIEW IF EXISTS " << quoted << ";\n"
          << create->Text(1) << ";\n\n";
    }

    out << "SET FOREIGN_KEY_CHECKS=1;\n"
        << "SET SQL_MODE=@OLD_SQL_MODE;\n";
    return true;
  });
  LngTickTime = ElapsedMs(start);
  return ok;
}

bool IMySQL5_Connection::Restore(const std::string& StrFilename, std::string_view ChartsetName, int32_t& LngTickTime) {
  const Clock::time_point start = Clock::now();
  LngTickTime = 0;
  ClearError();
  if (!RequireOpen()) return false;
  const std::string current = ExecScalar("select database()");
  if (errNo_ != 0) return false;
  if (!session_->SetCharacterSetName(ChartsetName.empty() ? "utf8mb4" : ChartsetName)) return Fail();

  std::ifstream in(StrFilename, std::ios::binary);
  if (!in) return Fail(kErrNoSuchFile, "File not found: " + StrFilename);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Fail(kErrPathAccess, "Path/File access error: " + StrFilename);

  int failedLine = 0;
  bool ok = session_->Restore(text.str(), failedLine);
  if (!ok) {
    const int32_t number = session_->ErrNo();
    std::string description = session_->ErrorDesc() + " (line " + std::to_string(failedLine) + ")";
    // A script stopped half-way must not leave foreign keys unchecked for the rest of the session.
    session_->Query("SET FOREIGN_KEY_CHECKS=1");
    Fail(number, std::move(description));
  }
  if (!current.empty() && !session_->Query("USE " + mysql5::QuoteIdentifier(current)) && ok) ok = Fail();
  LngTickTime = ElapsedMs(start);
  return ok;
}

int64_t IMySQL5_Connection::Load_Data_Infile(const std::string& StrFilename, std::string_view sTableName) {
  ClearError();
  if (!RequireOpen()) return -1;
  // The file is read in the connection's character set, the one the application's text is in.
  const std::string charset = session_->CharacterSetName();
  const std::string sql = "load data local infile '" + session_->Escape(StrFilename) + "' into table " +
                          mysql5::QuoteTableName(sTableName) +
                          (charset.empty() ? std::string() : " CHARACTER SET " + mysql5::QuoteIdentifier(charset));
  session_->AllowLocalFile(StrFilename);
  if (!session_->Query(sql)) {
    Fail();
    return -1;
  }
  return session_->AffectedRow();
}

}  // namespace corvana
