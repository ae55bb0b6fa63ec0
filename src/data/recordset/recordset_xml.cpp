/*
 * Writes a recordset Table in the host library's XML persistence format and reads such text back
 * into a new Table. Writing emits the schema, one s:AttributeType per field, then rs:data. In
 * rs:data each row is a plain z:row, or is wrapped in rs:insert, rs:update (original plus changed
 * fields) or rs:delete when it is a pending batch change. Reading drives a small namespace-aware
 * pull parser, XmlParser, from RecordsetXmlReader. The schema becomes ColumnSpecs and then fields;
 * each row's attribute texts are parsed in the field's type, converted and stored, and pending
 * originals are rebuilt in table.originals. Every read failure is raised as 3003 with a line
 * number.
 */
#include <corvana/data/recordset/recordset_xml.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include <corvana/framework/date.h>
#include <corvana/platform/utf8.h>
#include <corvana/util/hex.h>

namespace corvana::recordset_detail {

namespace {

// The reader compares element and attribute namespaces against these exact strings, whatever
// prefixes the file binds to them.
constexpr std::string_view kSchemaNs = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
constexpr std::string_view kDatatypeNs = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
constexpr std::string_view kRowsetNs = "urn:schemas-microsoft-com:rowset";
constexpr std::string_view kRowNs = "#RowsetSchema";

// ---- Types ------------------------------------------------------------------------------------------

struct XmlType {
  // The dt:type attribute; together with dbType it is what TypeOfXml decodes back into a
  // DataTypeEnum.
  const char* dtType;
  const char* dbType;  // nullptr when dt:type alone names the field type
};

// Types without a case, such as adWChar, adVarWChar, adLongVarWChar or adIDispatch, are written as
// plain "string". TypeOfXml reads that back as wide text: adWChar, adLongVarWChar or adVarWChar,
// chosen by the fixedlength and long flags.
XmlType XmlTypeOf(DataTypeEnum type) {
  switch (type) {
    case adTinyInt: return {"i1", nullptr};
    case adUnsignedTinyInt: return {"ui1", nullptr};
    case adSmallInt: return {"i2", nullptr};
    case adUnsignedSmallInt: return {"ui2", nullptr};
    case adInteger: return {"int", nullptr};
    case adUnsignedInt: return {"ui4", nullptr};
    case adBigInt: return {"i8", nullptr};
    case adUnsignedBigInt: return {"ui8", nullptr};
    case adSingle: return {"r4", nullptr};
    case adDouble: return {"float", nullptr};
    case adCurrency: return {"number", "currency"};
    case adDecimal: return {"number", "decimal"};
    case adNumeric: return {"number", "numeric"};
    case adVarNumeric: return {"number", "varnumeric"};
    case adBoolean: return {"boolean", nullptr};
    case adDate: return {"dateTime", "variantdate"};
    case adFileTime: return {"dateTime", "filetime"};
    case adDBTimeStamp: return {"dateTime", "timestamp"};
    case adDBDate: return {"date", nullptr};
    case adDBTime: return {"time", nullptr};
    case adGUID: return {"uuid", nullptr};
    case adBSTR: return {"string", "bstr"};
    case adChar:
    case adVarChar:
    case adLongVarChar: return {"string", "str"};
    case adVariant: return {"string", "variant"};
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return {"bin.hex", nullptr};
    default: return {"string", nullptr};
  }
}

// Inverse of XmlTypeOf, which also accepts spellings the writer never produces (i4, r8, time.tz,
// dateTime.tz, bin.base64). fixed and isLong come from rs:fixedlength and rs:long and pick the
// fixed, long or variable form of text and binary types. For example, "string" with dbtype "str"
// and fixedlength true gives adChar. An empty dt:type counts as string; an unknown one gives
// nullopt.
std::optional<DataTypeEnum> TypeOfXml(std::string_view dt, std::string_view db, bool fixed, bool isLong) {
  if (dt == "string" || dt.empty()) {
    if (db == "str") return fixed ? adChar : isLong ? adLongVarChar : adVarChar;
    if (db == "bstr") return adBSTR;
    if (db == "variant") return adVariant;
    return fixed ? adWChar : isLong ? adLongVarWChar : adVarWChar;
  }
  if (dt == "bin.hex" || dt == "bin.base64") return fixed ? adBinary : isLong ? adLongVarBinary : adVarBinary;
  if (dt == "number") {
    if (db == "currency") return adCurrency;
    if (db == "decimal") return adDecimal;
    if (db == "varnumeric") return adVarNumeric;
    return adNumeric;
  }
  if (dt == "dateTime" || dt == "dateTime.tz") {
    // A dateTime.tz is always read as a timestamp, whatever its dbtype.
    if (db == "timestamp" || dt == "dateTime.tz") return adDBTimeStamp;
    if (db == "filetime") return adFileTime;
    return adDate;
  }
  static const std::pair<std::string_view, DataTypeEnum> plain[] = {
      {"i1", adTinyInt},     {"ui1", adUnsignedTinyInt}, {"i2", adSmallInt},  {"ui2", adUnsignedSmallInt},
      {"int", adInteger},    {"i4", adInteger},          {"ui4", adUnsignedInt}, {"i8", adBigInt},
      {"ui8", adUnsignedBigInt}, {"r4", adSingle},       {"float", adDouble}, {"r8", adDouble},
      {"boolean", adBoolean}, {"date", adDBDate},        {"time", adDBTime},  {"time.tz", adDBTime},
      {"uuid", adGUID},
  };
  for (const auto& [name, type] : plain) {
    if (dt == name) return type;
  }
  return std::nullopt;
}

// Field attributes and the schema attributes that carry them.
struct AttributeFlag {
  int32_t flag;
  const char* name;
};
// Each flag is written as rs:<name>='true' on save and OR-ed back into the field attributes on
// load. adFldFixed and adFldLong are not listed: they travel as rs:fixedlength and rs:long, which
// the reader uses to choose the type.
constexpr AttributeFlag kColumnFlags[] = {
    {adFldIsNullable, "nullable"}, {adFldUpdatable, "write"},   {adFldUnknownUpdatable, "writeunknown"},
    {adFldKeyColumn, "keycolumn"}, {adFldRowID, "rowid"},       {adFldRowVersion, "rowver"},
    {adFldMayDefer, "maydefer"},   {adFldCacheDeferred, "cachedeferred"},
};

// ---- Writing ----------------------------------------------------------------------------------------

bool IsXmlName(std::string_view name) {
  // A false result makes the writer substitute a generated cN attribute name. The first character
  // must be a letter, '_' or any byte from 0x80 up, so UTF-8 letters pass unchecked. Later
  // characters may also be digits, '-' or '.'. Colons and spaces are refused, so "Order Date" gets
  // renamed.
  if (name.empty()) return false;
  // Names beginning with "xml" in any letter case are reserved in XML.
  if (name.size() >= 3 && (name[0] == 'x' || name[0] == 'X') && (name[1] == 'm' || name[1] == 'M') &&
      (name[2] == 'l' || name[2] == 'L')) {
    return false;  // reserved
  }
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool letter = std::isalpha(c) || c == '_' || c >= 0x80;
    const bool other = std::isdigit(c) || c == '-' || c == '.';
    if (!(letter || (i > 0 && other))) return false;
  }
  return true;
}

// Escapes the five markup characters and writes every control character, tab and line breaks
// included, as a hex character reference; a tab becomes "&#x9;". Without this, a literal tab or
// newline would be read back as a space by the attribute-value normalisation in ReadValue.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "&#x";
          AppendHexNumber(out, c, 1);
          out += ';';
        } else {
          out += ch;
        }
    }
  }
}

// std::to_chars prints floating-point values in the shortest form that reads back to the same
// value.
template <class T>
void AppendNumber(std::string& out, T value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// Zero-pads to at least width digits: 7 with width 2 gives "07". Longer numbers are not cut.
void AppendPadded(std::string& out, int value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
  out += digits;
}

// adDBDate writes only yyyy-mm-dd and adDBTime only hh:nn:ss. Every other date type writes
// yyyy-mm-ddThh:nn:ss. No fraction of a second is written, which matches what ParseIsoDate keeps
// on reading.
void AppendDate(std::string& out, DataTypeEnum type, double serial) {
  const DateParts p = Date(serial).Parts();
  if (type != adDBTime) {
    AppendPadded(out, p.year, 4);
    out += '-';
    AppendPadded(out, p.month, 2);
    out += '-';
    AppendPadded(out, p.day, 2);
    if (type == adDBDate) return;
    out += 'T';
  }
  AppendPadded(out, p.hour, 2);
  out += ':';
  AppendPadded(out, p.minute, 2);
  out += ':';
  AppendPadded(out, p.second, 2);
}

// scaled is the value times 10000, and the magnitude is taken in unsigned arithmetic so negating
// the most negative int64 cannot overflow. The fraction is padded to four digits and then loses
// its trailing zeros. So 15000 gives "1.5", 100 gives "0.01", -12345 gives "-1.2345", and 20000
// gives "2" with no point.
void AppendCurrency(std::string& out, int64_t scaled) {
  const bool negative = scaled < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  if (negative) out += '-';
  AppendNumber(out, magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction == 0) return;
  std::string digits = std::to_string(fraction);
  digits.insert(0, 4 - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  out += '.';
  out += digits;
}

// The attribute text of a value of a slot field.
void AppendSlot(std::string& out, const FieldInfo& f, Slot s) {
  // A slot holds its value unboxed: integers, bools and scaled currency in s.i, reals and date
  // serials in s.d. Booleans are written "True" or "False", both of which ParseCell accepts.
  switch (f.kind) {
    case CellKind::Int: AppendNumber(out, s.i); break;
    case CellKind::Bool: out += s.i ? "True" : "False"; break;
    case CellKind::Real:
      // An adSingle is narrowed back to float first, so to_chars prints the float's shortest form,
      // such as "0.1", rather than the long expansion of that float as a double.
      if (f.type == adSingle) {
        AppendNumber(out, static_cast<float>(s.d));
      } else {
        AppendNumber(out, s.d);
      }
      break;
    case CellKind::Currency: AppendCurrency(out, s.i); break;
    case CellKind::Date: AppendDate(out, f.type, s.d); break;
    case CellKind::Text:
    // FieldText sends non-slot columns to AppendEscaped or AppendValue, so these cases write
    // nothing.
    case CellKind::Value: break;
  }
}

// The attribute text of a value of a text, binary, GUID or variant field.
void AppendValue(std::string& out, const Variant& v) {
  if (v.IsEmpty()) return;  // an adVariant Empty: present and blank
  // Binary data becomes lowercase hex, which ParseCell decodes with HexToBytesExact. Other
  // non-string values are written as their CStr text.
  if (v.IsByteArray()) {
    const std::vector<uint8_t>& bytes = v.ByteArray();
    AppendHex(out, bytes.data(), bytes.size(), HexCase::Lower);
  } else if (v.IsString()) {
    AppendEscaped(out, v.StringView());
  } else {
    AppendEscaped(out, CStr(v));
  }
}

// The text of one field's value; false for Null (no attribute). `original` is a value held apart
// from the columns (the original of a changed row); without it the cell itself is written.
bool FieldText(const Table& table, uint32_t row, int32_t field, const Variant* original, std::string& out) {
  const Column& c = table.columns[static_cast<size_t>(field)];
  const FieldInfo& f = table.fields[static_cast<size_t>(field)];
  // When original is given, both the Null test and the value come from it; otherwise they come
  // from the column cell. A false result makes AppendRow omit the attribute.
  if (original ? original->IsNull() : c.IsNull(row)) return false;
  if (IsSlotKind(c.Kind())) {
    // An original is a boxed Variant, so SlotOf unboxes it so that it prints exactly as a cell
    // would.
    AppendSlot(out, f, original ? SlotOf(f.kind, *original) : c.SlotAt(row));
  } else if (c.Kind() == CellKind::Text) {
    AppendEscaped(out, original ? original->StringView() : c.TextAt(row));
  } else {
    AppendValue(out, original ? *original : c.ValueAt(row));
  }
  return true;
}

// One z:row. `values` replaces the cells (an original row); `only` limits the row to the fields it
// marks, as the current row of an update is written: changed fields only, with those that became
// Null named in rs:forcenull.
void AppendRow(std::string& out, const Table& table, uint32_t row, const std::vector<std::string>& names,
               const std::vector<Variant>* values, const std::vector<bool>* only = nullptr) {
  // names holds the attribute names chosen by WriteRecordsetXml, one per field. Null fields
  // produce no attribute. In only-mode a Null among the marked fields goes into rs:forcenull
  // instead, because the reader takes an absent attribute as "same as the original", not as Null.
  // With a and b marked and b now Null, the row is <z:row a='5' rs:forcenull='b'/>.
  out += "<z:row";
  std::string text, forceNull;
  for (int32_t f = 0; f < table.FieldCount(); ++f) {
    if (only && !(*only)[static_cast<size_t>(f)]) continue;
    text.clear();
    const bool present = FieldText(table, row, f, values ? &(*values)[static_cast<size_t>(f)] : nullptr, text);
    if (!present) {
      if (only) {
        if (!forceNull.empty()) forceNull += ' ';
        forceNull += names[static_cast<size_t>(f)];
      }
      continue;
    }
    out += ' ';
    out += names[static_cast<size_t>(f)];
    out += "='";
    out += text;
    out += '\'';
  }
  if (!forceNull.empty()) {
    out += " rs:forcenull='";
    AppendEscaped(out, forceNull);
    out += '\'';
  }
  out += "/>\n";
}

// ---- Reading ----------------------------------------------------------------------------------------

struct QName {
  // The namespace URI, empty when none applies; the prefix used in the file is already resolved
  // away.
  std::string ns;
  std::string local;
};

struct XmlAttribute {
  QName name;
  std::string value;
};

struct XmlTag {
  bool end = false;
  bool empty = false;  // <... />
  QName name;
  std::vector<XmlAttribute> attributes;

  // Matches by namespace URI and local name, so the prefix used in the file does not matter.
  // Returns null when the attribute is absent.
  const std::string* Find(std::string_view ns, std::string_view local) const {
    for (const XmlAttribute& a : attributes) {
      if (a.name.ns == ns && a.name.local == local) return &a.value;
    }
    return nullptr;
  }
};

// A pull parser for the subset of XML a saved recordset uses: elements, attributes, namespaces,
// character and the five predefined entity references, comments and processing instructions.
// Text between elements is ignored. Document type declarations are refused, so no entity
// definitions can expand.
class XmlParser {
 public:
  // The whole document is held in memory; pos_ is a byte offset into it that each call moves
  // forward.
  explicit XmlParser(std::string text) : text_(std::move(text)) {}

  // The line number is counted by scanning from the start of the text up to pos_, so it points at
  // the markup being read when the failure arose. Every failure becomes error 3003 with source
  // "Open".
  [[noreturn]] void Fail(const std::string& why) const {
    size_t line = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
    ThrowAdoError(adErrReadFile, "Open", "line " + std::to_string(line) + ": " + why);
  }

  // The next start or end tag; false at the end of the text.
  bool Next(XmlTag& tag) {
    // Comments, processing instructions and CDATA sections are skipped whole. Text between tags is
    // passed over, because only '<' is searched for.
    for (;;) {
      const size_t lt = text_.find('<', pos_);
      if (lt == std::string::npos) {
        pos_ = text_.size();
        // Reaching the end while elements are still open means the document is cut short.
        if (!scopes_.empty()) Fail("unexpected end of file");
        return false;
      }
      pos_ = lt;
      if (Starts("<!--")) {
        Skip("-->");
      } else if (Starts("<?")) {
        Skip("?>");
      } else if (Starts("<![CDATA[")) {
        Skip("]]>");
      } else if (Starts("<!")) {
        Fail("document type declarations are not supported");
      } else {
        ReadTag(tag);
        return true;
      }
    }
  }

 private:
  // pos_ never exceeds the text size here, and a tail shorter than s simply compares unequal.
  bool Starts(std::string_view s) const { return text_.compare(pos_, s.size(), s) == 0; }
  void Skip(std::string_view terminator) {
    const size_t end = text_.find(terminator, pos_);
    if (end == std::string::npos) Fail("unterminated markup");
    pos_ = end + terminator.size();
  }
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
  }
  // Reads up to the next whitespace, '=', '>', '/', '<' or quote, without checking XML name rules.
  // The result keeps any prefix for Resolve to split off; an empty name fails.
  std::string ReadName() {
    const size_t start = pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '=' || c == '>' || c == '/' || c == '<' || c == '\'' ||
          c == '"') {
        break;
      }
      ++pos_;
    }
    if (pos_ == start) Fail("expected a name");
    return text_.substr(start, pos_ - start);
  }

  void AppendUtf8(std::string& out, uint32_t cp) {
    // NUL, values above U+10FFFF and surrogate code points are not characters and are refused.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Fail("invalid character reference");
    utf8::Append(out, static_cast<char32_t>(cp));
  }

  // Copies the value while resolving the five predefined entities and decimal or hex character
  // references. Either quote may delimit the value, and the other quote can then appear literally
  // inside it.
  std::string ReadValue() {
    if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '"')) Fail("expected a quoted value");
    const char quote = text_[pos_++];
    std::string value;
    for (;;) {
      if (pos_ >= text_.size()) Fail("unterminated attribute value");
      const char c = text_[pos_];
      if (c == quote) {
        ++pos_;
        return value;
      }
      if (c == '<') Fail("'<' in an attribute value");
      if (c == '&') {
        const size_t semi = text_.find(';', pos_);
        // A reference with no ';', or with its ';' more than 12 bytes after the '&', is refused.
        // This bounds the length of entity names and numeric references.
        if (semi == std::string::npos || semi - pos_ > 12) Fail("malformed entity reference");
        const std::string_view entity(text_.data() + pos_ + 1, semi - pos_ - 1);
        if (entity == "lt") value += '<';
        else if (entity == "gt") value += '>';
        else if (entity == "amp") value += '&';
        else if (entity == "apos") value += '\'';
        else if (entity == "quot") value += '"';
        else if (entity.size() > 1 && entity[0] == '#') {
          // "&#x41;" takes the hex branch and "&#65;" the decimal one. Everything between the
          // prefix and the ';' must be digits, so "&#x;" and "&#12a;" both fail.
          const bool hex = entity[1] == 'x';
          uint32_t cp = 0;
          const char* first = entity.data() + (hex ? 2 : 1);
          auto [end, ec] = std::from_chars(first, entity.data() + entity.size(), cp, hex ? 16 : 10);
          if (ec != std::errc() || end != entity.data() + entity.size() || first == end) Fail("malformed character reference");
          AppendUtf8(value, cp);
        } else {
          Fail("unknown entity '&" + std::string(entity) + ";'");
        }
        pos_ = semi + 1;
        continue;
      }
      // Attribute-value normalisation: literal line breaks and tabs read as spaces.
      if (c == '\r') {
        value += ' ';
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      } else if (c == '\n' || c == '\t') {
        value += ' ';
      } else {
        value += c;
      }
      ++pos_;
    }
  }

  // Searches the bindings from the innermost outward, so an inner xmlns declaration shadows an
  // outer one. An unprefixed element takes the default namespace when one is bound, and no
  // namespace otherwise. An undeclared prefix fails.
  QName Resolve(const std::string& qname, bool isAttribute) {
    const size_t colon = qname.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : qname.substr(0, colon);
    QName out;
    out.local = colon == std::string::npos ? qname : qname.substr(colon + 1);
    if (prefix.empty() && isAttribute) return out;  // unprefixed attributes have no namespace
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (it->first == prefix) {
        out.ns = it->second;
        return out;
      }
    }
    if (!prefix.empty()) Fail("undeclared namespace prefix '" + prefix + "'");
    return out;
  }

  // For a start tag, all attributes are read and the xmlns declarations bound before the tag name
  // and other attributes are resolved. A namespace declared on a tag therefore applies to that tag
  // itself.
  void ReadTag(XmlTag& tag) {
    tag = XmlTag{};
    ++pos_;  // '<'
    if (pos_ < text_.size() && text_[pos_] == '/') {
      ++pos_;
      const std::string name = ReadName();
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '>') Fail("malformed end tag");
      ++pos_;
      // End tags must match the raw qualified name of the innermost open element, prefix included.
      if (scopes_.empty() || scopes_.back().first != name) Fail("mismatched end tag </" + name + ">");
      tag.end = true;
      // Resolved before the bindings are truncated, so the element's own declarations still apply
      // to its end tag.
      tag.name = Resolve(name, false);
      bindings_.resize(scopes_.back().second);
      scopes_.pop_back();
      return;
    }
    const std::string name = ReadName();
    std::vector<std::pair<std::string, std::string>> raw;
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size()) Fail("unterminated tag");
      if (text_[pos_] == '>') {
        ++pos_;
        break;
      }
      if (text_[pos_] == '/') {
        if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '>') Fail("malformed tag");
        pos_ += 2;
        tag.empty = true;
        break;
      }
      std::string attribute = ReadName();
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '=') Fail("expected '=' after " + attribute);
      ++pos_;
      SkipSpace();
      raw.emplace_back(std::move(attribute), ReadValue());
    }
    // bindingCount is the depth to restore when this element closes.
    const size_t bindingCount = bindings_.size();
    for (const auto& [key, value] : raw) {
      if (key == "xmlns") bindings_.emplace_back(std::string(), value);
      if (key.rfind("xmlns:", 0) == 0) bindings_.emplace_back(key.substr(6), value);
    }
    tag.name = Resolve(name, false);
    for (auto& [key, value] : raw) {
      if (key == "xmlns" || key.rfind("xmlns:", 0) == 0) continue;
      tag.attributes.push_back(XmlAttribute{Resolve(key, true), std::move(value)});
    }
    // A self-closing element opens no scope, so its bindings are dropped at once. Otherwise the
    // scope records the raw name for the end-tag check.
    if (tag.empty) {
      bindings_.resize(bindingCount);
    } else {
      scopes_.emplace_back(name, bindingCount);
    }
  }

  std::string text_;
  size_t pos_ = 0;
  std::vector<std::pair<std::string, std::string>> bindings_;  // prefix -> namespace, innermost last
  std::vector<std::pair<std::string, size_t>> scopes_;         // open elements and their binding depth
};

// Collects everything read for one column from s:AttributeType and its s:datatype before the field
// is built. mayBeNull defaults to true when rs:maybenull is absent, and number stays 0 when
// rs:number is absent.
struct ColumnSpec {
  int32_t number = 0;
  std::string xmlName;
  std::string name;
  std::string dtType, dbType;
  bool fixed = false, isLong = false;
  int32_t maxLength = 0;
  std::optional<int32_t> precision, scale;
  int32_t flags = 0;
  bool mayBeNull = true;
};

// Accepts both the XML and the Variant spellings, including "-1" for True. Anything else, "TRUE"
// included, counts as false.
bool IsTrueText(std::string_view s) { return s == "true" || s == "True" || s == "1" || s == "-1"; }

// Builds the value times 10000 directly from the digits, without floating point. "-1.5" gives
// whole 1 and fraction 5000, so -15000. More than four fraction digits, a lone sign or point, or
// any stray character gives nullopt.
std::optional<int64_t> ParseCurrency(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  const size_t dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (fraction.size() > 4) return std::nullopt;
  uint64_t w = 0;
  if (!whole.empty()) {
    auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), w);
    if (ec != std::errc() || end != whole.data() + whole.size()) return std::nullopt;
  }
  uint64_t f = 0;
  for (size_t i = 0; i < 4; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    f = f * 10 + static_cast<uint64_t>(c - '0');
  }
  // A coarse bound that keeps w * 10000 + f within uint64. The exact int64 limits are checked
  // below, with one extra allowed on the negative side for INT64_MIN.
  if (w > (static_cast<uint64_t>(INT64_MAX) - f) / 10000 + 1) return std::nullopt;
  const uint64_t magnitude = w * 10000 + f;
  if (negative) {
    if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<int64_t>(0 - magnitude);
  }
  if (magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

// Reads exactly count decimal digits starting at at. Returns false if the text is too short or any
// of them is not a digit.
bool ReadDigits(std::string_view s, size_t at, size_t count, int& out) {
  if (at + count > s.size()) return false;
  out = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = s[at + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// yyyy-mm-dd, hh:nn:ss, or yyyy-mm-ddThh:nn:ss with an optional fraction (dropped) and 'Z'.
std::optional<Date> ParseIsoDate(std::string_view s) {
  DateParts p;
  size_t at = 0;
  // A date part is read only when the text is at least ten characters long with '-' in its fifth
  // place; otherwise the whole text must be a time. After a date, a time may follow 'T' or a
  // space.
  if (s.size() >= 10 && s[4] == '-') {
    if (!ReadDigits(s, 0, 4, p.year) || s[4] != '-' || !ReadDigits(s, 5, 2, p.month) || s[7] != '-' ||
        !ReadDigits(s, 8, 2, p.day)) {
      return std::nullopt;
    }
    at = 10;
    if (at == s.size()) return Date::FromParts(p);
    if (s[at] != 'T' && s[at] != ' ') return std::nullopt;
    ++at;
  }
  // Hours and minutes are required and seconds are optional, so "12:30" reads as 12:30:00. A
  // fraction of a second is skipped, not kept. A trailing 'Z' is accepted and no offset is
  // applied.
  if (!ReadDigits(s, at, 2, p.hour) || at + 2 >= s.size() || s[at + 2] != ':' || !ReadDigits(s, at + 3, 2, p.minute)) {
    return std::nullopt;
  }
  at += 5;
  if (at < s.size() && s[at] == ':') {
    if (!ReadDigits(s, at + 1, 2, p.second)) return std::nullopt;
    at += 3;
  }
  if (at < s.size() && s[at] == '.') {
    ++at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  }
  if (at < s.size() && s[at] == 'Z') ++at;
  if (at != s.size()) return std::nullopt;
  // Only the time fields are range-checked here; month and day go to Date::FromParts unchecked.
  if (p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
  return Date::FromParts(p);
}

// The Variant a cell's attribute text stands for, in the field's type.
Variant ParseCell(XmlParser& parser, const FieldInfo& f, const std::string& text) {
  // Fail never returns, so bad() exists only so that each case can write "return bad();". Its
  // message names the text and the field.
  auto bad = [&]() -> Variant { parser.Fail("'" + text + "' is not a value of field '" + f.name + "'"); };
  switch (f.kind) {
    case CellKind::Int: {
      int64_t v = 0;
      // std::from_chars refuses a leading '+', so it is skipped by hand. "+5" reads as 5, but a
      // lone "+" fails because no digits are left.
      const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
      auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
      if (ec != std::errc() || end != text.data() + text.size() || first == end) return bad();
      return Variant(v);
    }
    case CellKind::Bool:
      if (IsTrueText(text)) return Variant(true);
      if (text == "false" || text == "False" || text == "0") return Variant(false);
      return bad();
    case CellKind::Real: {
      double v = 0;
      const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
      auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
      if (ec != std::errc() || end != text.data() + text.size() || first == end) return bad();
      return Variant(v);
    }
    case CellKind::Currency: {
      const std::optional<int64_t> scaled = ParseCurrency(text);
      if (!scaled) return bad();
      return Variant(Currency::FromScaled(*scaled));
    }
    case CellKind::Date: {
      const std::optional<Date> d = ParseIsoDate(text);
      if (!d) return bad();
      return Variant(*d);
    }
    case CellKind::Text:
    case CellKind::Value: break;
  }
  // For Text and Value kinds, binary fields must be exact hex. Anything else stays a string, which
  // StoreRow later converts to the field's type.
  if (f.IsBinary()) {
    std::optional<std::vector<uint8_t>> bytes = HexToBytesExact(text);
    if (!bytes) return bad();
    return Variant(std::move(*bytes));
  }
  return Variant(text);
}

class RecordsetXmlReader {
 public:
  explicit RecordsetXmlReader(std::string text) : parser_(std::move(text)) {}

  std::shared_ptr<Table> Read() {
    XmlTag tag;
    // The root must be an unprefixed xml element with no default namespace; the writer binds only
    // prefixed namespaces on it.
    if (!parser_.Next(tag) || tag.end || !tag.name.ns.empty() || tag.name.local != "xml") {
      parser_.Fail("not a saved recordset (the root element must be 'xml')");
    }
    if (tag.empty) parser_.Fail("no schema");
    bool haveSchema = false;
    while (parser_.Next(tag)) {
      if (tag.end) break;  // </xml>
      // The schema must come before rs:data. BuildTable runs even for an empty Schema element,
      // which then fails for having no columns.
      if (tag.name.ns == kSchemaNs && tag.name.local == "Schema") {
        if (!tag.empty) ReadSchema();
        BuildTable();
        haveSchema = true;
      } else if (tag.name.ns == kRowsetNs && tag.name.local == "data") {
        if (!haveSchema) parser_.Fail("rows before the schema");
        if (!tag.empty) ReadData();
      } else {
        // Unknown top-level elements are skipped together with their contents.
        SkipElement(tag);
      }
    }
    if (!haveSchema) parser_.Fail("no schema");
    return table_;
  }

 private:
  // The start tag has already been read; this consumes everything up to its matching end tag by
  // counting depth.
  void SkipElement(const XmlTag& start) {
    if (start.empty) return;
    int depth = 1;
    XmlTag tag;
    while (depth > 0 && parser_.Next(tag)) {
      if (tag.end) {
        --depth;
      } else if (!tag.empty) {
        ++depth;
      }
    }
  }

  // Called for both s:AttributeType and its s:datatype, so attributes from either land in the same
  // spec, and a later value overwrites an earlier one. dt:maxLength, rs:number, rs:precision and
  // rs:scale must be whole integers or the read fails.
  void ReadColumnAttributes(const XmlTag& tag, ColumnSpec& shape) {
    for (const XmlAttribute& a : tag.attributes) {
      if (a.name.ns.empty() && a.name.local == "name") {
        shape.xmlName = a.value;
      } else if (a.name.ns == kDatatypeNs) {
        if (a.name.local == "type") shape.dtType = a.value;
        if (a.name.local == "maxLength") shape.maxLength = ParseInt(a.value);
      } else if (a.name.ns == kRowsetNs) {
        const std::string& n = a.name.local;
        if (n == "number") shape.number = ParseInt(a.value);
        else if (n == "name") shape.name = a.value;
        else if (n == "dbtype") shape.dbType = a.value;
        else if (n == "fixedlength") shape.fixed = IsTrueText(a.value);
        else if (n == "long") shape.isLong = IsTrueText(a.value);
        else if (n == "precision") shape.precision = ParseInt(a.value);
        else if (n == "scale") shape.scale = ParseInt(a.value);
        else if (n == "maybenull") shape.mayBeNull = IsTrueText(a.value);
        else {
          for (const AttributeFlag& flag : kColumnFlags) {
            // A flag is set only by a true value; "false" leaves it clear.
            if (n == flag.name && IsTrueText(a.value)) shape.flags |= flag.flag;
          }
        }
      }
    }
  }

  // Parses the whole text as an int32; empty, partial or out-of-range text fails the read.
  int32_t ParseInt(const std::string& text) {
    int32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) parser_.Fail("'" + text + "' is not a number");
    return v;
  }

  // Called after the s:Schema start tag, so depth starts at 1 and reaching 0 means the schema's
  // end tag was read. current tracks the open AttributeType, so a nested s:datatype adds to the
  // right spec. Elements in other namespaces, and other schema elements such as s:ElementType,
  // only change the depth.
  void ReadSchema() {
    XmlTag tag;
    int depth = 1;
    ColumnSpec* current = nullptr;
    while (depth > 0 && parser_.Next(tag)) {
      if (tag.end) {
        --depth;
        if (tag.name.ns == kSchemaNs && tag.name.local == "AttributeType") current = nullptr;
        continue;
      }
      if (!tag.empty) ++depth;
      if (tag.name.ns != kSchemaNs) continue;
      if (tag.name.local == "AttributeType") {
        specs_.emplace_back();
        ReadColumnAttributes(tag, specs_.back());
        current = tag.empty ? nullptr : &specs_.back();
      } else if (tag.name.local == "datatype" && current) {
        ReadColumnAttributes(tag, *current);
      }
    }
  }

  // Turns specs_ into the fields of a new Table. It also fills columnOf_, which maps the attribute
  // names used in rows to field indexes.
  void BuildTable() {
    if (specs_.empty()) parser_.Fail("the schema has no columns");
    // rs:number orders the columns when every column has one; otherwise document order stands.
    if (std::all_of(specs_.begin(), specs_.end(), [](const ColumnSpec& c) { return c.number != 0; })) {
      // The writer numbers columns 1..n in field order, so a file it wrote keeps its field order.
      std::stable_sort(specs_.begin(), specs_.end(),
                       [](const ColumnSpec& a, const ColumnSpec& b) { return a.number < b.number; });
    }
    table_ = std::make_shared<Table>();
    for (const ColumnSpec& shape : specs_) {
      if (shape.xmlName.empty()) parser_.Fail("a column without a name");
      const std::optional<DataTypeEnum> type = TypeOfXml(shape.dtType, shape.dbType, shape.fixed, shape.isLong);
      if (!type) parser_.Fail("unknown data type '" + shape.dtType + "'");
      // rs:name restores a field name that the writer replaced with a generated attribute name.
      // Without rs:name, the attribute name is the field name.
      const std::string& name = shape.name.empty() ? shape.xmlName : shape.name;
      // Duplicates are checked after any rs:name is applied, so two columns cannot end up with the
      // same field name.
      if (table_->FieldIndex(name) >= 0) parser_.Fail("column '" + name + "' appears twice");
      int32_t attributes = shape.flags;
      if (shape.mayBeNull) attributes |= adFldMayBeNull;
      // Only text and binary types keep dt:maxLength as their defined size, clamped below at 0.
      // Every other type is built with size 0.
      const bool sized = *type == adChar || *type == adVarChar || *type == adWChar || *type == adVarWChar ||
                         *type == adBinary || *type == adVarBinary || *type == adLongVarChar ||
                         *type == adLongVarWChar || *type == adLongVarBinary;
      FieldInfo info = MakeFieldInfo(name, *type, sized ? std::max(shape.maxLength, 0) : 0, attributes);
      if (shape.precision) info.precision = static_cast<uint8_t>(*shape.precision);
      if (shape.scale) info.numericScale = static_cast<uint8_t>(*shape.scale);
      // The index is taken before AddField, so it is the new field's position.
      columnOf_.emplace(shape.xmlName, table_->FieldCount());
      table_->AddField(std::move(info));
    }
  }

  // A row attribute that names no schema column fails the read.
  int32_t ColumnOf(const std::string& xmlName) {
    const auto it = columnOf_.find(xmlName);
    if (it == columnOf_.end()) parser_.Fail("no column '" + xmlName + "' in the schema");
    return it->second;
  }

  // One z:row: its values per field, over `base` (Null where neither gives one). rs:forcenull
  // names fields that are Null whatever the base says.
  std::vector<Variant> ReadRow(const XmlTag& tag, const std::vector<Variant>* base = nullptr) {
    if (!(tag.name.ns == kRowNs && tag.name.local == "row")) parser_.Fail("expected a row");
    // With a base, fields absent from the row keep the base value. This is how an update's current
    // row inherits its unchanged fields from the original.
    std::vector<Variant> values = base ? *base : std::vector<Variant>(static_cast<size_t>(table_->FieldCount()), Variant::Null());
    for (const XmlAttribute& a : tag.attributes) {
      if (a.name.ns == kRowsetNs && a.name.local == "forcenull") {
        size_t start = 0;
        while (start < a.value.size()) {
          size_t end = a.value.find(' ', start);
          if (end == std::string::npos) end = a.value.size();
          // Names are split on single spaces and empty pieces are skipped. Each name must be a
          // schema column.
          if (end > start) values[static_cast<size_t>(ColumnOf(a.value.substr(start, end - start)))] = Variant::Null();
          start = end + 1;
        }
        continue;
      }
      // Other namespaced attributes on a row are ignored; only unprefixed attributes are cell
      // values.
      if (!a.name.ns.empty()) continue;
      const int32_t column = ColumnOf(a.name.local);
      values[static_cast<size_t>(column)] = ParseCell(parser_, table_->fields[static_cast<size_t>(column)], a.value);
    }
    // Any child content of a row is skipped.
    if (!tag.empty) SkipElement(tag);
    return values;
  }

  // Appends a row with the given state bits, then stores each non-Null value after Convert to the
  // field's type. Null values are not stored, so those cells stay as AppendRow made them. A
  // conversion or size error is reported as a read failure at the current line.
  uint32_t StoreRow(const std::vector<Variant>& values, uint8_t state) {
    const uint32_t row = table_->AppendRow(state);
    for (int32_t f = 0; f < table_->FieldCount(); ++f) {
      const Variant& v = values[static_cast<size_t>(f)];
      if (v.IsNull()) continue;
      try {
        table_->Put(row, f, table_->Convert(f, v));
      } catch (const Error& e) {
        parser_.Fail(e.Description());
      }
    }
    return row;
  }

  // Rows inside <rs:insert> or <rs:delete>.
  void ReadWrapped(uint8_t state) {
    // Reads rows until the wrapper's end tag. An inserted row gets an originals entry with no
    // values, and with changed set for each field that is not Null; originalsOf in the writer
    // treats such an entry as having no original. Deleted rows get no entry.
    XmlTag tag;
    while (parser_.Next(tag) && !tag.end) {
      const uint32_t row = StoreRow(ReadRow(tag), state);
      if (state & kRowNew) {
        PendingOriginal original;
        original.changed.resize(static_cast<size_t>(table_->FieldCount()));
        for (int32_t f = 0; f < table_->FieldCount(); ++f) original.changed[static_cast<size_t>(f)] = !table_->columns[static_cast<size_t>(f)].IsNull(row);
        table_->originals.emplace(row, std::move(original));
      }
    }
  }

  // <rs:update><rs:original><z:row/></rs:original><z:row/></rs:update>: the second row holds the
  // changed fields only.
  void ReadUpdate() {
    // Requires rs:original first, holding exactly one row, and then the current row, which is read
    // over it. If several current rows appear, the last one wins.
    std::optional<std::vector<Variant>> original, current;
    XmlTag tag;
    while (parser_.Next(tag) && !tag.end) {
      if (tag.name.ns == kRowsetNs && tag.name.local == "original") {
        if (tag.empty) parser_.Fail("an empty original row");
        XmlTag row;
        if (!parser_.Next(row) || row.end) parser_.Fail("an empty original row");
        original = ReadRow(row);
        // After its one row, the next tag must be </rs:original>.
        if (!parser_.Next(row) || !row.end) parser_.Fail("more than one original row");
      } else {
        if (!original) parser_.Fail("an update's original row must come first");
        current = ReadRow(tag, &*original);
      }
    }
    if (!original || !current) parser_.Fail("an update needs its original and its current row");
    const uint32_t row = StoreRow(*current, kRowModified);
    PendingOriginal pending;
    pending.values.resize(original->size());
    pending.changed.resize(original->size());
    for (int32_t f = 0; f < table_->FieldCount(); ++f) {
      const size_t i = static_cast<size_t>(f);
      const Variant& v = (*original)[i];
      // Originals are converted like stored cells, so the comparison below is between values of
      // the same type. A field counts as changed only when its stored current value differs;
      // fields the current row did not name therefore come out unchanged.
      pending.values[i] = v.IsNull() ? v : table_->Convert(f, v);
      pending.changed[i] = !(table_->Get(row, f) == pending.values[i]);
    }
    table_->originals.emplace(row, std::move(pending));
  }

  // Plain rows are stored with state 0, while the wrapper elements carry pending batch changes. An
  // empty wrapper adds nothing.
  void ReadData() {
    XmlTag tag;
    while (parser_.Next(tag) && !tag.end) {
      if (tag.name.ns == kRowNs && tag.name.local == "row") {
        StoreRow(ReadRow(tag), 0);
      } else if (tag.name.ns == kRowsetNs && tag.name.local == "insert") {
        if (!tag.empty) ReadWrapped(kRowNew);
      } else if (tag.name.ns == kRowsetNs && tag.name.local == "delete") {
        if (!tag.empty) ReadWrapped(kRowDeleted);
      } else if (tag.name.ns == kRowsetNs && tag.name.local == "update") {
        if (!tag.empty) ReadUpdate();
      } else {
        parser_.Fail("unexpected element '" + tag.name.local + "' among the rows");
      }
    }
  }

  XmlParser parser_;
  std::vector<ColumnSpec> specs_;
  std::shared_ptr<Table> table_;
  std::unordered_map<std::string, int32_t> columnOf_;
};

}  // namespace

// rows lists the table rows to write, in order. Pending deletions are taken from the table itself
// and interleaved with them.
void WriteRecordsetXml(std::ostream& out, const Table& table, std::span<const uint32_t> rows) {
  std::vector<std::string> names;
  for (int32_t f = 0; f < table.FieldCount(); ++f) {
    const std::string& name = table.fields[static_cast<size_t>(f)].name;
    // Field f gets the attribute name c<f+1> when its own name is not usable as an XML name.
    names.push_back(IsXmlName(name) ? name : "c" + std::to_string(f + 1));
  }
  // A generated name must not collide with a real one.
  for (int32_t f = 0; f < table.FieldCount(); ++f) {
    std::string& name = names[static_cast<size_t>(f)];
    // Each clash renames the earlier field, trying c<f+1>_0, c<f+1>_1 and so on until the name is
    // unique. A field named "c2" at index 0 and a field "a b" at index 1 both want "c2", so the
    // first becomes "c1_0". rs:name then keeps its real name.
    for (int attempt = 0; std::count(names.begin(), names.end(), name) > 1; ++attempt) {
      name = "c" + std::to_string(f + 1) + "_" + std::to_string(attempt);
    }
  }

  std::string s;
  s += "<xml xmlns:s='";
  s += kSchemaNs;
  s += "'\n\txmlns:dt='";
  s += kDatatypeNs;
  s += "'\n\txmlns:rs='";
  s += kRowsetNs;
  s += "'\n\txmlns:z='";
  s += kRowNs;
  // rs:number is the 1-based field order and is written on every column, so the reader sorts by
  // it.
  s += "'>\n<s:Schema id='RowsetSchema'>\n\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n";
  for (int32_t f = 0; f < table.FieldCount(); ++f) {
    const FieldInfo& info = table.fields[static_cast<size_t>(f)];
    s += "\t\t<s:AttributeType name='";
    AppendEscaped(s, names[static_cast<size_t>(f)]);
    s += "' rs:number='";
    s += std::to_string(f + 1);
    s += '\'';
    if (names[static_cast<size_t>(f)] != info.name) {
      s += " rs:name='";
      AppendEscaped(s, info.name);
      s += '\'';
    }
    for (const AttributeFlag& flag : kColumnFlags) {
      if (info.attributes & flag.flag) {
        s += " rs:";
        s += flag.name;
        s += "='true'";
      }
    }
    // rs:maybenull is always written, because the reader treats its absence as true.
    s += (info.attributes & adFldMayBeNull) ? " rs:maybenull='true'" : " rs:maybenull='false'";
    const XmlType xt = XmlTypeOf(info.type);
    s += ">\n\t\t\t<s:datatype dt:type='";
    s += xt.dtType;
    s += '\'';
    if (xt.dbType) {
      s += " rs:dbtype='";
      s += xt.dbType;
      s += '\'';
    }
    // dt:maxLength carries the defined size for every type, but the reader applies it only to text
    // and binary types.
    s += " dt:maxLength='";
    s += std::to_string(info.definedSize);
    s += '\'';
    if (info.precision) s += " rs:precision='" + std::to_string(info.precision) + "'";
    if (info.numericScale && info.numericScale != 255) s += " rs:scale='" + std::to_string(info.numericScale) + "'";
    if (info.attributes & adFldFixed) s += " rs:fixedlength='true'";
    if (info.attributes & adFldLong) s += " rs:long='true'";
    s += "/>\n\t\t</s:AttributeType>\n";
  }
  s += "\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n";
  // The schema is written out before the rows; s is then reused as a per-row buffer.
  out << s;

  // A pending entry with no values, as inserted rows have, counts as having no original.
  auto originalsOf = [&](uint32_t row) -> const std::vector<Variant>* {
    const auto it = table.originals.find(row);
    return it == table.originals.end() || it->second.values.empty() ? nullptr : &it->second.values;
  };
  // Pending deletions go where they stood in the table, so that CancelBatch after reading the file
  // brings them back in their place.
  std::vector<uint32_t> deleted;
  for (uint32_t row = 0; row < table.RowCount(); ++row) {
    // Rows deleted in a pending batch but not marked gone are the ones written inside rs:delete.
    if ((table.states[row] & kRowDeleted) && !(table.states[row] & kRowGone)) deleted.push_back(row);
  }
  size_t nextDeleted = 0;
  // deleted is in ascending index order. Each call writes the still-unwritten deletions below
  // limit, using their original values when the table keeps them.
  auto writeDeletedBefore = [&](uint32_t limit) {
    for (; nextDeleted < deleted.size() && deleted[nextDeleted] < limit; ++nextDeleted) {
      // s is overwritten here, which is why the row loop clears it after calling this.
      s = "<rs:delete>\n";
      AppendRow(s, table, deleted[nextDeleted], names, originalsOf(deleted[nextDeleted]));
      s += "</rs:delete>\n";
      out << s;
    }
  };
  for (uint32_t row : rows) {
    writeDeletedBefore(row);
    s.clear();
    const uint8_t state = table.states[row];
    // The new flag is tested first, so a new row that is also marked modified is still written as
    // an insert.
    if (state & kRowNew) {
      s += "<rs:insert>\n";
      AppendRow(s, table, row, names, nullptr);
      s += "</rs:insert>\n";
    } else if ((state & kRowModified) && originalsOf(row)) {
      s += "<rs:update>\n<rs:original>\n";
      AppendRow(s, table, row, names, originalsOf(row));
      s += "</rs:original>\n";
      // The current row names only the fields marked changed, with those now Null listed in
      // rs:forcenull. The reader fills in the rest from the original.
      AppendRow(s, table, row, names, nullptr, &table.originals.at(row).changed);
      s += "</rs:update>\n";
    } else {
      AppendRow(s, table, row, names, nullptr);
    }
    out << s;
  }
  // Deletions beyond the last written row are written after it.
  writeDeletedBefore(UINT32_MAX);
  out << "</rs:data>\n</xml>\n";
}

std::shared_ptr<Table> ReadRecordsetXml(std::istream& in) {
  // The whole stream is read into memory before parsing begins.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a stream error fails here; malformed or empty text fails later, in Read.
  if (in.bad()) ThrowAdoError(adErrReadFile, "Open");
  return RecordsetXmlReader(std::move(text)).Read();
}

}  // namespace corvana::recordset_detail
