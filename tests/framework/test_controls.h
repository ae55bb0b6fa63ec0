// Controls made only for the framework's tests, and a headless form to put them on.
//
// TestButton: a push control with a caption, colours (one pair with a read default taken from the
// value just read, one with a read default unlike its write default), a font, a picture, a byte
// array, sounds and a stored flag without a property; keys outside its table are kept. Paint fills the client area with the face
// colour of its state and writes "paint <curStat>" into the journal, which the fixture's event
// recorder shares, so tests see paints and events in one order.
// TestEdit: takes characters and no part in default buttons. TestFrame: a container whose access
// key forwards the focus, as a frame or label does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <corvana/framework/control.h>
#include <corvana/framework/control_registry.h>
#include <corvana/framework/form.h>
#include <corvana/framework/push_control.h>
#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/keys.h>
#include <corvana/render/color.h>
#include <corvana/render/surface.h>

namespace corvana::testing_support {

// Face colour used as BackColor's write, read and initial default and as BackOver's write default.
inline constexpr OLE_COLOR kFace = RGB(241, 241, 237);
// Differs from GradientColor1's write default 0, so a gradient saved as 0 is not stored and reads
// back as this colour. The initial 0xFFFFFF differs from both defaults.
inline constexpr OLE_COLOR kGradientReadDefault = RGB(217, 235, 255);

class TestButton : public PushControl {
 public:
  // Adds the push control's own events to the base set; RecordEvents subscribes to all three.
  struct Events : Control::Events {
    Event<> Click;
    Event<> MouseOver;
    Event<> MouseOut;
  };
  Events on;

  TestButton() : PushControl(on) {}

  static const ControlClass& StaticClass() {
    // Hover timer id 9 on a 5 ms interval; acts_as_button sets this control apart from TestEdit.
    static const ControlClass cls = ControlClass::Make<TestButton>(
        "TestButton", ControlTraits{.hover_timer_id = 9, .hover_interval_ms = 5, .acts_as_button = true},
        [](PropertyTable<TestButton>& t) {
          // Caption's write, read and initial defaults are all the ambient display name.
          t.Add<std::string>("Caption", "Caption")
              .Get(&TestButton::Caption)
              .Set(&TestButton::Caption)
              .Field(&TestButton::caption_)
              .WriteDefault([](const TestButton& c) { return c.AmbientDisplayName(); })
              .ReadDefault([](const TestButton& c) { return c.AmbientDisplayName(); })
              .Initial([](const TestButton& c) { return c.AmbientDisplayName(); });
          t.Add<bool>("Enabled", "Enabled")
              .Get(&TestButton::Enabled)
              .Set(&TestButton::Enabled)
              .Field(&TestButton::enabled_)
              .Default(true)
              .Initial(true);
          t.Add<FontDesc>("Font", "FONT")
              .Get(&TestButton::Font)
              .Set(&TestButton::Font)
              .Field(&TestButton::font_)
              .ReadDefault([](const TestButton& c) { return c.AmbientFont(); })
              .Initial([](const TestButton& c) { return c.AmbientFont(); });
          t.Add<OLE_COLOR>("BackColor", "BCOL")
              .Get(&TestButton::BackColor)
              .Set(&TestButton::BackColor)
              .Field(&TestButton::back_color_)
              .Default(kFace)
              .Initial(kFace);
          // The read default takes back_color_, so a missing BCOLO follows the BackColor just
          // read. This relies on BackColor's row coming first.
          t.Add<OLE_COLOR>("BackOver", "BCOLO")
              .Get(&TestButton::BackOver)
              .Set(&TestButton::BackOver)
              .Field(&TestButton::back_over_)
              .WriteDefault(kFace)
              .ReadDefault([](const TestButton& c) { return c.back_color_; })
              .Initial([](const TestButton& c) { return c.back_color_; });
          // Field only, with no getter or setter. Its three defaults all differ.
          t.Add<OLE_COLOR>("GradientColor1", "GradientColor1")
              .Field(&TestButton::gradient1_)
              .WriteDefault(0)
              .ReadDefault(kGradientReadDefault)
              .Initial(0xFFFFFF);
          // Only a read default, a null picture.
          t.Add<PicturePtr>("Picture", "PICN").Field(&TestButton::picture_).ReadDefault(PicturePtr{});
          // An empty name makes a stored flag with no property: only the key NGREY reaches the
          // bag.
          t.Add<bool>("", "NGREY").Field(&TestButton::grey_).Default(false);
          // The initial scheme comes from DefaultScheme() when the control is made, not from the
          // write default xpBlue.
          t.Add<XPTheme>("ColorScheme", "XColorScheme")
              .Get(&TestButton::ColorScheme)
              .Set(&TestButton::ColorScheme)
              .Field(&TestButton::color_scheme_)
              .Default(xpBlue)
              .Initial([](const TestButton&) { return DefaultScheme(); });
          t.Add<bool>("ColorSchemeAllowed", "ColorSchemeAllowed")
              .Get(&TestButton::ColorSchemeAllowed)
              .Set(&TestButton::ColorSchemeAllowed)
              .Field(&TestButton::color_scheme_allowed_)
              .Default(true)
              .Initial(true);
          // Only a read default, 0.
          t.Add<int16_t>("MousePointer", "MPTR")
              .Get(&TestButton::MousePointer)
              .Set(&TestButton::MousePointer)
              .Field(&TestButton::mouse_pointer_)
              .ReadDefault(0);
          t.Add<std::vector<uint8_t>>("BinaryImageNormal", "BinaryImageNormal")
              .Field(&TestButton::image_)
              .Default({});
          t.Add<float>("Weight", "Weight").Field(&TestButton::weight_).Default(1.5f);
          t.Add<std::string>("SoundClick", "SoundClick")
              .Get(&TestButton::SoundClick)
              .Set(&TestButton::SoundClick)
              .Field(&TestButton::sound_click_)
              .Default("");
          t.Add<std::string>("SoundHover", "SoundHover")
              .Get(&TestButton::SoundHover)
              .Set(&TestButton::SoundHover)
              .Field(&TestButton::sound_hover_)
              .Default("");
        });
    return cls;
  }
  const ControlClass& Class() const override { return StaticClass(); }

  const std::string& Caption() const { return caption_; }
  // Refreshes the access keys from the new caption before reporting the change.
  void Caption(const std::string& value) {
    caption_ = value;
    UpdateAccessKeys();
    Changed("Caption");
  }
  OLE_COLOR BackColor() const { return back_color_; }
  void BackColor(OLE_COLOR value) {
    back_color_ = value;
    Changed("BackColor");
  }
  OLE_COLOR BackOver() const { return back_over_; }
  void BackOver(OLE_COLOR value) {
    back_over_ = value;
    Changed("BackOver");
  }
  OLE_COLOR GradientColor1() const { return gradient1_; }
  const PicturePtr& Picture() const { return picture_; }
  const std::vector<uint8_t>& Image() const { return image_; }
  bool Grey() const { return grey_; }
  float Weight() const { return weight_; }

  // The state Paint saw, for tests that check what a paint was asked to show.
  struct PaintSeen {
    uint8_t state;
    bool hovering;
    bool focused;
    bool as_default;
  };
  // Mutable because Paint is const.
  mutable std::vector<std::string> journal;
  mutable std::vector<PaintSeen> paints;
  // When set, Paint throws before recording anything, so tests can drive a failing paint.
  bool throw_in_paint = false;
  // Bag entries whose keys the table lacks. The set is rebuilt on each read and written back on
  // each write.
  PropertyBag extra;

  using Control::HasFocus;

 protected:
  std::string_view CaptionText() const override { return caption_; }
  std::optional<Region> WindowShape(int width, int height) const override {
    return CutCornerRegion(width, height, CornerCut::Standard);
  }
  // A scheme change sets both face colours to the scheme's face, so hovering changes nothing until
  // BackOver is set again.
  void ResetSchemeColors() override {
    back_color_ = SchemeFaceColor(color_scheme_);
    back_over_ = back_color_;
  }
  void Paint(Surface& surface, uint8_t curStat) const override {
    if (throw_in_paint) throw Error(5, "paint failed on purpose", "TestButton");
    paints.push_back(PaintSeen{curStat, tracker_.Hot(), has_focus_, AmbientDisplayAsDefault()});
    journal.push_back("paint " + std::to_string(curStat));
    // The hover colour applies while the tracker is hot. State 2 overrides both colours with navy.
    OLE_COLOR face = tracker_.Hot() ? back_over_ : back_color_;
    if (curStat == 2) face = RGB(0, 0, 128);
    surface.FillRect(Rect{0, 0, surface.Width(), surface.Height()}, face);
  }
  // Keys the table does not know are kept and written back, as controls that persist lists do.
  void OnReadProperties(const PropertyBag& bag) override {
    // Cleared first, so keys missing from this bag do not linger from an earlier read.
    extra.Clear();
    for (const PropertyEntry& e : bag)
      if (Class().FindByKey(e.key) == nullptr) std::visit([&](const auto& v) { extra.WriteProperty(e.key, v); }, e.value);
  }
  void OnWriteProperties(PropertyBag& bag) const override {
    // Each kept entry is written with no default, so it is stored again as it was read.
    for (const PropertyEntry& e : extra) std::visit([&](const auto& v) { bag.WriteProperty(e.key, v); }, e.value);
  }
  // Each handler raises the matching event in on, reaching subscribers such as RecordEvents.
  void OnClick() override { Raise(on.Click); }
  void OnMouseOver() override { Raise(on.MouseOver); }
  void OnMouseOut() override { Raise(on.MouseOut); }

 private:
  std::string caption_;
  OLE_COLOR back_color_ = kFace;
  OLE_COLOR back_over_ = kFace;
  OLE_COLOR gradient1_ = 0xFFFFFF;
  PicturePtr picture_;
  bool grey_ = false;
  std::vector<uint8_t> image_;
  float weight_ = 1.5f;
};

// A control that takes typed characters (a text field): plain letters are its input.
class TestEdit : public Control {
 public:
  Events on;
  TestEdit() : Control(on) {}
  static const ControlClass& StaticClass() {
    static const ControlClass cls =
        ControlClass::Make<TestEdit>("TestEdit", ControlTraits{}, [](PropertyTable<TestEdit>& t) {
          t.Add<std::string>("Text", "Text").Field(&TestEdit::text_).Default("");
        });
    return cls;
  }
  const ControlClass& Class() const override { return StaticClass(); }
  // Claims typed characters, so plain letters count as this control's input.
  bool WantsCharacters() const override { return true; }

 protected:
  void Paint(Surface& surface, uint8_t) const override {
    surface.FillRect(Rect{0, 0, surface.Width(), surface.Height()}, RGB(255, 255, 255));
  }

 private:
  std::string text_;
};

// A container with a caption; its access key moves the focus on to the next control.
class TestFrame : public Control {
 public:
  Events on;
  TestFrame() : Control(on) {}
  static const ControlClass& StaticClass() {
    // Cannot hold the focus and contains other controls; forward_focus passes its access key on to
    // the next control.
    static const ControlClass cls = ControlClass::Make<TestFrame>(
        "TestFrame", ControlTraits{.can_get_focus = false, .is_container = true, .forward_focus = true},
        [](PropertyTable<TestFrame>& t) {
          // The write default is empty but the initial value is the ambient display name, so a new
          // frame's caption differs from its default.
          t.Add<std::string>("Caption", "Caption")
              .Get(&TestFrame::Caption)
              .Set(&TestFrame::Caption)
              .Field(&TestFrame::caption_)
              .Default("")
              .Initial([](const TestFrame& c) { return c.AmbientDisplayName(); });
        });
    return cls;
  }
  const ControlClass& Class() const override { return StaticClass(); }
  const std::string& Caption() const { return caption_; }
  void Caption(const std::string& value) {
    caption_ = value;
    UpdateAccessKeys();
    Changed("Caption");
  }

 protected:
  std::string_view CaptionText() const override { return caption_; }
  void Paint(Surface& surface, uint8_t) const override {
    surface.FillRect(Rect{0, 0, surface.Width(), surface.Height()}, RGB(200, 200, 200));
  }

 private:
  std::string caption_;
};

inline ControlRegistry& TestRegistry() {
  // Built once on first call and never deleted, so the registry stays valid for the rest of the
  // process.
  static ControlRegistry* registry = [] {
    auto* r = new ControlRegistry;
    r->Register<TestButton>();
    r->Register<TestEdit>();
    r->Register<TestFrame>();
    return r;
  }();
  return *registry;
}

// Records a button's events into its journal ("MouseDown 1 0 150 75", "Click", ...).
inline void RecordEvents(TestButton& b) {
  // Makes a handler for one mouse event that logs its name, button, shift and the coordinates
  // truncated to whole numbers.
  auto mouse = [&b](const char* name) {
    // The handler refers to b, so the button must outlive these subscriptions.
    return [&b, name](int16_t& button, int16_t& shift, float& x, float& y) {
      b.journal.push_back(std::string(name) + " " + std::to_string(button) + " " + std::to_string(shift) + " " +
                          std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
    };
  };
  b.on.MouseDown += mouse("MouseDown");
  b.on.MouseUp += mouse("MouseUp");
  b.on.KeyDown += [&b](int16_t& key, int16_t&) { b.journal.push_back("KeyDown " + std::to_string(key)); };
  b.on.KeyUp += [&b](int16_t& key, int16_t&) { b.journal.push_back("KeyUp " + std::to_string(key)); };
  b.on.KeyPress += [&b](int16_t& key) { b.journal.push_back("KeyPress " + std::to_string(key)); };
  b.on.Click += [&b] { b.journal.push_back("Click"); };
  b.on.MouseOver += [&b] { b.journal.push_back("MouseOver"); };
  b.on.MouseOut += [&b] { b.journal.push_back("MouseOut"); };
  b.on.GotFocus += [&b] { b.journal.push_back("GotFocus"); };
  b.on.LostFocus += [&b] { b.journal.push_back("LostFocus"); };
}

// A headless desktop on a virtual clock with one shown form at (100, 100), 300 x 200 pixels.
class FormFixture : public ::testing::Test {
 public:
  // desktop is declared before app, so its nullptr initialiser runs first and the pointer
  // MakeBackend stores survives.
  FormFixture() : app(MakeBackend()) {}

  std::unique_ptr<Backend> MakeBackend() {
    // An 800 x 600 screen on a virtual clock; ownership passes to app, and desktop keeps only a
    // pointer.
    auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, ClockKind::Virtual);
    desktop = backend.get();
    return backend;
  }

  Form& MakeForm(bool userMode = true) {
    // At 15 units per pixel, 1500 and 4500 x 3000 place the form at (100, 100), 300 x 200 pixels.
    form = std::make_unique<Form>(
        app, FormOptions{.Left = 1500, .Top = 1500, .Width = 4500, .Height = 3000, .UserMode = userMode});
    return *form;
  }

  // Adds a button at (x, y) pixels, 80 x 30 pixels.
  TestButton& AddButton(const std::string& name, int x, int y, Control* container = nullptr) {
    // Pixel arguments scale by 15, so x = 10 gives Left 150. Every added button gets its events
    // journalled.
    TestButton& b = form->Add<TestButton>(
        name, Placement{.Left = x * 15, .Top = y * 15, .Width = 80 * 15, .Height = 30 * 15, .Container = container});
    RecordEvents(b);
    return b;
  }

  // Converts a point in the control's client area to the screen pixels the headless desktop takes
  // as input.
  Point ScreenPoint(const Control& c, int x, int y) const { return c.GetWindow()->ClientToScreen(Point{x, y}); }
  void MoveOnto(const Control& c, int x = 10, int y = 10) { desktop->MouseMove(ScreenPoint(c, x, y)); }
  // Onto the form, away from every control the tests place.
  void MoveOff() { desktop->MouseMove(form->GetWindow().ClientToScreen(Point{290, 190})); }

  // Not owned: the backend belongs to app.
  HeadlessBackend* desktop = nullptr;
  Application app;
  // Declared after app, so the form is destroyed first, while the application still exists.
  std::unique_ptr<Form> form;
};

}  // namespace corvana::testing_support
