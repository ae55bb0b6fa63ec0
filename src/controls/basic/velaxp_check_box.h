// VelaXPCheckBox: a check box with up to three values, optionally bound to a recordset field.
//
// Looks, hover and press are CheckControl's (hover timer 8, 5 ms). The check box adds:
//   - the value cycle of a click (mouse, Space, access key): unless Locked, a value at or above
//     MaxState becomes Unchecked, any other the next one; Click is raised in every case. MaxState 1
//     toggles Unchecked/Checked, 2 cycles Unchecked -> Checked -> Greyed -> Unchecked, 0 keeps
//     the box Unchecked. MaxState outside 0..2 is refused (380): a value above Greyed has no glyph.
//   - focus: getting it paints the hot look (IsHot), losing it the normal look;
//   - value assignment: the absolute value is stored (-1, the host's True, gives Checked; beyond
//     Greyed raises 380); a bound field of the current record is set to it; IsHot and IsPressed
//     are cleared, the normal look is painted and "Value" reported. No Click is raised.
//   - data binding (controls/basic/field_binding.h): with DataSource and DataField set, the box
//     shows the field's value of the current record whenever the record changes (Null and 0
//     Unchecked, 1 and True Checked, 2 Greyed, other numbers Checked) and writes its value there
//     when assigned. Showing a field's value neither writes it back nor raises Click; errors of the
//     field (an unknown name, a value it cannot take) are skipped like any property error.
//
// Persisted keys, in reading order (write default = read default): "BackColor", "Enabled", "Font"
// (always), "ForeColor", "MouseIcon", "MousePointer", "Value", "DisableColor", "DataField",
// "Alignment", "Caption", "MaxState", "BackStyle", "AutoChangeBackColor", "RightToLeft", "Locked",
// "FontBold", "FontItalic", "FontStrikethru", "FontUnderline", "Unicode", then "XColorScheme" and
// "ColorSchemeAllowed" (the glyphs come in the three schemes; a bag without them reads blue). The
// recordset of DataSource is a run-time object and is not persisted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <corvana/controls/basic/check_control.h>
#include <corvana/controls/field_binding.h>

namespace corvana {

class Recordset;

class VelaXPCheckBox : public CheckControl {
 public:
  using Events = CheckControl::Events;
  Events on;

  VelaXPCheckBox();

  static const ControlClass& StaticClass();
  const ControlClass& Class() const override { return StaticClass(); }

  CheckTypes value() const { return value_; }
  void value(CheckTypes v);
  int16_t MaxState() const { return max_state_; }
  void MaxState(int16_t v);
  bool Locked() const { return locked_; }
  void Locked(bool v) { AssignRow<"Locked">(*this, v); }
  const std::string& DataField() const { return data_field_; }
  void DataField(const std::string& v);
  // Write-only, as the host's binding is: the recordset whose current record holds DataField.
  void DataSource(std::shared_ptr<Recordset> recordset);

  int GlyphId(GlyphLook look) const override;

 protected:
  void OnInitProperties() override;
  void OnReadProperties(const PropertyBag& bag) override;
  void HandleClick() override;
  void HandleFocus(bool gained) override;

 private:
  // Takes the bound field's value of the current record.
  void ShowBoundValue();

  CheckTypes value_ = Unchecked;
  int16_t max_state_ = 1;
  bool locked_ = false;
  std::string data_field_;
  FieldBinding binding_;
};

// The value a bound field's content shows as.
CheckTypes CheckValueOfField(const Variant& value);

}  // namespace corvana
