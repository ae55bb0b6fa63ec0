/*
 * Turns SQLite query results into recordsets and writes recordset changes back to the one table a
 * query read. PlanColumns gives each result column a ColumnPlan, built from its declared type, a
 * unique field name and the table column it came from. LoadWidening creates the fields from the
 * plans and feeds every row to a RecordsetLoader. When a cell is refused, it widens that column's
 * plan, resets the statement and loads again from the first row. FillRecordset then finds how rows
 * can be located (rowid or full primary key) and attaches a SQLiteTableSource. That source turns
 * pending row changes into UPDATE, DELETE and INSERT statements and reruns the query on Requery.
 */
#include <corvana/data/sqlite/sqlite3_ado.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include <corvana/data/sqlite/sqlite3_engine.h>

namespace corvana::sqlite3_detail {

namespace {

// Thrown inside the loader loop when a stored value does not fit its column's field.
struct Mismatch {
  // Result column of the refused cell, which selects the plan that Widen changes.
  int column;
  // True when the loader reported adErrMultipleStep (value too long). For a text column this
  // widens only to long text instead of Variant.
  bool tooLong;
};

// The whole text must be consumed, so "12abc" and " 12" fail. A value outside int64 gives
// result_out_of_range and also fails.
bool ParseInteger(std::string_view text, int64_t& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Same rule for doubles: "1e5" parses, but a leading '+' or whitespace is refused by from_chars.
bool ParseReal(std::string_view text, double& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Cells are read through the column's value object: one engine call per cell for the lookup, the
// rest are cheap reads of the value (the connection is used by one thread only, so the unprotected
// value may be read directly).
std::string_view TextOf(sqlite3_value* value) {
  // sqlite3_value_bytes reports the length of the most recent conversion, so it is called after
  // sqlite3_value_text. A null text pointer becomes an empty view.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return std::string_view(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value)));
}

// Text is parsed as date text, and a number is read as a Julian day. A blob yields no date, which
// the callers treat as a mismatch.
std::optional<Date> DateOf(sqlite3_value* value, int storage) {
  if (storage == SQLITE_TEXT) return ParseDateText(TextOf(value));
  if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return DateFromJulianDay(sqlite3_value_double(value));
  return std::nullopt;
}

// Null goes through unchanged whatever the plan. A storage class the plan cannot take reaches the
// throw at the end as Mismatch{c, false}. Values that the loader itself refuses surface as Error
// in LoadRows.
void LoadCell(RecordsetLoader& loader, sqlite3_stmt* stmt, int c, const ColumnPlan& plan) {
  sqlite3_value* value = sqlite3_column_value(stmt, c);
  const int storage = sqlite3_value_type(value);
  if (storage == SQLITE_NULL) {
    loader.Null();
    return;
  }
  switch (plan.conversion) {
    case CellConversion::Integer:
      // Example: an INTEGER column holding the text "42" loads 42. "4.2" fails to parse, the
      // column is widened to Variant and the load is retried.
      if (storage == SQLITE_INTEGER) {
        loader.Int(sqlite3_value_int64(value));
        return;
      }
      if (storage == SQLITE_TEXT) {
        int64_t v = 0;
        if (ParseInteger(TextOf(value), v)) {
          loader.Int(v);
          return;
        }
      }
      break;
    case CellConversion::Real:
    case CellConversion::Currency:
      // Currency is passed to the loader as a double, and the loader converts it to the field's
      // type.
      if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
        loader.Real(sqlite3_value_double(value));
        return;
      }
      if (storage == SQLITE_TEXT) {
        double v = 0;
        if (ParseReal(TextOf(value), v)) {
          loader.Real(v);
          return;
        }
      }
      break;
    case CellConversion::Binary:
      // Text stored in a binary-planned column is passed on as its raw bytes.
      if (storage == SQLITE_BLOB || storage == SQLITE_TEXT) {
        const auto* data = static_cast<const uint8_t*>(sqlite3_value_blob(value));
        loader.Bytes(std::span<const uint8_t>(data, static_cast<size_t>(sqlite3_value_bytes(value))));
        return;
      }
      break;
    case CellConversion::Date:
    case CellConversion::DateTime:
      if (std::optional<Date> d = DateOf(value, storage)) {
        loader.Date(*d);
        return;
      }
      break;
    case CellConversion::Text:
      if (storage == SQLITE_TEXT) {
        loader.Text(TextOf(value));
        return;
      }
      // Numbers in a text column take SQLite's own text form of the value.
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        loader.Text(ColumnText(stmt, c));
        return;
      }
      break;
    // A Variant plan accepts every storage class here, so it never falls through to the Mismatch.
    case CellConversion::Variant: loader.Value(ColumnValue(stmt, c)); return;
  }
  throw Mismatch{c, false};
}

// Moves a plan one step wider. A too-long text column first becomes adLongVarWChar and keeps its
// Text conversion. Any other mismatch, or a too-long value already in long text, makes the column
// a sizeless Variant. Example: VARCHAR(10) holding 12 characters becomes adLongVarWChar.
void Widen(ColumnPlan& plan, bool tooLong) {
  if (tooLong && plan.conversion == CellConversion::Text && plan.type != adLongVarWChar) {
    plan.type = adLongVarWChar;
    return;
  }
  plan.type = adVariant;
  plan.definedSize = 0;
  plan.conversion = CellConversion::Variant;
}

// Rebuilds the recordset from nothing for each load attempt. It closes the recordset if open,
// deletes fields from the last index down, appends one field per plan and reopens.
void SetupFields(Recordset& rs, const std::vector<ColumnPlan>& plans) {
  if (rs.State() != adStateClosed) rs.Close();
  Fields& fields = rs.Fields();
  while (fields.Count() > 0) fields.Delete(Variant(fields.Count() - 1));
  for (const ColumnPlan& p : plans) fields.Append(p.name, p.type, p.definedSize);
  rs.Open();
}

// Cells go to the loader in column order, and EndRow follows only a complete row. Finish runs only
// after the statement stops returning rows. When an exception escapes, the loader is left
// unfinished.
void LoadRows(Recordset& rs, Statement& stmt, const std::vector<ColumnPlan>& plans, std::string_view source,
              LoadMode mode) {
  RecordsetLoader loader = rs.Load(mode);
  HostYield yield;
  const int count = static_cast<int>(plans.size());
  while (stmt.Step(source) == SQLITE_ROW) {
    sqlite3_stmt* s = stmt.Get();
    int c = 0;
    try {
      // c lives outside the try, so its value at the throw names the failing column.
      for (; c < count; ++c) LoadCell(loader, s, c, plans[static_cast<size_t>(c)]);
    } catch (const Error& e) {
      // The loader refused the value: it cannot be converted, or it is too long for the field.
      if (e.Number() == adErrDataConversion || e.Number() == adErrMultipleStep) {
        // Only the two codes that mean "does not fit" are turned into Mismatch. Every other error
        // propagates unchanged.
        throw Mismatch{c, e.Number() == adErrMultipleStep};
      }
      throw;
    }
    loader.EndRow();
    yield.Tick();
  }
  loader.Finish();
}

// Loads the rows, widening columns whose values do not fit until every value does.
void LoadWidening(Recordset& rs, Statement& stmt, std::vector<ColumnPlan>& plans, std::string_view source) {
  // Each pass rebuilds the fields from the current plans. After a mismatch the statement is reset,
  // so the next pass starts again at the first row. The loop returns only after a pass that throws
  // no Mismatch.
  for (;;) {
    SetupFields(rs, plans);
    try {
      LoadRows(rs, stmt, plans, source, LoadMode::Append);
      return;
    } catch (const Mismatch& m) {
      // Only the failing column is widened per pass, so several bad columns take several passes.
      Widen(plans[static_cast<size_t>(m.column)], m.tooLong);
      stmt.Reset();
    }
  }
}

// Matches SQLite's three rowid aliases without regard to ASCII case.
bool IsRowidName(std::string_view name) {
  const std::string upper = UpperAscii(name);
  return upper == "ROWID" || upper == "OID" || upper == "_ROWID_";
}

// The table a result can be written back to, and how its rows are found.
struct WriteTarget {
  std::string database;
  std::string table;
  // Index of the plan that reads the rowid, or -1.
  int rowidField = -1;
  std::vector<int> keyFields;  // primary key fields when there is no rowid field
  bool hasRowid = false;       // the table has a rowid to read new rows back by
  std::string refusal;         // why the result cannot be written, when it cannot
};

// Columns without an origin table (expressions) are ignored. Every other column must come from one
// table in one database, or the result is refused. table_info then gives the real column names and
// the primary key order. A rowid column is preferred; otherwise every primary key column must
// appear in the result.
WriteTarget FindWriteTarget(const std::shared_ptr<Database>& db, const std::vector<ColumnPlan>& plans) {
  WriteTarget t;
  for (const ColumnPlan& p : plans) {
    if (p.originTable.empty()) continue;
    if (t.table.empty()) {
      t.database = p.originDatabase;
      t.table = p.originTable;
    } else if (t.table != p.originTable || t.database != p.originDatabase) {
      t.refusal = "the query reads more than one table";
      return t;
    }
  }
  if (t.table.empty()) {
    t.refusal = "the query reads no table";
    return t;
  }
  // The table's own columns: a column named like the rowid is a real column, not the rowid.
  std::vector<std::string> primaryKey;
  std::vector<std::string> columns;
  {
    // In a table_info row, column 1 is the name and column 5 is the column's 1-based position in
    // the primary key, or 0 when it is not part of it.
    Statement info = Prepare(db, "PRAGMA " + QuoteIdentifier(t.database) + ".table_info(" + QuoteIdentifier(t.table) + ")");
    std::vector<std::pair<int, std::string>> keyed;
    while (info.Step("Recordset") == SQLITE_ROW) {
      std::string name = ColumnText(info.Get(), 1);
      const int pk = sqlite3_column_int(info.Get(), 5);
      if (pk > 0) keyed.emplace_back(pk, name);
      columns.push_back(std::move(name));
    }
    // Sorting by key position puts composite key columns in declared key order.
    std::sort(keyed.begin(), keyed.end());
    for (auto& k : keyed) primaryKey.push_back(std::move(k.second));
  }
  auto isColumn = [&](const std::string& name) {
    for (const std::string& c : columns) {
      if (UpperAscii(c) == UpperAscii(name)) return true;
    }
    return false;
  };
  {
    // WITHOUT ROWID tables have none; preparing the test is enough to tell.
    sqlite3_stmt* probe = nullptr;
    const std::string sql = "SELECT rowid FROM " + QuoteIdentifier(t.database) + "." + QuoteIdentifier(t.table);
    // The probe is only prepared, never stepped. Finalizing a null statement is harmless in
    // SQLite.
    t.hasRowid = sqlite3_prepare_v2(db->Get(), sql.c_str(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
  }
  for (size_t i = 0; i < plans.size(); ++i) {
    if (plans[i].originTable.empty()) continue;
    // A result column counts as the rowid only when its origin name is an alias and the table has
    // no real column of that name. The last such column wins.
    if (IsRowidName(plans[i].originColumn) && !isColumn(plans[i].originColumn)) t.rowidField = static_cast<int>(i);
  }
  // Example: with PRIMARY KEY(a, b) and a result that selects only a, b is not found and the key
  // list is cleared. A table without a primary key leaves the list empty too. Either case sets the
  // refusal.
  if (t.rowidField < 0) {
    for (const std::string& key : primaryKey) {
      int found = -1;
      for (size_t i = 0; i < plans.size() && found < 0; ++i) {
        if (!plans[i].originTable.empty() && UpperAscii(plans[i].originColumn) == UpperAscii(key)) {
          found = static_cast<int>(i);
        }
      }
      if (found < 0) {
        t.keyFields.clear();
        break;
      }
      t.keyFields.push_back(found);
    }
    if (t.keyFields.empty()) t.refusal = "the query holds neither the rowid nor the primary key of " + t.table;
  }
  return t;
}

class SQLiteTableSource : public RecordsetSource {
 public:
  SQLiteTableSource(std::shared_ptr<Database> db, BoundQuery query, std::vector<ColumnPlan> plans, WriteTarget target)
      : db_(std::move(db)), query_(std::move(query)), plans_(std::move(plans)), target_(std::move(target)) {}

  // The refusal is checked before the connection state. Statuses other than modified, deleted and
  // new are ignored.
  void WriteChange(const Recordset&, RowChange& change) override {
    if (!target_.refusal.empty()) {
      ThrowAdoError(adErrFeatureNotAvailable, "UpdateBatch", "the rows cannot be written back: " + target_.refusal);
    }
    if (!db_->IsOpen()) ThrowNotOpen("UpdateBatch");
    switch (change.status) {
      case adRecModified: Update(change); break;
      case adRecDeleted: Delete(change); break;
      case adRecNew: Insert(change); break;
      default: break;
    }
  }

  // Reuses the plans from the first load, so the fields keep any widening done then and Replace
  // mode loads into them again.
  void Requery(Recordset& recordset) override {
    Statement stmt = PrepareSingle(db_, query_.sql, "Requery");
    BindNamed(stmt.Get(), query_.parameters, "Requery");
    // The fields are fixed now: values that no longer fit are refused by the loader.
    LoadRows(recordset, stmt, plans_, "Requery", LoadMode::Replace);
  }

 private:
  std::string Table() const { return QuoteIdentifier(target_.database) + "." + QuoteIdentifier(target_.table); }

  // Expression columns and the rowid are never set or inserted.
  bool Writable(size_t field) const {
    return !plans_[field].originTable.empty() && static_cast<int>(field) != target_.rowidField;
  }

  // Only Date plans bind as date only; DateTime and everything else bind with the time.
  void BindValue(sqlite3_stmt* stmt, int index, size_t field, const Variant& value) const {
    Bind(stmt, index, value, "UpdateBatch",
         plans_[field].conversion == CellConversion::Date ? DateStyle::DateOnly : DateStyle::DateTime);
  }

  // " WHERE key = ?n ..." over the values the row was read with; binds them from `first`.
  std::string WhereKey(int& first, std::vector<std::pair<int, size_t>>& binds) const {
    // first is taken by reference so placeholder numbers continue after any SET values. Example
    // with keyFields {0, 2} and first 3: binds (3, 0) and (4, 2) and leaves first at 5.
    std::string where = " WHERE ";
    if (target_.rowidField >= 0) {
      where += "rowid = ?" + std::to_string(first);
      binds.emplace_back(first++, static_cast<size_t>(target_.rowidField));
      return where;
    }
    for (size_t k = 0; k < target_.keyFields.size(); ++k) {
      const size_t field = static_cast<size_t>(target_.keyFields[k]);
      if (k) where += " AND ";
      where += QuoteIdentifier(plans_[field].originColumn) + " = ?" + std::to_string(first);
      binds.emplace_back(first++, field);
    }
    return where;
  }

  // Runs an UPDATE or DELETE whose placeholders take the row's new values (`values`: placeholder,
  // field) and the key it was read with (`keys`); exactly one row must be hit.
  void RunLocated(const std::string& sql, const std::vector<std::pair<int, size_t>>& values,
                  const std::vector<std::pair<int, size_t>>& keys, const RowChange& change) {
    // Key values come from originals when the change has them, else from the current values. A
    // Null or Empty key is refused because "= NULL" matches nothing. Zero rows hit (the row was
    // deleted or its key changed since it was read) or several rows hit both raise
    // kErrRowNotLocated.
    Statement stmt = PrepareSingle(db_, sql, "UpdateBatch");
    for (const auto& [index, field] : values) BindValue(stmt.Get(), index, field, change.values[field]);
    for (const auto& [index, field] : keys) {
      const Variant& key = change.originals.empty() ? change.values[field] : change.originals[field];
      if (key.IsNull() || key.IsEmpty()) ThrowAdoError(kErrRowNotLocated, "UpdateBatch", "the row has no key value");
      BindValue(stmt.Get(), index, field, key);
    }
    stmt.Step("UpdateBatch");
    if (sqlite3_changes(db_->Get()) != 1) {
      throw Error{kErrRowNotLocated,
                  "Row cannot be located for updating. Some values may have been changed since it was last read.",
                  "UpdateBatch"};
    }
  }

  // Only changed writable fields enter SET, numbered from ?1, and the key placeholders follow.
  // Example: fields 1 and 3 changed with a rowid target gives SET x = ?1, y = ?2 WHERE rowid = ?3.
  // With nothing changed, no statement runs.
  void Update(RowChange& change) {
    std::string sql = "UPDATE " + Table() + " SET ";
    std::vector<std::pair<int, size_t>> values;
    int index = 1;
    for (size_t f = 0; f < plans_.size(); ++f) {
      if (!Writable(f) || f >= change.changed.size() || !change.changed[f]) continue;
      if (index > 1) sql += ", ";
      sql += QuoteIdentifier(plans_[f].originColumn) + " = ?" + std::to_string(index);
      values.emplace_back(index++, f);
    }
    if (values.empty()) return;
    std::vector<std::pair<int, size_t>> keys;
    sql += WhereKey(index, keys);
    RunLocated(sql, values, keys, change);
  }

  // Only key placeholders are used, numbered from ?1.
  void Delete(RowChange& change) {
    int index = 1;
    std::vector<std::pair<int, size_t>> keys;
    const std::string sql = "DELETE FROM " + Table() + WhereKey(index, keys);
    RunLocated(sql, {}, keys, change);
  }

  // Only changed writable fields are inserted, so other columns take the table's defaults. With
  // none changed, DEFAULT VALUES is used. The inner block ends the insert statement before the
  // read-back is prepared.
  void Insert(RowChange& change) {
    std::string columns;
    std::string placeholders;
    std::vector<size_t> fields;
    for (size_t f = 0; f < plans_.size(); ++f) {
      if (!Writable(f) || f >= change.changed.size() || !change.changed[f]) continue;
      if (!fields.empty()) {
        columns += ", ";
        placeholders += ", ";
      }
      columns += QuoteIdentifier(plans_[f].originColumn);
      placeholders += "?" + std::to_string(fields.size() + 1);
      fields.push_back(f);
    }
    const std::string sql = fields.empty() ? "INSERT INTO " + Table() + " DEFAULT VALUES"
                                           : "INSERT INTO " + Table() + " (" + columns + ") VALUES (" + placeholders + ")";
    {
      Statement stmt = PrepareSingle(db_, sql, "UpdateBatch");
      for (size_t i = 0; i < fields.size(); ++i) {
        BindValue(stmt.Get(), static_cast<int>(i + 1), fields[i], change.values[fields[i]]);
      }
      stmt.Step("UpdateBatch");
    }
    // Without a rowid the new row cannot be found, so the change keeps the values as sent.
    if (!target_.hasRowid) return;
    // Read the row back: defaults, the new key and whatever triggers filled in.
    const int64_t rowid = sqlite3_last_insert_rowid(db_->Get());
    std::string select = "SELECT rowid";
    std::vector<size_t> read;
    for (size_t f = 0; f < plans_.size(); ++f) {
      if (!Writable(f)) continue;
      select += ", " + QuoteIdentifier(plans_[f].originColumn);
      read.push_back(f);
    }
    select += " FROM " + Table() + " WHERE rowid = ?1";
    Statement stmt = PrepareSingle(db_, select, "UpdateBatch");
    sqlite3_bind_int64(stmt.Get(), 1, rowid);
    // If the row is not found, the change keeps the values as sent.
    if (stmt.Step("UpdateBatch") != SQLITE_ROW) return;
    // Result column 0 is the rowid, so read[i] sits at column i + 1 below.
    if (target_.rowidField >= 0) change.values[static_cast<size_t>(target_.rowidField)] = Variant(rowid);
    for (size_t i = 0; i < read.size(); ++i) {
      change.values[read[i]] = PlannedValue(stmt.Get(), static_cast<int>(i + 1), plans_[read[i]]);
    }
  }

  std::shared_ptr<Database> db_;
  BoundQuery query_;
  std::vector<ColumnPlan> plans_;
  WriteTarget target_;
};

}  // namespace

// Exact names are checked first, then substrings in SQLite's affinity order: INT before
// REAL/FLOA/DOUB. So "UNSIGNED BIG INT" and even "FLOATING POINT" become adBigInt. Remaining names
// with a size become sized text: "VARCHAR(40)" gives adVarWChar 40, and "NUMERIC(10,2)" gives
// adVarWChar 10. A missing declared type (expressions) becomes Variant.
ColumnPlan PlanForDeclaredType(std::string_view declared) {
  ColumnPlan plan;
  const std::string upper = UpperAscii(declared);
  const size_t paren = upper.find('(');
  std::string base = upper.substr(0, paren);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!base.empty() && base.front() == ' ') base.erase(0, 1);
  int32_t size = 0;
  if (paren != std::string::npos) {
    size_t i = paren + 1;
    while (i < upper.size() && upper[i] == ' ') ++i;
    while (i < upper.size() && upper[i] >= '0' && upper[i] <= '9' && size < 100000000) size = size * 10 + (upper[i++] - '0');
  }
  auto set = [&](DataTypeEnum type, CellConversion conversion, int32_t definedSize = 0) {
    plan.type = type;
    plan.conversion = conversion;
    plan.definedSize = definedSize;
  };
  if (base.empty()) {
    set(adVariant, CellConversion::Variant);
  } else if (base == "INT" || base == "INTEGER") {
    set(adBigInt, CellConversion::Integer);
  } else if (base == "MONEY") {
    set(adCurrency, CellConversion::Currency);
  } else if (base == "REAL" || base == "FLOAT" || base == "DOUBLE") {
    set(adDouble, CellConversion::Real);
  } else if (base == "BLOB" || base == "LONGBLOB" || base == "MEDIUMBLOB" || base == "TINYBLOB") {
    set(adLongVarBinary, CellConversion::Binary);
  } else if (base == "DATE") {
    set(adDBDate, CellConversion::Date);
  } else if (base == "DATETIME") {
    set(adDBTimeStamp, CellConversion::DateTime);
  } else if (base.find("INT") != std::string::npos) {
    set(adBigInt, CellConversion::Integer);
  } else if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
             base.find("DOUB") != std::string::npos) {
    set(adDouble, CellConversion::Real);
  } else if (size > 0) {
    set(adVarWChar, CellConversion::Text, size);
  } else {
    set(adLongVarWChar, CellConversion::Text);
  }
  return plan;
}

// An empty or missing name becomes "Expr" plus the 1-based column number. Clashes are checked
// without regard to ASCII case: "id", "ID", "id" become "id", "ID_1", "id_2". Origin data is set
// only when SQLite reports a source table, with the database defaulting to "main".
std::vector<ColumnPlan> PlanColumns(sqlite3_stmt* stmt) {
  const int count = sqlite3_column_count(stmt);
  std::vector<ColumnPlan> plans;
  plans.reserve(static_cast<size_t>(count));
  std::vector<std::string> taken;
  for (int c = 0; c < count; ++c) {
    const char* declared = sqlite3_column_decltype(stmt, c);
    ColumnPlan plan = PlanForDeclaredType(declared ? declared : "");
    const char* name = sqlite3_column_name(stmt, c);
    std::string base = name && *name ? name : "Expr" + std::to_string(c + 1);
    // Field names are unique (without regard to case); a repeated name gets a number.
    std::string unique = base;
    for (int n = 1;; ++n) {
      bool clash = false;
      for (const std::string& t : taken) clash = clash || UpperAscii(t) == UpperAscii(unique);
      if (!clash) break;
      unique = base + "_" + std::to_string(n);
    }
    taken.push_back(unique);
    plan.name = std::move(unique);
    if (const char* table = sqlite3_column_table_name(stmt, c)) {
      plan.originTable = table;
      const char* database = sqlite3_column_database_name(stmt, c);
      const char* origin = sqlite3_column_origin_name(stmt, c);
      plan.originDatabase = database ? database : "main";
      plan.originColumn = origin ? origin : "";
    }
    plans.push_back(std::move(plan));
  }
  return plans;
}

// Used for read-backs, where a wrong storage class is not an error. Where LoadCell would throw,
// this falls back to ColumnValue; integer text is not parsed here. Currency goes through
// Currency::FromDouble, and Text takes any storage class except blob.
Variant PlannedValue(sqlite3_stmt* stmt, int column, const ColumnPlan& plan) {
  const int storage = sqlite3_column_type(stmt, column);
  if (storage == SQLITE_NULL) return Variant::Null();
  switch (plan.conversion) {
    case CellConversion::Integer:
      if (storage == SQLITE_INTEGER) return Variant(static_cast<int64_t>(sqlite3_column_int64(stmt, column)));
      break;
    case CellConversion::Real:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return Variant(sqlite3_column_double(stmt, column));
      break;
    case CellConversion::Currency:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        return Variant(Currency::FromDouble(sqlite3_column_double(stmt, column)));
      }
      break;
    case CellConversion::Date:
    case CellConversion::DateTime:
      if (std::optional<Date> d = DateOf(sqlite3_column_value(stmt, column), storage)) return Variant(*d);
      break;
    case CellConversion::Text:
      if (storage != SQLITE_BLOB) return Variant(ColumnText(stmt, column));
      break;
    case CellConversion::Binary:
    case CellConversion::Variant: break;
  }
  return ColumnValue(stmt, column);
}

void BindNamed(sqlite3_stmt* stmt, const std::vector<std::pair<std::string, Variant>>& parameters,
               std::string_view source) {
  for (const auto& [name, value] : parameters) {
    // Parameters the statement does not use get index 0 and are skipped. The name must carry the
    // prefix the SQL uses, such as ":".
    const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
    if (index > 0) Bind(stmt, index, value, source);
  }
}

// A statement with no result columns is run to completion, and the recordset is left untouched
// with no source. The write target is found from the widened plans. A refused target still gets a
// source, and the refusal is raised only when a change is written.
void FillRecordset(Recordset& recordset, const std::shared_ptr<Database>& db, const BoundQuery& query,
                   std::string_view source) {
  Statement stmt = PrepareSingle(db, query.sql, source);
  BindNamed(stmt.Get(), query.parameters, source);
  std::vector<ColumnPlan> plans = PlanColumns(stmt.Get());
  if (plans.empty()) {
    // A statement without rows: it runs, and there is nothing to show.
    while (stmt.Step(source) == SQLITE_ROW) {
    }
    return;
  }
  LoadWidening(recordset, stmt, plans, source);
  WriteTarget target = FindWriteTarget(db, plans);
  recordset.AttachSource(std::make_shared<SQLiteTableSource>(db, query, std::move(plans), std::move(target)));
}

std::shared_ptr<Recordset> QueryToRecordset(const std::shared_ptr<Database>& db, const BoundQuery& query,
                                            std::string_view source) {
  auto recordset = std::make_shared<Recordset>();
  FillRecordset(*recordset, db, query, source);
  return recordset;
}

// Uses the caller's statement and attaches no source, so the result cannot be written back. With
// no columns, an empty recordset is returned and the statement is not stepped.
std::shared_ptr<Recordset> StatementToRecordset(Statement& stmt, std::string_view source) {
  auto recordset = std::make_shared<Recordset>();
  std::vector<ColumnPlan> plans = PlanColumns(stmt.Require(source));
  if (plans.empty()) return recordset;
  LoadWidening(*recordset, stmt, plans, source);
  return recordset;
}

// Fields follow the column list. Each row's cells go to the loader in order through Value, so the
// loader converts them to the field types.
std::shared_ptr<Recordset> ValuesRecordset(const std::vector<std::pair<std::string, DataTypeEnum>>& columns,
                                           const std::vector<std::vector<Variant>>& rows) {
  auto recordset = std::make_shared<Recordset>();
  for (const auto& [name, type] : columns) recordset->Fields().Append(name, type);
  recordset->Open();
  RecordsetLoader loader = recordset->Load();
  for (const auto& row : rows) {
    for (const Variant& cell : row) loader.Value(cell);
    loader.EndRow();
  }
  loader.Finish();
  return recordset;
}

}  // namespace corvana::sqlite3_detail
