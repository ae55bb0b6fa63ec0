// MyImageList: the control that owns an image list, keys its images, draws them, and keeps them in
// the property bag and in images collection files.
//
// The control is seen only in the form designer (its 34 x 29 pixel "imagelist" picture, a size it
// keeps whatever it is given); when the host runs it hides itself and takes no focus. Other
// controls take its list by the handle `hIml`, which stays the same for the control's life: Clear
// and a new IconSize empty the list in place rather than making another one, so a toolbar or tree
// holding the handle keeps working.
//
// Keys. One string per image, in image order; empty means no key; compared exactly. A key may not
// contain "ÿ" or the byte 0xFF, the separators of the stored forms (380), since it would come back
// as two keys and shift every key after it. A key of one character is restored like any other.
//
// Addressing (`vKey` of every member): a number is a one-based position (381 outside
// 1..ImageCount); a string is searched among the keys, first match. ItemIndex and GetIndexbyKey
// give -1 for a string no image has; members that need an image raise 35601 for it. A string is
// always a key, even one that reads as a number. ItemKey takes a zero-based index, the form
// ItemIndex returns.
//
// Property bag, in this order: "IconSizeX" (default 16), "IconSizeY" (default 16), "ColourDepth"
// (default 24), "Iconsize" (always); then, with images, "Size" (stream length), "Images" (the
// image stream, controls/list/image_stream.h), "Version", "KeyCount" and "Keys" (every key followed
// by "ÿ"); without images "Size", "Images", "KeyCount" and "Keys" are written Empty and "Version"
// not at all. A stream that does not read (see image_stream.h) is dropped whole, like any key that
// fails to restore; records that cannot make an icon are skipped with their keys.
//
// Errors raised to callers: 381 position out of range, 35601 key not found, 380 bad argument or
// key, 383 IconSize while images are present, 321 a collection file or stream that does not read,
// 53/75 file system failures; loaders raise what Picture raises (53, 481).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <corvana/controls/list/image_list.h>
#include <corvana/framework/control.h>
#include <corvana/framework/variant.h>
#include <corvana/render/picture.h>
#include <corvana/render/skin.h>
#include <corvana/render/surface.h>

namespace corvana {

enum ImageTypes : int16_t { IMAGE_BITMAP = 0, IMAGE_ICON = 1, IMAGE_CURSOR = 2 };
enum eIconSize : int16_t { IconSize16x16 = 0, IconSize24x24 = 1, IconSize32x32 = 2, IconSize48x48 = 3, IconSize72x72 = 4 };
enum eilSwapTypes : int16_t { eilCopy = 0, eilSwap = 1 };
enum class eilIconState : int16_t { Normal = 0, Disabled = 1 };

// Side in pixels of an eIconSize (380 for a value outside the enumeration).
int IconSidePixels(eIconSize size);

inline constexpr int kImageListControlWidth = 34;
inline constexpr int kImageListControlHeight = 29;
// The number for a key no image has, under the name the image list's callers know.
inline constexpr int kElementNotFound = kErrElementNotFound;

class MyImageList : public Control {
 public:
  struct Events : Control::Events {};
  Events on;

  MyImageList();
  ~MyImageList() override;

  static const ControlClass& StaticClass();
  const ControlClass& Class() const override { return StaticClass(); }

  intptr_t hIml() const { return list_->Handle(); }
  const ImageList& List() const { return *list_; }
  int16_t ImageCount() const { return static_cast<int16_t>(list_->Count()); }
  int32_t IconWidth() const { return icon_size_x_; }
  int32_t IconHeight() const { return icon_size_y_; }
  eIconSize IconSize() const { return icon_size_; }
  void IconSize(eIconSize value);
  eilColourDepth ColourDepth() const { return colour_depth_; }
  // Takes effect on the list at once while it is empty, otherwise when it is next emptied.
  void ColourDepth(eilColourDepth value);
  using Control::Enabled;

  // Loaders: the picture is fitted to the icon size; the new image goes to the end, or right after
  // the image vKeyAfter names. lBackColor (CLR_NONE: none) is made transparent in bitmaps;
  // bMapSysColors maps the greys 128, 192 and 223 of a bitmap to the button shadow, face and 3D
  // light colours. Each returns the zero-based index of the new image.
  int32_t AddFromFile(const std::string& sFileName, ImageTypes iType, const Variant& vKey = {},
                      bool bMapSysColors = false, OLE_COLOR lBackColor = CLR_NONE, const Variant& vKeyAfter = {});
  // False when there is no picture.
  bool AddFromHandle(const PicturePtr& hImage, ImageTypes iType, const Variant& vKey = {},
                     OLE_COLOR lBackColor = CLR_NONE, const Variant& vKeyAfter = {});
  // Copies the icon-sized area at (LeftPixels, TopPixels) of Pic, or of the surface when Pic is
  // empty; what lies outside the source is transparent.
  int32_t AddFromPictureBox(const Surface* hDC, const PicturePtr& Pic, const Variant& vKey = {},
                            int32_t LeftPixels = 0, int32_t TopPixels = 0, OLE_COLOR lBackColor = CLR_NONE);
  // A bitmap of a skin registry (nullptr: the library's own).
  int32_t AddFromResourceID(const SkinRegistry::Id& lID, const SkinRegistry* hInst, ImageTypes iType,
                            const Variant& vKey = {}, bool bMapSysColors = false, OLE_COLOR lBackColor = CLR_NONE,
                            const Variant& vKeyAfter = {});
  // Every file of the folder that reads as a picture, in name order, without keys; other files are
  // passed over. Raises 76 for a folder that does not exist.
  void AddIconFromFolder(const std::string& FolderName);
  void RemoveImage(const Variant& vKey);
  void Clear();
  // Copies the source image over the destination (the destination keeps its key), or swaps the
  // two images together with their keys.
  void SwapOrCopyImage(const Variant& vKeySrc, const Variant& vKeyDst, eilSwapTypes eSwap = eilCopy);

  int32_t ItemIndex(const Variant& vKey) const;
  int32_t GetIndexbyKey(const Variant& vKey) const;
  Variant ItemKey(int16_t iIndex) const;
  void ItemKey(int16_t iIndex, const Variant& value);
  // An icon picture of the image; a bitmap of it laid on the button face colour.
  PicturePtr ItemPicture(const Variant& vKey) const;
  PicturePtr ItemPictureBmp(const Variant& vKey) const;
  // Images vStartKey..vEndKey (Empty: first, last) side by side in one bitmap, on oBackColor or,
  // for CLR_NONE, on transparency. Null when the list is empty.
  PicturePtr ImagePictureStrip(const Variant& vStartKey = {}, const Variant& vEndKey = {},
                               OLE_COLOR oBackColor = CLR_NONE) const;

  // Normal: transparent. bSelected: mixed half with the highlight colour. bCut: mixed half with
  // oCutDitherColour (CLR_NONE: the window colour). bDisabled (when not cut): the embossed look of
  // this list's image, also when another list is given. An index below 0 draws nothing.
  void DrawImage(const Variant& vKey, Surface& hDC, int32_t xPixels, int32_t yPixels, bool bSelected = false,
                 bool bCut = false, bool bDisabled = false, OLE_COLOR oCutDitherColour = CLR_NONE,
                 intptr_t hExternalIml = 0) const;

  // Save writes the file whole or not at all (75 when it cannot). Open appends the file's images
  // after the present ones with their keys, all or nothing (321 for a file that does not read).
  bool SaveImagesCollection(const std::string& sFile) const;
  bool OpenImagesCollection(const std::string& sFile);

 protected:
  void Paint(Surface& surface, uint8_t curStat) const override;
  void Layout() override;
  void RebuildBackground() override;
  void OnInitProperties() override;
  void OnReadProperties(const PropertyBag& bag) override;
  void OnWriteProperties(PropertyBag& bag) const override;

 private:
  // Resolves vKey to an index of an existing image (381, 35601).
  int RequireIndex(const Variant& vKey) const;
  int32_t AddImage(const PixelBuffer& source, const Variant& vKey, const Variant& vKeyAfter);
  static std::string KeyText(const Variant& vKey);
  // Appends decoded records, giving each its key segment; records without an icon are skipped with
  // theirs.
  void AppendDecoded(std::vector<std::optional<PixelBuffer>>& icons, const std::vector<std::string>& keys);
  void ResetList();
  // Asserts in debug builds that every image has its key (empty for none) and every key could be
  // stored, at the end of each change to the images or keys.
  void CheckKeys() const;

  std::unique_ptr<ImageList> list_;
  std::vector<std::string> keys_;
  int32_t icon_size_x_ = 16;
  int32_t icon_size_y_ = 16;
  eIconSize icon_size_ = IconSize16x16;
  eilColourDepth colour_depth_ = Deep_COLOR24;
};

}  // namespace corvana
