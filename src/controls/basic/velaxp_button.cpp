// VelaXPButton: property table, assignments and the button's own reactions to the push behaviour.
#include <corvana/controls/basic/velaxp_button.h>

#include <corvana/controls/basic/button_properties.h>
#include <corvana/framework/common_properties.h>
#include <corvana/framework/control_registry.h>
#include <corvana/platform/keys.h>

namespace corvana {

namespace {

ControlRegistration<VelaXPButton> registration;

constexpr OLE_COLOR kFace = RGB(241, 241, 237);
constexpr OLE_COLOR kButtonText = 0x80000012;  // system colour 18

}  // namespace

VelaXPButton::VelaXPButton() : PushControl(on) {}

const ControlClass& VelaXPButton::StaticClass() {
  static const ControlClass cls = ControlClass::Make<VelaXPButton>(
      "VelaXPButton", ControlTraits{.hover_timer_id = 9, .hover_interval_ms = 5, .acts_as_button = true},
      [](PropertyTable<VelaXPButton>& t) {
        using B = VelaXPButton;
        using L = ButtonLook;
        using E = PropertyEffect;
        const auto displayName = [](const B& c) { return c.AmbientDisplayName(); };
        const auto ambientFont = [](const B& c) { return c.AmbientFont(); };
        // Reading order is the stored format's. Rows with only a read default are always written:
        // their write default differs from it (FCOL, FCOLO, BCOLO, GradientColor1/2 write 0,
        // MPTR, UMCOL, FONT nothing), so leaving a value out would change it on reading.
        t.Add<std::string>("Caption", "Caption").Set(&B::Caption).Field(&L::Caption).Default(displayName);
        AddCommonProperty(t, CommonProperties::Enabled, "Enabled").Default(true).Initial(true);
        AddCommonProperty(t, CommonProperties::Font, "FONT").ReadDefault(ambientFont).Initial(ambientFont);
        t.Add<bool>("ShowFocusRect", "FOCUSR").Field(&L::ShowFocusRect).OnAssign(E::Repaint).Default(true);
        t.Add<OLE_COLOR>("Forecolor", "FCOL").Field(&L::Forecolor).OnAssign(E::Repaint).ReadDefault(kButtonText);
        t.Add<OLE_COLOR>("ForeOver", "FCOLO").Field(&L::ForeOver).OnAssign(E::Repaint)
            .ReadDefault([](const B& c) { return c.Forecolor(); });
        t.Add<OLE_COLOR>("BackColor", "BCOL").Set(&B::BackColor).Field(&L::BackColor).Default(kFace);
        t.Add<OLE_COLOR>("BackOver", "BCOLO").Field(&L::BackOver).OnAssign(E::Repaint)
            .ReadDefault([](const B& c) { return c.BackColor(); });
        t.Add<OLE_COLOR>("MaskColor", "MCOL").Field(&L::MaskColor).OnAssign(E::Repaint).Default(RGB(192, 192, 192));
        AddCommonProperty(t, CommonProperties::MousePointer, "MPTR").ReadDefault(0).Initial(0);
        AddCommonProperty(t, CommonProperties::MouseIcon, "MICON").ReadDefault(PicturePtr{}).Initial(PicturePtr{});
        t.Add<PicturePtr>("Picture", "PICN").Field(&L::Picture).OnAssign(E::Layout).ReadDefault(PicturePtr{});
        t.Add<bool>("UseMaskColor", "UMCOL").Field(&L::UseMaskColor).OnAssign(E::Repaint).ReadDefault(true);
        t.Add<bool>("SoftBevel", "SOFT").Field(&L::SoftBevel).OnAssign(E::Repaint).Default(false);
        t.Add<PicPositions>("PicturePosition", "PICPOS").Field(&L::PicturePosition).OnAssign(E::Layout)
            .Default(cbLeft);
        t.Add<bool>("", "NGREY").Field(&L::GreyUntilHover).Default(false);
        t.Add<fX>("CaptionStyle", "FX").Field(&L::CaptionStyle).OnAssign(E::Repaint).Default(cbNone);
        t.Add<int16_t>("OffsetLeft", "OffsetLeft").Field(&L::OffsetLeft).OnAssign(E::Repaint).Default(1);
        t.Add<int16_t>("OffsetTop", "OffsetTop").Field(&L::OffsetTop).OnAssign(E::Repaint).Default(1);
        AddCommonProperty(t, CommonProperties::ColorScheme, "XColorScheme").Default(xpBlue)
            .Initial([](const B&) { return DefaultScheme(); });
        t.Add<PicturePtr>("PictureOver", "PictureOver").Field(&L::PictureOver).OnAssign(E::Repaint)
            .ReadDefault(PicturePtr{});
        t.Add<bool>("XPBlendPicture", "XPBlendPicture").Field(&L::XPBlendPicture).OnAssign(E::Repaint)
            .Default(false);
        t.Add<bool>("AllowState", "CHECK").Set(&B::AllowState).Field(&L::AllowState).Default(false);
        t.Add<bool>("State", "VALUE").Set(&B::State).Field(&L::State).Default(false);
        AddCommonProperty(t, CommonProperties::Unicode, "Unicode").Default(false).Initial(false);
        t.Add<std::string>("SoundClick", "SoundClick").Get(&B::SoundClick).Set(&B::SoundClick)
            .Field(&B::sound_click_).Default("").Initial("");
        t.Add<std::string>("SoundHover", "SoundHover").Get(&B::SoundHover).Set(&B::SoundHover)
            .Field(&B::sound_hover_).Default("").Initial("");
        AddCommonProperty(t, CommonProperties::ColorSchemeAllowed, "ColorSchemeAllowed").Default(true).Initial(true);
        t.Add<bool>("GradientColor", "GradientColor").Field(&L::GradientColor).OnAssign(E::Repaint).Default(false);
        t.Add<OLE_COLOR>("GradientColor2", "GradientColor2").Field(&L::GradientColor2).OnAssign(E::Repaint)
            .ReadDefault(RGB(255, 255, 255));
        t.Add<OLE_COLOR>("GradientColor1", "GradientColor1").Field(&L::GradientColor1).OnAssign(E::Repaint)
            .ReadDefault(RGB(217, 235, 255));
        AddCommonProperty(t, CommonProperties::RightToLeft, "RightToLeft").Default(false).Initial(false);
        t.Add<int16_t>("OLEDropMode", "OLEDropMode").Field(&B::ole_drop_mode_).OnAssign(E::None).Default(0).Initial(0);
        t.Add<bool>("GradientHover", "GradientHover").Field(&L::GradientHover).OnAssign(E::Repaint).Default(false);
        t.Add<enTextAlignment>("CaptionAlignment", "CaptionAlignment").Field(&L::CaptionAlignment)
            .OnAssign(E::Layout).Default(TA_Center);
        t.Add<ButtonStyle>("Style", "Style").Field(&L::Style).OnAssign(E::Shape).Default(WindowsXP);
        t.Add<std::vector<uint8_t>>("BinaryImageNormal", "BinaryImageNormal").Get(&B::BinaryImageNormal)
            .Set(&B::BinaryImageNormal).Field(&L::BinaryImageNormal).Default({});
        t.Add<std::vector<uint8_t>>("BinaryImageOver", "BinaryImageOver").Field(&L::BinaryImageOver)
            .OnAssign(E::None).Default({});
        t.Add<bool>("BinaryImage", "BinaryImage").Set(&B::BinaryImage).Field(&L::BinaryImage).Default(false);
        t.Add<bool>("DropDownButton", "DropDownButton").Field(&L::DropDownButton).OnAssign(E::Layout)
            .Default(false);
        t.Add<int16_t>("DropDownWidth", "DropDownWidth").Field(&L::DropDownWidth).OnAssign(E::Layout).Default(15);
      });
  return cls;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

// A button newly placed on a form: the look's defaults, the host's name as caption and the colours
// of the scheme the ColorScheme row started with (the thread's default scheme).
void VelaXPButton::OnInitProperties() {
  ButtonLook& look = *this;
  look = ButtonLook{};
  look.Caption = AmbientDisplayName();
  ResetButtonSchemeColors(look, color_scheme_);
  Layout();
}

void VelaXPButton::OnReadProperties(const PropertyBag& /*bag*/) { Layout(); }

void VelaXPButton::Layout() {
  MeasureButtonPicture(*this, layout_);
  LayoutButtonCaption(*this, CommonPaintInputs(VisualState::Normal), scale_width_, scale_height_, layout_);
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

void VelaXPButton::ResetSchemeColors() { ResetButtonSchemeColors(*this, color_scheme_); }

// ---------------------------------------------------------------------------------------------
// Painting

ButtonPaintState VelaXPButton::PaintState(uint8_t curStat) const {
  return ButtonPaintStateFor(CommonPaintInputs(VisualState::Normal), curStat, *this, layout_, scale_width_,
                             scale_height_, AmbientDisplayAsDefault());
}

void VelaXPButton::Paint(Surface& surface, uint8_t curStat) const {
  caption_state_ = PaintButton(surface, PaintState(curStat));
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

// A press that reaches the arrow, on the press or by moving onto it while held, stays a drop-down
// press for the rest of it: moving back onto the face does not make its release a Click.
void VelaXPButton::PaintPress(float x, int16_t button) {
  if (!OnDropDownPart(x)) {
    ReDraw(kButtonPressed, kUnlessUnchanged);
    return;
  }
  ReDraw(kButtonDropDownPressed, kUnlessUnchanged);
  tracker_.Press(kButtonDropDownPart, button);
  Raise(on.DropDownClick);
}

// Each press, of any button, starts off the arrow (before its MouseDown is raised): a drop-down
// press released outside the button clicks nothing, and must not swallow the click of the next
// press. The push behaviour then presses the whole button.
void VelaXPButton::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
  tracker_.ForgetPressedPart();
  PushControl::HandleMouseDown(button, shift, x, y);
}

void VelaXPButton::HandleKeyDown(int16_t keyCode, int16_t shift) {
  if (keyCode == VK_SPACE) tracker_.ForgetPressedPart();
  PushControl::HandleKeyDown(keyCode, shift);
}

void VelaXPButton::FlipState() {
  if (ButtonLook::AllowState) ButtonLook::State = !ButtonLook::State;
}

// The click that ends a drop-down press is that press's answer, given already as DropDownClick.
void VelaXPButton::OnClick() {
  if (tracker_.PressedPart() == kButtonDropDownPart) {
    tracker_.ForgetPressedPart();
    return;
  }
  Raise(on.Click);
}

// ---------------------------------------------------------------------------------------------
// Assignments that do more than the table's effects: every one repaints and reports even an
// unchanged value.

// The toggle state is painted from the up state: the state last painted may be the press that is
// being undone.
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

void VelaXPButton::Caption(const std::string& value) {
  ButtonLook::Caption = value;
  UpdateAccessKeys();
  if (!Guarded("Layout", [&] { Layout(); })) return;
  Changed("Caption");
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

void VelaXPButton::SetBinaryImageNormal(const std::vector<uint8_t>& bytes) {
  ButtonLook::BinaryImageNormal = bytes;
  ButtonLook::BinaryImage = true;
}

void VelaXPButton::SetBinaryImageOver(const std::vector<uint8_t>& bytes) { ButtonLook::BinaryImageOver = bytes; }

}  // namespace corvana
