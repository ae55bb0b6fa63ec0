// The gallery's pages: each paints one themed showcase into a form's persistent image.
#pragma once

#include <memory>
#include <string>

#include <corvana/framework/form.h>
#include <corvana/platform/application.h>
#include <corvana/render/picture.h>

#include <corvana/render/color.h>
#include <corvana/render/surface.h>

namespace corvana::gallery {

inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 440;

// The rendering core in one colour scheme: scheme gradient, button palette, edge styles, gradients,
// picture effects, captions and a barcode.
void PaintRenderingPage(Surface& surface, XPTheme scheme);

std::string SchemeName(XPTheme scheme);

// A size x size picture: a dark disc with a light ring on the magenta mask colour, so every effect
// of the picture drawing shows (mask, blend, grey, silhouette).
Picture SampleIcon(int size);

inline constexpr int kControlsPageWidth = 780;
inline constexpr int kControlsPageHeight = 500;

// A form of the controls built so far, all in one colour scheme: buttons in their looks (plain,
// gradient, default, toggled, with a picture, drop-down, Office2007, embossed caption, disabled),
// icons drawn by an image list, labels and progress bars, check boxes and option buttons, scroll bars.
std::unique_ptr<Form> MakeControlsForm(Application& app, XPTheme scheme, bool userMode = true);

// On a real display (display.cpp): the pages and controls forms of every scheme; one form file.
int RunOnDisplay();
int RunFormOnDisplay(const std::string& path);

}  // namespace corvana::gallery
