// Skin artwork: the library's numbered and named bitmaps (the button's "office2007" strip, the glyph
// groups 201-212, 9130-9452, "BLOB", ...), which controls draw piecewise.
//
// Each bitmap is registered once, by the control that uses it, with its listed size and the means to
// make its pixels: a painter that draws it in code on a Surface of that size, or readable pixel text
// (one string per row, one palette character per pixel). Pixels are made on first lookup and kept; a
// bitmap is an opaque 24-bit picture, as the resources were. Numbers and names are separate keys;
// names compare without regard to case, as resource names do. Looking up an id nobody registered
// raises 326 ("Resource with identifier ... not found"); registering an id twice raises 457.
//
// SkinRegistry::Library() is the process-wide registry of the library's own artwork: resources are
// constants of the program, so there is one set for every thread and form. Registration and lookup
// are safe from any thread. Tests and tools can make registries of their own.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <corvana/render/color.h>
#include <corvana/render/picture.h>

namespace corvana {

class Surface;

// Draws a bitmap's artwork on a surface of the bitmap's size (cleared to opaque black beforehand).
using SkinPainter = std::function<void(Surface&)>;

// Artwork kept as text: rows top to bottom, each the same length, each character a key of the palette
// (plain RGB colours). Validated when made: raises 380 for ragged rows or a character without colour.
class PixelText {
 public:
  PixelText(std::map<char, OLE_COLOR> palette, std::vector<std::string> rows);
  int Width() const { return width_; }
  int Height() const { return static_cast<int>(rows_.size()); }
  void Paint(Surface& surface) const;

 private:
  std::map<char, OLE_COLOR> palette_;
  std::vector<std::string> rows_;
  int width_ = 0;
};

class SkinRegistry {
 public:
  using Id = std::variant<int, std::string>;

  static SkinRegistry& Library();

  SkinRegistry();
  SkinRegistry(const SkinRegistry&) = delete;
  SkinRegistry& operator=(const SkinRegistry&) = delete;
  ~SkinRegistry();

  // Width and height must be 1-4096 (380 otherwise).
  void Register(const Id& id, int width, int height, SkinPainter painter);
  void Register(const Id& id, PixelText art);

  bool Contains(const Id& id) const;
  // The bitmap at its registered size; the reference stays valid as long as the registry.
  const Picture& Get(const Id& id) const;

 private:
  struct Entry;
  using Key = std::variant<int, std::string>;  // names stored upper-cased
  static Key MakeKey(const Id& id);
  static std::string Describe(const Id& id);

  mutable std::shared_mutex mutex_;
  std::map<Key, std::unique_ptr<Entry>> entries_;
};

// Shorthand for the library registry.
inline const Picture& SkinBitmap(const SkinRegistry::Id& id) { return SkinRegistry::Library().Get(id); }

}  // namespace corvana
