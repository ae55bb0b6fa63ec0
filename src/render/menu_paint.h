// The render layer's side of owner-drawn menu items: a Surface over the pixels a WM_DRAWITEM payload
// carries, and the menu look in a given font.
#pragma once

#include <corvana/platform/widgets/menu.h>
#include <corvana/render/font_desc.h>
#include <corvana/render/surface.h>

namespace corvana {

// A Surface on the item's window pixels, clipped to the item (DrawItemStruct::clip). Coordinates are
// those of the window, as in rcItem.
Surface ItemSurface(const DrawItemStruct& item);

// The default menu look drawing its text in the given font.
MenuLook MenuLookWithFont(const FontDesc& font);

}  // namespace corvana
