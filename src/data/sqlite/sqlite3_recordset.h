// SQLite3_Recordset: one prepared statement of an SQLite3_Connection read row by row, without
// copying the result.
//
// Life of a statement:
//
//   state                 | Prepare / OpenTable / IndexInfo | BindValue      | reading (Eof, FieldValue, ...) | Reset
//   closed (State 0)      | -> prepared                     | error          | Eof true, values empty        | nothing
//   prepared, not run     | replaces the statement          | binds          | runs: -> on the first row      | nothing
//   on a row / at the end | replaces the statement          | resets, binds  | MoveNext / ArrayFetchRow step  | -> not run
//
// So a query is run by the first read after its values are bound, and binding again starts it
// over. ExecuteNonQuery and Update run statements without rows. Field indices are 0-based,
// parameter indices 1-based (the engine's numbering).
//
// The statement belongs to the connection's open database: closing the connection ends it (the
// recordset then reads as closed and reports "Connection not active"); a recordset may outlive
// its connection object without harm.
//
// Errors are stored (ErrDescription, ErrorNo), reported to the connection (its OnError) and raised
// as OnError here; the member returns false, -1, 0 or an empty value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/data/recordset/recordset.h>
#include <corvana/data/sqlite/sqlite3_errors.h>
#include <corvana/framework/event.h>
#include <corvana/framework/variant.h>
#include <corvana/platform/error.h>

namespace corvana {

class SQLite3_Connection;

namespace sqlite3_detail {
class Statement;
}

class SQLite3_Recordset {
 public:
  SQLite3_Recordset();
  explicit SQLite3_Recordset(SQLite3_Connection& connection);
  ~SQLite3_Recordset();
  SQLite3_Recordset(const SQLite3_Recordset&) = delete;
  SQLite3_Recordset& operator=(const SQLite3_Recordset&) = delete;

  struct Events {
    Event<int32_t, std::string> OnError;
  } on;

  SQLite3_Connection* ActiveConnection() const;
  void ActiveConnection(SQLite3_Connection& connection);

  // ---- The statement ----
  // Prepares the statement (stored queries expanded, as the connection's Recordset does).
  bool Prepare(std::string_view SQL);
  bool BindValue(int32_t Index, const Variant& Data);
  // Runs the statement to its end; the rows changed, -1 on failure. It can then run again.
  int32_t ExecuteNonQuery();
  // Back to before the first row; the bound values stay.
  bool Reset();
  // Runs the statement, then clears its values for the next row (Null until bound again).
  bool Update();
  void CloseRecordset();
  const std::string& CommandText() const { return commandText_; }
  int32_t State() const;
  int32_t ParameterCount() const;
  std::string ParameterName(int32_t Index) const;
  // "SELECT ROWID,* FROM" the table (or "SELECT * FROM" for views and tables without a rowid).
  bool OpenTable(SQLite3_Connection& SQLite3, std::string_view TableName);
  // PRAGMA index_info of an index of the active database.
  bool IndexInfo(std::string_view IndexName);

  // ---- Rows ----
  // EOF is a C library macro, hence the spelling.
  bool Eof();
  // Counts the rows the query gives (run separately, with the same values).
  int32_t RecordCount();
  bool MoveNext();
  int32_t FieldCount() const;
  std::string FieldName(int32_t Index) const;
  std::string FieldDeclType(int32_t Index) const;
  Variant FieldValue(int32_t Index);
  std::vector<uint8_t> BlobData(int32_t Index);
  // The current row's values, then moves to the next row (empty at the end).
  std::vector<Variant> ArrayFetchRow();
  // The remaining rows as text: fields separated by tabs, rows ended by line feeds, reals in
  // NumberFormat, fields declared BLOB as "[#IMG#]". With CreateADORecordset the rows also become
  // ADORecordset.
  std::string GetRowString(bool CreateADORecordset);
  // The statement's rows as a recordset (runs it again from the start unless GetRowString made it).
  std::shared_ptr<corvana::Recordset> ADORecordset();
  const std::string& NumberFormat() const { return numberFormat_; }
  void NumberFormat(std::string_view format) { numberFormat_ = std::string(format); }
  // The statement deleting the recordset's current row from the table opened with OpenTable.
  std::string DeleteStmt(const corvana::Recordset& Rs);

  // ---- Binary values ----
  bool LoadFileFromDB(int32_t Index, const std::string& FileName);
  bool SaveBinaryToFile(const std::vector<uint8_t>& Data, const std::string& FileName);
  std::vector<uint8_t> ReadBinaryFromFile(const std::string& FileName);

  const std::string& ErrDescription() const { return errDescription_; }
  int32_t ErrorNo() const { return errorNo_; }

 private:
  enum class Position { NotRun, OnRow, AtEnd };

  template <class R, class F>
  R Guarded(R failed, F&& body);
  void Fail(const Error& error);
  SQLite3_Connection& Connection(std::string_view source) const;
  bool PrepareText(std::string_view sql, std::string_view source);
  void EnsureRun();
  void Step();

  SQLite3_Connection* connection_ = nullptr;
  std::optional<Liveness::Guard> connectionAlive_;
  std::unique_ptr<sqlite3_detail::Statement> stmt_;
  std::vector<std::pair<std::string, Variant>> stored_;  // a stored query's arguments
  std::vector<std::pair<int32_t, Variant>> bound_;        // values bound by the caller, for RecordCount
  std::string commandText_;
  std::string sql_;    // the statement as prepared
  std::string table_;  // the table of OpenTable
  Position position_ = Position::NotRun;
  std::shared_ptr<corvana::Recordset> ado_;
  std::string numberFormat_ = "#,###.0000";
  std::string errDescription_;
  int32_t errorNo_ = 0;
  Liveness liveness_;
};

}  // namespace corvana
