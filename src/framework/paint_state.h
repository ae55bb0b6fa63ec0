// What a control's paint reads, built at paint time.
//
// Every control paints through a pure function over a paint-state value of its own: a struct that
// embeds PaintCommon (the inputs every control shares) next to the control's own properties and
// measurements. The control builds the value in Paint() from its current members and hands it to
// the paint function; nothing is mirrored between paints, and any look can be painted off-screen
// in a test by filling the struct by hand.
//
//   struct ScrollPaintState { PaintCommon common; int value; ... };
//   void PaintScrollBar(Surface& surface, const ScrollPaintState& state);
//
// VisualState names the look the pointer and the keyboard ask for; a control maps its own state
// numbers (the button's 0 up, 1 hot, 2 pressed) onto it where it builds the state.
#pragma once

#include <cstdint>

#include <corvana/render/color.h>
#include <corvana/render/font_desc.h>

namespace corvana {

enum class VisualState : uint8_t {
  Normal,
  Hot,       // the pointer is over the control (or over the part being painted)
  Pressed,   // a press is held over it, or a key holds it down
  Disabled,  // Enabled is false: no hover, no press
};

struct PaintCommon {
  bool enabled = true;
  bool right_to_left = false;
  bool unicode = false;
  bool hover = false;  // the hover poll runs: the pointer is over the control
  bool focus = false;
  bool pressed = false;
  XPTheme scheme = xpBlue;
  FontDesc font;
  VisualState visual = VisualState::Normal;
};

}  // namespace corvana
