/*
 * Checks how a mouse pointer shape is built from cursor or icon bytes and from a Picture. Put,
 * IconImage and CursorFile write a cursor file in memory: a 6-byte header, one 16-byte directory
 * entry per image holding its size and hot spot, then the images in entry order at the offsets the
 * directory records. The tests read the hot spot with CursorFileHotSpot and build shapes with
 * PointerFromFileBytes or PointerFromPicture. An empty picture or a given hot spot off the image
 * must raise error 380.
 */
#include <corvana/render/picture_pointer.h>

#include <gtest/gtest.h>

#include <vector>

#include <corvana/platform/error.h>

using namespace corvana;

namespace {

// Appends the low `bytes` bytes of value, least significant first: Put(d, 40, 4) gives 28 00 00
// 00.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 32-bit image of an icon or cursor file, every pixel `argb`, top-left pixel opaque red.
std::vector<uint8_t> IconImage(int size, uint32_t argb) {
  std::vector<uint8_t> d;
  // The 40-byte header states twice the height because the colour rows are followed by the AND
  // mask; then 1 plane, 32 bits per pixel and six zero fields.
  Put(d, 40, 4), Put(d, size, 4), Put(d, size * 2, 4), Put(d, 1, 2), Put(d, 32, 2);
  for (int i = 0; i < 6; ++i) Put(d, 0, 4);
  for (int y = size - 1; y >= 0; --y)  // bottom-up
    for (int x = 0; x < size; ++x) Put(d, x == 0 && y == 0 ? 0xFFFF0000u : argb, 4);
  // Mask rows hold one bit per pixel padded to 4 bytes: size 16 gives (16 + 31) / 32 * 4 = 4.
  // All-zero mask bits leave every pixel shown.
  const int mask_stride = (size + 31) / 32 * 4;
  d.insert(d.end(), size_t(mask_stride) * size, 0);
  return d;
}

struct Entry {
  int size;
  Point hot_spot;
};

std::vector<uint8_t> CursorFile(const std::vector<Entry>& entries) {
  std::vector<uint8_t> file;
  Put(file, 0, 2), Put(file, 2, 2), Put(file, uint32_t(entries.size()), 2);
  std::vector<std::vector<uint8_t>> images;
  // The first image starts after the header and every directory entry: three entries put it at 6 +
  // 48 = 54.
  uint32_t offset = 6 + 16 * uint32_t(entries.size());
  for (const Entry& e : entries) {
    images.push_back(IconImage(e.size, 0xFF00FF00u));
    file.push_back(uint8_t(e.size)), file.push_back(uint8_t(e.size)), file.push_back(0), file.push_back(0);
    // In a cursor directory the two fields that follow carry the hot spot x and y.
    Put(file, e.hot_spot.x, 2), Put(file, e.hot_spot.y, 2);
    Put(file, uint32_t(images.back().size()), 4), Put(file, offset, 4);
    offset += uint32_t(images.back().size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  return file;
}

TEST(PicturePointer, ACursorFilesHotSpotComesFromTheImageThePictureTakes) {
  // The decoded image is 32 wide, so the hot spot must come from that entry rather than from the
  // first.
  const auto file = CursorFile({{16, {3, 4}}, {32, {10, 12}}, {24, {1, 1}}});
  EXPECT_EQ(CursorFileHotSpot(file), (Point{10, 12}));
  const PointerShape shape = PointerFromFileBytes(file);
  EXPECT_EQ(shape.id, vbCustom);
  EXPECT_EQ(shape.hot_spot, (Point{10, 12}));
  ASSERT_TRUE(shape.image);
  EXPECT_EQ(shape.image->width, 32);
  EXPECT_EQ(shape.image->At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(shape.image->At(5, 5), 0xFF00FF00u);
}

TEST(PicturePointer, IconsAndOddCursorFilesPointWithTheirCentre) {
  auto icon = CursorFile({{32, {0, 32}}});
  icon[2] = 1;  // an icon file: the fields are planes and depth, not a hot spot
  EXPECT_EQ(CursorFileHotSpot(icon), std::nullopt);
  // With no usable hot spot the centre is taken: 32 / 2 = 16 on each axis.
  EXPECT_EQ(PointerFromFileBytes(icon).hot_spot, (Point{16, 16}));
  // A cursor whose hot spot lies off its image.
  EXPECT_EQ(PointerFromFileBytes(CursorFile({{16, {40, 2}}})).hot_spot, (Point{8, 8}));
  // Seven bytes hold the header and one byte of a directory entry, too few to read a hot spot.
  EXPECT_EQ(CursorFileHotSpot(std::vector<uint8_t>{0, 0, 2, 0, 1, 0, 16}), std::nullopt);  // cut short
}

TEST(PicturePointer, APictureTakesAGivenHotSpotAndRefusesEmptinessOrASpotOffTheImage) {
  const Picture picture(PictureType::Icon, PixelBuffer(20, 10, 0xFF000000u));
  EXPECT_EQ(PointerFromPicture(picture).hot_spot, (Point{10, 5}));
  EXPECT_EQ(PointerFromPicture(picture, Point{19, 0}).hot_spot, (Point{19, 0}));
  // Unary + turns each captureless lambda into a function pointer so both share one type in the
  // list; x = 20 equals the width and so lies off the image.
  for (auto attempt : {+[] { PointerFromPicture(Picture{}); },
                       +[] { PointerFromPicture(Picture(PictureType::Icon, PixelBuffer(20, 10)), Point{20, 0}); }}) {
    try {
      attempt();
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 380);
    }
  }
}

}  // namespace
