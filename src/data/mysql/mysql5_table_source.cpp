/*
 * Loads MySQL results into recordsets and writes recordset changes back as SQL. The constructor
 * decides once whether the columns map onto a single table. It sets target_ and marks which
 * columns belong to it (inTarget_), or stores a refusal message that WriteChange throws.
 * WriteChange builds INSERT, UPDATE or DELETE statements, using RowCondition to locate the row.
 * RowCondition asks HasWholeKey, whose answer is cached in wholeKey_. Requery reruns the stored
 * SQL and reloads through LoadResultRows with the original columns. A weak session pointer is
 * locked on each call.
 */
#include <corvana/data/mysql/mysql5_table_source.h>

#include <algorithm>

#include <corvana/data/mysql/mysql5_sql.h>
#include <corvana/data/mysql/mysql5_values.h>
#include <corvana/data/recordset/recordset_table.h>
#include <corvana/platform/error.h>

namespace corvana::mysql5 {

void LoadResultRows(Recordset& recordset, Result& result, const std::vector<ColumnInfo>& columns, LoadMode mode) {
  // Result fields beyond the known columns are ignored.
  const size_t count = std::min(columns.size(), static_cast<size_t>(result.FieldCount()));
  RecordsetLoader load = recordset.Load(mode);
  load.Reserve(static_cast<size_t>(result.NumRows()));
  while (result.FetchRow()) {
    const char* const* row = result.RowData();
    const std::span<const unsigned long> lengths = result.FetchLength();
    // Passing lengths lets LoadCell read values containing zero bytes.
    for (size_t i = 0; i < count; ++i) LoadCell(load, columns[i], row[i], lengths[i]);
    load.EndRow();
  }
  load.Finish();
}

TableSource::TableSource(std::weak_ptr<Session> session, std::string sql, std::vector<ColumnInfo> columns)
    : session_(std::move(session)), sql_(std::move(sql)), columns_(std::move(columns)) {
  inTarget_.assign(columns_.size(), false);
  for (const ColumnInfo& c : columns_) {
    // Expression columns have no original table and do not affect the choice of target.
    if (c.orgTable.empty() || c.orgName.empty()) continue;
    if (table_.empty()) {
      table_ = c.orgTable;
      db_ = c.db;
    } else if (c.orgTable != table_ || c.db != db_) {
      refusal_ = "The rows come from more than one table; changes cannot be written back";
      break;
    }
  }
  if (refusal_.empty() && table_.empty()) refusal_ = "The rows do not come from a table; changes cannot be written back";
  if (!refusal_.empty()) return;
  // With db "shop" and table "orders", the target is "`shop`.`orders`". An empty db gives just
  // "`orders`".
  target_ = (db_.empty() ? std::string() : QuoteIdentifier(db_) + ".") + QuoteIdentifier(table_);
  for (size_t i = 0; i < columns_.size(); ++i) {
    const ColumnInfo& c = columns_[i];
    inTarget_[i] = !c.orgName.empty() && c.orgTable == table_ && c.db == db_;
    // If several target columns are auto-increment, the last one wins.
    if (inTarget_[i] && c.AutoIncrement()) autoIncrement_ = static_cast<int32_t>(i);
  }
}

std::shared_ptr<Session> TableSource::LiveSession(const char* operation) const {
  // The weak pointer fails to lock once the session is gone. An expired or closed session throws
  // adErrInvalidConnection.
  std::shared_ptr<Session> session = session_.lock();
  if (!session || !session->IsOpen()) ThrowAdoError(adErrInvalidConnection, operation);
  return session;
}

void TableSource::Run(Session& session, const std::string& sql, const char* operation) {
  if (!session.Query(sql)) throw Error(session.ErrNo(), session.ErrorDesc(), operation);
}

bool TableSource::HasWholeKey(Session& session) {
  // wholeKey_ holds -1 while unknown, then 0 or 1, so SHOW KEYS runs at most once per source.
  if (wholeKey_ >= 0) return wholeKey_ == 1;
  bool any = false;
  for (size_t i = 0; i < columns_.size(); ++i) any = any || (inTarget_[i] && columns_[i].PrimaryKey());
  wholeKey_ = 0;
  if (!any) return false;
  const std::string sql = "SHOW KEYS FROM " + target_ + " WHERE Key_name = 'PRIMARY'";
  if (!session.Query(sql)) throw Error(session.ErrNo(), session.ErrorDesc(), "UpdateBatch");
  std::unique_ptr<Result> keys = session.StoreResult();
  if (!keys) throw Error(session.ErrNo(), session.ErrorDesc(), "UpdateBatch");
  const int32_t nameColumn = keys->FieldIndex("Column_name");
  // Every PRIMARY key part the server lists must match, ignoring case, a key column of the result
  // in the target. With key (a,b) and only a read, the row for b finds no match and the answer is
  // false.
  bool whole = nameColumn >= 0 && keys->NumRows() > 0;
  while (whole && keys->FetchRow()) {
    const auto name = keys->Cell(nameColumn);
    bool found = false;
    for (size_t i = 0; i < columns_.size() && name; ++i) {
      found = found || (inTarget_[i] && columns_[i].PrimaryKey() &&
                        recordset_detail::CompareTextNoCase(columns_[i].orgName, *name) == 0);
    }
    whole = found;
  }
  wholeKey_ = whole ? 1 : 0;
  return whole;
}

std::string TableSource::RowCondition(Session& session, const RowChange& change) {
  const bool byKey = HasWholeKey(session);
  std::string where;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!inTarget_[i]) continue;
    const ColumnInfo& c = columns_[i];
    // With a whole key, only key columns are compared; otherwise every target column except
    // adSingle. Comparisons use the values as first read (originals), and <=> lets a NULL original
    // match NULL.
    if (byKey ? !c.PrimaryKey() : c.adoType == adSingle) continue;
    if (!where.empty()) where += " AND ";
    where += QuoteIdentifier(c.orgName) + " <=> " + SqlLiteral(change.originals.at(i), c.adoType, session);
  }
  // Refusing here avoids sending a statement with an empty WHERE.
  if (where.empty()) throw Error(adErrFeatureNotAvailable, "No column identifies the row to change", "UpdateBatch");
  return where;
}

void TableSource::WriteChange(const Recordset&, RowChange& change) {
  if (!refusal_.empty()) throw Error(adErrFeatureNotAvailable, refusal_, "UpdateBatch");
  std::shared_ptr<Session> session = LiveSession("UpdateBatch");
  auto refuseExpression = [&](size_t i) {
    throw Error(adErrFeatureNotAvailable,
                "Field '" + columns_[i].name + "' is not a column of " + target_ + "; it cannot be written back",
                "UpdateBatch");
  };

  switch (change.status) {
    case adRecNew: {
      std::string names, values;
      for (size_t i = 0; i < columns_.size(); ++i) {
        // Only assigned columns are listed, leaving the others to server defaults. Assigning an
        // expression column throws.
        if (i >= change.changed.size() || !change.changed[i]) continue;
        if (!inTarget_[i]) refuseExpression(i);
        if (!names.empty()) {
          names += ',';
          values += ',';
        }
        names += QuoteIdentifier(columns_[i].orgName);
        values += SqlLiteral(change.values.at(i), columns_[i].adoType, *session);
      }
      Run(*session, "INSERT INTO " + target_ + " (" + names + ") VALUES (" + values + ")", "UpdateBatch");
      // The generated id is written into change.values only when the row left the key Null and the
      // server reported a nonzero id.
      if (autoIncrement_ >= 0 && change.values.at(static_cast<size_t>(autoIncrement_)).IsNull() &&
          session->InsertID() != 0) {
        change.values[static_cast<size_t>(autoIncrement_)] = Variant(static_cast<int64_t>(session->InsertID()));
      }
      return;
    }
    case adRecModified: {
      std::string sets;
      for (size_t i = 0; i < columns_.size(); ++i) {
        if (i >= change.changed.size() || !change.changed[i]) continue;
        if (!inTarget_[i]) refuseExpression(i);
        if (!sets.empty()) sets += ',';
        sets += QuoteIdentifier(columns_[i].orgName) + " = " +
                SqlLiteral(change.values.at(i), columns_[i].adoType, *session);
      }
      // A change with no assigned columns sends nothing.
      if (sets.empty()) return;
      Run(*session, "UPDATE " + target_ + " SET " + sets + " WHERE " + RowCondition(*session, change) + " LIMIT 1",
          "UpdateBatch");
      // Matched rows are checked so that an UPDATE storing identical values still counts as found.
      // A negative matched count falls back to the affected count.
      if (session->MatchedRows() == 0 || (session->MatchedRows() < 0 && session->AffectedRow() == 0)) {
        throw Error(kErrRowNotLocated,
                    "Row cannot be located for updating. Some values may have been changed since it was last read.",
                    "UpdateBatch");
      }
      return;
    }
    case adRecDeleted: {
      Run(*session, "DELETE FROM " + target_ + " WHERE " + RowCondition(*session, change) + " LIMIT 1", "UpdateBatch");
      if (session->AffectedRow() == 0) {
        throw Error(kErrRowNotLocated,
                    "Row cannot be located for deleting. Some values may have been changed since it was last read.",
                    "UpdateBatch");
      }
      return;
    }
    // Other statuses write nothing.
    default: return;
  }
}

void TableSource::Requery(Recordset& recordset) {
  std::shared_ptr<Session> session = LiveSession("Requery");
  Run(*session, sql_, "Requery");
  std::unique_ptr<Result> result = session->StoreResult();
  if (!result) {
    // A null result without an error means the statement no longer returns rows.
    if (session->ErrNo()) throw Error(session->ErrNo(), session->ErrorDesc(), "Requery");
    ThrowAdoError(adErrInvalidArgument, "Requery", "the query no longer returns rows");
  }
  // The column count and each column's MySQL type must equal the stored columns_, which are then
  // used to load the rows in Replace mode.
  bool same = result->FieldCount() == static_cast<int32_t>(columns_.size());
  for (int32_t i = 0; same && i < result->FieldCount(); ++i) {
    same = result->Column(i).mysqlType == columns_[static_cast<size_t>(i)].mysqlType;
  }
  if (!same) ThrowAdoError(adErrInvalidArgument, "Requery", "the query's columns have changed");
  // The fields keep the types they were given at the first reading.
  LoadResultRows(recordset, *result, columns_, LoadMode::Replace);
}

}  // namespace corvana::mysql5
