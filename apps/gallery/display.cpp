// The gallery on a real display: one form per colour scheme; closing the last one ends the program.
#include <memory>
#include <vector>

#include "pages.h"
#include "platform/application.h"
#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window.h"

namespace corvana::gallery {

int RunOnDisplay() {
  Application app(CreateSdlBackend());
  const XPTheme schemes[] = {xpBlue, xpOliveGreen, xpSilver};
  std::vector<std::unique_ptr<Window>> pages;
  int open = 0;
  for (XPTheme scheme : schemes) {
    WindowOptions options;
    options.kind = WindowKind::TopLevel;
    options.title = "Corvana gallery - " + SchemeName(scheme);
    options.bounds = Rect::FromSize(40 + open * 40, 40 + open * 40, kPageWidth, kPageHeight);
    auto page = std::make_unique<Window>(app, options);
    page->SetHandler([&app, &open, page = page.get(), scheme](Message& msg) -> intptr_t {
      if (msg.number == WM_PAINT) {
        Surface surface(page->BackingStore());
        PaintRenderingPage(surface, scheme);
        return 0;
      }
      if (msg.number == WM_DESTROY && --open == 0) app.Quit();
      return page->Default(msg);
    });
    ++open;
    page->Show();
    pages.push_back(std::move(page));
  }
  return app.Run();
}

}  // namespace corvana::gallery
