// corvana-gallery: what a new user runs first. It shows what the library draws, in each colour
// scheme: in real windows when there is a display, or as PNG files (--headless --out DIR).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pages.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/headless/headless_backend.h"
#include "platform/window.h"

using namespace corvana;

namespace {

constexpr XPTheme kSchemes[] = {xpBlue, xpOliveGreen, xpSilver};

void Usage() {
  std::puts(
      "usage: corvana-gallery [--headless] [--out DIR]\n"
      "  Shows the gallery in windows when DISPLAY is set; with --headless (or no display) writes\n"
      "  one PNG per colour scheme into DIR (default: gallery-out).");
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

int RunHeadless(const std::string& out) {
  Application app(std::make_unique<HeadlessBackend>());
  std::filesystem::create_directories(out);
  int index = 0;
  for (XPTheme scheme : kSchemes) {
    auto page = MakePage(app, scheme, index++);
    page->Show();
    app.DoEvents();
    const std::string path = out + "/gallery-" + gallery::SchemeName(scheme) + ".png";
    HeadlessBackend::SaveWindowPng(*page, path);
    std::printf("wrote %s\n", path.c_str());
  }
  return 0;
}

}  // namespace

namespace corvana::gallery {
int RunOnDisplay();  // in display.cpp
}

int main(int argc, char** argv) {
  bool headless = std::getenv("DISPLAY") == nullptr;
  std::string out = "gallery-out";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--headless") {
      headless = true;
    } else if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "corvana-gallery: unknown argument '%s'\n", arg.c_str());
      Usage();
      return 2;
    }
  }
  try {
    if (headless) return RunHeadless(out);
    return gallery::RunOnDisplay();
  } catch (const corvana::Error& e) {
    std::fprintf(stderr, "corvana-gallery: %s (error %d)\n", e.Description().c_str(), e.Number());
    return 1;
  }
}
