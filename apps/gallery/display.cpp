// The gallery on a real display: a rendering-core page and a controls form per colour scheme, or
// one form file; closing the last window ends the program.
#include <memory>
#include <vector>

#include <corvana/framework/form_file.h>
#include "editing.h"
#include "pages.h"
#include <corvana/platform/application.h>
#include <corvana/platform/messages.h>
#include <corvana/platform/sdl/sdl_backend.h>
#include <corvana/platform/window.h>

namespace corvana::gallery {

namespace {

// Ends the loop when the last of the gallery's windows goes.
struct OpenWindows {
  // The application whose loop is ended; an OpenWindows must not outlive it, and every close
  // handler holds a reference to this object.
  Application& app;
  // Windows still open: each one adds one when it is created, and Closed takes one away when it
  // closes.
  int count = 0;
  void Closed() {
    // Only the close that takes the count from one to zero quits; RunOnDisplay opens seven windows
    // (three pages, three forms, the editing window), so the seventh close ends the loop.
    if (--count == 0) app.Quit();
  }
};

void QuitWithLast(Form& form, OpenWindows& open) {
  ++open.count;
  form.on.Unload += [&open](int16_t& cancel) {
    // A cancelled unload (cancel set non-zero) leaves the count unchanged, so that form is still
    // counted as open.
    if (cancel == 0) open.Closed();
  };
}

}  // namespace

int RunOnDisplay() {
  Application app(CreateSdlBackend());
  const XPTheme schemes[] = {xpBlue, xpOliveGreen, xpSilver};
  OpenWindows open{app};
  std::vector<std::unique_ptr<Window>> pages;
  std::vector<std::unique_ptr<Form>> forms;
  int index = 0;
  for (XPTheme scheme : schemes) {
    WindowOptions options;
    options.kind = WindowKind::TopLevel;
    options.title = "Corvana gallery - " + SchemeName(scheme);
    // Each scheme's page is offset 40 pixels further down and right: index 0 at (40,40), index 2
    // at (120,120).
    options.bounds = Rect::FromSize(40 + index * 40, 40 + index * 40, kPageWidth, kPageHeight);
    auto page = std::make_unique<Window>(app, options);
    // The lambda captures the raw window, not the unique_ptr that is moved into pages below; the
    // vector keeps the window alive until RunOnDisplay returns.
    page->SetHandler([&open, page = page.get(), scheme](Message& msg) -> intptr_t {
      if (msg.number == WM_PAINT) {
        Surface surface(page->BackingStore());
        PaintRenderingPage(surface, scheme);
        return 0;
      }
      if (msg.number == WM_DESTROY) open.Closed();
      return page->Default(msg);
    });
    // Pages are plain windows with no Unload event, so they are counted here by hand and uncounted
    // on WM_DESTROY.
    ++open.count;
    page->Show();
    pages.push_back(std::move(page));

    std::unique_ptr<Form> form = MakeControlsForm(app, scheme);
    // The form sits to the right of its page: 40 + 640 + 20 gives x 700 pixels at index 0,
    // converted to twips for Move.
    form->Move(PixelsToTwips(40 + kPageWidth + 20 + index * 40), PixelsToTwips(40 + index * 40),
               form->Width(), form->Height());
    QuitWithLast(*form, open);
    form->Show();
    forms.push_back(std::move(form));
    ++index;
  }
  // After the loop, index is 3, so the editing window's top is 40 + 120 + 320 = 480 pixels.
  auto editing = MakeEditingWindow(app, Point{40 + kPageWidth + 20, 40 + index * 40 + 320});
  MessageHook editingClosed = editing->window->AddHook({WM_DESTROY}, [&open](Message& msg, HookNext& next) {
    open.Closed();
    return next(msg);
  });
  ++open.count;
  editing->window->Show();
  return app.Run();
}

int RunFormOnDisplay(const std::string& path) {
  Application app(CreateSdlBackend());
  OpenWindows open{app};
  std::unique_ptr<Form> form = LoadForm(app, path);
  QuitWithLast(*form, open);
  form->Show();
  return app.Run();
}

}  // namespace corvana::gallery
