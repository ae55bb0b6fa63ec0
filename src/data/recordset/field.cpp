/*
 * Field and Fields are light handles that hold only a recordset pointer and a column ordinal; the
 * column's metadata and values stay in the recordset's table. Most accessors first call
 * Recordset::FieldObject with the stored ordinal, so a column that no longer exists raises 3265
 * before anything is read. Metadata is then read or written in place, while value, chunk and
 * original-value operations are forwarded to the recordset, which applies the current record and
 * any edit in progress. Fields resolves names and Variant keys to ordinals, and adds or removes
 * columns only while the recordset is closed.
 */
#include <corvana/data/recordset/field.h>

#include <corvana/data/recordset/recordset.h>
#include <corvana/data/recordset/recordset_table.h>

namespace corvana {

using recordset_detail::FieldInfo;

// Field forwards to its recordset, which owns the table the metadata and values live in.
FieldInfo& Field::Info() const {
  // The call is made only for its check: FieldObject raises 3265 when index_ is at or past the
  // table's current field count, so the indexing below never reads beyond fields.
  recordset_->FieldObject(index_);  // 3265 once the column is gone
  return recordset_->TableRef().fields[static_cast<size_t>(index_)];
}

const std::string& Field::Name() const { return Info().name; }
DataTypeEnum Field::Type() const { return Info().type; }
int32_t Field::DefinedSize() const { return Info().definedSize; }
uint8_t Field::Precision() const { return Info().precision; }
void Field::Precision(uint8_t value) { Info().precision = value; }
uint8_t Field::NumericScale() const { return Info().numericScale; }
void Field::NumericScale(uint8_t value) { Info().numericScale = value; }
int32_t Field::Attributes() const { return Info().attributes; }
void Field::Attributes(int32_t value) {
  if (recordset_->State() == adStateOpen) ThrowAdoError(adErrObjectOpen, "Field.Attributes");
  // The attributes implied by the type are ORed in after the caller's value, so a caller cannot
  // clear them by passing 0.
  Info().attributes = value | recordset_detail::ImpliedAttributes(Info().type);
}
Properties& Field::Properties() { return Info().properties; }

int32_t Field::ActualSize() const {
  const Variant v = Value();
  if (v.IsNull()) return -1;
  // Text length is the CodePointCount of the string rather than its byte size, so a character
  // stored in several bytes counts once.
  if (v.IsString()) return static_cast<int32_t>(recordset_detail::CodePointCount(v.StringView()));
  if (v.IsByteArray()) return static_cast<int32_t>(v.ByteArray().size());
  // Any other non-Null value, such as a number or a date, reports the field's declared size.
  return DefinedSize();
}

// FieldObject is not called here; FieldValue makes its own field-count check before it reads the
// current record.
Variant Field::Value() const { return recordset_->FieldValue(index_); }

void Field::Value(const Variant& value) {
  // The column's existence is checked first, so a Field left over from a wider table raises 3265
  // instead of reaching the edit buffer.
  recordset_->FieldObject(index_);
  recordset_->SetFieldValue(index_, value);
}

Variant Field::OriginalValue() const {
  recordset_->FieldObject(index_);
  return recordset_->FieldOriginalValue(index_);
}

Variant Field::UnderlyingValue() const {
  recordset_->FieldObject(index_);
  return recordset_->FieldUnderlyingValue(index_);
}

Variant Field::GetChunk(int32_t length) {
  recordset_->FieldObject(index_);
  return recordset_->FieldChunk(index_, length);
}

void Field::AppendChunk(const Variant& data) {
  recordset_->FieldObject(index_);
  recordset_->FieldAppendChunk(index_, data);
}

// ---- Fields -----------------------------------------------------------------------------------------

int32_t Fields::Count() const { return recordset_->TableRef().FieldCount(); }

Field& Fields::Item(int32_t index) const { return recordset_->FieldObject(index); }

Field& Fields::Item(std::string_view name) const {
  const int32_t index = IndexOf(name);
  if (index < 0) ThrowAdoError(adErrItemNotFound, "Fields", name);
  return recordset_->FieldObject(index);
}

Field& Fields::Item(const Variant& index) const {
  if (index.IsString()) return Item(index.StringView());
  if (index.IsNumber()) {
    int32_t ordinal = -1;
    try {
      // A number that CLng cannot convert raises 3265, the same error as any other key that names
      // no field.
      ordinal = CLng(index);
    } catch (const Error&) {
      ThrowAdoError(adErrItemNotFound, "Fields");
    }
    return Item(ordinal);
  }
  // Variants that are neither text nor a number, such as Empty or Null, name no field.
  ThrowAdoError(adErrItemNotFound, "Fields");
}

int32_t Fields::IndexOf(std::string_view name) const { return recordset_->TableRef().FieldIndex(name); }

void Fields::Append(std::string_view name, DataTypeEnum type, int32_t definedSize, int32_t attributes) {
  if (recordset_->State() == adStateOpen) ThrowAdoError(adErrIllegalOperation, "Fields.Append", "the recordset is open");
  // The duplicate test goes through IndexOf, so it finds a match in the way the table's FieldIndex
  // compares names.
  if (IndexOf(name) >= 0) ThrowAdoError(adErrObjectInCollection, "Fields.Append", name);
  FieldInfo info = recordset_detail::MakeFieldInfo(name, type, definedSize, attributes);
  recordset_->TableRef().AddField(std::move(info));
}

void Fields::Delete(const Variant& index) {
  if (recordset_->State() == adStateOpen) ThrowAdoError(adErrIllegalOperation, "Fields.Delete", "the recordset is open");
  // Item resolves a name or ordinal and raises 3265 for an unknown key before anything is removed.
  const int32_t ordinal = Item(index).Index();
  recordset_->TableRef().RemoveField(ordinal);
}

}  // namespace corvana
