// ImageList: a list of equally sized masked icons, addressed by a handle.
//
// This is the image list the platform would provide: MyImageList owns one, and the controls that
// show icons (list, tree view, menu hook, toolbar) take its handle (`hIml`) and draw from it by
// index. A handle is a number that is never reused while the process runs, so a control holding the
// handle of a list that has gone finds nothing (FromHandle gives nullptr) instead of freed memory.
// Handles are looked up under a lock; the lists themselves belong to one thread, like every window.
//
// Stored images. Every image is kept at the list's cell size and colour depth, as the list's
// bitmap would hold it: a source of another size is stretched to the cell (nearest pixel); a list
// of 32 bits keeps the alpha channel; a list of 24 bits keeps a mask only (a partly transparent
// pixel is composed over black and becomes opaque, a fully transparent one stays transparent); a
// list of 16 bits also keeps 5 bits per channel (read back as (c << 3) | (c >> 2)). Transparent
// pixels are stored as 0.
//
// Drawing styles (the values of the platform's flags):
//   ILD_NORMAL (0)       over the background colour given (CLR_NONE: transparent; CLR_DEFAULT:
//                        the list's BkColor), then the image blended by its alpha
//   ILD_TRANSPARENT (1)  the image blended by its alpha; the background colour is ignored
//   ILD_BLEND25 (2)      each drawn pixel is mixed with the foreground colour: (3 c + f) / 4
//   ILD_BLEND50 (4)      each drawn pixel is mixed with the foreground colour: (c + f) / 2
// The foreground colour CLR_DEFAULT is the system highlight colour (13); CLR_NONE mixes with what
// is underneath instead (the image drawn at 3/4 or 1/2 opacity). Divisions truncate.
#pragma once

#include <cstdint>
#include <vector>

#include <corvana/platform/pixel_buffer.h>
#include <corvana/render/color.h>
#include <corvana/render/my_functions.h>
#include <corvana/render/primitives.h>
#include <corvana/render/surface.h>

namespace corvana {

enum eilColourDepth : int32_t { Deep_COLOR16 = 16, Deep_COLOR24 = 24, Deep_COLOR32 = 32 };

inline constexpr uint32_t ILD_NORMAL = 0;
inline constexpr uint32_t ILD_TRANSPARENT = 1;
inline constexpr uint32_t ILD_BLEND25 = 2;
inline constexpr uint32_t ILD_FOCUS = ILD_BLEND25;
inline constexpr uint32_t ILD_BLEND50 = 4;
inline constexpr uint32_t ILD_SELECTED = ILD_BLEND50;
inline constexpr OLE_COLOR CLR_DEFAULT = 0xFF000000u;

// Largest cell side a list accepts.
inline constexpr int kMaxIconSide = 256;

class ImageList {
 public:
  // Raises 380 for a side outside 1-256 or a depth other than 16, 24 and 32.
  ImageList(int cx, int cy, eilColourDepth depth);
  ~ImageList();
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;

  intptr_t Handle() const { return handle_; }
  // The live list with that handle, or nullptr (0, unknown or destroyed).
  static ImageList* FromHandle(intptr_t handle);

  int IconWidth() const { return cx_; }
  int IconHeight() const { return cy_; }
  eilColourDepth Depth() const { return depth_; }
  int Count() const { return static_cast<int>(images_.size()); }
  OLE_COLOR BkColor() const { return bk_color_; }
  void BkColor(OLE_COLOR value) { bk_color_ = value; }

  // Empties the list and gives it a new cell size and depth; the handle stays.
  void Reset(int cx, int cy, eilColourDepth depth);

  // The image as this list stores it (see the file comment).
  PixelBuffer Prepare(const PixelBuffer& source) const;
  // Index arguments outside the list raise 381. Insert accepts Count() (an append).
  int Add(const PixelBuffer& source);
  void Insert(int index, const PixelBuffer& source);
  void Replace(int index, const PixelBuffer& source);
  void Remove(int index);
  void Swap(int a, int b);
  void Copy(int destination, int source);
  const PixelBuffer& Image(int index) const;
  const std::vector<PixelBuffer>& Images() const { return images_; }

  // Draws image `index` with its top-left at (x, y): its dx x dy top-left part (0 for the whole
  // width or height). False, and nothing drawn, for an index outside the list.
  bool Draw(Surface& surface, int index, int x, int y, uint32_t style = ILD_TRANSPARENT) const;
  bool DrawEx(Surface& surface, int index, int x, int y, int dx, int dy, OLE_COLOR bk, OLE_COLOR fg,
              uint32_t style) const;

 private:
  void CheckIndex(int index) const;
  // Asserts in debug builds, at the end of each change, that the handle finds this list, the cell
  // is a valid shape and every image is stored at the cell size.
  void CheckInvariants() const;

  intptr_t handle_;
  int cx_;
  int cy_;
  eilColourDepth depth_;
  OLE_COLOR bk_color_ = CLR_NONE;
  std::vector<PixelBuffer> images_;
};

// The disabled look of an icon (the platform's embossed state drawing): every pixel that does not
// show white when the icon is laid on white is painted in the button highlight colour (20) one
// pixel down and right, then in the button shadow colour (16) in place.
void DrawIconDisabled(Surface& surface, const PixelBuffer& icon, int x, int y);

}  // namespace corvana
