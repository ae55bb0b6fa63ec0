// RecordsetLoader: cells go straight into the typed columns. The common pairs (an integer into an
// integer column, text into a text column, ...) are stored without making a Variant; every other
// pair goes through the field's conversion, exactly as a Field.Value write would.
#include <cmath>

#include "data/recordset.h"
#include "data/recordset_table.h"

namespace corvana {

using namespace recordset_detail;

namespace {

// Appends rows cell by cell into a table's typed columns, with column_ marking the next field to
// fill, so cells must come in field order. Each typed method stores directly when the column's
// kind matches and otherwise hands the value to Value, which converts it with Table::Convert and
// stores it through PushConverted. EndRow closes a row. Finish, which the destructor calls if no
// one else did, drops any unfinished row and then calls the recordset's FinishLoad once.
[[noreturn]] void ThrowTooManyCells() {
  ThrowAdoError(adErrInvalidArgument, "RecordsetLoader", "more cells than the recordset has fields");
}

[[noreturn]] void ThrowOutOfRange(const FieldInfo& f) {
  ThrowAdoError(adErrDataConversion, "RecordsetLoader", "field '" + f.name + "': value out of range");
}

// Value-kind columns keep the converted Variant whole. Any other kind turns Null or Empty into a
// null cell and coerces everything else into the slot member for that kind; Currency, for example,
// stores the scaled integer from CCur.
void PushConverted(Column& column, const Variant& converted) {
  if (column.Kind() == CellKind::Value) {
    column.PushValue(Variant(converted));
    return;
  }
  if (converted.IsNull() || converted.IsEmpty()) {
    column.PushNull();
    return;
  }
  Slot s{0};
  switch (column.Kind()) {
    case CellKind::Int: s.i = CLngLng(converted); break;
    case CellKind::Bool: s.i = CBool(converted) ? 1 : 0; break;
    case CellKind::Real: s.d = CDbl(converted); break;
    case CellKind::Currency: s.i = CCur(converted).scaled; break;
    case CellKind::Date: s.d = CDate(converted).Serial(); break;
    case CellKind::Value: break;
  }
  column.PushSlot(s);
}

}  // namespace

RecordsetLoader::RecordsetLoader(Recordset& recordset, Table& table) : recordset_(&recordset), table_(&table) {}

// The moved-from loader is marked finished so that its destructor does not call Finish on the same
// recordset a second time.
RecordsetLoader::RecordsetLoader(RecordsetLoader&& other) noexcept
    : recordset_(other.recordset_), table_(other.table_), column_(other.column_), rows_(other.rows_),
      finished_(other.finished_) {
  other.finished_ = true;
  other.column_ = 0;
}

RecordsetLoader::~RecordsetLoader() {
  if (finished_) return;
  try {
    Finish();
  } catch (...) {
    // A destructor cannot report; the rows are stored, only the view update or an event failed.
  }
}

// Capacity is the existing rows plus the new ones: a table holding 100 rows that reserves 50
// reserves 150 in every column and in the state list.
void RecordsetLoader::Reserve(size_t rows) {
  const size_t total = table_->RowCount() + rows;
  for (Column& c : table_->columns) c.Reserve(total);
  table_->states.reserve(total);
}

RecordsetLoader& RecordsetLoader::Value(const Variant& value) {
  if (column_ >= table_->FieldCount()) ThrowTooManyCells();
  Variant converted = table_->Convert(column_, value);
  PushConverted(table_->columns[static_cast<size_t>(column_)], converted);
  ++column_;
  return *this;
}

RecordsetLoader& RecordsetLoader::Null() {
  if (column_ >= table_->FieldCount()) ThrowTooManyCells();
  const FieldInfo& f = table_->fields[static_cast<size_t>(column_)];
  // A non-nullable field goes through Value so that the conversion reports the same error a
  // Field.Value write would.
  if (!f.NullAllowed() && f.type != adVariant) return Value(Variant::Null());  // raises
  table_->columns[static_cast<size_t>(column_)].PushNull();
  ++column_;
  return *this;
}

RecordsetLoader& RecordsetLoader::Int(int64_t value) {
  if (column_ >= table_->FieldCount()) ThrowTooManyCells();
  const FieldInfo& f = table_->fields[static_cast<size_t>(column_)];
  Column& c = table_->columns[static_cast<size_t>(column_)];
  switch (c.Kind()) {
    case CellKind::Int:
      // The field's own minInt and maxInt decide the range. A value outside it throws
      // adErrDataConversion naming the field, and no cell is pushed.
      if (value < f.minInt || value > f.maxInt) ThrowOutOfRange(f);
      c.PushSlot(Slot{.i = value});
      break;
    // Any nonzero integer is stored as 1, so 5 becomes True.
    case CellKind::Bool: c.PushSlot(Slot{.i = value != 0}); break;
    case CellKind::Real:
      // For adSingle the value is rounded through float, so the stored value is one a
      // single-precision field can hold; 16777217 is stored as 16777216.
      c.PushSlot(Slot{.d = f.type == adSingle ? static_cast<double>(static_cast<float>(value)) : static_cast<double>(value)});
      break;
    default: return Value(Variant(value));
  }
  ++column_;
  return *this;
}

RecordsetLoader& RecordsetLoader::Real(double value) {
  if (column_ >= table_->FieldCount()) ThrowTooManyCells();
  const FieldInfo& f = table_->fields[static_cast<size_t>(column_)];
  Column& c = table_->columns[static_cast<size_t>(column_)];
  if (c.Kind() != CellKind::Real) return Value(Variant(value));
  c.PushSlot(Slot{.d = f.type == adSingle ? static_cast<double>(static_cast<float>(value)) : value});
  ++column_;
  return *this;
}

RecordsetLoader& RecordsetLoader::Bool(bool value) {
  if (column_ >= table_->FieldCount()) ThrowTooManyCells();
  Column& c = table_->columns[static_cast<size_t>(column_)];
  if (c.Kind() != CellKind::Bool) return Value(Variant(value));
  c.PushSlot(Slot{.i = value ? 1 : 0});
  ++column_;
  return *this;
}

RecordsetLoader& RecordsetLoader::Date(corvana::Date value) {
  if (column_ >= table_->FieldCount()) ThrowTooManyCells();
  Column& c = table_->columns[static_cast<size_t>(column_)];
  if (c.Kind() != CellKind::Date) return Value(Variant(value));
  if (!value.InRange() || std::isnan(value.Serial())) ThrowOutOfRange(table_->fields[static_cast<size_t>(column_)]);
  c.PushSlot(Slot{.d = value.Serial()});
  ++column_;
  return *this;
}

RecordsetLoader& RecordsetLoader::Text(std::string_view value) {
  if (column_ >= table_->FieldCount()) ThrowTooManyCells();
  const FieldInfo& f = table_->fields[static_cast<size_t>(column_)];
  // The byte size is tested first because it can never be smaller than the code point count. Only
  // text longer in bytes than definedSize is counted, so with definedSize 3 the text "héé" (5
  // bytes, 3 code points) is still stored directly.
  if (!f.IsText() || (f.SizeLimited() && value.size() > static_cast<size_t>(f.definedSize) &&
                      CodePointCount(value) > static_cast<size_t>(f.definedSize))) {
    return Value(Variant(value));  // converts, or raises for a value too long
  }
  table_->columns[static_cast<size_t>(column_)].PushValue(Variant(value));
  ++column_;
  return *this;
}

RecordsetLoader& RecordsetLoader::Bytes(std::span<const uint8_t> value) {
  return Value(Variant(std::vector<uint8_t>(value.begin(), value.end())));
}

void RecordsetLoader::EndRow() {
  // Fields with no cell are filled with Null: two cells in a four-field table push Null into
  // fields 2 and 3.
  for (int32_t f = column_; f < table_->FieldCount(); ++f) table_->columns[static_cast<size_t>(f)].PushNull();
  table_->states.push_back(0);
  column_ = 0;
  ++rows_;
}

void RecordsetLoader::DiscardPartialRow() noexcept {
  // Pops the cells pushed since the last EndRow so that every column keeps the same length as the
  // state list.
  for (int32_t f = 0; f < column_; ++f) table_->columns[static_cast<size_t>(f)].PopBack();
  column_ = 0;
}

void RecordsetLoader::Finish() {
  if (finished_) return;
  // The flag is set before the work, so if FinishLoad throws, the destructor does not try to
  // finish again.
  finished_ = true;
  DiscardPartialRow();
  recordset_->FinishLoad();
}

}  // namespace corvana
