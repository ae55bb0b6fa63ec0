/*
 * Converts MySQL text-protocol cell bytes into values, and values back into SQL literal text. One
 * Decode template parses a cell according to the column's CellDecode and hands the result to a
 * sink. DecodeCell gives it a VariantSink that captures one Variant, while LoadCell gives it the
 * RecordsetLoader itself, so both paths share the same parsing and error rules. Dates go from
 * calendar text to the Date's linear day axis through DaysFromCivil and the epoch offset, and back
 * through SplitDate and Date::Parts. SqlLiteral picks a literal form from the field's declared
 * type first and the value's own kind second, ending in session-escaped quoted text.
 */
#include <corvana/data/mysql/mysql5_values.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <corvana/data/recordset/recordset.h>
#include <corvana/platform/error.h>
#include <corvana/util/sql_text.h>

namespace corvana::mysql5 {

namespace {

// Time of day and fractional days are converted through this count. For example, 12:00:00 is
// 43200000000 microseconds, half of it, so 0.5 of a day.
constexpr int64_t kMicrosPerDay = 86400LL * 1000000LL;
// Days from 1 January 1970 to 30 December 1899, the Date epoch.
constexpr int64_t kEpochOffset = 25569;

// Days since 1 January 1970 of a proleptic Gregorian date.
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so a leap day falls at the end of the counted year; January and
  // February belong to the previous year.
  y -= m <= 2;
  // era is the 400-year cycle; subtracting 399 makes the division round down for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from 1 March: month 3, day 1 gives (0 + 2) / 5 + 0 = 0, and January (m
  // + 9 = 10) gives 306 + d - 1.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Worked for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080; 4 * 146097 +
  // 135080 = 719468, so the result is 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Reads exactly count ASCII digits from pos into out. A string too short or any non-digit (a sign
// included) fails and leaves out untouched.
bool Digits(std::string_view s, size_t pos, size_t count, int& out) {
  if (pos + count > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// ".ffffff" after position pos: microseconds (fewer digits are scaled up); 0 when absent.
bool Fraction(std::string_view s, size_t pos, int64_t& micros) {
  // The first digit is worth 100000 microseconds: ".25" gives 2 * 100000 + 5 * 10000 = 250000.
  micros = 0;
  // No fraction at all is valid and means zero.
  if (pos == s.size()) return true;
  // Any other character at pos rejects the whole value, so trailing text after the seconds fails.
  if (s[pos] != '.') return false;
  int64_t scale = 100000;
  for (size_t i = pos + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return false;
    micros += (c - '0') * scale;
    // After six digits scale reaches 0, so further digits add nothing but must still be digits.
    scale /= 10;
  }
  return true;
}

// Splits a Date into whole days and microseconds of the day, on the continuous axis.
void SplitDate(Date value, int64_t& day, int64_t& micros) {
  const double linear = value.Linear();
  // NaN or an infinite Date has no day to split, so it is refused before the casts below.
  if (!std::isfinite(linear)) throw Error(kErrInvalidArgument, "Invalid procedure call or argument", "MySQL date");
  // floor rather than truncation keeps micros non-negative: a linear value of -0.25 gives day -1
  // and 0.75 of a day.
  const double whole = std::floor(linear);
  day = static_cast<int64_t>(whole);
  micros = std::llround((linear - whole) * static_cast<double>(kMicrosPerDay));
  // Far from 1899 a double cannot tell microseconds apart (at the year 9999 its step is about 40
  // of them): a fraction within one step of a whole second is that second.
  const double step = (std::nextafter(linear, HUGE_VAL) - linear) * static_cast<double>(kMicrosPerDay);
  // Worked: with a step of 40, micros ending in 999980 leaves 1000000 - 999980 = 20 ≤ 40, so
  // micros rounds up to the next whole second.
  const int64_t beyond = micros % 1000000;
  if (beyond != 0 && (beyond <= step || 1000000 - beyond <= step)) {
    micros = (micros + 500000) / 1000000 * 1000000;
  }
  // Rounding can land on exactly a full day; carrying it into the next day keeps the time of day
  // below 24:00:00.
  if (micros >= kMicrosPerDay) {
    ++day;
    micros -= kMicrosPerDay;
  }
}

// Writes the fraction only when it is non-zero, zero-padded to six digits: 5000 becomes ".005000".
void AppendMicros(std::string& out, int64_t micros) {
  if (micros == 0) return;
  char buf[24];
  std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(micros));
  out += buf;
}

// The Variant kind a whole number of the field's type is shown as.
Variant IntegerVariant(DataTypeEnum type, int64_t v) {
  switch (type) {
    case adUnsignedTinyInt: return Variant(static_cast<uint8_t>(v));
    case adTinyInt:
    case adSmallInt: return Variant(static_cast<int16_t>(v));
    case adUnsignedSmallInt:
    case adInteger: return Variant(static_cast<int32_t>(v));
    default: return Variant(v);
  }
}

// Cells as values, through the same entry points a RecordsetLoader offers.
struct VariantSink {
  DataTypeEnum type;
  Variant out;
  void Null() { out = Variant::Null(); }
  void Int(int64_t v) { out = IntegerVariant(type, v); }
  // Single-precision fields keep a float so the Variant kind matches the field.
  void Real(double v) { out = type == adSingle ? Variant(static_cast<float>(v)) : Variant(v); }
  void Bool(bool v) { out = Variant(v); }
  void Date(corvana::Date v) { out = Variant(v); }
  void Text(std::string_view v) { out = Variant(v); }
  void Bytes(std::span<const uint8_t> v) { out = Variant(std::vector<uint8_t>(v.begin(), v.end())); }
  void Value(const Variant& v) { out = v; }
};

// Quotes at most the first 40 bytes of the cell, so a long value does not swell the message.
[[noreturn]] void ThrowBadCell(const ColumnInfo& column, std::string_view text) {
  throw Error(adErrDataConversion,
              "Column '" + column.name + "': cannot read '" + std::string(text.substr(0, 40)) + "'", "MySQL");
}

template <class Sink>
void Decode(Sink& sink, const ColumnInfo& column, const char* data, size_t length) {
  // A null data pointer is SQL NULL, distinct from an empty cell whose length is 0.
  if (!data) {
    sink.Null();
    return;
  }
  const std::string_view text(data, length);
  switch (column.decode) {
    case CellDecode::Int: {
      int64_t v = 0;
      const auto r = std::from_chars(data, data + length, v);
      // from_chars must consume the whole cell; "12abc" or a value out of int64 range is reported
      // as a conversion error.
      if (r.ec != std::errc() || r.ptr != data + length) ThrowBadCell(column, text);
      sink.Int(v);
      return;
    }
    case CellDecode::UInt: {
      uint64_t v = 0;
      const auto r = std::from_chars(data, data + length, v);
      if (r.ec != std::errc() || r.ptr != data + length) ThrowBadCell(column, text);
      // Unsigned values above the int64 maximum cannot pass through sink.Int, so they raise an
      // overflow instead of wrapping.
      if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        throw Error(kErrOverflow, "Overflow: column '" + column.name + "' holds " + std::string(text), "MySQL");
      }
      sink.Int(static_cast<int64_t>(v));
      return;
    }
    case CellDecode::Real: {
      double v = 0;
      const auto r = std::from_chars(data, data + length, v);
      if (r.ec != std::errc() || r.ptr != data + length) ThrowBadCell(column, text);
      sink.Real(v);
      return;
    }
    case CellDecode::Date: {
      const auto d = ParseDateTimeText(text);
      // A text that is no storable date reads as Null rather than an error, unlike a TIME cell
      // below.
      if (d) {
        sink.Date(*d);
      } else {
        sink.Null();
      }
      return;
    }
    case CellDecode::Time: {
      const auto d = ParseTimeText(text);
      if (!d) ThrowBadCell(column, text);
      sink.Date(*d);
      return;
    }
    case CellDecode::BitBool: {
      bool any = false;
      // Any non-zero byte makes the bit field true.
      for (size_t i = 0; i < length; ++i) any = any || data[i] != 0;
      sink.Bool(any);
      return;
    }
    case CellDecode::BitInt: {
      uint64_t v = 0;
      // The first byte is the most significant: bytes 01 02 give 258.
      for (size_t i = 0; i < length; ++i) v = (v << 8) | static_cast<uint8_t>(data[i]);
      sink.Int(static_cast<int64_t>(v));
      return;
    }
    case CellDecode::Text: sink.Text(text); return;
    case CellDecode::Bytes: sink.Bytes(std::span(reinterpret_cast<const uint8_t*>(data), length)); return;
    case CellDecode::Null: sink.Null(); return;
  }
}

}  // namespace

std::optional<Date> ParseDateTimeText(std::string_view s) {
  int y, m, d;
  // Fixed positions: the year is exactly four digits, so "yyyy-mm-dd" occupies bytes 0 to 9.
  if (s.size() < 10 || s[4] != '-' || s[7] != '-' || !Digits(s, 0, 4, y) || !Digits(s, 5, 2, m) ||
      !Digits(s, 8, 2, d)) {
    return std::nullopt;
  }
  int hh = 0, mm = 0, ss = 0;
  int64_t micros = 0;
  if (s.size() > 10) {
    // A time part needs "hh:mm:ss" at bytes 11 to 18 after a space or 'T', then an optional
    // fraction that runs to the end.
    if (s.size() < 19 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':' || !Digits(s, 11, 2, hh) ||
        !Digits(s, 14, 2, mm) || !Digits(s, 17, 2, ss) || !Fraction(s, 19, micros)) {
      return std::nullopt;
    }
    if (hh > 23 || mm > 59 || ss > 59) return std::nullopt;
  }
  // Refuses years below 100, zero months and days such as "0000-00-00", and days past the month's
  // end such as 30 February.
  if (y < 100 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  const int64_t day = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + kEpochOffset;
  const int64_t timeMicros = (hh * 3600LL + mm * 60LL + ss) * 1000000LL + micros;
  // The time of day is added as a fraction of a day: 06:00:00 adds 0.25.
  return Date::FromLinear(static_cast<double>(day) + static_cast<double>(timeMicros) / kMicrosPerDay);
}

std::optional<Date> ParseTimeText(std::string_view s) {
  bool negative = false;
  // The sign is stripped first and applied to the total at the end, so "-00:30:00" keeps its sign
  // although its hours are zero.
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  const size_t colon = s.find(':');
  // The first colon must follow one to four hour digits, with "mm:ss" after it: "838:59:59" has
  // its colon at 3 and needs at least 9 characters.
  if (colon == std::string_view::npos || colon == 0 || colon > 4 || s.size() < colon + 6 || s[colon + 3] != ':') {
    return std::nullopt;
  }
  int hh, mm, ss;
  int64_t micros;
  if (!Digits(s, 0, colon, hh) || !Digits(s, colon + 1, 2, mm) || !Digits(s, colon + 4, 2, ss) ||
      !Fraction(s, colon + 6, micros) || mm > 59 || ss > 59) {
    return std::nullopt;
  }
  const int64_t total = (hh * 3600LL + mm * 60LL + ss) * 1000000LL + micros;
  // Worked: "-01:30:00" is 5400000000 microseconds, negated, then divided by a day's count to give
  // -0.0625.
  const double days = static_cast<double>(negative ? -total : total) / kMicrosPerDay;
  return Date::FromLinear(days);
}

std::string DateTimeText(Date value) {
  int64_t day, micros;
  // Splitting first means any rounding carry has already moved into the day, so only the whole day
  // goes to Parts and the clock comes from micros.
  SplitDate(value, day, micros);
  const DateParts p = Date::FromLinear(static_cast<double>(day)).Parts();
  const int64_t seconds = micros / 1000000;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld", p.year, p.month, p.day,
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  std::string out(buf);
  AppendMicros(out, micros % 1000000);
  return out;
}

std::string TimeText(Date value) {
  const double linear = value.Linear();
  if (!std::isfinite(linear)) throw Error(kErrInvalidArgument, "Invalid procedure call or argument", "MySQL time");
  // Unlike DateTimeText the span is not split into days; all of it becomes hours, so 1.5 days
  // gives "36:00:00".
  int64_t total = std::llround(linear * static_cast<double>(kMicrosPerDay));
  std::string out;
  // Formatting the magnitude keeps every field positive, with one leading minus for the whole
  // span.
  if (total < 0) {
    out += '-';
    total = -total;
  }
  const int64_t seconds = total / 1000000;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  out += buf;
  AppendMicros(out, total % 1000000);
  return out;
}

std::string NumberText(const Variant& value) {
  switch (value.VarType()) {
    case vbBoolean: return CBool(value) ? "1" : "0";
    case vbByte:
    case vbInteger:
    case vbLong:
    case vbLongLong: return std::to_string(CLngLng(value));
    case vbCurrency: {
      const int64_t scaled = CCur(value).scaled;
      // The magnitude is formed in unsigned arithmetic so negation does not overflow int64.
      const uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
      char buf[40];
      // Worked: scaled -12345 prints as "-1.2345", whole part 1 and four decimals 2345.
      std::snprintf(buf, sizeof buf, "%s%llu.%04llu", scaled < 0 ? "-" : "",
                    static_cast<unsigned long long>(magnitude / 10000), static_cast<unsigned long long>(magnitude % 10000));
      return buf;
    }
    case vbSingle:
    case vbDouble: {
      char buf[64];
      std::to_chars_result r{};
      // A Single is formatted as a float, so its shortest form has single-precision digits, for
      // example "0.1" rather than a longer double expansion.
      if (value.VarType() == vbSingle) {
        const float f = CSng(value);
        if (!std::isfinite(f)) throw Error(kErrOverflow, "Overflow", "MySQL");
        r = std::to_chars(buf, buf + sizeof buf, f);
      } else {
        const double d = CDbl(value);
        if (!std::isfinite(d)) throw Error(kErrOverflow, "Overflow", "MySQL");
        r = std::to_chars(buf, buf + sizeof buf, d);
      }
      return std::string(buf, r.ptr);
    }
    default: throw Error(kErrTypeMismatch, "Type mismatch", "MySQL");
  }
}

Variant DecodeCell(const ColumnInfo& column, const char* data, size_t length) {
  // The column's recordset type decides the Variant width chosen in the sink.
  VariantSink sink{column.adoType, Variant()};
  Decode(sink, column, data, length);
  return std::move(sink.out);
}

void LoadCell(RecordsetLoader& load, const ColumnInfo& column, const char* data, size_t length) {
  // The loader itself is the sink, so cells go straight into the recordset without an intermediate
  // Variant.
  Decode(load, column, data, length);
}

bool IsNumericAdoType(DataTypeEnum type) {
  // Relies on the order of the enum's constants: each range covers every constant between its two
  // ends.
  return (type >= adSmallInt && type <= adCurrency) || type == adDecimal || (type >= adTinyInt && type <= adUnsignedBigInt) ||
         type == adNumeric || type == adVarNumeric;
}

bool IsBinaryAdoType(DataTypeEnum type) {
  return type == adBinary || type == adVarBinary || type == adLongVarBinary;
}

bool IsDateAdoType(DataTypeEnum type) { return type == adDate || type == adDBDate || type == adDBTimeStamp; }

std::string SqlLiteral(const Variant& value, DataTypeEnum type, const Session& session) {
  // Checks run in order. A byte array becomes hex whatever the field's type, and a binary field
  // turns any other value into the bytes of its string.
  if (value.IsNull() || value.IsEmpty()) return "NULL";
  if (value.IsByteArray()) return HexLiteral(value.ByteArray());
  if (IsBinaryAdoType(type)) {
    const std::string text = CStr(value);
    return HexLiteral(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  const VbVarType kind = value.VarType();
  // For an adVariant field the value's own kind picks the form.
  if (type == adBoolean || (type == adVariant && kind == vbBoolean)) return CBool(value) ? "1" : "0";
  // A value that is not a number, for a numeric field, falls through to the quoted text at the
  // end.
  if ((IsNumericAdoType(type) || type == adVariant) && (value.IsNumber() || kind == vbBoolean)) return NumberText(value);
  // Time fields are tested before date fields because adDBTime is not among IsDateAdoType's types.
  if (type == adDBTime) return "'" + TimeText(CDate(value)) + "'";
  if (IsDateAdoType(type) || (type == adVariant && kind == vbDate)) return "'" + DateTimeText(CDate(value)) + "'";
  return "'" + session.Escape(CStr(value)) + "'";
}

}  // namespace corvana::mysql5
