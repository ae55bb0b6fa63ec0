// The control base: life cycle, persistence through the class's table, the ReDraw protocol, the
// window's messages turned into the host's events, hover timer plumbing and the error boundary.
#include <corvana/framework/control.h>

#include <fstream>
#include <iterator>
#include <variant>

#include <corvana/framework/send_keys.h>
#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/pointer.h>
#include <corvana/render/font.h>
#include <corvana/render/my_functions.h>
#include <corvana/render/picture_pointer.h>

namespace corvana {

namespace {

// The font of the paint about to run. Consecutive paints nearly always use the same font (one
// control repainting, or a form of controls in the ambient font), so the last one is kept and
// compared instead of looked up in the font cache on every paint. Fonts never change once made.
const std::shared_ptr<const Font>& PaintFont(const FontDesc& desc) {
  // Each thread keeps its own last font, so no lock is needed. Font::Get runs only on a thread's
  // first paint or when the description differs. The returned reference stays valid until the next
  // call on the same thread.
  thread_local std::shared_ptr<const Font> last;
  if (!last || !(last->Desc() == desc)) last = Font::Get(desc);
  return last;
}

// Answers for a control that has no host yet.
const ControlHost& NoHost() {
  // A function-local static built on first use. Every member gives the ControlHost default, such
  // as user mode true and 15 units per pixel.
  static const ControlHost host;
  return host;
}

// Rethrows the captured exception to recover its type. Error is tried first so its number
// survives, giving "<number> <description>". Other standard exceptions give what(), and anything
// else gives a fixed text.
std::string DescribeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Error& e) {
    return std::to_string(e.Number()) + " " + e.Description();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Only called for button messages from DispatchMouse. Anything that is neither a left nor a right
// message is taken as the middle button.
int16_t ButtonOfMessage(uint32_t number) {
  switch (number) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return vbLeftButton;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return vbRightButton;
    default:
      return vbMiddleButton;
  }
}

// Maps the held MK_ bits to the Button bits: left and middle held gives 1 | 4 = 5.
int16_t ButtonsHeld(uint32_t mouseKeys) {
  int16_t b = 0;
  if (mouseKeys & MK_LBUTTON) b |= vbLeftButton;
  if (mouseKeys & MK_RBUTTON) b |= vbRightButton;
  if (mouseKeys & MK_MBUTTON) b |= vbMiddleButton;
  return b;
}

// Writes one table value, with its default when it has one.
void WriteValue(PropertyBag& bag, const std::string& key, const PropertyValue& value, const PropertyValue* def) {
  // The default is used only when it holds the same alternative as the value. For example, a
  // Variant value with a FontDesc default is written without a default.
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        const V* d = def ? std::get_if<V>(def) : nullptr;
        if (d) {
          bag.WriteProperty(key, v, *d);
        } else {
          bag.WriteProperty(key, v);
        }
      },
      value);
}

// Reads the whole file; an empty file gives an empty vector. An open failure raises the
// file-not-found error and a failed read raises the path-access error, both credited to
// SetProperty.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(kErrNoSuchFile, "File not found: " + path, "SetProperty");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Error(kErrPathAccess, "Path/File access error: " + path, "SetProperty");
  return bytes;
}

// "Tahoma, 10, Bold, Italic": a name, an optional size and optional style words.
FontDesc ParseFontText(std::string_view text) {
  FontDesc font;
  std::vector<std::string> parts;
  size_t start = 0;
  // `start <= size` lets a trailing comma produce one last, empty part. "Tahoma, 10, Bold" splits
  // into "Tahoma", "10" and "Bold", each trimmed of spaces.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    // The length runs up to the comma, or to the end of the text after the last comma.
    std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    parts.emplace_back(part);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Text that is empty or starts with a comma, such as ", 10", has an empty first part and is
  // refused.
  if (parts.empty() || parts[0].empty()) throw Error(kErrBadPropertyValue, "Invalid property value: a font needs a name", "Font");
  font.name = parts[0];
  // Style words match case-insensitively in any order. A size is accepted only as the second part,
  // so "Tahoma, Bold, 10" fails on "10" as an unknown attribute. A size must lie in (0, 2048].
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string word = LCase(parts[i]);
    if (word == "bold") {
      font.bold = true;
    } else if (word == "italic") {
      font.italic = true;
    } else if (word == "underline") {
      font.underline = true;
    } else if (word == "strikethrough" || word == "strikethru") {
      font.strikethrough = true;
    } else if (i == 1 && IsNumeric(Variant(parts[i]))) {
      font.size = CDbl(Variant(parts[i]));
      if (font.size <= 0 || font.size > 2048) throw Error(kErrBadPropertyValue, "Invalid property value: font size", "Font");
    } else {
      throw Error(kErrBadPropertyValue, "Invalid property value: unknown font attribute \"" + parts[i] + "\"", "Font");
    }
  }
  return font;
}

// A value given by name, in the form the table's row reads. Text names a file for pictures and
// byte arrays, and spells a font for fonts.
PropertyValue ValueForRow(const PropertyInfo& row, const Variant& value) {
  // Only text is reinterpreted. Other forms go through the row type's own conversion, and the
  // remaining types pass the Variant unchanged.
  switch (row.type) {
    case PropertyType::Font:
      if (value.IsString()) return ParseFontText(value.StringView());
      return FromPropertyValue<FontDesc>(value);
    case PropertyType::Picture:
      if (value.IsString()) {
        std::string path(value.StringView());
        // An empty path clears the picture (a null pointer) instead of failing to load a file.
        if (path.empty()) return PicturePtr{};
        return std::make_shared<Picture>(Picture::FromFile(path));
      }
      return FromPropertyValue<PicturePtr>(value);
    case PropertyType::Bytes:
      if (value.IsString()) {
        std::string path(value.StringView());
        // An empty path gives an empty byte array; otherwise the file's whole content is used.
        return Variant(path.empty() ? std::vector<uint8_t>{} : ReadFileBytes(path));
      }
      return Variant(VariantTo<std::vector<uint8_t>>(value));
    default:
      return value;
  }
}

// The inverse of ValueForRow for GetProperty. A font is returned as a new object holding a copy,
// and a null picture becomes Nothing.
Variant VariantOfValue(const PropertyValue& value) {
  if (const Variant* v = std::get_if<Variant>(&value)) return *v;
  if (const FontDesc* f = std::get_if<FontDesc>(&value)) return Variant::Object(std::make_shared<FontDesc>(*f));
  const PicturePtr& p = std::get<PicturePtr>(value);
  return p ? Variant::Object(p) : Variant::Nothing();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Free helpers

std::string AccessKeyOf(std::string_view caption) {
  // Shorter text cannot hold both an ampersand and a character after it. Trace "Save && E&xit":
  // the first & is at 5 and is doubled at 6, so the next & at 9 is used and "x" is returned.
  if (caption.size() < 2) return {};
  size_t amp = caption.find('&');
  if (amp == std::string_view::npos || amp + 1 >= caption.size()) return {};
  size_t at = amp + 1;
  if (caption[at] == '&') {
    size_t next = caption.find('&', at + 1);
    if (next == std::string_view::npos || next + 1 >= caption.size()) return {};
    // A second doubled ampersand ends the search: only these two ampersands are examined.
    if (caption[next + 1] == '&') return {};
    at = next + 1;
  }
  size_t end = at;
  // Moves `end` past the character at `at`, so a multibyte UTF-8 character is kept whole before
  // lower-casing.
  DecodeUtf8(caption, end);
  return LCase(caption.substr(at, end - at));
}

// Rect{...} here takes left, top, right and bottom, while Rect::FromSize takes x, y, width and
// height.
Region CutCornerRegion(int width, int height, CornerCut cut) {
  Region region(Rect{0, 0, width, height});
  // The last column and row: for 20 x 10 these are r = 19 and b = 9.
  const int r = width - 1;
  const int b = height - 1;
  auto pixel = [&](int x, int y) { region.Subtract(Rect::FromSize(x, y, 1, 1)); };
  if (cut == CornerCut::Standard) {
    pixel(0, 0);
    pixel(r, 0);
    pixel(0, b);
    pixel(r, b);
    return region;
  }
  // Each corner: four pixels along the horizontal edge, three more down the vertical edge and the
  // one pixel diagonally inside.
  region.Subtract(Rect{0, 0, 4, 1});
  // Covers rows 1 to 3 of column 0, the three pixels below the top run.
  region.Subtract(Rect{0, 1, 1, 4});
  pixel(1, 1);
  // For width 20 this removes x = 16..19 on row 0; the following lines mirror the same cut at the
  // other corners.
  region.Subtract(Rect{width - 4, 0, width, 1});
  region.Subtract(Rect{r, 1, width, 4});
  pixel(r - 1, 1);
  region.Subtract(Rect{0, b, 4, height});
  region.Subtract(Rect{0, height - 4, 1, b});
  pixel(1, b - 1);
  region.Subtract(Rect{width - 4, b, width, height});
  region.Subtract(Rect{r, height - 4, width, b});
  pixel(r - 1, b - 1);
  return region;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

Control::Control(Events& events) : events_(events) {}

// Terminate can run again after an explicit call, because the window is already reset and the hook
// removed.
Control::~Control() { Terminate(); }

// A second Attach is refused. The window starts hidden, every message goes through OnMessage, and
// the pointer is applied here because ApplyPointer does nothing without a window.
void Control::Attach(ControlHost& host, Window& parent, const Rect& bounds) {
  if (window_) throw Error(kErrInvalidArgument, "Invalid procedure call or argument: the control is already placed", TypeName());
  host_ = &host;
  window_ = std::make_unique<Window>(parent.App(), WindowOptions{.parent = &parent, .bounds = bounds, .title = {}, .visible = false});
  window_->SetHandler([this](Message& msg) { return OnMessage(msg); });
  ApplyPointer();
}

// Rows without an initial value are skipped. No paint happens here; the first paint comes from
// Show.
void Control::InitProperties() {
  for (const PropertyInfo& row : Class().Properties()) {
    if (!row.initial) continue;
    // Guarded is false only when the control died. A failing row is reported and the next row
    // still runs.
    if (!Guarded("InitProperties " + row.key, [&] { row.restore(*this, row.initial(*this)); })) return;
  }
  if (!Guarded("InitProperties", [&] { OnInitProperties(); })) return;
  ApplyPointer();
  redraw_enabled_ = true;
  UpdateRunMode();
}

// Restoring stores fields only, so the enabled state is pushed to the window here, after every row
// and the extra keys have run.
void Control::ReadProperties(const PropertyBag& bag) {
  for (const PropertyInfo& row : Class().Properties()) {
    bool alive = Guarded("ReadProperties " + row.key, [&] {
      const PropertyValue* stored = bag.Find(row.key);
      // An absent key takes the row's read default, so every row is restored whether or not the
      // bag holds it.
      row.restore(*this, stored ? *stored : row.read_default(*this));
    });
    if (!alive) return;
  }
  if (!Guarded("ReadProperties", [&] { OnReadProperties(bag); })) return;
  if (window_) window_->Enabled(enabled_);
  ApplyPointer();
  UpdateRunMode();
}

// Not wrapped in Guarded, so errors from the rows or OnWriteProperties reach the caller.
void Control::WriteProperties(PropertyBag& bag) const {
  for (const PropertyInfo& row : Class().Properties()) {
    PropertyValue value = row.get(*this);
    // A null or empty picture is not written at all, not even with a default.
    if (const PicturePtr* picture = std::get_if<PicturePtr>(&value); picture && (!*picture || (*picture)->IsEmpty()))
      continue;
    if (row.write_default) {
      PropertyValue def = row.write_default(*this);
      WriteValue(bag, row.key, value, &def);
    } else {
      WriteValue(bag, row.key, value, nullptr);
    }
  }
  OnWriteProperties(bag);
}

// The watch starts before showing, because showing can dispatch messages whose handlers may
// destroy the control. The resize is deferred so that this function paints exactly once at the
// end, in state 0.
void Control::Show() {
  if (!IsAttached()) return;
  Liveness::Guard self = liveness_.Watch();
  window_->Show();
  if (!self) return;
  Resize(ResizePaint::Defer);
  UpdateAccessKeys();
  redraw_enabled_ = true;
  if (!Guarded("RebuildBackground", [&] { RebuildBackground(); })) return;
  ReDraw(0, kForce);
}

void Control::Hide() {
  if (IsAttached()) window_->Hide();
}

// Redraw is switched off and the timer hook removed before the window goes, so nothing paints or
// ticks into a dying window.
void Control::Terminate() {
  redraw_enabled_ = false;
  timer_hook_.Remove();
  if (window_) {
    // The window goes without calling back into a control that is being torn down.
    window_->SetHandler(nullptr);
    window_.reset();
  }
}

void Control::AmbientChanged(std::string_view name) {
  Guarded("AmbientChanged", [&] { OnAmbientChanged(name); });
}

// Names compare case-insensitively. The base acts only on UserMode and DisplayAsDefault and
// ignores the rest.
void Control::OnAmbientChanged(std::string_view name) {
  if (StrComp(name, "UserMode", vbTextCompare) == 0) {
    UpdateRunMode();
  } else if (StrComp(name, "DisplayAsDefault", vbTextCompare) == 0) {
    ReDraw(last_state_, kForce);
  }
}

void Control::AccessKeyPress(int16_t keyAscii) {
  Guarded("AccessKeyPress", [&] { HandleAccessKeyPress(keyAscii); });
}

// Leaving run mode drops the hook and stops hovering. A held tracker resets itself; otherwise the
// hover timer is killed directly.
void Control::UpdateRunMode() {
  run_mode_ = AmbientUserMode();
  if (!run_mode_) {
    timer_hook_.Remove();
    if (hover_tracker_ != nullptr) {
      hover_tracker_->Reset();
    } else if (IsAttached()) {
      StopHoverTimer();
    }
    return;
  }
  // Installs the hook only once and only with a window, so repeated calls do not stack hooks.
  if (!IsAttached() || timer_hook_.Attached()) return;
  timer_hook_ = window_->AddHook({WM_TIMER}, [this](Message& msg, HookNext&) -> intptr_t {
    Guarded("Timer", [&] { HandleTimer(msg.TimerId()); });
    return 0;
  });
}

// ---------------------------------------------------------------------------------------------
// Properties by name

Variant Control::GetProperty(std::string_view name) const {
  // Rows with an empty name are reachable only by key, so they count as unknown names here.
  const PropertyInfo* row = Class().FindByName(name);
  if (row == nullptr || row->name.empty())
    throw Error(kErrNotSupported, "Object doesn't support this property or method: " + std::string(name), TypeName());
  return VariantOfValue(row->get(*this));
}

// Converts by the row's type, then the PropertyValue overload looks the row up again.
void Control::SetProperty(std::string_view name, const Variant& value) {
  const PropertyInfo* row = Class().FindByName(name);
  if (row == nullptr || row->name.empty())
    throw Error(kErrNotSupported, "Object doesn't support this property or method: " + std::string(name), TypeName());
  SetProperty(name, ValueForRow(*row, value));
}

void Control::SetProperty(std::string_view name, const PropertyValue& value) {
  const PropertyInfo* row = Class().FindByName(name);
  if (row == nullptr || row->name.empty())
    throw Error(kErrNotSupported, "Object doesn't support this property or method: " + std::string(name), TypeName());
  // A row with its own set procedure does its own repaint and report. Otherwise the value is
  // stored and Changed repaints at the last state and reports the key.
  if (row->set) {
    row->set(*this, value);
    return;
  }
  row->restore(*this, value);
  Changed(row->name);
}

// ---------------------------------------------------------------------------------------------
// Common members

Surface Control::hDC() {
  // Before Attach, or after the window died, this raises the object-not-set error.
  if (!IsAttached()) throw Error(kErrObjectNotSet, "Object variable or With block variable not set", TypeName());
  return Surface(window_->BackingStore());
}

void Control::About() { CurrentMyFunctions().ShowAbout(); }

// Switches redraw back on, undoing DisableRefresh. It then resizes without painting, rebuilds the
// background and forces one paint at the last state.
void Control::Refresh() {
  redraw_enabled_ = true;
  Resize(ResizePaint::Defer);
  if (!Guarded("RebuildBackground", [&] { RebuildBackground(); })) return;
  ReDraw(last_state_, kForce);
}

// If EffectiveState fails, the error is dropped and curStat is used as given. With Force false, a
// last state of 2, an unchanged caption and curStat 2, nothing paints.
void Control::ReDraw(uint8_t curStat, bool Force) {
  uint8_t state = curStat;
  if (!Guarded("ReDraw", [&] { state = EffectiveState(curStat); })) return;
  std::string_view caption = CaptionText();
  if (!Force && state == last_state_ && caption == last_caption_) return;
  // Checked after the comparison and before storing, so a paint skipped while hidden or disabled
  // is not recorded. The next ReDraw then still paints.
  if (scale_height_ == 0 || !redraw_enabled_) return;
  last_state_ = state;
  last_caption_.assign(caption);
  PaintNow(state);
}

// Any paint error is dropped and reported, and nothing follows the paint that would need a
// liveness check.
void Control::PaintNow(uint8_t curStat) {
  if (!IsAttached()) return;
  try {
    Surface surface(window_->BackingStore());
    surface.SetFont(PaintFont(font_));
    Paint(surface, curStat);
  } catch (...) {
    SkipError("Paint", std::current_exception());
  }
}

// The field is stored before the repaint so Paint sees it. The repaint is in state 0, not the last
// state.
void Control::Enabled(bool value) {
  enabled_ = value;
  if (!Guarded("Enabled", [&] {
        if (IsAttached()) window_->Enabled(value);
      }))
    return;
  ReDraw(0, kForce);
  PropertyChanged(Class().KeyOf("Enabled"));
}

// Layout re-measures with the new font before the forced repaint.
void Control::Font(const FontDesc& value) {
  font_ = value;
  if (!Guarded("Font", [&] { Layout(); })) return;
  ReDraw(0, kForce);
  PropertyChanged(Class().KeyOf("Font"));
}

// xpDefault maps to xpBlue before the sameness check, so setting Default while already Blue does
// nothing and reports nothing. The order is colours, then background, then paint.
void Control::ColorScheme(XPTheme value) {
  if (value == xpDefault) value = xpBlue;
  if (!color_scheme_allowed_ || value == color_scheme_) return;
  color_scheme_ = value;
  if (!Guarded("ColorScheme", [&] { ResetSchemeColors(); })) return;
  if (!Guarded("RebuildBackground", [&] { RebuildBackground(); })) return;
  ReDraw(0, kForce);
  PropertyChanged(Class().KeyOf("ColorScheme"));
}

void Control::ColorSchemeAllowed(bool value) {
  color_scheme_allowed_ = value;
  PropertyChanged(Class().KeyOf("ColorSchemeAllowed"));
}

// Unlike most setters, an invalid value raises an error to the caller here.
void Control::MousePointer(int16_t value) {
  if (!IsValidMousePointer(value))
    throw Error(kErrBadPropertyValue, "Invalid property value: MousePointer " + std::to_string(value), TypeName());
  mouse_pointer_ = value;
  ApplyPointer();
  PropertyChanged(Class().KeyOf("MousePointer"));
}

// A usable icon switches the pointer to 99. Clearing the icon leaves MousePointer as it was, and
// ApplyPointer then shows the default.
void Control::MouseIcon(const PicturePtr& value) {
  mouse_icon_ = value;
  if (value && !value->IsEmpty()) mouse_pointer_ = 99;
  ApplyPointer();
  PropertyChanged(Class().KeyOf("MouseIcon"));
}

// The window shows the pointer the properties name; 99 without a usable icon, or a value a damaged
// file brought in, shows the default (the parent's) rather than failing a paint or a load.
void Control::ApplyPointer() {
  // Without a window nothing happens; Attach calls this again once the window exists.
  if (!window_) return;
  PointerShape shape = StandardPointer(vbDefault);
  try {
    if (mouse_pointer_ == vbCustom) {
      if (mouse_icon_ && !mouse_icon_->IsEmpty()) shape = PointerFromPicture(*mouse_icon_);
    } else if (IsValidMousePointer(mouse_pointer_)) {
      shape = StandardPointer(mouse_pointer_);
    }
  } catch (const Error&) {
    shape = StandardPointer(vbDefault);
  }
  SetWindowPointer(*window_, shape);
}

// Layout runs first so the repaint in Changed uses the new measurements.
void Control::RightToLeft(bool value) {
  right_to_left_ = value;
  if (!Guarded("RightToLeft", [&] { Layout(); })) return;
  Changed("RightToLeft");
}

void Control::Unicode(bool value) {
  unicode_ = value;
  if (!Guarded("Unicode", [&] { Layout(); })) return;
  Changed("Unicode");
}

void Control::SetFocus() {
  if (IsAttached()) window_->SetFocus();
}

// ---------------------------------------------------------------------------------------------
// Ambient properties

bool Control::AmbientUserMode() const { return (host_ ? *host_ : NoHost()).AmbientUserMode(); }
// Each ambient getter asks the host. Before Attach it asks the default host, which answers user
// mode true and an empty display name.
std::string Control::AmbientDisplayName() const { return (host_ ? *host_ : NoHost()).AmbientDisplayName(*this); }
FontDesc Control::AmbientFont() const { return (host_ ? *host_ : NoHost()).AmbientFont(); }
OLE_COLOR Control::AmbientBackColor() const { return (host_ ? *host_ : NoHost()).AmbientBackColor(); }
bool Control::AmbientDisplayAsDefault() const {
  return (host_ ? *host_ : NoHost()).AmbientDisplayAsDefault(*this);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void Control::SkipError(std::string_view where, std::exception_ptr error) {
  // With no host the error is dropped silently.
  if (host_ == nullptr) return;
  try {
    host_->ErrorSkipped(*this, where, DescribeError(error));
  } catch (...) {
    // The host's own report failed; there is nobody left to tell.
  }
}

// An error from the host's own handler is reported back to the same host through SkipError.
void Control::PropertyChanged(std::string_view key) {
  if (host_ == nullptr) return;
  Guarded("PropertyChanged", [&] { host_->ControlPropertyChanged(*this, key); });
}

// The change is reported only if the control survived the repaint.
void Control::Changed(std::string_view propertyName) {
  Liveness::Guard self = liveness_.Watch();
  ReDraw(last_state_, kForce);
  if (self) PropertyChanged(Class().KeyOf(propertyName));
}

// Built in one go: every paint makes one, so the font is copied once, not made and then replaced.
PaintCommon Control::CommonPaintInputs(VisualState visual) const {
  // A disabled control always paints Disabled, and pressed is read from the shown state, so it is
  // never pressed while disabled.
  const VisualState shown = enabled_ ? visual : VisualState::Disabled;
  return PaintCommon{.enabled = enabled_,
                     .right_to_left = right_to_left_,
                     .unicode = unicode_,
                     .hover = IsHovering(),
                     .focus = has_focus_,
                     .pressed = shown == VisualState::Pressed,
                     .scheme = color_scheme_,
                     .font = font_,
                     .visual = shown};
}

void Control::UpdateAccessKeys() { access_keys_ = AccessKeyOf(CaptionText()); }

bool Control::CursorOver() const { return IsAttached() && window_->IsCursorOver(); }

// The timer id and interval come from the class's traits, shared by every instance of the class.
void Control::StartHoverTimer() {
  if (IsAttached()) window_->SetTimer(Class().Traits().hover_timer_id, Class().Traits().hover_interval_ms);
}

void Control::StopHoverTimer() {
  if (IsAttached()) window_->KillTimer(Class().Traits().hover_timer_id);
}

bool Control::HoverTimerRunning() const {
  return IsAttached() && window_->App().HasTimer(*window_, Class().Traits().hover_timer_id);
}

void Control::PlaySoundFile(const std::string& path) {
  if (!path.empty() && IsAttached()) window_->App().PlaySound(path);
}

void Control::SendKeys(std::string_view keys) {
  if (IsAttached()) corvana::SendKeys(window_->App(), keys, SendKeysMode::Queue);
}

// Returns true without a window. Otherwise DoEvents may run handlers that destroy the control, and
// the watch tells whether it survived.
bool Control::ProcessPendingMessages() {
  if (!IsAttached()) return true;
  Liveness::Guard self = liveness_.Watch();
  window_->App().DoEvents();
  return self.Alive();
}

// The click is raised later in DispatchMouse, when the left button goes up inside the window
// shape.
void Control::BeginPress() {
  if (!IsAttached()) return;
  window_->SetCapture();
  click_armed_ = true;
}

// The default host gives 15 units per pixel, so 10 pixels become 150.
float Control::ScaleUnits(int pixels) const { return (host_ ? *host_ : NoHost()).ScaleFromPixels(pixels); }

// Keeps only the Shift, Ctrl and Alt bits; Ctrl with Alt gives 2 | 4 = 6.
int16_t Control::ShiftState() const {
  if (!IsAttached()) return 0;
  return static_cast<int16_t>(CurrentKeyModifiers(window_->App()) & (vbShiftMask | vbCtrlMask | vbAltMask));
}

// ---------------------------------------------------------------------------------------------
// Resize

void Control::Resize(ResizePaint paint) {
  // Changing the bounds sends WM_SIZE back into Resize, and in_resize_ makes that nested call
  // return.
  if (in_resize_ || !IsAttached()) return;
  Liveness::Guard self = liveness_.Watch();
  in_resize_ = true;
  const ControlTraits& traits = Class().Traits();
  Rect b = window_->Bounds();
  // Width is corrected first, then the bounds are read again so the height check sees the new
  // width. A 10 x 20 control with minimums of 13 becomes 13 x 20.
  if (b.Width() < traits.min_width) window_->Bounds(Rect::FromSize(b.left, b.top, traits.min_width, b.Height()));
  // Setting the bounds dispatches messages whose handlers may destroy the control.
  if (!self || !IsAttached()) return;
  b = window_->Bounds();
  if (b.Height() < traits.min_height) window_->Bounds(Rect::FromSize(b.left, b.top, b.Width(), traits.min_height));
  if (!self || !IsAttached()) return;
  scale_width_ = window_->Width();
  // ReDraw refuses to paint while this stays 0.
  scale_height_ = window_->Height();
  // `&&` short-circuits only on death: a Layout error still lets the shape be rebuilt. A nullopt
  // shape means the plain rectangle.
  bool alive = Guarded("Layout", [&] { Layout(); }) &&
               Guarded("WindowShape", [&] { window_->WindowRegion(WindowShape(scale_width_, scale_height_)); });
  if (!alive) return;
  in_resize_ = false;
  // Deferred callers (Show, Refresh) paint after their own steps.
  if (paint == ResizePaint::Paint && scale_height_ != 0) ReDraw(0, kForce);
}

// ---------------------------------------------------------------------------------------------
// Messages

intptr_t Control::OnMessage(Message& msg) {
  // Any error escaping dispatch is dropped, reported only while the control lives, and the message
  // returns 0.
  Liveness::Guard self = liveness_.Watch();
  try {
    return Dispatch(msg);
  } catch (...) {
    if (self) SkipError("message " + std::to_string(msg.number), std::current_exception());
    return 0;
  }
}

// WM_SIZE paints in state 0. Unhandled messages go to the window's default processing.
intptr_t Control::Dispatch(Message& msg) {
  switch (msg.number) {
    case WM_SIZE:
      Resize(ResizePaint::Paint);
      return 0;
    case WM_PAINT:
    case WM_TIMER:
      // The persistent image is always current; timer ticks arrive through the run-mode hook.
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      DispatchMouse(msg);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      DispatchKey(msg);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      bool gained = msg.number == WM_SETFOCUS;
      Liveness::Guard self = liveness_.Watch();
      // HandleFocus updates and repaints first, then GotFocus or LostFocus is raised, then the
      // host is told; each step stops if the control died.
      if (!Guarded("Focus", [&] { HandleFocus(gained); })) return 0;
      if (!Raise(gained ? events_.GotFocus : events_.LostFocus)) return 0;
      if (host_) Guarded("Focus", [&] { host_->ControlFocusChanged(*this, gained); });
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture to another window disarms the click, so a later release raises no
      // click.
      if (msg.OtherWindow() != hwnd()) click_armed_ = false;
      return 0;
    default:
      return window_->Default(msg);
  }
}

// Coordinates are converted to host units once, before any handler runs.
void Control::DispatchMouse(Message& msg) {
  Point p = msg.MousePosition();
  float x = ScaleUnits(p.x);
  float y = ScaleUnits(p.y);
  int16_t shift = ShiftState();
  switch (msg.number) {
    case WM_MOUSEMOVE:
      HandleMouseMove(ButtonsHeld(msg.MouseKeys()), shift, x, y);
      return;
    // The left double click replaces its second press: no MouseDown is raised for it. Right and
    // middle double clicks count as presses.
    case WM_LBUTTONDBLCLK:
      HandleDoubleClick(shift, x, y);
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      int16_t button = ButtonOfMessage(msg.number);
      Liveness::Guard self = liveness_.Watch();
      // A press takes the focus first, so GotFocus comes before MouseDown.
      if (Class().Traits().can_get_focus && !window_->HasFocus()) window_->SetFocus();
      if (!self || !IsAttached()) return;
      window_->SetCapture();
      if (button == vbLeftButton) click_armed_ = true;
      HandleMouseDown(button, shift, x, y);
      return;
    }
    // Button-up messages. MouseUp is raised before the click is decided.
    default: {
      int16_t button = ButtonOfMessage(msg.number);
      Liveness::Guard self = liveness_.Watch();
      HandleMouseUp(button, shift, x, y);
      if (!self || !IsAttached()) return;
      // The test uses the window shape, so a release in a cut corner gives no click.
      bool click = button == vbLeftButton && click_armed_ && window_->ShapeContains(p);
      if (button == vbLeftButton) click_armed_ = false;
      uint32_t held = window_->App().MouseKeyState() & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
      // Capture is kept while another button is still down: releasing right with left held keeps
      // it.
      if (held == 0 && window_->HasCapture()) window_->ReleaseCapture();
      if (click && self) HandleClick();
      return;
    }
  }
}

// The host sees the key first and may change the message; the control gets nothing if the host
// used the key or the control died.
void Control::DispatchKey(Message& msg) {
  if (host_) {
    Liveness::Guard self = liveness_.Watch();
    bool used = host_->PreTranslateKey(*this, msg);
    if (!self || used) return;
  }
  int16_t shift = ShiftState();
  switch (msg.number) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      HandleKeyDown(static_cast<int16_t>(msg.wParam), shift);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      HandleKeyUp(static_cast<int16_t>(msg.wParam), shift);
      return;
    case WM_CHAR: {
      char32_t c = msg.Character();
      // KeyAscii is a 16-bit value, so characters above 0x7FFF arrive as '?'. U+20AC passes;
      // U+1F600 becomes '?'. WM_SYSCHAR is not forwarded.
      HandleKeyPress(c <= 0x7FFF ? static_cast<int16_t>(c) : int16_t('?'));
      return;
    }
    default:
      return;
  }
}

// Arguments pass by reference, so an event handler may change them, but these defaults ignore the
// changes.
void Control::HandleMouseDown(int16_t button, int16_t shift, float x, float y) { RaiseMouseDown(button, shift, x, y); }
void Control::HandleMouseMove(int16_t button, int16_t shift, float x, float y) { RaiseMouseMove(button, shift, x, y); }
void Control::HandleMouseUp(int16_t button, int16_t shift, float x, float y) { RaiseMouseUp(button, shift, x, y); }
void Control::HandleKeyDown(int16_t keyCode, int16_t shift) { RaiseKeyDown(keyCode, shift); }
void Control::HandleKeyUp(int16_t keyCode, int16_t shift) { RaiseKeyUp(keyCode, shift); }
void Control::HandleKeyPress(int16_t keyAscii) { RaiseKeyPress(keyAscii); }

// Repaints at the last state, not state 0, so a pressed look survives the focus change.
void Control::HandleFocus(bool gained) {
  has_focus_ = gained;
  ReDraw(last_state_, kForce);
}

// ---------------------------------------------------------------------------------------------
// ControlClass

std::string_view PropertyTypeName(PropertyType type) {
  // A value outside the enumeration gives "?".
  switch (type) {
    case PropertyType::Boolean: return "Boolean";
    case PropertyType::Integer: return "Integer";
    case PropertyType::Long: return "Long";
    case PropertyType::Single: return "Single";
    case PropertyType::Double: return "Double";
    case PropertyType::Color: return "OLE_COLOR";
    case PropertyType::Enum: return "Enum";
    case PropertyType::String: return "String";
    case PropertyType::Font: return "Font";
    case PropertyType::Picture: return "Picture";
    case PropertyType::Bytes: return "Byte()";
  }
  return "?";
}

// Case-insensitive. It skips key-only rows with empty names, and the first matching row wins.
const PropertyInfo* ControlClass::FindByName(std::string_view name) const {
  for (const PropertyInfo& row : properties_)
    if (!row.name.empty() && StrComp(row.name, name, vbTextCompare) == 0) return &row;
  return nullptr;
}

// Unlike FindByName, rows without a name are found here too.
const PropertyInfo* ControlClass::FindByKey(std::string_view key) const {
  for (const PropertyInfo& row : properties_)
    if (StrComp(row.key, key, vbTextCompare) == 0) return &row;
  return nullptr;
}

// Without a row the name itself is the key, for example Changed("RightToLeft") reports
// "RightToLeft". The view then points into the caller's text.
std::string_view ControlClass::KeyOf(std::string_view name) const {
  const PropertyInfo* row = FindByName(name);
  return row ? std::string_view(row->key) : name;
}

}  // namespace corvana
