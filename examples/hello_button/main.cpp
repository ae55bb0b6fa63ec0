// A form with a button and a click handler. With a display it opens a window; with --out FILE.png
// (or without a display) it draws the form off screen, clicks the button once and saves the picture.
#include <corvana/corvana.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace corvana;

int main(int argc, char** argv) {
  const bool toPng = (argc == 3 && std::string(argv[1]) == "--out") || std::getenv("DISPLAY") == nullptr;
  const std::string out = argc == 3 ? argv[2] : "hello_button.png";
  Application app(toPng ? std::unique_ptr<Backend>(std::make_unique<HeadlessBackend>()) : CreateSdlBackend());

  Form form(app, {.Caption = "Hello", .Width = 4200, .Height = 2400});
  auto& greeting = form.Add<VelaXPLabel>("lblGreeting", {.Left = 600, .Top = 300, .Width = 3000, .Height = 300});
  auto& button = form.Add<VelaXPButton>("cmdHello", {.Left = 1200, .Top = 900, .Width = 1800, .Height = 450});
  greeting.Caption("Nobody greeted yet.");
  button.Caption("&Say hello");
  button.on.Click += [&] { greeting.Caption("Hello, world!"); };
  form.on.Unload += [&](int16_t&) { app.Quit(); };
  form.Show();
  if (!toPng) return app.Run();

  static_cast<HeadlessBackend&>(app.GetBackend()).Click(*button.GetWindow(), {20, 10});
  app.DoEvents();
  HeadlessBackend::SaveWindowPng(form.GetWindow(), out);
  return greeting.Caption() == "Hello, world!" ? EXIT_SUCCESS : EXIT_FAILURE;
}
