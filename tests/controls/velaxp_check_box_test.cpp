// VelaXPCheckBox on a headless form: the value cycle by mouse, Space and MaxState, Locked, the
// looks input reaches, the painted layout, persistence and the recordset binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <corvana/controls/basic/velaxp_check_box.h>
#include "controls/check_fixture.h"
#include <corvana/data/recordset/recordset.h>
#include <corvana/framework/control_registry.h>
#include "framework/error_number.h"
#include <corvana/framework/form_file.h>
#include "framework/test_controls.h"
#include <corvana/platform/keys.h>

using namespace corvana;
using corvana::testing_support::CheckFixture;
using corvana::testing_support::ErrorNumberOf;

namespace {

// Google Test cases that drive VelaXPCheckBox through CheckFixture. Each test adds boxes to the
// fixture's form and shows it. It then feeds mouse, key and clock input through the fixture's
// desktop and app. Finally it checks the box's properties, the journal of raised events, the
// changes list of property reports, the errors list and sampled pixels. The colour constants are
// the exact values expected at chosen glyph pixels, so a palette change in the painter must be
// mirrored here. Tests that inspect the glyph usually focus a second box first, because focus
// alone paints the hot look.
constexpr OLE_COLOR kBlueFrame = RGB(28, 81, 128);
constexpr OLE_COLOR kFaceTop = RGB(220, 220, 215);
constexpr OLE_COLOR kHotOuter = RGB(248, 179, 48);
constexpr OLE_COLOR kPressedTop = RGB(176, 176, 167);
constexpr OLE_COLOR kTick = RGB(33, 161, 33);
constexpr OLE_COLOR kDisabledTick = RGB(202, 200, 187);

class CheckBoxTest : public CheckFixture {
 public:
  // The default name chkDone is the prefix that every journal and changes entry below is matched
  // against, so any second box must get another name.
  VelaXPCheckBox& AddBox(const std::string& name = "chkDone", int x = 10, int y = 10, int w = 120, int h = 17) {
    return Add<VelaXPCheckBox>(name, x, y, w, h);
  }
  // The glyph's pixel (gx, gy) in a left-aligned box.
  OLE_COLOR GlyphAt(VelaXPCheckBox& c, int gx, int gy) { return Pixel(c, gx, GlyphTop(c) + gy); }
  // Counts whole-entry matches, so Count("chkDone Click") never also counts "chkDone DblClick"
  // entries.
  int Count(const std::string& entry) const { return static_cast<int>(std::count(journal.begin(), journal.end(), entry)); }
};

// ---------------------------------------------------------------------------------------------
// The value cycle

struct CycleRow {
  // Set before Show and before the first click.
  int16_t maxState;
  // Expected value after the i-th click; its length is also the number of clicks made.
  std::vector<CheckTypes> afterEachClick;
};

class CheckBoxCycle : public CheckBoxTest, public ::testing::WithParamInterface<CycleRow> {};

// After click i the value must match the row and exactly i + 1 Click events must be journalled, so
// Click fires even when the value does not move.
TEST_P(CheckBoxCycle, EachClickAdvancesTheValueAndRaisesClickOnce) {
  const CycleRow& row = GetParam();
  VelaXPCheckBox& c = AddBox();
  c.MaxState(row.maxState);
  Show();
  for (size_t i = 0; i < row.afterEachClick.size(); ++i) {
    SCOPED_TRACE(i);
    ClickOn(c);
    EXPECT_EQ(c.value(), row.afterEachClick[i]);
    EXPECT_EQ(Count("chkDone Click"), static_cast<int>(i + 1));
  }
  // Consecutive ClickOn calls must not be read as a double click.
  EXPECT_EQ(Count("chkDone DblClick"), 0);
}

// Traces: MaxState 1 alternates Unchecked and Checked. MaxState 2 steps Unchecked to Checked to
// Greyed and back to Unchecked. MaxState 0 keeps Unchecked, yet each click still raises Click.
INSTANTIATE_TEST_SUITE_P(MaxStates, CheckBoxCycle,
                         ::testing::Values(CycleRow{1, {Checked, Unchecked, Checked}},
                                           CycleRow{2, {Checked, Greyed, Unchecked, Checked}},
                                           CycleRow{0, {Unchecked, Unchecked}}));

// Space reaches KeyPress with code 32 first, and Click plus the toggle follow it, in that order.
TEST_F(CheckBoxTest, SpaceClicksAfterKeyPress) {
  VelaXPCheckBox& c = AddBox();
  Show();
  c.SetFocus();
  PressSpace();
  EXPECT_EQ(c.value(), Checked);
  EXPECT_EQ(journal, (Strings{"chkDone KeyPress 32", "chkDone Click"}));
}

TEST_F(CheckBoxTest, KeyPressHandlerThatSwallowsSpaceKeepsTheValue) {
  VelaXPCheckBox& c = AddBox();
  // Zeroing the key by reference swallows it, so no Click and no toggle follow.
  c.on.KeyPress += [](int16_t& key) { key = 0; };
  Show();
  c.SetFocus();
  PressSpace();
  EXPECT_EQ(c.value(), Unchecked);
  EXPECT_EQ(Count("chkDone Click"), 0);
}

// A locked box still raises Click for both the mouse and Space, but its value stays and no
// property report is made.
TEST_F(CheckBoxTest, LockedRaisesClickButKeepsItsValue) {
  VelaXPCheckBox& c = AddBox();
  c.value(Checked);
  c.Locked(true);
  Show();
  ClickOn(c);
  c.SetFocus();
  PressSpace();
  EXPECT_EQ(c.value(), Checked);
  EXPECT_EQ(Count("chkDone Click"), 2);
  // The streamed message is only built when the expectation fails, so front() is never read from
  // an empty list.
  EXPECT_TRUE(changes.empty()) << changes.front();
}

// Two down/up pairs with no DoEvents between them make the second pair a double click. It raises
// DblClick but leaves the value at the single toggle from the first pair.
TEST_F(CheckBoxTest, DoubleClickRaisesDblClickAndDoesNotToggleAgain) {
  VelaXPCheckBox& c = AddBox();
  Show();
  MoveOnto(c);
  desktop->MouseDown();
  desktop->MouseUp();
  desktop->MouseDown();
  desktop->MouseUp();
  app.DoEvents();
  EXPECT_EQ(c.value(), Checked);
  EXPECT_EQ(Count("chkDone Click"), 1);
  EXPECT_EQ(Count("chkDone DblClick"), 1);
}

// Focus sits on the other box, so the toggle can only come from Alt+P matching the
// ampersand-marked letter in chkDone's caption.
TEST_F(CheckBoxTest, AccessKeyClicks) {
  VelaXPCheckBox& c = AddBox();
  c.Caption("&Paid");
  VelaXPCheckBox& other = AddBox("chkOther", 10, 40);
  Show();
  other.SetFocus();
  desktop->KeyDown(VK_MENU);
  desktop->PressKey('P');
  desktop->KeyUp(VK_MENU);
  app.DoEvents();
  EXPECT_EQ(c.value(), Checked);
  EXPECT_EQ(Count("chkDone Click"), 1);
}

// ---------------------------------------------------------------------------------------------
// Value assignment

TEST_F(CheckBoxTest, ValueAssignmentStoresTheAbsoluteValueAndReportsWithoutClick) {
  VelaXPCheckBox& c = AddBox();
  Show();
  // A negative value is stored by its absolute value, so -1 reads back as Checked.
  c.value(static_cast<CheckTypes>(-1));
  EXPECT_EQ(c.value(), Checked);
  c.value(Greyed);
  EXPECT_EQ(c.value(), Greyed);
  // Each assignment reports Value once, and none raises Click.
  EXPECT_EQ(changes, (Strings{"chkDone Value", "chkDone Value"}));
  EXPECT_EQ(Count("chkDone Click"), 0);
  // 3 is refused with error 380, and the stored value is left as it was.
  EXPECT_EQ(ErrorNumberOf([&] { c.value(static_cast<CheckTypes>(3)); }), 380);
  EXPECT_EQ(c.value(), Greyed);
  // Through the generic SetProperty path, -2 raises no error and the value reads Greyed
  // afterwards, which is also the absolute value of -2.
  EXPECT_EQ(ErrorNumberOf([&] { c.SetProperty("Value", Variant(int32_t(-2))); }), 0);
  EXPECT_EQ(c.value(), Greyed);
}

TEST_F(CheckBoxTest, MaxStateOutsideZeroToTwoIsRefused) {
  VelaXPCheckBox& c = AddBox();
  // Both bounds are refused with 380, and the default MaxState of 1 survives.
  EXPECT_EQ(ErrorNumberOf([&] { c.MaxState(3); }), 380);
  EXPECT_EQ(ErrorNumberOf([&] { c.MaxState(-1); }), 380);
  EXPECT_EQ(c.MaxState(), 1);
}

// ---------------------------------------------------------------------------------------------
// Looks

TEST_F(CheckBoxTest, HoverPaintsTheHotGlyphUntilTheTickFindsTheCursorGone) {
  VelaXPCheckBox& c = AddBox();
  VelaXPCheckBox& other = AddBox("chkOther", 10, 60);
  Show();
  other.SetFocus();
  EXPECT_EQ(GlyphAt(c, 1, 1), kFaceTop);
  // (60, 8) lies over the caption, not the glyph, so hovering anywhere on the box turns it hot and
  // starts the timer.
  MoveOnto(c, 60, 8);
  EXPECT_TRUE(c.IsHot());
  EXPECT_TRUE(c.TimerRunning());
  EXPECT_EQ(GlyphAt(c, 1, 1), kHotOuter);
  MoveOff();
  // Leaving the box does not repaint at once; the glyph stays hot until a timer tick notices the
  // cursor has gone.
  EXPECT_EQ(GlyphAt(c, 1, 1), kHotOuter);
  // After the clock advances, the tick clears the hot state, stops the timer and repaints the
  // plain face.
  app.AdvanceClock(5);
  EXPECT_FALSE(c.IsHot());
  EXPECT_FALSE(c.TimerRunning());
  EXPECT_EQ(GlyphAt(c, 1, 1), kFaceTop);
}

TEST_F(CheckBoxTest, PressPaintsThePressedGlyphAndReleaseTheNewValue) {
  VelaXPCheckBox& c = AddBox();
  VelaXPCheckBox& other = AddBox("chkOther", 10, 60);
  Show();
  other.SetFocus();
  MoveOnto(c);
  desktop->MouseDown();
  EXPECT_TRUE(c.IsPressed());
  // Pressed replaces hot, so the glyph shows the pressed colours rather than the hover ring.
  EXPECT_FALSE(c.IsHot());
  EXPECT_EQ(GlyphAt(c, 1, 1), kPressedTop);
  EXPECT_EQ(GlyphAt(c, 5, 9), RGB(228, 226, 214)) << "pressed face row 9, no tick yet";
  desktop->MouseUp();
  app.DoEvents();
  EXPECT_FALSE(c.IsPressed());
  EXPECT_EQ(GlyphAt(c, 1, 1), kFaceTop);
  EXPECT_EQ(GlyphAt(c, 5, 9), kTick);
  // Click is raised only after MouseUp, once DoEvents has run, and then the tick appears at glyph
  // pixel (5, 9).
  EXPECT_EQ(journal, (Strings{"chkDone MouseDown 1", "chkDone MouseUp 1", "chkDone Click"}));
}

TEST_F(CheckBoxTest, TheTimerKeepsThePressedLookWhileTheButtonIsHeldOutside) {
  VelaXPCheckBox& c = AddBox();
  Show();
  MoveOnto(c);
  desktop->MouseDown();
  MoveOff();
  // With the button still down outside the box, the timer keeps the pressed look instead of
  // dropping it on MoveOff.
  app.AdvanceClock(20);
  EXPECT_TRUE(c.IsPressed());
  EXPECT_EQ(GlyphAt(c, 1, 1), kPressedTop);
  desktop->MouseUp();
  // Releasing outside lets the next tick stop the timer without toggling or clicking.
  app.AdvanceClock(5);
  EXPECT_FALSE(c.TimerRunning());
  EXPECT_EQ(c.value(), Unchecked) << "released outside: no click";
}

TEST_F(CheckBoxTest, LeavingRunModeStopsHoverAndTheNextRunStartsItAgain) {
  VelaXPCheckBox& c = AddBox();
  VelaXPCheckBox& other = AddBox("chkOther", 10, 60);
  Show();
  other.SetFocus();
  MoveOnto(c, 40, 8);
  ASSERT_TRUE(c.TimerRunning());
  // Switching the form to design mode stops the timer, clears hot and repaints the plain face.
  form->UserMode(false);
  EXPECT_FALSE(c.TimerRunning());
  EXPECT_FALSE(c.IsHot());
  EXPECT_EQ(GlyphAt(c, 1, 1), kFaceTop);
  MoveOnto(c, 50, 8);
  // In design mode hovering never turns the box hot.
  EXPECT_FALSE(c.IsHot()) << "no hover look in the designer";
  form->UserMode(true);
  // Back in run mode, the next hover starts the timer again.
  MoveOnto(c, 60, 8);
  EXPECT_TRUE(c.TimerRunning());
  EXPECT_EQ(GlyphAt(c, 1, 1), kHotOuter);
}

TEST_F(CheckBoxTest, FocusPaintsTheHotLook) {
  VelaXPCheckBox& c = AddBox();
  VelaXPCheckBox& other = AddBox("chkOther", 10, 60);
  Show();
  other.SetFocus();
  // Gaining focus sets hot with no mouse involved, and losing it to the other box clears hot
  // again.
  c.SetFocus();
  EXPECT_TRUE(c.IsHot());
  EXPECT_EQ(GlyphAt(c, 1, 1), kHotOuter);
  other.SetFocus();
  EXPECT_FALSE(c.IsHot());
  EXPECT_EQ(GlyphAt(c, 1, 1), kFaceTop);
}

TEST_F(CheckBoxTest, DisabledBoxShowsTheDisabledGlyphAndItsCaptionInDisabledColor) {
  VelaXPCheckBox& c = AddBox("chkDone", 10, 10, 120, 20);
  c.Caption("WWW MMM");
  FontDesc large;
  // A large bold caption gives enough text pixels for the count of more than 10 below.
  large.size = 12;
  large.bold = true;
  c.Font(large);
  c.Forecolor(RGB(200, 0, 0));
  c.DisabledColor(RGB(0, 0, 200));
  c.value(Checked);
  c.Enabled(false);
  Show();
  // Hovering a disabled box must not change its disabled look.
  MoveOnto(c);
  // Both the frame corner and the tick pixel take the disabled tick colour.
  EXPECT_EQ(GlyphAt(c, 0, 0), kDisabledTick);
  EXPECT_EQ(GlyphAt(c, 5, 9), kDisabledTick);
  int disabled = 0, fore = 0;
  // The scan starts at column 17, where caption text begins. That keeps glyph pixels out of the
  // colour counts, so only the caption is tested for DisabledColor instead of Forecolor.
  for (int y = 0; y < c.ScaleHeight(); ++y)
    for (int x = 17; x < c.ScaleWidth(); ++x) {
      disabled += Pixel(c, x, y) == RGB(0, 0, 200);
      fore += Pixel(c, x, y) == RGB(200, 0, 0);
    }
  EXPECT_GT(disabled, 10);
  EXPECT_EQ(fore, 0);
}

TEST_F(CheckBoxTest, LayoutPlacesGlyphAndCaptionBySideAndCentresThem) {
  VelaXPCheckBox& c = AddBox("chkDone", 10, 10, 100, 25);
  c.Caption("WWW");
  c.Forecolor(RGB(200, 0, 0));
  c.BackColor(RGB(1, 2, 3));
  Show();
  // A 13-pixel glyph in a 25-pixel box is centred at top = (25 - 13) / 2 = 6, so its frame spans
  // rows 6 to 18 and row 5 is background.
  const int top = (25 - 13) / 2;
  EXPECT_EQ(Pixel(c, 0, top), kBlueFrame);
  EXPECT_EQ(Pixel(c, 12, top + 12), kBlueFrame);
  EXPECT_EQ(Pixel(c, 0, top - 1), RGB(1, 2, 3));
  // The left layout puts the glyph in columns 0 to 12, a gap in columns 13 to 16, and text from
  // column 17.
  EXPECT_EQ(Pixel(c, 14, 12), RGB(1, 2, 3)) << "the gap between glyph and caption";
  auto textColumns = [&](int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x)
      for (int y = 0; y < 25; ++y) n += Pixel(c, x, y) == RGB(200, 0, 0);
    return n;
  };
  EXPECT_GT(textColumns(17, 60), 0);
  EXPECT_EQ(textColumns(0, 17), 0);

  // Right alignment mirrors the layout: the glyph takes columns 87 to 99, the gap 83 to 86, and
  // the text ends before 83.
  c.Alignment(AlignRight);
  EXPECT_EQ(Pixel(c, 100 - 13, top), kBlueFrame);
  EXPECT_EQ(Pixel(c, 0, top), RGB(1, 2, 3));
  EXPECT_GT(textColumns(40, 83), 0) << "right-aligned text ends before the glyph's gap";
  EXPECT_EQ(textColumns(83, 100), 0);
}

TEST_F(CheckBoxTest, TransparentBackStyleShowsTheContainer) {
  auto& frame = form->Add<testing_support::TestFrame>(
      "fraOptions", Placement{.Left = 0, .Top = 0, .Width = 200 * 15, .Height = 100 * 15});
  VelaXPCheckBox& c = Add<VelaXPCheckBox>("chkDone", 10, 10, 120, 17, &frame);
  c.BackColor(RGB(1, 2, 3));
  Show();
  EXPECT_EQ(Pixel(c, 15, 1), RGB(1, 2, 3));
  c.BackStyle(BkTransparent);
  // Once transparent, the container's own paint shows through where the opaque back colour was,
  // while the glyph frame is still drawn.
  EXPECT_EQ(Pixel(c, 15, 1), RGB(200, 200, 200));
  EXPECT_EQ(Pixel(c, 0, GlyphTop(c)), kBlueFrame);
  // The container's next paint reaches the box.
  Surface container = frame.hDC();
  // The container is painted blue directly, then invalidated and updated, so the box shows the
  // container's latest pixels.
  container.FillRect(Rect{0, 0, 200, 100}, RGB(0, 0, 160));
  frame.GetWindow()->Invalidate();
  frame.GetWindow()->Update();
  EXPECT_EQ(Pixel(c, 15, 1), RGB(0, 0, 160));
  // Repainting the container after the box is removed must raise no errors, so the box must not
  // stay linked to its container.
  form->Remove(c);
  frame.GetWindow()->Invalidate();
  frame.GetWindow()->Update();
  EXPECT_TRUE(errors.empty());
}

TEST_F(CheckBoxTest, TransparentBoxFollowsTheFormsRepaints) {
  form->BackColor(RGB(10, 120, 40));
  VelaXPCheckBox& c = AddBox();
  c.BackStyle(BkTransparent);
  // With AutoChangeBackColor off, the stored BackColor stays at its default, yet the transparent
  // box still shows each new form colour.
  c.AutoChangeBackColor(false);
  Show();
  EXPECT_EQ(Pixel(c, 15, 1), RGB(10, 120, 40));
  form->BackColor(RGB(200, 30, 30));
  EXPECT_EQ(Pixel(c, 15, 1), RGB(200, 30, 30));
  EXPECT_EQ(c.BackColor(), 0x8000000Fu);
  c.BackStyle(BkOpaque);
  // Back to opaque, the stored default BackColor paints as the button-face system colour.
  EXPECT_EQ(Pixel(c, 15, 1), SystemColor(COLOR_BTNFACE));
}

TEST_F(CheckBoxTest, BackColorFollowsTheFormUnlessAutoChangeIsOff) {
  VelaXPCheckBox& follows = AddBox();
  VelaXPCheckBox& stays = AddBox("chkStays", 10, 40);
  stays.AutoChangeBackColor(false);
  Show();
  form->BackColor(RGB(10, 20, 30));
  // A following box takes the form's colour into its BackColor property and paints it, while the
  // other keeps the default.
  EXPECT_EQ(follows.BackColor(), RGB(10, 20, 30));
  EXPECT_EQ(Pixel(follows, 15, 1), RGB(10, 20, 30));
  EXPECT_EQ(stays.BackColor(), 0x8000000Fu);
}

TEST_F(CheckBoxTest, TheFormsSchemeReachesTheGlyph) {
  VelaXPCheckBox& c = AddBox();
  Show();
  form->ColorScheme(xpSilver);
  EXPECT_EQ(c.ColorScheme(), xpSilver);
  EXPECT_EQ(GlyphAt(c, 0, 0), RGB(118, 116, 146));
  // Once ColorSchemeAllowed is off, later form scheme changes no longer reach the glyph, which
  // keeps the silver frame colour.
  c.ColorSchemeAllowed(false);
  form->ColorScheme(xpOliveGreen);
  EXPECT_EQ(GlyphAt(c, 0, 0), RGB(118, 116, 146));
}

// ---------------------------------------------------------------------------------------------
// Persistence

TEST_F(CheckBoxTest, NewBoxTakesTheHostsNameAndFont) {
  FontDesc font;
  font.name = "DejaVu Sans";
  font.size = 10;
  font.bold = true;
  form->Font(font);
  VelaXPCheckBox& c = AddBox("chkNew");
  // A new box uses its name as caption and copies the form's font, and FontBold reflects that
  // font.
  EXPECT_EQ(c.Caption(), "chkNew");
  EXPECT_EQ(c.Font(), font);
  EXPECT_TRUE(c.FontBold());
  EXPECT_EQ(c.Forecolor(), 0u);
  EXPECT_EQ(c.BackColor(), 0x8000000Fu);
  EXPECT_EQ(c.MaxState(), 1);
  EXPECT_EQ(c.BackStyle(), BkOpaque);
}

TEST_F(CheckBoxTest, SavedBagLeavesOutDefaultsAndUsesTheStoredKeys) {
  VelaXPCheckBox& c = AddBox();
  // After an empty caption and Forecolor 0x80000012, only Font is written. Both count as defaults
  // for saving, even though a new box starts with its name and Forecolor 0.
  c.Caption("");
  c.Forecolor(0x80000012u);
  PropertyBag bag;
  c.WriteProperties(bag);
  std::vector<std::string> keys;
  for (const PropertyEntry& e : bag) keys.push_back(e.key);
  EXPECT_EQ(keys, (Strings{"Font"}));

  c.DisabledColor(RGB(1, 1, 1));
  c.value(Greyed);
  c.MaxState(2);
  c.Locked(true);
  PropertyBag changed;
  c.WriteProperties(changed);
  // DisabledColor is saved under the key DisableColor.
  for (const char* key : {"DisableColor", "Value", "MaxState", "Locked"}) EXPECT_NE(changed.Find(key), nullptr) << key;
}

TEST_F(CheckBoxTest, FormFileRoundTripKeepsEveryProperty) {
  VelaXPCheckBox& c = AddBox();
  c.Caption("&Paid");
  c.BackColor(RGB(1, 2, 3));
  c.Forecolor(RGB(4, 5, 6));
  c.DisabledColor(RGB(7, 8, 9));
  c.MaxState(2);
  c.value(Greyed);
  c.DataField("paid");
  c.Alignment(AlignRight);
  c.BackStyle(BkTransparent);
  c.AutoChangeBackColor(false);
  c.RightToLeft(true);
  c.Locked(true);
  c.FontItalic(true);
  c.FontUnderline(true);
  c.Unicode(true);
  c.MousePointer(2);
  c.ColorScheme(xpOliveGreen);
  c.ColorSchemeAllowed(false);
  c.Enabled(false);
  std::unique_ptr<Form> loaded = FormFromText(app, FormToText(*form));
  auto* copy = dynamic_cast<VelaXPCheckBox*>(loaded->Controls("chkDone"));
  ASSERT_NE(copy, nullptr);
  // Every registered property is compared by value between the original and the reloaded box.
  for (const PropertyInfo& row : VelaXPCheckBox::StaticClass().Properties()) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(row.get(c) == row.get(*copy));
  }
  EXPECT_TRUE(copy->Font().italic);
  EXPECT_FALSE(copy->Font().bold);
}

TEST_F(CheckBoxTest, StyleKeysReadAfterTheFontWin) {
  PropertyBag bag;
  FontDesc font;
  font.bold = true;
  bag.WriteProperty("Font", font);
  // The style key read after Font overrides the font's own style, so strikethrough turns on.
  bag.WriteProperty("FontStrikethru", Variant(true));
  bag.WriteProperty("Value", Variant(int32_t(-1)));
  auto box = std::make_unique<VelaXPCheckBox>();
  VelaXPCheckBox& c = static_cast<VelaXPCheckBox&>(form->Insert(std::move(box), "chkRead", Placement{}, &bag));
  // The bag holds no FontBold key, and the absent key reads False, clearing the bold that came
  // with Font.
  EXPECT_FALSE(c.FontBold()) << "an absent FontBold reads False";
  EXPECT_TRUE(c.Font().strikethrough);
  EXPECT_EQ(c.value(), Checked);
  // Loading the value from the bag reports no property change.
  EXPECT_TRUE(changes.empty());
}

TEST_F(CheckBoxTest, RegisteredForFormFilesAndTheGallery) {
  // The registry lookup uses the lowercase class name.
  const ControlClass* cls = ControlRegistry::Default().Find("velaxpcheckbox");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->FindByName("MaxState")->key, "MaxState");
  EXPECT_EQ(cls->FindByName("DisabledColor")->key, "DisableColor");
  // Creating by class name through the registry must produce a real VelaXPCheckBox.
  Control& made = form->Add("VelaXPCheckBox", "chkMade", Placement{}, ControlRegistry::Default());
  EXPECT_NE(dynamic_cast<VelaXPCheckBox*>(&made), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Data binding

class CheckBoxBinding : public CheckBoxTest {
 public:
  // Three records of (id, state, paid): (1, 1, true), (2, 2, false) and (3, Null, Null), so state
  // covers Checked, Greyed and Null.
  CheckBoxBinding() {
    rs = std::make_shared<Recordset>();
    rs->Fields().Append("id", adInteger);
    rs->Fields().Append("state", adInteger);
    rs->Fields().Append("paid", adBoolean);
    rs->Open();
    RecordsetLoader load = rs->Load();
    load.Int(1).Int(1).Bool(true).EndRow();
    load.Int(2).Int(2).Bool(false).EndRow();
    load.Int(3).Null().Null().EndRow();
    load.Finish();
  }
  // Shared with each box's DataSource.
  std::shared_ptr<Recordset> rs;
};

TEST_F(CheckBoxBinding, ShowsTheFieldOfEachRecord) {
  VelaXPCheckBox& c = AddBox();
  Show();
  // Setting DataField before DataSource still shows the first record once the source arrives.
  c.DataField("state");
  c.DataSource(rs);
  EXPECT_EQ(c.value(), Checked);
  EXPECT_EQ(GlyphAt(c, 5, 9), kTick);
  rs->MoveNext();
  EXPECT_EQ(c.value(), Greyed);
  rs->MoveNext();
  // A Null field shows as Unchecked.
  EXPECT_EQ(c.value(), Unchecked) << "Null";
  rs->MoveFirst();
  // Changing DataField re-reads the current record; a boolean true shows Checked and false shows
  // Unchecked.
  c.DataField("paid");
  EXPECT_EQ(c.value(), Checked);
  rs->MoveNext();
  EXPECT_EQ(c.value(), Unchecked);
  EXPECT_EQ(Count("chkDone Click"), 0);
  EXPECT_EQ(changes, (Strings{"chkDone DataField", "chkDone DataField"})) << "showing a record reports nothing";
  EXPECT_EQ(rs->EditMode(), adEditNone) << "showing a record writes nothing back";
}

TEST_F(CheckBoxBinding, ClickAndAssignmentWriteTheCurrentRecord) {
  VelaXPCheckBox& c = AddBox();
  c.MaxState(2);
  Show();
  c.DataSource(rs);
  c.DataField("state");
  // From the first record, Move(2) lands on the third, whose state is Null.
  rs->Move(2);  // the record whose state is Null
  // Null shows as Unchecked, so the click makes the box Checked and writes 1 into the field.
  ClickOn(c);
  EXPECT_EQ(CLng(rs->Fields().Item("state").Value()), 1);
  c.value(Greyed);
  EXPECT_EQ(CLng(rs->Fields().Item("state").Value()), 2);
  // Update commits the edit before moving, and the first record keeps its 1.
  rs->Update();
  rs->MoveFirst();
  EXPECT_EQ(CLng(rs->Fields().Item("state").Value()), 1) << "other records untouched";
}

TEST_F(CheckBoxBinding, NothingIsWrittenToAnEmptyRecordsetAndFieldErrorsAreSkipped) {
  auto empty = std::make_shared<Recordset>();
  empty->Fields().Append("state", adInteger);
  empty->Open();
  VelaXPCheckBox& c = AddBox();
  Show();
  c.DataField("state");
  c.DataSource(empty);
  // With no current record, nothing is written and no error is logged.
  c.value(Checked);
  EXPECT_EQ(c.value(), Checked);
  EXPECT_TRUE(errors.empty());

  c.DataSource(rs);
  c.DataField("nosuchfield");
  // A missing field logs an error, yet the value is still set and reported.
  c.value(Unchecked);
  EXPECT_EQ(c.value(), Unchecked);
  EXPECT_FALSE(errors.empty());
  EXPECT_EQ(changes.back(), "chkDone Value") << "the assignment still completes";
}

TEST_F(CheckBoxBinding, ABoxGoneBeforeItsRecordsetLeavesNoHandlerBehind) {
  VelaXPCheckBox& c = AddBox();
  c.DataField("state");
  c.DataSource(rs);
  // Removal must detach the box's MoveComplete handler, so the next move calls nothing.
  form->Remove(c);
  rs->MoveNext();
  EXPECT_EQ(rs->on.MoveComplete.HandlerCount(), 0u);
}

}  // namespace
