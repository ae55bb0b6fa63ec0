// VelaXPLabel on a headless form with the virtual clock: the looks that hover and press reach and
// what each paints, sizes, pictures, links, sounds, transparency and the stored format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <corvana/controls/basic/velaxp_label.h>
#include "controls/labelprog_fixture.h"
#include <corvana/framework/control_registry.h>
#include <corvana/render/font.h>
#include <corvana/render/primitives.h>
#include <corvana/render/text.h>

using namespace corvana;
using corvana::labelprog_test::ExpectGolden;
using corvana::labelprog_test::FormFixture;

namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Test colours for the pictures; magenta is the colour that Square puts in the top-left corner,
// and the drawing tests expect that corner to come out transparent.
constexpr OLE_COLOR kRed = RGB(255, 0, 0);
constexpr OLE_COLOR kGreen = RGB(0, 160, 0);
constexpr OLE_COLOR kMagenta = RGB(255, 0, 255);

// A side x side bitmap of one colour whose top-left pixel is the magenta mask colour.
PicturePtr Square(int side, OLE_COLOR colour) {
  // Every pixel is filled with the colour first and then only (0, 0) is overwritten, so a 16-pixel
  // square has 255 pixels of the colour and one masked corner.
  PixelBuffer pixels(side, side, PixelFromColor(colour));
  pixels.At(0, 0) = PixelFromColor(kMagenta);
  return std::make_shared<Picture>(PictureType::Bitmap, std::move(pixels));
}

// Width and height of a caption on one line in a font.
Rect Measure(const std::string& text, const FontDesc& font) {
  // An empty buffer is enough because DT_CALCRECT only measures: it shrinks r to the text's
  // extent, and the very large starting rect leaves the caption room for its natural one-line
  // size.
  PixelBuffer none;
  Surface s(none);
  s.SetFont(Font::Get(font));
  Rect r{0, 0, 1 << 20, 1 << 20};
  DrawText(s, text, r, DT_CALCRECT);
  return r;
}

// The longest horizontal run of one colour in any row.
int LongestRun(Control& c, OLE_COLOR colour) {
  // Reads the window's backing store directly, so it sees what was last painted without causing a
  // repaint.
  const PixelBuffer& store = c.GetWindow()->BackingStore();
  int best = 0;
  for (int y = 0; y < store.height; ++y) {
    int run = 0;
    for (int x = 0; x < store.width; ++x) {
      // A pixel of any other colour resets the run to zero, and run restarts at 0 for each row, so
      // a run never carries from one row into the next.
      run = ColorFromPixel(store.At(x, y)) == colour ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return best;
}

// Labels made here write their events into the fixture's journal, so the tests compare the order
// of events as a list of strings.
class LabelTest : public FormFixture {
 public:
  VelaXPLabel& AddLabel(const std::string& name, int x = 10, int y = 10, int w = 120, int h = 24) {
    VelaXPLabel& l = Add<VelaXPLabel>(name, x, y, w, h);
    l.on.Click += [this] { journal.push_back("Click"); };
    l.on.DblClick += [this] { journal.push_back("DblClick"); };
    l.on.MouseOut += [this] { journal.push_back("MouseOut"); };
    // The first argument is the button; the tests expect 1 for the left button and 2 for the
    // right.
    l.on.MouseDown += [this](int16_t& b, int16_t&, float&, float&) { journal.push_back("MouseDown " + std::to_string(b)); };
    l.on.MouseUp += [this](int16_t& b, int16_t&, float&, float&) { journal.push_back("MouseUp " + std::to_string(b)); };
    return l;
  }
  // A label of its own size: AutoSize off, then placed at w x h pixels.
  VelaXPLabel& AddFixed(const std::string& name, int w, int h) {
    VelaXPLabel& l = AddLabel(name);
    // AutoSize goes off first, so the size set below is kept when the caption or picture change
    // later, as the AutoSize test shows with its 100 x 40 window.
    l.AutoSize(false);
    // The extender works in 15 units per pixel (the AutoSize test compares the extender width with
    // the window width * 15), so w * 15 by h * 15 gives a window of w x h pixels.
    form->ExtenderOf(l).Move(150, 150, w * 15, h * 15);
    return l;
  }
};

// ---------------------------------------------------------------------------------------------
// Looks

TEST_F(LabelTest, FreshLabelReadsCorvanaInItsBlue) {
  VelaXPLabel& l = AddLabel("lblInfo");
  Show();
  EXPECT_EQ(l.Caption(), "Corvana");
  EXPECT_EQ(l.Forecolor(), RGB(33, 93, 198));
  EXPECT_EQ(l.Look(), VelaXPLabel::kLookNormal);
  // More than 10 pixels of a colour is taken as the caption drawn in it; the orange hover colour
  // must not appear at rest.
  EXPECT_GT(CountColour(l, RGB(33, 93, 198)), 10);
  EXPECT_EQ(CountColour(l, RGB(255, 128, 0)), 0);
  // The back is the system button face.
  EXPECT_EQ(Pixel(l, 0, 0), SystemColor(COLOR_BTNFACE));
}

struct HoverRow {
  bool allow;
  uint8_t hotLook;
  OLE_COLOR hotText;
};

TEST_F(LabelTest, HoverPaintsTheOverColourAndMouseOutFollowsTheLeave) {
  // With AllowFColorOver off, the label still starts its timer, plays the hover sound and raises
  // MouseOut, but it keeps the normal look and the blue text.
  const HoverRow rows[] = {
      {true, VelaXPLabel::kLookHot, RGB(255, 128, 0)},
      {false, VelaXPLabel::kLookNormal, RGB(33, 93, 198)},
  };
  for (const HoverRow& row : rows) {
    SCOPED_TRACE(row.allow);
    // Each row gets a new form, but the desktop lives on across rows, so sound requests are
    // counted only from the size recorded before the row.
    form = std::make_unique<Form>(app, FormOptions{.Width = 6000, .Height = 4500});
    const size_t soundsBefore = desktop->SoundRequests().size();
    VelaXPLabel& l = AddLabel("lblLink");
    l.AllowFColorOver(row.allow);
    l.SoundHover("/sounds/hover.wav");
    Show();
    // Two moves onto the label: the hover sound must be requested once, not once per move.
    MoveOnto(l, 5, 5);
    MoveOnto(l, 8, 6);
    EXPECT_EQ(l.Look(), row.hotLook);
    EXPECT_TRUE(l.TimerActive());
    EXPECT_GT(CountColour(l, row.hotText), 10);
    EXPECT_EQ(Strings(desktop->SoundRequests().begin() + soundsBefore, desktop->SoundRequests().end()),
              (Strings{"/sounds/hover.wav"}));
    // 20 ms of clock while the pointer is still over the label must raise no MouseOut.
    app.AdvanceClock(20);
    EXPECT_TRUE(journal.empty());
    MoveOff();
    // After the pointer leaves, one hover interval of clock is what the timer needs to notice the
    // leave: it raises MouseOut, stops, and repaints the normal look.
    app.AdvanceClock(VelaXPLabel::kHoverIntervalMs);
    EXPECT_EQ(journal, (Strings{"MouseOut"}));
    EXPECT_FALSE(l.TimerActive());
    EXPECT_EQ(l.Look(), VelaXPLabel::kLookNormal);
    EXPECT_GT(CountColour(l, RGB(33, 93, 198)), 10);
    // Extra clock after the timer has stopped must not raise a second MouseOut.
    app.AdvanceClock(50);
    EXPECT_EQ(journal.size(), 1u);
  }
}

TEST_F(LabelTest, PressPaintsTheDownLookPlaysTheClickAndClicks) {
  VelaXPLabel& l = AddLabel("lblLink");
  l.SoundClick("/sounds/click.wav");
  Show();
  MoveOnto(l, 5, 5);
  // MouseDown with no button named presses the left one, as the journal entry "MouseDown 1" shows.
  desktop->MouseDown();
  EXPECT_EQ(l.Look(), VelaXPLabel::kLookDown);
  EXPECT_GT(CountColour(l, RGB(66, 142, 255)), 10);
  desktop->MouseUp();
  // The release raises only MouseUp: the down look stays until the next move.
  EXPECT_EQ(l.Look(), VelaXPLabel::kLookDown);
  EXPECT_EQ(journal, (Strings{"MouseDown 1", "MouseUp 1", "Click"}));
  EXPECT_EQ(desktop->SoundRequests(), (Strings{"/sounds/click.wav"}));
  // A move over the label after the release returns it from the down look to the hot look.
  MoveOnto(l, 6, 5);
  EXPECT_EQ(l.Look(), VelaXPLabel::kLookHot);
}

TEST_F(LabelTest, RightPressPaintsDownButPlaysNoClick) {
  VelaXPLabel& l = AddLabel("lblLink");
  l.SoundClick("/sounds/click.wav");
  Show();
  MoveOnto(l, 5, 5);
  // A right press still shows the down look, but it raises no Click and requests no click sound.
  desktop->MouseDown(MouseButton::Right);
  EXPECT_EQ(l.Look(), VelaXPLabel::kLookDown);
  EXPECT_TRUE(desktop->SoundRequests().empty());
  desktop->MouseUp(MouseButton::Right);
  EXPECT_EQ(journal, (Strings{"MouseDown 2", "MouseUp 2"}));
}

TEST_F(LabelTest, DoubleClickRaisesDblClick) {
  VelaXPLabel& l = AddLabel("lblLink");
  Show();
  MoveOnto(l, 5, 5);
  desktop->MouseDown();
  desktop->MouseUp();
  // The second press raises DblClick in place of MouseDown and Click, so the journal holds one
  // MouseDown and two MouseUp.
  desktop->MouseDown();
  desktop->MouseUp();
  EXPECT_EQ(journal, (Strings{"MouseDown 1", "MouseUp 1", "Click", "DblClick", "MouseUp 1"}));
}

TEST_F(LabelTest, GradientOnOverFillsFromTheLookColourToTheThirdAndFrames) {
  struct Row {
    bool press;
    OLE_COLOR top;
  };
  // Hover alone starts the gradient from the first row's colour and a press starts it from the
  // second; both end in GradientColor3, whose default the stored-format test reads as RGB(255,
  // 216, 158).
  for (const Row& row : {Row{false, RGB(253, 252, 207)}, Row{true, RGB(254, 149, 82)}}) {
    SCOPED_TRACE(row.press);
    form = std::make_unique<Form>(app, FormOptions{.Width = 6000, .Height = 4500});
    VelaXPLabel& l = AddFixed("lblGrad", 120, 24);
    // With an empty caption, no text lies over the gradient to disturb the sampled pixels.
    l.Caption("");
    l.GradientOnOver(true);
    l.BorderColor(RGB(0, 0, 128));
    Show();
    MoveOnto(l, 5, 5);
    if (row.press) desktop->MouseDown();
    // The expected fill is drawn independently with DrawGradients over the full 120 x 24 size and
    // then sampled in column 60, inside the frame.
    PixelBuffer expected(120, 24);
    Surface s(expected);
    DrawGradients(s, 0, 0, 120, 24, row.top, RGB(255, 216, 158), GradientDirection::Vertical);
    for (int y : {1, 12, 22}) EXPECT_EQ(Pixel(l, 60, y), ColorFromPixel(expected.At(60, y))) << y;
    // The corners and the last row and column belong to the one-pixel frame in BorderColor.
    for (auto [x, y] : {Point{0, 0}, Point{119, 10}, Point{60, 23}, Point{0, 23}}) EXPECT_EQ(Pixel(l, x, y), RGB(0, 0, 128));
    // Releases the press so that the next row's new form starts without a held button.
    if (row.press) desktop->MouseUp();
  }
}

TEST_F(LabelTest, UnderlineOnOverUnderlinesOnlyWhileHot) {
  VelaXPLabel& l = AddLabel("lblLink");
  l.Caption("Underlined words");
  l.FontUnderline(true);
  l.UnderlineOnOver(true);
  Show();
  // The width comes from the layout of look 0, the look at rest.
  const int width = l.LayoutOf(0).CaptionRect.Width();
  EXPECT_LT(LongestRun(l, RGB(33, 93, 198)), width / 2);  // not underlined at rest, whatever the font says
  MoveOnto(l, 5, 5);
  // Hot text is underlined across the whole caption, with two pixels of slack allowed at the ends.
  EXPECT_GE(LongestRun(l, RGB(255, 128, 0)), width - 2);
}

TEST_F(LabelTest, DisabledCaptionIsGreyAndPictureGreyscale) {
  VelaXPLabel& l = AddLabel("lblOff");
  l.Picture(Square(16, kRed));
  l.Enabled(false);
  Show();
  // kDisabledText replaces the blue foreground entirely while the label is disabled.
  EXPECT_GT(CountColour(l, VelaXPLabel::kDisabledText), 10);
  EXPECT_EQ(CountColour(l, RGB(33, 93, 198)), 0);
  const LabelLayout& layout = l.LayoutOf(0);
  // Red greys to 76 (255 x 0.3, halves to even).
  EXPECT_EQ(Pixel(l, layout.PictureX + 8, layout.PictureY + 8), RGB(76, 76, 76));
}

// ---------------------------------------------------------------------------------------------
// Layout and pictures

TEST_F(LabelTest, AutoSizeFitsCaptionPictureAndPadding) {
  // The label starts at 200 x 60 to show that AutoSize shrinks the window to fit its content.
  VelaXPLabel& l = AddLabel("lblSized", 10, 10, 200, 60);
  l.Caption("Customer name");
  Show();
  const Rect text = Measure("Customer name", l.Font());
  EXPECT_EQ(l.GetWindow()->Width(), text.Width() + 2 * VelaXPLabel::kPadX);
  EXPECT_EQ(l.GetWindow()->Height(), text.Height() + 2 * VelaXPLabel::kPadY);
  EXPECT_EQ(form->ExtenderOf(l).Width(), l.GetWindow()->Width() * 15);

  // PictureOver is sized 24 while Picture keeps the default 16, and the width grows by 24 plus the
  // gap, so sizing uses the larger picture even while the hover picture is not showing. Each
  // assignment resizes the label at once, without another Show.
  l.PictureOver(Square(24, kGreen));
  l.PictureOverSize(IMG_24x24);
  l.Picture(Square(16, kRed));
  EXPECT_EQ(l.GetWindow()->Width(), text.Width() + 2 * VelaXPLabel::kPadX + 24 + VelaXPLabel::kPictureGap);
  EXPECT_EQ(l.GetWindow()->Height(), 24 + 2 * VelaXPLabel::kPadY);

  // With no caption and no pictures, the window falls to the 13 x 13 pixels expected here.
  l.Caption("");
  l.Picture(nullptr);
  l.PictureOver(nullptr);
  EXPECT_EQ(l.GetWindow()->Width(), 13);
  EXPECT_EQ(l.GetWindow()->Height(), 13);

  l.AutoSize(false);
  // 1500 x 600 extender units make a 100 x 40 pixel window at 15 units per pixel. With AutoSize
  // off, the long caption keeps that size and stays inside the right padding.
  form->ExtenderOf(l).Move(150, 150, 1500, 600);
  l.Caption("A caption much longer than the label is wide");
  EXPECT_EQ(l.GetWindow()->Width(), 100);
  EXPECT_EQ(l.GetWindow()->Height(), 40);
  EXPECT_LE(l.LayoutOf(0).CaptionRect.right, 100 - VelaXPLabel::kPadX);
}

TEST_F(LabelTest, PictureSitsBesideTheCaptionByAlignment) {
  struct Row {
    enTextAlignment alignment;
    bool rightToLeft;
    bool pictureLeft;
  };
  const Row rows[] = {
      {TA_Left, false, true}, {TA_Center, false, true}, {TA_Right, false, false}, {TA_Left, true, false}};
  for (const Row& row : rows) {
    // Combines alignment and direction into one number so each row gets its own trace label.
    SCOPED_TRACE(int(row.alignment) * 10 + row.rightToLeft);
    form = std::make_unique<Form>(app, FormOptions{.Width = 6000, .Height = 4500});
    VelaXPLabel& l = AddFixed("lblPic", 160, 30);
    l.Caption("Orders");
    l.Alignment(row.alignment);
    l.RightToLeft(row.rightToLeft);
    l.Picture(Square(16, kRed));
    Show();
    const LabelLayout& layout = l.LayoutOf(0);
    // The 16-pixel picture is centred in 30 pixels: (30 - 16) / 2 = 7.
    EXPECT_EQ(layout.PictureY, (30 - 16) / 2);
    if (row.pictureLeft) {
      EXPECT_EQ(layout.CaptionRect.left, layout.PictureX + 16 + VelaXPLabel::kPictureGap);
    } else {
      EXPECT_EQ(layout.PictureX, layout.CaptionRect.right + VelaXPLabel::kPictureGap);
    }
    if (row.alignment == TA_Left && !row.rightToLeft) EXPECT_EQ(layout.PictureX, VelaXPLabel::kPadX);
    if (row.alignment == TA_Right) EXPECT_EQ(layout.PictureX, 160 - VelaXPLabel::kPadX - 16);
    if (row.alignment == TA_Center) {
      // Centring moves the picture, the gap and the caption as one block, so the picture's x is
      // half of the space left over.
      const int used = 16 + VelaXPLabel::kPictureGap + layout.CaptionRect.Width();
      EXPECT_EQ(layout.PictureX, (160 - used) / 2);
    }
    // The picture is drawn with its magenta corner transparent.
    EXPECT_EQ(Pixel(l, layout.PictureX + 8, layout.PictureY + 8), kRed);
    // The masked corner shows the button-face back, not magenta.
    EXPECT_EQ(Pixel(l, layout.PictureX, layout.PictureY), SystemColor(COLOR_BTNFACE));
  }
}

TEST_F(LabelTest, TopAlignmentStartsAtThePadding) {
  VelaXPLabel& l = AddFixed("lblTop", 120, 50);
  l.Picture(Square(16, kRed));
  l.VerticalALignment(xpTop);
  // xpTop puts both the picture and the caption at the top padding instead of centring them.
  Show();
  EXPECT_EQ(l.LayoutOf(0).PictureY, VelaXPLabel::kPadY);
  EXPECT_EQ(l.LayoutOf(0).CaptionRect.top, VelaXPLabel::kPadY);
}

TEST_F(LabelTest, HoverShowsPictureOverInItsOwnSize) {
  VelaXPLabel& l = AddFixed("lblPic", 160, 40);
  l.Picture(Square(16, kRed));
  l.PictureOver(Square(32, kGreen));  // scaled into the 24-pixel square
  l.PictureOverSize(IMG_24x24);
  Show();
  // At rest only the red Picture shows.
  EXPECT_EQ(CountColour(l, kGreen), 0);
  // x = 100 puts the pointer on the label but away from the picture on its left.
  MoveOnto(l, 100, 5);
  const LabelLayout& over = l.LayoutOf(VelaXPLabel::kLookHot);
  EXPECT_EQ(over.PictureSize, 24);
  // All 576 pixels of the 24-pixel square are green except the one masked corner, hence 24 * 24 -
  // 1.
  EXPECT_EQ(CountColour(l, kGreen, Rect::FromSize(over.PictureX, over.PictureY, 24, 24)), 24 * 24 - 1);
  EXPECT_EQ(CountColour(l, kRed), 0);
}

TEST_F(LabelTest, XPBlendGhostsThePictureAtRestOnly) {
  VelaXPLabel& l = AddFixed("lblPic", 160, 40);
  // A white back and a black picture make the blend easy to read: the ghosted 85 lies between 255
  // and 0, and the hot look then draws the picture unblended.
  l.BackColor(0xFFFFFF);
  l.Picture(Square(16, RGB(0, 0, 0)));
  l.XPBlend(true);
  Show();
  const LabelLayout& layout = l.LayoutOf(0);
  EXPECT_EQ(Pixel(l, layout.PictureX + 8, layout.PictureY + 8), RGB(85, 85, 85));
  MoveOnto(l, 100, 5);
  EXPECT_EQ(Pixel(l, layout.PictureX + 8, layout.PictureY + 8), RGB(0, 0, 0));
}

TEST_F(LabelTest, InvalidPictureSizeIsRefused) {
  VelaXPLabel& l = AddLabel("lblPic");
  // 20 is not an accepted lblPicSize, so setting it throws Error and the previous size stays.
  EXPECT_THROW(l.PictureSize(static_cast<lblPicSize>(20)), Error);
  EXPECT_EQ(l.PictureSize(), IMG_16x16);
}

// ---------------------------------------------------------------------------------------------
// Transparency and back colour

TEST_F(LabelTest, TransparentBackShowsTheFormAndFollowsItsRepaints) {
  form->BackColor(RGB(10, 120, 40));
  VelaXPLabel& l = AddLabel("lblGlass");
  l.BackStyle(BkTransparent);
  // With AutoChangeBackColor off, BackColor stays the same while the form's colour changes, which
  // shows that the transparent paint comes from the form and not from the property.
  l.AutoChangeBackColor(false);
  Show();
  EXPECT_EQ(Pixel(l, 0, 0), RGB(10, 120, 40));
  form->BackColor(RGB(200, 30, 30));
  // Changing the form's colour repaints the form beneath the label without any call on the label
  // itself.
  EXPECT_EQ(Pixel(l, 0, 0), RGB(200, 30, 30));
  EXPECT_EQ(l.BackColor(), 0x8000000Fu);
  l.BackStyle(BkOpaque);
  // Once opaque again, the stored back colour paints as the system button face.
  EXPECT_EQ(Pixel(l, 0, 0), SystemColor(COLOR_BTNFACE));
}

TEST_F(LabelTest, AutoChangeBackColorFollowsTheForm) {
  VelaXPLabel& l = AddLabel("lblAuto");
  Show();
  // With AutoChangeBackColor on, which is its default, both the property and the painted back
  // follow the form.
  form->BackColor(RGB(1, 2, 3));
  EXPECT_EQ(l.BackColor(), RGB(1, 2, 3));
  EXPECT_EQ(Pixel(l, 0, 0), RGB(1, 2, 3));
}

// ---------------------------------------------------------------------------------------------
// Links

class LabelLinkTest : public LabelTest {
 protected:
  LabelLinkTest() {
    // The process id keeps the directories apart when several test processes run at once.
    dir = fs::temp_directory_path() / ("corvana_label_" + std::to_string(getpid()));
    fs::create_directories(dir);
    record = dir / "argv.txt";
    const fs::path script = dir / "opener.sh";
    // The script appends each argument it receives, one per line, to argv.txt, so Opened() lists
    // exactly what the label passed to the opener.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" << record.string() << "'\n";
    // owner_all makes the script executable for the user running the test.
    fs::permissions(script, fs::perms::owner_all);
    // The opener waits for the script to exit, so the record is complete when the click returns
    // and can be read at once.
    app.Opener(ShellOpener{script.string(), OpenerWait::WaitForExit});
  }
  ~LabelLinkTest() override { fs::remove_all(dir); }

  // A missing record, as after fs::remove when nothing was opened, gives an empty list.
  Strings Opened() const {
    Strings lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir;
  fs::path record;
};

TEST_F(LabelLinkTest, ClickOpensTheLinkThenRaisesClick) {
  struct Row {
    std::string link;
    Strings opened;
  };
  const Row rows[] = {
      {"https://example.com/orders?id=7", {"https://example.com/orders?id=7"}},
      {"mailto:sales@example.com", {"mailto:sales@example.com"}},
      {"www.example.com", {"http://www.example.com"}},
      {"", {}},
      {"javascript:alert(1)", {}},
      {"; rm -rf ~", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.link);
    // Deletes the previous row's record so each row sees only what it opened itself.
    fs::remove(record);
    form = std::make_unique<Form>(app, FormOptions{.Width = 6000, .Height = 4500});
    VelaXPLabel& l = AddLabel("lblLink");
    l.HyperLink(row.link);
    Show();
    MoveOnto(l, 5, 5);
    desktop->MouseDown();
    desktop->MouseUp();
    EXPECT_EQ(Opened(), row.opened);
    EXPECT_EQ(journal, (Strings{"MouseDown 1", "MouseUp 1", "Click"}));
    // ExeCuteLink must be true exactly when the opener was run.
    EXPECT_EQ(l.ExeCuteLink(), !row.opened.empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Stored format

TEST_F(LabelTest, StoredKeysAndDefaults) {
  VelaXPLabel& l = AddLabel("lblSaved");
  PropertyBag fresh;
  // Written before anything is set, to read what an untouched label stores.
  l.WriteProperties(fresh);
  // A fresh label differs from the defaults only in what is always stored.
  EXPECT_EQ(fresh.Count(), 1u);
  EXPECT_TRUE(fresh.Contains("Font"));

  l.HyperLink("https://example.com");
  // AllowFColorOver is stored under DefaultForeColor, and HyperLink under HiperLink, as the reads
  // below expect.
  l.AllowFColorOver(false);
  l.FontBold(true);
  l.Caption("Saved");
  l.PictureSize(IMG_32x32);
  l.BackStyle(BkTransparent);
  PropertyBag bag;
  l.WriteProperties(bag);
  // Each Read has a fallback that differs from the expected value, so a key that was not written
  // fails its check.
  EXPECT_EQ(bag.Read<std::string>("HiperLink", ""), "https://example.com");
  EXPECT_FALSE(bag.Read<bool>("DefaultForeColor", true));
  EXPECT_TRUE(bag.Read<bool>("FontBold", false));
  EXPECT_EQ(bag.Read<int32_t>("PictureSize", 0), 32);
  // Transparent is stored as 0; the fallback of 1 makes a missing key fail.
  EXPECT_EQ(bag.Read<int32_t>("BackStyle", 1), 0);

  auto copy = std::make_unique<VelaXPLabel>();
  // Insert with the bag restores the new label from it; FontBold also reaches the Font the label
  // paints with.
  VelaXPLabel& loaded = static_cast<VelaXPLabel&>(form->Insert(std::move(copy), "lblCopy", Placement{}, &bag));
  EXPECT_EQ(loaded.HyperLink(), "https://example.com");
  EXPECT_FALSE(loaded.AllowFColorOver());
  EXPECT_TRUE(loaded.FontBold());
  EXPECT_TRUE(loaded.Font().bold);
  EXPECT_EQ(loaded.Caption(), "Saved");
  EXPECT_EQ(loaded.PictureSize(), IMG_32x32);
  EXPECT_EQ(loaded.BackStyle(), BkTransparent);

  PropertyBag empty;
  auto blank = std::make_unique<VelaXPLabel>();
  // An empty bag leaves every property at its default, the same as on a fresh label.
  VelaXPLabel& restored = static_cast<VelaXPLabel&>(form->Insert(std::move(blank), "lblBlank", Placement{}, &empty));
  EXPECT_EQ(restored.Caption(), "Corvana");
  EXPECT_EQ(restored.BackColor(), 0x8000000Fu);
  EXPECT_EQ(restored.ForeColorOver(), RGB(255, 128, 0));
  EXPECT_EQ(restored.GradientColor3(), RGB(255, 216, 158));
  EXPECT_TRUE(restored.AutoSize());
  EXPECT_TRUE(restored.AutoChangeBackColor());
}

TEST_F(LabelTest, AssignmentsReportTheirKeys) {
  VelaXPLabel& l = AddLabel("lblKeys");
  Show();
  l.HyperLink("https://example.com");
  l.AllowFColorOver(false);
  l.Forecolor(0);
  // Change notices carry the stored key rather than the property name, and they arrive in the
  // order of the assignments.
  EXPECT_EQ(changes, (Strings{"lblKeys HiperLink", "lblKeys DefaultForeColor", "lblKeys ForeColor"}));
}

TEST_F(LabelTest, RegisteredForForms) {
  // The lower-case name finds the class named VelaXPLabel, so lookup here does not depend on case.
  const ControlClass* cls = ControlRegistry::Default().Find("velaxplabel");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->Name(), "VelaXPLabel");
  // Creating a control by class name through the registry gives a plain Control whose properties
  // are reached by name as Variants.
  Control& made = form->Add("VelaXPLabel", "lblMade", Placement{}, ControlRegistry::Default());
  made.SetProperty("Caption", Variant("By name"));
  EXPECT_EQ(VariantTo<std::string>(made.GetProperty("Caption")), "By name");
}

TEST_F(LabelTest, LooksMatchThePicturesOnFile) {
  VelaXPLabel& l = AddFixed("lblGolden", 140, 28);
  l.Caption("&Open orders");
  l.Picture(Square(16, kRed));
  l.GradientOnOver(true);
  l.UnderlineOnOver(true);
  Show();
  // The rest look and the hot look are each compared with the stored reference image named here.
  ExpectGolden(l.GetWindow()->BackingStore(), "velaxp_label_normal");
  MoveOnto(l, 70, 10);
  ExpectGolden(l.GetWindow()->BackingStore(), "velaxp_label_hot");
}

}  // namespace
