// A form file loaded and its events connected: the form and its controls come from sign_in.json
// (see docs/form-files.md), the program finds the controls by name and handles their events.
//
//   form_file [FORM.json]                     a window (needs a display)
//   form_file [FORM.json] --out FILE.png      off screen: ticks the box, presses Enter (the
//                                             default button) and saves the picture
#include <corvana/corvana.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace corvana;

namespace {

// A control of the loaded form by name and type; a form file without it is not this program's.
template <class T>
T& Find(Form& form, const std::string& name) {
  if (auto* control = dynamic_cast<T*>(form.Controls(name))) return *control;
  throw Error(424, "Object required: the form has no " + name, "form_file");
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = "sign_in.json";
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else {
      path = arg;
    }
  }
  if (out.empty() && std::getenv("DISPLAY") == nullptr) out = "form_file.png";
  const bool offScreen = !out.empty();

  try {
    Application app(offScreen ? std::unique_ptr<Backend>(std::make_unique<HeadlessBackend>()) : CreateSdlBackend());
    std::unique_ptr<Form> form = LoadForm(app, path);
    auto& status = Find<VelaXPLabel>(*form, "lblStatus");
    auto& remember = Find<VelaXPCheckBox>(*form, "chkRemember");
    auto& signIn = Find<VelaXPButton>(*form, "cmdSignIn");
    auto& close = Find<VelaXPButton>(*form, "cmdClose");

    signIn.on.Click += [&] {
      status.Caption(remember.value() == Checked ? "Signed in; remembered." : "Signed in.");
    };
    close.on.Click += [&] { form->Close(); };
    form->on.Unload += [&](int16_t&) { app.Quit(); };
    form->Show();
    if (!offScreen) return app.Run();

    auto& desktop = static_cast<HeadlessBackend&>(app.GetBackend());
    desktop.Click(*remember.GetWindow(), {8, 8});
    desktop.PressKey(VK_RETURN);
    app.DoEvents();
    HeadlessBackend::SaveWindowPng(form->GetWindow(), out);
    std::printf("%s\n", status.Caption().c_str());
    return status.Caption() == "Signed in; remembered." ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const Error& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.Description().c_str());
    return EXIT_FAILURE;
  }
}
