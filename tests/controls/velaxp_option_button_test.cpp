// VelaXPOptionButton on a headless form: groups by container, the click, MouseOut, the looks and
// persistence.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include <corvana/controls/basic/velaxp_option_button.h>
#include "controls/check_fixture.h"
#include <corvana/framework/control_registry.h>
#include "framework/error_number.h"
#include <corvana/framework/form_file.h>
#include "framework/test_controls.h"
#include <corvana/platform/keys.h>

using namespace corvana;
using corvana::testing_support::CheckFixture;
using corvana::testing_support::ErrorNumberOf;
using corvana::testing_support::TestFrame;

namespace {

// kDot is the checked dot at the glyph's centre; kFaceRow6 is what an unchecked face shows at that
// same point.
constexpr OLE_COLOR kDot = RGB(33, 161, 33);
constexpr OLE_COLOR kFaceRow6 = RGB(238, 238, 235);

class OptionTest : public CheckFixture {
 public:
  // Each button is 100 x 17 pixels; with a null container it sits on the form itself, in the
  // form's own group.
  VelaXPOptionButton& AddOption(const std::string& name, int x, int y, Control* container = nullptr) {
    return Add<VelaXPOptionButton>(name, x, y, 100, 17, container);
  }
  TestFrame& AddFrame(const std::string& name, int x, int y) {
    // Placement takes 15 units per pixel, so the frame is 130 x 80 pixels.
    return form->Add<TestFrame>(name, Placement{.Left = x * 15, .Top = y * 15, .Width = 130 * 15, .Height = 80 * 15});
  }
  // Samples the pixel six right of and six below the glyph's top, where the dot is painted.
  OLE_COLOR DotOf(VelaXPOptionButton& o) { return Pixel(o, 6, GlyphTop(o) + 6); }
  // Counts how often one journal entry appears, for example how many Click lines one press raised.
  int Count(const std::string& entry) const { return static_cast<int>(std::count(journal.begin(), journal.end(), entry)); }
};

TEST_F(OptionTest, SettingOneClearsTheOthersOfItsContainer) {
  VelaXPOptionButton& a = AddOption("optA", 10, 10);
  VelaXPOptionButton& b = AddOption("optB", 10, 30);
  VelaXPOptionButton& c = AddOption("optC", 10, 50);
  Show();
  a.value(true);
  EXPECT_EQ(DotOf(a), kDot);
  b.value(true);
  EXPECT_FALSE(a.value());
  EXPECT_TRUE(b.value());
  EXPECT_FALSE(c.value());
  EXPECT_EQ(DotOf(a), kFaceRow6);
  EXPECT_EQ(DotOf(b), kDot);
  // optA reports Value twice, once when it is set and once when optB clears it; optC was never set
  // and reports nothing.
  EXPECT_EQ(changes, (Strings{"optA Value", "optA Value", "optB Value"}));
}

TEST_F(OptionTest, TwoFramesMakeTwoGroups) {
  TestFrame& left = AddFrame("fraLeft", 5, 5);
  TestFrame& right = AddFrame("fraRight", 150, 5);
  VelaXPOptionButton& a = AddOption("optA", 5, 10, &left);
  VelaXPOptionButton& b = AddOption("optB", 5, 40, &left);
  VelaXPOptionButton& c = AddOption("optC", 5, 10, &right);
  VelaXPOptionButton& d = AddOption("optD", 5, 40, &right);
  VelaXPOptionButton& onForm = AddOption("optForm", 10, 120);
  Show();
  // Each click sets a button in its own group only: the two frames and the form are three separate
  // groups.
  ClickOn(a);
  ClickOn(c);
  ClickOn(onForm);
  EXPECT_TRUE(a.value());
  EXPECT_TRUE(c.value());
  EXPECT_TRUE(onForm.value());
  ClickOn(b);
  EXPECT_FALSE(a.value());
  EXPECT_TRUE(b.value());
  EXPECT_TRUE(c.value()) << "the other frame's group is untouched";
  EXPECT_FALSE(d.value());
  EXPECT_TRUE(onForm.value()) << "the form's own group is untouched";
}

TEST_F(OptionTest, ClickingASetButtonRaisesClickAndChangesNothing) {
  VelaXPOptionButton& a = AddOption("optA", 10, 10);
  Show();
  // Clicking a button that is already set raises Click but no Value change.
  ClickOn(a);
  EXPECT_TRUE(a.value());
  changes.clear();
  journal.clear();
  ClickOn(a);
  EXPECT_TRUE(a.value());
  EXPECT_EQ(Count("optA Click"), 1);
  EXPECT_TRUE(changes.empty());
}

TEST_F(OptionTest, SpaceSelects) {
  VelaXPOptionButton& a = AddOption("optA", 10, 10);
  VelaXPOptionButton& b = AddOption("optB", 10, 30);
  // a is set before Show so that pressing Space moves the choice from a to b.
  a.value(true);
  Show();
  b.SetFocus();
  PressSpace();
  EXPECT_TRUE(b.value());
  EXPECT_FALSE(a.value());
  // Space raises KeyPress with code 32 and then Click, the same Click a mouse press raises.
  EXPECT_EQ(journal, (Strings{"optB KeyPress 32", "optB Click"}));
}

TEST_F(OptionTest, LeavingRaisesMouseOutOnceWithinOneTick) {
  VelaXPOptionButton& a = AddOption("optA", 10, 10);
  VelaXPOptionButton& b = AddOption("optB", 10, 30);
  int outs = 0;
  a.on.MouseOut += [&] { ++outs; };
  Show();
  // Focus goes to b, so a's looks come only from hovering and not from focus.
  b.SetFocus();
  MoveOnto(a, 5, 5);
  MoveOnto(a, 30, 8);
  // This is the hot ring colour on the glyph's second row; after the leave the same pixel returns
  // to the resting ring colour.
  EXPECT_EQ(Pixel(a, 6, GlyphTop(a) + 1), RGB(248, 179, 48));
  MoveOff();
  // The leave is noticed on the button's timer, not at once: 5 ms is enough for one tick, and 50
  // ms more raise no second MouseOut because the timer has stopped.
  EXPECT_EQ(outs, 0);
  app.AdvanceClock(5);
  EXPECT_EQ(outs, 1);
  EXPECT_EQ(Pixel(a, 6, GlyphTop(a) + 1), RGB(220, 220, 215));
  app.AdvanceClock(50);
  EXPECT_EQ(outs, 1);
  EXPECT_FALSE(a.TimerRunning());
}

TEST_F(OptionTest, PressAndDisabledLooks) {
  VelaXPOptionButton& a = AddOption("optA", 10, 10);
  VelaXPOptionButton& off = AddOption("optOff", 10, 30);
  off.value(true);
  off.Enabled(false);
  Show();
  // Disabled and set, both the dot and the ring take the same disabled colour.
  EXPECT_EQ(DotOf(off), RGB(202, 200, 187));
  EXPECT_EQ(Pixel(off, 4, GlyphTop(off)), RGB(202, 200, 187));
  MoveOnto(a);
  desktop->MouseDown();
  EXPECT_EQ(Pixel(a, 6, GlyphTop(a) + 1), RGB(176, 176, 167));
  // Outside the circle the pressed look leaves the back colour, read here from a point of the
  // button's device context.
  EXPECT_EQ(Pixel(a, 0, GlyphTop(a)), a.hDC().GetPixel(15, 1)) << "outside the circle shows the back colour";
  desktop->MouseUp();
  EXPECT_EQ(DotOf(a), kDot);
  // Clicking a also clears the disabled member of the group, whose unset face then paints white at
  // the dot.
  EXPECT_FALSE(off.value()) << "a disabled button of the group is cleared too";
  EXPECT_EQ(DotOf(off), RGB(255, 255, 255));
}

TEST_F(OptionTest, NewButtonTakesTheHostsBackColorNameAndFont) {
  form->BackColor(RGB(9, 8, 7));
  VelaXPOptionButton& a = AddOption("optNew", 10, 10);
  // A new button copies the host's back colour and font, and takes its own name as its caption.
  EXPECT_EQ(a.BackColor(), RGB(9, 8, 7));
  EXPECT_EQ(a.Caption(), "optNew");
  EXPECT_EQ(a.FontName(), form->Font().name);
  EXPECT_FLOAT_EQ(a.Fontsize(), static_cast<float>(form->Font().size));
}

TEST_F(OptionTest, FontNameIsAlwaysStoredAndFontSizeEightIsLeftOut) {
  VelaXPOptionButton& a = AddOption("optA", 10, 10);
  // Size 8 is not written to the bag, FontName is always written, and DisabledColor is left out
  // while it is at its default.
  a.Fontsize(8);
  PropertyBag bag;
  a.WriteProperties(bag);
  ASSERT_NE(bag.Find("FontName"), nullptr);
  EXPECT_EQ(bag.Find("FontSize"), nullptr);
  EXPECT_NE(bag.Find("DisabledColor") == nullptr, false) << "not stored while default";
  // Size 0 and an empty name are both refused with error number 380.
  EXPECT_EQ(ErrorNumberOf([&] { a.Fontsize(0); }), 380);
  EXPECT_EQ(ErrorNumberOf([&] { a.FontName(""); }), 380);
}

TEST_F(OptionTest, FormFileRoundTripKeepsEveryPropertyAndTheGroups) {
  TestFrame& frame = AddFrame("fraLeft", 5, 5);
  VelaXPOptionButton& a = AddOption("optA", 5, 10, &frame);
  VelaXPOptionButton& b = AddOption("optB", 10, 120);
  a.value(true);
  b.value(true);
  a.Caption("&Left");
  a.FontName("DejaVu Sans");
  a.Fontsize(11.5f);
  a.FontBold(true);
  a.Forecolor(RGB(1, 2, 3));
  a.DisabledColor(RGB(4, 5, 6));
  a.Alignment(AlignRight);
  a.BackStyle(BkTransparent);
  a.AutoChangeBackColor(false);
  a.ColorScheme(xpSilver);
  // A registry of its own holds the frame and option classes, so loading the text can recreate
  // both.
  ControlRegistry registry;
  registry.Register<TestFrame>();
  registry.Register<VelaXPOptionButton>();
  // Saves the whole form to text and loads it into a new form; every property of the class must
  // then read the same through its getter.
  std::unique_ptr<Form> loaded = FormFromText(app, FormToText(*form), {}, registry);
  auto* copy = dynamic_cast<VelaXPOptionButton*>(loaded->Controls("optA"));
  auto* other = dynamic_cast<VelaXPOptionButton*>(loaded->Controls("optB"));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(other, nullptr);
  for (const PropertyInfo& row : VelaXPOptionButton::StaticClass().Properties()) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(row.get(a) == row.get(*copy));
  }
  EXPECT_EQ(copy->Font().name, "DejaVu Sans");
  EXPECT_DOUBLE_EQ(copy->Font().size, 11.5);
  // optA in the frame and optB on the form both stay set after the reload, because they load into
  // different groups.
  EXPECT_TRUE(copy->value());
  EXPECT_TRUE(other->value());
}

TEST_F(OptionTest, RegisteredForFormFilesAndTheGallery) {
  const ControlClass* cls = ControlRegistry::Default().Find("VelaXPOptionButton");
  ASSERT_NE(cls, nullptr);
  // The property name Fontsize is stored under the key FontSize, while DisabledColor keeps its own
  // name as its key.
  EXPECT_EQ(cls->FindByName("Fontsize")->key, "FontSize");
  EXPECT_EQ(cls->FindByName("DisabledColor")->key, "DisabledColor");
}

}  // namespace
