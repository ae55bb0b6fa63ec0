// Gallery samples of the image list: a list of three icons (hidden on a running form, as it is in
// any application) and one button per drawing state showing an icon drawn from it.
#pragma once

#include <corvana/framework/form.h>
#include <corvana/platform/geometry.h>
#include <corvana/render/color.h>

namespace corvana {

// Places the image list "imlSamples" and the buttons "cmdImageNormal", "cmdImageSelected",
// "cmdImageCut" and "cmdImageDisabled" in `area` (pixels of the form's client area).
void AddImageListSamples(Form& form, XPTheme scheme, Rect area);

}  // namespace corvana
