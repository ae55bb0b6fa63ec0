// BackStyleEnum: whether a control paints its own background or lets its container show through.
// Shared by the controls that offer the choice (label, check box, option button, data control).
#pragma once

#include <cstdint>
#include <functional>

#include <corvana/platform/messages.h>
#include <corvana/platform/window.h>
#include <corvana/render/surface.h>

namespace corvana {

enum BackStyleEnum : int16_t { BkTransparent = 0, BkOpaque = 1 };

// What a see-through control shows under itself, taken at paint time: the container's persistent
// image and the control's rectangle in it. No image when the control paints its own back (opaque,
// or no container).
struct Backdrop {
  const PixelBuffer* image = nullptr;
  Rect rect;
};

inline Backdrop BackdropOf(const Window* window, BackStyleEnum back_style) {
  const Window* container = window != nullptr ? window->Parent() : nullptr;
  if (back_style != BkTransparent || container == nullptr) return {};
  return Backdrop{&container->BackingStore(), window->Bounds()};
}

inline void PaintBackdrop(Surface& surface, const Backdrop& backdrop) {
  if (backdrop.image != nullptr) surface.Blit(0, 0, *backdrop.image, backdrop.rect);
}

// A see-through control shows its container's image, so it paints again after every paint of the
// container: `hook` stays on the container's paints while `back_style` is transparent and the
// control has a container, and is removed otherwise.
inline void FollowContainerPaints(MessageHook& hook, Window* container, BackStyleEnum back_style,
                                  std::function<void()> repaint) {
  if (back_style != BkTransparent || container == nullptr) {
    hook.Remove();
    return;
  }
  if (hook.Attached()) return;
  hook = container->AddHook({WM_PAINT}, [repaint = std::move(repaint)](Message& msg, HookNext& next) -> intptr_t {
    const intptr_t result = next(msg);
    repaint();
    return result;
  });
}

}  // namespace corvana
