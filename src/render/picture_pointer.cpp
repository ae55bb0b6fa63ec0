#include <corvana/render/picture_pointer.h>

namespace corvana {

namespace {

uint32_t Le(std::span<const uint8_t> b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

}  // namespace

std::optional<Point> CursorFileHotSpot(std::span<const uint8_t> b) {
  if (b.size() < 6 || Le(b, 0, 2) != 0 || Le(b, 2, 2) != 2) return std::nullopt;
  const uint32_t count = Le(b, 4, 2);
  if (count == 0 || b.size() < 6 + 16 * size_t(count)) return std::nullopt;
  // Picture's rule for the image it takes: the largest, then the largest field at offset 6 (an
  // icon's colour depth, a cursor's hot-spot row), then the first.
  int best = -1;
  uint64_t best_area = 0;
  uint32_t best_field = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = 6 + 16 * size_t(i);
    const uint64_t w = b[e] ? b[e] : 256;
    const uint64_t h = b[e + 1] ? b[e + 1] : 256;
    const uint32_t field = Le(b, e + 6, 2);
    if (best < 0 || w * h > best_area || (w * h == best_area && field > best_field)) {
      best = static_cast<int>(i);
      best_area = w * h;
      best_field = field;
    }
  }
  const size_t e = 6 + 16 * size_t(best);
  return Point{static_cast<int>(Le(b, e + 4, 2)), static_cast<int>(Le(b, e + 6, 2))};
}

PointerShape PointerFromPicture(const Picture& picture, std::optional<Point> hot_spot) {
  const Point spot = hot_spot.value_or(Point{picture.Width() / 2, picture.Height() / 2});
  return CustomPointer(picture.Pixels(), spot);
}

PointerShape PointerFromFileBytes(std::span<const uint8_t> bytes) {
  const Picture picture = Picture::FromBytes(bytes.data(), bytes.size());
  std::optional<Point> spot = CursorFileHotSpot(bytes);
  // A hot spot a cursor file puts off its own image is not usable; the centre stands in.
  if (spot && !picture.Pixels().Contains(spot->x, spot->y)) spot.reset();
  return PointerFromPicture(picture, spot);
}

}  // namespace corvana
