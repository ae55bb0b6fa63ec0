// Gallery samples of the scroll bars.
#pragma once

#include <corvana/framework/form.h>
#include <corvana/platform/geometry.h>
#include <corvana/render/color.h>

namespace corvana::gallery {

// Places, inside `area` (pixels of the form's client area), a horizontal bar, the same bar right to
// left, a disabled one and a vertical bar at the right edge, all in `scheme`. `area` should be at
// least 120 x 80 pixels; the bars shrink with it down to their minimum sizes.
void AddScrollSamples(Form& form, XPTheme scheme, Rect area);

}  // namespace corvana::gallery
