// VelaXPOptionButton: property table, the click and the group rule.
#include <corvana/controls/basic/velaxp_option_button.h>

#include <functional>
#include <utility>
#include <vector>

#include <corvana/framework/control_registry.h>
#include <corvana/platform/error.h>

namespace corvana {

namespace {

ControlRegistration<VelaXPOptionButton> registration;

using O = VelaXPOptionButton;

}  // namespace

VelaXPOptionButton::VelaXPOptionButton() : CheckControl(on) {}

const ControlClass& VelaXPOptionButton::StaticClass() {
  // The class table is built once, on the first call, because it is a function-local static. The
  // hover poll uses timer id 7 every 5 ms.
  static const ControlClass cls = ControlClass::Make<VelaXPOptionButton>(
      "VelaXPOptionButton", ControlTraits{.hover_timer_id = 7, .hover_interval_ms = 5}, [](PropertyTable<O>& t) {
        using E = PropertyEffect;
        // Used both as Font's read default and as its initial value, so a bag without a Font row
        // falls back to the ambient font.
        const auto ambientFont = [](const O& c) { return c.AmbientFont(); };
        t.Add<OLE_COLOR>("BackColor", "BackColor").Field(&O::back_color_).OnAssign(E::Repaint)
            .Default(0x8000000Fu).Initial([](const O& c) { return c.AmbientBackColor(); });
        AddCommonProperty(t, CommonProperties::Enabled, "Enabled").Default(true).Initial(true);
        AddCommonProperty(t, CommonProperties::Font, "Font").ReadDefault(ambientFont).Initial(ambientFont);
        AddFontStyleRows(t);
        // Always written: the name has no default a reader could rely on.
        t.Add<std::string>("FontName", "FontName")
            .Get(&O::FontName).Set(&O::FontName).Field(&O::staged_font_name_)
            .ReadDefault([](const O& c) { return c.font_.name; })
            .Initial([](const O& c) { return c.font_.name; });
        // Like FontName, this row stores into a staged member, and ApplyStagedFont copies that
        // member into font_ later. The setter validates the value and applies it at once.
        t.Add<float>("Fontsize", "FontSize")
            .Get(&O::Fontsize).Set(&O::Fontsize).Field(&O::staged_font_size_)
            .Default(8.0f).Initial([](const O& c) { return static_cast<float>(c.font_.size); });
        AddMouseRows(t);
        t.Add<bool>("value", "Value").Get(&O::value).Set(&O::value).Field(&O::value_).Default(false).Initial(false);
        t.Add<AlignmentCtl2>("Alignment", "Alignment").Field(&O::alignment_).OnAssign(E::Repaint)
            .Default(AlignLeft).Initial(AlignLeft);
        t.Add<OLE_COLOR>("DisabledColor", "DisabledColor").Field(&O::disabled_color_).OnAssign(E::Repaint)
            .Default(RGB(192, 192, 192)).Initial(RGB(192, 192, 192));
        t.Add<OLE_COLOR>("Forecolor", "ForeColor").Field(&O::fore_color_).OnAssign(E::Repaint).Default(0).Initial(0);
        t.Add<std::string>("Caption", "Caption")
            .Get(&O::Caption).Set(&O::Caption).Field(&O::caption_)
            .Default("").Initial([](const O& c) { return c.AmbientDisplayName(); });
        AddBackStyleRows(t);
        AddCommonProperty(t, CommonProperties::Unicode, "Unicode").Default(false).Initial(false);
        AddSchemeRows(t);
      });
  return cls;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void VelaXPOptionButton::ApplyStagedFont() {
  CheckControl::ApplyStagedFont();
  // An empty staged name or a non-positive staged size keeps what the base class left. For
  // example, a staged size of 0 leaves font_.size unchanged.
  if (!staged_font_name_.empty()) font_.name = staged_font_name_;
  if (staged_font_size_ > 0) font_.size = staged_font_size_;
}

void VelaXPOptionButton::OnInitProperties() {
  CheckControl::OnInitProperties();
  // A new button never keeps xpDefault; it starts as xpBlue.
  if (color_scheme_ == xpDefault) color_scheme_ = xpBlue;
}

void VelaXPOptionButton::OnReadProperties(const PropertyBag& bag) {
  CheckControl::OnReadProperties(bag);
  // A restored scheme outside the range xpBlue to xpSilver falls back to xpBlue.
  if (color_scheme_ < xpBlue || color_scheme_ > xpSilver) color_scheme_ = xpBlue;
}

// ---------------------------------------------------------------------------------------------
// Painting, input and the group

int VelaXPOptionButton::GlyphId(GlyphLook look) const { return OptionButtonGlyphId(value_, enabled_, look); }

void VelaXPOptionButton::HandleClick() {
  // Clicking an unchecked button selects it, and Click is not raised when Guarded returns false.
  // Clicking a checked button raises Click without changing the value.
  if (!value_ && !Guarded("Click", [&] { value(true); })) return;
  RaiseClick();
}

// Mates are the other option buttons of the same host whose windows share this button's parent
// window. The list is empty when either the host or this button's window is missing.
std::vector<VelaXPOptionButton*> VelaXPOptionButton::GroupMates() const {
  std::vector<VelaXPOptionButton*> mates;
  const Window* own = GetWindow();
  if (Host() == nullptr || own == nullptr) return mates;
  for (Control* c : Host()->HostedControls()) {
    auto* other = dynamic_cast<VelaXPOptionButton*>(c);
    if (other == nullptr || other == this || other->GetWindow() == nullptr) continue;
    if (other->GetWindow()->Parent() == own->Parent()) mates.push_back(other);
  }
  return mates;
}

void VelaXPOptionButton::value(bool v) {
  if (v == value_) return;
  value_ = v;
  // The guard shows whether this button is still alive after mates' change handlers run, since
  // those handlers may destroy it.
  Liveness::Guard self = Watch();
  if (v) {
    // A handler of one mate's change report may remove others.
    std::vector<std::pair<VelaXPOptionButton*, Liveness::Guard>> mates;
    // Guards are taken for every mate before any is cleared, so a mate removed by an earlier
    // handler is skipped.
    for (VelaXPOptionButton* mate : GroupMates()) mates.emplace_back(mate, mate->Watch());
    for (auto& [mate, alive] : mates) {
      // Each mate is cleared through value(false). That repaints the mate and reports its change,
      // but it does not walk the group again.
      if (alive && mate->value_) mate->value(false);
      // If this button was destroyed, it stops here, without painting or reporting.
      if (!self) return;
    }
  }
  PaintLook(GlyphLook::Normal);
  // The change is reported after the mates are cleared, so handlers see the group already updated.
  PropertyChanged(Class().KeyOf("value"));
}

void VelaXPOptionButton::FontName(const std::string& v) {
  // An empty name throws kErrBadPropertyValue, and the font is left as it was.
  if (v.empty()) throw Error(kErrBadPropertyValue, "Invalid property value: a font needs a name", "VelaXPOptionButton");
  font_.name = v;
  FontChanged("FontName");
}

void VelaXPOptionButton::Fontsize(float v) {
  // The negated test also rejects NaN. For example, 0 and 4096 throw, while 2048 is accepted.
  if (!(v > 0.0f && v <= 2048.0f)) throw Error(kErrBadPropertyValue, "Invalid property value: font size", "VelaXPOptionButton");
  font_.size = v;
  FontChanged("Fontsize");
}

}  // namespace corvana
