// The default (plain, system-like) look of menu items, shared by the menu windows and the menu bar.
// Internal to the platform's menu files; owner-drawn items draw themselves.
//
// Popup item, left to right: the check column (kCheckWidth, a tick or a radio dot), the text at
// kTextLeft, the shortcut text in a column kShortcutGap after the widest text of the menu column,
// and the sub-menu arrow in the last kArrowWidth pixels. Items are LineHeight + kItemExtra high,
// separators kSeparatorHeight with a line through their middle. Bar entries are the text with
// kBarPad on each side. Hot items are filled with the highlight colour and use the highlight text
// colour; disabled items use the disabled text colour.
#pragma once

#include <corvana/platform/widgets/menu.h>

namespace corvana::menu_look {

inline constexpr int kCheckWidth = 20;
inline constexpr int kTextLeft = 22;
inline constexpr int kShortcutGap = 20;
inline constexpr int kArrowWidth = 16;
inline constexpr int kItemExtra = 6;
inline constexpr int kSeparatorHeight = 9;
inline constexpr int kBarPad = 6;

struct CaptionParts {
  Mnemonic label;        // before the tab
  std::string shortcut;  // after the tab
};
CaptionParts SplitCaption(const MenuItem& item);

int ItemHeight(const MenuLook& look);
// The natural size of a popup item, and the widths of its two text parts.
struct PopupMeasure {
  int width = 0;
  int height = 0;
  int text_width = 0;
  int shortcut_width = 0;
};
PopupMeasure MeasurePopupItem(const MenuItem& item, const MenuLook& look);
// The natural size of a bar entry.
PopupMeasure MeasureBarItem(const MenuItem& item, const MenuLook& look);

// shortcut_x: where the shortcut column starts, relative to r.left.
void PaintPopupItem(PixelBuffer& target, const Rect& clip, const MenuItem& item, const Rect& r, bool hot,
                    int shortcut_x, const MenuLook& look);
void PaintBarItem(PixelBuffer& target, const Rect& clip, const MenuItem& item, const Rect& r, bool hot,
                  const MenuLook& look);
// Draws the label with its access key underlined; (x, y) is the line's top-left.
void DrawLabel(PixelBuffer& target, const Rect& clip, int x, int y, const Mnemonic& label, uint32_t pixel,
               const TextRenderer& font);

}  // namespace corvana::menu_look
