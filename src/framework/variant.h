// Variant: the host's universal value, as controls persist it and recordsets hold it.
//
// Layout. A Variant is 24 bytes: 22 bytes of payload, a short-string length and a kind tag. Numbers,
// dates, Booleans, error codes and strings of up to 22 bytes live inline, so copying them is a
// 24-byte copy with no allocation (recordsets hold millions of values). Longer strings, byte arrays,
// objects and variant arrays live in an immutable, reference-counted block shared between copies;
// the counts are atomic so that a value may be handed to another thread, although the framework
// itself runs on one. Arrays are copy-on-write, so a copy behaves as an independent value.
//
// Kinds and their host type codes (VarType): Empty 0, Null 1, Integer (int16) 2, Long (int32) 3,
// Single 4, Double 5, Currency 6, Date 7, String 8, Object 9, Error 10, Boolean 11, Byte 17,
// LongLong (int64) 20; a byte array is vbArray + vbByte (8209), a variant array vbArray + vbVariant
// (8204). Decimal (14) is not produced (see the conversion functions).
//
// Objects are held as std::shared_ptr<void> plus the exact dynamic type they were stored as;
// ObjectAs<T>() hands them back only as that same T. "Nothing" is an Object whose pointer is null.
//
// Conversions follow the host's rules and raise corvana::Error:
//   13 "Type mismatch"        a value that cannot be read as the target type ("abc" to a number);
//   6  "Overflow"             a number outside the target's range;
//   94 "Invalid use of Null"  Null given to any conversion.
// Integer conversions round half to even (CLng(2.5) = 2, CLng(3.5) = 4). Numbers become text in the
// invariant general form (15 significant digits for Double, 7 for Single, "E+15" style exponents
// outside 1E-5..1E15), Booleans as "True"/"False", dates in the locale's short date and long time.
//
// Comparison (VariantCompare, the host's "<" and "="): numbers of any kind compare by value (Empty
// counts as 0, True as -1, a Date as its serial; two Dates chronologically); strings compare
// binary (byte order of UTF-8, which is code point order) or, with vbTextCompare, ignoring case;
// Empty against a string counts as ""; any number is less than any string; a comparison involving
// Null has no result (unordered). Error values, byte arrays, objects and arrays cannot be ordered
// (error 13). The C++ operator== is the same test except that Null equals Null and that the
// unorderable kinds compare by content (bytes, arrays, error codes) or identity (objects), so that
// defaults and containers behave.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <corvana/framework/date.h>

namespace corvana {

enum VbVarType : int {
  vbEmpty = 0,
  vbNull = 1,
  vbInteger = 2,
  vbLong = 3,
  vbSingle = 4,
  vbDouble = 5,
  vbCurrency = 6,
  vbDate = 7,
  vbString = 8,
  vbObject = 9,
  vbError = 10,
  vbBoolean = 11,
  vbVariant = 12,
  vbDataObject = 13,
  vbDecimal = 14,
  vbByte = 17,
  vbLongLong = 20,
  vbUserDefinedType = 36,
  vbArray = 8192,
};

enum VbCompareMethod : int { vbBinaryCompare = 0, vbTextCompare = 1 };

// Currency: a fixed-point amount, the integer count of ten-thousandths.
struct Currency {
  static constexpr int64_t kScale = 10000;
  int64_t scaled = 0;

  static constexpr Currency FromScaled(int64_t value) { return Currency{value}; }
  // Rounds half to even at the fourth decimal; error 6 outside +-922,337,203,685,477.5807.
  static Currency FromDouble(double value);
  double ToDouble() const { return static_cast<double>(scaled) / kScale; }
  friend constexpr auto operator<=>(Currency, Currency) = default;
};

class Variant {
 public:
  Variant() noexcept { std::memset(this, 0, sizeof(*this)); }

  // Arithmetic types map to the host type that holds them without loss: bool -> Boolean,
  // int8/int16 -> Integer, uint8 -> Byte, uint16/int32 -> Long, uint32/int64 -> LongLong (a
  // uint64 above the int64 range raises error 6), float -> Single, double -> Double. Plain char
  // is refused: it is neither a number nor a string.
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
             !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>)
  Variant(T value) : Variant() {
    if constexpr (std::is_same_v<T, bool>) {
      Set(Kind::Boolean, value);
    } else if constexpr (std::is_floating_point_v<T>) {
      if constexpr (std::is_same_v<T, float>) {
        Set(Kind::Single, value);
      } else {
        Set(Kind::Double, static_cast<double>(value));
      }
    } else if constexpr (std::is_same_v<T, unsigned char>) {
      Set(Kind::Byte, static_cast<uint8_t>(value));
    } else if constexpr (std::is_signed_v<T> && sizeof(T) <= 2) {
      Set(Kind::Integer, static_cast<int16_t>(value));
    } else if constexpr (sizeof(T) < 4 || (std::is_signed_v<T> && sizeof(T) == 4)) {
      Set(Kind::Long, static_cast<int32_t>(value));
    } else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
      if (value > static_cast<T>(INT64_MAX)) ThrowOverflow();
      Set(Kind::LongLong, static_cast<int64_t>(value));
    } else {
      Set(Kind::LongLong, static_cast<int64_t>(value));
    }
  }
  Variant(Currency value) noexcept : Variant() { Set(Kind::Currency, value.scaled); }
  Variant(Date value) noexcept : Variant() { Set(Kind::Date, value.Serial()); }
  Variant(std::string_view text) : Variant() { AssignString(text); }
  Variant(const char* text) : Variant(std::string_view(text ? text : "")) {}
  Variant(const std::string& text) : Variant(std::string_view(text)) {}
  Variant(std::vector<uint8_t> bytes);
  Variant(std::nullptr_t) = delete;

  static Variant Null() noexcept {
    Variant v;
    v.kind_ = Kind::Null;
    return v;
  }
  static Variant Error(int32_t code) noexcept {
    Variant v;
    v.Set(Kind::Error, code);
    return v;
  }
  template <class T>
  static Variant Object(std::shared_ptr<T> object) {
    using U = std::remove_cv_t<T>;
    return MakeObject(std::const_pointer_cast<U>(std::move(object)), typeid(U));
  }
  static Variant Nothing() { return MakeObject(nullptr, typeid(void)); }
  // A one-dimensional array of Variants indexed from lowerBound.
  static Variant Array(std::vector<Variant> items, int32_t lowerBound = 0);

  Variant(const Variant& other) noexcept {
    std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
    if (IsShared()) Rep()->refs.fetch_add(1, std::memory_order_relaxed);
  }
  Variant(Variant&& other) noexcept {
    std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
    other.kind_ = Kind::Empty;
  }
  Variant& operator=(const Variant& other) noexcept {
    if (this != &other) {
      Variant copy(other);
      Swap(copy);
    }
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      Release();
      std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
      other.kind_ = Kind::Empty;
    }
    return *this;
  }
  ~Variant() { Release(); }

  void Swap(Variant& other) noexcept {
    unsigned char tmp[sizeof(Variant)];
    std::memcpy(tmp, static_cast<void*>(this), sizeof(Variant));
    std::memcpy(static_cast<void*>(this), &other, sizeof(Variant));
    std::memcpy(static_cast<void*>(&other), tmp, sizeof(Variant));
  }

  VbVarType VarType() const noexcept;
  bool IsEmpty() const noexcept { return kind_ == Kind::Empty; }
  bool IsNull() const noexcept { return kind_ == Kind::Null; }
  bool IsString() const noexcept { return kind_ == Kind::ShortString || kind_ == Kind::String; }
  bool IsObject() const noexcept { return kind_ == Kind::Object; }
  bool IsError() const noexcept { return kind_ == Kind::Error; }
  bool IsByteArray() const noexcept { return kind_ == Kind::Bytes; }
  bool IsArray() const noexcept { return kind_ == Kind::Bytes || kind_ == Kind::Array; }
  // Integer, Long, LongLong, Byte, Single, Double, Currency (not Boolean, not Date).
  bool IsNumber() const noexcept;

  // Direct access without conversion; error 13 when the Variant holds another kind.
  std::string_view StringView() const;
  const std::vector<uint8_t>& ByteArray() const;
  int32_t ErrorCode() const;
  template <class T>
  std::shared_ptr<T> ObjectAs() const {
    const ObjectRep& o = ObjectRef();
    if (!o.object || *o.type != typeid(std::remove_cv_t<T>)) return nullptr;
    return std::static_pointer_cast<T>(o.object);
  }
  const std::type_info& ObjectType() const { return *ObjectRef().type; }
  bool IsNothing() const noexcept { return kind_ == Kind::Object && !ObjectRef().object; }

  // Arrays (byte arrays and variant arrays). Indexes run from LBound to UBound; error 9
  // "Subscript out of range" outside. SetItem copies a shared array first.
  int32_t LBound() const;
  int32_t UBound() const;
  Variant Item(int32_t index) const;
  void SetItem(int32_t index, Variant value);
  const std::vector<Variant>& ArrayItems() const;

 private:
  enum class Kind : uint8_t {
    Empty,
    Null,
    Boolean,
    Byte,
    Integer,
    Long,
    LongLong,
    Single,
    Double,
    Currency,
    Date,
    Error,
    ShortString,
    // Kinds from here on point to a shared block.
    String,
    Bytes,
    Object,
    Array,
  };
  static constexpr size_t kInline = 22;

  struct RepBase {
    std::atomic<uint32_t> refs{1};
  };
  struct StringRep : RepBase {
    size_t size;
    char* Data() { return reinterpret_cast<char*>(this + 1); }
    const char* Data() const { return reinterpret_cast<const char*>(this + 1); }
  };
  struct BytesRep : RepBase {
    std::vector<uint8_t> bytes;
  };
  struct ObjectRep : RepBase {
    std::shared_ptr<void> object;
    const std::type_info* type;
  };
  struct ArrayRep : RepBase {
    int32_t lowerBound = 0;
    std::vector<Variant> items;
  };

  template <class T>
  void Set(Kind kind, T value) noexcept {
    static_assert(sizeof(T) <= kInline);
    kind_ = kind;
    std::memcpy(data_, &value, sizeof(T));
  }
  template <class T>
  T Get() const noexcept {
    T value;
    std::memcpy(&value, data_, sizeof(T));
    return value;
  }
  bool IsShared() const noexcept { return kind_ >= Kind::String; }
  RepBase* Rep() const noexcept { return Get<RepBase*>(); }
  void Release() noexcept {
    if (IsShared() && Rep()->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
  }
  void Destroy() noexcept;
  void AssignString(std::string_view text);
  const ObjectRep& ObjectRef() const;
  static Variant MakeObject(std::shared_ptr<void> object, const std::type_info& type);
  [[noreturn]] static void ThrowOverflow();

  alignas(8) unsigned char data_[kInline];
  uint8_t shortLength_;
  Kind kind_;

  friend struct VariantAccess;
};

static_assert(sizeof(Variant) == 24, "Variant must stay 24 bytes: recordsets hold millions");

// ---- Inspection -------------------------------------------------------------------------------------

inline VbVarType VarType(const Variant& v) noexcept { return v.VarType(); }
// "Integer", "String", "Byte()", "Nothing", or the class name of a held object ("Picture").
std::string TypeName(const Variant& v);
inline bool IsEmpty(const Variant& v) noexcept { return v.IsEmpty(); }
inline bool IsNull(const Variant& v) noexcept { return v.IsNull(); }
inline bool IsObject(const Variant& v) noexcept { return v.IsObject(); }
inline bool IsArray(const Variant& v) noexcept { return v.IsArray(); }
inline bool IsError(const Variant& v) noexcept { return v.IsError(); }
// True for Empty, Booleans, every number kind and strings that read as a number ("1,234.5",
// " -3 ", "$12", "&HFF", "1E3"); false for dates, Null and everything else.
bool IsNumeric(const Variant& v);
// True for Dates and for strings ParseDate accepts.
bool IsDate(const Variant& v);

// ---- Conversions ------------------------------------------------------------------------------------

std::string CStr(const Variant& v);
bool CBool(const Variant& v);
uint8_t CByte(const Variant& v);
int16_t CInt(const Variant& v);
int32_t CLng(const Variant& v);
int64_t CLngLng(const Variant& v);
float CSng(const Variant& v);
double CDbl(const Variant& v);
Currency CCur(const Variant& v);
Date CDate(const Variant& v);
inline Variant CVErr(int32_t code) noexcept { return Variant::Error(code); }

// The leading number of a text as the host's Val reads it: blanks anywhere are skipped, "." is the
// only decimal point, "&H"/"&O" prefixes are understood, and reading stops at the first character
// that cannot continue the number ("12abc" is 12, "abc" is 0, "1,234" is 1).
double Val(std::string_view text);

// The invariant general text of a number, as CStr writes it.
std::string GeneralNumberText(double value, int significantDigits = 15);

// ---- Text helpers shared by comparisons, Format and property keys -----------------------------------

std::string UCase(std::string_view text);
std::string LCase(std::string_view text);
// -1, 0 or 1. Text comparison ignores case (full Unicode case mapping of UTF-8 text).
int StrComp(std::string_view a, std::string_view b, VbCompareMethod method = vbBinaryCompare);

// ---- Comparison -------------------------------------------------------------------------------------

std::partial_ordering VariantCompare(const Variant& a, const Variant& b, VbCompareMethod method = vbBinaryCompare);
bool operator==(const Variant& a, const Variant& b);
std::partial_ordering operator<=>(const Variant& a, const Variant& b);

// ---- Typed reads ------------------------------------------------------------------------------------

// VariantTo<T>(v): the conversion matching T (CLng for int32_t, CStr for std::string, ...).
// uint32_t accepts -2^31..2^32-1 and keeps the bit pattern, so colours stored as the host's signed
// Long (system colour 0x8000000F is -2147483633) read back unchanged. Enumerations read through
// their underlying type.
template <class T>
T VariantTo(const Variant& v);

template <>
inline Variant VariantTo<Variant>(const Variant& v) { return v; }
template <>
inline bool VariantTo<bool>(const Variant& v) { return CBool(v); }
template <>
inline uint8_t VariantTo<uint8_t>(const Variant& v) { return CByte(v); }
template <>
inline int16_t VariantTo<int16_t>(const Variant& v) { return CInt(v); }
template <>
inline int32_t VariantTo<int32_t>(const Variant& v) { return CLng(v); }
template <>
inline int64_t VariantTo<int64_t>(const Variant& v) { return CLngLng(v); }
template <>
uint32_t VariantTo<uint32_t>(const Variant& v);
template <>
inline float VariantTo<float>(const Variant& v) { return CSng(v); }
template <>
inline double VariantTo<double>(const Variant& v) { return CDbl(v); }
template <>
inline Currency VariantTo<Currency>(const Variant& v) { return CCur(v); }
template <>
inline Date VariantTo<Date>(const Variant& v) { return CDate(v); }
template <>
inline std::string VariantTo<std::string>(const Variant& v) { return CStr(v); }
template <>
std::vector<uint8_t> VariantTo<std::vector<uint8_t>>(const Variant& v);

template <class T>
  requires std::is_enum_v<T>
T VariantTo(const Variant& v) {
  return static_cast<T>(VariantTo<std::underlying_type_t<T>>(v));
}

}  // namespace corvana
