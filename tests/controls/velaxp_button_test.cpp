// VelaXPButton on a headless form with the virtual clock: events and their order, the looks that
// input reaches, window shape, minimum size, persistence through form files, and golden pictures.
//
// The goldens live in tests/golden/. Run with CORVANA_UPDATE_GOLDENS=1 to rewrite them after a
// deliberate change of the look, then review the pictures before committing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "golden_picture.h"
#include <corvana/controls/basic/velaxp_button.h>
#include <corvana/framework/control_registry.h>
#include "framework/error_number.h"
#include <corvana/framework/form.h>
#include <corvana/framework/form_file.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/keys.h>
#include <corvana/platform/png_writer.h>
#include <corvana/render/picture.h>

using namespace corvana;
using corvana::testing_support::ErrorNumberOf;

namespace {

using Strings = std::vector<std::string>;

// Colours read at fixed pixels: the outer border, and the hot look's frame, top and bottom.
constexpr OLE_COLOR kBorder = RGB(0, 60, 115);
constexpr OLE_COLOR kHotFrame = RGB(255, 178, 49);
constexpr OLE_COLOR kHotTop = RGB(255, 243, 206);
constexpr OLE_COLOR kHotBottom = RGB(231, 150, 0);

class ButtonTest : public ::testing::Test {
 public:
  // The form is 4500 by 3000 form units; at the 15 units per pixel that Add uses, that is 300 by
  // 200 pixels.
  ButtonTest() : app(MakeBackend()) {
    form = std::make_unique<Form>(app, FormOptions{.Left = 1500, .Top = 1500, .Width = 4500, .Height = 3000});
    // Every PropertyChanged report is kept as "name key", the form the property tests compare
    // against.
    form->on.PropertyChanged += [this](std::string& name, std::string& key) { changes.push_back(name + " " + key); };
  }

  std::unique_ptr<Backend> MakeBackend() {
    auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, ClockKind::Virtual);
    // A non-owning pointer to the backend, whose unique_ptr is handed on to the Application.
    desktop = backend.get();
    return backend;
  }

  // A button at (x, y) pixels, w x h pixels, with its events written to the journal.
  VelaXPButton& Add(const std::string& name, int x, int y, int w = 80, int h = 30) {
    VelaXPButton& b =
        form->Add<VelaXPButton>(name, Placement{.Left = x * 15, .Top = y * 15, .Width = w * 15, .Height = h * 15});
    // Builds a handler for an event without arguments that appends the event's name; the captured
    // pointer refers to a string literal, which stays valid.
    auto plain = [this, name](const char* event) { return [this, name, event] { journal.push_back(event); }; };
    b.on.Click += plain("Click");
    b.on.DropDownClick += plain("DropDownClick");
    b.on.MouseOver += plain("MouseOver");
    b.on.MouseOut += plain("MouseOut");
    // Mouse handlers record only the button number: the tests expect 1 for the left button and 2
    // for the right.
    b.on.MouseDown += [this](int16_t& button, int16_t&, float&, float&) {
      journal.push_back("MouseDown " + std::to_string(button));
    };
    b.on.MouseUp += [this](int16_t& button, int16_t&, float&, float&) {
      journal.push_back("MouseUp " + std::to_string(button));
    };
    // Key handlers record the key code, so Space shows as 32.
    b.on.KeyDown += [this](int16_t& key, int16_t&) { journal.push_back("KeyDown " + std::to_string(key)); };
    b.on.KeyUp += [this](int16_t& key, int16_t&) { journal.push_back("KeyUp " + std::to_string(key)); };
    return b;
  }

  void Show() {
    form->Show();
    app.DoEvents();
    // Events and reports raised while showing are dropped, so each test sees only what its own
    // input causes.
    journal.clear();
    changes.clear();
  }
  void MoveOnto(const VelaXPButton& b, int x = 10, int y = 10) {
    // Positions are client pixels of the button, turned into screen coordinates for the desktop.
    desktop->MouseMove(b.GetWindow()->ClientToScreen(Point{x, y}));
  }
  // A point of the form's client area away from every button these tests place.
  void MoveOff() { desktop->MouseMove(form->GetWindow().ClientToScreen(Point{290, 190})); }
  // A shown 100 x 30 button with a drop-down part (x > 85), alone on a new form.
  VelaXPButton& ShowDropDownButton() {
    // Replaces the form, so the previous one is destroyed and references taken from it must not be
    // used afterwards; each call starts with a fresh button.
    form = std::make_unique<Form>(app, FormOptions{.Left = 1500, .Top = 1500, .Width = 4500, .Height = 3000});
    VelaXPButton& b = Add("cmdMenu", 10, 10, 100, 30);
    b.DropDownButton(true);
    Show();
    return b;
  }
  // A press on the drop-down part released outside the button, the pointer back on the face after.
  void PressTheArrowAndReleaseOutside(const VelaXPButton& b) {
    // x 90 lies past 85, where the drop-down part begins.
    MoveOnto(b, 90, 10);
    desktop->MouseDown();
    MoveOff();
    desktop->MouseUp();
    // Back on the face, the pointer is already over the button for whatever input the caller sends
    // next.
    MoveOnto(b, 20, 10);
  }
  // Reads the button's own drawing surface, in its client pixels.
  static OLE_COLOR Pixel(VelaXPButton& b, int x, int y) { return b.hDC().GetPixel(x, y); }

  // Declared before app so its nullptr initializer runs first; MakeBackend, called while app is
  // built, then sets it, and nothing overwrites it afterwards.
  HeadlessBackend* desktop = nullptr;
  Application app;
  std::unique_ptr<Form> form;
  Strings journal;
  Strings changes;
};

// ---------------------------------------------------------------------------------------------
// Events

TEST_F(ButtonTest, HoverRaisesMouseOverOnceAndMouseOutWithinOneTick) {
  VelaXPButton& b = Add("cmdOk", 10, 10);
  Show();
  // Three moves inside the button give one MouseOver, not one per move.
  MoveOnto(b, 10, 10);
  MoveOnto(b, 20, 12);
  MoveOnto(b, 40, 15);
  EXPECT_EQ(journal, (Strings{"MouseOver"}));
  EXPECT_TRUE(b.IsHovering());
  // Leaving raises nothing at once; MouseOut comes only with the clock tick that follows.
  MoveOff();
  EXPECT_EQ(journal, (Strings{"MouseOver"}));
  app.AdvanceClock(5);
  EXPECT_EQ(journal, (Strings{"MouseOver", "MouseOut"}));
  EXPECT_FALSE(b.IsHovering());
  // A long further wait adds no second MouseOut.
  app.AdvanceClock(50);
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(ButtonTest, RightPressPaintsNoPressedLook) {
  VelaXPButton& b = Add("cmdOk", 10, 10);
  // A click sound is set so the test can show that a right press requests none.
  b.SoundClick("/sounds/click.wav");
  Show();
  MoveOnto(b);
  desktop->MouseDown(MouseButton::Right);
  EXPECT_EQ(b.LastState(), kButtonUp);
  // The frame still shows the hot look, since the pointer stays over the button.
  EXPECT_EQ(Pixel(b, 1, 10), kHotFrame);
  EXPECT_TRUE(desktop->SoundRequests().empty());
  desktop->MouseUp(MouseButton::Right);
  EXPECT_EQ(journal, (Strings{"MouseOver", "MouseDown 2", "MouseUp 2"}));
}

TEST_F(ButtonTest, DropDownPartClicksInsteadOfClick) {
  struct Row {
    int x;
    uint8_t pressedState;
    Strings events;
  };
  // W = 100, D = 15: the drop-down part starts after x = 85.
  const Row rows[] = {
      {85, kButtonPressed, {"MouseDown 1", "MouseUp 1", "Click"}},
      {86, kButtonDropDownPressed, {"MouseDown 1", "DropDownClick", "MouseUp 1"}},
  };
  // With W - D = 85, x 85 is the last face pixel and gives a plain press and Click; x 86 is the
  // first pixel of the drop-down part, whose press raises DropDownClick before MouseUp and no
  // Click.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    // Each row gets a fresh form and button, so the first row's press cannot affect the second.
    VelaXPButton& b = ShowDropDownButton();
    MoveOnto(b, row.x, 10);
    // Cleared after moving, so the MouseOver from reaching the button stays out of the comparison.
    journal.clear();
    desktop->MouseDown();
    EXPECT_EQ(b.LastState(), row.pressedState);
    desktop->MouseUp();
    EXPECT_EQ(journal, row.events);
  }
}

TEST_F(ButtonTest, DropDownPressReleasedOutsideDoesNotSwallowTheNextClick) {
  VelaXPButton& b = ShowDropDownButton();
  // The arrow press ends outside the button; the next press and release on the face must still end
  // in Click.
  PressTheArrowAndReleaseOutside(b);
  journal.clear();
  desktop->MouseDown();
  desktop->MouseUp();
  EXPECT_EQ(journal, (Strings{"MouseDown 1", "MouseUp 1", "Click"}));
}

TEST_F(ButtonTest, DraggingOverTheDropDownPartRaisesDropDownClickOnEachMove) {
  VelaXPButton& b = ShowDropDownButton();
  MoveOnto(b, 20, 10);
  desktop->MouseDown();
  journal.clear();
  // Each move within the drop-down part while the left button is held raises DropDownClick again:
  // two moves, two events.
  MoveOnto(b, 90, 10);
  MoveOnto(b, 92, 12);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "DropDownClick"), 2);
  EXPECT_EQ(b.LastState(), kButtonDropDownPressed);
  desktop->MouseUp();
  // Releasing after the press reached the arrow gives no Click.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Click"), 0);
}

// The click that ends a press on the arrow is swallowed once, whenever it comes; any new press or
// Space starts afresh.
TEST_F(ButtonTest, APressOnTheArrowSwallowsOnlyTheClickThatAnswersIt) {
  struct Row {
    const char* name;
    std::function<void(ButtonTest&, VelaXPButton&)> then;
    Strings events;
  };
  const Row rows[] = {
      {"access key twice",
       [](ButtonTest&, VelaXPButton& b) {
         // Two access-key presses give one Click: the first answers the arrow press and is
         // swallowed.
         b.AccessKeyPress('m');
         b.AccessKeyPress('m');
       },
       {"Click"}},
      {"right press, access key",
       [](ButtonTest& t, VelaXPButton& b) {
         // A right press counts as a new press, so the access key after it clicks.
         t.desktop->MouseDown(MouseButton::Right);
         t.desktop->MouseUp(MouseButton::Right);
         b.AccessKeyPress('m');
       },
       {"MouseDown 2", "MouseUp 2", "Click"}},
      {"space",
       [](ButtonTest& t, VelaXPButton&) {
         // Space starts afresh as well, and its Click comes between KeyDown and KeyUp.
         t.desktop->KeyDown(VK_SPACE);
         t.desktop->KeyUp(VK_SPACE);
       },
       {"KeyDown 32", "Click", "KeyUp 32"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VelaXPButton& b = ShowDropDownButton();
    // Focus lets Space and the access key reach this button.
    b.SetFocus();
    PressTheArrowAndReleaseOutside(b);
    journal.clear();
    row.then(*this, b);
    EXPECT_EQ(journal, row.events);
  }
}

TEST_F(ButtonTest, APressThatReachedTheArrowStaysAnArrowPressBackOnTheFace) {
  VelaXPButton& b = ShowDropDownButton();
  MoveOnto(b, 20, 10);
  desktop->MouseDown();
  MoveOnto(b, 90, 10);
  // Back on the face with the button still held, the look is the plain pressed one.
  MoveOnto(b, 20, 10);
  EXPECT_EQ(b.LastState(), kButtonPressed);
  journal.clear();
  desktop->MouseUp();
  // Once the press has reached the arrow, releasing it on the face raises no Click.
  EXPECT_EQ(journal, (Strings{"MouseUp 1"}));
}

TEST_F(ButtonTest, SpaceClicksOnceBeforeItsKeyUp) {
  VelaXPButton& b = Add("cmdOk", 10, 10);
  Show();
  b.SetFocus();
  journal.clear();
  desktop->KeyDown(VK_SPACE);
  // While Space is held the button shows the pressed look; its Click comes before KeyUp.
  EXPECT_EQ(b.LastState(), kButtonPressed);
  desktop->KeyUp(VK_SPACE);
  EXPECT_EQ(journal, (Strings{"KeyDown 32", "Click", "KeyUp 32"}));
  EXPECT_EQ(b.LastState(), kButtonUp);
}

TEST_F(ButtonTest, ArrowKeysMoveTheFocusToTheNeighbours) {
  VelaXPButton& first = Add("cmdFirst", 10, 10);
  // The second button sits 40 pixels below the first.
  VelaXPButton& second = Add("cmdSecond", 10, 50);
  Show();
  first.SetFocus();
  struct Row {
    int key;
    VelaXPButton* expected;
  };
  // Right and Down both move the focus to the second button, Left and Up back to the first.
  const Row rows[] = {{VK_RIGHT, &second}, {VK_LEFT, &first}, {VK_DOWN, &second}, {VK_UP, &first}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    desktop->PressKey(row.key);
    // Events are pumped so the focus change lands before ActiveControl is read.
    app.DoEvents();
    EXPECT_EQ(form->ActiveControl(), row.expected);
  }
}

TEST_F(ButtonTest, ToggleButtonStaysPressedUntilClickedAgain) {
  VelaXPButton& b = Add("cmdBold", 10, 10);
  b.AllowState(true);
  Show();
  // Each click presses and releases at (10, 10); with AllowState every click flips State, and the
  // pressed look stays while State is true.
  desktop->Click(*b.GetWindow(), Point{10, 10});
  EXPECT_TRUE(b.State());
  EXPECT_EQ(b.LastState(), kButtonPressed);
  desktop->Click(*b.GetWindow(), Point{10, 10});
  EXPECT_FALSE(b.State());
  EXPECT_EQ(b.LastState(), kButtonUp);
}

// ---------------------------------------------------------------------------------------------
// Looks reached through real input, per scheme

struct LookRow {
  XPTheme scheme;
  const char* look;  // "up", "focus", "hot", "pressed", "disabled"
  // The pixel to check and the colour expected there.
  int x, y;
  OLE_COLOR color;
};

std::string SchemeTitle(XPTheme scheme) { return scheme == xpBlue ? "Blue" : scheme == xpOliveGreen ? "Olive" : "Silver"; }
std::string LookRowName(const ::testing::TestParamInfo<LookRow>& info) {
  // The index keeps names unique when a scheme and a look share more than one row.
  return SchemeTitle(info.param.scheme) + "_" + info.param.look + "_" + std::to_string(info.index);
}

class ButtonLooks : public ButtonTest, public ::testing::WithParamInterface<LookRow> {
 public:
  // The button under test gets no focus (a second button holds it) unless the look is "focus".
  VelaXPButton& Reach(const LookRow& row) {
    VelaXPButton& b = Add("cmdLook", 10, 10);
    VelaXPButton& other = Add("cmdOther", 10, 60);
    b.ColorScheme(row.scheme);
    // No gradient and an empty caption leave solid faces, so single pixels can be compared.
    b.GradientColor(false);
    b.Caption("");
    Show();
    const std::string look = row.look;
    // Every look but focus puts the focus on the other button, keeping the focus frame out of
    // those pixels.
    if (look == "focus") b.SetFocus(); else other.SetFocus();
    // (40, 15) is the middle of the 80 by 30 button.
    if (look == "hot" || look == "pressed") MoveOnto(b, 40, 15);
    if (look == "pressed") desktop->MouseDown();
    if (look == "disabled") b.Enabled(false);
    return b;
  }
};

TEST_P(ButtonLooks, InputReachesTheLook) {
  const LookRow& row = GetParam();
  VelaXPButton& b = Reach(row);
  // Pixel (0, 15) is the left border at mid height: kBorder for every enabled look, and for
  // disabled a grey whose blue part depends on the scheme.
  EXPECT_EQ(Pixel(b, 0, 15), std::string(row.look) == "disabled" ? RGB(171, 171, row.scheme == xpOliveGreen ? 138 : 144)
                                                                 : kBorder);
  EXPECT_EQ(Pixel(b, row.x, row.y), row.color);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ButtonLooks,
    ::testing::Values(
        // Up, neither focused nor default: the white edges of silver, the highlight row of the others.
        LookRow{xpSilver, "up", 1, 10, RGB(255, 255, 255)}, LookRow{xpSilver, "up", 10, 28, RGB(198, 197, 215)},
        LookRow{xpBlue, "up", 10, 27, RGB(223, 223, 213)}, LookRow{xpOliveGreen, "up", 10, 27, RGB(223, 223, 205)},
        // Focused: the scheme's focus frame.
        LookRow{xpBlue, "focus", 1, 10, RGB(140, 174, 231)}, LookRow{xpSilver, "focus", 1, 10, RGB(140, 174, 231)},
        LookRow{xpOliveGreen, "focus", 1, 10, RGB(144, 193, 84)},
        // Hovered: the orange hot look in every scheme.
        LookRow{xpBlue, "hot", 1, 10, kHotFrame}, LookRow{xpOliveGreen, "hot", 10, 1, kHotTop},
        LookRow{xpSilver, "hot", 10, 28, kHotBottom},
        // Pressed: the solid pressed faces; silver's gradient starts at its top colour.
        LookRow{xpBlue, "pressed", 40, 10, RGB(226, 225, 218)},
        LookRow{xpOliveGreen, "pressed", 40, 10, RGB(236, 230, 216)},
        LookRow{xpSilver, "pressed", 10, 28, RGB(207, 207, 192)},
        // Disabled: the shaded fill, whatever the cursor does.
        LookRow{xpBlue, "disabled", 40, 10, RGB(231, 231, 224)},
        LookRow{xpOliveGreen, "disabled", 40, 10, RGB(231, 231, 215)}),
    LookRowName);

TEST_F(ButtonTest, DisabledButtonNeverShowsTheHotLook) {
  VelaXPButton& b = Add("cmdOff", 10, 10);
  b.Enabled(false);
  Show();
  MoveOnto(b, 40, 15);
  // The pointer over a disabled button leaves the caption disabled, paints no hot frame and raises
  // no MouseOver.
  EXPECT_EQ(b.CaptionState(), kCaptionDisabled);
  EXPECT_NE(Pixel(b, 1, 10), kHotFrame);
  EXPECT_TRUE(journal.empty());
}

// ---------------------------------------------------------------------------------------------
// Window shape and size

TEST_F(ButtonTest, WindowRegionCutsTheCorners) {
  VelaXPButton& b = Add("cmdOk", 10, 10, 80, 30);
  Show();
  // The region is optional, and value() requires one to be set on the shown button.
  const Region standard = b.GetWindow()->WindowRegion().value();
  // The four corner pixels fall outside the region; their neighbours and the centre stay inside.
  for (Point p : {Point{0, 0}, Point{79, 0}, Point{0, 29}, Point{79, 29}}) EXPECT_FALSE(standard.Contains(p));
  for (Point p : {Point{1, 0}, Point{0, 1}, Point{78, 29}, Point{40, 15}}) EXPECT_TRUE(standard.Contains(p));

  // PNG-painted Office2007 buttons cut eight pixels per corner.
  b.Style(Office2007);
  b.BinaryImage(true);
  const Region wide = b.GetWindow()->WindowRegion().value();
  // With Office2007 and BinaryImage, (3, 0), (0, 3) and (1, 1) are cut as well, while (4, 0), (2,
  // 2) and (0, 4) remain.
  for (Point p : {Point{3, 0}, Point{0, 3}, Point{1, 1}, Point{78, 28}}) EXPECT_FALSE(wide.Contains(p));
  for (Point p : {Point{4, 0}, Point{2, 2}, Point{0, 4}}) EXPECT_TRUE(wide.Contains(p));
}

TEST_F(ButtonTest, ResizingBelowTheMinimumGivesThirteenByThirteen) {
  VelaXPButton& b = Add("cmdOk", 10, 10);
  Show();
  // Move takes form units at 15 per pixel, so 5 by 5 pixels is asked for.
  form->ExtenderOf(b).Move(150, 150, 5 * 15, 5 * 15);
  EXPECT_EQ(b.ScaleWidth(), 13);
  EXPECT_EQ(b.ScaleHeight(), 13);
  // The extender reports the enforced size back in form units: 13 * 15 = 195.
  EXPECT_EQ(form->ExtenderOf(b).Width(), 13 * 15);
  // Pixel (0, 6) is the left border at mid height of the 13-pixel button.
  EXPECT_EQ(Pixel(b, 0, 6), kBorder);
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(ButtonTest, NewButtonTakesTheHostsNameFontAndTheDefaultScheme) {
  // The default scheme changes only around Add and is set back to blue, so the new button shows it
  // took the default at creation and later tests still start from blue.
  DefaultScheme(xpOliveGreen);
  VelaXPButton& b = Add("cmdNew", 10, 10);
  DefaultScheme(xpBlue);
  // A new button's caption starts as its control name.
  EXPECT_EQ(b.Caption(), "cmdNew");
  EXPECT_EQ(b.ColorScheme(), xpOliveGreen);
  EXPECT_TRUE(b.GradientColor());
  EXPECT_EQ(b.GradientColor1(), 0xFFFFFFu);
  EXPECT_EQ(b.MaskColor(), 0xFF00FFu);
  EXPECT_EQ(b.Font(), form->Font());
}

TEST_F(ButtonTest, AssignmentsCarryTheirSideEffects) {
  VelaXPButton& b = Add("cmdOk", 10, 10);
  Show();
  // ShowFocusRect follows BinaryImage: off while it is on, on again once it is off.
  b.BinaryImage(true);
  EXPECT_FALSE(b.ShowFocusRect());
  b.BinaryImage(false);
  EXPECT_TRUE(b.ShowFocusRect());

  changes.clear();
  // The Set methods switch BinaryImage on without reporting a change.
  b.SetBinaryImageNormal({1, 2, 3});
  b.SetBinaryImageOver({4});
  EXPECT_TRUE(b.BinaryImage());
  EXPECT_TRUE(changes.empty());

  b.BinaryImage(false);
  changes.clear();
  // The property setter does report, and even an empty image switches BinaryImage on.
  b.BinaryImageNormal({});
  EXPECT_TRUE(b.BinaryImage());
  EXPECT_EQ(changes, (Strings{"cmdOk BinaryImageNormal"}));

  b.MouseIcon(std::make_shared<Picture>(PictureType::Icon, PixelBuffer(16, 16, 0xFF000000u)));
  // Assigning a mouse icon also sets MousePointer to 99.
  EXPECT_EQ(b.MousePointer(), 99);

  changes.clear();
  b.ColorScheme(xpDefault);  // already blue: nothing happens
  EXPECT_TRUE(changes.empty());
  b.ColorScheme(xpSilver);
  // The report carries the stored key XColorScheme rather than the property name.
  EXPECT_EQ(changes, (Strings{"cmdOk XColorScheme"}));
  b.ColorSchemeAllowed(false);
  // With ColorSchemeAllowed off, a scheme assignment is ignored.
  b.ColorScheme(xpOliveGreen);
  EXPECT_EQ(b.ColorScheme(), xpSilver);

  changes.clear();
  b.BackColor(RGB(1, 2, 3));
  EXPECT_EQ(b.BackOver(), SchemeFaceColor(xpSilver));  // run mode: the hover colour stays
  // Reported under the stored key BCOL.
  EXPECT_EQ(changes, (Strings{"cmdOk BCOL"}));
}

TEST_F(ButtonTest, BackColorInTheDesignerAlsoSetsBackOver) {
  // With UserMode off the form is in design mode, where BackColor also copies into BackOver.
  form->UserMode(false);
  VelaXPButton& b = Add("cmdOk", 10, 10);
  b.BackColor(RGB(10, 20, 30));
  EXPECT_EQ(b.BackOver(), RGB(10, 20, 30));
}

TEST_F(ButtonTest, DisableRefreshHoldsPaintsUntilRefresh) {
  VelaXPButton& b = Add("cmdOk", 10, 10);
  b.GradientColor(false);
  Show();
  const OLE_COLOR before = Pixel(b, 1, 10);
  // After DisableRefresh, neither the focus frame nor the new scheme reaches the surface.
  b.DisableRefresh();
  b.SetFocus();
  b.ColorScheme(xpOliveGreen);
  EXPECT_EQ(Pixel(b, 1, 10), before);
  b.Refresh();
  // Refresh paints both at once: the pixel now shows the olive focus frame, the colour of the
  // olive focus row in the look table.
  EXPECT_EQ(Pixel(b, 1, 10), RGB(144, 193, 84));
}

TEST_F(ButtonTest, PropertiesByNameGoThroughTheTable) {
  VelaXPButton& b = Add("cmdOk", 10, 10);
  b.SetProperty("Caption", Variant("&Save"));
  b.SetProperty("DropDownWidth", Variant(int32_t{20}));
  b.SetProperty("Style", Variant(int32_t{1}));
  EXPECT_EQ(b.Caption(), "&Save");
  // The ampersand in "&Save" makes s the access key.
  EXPECT_EQ(b.AccessKeys(), "s");
  EXPECT_EQ(b.DropDownWidth(), 20);
  EXPECT_EQ(b.Style(), Office2007);
  // An unknown name and a value of the wrong type each raise an error, with different numbers,
  // instead of being ignored.
  EXPECT_EQ(ErrorNumberOf([&] { b.SetProperty("NoSuchThing", Variant(1)); }), 438);
  EXPECT_EQ(ErrorNumberOf([&] { b.SetProperty("DropDownWidth", Variant("wide")); }), 13);
  // The class is registered under its lowercase name.
  ASSERT_NE(ControlRegistry::Default().Find("velaxpbutton"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Persistence

TEST_F(ButtonTest, EveryKeyOfTheStoredFormatIsInTheTable) {
  // The stored format's keys in reading order, with the property each one stores.
  const std::pair<const char*, const char*> format[] = {
      {"Caption", "Caption"},
      {"Enabled", "Enabled"},
      {"FONT", "Font"},
      {"FOCUSR", "ShowFocusRect"},
      {"FCOL", "Forecolor"},
      {"FCOLO", "ForeOver"},
      {"BCOL", "BackColor"},
      {"BCOLO", "BackOver"},
      {"MCOL", "MaskColor"},
      {"MPTR", "MousePointer"},
      {"MICON", "MouseIcon"},
      {"PICN", "Picture"},
      {"UMCOL", "UseMaskColor"},
      {"SOFT", "SoftBevel"},
      {"PICPOS", "PicturePosition"},
      {"NGREY", ""},
      {"FX", "CaptionStyle"},
      {"OffsetLeft", "OffsetLeft"},
      {"OffsetTop", "OffsetTop"},
      {"XColorScheme", "ColorScheme"},
      {"PictureOver", "PictureOver"},
      {"XPBlendPicture", "XPBlendPicture"},
      {"CHECK", "AllowState"},
      {"VALUE", "State"},
      {"Unicode", "Unicode"},
      {"SoundClick", "SoundClick"},
      {"SoundHover", "SoundHover"},
      {"ColorSchemeAllowed", "ColorSchemeAllowed"},
      {"GradientColor", "GradientColor"},
      {"GradientColor2", "GradientColor2"},
      {"GradientColor1", "GradientColor1"},
      {"RightToLeft", "RightToLeft"},
      {"OLEDropMode", "OLEDropMode"},
      {"GradientHover", "GradientHover"},
      {"CaptionAlignment", "CaptionAlignment"},
      {"Style", "Style"},
      {"BinaryImageNormal", "BinaryImageNormal"},
      {"BinaryImageOver", "BinaryImageOver"},
      {"BinaryImage", "BinaryImage"},
      {"DropDownButton", "DropDownButton"},
      {"DropDownWidth", "DropDownWidth"},
  };
  const ControlClass& cls = VelaXPButton::StaticClass();
  // The size check rules out rows beyond the stored format; the loop then requires each key and
  // name in the same order.
  ASSERT_EQ(cls.Properties().size(), std::size(format));
  for (size_t i = 0; i < std::size(format); ++i) {
    EXPECT_EQ(cls.Properties()[i].key, format[i].first);
    EXPECT_EQ(cls.Properties()[i].name, format[i].second);
  }
}

TEST_F(ButtonTest, SavedBagLeavesOutOnlyValuesEqualToBothDefaults) {
  VelaXPButton& b = Add("cmdOk", 10, 10);
  b.GradientColor(false);
  b.GradientColor1(0);  // equals the write default, but the read default differs
  b.Forecolor(0);
  PropertyBag bag;
  b.WriteProperties(bag);
  // Values left at both their write and read defaults are left out of the bag.
  for (const char* absent : {"GradientColor", "DropDownWidth", "CHECK", "SoundClick", "XColorScheme", "Caption"})
    EXPECT_EQ(bag.Find(absent), nullptr) << absent;
  // These keys are written; GradientColor1 is among them because 0 differs from its read default.
  for (const char* present : {"GradientColor1", "FCOL", "FCOLO", "BCOLO", "MCOL", "FONT", "MPTR", "UMCOL"})
    EXPECT_NE(bag.Find(present), nullptr) << present;
}

TEST_F(ButtonTest, FormFileRoundTripKeepsEveryProperty) {
  VelaXPButton& b = Add("cmdSave", 10, 10, 100, 30);
  // "&&" is a literal ampersand, so only the "&x" in E&xit marks an access key.
  b.Caption("Save && E&xit");
  b.ColorScheme(xpOliveGreen);
  b.GradientColor(false);
  b.GradientColor1(0);
  b.GradientColor2(RGB(1, 2, 3));
  b.Forecolor(RGB(200, 0, 0));
  b.ForeOver(0);
  b.BackOver(RGB(5, 6, 7));
  b.DropDownButton(true);
  b.DropDownWidth(15);
  b.CaptionStyle(cbEmbossed);
  b.PicturePosition(cbTop);
  b.Picture(std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(8, 8, 0xFF102030u)));
  b.SetBinaryImageOver({9, 8, 7});
  b.AllowState(true);
  b.State(true);
  b.SoundHover("/sounds/hover.wav");
  b.OLEDropMode(1);
  // Saved to text and read back into a new form, where the button is found again by name.
  const std::string text = FormToText(*form);
  std::unique_ptr<Form> loaded = FormFromText(app, text);
  auto* copy = dynamic_cast<VelaXPButton*>(loaded->Controls("cmdSave"));
  ASSERT_NE(copy, nullptr);
  // Every row of the property table is compared through its getter, so a new row is covered here
  // at once.
  for (const PropertyInfo& row : VelaXPButton::StaticClass().Properties()) {
    SCOPED_TRACE(row.key);
    PropertyValue original = row.get(b), restored = row.get(*copy);
    // Pictures are compared by null-ness and by pixels, not by pointer.
    if (row.type == PropertyType::Picture) {
      const PicturePtr& p = std::get<PicturePtr>(original);
      const PicturePtr& q = std::get<PicturePtr>(restored);
      ASSERT_EQ(p == nullptr, q == nullptr);
      if (p) EXPECT_EQ(p->Pixels().pixels, q->Pixels().pixels);
    } else {
      EXPECT_TRUE(original == restored);
    }
  }
  EXPECT_EQ(copy->AccessKeys(), "");  // keys are set at show time
  loaded->Show();
  // Once shown, the "E&xit" in the caption yields x.
  EXPECT_EQ(copy->AccessKeys(), "x");
}

// ---------------------------------------------------------------------------------------------
// Golden pictures: up, hot and pressed in the three schemes

struct GoldenRow {
  XPTheme scheme;
  const char* look;
};

std::string GoldenRowName(const ::testing::TestParamInfo<GoldenRow>& info) {
  return SchemeTitle(info.param.scheme) + "_" + info.param.look;
}

class ButtonGoldens : public ButtonTest, public ::testing::WithParamInterface<GoldenRow> {};

TEST_P(ButtonGoldens, MatchesThePictureOnFile) {
  // Indexed by the scheme value, so the names follow the order xpBlue, xpOliveGreen, xpSilver.
  static const char* schemes[] = {"blue", "olive", "silver"};
  const GoldenRow& row = GetParam();
  // A 90 by 28 button with a caption, so the goldens include the text.
  VelaXPButton& b = Add("cmdGolden", 10, 10, 90, 28);
  VelaXPButton& other = Add("cmdOther", 10, 60);
  b.ColorScheme(row.scheme);
  b.GradientColor(false);
  b.Caption("&Open");
  Show();
  // Focus on the other button keeps the focus frame out of every golden.
  other.SetFocus();
  const std::string look = row.look;
  // (45, 14) is near the middle of the button; hot only moves there, pressed also presses.
  if (look != "up") MoveOnto(b, 45, 14);
  if (look == "pressed") desktop->MouseDown();
  // The whole backing store is compared, not single pixels.
  const PixelBuffer& painted = b.GetWindow()->BackingStore();

  // The golden name is velaxp_button_, the scheme, an underscore and the look, for example
  // velaxp_button_olive_hot.
  EXPECT_NO_FATAL_FAILURE(
      testing_support::CompareWithGolden(painted, std::string("velaxp_button_") + schemes[row.scheme] + "_" + look));
}

INSTANTIATE_TEST_SUITE_P(Looks, ButtonGoldens,
                         ::testing::Values(GoldenRow{xpBlue, "up"}, GoldenRow{xpBlue, "hot"},
                                           GoldenRow{xpBlue, "pressed"}, GoldenRow{xpOliveGreen, "up"},
                                           GoldenRow{xpOliveGreen, "hot"}, GoldenRow{xpOliveGreen, "pressed"},
                                           GoldenRow{xpSilver, "up"}, GoldenRow{xpSilver, "hot"},
                                           GoldenRow{xpSilver, "pressed"}),
                         GoldenRowName);

}  // namespace
