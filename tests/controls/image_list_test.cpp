// ImageList and MyImageList: storage at the list's size and depth, handles, drawing states at exact
// pixels, keys and addressing, the property bag and collection files (round trips byte for byte,
// the older layout, refusal of damaged data), form files, and the control's size and visibility.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <corvana/controls/list/image_list.h>
#include <corvana/controls/list/image_stream.h>
#include <corvana/controls/list/my_image_list.h>
#include "framework/error_number.h"
#include <corvana/framework/form.h>
#include <corvana/framework/form_file.h>
#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/render/skin.h>

using namespace corvana;
using corvana::testing_support::ErrorNumberOf;

namespace {

using Bytes = std::vector<uint8_t>;

// These are raw stored pixels for building buffers, whereas kGround, kShadow and kHighlight are
// OLE_COLOR values compared through ColorFromPixel.
constexpr uint32_t kRed = PixelFromRgb(255, 0, 0);
constexpr uint32_t kGreen = PixelFromRgb(0, 128, 0);
constexpr uint32_t kWhite = PixelFromRgb(255, 255, 255);
constexpr uint32_t kBlue = PixelFromRgb(0, 0, 255);
// The fill of the fixture's 12 x 12 target; a pixel that still equals it after a draw was not
// painted.
constexpr OLE_COLOR kGround = RGB(100, 100, 100);
constexpr OLE_COLOR kShadow = RGB(172, 168, 153);     // system colour 16
constexpr OLE_COLOR kHighlight = RGB(49, 106, 197);   // system colour 13

// 4 x 4 green with a red top-left, a transparent pixel beside it and a white one after that.
PicturePtr TestIcon() {
  PixelBuffer pixels(4, 4, kGreen);
  pixels.At(0, 0) = kRed;
  // A zero pixel is a transparent one: the draws below leave the ground showing at this spot, and
  // Prepare leaves 0 in any cell pixel that an image does not cover.
  pixels.At(1, 0) = 0;
  pixels.At(2, 0) = kWhite;
  return std::make_shared<Picture>(PictureType::Icon, std::move(pixels));
}

PicturePtr Solid(uint32_t pixel, int side = 4) {
  return std::make_shared<Picture>(PictureType::Icon, PixelBuffer(side, side, pixel));
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Walks ItemKey with zero-based indexes from 0 to ImageCount() - 1, while ItemIndex and
// RemoveImage take one-based positions.
std::vector<std::string> KeysOf(const MyImageList& list) {
  std::vector<std::string> keys;
  for (int16_t i = 0; i < list.ImageCount(); ++i) keys.push_back(CStr(list.ItemKey(i)));
  return keys;
}

// A list of 4 x 4 icons, made without a form (the control keeps its list from construction).
class ImageListFixture : public ::testing::Test {
 protected:
  // The target is 12 x 12 so that a 4 x 4 icon drawn at (2, 3), together with the disabled look's
  // highlight one pixel further on, stays inside it.
  ImageListFixture() : target(12, 12, PixelFromColor(kGround)), surface(target) {}

  void SetUp() override {
    // The depth must be set before SetSide, because SetSide copies the current depth into the bag
    // that the list then reads back.
    images.ColourDepth(Deep_COLOR32);
    SetSide(images, 4);
  }
  // Sets the icon side by reading a property bag, the same path a form load takes, and writes the
  // list's own depth into the bag so the depth does not change.
  static void SetSide(MyImageList& list, int side) {
    PropertyBag bag;
    bag.WriteProperty("IconSizeX", Variant(side));
    bag.WriteProperty("IconSizeY", Variant(side));
    bag.WriteProperty("ColourDepth", Variant(int32_t(list.ColourDepth())));
    list.ReadProperties(bag);
  }
  OLE_COLOR At(int x, int y) const { return ColorFromPixel(target.At(x, y)); }

  MyImageList images;
  PixelBuffer target;
  Surface surface;
};

// ---------------------------------------------------------------------------------------------
// The list itself

TEST(ImageListStorage, FitsImagesToTheCellAndTheColourDepth) {
  PixelBuffer source(2, 1, 0);
  source.At(0, 0) = PixelFromRgb(200, 100, 50, 128);
  source.At(1, 0) = PixelFromRgb(255, 255, 255, 0);
  // In a 4 x 2 cell the 2 x 1 source lands with its first pixel at (1, 1) and keeps its alpha at
  // 32 bits; cell pixels the source does not cover stay 0.
  ImageList deep(4, 2, Deep_COLOR32);
  const PixelBuffer kept = deep.Prepare(source);
  EXPECT_EQ(kept.width, 4);
  EXPECT_EQ(kept.At(1, 1), PixelFromRgb(200, 100, 50, 128));
  EXPECT_EQ(kept.At(2, 0), 0u);
  // At 24 bits the alpha is folded into the colour: each channel comes out as the channel times
  // 128 / 255, rounded, so 200 becomes 100, 100 becomes 50 and 50 becomes 25.
  ImageList plain(2, 1, Deep_COLOR24);
  EXPECT_EQ(plain.Prepare(source).At(0, 0), PixelFromRgb(100, 50, 25));
  ImageList shallow(2, 1, Deep_COLOR16);
  EXPECT_EQ(shallow.Prepare(source).At(0, 0), PixelFromRgb(99, 49, 24));  // 5 bits: 12 -> 99, 6 -> 49, 3 -> 24
}

TEST(ImageListStorage, AHandleFindsItsListOnlyWhileTheListLives) {
  intptr_t handle = 0;
  {
    ImageList list(16, 16, Deep_COLOR24);
    handle = list.Handle();
    EXPECT_EQ(ImageList::FromHandle(handle), &list);
    // Resetting the list to another size and depth keeps the same handle.
    list.Reset(32, 32, Deep_COLOR32);
    EXPECT_EQ(list.Handle(), handle);
  }
  // Once the list is destroyed its handle no longer resolves to anything, and handle 0 does not
  // resolve either.
  EXPECT_EQ(ImageList::FromHandle(handle), nullptr);
  EXPECT_EQ(ImageList::FromHandle(0), nullptr);
  ImageList next(16, 16, Deep_COLOR24);
  // A list created afterwards does not reuse the freed handle value.
  EXPECT_NE(next.Handle(), handle);
}

TEST(ImageListStorage, RefusesCellsAndIndexesOutsideTheirRange) {
  // A side of 0, a side over 256 and a depth outside the enumeration raise 380; Remove on the
  // empty list raises 381, while Draw of a missing index returns false without raising.
  EXPECT_EQ(ErrorNumberOf([] { ImageList(0, 16, Deep_COLOR24); }), 380);
  EXPECT_EQ(ErrorNumberOf([] { ImageList(16, 257, Deep_COLOR24); }), 380);
  EXPECT_EQ(ErrorNumberOf([] { ImageList(16, 16, static_cast<eilColourDepth>(8)); }), 380);
  ImageList list(4, 4, Deep_COLOR24);
  EXPECT_EQ(ErrorNumberOf([&] { list.Remove(0); }), 381);
  PixelBuffer target(4, 4);
  Surface s(target);
  EXPECT_FALSE(list.Draw(s, 0, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(ImageListFixture, DrawsTheNormalLookThroughTheMask) {
  images.AddFromHandle(TestIcon(), IMAGE_ICON, "a");
  // Drawn at (2, 3), icon pixel (x, y) lands at (2 + x, 3 + y): red at (2, 3), ground at (3, 3)
  // where the pixel is transparent, and white at (4, 3).
  images.DrawImage("a", surface, 2, 3);
  EXPECT_EQ(At(2, 3), RGB(255, 0, 0));
  EXPECT_EQ(At(3, 3), kGround);
  EXPECT_EQ(At(4, 3), RGB(255, 255, 255));
  EXPECT_EQ(At(5, 6), RGB(0, 128, 0));
  // (6, 7) is one pixel past the icon's bottom-right corner, and the normal look leaves it alone.
  EXPECT_EQ(At(6, 7), kGround);
}

// One blend state: the flags passed to DrawImage, the dither colour, and the red and green pixels
// expected after mixing.
struct BlendCase {
  const char* name;
  bool selected;
  bool cut;
  OLE_COLOR dither;
  OLE_COLOR red;    // the red pixel after mixing
  OLE_COLOR green;  // the green pixel after mixing
};

class DrawBlend : public ImageListFixture, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(DrawBlend, MixesDrawnPixelsHalfWithTheirColourAndLeavesTheMaskedOnes) {
  const BlendCase c = GetParam();
  images.AddFromHandle(TestIcon(), IMAGE_ICON);
  // Position 1 is the first image in one-based addressing; the dither argument CLR_NONE lets the
  // state pick its own mixing colour.
  images.DrawImage(1, surface, 2, 3, c.selected, c.cut, false, c.dither);
  EXPECT_EQ(At(2, 3), c.red);
  EXPECT_EQ(At(3, 3), kGround);
  EXPECT_EQ(At(3, 4), c.green);
}

// Each channel is mixed half and half. Selected mixes with kHighlight, so red gives (255 + 49) / 2
// = 152. Cut with no colour mixes with white: red gives (0 + 255) / 2 = 127 in green and blue, and
// green gives (128 + 255) / 2 = 191. Cut with blue gives (255 + 0) / 2 = 127 for red and 64 for
// green. When selected and cut are both set, the result equals the cut row.
INSTANTIATE_TEST_SUITE_P(
    States, DrawBlend,
    ::testing::Values(
        BlendCase{"Selected", true, false, CLR_NONE, RGB((255 + 49) / 2, 106 / 2, 197 / 2),
                  RGB(49 / 2, (128 + 106) / 2, 197 / 2)},
        BlendCase{"CutOnTheWindowColour", false, true, CLR_NONE, RGB(255, 127, 127), RGB(127, 191, 127)},
        BlendCase{"CutOnItsOwnColour", false, true, RGB(0, 0, 255), RGB(127, 0, 127), RGB(0, 64, 127)},
        BlendCase{"CutWinsOverSelected", true, true, RGB(0, 0, 255), RGB(127, 0, 127), RGB(0, 64, 127)}),
    [](const auto& info) { return std::string(info.param.name); });

// The highlight at (6, 7) is one pixel down and right of icon pixel (3, 3), which lands at (5, 6),
// so it falls outside the icon's own 4 x 4 area.
TEST_F(ImageListFixture, DrawsTheDisabledLookEmbossed) {
  images.AddFromHandle(TestIcon(), IMAGE_ICON);
  images.DrawImage(1, surface, 2, 3, false, false, true);
  EXPECT_EQ(At(2, 3), kShadow);                // red
  EXPECT_EQ(At(3, 3), kGround);                // transparent, no ink above-left of it
  EXPECT_EQ(At(4, 3), kGround);                // white shows nothing
  EXPECT_EQ(At(3, 4), kShadow);                // green
  EXPECT_EQ(At(6, 7), RGB(255, 255, 255));     // the highlight one pixel down and right
  EXPECT_EQ(At(6, 3), kGround);
}

TEST_F(ImageListFixture, DrawsFromAnotherListButTheDisabledLookFromItsOwn) {
  images.AddFromHandle(TestIcon(), IMAGE_ICON, "icon");
  // A 24-bit list with one solid blue image; passing its handle to DrawImage makes it draw from
  // this list.
  ImageList other(4, 4, Deep_COLOR24);
  other.Add(PixelBuffer(4, 4, kBlue));
  images.DrawImage("icon", surface, 2, 3, false, false, false, CLR_NONE, other.Handle());
  // (3, 3) is transparent in this list's icon but comes out blue, so the normal look used the
  // other list's image and mask.
  EXPECT_EQ(At(3, 3), RGB(0, 0, 255));
  // Restores the ground before the disabled draw.
  target = PixelBuffer(12, 12, PixelFromColor(kGround));
  images.DrawImage("icon", surface, 2, 3, false, false, true, CLR_NONE, other.Handle());
  EXPECT_EQ(At(3, 3), kGround);  // transparent in this list's image, blue in the other
  EXPECT_EQ(At(2, 3), kShadow);
}

TEST_F(ImageListFixture, DrawsNothingForAnUnknownKeyOrList) {
  images.AddFromHandle(TestIcon(), IMAGE_ICON, "icon");
  // A copy of every pixel, to show that the next two draws change nothing.
  const std::vector<uint32_t> before = target.pixels;
  images.DrawImage("missing", surface, 2, 3);
  // No list has this handle, so nothing is drawn and no error is raised, just as with the unknown
  // key.
  images.DrawImage("icon", surface, 2, 3, false, false, false, CLR_NONE, 0x7FFFFFFF);
  EXPECT_EQ(target.pixels, before);
  // An index past the single image, by contrast, raises 381.
  EXPECT_EQ(ErrorNumberOf([&] { images.DrawImage(2, surface, 0, 0); }), 381);
}

TEST(ImageListDraw, StylesBlendAQuarterAndMixWithWhatIsUnderneathForNoColour) {
  ImageList list(1, 1, Deep_COLOR24);
  list.Add(PixelBuffer(1, 1, PixelFromRgb(200, 0, 0)));
  PixelBuffer target(1, 1, PixelFromRgb(0, 0, 100));
  Surface s(target);
  // With ILD_BLEND25 and the blend colour RGB(0, 0, 200), three quarters of the image and one
  // quarter of the colour are kept: red 200 * 3 / 4 = 150, blue 200 / 4 = 50.
  list.DrawEx(s, 0, 0, 0, 0, 0, CLR_NONE, RGB(0, 0, 200), ILD_TRANSPARENT | ILD_BLEND25);
  EXPECT_EQ(target.At(0, 0), PixelFromRgb(150, 0, 50));
  // With CLR_NONE the image is mixed with whatever the target already holds, here the 150 left by
  // the previous draw.
  list.DrawEx(s, 0, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT | ILD_BLEND50);
  EXPECT_EQ(PixelRed(target.At(0, 0)), 175);  // half of 200 over 150
}

// ---------------------------------------------------------------------------------------------
// Keys and addressing

TEST_F(ImageListFixture, AddressesByPositionOrKey) {
  // Three images, two of which share the key "x".
  images.AddFromHandle(Solid(kRed), IMAGE_ICON, "x");
  images.AddFromHandle(Solid(kGreen), IMAGE_ICON, "12");
  images.AddFromHandle(Solid(kBlue), IMAGE_ICON, "x");
  // Numbers and numeric Variants are one-based positions: 2 gives index 1 and 3.0 gives index 2.
  EXPECT_EQ(images.ItemIndex(2), 1);
  EXPECT_EQ(images.ItemIndex(Variant(3.0)), 2);
  EXPECT_EQ(images.ItemIndex("x"), 0);    // the first match
  EXPECT_EQ(images.ItemIndex("12"), 1);   // a string is a key even when it reads as a number
  EXPECT_EQ(images.ItemIndex("X"), -1);   // exact comparison
  EXPECT_EQ(images.GetIndexbyKey("12"), 1);
  // With three images, 0 and 4 both fall outside the positions 1 to 3.
  EXPECT_EQ(ErrorNumberOf([&] { images.ItemIndex(0); }), 381);
  EXPECT_EQ(ErrorNumberOf([&] { images.ItemIndex(4); }), 381);
  // An unknown key in RemoveImage raises kElementNotFound rather than 381.
  EXPECT_EQ(ErrorNumberOf([&] { images.RemoveImage("none"); }), kElementNotFound);
}

TEST_F(ImageListFixture, KeysFollowRemovalsSwapsAndInsertions) {
  images.AddFromHandle(Solid(kRed), IMAGE_ICON, "r");
  images.AddFromHandle(Solid(kGreen), IMAGE_ICON, "g");
  // The last argument names the image to insert after, so blue goes straight after "r" and ahead
  // of "g".
  images.AddFromHandle(Solid(kBlue), IMAGE_ICON, "b", CLR_NONE, "r");
  EXPECT_EQ(KeysOf(images), (std::vector<std::string>{"r", "b", "g"}));
  // A swap exchanges the keys along with the images, so "r" still finds the red image in its new
  // place.
  images.SwapOrCopyImage("r", "g", eilSwap);
  EXPECT_EQ(KeysOf(images), (std::vector<std::string>{"g", "b", "r"}));
  EXPECT_EQ(images.List().Image(images.ItemIndex("r")).At(0, 0), kRed);
  // A copy puts b's image into g's slot and leaves every key where it was.
  images.SwapOrCopyImage("b", "g", eilCopy);
  EXPECT_EQ(KeysOf(images), (std::vector<std::string>{"g", "b", "r"}));
  EXPECT_EQ(images.List().Image(0).At(0, 0), kBlue);
  images.RemoveImage(2);  // a one-based position
  EXPECT_EQ(KeysOf(images), (std::vector<std::string>{"g", "r"}));
  // An empty Variant clears the key of the first item; ItemKey takes a zero-based index here.
  images.ItemKey(0, Variant());
  EXPECT_EQ(images.GetIndexbyKey("g"), -1);
  images.Clear();
  EXPECT_EQ(images.ImageCount(), 0);
  EXPECT_EQ(images.GetIndexbyKey("r"), -1);
}

TEST_F(ImageListFixture, RefusesKeysHoldingTheSeparator) {
  // This key holds the same two-byte sequence that ends each key in the bag's Keys entry; it is
  // refused with 380 and the list stays empty.
  EXPECT_EQ(ErrorNumberOf([&] { images.AddFromHandle(Solid(kRed), IMAGE_ICON, "a\xC3\xBF" "b"); }), 380);
  EXPECT_EQ(images.ImageCount(), 0);
  images.AddFromHandle(Solid(kRed), IMAGE_ICON, "a");
  // A lone 0xFF byte is refused too; index 1 with one image raises 381; none of the failed calls
  // change the key "a".
  EXPECT_EQ(ErrorNumberOf([&] { images.ItemKey(0, "\xFF"); }), 380);
  EXPECT_EQ(ErrorNumberOf([&] { images.ItemKey(1, "b"); }), 381);
  EXPECT_EQ(CStr(images.ItemKey(0)), "a");
}

TEST_F(ImageListFixture, IconSizeIsReadOnlyWhileImagesArePresent) {
  images.AddFromHandle(Solid(kRed), IMAGE_ICON);
  // A try block is used because it lets the test check the error's Source and Description, not
  // just its number.
  try {
    images.IconSize(IconSize32x32);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.Source(), "MyImageList");
    EXPECT_EQ(e.Description(), "The property is read-only if Imagelist containts images");
  }
  EXPECT_EQ(images.IconWidth(), 4);
  // After Clear the size can be changed again; the list is resized in place, so hIml keeps its
  // value.
  images.Clear();
  const intptr_t handle = images.hIml();
  images.IconSize(IconSize32x32);
  EXPECT_EQ(images.IconWidth(), 32);
  EXPECT_EQ(images.List().IconHeight(), 32);
  EXPECT_EQ(images.hIml(), handle);
  EXPECT_EQ(ErrorNumberOf([&] { images.IconSize(static_cast<eIconSize>(5)); }), 380);
}

TEST_F(ImageListFixture, PicturesOfImages) {
  images.AddFromHandle(TestIcon(), IMAGE_ICON, "t");
  images.AddFromHandle(Solid(kBlue), IMAGE_ICON, "b");
  // ItemPicture keeps the transparent pixel as 0, while ItemPictureBmp fills it with
  // PixelFromRgb(236, 233, 216).
  const PicturePtr icon = images.ItemPicture("t");
  EXPECT_EQ(icon->Type(), PictureType::Icon);
  EXPECT_EQ(icon->Pixels().At(1, 0), 0u);
  const PicturePtr bitmap = images.ItemPictureBmp("t");
  EXPECT_EQ(bitmap->Type(), PictureType::Bitmap);
  EXPECT_EQ(bitmap->Pixels().At(1, 0), PixelFromRgb(236, 233, 216));
  // Empty Variants select every image: two 4-wide icons side by side give a strip 8 wide, with
  // RGB(1, 2, 3) behind transparent pixels and the second image starting at x = 4.
  const PicturePtr strip = images.ImagePictureStrip(Variant(), Variant(), RGB(1, 2, 3));
  ASSERT_EQ(strip->Width(), 8);
  EXPECT_EQ(strip->Pixels().At(1, 0), PixelFromRgb(1, 2, 3));
  EXPECT_EQ(strip->Pixels().At(4, 0), kBlue);
  EXPECT_EQ(images.ImagePictureStrip("b")->Width(), 4);
}

TEST_F(ImageListFixture, LoadsBitmapsWithABackColourAndMappedGreys) {
  PixelBuffer pixels(4, 4, PixelFromRgb(255, 0, 255));
  pixels.At(0, 0) = PixelFromRgb(192, 192, 192);
  auto bitmap = std::make_shared<Picture>(PictureType::Bitmap, pixels);
  // The magenta back colour is turned into transparent 0 pixels.
  images.AddFromHandle(bitmap, IMAGE_BITMAP, Variant(), RGB(255, 0, 255));
  EXPECT_EQ(images.List().Image(0).At(1, 1), 0u);
  // The folder is never created, so any file under it is missing.
  const auto dir = std::filesystem::temp_directory_path() / ("corvana_il_res_" + std::to_string(::getpid()));
  SkinRegistry skins;
  // Resource 7 is a 4 x 4 grey square; with the final argument true the grey is stored as
  // PixelFromRgb(236, 233, 216).
  skins.Register(7, 4, 4, [](Surface& s) { s.FillRect(Rect{0, 0, 4, 4}, RGB(192, 192, 192)); });
  images.AddFromResourceID(7, &skins, IMAGE_BITMAP, "res", true);
  EXPECT_EQ(images.List().Image(1).At(2, 2), PixelFromRgb(236, 233, 216));
  EXPECT_EQ(ErrorNumberOf([&] { images.AddFromFile(dir.string() + "/none.bmp", IMAGE_BITMAP); }), 53);
  // A null picture is refused with false rather than an error.
  EXPECT_FALSE(images.AddFromHandle(nullptr, IMAGE_ICON));
}

TEST_F(ImageListFixture, CopiesAnIconSizedAreaOfAPictureOrSurface) {
  PixelBuffer pixels(6, 6, kGreen);
  pixels.At(5, 5) = kRed;
  auto picture = std::make_shared<Picture>(PictureType::Bitmap, pixels);
  // Copies the 4 x 4 area that starts at (4, 4) of a 6 x 6 picture, and the call returns 0. Image
  // pixel (1, 1) is picture pixel (5, 5), and (2, 2) would be (6, 6), past the picture's edge, so
  // it stays transparent.
  EXPECT_EQ(images.AddFromPictureBox(nullptr, picture, "area", 4, 4), 0);
  EXPECT_EQ(images.List().Image(0).At(1, 1), kRed);
  EXPECT_EQ(images.List().Image(0).At(2, 2), 0u);  // beyond the picture
  target.At(3, 2) = kBlue;
  // Copying from the surface at (2, 2) puts target pixel (3, 2) at image pixel (1, 0).
  images.AddFromPictureBox(&surface, nullptr, Variant(), 2, 2);
  EXPECT_EQ(images.List().Image(1).At(1, 0), kBlue);
  // Passing neither a surface nor a picture raises 481.
  EXPECT_EQ(ErrorNumberOf([&] { images.AddFromPictureBox(nullptr, nullptr); }), 481);
}

// ---------------------------------------------------------------------------------------------
// Property bag

TEST_F(ImageListFixture, BagRoundTripKeepsImagesAndKeysByteForByte) {
  images.AddFromHandle(TestIcon(), IMAGE_ICON, "x");  // a key of one character
  images.AddFromHandle(Solid(PixelFromRgb(10, 20, 30, 77)), IMAGE_ICON, "open");
  images.AddFromHandle(Solid(kBlue), IMAGE_ICON);
  PropertyBag bag;
  images.WriteProperties(bag);

  std::vector<std::string> order;
  for (const PropertyEntry& e : bag) order.push_back(e.key);
  // The written entries in order; Version, KeyCount and Keys come after the image stream.
  EXPECT_EQ(order, (std::vector<std::string>{"IconSizeX", "IconSizeY", "ColourDepth", "Iconsize", "Size", "Images",
                                             "Version", "KeyCount", "Keys"}));
  const Bytes stream = bag.ReadProperty("Images").ByteArray();
  // Size holds the byte length of the Images stream.
  EXPECT_EQ(CLng(bag.ReadProperty("Size")), int32_t(stream.size()));
  EXPECT_EQ(CLng(bag.ReadProperty("Version")), kImageStreamVersion);
  EXPECT_EQ(CLng(bag.ReadProperty("KeyCount")), 3);
  // Each key is followed by the separator, the empty key of the third image included, which is why
  // the string ends with two separators in a row.
  EXPECT_EQ(CStr(bag.ReadProperty("Keys")), "x\xC3\xBF" "open\xC3\xBF\xC3\xBF");
  // The Images entry is exactly EncodeImageStream of the list's images with the flag set to true.
  EXPECT_EQ(stream, EncodeImageStream(images.List().Images(), true));

  MyImageList copy;
  // A fresh list takes its size, depth, images and keys from the bag.
  copy.ReadProperties(bag);
  EXPECT_EQ(copy.ImageCount(), 3);
  EXPECT_EQ(KeysOf(copy), (std::vector<std::string>{"x", "open", ""}));
  EXPECT_EQ(copy.ColourDepth(), Deep_COLOR32);
  PropertyBag again;
  copy.WriteProperties(again);
  // Writing the copy gives back the same stream and keys, which makes the round trip byte for
  // byte.
  EXPECT_EQ(again.ReadProperty("Images").ByteArray(), stream);
  EXPECT_EQ(CStr(again.ReadProperty("Keys")), CStr(bag.ReadProperty("Keys")));
}

TEST(ImageListBag, AnEmptyListWritesEmptyEntriesAndNoVersion) {
  MyImageList list;
  list.InitProperties();
  PropertyBag bag;
  // A stale Version entry, to check that saving an empty list removes it.
  bag.WriteProperty("Version", Variant(1));  // left from an earlier save
  list.WriteProperties(bag);
  std::vector<std::string> order;
  for (const PropertyEntry& e : bag) order.push_back(e.key);
  // The empty list writes no IconSizeX, IconSizeY, ColourDepth or Version entry, and the stale
  // Version is gone.
  EXPECT_EQ(order, (std::vector<std::string>{"Iconsize", "Size", "Images", "KeyCount", "Keys"}));
  for (const char* key : {"Size", "Images", "KeyCount", "Keys"}) EXPECT_TRUE(bag.ReadProperty(key).IsEmpty()) << key;
  MyImageList back;
  back.ReadProperties(bag);
  EXPECT_EQ(back.ImageCount(), 0);
  // Reading that bag leaves the defaults: 16-pixel icons at 24 bits.
  EXPECT_EQ(back.IconWidth(), 16);
  EXPECT_EQ(back.ColourDepth(), Deep_COLOR24);
}

TEST(ImageListBag, ABagWithoutVersionReads24BitPlanes) {
  // 1 x 1 in the older form: C = 1 * (3 + 3) = 6.
  const Bytes stream = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                        30, 20, 10, 0, 0, 0,
                        0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0,
                        0, 0, 0, 0};
  // The bag has no Version and no ColourDepth entry, so the stream is read in the older layout.
  PropertyBag bag;
  bag.WriteProperty("IconSizeX", Variant(1));
  bag.WriteProperty("IconSizeY", Variant(1));
  bag.WriteProperty("Size", Variant(int32_t(stream.size())));
  bag.WriteProperty("Images", Variant(stream));
  // One key, "k", followed by the separator.
  bag.WriteProperty("Keys", Variant("k\xC3\xBF"));
  MyImageList list;
  list.ReadProperties(bag);
  ASSERT_EQ(list.ImageCount(), 1);
  EXPECT_EQ(list.List().Image(0).At(0, 0), PixelFromRgb(10, 20, 30));
  EXPECT_EQ(list.GetIndexbyKey("k"), 0);
}

class ImageListForm : public ::testing::Test {
 protected:
  // The application is built with a virtual clock and no form; MakeForm creates one per test, in
  // design or user mode, and collects the ErrorSkipped reports.
  ImageListForm() : app(std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, ClockKind::Virtual)) {}

  std::unique_ptr<Form> MakeForm(bool userMode) {
    auto form = std::make_unique<Form>(app, FormOptions{.Width = 6000, .Height = 4500, .UserMode = userMode});
    form->on.ErrorSkipped += [this](std::string& where, std::string& description) {
      skipped.push_back(where + ": " + description);
    };
    return form;
  }

  Application app;
  std::vector<std::string> skipped;
};

TEST_F(ImageListForm, AStreamThatDoesNotReadIsDroppedWholeAndReported) {
  MyImageList source;
  source.AddFromHandle(Solid(kRed, 16), IMAGE_ICON, "a");
  source.AddFromHandle(Solid(kBlue, 16), IMAGE_ICON, "b");
  PropertyBag bag;
  source.WriteProperties(bag);
  Bytes cut = bag.ReadProperty("Images").ByteArray();
  // Dropping the last byte leaves the second image record short.
  cut.resize(cut.size() - 1);
  bag.WriteProperty("Images", Variant(cut));
  bag.WriteProperty("Size", Variant(int32_t(cut.size())));

  auto form = MakeForm(true);
  // Insert reads the damaged bag while creating the control: the whole list is dropped, not just
  // the second record, and a single skip is reported that names the record.
  auto& list = static_cast<MyImageList&>(form->Insert(std::make_unique<MyImageList>(), "ImageList1", Placement{}, &bag));
  EXPECT_EQ(list.ImageCount(), 0);
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_NE(skipped[0].find("Invalid file format: image record 2"), std::string::npos) << skipped[0];
}

TEST_F(ImageListForm, FormFilesKeepImagesAndKeys) {
  auto form = MakeForm(false);
  auto& list = form->Add<MyImageList>("ImageList1");
  // This key is a single character stored in two bytes.
  list.AddFromHandle(TestIcon(), IMAGE_ICON, "\xC3\xA9");  // one character, two bytes
  list.AddFromHandle(Solid(kBlue, 16), IMAGE_ICON, "blue");
  const std::string text = FormToText(*form);
  auto loaded = FormFromText(app, text, FormLoadOptions{.UserMode = false});
  auto* back = dynamic_cast<MyImageList*>(loaded->Controls("ImageList1"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(KeysOf(*back), (std::vector<std::string>{"\xC3\xA9", "blue"}));
  EXPECT_EQ(back->List().Images()[1].pixels, list.List().Images()[1].pixels);
  // Loading the text and writing the form again gives identical text.
  EXPECT_EQ(FormToText(*loaded), text);
}

TEST_F(ImageListForm, ReportsChangesWithThePersistenceKeysAndSetsByName) {
  auto form = MakeForm(false);
  std::vector<std::string> changes;
  form->on.PropertyChanged += [&](std::string& name, std::string& key) { changes.push_back(name + " " + key); };
  auto& list = form->Add<MyImageList>("ImageList1");
  // Setting the property by its name IconSize reports the change under the persistence key
  // Iconsize, which is how WriteProperties spells it.
  list.SetProperty("IconSize", Variant(int16_t(IconSize24x24)));
  list.ColourDepth(Deep_COLOR16);
  EXPECT_EQ(changes, (std::vector<std::string>{"ImageList1 Iconsize", "ImageList1 ColourDepth"}));
  EXPECT_EQ(list.IconWidth(), 24);
  EXPECT_EQ(list.List().Depth(), Deep_COLOR16);
  PropertyBag bag;
  list.WriteProperties(bag);
  EXPECT_EQ(CLng(bag.ReadProperty("IconSizeX")), 24);
  // Iconsize stores the enumeration value of IconSize24x24, here 1, while IconSizeX holds the side
  // in pixels.
  EXPECT_EQ(CLng(bag.ReadProperty("Iconsize")), 1);
  EXPECT_EQ(CLng(bag.ReadProperty("ColourDepth")), 16);
}

TEST_F(ImageListForm, KeepsItsSizeAndShowsOnlyInTheDesigner) {
  auto design = MakeForm(false);
  // The requested 1500 x 900 twips are replaced by a fixed size of 34 x 29 pixels, at 15 twips per
  // pixel.
  auto& shown = design->Add<MyImageList>("ImageList1", Placement{.Left = 150, .Top = 150, .Width = 1500, .Height = 900});
  design->Show();
  app.DoEvents();
  EXPECT_EQ(design->ExtenderOf(shown).Width(), 34 * 15);
  EXPECT_EQ(design->ExtenderOf(shown).Height(), 29 * 15);
  ASSERT_TRUE(shown.GetWindow()->Visible());
  const PixelBuffer& painted = shown.GetWindow()->BackingStore();
  const Picture& art = SkinBitmap("imagelist");
  ASSERT_EQ(painted.width, art.Width());
  // In the designer the window shows the "imagelist" skin bitmap, pixel for pixel.
  EXPECT_EQ(painted.pixels, art.Pixels().pixels);

  auto running = MakeForm(true);
  auto& hidden = running->Add<MyImageList>("ImageList1");
  running->Show();
  app.DoEvents();
  // In user mode the control's window stays hidden.
  EXPECT_FALSE(hidden.GetWindow()->Visible());
}

// ---------------------------------------------------------------------------------------------
// Collection files

class ImageListFiles : public ImageListFixture {
 protected:
  void SetUp() override {
    ImageListFixture::SetUp();
    // A folder per process and per test keeps runs apart; TearDown removes it.
    dir = std::filesystem::temp_directory_path() /
          ("corvana_image_list_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string File(const char* name) const { return (dir / name).string(); }

  std::filesystem::path dir;
};

TEST_F(ImageListFiles, SaveOpenSaveGivesTheSameBytes) {
  images.AddFromHandle(TestIcon(), IMAGE_ICON, "x");
  images.AddFromHandle(Solid(PixelFromRgb(1, 2, 3, 4)), IMAGE_ICON);
  images.AddFromHandle(Solid(kBlue), IMAGE_ICON, "blue");
  ASSERT_TRUE(images.SaveImagesCollection(File("a.img")));
  const Bytes first = ReadFile(dir / "a.img");
  // The saved file equals EncodeImagesCollection of the image stream and the keys, with an empty
  // string for the image that has no key.
  EXPECT_EQ(first, EncodeImagesCollection(EncodeImageStream(images.List().Images(), true), {"x", "", "blue"}));

  MyImageList other;
  // The second list is given the same depth and side so that its save can reproduce the same
  // bytes.
  other.ColourDepth(Deep_COLOR32);
  SetSide(other, 4);
  ASSERT_TRUE(other.OpenImagesCollection(File("a.img")));
  EXPECT_EQ(KeysOf(other), (std::vector<std::string>{"x", "", "blue"}));
  ASSERT_TRUE(other.SaveImagesCollection(File("b.img")));
  EXPECT_EQ(ReadFile(dir / "b.img"), first);
}

TEST_F(ImageListFiles, OpeningAppendsAfterThePresentImagesWithTheirKeys) {
  images.AddFromHandle(Solid(kRed), IMAGE_ICON, "first");
  MyImageList source;
  source.AddFromHandle(Solid(kGreen, 16), IMAGE_ICON, "g");
  source.AddFromHandle(Solid(kBlue, 16), IMAGE_ICON, "b");
  source.SaveImagesCollection(File("s.img"));
  // Opening the file appends the images after the ones already present, and their keys come with
  // them.
  images.OpenImagesCollection(File("s.img"));
  EXPECT_EQ(KeysOf(images), (std::vector<std::string>{"first", "g", "b"}));
  // The 16-pixel source images are fitted to this list's 4-pixel cells.
  EXPECT_EQ(images.List().Image(2).width, 4);  // fitted to this list's icons
  EXPECT_EQ(images.List().Image(2).At(3, 3), kBlue);
}

TEST_F(ImageListFiles, ReadsTheOlderLayoutAs24BitPlanes) {
  // No magic: N, then one 2 x 1 record with C = 9 and M = 4, then the keys.
  const Bytes stream = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                        0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                        0, 0, 255, 255, 0, 0, 0, 0, 0,
                        0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0,
                        0x40, 0, 0, 0};
  // The file puts the stream's length in front of the stream and a keys block after it.
  Bytes file = {uint8_t(stream.size()), 0, 0, 0};
  file.insert(file.end(), stream.begin(), stream.end());
  for (uint8_t b : Bytes{3, 0, 0, 0, 'k', 0xFF, 0xFF}) file.push_back(b);
  WriteFile(dir / "old.img", file);
  // A side of 2 matches the 2 x 1 record, so the image fills the cell.
  SetSide(images, 2);
  ASSERT_TRUE(images.OpenImagesCollection(File("old.img")));
  ASSERT_EQ(images.ImageCount(), 1);
  EXPECT_EQ(images.List().Image(0).At(0, 0), kRed);
  // The record's mask turns the second pixel transparent.
  EXPECT_EQ(images.List().Image(0).At(1, 0), 0u);
  EXPECT_EQ(CStr(images.ItemKey(0)), "k");
}

TEST_F(ImageListFiles, ADamagedOrMissingFileIsRefusedAndChangesNothing) {
  images.AddFromHandle(Solid(kRed), IMAGE_ICON, "r");
  images.AddFromHandle(Solid(kBlue), IMAGE_ICON, "b");
  images.SaveImagesCollection(File("good.img"));
  Bytes bytes = ReadFile(dir / "good.img");
  // Cutting off the last 20 bytes leaves a file that cannot be read as a collection.
  bytes.resize(bytes.size() - 20);
  WriteFile(dir / "cut.img", bytes);
  EXPECT_EQ(ErrorNumberOf([&] { images.OpenImagesCollection(File("cut.img")); }), kInvalidFileFormat);
  EXPECT_EQ(ErrorNumberOf([&] { images.OpenImagesCollection(File("none.img")); }), 53);
  // The failed opens added nothing, so the two images remain.
  EXPECT_EQ(images.ImageCount(), 2);
  // Saving into a folder that does not exist raises 75.
  EXPECT_EQ(ErrorNumberOf([&] { images.SaveImagesCollection(File("no/such/dir/x.img")); }), 75);
}

TEST_F(ImageListFiles, AddsEveryPictureOfAFolderInNameOrder) {
  images.AddFromHandle(Solid(kRed), IMAGE_ICON);
  images.AddFromHandle(Solid(kBlue), IMAGE_ICON);
  // A collection file left in the folder, which the folder scan must not count as a picture.
  images.SaveImagesCollection(File("not_a_picture.img"));
  images.Clear();
  const Bytes bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                     1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     0, 255, 0, 0};
  WriteFile(dir / "b.bmp", bmp);
  WriteFile(dir / "a.bmp", bmp);
  // Only the two bitmaps are added; the collection file does not count.
  images.AddIconFromFolder(dir.string());
  EXPECT_EQ(images.ImageCount(), 2);
  EXPECT_EQ(images.List().Image(0).At(0, 0), PixelFromRgb(0, 255, 0));
  // A folder that does not exist raises 76.
  EXPECT_EQ(ErrorNumberOf([&] { images.AddIconFromFolder(File("missing")); }), 76);
}

}  // namespace
