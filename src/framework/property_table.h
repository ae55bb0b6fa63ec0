// PropertyTable: every persisted property of a control class, registered once.
//
// One row per property: its public name ("BackColor"), its persistence key ("BCOL"), its value type,
// how to read it, how to assign it, how to restore it into the field without side effects, its
// write default (absent: always stored), its read default and the value a new instance starts with.
// ReadProperties, WriteProperties, InitProperties, SetProperty by name (the gallery's
// `--set Name=Value`) and the form files are all driven by this one table, so a key or a default is
// written down exactly once.
//
//   const ControlClass& MyControl::StaticClass() {
//     static const ControlClass cls = ControlClass::Make<MyControl>(
//         "MyControl", ControlTraits{.hover_timer_id = 9}, [](PropertyTable<MyControl>& t) {
//           t.Add<OLE_COLOR>("BackColor", "BCOL").Field(&MyControl::back_color_)
//               .OnAssign(PropertyEffect::Repaint).Default(RGB(241, 241, 237));
//           t.Add<OLE_COLOR>("BackOver", "BCOLO")
//               .Get(&MyControl::BackOver).Set(&MyControl::BackOver).Field(&MyControl::back_over_)
//               .WriteDefault(RGB(241, 241, 237))
//               .ReadDefault([](const MyControl& c) { return c.back_color_; });  // the value just read
//           AddCommonProperty(t, CommonProperties::Font, "FONT")   // framework/common_properties.h
//               .ReadDefault([](const MyControl& c) { return c.AmbientFont(); });
//         });
//     return cls;
//   }
//   // The class's same-name setter is the row's generated one:
//   void MyControl::BackColor(OLE_COLOR value) { AssignRow<"BackColor">(*this, value); }
//
// Assigning. A row either names the setter that assigns it (Set) or declares what an assignment
// does (OnAssign) and gets a generated setter: a value equal to the stored one changes nothing (no
// paint, no report); any other value is stored, the declared effect runs (Repaint: ReDraw in the
// state last painted; Layout: Layout() first; Shape: the window's shape rebuilt first; None:
// nothing) and PropertyChanged reports the row's key. A row with neither is assigned by name through
// its field, followed by a repaint and the change report whatever the value.
//
// Rows keep their registration order: that is the order keys are read and written. A row without
// a public name is a stored flag with no property ("NGREY"): it is persisted but cannot be set by
// name. Read defaults computed from the control see the fields restored by the rows before them.
// Setting by name converts with the host's rules (VariantTo) and raises their errors (13, 6);
// unknown names raise 438.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <corvana/framework/property_bag.h>
#include <corvana/framework/variant.h>
#include <corvana/platform/error.h>
#include <corvana/render/color.h>
#include <corvana/render/font_desc.h>
#include <corvana/render/picture.h>

namespace corvana {

class Control;

// How a value is stored, and what a form file must hold for it.
enum class PropertyType {
  Boolean,
  Integer,  // int16_t
  Long,     // int32_t
  Single,
  Double,
  Color,    // OLE_COLOR, stored as the host's signed Long
  Enum,     // stored as a Long
  String,
  Font,
  Picture,
  Bytes,    // byte array (PNG images kept as bytes)
};

std::string_view PropertyTypeName(PropertyType type);

template <class T>
constexpr PropertyType PropertyTypeOf() {
  if constexpr (std::is_same_v<T, bool>) return PropertyType::Boolean;
  else if constexpr (std::is_same_v<T, int16_t>) return PropertyType::Integer;
  else if constexpr (std::is_same_v<T, int32_t>) return PropertyType::Long;
  else if constexpr (std::is_same_v<T, float>) return PropertyType::Single;
  else if constexpr (std::is_same_v<T, double>) return PropertyType::Double;
  else if constexpr (std::is_same_v<T, OLE_COLOR>) return PropertyType::Color;
  else if constexpr (std::is_enum_v<T>) return PropertyType::Enum;
  else if constexpr (std::is_same_v<T, std::string>) return PropertyType::String;
  else if constexpr (std::is_same_v<T, FontDesc>) return PropertyType::Font;
  else if constexpr (std::is_same_v<T, PicturePtr>) return PropertyType::Picture;
  else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) return PropertyType::Bytes;
  else static_assert(sizeof(T) == 0, "no persisted form for this property type");
}

// A typed value to and from the bag's value form. Colours and enumerations become Longs, as the
// property bag stores them, so a value and its default always compare alike.
template <class T>
PropertyValue ToPropertyValue(const T& value) {
  if constexpr (std::is_same_v<T, FontDesc> || std::is_same_v<T, PicturePtr>) {
    return value;
  } else if constexpr (std::is_same_v<T, OLE_COLOR> || std::is_enum_v<T>) {
    return Variant(static_cast<int32_t>(value));
  } else {
    return Variant(value);
  }
}

// Raises 13 (type mismatch) when the value cannot be read as T. A Variant holding a FontDesc or a
// Picture object reads as a font or picture.
template <class T>
T FromPropertyValue(const PropertyValue& value) {
  if constexpr (std::is_same_v<T, FontDesc>) {
    if (const FontDesc* font = std::get_if<FontDesc>(&value)) return *font;
    if (const Variant* v = std::get_if<Variant>(&value); v && v->IsObject())
      if (auto font = v->ObjectAs<FontDesc>()) return *font;
    throw Error(kErrTypeMismatch, "Type mismatch", "Font");
  } else if constexpr (std::is_same_v<T, PicturePtr>) {
    if (const PicturePtr* picture = std::get_if<PicturePtr>(&value)) return *picture;
    if (const Variant* v = std::get_if<Variant>(&value); v && v->IsObject()) {
      if (v->IsNothing()) return nullptr;
      if (auto picture = v->ObjectAs<Picture>()) return picture;
    }
    throw Error(kErrTypeMismatch, "Type mismatch", "Picture");
  } else {
    const Variant* v = std::get_if<Variant>(&value);
    if (v == nullptr) throw Error(kErrTypeMismatch, "Type mismatch", "Variant");
    return VariantTo<T>(*v);
  }
}

// What assigning a property does once the changed value is stored. Every effect ends with the
// change report (PropertyChanged with the row's key).
enum class PropertyEffect : uint8_t {
  None,     // nothing is painted: the value is read when it is next needed
  Repaint,  // ReDraw in the state last painted, forced
  Layout,   // Layout() (caption and picture measured again), then the repaint
  Shape,    // the window's shape rebuilt for the current size, then the repaint
};

// The end of a generated setter, after a changed value was stored: the effect, then the change
// report with `key`. Errors of Layout and of the shape are skipped at the framework boundary; a
// control destroyed on the way is left alone.
void ApplyPropertyEffect(Control& control, PropertyEffect effect, std::string_view key);

// One row of a control class's table, type-erased over the control.
struct PropertyInfo {
  std::string name;  // public name; empty for a stored flag without a property
  std::string key;   // persistence key, used exactly as written
  PropertyType type = PropertyType::Long;
  std::function<PropertyValue(const Control&)> get;
  // Through the public setter (repaint and change report included).
  std::function<void(Control&, const PropertyValue&)> set;
  // Into the field only: no repaint, no change report (restoring from a bag).
  std::function<void(Control&, const PropertyValue&)> restore;
  // Into the field when the value differs from the stored one; true when it did.
  std::function<bool(Control&, const PropertyValue&)> store_changed;
  // Declared by OnAssign: `set` is then generated from it.
  std::optional<PropertyEffect> effect;
  // Absent: the value is always written.
  std::function<PropertyValue(const Control&)> write_default;
  std::function<PropertyValue(const Control&)> read_default;
  // Absent: a new instance keeps the value the constructor gave it.
  std::function<PropertyValue(const Control&)> initial;
};

// What the framework needs to know about a control class besides its properties.
struct ControlTraits {
  // The hover poll timer on the control's own window.
  uintptr_t hover_timer_id = 9;
  int hover_interval_ms = 5;
  // Resizes below this are corrected silently.
  int min_width = 13;
  int min_height = 13;
  bool can_get_focus = true;
  // Takes Enter while focused and can be a form's default or cancel button.
  bool acts_as_button = false;
  // Other controls may be placed inside it.
  bool is_container = false;
  // Without focus of its own: its access key moves the focus to the next control in tab order.
  bool forward_focus = false;
};

template <class C>
class PropertyTable;

class ControlClass {
 public:
  template <class C>
  static ControlClass Make(std::string name, ControlTraits traits, void (*define)(PropertyTable<C>&));

  const std::string& Name() const { return name_; }
  const ControlTraits& Traits() const { return traits_; }
  const std::vector<PropertyInfo>& Properties() const { return properties_; }
  // Case-insensitive lookups; nullptr when there is no such row.
  const PropertyInfo* FindByName(std::string_view name) const;
  const PropertyInfo* FindByKey(std::string_view key) const;
  // The key of a property, or the name itself when the table has no such property (what
  // PropertyChanged reports for members a class does not persist).
  std::string_view KeyOf(std::string_view name) const;

 private:
  std::string name_;
  ControlTraits traits_;
  std::vector<PropertyInfo> properties_;
};

// Fills one row. Get/Set take the public member functions (overloaded getter and setter pairs
// resolve by their signatures); Field the member the value lives in.
template <class C, class T>
class PropertyRow {
 public:
  explicit PropertyRow(PropertyInfo& info) : info_(&info) {}

  PropertyRow& Field(T C::*field) {
    info_->restore = [field](Control& c, const PropertyValue& v) { Self(c).*field = FromPropertyValue<T>(v); };
    info_->store_changed = [field](Control& c, const PropertyValue& v) {
      T value = FromPropertyValue<T>(v);
      T& stored = Self(c).*field;
      if (stored == value) return false;
      stored = std::move(value);
      return true;
    };
    if (!info_->get) {
      info_->get = [field](const Control& c) { return ToPropertyValue<T>(Self(c).*field); };
    }
    return *this;
  }
  PropertyRow& Get(T (C::*getter)() const) {
    info_->get = [getter](const Control& c) { return ToPropertyValue<T>((Self(c).*getter)()); };
    return *this;
  }
  PropertyRow& Get(const T& (C::*getter)() const) {
    info_->get = [getter](const Control& c) { return ToPropertyValue<T>((Self(c).*getter)()); };
    return *this;
  }
  PropertyRow& Set(void (C::*setter)(T)) {
    info_->set = [setter](Control& c, const PropertyValue& v) { (Self(c).*setter)(FromPropertyValue<T>(v)); };
    return *this;
  }
  PropertyRow& Set(void (C::*setter)(const T&)) {
    info_->set = [setter](Control& c, const PropertyValue& v) { (Self(c).*setter)(FromPropertyValue<T>(v)); };
    return *this;
  }
  // A setter that is not a member of C (the control base's members, reached for every class).
  PropertyRow& Set(void (*setter)(Control&, const T&)) {
    info_->set = [setter](Control& c, const PropertyValue& v) { setter(c, FromPropertyValue<T>(v)); };
    return *this;
  }
  // Declares what assigning does; the table generates the setter (see the top of this file).
  PropertyRow& OnAssign(PropertyEffect effect) {
    info_->effect = effect;
    return *this;
  }

  PropertyRow& WriteDefault(T value) {
    info_->write_default = Constant(std::move(value));
    return *this;
  }
  PropertyRow& WriteDefault(std::function<T(const C&)> compute) {
    info_->write_default = Computed(std::move(compute));
    return *this;
  }
  PropertyRow& ReadDefault(T value) {
    info_->read_default = Constant(std::move(value));
    return *this;
  }
  PropertyRow& ReadDefault(std::function<T(const C&)> compute) {
    info_->read_default = Computed(std::move(compute));
    return *this;
  }
  // The same value written and read (the common case).
  PropertyRow& Default(T value) {
    WriteDefault(value);
    return ReadDefault(std::move(value));
  }
  template <class F>
    requires std::is_invocable_r_v<T, F, const C&>
  PropertyRow& Default(F compute) {
    WriteDefault(std::function<T(const C&)>(compute));
    return ReadDefault(std::function<T(const C&)>(std::move(compute)));
  }
  PropertyRow& Initial(T value) {
    info_->initial = Constant(std::move(value));
    return *this;
  }
  PropertyRow& Initial(std::function<T(const C&)> compute) {
    info_->initial = Computed(std::move(compute));
    return *this;
  }

 private:
  static C& Self(Control& c) { return static_cast<C&>(c); }
  static const C& Self(const Control& c) { return static_cast<const C&>(c); }
  static std::function<PropertyValue(const Control&)> Constant(T value) {
    return [value = std::move(value)](const Control&) { return ToPropertyValue<T>(value); };
  }
  static std::function<PropertyValue(const Control&)> Computed(std::function<T(const C&)> compute) {
    return [compute = std::move(compute)](const Control& c) { return ToPropertyValue<T>(compute(Self(c))); };
  }

  PropertyInfo* info_;
};

template <class C>
class PropertyTable {
 public:
  explicit PropertyTable(std::vector<PropertyInfo>& rows) : rows_(&rows) {}

  // Adds a row; `name` may be empty for a stored flag without a public property.
  template <class T>
  PropertyRow<C, T> Add(std::string name, std::string key) {
    rows_->push_back(PropertyInfo{});
    PropertyInfo& info = rows_->back();
    info.name = std::move(name);
    info.key = std::move(key);
    info.type = PropertyTypeOf<T>();
    return PropertyRow<C, T>(info);
  }

 private:
  std::vector<PropertyInfo>* rows_;
};

template <class C>
ControlClass ControlClass::Make(std::string name, ControlTraits traits, void (*define)(PropertyTable<C>&)) {
  ControlClass cls;
  cls.name_ = std::move(name);
  cls.traits_ = traits;
  PropertyTable<C> table(cls.properties_);
  define(table);
  for (PropertyInfo& row : cls.properties_) {
    const std::string what = "Property \"" + (row.name.empty() ? row.key : row.name) + "\" of " + cls.name_;
    if (!row.restore || !row.get || !row.read_default)
      throw Error(kErrInvalidArgument, what + " needs a field, a getter and a read default", "ControlClass");
    if (!row.effect) continue;
    if (row.set) throw Error(kErrInvalidArgument, what + " has a setter and an assignment effect", "ControlClass");
    row.set = [store = row.store_changed, effect = *row.effect, key = row.key](Control& c, const PropertyValue& v) {
      if (store(c, v)) ApplyPropertyEffect(c, effect, key);
    };
  }
  return cls;
}

// A property name as a template argument, so that a class's setter finds its row once.
template <size_t N>
struct PropertyName {
  constexpr PropertyName(const char (&text)[N]) { std::copy_n(text, N, chars); }
  constexpr std::string_view View() const { return std::string_view(chars, N - 1); }
  char chars[N]{};
};

// The row a class's same-name setter assigns through; raises 438 when the table has no such row.
const PropertyInfo& AssignableRow(const ControlClass& cls, std::string_view name);

// Assigns through the row `Name` of C's table: the row's setter, generated or named. The row is
// looked up on the first call only.
template <PropertyName Name, class C, class T>
void AssignRow(C& control, const T& value) {
  static const PropertyInfo& row = AssignableRow(C::StaticClass(), Name.View());
  row.set(control, ToPropertyValue<T>(value));
}

}  // namespace corvana
