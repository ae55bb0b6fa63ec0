// The control base's members as table rows, and the effects of generated setters.
#include <corvana/framework/common_properties.h>

#include <exception>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

// The base keeps these members protected for the classes derived from it. Rows and generated
// setters act on behalf of such a class, so they reach the members the way that class would: as
// members named through a class derived from the base.
struct BaseMembers : Control {
  using Control::color_scheme_;
  using Control::color_scheme_allowed_;
  using Control::enabled_;
  using Control::font_;
  using Control::Layout;
  using Control::mouse_icon_;
  using Control::mouse_pointer_;
  using Control::PropertyChanged;
  using Control::right_to_left_;
  using Control::SkipError;
  using Control::unicode_;
  using Control::WindowShape;
};

// One step of an assignment; its error is skipped and reported to the host. False when the
// control did not survive the step.
template <class F>
bool Step(Control& control, std::string_view where, F&& step) {
  Liveness::Guard self = control.Watch();
  try {
    step();
  } catch (...) {
    if (self) (control.*&BaseMembers::SkipError)(where, std::current_exception());
  }
  return self.Alive();
}

void RebuildShape(Control& control) {
  if (!control.IsAttached() || control.ScaleHeight() == 0) return;
  Step(control, "WindowShape", [&] {
    control.GetWindow()->WindowRegion((control.*&BaseMembers::WindowShape)(control.ScaleWidth(), control.ScaleHeight()));
  });
}

}  // namespace

const CommonProperty<bool> CommonProperties::Enabled{
    "Enabled", &BaseMembers::enabled_, [](Control& c, const bool& v) { c.Enabled(v); }};
const CommonProperty<FontDesc> CommonProperties::Font{
    "Font", &BaseMembers::font_, [](Control& c, const FontDesc& v) { c.Font(v); }};
const CommonProperty<XPTheme> CommonProperties::ColorScheme{
    "ColorScheme", &BaseMembers::color_scheme_, [](Control& c, const XPTheme& v) { c.ColorScheme(v); }};
const CommonProperty<bool> CommonProperties::ColorSchemeAllowed{
    "ColorSchemeAllowed", &BaseMembers::color_scheme_allowed_,
    [](Control& c, const bool& v) { c.ColorSchemeAllowed(v); }};
const CommonProperty<int16_t> CommonProperties::MousePointer{
    "MousePointer", &BaseMembers::mouse_pointer_, [](Control& c, const int16_t& v) { c.MousePointer(v); }};
const CommonProperty<PicturePtr> CommonProperties::MouseIcon{
    "MouseIcon", &BaseMembers::mouse_icon_, [](Control& c, const PicturePtr& v) { c.MouseIcon(v); }};
const CommonProperty<bool> CommonProperties::RightToLeft{
    "RightToLeft", &BaseMembers::right_to_left_, [](Control& c, const bool& v) { c.RightToLeft(v); }};
const CommonProperty<bool> CommonProperties::Unicode{
    "Unicode", &BaseMembers::unicode_, [](Control& c, const bool& v) { c.Unicode(v); }};

void ApplyPropertyEffect(Control& control, PropertyEffect effect, std::string_view key) {
  Liveness::Guard self = control.Watch();
  switch (effect) {
    case PropertyEffect::None:
      break;
    case PropertyEffect::Layout:
      if (!Step(control, "Layout", [&] { (control.*&BaseMembers::Layout)(); })) return;
      break;
    case PropertyEffect::Shape:
      RebuildShape(control);
      if (!self) return;
      break;
    case PropertyEffect::Repaint:
      break;
  }
  if (effect != PropertyEffect::None) {
    control.ReDraw(control.LastState(), Control::kForce);
    if (!self) return;
  }
  (control.*&BaseMembers::PropertyChanged)(key);
}

const PropertyInfo& AssignableRow(const ControlClass& cls, std::string_view name) {
  const PropertyInfo* row = cls.FindByName(name);
  if (row == nullptr || !row->set)
    throw Error(kErrNotSupported, "Object doesn't support this property or method: " + std::string(name), cls.Name());
  return *row;
}

}  // namespace corvana
