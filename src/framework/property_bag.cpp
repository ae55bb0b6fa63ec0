// PropertyBag storage: entries in first-stored order plus an index by case-folded key.
#include <corvana/framework/property_bag.h>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

// The index is keyed by the lower-cased key, while entries keep the spelling as written.
std::string FoldKey(std::string_view key) { return LCase(key); }

[[noreturn]] void ThrowTypeMismatch(std::string_view key) {
  throw Error(kErrTypeMismatch, "Type mismatch", "PropertyBag: " + std::string(key));
}

bool SamePicture(const PicturePtr& a, const PicturePtr& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  // The cheap type and size checks run before the full pixel comparison.
  return a->Type() == b->Type() && a->Width() == b->Width() && a->Height() == b->Height() &&
         a->Pixels().pixels == b->Pixels().pixels;
}

}  // namespace

const PropertyValue* PropertyBag::Find(std::string_view key) const {
  const auto it = index_.find(FoldKey(key));
  return it == index_.end() ? nullptr : &entries_[it->second].value;
}

Variant PropertyBag::AsVariant(const PropertyValue& value) {
  if (const auto* v = std::get_if<Variant>(&value)) return *v;
  // The font is copied into a new shared FontDesc, so the returned object Variant does not share
  // the stored value.
  if (const auto* font = std::get_if<FontDesc>(&value)) return Variant::Object(std::make_shared<FontDesc>(*font));
  const PicturePtr& picture = std::get<PicturePtr>(value);
  // A stored null picture reads back as Nothing, not as the default.
  return picture ? Variant::Object(picture) : Variant::Nothing();
}

Variant PropertyBag::ReadProperty(std::string_view key, const Variant& defaultValue) const {
  const PropertyValue* stored = Find(key);
  return stored ? AsVariant(*stored) : defaultValue;
}

FontDesc PropertyBag::ReadProperty(std::string_view key, const FontDesc& defaultValue) const {
  const PropertyValue* stored = Find(key);
  if (!stored) return defaultValue;
  if (const auto* font = std::get_if<FontDesc>(stored)) return *font;
  // A font written through the Variant overload is an object Variant. It is unwrapped here, and
  // any other stored kind falls through to the type mismatch.
  if (const auto* v = std::get_if<Variant>(stored); v && v->IsObject()) {
    if (auto font = v->ObjectAs<FontDesc>()) return *font;
  }
  ThrowTypeMismatch(key);
}

PicturePtr PropertyBag::ReadProperty(std::string_view key, const PicturePtr& defaultValue) const {
  const PropertyValue* stored = Find(key);
  if (!stored) return defaultValue;
  if (const auto* picture = std::get_if<PicturePtr>(stored)) return *picture;
  if (const auto* v = std::get_if<Variant>(stored); v && v->IsObject()) {
    // Nothing is checked before the object cast and reads as no picture.
    if (v->IsNothing()) return nullptr;
    if (auto picture = v->ObjectAs<Picture>()) return picture;
  }
  ThrowTypeMismatch(key);
}

void PropertyBag::Store(std::string_view key, PropertyValue value) {
  std::string folded = FoldKey(key);
  const auto it = index_.find(folded);
  if (it != index_.end()) {
    PropertyEntry& entry = entries_[it->second];
    // Rewriting keeps the entry's position but takes the latest spelling of the key.
    entry.key = std::string(key);
    entry.value = std::move(value);
    return;
  }
  // The new position is the size before the push, which is the index the entry gets.
  index_.emplace(std::move(folded), entries_.size());
  entries_.push_back({std::string(key), std::move(value)});
}

bool PropertyBag::Remove(std::string_view key) {
  const auto it = index_.find(FoldKey(key));
  if (it == index_.end()) return false;
  const size_t position = it->second;
  index_.erase(it);
  // Erasing shifts later entries down one place, so every index above the removed position drops
  // by one. For example, with A, B, C at 0, 1, 2, removing B leaves C at 1.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
  for (auto& [folded, index] : index_) {
    if (index > position) --index;
  }
  return true;
}

void PropertyBag::Clear() {
  entries_.clear();
  index_.clear();
}

void PropertyBag::StoreUnlessDefault(std::string_view key, PropertyValue value, bool isDefault) {
  if (isDefault) {
    // Removing the earlier value makes a later read return the read default.
    Remove(key);
  } else {
    Store(key, std::move(value));
  }
}

void PropertyBag::WriteProperty(std::string_view key, const Variant& value) { Store(key, value); }

void PropertyBag::WriteProperty(std::string_view key, const Variant& value, const Variant& defaultValue) {
  // Uses Variant equality, so Integer 0 against Long 0 counts as default and is not stored.
  StoreUnlessDefault(key, value, value == defaultValue);
}

void PropertyBag::WriteProperty(std::string_view key, const FontDesc& value) { Store(key, value); }

void PropertyBag::WriteProperty(std::string_view key, const FontDesc& value, const FontDesc& defaultValue) {
  StoreUnlessDefault(key, value, value == defaultValue);
}

void PropertyBag::WriteProperty(std::string_view key, const PicturePtr& value) { Store(key, value); }

void PropertyBag::WriteProperty(std::string_view key, const PicturePtr& value, const PicturePtr& defaultValue) {
  // Pictures count as default when both are null, the same object, or of the same type, size and
  // pixels.
  StoreUnlessDefault(key, value, SamePicture(value, defaultValue));
}

}  // namespace corvana
