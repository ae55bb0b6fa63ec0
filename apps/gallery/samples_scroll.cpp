/*
 * Places three horizontal scroll bars stacked down the left of `area` and one vertical bar along
 * its right edge, all in `scheme`. The horizontal bars are normal, mirrored right to left, and
 * disabled.
 */
#include "samples_scroll.h"

#include <algorithm>

#include <corvana/controls/basic/velaxp_scroll_bar.h>

namespace corvana::gallery {

void AddScrollSamples(Form& form, XPTheme scheme, Rect area) {
  constexpr int kThick = kScrollBarThickness;
  constexpr int kGap = 8;
  // Leaves room for the vertical bar and a gap, but never goes below two arrow lengths, so both
  // arrows always fit.
  const int barsWidth = std::max(2 * kScrollArrowLength, area.Width() - kThick - kGap);
  auto place = [&](int x, int y, int w, int h) {
    return Placement{.Left = PixelsToTwips(x), .Top = PixelsToTwips(y), .Width = PixelsToTwips(w),
                     .Height = PixelsToTwips(h)};
  };

  VelaXPHScrollBar& plain = form.Add<VelaXPHScrollBar>("hsbSample", place(area.left, area.top, barsWidth, kThick));
  plain.ColorScheme(scheme);
  plain.Max(100);
  plain.LargeChange(20);
  plain.value(30);

  VelaXPHScrollBar& mirrored =
      form.Add<VelaXPHScrollBar>("hsbRightToLeft", place(area.left, area.top + kThick + kGap, barsWidth, kThick));
  mirrored.ColorScheme(scheme);
  mirrored.RightToLeft(true);
  mirrored.Max(100);
  mirrored.LargeChange(20);
  // Same range and value as the first bar, so the only difference is the mirrored direction.
  mirrored.value(30);

  VelaXPHScrollBar& disabled = form.Add<VelaXPHScrollBar>(
      "hsbDisabled", place(area.left, area.top + 2 * (kThick + kGap), barsWidth, kThick));
  disabled.ColorScheme(scheme);
  disabled.Enabled(false);

  // Fills the area's height, but is never shorter than two arrows.
  const int height = std::max(2 * kScrollArrowLength, area.Height());
  VelaXPVScrollBar& vertical =
      form.Add<VelaXPVScrollBar>("vsbSample", place(area.right - kThick, area.top, kThick, height));
  vertical.ColorScheme(scheme);
  vertical.Max(50);
  vertical.LargeChange(10);
  vertical.value(10);
}

}  // namespace corvana::gallery
