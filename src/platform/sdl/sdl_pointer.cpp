// The SDL backend's mouse pointers.
//
// Standard shapes map to SDL's system cursors; the up arrow and the arrow with a question mark,
// which SDL does not offer, are drawn here once as small colour cursors. Custom shapes become colour
// cursors made from their image; the one last made is kept while its shape is shown, so moving the
// mouse over a window with a custom pointer does not make a cursor per move. Cursors are freed by
// this backend, unless SDL's video subsystem already ended (SDL then freed every cursor itself).
#include <SDL.h>

#include <array>
#include <map>

#include <corvana/platform/pointer.h>
#include <corvana/platform/sdl/sdl_backend.h>

namespace corvana {

namespace {

// 0 transparent, 1 black, 2 white.
using CursorArt = std::array<const char*, 16>;

constexpr CursorArt kUpArrow = {
    "       1        ", "      121       ", "     12221      ", "    1222221     ", "   122222221    ",
    "  12222222221   ", " 1111122211111  ", "     12221      ", "     12221      ", "     12221      ",
    "     12221      ", "     12221      ", "     12221      ", "     12221      ", "     11111      ",
    "                ",
};

constexpr CursorArt kArrowQuestion = {
    "1               ", "11       1111   ", "121     122221  ", "1221   12211221 ", "12221  1221 1221",
    "122221  11 1221 ", "1222221   1221  ", "12222221 1221   ", "122222221221    ", "1222221111221   ",
    "1221221  1111   ", "121 1221  11    ", "11  1221 1221   ", "1    1221 11    ", "     1221       ",
    "      11        ",
};

SDL_Surface* DrawArt(const CursorArt& art) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  for (int y = 0; y < 16; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < 16; ++x) row[x] = art[y][x] == '1' ? 0xFF000000u : art[y][x] == '2' ? 0xFFFFFFFFu : 0u;
  }
  return surface;
}

SDL_Cursor* ColorCursor(SDL_Surface* surface, Point hot_spot) {
  if (surface == nullptr) return nullptr;
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hot_spot.x, hot_spot.y);
  SDL_FreeSurface(surface);
  return cursor;
}

SDL_SystemCursor SystemCursorOf(int id) {
  switch (id) {
    case vbCrosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case vbIbeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case vbSizePointer:
    case vbSizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;  // both are the four-way arrow
    case vbSizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case vbSizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case vbSizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case vbSizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case vbHourglass: return SDL_SYSTEM_CURSOR_WAIT;
    case vbNoDrop: return SDL_SYSTEM_CURSOR_NO;
    case vbArrowHourglass: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;  // default, arrow, icon
  }
}

}  // namespace

struct SdlBackend::Pointers {
  std::map<int, SDL_Cursor*> standard;
  SDL_Cursor* custom = nullptr;
  PointerShape custom_shape;

  ~Pointers() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_SetCursor(SDL_GetDefaultCursor());
    for (auto& [id, cursor] : standard) SDL_FreeCursor(cursor);
    SDL_FreeCursor(custom);
  }

  SDL_Cursor* Standard(int id) {
    auto it = standard.find(id);
    if (it != standard.end()) return it->second;
    SDL_Cursor* cursor = nullptr;
    if (id == vbUpArrow)
      cursor = ColorCursor(DrawArt(kUpArrow), Point{7, 0});
    else if (id == vbArrowQuestion)
      cursor = ColorCursor(DrawArt(kArrowQuestion), Point{0, 0});
    else
      cursor = SDL_CreateSystemCursor(SystemCursorOf(id));
    standard[id] = cursor;  // a failure is remembered too: the desktop keeps its arrow
    return cursor;
  }

  SDL_Cursor* Custom(const PointerShape& shape) {
    if (custom != nullptr && custom_shape == shape) return custom;
    SDL_Cursor* previous = custom;
    custom = nullptr;
    custom_shape = shape;
    const PixelBuffer& image = *shape.image;
    // The pixel layout is SDL's ARGB8888, so the surface borrows the buffer while the cursor is made.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels.data()), image.width,
                                                              image.height, 32, image.width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr) {
      custom = SDL_CreateColorCursor(surface, shape.hot_spot.x, shape.hot_spot.y);
      SDL_FreeSurface(surface);
    }
    if (previous != nullptr) {
      if (SDL_GetCursor() == previous) SDL_SetCursor(custom != nullptr ? custom : Standard(vbArrow));
      SDL_FreeCursor(previous);
    }
    return custom;
  }
};

void SdlBackend::SetPointer(const PointerShape& shape) {
  if (!pointers_) pointers_ = std::make_shared<Pointers>();
  SDL_Cursor* cursor = nullptr;
  if (shape.id == vbCustom && shape.image && !shape.image->Empty()) cursor = pointers_->Custom(shape);
  if (cursor == nullptr) cursor = pointers_->Standard(shape.id == vbCustom || shape.id == vbDefault ? vbArrow : shape.id);
  if (cursor != nullptr) SDL_SetCursor(cursor);
}

}  // namespace corvana
