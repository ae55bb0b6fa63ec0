// The gallery's pages: each paints one themed showcase into a form's persistent image.
#pragma once

#include <string>

#include "render/color.h"
#include "render/surface.h"

namespace corvana::gallery {

inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 440;

// The rendering core in one colour scheme: scheme gradient, button palette, edge styles, gradients,
// picture effects, captions and a barcode.
void PaintRenderingPage(Surface& surface, XPTheme scheme);

std::string SchemeName(XPTheme scheme);

}  // namespace corvana::gallery
