// PropertyBag: the store a control saves its design-time properties to and restores them from.
//
// Rules every control relies on:
//  - Keys compare without regard to case ("Colorscheme" written is "ColorScheme" read); the
//    spelling of the latest write is what iteration shows.
//  - ReadProperty(key, default) gives the default when the key is absent. The read default need
//    not be the write default: a value equal to its write default is not stored, so it comes back
//    as the read default.
//  - WriteProperty(key, value, default) stores nothing when value equals default (Variant
//    equality: numbers by value across types, so Integer 0 equals Long 0; Empty equals "" and 0),
//    and removes what an earlier write stored under that key. Without a default the value is
//    always stored.
//  - Values are Variants of every kind (byte arrays included), fonts (FontDesc) and pictures
//    (PicturePtr). A font or picture reads back through its own overload; read as a Variant it is
//    an object Variant holding a FontDesc or Picture. Reading a stored value as a kind it cannot
//    convert to raises error 13 ("Type mismatch").
//  - Entries iterate in the order their keys were first stored (rewriting keeps the place,
//    removing and storing again moves the key to the end), which is the order form files keep.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include <corvana/framework/variant.h>
#include <corvana/render/font_desc.h>
#include <corvana/render/picture.h>

namespace corvana {

using PropertyValue = std::variant<Variant, FontDesc, PicturePtr>;

struct PropertyEntry {
  std::string key;
  PropertyValue value;
};

class PropertyBag {
 public:
  Variant ReadProperty(std::string_view key, const Variant& defaultValue = Variant()) const;
  FontDesc ReadProperty(std::string_view key, const FontDesc& defaultValue) const;
  PicturePtr ReadProperty(std::string_view key, const PicturePtr& defaultValue) const;

  // Typed read: the stored value converted with VariantTo<T> (CBool, CLng, CStr, ...), or the
  // default itself when the key is absent.
  template <class T>
  T Read(std::string_view key, const T& defaultValue) const {
    const PropertyValue* stored = Find(key);
    if (!stored) return defaultValue;
    if constexpr (std::is_same_v<T, FontDesc> || std::is_same_v<T, PicturePtr>) {
      return ReadProperty(key, defaultValue);
    } else {
      return VariantTo<T>(AsVariant(*stored));
    }
  }

  std::string Read(std::string_view key, const char* defaultValue) const {
    return Read<std::string>(key, std::string(defaultValue));
  }

  // Typed write, the counterpart of Read<T>: both sides of the default comparison are stored the
  // same way. An OLE colour (uint32_t) and an enumeration are stored as the host stores them, as a
  // Long (system colour 0x8000000F becomes -2147483633), so colours written through different
  // paths still compare equal to their defaults.
  template <class T>
  void Write(std::string_view key, const T& value) {
    WriteProperty(key, Stored(value));
  }
  template <class T>
  void Write(std::string_view key, const T& value, const T& defaultValue) {
    WriteProperty(key, Stored(value), Stored(defaultValue));
  }

  void WriteProperty(std::string_view key, const Variant& value);
  void WriteProperty(std::string_view key, const Variant& value, const Variant& defaultValue);
  void WriteProperty(std::string_view key, const FontDesc& value);
  void WriteProperty(std::string_view key, const FontDesc& value, const FontDesc& defaultValue);
  // A null picture is stored as "no picture" (it reads back as null, not as the read default).
  void WriteProperty(std::string_view key, const PicturePtr& value);
  // Pictures equal their default when both are null, the same object, or the same type and pixels.
  void WriteProperty(std::string_view key, const PicturePtr& value, const PicturePtr& defaultValue);

  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  bool Remove(std::string_view key);
  void Clear();
  size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  // The stored value, or nullptr.
  const PropertyValue* Find(std::string_view key) const;

  using const_iterator = std::vector<PropertyEntry>::const_iterator;
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const std::vector<PropertyEntry>& Entries() const { return entries_; }

 private:
  template <class T>
  static auto Stored(const T& value) {
    if constexpr (std::is_same_v<T, FontDesc> || std::is_same_v<T, PicturePtr> || std::is_same_v<T, Variant>) {
      return value;
    } else if constexpr (std::is_same_v<T, uint32_t> || std::is_enum_v<T>) {
      return Variant(static_cast<int32_t>(value));
    } else {
      return Variant(value);
    }
  }
  static Variant AsVariant(const PropertyValue& value);
  void Store(std::string_view key, PropertyValue value);
  // A value equal to its default is not kept, and replaces nothing: an earlier value goes.
  void StoreUnlessDefault(std::string_view key, PropertyValue value, bool isDefault);

  std::vector<PropertyEntry> entries_;
  std::unordered_map<std::string, size_t> index_;  // folded key -> position in entries_
};

}  // namespace corvana
