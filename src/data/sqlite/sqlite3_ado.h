// Query results as recordsets, and the way back: the conversion of SQLite rows into the in-memory
// Recordset and the RecordsetSource that writes a recordset's changes to its table. Internal to the
// data folder.
//
// Field types come from the columns' declared types (upper-cased, a size in parentheses aside):
//
//   declared                                  field                 values
//   INT, INTEGER                              adBigInt              whole numbers (64-bit, as stored)
//   MONEY                                     adCurrency            amounts
//   REAL, FLOAT, DOUBLE                       adDouble              reals
//   BLOB, LONGBLOB, MEDIUMBLOB, TINYBLOB      adLongVarBinary       bytes
//   DATE                                      adDBDate              text dates, Julian day numbers
//   DATETIME                                  adDBTimeStamp         the same, with the time
//   other names with INT (BIGINT, SMALLINT)   adBigInt              (the engine's integer affinity)
//   other names with REAL, FLOA, DOUB         adDouble              (the engine's real affinity)
//   anything else (VARCHAR(40), TEXT, ...)    adVarWChar (n)        text; adLongVarWChar without a size
//   no declared type (expressions)            adVariant             whatever the engine holds
//
// SQLite does not enforce declared types, so a column may hold values its field cannot show ("n/a"
// in an INTEGER column, 300 characters in a VARCHAR(20)). Such a column is widened (to adVariant,
// or to long text for an over-long text) and the rows are read again: nothing is dropped or
// changed on the way in.
//
// Write-back. When every column that comes from a table comes from the same one, and the result
// holds that table's rowid or all of its primary key columns, the recordset's changes are written
// there: UPDATE of the changed columns, INSERT of the assigned ones (the new row is read back, so
// defaults and the new key appear), DELETE; each located by the key, and a change that finds no row
// is refused. Other results refuse changes with a clear error. Requery runs the query again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <corvana/data/recordset/recordset.h>
#include <corvana/framework/variant.h>

// The engine's statement handle, opaque here: this header is read without the engine's headers.
struct sqlite3_stmt;

namespace corvana::sqlite3_detail {

class Database;
class Statement;

enum class CellConversion : uint8_t { Integer, Real, Currency, Binary, Date, DateTime, Text, Variant };

struct ColumnPlan {
  std::string name;  // the field name (made unique)
  DataTypeEnum type = adVariant;
  int32_t definedSize = 0;
  CellConversion conversion = CellConversion::Variant;
  // Where the column comes from; empty for expressions.
  std::string originDatabase;
  std::string originTable;
  std::string originColumn;
};

// The field for a declared column type (the table above).
ColumnPlan PlanForDeclaredType(std::string_view declared);
// One plan per result column of a prepared statement.
std::vector<ColumnPlan> PlanColumns(sqlite3_stmt* stmt);
// A column's value as its plan's field holds it (values the field cannot hold come back as stored).
Variant PlannedValue(sqlite3_stmt* stmt, int column, const ColumnPlan& plan);

struct BoundQuery {
  std::string sql;
  std::vector<std::pair<std::string, Variant>> parameters;  // by name (":xp_arg1")
};
void BindNamed(sqlite3_stmt* stmt, const std::vector<std::pair<std::string, Variant>>& parameters,
               std::string_view source);

// Runs the query and returns its rows as an open recordset on the first row, with the write-back
// source attached. Throws Error.
std::shared_ptr<Recordset> QueryToRecordset(const std::shared_ptr<Database>& db, const BoundQuery& query,
                                            std::string_view source);
// The same into a given (closed) recordset, replacing its fields: DataConnection::OpenRecordset.
void FillRecordset(Recordset& recordset, const std::shared_ptr<Database>& db, const BoundQuery& query,
                   std::string_view source);
// Rows of a statement already prepared and bound; no write-back (the statement's text may hold
// parameters the caller bound).
std::shared_ptr<Recordset> StatementToRecordset(Statement& stmt, std::string_view source);

// A disconnected recordset of the given columns and rows, for lists the library builds
// (ShowVariables, schema lists).
std::shared_ptr<Recordset> ValuesRecordset(const std::vector<std::pair<std::string, DataTypeEnum>>& columns,
                                           const std::vector<std::vector<Variant>>& rows);

}  // namespace corvana::sqlite3_detail
