// Gallery samples of the label and the progress bar.
#pragma once

#include <corvana/framework/form.h>
#include <corvana/platform/geometry.h>
#include <corvana/render/color.h>

namespace corvana::gallery {

// Places labels (plain, link, picture with the gradient hover look, transparent) and progress bars
// (the scheme's look in blocks, smooth with text, dark blue, a searching bar and a vertical bar)
// inside `area` (pixels of the form's client area). Needs about 320 x 170 pixels; a smaller area
// gets narrower bars. Control names start with "lblSample" and "pbSample".
void AddLabelProgressSamples(Form& form, XPTheme scheme, Rect area);

}  // namespace corvana::gallery
