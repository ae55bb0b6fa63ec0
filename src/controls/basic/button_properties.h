// The button's stored properties: persistence keys with their write and read defaults, the values a
// button newly placed on a form starts with, and the scheme change that resets its colours.
//
// The stored format has, per property, a key, a write default (a value equal to it is not stored)
// and a read default (what an absent key reads as). Where the two differ, a writer that follows the
// write default alone loses values: a black GradientColor1 is not stored and reloads as
// RGB(217, 235, 255); a ForeOver of 0 reloads as the Forecolor. WriteButtonLook therefore leaves a
// value out only when it equals both defaults, so everything it writes reads back as written, and
// files written by it still read the same anywhere the format is read. The table keeps both
// defaults exactly as the format defines them.
//
// Keys compare without regard to case. The table is in reading order, which matters for the two
// read defaults that are "the value just read" (ForeOver after Forecolor, BackOver after BackColor).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <corvana/controls/basic/button_look.h>
#include <corvana/framework/property_bag.h>

namespace corvana {

enum class ButtonValueKind : uint8_t { Boolean, Integer, Colour, String, Font, Picture, ByteArray };

enum class ButtonDefaultRule : uint8_t {
  Value,               // `number` (Booleans 0 or 1, colours as OLE values) or `text`; byte arrays: empty
  None,                // write: always stored; read: nothing (no font, no picture)
  AmbientDisplayName,  // the host's name for the instance
  AmbientFont,         // the host's font
  ForecolorJustRead,   // the Forecolor read before this key
  BackColorJustRead,   // the BackColor read before this key
};

struct ButtonDefault {
  ButtonDefaultRule rule = ButtonDefaultRule::Value;
  int64_t number = 0;
  std::string_view text{};
};

struct ButtonPersistedProperty {
  std::string_view property;  // public property name; empty for the stored grey-picture flag
  std::string_view key;
  ButtonValueKind kind;
  ButtonDefault write;
  ButtonDefault read;
};

namespace button_defaults {
using R = ButtonDefaultRule;
inline constexpr ButtonDefault V(int64_t n) { return ButtonDefault{R::Value, n, {}}; }
inline constexpr ButtonDefault Text(std::string_view t) { return ButtonDefault{R::Value, 0, t}; }
inline constexpr ButtonDefault kNone{R::None, 0, {}};
inline constexpr ButtonDefault kDisplayName{R::AmbientDisplayName, 0, {}};
inline constexpr ButtonDefault kAmbientFont{R::AmbientFont, 0, {}};
inline constexpr ButtonDefault kForecolorJustRead{R::ForecolorJustRead, 0, {}};
inline constexpr ButtonDefault kBackColorJustRead{R::BackColorJustRead, 0, {}};
inline constexpr int64_t kFace = 0xEDF1F1;         // RGB(241, 241, 237)
inline constexpr int64_t kButtonText = 0x80000012;  // system colour 18, button text
}  // namespace button_defaults

// Every key the button stores, in reading order.
inline constexpr std::array<ButtonPersistedProperty, 41> kButtonPersistence = [] {
  using K = ButtonValueKind;
  using namespace button_defaults;
  return std::array<ButtonPersistedProperty, 41>{{
      {"Caption", "Caption", K::String, kDisplayName, kDisplayName},
      {"Enabled", "Enabled", K::Boolean, V(1), V(1)},
      {"Font", "FONT", K::Font, kNone, kAmbientFont},
      {"ShowFocusRect", "FOCUSR", K::Boolean, V(1), V(1)},
      {"Forecolor", "FCOL", K::Colour, V(0), V(kButtonText)},
      {"ForeOver", "FCOLO", K::Colour, V(0), kForecolorJustRead},
      {"BackColor", "BCOL", K::Colour, V(kFace), V(kFace)},
      {"BackOver", "BCOLO", K::Colour, V(kFace), kBackColorJustRead},
      {"MaskColor", "MCOL", K::Colour, V(0xC0C0C0), V(0xC0C0C0)},
      {"MousePointer", "MPTR", K::Integer, kNone, V(0)},
      {"MouseIcon", "MICON", K::Picture, kNone, kNone},
      {"Picture", "PICN", K::Picture, kNone, kNone},
      {"UseMaskColor", "UMCOL", K::Boolean, kNone, V(1)},
      {"SoftBevel", "SOFT", K::Boolean, V(0), V(0)},
      {"PicturePosition", "PICPOS", K::Integer, V(0), V(0)},
      {"", "NGREY", K::Boolean, V(0), V(0)},
      {"CaptionStyle", "FX", K::Integer, V(0), V(0)},
      {"OffsetLeft", "OffsetLeft", K::Integer, V(1), V(1)},
      {"OffsetTop", "OffsetTop", K::Integer, V(1), V(1)},
      {"ColorScheme", "XColorScheme", K::Integer, V(0), V(0)},
      {"PictureOver", "PictureOver", K::Picture, kNone, kNone},
      {"XPBlendPicture", "XPBlendPicture", K::Boolean, V(0), V(0)},
      {"AllowState", "CHECK", K::Boolean, V(0), V(0)},
      {"State", "VALUE", K::Boolean, V(0), V(0)},
      {"Unicode", "Unicode", K::Boolean, V(0), V(0)},
      {"SoundClick", "SoundClick", K::String, Text(""), Text("")},
      {"SoundHover", "SoundHover", K::String, Text(""), Text("")},
      {"ColorSchemeAllowed", "ColorSchemeAllowed", K::Boolean, V(1), V(1)},
      {"GradientColor", "GradientColor", K::Boolean, V(0), V(0)},
      {"GradientColor2", "GradientColor2", K::Colour, V(0), V(0xFFFFFF)},
      {"GradientColor1", "GradientColor1", K::Colour, V(0), V(0xFFEBD9)},  // RGB(217, 235, 255)
      {"RightToLeft", "RightToLeft", K::Boolean, V(0), V(0)},
      {"OLEDropMode", "OLEDropMode", K::Integer, V(0), V(0)},
      {"GradientHover", "GradientHover", K::Boolean, V(0), V(0)},
      {"CaptionAlignment", "CaptionAlignment", K::Integer, V(1), V(1)},
      {"Style", "Style", K::Integer, V(0), V(0)},
      {"BinaryImageNormal", "BinaryImageNormal", K::ByteArray, V(0), V(0)},
      {"BinaryImageOver", "BinaryImageOver", K::ByteArray, V(0), V(0)},
      {"BinaryImage", "BinaryImage", K::Boolean, V(0), V(0)},
      {"DropDownButton", "DropDownButton", K::Boolean, V(0), V(0)},
      {"DropDownWidth", "DropDownWidth", K::Integer, V(15), V(15)},
  }};
}();

// The entry for a key (any case), or nullptr.
const ButtonPersistedProperty* FindButtonProperty(std::string_view key);

// What the host tells a control about its place on the form.
struct ButtonAmbient {
  std::string DisplayName;
  FontDesc Font;
};

// A button newly placed on a form: caption and font from the host, the given scheme (the thread's
// default scheme) and that scheme's colours; everything else as ButtonLook's defaults.
ButtonLook InitialButtonLook(const ButtonAmbient& ambient, XPTheme scheme = DefaultScheme());

// The scheme-dependent colours of a scheme: GradientColor2 its base colour, GradientColor1 white,
// BackColor and BackOver its face colour. A scheme outside the enumeration (xpDefault) takes blue's.
void ResetButtonSchemeColors(ButtonLook& look, XPTheme scheme);

// A ColorScheme assignment's effect on the stored values: -1 is taken as xpBlue; an unchanged scheme
// changes nothing and returns false; otherwise the scheme is stored and its colours reset. Whether
// assignments are allowed, repainting and reporting the change are the control's.
bool AssignButtonColorScheme(ButtonLook& look, XPTheme scheme);

// Saves and restores every key of the table that a ButtonLook holds (all but MousePointer,
// MouseIcon, SoundClick, SoundHover, ColorSchemeAllowed and OLEDropMode, which the control keeps).
void WriteButtonLook(PropertyBag& bag, const ButtonLook& look, const ButtonAmbient& ambient);
ButtonLook ReadButtonLook(const PropertyBag& bag, const ButtonAmbient& ambient);

}  // namespace corvana
