// What a control's paint reads, built at paint time.
//
// Every control paints through a pure function over a paint-state value of its own: a struct that
// derives from PaintCommon (the inputs every control shares, read as state.enabled, state.scheme)
// and adds the control's own properties and measurements. The control builds the value in Paint()
// from its current members and hands it to the paint function; nothing is mirrored between
// paints, and any look can be painted off-screen in a test by filling the struct by hand:
//
//   struct ScrollPaintState : PaintCommon { ScrollGeometry geometry; int hotPart; ... };
//   void PaintScrollBar(Surface& surface, const ScrollPaintState& state);
//
// A paint function draws with state.font (UseFont) and never asks a window for anything: what it
// shows of another window (the container under a see-through control) comes in the state as pixels.
//
// VisualState names the look the pointer and the keyboard ask for; a control maps its own state
// numbers (the button's 0 up, 1 hot, 2 pressed) onto it where it builds the state.
#pragma once

#include <cstdint>

#include <corvana/render/color.h>
#include <corvana/render/font.h>
#include <corvana/render/font_desc.h>
#include <corvana/render/surface.h>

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
  bool hover = false;  // a part of the control is hot (the tracker's hot state)
  bool focus = false;
  bool pressed = false;
  XPTheme scheme = xpBlue;
  FontDesc font;
  VisualState visual = VisualState::Normal;
};

// The three looks of ReDraw's curStat that the check box, the option button and the label share:
// 0 normal, 1 hot, 2 pressed; anything else paints normal.
constexpr VisualState VisualOfLook(uint8_t curStat) {
  return curStat == 1 ? VisualState::Hot : curStat == 2 ? VisualState::Pressed : VisualState::Normal;
}

// Gives the surface the state's font; a surface that already has it keeps it (the control's paint
// comes with the control's font set, so the common case costs one comparison).
inline void UseFont(Surface& surface, const FontDesc& font) {
  const std::shared_ptr<const Font>& current = surface.CurrentFont();
  if (!current || !(current->Desc() == font)) surface.SetFont(Font::Get(font));
}

}  // namespace corvana
