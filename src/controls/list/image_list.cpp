// ImageList: storage at the list's cell size and depth, the handle table, and drawing.
#include <corvana/controls/list/image_list.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include <corvana/platform/error.h>
#include <corvana/platform/invariant.h>

namespace corvana {

namespace {

// Maps handles to live lists. Construction, destruction and FromHandle all lock the mutex around
// the map. Handles start well above zero, so 0 never names a list.
struct HandleTable {
  std::mutex mutex;
  std::unordered_map<intptr_t, ImageList*> lists;
  intptr_t next = 0x10000;
};

// A function-local static, built on first use.
HandleTable& Handles() {
  static HandleTable table;
  return table;
}

// Throws before any member changes, so a Reset with a bad shape keeps the old images and cell.
void CheckShape(int cx, int cy, eilColourDepth depth) {
  if (cx < 1 || cy < 1 || cx > kMaxIconSide || cy > kMaxIconSide)
    throw Error(kErrBadPropertyValue, "Invalid property value: icons of " + std::to_string(cx) + " x " + std::to_string(cy) + " pixels",
                "ImageList");
  if (depth != Deep_COLOR16 && depth != Deep_COLOR24 && depth != Deep_COLOR32)
    throw Error(kErrBadPropertyValue, "Invalid property value: colour depth " + std::to_string(int(depth)), "ImageList");
}

// Keeps the top five bits and repeats their top two in the low three bits. For example 0xFF gives
// 31, then 248 | 7 = 255; 0x80 gives 16, then 128 | 4 = 132.
uint8_t Expand5(uint8_t c) {
  const unsigned q = c >> 3;
  return uint8_t((q << 3) | (q >> 2));
}

uint32_t Mix(uint32_t pixel, OLE_COLOR fg, bool quarter) {
  // Blends each channel toward fg, 3:1 in quarter mode and 1:1 otherwise, keeping the pixel's
  // alpha. The red channel is taken from the low byte of fg; for example c = 200 and f = 0 in
  // quarter mode gives 150.
  auto mix = [quarter](unsigned c, unsigned f) { return uint8_t(quarter ? (3 * c + f) / 4 : (c + f) / 2); };
  return PixelFromRgb(mix(PixelRed(pixel), fg & 0xFF), mix(PixelGreen(pixel), (fg >> 8) & 0xFF),
                      mix(PixelBlue(pixel), (fg >> 16) & 0xFF), PixelAlpha(pixel));
}

}  // namespace

ImageList::ImageList(int cx, int cy, eilColourDepth depth) : cx_(cx), cy_(cy), depth_(depth) {
  // The shape is checked before registration, so a failed construction never enters the handle
  // table.
  CheckShape(cx, cy, depth);
  images_.reserve(4);
  HandleTable& table = Handles();
  std::lock_guard lock(table.mutex);
  handle_ = table.next++;
  table.lists.emplace(handle_, this);
}

ImageList::~ImageList() {
  HandleTable& table = Handles();
  std::lock_guard lock(table.mutex);
  table.lists.erase(handle_);
}

ImageList* ImageList::FromHandle(intptr_t handle) {
  // 0 returns null without taking the lock.
  if (handle == 0) return nullptr;
  HandleTable& table = Handles();
  std::lock_guard lock(table.mutex);
  const auto it = table.lists.find(handle);
  return it == table.lists.end() ? nullptr : it->second;
}

void ImageList::Reset(int cx, int cy, eilColourDepth depth) {
  CheckShape(cx, cy, depth);
  // The old images are dropped, not resampled to the new cell.
  images_.clear();
  cx_ = cx;
  cy_ = cy;
  depth_ = depth;
  CheckInvariants();
}

void ImageList::CheckInvariants() const {
  if (!kCheckInvariants) return;
  CORVANA_ASSERT_INVARIANT(FromHandle(handle_) == this, "a live list is found by its handle");
  CORVANA_ASSERT_INVARIANT(cx_ >= 1 && cy_ >= 1 && cx_ <= kMaxIconSide && cy_ <= kMaxIconSide, "the cell is 1 to 256 pixels a side");
  CORVANA_ASSERT_INVARIANT(depth_ == Deep_COLOR16 || depth_ == Deep_COLOR24 || depth_ == Deep_COLOR32, "the depth is 16, 24 or 32 bits");
  for (const PixelBuffer& image : images_)
    CORVANA_ASSERT_INVARIANT(image.width == cx_ && image.height == cy_, "every image is stored at the cell size");
}

PixelBuffer ImageList::Prepare(const PixelBuffer& source) const {
  PixelBuffer image = StretchNearest(source, cx_, cy_);
  for (uint32_t& p : image.pixels) {
    const unsigned a = PixelAlpha(p);
    // Fully transparent pixels become 0 at every depth. At 32 bits every other pixel is kept as it
    // is.
    if (a == 0) {
      p = 0;
      continue;
    }
    if (depth_ == Deep_COLOR32) continue;
    // Below 32 bits the colour is premultiplied over black, rounding to nearest. For example a =
    // 128 and c = 255 give 128; 16-bit depth then keeps only five bits per channel.
    auto over_black = [a](unsigned c) { return uint8_t((c * a + 127) / 255); };
    uint8_t r = over_black(PixelRed(p));
    uint8_t g = over_black(PixelGreen(p));
    uint8_t b = over_black(PixelBlue(p));
    if (depth_ == Deep_COLOR16) {
      r = Expand5(r);
      g = Expand5(g);
      b = Expand5(b);
    }
    p = PixelFromRgb(r, g, b);
  }
  return image;
}

void ImageList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw Error(kErrBadPropertyIndex, "Invalid property array index: image " + std::to_string(index) + " of " + std::to_string(Count()),
                "ImageList");
}

int ImageList::Add(const PixelBuffer& source) {
  images_.push_back(Prepare(source));
  CheckInvariants();
  return Count() - 1;
}

void ImageList::Insert(int index, const PixelBuffer& source) {
  // An index equal to Count is allowed and appends.
  if (index != Count()) CheckIndex(index);
  images_.insert(images_.begin() + index, Prepare(source));
  CheckInvariants();
}

void ImageList::Replace(int index, const PixelBuffer& source) {
  CheckIndex(index);
  images_[size_t(index)] = Prepare(source);
  CheckInvariants();
}

void ImageList::Remove(int index) {
  CheckIndex(index);
  images_.erase(images_.begin() + index);
  CheckInvariants();
}

void ImageList::Swap(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  std::swap(images_[size_t(a)], images_[size_t(b)]);
  CheckInvariants();
}

void ImageList::Copy(int destination, int source) {
  CheckIndex(destination);
  CheckIndex(source);
  images_[size_t(destination)] = images_[size_t(source)];
  CheckInvariants();
}

const PixelBuffer& ImageList::Image(int index) const {
  CheckIndex(index);
  return images_[size_t(index)];
}

// Zero sizes mean the whole cell, and both colours are left to their defaults.
bool ImageList::Draw(Surface& surface, int index, int x, int y, uint32_t style) const {
  return DrawEx(surface, index, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

bool ImageList::DrawEx(Surface& surface, int index, int x, int y, int dx, int dy, OLE_COLOR bk, OLE_COLOR fg,
                       uint32_t style) const {
  // Unlike Image, a bad index here returns false instead of throwing.
  if (index < 0 || index >= Count()) return false;
  const PixelBuffer& image = images_[size_t(index)];
  // A requested size larger than the cell is cut to it; for example dx = 40 with a 32-pixel cell
  // draws 32.
  const Rect part{0, 0, dx > 0 ? std::min(dx, cx_) : cx_, dy > 0 ? std::min(dy, cy_) : cy_};

  if ((style & ILD_TRANSPARENT) == 0) {
    // CLR_DEFAULT falls back to the list's own background colour, and CLR_NONE leaves the area
    // unfilled.
    const OLE_COLOR background = bk == CLR_DEFAULT ? bk_color_ : bk;
    if (background != CLR_NONE) surface.FillRect(part.Offset(x, y), ResolveColor(background));
  }
  const bool blend = (style & (ILD_BLEND25 | ILD_BLEND50)) != 0;
  if (!blend) {
    surface.AlphaBlit(x, y, image, part);
    return true;
  }
  // BLEND50 wins when both flags are set. BLEND25 alone gives quarter mode, at alpha 191 rather
  // than 128.
  const bool quarter = (style & ILD_BLEND50) == 0;
  if (fg == CLR_NONE) {
    surface.AlphaBlit(x, y, image, part, quarter ? 191 : 128);
    return true;
  }
  const OLE_COLOR colour = ResolveColor(fg == CLR_DEFAULT ? SystemColorOle(COLOR_HIGHLIGHT) : fg);
  PixelBuffer mixed = image;
  // Only visible pixels are tinted, so transparent ones stay transparent.
  for (uint32_t& p : mixed.pixels)
    if (PixelAlpha(p) != 0) p = Mix(p, colour, quarter);
  surface.AlphaBlit(x, y, mixed, part);
  return true;
}

void DrawIconDisabled(Surface& surface, const PixelBuffer& icon, int x, int y) {
  // A pixel counts as ink when it is not pure white once composited over white. The highlight is
  // drawn one pixel down and right first, then the shadow at the original position over it, which
  // gives an embossed look.
  std::vector<bool> ink(icon.pixels.size());
  for (size_t i = 0; i < icon.pixels.size(); ++i) {
    const uint32_t p = icon.pixels[i];
    const unsigned a = PixelAlpha(p);
    auto on_white = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    ink[i] = on_white(PixelRed(p)) != 255 || on_white(PixelGreen(p)) != 255 || on_white(PixelBlue(p)) != 255;
  }
  const uint32_t light = PixelFromColor(ResolveColor(SystemColorOle(COLOR_BTNHIGHLIGHT)));
  const uint32_t shadow = PixelFromColor(ResolveColor(SystemColorOle(COLOR_BTNSHADOW)));
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? 1 : 0;
    const uint32_t colour = pass == 0 ? light : shadow;
    for (int iy = 0; iy < icon.height; ++iy)
      for (int ix = 0; ix < icon.width; ++ix)
        if (ink[size_t(iy) * size_t(icon.width) + size_t(ix)]) surface.PutPixel(x + ix + offset, y + iy + offset, colour);
  }
}

}  // namespace corvana
