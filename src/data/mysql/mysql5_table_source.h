// Recordsets over MySQL results: loading the rows, and writing changes back to the table.
//
// A TableSource is attached to every recordset IMySQL5_Connection fills. It can write when the
// result's columns that come from a table all come from the same one (expressions may be mixed in;
// they are never written). Changes go out as:
//
//   new row       INSERT INTO `db`.`t` (`assigned columns`) VALUES (...); an automatic key the row
//                 left Null is filled with the id the server chose
//   changed row   UPDATE `db`.`t` SET `changed columns` = ... WHERE <row> LIMIT 1
//   deleted row   DELETE FROM `db`.`t` WHERE <row> LIMIT 1
//
// <row> compares the primary key when the result holds every column of the table's primary key,
// and otherwise every column read from the table (NULL-safe, <=>), except FLOAT columns, whose
// text does not compare exactly. An UPDATE that matches no row, or a DELETE that removes none,
// means someone else changed or deleted the row: the change is refused with -2147217864 and stays
// pending. A recordset over several tables, or a change to an expression column, is refused with
// 3251. Values are literals escaped on the live connection (see mysql5_values.h).
//
// Requery runs the query again and replaces the rows; the columns must not have changed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <corvana/data/mysql/mysql5_bridge.h>
#include <corvana/data/recordset/recordset.h>

namespace corvana::mysql5 {

// Appends (or replaces) the rows of a result in an open recordset whose fields were made from
// `columns` (the result's own, or those of an earlier run of the same query).
void LoadResultRows(Recordset& recordset, Result& result, const std::vector<ColumnInfo>& columns, LoadMode mode);

class TableSource : public RecordsetSource {
 public:
  TableSource(std::weak_ptr<Session> session, std::string sql, std::vector<ColumnInfo> columns);

  void WriteChange(const Recordset& recordset, RowChange& change) override;
  void Requery(Recordset& recordset) override;

  // The table changes are written to ("`db`.`t`"), "" when the recordset cannot write.
  const std::string& TargetTable() const { return target_; }

 private:
  std::shared_ptr<Session> LiveSession(const char* operation) const;
  // Whether the result holds every column of the table's primary key (asked once).
  bool HasWholeKey(Session& session);
  std::string RowCondition(Session& session, const RowChange& change);
  void Run(Session& session, const std::string& sql, const char* operation);

  std::weak_ptr<Session> session_;
  std::string sql_;
  std::vector<ColumnInfo> columns_;
  std::vector<bool> inTarget_;
  std::string target_;
  std::string db_;
  std::string table_;
  std::string refusal_;
  int32_t autoIncrement_ = -1;
  int wholeKey_ = -1;  // unknown until asked
};

}  // namespace corvana::mysql5
