// The rows every control's table may hold for the members the control base keeps (Enabled, Font,
// ColorScheme, ColorSchemeAllowed, MousePointer, MouseIcon, RightToLeft, Unicode), and the end of
// every generated setter.
//
// A table adds a common row where its stored format puts the key, with the key and the defaults
// that format gives (they differ between classes: "FONT" or "Font", "MPTR" or "MousePointer"):
//
//   AddCommonProperty(t, CommonProperties::Enabled, "Enabled").Default(true).Initial(true);
//
// The row reads and restores the base's field and assigns through the base's public setter, which
// keeps its own rules (ColorScheme ignores xpDefault and a disallowed change, MousePointer raises 380
// for values the host does not know, MouseIcon switches MousePointer to 99). So a class never
// repeats those members, their setters or their change reports.
#pragma once

#include <string>
#include <string_view>

#include <corvana/framework/control.h>
#include <corvana/framework/property_table.h>

namespace corvana {

// One member of the control base as a table row: its public name, where the value lives and the
// setter an assignment goes through.
template <class T>
struct CommonProperty {
  std::string_view name;
  T Control::*field;
  void (*set)(Control&, const T&);
};

struct CommonProperties {
  static const CommonProperty<bool> Enabled;
  static const CommonProperty<FontDesc> Font;
  static const CommonProperty<XPTheme> ColorScheme;
  static const CommonProperty<bool> ColorSchemeAllowed;
  static const CommonProperty<int16_t> MousePointer;
  static const CommonProperty<PicturePtr> MouseIcon;
  static const CommonProperty<bool> RightToLeft;
  static const CommonProperty<bool> Unicode;
};

// Adds the row of a base member under `key`; the caller gives its defaults and initial value.
template <class C, class T>
PropertyRow<C, T> AddCommonProperty(PropertyTable<C>& table, const CommonProperty<T>& property, std::string key) {
  T C::*field = property.field;
  return table.template Add<T>(std::string(property.name), std::move(key)).Field(field).Set(property.set);
}

}  // namespace corvana
