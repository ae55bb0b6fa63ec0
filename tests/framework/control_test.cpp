// The control base and the push behaviour, on a headless form with the virtual clock.
#include <gtest/gtest.h>

#include <functional>

#include "error_number.h"
#include "test_controls.h"
#include <corvana/platform/pointer.h>

using namespace corvana;
using namespace corvana::testing_support;

namespace {

// Each test gets a shown form holding one button named "Test1" at (10, 10), with its journal and
// paint record emptied.
class ControlTest : public FormFixture {
 public:
  void SetUp() override {
    MakeForm();
    button = &AddButton("Test1", 10, 10);
    form->Show();
    // Lets the show finish its painting before Clear, so the counts in each test start from zero.
    app.DoEvents();
    Clear();
  }
  // Empties what the button has recorded, so later counts see only what follows.
  void Clear() {
    button->journal.clear();
    button->paints.clear();
  }
  size_t Paints() const { return button->paints.size(); }
  OLE_COLOR PixelAt(int x, int y) { return button->hDC().GetPixel(x, y); }
  // Counts exact journal entries, so an entry such as "MouseDown 1 0 150 75" must match word for
  // word.
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(button->journal.begin(), button->journal.end(), entry));
  }

  TestButton* button = nullptr;
};

using Strings = std::vector<std::string>;

// A button added to a form already shown is painted once straight away, in state 0 and in the face
// colour.
TEST_F(ControlTest, ShowPaintsOnceInStateZero) {
  TestButton& other = form->Add<TestButton>("Other", Placement{.Left = 0, .Top = 1500});
  ASSERT_EQ(other.paints.size(), 1u);
  EXPECT_EQ(other.paints[0].state, 0);
  EXPECT_TRUE(other.GetWindow()->Visible());
  EXPECT_EQ(other.hDC().GetPixel(5, 5), kFace);
}

TEST_F(ControlTest, ReDrawSkipsWhatChangesNothing) {
  struct Row {
    const char* name;
    std::function<void(TestButton&)> before;
    std::function<void(TestButton&)> act;
    size_t paints;
  };
  const Row rows[] = {
      {"unchanged state twice", nullptr, [](TestButton& b) { b.ReDraw(0, false), b.ReDraw(0, false); }, 0},
      {"a new state, then the same again", nullptr, [](TestButton& b) { b.ReDraw(2, false), b.ReDraw(2, false); }, 1},
      {"back from another state twice", [](TestButton& b) { b.ReDraw(2, true); },
       [](TestButton& b) { b.ReDraw(0, false), b.ReDraw(0, false); }, 1},
      {"Force always paints", nullptr, [](TestButton& b) { b.ReDraw(0, true), b.ReDraw(0, true); }, 2},
      {"frozen by DisableRefresh", [](TestButton& b) { b.DisableRefresh(); },
       [](TestButton& b) { b.ReDraw(2, true), b.ReDraw(0, true); }, 0},
  };
  // Refresh at the top of each row lifts a DisableRefresh left by the row before and gives every
  // row the same starting image.
  for (const Row& row : rows) {
    button->Refresh();
    if (row.before) row.before(*button);
    // Cleared after the before step, so only the paints of act are counted: a new state paints
    // once, repeating it paints nothing, Force paints every time and DisableRefresh blocks even
    // forced paints.
    Clear();
    row.act(*button);
    EXPECT_EQ(Paints(), row.paints) << row.name;
  }
}

// While refresh is disabled the property is stored but the image keeps the old face colour; the
// next Refresh paints the new one.
TEST_F(ControlTest, DisableRefreshFreezesTheImageUntilRefresh) {
  button->DisableRefresh();
  button->BackColor(RGB(255, 0, 0));
  EXPECT_EQ(Paints(), 0u);
  EXPECT_EQ(PixelAt(5, 5), kFace);
  EXPECT_EQ(button->BackColor(), RGB(255, 0, 0));  // stored all the same
  button->Refresh();
  EXPECT_EQ(Paints(), 1u);
  EXPECT_EQ(PixelAt(5, 5), RGB(255, 0, 0));
}

// Sizes go in at 15 units per pixel, as the extender check shows (want_width * 15). Any side below
// 13 pixels, zero included, is raised to 13 on the control, its window and the extender alike; 13
// itself stays.
TEST_F(ControlTest, ResizeKeepsAtLeastThirteenPixels) {
  struct Row {
    int width, height, want_width, want_height;
  };
  const Row rows[] = {{5, 5, 13, 13}, {5, 40, 13, 40}, {40, 2, 40, 13}, {0, 0, 13, 13}, {13, 13, 13, 13}};
  Extender& ext = form->ExtenderOf(*button);
  for (const Row& row : rows) {
    ext.Move(ext.Left(), ext.Top(), row.width * 15, row.height * 15);
    EXPECT_EQ(button->ScaleWidth(), row.want_width) << row.width << "x" << row.height;
    EXPECT_EQ(button->ScaleHeight(), row.want_height) << row.width << "x" << row.height;
    EXPECT_EQ(button->GetWindow()->Width(), row.want_width);
    EXPECT_EQ(ext.Width(), row.want_width * 15);
    EXPECT_EQ(ext.Height(), row.want_height * 15);
  }
}

// A 40 by 20 pixel resize paints once and cuts one pixel from each corner of the window shape:
// (0,0) and (39,19) are outside, while (1,0) beside the corner is inside.
TEST_F(ControlTest, ResizeRepaintsAndReshapesTheWindow) {
  form->ExtenderOf(*button).Move(0, 0, 40 * 15, 20 * 15);
  EXPECT_EQ(Paints(), 1u);
  const Window& w = *button->GetWindow();
  EXPECT_FALSE(w.ShapeContains(Point{0, 0}));
  EXPECT_FALSE(w.ShapeContains(Point{39, 19}));
  EXPECT_TRUE(w.ShapeContains(Point{1, 0}));
  EXPECT_TRUE(w.ShapeContains(Point{20, 10}));
}

// On 20 by 10 pixels, Standard removes one pixel per corner, 200 - 4. Wide removes 8 per corner,
// 200 - 32: at the top left four pixels of row 0, two of row 1 and one each of rows 2 and 3, so
// (4,0), (2,1) and (1,2) stay.
TEST(CutCornerRegion, StandardAndWideShapes) {
  Region standard = CutCornerRegion(20, 10, CornerCut::Standard);
  EXPECT_EQ(standard.Area(), 200 - 4);
  for (Point p : {Point{0, 0}, Point{19, 0}, Point{0, 9}, Point{19, 9}}) EXPECT_FALSE(standard.Contains(p));
  Region wide = CutCornerRegion(20, 10, CornerCut::Wide);
  EXPECT_EQ(wide.Area(), 200 - 32);
  for (Point p : {Point{3, 0}, Point{0, 3}, Point{1, 1}, Point{16, 0}, Point{19, 3}, Point{18, 1}, Point{0, 6},
                  Point{1, 8}, Point{18, 8}, Point{19, 6}})
    EXPECT_FALSE(wide.Contains(p)) << p.x << "," << p.y;
  for (Point p : {Point{4, 0}, Point{1, 2}, Point{2, 1}, Point{15, 0}, Point{17, 1}}) EXPECT_TRUE(wide.Contains(p));
}

// A scheme change reports the key "XColorScheme" and sets BackColor to the scheme's face colour.
// xpDefault is stored as xpBlue, setting the current scheme again reports and paints nothing, and
// with schemes disallowed a new scheme is ignored and a chosen BackColor stays.
TEST_F(ControlTest, ColorSchemeChanges) {
  Strings changed;
  form->on.PropertyChanged += [&](std::string& name, std::string& key) { changed.push_back(name + " " + key); };
  button->ColorScheme(xpOliveGreen);
  EXPECT_EQ(button->ColorScheme(), xpOliveGreen);
  EXPECT_EQ(button->BackColor(), SchemeFaceColor(xpOliveGreen));
  EXPECT_EQ(changed, (Strings{"Test1 XColorScheme"}));

  button->ColorScheme(xpDefault);  // taken as blue
  EXPECT_EQ(button->ColorScheme(), xpBlue);
  EXPECT_EQ(button->BackColor(), SchemeFaceColor(xpBlue));
  EXPECT_EQ(PixelAt(5, 5), SchemeFaceColor(xpBlue));

  changed.clear();
  Clear();
  button->ColorScheme(xpBlue);  // unchanged: nothing happens
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(Paints(), 0u);

  button->ColorSchemeAllowed(false);
  button->BackColor(RGB(1, 2, 3));
  button->ColorScheme(xpSilver);
  EXPECT_EQ(button->ColorScheme(), xpBlue);
  EXPECT_EQ(button->BackColor(), RGB(1, 2, 3));
}

// The key is the character after the first single ampersand, lowercased ("E&XIT" gives "x"). A
// doubled "&&" is skipped as a pair, so "&&&x" gives "x", while a trailing lone "&" or only
// doubled pairs give "".
TEST(AccessKeyOf, FollowsTheFirstAmpersandAndOneDoubledPair) {
  struct Row {
    const char* caption;
    const char* key;
  };
  const Row rows[] = {
      {"&Save", "s"},        {"Save && Exit", ""}, {"Save && E&xit", "x"}, {"E&XIT", "x"},
      {"&", ""},             {"a&", ""},           {"&&", ""},             {"&&&x", "x"},
      {"a && b && c", ""},   {"x", ""},            {"", ""},               {"&\xC3\x89t\xC3\xA9", "\xC3\xA9"},
      {"Save &&", ""},       {"&1st", "1"},
  };
  for (const Row& row : rows) EXPECT_EQ(AccessKeyOf(row.caption), row.key) << row.caption;
}

// Setting Caption also recomputes AccessKeys from the new text.
TEST_F(ControlTest, CaptionChangesUpdateTheAccessKey) {
  button->Caption("Save && E&xit");
  EXPECT_EQ(button->AccessKeys(), "x");
  button->Caption("Plain");
  EXPECT_EQ(button->AccessKeys(), "");
}

// Several moves over the button raise MouseOver once, start timer 9, paint the hover look once and
// request the hover sound once. Leaving is noticed only on a tick: MouseOut comes after the clock
// advances, the timer is then gone, the last paint is not hovering, and later ticks raise nothing
// more.
TEST_F(ControlTest, HoverRaisesMouseOverOnceAndMouseOutWithinOneTick) {
  button->SoundHover("/sounds/hover.wav");
  MoveOnto(*button, 10, 10);
  MoveOnto(*button, 11, 10);
  MoveOnto(*button, 12, 11);
  MoveOnto(*button, 30, 12);
  EXPECT_EQ(Count("MouseOver"), 1);
  EXPECT_TRUE(button->IsHovering());
  EXPECT_TRUE(app.HasTimer(*button->GetWindow(), 9));
  EXPECT_EQ(Paints(), 1u);  // the hover look, once
  EXPECT_TRUE(button->paints[0].hovering);
  EXPECT_EQ(desktop->SoundRequests(), (Strings{"/sounds/hover.wav"}));

  MoveOff();
  EXPECT_EQ(Count("MouseOut"), 0);  // only the tick notices the leave
  app.AdvanceClock(5);
  EXPECT_EQ(Count("MouseOut"), 1);
  EXPECT_FALSE(button->IsHovering());
  EXPECT_FALSE(app.HasTimer(*button->GetWindow(), 9));
  EXPECT_FALSE(button->paints.back().hovering);
  app.AdvanceClock(50);
  EXPECT_EQ(Count("MouseOut"), 1);
}

// In design mode a move over the button starts no timer, raises no MouseOver and installs no
// window hook. Switching the form to user mode turns RunMode on, and the next move starts
// tracking.
TEST_F(ControlTest, DesignModeHasNoHoverTracking) {
  MakeForm(/*userMode=*/false);
  TestButton& b = AddButton("Design1", 10, 10);
  form->Show();
  b.journal.clear();
  MoveOnto(b);
  EXPECT_FALSE(b.RunMode());
  EXPECT_FALSE(app.HasTimer(*b.GetWindow(), 9));
  EXPECT_FALSE(b.IsHovering());
  EXPECT_EQ(std::count(b.journal.begin(), b.journal.end(), "MouseOver"), 0);
  EXPECT_EQ(b.GetWindow()->HookCount(), 0u);

  form->UserMode(true);  // the host starts running: tracking begins
  EXPECT_TRUE(b.RunMode());
  MoveOnto(b, 12, 12);
  EXPECT_TRUE(app.HasTimer(*b.GetWindow(), 9));
}

// Each mouse event is raised before the paint that reacts to it: the press paints state 2, the
// release paints state 0 twice, and Click comes last, after which the capture is released. Pixel
// (10,5) is reported as 150 75 in the form's default scale.
TEST_F(ControlTest, EventsOfAClickComeBeforeTheReactionAndClickAfterMouseUp) {
  MoveOnto(*button, 10, 5);
  Clear();
  desktop->MouseDown();
  desktop->MouseUp();
  EXPECT_EQ(button->journal,
            (Strings{"MouseDown 1 0 150 75", "paint 2", "MouseUp 1 0 150 75", "paint 0", "paint 0", "Click"}));
  EXPECT_FALSE(button->GetWindow()->HasCapture());
}

// In pixel scale the same point is reported as 10 5.
TEST_F(ControlTest, MouseCoordinatesFollowTheFormsScaleMode) {
  form->ScaleMode(vbPixels);
  MoveOnto(*button, 10, 5);
  Clear();
  desktop->MouseDown();
  EXPECT_EQ(button->journal.front(), "MouseDown 1 0 10 5");
  desktop->MouseUp();
}

// The press captures the mouse, so leaving still reaches the button and repaints it in state 0. A
// release outside raises no Click, and the capture ends.
TEST_F(ControlTest, PressCapturesTheMouseAndAReleaseOutsideDoesNotClick) {
  MoveOnto(*button);
  desktop->MouseDown();
  EXPECT_TRUE(button->GetWindow()->HasCapture());
  Clear();
  MoveOff();  // still delivered to the button: it has the capture
  EXPECT_EQ(Paints(), 1u);
  EXPECT_EQ(button->paints[0].state, 0);
  desktop->MouseUp();
  EXPECT_EQ(Count("Click"), 0);
  EXPECT_EQ(Count("MouseUp 1 0 4050 2250"), 0);  // coordinates are the button's own
  EXPECT_FALSE(button->GetWindow()->HasCapture());
}

// Moving back inside while held repaints state 2 once, and the release then clicks.
TEST_F(ControlTest, DraggingBackInsidePaintsPressedAndClicks) {
  MoveOnto(*button);
  desktop->MouseDown();
  MoveOff();
  Clear();
  MoveOnto(*button, 20, 10);
  ASSERT_EQ(Paints(), 1u);
  EXPECT_EQ(button->paints[0].state, 2);
  EXPECT_TRUE(button->paints[0].hovering);  // the press is painted in the hover colours
  desktop->MouseUp();
  EXPECT_EQ(Count("Click"), 1);
}

// A right press raises MouseDown with button 2 but plays no click sound, paints no press and never
// clicks. A left press plays the sound on the press itself, and its release clicks.
TEST_F(ControlTest, ARightPressPlaysNoSoundAndPaintsNoPress) {
  button->SoundClick("/sounds/click.wav");
  MoveOnto(*button);
  Clear();
  desktop->MouseDown(MouseButton::Right);
  desktop->MouseUp(MouseButton::Right);
  EXPECT_TRUE(desktop->SoundRequests().empty());
  EXPECT_EQ(Paints(), 0u);
  EXPECT_EQ(Count("Click"), 0);
  EXPECT_EQ(Count("MouseDown 2 0 150 150"), 1);

  desktop->MouseDown(MouseButton::Left);
  EXPECT_EQ(desktop->SoundRequests(), (Strings{"/sounds/click.wav"}));
  desktop->MouseUp(MouseButton::Left);
  EXPECT_EQ(Count("Click"), 1);
}

// The second press of a double click reports 0 0 as its position; otherwise both presses give the
// same events, paints and Click.
TEST_F(ControlTest, ADoubleClickEndsWithASecondClick) {
  MoveOnto(*button, 10, 5);
  Clear();
  desktop->MouseDown();
  desktop->MouseUp();
  desktop->MouseDown();  // within the double-click time: a double click
  desktop->MouseUp();
  EXPECT_EQ(button->journal,
            (Strings{"MouseDown 1 0 150 75", "paint 2", "MouseUp 1 0 150 75", "paint 0", "paint 0", "Click",
                     "MouseDown 1 0 0 0", "paint 2", "MouseUp 1 0 150 75", "paint 0", "paint 0", "Click"}));
}

// When the tick ends the hover while the button is held, the release does not start hovering
// again. The next move does, raising MouseOver, so its later leave gives a MouseOut.
TEST_F(ControlTest, AReleaseAfterTheHoverEndedDoesNotClaimHovering) {
  MoveOnto(*button);
  desktop->MouseDown();
  MoveOff();
  app.AdvanceClock(5);  // the tick ends the hover while the button is held
  EXPECT_EQ(Count("MouseOut"), 1);
  MoveOnto(*button);
  desktop->MouseUp();
  EXPECT_FALSE(button->IsHovering());
  Clear();
  MoveOnto(*button, 12, 12);  // the next move starts hovering again, so its leave is seen
  EXPECT_EQ(Count("MouseOver"), 1);
  MoveOff();
  app.AdvanceClock(5);
  EXPECT_EQ(Count("MouseOut"), 1);
}

// Space paints the press before KeyDown, then paints state 0 and clicks, all before KeyUp.
TEST_F(ControlTest, SpaceClicksBeforeItsKeyUp) {
  button->SetFocus();
  Clear();
  desktop->PressKey(VK_SPACE);
  EXPECT_EQ(button->journal, (Strings{"paint 2", "KeyDown 32", "paint 0", "Click", "KeyUp 32"}));
}

// Gaining and losing focus each repaint with the focus look and raise GotFocus and LostFocus once.
TEST_F(ControlTest, FocusRepaintsAndRaisesTheExtenderEvents) {
  TestButton& other = AddButton("Other", 100, 10);
  other.SetFocus();
  Clear();
  button->SetFocus();
  EXPECT_TRUE(button->HasFocus());
  EXPECT_TRUE(button->paints.back().focused);
  other.SetFocus();
  EXPECT_FALSE(button->HasFocus());
  EXPECT_FALSE(button->paints.back().focused);
  EXPECT_EQ(Count("GotFocus"), 1);
  EXPECT_EQ(Count("LostFocus"), 1);
}

// A right press on an unfocused button takes focus, with a paint and GotFocus, before MouseDown is
// raised.
TEST_F(ControlTest, APressTakesTheFocusBeforeMouseDown) {
  TestButton& other = AddButton("Other", 100, 10);
  other.journal.clear();
  MoveOnto(other);
  desktop->MouseDown(MouseButton::Right);
  EXPECT_TRUE(other.HasFocus());
  EXPECT_EQ(other.journal, (Strings{"paint 0", "MouseOver", "paint 0", "GotFocus", "MouseDown 2 0 150 150"}));
  desktop->MouseUp(MouseButton::Right);
}

// Four assignments report four keys, BackColor under "BCOL", but give three paints, and disabling
// reaches the window too.
TEST_F(ControlTest, PropertyAssignmentsRepaintAndReportTheirKey) {
  Strings changed;
  form->on.PropertyChanged += [&](std::string& name, std::string& key) { changed.push_back(name + " " + key); };
  app.SetFocus(nullptr);  // so that disabling takes no focus away (which would paint too)
  Clear();
  button->BackColor(RGB(10, 20, 30));
  button->Caption("Go");
  button->Enabled(false);
  button->SoundClick("x.wav");
  EXPECT_EQ(changed, (Strings{"Test1 BCOL", "Test1 Caption", "Test1 Enabled", "Test1 SoundClick"}));
  EXPECT_EQ(Paints(), 3u);
  EXPECT_FALSE(button->GetWindow()->Enabled());
}

// A new control takes its caption from its name, its font from the form and the default scheme in
// force when it is made; changing the default afterwards leaves it on xpSilver.
TEST_F(ControlTest, ANewInstanceTakesTheAmbientNameFontAndScheme) {
  DefaultScheme(xpSilver);
  FontDesc font{.name = "Verdana", .size = 10};
  form->Font(font);
  TestButton& b = form->Add<TestButton>("cmdNew");
  DefaultScheme(xpBlue);
  EXPECT_EQ(b.Caption(), "cmdNew");
  EXPECT_EQ(b.Font(), font);
  EXPECT_EQ(b.ColorScheme(), xpSilver);
  EXPECT_EQ(b.GradientColor1(), 0xFFFFFFu);
  EXPECT_TRUE(b.RunMode());
}

// Reading from a bag raises no PropertyChanged and paints nothing. BackOver, absent from the bag,
// falls back to the BackColor read just before.
TEST_F(ControlTest, RestoringFromABagReportsNothingAndPaintsNothing) {
  Strings changed;
  form->on.PropertyChanged += [&](std::string& name, std::string& key) { changed.push_back(name + " " + key); };
  PropertyBag bag;
  bag.WriteProperty("Caption", Variant("Restored"));
  bag.WriteProperty("BCOL", Variant(int32_t(RGB(9, 9, 9))));
  button->ReadProperties(bag);
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(Paints(), 0u);
  EXPECT_EQ(button->Caption(), "Restored");
  EXPECT_EQ(button->BackColor(), RGB(9, 9, 9));
  EXPECT_EQ(button->BackOver(), RGB(9, 9, 9));  // read default: the BackColor just read
}

// On writing, values equal to their write default are left out, as is an absent picture, while the
// font is always written. Reading into another control then gives each read default instead:
// BackOver follows BackColor (1,1,1), GradientColor1 becomes kGradientReadDefault, and Caption
// becomes the new name "Copy".
TEST_F(ControlTest, AValueEqualToItsWriteDefaultComesBackAsTheReadDefault) {
  button->BackColor(RGB(1, 1, 1));
  button->BackOver(kFace);  // equal to its write default
  button->SetProperty("GradientColor1", Variant(0));
  button->Caption("Test1");  // the display name is the caption's write default
  PropertyBag bag;
  button->WriteProperties(bag);
  EXPECT_FALSE(bag.Contains("BCOLO"));
  EXPECT_FALSE(bag.Contains("GradientColor1"));
  EXPECT_FALSE(bag.Contains("Caption"));
  EXPECT_FALSE(bag.Contains("PICN"));  // no picture: nothing stored
  EXPECT_TRUE(bag.Contains("FONT"));   // fonts are always stored
  EXPECT_TRUE(bag.Contains("BCOL"));

  TestButton& copy = form->Add<TestButton>("Copy");
  copy.ReadProperties(bag);
  EXPECT_EQ(copy.BackOver(), RGB(1, 1, 1));
  EXPECT_EQ(copy.GradientColor1(), kGradientReadDefault);
  EXPECT_EQ(copy.Caption(), "Copy");
}

// A stored value of the wrong kind keeps the current property, raises ErrorSkipped naming the
// control, step and key, and the remaining keys are still read.
TEST_F(ControlTest, AStoredValueOfTheWrongKindIsSkippedWhenRestoring) {
  std::vector<std::string> skipped;
  form->on.ErrorSkipped += [&](std::string& where, std::string&) { skipped.push_back(where); };
  PropertyBag bag;
  bag.WriteProperty("BCOL", Variant("not a colour"));
  bag.WriteProperty("Caption", Variant("Still read"));
  button->BackColor(RGB(4, 4, 4));
  button->ReadProperties(bag);
  EXPECT_EQ(button->BackColor(), RGB(4, 4, 4));
  EXPECT_EQ(button->Caption(), "Still read");
  EXPECT_EQ(skipped, (Strings{"Test1: ReadProperties BCOL"}));
}

// Names are matched without regard to case, and "&HFF" is read as 0xFF. A font string gives name,
// size and bold. Unknown names and names without a public form give error 438, an unreadable
// colour 13 and an unreadable font size 380.
TEST_F(ControlTest, PropertiesCanBeSetAndReadByName) {
  button->SetProperty("backcolor", Variant("&HFF"));
  EXPECT_EQ(button->BackColor(), 0xFFu);
  button->SetProperty("Font", Variant("Verdana, 12, Bold"));
  EXPECT_EQ(button->Font(), (FontDesc{.name = "Verdana", .size = 12, .bold = true}));
  button->SetProperty("Weight", Variant(2.5));
  EXPECT_FLOAT_EQ(button->Weight(), 2.5f);
  EXPECT_EQ(CStr(button->GetProperty("Caption")), "Test1");
  EXPECT_EQ(ErrorNumberOf([&] { button->SetProperty("NoSuchThing", Variant(1)); }), 438);
  EXPECT_EQ(ErrorNumberOf([&] { button->SetProperty("BackColor", Variant("red")); }), 13);
  EXPECT_EQ(ErrorNumberOf([&] { button->SetProperty("NGREY", Variant(true)); }), 438);  // no public name
  EXPECT_EQ(ErrorNumberOf([&] { button->SetProperty("Font", Variant("Verdana, huge")); }), 380);
}

// Setting a MouseIcon switches MousePointer to 99 without setting it directly.
TEST_F(ControlTest, AMouseIconSetsTheCustomPointer) {
  auto icon = std::make_shared<corvana::Picture>(PictureType::Icon, PixelBuffer(4, 4, 0xFF000000u));
  button->MouseIcon(icon);
  EXPECT_EQ(button->MousePointer(), 99);
}

// A throwing paint is reported through ErrorSkipped, with the error number before its text, and
// swallowed, so the assignment still reports its key and a resize does not throw. Once painting
// works again, a forced redraw shows the colour stored meanwhile.
TEST_F(ControlTest, ErrorsInPaintAreSkippedAndTheAssignmentGoesOn) {
  Strings skipped;
  Strings changed;
  form->on.ErrorSkipped += [&](std::string& where, std::string& what) { skipped.push_back(where + " / " + what); };
  form->on.PropertyChanged += [&](std::string&, std::string& key) { changed.push_back(key); };
  button->throw_in_paint = true;
  EXPECT_NO_THROW(button->BackColor(RGB(5, 5, 5)));
  EXPECT_EQ(skipped, (Strings{"Test1: Paint / 5 paint failed on purpose"}));
  EXPECT_EQ(changed, (Strings{"BCOL"}));
  EXPECT_NO_THROW(form->ExtenderOf(*button).Width(50 * 15));
  button->throw_in_paint = false;
  button->ReDraw(0, true);
  EXPECT_EQ(PixelAt(5, 5), RGB(5, 5, 5));
}

// A handler that throws does not stop the control: the pressed paint after MouseDown and the Click
// after the release still happen.
TEST_F(ControlTest, AFailingHandlerDoesNotStopTheControl) {
  button->on.MouseDown += []() { throw Error(5, "handler failed"); };
  MoveOnto(*button);
  Clear();
  EXPECT_NO_THROW(desktop->MouseDown());
  desktop->MouseUp();
  EXPECT_EQ(Count("paint 2"), 1);  // the reaction after the failing event still ran
  EXPECT_EQ(Count("Click"), 1);
}

// For each event a handler removes the button from the form while that event is being raised; the
// act must not throw and the form must end with no controls.
TEST_F(ControlTest, AHandlerMayDestroyTheControlDuringAnyEvent) {
  struct Row {
    const char* event;
    std::function<void(TestButton&, std::function<void()>)> connect;
    std::function<void(ControlTest&)> act;
  };
  auto press = [](ControlTest& t) {
    t.MoveOnto(*t.button);
    t.desktop->MouseDown();
    t.desktop->MouseUp();
  };
  const Row rows[] = {
      {"MouseDown", [](TestButton& b, auto kill) { b.on.MouseDown += kill; }, press},
      {"MouseUp", [](TestButton& b, auto kill) { b.on.MouseUp += kill; }, press},
      {"Click", [](TestButton& b, auto kill) { b.on.Click += kill; }, press},
      {"MouseOver", [](TestButton& b, auto kill) { b.on.MouseOver += kill; }, [](ControlTest& t) { t.MoveOnto(*t.button); }},
      {"MouseOut", [](TestButton& b, auto kill) { b.on.MouseOut += kill; },
       [](ControlTest& t) {
         t.MoveOnto(*t.button);
         t.MoveOff();
         t.app.AdvanceClock(10);
       }},
      {"KeyDown", [](TestButton& b, auto kill) { b.on.KeyDown += kill; },
       [](ControlTest& t) {
         t.button->SetFocus();
         t.desktop->PressKey(VK_SPACE);
       }},
      {"GotFocus", [](TestButton& b, auto kill) { b.on.GotFocus += kill; },
       [](ControlTest& t) { t.button->SetFocus(); }},
  };
  for (const Row& row : rows) {
    // Moves the pointer away first, so the new button does not start hovering.
    MoveOff();
    // Each row removes the button, so a fresh "Test1" is added whenever the last one is gone.
    if (form->Controls("Test1") == nullptr) button = &AddButton("Test1", 10, 10);
    TestButton* doomed = button;
    // The pointer is captured by value, so each handler removes the button of its own row.
    row.connect(*doomed, [this, doomed] { form->Remove(*doomed); });
    EXPECT_NO_THROW(row.act(*this)) << row.event;
    EXPECT_EQ(form->Controls("Test1"), nullptr) << row.event;
    EXPECT_EQ(form->ControlCount(), 0u) << row.event;
    // Lets the clock run on, so timers left by a removed button run out before the next row.
    app.AdvanceClock(20);
  }
}

}  // namespace

namespace {

// The pointer chosen on the control is applied to its window: a standard pointer by id, an icon as
// the custom pointer carrying the 8 by 8 image. Restoring vbDefault sets the window back.
TEST_F(ControlTest, MousePointerAndIconReachTheControlsWindow) {
  button->MousePointer(vbHourglass);
  EXPECT_EQ(WindowPointer(*button->GetWindow()).id, vbHourglass);

  PixelBuffer image(8, 8, 0xFF000000u);
  button->MouseIcon(std::make_shared<Picture>(PictureType::Icon, std::move(image)));
  EXPECT_EQ(button->MousePointer(), vbCustom);
  const PointerShape custom = WindowPointer(*button->GetWindow());
  EXPECT_EQ(custom.id, vbCustom);
  ASSERT_TRUE(custom.image);
  EXPECT_EQ(custom.image->width, 8);

  // A value outside the pointer constants is refused and the shape stays.
  EXPECT_EQ(ErrorNumberOf([&] { button->MousePointer(42); }), 380);
  // After the refused value the custom pointer is still in place.
  EXPECT_EQ(button->MousePointer(), vbCustom);
  button->MousePointer(vbDefault);
  EXPECT_EQ(WindowPointer(*button->GetWindow()).id, vbDefault);
}

}  // namespace
