// The storage behind recordsets: typed columns and per-row state, shared by a recordset and its
// clones. Internal to the data folder.
//
// Cells. Every field type maps to one cell kind: whole numbers and Booleans keep an int64 slot,
// floating and fixed-point numbers a double slot, currency its scaled int64, dates their serial
// (double); these slots carry a Null bit each. Text, binary, GUID and variant fields keep Variants
// (Null is a Null Variant). Values are converted to the field's type on the way in, so a column
// never holds a value its type cannot show.
//
// Rows. A row's number never changes; a row that is deleted for good (or an AddNew that was
// cancelled) turns kGone and stays as a tombstone. Views skip rows that are not Visible().
// `removals` counts events that made rows invisible and `restores` events that made them visible
// again, so that every recordset over the table can fold those changes into its view lazily.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/recordset_types.h"
#include "framework/variant.h"

namespace corvana::recordset_detail {

enum class CellKind : uint8_t { Int, Bool, Real, Currency, Date, Value };

struct FieldInfo {
  std::string name;
  DataTypeEnum type = adEmpty;
  int32_t definedSize = 0;
  uint8_t precision = 0;
  uint8_t numericScale = 0;
  int32_t attributes = 0;
  corvana::Properties properties;
  CellKind kind = CellKind::Value;
  int64_t minInt = 0;  // range of Int cells
  int64_t maxInt = 0;

  bool NullAllowed() const { return (attributes & (adFldIsNullable | adFldMayBeNull)) != 0; }
  bool IsText() const;
  bool IsBinary() const;
  // Text and binary types whose DefinedSize limits the value.
  bool SizeLimited() const;
};

// Builds the metadata of a new field; 3001 for a type a recordset cannot hold.
FieldInfo MakeFieldInfo(std::string_view name, DataTypeEnum type, int32_t definedSize, int32_t attributes);

union Slot {
  int64_t i;
  double d;
};

class Column {
 public:
  explicit Column(CellKind kind) : kind_(kind) {}

  CellKind Kind() const { return kind_; }
  bool IsNull(uint32_t row) const {
    return kind_ == CellKind::Value ? values_[row].IsNull() : (nulls_[row >> 6] >> (row & 63)) & 1;
  }
  const Slot& SlotAt(uint32_t row) const { return slots_[row]; }
  const Variant& ValueAt(uint32_t row) const { return values_[row]; }

  void Reserve(size_t rows);
  void PushNull();
  void PushSlot(Slot slot) {
    const size_t row = slots_.size();
    if ((row & 63) == 0) nulls_.push_back(0);
    slots_.push_back(slot);
  }
  void PushValue(Variant&& value) { values_.push_back(std::move(value)); }
  void PopBack();
  void SetNull(uint32_t row);
  void SetSlot(uint32_t row, Slot slot) {
    slots_[row] = slot;
    nulls_[row >> 6] &= ~(uint64_t{1} << (row & 63));
  }
  void SetValue(uint32_t row, Variant value) { values_[row] = std::move(value); }
  size_t Size() const { return kind_ == CellKind::Value ? values_.size() : slots_.size(); }

 private:
  CellKind kind_;
  std::vector<Slot> slots_;
  std::vector<uint64_t> nulls_;
  std::vector<Variant> values_;
};

enum RowState : uint8_t {
  kRowNew = 1,        // added and not yet written to the source
  kRowModified = 2,   // changed and not yet written
  kRowDeleted = 4,    // deleted, the deletion not yet written (invisible)
  kRowGone = 8,       // deleted and written, or an AddNew that was cancelled (invisible for good)
  kRowWritten = 16,   // written to the source (adRecOK)
  kRowAdding = 32,    // AddNew in progress: not yet a pending change
};

// What a pending row was before its first change.
struct PendingOriginal {
  std::vector<Variant> values;
  std::vector<bool> changed;
};

class Table {
 public:
  std::vector<FieldInfo> fields;
  std::vector<Column> columns;
  std::vector<uint8_t> states;
  std::unordered_map<uint32_t, PendingOriginal> originals;
  uint64_t removals = 0;
  uint64_t restores = 0;

  uint32_t RowCount() const { return static_cast<uint32_t>(states.size()); }
  bool Visible(uint32_t row) const { return (states[row] & (kRowDeleted | kRowGone)) == 0; }
  int32_t FieldCount() const { return static_cast<int32_t>(fields.size()); }
  int32_t FieldIndex(std::string_view name) const;

  void AddField(FieldInfo info);
  void RemoveField(int32_t index);
  // A table with the same fields and no rows.
  std::shared_ptr<Table> EmptyCopy() const;

  Variant Get(uint32_t row, int32_t field) const;
  std::vector<Variant> GetRow(uint32_t row) const;
  // Converts a value to what the field stores (3421 when impossible; -2147217887 for a value too
  // long for the field or Null where Null is refused).
  Variant Convert(int32_t field, const Variant& value) const;
  // Stores an already converted value.
  void Put(uint32_t row, int32_t field, const Variant& converted);
  // Appends a row of Nulls and returns its number.
  uint32_t AppendRow(uint8_t state);
  // Removes the last row (an unfinished load).
  void PopRow();
};

// Comparison of text without regard to case, consistent with StrComp(..., vbTextCompare): ASCII
// is folded inline, anything else goes through the framework's Unicode case mapping.
int CompareTextNoCase(std::string_view a, std::string_view b);
// Number of UTF-8 code points (an invalid byte counts as one).
size_t CodePointCount(std::string_view text);
// Byte offset after `count` code points from `offset` (clamped to the end).
size_t AdvanceCodePoints(std::string_view text, size_t offset, size_t count);

}  // namespace corvana::recordset_detail
