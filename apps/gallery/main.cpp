// corvana-gallery: what a new user runs first. It shows what the library draws, in each colour
// scheme: in real windows when there is a display, or as PNG files (--headless --out DIR).
//
//   corvana-gallery [--headless] [--out DIR]          the rendering-core and controls pages
//   corvana-gallery render TYPE [options]             one control as PNG (see render.h)
//   corvana-gallery open FILE.json [--headless] [--out FILE.png]   a form file
//
// Exit codes: 0 done, 1 the library failed, 2 a mistake in the command line or its values.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <corvana/controls/basic/velaxp_button.h>
#include <corvana/framework/form_file.h>
#include "editing.h"
#include "pages.h"
#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/window.h>
#include "render.h"

using namespace corvana;

namespace {

constexpr XPTheme kSchemes[] = {xpBlue, xpOliveGreen, xpSilver};

void Usage() {
  std::puts(
      "usage: corvana-gallery [--headless] [--out DIR]\n"
      "         Shows the gallery in windows when DISPLAY is set; with --headless (or no display)\n"
      "         writes the pages of each colour scheme as PNG into DIR (default: gallery-out).\n"
      "       corvana-gallery render TYPE [--size WxH] [--set Property=Value]...\n"
      "                              [--state up|hover|pressed|focus] [--out FILE.png]\n"
      "         Paints one control of a registered type (e.g. VelaXPButton) into a PNG.\n"
      "         Values: true/false, numbers, colours as decimal, &H..& or #RRGGBB, text.\n"
      "       corvana-gallery open FILE.json [--headless] [--out FILE.png]\n"
      "         Shows a form file, or writes it as PNG.");
}

std::unique_ptr<Window> MakePage(Application& app, XPTheme scheme, int index) {
  WindowOptions options;
  options.kind = WindowKind::TopLevel;
  options.title = "Corvana gallery - " + gallery::SchemeName(scheme);
  options.bounds = Rect::FromSize(40 + index * 30, 40 + index * 30, gallery::kPageWidth, gallery::kPageHeight);
  auto page = std::make_unique<Window>(app, options);
  Surface surface(page->BackingStore());
  gallery::PaintRenderingPage(surface, scheme);
  return page;
}

void Wrote(const std::string& path) { std::printf("wrote %s\n", path.c_str()); }

int RunHeadless(const std::string& out) {
  Application app(std::make_unique<HeadlessBackend>(Rect{0, 0, 1280, 1024}, ClockKind::Virtual));
  std::filesystem::create_directories(out);
  int index = 0;
  for (XPTheme scheme : kSchemes) {
    auto page = MakePage(app, scheme, index++);
    page->Show();
    app.DoEvents();
    const std::string path = out + "/gallery-" + gallery::SchemeName(scheme) + ".png";
    HeadlessBackend::SaveWindowPng(*page, path);
    Wrote(path);

    std::unique_ptr<Form> controls = gallery::MakeControlsForm(app, scheme);
    controls->Show();
    app.DoEvents();
    const std::string controlsPath = out + "/gallery-controls-" + gallery::SchemeName(scheme) + ".png";
    HeadlessBackend::SaveWindowPng(controls->GetWindow(), controlsPath);
    Wrote(controlsPath);
  }
  auto editing = gallery::MakeEditingWindow(app, Point{40, 40});
  editing->window->Show();
  app.DoEvents();
  const std::string editingPath = out + "/gallery-editing.png";
  HeadlessBackend::SaveWindowPng(*editing->window, editingPath);
  Wrote(editingPath);
  return 0;
}

int RunOpen(const std::vector<std::string>& args, bool headless) {
  std::string file, out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) out = args[++i];
    else if (args[i] == "--headless") headless = true;
    else if (file.empty() && !args[i].empty() && args[i][0] != '-') file = args[i];
    else throw gallery::UsageError("unexpected argument '" + args[i] + "'");
  }
  if (file.empty()) throw gallery::UsageError("open needs a form file");
  if (!std::filesystem::exists(file)) throw gallery::UsageError("no such form file '" + file + "'");
  if (!headless) return gallery::RunFormOnDisplay(file);

  Application app(std::make_unique<HeadlessBackend>(Rect{0, 0, 1920, 1080}, ClockKind::Virtual));
  std::unique_ptr<Form> form;
  try {
    form = LoadForm(app, file);
  } catch (const Error& e) {
    // A file that is not a valid form is the user's input, not a failure of the library.
    throw gallery::UsageError(file + ": " + e.Description());
  }
  form->Show();
  app.DoEvents();
  if (out.empty()) out = std::filesystem::path(file).replace_extension(".png").filename().string();
  HeadlessBackend::SaveWindowPng(form->GetWindow(), out);
  Wrote(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The controls register themselves when the library loads; naming one keeps that link explicit.
  (void)VelaXPButton::StaticClass();
  std::vector<std::string> args(argv + 1, argv + argc);
  bool headless = std::getenv("DISPLAY") == nullptr;
  try {
    if (!args.empty() && args[0] == "render") return gallery::RunRender({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "open") return RunOpen({args.begin() + 1, args.end()}, headless);
    std::string out = "gallery-out";
    for (size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--headless") {
        headless = true;
      } else if (args[i] == "--out" && i + 1 < args.size()) {
        out = args[++i];
      } else if (args[i] == "-h" || args[i] == "--help") {
        Usage();
        return 0;
      } else {
        throw gallery::UsageError("unknown argument '" + args[i] + "'");
      }
    }
    if (headless) return RunHeadless(out);
    return gallery::RunOnDisplay();
  } catch (const gallery::UsageError& e) {
    std::fprintf(stderr, "corvana-gallery: %s\n", e.what());
    std::fprintf(stderr, "Run 'corvana-gallery --help' for usage.\n");
    return 2;
  } catch (const corvana::Error& e) {
    std::fprintf(stderr, "corvana-gallery: %s (error %d)\n", e.Description().c_str(), e.Number());
    return 1;
  }
}
