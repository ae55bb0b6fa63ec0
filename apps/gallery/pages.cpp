/*
 * Draws the gallery's two showcases for one colour scheme. PaintRenderingPage paints straight onto
 * a surface, top to bottom at fixed pixel rows: a caption, the scheme's button palette as
 * swatches, eight edge styles, three gradients, one sample picture drawn five ways, captions under
 * different text flags and a Code 39 barcode. MakeControlsForm instead builds a live form of
 * VelaXPButton controls in a three-column grid and gives every control the scheme. It then adds
 * the sample groups from the samples headers in fixed rectangles. SampleIcon supplies the picture
 * for both, and SchemeName supplies the text used in titles and PNG file names.
 */
#include "pages.h"
#include "samples_checks.h"
#include "samples_imagelist.h"
#include "samples_labelprog.h"
#include "samples_scroll.h"

#include <corvana/controls/basic/velaxp_button.h>
#include <corvana/framework/xp.h>
#include <corvana/render/font.h>
#include <corvana/render/picture.h>
#include <corvana/render/primitives.h>
#include <corvana/render/text.h>

namespace corvana::gallery {

std::string SchemeName(XPTheme scheme) {
  switch (scheme) {
    case xpBlue:
      return "blue";
    case xpOliveGreen:
      return "olive";
    case xpSilver:
      return "silver";
    default:
      // Any scheme besides the three named ones maps to "default".
      return "default";
  }
}

namespace {

// Sets bold 9-point Tahoma, draws navy text in a 600 by 16 box, then restores the default font so
// that later text on the page is not bold.
void Heading(Surface& s, const std::string& text, int x, int y) {
  s.SetFont(Font::Get(FontDesc{.name = "Tahoma", .size = 9, .bold = true}));
  XP.DrawMyCaption(s, text, x, y, x + 600, y + 16, RGB(0, 0, 128));
  s.SetFont(Font::Default());
}

}  // namespace

Picture SampleIcon(int size) {
  // Every pixel starts as magenta, and pixels outside the outer ring keep it.
  PixelBuffer px(size, size, PixelFromColor(RGB(255, 0, 255)));
  const int c = size / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Radii scale with the size: 8, 12 and 14 pixels at 32.
      const int dx = x - c, dy = y - c, d2 = dx * dx + dy * dy * 1, s2 = size * size;
      // Squared distances avoid square roots: at size 32, s2 is 1024, so the three tests become d2
      // < 64, d2 < 144 and d2 < 196.
      if (d2 * 16 < s2) px.At(x, y) = PixelFromColor(RGB(200, 40, 40));
      else if (d2 * 1024 < s2 * 144) px.At(x, y) = PixelFromColor(RGB(250, 220, 90));
      else if (d2 * 1024 < s2 * 196) px.At(x, y) = PixelFromColor(RGB(40, 60, 140));
    }
  }
  return Picture(PictureType::Bitmap, std::move(px));
}

void PaintRenderingPage(Surface& s, XPTheme scheme) {
  const OLE_COLOR face = SchemeFaceColor(scheme);
  // The scheme gradient goes down first, and every later step paints over it.
  GradientForm(s, face, scheme);

  s.SetFont(Font::Get(FontDesc{.name = "Tahoma", .size = 14, .bold = true}));
  XP.DrawMyCaption(s, "Corvana - " + SchemeName(scheme) + " scheme", 16, 10, 620, 36, RGB(0, 0, 0));
  s.SetFont(Font::Default());

  // Button palette of a fresh button in this scheme.
  Heading(s, "Button palette", 16, 44);
  ButtonColors colors;
  // The face colour is used for both the normal and the hover background, so the palette is the
  // one a fresh button in this scheme gets.
  colors.BackColor = colors.BackOver = face;
  colors.scheme = scheme;
  const ButtonPalette p = ComputeButtonPalette(colors);
  const struct {
    const char* name;
    OLE_COLOR color;
  } swatches[] = {{"Face", p.Face},   {"Light1", p.Light1}, {"Light2", p.Light2}, {"Dark1", p.Dark1},
                  {"Dark2", p.Dark2}, {"Dark3", p.Dark3},   {"Accent", p.Accent}, {"Base", SchemeBaseColor(scheme)}};
  // Eight swatches 64 wide at a 74-pixel pitch end at 16 + 7 * 74 + 64 = 598, inside the 640-pixel
  // page.
  int x = 16;
  for (const auto& sw : swatches) {
    FillOrFrameRect(s, Rect::FromSize(x, 64, 64, 24), sw.color, RectMode::Fill);
    // The black frame is drawn after the fill on the same rectangle, so the outline stays on top.
    FillOrFrameRect(s, Rect::FromSize(x, 64, 64, 24), RGB(0, 0, 0), RectMode::Frame);
    XP.DrawMyCaption(s, sw.name, x, 90, x + 64, 104, RGB(0, 0, 0), DT_CENTER);
    x += 74;
  }

  // The eight edge styles, each on its own small image.
  Heading(s, "Edge styles", 16, 112);
  for (int i = 0; i < 8; ++i) {
    // Each style is drawn on its own 64x36 buffer and then blitted, so it is confined to that box
    // on the page.
    PixelBuffer box(64, 36);
    Surface bs(box);
    DrawBorderStyleX(bs, i, face);
    s.Blit(16 + i * 74, 132, box, Rect{0, 0, 64, 36});
  }

  // Gradients: white to the scheme's base colour, both directions, and a two-colour blend.
  Heading(s, "Gradients", 16, 176);
  XP.DrawMyGradient(s, 16, 196, 176, 236, scheme, true, true);
  XP.DrawMyGradient(s, 186, 196, 346, 236, scheme, false, true);
  XP.DrawGradients(s, 356, 196, 616, 236, RGB(255, 128, 0), SchemeBaseColor(scheme), false);

  // One picture through every effect of the picture drawing.
  Heading(s, "Pictures: plain, masked, blended, grey, silhouette", 16, 244);
  const Picture icon = SampleIcon(32);
  // The five variants are placed 48 pixels apart on the same row.
  XP.MyTransBlt(s, 16, 264, -1, -1, icon, 0, -1, false, false, false, false);
  XP.MyTransBlt(s, 64, 264, -1, -1, icon);
  XP.MyTransBlt(s, 112, 264, -1, -1, icon, 0, -1, false, false, true);
  XP.MyTransBlt(s, 160, 264, -1, -1, icon, 0, -1, false, true);
  XP.MyTransBlt(s, 208, 264, -1, -1, icon, 0, static_cast<int32_t>(RGB(0, 0, 128)), true);

  // Captions with the text-format flags the controls use.
  Heading(s, "Captions", 16, 304);
  // The fourth caption holds a doubled ampersand and a single one before x, so the page shows how
  // DrawMyCaption treats both.
  const struct {
    const char* text;
    uint32_t flags;
  } captions[] = {{"Left aligned", DT_LEFT | DT_VCENTER | DT_SINGLELINE},
                  {"Centred", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
                  {"Right aligned", DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
                  {"Save && E&xit", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
                  {"A caption far too long for its box", DT_LEFT | DT_VCENTER | DT_SINGLELINE}};
  // Five 112-pixel boxes at a 120-pixel pitch end at 16 + 4 * 120 + 112 = 608.
  x = 16;
  for (const auto& c : captions) {
    FillOrFrameRect(s, Rect::FromSize(x, 324, 112, 22), RGB(255, 255, 255), RectMode::Fill);
    FillOrFrameRect(s, Rect::FromSize(x, 324, 112, 22), RGB(127, 157, 185), RectMode::Frame);
    // The text is inset 3 pixels on each side within its box.
    XP.DrawMyCaption(s, c.text, x + 3, 324, x + 109, 346, RGB(0, 0, 0), c.flags);
    x += 120;
  }
  XP.DrawSeparatorLine(s, 16, 356, 624, 356);

  // A Code 39 barcode with its label.
  Heading(s, "Code 39", 16, 362);
  // A white box sits behind the barcode so the gradient does not show between the bars.
  FillOrFrameRect(s, Rect::FromSize(16, 380, 300, 52), RGB(255, 255, 255), RectMode::Fill);
  s.SetTextColor(RGB(0, 0, 0));
  XP.GenerateBarcode39(s, "CORVANA-2026", 26, 384, 306, 30, 5);
}

}  // namespace corvana::gallery

namespace corvana::gallery {

std::unique_ptr<Form> MakeControlsForm(Application& app, XPTheme scheme, bool userMode) {
  auto form = std::make_unique<Form>(
      app, FormOptions{.Name = "frmControls",
                       .Caption = "Corvana controls - " + SchemeName(scheme),
                       .Width = PixelsToTwips(kControlsPageWidth),
                       .Height = PixelsToTwips(kControlsPageHeight),
                       .UserMode = userMode});
  form->BackColor(SchemeFaceColor(scheme));
  // Button cells are 130 by 30 pixels with 12 pixels between them.
  constexpr int kW = 130, kH = 30, kGap = 12;
  int slot = 0;
  auto add = [&](const std::string& name, const std::string& caption) -> VelaXPButton& {
    // The slot fills rows of three: slot 4 is column 1 and row 1, at left 16 + 142 = 158 and top
    // 16 + 42 = 58 pixels; the nine buttons make three rows.
    const int col = slot % 3, row = slot / 3;
    ++slot;
    VelaXPButton& b = form->Add<VelaXPButton>(
        name, Placement{.Left = PixelsToTwips(16 + col * (kW + kGap)), .Top = PixelsToTwips(16 + row * (kH + kGap)),
                        .Width = PixelsToTwips(kW), .Height = PixelsToTwips(kH)});
    b.Caption(caption);
    return b;
  };
  add("cmdPlain", "&Plain").GradientColor(false);
  add("cmdGradient", "&Gradient");
  VelaXPButton& def = add("cmdDefault", "&Default");
  def.GradientColor(false);
  // Default is set on the form's extender of the button, not on the button itself.
  form->ExtenderOf(def).Default(true);
  VelaXPButton& toggled = add("cmdToggled", "&Toggled");
  toggled.GradientColor(false);
  // AllowState is turned on before State(true) is set.
  toggled.AllowState(true);
  toggled.State(true);
  VelaXPButton& picture = add("cmdPicture", "With p&icture");
  picture.GradientColor(false);
  picture.Picture(std::make_shared<Picture>(SampleIcon(16)));
  VelaXPButton& drop = add("cmdDropDown", "D&rop-down");
  drop.GradientColor(false);
  drop.DropDownButton(true);
  add("cmdOffice", "&Office 2007").Style(Office2007);
  VelaXPButton& embossed = add("cmdEmbossed", "&Embossed");
  embossed.GradientColor(false);
  embossed.CaptionStyle(cbEmbossed);
  VelaXPButton& disabled = add("cmdDisabled", "Disa&bled");
  disabled.GradientColor(false);
  disabled.Picture(std::make_shared<Picture>(SampleIcon(16)));
  disabled.Enabled(false);
  // Every button takes the page's scheme (their colours follow it); the samples below set their own.
  for (Control* c : form->Controls()) c->ColorScheme(scheme);
  // The sample rectangles are in pixels, placed right of and below the button grid.
  AddImageListSamples(*form, scheme, Rect::FromSize(470, 16, 234, 126));
  AddLabelProgressSamples(*form, scheme, Rect::FromSize(16, 160, 330, 180));
  AddScrollSamples(*form, scheme, Rect::FromSize(16, 356, 330, 128));
  AddCheckSamples(*form, scheme, Rect::FromSize(364, 160, 400, 210));
  // The scheme is stored on the form only after every control has been added and coloured.
  form->StoreColorScheme(scheme);
  return form;
}

}  // namespace corvana::gallery
