// Composition: the picture of a window and its shown descendants, made from their backing stores.
//
// The window itself is the root of the picture whether shown or not (so a hidden form can still be
// saved); below it only shown windows count. Each window is drawn where it lies, clipped to its own
// shape (rectangle and region) and to the visible part of every ancestor, children over parents and
// later siblings over earlier ones. Backing stores are opaque: their pixels are copied with alpha
// 0xFF. Pixels outside the root's region are left transparent (0x00000000), which is what a backend
// uses to shape the native window.
//
// Cost. Each pixel of the composed area is written once: a window's own pixels are copied only
// where none of its shown children paints over them, and a partial composition (ComposeArea, what a
// present of a root's damage runs) visits only the windows that reach into its area.
#pragma once

#include <span>

#include <corvana/platform/pixel_buffer.h>
#include <corvana/platform/region.h>

namespace corvana {

class Window;

// Resizes `out` to the window's client size and composes into it.
void Compose(const Window& window, PixelBuffer& out);
PixelBuffer Compose(const Window& window);
// Composes only `area` (disjoint rectangles in client coordinates) into `out`, which already has
// the window's client size; every pixel outside `area` keeps its value. Composing the damage of a
// root into the image it last composed gives what Compose gives.
void ComposeArea(const Window& window, PixelBuffer& out, std::span<const Rect> area);

// Copies the pixels of `area` (rectangles in both buffers' coordinates) from `src` to `dst`, two
// buffers of one size: how a backend brings its copy of a presented image up to date.
void CopyArea(PixelBuffer& dst, const PixelBuffer& src, std::span<const Rect> area);

// Blends `src` onto `dst` at (x, y) by each pixel's alpha scaled by `opacity` (0-255); the result
// is opaque where `dst` was. Used to lay composed windows on a screen image.
void BlendOnto(PixelBuffer& dst, int x, int y, const PixelBuffer& src, uint8_t opacity);

}  // namespace corvana
