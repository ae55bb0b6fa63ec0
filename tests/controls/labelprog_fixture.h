// A headless form on the virtual clock for the label and progress bar tests, and the golden
// picture check they share (CORVANA_UPDATE_GOLDENS=1 rewrites the pictures; review them before
// committing).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "golden_picture.h"
#include <corvana/framework/form.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/png_writer.h>
#include <corvana/render/picture.h>

namespace corvana::labelprog_test {

class FormFixture : public ::testing::Test {
 public:
  explicit FormFixture(ClockKind clock = ClockKind::Virtual) : app(MakeBackend(clock)) {
    form = std::make_unique<Form>(app, FormOptions{.Left = 1500, .Top = 1500, .Width = 6000, .Height = 4500});
    form->on.PropertyChanged += [this](std::string& name, std::string& key) { changes.push_back(name + " " + key); };
  }

  std::unique_ptr<Backend> MakeBackend(ClockKind clock) {
    auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, clock);
    desktop = backend.get();
    return backend;
  }

  template <class T>
  T& Add(const std::string& name, int x, int y, int w, int h) {
    return form->Add<T>(name, Placement{.Left = x * 15, .Top = y * 15, .Width = w * 15, .Height = h * 15});
  }

  void Show() {
    form->Show();
    app.DoEvents();
    journal.clear();
    changes.clear();
  }
  void MoveOnto(const Control& c, int x, int y) { desktop->MouseMove(c.GetWindow()->ClientToScreen(Point{x, y})); }
  void MoveOff() { desktop->MouseMove(form->GetWindow().ClientToScreen(Point{380, 280})); }

  static OLE_COLOR Pixel(Control& c, int x, int y) { return c.hDC().GetPixel(x, y); }
  // Pixels of exactly `colour` inside `area` of the control's persistent image.
  static int CountColour(Control& c, OLE_COLOR colour, Rect area) {
    const PixelBuffer& store = c.GetWindow()->BackingStore();
    area = area.Intersect(Rect{0, 0, store.width, store.height});
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (ColorFromPixel(store.At(x, y)) == colour) ++n;
    return n;
  }
  static int CountColour(Control& c, OLE_COLOR colour) {
    return CountColour(c, colour, c.GetWindow()->ClientRect());
  }

  HeadlessBackend* desktop = nullptr;
  Application app;
  std::unique_ptr<Form> form;
  std::vector<std::string> journal;
  std::vector<std::string> changes;
};

// Compares a persistent image with tests/golden/<name>.png, pixel for pixel.
inline void ExpectGolden(const PixelBuffer& painted, const std::string& name) {
  testing_support::CompareWithGolden(painted, name);
}

}  // namespace corvana::labelprog_test
