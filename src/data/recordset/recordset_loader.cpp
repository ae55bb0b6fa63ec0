// RecordsetLoader: cells go straight into the typed columns. The common pairs (an integer into an
// integer column, a date into a date column, ...) are stored by the inline paths in the header
// through a lane per field that points into the column's free capacity; text is copied into its
// column's arena here; everything else goes through the field's conversion exactly as a
// Field.Value write would.
//
// While a loader works, a column's Size() lags behind what its lane wrote; SyncLane brings it up
// to date before anything else touches the column, and RefreshLane points the lane at the column's
// (possibly moved) free capacity afterwards. The table's row count (its row states) catches up at
// Finish.
#include <cmath>

#include <corvana/data/recordset/recordset.h>
#include <corvana/data/recordset/recordset_table.h>

namespace corvana {

using namespace recordset_detail;

namespace {

[[noreturn]] void ThrowTooManyCells() {
  ThrowAdoError(adErrInvalidArgument, "RecordsetLoader", "more cells than the recordset has fields");
}

void PushConverted(Column& column, const Variant& converted) {
  if (column.Kind() == CellKind::Value) {
    column.PushValue(Variant(converted));
  } else if (converted.IsNull() || converted.IsEmpty()) {
    column.PushNull();
  } else if (column.Kind() == CellKind::Text) {
    column.PushText(converted.StringView());
  } else {
    column.PushSlot(SlotOf(column.Kind(), converted));
  }
}

// The start of a column's cells as the lane addresses them; text goes through the column itself.
unsigned char* Base(Column& column) {
  return IsSlotKind(column.Kind()) ? column.SlotData() : nullptr;
}

LoaderLane::Kind LaneKindOf(const FieldInfo& info) {
  switch (info.kind) {
    case CellKind::Int: return LoaderLane::kInt;
    case CellKind::Bool: return LoaderLane::kBool;
    case CellKind::Real: return info.type == adSingle ? LoaderLane::kOther : LoaderLane::kReal;
    case CellKind::Date: return LoaderLane::kDate;
    case CellKind::Text: return info.type == adGUID ? LoaderLane::kOther : LoaderLane::kText;
    case CellKind::Value:
    case CellKind::Currency: break;
  }
  return LoaderLane::kOther;
}

}  // namespace

RecordsetLoader::RecordsetLoader(Recordset& recordset, Table& table)
    : recordset_(&recordset), table_(&table), laneCount_(table.FieldCount()) {
  lanes_.resize(table.fields.size());
  for (size_t f = 0; f < table.fields.size(); ++f) {
    const FieldInfo& info = table.fields[f];
    LoaderLane& lane = lanes_[f];
    lane.kind = LaneKindOf(info);
    lane.minInt = info.minInt;
    lane.maxInt = info.maxInt;
    // A value of n bytes has at most n characters, so it needs no counting when n fits.
    lane.textBytes = info.SizeLimited() ? static_cast<size_t>(info.definedSize) : SIZE_MAX;
  }
  RefreshAll();
}

RecordsetLoader::RecordsetLoader(RecordsetLoader&& other) noexcept
    : recordset_(other.recordset_), table_(other.table_), lanes_(std::move(other.lanes_)),
      laneCount_(std::exchange(other.laneCount_, 0)), column_(other.column_), rows_(other.rows_),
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

Column& RecordsetLoader::SyncLane(int32_t field) {
  Column& column = table_->columns[static_cast<size_t>(field)];
  const LoaderLane& lane = lanes_[static_cast<size_t>(field)];
  if (lane.next) column.SetSizeAfterDirectWrites(static_cast<size_t>(lane.next - Base(column)) / lane.width);
  return column;
}

void RecordsetLoader::RefreshLane(int32_t field) {
  Column& column = table_->columns[static_cast<size_t>(field)];
  LoaderLane& lane = lanes_[static_cast<size_t>(field)];
  lane.width = static_cast<uint32_t>(column.Width());
  unsigned char* base = Base(column);
  lane.next = base ? base + column.Size() * lane.width : nullptr;
  lane.end = base ? base + column.Capacity() * lane.width : nullptr;
}

void RecordsetLoader::SyncAll() {
  for (int32_t f = 0; f < laneCount_; ++f) SyncLane(f);
}

void RecordsetLoader::RefreshAll() {
  for (int32_t f = 0; f < laneCount_; ++f) RefreshLane(f);
}

void RecordsetLoader::Reserve(size_t rows) {
  SyncAll();
  const size_t total = table_->RowCount() + rows_ + rows;
  for (Column& c : table_->columns) c.Reserve(total);
  table_->states.reserve(total);
  RefreshAll();
}

RecordsetLoader& RecordsetLoader::Value(const Variant& value) {
  if (column_ >= laneCount_) ThrowTooManyCells();
  Variant converted = table_->Convert(column_, value);
  PushConverted(SyncLane(column_), converted);
  RefreshLane(column_);
  ++column_;
  return *this;
}

RecordsetLoader& RecordsetLoader::Null() {
  if (column_ >= laneCount_) ThrowTooManyCells();
  const FieldInfo& f = table_->fields[static_cast<size_t>(column_)];
  if (!f.NullAllowed() && f.type != adVariant) return Value(Variant::Null());  // raises
  SyncLane(column_).PushNull();
  RefreshLane(column_);
  ++column_;
  return *this;
}

// The slow paths: a full column (the lane refreshes after growing), a value outside the lane's
// shortcut, or a field whose type needs the general conversion.
RecordsetLoader& RecordsetLoader::SlowInt(int64_t value) {
  if (column_ >= laneCount_) ThrowTooManyCells();
  const LoaderLane& lane = lanes_[static_cast<size_t>(column_)];
  if (lane.kind == LoaderLane::kInt && value >= lane.minInt && value <= lane.maxInt) {
    SyncLane(column_).PushSlot(Slot{.i = value});
    RefreshLane(column_);
    ++column_;
    return *this;
  }
  return Value(Variant(value));
}

RecordsetLoader& RecordsetLoader::SlowReal(double value) { return Value(Variant(value)); }

RecordsetLoader& RecordsetLoader::SlowBool(bool value) { return Value(Variant(value)); }

RecordsetLoader& RecordsetLoader::SlowDate(corvana::Date value) { return Value(Variant(value)); }

RecordsetLoader& RecordsetLoader::Text(std::string_view value) {
  if (column_ >= laneCount_) ThrowTooManyCells();
  const LoaderLane& lane = lanes_[static_cast<size_t>(column_)];
  if (lane.kind == LoaderLane::kText &&
      (value.size() <= lane.textBytes || CodePointCount(value) <= lane.textBytes)) [[likely]] {
    table_->columns[static_cast<size_t>(column_)].PushText(value);
    ++column_;
    return *this;
  }
  return Value(Variant(value));  // converts, or raises for a value too long
}

RecordsetLoader& RecordsetLoader::Bytes(std::span<const uint8_t> value) {
  return Value(Variant(std::vector<uint8_t>(value.begin(), value.end())));
}

void RecordsetLoader::FillRow() {
  for (int32_t f = column_; f < laneCount_; ++f) {
    SyncLane(f).PushNull();
    RefreshLane(f);
  }
  column_ = 0;
  ++rows_;
}

void RecordsetLoader::DiscardPartialRow() noexcept {
  for (int32_t f = 0; f < column_; ++f) SyncLane(f).PopBack();
  column_ = 0;
}

void RecordsetLoader::Finish() {
  if (finished_) return;
  finished_ = true;
  SyncAll();
  DiscardPartialRow();
  // Every loaded row is a stored, unmodified row.
  table_->states.resize(table_->states.size() + rows_, 0);
  recordset_->FinishLoad();
}

}  // namespace corvana
