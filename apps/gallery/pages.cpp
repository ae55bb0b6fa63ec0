#include "pages.h"

#include "framework/xp.h"
#include "render/font.h"
#include "render/picture.h"
#include "render/primitives.h"
#include "render/text.h"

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
      return "default";
  }
}

namespace {

void Heading(Surface& s, const std::string& text, int x, int y) {
  s.SetFont(Font::Get(FontDesc{.name = "Tahoma", .size = 9, .bold = true}));
  XP.DrawMyCaption(s, text, x, y, x + 600, y + 16, RGB(0, 0, 128));
  s.SetFont(Font::Default());
}

// A 32 x 32 picture: a dark disc with a light ring on the magenta mask colour, so every effect of
// the picture drawing shows (mask, blend, grey, silhouette).
Picture SampleIcon() {
  PixelBuffer px(32, 32, PixelFromColor(RGB(255, 0, 255)));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int dx = x - 16, dy = y - 16, d2 = dx * dx + dy * dy;
      if (d2 < 64) px.At(x, y) = PixelFromColor(RGB(200, 40, 40));
      else if (d2 < 144) px.At(x, y) = PixelFromColor(RGB(250, 220, 90));
      else if (d2 < 196) px.At(x, y) = PixelFromColor(RGB(40, 60, 140));
    }
  }
  return Picture(PictureType::Bitmap, std::move(px));
}

}  // namespace

void PaintRenderingPage(Surface& s, XPTheme scheme) {
  const OLE_COLOR face = SchemeFaceColor(scheme);
  GradientForm(s, face, scheme);

  s.SetFont(Font::Get(FontDesc{.name = "Tahoma", .size = 14, .bold = true}));
  XP.DrawMyCaption(s, "Corvana - " + SchemeName(scheme) + " scheme", 16, 10, 620, 36, RGB(0, 0, 0));
  s.SetFont(Font::Default());

  // Button palette of a fresh button in this scheme.
  Heading(s, "Button palette", 16, 44);
  ButtonColors colors;
  colors.BackColor = colors.BackOver = face;
  colors.scheme = scheme;
  const ButtonPalette p = ComputeButtonPalette(colors);
  const struct {
    const char* name;
    OLE_COLOR color;
  } swatches[] = {{"Face", p.Face},   {"Light1", p.Light1}, {"Light2", p.Light2}, {"Dark1", p.Dark1},
                  {"Dark2", p.Dark2}, {"Dark3", p.Dark3},   {"Accent", p.Accent}, {"Base", SchemeBaseColor(scheme)}};
  int x = 16;
  for (const auto& sw : swatches) {
    FillOrFrameRect(s, Rect::FromSize(x, 64, 64, 24), sw.color, RectMode::Fill);
    FillOrFrameRect(s, Rect::FromSize(x, 64, 64, 24), RGB(0, 0, 0), RectMode::Frame);
    XP.DrawMyCaption(s, sw.name, x, 90, x + 64, 104, RGB(0, 0, 0), DT_CENTER);
    x += 74;
  }

  // The eight edge styles, each on its own small image.
  Heading(s, "Edge styles", 16, 112);
  for (int i = 0; i < 8; ++i) {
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
  const Picture icon = SampleIcon();
  XP.MyTransBlt(s, 16, 264, -1, -1, icon, 0, -1, false, false, false, false);
  XP.MyTransBlt(s, 64, 264, -1, -1, icon);
  XP.MyTransBlt(s, 112, 264, -1, -1, icon, 0, -1, false, false, true);
  XP.MyTransBlt(s, 160, 264, -1, -1, icon, 0, -1, false, true);
  XP.MyTransBlt(s, 208, 264, -1, -1, icon, 0, static_cast<int32_t>(RGB(0, 0, 128)), true);

  // Captions with the text-format flags the controls use.
  Heading(s, "Captions", 16, 304);
  const struct {
    const char* text;
    uint32_t flags;
  } captions[] = {{"Left aligned", DT_LEFT | DT_VCENTER | DT_SINGLELINE},
                  {"Centred", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
                  {"Right aligned", DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
                  {"Save && E&xit", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
                  {"A caption far too long for its box", DT_LEFT | DT_VCENTER | DT_SINGLELINE}};
  x = 16;
  for (const auto& c : captions) {
    FillOrFrameRect(s, Rect::FromSize(x, 324, 112, 22), RGB(255, 255, 255), RectMode::Fill);
    FillOrFrameRect(s, Rect::FromSize(x, 324, 112, 22), RGB(127, 157, 185), RectMode::Frame);
    XP.DrawMyCaption(s, c.text, x + 3, 324, x + 109, 346, RGB(0, 0, 0), c.flags);
    x += 120;
  }
  XP.DrawSeparatorLine(s, 16, 356, 624, 356);

  // A Code 39 barcode with its label.
  Heading(s, "Code 39", 16, 362);
  FillOrFrameRect(s, Rect::FromSize(16, 380, 300, 52), RGB(255, 255, 255), RectMode::Fill);
  s.SetTextColor(RGB(0, 0, 0));
  XP.GenerateBarcode39(s, "CORVANA-2026", 26, 384, 306, 30, 5);
}

}  // namespace corvana::gallery
