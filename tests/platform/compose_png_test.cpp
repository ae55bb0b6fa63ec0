/*
 * Checks compositing of a window tree into one pixel buffer, and the PNG round trip of such a
 * buffer. The ComposeTest fixture builds a red 20x20 form with a shaped blue child, a green
 * grandchild that overhangs the child, and a grey cover, all filled before each test. The tests
 * read single pixels after composing the form directly, through the headless event loop, or
 * through a saved PNG. The PngWriter and PngReader tests use no fixture and check header bytes and
 * the Error thrown on bad input.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "headless_fixture.h"
#include "solid_windows.h"
#include <corvana/platform/compose.h>
#include <corvana/platform/error.h>
#include <corvana/platform/png_reader.h>
#include <corvana/platform/png_writer.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// form 20 x 20 red
//   child (5,5 10x10) blue, shaped without its top-left pixel
//     grandchild (6,6 8x8) green: reaches 4 pixels past the child's edge
//   cover (12,0 8x4) grey, above the child
class ComposeTest : public HeadlessTest {
 protected:
  ComposeTest() {
    // Rects are in parent coordinates: the child covers form pixels 5..14 and the grandchild
    // 11..18, so the grandchild's last four columns and rows fall outside the child.
    form = MakeForm(Rect::FromSize(10, 10, 20, 20));
    child = MakeChild(*form, Rect::FromSize(5, 5, 10, 10));
    grandchild = MakeChild(*child, Rect::FromSize(6, 6, 8, 8));
    cover = MakeChild(*form, Rect::FromSize(12, 0, 8, 4));
    // Rect{0, 0, 1, 1} is the child's single origin pixel, form pixel (5,5), which the first test
    // expects to show the form's red.
    Region shape(Rect{0, 0, 10, 10});
    shape.Subtract(Rect{0, 0, 1, 1});
    child->WindowRegion(shape);
    Fill(*form, kRed);
    Fill(*child, kBlue);
    Fill(*grandchild, kGreen);
    Fill(*cover, kGrey);
  }
  std::unique_ptr<Window> form, child, grandchild, cover;
};

struct PixelRow {
  Point at;
  uint32_t expected;
  const char* why;
};

}  // namespace

TEST_F(ComposeTest, ChildrenAreClippedToParentsAndRegionsInZOrder) {
  PixelBuffer out = Compose(*form);
  ASSERT_EQ(out.width, 20);
  const PixelRow rows[] = {
      {{0, 0}, kRed, "the form's own pixel"},
      {{5, 5}, kRed, "cut out of the child's region"},
      {{6, 5}, kBlue, "the child"},
      {{14, 14}, kGreen, "grandchild inside its parent"},
      {{11, 11}, kGreen, "grandchild's first pixel"},
      {{10, 10}, kBlue, "child left of the grandchild"},
      {{15, 15}, kRed, "grandchild beyond the child is clipped"},
      {{13, 5}, kBlue, "child below the cover's bottom edge"},
      {{13, 3}, kGrey, "cover above everything"},
  };
  for (const PixelRow& row : rows) EXPECT_EQ(out.At(row.at.x, row.at.y), row.expected) << row.why;
}

TEST_F(ComposeTest, HiddenWindowsAndTheirDescendantsAreLeftOut) {
  // (12,12) lies inside both the child and the grandchild, so hiding the child must take the
  // grandchild with it.
  child->Hide();
  PixelBuffer out = Compose(*form);
  EXPECT_EQ(out.At(12, 12), kRed);
  child->Show();
  child->BringToTop();
  // The cover now spans the whole form and is refilled; only its place in the z order then decides
  // between grey and the grandchild's green at (12,12).
  cover->Move(0, 0, 20, 20);
  Fill(*cover, kGrey);
  cover->BringToTop();
  EXPECT_EQ(Compose(*form).At(12, 12), kGrey);
  cover->SendToBack();
  EXPECT_EQ(Compose(*form).At(12, 12), kGreen);
}

TEST_F(ComposeTest, PixelsOutsideTheRootRegionAreTransparentAndStoresOpaque) {
  // Child pixel (5,5) is form pixel (10,10), read below with its alpha raised to 0xFF.
  child->BackingStore().At(5, 5) = 0x00123456u;  // a paint that left alpha 0
  Region shape(Rect{0, 0, 20, 20});
  // Only the bottom-right pixel is removed, and it must compose to all zero bits, alpha included.
  shape.Subtract(Rect{19, 19, 20, 20});
  form->WindowRegion(shape);
  PixelBuffer out = Compose(*form);
  EXPECT_EQ(out.At(19, 19), 0x00000000u);
  EXPECT_EQ(out.At(10, 10), 0xFF123456u);
}

TEST_F(ComposeTest, TheLoopPresentsChangedFormsAndTheScreenBlendsOpacity) {
  app.DoEvents();
  const auto* native = desktop->Native(form->NativeId());
  ASSERT_NE(native, nullptr);
  int presents = native->present_count;
  EXPECT_EQ(native->presented.At(13, 3), kGrey);
  app.DoEvents();
  EXPECT_EQ(native->present_count, presents);  // nothing changed, nothing presented
  Fill(*cover, kBlue);
  app.DoEvents();
  EXPECT_EQ(native->present_count, presents + 1);
  EXPECT_EQ(native->presented.At(13, 3), kBlue);

  desktop->DesktopPixel(0xFF000000u);
  // Opacity runs 0..255, so 51 is 20 %: red 255 * 51 / 255 = 51 over the black desktop's 0.
  form->Opacity(51);  // 20 %
  PixelBuffer screen = desktop->ScreenShot();
  EXPECT_EQ(screen.At(10, 10), PixelFromRgb(51, 0, 0));  // red over black at 20 %
  // (9,9) lies just outside the form placed at (10,10), so it keeps the plain desktop colour.
  EXPECT_EQ(screen.At(9, 9), 0xFF000000u);
}

TEST_F(ComposeTest, SavedPngReadsBackPixelForPixel) {
  // The process id keeps concurrent runs from writing the same file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("corvana_compose_" + std::to_string(getpid()) + ".png")).string();
  Region shape(Rect{0, 0, 20, 20});
  // Cuts pixels (0,0) and (1,0), so the file must keep an alpha of zero there.
  shape.Subtract(Rect{0, 0, 2, 1});
  form->WindowRegion(shape);
  HeadlessBackend::SaveWindowPng(*form, path);
  PixelBuffer back = LoadPng(path);
  PixelBuffer expected = Compose(*form);
  ASSERT_EQ(back.width, expected.width);
  ASSERT_EQ(back.height, expected.height);
  EXPECT_EQ(back.pixels, expected.pixels);
  EXPECT_EQ(back.At(0, 0), 0x00000000u);
  std::remove(path.c_str());
}

TEST(PngWriter, WritesARgbaPngHeaderAndRefusesWhatItCannotWrite) {
  PixelBuffer one(3, 2, PixelFromRgb(1, 2, 3, 4));
  std::vector<uint8_t> bytes = EncodePng(one);
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 33 bytes are the 8-byte signature plus the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC
  // bytes.
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), bytes.begin()));
  // IHDR: width 3, height 2, bit depth 8, colour type 6 (RGBA)
  EXPECT_EQ(bytes[19], 3);
  // IHDR data starts at byte 16; width and height are big-endian, so a small value sits in the
  // last byte of its field: 19 for the width, 23 for the height.
  EXPECT_EQ(bytes[23], 2);
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 6);
  EXPECT_EQ(DecodePng(bytes).pixels, one.pixels);
  EXPECT_THROW(EncodePng(PixelBuffer()), Error);
  try {
    SavePng(one, "/nonexistent-dir/x.png");
    // Reached only if SavePng returned normally; FAIL records a fatal failure and leaves the test.
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 75);
  }
}

TEST(PngReader, RejectsWhatIsNotAPng) {
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  try {
    DecodePng(junk);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 481);
  }
  std::vector<uint8_t> cut = EncodePng(PixelBuffer(4, 4, 0xFF00FF00u));
  cut.resize(cut.size() / 2);
  EXPECT_THROW(DecodePng(cut), Error);
  EXPECT_THROW(LoadPng("/nonexistent-dir/x.png"), Error);
}
