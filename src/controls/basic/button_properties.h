// The button's scheme colours: what a ColorScheme assignment and a newly placed button reset.
//
// The stored format itself (keys, write and read defaults, reading order) is the button's property
// table in velaxp_button.cpp; nothing else lists it.
#pragma once

#include <corvana/controls/basic/button_look.h>
#include <corvana/render/color.h>

namespace corvana {

// The scheme-dependent colours of a scheme: GradientColor2 its base colour, GradientColor1 white,
// BackColor and BackOver its face colour. A scheme outside the enumeration (xpDefault) takes blue's.
void ResetButtonSchemeColors(ButtonLook& look, XPTheme scheme);

}  // namespace corvana
