/*
 * Copies one colour scheme's base, white gradient-start and face colours into a ButtonLook, and
 * gives the hover back colour the same face colour as the resting one.
 */
#include <corvana/controls/basic/button_properties.h>

namespace corvana {

void ResetButtonSchemeColors(ButtonLook& look, XPTheme scheme) {
  const int colours = scheme == xpOliveGreen || scheme == xpSilver ? scheme : xpBlue;
  look.GradientColor2 = SchemeBaseColor(colours);
  look.GradientColor1 = kSchemeGradientStart;
  look.BackColor = look.BackOver = SchemeFaceColor(colours);
}

}  // namespace corvana
