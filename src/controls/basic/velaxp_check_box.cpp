// VelaXPCheckBox: property table, value cycle, focus look and the field binding.
#include <corvana/controls/basic/velaxp_check_box.h>

#include <cstdlib>
#include <functional>

#include <corvana/data/recordset/recordset.h>
#include <corvana/framework/control_registry.h>
#include <corvana/platform/error.h>

namespace corvana {

namespace {

ControlRegistration<VelaXPCheckBox> registration;

using B = VelaXPCheckBox;

// Maps an int to a check value by its magnitude, so -1 becomes Checked and -2 Greyed. Any
// magnitude above Greyed throws the bad-property-value error instead of being clamped; for
// example, 3 throws.
CheckTypes CheckedValue(int v) {
  const int a = std::abs(v);
  if (a > Greyed) throw Error(kErrBadPropertyValue, "Invalid property value: a check box value is 0, 1 or 2", "VelaXPCheckBox");
  return static_cast<CheckTypes>(a);
}

}  // namespace

// Unlike CheckedValue this never throws, so the content of any record can be shown.
CheckTypes CheckValueOfField(const Variant& value) {
  // A Null or Empty field shows Unchecked.
  if (value.IsNull() || value.IsEmpty()) return Unchecked;
  // A Boolean field maps by truth alone, so True shows Checked whatever its numeric form.
  if (value.VarType() == vbBoolean) return CBool(value) ? Checked : Unchecked;
  // Any other content is read as a 64-bit integer by magnitude: 2 shows Greyed and -1 Checked,
  // while anything beyond Greyed, such as 7, falls back to Checked.
  const int64_t n = std::llabs(CLngLng(value));
  return n <= Greyed ? static_cast<CheckTypes>(n) : Checked;
}

// The Events member goes to the base so CheckControl raises through it. The binding callback
// refreshes the shown value each time the current record changes.
VelaXPCheckBox::VelaXPCheckBox() : CheckControl(on) {
  binding_.OnRecordChanged([this] { ShowBoundValue(); });
}

// Each row pairs the property name that KeyOf looks up with its stored key, and the two can
// differ: "DisabledColor" is kept under "DisableColor".
const ControlClass& VelaXPCheckBox::StaticClass() {
  static const ControlClass cls = ControlClass::Make<VelaXPCheckBox>(
      "VelaXPCheckBox", ControlTraits{.hover_timer_id = 8, .hover_interval_ms = 5}, [](PropertyTable<B>& t) {
        using E = PropertyEffect;
        // Font has no fixed default: a new box and a bag without "Font" both take the container's
        // ambient font at that moment.
        const auto ambientFont = [](const B& c) { return c.AmbientFont(); };
        t.Add<OLE_COLOR>("BackColor", "BackColor").Field(&B::back_color_).OnAssign(E::Repaint)
            .Default(0x8000000Fu).Initial(0x8000000Fu);
        AddCommonProperty(t, CommonProperties::Enabled, "Enabled").Default(true).Initial(true);
        AddCommonProperty(t, CommonProperties::Font, "Font").ReadDefault(ambientFont).Initial(ambientFont);
        // A new box starts with ForeColor 0, while a bag missing the key reads the Default colour
        // instead.
        t.Add<OLE_COLOR>("Forecolor", "ForeColor").Field(&B::fore_color_).OnAssign(E::Repaint)
            .Default(0x80000012u).Initial(0);
        AddMouseRows(t);
        // Value runs through the value getter and setter, so a table assignment gets the same
        // range check, field write and repaint as a direct call.
        t.Add<CheckTypes>("value", "Value").Get(&B::value).Set(&B::value).Field(&B::value_).Default(Unchecked).Initial(Unchecked);
        t.Add<OLE_COLOR>("DisabledColor", "DisableColor").Field(&B::disabled_color_).OnAssign(E::Repaint)
            .Default(RGB(192, 192, 192)).Initial(RGB(192, 192, 192));
        t.Add<std::string>("DataField", "DataField")
            .Get(&B::DataField).Set(&B::DataField).Field(&B::data_field_)
            .Default("").Initial("");
        t.Add<AlignmentCtl2>("Alignment", "Alignment").Field(&B::alignment_).OnAssign(E::Repaint)
            .Default(AlignLeft).Initial(AlignLeft);
        // A new box is captioned with the container's display name; a bag without "Caption" reads
        // empty.
        t.Add<std::string>("Caption", "Caption")
            .Get(&B::Caption).Set(&B::Caption).Field(&B::caption_)
            .Default("").Initial([](const B& c) { return c.AmbientDisplayName(); });
        // MaxState goes through its setter so the 0..2 check applies.
        t.Add<int16_t>("MaxState", "MaxState").Get(&B::MaxState).Set(&B::MaxState).Field(&B::max_state_).Default(1).Initial(1);
        AddBackStyleRows(t);
        // Locked affects only click handling, so assigning it paints nothing.
        t.Add<bool>("Locked", "Locked").Field(&B::locked_).OnAssign(E::None).Default(false).Initial(false);
        AddFontStyleRows(t);
        AddCommonProperty(t, CommonProperties::Unicode, "Unicode").Default(false).Initial(false);
        AddSchemeRows(t);
      });
  return cls;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void VelaXPCheckBox::OnInitProperties() {
  CheckControl::OnInitProperties();
  // The glyphs exist only for the named schemes, so a new box with the default scheme is pinned to
  // blue.
  if (color_scheme_ == xpDefault) color_scheme_ = xpBlue;
  // The table stored the field name without running the setter, so the binding is told here.
  binding_.FieldName(data_field_);
}

// A bag written by hand may hold what no assignment lets through; it is brought into range rather
// than painted with a glyph that does not exist.
void VelaXPCheckBox::OnReadProperties(const PropertyBag& bag) {
  CheckControl::OnReadProperties(bag);
  // A stored -1 loads as Checked, matching the setter. Values past Greyed become Checked rather
  // than throwing, because a load cannot refuse.
  const int v = std::abs(static_cast<int>(value_));
  value_ = v <= Greyed ? static_cast<CheckTypes>(v) : Checked;
  // An out-of-range MaxState falls back to 1, the plain toggle.
  if (max_state_ < 0 || max_state_ > Greyed) max_state_ = 1;
  if (color_scheme_ < xpBlue || color_scheme_ > xpSilver) color_scheme_ = xpBlue;
  binding_.FieldName(data_field_);
}

// ---------------------------------------------------------------------------------------------
// Painting and input

int VelaXPCheckBox::GlyphId(GlyphLook look) const { return CheckBoxGlyphId(value_, enabled_, look); }

void VelaXPCheckBox::HandleClick() {
  if (!locked_) {
    // Example: with MaxState 2 and value Greyed, 2 >= 2 gives Unchecked. A Greyed value shown from
    // a field under MaxState 1 also wraps to Unchecked.
    const CheckTypes next = value_ >= max_state_ ? Unchecked : static_cast<CheckTypes>(value_ + 1);
    // The assignment goes through value(), so the field write, repaint and change report all
    // happen. If it fails, Click is not raised.
    if (!Guarded("Click", [&] { value(next); })) return;
  }
  // Click is raised even when Locked, with the value untouched.
  RaiseClick();
}

void VelaXPCheckBox::HandleFocus(bool gained) {
  has_focus_ = gained;
  // Focus marks the whole control hot in the tracker, and losing focus clears the hot part.
  tracker_.SetHot(gained ? kWholeControl : kNoPart);
  PaintLook(gained ? GlyphLook::Hot : GlyphLook::Normal);
}

// ---------------------------------------------------------------------------------------------
// Data binding

void VelaXPCheckBox::ShowBoundValue() {
  // Errors from reading or converting the field are swallowed under "DataSource", so a bad record
  // never escapes a record change.
  Guarded("DataSource", [&] {
    const std::optional<Variant> field = binding_.Read();
    if (!field) return;
    const CheckTypes shown = CheckValueOfField(*field);
    // An equal value skips the repaint. The value is stored directly, not through value(), so
    // nothing is written back and no change is reported.
    if (shown == value_) return;
    value_ = shown;
    ReDraw(last_state_, kForce);
  });
}

// The box itself keeps no pointer to the recordset; only the binding receives it.
void VelaXPCheckBox::DataSource(std::shared_ptr<Recordset> recordset) { binding_.Source(std::move(recordset)); }

// ---------------------------------------------------------------------------------------------
// Property assignments

void VelaXPCheckBox::value(CheckTypes v) {
  // The range check comes first, so a throw leaves both value_ and the field untouched.
  value_ = CheckedValue(v);
  // Writing the field can run outside handlers. The guard tells afterwards whether this control
  // still exists before any member is touched again.
  Liveness::Guard self = Watch();
  // The field receives the value as a 16-bit integer: 0, 1 or 2.
  Guarded("DataSource", [&] { binding_.Write(Variant(static_cast<int16_t>(value_))); });
  if (!self) return;
  // Hover and press are dropped so the new value shows in the normal look even under the mouse.
  tracker_.SetHot(kNoPart);
  tracker_.Release();
  PaintLook(GlyphLook::Normal);
  if (self) PropertyChanged(Class().KeyOf("value"));
}

void VelaXPCheckBox::MaxState(int16_t v) {
  // A refused value leaves MaxState unchanged. Nothing is repainted even when the current value
  // now exceeds MaxState; the next click wraps it to Unchecked.
  if (v < 0 || v > Greyed) throw Error(kErrBadPropertyValue, "Invalid property value: MaxState is 0, 1 or 2", "VelaXPCheckBox");
  max_state_ = v;
  PropertyChanged(Class().KeyOf("MaxState"));
}

void VelaXPCheckBox::DataField(const std::string& v) {
  data_field_ = v;
  // The name is stored and reported even when the binding rejects it, since that error is
  // swallowed under "DataField".
  Guarded("DataField", [&] { binding_.FieldName(v); });
  PropertyChanged(Class().KeyOf("DataField"));
}

}  // namespace corvana
