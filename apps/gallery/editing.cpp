/*
 * Builds the gallery's editing window: a top-level window with a File and Edit menu bar, a
 * single-line edit box and, below it, a multi-line one. The window's handler paints the background
 * and turns menu commands into calls on whichever box has the focus, falling back to the
 * single-line box. The handler reaches the boxes through a raw pointer to the returned
 * EditingWindow. The caller must keep that struct alive while the window receives messages.
 */
#include "editing.h"

#include <corvana/platform/keys.h>
#include <corvana/platform/messages.h>
#include <corvana/render/color.h>
#include <corvana/render/font_text_renderer.h>
#include <corvana/render/surface.h>

namespace corvana::gallery {

namespace {

// The command ids count up from 100, and a WM_COMMAND brings them back in the low 16 bits of
// wParam.
enum Command : uint32_t { kExit = 100, kUndo, kCut, kCopy, kPaste, kSelectAll };

std::shared_ptr<Menu> EditingMenu() {
  auto file = Menu::Create();
  file->Append(MenuItem::Command(kExit, "E&xit", Shortcut{VK_F4, kModAlt}));
  auto edit = Menu::Create();
  edit->Append(MenuItem::Command(kUndo, "&Undo", Shortcut{'Z', kModCtrl}));
  edit->Append(MenuItem::Separator());
  edit->Append(MenuItem::Command(kCut, "Cu&t", Shortcut{'X', kModCtrl}));
  edit->Append(MenuItem::Command(kCopy, "&Copy", Shortcut{'C', kModCtrl}));
  edit->Append(MenuItem::Command(kPaste, "&Paste", Shortcut{'V', kModCtrl}));
  edit->Append(MenuItem::Separator());
  edit->Append(MenuItem::Command(kSelectAll, "Select &All", Shortcut{'A', kModCtrl}));
  auto bar = Menu::Create();
  bar->Append(MenuItem::Popup("&File", file));
  bar->Append(MenuItem::Popup("&Edit", edit));
  return bar;
}

}  // namespace

std::unique_ptr<EditingWindow> MakeEditingWindow(Application& app, Point at) {
  auto page = std::make_unique<EditingWindow>();
  WindowOptions options;
  options.kind = WindowKind::TopLevel;
  options.title = "Corvana gallery - editing";
  options.bounds = Rect::FromSize(at.x, at.y, 420, 260);
  page->window = std::make_unique<Window>(app, options);
  // Moving the unique_ptr to the caller does not move the struct, so self stays valid while the
  // caller keeps it.
  EditingWindow* self = page.get();
  page->window->SetHandler([self](Message& msg) -> intptr_t {
    Window& w = *self->window;
    if (msg.number == WM_PAINT) {
      Surface(w.BackingStore()).FillRect(w.ClientRect(), RGB(236, 233, 216));
      return 0;
    }
    if (msg.number == WM_COMMAND) {
      Window* focused = w.App().FocusedWindow();
      // The multi-line box is chosen only when it exists and has the focus; focus anywhere else
      // sends the command to the single-line box.
      EditBox* box = self->notes && focused == &self->notes->GetWindow() ? self->notes.get() : self->line.get();
      switch (static_cast<uint32_t>(msg.wParam & 0xFFFF)) {
        case kExit: w.Destroy(); return 0;
        case kUndo: box->Undo(); return 0;
        case kCut: box->Cut(); return 0;
        case kCopy: box->Copy(); return 0;
        case kPaste: box->Paste(); return 0;
        case kSelectAll: box->SelectAll(); return 0;
        default: break;
      }
    }
    return w.Default(msg);
  });

  MenuLook look;
  look.font = FontTextRenderer::For(FontDesc{});
  page->bar = std::make_unique<MenuBar>(*page->window, EditingMenu(), look);
  // The boxes start 12 pixels below the menu bar's height.
  const int top = page->bar->Height() + 12;
  page->line = std::make_unique<EditBox>(*page->window, Rect::FromSize(12, top, 396, 22));
  page->line->Font(FontTextRenderer::For(FontDesc{}));
  page->line->Text("A single-line box: type, select, cut and paste");
  EditBoxStyle multi;
  multi.multiline = true;
  // The height fills the rest of the 260-pixel window: with a 20-pixel bar, top is 32, the box
  // starts at 64 and is 260 - 32 - 44 = 184 high, ending 12 pixels above the bottom.
  page->notes = std::make_unique<EditBox>(*page->window, Rect::FromSize(12, top + 32, 396, 260 - top - 44), multi);
  page->notes->Font(FontTextRenderer::For(FontDesc{}));
  page->notes->Text(
      "A multi-line box wraps its words at the right edge and scrolls when the text grows past its "
      "bottom.\nEnter starts a new line; Ctrl+Z undoes, Ctrl+Y redoes; a right click opens the edit menu.");
  return page;
}

}  // namespace corvana::gallery
