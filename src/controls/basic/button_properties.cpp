#include <corvana/controls/basic/button_properties.h>

#include <type_traits>
#include <variant>

#include <corvana/framework/variant.h>

namespace corvana {

namespace {

// Where each key a ButtonLook holds lives in it.
using LookMember =
    std::variant<bool ButtonLook::*, OLE_COLOR ButtonLook::*, int16_t ButtonLook::*, std::string ButtonLook::*,
                 FontDesc ButtonLook::*, PicturePtr ButtonLook::*, std::vector<uint8_t> ButtonLook::*,
                 XPTheme ButtonLook::*, PicPositions ButtonLook::*, fX ButtonLook::*, enTextAlignment ButtonLook::*,
                 ButtonStyle ButtonLook::*>;

struct LookField {
  std::string_view key;
  LookMember member;
};

const LookField kLookFields[] = {
    {"Caption", &ButtonLook::Caption},
    {"Enabled", &ButtonLook::Enabled},
    {"FONT", &ButtonLook::Font},
    {"FOCUSR", &ButtonLook::ShowFocusRect},
    {"FCOL", &ButtonLook::Forecolor},
    {"FCOLO", &ButtonLook::ForeOver},
    {"BCOL", &ButtonLook::BackColor},
    {"BCOLO", &ButtonLook::BackOver},
    {"MCOL", &ButtonLook::MaskColor},
    {"PICN", &ButtonLook::Picture},
    {"UMCOL", &ButtonLook::UseMaskColor},
    {"SOFT", &ButtonLook::SoftBevel},
    {"PICPOS", &ButtonLook::PicturePosition},
    {"NGREY", &ButtonLook::GreyUntilHover},
    {"FX", &ButtonLook::CaptionStyle},
    {"OffsetLeft", &ButtonLook::OffsetLeft},
    {"OffsetTop", &ButtonLook::OffsetTop},
    {"XColorScheme", &ButtonLook::ColorScheme},
    {"PictureOver", &ButtonLook::PictureOver},
    {"XPBlendPicture", &ButtonLook::XPBlendPicture},
    {"CHECK", &ButtonLook::AllowState},
    {"VALUE", &ButtonLook::State},
    {"Unicode", &ButtonLook::Unicode},
    {"GradientColor", &ButtonLook::GradientColor},
    {"GradientColor2", &ButtonLook::GradientColor2},
    {"GradientColor1", &ButtonLook::GradientColor1},
    {"RightToLeft", &ButtonLook::RightToLeft},
    {"GradientHover", &ButtonLook::GradientHover},
    {"CaptionAlignment", &ButtonLook::CaptionAlignment},
    {"Style", &ButtonLook::Style},
    {"BinaryImageNormal", &ButtonLook::BinaryImageNormal},
    {"BinaryImageOver", &ButtonLook::BinaryImageOver},
    {"BinaryImage", &ButtonLook::BinaryImage},
    {"DropDownButton", &ButtonLook::DropDownButton},
    {"DropDownWidth", &ButtonLook::DropDownWidth},
};

const LookField* FindLookField(std::string_view key) {
  for (const LookField& f : kLookFields) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

// A default as a value of the field's type; `look` holds what was read so far.
template <class T>
T DefaultAs(const ButtonDefault& d, const ButtonAmbient& ambient, const ButtonLook& look) {
  switch (d.rule) {
    case ButtonDefaultRule::AmbientDisplayName:
      if constexpr (std::is_same_v<T, std::string>) return ambient.DisplayName;
      break;
    case ButtonDefaultRule::AmbientFont:
      if constexpr (std::is_same_v<T, FontDesc>) return ambient.Font;
      break;
    case ButtonDefaultRule::ForecolorJustRead:
      if constexpr (std::is_same_v<T, OLE_COLOR>) return look.Forecolor;
      break;
    case ButtonDefaultRule::BackColorJustRead:
      if constexpr (std::is_same_v<T, OLE_COLOR>) return look.BackColor;
      break;
    case ButtonDefaultRule::None:
      return T{};
    case ButtonDefaultRule::Value:
      if constexpr (std::is_same_v<T, std::string>) {
        return std::string(d.text);
      } else if constexpr (std::is_same_v<T, bool>) {
        return d.number != 0;
      } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return static_cast<T>(d.number);
      } else {
        return T{};
      }
  }
  return T{};
}

}  // namespace

const ButtonPersistedProperty* FindButtonProperty(std::string_view key) {
  for (const ButtonPersistedProperty& p : kButtonPersistence) {
    if (StrComp(p.key, key, vbTextCompare) == 0) return &p;
  }
  return nullptr;
}

void ResetButtonSchemeColors(ButtonLook& look, XPTheme scheme) {
  const int colours = scheme == xpOliveGreen || scheme == xpSilver ? scheme : xpBlue;
  look.GradientColor2 = SchemeBaseColor(colours);
  look.GradientColor1 = kSchemeGradientStart;
  look.BackColor = look.BackOver = SchemeFaceColor(colours);
}

bool AssignButtonColorScheme(ButtonLook& look, XPTheme scheme) {
  if (scheme == xpDefault) scheme = xpBlue;
  if (scheme == look.ColorScheme) return false;
  look.ColorScheme = scheme;
  ResetButtonSchemeColors(look, scheme);
  return true;
}

ButtonLook InitialButtonLook(const ButtonAmbient& ambient, XPTheme scheme) {
  ButtonLook look;
  look.Caption = ambient.DisplayName;
  look.Font = ambient.Font;
  look.ColorScheme = scheme;
  ResetButtonSchemeColors(look, scheme);
  return look;
}

void WriteButtonLook(PropertyBag& bag, const ButtonLook& look, const ButtonAmbient& ambient) {
  for (const ButtonPersistedProperty& p : kButtonPersistence) {
    const LookField* field = FindLookField(p.key);
    if (!field) continue;
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(look.*member)>;
          const T& value = look.*member;
          if (p.write.rule == ButtonDefaultRule::None) {
            bag.Write(p.key, value);
            return;
          }
          // Leaving a value out is only safe when reading it back gives the same value.
          const T writeDefault = DefaultAs<T>(p.write, ambient, look);
          const T readDefault = DefaultAs<T>(p.read, ambient, look);
          if (value == writeDefault && value == readDefault) {
            bag.Write(p.key, value, writeDefault);
          } else {
            bag.Write(p.key, value);
          }
        },
        field->member);
  }
}

ButtonLook ReadButtonLook(const PropertyBag& bag, const ButtonAmbient& ambient) {
  ButtonLook look;
  for (const ButtonPersistedProperty& p : kButtonPersistence) {
    const LookField* field = FindLookField(p.key);
    if (!field) continue;
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(look.*member)>;
          look.*member = bag.Read<T>(p.key, DefaultAs<T>(p.read, ambient, look));
        },
        field->member);
  }
  return look;
}

}  // namespace corvana
