// The gallery's editing window: a menu bar and the platform's edit boxes, to try them by hand.
#pragma once

#include <memory>

#include <corvana/platform/application.h>
#include <corvana/platform/widgets/edit_box.h>
#include <corvana/platform/widgets/menu.h>
#include <corvana/platform/window.h>

namespace corvana::gallery {

struct EditingWindow {
  std::unique_ptr<Window> window;
  std::unique_ptr<MenuBar> bar;
  std::unique_ptr<EditBox> line;
  std::unique_ptr<EditBox> notes;
};

// File > Exit closes the window; Edit's items act on the focused box.
std::unique_ptr<EditingWindow> MakeEditingWindow(Application& app, Point at);

}  // namespace corvana::gallery
