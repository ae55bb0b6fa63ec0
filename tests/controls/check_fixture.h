// A headless form on the virtual clock for the check box and option button tests, with a journal
// of events and change reports, and input helpers that keep clicks apart (no double clicks unless
// asked for).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <corvana/controls/basic/check_control.h>
#include <corvana/framework/form.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/keys.h>

namespace corvana::testing_support {

class CheckFixture : public ::testing::Test {
 public:
  using Strings = std::vector<std::string>;

  CheckFixture() : app(MakeBackend()) {
    form = std::make_unique<Form>(app, FormOptions{.Left = 1500, .Top = 1500, .Width = 4500, .Height = 3000});
    form->on.PropertyChanged += [this](std::string& name, std::string& key) { changes.push_back(name + " " + key); };
    form->on.ErrorSkipped += [this](std::string& where, std::string& what) { errors.push_back(where + ": " + what); };
  }

  std::unique_ptr<Backend> MakeBackend() {
    auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, ClockKind::Virtual);
    desktop = backend.get();
    return backend;
  }

  // A control at (x, y) pixels, w x h pixels, inside `container` when given; its events go to the
  // journal.
  template <class T>
  T& Add(const std::string& name, int x, int y, int w = 120, int h = 17, Control* container = nullptr) {
    T& c = form->Add<T>(name, Placement{.Left = x * 15, .Top = y * 15, .Width = w * 15, .Height = h * 15,
                                        .Container = container});
    c.on.Click += [this, name] { journal.push_back(name + " Click"); };
    c.on.DblClick += [this, name] { journal.push_back(name + " DblClick"); };
    c.on.KeyPress += [this, name](int16_t& key) { journal.push_back(name + " KeyPress " + std::to_string(key)); };
    c.on.MouseDown += [this, name](int16_t& b, int16_t&, float&, float&) {
      journal.push_back(name + " MouseDown " + std::to_string(b));
    };
    c.on.MouseUp += [this, name](int16_t& b, int16_t&, float&, float&) {
      journal.push_back(name + " MouseUp " + std::to_string(b));
    };
    return c;
  }

  void Show() {
    form->Show();
    app.DoEvents();
    journal.clear();
    changes.clear();
  }
  void MoveOnto(const Control& c, int x = 5, int y = 8) { desktop->MouseMove(c.GetWindow()->ClientToScreen(Point{x, y})); }
  void MoveOff() { desktop->MouseMove(form->GetWindow().ClientToScreen(Point{290, 190})); }
  // A left click on the control, then time enough that the next press is not a double click.
  void ClickOn(const Control& c, int x = 5, int y = 8) {
    MoveOnto(c, x, y);
    desktop->MouseDown();
    desktop->MouseUp();
    app.DoEvents();
    app.AdvanceClock(600);
  }
  void PressSpace() {
    desktop->KeyDown(VK_SPACE);
    desktop->Char(U' ');
    desktop->KeyUp(VK_SPACE);
    app.DoEvents();
  }
  static OLE_COLOR Pixel(Control& c, int x, int y) { return c.hDC().GetPixel(x, y); }
  // Top of the glyph box in a control of height h.
  static int GlyphTop(const Control& c) { return (c.ScaleHeight() - 13) / 2; }

  HeadlessBackend* desktop = nullptr;
  Application app;
  std::unique_ptr<Form> form;
  Strings journal;
  Strings changes;
  Strings errors;
};

}  // namespace corvana::testing_support
