// MyImageList: keys, loaders, drawing, the property bag and collection files.
#include <corvana/controls/list/my_image_list.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include <corvana/controls/list/image_stream.h>
#include <corvana/framework/control_registry.h>
#include <corvana/platform/error.h>
#include <corvana/platform/invariant.h>

namespace corvana {

namespace {

ControlRegistration<MyImageList> registration;

// The source name of every error this file raises.
constexpr const char* kSource = "MyImageList";

// The designer's picture of the control: a raised tile holding three small images.
void PaintImageListArt(Surface& s) {
  // A light face with one-pixel white top and left edges and dark bottom and right edges, which
  // gives the raised look; Rect ends are exclusive, so {0, 0, w, 1} is one row.
  const OLE_COLOR face = RGB(236, 233, 216);
  s.FillRect(Rect{0, 0, kImageListControlWidth, kImageListControlHeight}, face);
  s.FillRect(Rect{0, 0, kImageListControlWidth, 1}, RGB(255, 255, 255));
  s.FillRect(Rect{0, 0, 1, kImageListControlHeight}, RGB(255, 255, 255));
  s.FillRect(Rect{0, kImageListControlHeight - 1, kImageListControlWidth, kImageListControlHeight}, RGB(113, 111, 100));
  s.FillRect(Rect{kImageListControlWidth - 1, 0, kImageListControlWidth, kImageListControlHeight}, RGB(113, 111, 100));
  const OLE_COLOR tiles[] = {RGB(49, 106, 197), RGB(231, 150, 0), RGB(61, 149, 61)};
  for (int i = 0; i < 3; ++i) {
    // Three 8 x 8 tiles at x = 4, 13 and 22, each a black one-pixel frame around a 6 x 6 coloured
    // inside.
    const Rect tile = Rect::FromSize(4 + i * 9, 9, 8, 8);
    s.FillRect(tile, RGB(0, 0, 0));
    s.FillRect(tile.Inflate(-1, -1), tiles[i]);
  }
}

const Picture& ImageListArt() {
  static std::once_flag once;
  // call_once registers the skin once even if two threads paint first. A skin already registered
  // as "imagelist" is kept rather than replaced.
  std::call_once(once, [] {
    SkinRegistry& skins = SkinRegistry::Library();
    if (!skins.Contains("imagelist"))
      skins.Register("imagelist", kImageListControlWidth, kImageListControlHeight, PaintImageListArt);
  });
  return SkinBitmap("imagelist");
}

void CheckImageType(ImageTypes type) {
  if (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR)
    throw Error(kErrBadPropertyValue, "Invalid property value: image type " + std::to_string(int(type)), kSource);
}

// A loaded picture as the pixels to add: bitmaps lose lBackColor and may have their greys mapped.
PixelBuffer SourcePixels(const Picture& picture, bool mapSysColors, OLE_COLOR backColor) {
  PixelBuffer pixels = picture.Pixels();
  // Icons keep their own transparency; only bitmaps lose the back colour or get their greys
  // mapped.
  if (picture.Type() == PictureType::Icon) return pixels;
  const uint32_t transparent = backColor == CLR_NONE ? 0 : PixelFromColor(ResolveColor(backColor));
  const struct {
    uint32_t from;
    int to;
  } greys[] = {{PixelFromRgb(128, 128, 128), COLOR_BTNSHADOW},
               {PixelFromRgb(192, 192, 192), COLOR_BTNFACE},
               {PixelFromRgb(223, 223, 223), COLOR_3DLIGHT}};
  for (uint32_t& p : pixels.pixels) {
    // The alpha byte is forced to 0xFF before comparing, so only the colour bytes decide. A pixel
    // of the back colour becomes 0 (transparent) and is not mapped.
    if (backColor != CLR_NONE && (p | 0xFF000000u) == transparent) {
      p = 0;
      continue;
    }
    if (!mapSysColors) continue;
    // Mid grey maps to the button shadow, light grey to the button face, and the lightest grey to
    // the 3D light colour.
    for (const auto& g : greys)
      if ((p | 0xFF000000u) == g.from) p = PixelFromColor(ResolveColor(SystemColorOle(g.to)));
  }
  return pixels;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  // The error_code form keeps a failing check from throwing filesystem_error; a missing path, or
  // one that is not a regular file, raises not found.
  if (!std::filesystem::is_regular_file(path, ec)) throw Error(kErrNoSuchFile, "File not found: " + path, kSource);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(kErrPathAccess, "Path/File access error: " + path, kSource);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end is not a failure; only badbit means the read itself failed.
  if (in.bad()) throw Error(kErrPathAccess, "Path/File access error: " + path, kSource);
  return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The bytes go to a sibling temporary file, which is renamed over the target only after the
  // whole write succeeded; on any failure the temporary is removed and the target is left as it
  // was.
  const std::string temporary = path + ".tmp-corvana";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check flushes the buffer, so a failed flush shows in the stream state.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      throw Error(kErrPathAccess, "Path/File access error: " + path, kSource);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    throw Error(kErrPathAccess, "Path/File access error: " + path, kSource);
  }
}

// Blends the image by its alpha over a solid colour, giving an opaque picture of the same size.
PixelBuffer OnColour(const PixelBuffer& image, OLE_COLOR colour) {
  PixelBuffer out(image.width, image.height, PixelFromColor(ResolveColor(colour)));
  Surface s(out);
  s.AlphaBlit(0, 0, image, Rect{0, 0, image.width, image.height});
  return out;
}

}  // namespace

// Values other than these five fall through the switch and raise a bad property value.
int IconSidePixels(eIconSize size) {
  switch (size) {
    case IconSize16x16: return 16;
    case IconSize24x24: return 24;
    case IconSize32x32: return 32;
    case IconSize48x48: return 48;
    case IconSize72x72: return 72;
  }
  throw Error(kErrBadPropertyValue, "Invalid property value: icon size " + std::to_string(int(size)), kSource);
}

// Starts with a 16 x 16, 24-bit list, matching the property defaults and OnInitProperties.
MyImageList::MyImageList() : Control(on), list_(std::make_unique<ImageList>(16, 16, Deep_COLOR24)) {}

MyImageList::~MyImageList() = default;

const ControlClass& MyImageList::StaticClass() {
  static const ControlClass cls = ControlClass::Make<MyImageList>(
      "MyImageList", ControlTraits{.can_get_focus = false}, [](PropertyTable<MyImageList>& t) {
        using L = MyImageList;
        // IconSizeX and IconSizeY have no setter, so a property bag can store any number in them;
        // OnReadProperties checks them afterwards.
        t.Add<int32_t>("", "IconSizeX").Field(&L::icon_size_x_).Default(16).Initial(16);
        t.Add<int32_t>("", "IconSizeY").Field(&L::icon_size_y_).Default(16).Initial(16);
        t.Add<eilColourDepth>("ColourDepth", "ColourDepth")
            .Get(&L::ColourDepth)
            .Set(&L::ColourDepth)
            .Field(&L::colour_depth_)
            .Default(Deep_COLOR24)
            .Initial(Deep_COLOR24);
        t.Add<eIconSize>("IconSize", "Iconsize")
            .Get(&L::IconSize)
            .Set(&L::IconSize)
            .Field(&L::icon_size_)
            .ReadDefault(IconSize16x16)
            .Initial(IconSize16x16);
      });
  return cls;
}

// ---------------------------------------------------------------------------------------------
// Properties

void MyImageList::ResetList() {
  // Rebuilds the list from the current fields and drops every key, so the key count matches the
  // now-empty list.
  list_->Reset(icon_size_x_, icon_size_y_, colour_depth_);
  keys_.clear();
  CheckKeys();
}

void MyImageList::CheckKeys() const {
  if (!kCheckInvariants) return;
  CORVANA_ASSERT_INVARIANT(keys_.size() == size_t(list_->Count()), "every image has one key");
  CORVANA_ASSERT_INVARIANT(list_->Count() <= kMaxImageCount, "a list holds at most kMaxImageCount images");
  for (const std::string& key : keys_)
    CORVANA_ASSERT_INVARIANT(IsStorableKey(key), "every key survives being stored");
}

void MyImageList::IconSize(eIconSize value) {
  const int side = IconSidePixels(value);
  // The value is checked first (IconSidePixels raises for an unknown size), then the read-only
  // rule: a size change is only allowed on an empty list.
  if (list_->Count() > 0) throw Error(kErrPropertyReadOnly, "The property is read-only if Imagelist containts images", kSource);
  icon_size_ = value;
  icon_size_x_ = side;
  icon_size_y_ = side;
  ResetList();
  Changed("IconSize");
}

void MyImageList::ColourDepth(eilColourDepth value) {
  if (value != Deep_COLOR16 && value != Deep_COLOR24 && value != Deep_COLOR32)
    throw Error(kErrBadPropertyValue, "Invalid property value: colour depth " + std::to_string(int(value)), kSource);
  // On a non-empty list the new depth is only stored: the images keep the old depth, which saving
  // still uses, until the next reset (Clear, IconSize or reading properties).
  colour_depth_ = value;
  if (list_->Count() == 0) ResetList();
  Changed("ColourDepth");
}

// ---------------------------------------------------------------------------------------------
// Keys and indexes

std::string MyImageList::KeyText(const Variant& vKey) {
  // Empty or Null means an image without a key, stored as "".
  if (vKey.IsEmpty() || vKey.IsNull()) return {};
  std::string key = CStr(vKey);
  if (!IsStorableKey(key)) throw Error(kErrBadPropertyValue, "Invalid property value: a key may not contain \"\xC3\xBF\"", kSource);
  return key;
}

int32_t MyImageList::ItemIndex(const Variant& vKey) const {
  // Numbers are 1-based positions (1 is index 0) and raise when outside the list; anything else is
  // looked up as a key.
  if (vKey.IsNumber()) {
    const int32_t position = CLng(vKey);
    if (position < 1 || position > list_->Count())
      throw Error(kErrBadPropertyIndex, "Invalid property array index: position " + std::to_string(position) + " of " +
                           std::to_string(list_->Count()), kSource);
    return position - 1;
  }
  return GetIndexbyKey(vKey);
}

int32_t MyImageList::GetIndexbyKey(const Variant& vKey) const {
  if (vKey.IsEmpty() || vKey.IsNull()) return -1;
  const std::string key = CStr(vKey);
  // Linear search; keys are not checked for duplicates when set, so with repeated keys the first
  // image wins.
  const auto it = std::find(keys_.begin(), keys_.end(), key);
  return it == keys_.end() ? -1 : static_cast<int32_t>(it - keys_.begin());
}

int MyImageList::RequireIndex(const Variant& vKey) const {
  const int32_t index = ItemIndex(vKey);
  // Only a string key is shown in the message; other values show as "(no key)".
  if (index < 0) throw Error(kErrElementNotFound, "Element not found: " + (vKey.IsString() ? CStr(vKey) : std::string("(no key)")), kSource);
  return index;
}

Variant MyImageList::ItemKey(int16_t iIndex) const {
  // ItemKey takes a 0-based index, unlike the 1-based positions of ItemIndex.
  if (iIndex < 0 || iIndex >= list_->Count())
    throw Error(kErrBadPropertyIndex, "Invalid property array index: image " + std::to_string(iIndex), kSource);
  return Variant(keys_[size_t(iIndex)]);
}

void MyImageList::ItemKey(int16_t iIndex, const Variant& value) {
  if (iIndex < 0 || iIndex >= list_->Count())
    throw Error(kErrBadPropertyIndex, "Invalid property array index: image " + std::to_string(iIndex), kSource);
  keys_[size_t(iIndex)] = KeyText(value);
  CheckKeys();
}

// ---------------------------------------------------------------------------------------------
// Adding and removing

int32_t MyImageList::AddImage(const PixelBuffer& source, const Variant& vKey, const Variant& vKeyAfter) {
  // Every check comes before any change, so a raised error leaves the list and the keys untouched.
  // The image is inserted before its key, so if Insert raises, keys_ has not changed yet.
  std::string key = KeyText(vKey);
  if (list_->Count() >= kMaxImageCount) throw Error(kErrOverflow, "Overflow: an image list holds at most 32767 images", kSource);
  if (source.Empty()) throw Error(kErrBadPicture, "Invalid picture", kSource);
  int index = list_->Count();
  // With vKeyAfter, the image goes right after that item (an unknown key raises); otherwise it is
  // appended. The 0-based index is returned.
  if (!vKeyAfter.IsEmpty() && !vKeyAfter.IsNull()) index = RequireIndex(vKeyAfter) + 1;
  list_->Insert(index, source);
  keys_.insert(keys_.begin() + index, std::move(key));
  CheckKeys();
  return index;
}

int32_t MyImageList::AddFromFile(const std::string& sFileName, ImageTypes iType, const Variant& vKey,
                                 bool bMapSysColors, OLE_COLOR lBackColor, const Variant& vKeyAfter) {
  CheckImageType(iType);
  const Picture picture = Picture::FromFile(sFileName);
  return AddImage(SourcePixels(picture, bMapSysColors, lBackColor), vKey, vKeyAfter);
}

bool MyImageList::AddFromHandle(const PicturePtr& hImage, ImageTypes iType, const Variant& vKey, OLE_COLOR lBackColor,
                                const Variant& vKeyAfter) {
  CheckImageType(iType);
  // A null or empty picture adds nothing and returns false instead of raising.
  if (!hImage || hImage->IsEmpty()) return false;
  AddImage(SourcePixels(*hImage, false, lBackColor), vKey, vKeyAfter);
  return true;
}

int32_t MyImageList::AddFromPictureBox(const Surface* hDC, const PicturePtr& Pic, const Variant& vKey,
                                       int32_t LeftPixels, int32_t TopPixels, OLE_COLOR lBackColor) {
  // A picture takes precedence over the surface. An icon-sized area is copied from (LeftPixels,
  // TopPixels); pixels that fall outside the source stay 0, so an area running off the edge comes
  // out transparent there.
  const bool fromPicture = Pic && !Pic->IsEmpty();
  if (!fromPicture && hDC == nullptr) throw Error(kErrBadPicture, "Invalid picture", kSource);
  const PixelBuffer* from = fromPicture ? &Pic->Pixels() : &hDC->Target();
  PixelBuffer area(icon_size_x_, icon_size_y_, 0);
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x)
      if (from->Contains(LeftPixels + x, TopPixels + y)) area.At(x, y) = from->At(LeftPixels + x, TopPixels + y);
  // An area taken from a surface counts as a bitmap, so lBackColor applies to it.
  const PictureType type = fromPicture ? Pic->Type() : PictureType::Bitmap;
  return AddImage(SourcePixels(Picture(type, std::move(area)), false, lBackColor), vKey, Variant());
}

int32_t MyImageList::AddFromResourceID(const SkinRegistry::Id& lID, const SkinRegistry* hInst, ImageTypes iType,
                                       const Variant& vKey, bool bMapSysColors, OLE_COLOR lBackColor,
                                       const Variant& vKeyAfter) {
  CheckImageType(iType);
  // Without a registry, the library's own registry is searched.
  const Picture& picture = (hInst != nullptr ? *hInst : SkinRegistry::Library()).Get(lID);
  return AddImage(SourcePixels(picture, bMapSysColors, lBackColor), vKey, vKeyAfter);
}

void MyImageList::AddIconFromFolder(const std::string& FolderName) {
  std::error_code ec;
  if (!std::filesystem::is_directory(FolderName, ec)) throw Error(kErrPathNotFound, "Path not found: " + FolderName, kSource);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(FolderName, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  // Sorting the paths adds the images in name order, whatever order the directory lists them in.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    PixelBuffer pixels;
    try {
      pixels = SourcePixels(Picture::FromFile(file.string()), false, CLR_NONE);
    } catch (const Error&) {
      continue;  // not a picture: folders hold other files too
    }
    // Errors from AddImage, such as the count limit, are raised; images added before that stay in
    // the list.
    AddImage(pixels, Variant(), Variant());
  }
}

void MyImageList::RemoveImage(const Variant& vKey) {
  const int index = RequireIndex(vKey);
  list_->Remove(index);
  // The key at the same index goes too, keeping keys_ parallel to the images.
  keys_.erase(keys_.begin() + index);
  CheckKeys();
}

// ResetList uses the current fields, so clearing also applies a depth set while the list held
// images.
void MyImageList::Clear() { ResetList(); }

void MyImageList::SwapOrCopyImage(const Variant& vKeySrc, const Variant& vKeyDst, eilSwapTypes eSwap) {
  // Both items are resolved before anything changes, so an unknown key leaves the list untouched.
  const int source = RequireIndex(vKeySrc);
  const int destination = RequireIndex(vKeyDst);
  if (eSwap == eilSwap) {
    list_->Swap(source, destination);
    std::swap(keys_[size_t(source)], keys_[size_t(destination)]);
  } else if (eSwap == eilCopy) {
    // Copy only copies pixels: the destination keeps its own key.
    list_->Copy(destination, source);
  } else {
    throw Error(kErrBadPropertyValue, "Invalid property value: swap type " + std::to_string(int(eSwap)), kSource);
  }
  CheckKeys();
}

// ---------------------------------------------------------------------------------------------
// Pictures and drawing

PicturePtr MyImageList::ItemPicture(const Variant& vKey) const {
  return std::make_shared<Picture>(PictureType::Icon, list_->Image(RequireIndex(vKey)));
}

PicturePtr MyImageList::ItemPictureBmp(const Variant& vKey) const {
  // Flattened onto the button face colour, so the bitmap has no transparency.
  return std::make_shared<Picture>(PictureType::Bitmap,
                                   OnColour(list_->Image(RequireIndex(vKey)), SystemColorOle(COLOR_BTNFACE)));
}

PicturePtr MyImageList::ImagePictureStrip(const Variant& vStartKey, const Variant& vEndKey, OLE_COLOR oBackColor) const {
  // An empty list gives nullptr before any key is looked up.
  if (list_->Count() == 0) return nullptr;
  const int first = vStartKey.IsEmpty() ? 0 : RequireIndex(vStartKey);
  const int last = vEndKey.IsEmpty() ? list_->Count() - 1 : RequireIndex(vEndKey);
  if (last < first) throw Error(kErrBadPropertyValue, "Invalid property value: the strip ends before it starts", kSource);
  const int cx = list_->IconWidth();
  // The cells for items first to last sit side by side: 16-pixel icons from index 1 to 3 give a 48
  // x 16 strip.
  PixelBuffer strip(cx * (last - first + 1), list_->IconHeight(),
                    oBackColor == CLR_NONE ? 0u : PixelFromColor(ResolveColor(oBackColor)));
  Surface s(strip);
  for (int i = first; i <= last; ++i) {
    if (oBackColor == CLR_NONE) {
      s.Blit((i - first) * cx, 0, list_->Image(i), Rect{0, 0, cx, list_->IconHeight()});
      // Blit makes pixels opaque; put the image's own alpha back.
      const PixelBuffer& image = list_->Image(i);
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) strip.At((i - first) * cx + x, y) = image.At(x, y);
    } else {
      // ILD_TRANSPARENT ignores the back colour, so each image is blended over the strip already
      // filled with oBackColor.
      list_->Draw(s, i, (i - first) * cx, 0, ILD_TRANSPARENT);
    }
  }
  return std::make_shared<Picture>(PictureType::Bitmap, std::move(strip));
}

void MyImageList::DrawImage(const Variant& vKey, Surface& hDC, int32_t xPixels, int32_t yPixels, bool bSelected,
                            bool bCut, bool bDisabled, OLE_COLOR oCutDitherColour, intptr_t hExternalIml) const {
  // The index always comes from this list's keys and positions, even when drawing from an external
  // list, where it is used as it is. An unknown key draws nothing.
  const int32_t index = ItemIndex(vKey);
  if (index < 0) return;
  const ImageList* from = hExternalIml != 0 ? ImageList::FromHandle(hExternalIml) : list_.get();
  // Selected and cut both use the 50% blend; only the colour they mix with differs.
  const uint32_t style = (bSelected || bCut) ? (ILD_TRANSPARENT | ILD_SELECTED) : ILD_TRANSPARENT;
  if (bCut) {
    if (from == nullptr) return;
    // CLR_NONE as the dither colour means the system window colour, so a cut image is mixed with
    // it rather than shown at half opacity.
    const OLE_COLOR dither = oCutDitherColour == CLR_NONE ? SystemColorOle(COLOR_WINDOW) : oCutDitherColour;
    from->DrawEx(hDC, index, xPixels, yPixels, 0, 0, CLR_NONE, ResolveColor(dither), style);
  } else if (bDisabled) {
    // The disabled look always draws from this list, even when an external handle is given.
    if (index < list_->Count()) DrawIconDisabled(hDC, list_->Image(index), xPixels, yPixels);
  } else if (from != nullptr) {
    from->Draw(hDC, index, xPixels, yPixels, style);
  }
}

// ---------------------------------------------------------------------------------------------
// Collection files

bool MyImageList::SaveImagesCollection(const std::string& sFile) const {
  // The alpha is kept only for 32-bit lists; other depths store mask-only planes. Write failures
  // raise, so true is the only result returned.
  const std::vector<uint8_t> stream = EncodeImageStream(list_->Images(), list_->Depth() == Deep_COLOR32);
  WriteWholeFile(sFile, EncodeImagesCollection(stream, keys_));
  return true;
}

bool MyImageList::OpenImagesCollection(const std::string& sFile) {
  const std::vector<uint8_t> bytes = ReadWholeFile(sFile);
  const ImagesCollection file = DecodeImagesCollection(bytes.data(), bytes.size());
  // The whole file is decoded before anything is added, so a corrupt file leaves the list
  // unchanged; the count limit includes the images already there.
  auto icons = DecodeImageStream(file.stream.data(), file.stream.size(), file.version, size_t(list_->Count()));
  // Images are appended to the ones present, not put in their place. Keys are limited to the
  // number of records, empty entries included, so key i stays with record i.
  AppendDecoded(icons, SplitFileKeys(file.keys, icons.size()));
  ReDraw(last_state_, kForce);
  return true;
}

void MyImageList::AppendDecoded(std::vector<std::optional<PixelBuffer>>& icons, const std::vector<std::string>& keys) {
  for (size_t i = 0; i < icons.size(); ++i) {
    // An empty entry drops its key as well, since both share the index i.
    if (!icons[i]) continue;
    list_->Add(*icons[i]);
    // A missing key, or one holding a separator, becomes "" rather than raising.
    keys_.push_back(i < keys.size() && IsStorableKey(keys[i]) ? keys[i] : std::string());
  }
  CheckKeys();
}

// ---------------------------------------------------------------------------------------------
// Life cycle and persistence

void MyImageList::OnInitProperties() {
  icon_size_x_ = icon_size_y_ = 16;
  icon_size_ = IconSize16x16;
  colour_depth_ = Deep_COLOR24;
  ResetList();
}

void MyImageList::OnReadProperties(const PropertyBag& bag) {
  Guarded("ReadProperties IconSizeX", [&] {
    // On a bad size, both sides fall back to 16 before the error is raised, so the fields hold a
    // valid cell whatever follows.
    const bool fits = icon_size_x_ >= 1 && icon_size_x_ <= kMaxIconSide && icon_size_y_ >= 1 &&
                      icon_size_y_ <= kMaxIconSide;
    if (fits) return;
    const std::string size = std::to_string(icon_size_x_) + " x " + std::to_string(icon_size_y_);
    icon_size_x_ = icon_size_y_ = 16;
    throw Error(kErrBadPropertyValue, "Invalid property value: icons of " + size + " pixels", kSource);
  });
  Guarded("ReadProperties ColourDepth", [&] {
    if (colour_depth_ == Deep_COLOR16 || colour_depth_ == Deep_COLOR24 || colour_depth_ == Deep_COLOR32) return;
    const int depth = colour_depth_;
    colour_depth_ = Deep_COLOR24;
    throw Error(kErrBadPropertyValue, "Invalid property value: colour depth " + std::to_string(depth), kSource);
  });
  // Reading replaces whatever the list held: it is reset, with the cell size and depth just
  // checked, before the stream is decoded.
  ResetList();
  std::vector<std::optional<PixelBuffer>> icons;
  Guarded("ReadProperties Images", [&] {
    // Only the first Size bytes of Images are decoded. A missing or zero Size means no images, and
    // a Size beyond the array raises.
    const int32_t size = CLng(bag.ReadProperty("Size", Variant(0)));
    if (size < 1) return;
    const Variant images = bag.ReadProperty("Images");
    if (!images.IsByteArray()) throw Error(kErrTypeMismatch, "Type mismatch: \"Images\" is not a byte array", kSource);
    const std::vector<uint8_t>& bytes = images.ByteArray();
    if (size_t(size) > bytes.size())
      throw Error(kErrInvalidFileFormat, "Invalid file format: the image stream is cut short (" + std::to_string(size) +
                                          " bytes announced, " + std::to_string(bytes.size()) + " stored)", kSource);
    // A missing Version reads as 0, the older layout with 24-bit colour planes.
    const int32_t version = CLng(bag.ReadProperty("Version", Variant(0)));
    // icons is assigned only after a whole decode succeeds, so a failing stream adds no image.
    icons = DecodeImageStream(bytes.data(), size_t(size), version);
  });
  std::vector<std::string> keys;
  Guarded("ReadProperties Keys", [&] { keys = SplitBagKeys(CStr(bag.ReadProperty("Keys", Variant(""))), icons.size()); });
  AppendDecoded(icons, keys);
}

void MyImageList::OnWriteProperties(PropertyBag& bag) const {
  // Size is the stream's length in bytes; ReadProperties uses it to bound decoding.
  if (list_->Count() > 0) {
    const std::vector<uint8_t> stream = EncodeImageStream(list_->Images(), list_->Depth() == Deep_COLOR32);
    bag.WriteProperty("Size", Variant(static_cast<int32_t>(stream.size())));
    bag.WriteProperty("Images", Variant(stream));
    bag.WriteProperty("Version", Variant(kImageStreamVersion));
    bag.WriteProperty("KeyCount", Variant(static_cast<int32_t>(list_->Count())));
    bag.WriteProperty("Keys", Variant(JoinBagKeys(keys_)), Variant(""));
  } else {
    // An empty list writes empty values and removes Version, so a later read finds no Size and
    // adds nothing.
    bag.WriteProperty("Size", Variant());
    bag.WriteProperty("Images", Variant());
    bag.Remove("Version");
    bag.WriteProperty("KeyCount", Variant());
    bag.WriteProperty("Keys", Variant());
  }
}

void MyImageList::Layout() {
  Window* window = GetWindow();
  if (window == nullptr) return;
  const Rect bounds = window->Bounds();
  // The control has a fixed size: any other bounds are put back to the art's size at each layout,
  // keeping the same top-left corner.
  if (bounds.Width() != kImageListControlWidth || bounds.Height() != kImageListControlHeight)
    window->Bounds(Rect::FromSize(bounds.left, bounds.top, kImageListControlWidth, kImageListControlHeight));
  scale_width_ = kImageListControlWidth;
  scale_height_ = kImageListControlHeight;
}

void MyImageList::RebuildBackground() {
  // Seen in the designer only: a running form shows nothing of it.
  if (RunMode()) Hide();
}

void MyImageList::Paint(Surface& surface, uint8_t /*curStat*/) const {
  // The designer art is drawn at the origin, whatever the state passed in.
  const Picture& art = ImageListArt();
  surface.Blit(0, 0, art.Pixels(), Rect{0, 0, art.Width(), art.Height()});
}

}  // namespace corvana
