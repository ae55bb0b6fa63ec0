// Form files: JSON text <-> a checked description of the form <-> a live Form.
//
// Loading runs in two passes. Parse turns the text into FormData, checking every member and every
// property value against the registry's classes; only when the whole file passed does Build make
// the form and its controls, each restored from its bag. Build itself raises only what no check
// can foresee (a control's factory failing), and then the half-made form is simply destroyed.
#include <corvana/framework/form_file.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>

#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/png_writer.h>
#include <corvana/util/base64.h>

namespace corvana {

namespace {

using Json = nlohmann::ordered_json;

// Every check in this file reports through here, so each message starts with the dotted path of
// the member at fault (for example "controls[2].left: expected a whole number ..."). All of them
// share kErrInvalidFileFormat, the number LoadForm looks for when it swaps in the file's path as
// the error's source.
[[noreturn]] void Fail(const std::string& place, const std::string& problem) {
  throw Error(kErrInvalidFileFormat, place + ": " + problem, "Form file");
}

// --- the checked description of a file ------------------------------------------------------------

struct ControlData {
  std::string type;
  std::string name;
  // Empty when the control sits directly on the form; otherwise the name of a container control
  // that appears earlier in the file.
  std::string container;
  Placement placement;
  // Left empty when the file has no tabIndex; Build then leaves the control wherever Insert placed
  // it in the tab order.
  std::optional<int> tab_index;
  // Holds true when the member is absent, so only an explicit false turns the tab stop off.
  bool tab_stop = true;
  bool is_default = false;
  bool is_cancel = false;
  // Holds the control's properties under the keys as written in the file; Build passes a pointer
  // to it to Insert so the new control can restore itself from it.
  PropertyBag bag;
};

// Each optional stays empty when the root object lacks that member, and Build calls the matching
// Form setter only for values that are present, so the form keeps its own defaults for the rest.
struct FormData {
  FormOptions options;
  std::optional<OLE_COLOR> back_color;
  std::optional<OLE_COLOR> fore_color;
  std::optional<FontDesc> font;
  std::optional<XPTheme> color_scheme;
  std::optional<int16_t> scale_mode;
  std::optional<bool> key_preview;
  std::vector<ControlData> controls;
};

// --- reading JSON values ------------------------------------------------------------------------------

std::string Member(const std::string& place, std::string_view name) {
  // An empty place yields the bare name, so root members are reported as "caption" and not
  // ".caption".
  return place.empty() ? std::string(name) : place + "." + std::string(name);
}

void ExpectObject(const Json& j, const std::string& place) {
  if (!j.is_object()) Fail(place, "expected an object");
}

// Rejects members outside `allowed` (misspellings would otherwise vanish on the next save).
void OnlyMembers(const Json& j, const std::string& place, std::initializer_list<std::string_view> allowed) {
  // Keys are compared exactly against the allowed list, one linear search per member.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
      Fail(Member(place, it.key()), "unknown member");
  }
}

bool ReadBool(const Json& j, const std::string& place) {
  if (!j.is_boolean()) Fail(place, "expected true or false");
  return j.get<bool>();
}

std::string ReadString(const Json& j, const std::string& place) {
  if (!j.is_string()) Fail(place, "expected a string");
  return j.get<std::string>();
}

double ReadNumber(const Json& j, const std::string& place) {
  // Both integer and fractional JSON numbers are accepted here; each is returned as a double.
  if (!j.is_number()) Fail(place, "expected a number");
  return j.get<double>();
}

// Fractional JSON numbers are refused even when whole, so "2.0" fails where "2" passes.
int64_t ReadWhole(const Json& j, const std::string& place, int64_t low, int64_t high) {
  if (!j.is_number()) Fail(place, "expected a number");
  std::string range = "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  if (j.is_number_float()) Fail(place, range);
  // The parser stores non-negative literals as unsigned. The value is compared with `high` while
  // still unsigned, so a number such as 2^63 is refused and not wrapped negative by the cast
  // below.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(high)) Fail(place, range);
    return static_cast<int64_t>(u);
  }
  int64_t v = j.get<int64_t>();
  if (v < low || v > high) Fail(place, range);
  return v;
}

OLE_COLOR ReadColor(const Json& j, const std::string& place) {
  // The range covers both the signed and the unsigned reading of a 32-bit colour, so a colour
  // saved either way reads back.
  return static_cast<OLE_COLOR>(ReadWhole(j, place, std::numeric_limits<int32_t>::min(), 0xFFFFFFFFll));
}

std::string Base64Of(const std::vector<uint8_t>& bytes) { return Base64Encode(bytes.data(), bytes.size()); }

// Form files hold Base64 as it is written: padded groups of four, nothing between them. Text
// broken into lines or missing its padding was not written by us and is refused, so a saved form
// reads back to exactly the bytes it was saved from.
std::vector<uint8_t> ReadBase64(const Json& j, const std::string& place) {
  const std::string text = ReadString(j, place);
  // Requiring a length that is a multiple of four, with no whitespace, refuses "QUJ" or text
  // broken across lines before decoding. A decoder failure is reported at the same place.
  if (text.size() % 4 != 0 || text.find_first_of(" \t\r\n") != std::string::npos) Fail(place, "not valid base64");
  try {
    return Base64Decode(text);
  } catch (const Error&) {
    Fail(place, "not valid base64");
  }
}

FontDesc ReadFont(const Json& j, const std::string& place) {
  ExpectObject(j, place);
  OnlyMembers(j, place, {"name", "size", "bold", "italic", "underline", "strikethrough", "charset"});
  FontDesc font;
  // The name must be present and non-empty. Every other member may be absent and then keeps
  // FontDesc's default.
  if (!j.contains("name")) Fail(place, "a font needs a name");
  font.name = ReadString(j.at("name"), Member(place, "name"));
  if (font.name.empty()) Fail(Member(place, "name"), "a font needs a name");
  if (j.contains("size")) {
    font.size = ReadNumber(j.at("size"), Member(place, "size"));
    // Zero and negative sizes are refused, and so is NaN, because the comparison is written as a
    // negation.
    if (!(font.size > 0 && font.size <= 2048)) Fail(Member(place, "size"), "expected a size from 0 to 2048 points");
  }
  if (j.contains("bold")) font.bold = ReadBool(j.at("bold"), Member(place, "bold"));
  if (j.contains("italic")) font.italic = ReadBool(j.at("italic"), Member(place, "italic"));
  if (j.contains("underline")) font.underline = ReadBool(j.at("underline"), Member(place, "underline"));
  if (j.contains("strikethrough"))
    font.strikethrough = ReadBool(j.at("strikethrough"), Member(place, "strikethrough"));
  if (j.contains("charset")) font.charset = static_cast<int16_t>(ReadWhole(j.at("charset"), Member(place, "charset"), -32768, 32767));
  return font;
}

Json WriteFont(const FontDesc& font) {
  // Every member is written, even defaults, so a saved font reads back identical without relying
  // on ReadFont's defaults.
  return Json{{"name", font.name},           {"size", font.size},
              {"bold", font.bold},           {"italic", font.italic},
              {"underline", font.underline}, {"strikethrough", font.strikethrough},
              {"charset", font.charset}};
}

// The single member of a tagged value object ({"bytes": ...}); empty when `j` is not one.
std::string TagOf(const Json& j) {
  // Tags are tried in this order, and the first one found wins. With {"bytes": ..., "date": ...}
  // the result is "bytes", and the caller's OnlyMembers then refuses the stray "date".
  if (!j.is_object()) return {};
  for (std::string_view tag : {"font", "picture", "bytes", "date", "currency", "error", "null", "array"})
    if (j.contains(tag)) return std::string(tag);
  return {};
}

PicturePtr ReadPicture(const Json& j, const std::string& place) {
  // Callers reach this only after TagOf has found "picture", so at("picture") cannot miss.
  OnlyMembers(j, place, {"picture", "pictureType"});
  const Json& data = j.at("picture");
  // A null picture means "no picture" and yields an empty pointer; WritePicture writes an empty
  // picture this way.
  if (data.is_null()) return nullptr;
  std::vector<uint8_t> bytes = ReadBase64(data, Member(place, "picture"));
  PictureType type = PictureType::Bitmap;
  // When "pictureType" is absent the picture is a bitmap; only "bitmap" and "icon" are accepted.
  if (j.contains("pictureType")) {
    std::string kind = ReadString(j.at("pictureType"), Member(place, "pictureType"));
    if (kind == "icon") {
      type = PictureType::Icon;
    } else if (kind != "bitmap") {
      Fail(Member(place, "pictureType"), "expected \"bitmap\" or \"icon\"");
    }
  }
  try {
    // The bytes are decoded only to get their pixels. The stored picture keeps the pixels and the
    // type named in the file.
    Picture picture = Picture::FromBytes(bytes);
    return std::make_shared<Picture>(type, std::move(picture.Pixels()));
  } catch (const Error& e) {
    Fail(Member(place, "picture"), "not a readable picture (" + e.Description() + ")");
  }
}

// Parses an optional sign, whole digits, and up to four decimals. "12.34" gives whole 12, fraction
// 34 with places 2, padded to 3400. More than four decimals stops the loop early and leaves
// characters behind, so "1.23456" is refused and not rounded. ".5" and "5." pass, but "", "-" and
// "." do not.
std::optional<Currency> ParseCurrency(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t whole = 0;
  int digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    // This check stops `whole * 10` from overflowing int64 long before the exact limit is tested
    // below.
    if (whole > 922337203685476ll) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  int64_t fraction = 0;
  int places = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9' && places < 4; ++i, ++places)
      fraction = fraction * 10 + (text[i] - '0');
  }
  if (i != text.size() || (digits == 0 && places == 0)) return std::nullopt;
  for (int p = places; p < 4; ++p) fraction *= 10;
  // The limit applies to the magnitude before the sign is applied, so the largest amount accepted
  // on either side is 922337203685477.5807.
  if (whole > 922337203685477ll || (whole == 922337203685477ll && fraction > 5807)) return std::nullopt;
  int64_t scaled = whole * Currency::kScale + fraction;
  return Currency::FromScaled(negative ? -scaled : scaled);
}

std::string CurrencyText(Currency c) {
  // Negating in unsigned arithmetic keeps the most negative scaled value from overflowing.
  uint64_t magnitude = c.scaled < 0 ? uint64_t(0) - uint64_t(c.scaled) : uint64_t(c.scaled);
  char buffer[48];
  // Four decimals are always written, so -12.34 becomes "-12.3400", the same shape ParseCurrency
  // reads.
  std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", c.scaled < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / Currency::kScale),
                static_cast<unsigned long long>(magnitude % Currency::kScale));
  return buffer;
}

Variant ReadPlainVariant(const Json& j, const std::string& place);

// A value of a key the control's table does not know: kept as it is written.
PropertyValue ReadUntypedValue(const Json& j, const std::string& place) {
  // Font and picture tags become their own PropertyValue alternatives; everything else becomes a
  // Variant.
  std::string tag = TagOf(j);
  if (tag == "font") {
    OnlyMembers(j, place, {"font"});
    return ReadFont(j.at("font"), Member(place, "font"));
  }
  if (tag == "picture") return ReadPicture(j, place);
  return ReadPlainVariant(j, place);
}

// Turns any JSON value or tagged object into a Variant. A plain JSON array falls to the default
// case and is refused; arrays must use the {"array": [...]} tag.
Variant ReadPlainVariant(const Json& j, const std::string& place) {
  switch (j.type()) {
    case Json::value_t::null:
      return Variant();
    case Json::value_t::boolean:
      return Variant(j.get<bool>());
    case Json::value_t::string:
      return Variant(j.get<std::string>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      // An unsigned number beyond int64 becomes a double and may lose its low digits.
      if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
        return Variant(j.get<double>());
      int64_t v = j.get<int64_t>();
      // Whole numbers are narrowed to 32 bits when they fit, so 7 reads as a 32-bit value and
      // 5000000000 as a 64-bit one.
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return Variant(static_cast<int32_t>(v));
      return Variant(v);
    }
    case Json::value_t::number_float:
      return Variant(j.get<double>());
    case Json::value_t::object:
      break;
    default:
      Fail(place, "expected a value");
  }
  std::string tag = TagOf(j);
  if (tag == "bytes") {
    OnlyMembers(j, place, {"bytes"});
    return Variant(ReadBase64(j.at("bytes"), Member(place, "bytes")));
  }
  if (tag == "date") {
    OnlyMembers(j, place, {"date"});
    // A date is stored as its serial number, the value WritePlainVariant writes from Serial().
    return Variant(Date(ReadNumber(j.at("date"), Member(place, "date"))));
  }
  if (tag == "currency") {
    OnlyMembers(j, place, {"currency"});
    std::optional<Currency> c = ParseCurrency(ReadString(j.at("currency"), Member(place, "currency")));
    if (!c) Fail(Member(place, "currency"), "expected an amount such as \"12.3400\"");
    return Variant(*c);
  }
  if (tag == "error") {
    OnlyMembers(j, place, {"error"});
    return Variant::Error(static_cast<int32_t>(
        ReadWhole(j.at("error"), Member(place, "error"), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
  }
  if (tag == "null") {
    OnlyMembers(j, place, {"null"});
    // {"null": false} is refused, so the tag has only one spelling.
    if (!ReadBool(j.at("null"), Member(place, "null"))) Fail(Member(place, "null"), "expected true");
    return Variant::Null();
  }
  if (tag == "array") {
    OnlyMembers(j, place, {"array", "lowerBound"});
    const Json& items = j.at("array");
    if (!items.is_array()) Fail(Member(place, "array"), "expected an array");
    std::vector<Variant> values;
    // Items are read recursively as plain variants, so nested arrays are allowed but fonts and
    // pictures inside an array are not.
    for (size_t i = 0; i < items.size(); ++i)
      values.push_back(ReadPlainVariant(items[i], Member(place, "array") + "[" + std::to_string(i) + "]"));
    int32_t lower = 0;
    if (j.contains("lowerBound"))
      lower = static_cast<int32_t>(ReadWhole(j.at("lowerBound"), Member(place, "lowerBound"), -2147483647ll, 2147483647ll));
    return Variant::Array(std::move(values), lower);
  }
  Fail(place, "expected a value (a number, string, Boolean, null or a tagged object such as {\"bytes\": ...})");
}

// A value of a key the control's table knows: it must have the row's type.
PropertyValue ReadTypedValue(const Json& j, const std::string& place, PropertyType type) {
  // The row's type fixes both the JSON shape and the Variant subtype. For example, an Integer row
  // takes only whole numbers from -32768 to 32767 and stores a 16-bit value.
  switch (type) {
    case PropertyType::Boolean:
      return Variant(ReadBool(j, place));
    case PropertyType::Integer:
      return Variant(static_cast<int16_t>(ReadWhole(j, place, -32768, 32767)));
    case PropertyType::Long:
    case PropertyType::Enum:
      return Variant(static_cast<int32_t>(
          ReadWhole(j, place, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    case PropertyType::Color:
      // The colour is stored as the signed 32-bit pattern of the value ReadColor returned.
      return Variant(static_cast<int32_t>(ReadColor(j, place)));
    case PropertyType::Single: {
      double v = ReadNumber(j, place);
      // Only the magnitude is checked. A value inside float range may still lose precision in the
      // cast below.
      if (std::fabs(v) > std::numeric_limits<float>::max()) Fail(place, "expected a number within Single range");
      return Variant(static_cast<float>(v));
    }
    case PropertyType::Double:
      return Variant(ReadNumber(j, place));
    case PropertyType::String:
      return Variant(ReadString(j, place));
    case PropertyType::Font:
      if (TagOf(j) != "font") Fail(place, "expected a font {\"font\": {...}}");
      OnlyMembers(j, place, {"font"});
      return ReadFont(j.at("font"), Member(place, "font"));
    case PropertyType::Picture:
      if (TagOf(j) != "picture") Fail(place, "expected a picture {\"picture\": \"<base64 PNG>\"}");
      return ReadPicture(j, place);
    case PropertyType::Bytes:
      if (TagOf(j) != "bytes") Fail(place, "expected a byte array {\"bytes\": \"<base64>\"}");
      OnlyMembers(j, place, {"bytes"});
      return Variant(ReadBase64(j.at("bytes"), Member(place, "bytes")));
  }
  // Reached only when `type` holds a value none of the cases above name.
  Fail(place, "unsupported property type");
}


// `earlier` holds the controls already read, in file order. Duplicate names and container
// references are checked only against them, so a container must come before the controls it holds.
ControlData ReadControl(const Json& j, const std::string& place, const ControlRegistry& registry,
                        const std::vector<ControlData>& earlier) {
  ExpectObject(j, place);
  OnlyMembers(j, place, {"type", "name", "container", "left", "top", "width", "height", "visible", "tabIndex",
                         "tabStop", "default", "cancel", "properties"});
  ControlData c;
  if (!j.contains("type")) Fail(Member(place, "type"), "missing");
  c.type = ReadString(j.at("type"), Member(place, "type"));
  const ControlClass* cls = registry.Find(c.type);
  if (cls == nullptr) Fail(Member(place, "type"), "unknown control type \"" + c.type + "\"");
  // The class's own name is kept, not the spelling from the file, so Build's registry.Create and
  // later saves see one consistent name.
  c.type = cls->Name();
  if (!j.contains("name")) Fail(Member(place, "name"), "missing");
  c.name = ReadString(j.at("name"), Member(place, "name"));
  if (!IsControlName(c.name)) Fail(Member(place, "name"), "\"" + c.name + "\" is not a control name");
  // Names are compared with vbTextCompare, so "Text1" and "TEXT1" count as the same name.
  for (const ControlData& e : earlier)
    if (StrComp(e.name, c.name, vbTextCompare) == 0)
      Fail(Member(place, "name"), "a control named \"" + c.name + "\" already exists");
  if (j.contains("container") && !j.at("container").is_null()) {
    c.container = ReadString(j.at("container"), Member(place, "container"));
    auto holder = std::find_if(earlier.begin(), earlier.end(),
                               [&](const ControlData& e) { return StrComp(e.name, c.container, vbTextCompare) == 0; });
    // holder->type came from an earlier successful Find, so looking it up again yields a class.
    if (holder == earlier.end() || !registry.Find(holder->type)->Traits().is_container)
      Fail(Member(place, "container"), "no earlier container control named \"" + c.container + "\"");
  }
  // The limit is 32767 * 15 = 491505 twips. Left and top may be negative by the same amount, width
  // and height may not, and members that are absent keep Placement's defaults.
  constexpr int64_t kTwipsLimit = 32767 * 15;
  auto twips = [&](const char* name, int& out, int64_t low) {
    if (j.contains(name)) out = static_cast<int>(ReadWhole(j.at(name), Member(place, name), low, kTwipsLimit));
  };
  twips("left", c.placement.Left, -kTwipsLimit);
  twips("top", c.placement.Top, -kTwipsLimit);
  twips("width", c.placement.Width, 0);
  twips("height", c.placement.Height, 0);
  if (j.contains("visible")) c.placement.Visible = ReadBool(j.at("visible"), Member(place, "visible"));
  if (j.contains("tabIndex")) c.tab_index = static_cast<int>(ReadWhole(j.at("tabIndex"), Member(place, "tabIndex"), 0, 32767));
  if (j.contains("tabStop")) c.tab_stop = ReadBool(j.at("tabStop"), Member(place, "tabStop"));
  // false is accepted for any class; true only for classes whose traits say acts_as_button.
  for (auto [member, flag] : {std::pair{"default", &c.is_default}, std::pair{"cancel", &c.is_cancel}}) {
    if (!j.contains(member)) continue;
    *flag = ReadBool(j.at(member), Member(place, member));
    if (*flag && !cls->Traits().acts_as_button) Fail(Member(place, member), c.type + " cannot be a default or cancel button");
  }
  if (j.contains("properties")) {
    const Json& props = j.at("properties");
    std::string where = Member(place, "properties");
    ExpectObject(props, where);
    for (auto it = props.begin(); it != props.end(); ++it) {
      std::string at = Member(where, it.key());
      // JSON allows "Caption" and "caption" side by side in one object; whether they clash is
      // decided by the bag's Contains lookup.
      if (c.bag.Contains(it.key())) Fail(at, "the key appears twice (keys ignore case)");
      const PropertyInfo* row = cls->FindByKey(it.key());
      // Keys the class's table knows must have their row's type. Other keys are read loosely and
      // kept in the bag, so they survive to the next save.
      PropertyValue value = row ? ReadTypedValue(it.value(), at, row->type) : ReadUntypedValue(it.value(), at);
      // Whichever alternative was read (Variant, FontDesc or PicturePtr) is written under the key
      // exactly as it appears in the file.
      std::visit([&](const auto& v) { c.bag.WriteProperty(it.key(), v); }, value);
    }
  }
  return c;
}

// Checks the whole file and returns its description without creating any form object, so a bad
// file leaves nothing behind.
FormData Parse(std::string_view text, const ControlRegistry& registry) {
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // The parser's message carries the place ("... at line 3, column 7: syntax error ...").
    std::string what = e.what();
    size_t at = what.find("at line ");
    size_t colon = at == std::string::npos ? std::string::npos : what.find(": ", at);
    if (colon != std::string::npos)
      Fail(what.substr(at + 3, colon - at - 3), "not valid JSON (" + what.substr(colon + 2) + ")");
    // When the message has no position, only the exception's bracketed id prefix is removed before
    // the text is reported.
    size_t detail = what.find("] ");
    Fail("form file", "not valid JSON (" + (detail == std::string::npos ? what : what.substr(detail + 2)) + ")");
  }
  ExpectObject(root, "form file");
  OnlyMembers(root, "", {"corvanaForm", "name", "caption", "left", "top", "width", "height", "backColor", "foreColor",
                         "font", "colorScheme", "scaleMode", "keyPreview", "controls"});
  if (!root.contains("corvanaForm")) Fail("corvanaForm", "missing: this is not a form file");
  int64_t version = ReadWhole(root.at("corvanaForm"), "corvanaForm", 1, std::numeric_limits<int32_t>::max());
  // Files written by an older version number are read; only newer ones are refused.
  if (version > kFormFileVersion)
    Fail("corvanaForm", "version " + std::to_string(version) + " is newer than this library reads (" +
                            std::to_string(kFormFileVersion) + ")");

  FormData form;
  FormOptions& o = form.options;
  if (root.contains("name")) {
    o.Name = ReadString(root.at("name"), "name");
    if (!IsControlName(o.Name)) Fail("name", "\"" + o.Name + "\" is not a form name");
  }
  if (root.contains("caption")) o.Caption = ReadString(root.at("caption"), "caption");
  constexpr int64_t kTwipsLimit = 32767 * 15;
  auto twips = [&](const char* name, int& out, int64_t low) {
    if (root.contains(name)) out = static_cast<int>(ReadWhole(root.at(name), name, low, kTwipsLimit));
  };
  twips("left", o.Left, -kTwipsLimit);
  twips("top", o.Top, -kTwipsLimit);
  twips("width", o.Width, 0);
  twips("height", o.Height, 0);
  if (root.contains("backColor")) form.back_color = ReadColor(root.at("backColor"), "backColor");
  if (root.contains("foreColor")) form.fore_color = ReadColor(root.at("foreColor"), "foreColor");
  if (root.contains("font")) form.font = ReadFont(root.at("font"), "font");
  if (root.contains("colorScheme"))
    form.color_scheme = static_cast<XPTheme>(ReadWhole(root.at("colorScheme"), "colorScheme", -1, 2));
  if (root.contains("scaleMode")) {
    int64_t mode = ReadWhole(root.at("scaleMode"), "scaleMode", 1, 3);
    form.scale_mode = static_cast<int16_t>(mode);
  }
  if (root.contains("keyPreview")) form.key_preview = ReadBool(root.at("keyPreview"), "keyPreview");
  if (root.contains("controls")) {
    const Json& list = root.at("controls");
    if (!list.is_array()) Fail("controls", "expected an array");
    for (size_t i = 0; i < list.size(); ++i)
      form.controls.push_back(ReadControl(list[i], "controls[" + std::to_string(i) + "]", registry, form.controls));
  }
  // Counting happens after all controls are read, so the error names the second one found. If
  // controls[0] and controls[3] are both default, the failure is at controls[3].default.
  int defaults = 0;
  int cancels = 0;
  for (size_t i = 0; i < form.controls.size(); ++i) {
    std::string place = "controls[" + std::to_string(i) + "]";
    if (form.controls[i].is_default && ++defaults > 1) Fail(Member(place, "default"), "a second default button");
    if (form.controls[i].is_cancel && ++cancels > 1) Fail(Member(place, "cancel"), "a second cancel button");
  }
  return form;
}

// `data` is taken by value so each control's bag can be handed to Insert by pointer. UserMode
// always comes from the load options, never from the file.
std::unique_ptr<Form> Build(Application& app, FormData data, const FormLoadOptions& options,
                            const ControlRegistry& registry) {
  data.options.UserMode = options.UserMode;
  auto form = std::make_unique<Form>(app, data.options);
  if (data.back_color) form->BackColor(*data.back_color);
  if (data.fore_color) form->ForeColor(*data.fore_color);
  if (data.font) form->Font(*data.font);
  if (data.color_scheme) form->StoreColorScheme(*data.color_scheme);
  if (data.scale_mode) form->ScaleMode(*data.scale_mode);
  if (data.key_preview) form->KeyPreview(*data.key_preview);
  for (ControlData& c : data.controls) {
    Placement placement = c.placement;
    // Parse guaranteed that every container appears earlier in the list, so by this point it has
    // already been inserted and can be found by name.
    placement.Container = c.container.empty() ? nullptr : form->Controls(c.container);
    // registry.Create or Insert may throw; unwinding then destroys `form` together with the
    // controls made so far.
    Control& made = form->Insert(registry.Create(c.type), c.name, placement, &c.bag);
    Extender& ext = form->ExtenderOf(made);
    ext.TabStop(c.tab_stop);
    if (c.is_default) ext.Default(true);
    if (c.is_cancel) ext.Cancel(true);
  }
  // Tab order: each control moved to its place, lowest index first, so every place holds.
  std::vector<size_t> order(data.controls.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Controls without an index sort last, as INT32_MAX, and are skipped below. The sort is stable,
  // so equal indexes keep file order. For A:2, B:0, C:1, the indexes are set in the order B=0,
  // C=1, A=2.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return data.controls[a].tab_index.value_or(INT32_MAX) < data.controls[b].tab_index.value_or(INT32_MAX);
  });
  for (size_t i : order) {
    if (!data.controls[i].tab_index) continue;
    // Each control is found again by name, the same name it was inserted under above.
    form->ExtenderOf(*form->Controls(data.controls[i].name)).TabIndex(*data.controls[i].tab_index);
  }
  return form;
}

// --- writing ------------------------------------------------------------------------------------------

Json WritePlainVariant(const Variant& v, const std::string& place) {
  // Whole-number subtypes are all written as plain JSON integers. Reading them back without a
  // typed row gives a 32-bit or 64-bit value by size, not the original subtype.
  switch (v.VarType()) {
    case vbEmpty:
      return nullptr;
    case vbNull:
      return Json{{"null", true}};
    case vbBoolean:
      return CBool(v);
    case vbByte:
    case vbInteger:
    case vbLong:
    case vbLongLong:
      return CLngLng(v);
    case vbSingle:
    case vbDouble: {
      // NaN is the starting value so that a failed conversion falls into the finiteness check
      // below, together with NaN and infinity. JSON has no literal for any of them.
      double d = std::numeric_limits<double>::quiet_NaN();
      try {
        d = CDbl(v);
      } catch (const Error&) {
        // An infinite Double does not convert; it is refused below with the other non-finite values.
      }
      if (!std::isfinite(d)) Fail(place, "a number that is not finite has no form in a form file");
      return d;
    }
    case vbCurrency:
      return Json{{"currency", CurrencyText(CCur(v))}};
    case vbDate:
      return Json{{"date", CDate(v).Serial()}};
    case vbString:
      return std::string(v.StringView());
    case vbError:
      return Json{{"error", v.ErrorCode()}};
    default:
      break;
  }
  // Byte arrays are tested before general arrays, so they are written compactly as Base64 and not
  // item by item.
  if (v.IsByteArray()) return Json{{"bytes", Base64Of(v.ByteArray())}};
  if (v.IsArray()) {
    Json items = Json::array();
    for (size_t i = 0; i < v.ArrayItems().size(); ++i)
      items.push_back(WritePlainVariant(v.ArrayItems()[i], place + "[" + std::to_string(i) + "]"));
    // The lower bound is always written, so the array reads back with the same bounds.
    return Json{{"array", items}, {"lowerBound", v.LBound()}};
  }
  // Reached for any variant kind not handled above, for example an object that WriteValue did not
  // turn into a font or picture.
  Fail(place, "a " + TypeName(v) + " value has no form in a form file");
}

Json WritePicture(const PicturePtr& picture) {
  // Both a null pointer and an empty picture are written as {"picture": null}, which ReadPicture
  // turns back into an empty pointer.
  if (!picture || picture->IsEmpty()) return Json{{"picture", nullptr}};
  // The pixels are always re-encoded as PNG, whatever bytes the picture was first read from.
  return Json{{"picture", Base64Of(EncodePng(picture->Pixels()))},
              {"pictureType", picture->Type() == PictureType::Icon ? "icon" : "bitmap"}};
}

// Font and picture alternatives are handled first, then variants holding a font or picture object.
// Only then is the value treated as a plain variant.
Json WriteValue(const PropertyValue& value, const PropertyInfo* row, const std::string& place) {
  if (const FontDesc* font = std::get_if<FontDesc>(&value)) return Json{{"font", WriteFont(*font)}};
  if (const PicturePtr* picture = std::get_if<PicturePtr>(&value)) return WritePicture(*picture);
  const Variant& v = std::get<Variant>(value);
  if (v.IsObject()) {
    if (auto font = v.ObjectAs<FontDesc>()) return Json{{"font", WriteFont(*font)}};
    if (v.IsNothing()) return Json{{"picture", nullptr}};
    if (auto picture = v.ObjectAs<Picture>()) return WritePicture(picture);
  }
  // Numeric values under a Color row are written as unsigned numbers, inside the range ReadColor
  // accepts.
  if (row != nullptr && row->type == PropertyType::Color && v.IsNumber()) return VariantTo<uint32_t>(v);
  return WritePlainVariant(v, place);
}

void WriteTextFile(const std::string& path, const std::string& text) {
  namespace fs = std::filesystem;
  // The text is written to "<path>.saving" and then renamed onto the target, so a failed write
  // leaves any existing file as it was.
  fs::path target(path);
  fs::path temp = target;
  temp += ".saving";
  {
    // The inner scope closes the stream before the rename below.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw Error(kErrPathAccess, "Path/File access error: " + path, "Form file");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      // Errors from removing the temporary file are ignored, so the write error is the one raised.
      std::error_code ignored;
      fs::remove(temp, ignored);
      throw Error(kErrPathAccess, "Path/File access error: " + path, "Form file");
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw Error(kErrPathAccess, "Path/File access error: " + path + " (" + ec.message() + ")", "Form file");
  }
}

}  // namespace

// ordered_json keeps insertion order, so the members appear in the file in the order they are
// assigned here. Every form member is written, not only the ones that differ from defaults.
std::string FormToText(const Form& form) {
  Json root;
  root["corvanaForm"] = kFormFileVersion;
  root["name"] = form.Name();
  root["caption"] = form.Caption();
  root["left"] = form.Left();
  root["top"] = form.Top();
  root["width"] = form.Width();
  root["height"] = form.Height();
  root["backColor"] = form.BackColor();
  root["foreColor"] = form.ForeColor();
  root["font"] = WriteFont(form.Font());
  root["colorScheme"] = static_cast<int>(form.ColorScheme());
  root["scaleMode"] = form.ScaleMode();
  root["keyPreview"] = form.KeyPreview();
  Json controls = Json::array();
  std::vector<Control*> list = form.Controls();
  for (size_t i = 0; i < list.size(); ++i) {
    const Control& c = *list[i];
    const Extender& ext = form.ExtenderOf(c);
    std::string place = "controls[" + std::to_string(i) + "]";
    Json entry;
    entry["type"] = c.TypeName();
    entry["name"] = ext.Name();
    // The container is written by its extender name, the name Parse looks up among earlier
    // controls.
    if (ext.Container() != nullptr) entry["container"] = form.ExtenderOf(*ext.Container()).Name();
    entry["left"] = ext.Left();
    entry["top"] = ext.Top();
    entry["width"] = ext.Width();
    entry["height"] = ext.Height();
    entry["visible"] = ext.Visible();
    // The tab index is always written, so Build restores the full tab order.
    entry["tabIndex"] = ext.TabIndex();
    entry["tabStop"] = ext.TabStop();
    if (ext.Default()) entry["default"] = true;
    if (ext.Cancel()) entry["cancel"] = true;
    // A fresh bag receives only what the control writes. Each key is then looked up in the class
    // table so Color rows are written as unsigned numbers.
    PropertyBag bag;
    c.WriteProperties(bag);
    Json props = Json::object();
    for (const PropertyEntry& e : bag)
      props[e.key] = WriteValue(e.value, c.Class().FindByKey(e.key), place + ".properties." + e.key);
    entry["properties"] = std::move(props);
    controls.push_back(std::move(entry));
  }
  root["controls"] = std::move(controls);
  // The output is indented by two spaces and ends with a newline.
  return root.dump(2) + "\n";
}

// The whole text is built before the disk is touched, so a value that cannot be written leaves the
// file unchanged.
void SaveForm(const Form& form, const std::string& path) { WriteTextFile(path, FormToText(form)); }

std::unique_ptr<Form> FormFromText(Application& app, std::string_view text, const FormLoadOptions& options,
                                   const ControlRegistry& registry) {
  // Parse finishes before Build starts, so nothing is built from invalid text.
  return Build(app, Parse(text, registry), options, registry);
}

std::unique_ptr<Form> LoadForm(Application& app, const std::string& path, const FormLoadOptions& options,
                               const ControlRegistry& registry) {
  std::error_code ec;
  // The error code is ignored, so any failure to inspect the path is reported as "file not found".
  if (!std::filesystem::is_regular_file(path, ec)) throw Error(kErrNoSuchFile, "File not found: " + path, "Form file");
  std::ifstream in(path, std::ios::binary);
  // The file is read whole and in binary, so its bytes reach the JSON parser unchanged.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream failure other than reaching the end of the file is reported as an access error.
  if (!in && !in.eof()) throw Error(kErrPathAccess, "Path/File access error: " + path, "Form file");
  try {
    return FormFromText(app, text, options, registry);
  } catch (const Error& e) {
    // Only format errors are rethrown, with the path as their source in place of "Form file".
    // Errors from a control's factory pass through unchanged.
    if (e.Number() != kErrInvalidFileFormat) throw;
    throw Error(e.Number(), e.Description(), path);
  }
}

}  // namespace corvana
