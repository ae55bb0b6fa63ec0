// Variant storage, conversions, comparison and the UTF-8 case helpers.
//
// Every numeric conversion first reduces the source to a Number: an exact 64-bit integer, an exact
// Currency, or a double. Keeping the first two exact means CLngLng("9007199254740993") and Currency
// arithmetic never pass through a double; only real floating sources do.
#include <corvana/framework/variant.h>

#include <cxxabi.h>
#include <wctype.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <new>

#include <corvana/framework/date_format.h>
#include <corvana/platform/error.h>
#include <corvana/platform/utf8.h>
#include <corvana/util/rounding.h>

namespace corvana {

// Collects this file's reads of Variant's private members (kind tag, raw payload, heap
// representations), so the helpers below can switch on the kind and read the payload directly.
struct VariantAccess {
  using Kind = Variant::Kind;
  using BytesRep = Variant::BytesRep;
  using ArrayRep = Variant::ArrayRep;
  using ObjectRep = Variant::ObjectRep;
  static Kind KindOf(const Variant& v) { return v.kind_; }
  template <class T>
  static T Get(const Variant& v) {
    // Reads the payload as T without checking the kind; every caller picks T from a kind it has
    // already switched on.
    return v.Get<T>();
  }
  // Bytes and Array cast the representation unchecked, so the caller must already know the kind is
  // Bytes or Array. Object goes through ObjectRef, which raises a type mismatch for any other
  // kind.
  static const BytesRep& Bytes(const Variant& v) { return *static_cast<const BytesRep*>(v.Rep()); }
  static const ArrayRep& Array(const Variant& v) { return *static_cast<const ArrayRep*>(v.Rep()); }
  static const ObjectRep& Object(const Variant& v) { return v.ObjectRef(); }
};

namespace {

using Kind = VariantAccess::Kind;

// Each helper raises one host error. Being [[noreturn]] lets a switch case end with the call and
// no return, as in ToNumber and CStr.
[[noreturn]] void ThrowTypeMismatch() { throw Error(kErrTypeMismatch, "Type mismatch"); }
[[noreturn]] void ThrowOverflowError() { throw Error(kErrOverflow, "Overflow"); }
[[noreturn]] void ThrowInvalidNull() { throw Error(kErrInvalidUseOfNull, "Invalid use of Null"); }
[[noreturn]] void ThrowSubscript() { throw Error(kErrSubscriptOutOfRange, "Subscript out of range"); }

// The type tag selects the field that holds the value; the other field stays 0. The default, Int
// 0, is what ToNumber returns for Empty.
struct Number {
  enum Type { Int, Cur, Dbl } type = Int;
  // For Cur this is the amount times Currency::kScale, so Currency values stay exact integers
  // until something asks for a double.
  int64_t i = 0;  // the integer, or the Currency's scaled value
  double d = 0;
};

// ASCII whitespace only; the locale is not consulted.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Trims both ends; text made only of blanks becomes empty.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool ConsumePrefix(std::string_view& s, std::string_view prefix) {
  // An empty prefix never matches. That keeps an empty currency symbol from counting as found, so
  // the later symbol checks still run.
  if (prefix.empty() || s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}
bool ConsumeSuffix(std::string_view& s, std::string_view suffix) {
  // The size test comes first because s.size() - suffix.size() would wrap around for a shorter s
  // and hand substr a position past the end.
  if (suffix.empty() || s.size() < suffix.size() || s.substr(s.size() - suffix.size()) != suffix) return false;
  s.remove_suffix(suffix.size());
  return true;
}

std::optional<Number> ParseRadix(std::string_view digits, int radix, bool negative) {
  // Without this test an empty digit run would pass the end check below, because from_chars leaves
  // end at the start, and it would read as 0.
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, radix);
  if (end != digits.data() + digits.size()) return std::nullopt;
  // Values above INT64_MAX, such as "&HFFFFFFFFFFFFFFFF", become a signed infinity, which the
  // conversions report as overflow. Values are not read as two's complement, so "&HFFFF" reads as
  // 65535.
  if (ec == std::errc::result_out_of_range || value > static_cast<uint64_t>(INT64_MAX)) {
    return Number{Number::Dbl, 0, negative ? -HUGE_VAL : HUGE_VAL};
  }
  const int64_t v = static_cast<int64_t>(value);
  // Negation cannot overflow here because v is at most INT64_MAX.
  return Number{Number::Int, negative ? -v : v, 0};
}

// A number text as the host's numeric conversions accept it, with the locale's separators:
// blanks around, a sign or parentheses, a currency symbol before or after, thousands separators
// in the integer part, a decimal part, an exponent with E or D, or an &H / &O radix prefix.
std::optional<Number> ParseNumber(std::string_view s, const LocaleInfo& loc) {
  s = Trim(s);
  bool negative = false;
  // Accounting-style negatives: "(12)" reads as -12, and blanks inside the parentheses are
  // trimmed.
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = Trim(s.substr(1, s.size() - 2));
  }
  // The currency symbol is tried before the sign, again after it, and then as a suffix. So "$-5",
  // "-$5" and "-5$" are all accepted.
  bool symbol = ConsumePrefix(s, loc.currencySymbol);
  s = Trim(s);
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    // A minus sign inside parentheses, as in "(-5)", is rejected.
    if (negative && s.front() == '-') return std::nullopt;
    negative = s.front() == '-';
    s = Trim(s.substr(1));
  }
  if (!symbol) symbol = ConsumePrefix(s, loc.currencySymbol);
  if (!symbol && ConsumeSuffix(s, loc.currencySymbol)) s = Trim(s);
  // A radix prefix may follow the sign or the symbol, so "-&H10" reads as -16. Any other character
  // after '&' makes the text not a number.
  if (s.size() >= 2 && s[0] == '&') {
    const char r = s[1];
    if (r == 'h' || r == 'H') return ParseRadix(s.substr(2), 16, negative);
    if (r == 'o' || r == 'O') return ParseRadix(s.substr(2), 8, negative);
    return std::nullopt;
  }

  // Gathers a plain ASCII form for from_chars: an optional '-', the digits, '.' in place of the
  // locale's decimal separator, and an 'e' exponent. Thousands separators are dropped.
  std::string clean;
  clean.reserve(s.size() + 2);
  if (negative) clean += '-';
  size_t digits = 0;
  size_t i = 0;
  bool fractional = false;
  while (i < s.size()) {
    if (s[i] >= '0' && s[i] <= '9') {
      clean += s[i++];
      ++digits;
    } else if (digits > 0 && !loc.thousandSeparator.empty() &&
               s.compare(i, loc.thousandSeparator.size(), loc.thousandSeparator) == 0) {
      i += loc.thousandSeparator.size();
    } else {
      break;
    }
  }
  // Digits after the decimal separator also count toward the digit total, so ".5" is accepted.
  // Seeing a separator forces the double path below.
  if (i < s.size() && s.compare(i, loc.decimalSeparator.size(), loc.decimalSeparator) == 0) {
    i += loc.decimalSeparator.size();
    clean += '.';
    fractional = true;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      clean += s[i++];
      ++digits;
    }
  }
  // At least one digit is required on either side of the separator, so "." or a currency symbol on
  // its own is not a number.
  if (digits == 0) return std::nullopt;
  bool exponent = false;
  // D is accepted as an exponent letter and becomes 'e', so "1D3" reads as 1000. A sign is
  // optional, but at least one exponent digit is required, so "1E" is rejected.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
    const size_t start = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++];
    if (j == start) return std::nullopt;
    clean += exp;
    exponent = true;
    i = j;
  }
  // Only blanks may follow the number; "12abc" is rejected.
  if (Trim(s.substr(i)).size() != 0) return std::nullopt;

  const char* first = clean.data();
  const char* last = clean.data() + clean.size();
  // Plain integers are tried as an exact int64 first, so "9007199254740993" keeps its last digit.
  // A value that does not fit int64 falls through to the double path.
  if (!fractional && !exponent) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && end == last) return Number{Number::Int, value, 0};
  }
  double value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  // A partial parse fails the whole text instead of keeping a prefix.
  if (end != last) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Underflow (a negative exponent) reads as zero; overflow becomes a signed infinity that the
    // conversions then report as error 6.
    const size_t e = clean.find('e');
    // The exponent's sign tells underflow from overflow. Overflow without any exponent, as in a
    // very long digit run, takes the infinity branch.
    const bool tiny = e != std::string::npos && clean[e + 1] == '-';
    value = tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
  }
  return Number{Number::Dbl, 0, value};
}

Number ToNumber(const Variant& v) {
  // Empty reads as 0 and True as -1. A Date reads as its serial double. Strings are parsed with
  // the current locale, and text that does not parse, like every kind not listed, raises a type
  // mismatch.
  switch (VariantAccess::KindOf(v)) {
    case Kind::Empty: return {};
    case Kind::Null: ThrowInvalidNull();
    case Kind::Boolean: return {Number::Int, VariantAccess::Get<bool>(v) ? -1 : 0, 0};
    case Kind::Byte: return {Number::Int, VariantAccess::Get<uint8_t>(v), 0};
    case Kind::Integer: return {Number::Int, VariantAccess::Get<int16_t>(v), 0};
    case Kind::Long: return {Number::Int, VariantAccess::Get<int32_t>(v), 0};
    case Kind::LongLong: return {Number::Int, VariantAccess::Get<int64_t>(v), 0};
    case Kind::Single: return {Number::Dbl, 0, VariantAccess::Get<float>(v)};
    case Kind::Double: return {Number::Dbl, 0, VariantAccess::Get<double>(v)};
    case Kind::Currency: return {Number::Cur, VariantAccess::Get<int64_t>(v), 0};
    case Kind::Date: return {Number::Dbl, 0, VariantAccess::Get<double>(v)};
    case Kind::ShortString:
    case Kind::String:
      if (auto n = ParseNumber(v.StringView(), CurrentLocale())) return *n;
      ThrowTypeMismatch();
    default: ThrowTypeMismatch();
  }
}

// A Currency turns into its amount by dividing the scaled integer by kScale; this is the only
// place exact Currency becomes inexact.
double NumberToDouble(const Number& n) {
  switch (n.type) {
    case Number::Int: return static_cast<double>(n.i);
    case Number::Cur: return static_cast<double>(n.i) / Currency::kScale;
    case Number::Dbl: return n.d;
  }
  return 0;
}

// Rounds a scaled currency to whole units, half to even.
int64_t RoundCurrency(int64_t scaled) {
  // C++ division truncates toward zero, and the remainder keeps the sign of scaled, so each sign
  // needs its own test below. With scale S, 2.5·S rounds to 2 and 3.5·S to 4; -2.5·S gives q = -2
  // and stays there, while -3.5·S goes to -4 (since -3 & 1 is 1).
  int64_t q = scaled / Currency::kScale;
  const int64_t r = scaled % Currency::kScale;
  const int64_t half = Currency::kScale / 2;
  if (r > half || (r == half && (q & 1))) ++q;
  if (r < -half || (r == -half && (q & 1))) --q;
  return q;
}

// Reduces any Number to an int64 and then checks it against [lo, hi]. Every out-of-range result
// raises error 6; nothing is clamped or wrapped. For example, CByte(-1) and CInt(40000) both
// overflow.
int64_t ToInteger(const Number& n, int64_t lo, int64_t hi) {
  int64_t value = 0;
  switch (n.type) {
    case Number::Int: value = n.i; break;
    case Number::Cur: value = RoundCurrency(n.i); break;
    case Number::Dbl: {
      const double r = RoundHalfEven(n.d);
      // The bound 2^63 is exact in double: r >= 2^63 is too large, while -2^63 itself is allowed.
      // NaN fails every comparison and is caught by isnan.
      if (std::isnan(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0) ThrowOverflowError();
      value = static_cast<int64_t>(r);
      break;
    }
  }
  if (value < lo || value > hi) ThrowOverflowError();
  return value;
}

// Prints the integer part and then the fraction with trailing zeros removed, so a whole amount
// shows no decimal point.
std::string CurrencyText(int64_t scaled) {
  const bool negative = scaled < 0;
  // Work in unsigned so that the most negative amount does not overflow.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / Currency::kScale);
  uint64_t fraction = magnitude % Currency::kScale;
  if (fraction) {
    // Adding kScale before printing keeps the fraction's leading zeros. The added leading '1' is
    // then dropped, which keeps, for example, the zero in ".05".
    std::string digits = std::to_string(fraction + Currency::kScale).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += '.' + digits;
  }
  return text;
}

// ---- UTF-8 ----

locale_t Utf8Locale() {
  // Created once on first use (function-local static). If newlocale fails the result is null, and
  // MapCase then leaves non-ASCII characters unchanged.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

// One character for case mapping and comparison. A malformed byte stands for itself (its value as
// a code point, marked not valid), so malformed text passes through the case helpers unchanged.
char32_t DecodeUtf8(std::string_view s, size_t& i, bool& valid) {
  // Precondition: i < s.size(). utf8::Decode advances i past the character it reads.
  const auto lead = static_cast<unsigned char>(s[i]);
  const size_t start = i;
  const char32_t cp = utf8::Decode(s, i);
  // A byte below 0x80 is always valid; a higher lead byte counts only when Decode consumed more
  // than one byte.
  valid = lead < 0x80 || i - start > 1;
  return valid ? cp : lead;
}

enum class CaseMap { Upper, Lower };

char32_t MapCase(char32_t cp, CaseMap map) {
  // ASCII is mapped by arithmetic, without the locale, so plain text maps the same even when the
  // UTF-8 locale is missing.
  if (cp < 0x80) {
    if (map == CaseMap::Upper && cp >= 'a' && cp <= 'z') return cp - 32;
    if (map == CaseMap::Lower && cp >= 'A' && cp <= 'Z') return cp + 32;
    return cp;
  }
  const locale_t loc = Utf8Locale();
  if (!loc) return cp;
  return static_cast<char32_t>(map == CaseMap::Upper ? towupper_l(static_cast<wint_t>(cp), loc)
                                                     : towlower_l(static_cast<wint_t>(cp), loc));
}

// Valid characters are case-mapped and re-encoded; malformed bytes are copied through as they are.
// A mapped character may encode to a different number of bytes, so the reserve is only a size
// hint.
std::string ConvertCase(std::string_view text, CaseMap map) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    bool valid = false;
    const size_t start = i;
    const char32_t cp = DecodeUtf8(text, i, valid);
    if (!valid) {
      out += text[start];
      continue;
    }
    utf8::Append(out, MapCase(cp, map));
  }
  return out;
}

// Turns any int into -1, 0 or 1, because string_view::compare only promises a sign.
int Sign(int v) { return (v > 0) - (v < 0); }

std::partial_ordering FromSign(int s) {
  return s < 0 ? std::partial_ordering::less : s > 0 ? std::partial_ordering::greater : std::partial_ordering::equivalent;
}

std::partial_ordering CompareNumbers(const Number& a, const Number& b) {
  // Two integers compare exactly. An integer against a Currency is scaled into Currency units in
  // 128 bits, so even INT64_MAX times kScale cannot overflow. If either side is a double, both
  // become doubles, and NaN then compares unordered.
  if (a.type == Number::Int && b.type == Number::Int) return a.i <=> b.i;
  if (a.type != Number::Dbl && b.type != Number::Dbl) {
    const __int128 x = a.type == Number::Cur ? __int128(a.i) : __int128(a.i) * Currency::kScale;
    const __int128 y = b.type == Number::Cur ? __int128(b.i) : __int128(b.i) * Currency::kScale;
    return x < y ? std::partial_ordering::less : x > y ? std::partial_ordering::greater : std::partial_ordering::equivalent;
  }
  return NumberToDouble(a) <=> NumberToDouble(b);
}

bool IsStringKind(Kind k) { return k == Kind::ShortString || k == Kind::String; }
// Empty and Date count as numeric operands here for comparison. Variant::IsNumber and IsNumeric
// each draw the line differently.
bool IsNumericKind(Kind k) {
  return k == Kind::Empty || k == Kind::Boolean || k == Kind::Byte || k == Kind::Integer || k == Kind::Long ||
         k == Kind::LongLong || k == Kind::Single || k == Kind::Double || k == Kind::Currency || k == Kind::Date;
}

}  // namespace

// ---- Variant ----------------------------------------------------------------------------------------

Currency Currency::FromDouble(double value) {
  // Scales first and then rounds, so the Currency keeps at most kScale's precision. The range
  // check follows ToInteger's, with NaN also overflowing.
  const double scaled = RoundHalfEven(value * kScale);
  if (std::isnan(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) ThrowOverflowError();
  return FromScaled(static_cast<int64_t>(scaled));
}

Variant::Variant(std::vector<uint8_t> bytes) : Variant() {
  // The moved-in vector is owned by a new heap BytesRep attached to this Variant.
  auto* rep = new BytesRep();
  rep->bytes = std::move(bytes);
  kind_ = Kind::Bytes;
  Set(Kind::Bytes, static_cast<RepBase*>(rep));
}

Variant Variant::Array(std::vector<Variant> items, int32_t lowerBound) {
  // The upper bound lowerBound + size - 1 must fit int32 so that UBound cannot overflow; it is
  // computed in int64. With lowerBound INT32_MAX and two items, the bound would be INT32_MAX + 1,
  // so error 9 is raised. An empty array accepts any lower bound, and its UBound is lowerBound -
  // 1.
  if (!items.empty() && static_cast<int64_t>(lowerBound) + static_cast<int64_t>(items.size()) - 1 > INT32_MAX) {
    ThrowSubscript();
  }
  auto* rep = new ArrayRep();
  rep->lowerBound = lowerBound;
  rep->items = std::move(items);
  Variant v;
  v.Set(Kind::Array, static_cast<RepBase*>(rep));
  return v;
}

Variant Variant::MakeObject(std::shared_ptr<void> object, const std::type_info& type) {
  auto* rep = new ObjectRep();
  rep->object = std::move(object);
  // type_info objects have static storage duration, so keeping a pointer to one stays valid.
  rep->type = &type;
  Variant v;
  v.Set(Kind::Object, static_cast<RepBase*>(rep));
  return v;
}

void Variant::ThrowOverflow() { ThrowOverflowError(); }

void Variant::AssignString(std::string_view text) {
  // Text of up to kInline bytes is stored inside the Variant itself. Longer text goes into one
  // allocation that holds the StringRep header followed by the characters.
  if (text.size() <= kInline) {
    std::memcpy(data_, text.data(), text.size());
    shortLength_ = static_cast<uint8_t>(text.size());
    kind_ = Kind::ShortString;
    return;
  }
  void* memory = ::operator new(sizeof(StringRep) + text.size());
  // The raw allocation is paired with placement new, which is why Destroy runs the destructor
  // explicitly and releases the memory with ::operator delete.
  auto* rep = new (memory) StringRep();
  rep->size = text.size();
  std::memcpy(rep->Data(), text.data(), text.size());
  Set(Kind::String, static_cast<RepBase*>(rep));
}

void Variant::Destroy() noexcept {
  RepBase* rep = Rep();
  // Only the heap kinds own memory; inline kinds, ShortString included, need no cleanup. Every
  // kind ends up Empty.
  switch (kind_) {
    case Kind::String: {
      auto* s = static_cast<StringRep*>(rep);
      s->~StringRep();
      ::operator delete(s);
      break;
    }
    case Kind::Bytes: delete static_cast<BytesRep*>(rep); break;
    case Kind::Object: delete static_cast<ObjectRep*>(rep); break;
    case Kind::Array: delete static_cast<ArrayRep*>(rep); break;
    default: break;
  }
  kind_ = Kind::Empty;
}

VbVarType Variant::VarType() const noexcept {
  switch (kind_) {
    case Kind::Empty: return vbEmpty;
    case Kind::Null: return vbNull;
    case Kind::Boolean: return vbBoolean;
    case Kind::Byte: return vbByte;
    case Kind::Integer: return vbInteger;
    case Kind::Long: return vbLong;
    case Kind::LongLong: return vbLongLong;
    case Kind::Single: return vbSingle;
    case Kind::Double: return vbDouble;
    case Kind::Currency: return vbCurrency;
    case Kind::Date: return vbDate;
    case Kind::Error: return vbError;
    // Inline and heap strings report the same type, so the storage choice is not visible to
    // callers.
    case Kind::ShortString:
    case Kind::String: return vbString;
    case Kind::Bytes: return static_cast<VbVarType>(vbArray | vbByte);
    case Kind::Object: return vbObject;
    case Kind::Array: return static_cast<VbVarType>(vbArray | vbVariant);
  }
  return vbEmpty;
}

// Unlike IsNumeric, Empty, Boolean, Date and numeric strings are false here.
bool Variant::IsNumber() const noexcept {
  switch (kind_) {
    case Kind::Byte:
    case Kind::Integer:
    case Kind::Long:
    case Kind::LongLong:
    case Kind::Single:
    case Kind::Double:
    case Kind::Currency: return true;
    default: return false;
  }
}

std::string_view Variant::StringView() const {
  // The view points into this Variant's own storage (for short strings, inside the object itself).
  // It stays valid only while the Variant exists and keeps this value.
  if (kind_ == Kind::ShortString) return {reinterpret_cast<const char*>(data_), shortLength_};
  if (kind_ == Kind::String) {
    const auto* rep = static_cast<const StringRep*>(Rep());
    return {rep->Data(), rep->size};
  }
  ThrowTypeMismatch();
}

const std::vector<uint8_t>& Variant::ByteArray() const {
  if (kind_ != Kind::Bytes) ThrowTypeMismatch();
  return static_cast<const BytesRep*>(Rep())->bytes;
}

int32_t Variant::ErrorCode() const {
  if (kind_ != Kind::Error) ThrowTypeMismatch();
  return Get<int32_t>();
}

const Variant::ObjectRep& Variant::ObjectRef() const {
  if (kind_ != Kind::Object) ThrowTypeMismatch();
  return *static_cast<const ObjectRep*>(Rep());
}

int32_t Variant::LBound() const {
  // A byte array always starts at 0, so an empty one has UBound -1.
  if (kind_ == Kind::Bytes) return 0;
  if (kind_ == Kind::Array) return static_cast<const ArrayRep*>(Rep())->lowerBound;
  ThrowTypeMismatch();
}

int32_t Variant::UBound() const {
  if (kind_ == Kind::Bytes) return static_cast<int32_t>(static_cast<const BytesRep*>(Rep())->bytes.size()) - 1;
  if (kind_ == Kind::Array) {
    const auto* rep = static_cast<const ArrayRep*>(Rep());
    return rep->lowerBound + static_cast<int32_t>(rep->items.size()) - 1;
  }
  ThrowTypeMismatch();
}

Variant Variant::Item(int32_t index) const {
  // The offset is computed in int64, so index minus the lower bound cannot overflow for any int32
  // index. An empty array rejects every index.
  const int64_t offset = static_cast<int64_t>(index) - LBound();
  if (offset < 0 || offset > static_cast<int64_t>(UBound()) - LBound()) ThrowSubscript();
  // A byte element comes back as a Byte Variant; items are returned by value.
  if (kind_ == Kind::Bytes) return Variant(static_cast<const BytesRep*>(Rep())->bytes[offset]);
  return static_cast<const ArrayRep*>(Rep())->items[offset];
}

void Variant::SetItem(int32_t index, Variant value) {
  const int64_t offset = static_cast<int64_t>(index) - LBound();
  if (offset < 0 || offset > static_cast<int64_t>(UBound()) - LBound()) ThrowSubscript();
  if (kind_ == Kind::Bytes) {
    // The value is converted before anything is copied or written, so a value of 300 raises
    // overflow and leaves the array as it was.
    const uint8_t byte = CByte(value);
    // The representation is shared when its count is not 1. The Variant then switches to a private
    // copy, so other Variants holding the same representation keep the old contents.
    if (Rep()->refs.load(std::memory_order_acquire) != 1) *this = Variant(ByteArray());
    static_cast<BytesRep*>(Rep())->bytes[offset] = byte;
    return;
  }
  // Same copy-on-write for Variant arrays: the items are copied into a new representation with the
  // same lower bound before the write.
  if (Rep()->refs.load(std::memory_order_acquire) != 1) *this = Array(ArrayItems(), LBound());
  static_cast<ArrayRep*>(Rep())->items[offset] = std::move(value);
}

const std::vector<Variant>& Variant::ArrayItems() const {
  if (kind_ != Kind::Array) ThrowTypeMismatch();
  return static_cast<const ArrayRep*>(Rep())->items;
}

// ---- Inspection -------------------------------------------------------------------------------------

std::string TypeName(const Variant& v) {
  switch (VariantAccess::KindOf(v)) {
    case Kind::Empty: return "Empty";
    case Kind::Null: return "Null";
    case Kind::Boolean: return "Boolean";
    case Kind::Byte: return "Byte";
    case Kind::Integer: return "Integer";
    case Kind::Long: return "Long";
    case Kind::LongLong: return "LongLong";
    case Kind::Single: return "Single";
    case Kind::Double: return "Double";
    case Kind::Currency: return "Currency";
    case Kind::Date: return "Date";
    case Kind::Error: return "Error";
    case Kind::ShortString:
    case Kind::String: return "String";
    case Kind::Bytes: return "Byte()";
    case Kind::Array: return "Variant()";
    case Kind::Object: {
      // An Object that is Nothing reports "Nothing" before its type name is looked at.
      if (v.IsNothing()) return "Nothing";
      int status = 0;
      char* demangled = abi::__cxa_demangle(v.ObjectType().name(), nullptr, nullptr, &status);
      std::string name = status == 0 && demangled ? demangled : v.ObjectType().name();
      // free(nullptr) does nothing, so freeing after a failed demangle is harmless.
      std::free(demangled);
      // Only the class's own name, as the host reports it.
      const size_t angle = name.find('<');
      // The search for "::" stops before any '<', so namespaces inside template arguments are
      // kept. "corvana::Form" becomes "Form", and "ns::Box<ns::Item>" becomes "Box<ns::Item>".
      const size_t colon = name.rfind("::", angle);
      if (colon != std::string::npos) name.erase(0, colon + 2);
      return name;
    }
  }
  return "Empty";
}

bool IsNumeric(const Variant& v) {
  const Kind k = VariantAccess::KindOf(v);
  // A Date is not numeric here, though it counts as a numeric operand in comparisons. Empty is
  // numeric, strings are numeric when ParseNumber accepts them, and Null, errors, arrays and
  // objects are not.
  if (k == Kind::Date) return false;
  if (IsNumericKind(k)) return true;
  if (IsStringKind(k)) return ParseNumber(v.StringView(), CurrentLocale()).has_value();
  return false;
}

bool IsDate(const Variant& v) {
  const Kind k = VariantAccess::KindOf(v);
  if (k == Kind::Date) return true;
  // Numbers are not dates here, although CDate converts them.
  if (IsStringKind(k)) return ParseDate(v.StringView()).has_value();
  return false;
}

// ---- Conversions ------------------------------------------------------------------------------------

std::string GeneralNumberText(double value, int significantDigits) {
  // Both zeros print as "0", so -0.0 does not show a sign.
  if (value == 0) return "0";
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  // The precision is the number of significant digits, and the exponent letter is then raised, so
  // 1e20 prints as "1E+20". A failed conversion yields an empty string.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significantDigits);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

std::string CStr(const Variant& v) {
  switch (VariantAccess::KindOf(v)) {
    case Kind::Empty: return {};
    case Kind::Null: ThrowInvalidNull();
    // Single prints with 7 significant digits and Double with 15. Byte arrays become their raw
    // bytes as text; arrays and objects raise a type mismatch.
    case Kind::Boolean: return VariantAccess::Get<bool>(v) ? "True" : "False";
    case Kind::Byte: return std::to_string(VariantAccess::Get<uint8_t>(v));
    case Kind::Integer: return std::to_string(VariantAccess::Get<int16_t>(v));
    case Kind::Long: return std::to_string(VariantAccess::Get<int32_t>(v));
    case Kind::LongLong: return std::to_string(VariantAccess::Get<int64_t>(v));
    case Kind::Single: return GeneralNumberText(VariantAccess::Get<float>(v), 7);
    case Kind::Double: return GeneralNumberText(VariantAccess::Get<double>(v), 15);
    case Kind::Currency: return CurrencyText(VariantAccess::Get<int64_t>(v));
    case Kind::Date: return GeneralDateText(Date(VariantAccess::Get<double>(v)), {CurrentLocale(), vbSunday, vbFirstJan1});
    case Kind::Error: return "Error " + std::to_string(VariantAccess::Get<int32_t>(v));
    case Kind::ShortString:
    case Kind::String: return std::string(v.StringView());
    case Kind::Bytes: {
      const auto& bytes = v.ByteArray();
      return std::string(bytes.begin(), bytes.end());
    }
    default: ThrowTypeMismatch();
  }
}

bool CBool(const Variant& v) {
  const Kind k = VariantAccess::KindOf(v);
  if (k == Kind::Boolean) return VariantAccess::Get<bool>(v);
  if (IsStringKind(k)) {
    // Blanks are trimmed and case is ignored. "True", "False" and the locale's own names are
    // recognised; other text must parse as a number. "0" is false, "-1" is true, and "abc" raises
    // a type mismatch.
    const std::string_view text = Trim(v.StringView());
    const LocaleInfo& loc = CurrentLocale();
    if (StrComp(text, "True", vbTextCompare) == 0 || StrComp(text, loc.trueName, vbTextCompare) == 0) return true;
    if (StrComp(text, "False", vbTextCompare) == 0 || StrComp(text, loc.falseName, vbTextCompare) == 0) return false;
  }
  const Number n = ToNumber(v);
  // Any nonzero value is true, including a Currency's scaled integer and NaN.
  return n.type == Number::Dbl ? n.d != 0 : n.i != 0;
}

// Each conversion goes text or value → Number → range-checked integer, so CInt("1,000") works with
// "," as the thousands separator, and CByte(256) raises overflow.
uint8_t CByte(const Variant& v) { return static_cast<uint8_t>(ToInteger(ToNumber(v), 0, 255)); }
int16_t CInt(const Variant& v) { return static_cast<int16_t>(ToInteger(ToNumber(v), INT16_MIN, INT16_MAX)); }
int32_t CLng(const Variant& v) { return static_cast<int32_t>(ToInteger(ToNumber(v), INT32_MIN, INT32_MAX)); }
int64_t CLngLng(const Variant& v) { return ToInteger(ToNumber(v), INT64_MIN, INT64_MAX); }

double CDbl(const Variant& v) {
  const double d = NumberToDouble(ToNumber(v));
  // An infinity can only come from a parse that overflowed, and it is reported here as error 6;
  // NaN passes through.
  if (std::isinf(d)) ThrowOverflowError();
  return d;
}

float CSng(const Variant& v) {
  const double d = CDbl(v);
  // Values too large for float raise overflow. Values too small for float are not checked and
  // round toward zero in the cast.
  if (std::fabs(d) > FLT_MAX) ThrowOverflowError();
  return static_cast<float>(d);
}

Currency CCur(const Variant& v) {
  const Number n = ToNumber(v);
  switch (n.type) {
    case Number::Cur: return Currency::FromScaled(n.i);
    case Number::Int:
      // Checked before multiplying, so the product n.i * kScale cannot overflow int64.
      if (n.i > INT64_MAX / Currency::kScale || n.i < INT64_MIN / Currency::kScale) ThrowOverflowError();
      return Currency::FromScaled(n.i * Currency::kScale);
    case Number::Dbl: return Currency::FromDouble(n.d);
  }
  ThrowTypeMismatch();
}

Date CDate(const Variant& v) {
  const Kind k = VariantAccess::KindOf(v);
  // A string must read as a date through ParseDate; unlike the numeric conversions, number text is
  // not accepted here. Booleans and other numbers are used as serials, so True becomes serial -1.
  if (k == Kind::Date) return Date(VariantAccess::Get<double>(v));
  if (IsStringKind(k)) {
    if (auto d = ParseDate(v.StringView())) return *d;
    ThrowTypeMismatch();
  }
  const double serial = NumberToDouble(ToNumber(v));
  // The negated test also sends NaN to the overflow error.
  if (!(serial >= Date::kMinSerial && serial < 2958466.0)) ThrowOverflowError();
  return Date(serial);
}

// Reads the longest leading number and ignores the rest. The locale is not used, '.' is the only
// decimal separator, and no text raises an error except an out-of-range result. peek skips blanks
// before every character, so "1 2 3" reads as 123.
double Val(std::string_view text) {
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  };
  auto peek = [&]() -> char {
    skipBlanks();
    return i < text.size() ? text[i] : '\0';
  };
  std::string clean;
  char c = peek();
  if (c == '&' && i + 1 < text.size()) {
    const char r = text[i + 1];
    const int radix = (r == 'h' || r == 'H') ? 16 : (r == 'o' || r == 'O') ? 8 : 0;
    // Radix digits end at the first character that is not a digit of that base: "&H1FZ" reads as
    // 31, and "&H" with no digits reads as 0.
    if (radix) {
      i += 2;
      std::string digits;
      while (true) {
        c = peek();
        const bool ok = radix == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : (c >= '0' && c <= '7');
        if (!ok) break;
        digits += c;
        ++i;
      }
      uint64_t value = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), value, radix);
      return static_cast<double>(value);
    }
  }
  // Appends the run of digits at the reading position; tells whether there was one.
  auto takeDigits = [&](std::string& into) {
    bool any = false;
    while ((c = peek()) >= '0' && c <= '9') {
      into += c;
      ++i;
      any = true;
    }
    return any;
  };
  if (c == '+' || c == '-') {
    if (c == '-') clean += '-';
    ++i;
  }
  bool any = takeDigits(clean);
  if (peek() == '.') {
    clean += '.';
    ++i;
    any = takeDigits(clean) || any;
  }
  // When there are no digits, as in "abc", "-" or ".", the result is 0.
  if (!any) return 0;
  c = peek();
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
    const size_t save = i;
    std::string exp = "e";
    ++i;
    c = peek();
    if (c == '+' || c == '-') {
      exp += c;
      ++i;
    }
    if (takeDigits(exp)) {
      clean += exp;
    } else {
      // An exponent letter with no digits after it is ignored, so "1E" reads as 1.
      i = save;
    }
  }
  double value = 0;
  auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (ec == std::errc::result_out_of_range) ThrowOverflowError();
  return value;
}

template <>
uint32_t VariantTo<uint32_t>(const Variant& v) {
  // Accepts -2^31 through 2^32 - 1; a negative value wraps in the cast, so -1 becomes 4294967295.
  const int64_t n = CLngLng(v);
  if (n < INT32_MIN || n > static_cast<int64_t>(UINT32_MAX)) ThrowOverflowError();
  return static_cast<uint32_t>(n);
}

template <>
std::vector<uint8_t> VariantTo<std::vector<uint8_t>>(const Variant& v) {
  const Kind k = VariantAccess::KindOf(v);
  // Strings give their bytes as they are, with no encoding change. Empty gives no bytes, and Null
  // raises error 94.
  if (k == Kind::Bytes) return v.ByteArray();
  if (k == Kind::Empty) return {};
  if (k == Kind::Null) ThrowInvalidNull();
  if (IsStringKind(k)) {
    const std::string_view s = v.StringView();
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  ThrowTypeMismatch();
}

// ---- Text helpers -----------------------------------------------------------------------------------

std::string UCase(std::string_view text) { return ConvertCase(text, CaseMap::Upper); }
std::string LCase(std::string_view text) { return ConvertCase(text, CaseMap::Lower); }

int StrComp(std::string_view a, std::string_view b, VbCompareMethod method) {
  // Binary mode compares bytes in char_traits order, which for UTF-8 matches code point order.
  // Text mode lower-cases each character and compares code points, with malformed bytes compared
  // by their byte value. When one string is a prefix of the other, the shorter sorts first. For
  // example, "abc" against "ABD" gives -1.
  if (method == vbBinaryCompare) return Sign(a.compare(b));
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    bool va = false, vb = false;
    const char32_t x = MapCase(DecodeUtf8(a, i, va), CaseMap::Lower);
    const char32_t y = MapCase(DecodeUtf8(b, j, vb), CaseMap::Lower);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// ---- Comparison -------------------------------------------------------------------------------------

namespace {

int64_t IntegerOf(const Variant& v, Kind k) {
  switch (k) {
    case Kind::Byte: return VariantAccess::Get<uint8_t>(v);
    case Kind::Integer: return VariantAccess::Get<int16_t>(v);
    case Kind::Long: return VariantAccess::Get<int32_t>(v);
    // Only LongLong reaches the default; every caller passes an integer kind.
    default: return VariantAccess::Get<int64_t>(v);
  }
}

bool IsIntegerKind(Kind k) { return k == Kind::Byte || k == Kind::Integer || k == Kind::Long || k == Kind::LongLong; }

// The common cases of a column of values (same kind on both sides) without the general dispatch.
std::optional<std::partial_ordering> FastCompare(const Variant& a, const Variant& b) {
  // std::nullopt means no shortcut applies, and the caller takes the general path.
  // Both-ShortString compares bytes whatever the compare method is.
  const Kind ka = VariantAccess::KindOf(a);
  const Kind kb = VariantAccess::KindOf(b);
  if (IsIntegerKind(ka) && IsIntegerKind(kb)) return IntegerOf(a, ka) <=> IntegerOf(b, kb);
  if (ka == Kind::Double && kb == Kind::Double) return VariantAccess::Get<double>(a) <=> VariantAccess::Get<double>(b);
  // An integer against a Double: exact in double arithmetic while the integer fits 53 bits.
  constexpr int64_t kExact = int64_t{1} << 53;
  if (IsIntegerKind(ka) && kb == Kind::Double) {
    const int64_t i = IntegerOf(a, ka);
    if (i > -kExact && i < kExact) return static_cast<double>(i) <=> VariantAccess::Get<double>(b);
  }
  if (ka == Kind::Double && IsIntegerKind(kb)) {
    const int64_t i = IntegerOf(b, kb);
    if (i > -kExact && i < kExact) return VariantAccess::Get<double>(a) <=> static_cast<double>(i);
  }
  // Only two inline strings take this path; a heap string on either side goes through the general
  // rules.
  if (ka == Kind::ShortString && kb == Kind::ShortString) return FromSign(a.StringView().compare(b.StringView()));
  return std::nullopt;
}

}  // namespace

// The shortcut is used only for binary compare, because FastCompare compares short strings byte by
// byte.
std::partial_ordering VariantCompare(const Variant& a, const Variant& b, VbCompareMethod method) {
  if (method == vbBinaryCompare) {
    if (auto fast = FastCompare(a, b)) return *fast;
  }
  const Kind ka = VariantAccess::KindOf(a);
  const Kind kb = VariantAccess::KindOf(b);
  // Null on either side yields unordered instead of raising an error.
  if (ka == Kind::Null || kb == Kind::Null) return std::partial_ordering::unordered;
  const bool sa = IsStringKind(ka), sb = IsStringKind(kb);
  const bool na = IsNumericKind(ka), nb = IsNumericKind(kb);
  // Error, Bytes, Object and Array on either side raise a type mismatch.
  if (!(sa || na) || !(sb || nb)) ThrowTypeMismatch();
  if (sa && sb) return FromSign(StrComp(a.StringView(), b.StringView(), method));
  // A string against Empty compares with empty text, so "" against Empty is equivalent.
  if (sa && kb == Kind::Empty) return FromSign(StrComp(a.StringView(), {}, method));
  if (sb && ka == Kind::Empty) return FromSign(StrComp({}, b.StringView(), method));
  // Any other string sorts above any number, so "10" against 9 is greater; no numeric conversion
  // is tried.
  if (sa) return std::partial_ordering::greater;
  if (sb) return std::partial_ordering::less;
  // Dates are compared only when both sides are dates; a date against a number compares the serial
  // as a double.
  if (ka == Kind::Date && kb == Kind::Date) return CDate(a) <=> CDate(b);
  return CompareNumbers(ToNumber(a), ToNumber(b));
}

namespace {

// Kinds that have an identity or content but no order.
bool IsUnorderedKind(Kind k) { return k == Kind::Error || k == Kind::Bytes || k == Kind::Object || k == Kind::Array; }

// Kinds must match exactly. Objects are equal when they share the same pointee, not when their
// contents match. Arrays need the same lower bound and items that are equal element by element
// through Variant's operator==.
bool SameContent(const Variant& a, const Variant& b) {
  const Kind ka = VariantAccess::KindOf(a);
  if (ka != VariantAccess::KindOf(b)) return false;
  switch (ka) {
    case Kind::Error: return a.ErrorCode() == b.ErrorCode();
    case Kind::Bytes: return a.ByteArray() == b.ByteArray();
    case Kind::Object: return VariantAccess::Object(a).object == VariantAccess::Object(b).object;
    case Kind::Array: return a.LBound() == b.LBound() && a.ArrayItems() == b.ArrayItems();
    default: return false;
  }
}

}  // namespace

bool operator==(const Variant& a, const Variant& b) {
  if (auto fast = FastCompare(a, b)) return *fast == std::partial_ordering::equivalent;
  const Kind ka = VariantAccess::KindOf(a);
  const Kind kb = VariantAccess::KindOf(b);
  // Null equals only Null here, while VariantCompare reports unordered whenever a Null is
  // involved.
  if (ka == Kind::Null || kb == Kind::Null) return ka == kb;
  // Errors, byte arrays, objects and arrays compare by content or identity instead of raising the
  // type mismatch VariantCompare would raise.
  if (IsUnorderedKind(ka) || IsUnorderedKind(kb)) return SameContent(a, b);
  // Other pairs use the general order, so "1" == 1 is false, because a string sorts above any
  // number.
  return VariantCompare(a, b) == std::partial_ordering::equivalent;
}

std::partial_ordering operator<=>(const Variant& a, const Variant& b) {
  if (auto fast = FastCompare(a, b)) return *fast;
  const Kind ka = VariantAccess::KindOf(a);
  const Kind kb = VariantAccess::KindOf(b);
  if (ka == Kind::Null || kb == Kind::Null) {
    // Two Nulls are equivalent; Null against anything else is unordered.
    return ka == kb ? std::partial_ordering::equivalent : std::partial_ordering::unordered;
  }
  if (IsUnorderedKind(ka) || IsUnorderedKind(kb)) {
    // Unordered kinds are only ever equivalent or unordered, never less or greater.
    return SameContent(a, b) ? std::partial_ordering::equivalent : std::partial_ordering::unordered;
  }
  return VariantCompare(a, b);
}

}  // namespace corvana
