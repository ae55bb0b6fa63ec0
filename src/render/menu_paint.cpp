/*
 * Builds the render-layer objects for owner-drawn menu items: a Surface clipped to the item's
 * pixels, and a MenuLook whose text goes through a FontTextRenderer.
 */
#include <corvana/render/menu_paint.h>

#include <corvana/platform/error.h>
#include <corvana/render/font_text_renderer.h>

namespace corvana {

Surface ItemSurface(const DrawItemStruct& item) {
  if (item.target == nullptr) throw Error(kErrInvalidArgument, "The item has nothing to draw on", "ItemSurface");
  Surface surface(*item.target);
  surface.SetClip(item.clip);
  return surface;
}

MenuLook MenuLookWithFont(const FontDesc& font) {
  MenuLook look;
  look.font = FontTextRenderer::For(font);
  return look;
}

}  // namespace corvana
