// The Format engine: named formats, number and string patterns; date patterns are written by the
// date formatter below it (date_format.h), which CStr shares.
//
// Numbers are formatted from an exact decimal digit string (DecimalDigits) rather than from the
// double, so that rounding is decimal rounding, half away from zero, and integers and Currency
// amounts keep every digit. A pattern section is tokenised once per call into literal text and
// placeholders; placeholders are then filled from the digits (right to left in the integer part,
// left to right in the fraction), which keeps literals such as "(000) 000-0000" where they stand.
#include <corvana/framework/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <corvana/framework/date_format.h>
#include <corvana/framework/format_pattern.h>
#include <corvana/platform/error.h>
#include <corvana/platform/utf8.h>

namespace corvana {

using format_pattern::MeridiemLength;
using format_pattern::ScanPattern;
using format_pattern::StartsWithNoCase;

namespace {

// ---- Pattern kinds ------------------------------------------------------------------------------

std::vector<std::string_view> SplitSections(std::string_view s) {
  // Splits a format into its ';'-separated sections. Only characters ScanPattern hands to the
  // first callback can split, so a ';' inside literal text stays in its section. The last piece is
  // always pushed, so there is always at least one section (an empty format gives one empty
  // section), and callers can read sections[0] without a check. For example, "0;(0);\"zero\""
  // gives three sections.
  std::vector<std::string_view> sections;
  size_t start = 0;
  ScanPattern(
      s,
      [&](size_t i) {
        if (s[i] == ';') {
          sections.push_back(s.substr(start, i - start));
          start = i + 1;
        }
        return i + 1;
      },
      [](std::string_view) {});
  sections.push_back(s.substr(start));
  return sections;
}

bool IsDateLetter(char c) {
  switch (c) {
    case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y': case 'h': case 'H': case 'n': case 'N':
    case 's': case 'S': case 'w': case 'W': case 'q': case 'Q': case 'c': case 'C':
      return true;
    default:
      return false;
  }
}

enum class PatternKind { Number, Date, String };

// Date letters and meridiem markers win over everything else, so "@ h" is a date pattern. '@' or
// '&' makes a string pattern. '<', '>' or '!' makes one only when there is no '0' or '#': ">" is a
// string pattern, but ">0" is a number pattern. Anything else is a number pattern.
PatternKind Classify(std::string_view format) {
  bool date = false, stringOps = false, placeholders = false, digits = false;
  ScanPattern(
      format,
      [&](size_t i) {
        const char c = format[i];
        if (IsDateLetter(c) || MeridiemLength(format, i) || StartsWithNoCase(format, i, "ttttt")) date = true;
        if (c == '@' || c == '&') placeholders = true;
        if (c == '<' || c == '>' || c == '!') stringOps = true;
        if (c == '0' || c == '#') digits = true;
        return i + 1;
      },
      [](std::string_view) {});
  if (date) return PatternKind::Date;
  if (placeholders || (stringOps && !digits)) return PatternKind::String;
  return PatternKind::Number;
}

// ---- Decimal digits ---------------------------------------------------------------------------------

// value = 0.d1d2d3... x 10^point; digits carry no leading or trailing zeros; empty means zero.
struct DecimalDigits {
  // Example: 12.5 is digits "125", point 2, and 0.05 is digits "5", point -1.
  bool negative = false;
  std::string digits;
  int point = 0;

  bool IsZero() const { return digits.empty(); }

  // Stripping leading zeros moves the point left by one place per zero. Trailing zeros are dropped
  // without changing the value. When no digits remain, point is reset to 0, so every zero has the
  // same form.
  void Normalise() {
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) point = 0;
  }

  // Multiplies by 10^places. Zero is left with point 0 so it stays in normal form.
  void Shift(int places) {
    if (!digits.empty()) point += places;
  }

  // Keeps `fraction` digits after the point, rounding half away from zero.
  void Round(int fraction) {
    // keep counts the digits that stay, i.e. the integer digits plus `fraction` more. Example:
    // "125" with point 2 and Round(0) gives keep 2. The dropped digit is '5', so it rounds up to
    // "13", i.e. 13.
    const long keep = static_cast<long>(point) + fraction;
    if (keep >= static_cast<long>(digits.size())) return;
    // The first dropped digit lies more than one place below the last kept place, so the value is
    // below half a unit: 0.0004 rounded to 2 places (point -3, keep -1) becomes zero.
    if (keep < 0) {
      digits.clear();
      Normalise();
      return;
    }
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      // Carries through trailing nines. "995" with point 2 rounded to 0 places becomes "00", then
      // gains a leading '1' and point 3, which Normalise turns into "1" with point 3, i.e. 100.
      // With keep 0, 0.005 rounded to 2 places becomes "1" with point -1, i.e. 0.01.
      long k = keep - 1;
      while (k >= 0 && digits[k] == '9') digits[k--] = '0';
      if (k >= 0) {
        ++digits[k];
      } else {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
    Normalise();
  }

  // Pads with zeros when the point lies past the stored digits: "12" with point 4 gives "1200". A
  // value below 1 gives an empty string, not "0".
  std::string IntegerPart() const {
    if (point <= 0 || digits.empty()) return {};
    std::string s = digits.substr(0, std::min<size_t>(point, digits.size()));
    s.append(point > static_cast<int>(s.size()) ? point - s.size() : 0, '0');
    return s;
  }

  // Exactly n digits after the point (the value must already be rounded to n places).
  std::string FractionPart(int n) const {
    std::string s;
    for (int k = 0; k < n; ++k) {
      // Positions before the first stored digit (a negative point) and positions after the last
      // one both read as '0'.
      const long index = static_cast<long>(point) + k;
      s += index >= 0 && index < static_cast<long>(digits.size()) ? digits[index] : '0';
    }
    return s;
  }
};

DecimalDigits FromInteger(int64_t value) {
  DecimalDigits d;
  d.negative = value < 0;
  // The magnitude is negated in unsigned arithmetic, so the most negative int64 does not overflow.
  const uint64_t magnitude = d.negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  d.digits = std::to_string(magnitude);
  d.point = static_cast<int>(d.digits.size());
  d.Normalise();
  return d;
}

DecimalDigits FromDouble(double value, int significant) {
  DecimalDigits d;
  if (value == 0 || !std::isfinite(value)) return d;
  d.negative = value < 0;
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                 significant - 1);
  const std::string_view text(buffer, ec == std::errc() ? end - buffer : 0);
  const size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') d.digits += c;
  }
  int exponent = 0;
  // A leading '+' is skipped because from_chars does not accept one.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  d.point = exponent + 1;
  d.Normalise();
  return d;
}

// ---- Value conversion -------------------------------------------------------------------------------

// The number a value shows in a number pattern; nullopt for texts that are not numbers.
std::optional<DecimalDigits> NumberOf(const Variant& v) {
  switch (v.VarType()) {
    case vbEmpty: return DecimalDigits{};
    // True counts as -1, as in the Boolean-to-number conversion.
    case vbBoolean: return FromInteger(CBool(v) ? -1 : 0);
    case vbByte:
    case vbInteger:
    case vbLong:
    case vbLongLong: return FromInteger(CLngLng(v));
    case vbCurrency: {
      // Currency is held as an integer scaled by 10,000, so shifting four places left gives the
      // exact amount with all its digits.
      DecimalDigits d = FromInteger(CCur(v).scaled);
      d.Shift(-4);
      return d;
    }
    case vbSingle: return FromDouble(CSng(v), 7);
    case vbDouble:
    // A Date is shown as its serial number, at Double precision.
    case vbDate: return FromDouble(CDbl(v), 15);
    case vbString:
      if (!IsNumeric(v)) return std::nullopt;
      return FromDouble(CDbl(v), 15);
    default: return std::nullopt;
  }
}

// Strings must parse as dates. Error values, arrays and objects give nullopt, and so end up shown
// unformatted. Every other type goes through CDate.
std::optional<Date> DateOf(const Variant& v) {
  switch (v.VarType()) {
    case vbString:
      if (auto d = ParseDate(v.StringView())) return d;
      return std::nullopt;
    case vbError: return std::nullopt;
    default:
      if (v.IsArray() || v.IsObject()) return std::nullopt;
      return CDate(v);
  }
}

// Text for values no pattern applies to (a non-numeric text under a number pattern, and so on).
std::string Unformatted(const Variant& v) { return v.IsNull() ? std::string() : CStr(v); }

// ---- Number patterns --------------------------------------------------------------------------------

struct NumberToken {
  // Exponent tokens carry the 'E'/'e' and its sign in text, e.g. "E+".
  enum Kind { Literal, Zero, Hash, Point, Comma, Percent, Exponent } kind;
  std::string text;  // Literal text; for Exponent "+" or "-"
  bool exponentPart = false;  // placeholder of the exponent
  bool fractionPart = false;  // placeholder after the decimal point
};

struct NumberPattern {
  std::vector<NumberToken> tokens;
  int integerPlaceholders = 0;
  int integerZeros = 0;
  int fractionPlaceholders = 0;
  int exponentZeros = 0;
  int percents = 0;
  int scaleCommas = 0;
  bool grouping = false;
  bool scientific = false;
};

NumberPattern ParseNumberPattern(std::string_view s) {
  NumberPattern p;
  bool afterPoint = false;
  ScanPattern(
      s,
      [&](size_t i) {
        const char c = s[i];
        // Every character defaults to a one-byte literal. The branches below either reclassify it
        // or take a whole UTF-8 character.
        NumberToken t{NumberToken::Literal, std::string(1, c)};
        if (c == '0' || c == '#') {
          t.kind = c == '0' ? NumberToken::Zero : NumberToken::Hash;
          // Once an exponent has been seen, digit placeholders belong to it and never to the
          // fraction.
          t.exponentPart = p.scientific;
          t.fractionPart = afterPoint && !p.scientific;
        } else if (c == '.' && !afterPoint && !p.scientific) {
          t.kind = NumberToken::Point;
          afterPoint = true;
        } else if (c == ',' && !p.scientific) {
          t.kind = NumberToken::Comma;
        } else if (c == '%') {
          t.kind = NumberToken::Percent;
          ++p.percents;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
                   !p.scientific) {
          t.kind = NumberToken::Exponent;
          t.text = std::string(1, c) + s[i + 1];
          p.scientific = true;
          p.tokens.push_back(t);
          return i + 2;
        } else {
          const size_t n = utf8::CharLength(s, i);
          t.text = std::string(s.substr(i, n));
          p.tokens.push_back(t);
          return i + n;
        }
        p.tokens.push_back(t);
        return i + 1;
      },
      [&](std::string_view text) { p.tokens.push_back({NumberToken::Literal, std::string(text)}); });

  // Commas: between integer placeholders they turn grouping on; after the last integer placeholder
  // and before any further digit (left of the point, or at the end) each one scales by 1,000; any
  // other comma is ignored.
  int lastInteger = -1, firstInteger = -1, lastDigit = -1, point = -1;
  // First pass: counts placeholders per part and records the positions the comma rules below need.
  for (size_t k = 0; k < p.tokens.size(); ++k) {
    const NumberToken& t = p.tokens[k];
    const bool placeholder = t.kind == NumberToken::Zero || t.kind == NumberToken::Hash;
    if (t.kind == NumberToken::Point) point = static_cast<int>(k);
    if (placeholder && !t.exponentPart) lastDigit = static_cast<int>(k);
    if (placeholder && !t.fractionPart && !t.exponentPart) {
      ++p.integerPlaceholders;
      if (t.kind == NumberToken::Zero) ++p.integerZeros;
      lastInteger = static_cast<int>(k);
      if (firstInteger < 0) firstInteger = static_cast<int>(k);
    }
    if (placeholder && t.fractionPart) ++p.fractionPlaceholders;
    if (t.kind == NumberToken::Zero && t.exponentPart) ++p.exponentZeros;
  }
  for (size_t k = 0; k < p.tokens.size(); ++k) {
    if (p.tokens[k].kind != NumberToken::Comma) continue;
    const int at = static_cast<int>(k);
    const bool beforePoint = point < 0 || at < point;
    // Example: in "#,##0" the comma lies between the first and last integer placeholders, so it
    // turns grouping on. In "0,," both commas follow the last digit, so the value is divided by
    // 10^6. In "0,.00" the comma is left of the point, so it scales even though fraction digits
    // follow.
    if (at > lastInteger && (at > lastDigit || beforePoint)) {
      ++p.scaleCommas;
    } else if (at > firstInteger && at < lastInteger) {
      p.grouping = true;
    }
  }
  return p;
}

// Formats the magnitude of value with one section; `zero` tells whether the shown digits are all 0.
std::string RenderNumber(DecimalDigits value, const NumberPattern& p, const LocaleInfo& locale, bool& zero) {
  // Only the magnitude is rendered. The caller chooses the sign, or a section that shows it.
  value.negative = false;
  // Each '%' multiplies by 100 and each scaling comma divides by 1,000. Example: 0.125 with "0.0%"
  // is shifted to 12.5.
  value.Shift(2 * p.percents - 3 * p.scaleCommas);
  int exponent = 0;
  if (p.scientific && !value.IsZero()) {
    // The mantissa keeps as many integer digits as the pattern has zeros there (at least one);
    // a pattern without integer placeholders writes ".12E+05".
    const int mantissaDigits = p.integerPlaceholders == 0 ? 0 : std::max(p.integerZeros, 1);
    // Example: 12345 with "0.00E+00" has point 5 and mantissaDigits 1, so the exponent is 4 and
    // the mantissa is 1.2345, which rounds to 1.23.
    exponent = value.point - mantissaDigits;
    value.point = mantissaDigits;
    value.Round(p.fractionPlaceholders);
    // Rounding can carry into a new integer digit. 99999 becomes 10.00, so the extra place moves
    // into the exponent, giving 1.00E+05. Zero keeps exponent 0.
    if (value.point > mantissaDigits) {
      exponent += value.point - mantissaDigits;
      value.point = mantissaDigits;
    }
  } else {
    value.Round(p.fractionPlaceholders);
  }
  // Tested after rounding, so -0.001 under "0.00" counts as zero and the caller writes no minus
  // sign.
  zero = value.IsZero();

  const std::string integer = value.IntegerPart();
  const std::string fraction = value.FractionPart(p.fractionPlaceholders);
  const int length = static_cast<int>(integer.size());
  int lastShown = -1;  // last fraction position that must appear
  {
    int k = 0;
    for (const NumberToken& t : p.tokens) {
      if (!t.fractionPart) continue;
      // Fraction digits are shown up to the last '0' placeholder or the last nonzero digit, and
      // trailing '#' zeros are dropped. Example: 1.5 under "0.0#" shows "1.5", and 1.25 shows
      // "1.25". Under "0.#0", 1.05 shows both digits, since everything up to lastShown is printed.
      if (t.kind == NumberToken::Zero || fraction[k] != '0') lastShown = k;
      ++k;
    }
  }

  std::string out;
  // rightIndex is the digit's place counted from the units (0). A thousands separator follows each
  // digit whose place is a nonzero multiple of 3, i.e. just before each group of three.
  auto emitDigit = [&](char digit, int rightIndex) {
    out += digit;
    if (p.grouping && rightIndex > 0 && rightIndex % 3 == 0) out += locale.thousandSeparator;
  };
  int integerSeen = 0, fractionSeen = 0;
  std::string exponentText;
  {
    // The exponent digits are padded to the count of exponent '0' placeholders, with at least one
    // digit. All exponent placeholders together write this text once.
    const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    exponentText = std::to_string(magnitude);
    if (static_cast<int>(exponentText.size()) < std::max(p.exponentZeros, 1)) {
      exponentText.insert(0, std::max(p.exponentZeros, 1) - exponentText.size(), '0');
    }
  }
  bool exponentWritten = false;
  for (const NumberToken& t : p.tokens) {
    switch (t.kind) {
      case NumberToken::Literal: out += t.text; break;
      // Commas write nothing themselves. Grouping separators come from emitDigit, and scaling
      // commas have already been applied.
      case NumberToken::Comma: break;
      case NumberToken::Percent: out += '%'; break;
      case NumberToken::Point:
        // Without integer placeholders the integer digits still show, in front of the point.
        if (p.integerPlaceholders == 0) out += integer;
        out += locale.decimalSeparator;
        break;
      case NumberToken::Exponent:
        if (p.integerPlaceholders == 0 && p.fractionPlaceholders == 0) out += integer;
        out += t.text[0];
        if (exponent < 0) {
          out += '-';
        } else if (t.text[1] == '+') {
          out += '+';
        }
        break;
      case NumberToken::Zero:
      case NumberToken::Hash:
        if (t.exponentPart) {
          if (!exponentWritten) out += exponentText;
          exponentWritten = true;
        } else if (t.fractionPart) {
          if (fractionSeen <= lastShown) out += fraction[fractionSeen];
          ++fractionSeen;
        } else {
          // Integer digits beyond the placeholder count are all written at the first placeholder.
          // Example: 1234567 with "#,##0" has 3 extra digits. They are written as 1, 2, 3 at
          // places 6, 5, 4, and the remaining placeholders write 4567, giving "1,234,567".
          const int extra = length - p.integerPlaceholders;
          if (integerSeen == 0) {
            for (int k = 0; k < extra; ++k) emitDigit(integer[k], length - 1 - k);
          }
          // right is this placeholder's place from the units. Where the number has no digit there,
          // a '0' placeholder pads with '0' and a '#' writes nothing: 5 under "000" gives "005",
          // and under "##0" gives "5".
          const int right = p.integerPlaceholders - 1 - integerSeen;
          if (right < length) {
            emitDigit(integer[length - 1 - right], right);
          } else if (t.kind == NumberToken::Zero) {
            emitDigit('0', right);
          }
          ++integerSeen;
        }
        break;
    }
  }
  return out;
}

// The general number text (as CStr writes it) with the locale's decimal separator.
std::string GeneralNumber(const Variant& v, const LocaleInfo& locale) {
  // Values that are not numbers, such as numeric strings or Empty, are first converted to Double
  // and written in the general number form.
  std::string text = v.IsNumber() ? CStr(v) : GeneralNumberText(CDbl(v));
  if (const size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, locale.decimalSeparator);
  return text;
}

std::string FormatNumberPattern(const Variant& v, std::string_view format, const LocaleInfo& locale) {
  const std::vector<std::string_view> sections = SplitSections(format);
  if (v.IsNull()) {
    // Null uses only the fourth section, rendered as zero. With fewer sections it shows as empty.
    if (sections.size() < 4) return {};
    bool zero = true;
    return RenderNumber(DecimalDigits{}, ParseNumberPattern(sections[3]), locale, zero);
  }
  std::optional<DecimalDigits> number = NumberOf(v);
  if (!number) return Unformatted(v);

  std::string_view section = sections[0];
  bool signFromSection = false;
  // A nonempty second section replaces the minus sign for negatives. A nonempty third section is
  // used for values that are exactly zero before rounding, so 0.001 under "0.00;;\"zero\"" still
  // uses the first section.
  if (number->negative && sections.size() >= 2 && !sections[1].empty()) {
    section = sections[1];
    signFromSection = true;
  } else if (number->IsZero() && sections.size() >= 3 && !sections[2].empty()) {
    section = sections[2];
  }
  // An empty chosen section, as in the format "" or ";;", falls back to the general number text.
  if (section.empty()) return GeneralNumber(v, locale);
  bool zero = false;
  std::string text = RenderNumber(*number, ParseNumberPattern(section), locale, zero);
  if (number->negative && !signFromSection && !zero) text.insert(0, "-");
  return text;
}

// ---- Date patterns ----------------------------------------------------------------------------------

std::string FormatDateValue(const Variant& v, std::string_view format, const DateFormatContext& ctx) {
  const std::vector<std::string_view> sections = SplitSections(format);
  // Non-Null values always use the first section. Null uses the fourth section with a default
  // Date, or shows as empty.
  if (v.IsNull()) return sections.size() >= 4 ? FormatDatePattern(Date(), sections[3], ctx) : std::string();
  const std::optional<Date> date = DateOf(v);
  if (!date) return Unformatted(v);
  return FormatDatePattern(*date, sections[0], ctx);
}

// ---- String patterns --------------------------------------------------------------------------------

std::vector<std::string> SplitCodePoints(std::string_view s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = utf8::CharLength(s, i);
    out.emplace_back(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string RenderString(std::string_view text, std::string_view section) {
  struct Piece {
    bool placeholder;
    bool optional;  // '&'
    std::string literal;
  };
  std::vector<Piece> pieces;
  bool lower = false, upper = false, leftToRight = false;
  ScanPattern(
      section,
      [&](size_t i) -> size_t {
        const char c = section[i];
        if (c == '@' || c == '&') {
          pieces.push_back({true, c == '&', {}});
        } else if (c == '<') {
          lower = true;
        } else if (c == '>') {
          upper = true;
        } else if (c == '!') {
          leftToRight = true;
        } else {
          const size_t n = utf8::CharLength(section, i);
          pieces.push_back({false, false, std::string(section.substr(i, n))});
          return i + n;
        }
        return i + 1;
      },
      [&](std::string_view literal) { pieces.push_back({false, false, std::string(literal)}); });

  // Case is applied to the whole text before it is split. When both '<' and '>' appear, '>' wins.
  const std::string cased = upper ? UCase(text) : lower ? LCase(text) : std::string(text);
  const std::vector<std::string> chars = SplitCodePoints(cased);
  const int count = static_cast<int>(std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.placeholder; }));
  const int length = static_cast<int>(chars.size());
  std::string out;
  // A section with no placeholders writes its literals and then the whole (cased) text: ">" just
  // upper-cases the value.
  if (count == 0) {
    for (const Piece& p : pieces) out += p.literal;
    return out + cased;
  }
  int seen = 0;
  for (const Piece& p : pieces) {
    if (!p.placeholder) {
      out += p.literal;
      continue;
    }
    int index;
    if (leftToRight) {
      index = seen;
    } else {
      // Right to left: surplus characters go in front of the first placeholder.
      if (seen == 0) {
        for (int k = 0; k < length - count; ++k) out += chars[k];
      }
      // Right-to-left filling lines the text up with the last placeholders. "abc" under "@@@@@"
      // gives indices -2 and -1 first, so two spaces come before "abc". "abcdef" under "@@@"
      // writes "abc" in front, then "def". An out-of-range '@' gives a space and an out-of-range
      // '&' gives nothing.
      index = length - count + seen;
    }
    if (index >= 0 && index < length) {
      out += chars[index];
    } else if (!p.optional) {
      out += ' ';
    }
    ++seen;
    // Left to right, surplus characters follow the last placeholder: "abc" under "!@@" gives
    // "abc".
    if (leftToRight && seen == count) {
      for (int k = count; k < length; ++k) out += chars[k];
    }
  }
  return out;
}

std::string FormatStringPattern(const Variant& v, std::string_view format) {
  const std::vector<std::string_view> sections = SplitSections(format);
  const std::string text = v.IsNull() ? std::string() : CStr(v);
  // The second section is used for Null and for empty text. It is rendered with no text, so its
  // placeholders become spaces or nothing. Without a second section, Null gives an empty string.
  if ((v.IsNull() || text.empty()) && sections.size() >= 2) return RenderString({}, sections[1]);
  if (v.IsNull()) return {};
  return RenderString(text, sections[0]);
}

// ---- Named formats ----------------------------------------------------------------------------------

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The lengths are equal, so a case-free prefix match of the whole lower-cased b is full
  // equality.
  return a.size() == b.size() && StartsWithNoCase(a, 0, LCase(b));
}

std::string CurrencyText(const DecimalDigits& number, const LocaleInfo& locale) {
  // Amount pattern built from the locale: with 2 currency digits it is "#,##0.00". RenderNumber
  // drops the sign, and the layout supplies it.
  std::string pattern = "#,##0";
  if (locale.currencyDigits > 0) pattern += "." + std::string(locale.currencyDigits, '0');
  bool zero = false;
  const std::string amount = RenderNumber(number, ParseNumberPattern(pattern), locale, zero);
  // In the layout, '$' stands for the currency symbol and 'n' for the amount. The negative layout
  // is used only when the shown amount is nonzero, so -0.001 uses the positive layout.
  const std::string& layout = number.negative && !zero ? locale.currencyNegativePattern : locale.currencyPositivePattern;
  std::string out;
  for (char c : layout) {
    if (c == '$') {
      out += locale.currencySymbol;
    } else if (c == 'n') {
      out += amount;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> NamedFormat(const Variant& v, std::string_view name, const DateFormatContext& ctx) {
  const LocaleInfo& loc = ctx.locale;
  static constexpr std::string_view kNumberNames[] = {"general number", "currency", "fixed", "standard",
                                                      "percent", "scientific", "yes/no", "true/false", "on/off"};
  static constexpr std::string_view kDateNames[] = {"general date", "long date",   "medium date", "short date",
                                                    "long time",    "medium time", "short time"};
  for (std::string_view n : kNumberNames) {
    if (!EqualsNoCase(name, n)) continue;
    // Named formats show Null as empty and values that are not numbers (or not dates, below)
    // unformatted, before any named form is applied.
    if (v.IsNull()) return std::string();
    const std::optional<DecimalDigits> number = NumberOf(v);
    if (!number) return Unformatted(v);
    // The empty pattern gives an empty section, so this becomes the general number text with the
    // locale separator.
    if (n == "general number") return FormatNumberPattern(v, "", loc);
    if (n == "currency") return CurrencyText(*number, loc);
    if (n == "fixed") return FormatNumberPattern(v, "0.00", loc);
    if (n == "standard") return FormatNumberPattern(v, "#,##0.00", loc);
    if (n == "percent") return FormatNumberPattern(v, "0.00%", loc);
    if (n == "scientific") return FormatNumberPattern(v, "0.00E+00", loc);
    // The yes/no-style names test only whether the value is nonzero before rounding: 0.001 shows
    // "Yes".
    const bool on = !number->IsZero();
    if (n == "yes/no") return std::string(on ? "Yes" : "No");
    if (n == "true/false") return on ? loc.trueName : loc.falseName;
    return std::string(on ? "On" : "Off");
  }
  for (std::string_view n : kDateNames) {
    if (!EqualsNoCase(name, n)) continue;
    if (v.IsNull()) return std::string();
    const std::optional<Date> date = DateOf(v);
    if (!date) return Unformatted(v);
    if (n == "general date") return GeneralDateText(*date, ctx);
    if (n == "long date") return FormatDatePattern(*date, loc.longDateFormat, ctx);
    if (n == "medium date") return FormatDatePattern(*date, loc.mediumDateFormat, ctx);
    if (n == "short date") return FormatDatePattern(*date, loc.shortDateFormat, ctx);
    if (n == "long time") return FormatDatePattern(*date, loc.longTimeFormat, ctx);
    if (n == "medium time") return FormatDatePattern(*date, loc.mediumTimeFormat, ctx);
    return FormatDatePattern(*date, loc.shortTimeFormat, ctx);
  }
  // Not a named format, so the caller treats the text as a pattern.
  return std::nullopt;
}

// Used when the format is empty. Only dates and Single, Double and Currency values differ from
// CStr, the last three by the locale's decimal separator.
std::string FormatGeneral(const Variant& v, const DateFormatContext& ctx) {
  switch (v.VarType()) {
    case vbNull: return {};
    case vbDate: return GeneralDateText(CDate(v), ctx);
    case vbSingle:
    case vbDouble:
    case vbCurrency: return FormatNumberPattern(v, "", ctx.locale);
    default: return CStr(v);
  }
}

}  // namespace

std::string Format(const Variant& value, std::string_view format, const LocaleInfo& locale,
                   VbDayOfWeek firstDayOfWeek, VbFirstWeekOfYear firstWeekOfYear) {
  if (value.IsObject()) throw Error(kErrTypeMismatch, "Type mismatch", "Format");
  // Day-of-week and week-of-year settings that ask for the system value are replaced by the
  // locale's.
  const DateFormatContext ctx{locale, firstDayOfWeek == vbUseSystemDayOfWeek ? locale.firstDayOfWeek : firstDayOfWeek,
                        firstWeekOfYear == vbUseSystem ? locale.firstWeekOfYear : firstWeekOfYear};
  if (format.empty()) return FormatGeneral(value, ctx);
  // Named formats are matched before classification. "Fixed" contains 'd' and would otherwise
  // classify as a date pattern.
  if (auto named = NamedFormat(value, format, ctx)) return *named;
  switch (Classify(format)) {
    case PatternKind::Date: return FormatDateValue(value, format, ctx);
    case PatternKind::String: return FormatStringPattern(value, format);
    case PatternKind::Number: return FormatNumberPattern(value, format, locale);
  }
  return {};
}

std::string Format(const Variant& value, std::string_view format, VbDayOfWeek firstDayOfWeek,
                   VbFirstWeekOfYear firstWeekOfYear) {
  // Same as above, with the current locale.
  return Format(value, format, CurrentLocale(), firstDayOfWeek, firstWeekOfYear);
}

}  // namespace corvana
