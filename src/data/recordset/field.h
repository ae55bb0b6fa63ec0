// Field and Fields: the columns of a recordset as its callers see them.
//
// A Field is a view of one column of its recordset: its metadata (name, type, size, precision,
// scale, attributes, properties) and the value of that column in the recordset's current record.
// Field objects belong to their recordset and stay valid as long as it lives; a Field whose column
// has gone (the recordset was closed and reopened with fewer columns) raises 3265.
//
// Values are Variants of the kind the field's type gives (adInteger a Long, adBigInt a LongLong,
// adCurrency a Currency, adDate and the database date types a Date, adNumeric and adDecimal a
// Double, text types a String, binary types a byte array, adGUID a String in braces, adVariant
// whatever was stored); Null is a Null Variant. Writing converts to the field's type and raises
// 3421 when that is impossible, and -2147217887 when a text or binary value is longer than the
// field's DefinedSize (non-long types only) or Null is written to a field declared without
// adFldIsNullable/adFldMayBeNull.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/data/recordset/recordset_types.h>
#include <corvana/framework/variant.h>

namespace corvana {

class Recordset;
namespace recordset_detail {
struct FieldInfo;
}

class Field {
 public:
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  int32_t Index() const { return index_; }
  const std::string& Name() const;
  DataTypeEnum Type() const;
  int32_t DefinedSize() const;
  // The length of the current value: characters for text, bytes for binary, DefinedSize for fixed
  // types, -1 (adUnknown) when Null.
  int32_t ActualSize() const;
  uint8_t Precision() const;
  void Precision(uint8_t value);
  uint8_t NumericScale() const;
  void NumericScale(uint8_t value);
  int32_t Attributes() const;
  // Only while the recordset is closed (3705 when open); adFldFixed/adFldLong follow the type.
  void Attributes(int32_t value);

  // The current record's value (the edited value while an edit is in progress). 3021 at BOF/EOF.
  Variant Value() const;
  // Starts or continues an edit of the current record (Update stores it).
  void Value(const Variant& value);
  // The value the record had when it was read or last written to its source.
  Variant OriginalValue() const;
  // The value stored in the recordset, ignoring an edit in progress.
  Variant UnderlyingValue() const;

  // Reads the next `length` characters (text) or bytes (binary) of the current value, continuing
  // where the previous GetChunk of this field on this record stopped; Null once nothing is left.
  Variant GetChunk(int32_t length);
  // The first call after the record became current or was stored replaces the value; later calls
  // append. Accepts a String or byte array.
  void AppendChunk(const Variant& data);

  corvana::Properties& Properties();

 private:
  friend class Recordset;
  friend class Fields;
  Field(Recordset& recordset, int32_t index) : recordset_(&recordset), index_(index) {}
  recordset_detail::FieldInfo& Info() const;

  Recordset* recordset_;
  int32_t index_;
};

class Fields {
 public:
  Fields(const Fields&) = delete;
  Fields& operator=(const Fields&) = delete;

  int32_t Count() const;
  // By ordinal (0-based) or by name (any case); 3265 when there is no such field.
  Field& Item(int32_t index) const;
  Field& Item(std::string_view name) const;
  Field& Item(const char* name) const { return Item(std::string_view(name)); }
  Field& Item(const std::string& name) const { return Item(std::string_view(name)); }
  // A number is an ordinal, anything else is read as a name.
  Field& Item(const Variant& index) const;
  template <class K>
  Field& operator[](const K& key) const {
    return Item(key);
  }
  // The ordinal of a field name, -1 when there is none.
  int32_t IndexOf(std::string_view name) const;

  // Adds a column to a closed recordset (3219 when it is open, 3367 for a name already present,
  // 3001 for a type the recordset cannot hold). definedSize is characters for text and bytes for
  // binary; fixed-size types take their own size whatever is given; 0 leaves a text or binary
  // field unlimited (long types report 2147483647). adFldUnspecified gives an updatable field
  // that accepts Null; adFldFixed and adFldLong are added from the type in every case.
  void Append(std::string_view name, DataTypeEnum type, int32_t definedSize = 0,
              int32_t attributes = adFldUnspecified);
  // Removes a column from a closed recordset.
  void Delete(const Variant& index);
  void Refresh() {}

  class Iterator {
   public:
    Field& operator*() const { return fields_->Item(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    friend class Fields;
    Iterator(const Fields* fields, int32_t index) : fields_(fields), index_(index) {}
    const Fields* fields_;
    int32_t index_;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, Count()); }

 private:
  friend class Recordset;
  explicit Fields(Recordset& recordset) : recordset_(&recordset) {}

  Recordset* recordset_;
};

}  // namespace corvana
