/*
 * Implements the storage behind a recordset table: field metadata, typed column storage and
 * case-insensitive UTF-8 text helpers. A value written to a cell first goes through
 * Table::Convert, which checks it and coerces it to the field's type. Table::Put then stores the
 * converted value: through SlotOf into a packed slot, into the column's text arena, or as a
 * Variant. Table::Get rebuilds a Variant of the field's own type from the stored cell. Every
 * column must stay as long as `states`: AddField pads a new column with one Null per existing row,
 * and AppendRow pushes a Null into every column. Text cells point into arena blocks that each
 * column owns; Forget counts the bytes a write leaves behind, and Compact rebuilds the arena once
 * those bytes dominate.
 */
#include <corvana/data/recordset/recordset_table.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>
#include <limits>
#include <optional>

namespace corvana::recordset_detail {

namespace {

// The DefinedSize given to BSTR fields and to long types declared without a size; SizeLimited
// treats it as "no limit".
constexpr int32_t kLongSize = 2147483647;

bool IsTextType(DataTypeEnum type) {
  switch (type) {
    case adBSTR:
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
    case adLongVarChar:
    case adLongVarWChar: return true;
    default: return false;
  }
}

bool IsBinaryType(DataTypeEnum type) { return type == adBinary || type == adVarBinary || type == adLongVarBinary; }

bool IsLongType(DataTypeEnum type) {
  return type == adLongVarChar || type == adLongVarWChar || type == adLongVarBinary;
}

// Chooses the Variant width per type. adTinyInt comes back as int16 and adUnsignedSmallInt as
// int32, because 65535 does not fit an int16. adUnsignedInt and adBigInt fall through to int64.
Variant IntVariant(DataTypeEnum type, int64_t value) {
  switch (type) {
    case adTinyInt:
    case adSmallInt: return Variant(static_cast<int16_t>(value));
    case adUnsignedTinyInt: return Variant(static_cast<uint8_t>(value));
    case adUnsignedSmallInt:
    case adInteger: return Variant(static_cast<int32_t>(value));
    default: return Variant(value);
  }
}

// The length of the code point starting at text[i], decoding as the framework does: a malformed
// sequence counts as its first byte alone.
size_t CodePointLength(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  // `extra` is the number of continuation bytes the lead byte announces; 9 marks a byte that
  // cannot start a sequence. For example, C3 A9 gives extra 1, the A9 passes the 10xxxxxx check,
  // and the result is 2.
  const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
  // The sequence must end before the end of the text (i + extra < size); a truncated sequence
  // counts as one byte.
  if (extra == 0 || extra == 9 || i + extra >= text.size()) return 1;
  for (size_t k = 1; k <= extra; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return extra + 1;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" from the same with or without braces, any case.
std::optional<std::string> NormalizeGuid(std::string_view text) {
  // Braces are stripped only when both are present on a 38-character text; a single brace leaves a
  // length that fails the check below.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  std::string out = "{";
  for (size_t i = 0; i < 36; ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash) {
      if (text[i] != '-') return std::nullopt;
      out += '-';
    } else {
      if (HexDigit(text[i]) < 0) return std::nullopt;
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    }
  }
  out += '}';
  return out;
}

[[noreturn]] void ThrowConversion(const FieldInfo& field, std::string_view why) {
  ThrowAdoError(adErrDataConversion, "Field", "field '" + field.name + "': " + std::string(why));
}

}  // namespace

bool FieldInfo::IsText() const { return IsTextType(type); }
bool FieldInfo::IsBinary() const { return IsBinaryType(type); }
// BSTR and adFldLong fields are never limited, and neither is a size of 0 or kLongSize. For
// example, adVarChar with DefinedSize 50 is limited to 50, while adLongVarChar is not limited.
bool FieldInfo::SizeLimited() const {
  return (IsTextType(type) || IsBinaryType(type)) && type != adBSTR && (attributes & adFldLong) == 0 &&
         definedSize > 0 && definedSize < kLongSize;
}

FieldInfo MakeFieldInfo(std::string_view name, DataTypeEnum type, int32_t definedSize, int32_t attributes) {
  if (name.empty()) ThrowAdoError(adErrInvalidArgument, "Fields.Append", "a field needs a name");
  if (definedSize < 0) ThrowAdoError(adErrInvalidArgument, "Fields.Append", "negative size");
  FieldInfo f;
  f.name = std::string(name);
  f.type = type;
  // For fixed-size types the DefinedSize passed in is ignored and replaced by the type's natural
  // size, so adInteger always reports 4.
  int32_t natural = 0;
  auto integer = [&](CellKind kind, int64_t lo, int64_t hi, int32_t size, uint8_t precision) {
    f.kind = kind;
    f.minInt = lo;
    f.maxInt = hi;
    natural = size;
    f.precision = precision;
  };
  switch (type) {
    case adTinyInt: integer(CellKind::Int, -128, 127, 1, 3); break;
    case adUnsignedTinyInt: integer(CellKind::Int, 0, 255, 1, 3); break;
    case adSmallInt: integer(CellKind::Int, -32768, 32767, 2, 5); break;
    case adUnsignedSmallInt: integer(CellKind::Int, 0, 65535, 2, 5); break;
    case adInteger: integer(CellKind::Int, INT32_MIN, INT32_MAX, 4, 10); break;
    case adUnsignedInt: integer(CellKind::Int, 0, UINT32_MAX, 4, 10); break;
    case adBigInt: integer(CellKind::Int, INT64_MIN, INT64_MAX, 8, 19); break;
    // The range tops out at INT64_MAX because minInt and maxInt are int64.
    case adUnsignedBigInt: integer(CellKind::Int, 0, INT64_MAX, 8, 20); break;
    case adBoolean: integer(CellKind::Bool, 0, 1, 2, 0); break;
    case adSingle:
      f.kind = CellKind::Real;
      natural = 4;
      f.precision = 7;
      f.numericScale = 255;
      break;
    case adDouble:
      f.kind = CellKind::Real;
      natural = 8;
      f.precision = 15;
      f.numericScale = 255;
      break;
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
      f.kind = CellKind::Real;
      natural = 19;
      f.precision = 18;
      break;
    case adCurrency:
      f.kind = CellKind::Currency;
      natural = 8;
      f.precision = 19;
      f.numericScale = 4;
      break;
    case adDate:
    case adFileTime: f.kind = CellKind::Date; natural = 8; break;
    case adDBDate:
    case adDBTime: f.kind = CellKind::Date; natural = 6; break;
    case adDBTimeStamp: f.kind = CellKind::Date; natural = 16; f.precision = 19; break;
    case adGUID: f.kind = CellKind::Text; natural = 16; break;
    case adVariant: f.kind = CellKind::Value; natural = 16; break;
    default:
      if (!IsTextType(type) && !IsBinaryType(type)) {
        ThrowAdoError(adErrInvalidArgument, "Fields.Append", "unsupported data type " + std::to_string(type));
      }
      f.kind = IsTextType(type) ? CellKind::Text : CellKind::Value;
      // Text and binary types take the caller's size, except long types and BSTR, which get
      // kLongSize. The next line lets a long type keep an explicit positive size: adLongVarChar
      // with size 0 becomes kLongSize, and with size 500 it stays 500.
      natural = IsLongType(type) || type == adBSTR ? kLongSize : definedSize;
      if (IsLongType(type) && definedSize > 0) natural = definedSize;
      break;
  }
  f.definedSize = natural;
  // An unspecified attribute set becomes updatable and nullable. The type's implied flags are ORed
  // in whatever the caller passed.
  f.attributes = attributes == adFldUnspecified ? (adFldUpdatable | adFldIsNullable | adFldMayBeNull) : attributes;
  f.attributes |= ImpliedAttributes(type);
  return f;
}

int32_t ImpliedAttributes(DataTypeEnum type) {
  // Long types get only adFldLong, never adFldFixed.
  if (IsLongType(type)) return adFldLong;
  const bool variable = IsTextType(type) || IsBinaryType(type) || type == adVariant;
  // Numeric, date and GUID types are fixed, as are adChar, adWChar and adBinary. Variable text,
  // variable binary, BSTR and adVariant get no flag.
  return !variable || type == adChar || type == adWChar || type == adBinary ? adFldFixed : 0;
}

// ---- Column -----------------------------------------------------------------------------------------

Encoding EncodingOf(DataTypeEnum type) {
  switch (type) {
    case adTinyInt: return Encoding::I8;
    case adUnsignedTinyInt:
    case adBoolean: return Encoding::U8;
    case adSmallInt: return Encoding::I16;
    case adUnsignedSmallInt: return Encoding::U16;
    case adInteger: return Encoding::I32;
    case adUnsignedInt: return Encoding::U32;
    case adSingle: return Encoding::F32;
    // Everything else keeps full 8-byte slots: big integers, doubles, decimals, currency and
    // dates. Text and Value columns never read their encoding.
    default: return Encoding::B64;
  }
}

// The moved-from column is left with size 0, capacity 0 and no Variant buffer, so its destructor
// releases nothing and the Variants now owned here are not destroyed twice.
Column::Column(Column&& other) noexcept
    : kind_(other.kind_), encoding_(other.encoding_), width_(other.width_), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)), bytes_(std::move(other.bytes_)), nulls_(std::move(other.nulls_)),
      values_(std::exchange(other.values_, nullptr)), texts_(std::move(other.texts_)),
      lengths_(std::move(other.lengths_)), blocks_(std::move(other.blocks_)),
      cursor_(std::exchange(other.cursor_, nullptr)), limit_(std::exchange(other.limit_, nullptr)),
      blockSize_(std::exchange(other.blockSize_, 0)),
      liveBytes_(std::exchange(other.liveBytes_, 0)), garbageBytes_(std::exchange(other.garbageBytes_, 0)) {}

Column& Column::operator=(Column&& other) noexcept {
  if (this != &other) {
    // Destroys this column's own Variants before taking over the other's buffer. The unique_ptr
    // members free their old arrays on assignment, but values_ is a raw pointer.
    ReleaseValues();
    kind_ = other.kind_;
    encoding_ = other.encoding_;
    width_ = other.width_;
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    bytes_ = std::move(other.bytes_);
    nulls_ = std::move(other.nulls_);
    values_ = std::exchange(other.values_, nullptr);
    texts_ = std::move(other.texts_);
    lengths_ = std::move(other.lengths_);
    blocks_ = std::move(other.blocks_);
    cursor_ = std::exchange(other.cursor_, nullptr);
    limit_ = std::exchange(other.limit_, nullptr);
    blockSize_ = std::exchange(other.blockSize_, 0);
    liveBytes_ = std::exchange(other.liveBytes_, 0);
    garbageBytes_ = std::exchange(other.garbageBytes_, 0);
  }
  return *this;
}

Column::~Column() { ReleaseValues(); }

void Column::ReleaseValues() noexcept {
  if (!values_) return;
  // Only the first size_ cells were ever constructed. The buffer came from ::operator new, so it
  // is freed with ::operator delete rather than delete[].
  std::destroy_n(values_, size_);
  ::operator delete(static_cast<void*>(values_));
  values_ = nullptr;
}

// At least doubles and never allocates fewer than 64 cells. For example, a full column of 64
// calling Grow(65) reserves max(65, 128, 64) = 128.
void Column::Grow(size_t minimum) { Reserve(std::max({minimum, capacity_ * 2, size_t{64}})); }

void Column::Reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  // Keeping capacity a multiple of 64 makes capacity_ / 64 an exact word count for the Null
  // bitmap. For example, a request for 100 becomes 128.
  capacity = (capacity + 63) / 64 * 64;  // whole words of Null bits
  if (kind_ == CellKind::Text) {
    std::unique_ptr<const char*[]> texts(new const char*[capacity]);
    std::unique_ptr<uint32_t[]> lengths(new uint32_t[capacity]);
    if (size_) {
      std::memcpy(texts.get(), texts_.get(), size_ * sizeof(const char*));
      std::memcpy(lengths.get(), lengths_.get(), size_ * sizeof(uint32_t));
    }
    texts_ = std::move(texts);
    lengths_ = std::move(lengths);
  } else if (kind_ == CellKind::Value) {
    auto* fresh = static_cast<Variant*>(::operator new(capacity * sizeof(Variant)));
    // Variants are relocatable (a moved-from one holds nothing), so moving them is a plain copy.
    if (values_) std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(values_), size_ * sizeof(Variant));
    ::operator delete(static_cast<void*>(values_));
    values_ = fresh;
  } else {
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[capacity * width_]);
    // The `()` zero-fills the new words, so Null bits beyond the size start clear, as SetSlot and
    // the loader rely on.
    std::unique_ptr<uint64_t[]> nulls(new uint64_t[capacity / 64]());
    if (size_) std::memcpy(bytes.get(), bytes_.get(), size_ * width_);
    // Copies all of the old words, including the zero bits between size_ and the old capacity.
    if (capacity_) std::memcpy(nulls.get(), nulls_.get(), capacity_ / 64 * sizeof(uint64_t));
    bytes_ = std::move(bytes);
    nulls_ = std::move(nulls);
  }
  capacity_ = capacity;
}

void Column::PushNull() {
  if (kind_ == CellKind::Value) {
    PushValue(Variant::Null());
    return;
  }
  if (kind_ == CellKind::Text) {
    if (size_ == capacity_) Grow(size_ + 1);
    texts_[size_] = nullptr;
    lengths_[size_] = 0;
    ++size_;
    return;
  }
  if (size_ == capacity_) Grow(size_ + 1);
  // Zeroing the slot means a Null cell's bytes read as 0 if read directly.
  Write(size_, Slot{0});
  nulls_[size_ >> 6] |= uint64_t{1} << (size_ & 63);
  ++size_;
}

void Column::PopBack() {
  // Precondition: the column is not empty. size_ is lowered first, so a Compact started by Forget
  // skips the popped cell.
  --size_;
  if (kind_ == CellKind::Value) {
    std::destroy_at(values_ + size_);
  } else if (kind_ == CellKind::Text) {
    if (texts_[size_] && texts_[size_] + lengths_[size_] == cursor_) {
      cursor_ -= lengths_[size_];  // the newest text: its bytes are free again
      liveBytes_ -= lengths_[size_];
    } else {
      Forget(static_cast<uint32_t>(size_));
    }
  } else {
    // Clearing the bit keeps Null bits zero beyond the size.
    nulls_[size_ >> 6] &= ~(uint64_t{1} << (size_ & 63));
  }
}

void Column::SetNull(uint32_t row) {
  if (kind_ == CellKind::Value) {
    values_[row] = Variant::Null();
    return;
  }
  if (kind_ == CellKind::Text) {
    Forget(row);
    texts_[row] = nullptr;
    lengths_[row] = 0;
    return;
  }
  Write(row, Slot{0});
  nulls_[row >> 6] |= uint64_t{1} << (row & 63);
}

namespace {

// Blocks grow with the column, so a million short texts take a few hundred blocks, not thousands.
constexpr size_t kFirstBlock = 4096;
constexpr size_t kLargestBlock = size_t{1} << 20;
// The empty text: present (not Null) and without bytes.
constexpr char kEmptyText[1] = {};

}  // namespace

const char* Column::KeepInNewBlock(std::string_view text) {
  // Keep's fast path only accepts texts smaller than the newest block's free space, which is at
  // most 1 MiB. Every text of 4 GiB or more therefore reaches this check before its length is
  // stored as a uint32.
  if (text.size() > UINT32_MAX) ThrowAdoError(adErrDataConversion, "Field", "text longer than 4 GiB");
  // Keep comes here for the empty text only when no block exists (limit_ - cursor_ is 0). A
  // non-null pointer keeps an empty text apart from Null.
  if (text.empty()) return kEmptyText;
  // Each shared block doubles the previous one, clamped between 4 KiB and 1 MiB: 4096, 8192, and
  // so on up to 1 MiB.
  const size_t size = std::clamp(blockSize_ * 2, kFirstBlock, kLargestBlock);
  // For example, with the next block at 4096 bytes, a 2000-byte text (over 1024) gets an
  // exact-size block. blockSize_, cursor_ and limit_ are left as they are, so the newest shared
  // block keeps its free space.
  if (text.size() > size / 4) {
    // A long text gets a block of its own, so the newest block's free space is not given up.
    blocks_.push_back(std::unique_ptr<char[]>(new char[text.size()]));
    std::memcpy(blocks_.back().get(), text.data(), text.size());
    liveBytes_ += text.size();
    return blocks_.back().get();
  }
  blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
  blockSize_ = size;
  cursor_ = blocks_.back().get();
  limit_ = cursor_ + size;
  // Cannot recurse: the text is at most a quarter of the fresh block, so it is strictly smaller
  // than the free space.
  return Keep(text);
}

void Column::Forget(uint32_t row) {
  if (!texts_[row]) return;
  liveBytes_ -= lengths_[row];
  garbageBytes_ += lengths_[row];
  // For example, 2 MiB of garbage against 1.5 MiB of live text triggers a compaction; 2 MiB
  // against 3 MiB does not.
  if (garbageBytes_ > kLargestBlock && garbageBytes_ > liveBytes_) Compact();
}

void Column::SetText(uint32_t row, std::string_view text) {
  // Keep first: if it raises, the cell still holds its old text.
  const char* kept = Keep(text);
  Forget(row);
  texts_[row] = kept;
  lengths_[row] = static_cast<uint32_t>(text.size());
}

void Column::Compact() {
  // The old blocks are held in `old` until the loop has copied every live text out of them. They
  // are freed only when `old` goes out of scope at the end.
  std::vector<std::unique_ptr<char[]>> old = std::move(blocks_);
  // A moved-from vector is only valid-but-unspecified, so it is cleared explicitly before new
  // blocks are added.
  blocks_.clear();
  cursor_ = limit_ = nullptr;
  blockSize_ = 0;
  liveBytes_ = 0;
  garbageBytes_ = 0;
  for (size_t row = 0; row < size_; ++row) {
    if (texts_[row]) texts_[row] = Keep(std::string_view(texts_[row], lengths_[row]));
  }
}

// ---- Table ------------------------------------------------------------------------------------------

int32_t Table::FieldIndex(std::string_view name) const {
  // A linear, case-insensitive search that returns the first match, or -1 if none matches.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (CompareTextNoCase(fields[i].name, name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

void Table::AddField(FieldInfo info) {
  Column column(info.kind, info.type);
  // Pads the new column with one Null per existing row, so every column stays RowCount() long.
  for (uint32_t r = 0; r < RowCount(); ++r) column.PushNull();
  fields.push_back(std::move(info));
  columns.push_back(std::move(column));
}

void Table::RemoveField(int32_t index) {
  fields.erase(fields.begin() + index);
  columns.erase(columns.begin() + index);
  // Each pending original holds one entry per field, indexed like `fields`, so the same position
  // is removed there too. Precondition: `index` is valid.
  for (auto& [row, original] : originals) {
    original.values.erase(original.values.begin() + index);
    original.changed.erase(original.changed.begin() + index);
  }
}

std::shared_ptr<Table> Table::EmptyCopy() const {
  auto copy = std::make_shared<Table>();
  for (const FieldInfo& f : fields) copy->AddField(f);
  return copy;
}

Variant Table::Get(uint32_t row, int32_t field) const {
  const Column& c = columns[static_cast<size_t>(field)];
  // Value columns hold their own Null Variants, so they are returned before the Null check that
  // slot and text columns need.
  if (c.Kind() == CellKind::Value) return c.ValueAt(row);
  if (c.IsNull(row)) return Variant::Null();
  if (c.Kind() == CellKind::Text) return Variant(c.TextAt(row));
  const Slot s = c.SlotAt(row);
  const FieldInfo& f = fields[static_cast<size_t>(field)];
  switch (c.Kind()) {
    case CellKind::Int: return IntVariant(f.type, s.i);
    case CellKind::Bool: return Variant(s.i != 0);
    // adSingle cells are stored as float (F32) and widened by SlotAt, so they are narrowed back
    // here to return a Single.
    case CellKind::Real: return f.type == adSingle ? Variant(static_cast<float>(s.d)) : Variant(s.d);
    case CellKind::Currency: return Variant(Currency::FromScaled(s.i));
    case CellKind::Date: return Variant(Date(s.d));
    case CellKind::Text:
    case CellKind::Value: break;
  }
  return Variant::Null();
}

std::vector<Variant> Table::GetRow(uint32_t row) const {
  std::vector<Variant> values;
  values.reserve(fields.size());
  for (int32_t f = 0; f < FieldCount(); ++f) values.push_back(Get(row, f));
  return values;
}

Variant Table::Convert(int32_t field, const Variant& value) const {
  const FieldInfo& f = fields[static_cast<size_t>(field)];
  if (value.IsNull() || value.IsEmpty()) {
    // A variant field keeps Null or Empty unchanged. Any other field turns both into Null, or
    // refuses them if the field is not nullable.
    if (f.type == adVariant) return value;
    if (!f.NullAllowed()) ThrowAdoError(adErrMultipleStep, "Field", "field '" + f.name + "' does not accept Null");
    return Variant::Null();
  }
  try {
    switch (f.kind) {
      case CellKind::Int: {
        const int64_t v = CLngLng(value);
        if (v < f.minInt || v > f.maxInt) ThrowConversion(f, "value out of range");
        return IntVariant(f.type, v);
      }
      case CellKind::Bool: return Variant(CBool(value));
      case CellKind::Real: return f.type == adSingle ? Variant(CSng(value)) : Variant(CDbl(value));
      case CellKind::Currency: return Variant(CCur(value));
      case CellKind::Date: {
        const Date d = CDate(value);
        if (!d.InRange()) ThrowConversion(f, "date out of range");
        return Variant(d);
      }
      case CellKind::Text:
      case CellKind::Value: break;
    }
  } catch (const Error& e) {
    // Lets errors already raised by ThrowConversion inside this try, such as "value out of range",
    // pass through unchanged. Any other conversion failure is re-raised as a data-conversion error
    // naming the field.
    if (e.Number() == adErrDataConversion) throw;
    ThrowConversion(f, e.Description());
  }
  // Text and Value kinds leave the switch without returning and are handled from here on.
  if (f.type == adVariant) return value;
  if (f.type == adGUID) {
    if (!value.IsString()) ThrowConversion(f, "a GUID is written as text");
    auto guid = NormalizeGuid(value.StringView());
    if (!guid) ThrowConversion(f, "not a GUID");
    return Variant(*guid);
  }
  Variant stored;
  if (f.IsBinary()) {
    if (value.IsByteArray()) {
      stored = value;
    } else if (value.IsString()) {
      const std::string_view s = value.StringView();
      // A string becomes its UTF-8 bytes one for one.
      stored = Variant(std::vector<uint8_t>(s.begin(), s.end()));
    } else {
      ThrowConversion(f, "binary fields take byte arrays");
    }
    // Binary limits count bytes.
    if (f.SizeLimited() && stored.ByteArray().size() > static_cast<size_t>(f.definedSize)) {
      ThrowAdoError(adErrMultipleStep, "Field", "value longer than field '" + f.name + "'");
    }
    return stored;
  }
  if (value.IsString()) {
    stored = value;
  } else if (value.IsArray() || value.IsObject() || value.IsError()) {
    ThrowConversion(f, "text fields take text");
  } else {
    try {
      stored = Variant(CStr(value));
    } catch (const Error& e) {
      ThrowConversion(f, e.Description());
    }
  }
  // Text limits count code points, not bytes. For example, with DefinedSize 3, "héé" is 5 bytes
  // but 3 code points, so it is accepted.
  if (f.SizeLimited() && CodePointCount(stored.StringView()) > static_cast<size_t>(f.definedSize)) {
    ThrowAdoError(adErrMultipleStep, "Field", "value longer than field '" + f.name + "'");
  }
  return stored;
}

Slot SlotOf(CellKind kind, const Variant& converted) {
  Slot s{0};
  switch (kind) {
    // Expects a value already passed through Convert. Text and Value kinds, which have no slot,
    // get a zeroed slot.
    case CellKind::Int: s.i = CLngLng(converted); break;
    case CellKind::Bool: s.i = CBool(converted) ? 1 : 0; break;
    case CellKind::Real: s.d = CDbl(converted); break;
    case CellKind::Currency: s.i = CCur(converted).scaled; break;
    case CellKind::Date: s.d = CDate(converted).Serial(); break;
    case CellKind::Text:
    case CellKind::Value: break;
  }
  return s;
}

// Precondition: `converted` came from Convert for this field. Value columns store Null Variants as
// they are, while the other kinds turn Null or Empty into their own Null marker.
void Table::Put(uint32_t row, int32_t field, const Variant& converted) {
  Column& c = columns[static_cast<size_t>(field)];
  if (c.Kind() == CellKind::Value) {
    c.SetValue(row, converted);
  } else if (converted.IsNull() || converted.IsEmpty()) {
    c.SetNull(row);
  } else if (c.Kind() == CellKind::Text) {
    c.SetText(row, converted.StringView());
  } else {
    c.SetSlot(row, SlotOf(c.Kind(), converted));
  }
}

uint32_t Table::AppendRow(uint8_t state) {
  // Every column gets a Null before the state is pushed, so all columns stay the same length as
  // `states`.
  for (Column& c : columns) c.PushNull();
  states.push_back(state);
  return RowCount() - 1;
}


// ---- Text -------------------------------------------------------------------------------------------

int CompareTextNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    // Equal ASCII bytes are skipped without folding.
    if (x == y && x < 0x80) continue;
    // From the first non-ASCII difference on, only the remaining suffix goes to StrComp, since
    // every earlier byte already matched.
    if ((x | y) & 0x80) return StrComp(a.substr(i), b.substr(i), vbTextCompare);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    // For example, "Apple" against "apricot" folds 'A' to 'a', matches "ap", then 'p' < 'r' gives
    // -1.
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is a prefix of the other, ignoring case, the shorter sorts first: "ab" < "ABC".
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

size_t CodePointCount(std::string_view text) {
  size_t count = 0;
  // Each step advances by at least one byte. For example, "aé" (3 bytes) counts 2.
  for (size_t i = 0; i < text.size(); i += CodePointLength(text, i)) ++count;
  return count;
}

size_t AdvanceCodePoints(std::string_view text, size_t offset, size_t count) {
  // For example, "aéb" from offset 0 with a count of 2 returns 3; a count larger than what remains
  // stops at the text's size.
  while (count > 0 && offset < text.size()) {
    offset += CodePointLength(text, offset);
    --count;
  }
  return std::min(offset, text.size());
}

}  // namespace corvana::recordset_detail
