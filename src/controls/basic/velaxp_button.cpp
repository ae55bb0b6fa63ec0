// VelaXPButton: property table, assignments and the button's own reactions to the push behaviour.
#include <corvana/controls/basic/velaxp_button.h>

#include <functional>
#include <optional>
#include <type_traits>

#include <corvana/controls/basic/button_properties.h>
#include <corvana/framework/control_registry.h>
#include <corvana/platform/error.h>
#include <corvana/platform/keys.h>

namespace corvana {

namespace {

ControlRegistration<VelaXPButton> registration;

template <class T>
using Compute = std::function<T(const VelaXPButton&)>;

}  // namespace

VelaXPButton::VelaXPButton() : PushControl(on) { SyncSharedMembers(); }

// A default of the stored format as a value the row can hold: a constant, something the host or
// an earlier key gives, or nothing (always written; no value when read).
template <class T>
static std::optional<Compute<T>> ResolveDefault(const ButtonDefault& d) {
  using R = ButtonDefaultRule;
  switch (d.rule) {
    case R::Value:
      if constexpr (std::is_same_v<T, bool>) {
        return Compute<T>([v = d.number != 0](const VelaXPButton&) { return v; });
      } else if constexpr (std::is_same_v<T, std::string>) {
        return Compute<T>([v = std::string(d.text)](const VelaXPButton&) { return v; });
      } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        return Compute<T>([](const VelaXPButton&) { return std::vector<uint8_t>{}; });
      } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return Compute<T>([v = static_cast<T>(d.number)](const VelaXPButton&) { return v; });
      }
      break;
    case R::None:
      if constexpr (std::is_same_v<T, PicturePtr>) return Compute<T>([](const VelaXPButton&) { return PicturePtr{}; });
      return std::nullopt;
    case R::AmbientDisplayName:
      if constexpr (std::is_same_v<T, std::string>)
        return Compute<T>([](const VelaXPButton& c) { return c.AmbientDisplayName(); });
      break;
    case R::AmbientFont:
      if constexpr (std::is_same_v<T, FontDesc>) return Compute<T>([](const VelaXPButton& c) { return c.AmbientFont(); });
      break;
    case R::ForecolorJustRead:
      if constexpr (std::is_same_v<T, OLE_COLOR>)
        return Compute<T>([](const VelaXPButton& c) { return c.Forecolor(); });
      break;
    case R::BackColorJustRead:
      if constexpr (std::is_same_v<T, OLE_COLOR>)
        return Compute<T>([](const VelaXPButton& c) { return c.BackColor(); });
      break;
  }
  throw Error(5, "The stored default of this key does not fit its property type", "VelaXPButton");
}

static bool SameDefault(const ButtonDefault& a, const ButtonDefault& b) {
  return a.rule == b.rule && a.number == b.number && a.text == b.text;
}

template <class T>
void VelaXPButton::StoredDefaults(PropertyRow<VelaXPButton, T> row, std::string_view key) {
  const ButtonPersistedProperty* stored = FindButtonProperty(key);
  if (stored == nullptr) throw Error(5, "No stored key \"" + std::string(key) + "\"", "VelaXPButton");
  std::optional<Compute<T>> read = ResolveDefault<T>(stored->read);
  row.ReadDefault(read ? *read : Compute<T>([](const VelaXPButton&) { return T{}; }));
  // Keys whose defaults differ are always written: leaving a value out because it equals the write
  // default would bring it back as the read default.
  if (SameDefault(stored->write, stored->read)) {
    if (std::optional<Compute<T>> write = ResolveDefault<T>(stored->write)) row.WriteDefault(*write);
  }
}

const ControlClass& VelaXPButton::StaticClass() {
  static const ControlClass cls = ControlClass::Make<VelaXPButton>(
      "VelaXPButton", ControlTraits{.hover_timer_id = 9, .hover_interval_ms = 5, .acts_as_button = true},
      [](PropertyTable<VelaXPButton>& t) {
        using B = VelaXPButton;
        using L = ButtonLook;
        // Reading order is the stored format's.
        StoredDefaults(t.Add<std::string>("Caption", "Caption").Get(&B::Caption).Set(&B::Caption).Field(&L::Caption),
                       "Caption");
        StoredDefaults(t.Add<bool>("Enabled", "Enabled").Get(&B::Enabled).Set(&B::Enabled).Field(&B::enabled_),
                       "Enabled");
        StoredDefaults(t.Add<FontDesc>("Font", "FONT").Get(&B::Font).Set(&B::Font).Field(&B::font_), "FONT");
        StoredDefaults(t.Add<bool>("ShowFocusRect", "FOCUSR")
                           .Get(&B::ShowFocusRect)
                           .Set(&B::ShowFocusRect)
                           .Field(&L::ShowFocusRect),
                       "FOCUSR");
        StoredDefaults(
            t.Add<OLE_COLOR>("Forecolor", "FCOL").Get(&B::Forecolor).Set(&B::Forecolor).Field(&L::Forecolor), "FCOL");
        StoredDefaults(
            t.Add<OLE_COLOR>("ForeOver", "FCOLO").Get(&B::ForeOver).Set(&B::ForeOver).Field(&L::ForeOver), "FCOLO");
        StoredDefaults(
            t.Add<OLE_COLOR>("BackColor", "BCOL").Get(&B::BackColor).Set(&B::BackColor).Field(&L::BackColor), "BCOL");
        StoredDefaults(
            t.Add<OLE_COLOR>("BackOver", "BCOLO").Get(&B::BackOver).Set(&B::BackOver).Field(&L::BackOver), "BCOLO");
        StoredDefaults(
            t.Add<OLE_COLOR>("MaskColor", "MCOL").Get(&B::MaskColor).Set(&B::MaskColor).Field(&L::MaskColor), "MCOL");
        StoredDefaults(t.Add<int16_t>("MousePointer", "MPTR")
                           .Get(&B::MousePointer)
                           .Set(&B::MousePointer)
                           .Field(&B::mouse_pointer_),
                       "MPTR");
        StoredDefaults(
            t.Add<PicturePtr>("MouseIcon", "MICON").Get(&B::MouseIcon).Set(&B::MouseIcon).Field(&B::mouse_icon_),
            "MICON");
        StoredDefaults(t.Add<PicturePtr>("Picture", "PICN").Get(&B::Picture).Set(&B::Picture).Field(&L::Picture),
                       "PICN");
        StoredDefaults(
            t.Add<bool>("UseMaskColor", "UMCOL").Get(&B::UseMaskColor).Set(&B::UseMaskColor).Field(&L::UseMaskColor),
            "UMCOL");
        StoredDefaults(t.Add<bool>("SoftBevel", "SOFT").Get(&B::SoftBevel).Set(&B::SoftBevel).Field(&L::SoftBevel),
                       "SOFT");
        StoredDefaults(t.Add<PicPositions>("PicturePosition", "PICPOS")
                           .Get(&B::PicturePosition)
                           .Set(&B::PicturePosition)
                           .Field(&L::PicturePosition),
                       "PICPOS");
        StoredDefaults(t.Add<bool>("", "NGREY").Field(&L::GreyUntilHover), "NGREY");
        StoredDefaults(
            t.Add<fX>("CaptionStyle", "FX").Get(&B::CaptionStyle).Set(&B::CaptionStyle).Field(&L::CaptionStyle), "FX");
        StoredDefaults(
            t.Add<int16_t>("OffsetLeft", "OffsetLeft").Get(&B::OffsetLeft).Set(&B::OffsetLeft).Field(&L::OffsetLeft),
            "OffsetLeft");
        StoredDefaults(
            t.Add<int16_t>("OffsetTop", "OffsetTop").Get(&B::OffsetTop).Set(&B::OffsetTop).Field(&L::OffsetTop),
            "OffsetTop");
        StoredDefaults(t.Add<XPTheme>("ColorScheme", "XColorScheme")
                           .Get(&B::ColorScheme)
                           .Set(&B::ColorScheme)
                           .Field(&B::color_scheme_),
                       "XColorScheme");
        StoredDefaults(t.Add<PicturePtr>("PictureOver", "PictureOver")
                           .Get(&B::PictureOver)
                           .Set(&B::PictureOver)
                           .Field(&L::PictureOver),
                       "PictureOver");
        StoredDefaults(t.Add<bool>("XPBlendPicture", "XPBlendPicture")
                           .Get(&B::XPBlendPicture)
                           .Set(&B::XPBlendPicture)
                           .Field(&L::XPBlendPicture),
                       "XPBlendPicture");
        StoredDefaults(t.Add<bool>("AllowState", "CHECK").Get(&B::AllowState).Set(&B::AllowState).Field(&L::AllowState),
                       "CHECK");
        StoredDefaults(t.Add<bool>("State", "VALUE").Get(&B::State).Set(&B::State).Field(&L::State), "VALUE");
        StoredDefaults(t.Add<bool>("Unicode", "Unicode").Get(&B::Unicode).Set(&B::Unicode).Field(&B::unicode_),
                       "Unicode");
        StoredDefaults(t.Add<std::string>("SoundClick", "SoundClick")
                           .Get(&B::SoundClick)
                           .Set(&B::SoundClick)
                           .Field(&B::sound_click_),
                       "SoundClick");
        StoredDefaults(t.Add<std::string>("SoundHover", "SoundHover")
                           .Get(&B::SoundHover)
                           .Set(&B::SoundHover)
                           .Field(&B::sound_hover_),
                       "SoundHover");
        StoredDefaults(t.Add<bool>("ColorSchemeAllowed", "ColorSchemeAllowed")
                           .Get(&B::ColorSchemeAllowed)
                           .Set(&B::ColorSchemeAllowed)
                           .Field(&B::color_scheme_allowed_),
                       "ColorSchemeAllowed");
        StoredDefaults(t.Add<bool>("GradientColor", "GradientColor")
                           .Get(&B::GradientColor)
                           .Set(&B::GradientColor)
                           .Field(&L::GradientColor),
                       "GradientColor");
        StoredDefaults(t.Add<OLE_COLOR>("GradientColor2", "GradientColor2")
                           .Get(&B::GradientColor2)
                           .Set(&B::GradientColor2)
                           .Field(&L::GradientColor2),
                       "GradientColor2");
        StoredDefaults(t.Add<OLE_COLOR>("GradientColor1", "GradientColor1")
                           .Get(&B::GradientColor1)
                           .Set(&B::GradientColor1)
                           .Field(&L::GradientColor1),
                       "GradientColor1");
        StoredDefaults(t.Add<bool>("RightToLeft", "RightToLeft")
                           .Get(&B::RightToLeft)
                           .Set(&B::RightToLeft)
                           .Field(&B::right_to_left_),
                       "RightToLeft");
        StoredDefaults(t.Add<int16_t>("OLEDropMode", "OLEDropMode")
                           .Get(&B::OLEDropMode)
                           .Set(&B::OLEDropMode)
                           .Field(&B::ole_drop_mode_),
                       "OLEDropMode");
        StoredDefaults(t.Add<bool>("GradientHover", "GradientHover")
                           .Get(&B::GradientHover)
                           .Set(&B::GradientHover)
                           .Field(&L::GradientHover),
                       "GradientHover");
        StoredDefaults(t.Add<enTextAlignment>("CaptionAlignment", "CaptionAlignment")
                           .Get(&B::CaptionAlignment)
                           .Set(&B::CaptionAlignment)
                           .Field(&L::CaptionAlignment),
                       "CaptionAlignment");
        StoredDefaults(t.Add<ButtonStyle>("Style", "Style").Get(&B::Style).Set(&B::Style).Field(&L::Style), "Style");
        StoredDefaults(t.Add<std::vector<uint8_t>>("BinaryImageNormal", "BinaryImageNormal")
                           .Get(&B::BinaryImageNormal)
                           .Set(&B::BinaryImageNormal)
                           .Field(&L::BinaryImageNormal),
                       "BinaryImageNormal");
        StoredDefaults(t.Add<std::vector<uint8_t>>("BinaryImageOver", "BinaryImageOver")
                           .Get(&B::BinaryImageOver)
                           .Set(&B::BinaryImageOver)
                           .Field(&L::BinaryImageOver),
                       "BinaryImageOver");
        StoredDefaults(
            t.Add<bool>("BinaryImage", "BinaryImage").Get(&B::BinaryImage).Set(&B::BinaryImage).Field(&L::BinaryImage),
            "BinaryImage");
        StoredDefaults(t.Add<bool>("DropDownButton", "DropDownButton")
                           .Get(&B::DropDownButton)
                           .Set(&B::DropDownButton)
                           .Field(&L::DropDownButton),
                       "DropDownButton");
        StoredDefaults(t.Add<int16_t>("DropDownWidth", "DropDownWidth")
                           .Get(&B::DropDownWidth)
                           .Set(&B::DropDownWidth)
                           .Field(&L::DropDownWidth),
                       "DropDownWidth");
      });
  return cls;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void VelaXPButton::OnInitProperties() {
  ButtonLook& look = *this;
  look = InitialButtonLook(ButtonAmbient{AmbientDisplayName(), AmbientFont()}, DefaultScheme());
  enabled_ = look.Enabled;
  font_ = look.Font;
  color_scheme_ = look.ColorScheme;
  right_to_left_ = look.RightToLeft;
  unicode_ = look.Unicode;
  color_scheme_allowed_ = true;
  mouse_pointer_ = 0;
  mouse_icon_.reset();
  sound_click_.clear();
  sound_hover_.clear();
  ole_drop_mode_ = 0;
  Layout();
}

void VelaXPButton::OnReadProperties(const PropertyBag& /*bag*/) { Layout(); }

void VelaXPButton::SyncSharedMembers() {
  ButtonLook& look = *this;
  look.Enabled = enabled_;
  look.Font = font_;
  look.ColorScheme = color_scheme_;
  look.RightToLeft = right_to_left_;
  look.Unicode = unicode_;
}

bool VelaXPButton::SharedMembersInSync() const {
  const ButtonLook& look = *this;
  return look.Enabled == enabled_ && look.ColorScheme == color_scheme_ && look.RightToLeft == right_to_left_ &&
         look.Unicode == unicode_ && look.Font == font_;
}

void VelaXPButton::Layout() {
  SyncSharedMembers();
  MeasureButtonPicture(*this, layout_);
  LayoutButtonCaption(*this, scale_width_, scale_height_, layout_);
}

void VelaXPButton::Relayout(std::string_view propertyName) {
  if (!Guarded("Layout", [&] { Layout(); })) return;
  Changed(propertyName);
}

std::optional<Region> VelaXPButton::WindowShape(int width, int height) const {
  Region region;
  for (const Rect& r : ButtonWindowRegion(width, height, ButtonRegionShapeFor(*this))) region.Union(r);
  return region;
}

void VelaXPButton::UpdateWindowShape() {
  if (!IsAttached() || scale_height_ == 0) return;
  Guarded("WindowShape", [&] { GetWindow()->WindowRegion(WindowShape(scale_width_, scale_height_)); });
}

void VelaXPButton::ResetSchemeColors() {
  ButtonLook::ColorScheme = color_scheme_;
  ResetButtonSchemeColors(*this, color_scheme_);
}

// ---------------------------------------------------------------------------------------------
// Painting

void VelaXPButton::Paint(Surface& surface, uint8_t curStat) const {
  const ButtonState state{curStat, is_hovering_, has_focus_, AmbientDisplayAsDefault(), scale_width_, scale_height_};
  if (SharedMembersInSync()) {
    caption_state_ = PaintButton(surface, *this, state, layout_);
    return;
  }
  ButtonLook look = *this;
  look.Enabled = enabled_;
  look.Font = font_;
  look.ColorScheme = color_scheme_;
  look.RightToLeft = right_to_left_;
  look.Unicode = unicode_;
  caption_state_ = PaintButton(surface, look, state, layout_);
}

void VelaXPButton::PaintPicture(Surface& surface, bool PictureNormal, int X, int Y) const {
  PaintButtonBinaryImage(surface, *this, PictureNormal, X, Y);
}

// ---------------------------------------------------------------------------------------------
// Input

bool VelaXPButton::OnDropDownPart(float x) const {
  if (!ButtonLook::DropDownButton) return false;
  const int edge = scale_width_ - ButtonLook::DropDownWidth;
  const float edgeUnits = Host() ? Host()->ScaleFromPixels(edge) : static_cast<float>(edge) * 15.0f;
  return x > edgeUnits;
}

void VelaXPButton::PaintPress(float x) {
  if (!OnDropDownPart(x)) {
    ReDraw(kButtonPressed, kUnlessUnchanged);
    return;
  }
  ReDraw(kButtonDropDownPressed, kUnlessUnchanged);
  drop_down_clicked_ = true;
  Raise(on.DropDownClick);
}

// Each press starts without the drop-down mark: a drop-down press released outside the button
// clicks nothing, and must not swallow the click of the next press.
void VelaXPButton::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
  drop_down_clicked_ = false;
  PushControl::HandleMouseDown(button, shift, x, y);
}

void VelaXPButton::HandleKeyDown(int16_t keyCode, int16_t shift) {
  if (keyCode == VK_SPACE) drop_down_clicked_ = false;
  PushControl::HandleKeyDown(keyCode, shift);
}

void VelaXPButton::FlipState() {
  if (ButtonLook::AllowState) ButtonLook::State = !ButtonLook::State;
}

void VelaXPButton::OnClick() {
  if (drop_down_clicked_) {
    drop_down_clicked_ = false;
    return;
  }
  Raise(on.Click);
}

// ---------------------------------------------------------------------------------------------
// Property assignments: store, recompute what depends on the value, repaint, report.

void VelaXPButton::Enabled(bool value) {
  ButtonLook::Enabled = value;
  Control::Enabled(value);
}

void VelaXPButton::AllowState(bool value) {
  ButtonLook::AllowState = value;
  ReDraw(kButtonUp, kForce);
  PropertyChanged(Class().KeyOf("AllowState"));
}

void VelaXPButton::State(bool value) {
  ButtonLook::State = value;
  ReDraw(kButtonUp, kForce);
  PropertyChanged(Class().KeyOf("State"));
}

void VelaXPButton::BackColor(OLE_COLOR value) {
  ButtonLook::BackColor = value;
  // In the designer the hover colour follows the face colour until it is set on its own.
  if (!AmbientUserMode()) ButtonLook::BackOver = value;
  Changed("BackColor");
}

void VelaXPButton::BackOver(OLE_COLOR value) {
  ButtonLook::BackOver = value;
  Changed("BackOver");
}

void VelaXPButton::Forecolor(OLE_COLOR value) {
  ButtonLook::Forecolor = value;
  Changed("Forecolor");
}

void VelaXPButton::ForeOver(OLE_COLOR value) {
  ButtonLook::ForeOver = value;
  Changed("ForeOver");
}

void VelaXPButton::Caption(const std::string& value) {
  ButtonLook::Caption = value;
  UpdateAccessKeys();
  Relayout("Caption");
}

void VelaXPButton::CaptionStyle(fX value) {
  ButtonLook::CaptionStyle = value;
  Changed("CaptionStyle");
}

void VelaXPButton::CaptionAlignment(enTextAlignment value) {
  ButtonLook::CaptionAlignment = value;
  Relayout("CaptionAlignment");
}

void VelaXPButton::GradientColor(bool value) {
  ButtonLook::GradientColor = value;
  Changed("GradientColor");
}

void VelaXPButton::GradientColor1(OLE_COLOR value) {
  ButtonLook::GradientColor1 = value;
  Changed("GradientColor1");
}

void VelaXPButton::GradientColor2(OLE_COLOR value) {
  ButtonLook::GradientColor2 = value;
  Changed("GradientColor2");
}

void VelaXPButton::GradientHover(bool value) {
  ButtonLook::GradientHover = value;
  Changed("GradientHover");
}

void VelaXPButton::MaskColor(OLE_COLOR value) {
  ButtonLook::MaskColor = value;
  Changed("MaskColor");
}

void VelaXPButton::UseMaskColor(bool value) {
  ButtonLook::UseMaskColor = value;
  Changed("UseMaskColor");
}

void VelaXPButton::Picture(const PicturePtr& value) {
  ButtonLook::Picture = value;
  Relayout("Picture");
}

void VelaXPButton::PictureOver(const PicturePtr& value) {
  ButtonLook::PictureOver = value;
  Changed("PictureOver");
}

void VelaXPButton::PicturePosition(PicPositions value) {
  ButtonLook::PicturePosition = value;
  Relayout("PicturePosition");
}

void VelaXPButton::XPBlendPicture(bool value) {
  ButtonLook::XPBlendPicture = value;
  Changed("XPBlendPicture");
}

void VelaXPButton::OffsetLeft(int16_t value) {
  ButtonLook::OffsetLeft = value;
  Changed("OffsetLeft");
}

void VelaXPButton::OffsetTop(int16_t value) {
  ButtonLook::OffsetTop = value;
  Changed("OffsetTop");
}

void VelaXPButton::ShowFocusRect(bool value) {
  ButtonLook::ShowFocusRect = value;
  Changed("ShowFocusRect");
}

void VelaXPButton::SoftBevel(bool value) {
  ButtonLook::SoftBevel = value;
  Changed("SoftBevel");
}

void VelaXPButton::Style(ButtonStyle value) {
  ButtonLook::Style = value;
  UpdateWindowShape();
  Changed("Style");
}

void VelaXPButton::DropDownButton(bool value) {
  ButtonLook::DropDownButton = value;
  Relayout("DropDownButton");
}

void VelaXPButton::DropDownWidth(int16_t value) {
  ButtonLook::DropDownWidth = value;
  Relayout("DropDownWidth");
}

void VelaXPButton::BinaryImage(bool value) {
  ButtonLook::BinaryImage = value;
  // A PNG-painted button has no focus look of its own.
  ButtonLook::ShowFocusRect = !value;
  if (!Guarded("Layout", [&] { Layout(); })) return;
  UpdateWindowShape();
  Changed("BinaryImage");
}

void VelaXPButton::BinaryImageNormal(const std::vector<uint8_t>& value) {
  SetBinaryImageNormal(value);
  if (!Guarded("Layout", [&] { Layout(); })) return;
  UpdateWindowShape();
  ReDraw(kButtonUp, kForce);
  PropertyChanged(Class().KeyOf("BinaryImageNormal"));
}

void VelaXPButton::BinaryImageOver(const std::vector<uint8_t>& value) {
  SetBinaryImageOver(value);
  PropertyChanged(Class().KeyOf("BinaryImageOver"));
}

void VelaXPButton::SetBinaryImageNormal(const std::vector<uint8_t>& bytes) {
  ButtonLook::BinaryImageNormal = bytes;
  ButtonLook::BinaryImage = true;
}

void VelaXPButton::SetBinaryImageOver(const std::vector<uint8_t>& bytes) { ButtonLook::BinaryImageOver = bytes; }

void VelaXPButton::OLEDropMode(int16_t value) {
  ole_drop_mode_ = value;
  PropertyChanged(Class().KeyOf("OLEDropMode"));
}

}  // namespace corvana
