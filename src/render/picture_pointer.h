// Custom mouse pointers (shape 99) from the host's picture objects.
//
// A control's MouseIcon is a Picture: an icon, a cursor file's image or a bitmap. Its hot spot is
// the one a cursor file names; icons and bitmaps have none, so theirs is the image's centre (where
// the platform puts an icon's hot spot when an icon serves as a pointer).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <corvana/platform/pointer.h>
#include <corvana/render/picture.h>

namespace corvana {

// The hot spot of the image Picture::FromBytes takes from cursor-file bytes (the same directory entry
// by the same rule); nothing when the bytes are not a cursor file or its directory is cut short.
std::optional<Point> CursorFileHotSpot(std::span<const uint8_t> bytes);

// Shape 99 from a picture: the given hot spot, else the picture's centre. Raises 380 for an empty
// picture or a hot spot off the image.
PointerShape PointerFromPicture(const Picture& picture, std::optional<Point> hot_spot = std::nullopt);

// Shape 99 from the bytes of a cursor or icon file, with the cursor file's own hot spot. Raises 481
// for bytes that are not a picture.
PointerShape PointerFromFileBytes(std::span<const uint8_t> bytes);

}  // namespace corvana
