// The looks of the check box, the option button, the label and the progress bar painted off-screen
// from hand-filled paint states (a pixel buffer and a surface, no window, no form), compared pixel
// for pixel with the pictures the controls' own tests keep of the same looks painted on a form.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <corvana/controls/basic/check_control.h>
#include <corvana/controls/basic/check_glyphs.h>
#include <corvana/controls/basic/velaxp_label.h>
#include <corvana/controls/basic/velaxp_progress_bar.h>
#include <corvana/platform/pixel_buffer.h>
#include <corvana/render/font.h>
#include <corvana/render/picture.h>
#include <corvana/render/surface.h>
#include <corvana/render/text.h>

using namespace corvana;

namespace {

// Pixels of `painted` that differ from tests/golden/<name>.png (only read here, never rewritten).
int DifferingPixels(const PixelBuffer& painted, const std::string& name) {
  const std::string path = std::string(CORVANA_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  // Returns -1 on a missing file or a size mismatch. The failure is already recorded, and the
  // callers' comparison with 0 fails as well.
  if (!std::filesystem::exists(path)) {
    ADD_FAILURE() << path << " is missing";
    return -1;
  }
  const Picture golden = Picture::FromFile(path);
  if (golden.Width() != painted.width || golden.Height() != painted.height) {
    ADD_FAILURE() << "size differs from " << path;
    return -1;
  }
  int differing = 0;
  for (int y = 0; y < painted.height; ++y)
    for (int x = 0; x < painted.width; ++x)
      if ((golden.Pixels().At(x, y) & 0xFFFFFFu) != (painted.At(x, y) & 0xFFFFFFu)) ++differing;
  return differing;
}

// ---------------------------------------------------------------------------------------------
// Check box and option button

struct CheckRow {
  const char* golden;
  const char* caption;
  XPTheme scheme;
  int glyph;  // the glyph the control's value, Enabled and look choose
  VisualState visual;
};

class CheckLookTest : public ::testing::TestWithParam<CheckRow> {
 public:
  // Each case registers the check glyphs before painting; the right-alignment test below calls
  // RegisterCheckGlyphs itself.
  CheckLookTest() { RegisterCheckGlyphs(); }
};

TEST_P(CheckLookTest, PaintsOffScreenWhatTheControlShows) {
  const CheckRow& row = GetParam();
  CheckPaintState state;
  state.width = 110;
  state.height = 19;
  state.caption = row.caption;
  state.scheme = row.scheme;
  state.glyph_id = row.glyph;
  state.visual = row.visual;
  // Every pixel starts at 0xFF000000, so whatever the paint leaves untouched has a fixed value in
  // the comparison.
  PixelBuffer buffer(110, 19, 0xFF000000u);
  Surface surface(buffer);
  PaintCheckControl(surface, state);
  EXPECT_EQ(DifferingPixels(buffer, row.golden), 0);
}

// The name generator turns each golden name into the test name, so a failing case names its
// picture.
INSTANTIATE_TEST_SUITE_P(
    Looks, CheckLookTest,
    ::testing::Values(CheckRow{"velaxp_check_hot_blue", "&Checked", xpBlue, 7006, VisualState::Hot},
                      CheckRow{"velaxp_check_pressed_olive", "&Checked", xpOliveGreen, 7011, VisualState::Pressed},
                      CheckRow{"velaxp_check_hot_silver", "&Checked", xpSilver, 7006, VisualState::Hot},
                      CheckRow{"velaxp_option_up_blue", "&Option", xpBlue, 9405, VisualState::Normal},
                      CheckRow{"velaxp_option_up_silver", "&Option", xpSilver, 9405, VisualState::Normal}),
    [](const auto& info) { return std::string(info.param.golden); });

TEST(CheckLook, RightAlignmentPutsTheGlyphAtTheRightEdgeAndTheBackdropUnderAll) {
  RegisterCheckGlyphs();
  // A 200 x 50 green container; the backdrop rectangle, 20 to 80 by 5 to 22, is 60 x 17, the same
  // size as the paint state.
  PixelBuffer container(200, 50, PixelFromColor(RGB(10, 200, 30)));
  CheckPaintState state;
  state.width = 60;
  state.height = 17;
  state.back_color = RGB(1, 2, 3);
  state.alignment = AlignRight;
  state.glyph_id = 7001;
  state.backdrop = Backdrop{&container, Rect{20, 5, 80, 22}};
  PixelBuffer buffer(60, 17, 0xFF000000u);
  Surface surface(buffer);
  PaintCheckControl(surface, state);
  // The glyph is centred vertically: (17 - kGlyphSize) / 2.
  const int top = (17 - kGlyphSize) / 2;
  // Right alignment puts the glyph's left column at 60 - kGlyphSize, where the blue scheme's
  // border colour shows.
  EXPECT_EQ(ColorFromPixel(buffer.At(60 - kGlyphSize, top)), CheckGlyphPalette(xpBlue).Border);
  EXPECT_EQ(ColorFromPixel(buffer.At(0, top)), RGB(10, 200, 30)) << "the container shows through";
  // The top-right corner, above the glyph, also shows the container and not back_color RGB(1, 2,
  // 3).
  EXPECT_EQ(ColorFromPixel(buffer.At(59, 0)), RGB(10, 200, 30));
}

// ---------------------------------------------------------------------------------------------
// Label

PicturePtr RedSquare() {
  // 16 x 16 red with the top-left pixel set to magenta; the size matches PictureSize 16 in
  // LeftLayout.
  PixelBuffer pixels(16, 16, PixelFromColor(RGB(255, 0, 0)));
  pixels.At(0, 0) = PixelFromColor(RGB(255, 0, 255));
  return std::make_shared<Picture>(PictureType::Bitmap, std::move(pixels));
}

// The layout the label computes for a 140 x 28 label, picture left, caption after it, both centred.
LabelLayout LeftLayout(const std::string& caption, const FontDesc& font) {
  // An empty buffer: this surface only measures text in the label's font.
  PixelBuffer none;
  Surface measure(none);
  measure.SetFont(Font::Get(font));
  // Width left for the caption: 140 minus the padding on both sides, the 16-pixel picture and the
  // gap after it.
  const int available = 140 - 2 * VelaXPLabel::kPadX - 16 - VelaXPLabel::kPictureGap;
  // A height of 1 << 20 leaves word wrapping limited only by the width; DT_CALCRECT shrinks the
  // rectangle to the measured text.
  Rect measured{0, 0, available, 1 << 20};
  DrawCaptionText(measure, caption, measured, DT_LEFT | DT_WORDBREAK | DT_CALCRECT, false);
  LabelLayout layout;
  layout.PictureSize = 16;
  layout.PictureX = VelaXPLabel::kPadX;
  // (28 - 16) / 2 = 6 centres the picture vertically.
  layout.PictureY = (28 - 16) / 2;
  const int tx = VelaXPLabel::kPadX + 16 + VelaXPLabel::kPictureGap;
  const int ty = (28 - measured.Height()) / 2;
  // The caption starts after the padding, picture and gap. It is centred vertically by its
  // measured height and never wider than the available width.
  layout.CaptionRect = Rect{tx, ty, tx + std::min(measured.Width(), available), ty + measured.Height()};
  return layout;
}

struct LabelRow {
  const char* golden;
  VisualState visual;
};

class LabelLookTest : public ::testing::TestWithParam<LabelRow> {};

TEST_P(LabelLookTest, PaintsOffScreenWhatTheControlShows) {
  const PicturePtr picture = RedSquare();
  LabelPaintState state;
  state.visual = GetParam().visual;
  state.width = 140;
  state.height = 28;
  state.fore_color = RGB(33, 93, 198);
  state.fore_color_over = RGB(255, 128, 0);
  state.fore_color_down = RGB(66, 142, 255);
  state.gradient_on_over = true;
  state.gradient_color1 = RGB(253, 252, 207);
  state.gradient_color2 = RGB(254, 149, 82);
  state.gradient_color3 = RGB(255, 216, 158);
  state.underline_on_over = true;
  state.auto_size = false;
  state.caption = "&Open orders";
  // The state holds a raw pointer; picture keeps the bitmap alive until PaintLabel returns.
  state.picture = picture.get();
  // The layout is measured with the same state.font, left at its default, that the state carries
  // into PaintLabel.
  state.layout = LeftLayout("&Open orders", state.font);
  PixelBuffer buffer(140, 28, 0xFF000000u);
  Surface surface(buffer);
  PaintLabel(surface, state);
  EXPECT_EQ(DifferingPixels(buffer, GetParam().golden), 0);
}

INSTANTIATE_TEST_SUITE_P(Looks, LabelLookTest,
                         ::testing::Values(LabelRow{"velaxp_label_normal", VisualState::Normal},
                                           LabelRow{"velaxp_label_hot", VisualState::Hot}),
                         [](const auto& info) { return std::string(info.param.golden); });

// ---------------------------------------------------------------------------------------------
// Progress bar

struct ProgressRow {
  const char* golden;
  ProgressLook look;
  ProgressStyle style;
};

class ProgressLookTest : public ::testing::TestWithParam<ProgressRow> {};

TEST_P(ProgressLookTest, PaintsOffScreenWhatTheControlShows) {
  ProgressPaintState state;
  state.width = 150;
  state.height = 20;
  state.percent = 62;
  // Each look becomes its bar colour; 62 percent with show_text on paints both the bar and the
  // text.
  state.bar_color = ProgressLookColor(GetParam().look);
  state.style = GetParam().style;
  state.show_text = true;
  PixelBuffer buffer(150, 20, 0xFF000000u);
  Surface surface(buffer);
  PaintProgressBar(surface, state);
  EXPECT_EQ(DifferingPixels(buffer, GetParam().golden), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ProgressLookTest,
    ::testing::Values(ProgressRow{"velaxp_progress_default_standard", ProgressLook::Default, ProgressStyle::Standard},
                      ProgressRow{"velaxp_progress_olive_smooth", ProgressLook::Olive, ProgressStyle::Smooth},
                      ProgressRow{"velaxp_progress_darkblue_standard", ProgressLook::DarkBlue,
                                  ProgressStyle::Standard}),
    [](const auto& info) { return std::string(info.param.golden); });

TEST(ProgressLook, SearchingPaintsTheRunOfThreeHatchedBlocks) {
  ProgressPaintState state;
  state.width = 104;
  state.height = 17;
  // With no border and a solid brush, the blocks are plain bar colour, and the pixels outside them
  // read white.
  state.border = false;
  state.searching = true;
  state.percent = 50;
  state.bar_color = RGB(0, 0, 255);
  state.brush = BrushStyle::HS_SOLID;
  PixelBuffer buffer(104, 17, 0xFF000000u);
  Surface surface(buffer);
  PaintProgressBar(surface, state);
  // Blocks of 11 (two thirds of 17) with gaps of 2: the run is 37 long and starts at
  // (104 + 37) * 50 / 100 - 37 = 33.
  const int expected[][2] = {{32, 0}, {33, 1}, {43, 1}, {44, 0}, {45, 0}, {46, 1}, {69, 1}, {70, 0}};
  // On the middle row, y = 8, the blocks span 33 to 43, 46 to 56 and 59 to 69, so 32, 44, 45 and
  // 70 are white.
  for (const auto& [x, solid] : expected)
    EXPECT_EQ(ColorFromPixel(buffer.At(x, 8)), solid ? RGB(0, 0, 255) : RGB(255, 255, 255)) << "x " << x;
}

}  // namespace
