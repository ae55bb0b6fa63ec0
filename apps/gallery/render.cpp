// `corvana-gallery render`: one control of a registered type, with properties set by name and a
// state reached through real input, painted on a headless form and written as PNG.
//
// Properties go through the control's property table, so every name a form file or the designer
// knows is accepted and nothing else is. Values are read by the property's type; a value that does
// not fit is refused before anything is painted.
#include "render.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include <corvana/framework/control_registry.h>
#include <corvana/framework/form.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/window.h>
#include <corvana/render/picture.h>

namespace corvana::gallery {

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A whole number in decimal (optionally signed) or the host's hex form &H...& (the trailing &
// optional). Refuses anything else, and values outside [lo, hi].
int64_t ParseWhole(const std::string& text, int64_t lo, int64_t hi, const std::string& what) {
  std::string t = text;
  int base = 10;
  // Only &H or &h followed by at least one character switches to hex; "&HFF&" becomes "FF" in base
  // 16, which is 255, while "&H" alone is parsed as decimal and refused.
  if (t.size() > 2 && (t[0] == '&') && (t[1] == 'H' || t[1] == 'h')) {
    t = t.substr(2);
    if (!t.empty() && t.back() == '&') t.pop_back();
    base = 16;
  }
  // This catches empty input and "&H&", which leaves nothing after stripping.
  if (t.empty()) throw UsageError("'" + text + "' is not a whole number for " + what);
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, base);
  // Refuses overflow (errno), trailing characters such as the x in "12x", and a sign after &H,
  // which strtoll would otherwise accept.
  if (errno != 0 || end == nullptr || *end != '\0' || (base == 16 && (t[0] == '-' || t[0] == '+')))
    throw UsageError("'" + text + "' is not a whole number for " + what);
  if (v < lo || v > hi)
    throw UsageError("'" + text + "' is out of range for " + what + " (" + std::to_string(lo) + " to " +
                     std::to_string(hi) + ")");
  return v;
}

OLE_COLOR ParseColor(const std::string& text, const std::string& what) {
  if (!text.empty() && text[0] == '#') {
    const std::string hex = text.substr(1);
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      throw UsageError("'" + text + "' is not a colour #RRGGBB for " + what);
    // "#FF8000" gives v = 0xFF8000, split into red 255, green 128 and blue 0.
    const unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);
    return RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
  }
  // Every other form accepts the whole signed and unsigned 32-bit range, so both "-1" and
  // "&HFFFFFFFF&" pass before the conversion to OLE_COLOR.
  return static_cast<OLE_COLOR>(ParseWhole(text, INT32_MIN, UINT32_MAX, what));
}

bool ParseBoolean(const std::string& text, const std::string& what) {
  const std::string t = Lower(text);
  // The match ignores case and takes -1 as true alongside 1.
  if (t == "true" || t == "1" || t == "yes" || t == "-1") return true;
  if (t == "false" || t == "0" || t == "no") return false;
  throw UsageError("'" + text + "' is not a Boolean (true or false) for " + what);
}

double ParseNumber(const std::string& text, const std::string& what) {
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Refuses empty text, trailing characters, out-of-range results that set errno, and infinities
  // or NaN.
  if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(v))
    throw UsageError("'" + text + "' is not a number for " + what);
  return v;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, const std::string& what) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read '" + path + "' for " + what);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "Name[,size[,bold][,italic][,underline][,strikethrough]]".
FontDesc ParseFont(const std::string& text, const std::string& what) {
  FontDesc font;
  size_t start = 0;
  int part = 0;
  // Using <= lets a trailing comma yield an empty item: "Arial," fails on an empty size, and
  // "Tahoma,9,bold" gives name Tahoma, size 9 and bold.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(start, comma - start);
    if (part == 0) {
      if (item.empty()) throw UsageError("a font needs a name for " + what);
      font.name = item;
    } else if (part == 1) {
      font.size = static_cast<float>(ParseNumber(item, what + " (font size)"));
      if (font.size <= 0) throw UsageError("a font size must be positive for " + what);
    } else {
      const std::string flag = Lower(item);
      if (flag == "bold") font.bold = true;
      else if (flag == "italic") font.italic = true;
      else if (flag == "underline") font.underline = true;
      else if (flag == "strikethrough") font.strikethrough = true;
      else throw UsageError("unknown font style '" + item + "' for " + what);
    }
    ++part;
    // After the last item, comma equals the text's size, so start passes the end and the loop
    // stops.
    start = comma + 1;
  }
  return font;
}

// Defaults are a 90x28 control in the up state; out stays empty until ParseArguments fills it.
struct RenderOptions {
  std::string type;
  int width = 90;
  int height = 28;
  std::vector<std::pair<std::string, std::string>> sets;
  std::string state = "up";
  std::string out;
};

RenderOptions ParseArguments(const std::vector<std::string>& args) {
  RenderOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // next advances i, so an option's value is never read again as an argument.
    auto next = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--size") {
      const std::string v = next();
      // Lowering accepts 90X28 as well as 90x28; each side must fall between 1 and 4096.
      const size_t x = Lower(v).find('x');
      if (x == std::string::npos) throw UsageError("--size takes WxH, not '" + v + "'");
      o.width = static_cast<int>(ParseWhole(v.substr(0, x), 1, 4096, "--size width"));
      o.height = static_cast<int>(ParseWhole(v.substr(x + 1), 1, 4096, "--size height"));
    } else if (a == "--set") {
      const std::string v = next();
      const size_t eq = v.find('=');
      // The split is at the first '=', so a value may contain '=' or be empty, but the name may
      // not be empty.
      if (eq == std::string::npos || eq == 0) throw UsageError("--set takes Property=Value, not '" + v + "'");
      o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (a == "--state") {
      o.state = Lower(next());
      if (o.state != "up" && o.state != "hover" && o.state != "pressed" && o.state != "focus")
        throw UsageError("--state takes up, hover, pressed or focus, not '" + o.state + "'");
    } else if (a == "--out") {
      o.out = next();
    } else if (o.type.empty() && !a.empty() && a[0] != '-') {
      o.type = a;
    } else {
      throw UsageError("unexpected argument '" + a + "'");
    }
  }
  if (o.type.empty()) throw UsageError("render needs a control type");
  // With no --out, a VelaXPButton in the up state goes to "VelaXPButton-up.png".
  if (o.out.empty()) o.out = o.type + "-" + o.state + ".png";
  return o;
}

}  // namespace

PropertyValue ParsePropertyValue(const PropertyInfo& row, const std::string& text) {
  const std::string what = row.name;
  switch (row.type) {
    case PropertyType::Boolean:
      return Variant(ParseBoolean(text, what));
    case PropertyType::Integer:
      // Integer properties take the 16-bit range, -32768 to 32767.
      return Variant(static_cast<int16_t>(ParseWhole(text, INT16_MIN, INT16_MAX, what)));
    case PropertyType::Long:
    case PropertyType::Enum:
      return Variant(static_cast<int32_t>(ParseWhole(text, INT32_MIN, INT32_MAX, what)));
    case PropertyType::Color:
      return Variant(static_cast<int32_t>(ParseColor(text, what)));
    case PropertyType::Single:
    case PropertyType::Double:
      return Variant(ParseNumber(text, what));
    case PropertyType::String:
      return Variant(text);
    case PropertyType::Font:
      return ParseFont(text, what);
    case PropertyType::Picture:
      // Empty text clears the picture with a null pointer, and below, empty text gives empty
      // bytes.
      if (text.empty()) return PicturePtr{};
      try {
        return std::make_shared<Picture>(Picture::FromFile(text));
      } catch (const Error& e) {
        throw UsageError("cannot load picture '" + text + "' for " + what + ": " + e.Description());
      }
    case PropertyType::Bytes: {
      if (text.empty()) return Variant(std::vector<uint8_t>{});
      return Variant(ReadFileBytes(text, what));
    }
  }
  // Reached only for a property type the switch does not return for.
  throw UsageError("property " + what + " cannot be set from the command line");
}

void ApplyProperty(Control& control, const std::string& name, const std::string& text) {
  const PropertyInfo* row = control.Class().FindByName(name);
  // A row with an empty name is refused just as a missing one is.
  if (row == nullptr || row->name.empty())
    throw UsageError(control.TypeName() + " has no property '" + name + "'");
  const PropertyValue value = ParsePropertyValue(*row, text);
  try {
    // The value is set under the table's own name for the row.
    control.SetProperty(row->name, value);
  } catch (const Error& e) {
    throw UsageError("cannot set " + row->name + " to '" + text + "': " + e.Description());
  }
}

int RunRender(const std::vector<std::string>& args) {
  const RenderOptions o = ParseArguments(args);
  const ControlRegistry& registry = ControlRegistry::Default();
  if (registry.Find(o.type) == nullptr) {
    std::string known;
    for (const std::string& name : registry.TypeNames()) known += (known.empty() ? "" : ", ") + name;
    throw UsageError("unknown control type '" + o.type + "' (known: " + known + ")");
  }

  // The headless desktop is 200 pixels larger than the control each way, leaving room for the
  // form.
  auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, o.width + 200, o.height + 200}, ClockKind::Virtual);
  // The raw pointer is kept before ownership moves into the application, so the mouse can be
  // driven later.
  HeadlessBackend* desktop = backend.get();
  Application app(std::move(backend));
  constexpr int kMargin = 8;
  // The form is the control plus an 8-pixel margin on each side: 90x28 gives 106x44.
  Form form(app, FormOptions{.Name = "frmRender",
                             .Caption = "render",
                             .Width = PixelsToTwips(o.width + 2 * kMargin),
                             .Height = PixelsToTwips(o.height + 2 * kMargin)});
  Control& control = form.Add(o.type, "Control1",
                              Placement{.Left = PixelsToTwips(kMargin), .Top = PixelsToTwips(kMargin),
                                        .Width = PixelsToTwips(o.width), .Height = PixelsToTwips(o.height)},
                              registry);
  // Only the focus state lets the form give the control its focus when it is shown.
  form.ExtenderOf(control).TabStop(o.state == "focus");
  // Properties are applied before Show, so a refused value stops the run before anything is
  // painted.
  for (const auto& [name, value] : o.sets) ApplyProperty(control, name, value);
  form.Show();
  app.DoEvents();

  Window& window = *control.GetWindow();
  // The centre in screen coordinates; for 90x28 that is client point (45,14).
  const Point centre = window.ClientToScreen(Point{window.Width() / 2, window.Height() / 2});
  if (o.state == "hover" || o.state == "pressed") desktop->MouseMove(centre);
  // Pressed moves the mouse and presses the button without releasing it, so the capture shows the
  // held state.
  if (o.state == "pressed") desktop->MouseDown();
  // This second pass delivers the mouse input before the window is saved.
  app.DoEvents();

  // Only the control's window is saved, not the whole form.
  HeadlessBackend::SaveWindowPng(window, o.out);
  std::printf("wrote %s (%dx%d)\n", o.out.c_str(), window.Width(), window.Height());
  return 0;
}

}  // namespace corvana::gallery
