/*
 * Each sample is placed at an offset inside `area` through a local helper that cuts its size to
 * what is left of the area. Two bars follow the scheme's progress look and the others use fixed
 * looks. The remaining labels and bars show one property each: link, picture, transparency, smooth
 * style with text, searching, or vertical orientation.
 */
#include "samples_labelprog.h"

#include <algorithm>
#include <memory>
#include <string>

#include <corvana/controls/basic/velaxp_label.h>
#include <corvana/controls/basic/velaxp_progress_bar.h>
#include "pages.h"

namespace corvana::gallery {

namespace {

// `x` and `y` are offsets from the area's top-left corner. Width and height are cut to what is
// left before the area's right and bottom edges, but never below 1. Example: area.left 0, right
// 300, x 280 and w 150 give left 280 and width min(150, 20) = 20.
Placement At(const Rect& area, int x, int y, int w, int h) {
  const int left = area.left + x, top = area.top + y;
  const int width = std::max(1, std::min(w, area.right - left));
  const int height = std::max(1, std::min(h, area.bottom - top));
  return Placement{.Left = PixelsToTwips(left), .Top = PixelsToTwips(top), .Width = PixelsToTwips(width),
                   .Height = PixelsToTwips(height)};
}

// Only olive and silver have looks of their own; every other scheme gets the blue look.
ProgressLook LookOf(XPTheme scheme) {
  switch (scheme) {
    case xpOliveGreen: return ProgressLook::Olive;
    case xpSilver: return ProgressLook::Silver;
    default: return ProgressLook::Blue;
  }
}

}  // namespace

void AddLabelProgressSamples(Form& form, XPTheme scheme, Rect area) {
  // Labels: a plain caption, a link, a picture label with the gradient hover look, a transparent one.
  VelaXPLabel& plain = form.Add<VelaXPLabel>("lblSamplePlain", At(area, 8, 6, 150, 18));
  plain.Caption("Customer &details");

  VelaXPLabel& link = form.Add<VelaXPLabel>("lblSampleLink", At(area, 8, 28, 150, 18));
  link.Caption("www.example.com");
  link.HyperLink("https://www.example.com");
  link.UnderlineOnOver(true);

  VelaXPLabel& picture = form.Add<VelaXPLabel>("lblSamplePicture", At(area, 8, 50, 150, 22));
  picture.Caption("Open orders");
  picture.Picture(std::make_shared<Picture>(SampleIcon(16)));
  picture.GradientOnOver(true);
  picture.BorderColor(RGB(231, 150, 0));

  VelaXPLabel& glass = form.Add<VelaXPLabel>("lblSampleGlass", At(area, 170, 6, 140, 18));
  glass.Caption("Transparent back");
  glass.FontBold(true);
  glass.Forecolor(RGB(0, 0, 128));
  glass.BackStyle(BkTransparent);

  // Progress bars.
  const int barWidth = std::clamp(area.Width() - 60, 40, 260);
  VelaXPProgressBar& blocks = form.Add<VelaXPProgressBar>("pbSampleBlocks", At(area, 8, 82, barWidth, 18));
  blocks.ColorScheme(LookOf(scheme));
  blocks.value(62);

  VelaXPProgressBar& smooth = form.Add<VelaXPProgressBar>("pbSampleSmooth", At(area, 8, 106, barWidth, 18));
  smooth.ScrollingStyle(ProgressStyle::Smooth);
  smooth.ShowText(true);
  smooth.value(35);

  // This bar and the searching bar share one row, each half the width less 4, which leaves an
  // 8-pixel gap between them.
  VelaXPProgressBar& dark = form.Add<VelaXPProgressBar>("pbSampleDark", At(area, 8, 130, barWidth / 2 - 4, 18));
  dark.ColorScheme(ProgressLook::DarkBlue);
  dark.value(80);

  VelaXPProgressBar& search =
      form.Add<VelaXPProgressBar>("pbSampleSearch", At(area, 8 + barWidth / 2 + 4, 130, barWidth / 2 - 4, 18));
  search.BrushStyle(BrushStyle::HS_DIAGCROSS);
  search.ColorScheme(ProgressLook::Default);
  // The search is started before the value is written, so the bar is already searching when it
  // gets 20.
  search.StartSearch();
  search.value(20);

  // Sits 24 pixels right of where the horizontal bars end; it is 18 wide and 80 tall, unless the
  // area cuts it.
  VelaXPProgressBar& tall = form.Add<VelaXPProgressBar>("pbSampleTall", At(area, barWidth + 24, 82, 18, 80));
  tall.Orientation(cOrientation::Vertical);
  tall.ColorScheme(LookOf(scheme));
  tall.value(70);
}

}  // namespace corvana::gallery
