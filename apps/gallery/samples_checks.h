// Gallery samples of the check box and the option button.
#pragma once

#include <corvana/framework/form.h>
#include <corvana/platform/geometry.h>
#include <corvana/render/color.h>

namespace corvana::gallery {

// Places check boxes (unchecked, checked, greyed with three states, right-aligned, locked, disabled)
// and two groups of option buttons, each in a group box of its own so the two choices are
// independent, inside `area` (pixels of the form's client area). Every sample takes `scheme`. The
// controls are named chkSample... and optSample..., the group boxes fraSample1 and fraSample2.
void AddCheckSamples(Form& form, XPTheme scheme, Rect area);

}  // namespace corvana::gallery
