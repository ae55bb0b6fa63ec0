// VelaXPOptionButton: a radio button; setting one clears the others of its container.
//
// Looks, hover and press are CheckControl's (hover timer 7, 5 ms; the tick that finds the cursor
// gone raises MouseOut). The option button adds:
//   - click (mouse, Space, access key): a clear button becomes set; Click is raised in every case,
//     also when the button was already set.
//   - value assignment: an unchanged value does nothing. Setting True clears every other option
//     button of the same form whose window shares this button's parent window (the form itself,
//     or one frame): each container is one group. Then the normal look is painted and "Value"
//     reported.
//
// Persisted keys, in reading order: "BackColor", "Enabled", "Font" (always), "FontBold",
// "FontItalic", "FontStrikethru", "FontUnderline", "FontName" (always), "FontSize" (default 8),
// "MouseIcon", "MousePointer", "Value", "Alignment", "DisabledColor", "ForeColor", "Caption",
// "BackStyle", "AutoChangeBackColor", "RightToLeft", "Unicode", then "XColorScheme" and
// "ColorSchemeAllowed" (as on the check box). A new button takes the host's back colour.
#pragma once

#include <string>
#include <vector>

#include <corvana/controls/basic/check_control.h>

namespace corvana {

class VelaXPOptionButton : public CheckControl {
 public:
  struct Events : CheckControl::Events {
    Event<> MouseOut;
  };
  Events on;

  VelaXPOptionButton();

  static const ControlClass& StaticClass();
  const ControlClass& Class() const override { return StaticClass(); }

  bool value() const { return value_; }
  void value(bool v);
  const std::string& FontName() const { return font_.name; }
  void FontName(const std::string& v);
  float Fontsize() const { return static_cast<float>(font_.size); }
  void Fontsize(float v);

  int GlyphId(GlyphLook look) const override;

 protected:
  void ApplyStagedFont() override;
  void OnInitProperties() override;
  void OnReadProperties(const PropertyBag& bag) override;
  void HandleClick() override;
  void OnMouseOut() override { Raise(on.MouseOut); }

 private:
  // The other option buttons of this button's container.
  std::vector<VelaXPOptionButton*> GroupMates() const;

  bool value_ = false;
  std::string staged_font_name_;
  float staged_font_size_ = 8.0f;
};

}  // namespace corvana
