// The skin registry: entries are made once and drawn on first lookup under their own once_flag, so
// concurrent lookups of one bitmap draw it once and lookups of others never wait for it. The map
// itself is guarded by a shared mutex; entries live behind unique_ptr so the Pictures handed out stay
// put when other entries are added.
#include <corvana/render/skin.h>

#include <cctype>
#include <mutex>

#include <corvana/platform/error.h>
#include <corvana/render/surface.h>

namespace corvana {

// Validates the whole art up front. No rows, an empty first row, a row whose length differs from
// the first, or a character missing from the palette each raise kErrBadPropertyValue, so Paint's
// palette_.at always finds a colour.
PixelText::PixelText(std::map<char, OLE_COLOR> palette, std::vector<std::string> rows)
    : palette_(std::move(palette)), rows_(std::move(rows)) {
  if (rows_.empty() || rows_.front().empty()) throw Error(kErrBadPropertyValue, "Invalid property value: empty pixel text", "Skin");
  width_ = static_cast<int>(rows_.front().size());
  for (size_t y = 0; y < rows_.size(); ++y) {
    if (static_cast<int>(rows_[y].size()) != width_)
      throw Error(kErrBadPropertyValue, "Invalid property value: pixel text row " + std::to_string(y) + " has another width", "Skin");
    for (char c : rows_[y]) {
      if (!palette_.count(c))
        throw Error(kErrBadPropertyValue, std::string("Invalid property value: pixel text uses '") + c + "' without a colour", "Skin");
    }
  }
}

void PixelText::Paint(Surface& surface) const {
  for (int y = 0; y < Height(); ++y) {
    // The write goes through Surface::SetPixel, so the surface's origin and clip still apply.
    for (int x = 0; x < width_; ++x) surface.SetPixel(x, y, palette_.at(rows_[y][x]));
  }
}

// drawn lets the painter run once per entry; picture stays empty until the first Get fills it.
struct SkinRegistry::Entry {
  int width;
  int height;
  SkinPainter painter;
  std::once_flag drawn;
  Picture picture;
};

SkinRegistry& SkinRegistry::Library() {
  static SkinRegistry registry;
  return registry;
}

SkinRegistry::SkinRegistry() = default;
SkinRegistry::~SkinRegistry() = default;

SkinRegistry::Key SkinRegistry::MakeKey(const Id& id) {
  if (const int* number = std::get_if<int>(&id)) return *number;
  std::string name = std::get<std::string>(id);
  // Names are upper-cased byte by byte through unsigned char, so bytes above 127 are valid toupper
  // input. "blob" and "Blob" meet as one key, while 9130 and "9130" stay distinct keys.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string SkinRegistry::Describe(const Id& id) {
  if (const int* number = std::get_if<int>(&id)) return std::to_string(*number);
  return std::get<std::string>(id);
}

void SkinRegistry::Register(const Id& id, int width, int height, SkinPainter painter) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096)
    throw Error(kErrBadPropertyValue, "Invalid property value: skin bitmap size", "Skin");
  if (!painter) throw Error(kErrBadPropertyValue, "Invalid property value: skin bitmap without a painter", "Skin");
  // The entry is built before the exclusive lock is taken, so the lock covers only the insert. On
  // a duplicate key emplace leaves the map unchanged and the new entry is destroyed before the
  // error is raised.
  auto entry = std::make_unique<Entry>();
  entry->width = width;
  entry->height = height;
  entry->painter = std::move(painter);
  std::unique_lock lock(mutex_);
  if (!entries_.emplace(MakeKey(id), std::move(entry)).second)
    throw Error(kErrDuplicateKey, "Skin bitmap '" + Describe(id) + "' is already registered", "Skin");
}

void SkinRegistry::Register(const Id& id, PixelText art) {
  // The size is read here, before art is moved into the lambda that owns it.
  const int width = art.Width(), height = art.Height();
  Register(id, width, height, [art = std::move(art)](Surface& s) { art.Paint(s); });
}

bool SkinRegistry::Contains(const Id& id) const {
  std::shared_lock lock(mutex_);
  return entries_.count(MakeKey(id)) != 0;
}

// The shared lock is held only to find the entry. Drawing runs after it is released, so
// registrations and lookups of other ids do not wait for a painter.
const Picture& SkinRegistry::Get(const Id& id) const {
  Entry* entry = nullptr;
  {
    std::shared_lock lock(mutex_);
    auto found = entries_.find(MakeKey(id));
    if (found == entries_.end())
      throw Error(kErrResourceNotFound, "Resource with identifier '" + Describe(id) + "' not found", "Skin");
    entry = found->second.get();
  }
  // Concurrent first lookups of one entry block here until one painter finishes. If the painter
  // throws, the flag stays unset and the next Get tries again.
  std::call_once(entry->drawn, [entry] {
    PixelBuffer pixels(entry->width, entry->height, PixelFromRgb(0, 0, 0));
    Surface surface(pixels);
    entry->painter(surface);
    for (uint32_t& px : pixels.pixels) px |= 0xFF000000u;  // resources are opaque 24-bit bitmaps
    entry->picture = Picture(PictureType::Bitmap, std::move(pixels));
  });
  return entry->picture;
}

}  // namespace corvana
