// The storage behind recordsets: typed columns and per-row state, shared by a recordset and its
// clones. Internal to the data folder.
//
// Cells. Every field type maps to one cell kind: whole numbers and Booleans keep an integer slot,
// floating and fixed-point numbers a double slot, currency its scaled int64, dates their serial
// (double); slots are as narrow as the type allows and carry a Null bit each. Text and GUID fields
// keep their bytes in an arena of blocks that never move, with a pointer and a length per cell
// (no heap object per text). Binary and variant fields keep Variants (Null is a Null Variant).
// Values are converted to the field's type on the way in, so a column never holds a value its
// type cannot show.
//
// Rows. A row's number never changes; a row that is deleted for good (or an AddNew that was
// cancelled) turns kGone and stays as a tombstone. Views skip rows that are not Visible().
// `removals` counts events that made rows invisible and `restores` events that made them visible
// again, so that every recordset over the table can fold those changes into its view lazily.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <corvana/data/recordset/recordset_types.h>
#include <corvana/framework/variant.h>

namespace corvana::recordset_detail {

enum class CellKind : uint8_t { Int, Bool, Real, Currency, Date, Text, Value };

// Kinds kept as a fixed-size slot with a Null bit.
constexpr bool IsSlotKind(CellKind kind) { return kind != CellKind::Text && kind != CellKind::Value; }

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

// The attributes a type always carries: adFldFixed for fixed-size types, adFldLong for long ones.
int32_t ImpliedAttributes(DataTypeEnum type);
// Builds the metadata of a new field; 3001 for a type a recordset cannot hold.
FieldInfo MakeFieldInfo(std::string_view name, DataTypeEnum type, int32_t definedSize, int32_t attributes);

union Slot {
  int64_t i;
  double d;
};
static_assert(sizeof(Slot) == sizeof(int64_t));
static_assert(std::endian::native == std::endian::little, "narrow cells are the low bytes of the slot");

// How a slot column lays its cells out: as narrow as the field's type allows, so a flag takes a
// byte and a Long four.
enum class Encoding : uint8_t { I8, U8, I16, U16, I32, U32, F32, B64 };
Encoding EncodingOf(DataTypeEnum type);
constexpr size_t WidthOf(Encoding e) {
  switch (e) {
    case Encoding::I8:
    case Encoding::U8: return 1;
    case Encoding::I16:
    case Encoding::U16: return 2;
    case Encoding::I32:
    case Encoding::U32:
    case Encoding::F32: return 4;
    case Encoding::B64: break;
  }
  return 8;
}

// One field's cells. Storage is managed here rather than by std::vector so that a loader can write
// cells straight into the reserved capacity (see RecordsetLoader): slot cells are packed at their
// encoding's width, Null bits are kept zero beyond the size so that writing a value never has to
// clear one, and Variants are constructed below the size only. Text blocks never move, so a
// cell's text stays where it is until the cell is written again (or the column compacts, which
// only a write can cause).
class Column {
 public:
  Column(CellKind kind, DataTypeEnum type)
      : kind_(kind), encoding_(EncodingOf(type)), width_(static_cast<uint8_t>(WidthOf(encoding_))) {}
  Column(Column&& other) noexcept;
  Column& operator=(Column&& other) noexcept;
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;
  ~Column();

  CellKind Kind() const { return kind_; }
  size_t Width() const { return width_; }
  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }
  bool IsNull(uint32_t row) const {
    switch (kind_) {
      case CellKind::Value: return values_[row].IsNull();
      case CellKind::Text: return texts_[row] == nullptr;
      default: return (nulls_[row >> 6] >> (row & 63)) & 1;
    }
  }
  std::string_view TextAt(uint32_t row) const { return {texts_[row], lengths_[row]}; }
  Slot SlotAt(uint32_t row) const {
    const unsigned char* p = bytes_.get() + static_cast<size_t>(row) * width_;
    switch (encoding_) {
      case Encoding::I8: return Slot{.i = Read<int8_t>(p)};
      case Encoding::U8: return Slot{.i = Read<uint8_t>(p)};
      case Encoding::I16: return Slot{.i = Read<int16_t>(p)};
      case Encoding::U16: return Slot{.i = Read<uint16_t>(p)};
      case Encoding::I32: return Slot{.i = Read<int32_t>(p)};
      case Encoding::U32: return Slot{.i = Read<uint32_t>(p)};
      case Encoding::F32: return Slot{.d = Read<float>(p)};
      case Encoding::B64: break;
    }
    return Read<Slot>(p);
  }
  const Variant& ValueAt(uint32_t row) const { return values_[row]; }

  void Reserve(size_t capacity);
  void PushNull();
  void PushSlot(Slot slot) {
    if (size_ == capacity_) Grow(size_ + 1);
    Write(size_++, slot);
  }
  void PushValue(Variant&& value) {
    if (size_ == capacity_) Grow(size_ + 1);
    ::new (static_cast<void*>(values_ + size_)) Variant(std::move(value));
    ++size_;
  }
  // Raises 3421 for a text of 4 GiB or more.
  void PushText(std::string_view text) {
    if (size_ == capacity_) Grow(size_ + 1);
    const char* kept = Keep(text);
    texts_[size_] = kept;
    lengths_[size_] = static_cast<uint32_t>(text.size());
    ++size_;
  }
  void SetText(uint32_t row, std::string_view text);
  void PopBack();
  void SetNull(uint32_t row);
  void SetSlot(uint32_t row, Slot slot) {
    Write(row, slot);
    nulls_[row >> 6] &= ~(uint64_t{1} << (row & 63));
  }
  void SetValue(uint32_t row, Variant value) { values_[row] = std::move(value); }

  // For the loader, which writes past Size() into the capacity and then declares the new size.
  // A slot cell is the low Width() bytes of the int64 (or the double's 8 bytes).
  unsigned char* SlotData() { return bytes_.get(); }
  Variant* ValueData() { return values_; }
  void SetSizeAfterDirectWrites(size_t size) { size_ = size; }

 private:
  template <class T>
  static T Read(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  void Write(size_t row, Slot slot) {
    unsigned char* p = bytes_.get() + row * width_;
    if (encoding_ == Encoding::F32) {
      const auto f = static_cast<float>(slot.d);
      std::memcpy(p, &f, sizeof f);
    } else {
      std::memcpy(p, &slot, width_);  // the low bytes of the integer (little-endian)
    }
  }
  void Grow(size_t minimum);
  void ReleaseValues() noexcept;
  // Copies text into the arena; the empty text and Null are told apart by a non-null pointer.
  const char* Keep(std::string_view text) {
    // Strictly less: with no block yet both ends are null, and the empty text must not come back null.
    if (text.size() < static_cast<size_t>(limit_ - cursor_)) [[likely]] {
      char* kept = cursor_;
      if (!text.empty()) std::memcpy(kept, text.data(), text.size());
      cursor_ += text.size();
      liveBytes_ += text.size();
      return kept;
    }
    return KeepInNewBlock(text);
  }
  const char* KeepInNewBlock(std::string_view text);
  void Forget(uint32_t row);  // the cell's text becomes garbage; compacts when garbage dominates
  void Compact();

  CellKind kind_;
  Encoding encoding_;
  uint8_t width_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::unique_ptr<unsigned char[]> bytes_;  // slot kinds: capacity_ * width_ bytes
  std::unique_ptr<uint64_t[]> nulls_;       // slot kinds: one bit per cell, capacity_ / 64 words
  Variant* values_ = nullptr;               // Value kind: capacity_ cells, constructed below size_
  std::unique_ptr<const char*[]> texts_;    // Text kind: into blocks_, nullptr for Null
  std::unique_ptr<uint32_t[]> lengths_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cursor_ = nullptr;  // free space of the newest block
  char* limit_ = nullptr;
  size_t blockSize_ = 0;  // of the newest shared block
  size_t liveBytes_ = 0;
  size_t garbageBytes_ = 0;
};

// The slot of a value already converted to a field of this kind (not Null).
Slot SlotOf(CellKind kind, const Variant& converted);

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

  [[gnu::visibility("hidden")]] Variant Get(uint32_t row, int32_t field) const;
  std::vector<Variant> GetRow(uint32_t row) const;
  // Converts a value to what the field stores (3421 when impossible; -2147217887 for a value too
  // long for the field or Null where Null is refused).
  Variant Convert(int32_t field, const Variant& value) const;
  // Stores an already converted value.
  void Put(uint32_t row, int32_t field, const Variant& converted);
  // Appends a row of Nulls and returns its number.
  uint32_t AppendRow(uint8_t state);
};

// Comparison of text without regard to case, consistent with StrComp(..., vbTextCompare): ASCII
// is folded inline, anything else goes through the framework's Unicode case mapping.
// Hidden from the library's exports, so the sort and filter loops call it directly.
[[gnu::visibility("hidden")]] int CompareTextNoCase(std::string_view a, std::string_view b);
// Number of UTF-8 code points (an invalid byte counts as one).
size_t CodePointCount(std::string_view text);
// Byte offset after `count` code points from `offset` (clamped to the end).
size_t AdvanceCodePoints(std::string_view text, size_t offset, size_t count);

}  // namespace corvana::recordset_detail
