/*
 * Checks the XP object: a per-thread default theme, colour channel getters, window fading,
 * transparency and border drawing on a headless application. It also covers text, barcode and
 * picture operations that XP forwards to the component from CurrentMyFunctions, and what they give
 * once ScopedMyFunctions removes that component. Further tests drive the component directly for
 * PNG drawing, mail helpers and a window message hook. Fade timing is read from the application's
 * own clock through Now.
 */
#include <corvana/framework/xp.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <array>
#include <thread>

#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/png_writer.h>
#include <corvana/platform/window.h>
#include <corvana/render/my_functions.h>
#include <corvana/render/surface.h>

namespace corvana {
namespace {

// Gives a test its own Application on a HeadlessBackend, so windows exist without a display.
struct HeadlessApp {
  HeadlessApp() : app(std::make_unique<HeadlessBackend>()) {}
  Application app;
};

// A value set here reads back unchanged, yet a fresh thread still sees xpBlue, so the setting
// belongs to the calling thread. `before` is restored so later tests on this thread start as they
// found it.
TEST(XPSchemes, DefaultSchemeIsStoredAsGivenAndIsPerThread) {
  const XPTheme before = XP.DefaultXPTheme();
  XP.DefaultXPTheme(xpDefault);
  EXPECT_EQ(XP.DefaultXPTheme(), xpDefault);
  XP.DefaultXPTheme(xpSilver);
  EXPECT_EQ(XP.DefaultXPTheme(), xpSilver);
  XPTheme other = xpDefault;
  // The join finishes before `other` is read, so no lock is needed.
  std::thread([&] { other = XP.DefaultXPTheme(); }).join();
  EXPECT_EQ(other, xpBlue);
  XP.DefaultXPTheme(before);
}

TEST(XPSchemes, ChannelGetters) {
  EXPECT_EQ(XP.GetRvalue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(XP.GetGvalue(RGB(1, 2, 3)), 2);
  EXPECT_EQ(XP.GetBvalue(RGB(1, 2, 3)), 3);
}

TEST(XPWindows, FadeInStepsUpToOpaqueOnTheLoopsClock) {
  HeadlessApp h;
  Window form(h.app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(10, 10, 50, 40)});
  form.Show();
  XP.StartFadeIn(&form);
  // StartFadeIn leaves the shown window fully transparent before any step.
  EXPECT_EQ(form.Opacity(), 0);
  const int64_t start = h.app.Now();
  XP.FadeIn(&form, 64);  // alpha 0, 64, 128, 192, then 255: four pauses of 5 ms
  EXPECT_EQ(form.Opacity(), 255);
  // Elapsed time on the application's clock must equal the sum of the pauses exactly.
  EXPECT_EQ(h.app.Now() - start, 20);
  // A larger step still has to end at exactly 0.
  XP.FadeOut(&form, 100);
  EXPECT_EQ(form.Opacity(), 0);
}

TEST(XPWindows, TransparencyPercentageIsWhatShowsThrough) {
  HeadlessApp h;
  Window form(h.app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(0, 0, 20, 20)});
  const struct {
    int percent;
    int opacity;
  } cases[] = {{0, 255}, {50, 128}, {100, 0}, {-5, 255}, {150, 0}};
  for (const auto& c : cases) {
    XP.MakeTransparant(form, c.percent);
    EXPECT_EQ(form.Opacity(), c.opacity) << c.percent;
  }
}

TEST(XPWindows, BorderStyleOutsideTheRangeOnlyClearsThePersistentImage) {
  HeadlessApp h;
  Window box(h.app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(0, 0, 30, 20),
                                  .background = PixelFromColor(RGB(200, 210, 220))});
  Surface(box.BackingStore()).FillRect(Rect{0, 0, 30, 20}, RGB(1, 2, 3));
  // Style 9 only resets the backing store to the window background, wiping the RGB(1, 2, 3) fill.
  XP.DrawBorderStyleX(box, 9);
  for (uint32_t p : box.BackingStore().pixels) ASSERT_EQ(ColorFromPixel(p), RGB(200, 210, 220));
  XP.DrawBorderStyleX(box, 1);  // single border: a frame round the client area
  // The frame lies on the edge, so the corner changes and the centre keeps the background.
  EXPECT_NE(ColorFromPixel(box.BackingStore().At(0, 0)), RGB(200, 210, 220));
  EXPECT_EQ(ColorFromPixel(box.BackingStore().At(15, 10)), RGB(200, 210, 220));
}

TEST(XPText, ComponentOperationsAnswerThroughXP) {
  EXPECT_EQ(XP.AmountToWord(Variant(1001)), "One thousand one");
  EXPECT_EQ(XP.Terbilang(Variant(11)), "Sebelas");
  // 0.1 as a double and "0.10" as text must read as the same amount.
  EXPECT_EQ(XP.AmountToWord(Variant(0.1)), XP.AmountToWord(Variant(std::string("0.10"))));
  EXPECT_EQ(XP.CRC32FromString("123456789"), "CBF43926");
  std::vector<std::string> keys{"b", "a", "c"};
  std::vector<int32_t> index{0, 1, 2};
  // Keys between the two indices are sorted and index entries move along with them, so index ends
  // up holding the original positions in sorted order.
  XP.SortArray(keys, index, 0, 2);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(index, (std::vector<int32_t>{1, 0, 2}));
  EXPECT_EQ(XP.EscapeString("it's"), CurrentMyFunctions().NewHashingObject()->EscapeString("it's"));
  EXPECT_EQ(CurrentMyFunctions().NewHashingObject()->MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(XPText, WithoutTheComponentTheForwardedMembersAnswerEmpty) {
  // With the component removed for this scope, forwarded members give empty text, leave arrays as
  // they were and draw nothing.
  ScopedMyFunctions missing(nullptr);
  EXPECT_EQ(XP.AmountToWord(Variant(5)), "");
  EXPECT_EQ(XP.CRC32FromString("123456789"), "");
  std::vector<std::string> keys{"b", "a"};
  std::vector<int32_t> index{0, 1};
  XP.SortArray(keys, index, 0, 1);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
  PixelBuffer buf(60, 20, PixelFromColor(RGB(255, 255, 255)));
  Surface s(buf);
  XP.GenerateBarcode39(s, "AB", 0, 0, 60, 10, 0);
  for (uint32_t p : buf.pixels) ASSERT_EQ(ColorFromPixel(p), RGB(255, 255, 255));
  // SQL quoting is the library's own and does not depend on the component.
  EXPECT_EQ(XP.Ado_ESC("it's", true), "'it''s'");
}

TEST(XPText, MySQLDateTakesDatesAndRefusesOtherText) {
  // Empty gives empty text. A Date gives its ISO form, quoted when the flag is true, and ISO text
  // passes through. Any other text raises error 13 instead of being returned.
  EXPECT_EQ(XP.MySQLDate(Variant(), true), "");
  EXPECT_EQ(XP.MySQLDate(Variant(Date(2024, 2, 29)), true), "'2024-02-29'");
  EXPECT_EQ(XP.MySQLDate(Variant(std::string("2024-02-29")), false), "2024-02-29");
  try {
    XP.MySQLDate(Variant(std::string("1'); DROP TABLE t; --")), true);
    FAIL() << "text that is not a date was accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 13);
  }
}

TEST(XPPictures, Bmp2JpgWritesAFileThatReadsBack) {
  Picture pic(PictureType::Bitmap, PixelBuffer(16, 8, PixelFromColor(RGB(255, 0, 255))));
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("xp_jpeg_" + std::to_string(::getpid()) + ".jpg")).string();
  ASSERT_TRUE(XP.BMP2JPG(pic, path, RGB(255, 0, 255), true));
  const Picture back = Picture::FromFile(path);
  std::filesystem::remove(path);
  EXPECT_EQ(back.Width(), 16);
  // The mask colour became white.
  EXPECT_GT(PixelGreen(back.Pixels().At(8, 4)), 240);
  // An unwritable path yields false rather than raising.
  EXPECT_FALSE(XP.BMP2JPG(pic, "/nonexistent-folder/x.jpg"));
}

TEST(XPPictures, ComponentDrawsPngBytesByTheirAlpha) {
  PixelBuffer png(2, 1);
  // The first pixel is opaque black and the second fully transparent, so drawing over white must
  // keep white only at the second.
  png.At(0, 0) = PixelFromRgb(0, 0, 0, 255);
  png.At(1, 0) = PixelFromRgb(0, 0, 0, 0);
  auto image = CurrentMyFunctions().NewPngImage();
  ASSERT_TRUE(image->Load(EncodePng(png)));
  EXPECT_EQ(image->Width(), 2);
  PixelBuffer target(2, 1, PixelFromColor(RGB(255, 255, 255)));
  Surface s(target);
  image->Draw(s, 0, 0);
  EXPECT_EQ(s.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(s.GetPixel(1, 0), RGB(255, 255, 255));
  const std::vector<uint8_t> garbage{1, 2, 3};
  EXPECT_FALSE(image->Load(garbage));
}

}  // namespace
}  // namespace corvana

namespace corvana {
namespace {

TEST(LibraryComponent, MailAndFrameOperationsComeFromTheNetworkLayer) {
  MyFunctions& f = CurrentMyFunctions();
  // The lowest byte comes first.
  EXPECT_EQ(f.LongToBytes(0x01020304), (std::array<uint8_t, 4>{0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(f.AttachmentName("/tmp/report.pdf", AttachmentNameForm::FileName).find("report.pdf") != std::string::npos,
            true);
  // "Sat, 12 Dec 2026 10:00:00 +0000": a weekday, a comma and the zone at the end.
  const std::string date = f.MailDateText();
  ASSERT_GE(date.size(), 25u);
  EXPECT_EQ(date[3], ',');
  EXPECT_TRUE(date.back() >= '0' && date.back() <= '9');
}

}  // namespace
}  // namespace corvana

namespace corvana {
namespace {

TEST(LibraryComponent, WindowMessageHookReportsTheListedMessagesOnly) {
  Application app(std::make_unique<HeadlessBackend>());
  Window window(app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(0, 0, 20, 20)});
  std::vector<uint32_t> seen;
  auto hook = CurrentMyFunctions().NewMessageHook();
  // Only WM_TIMER is listed; the callback records each message number it is handed.
  ASSERT_TRUE(hook->Attach(window, {WM_TIMER}, [&](uint32_t number, intptr_t, intptr_t) { seen.push_back(number); }));
  app.SetTimer(window, 9, 5);
  // Timer 9 with a 5 ms period fires twice in 12 ms, at 5 and at 10. The WM_USER + 1 sent next is
  // unlisted and goes unreported.
  app.AdvanceClock(12);
  window.Send(WM_USER + 1);
  EXPECT_EQ(seen, (std::vector<uint32_t>{WM_TIMER, WM_TIMER}));
  hook->Detach();
  // After Detach another period adds nothing.
  app.AdvanceClock(5);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace corvana
