// Assignments the property tables generate for the label, the check box, the option button, the
// scroll bar and the progress bar: a new value is stored, painted once when it shows and reported
// once under the stored key; the value already held paints and reports nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/labelprog_fixture.h"
#include <corvana/controls/basic/velaxp_check_box.h>
#include <corvana/controls/basic/velaxp_label.h>
#include <corvana/controls/basic/velaxp_option_button.h>
#include <corvana/controls/basic/velaxp_progress_bar.h>
#include <corvana/controls/basic/velaxp_scroll_bar.h>

namespace corvana {
namespace {

using Strings = std::vector<std::string>;

// Expected effect of a changing assignment on the form's window: Painted means exactly one more
// present, NotPainted means none at all.
enum class Shows { Painted, NotPainted };

// One row of a Check table: the name handed to SetProperty, the value to assign, and the key the
// change report must carry, which can differ from the name, as Forecolor reports ForeColor and
// AllowFColorOver reports DefaultForeColor.
struct Assignment {
  const char* property;
  Variant value;  // differs from the new control's value
  const char* key;
  Shows shows;
};

class PropertyAssignmentTest : public labelprog_test::FormFixture {
 public:
  // Counts the presents of the form's native window, so the difference taken around an assignment
  // tells how many times the form was shown again.
  int Presents() const { return desktop->Native(form->GetWindow().NativeId())->present_count; }

  // Each assignment twice: the first changes, the second holds the same value.
  void Check(Control& control, const std::string& name, const std::vector<Assignment>& rows) {
    // Each row starts with an empty change list and its own present count, so one row never sees
    // another row's reports or paints.
    for (const Assignment& row : rows) {
      SCOPED_TRACE(name + "." + row.property);
      changes.clear();
      const int before = Presents();
      control.SetProperty(row.property, row.value);
      // Pumps pending events so any paint the setter queued is presented before the count is read.
      app.DoEvents();
      EXPECT_TRUE(control.GetProperty(row.property) == row.value);
      // Exactly one report, built as the control's name, a space and the row's key: for the
      // label's Forecolor row that is "lbl ForeColor".
      EXPECT_EQ(changes, (Strings{name + " " + row.key}));
      EXPECT_EQ(Presents() - before, row.shows == Shows::Painted ? 1 : 0);

      changes.clear();
      const int held = Presents();
      // The same value a second time: the setter must see that nothing changed, so neither a
      // report nor a present may follow.
      control.SetProperty(row.property, row.value);
      app.DoEvents();
      EXPECT_TRUE(changes.empty());
      EXPECT_EQ(Presents(), held);
    }
  }
};

// Colour values travel as a signed 32-bit Variant built from RGB, the same form GetProperty must
// return for the equality check in Check.
Variant Colour(int r, int g, int b) { return Variant(static_cast<int32_t>(RGB(r, g, b))); }
Variant Long(int32_t v) { return Variant(v); }

TEST_F(PropertyAssignmentTest, LabelPaintsAndReportsOnlyChanges) {
  VelaXPLabel& label = Add<VelaXPLabel>("lbl", 10, 10, 120, 20);
  Show();
  // One picture object serves both the Picture and the PictureOver rows.
  const PicturePtr picture = std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(16, 16, 0));
  const Variant pictureValue = Variant::Object(picture);
  const auto P = Shows::Painted;
  const auto N = Shows::NotPainted;
  Check(label, "lbl",
        {{"BackColor", Colour(1, 2, 3), "BackColor", P},
         {"Picture", pictureValue, "Picture", P},
         {"ForeColorOver", Colour(4, 5, 6), "ForeColorOver", P},
         {"ForeColorDown", Colour(7, 8, 9), "ForeColorDown", P},
         {"GradientOnOver", Variant(true), "GradientOnOver", P},
         {"GradientColor1", Colour(10, 11, 12), "GradientColor1", P},
         {"GradientColor2", Colour(13, 14, 15), "GradientColor2", P},
         {"Forecolor", Colour(16, 17, 18), "ForeColor", P},
         {"Alignment", Long(TA_Right), "Alignment", P},
         {"XPBlend", Variant(true), "XPBlend", P},
         {"HyperLink", Variant("https://example.com"), "HiperLink", N},
         {"GradientColor3", Colour(19, 20, 21), "GradientColor3", P},
         {"AutoChangeBackColor", Variant(false), "AutoChangeBackColor", N},
         {"BorderColor", Colour(22, 23, 24), "BorderColor", P},
         {"AutoSize", Variant(false), "AutoSize", P},
         {"SoundClick", Variant("click.wav"), "SoundClick", N},
         {"SoundHover", Variant("hover.wav"), "SoundHover", N},
         {"AllowFColorOver", Variant(false), "DefaultForeColor", P},
         {"PictureOver", pictureValue, "PictureOver", P},
         {"UnderlineOnOver", Variant(true), "UnderlineOnOver", P},
         {"VerticalALignment", Long(xpTop), "VerticalALignment", P}});
}

TEST_F(PropertyAssignmentTest, CheckBoxAndOptionButtonPaintAndReportOnlyChanges) {
  VelaXPCheckBox& box = Add<VelaXPCheckBox>("chk", 10, 10, 120, 17);
  VelaXPOptionButton& option = Add<VelaXPOptionButton>("opt", 10, 40, 120, 17);
  Show();
  // Rows both classes take under the same keys; AutoChangeBackColor is the one that changes no
  // pixels.
  const std::vector<Assignment> shared = {
      {"BackColor", Colour(1, 2, 3), "BackColor", Shows::Painted},
      {"Forecolor", Colour(4, 5, 6), "ForeColor", Shows::Painted},
      {"Alignment", Long(AlignRight), "Alignment", Shows::Painted},
      {"AutoChangeBackColor", Variant(false), "AutoChangeBackColor", Shows::NotPainted},
  };
  Check(box, "chk", shared);
  // The check box reports DisabledColor under the key DisableColor and also has Locked, whose
  // change paints nothing.
  Check(box, "chk",
        {{"DisabledColor", Colour(7, 8, 9), "DisableColor", Shows::Painted},
         {"Locked", Variant(true), "Locked", Shows::NotPainted}});
  Check(option, "opt", shared);
  // The option button reports DisabledColor under its own name, unlike the check box.
  Check(option, "opt", {{"DisabledColor", Colour(7, 8, 9), "DisabledColor", Shows::Painted}});
}

// The two classes keep their rows in different orders: assignments alternating between them must
// each reach their own class's row.
TEST_F(PropertyAssignmentTest, SharedSettersReachEachClassesOwnRow) {
  VelaXPCheckBox& box = Add<VelaXPCheckBox>("chk", 10, 10, 120, 17);
  VelaXPOptionButton& option = Add<VelaXPOptionButton>("opt", 10, 40, 120, 17);
  Show();
  // Direct setters with no DoEvents between them still record their reports at once and in call
  // order.
  box.DisabledColor(RGB(1, 1, 1));
  option.DisabledColor(RGB(2, 2, 2));
  box.Forecolor(RGB(3, 3, 3));
  option.Forecolor(RGB(4, 4, 4));
  EXPECT_EQ(changes, (Strings{"chk DisableColor", "opt DisabledColor", "chk ForeColor", "opt ForeColor"}));
  EXPECT_EQ(box.DisabledColor(), RGB(1, 1, 1));
  EXPECT_EQ(option.DisabledColor(), RGB(2, 2, 2));
  EXPECT_EQ(box.Forecolor(), RGB(3, 3, 3));
  EXPECT_EQ(option.Forecolor(), RGB(4, 4, 4));
}

TEST_F(PropertyAssignmentTest, ProgressBarPaintsAndReportsOnlyChanges) {
  VelaXPProgressBar& bar = Add<VelaXPProgressBar>("pb", 10, 10, 200, 18);
  Show();
  const PicturePtr tile = std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(4, 4, 0));
  const auto P = Shows::Painted;
  Check(bar, "pb",
        {{"BrushStyle", Long(static_cast<int32_t>(BrushStyle::HS_SOLID)), "BrushStyle", P},
         {"Image", Variant::Object(tile), "Image", P},
         {"Max", Long(200), "Max", P},
         {"Min", Long(5), "Min", P},
         {"Orientation", Long(static_cast<int32_t>(cOrientation::Vertical)), "Orientation", P},
         {"ScrollingStyle", Long(static_cast<int32_t>(ProgressStyle::Smooth)), "Scrolling", P},
         {"ShowText", Variant(true), "ShowText", P},
         {"Text", Variant("Looking"), "text", P},
         {"BackColor", Colour(1, 2, 3), "BackColor", P},
         {"Speed", Long(20), "Speed", Shows::NotPainted},
         {"AutoChangeColorScheme", Variant(true), "AutoChangeColorScheme", P},
         {"HaveBorder", Variant(false), "HaveBorder", P}});
}

TEST_F(PropertyAssignmentTest, ScrollBarSchemePaintsAndReportsOnlyChanges) {
  VelaXPHScrollBar& bar = Add<VelaXPHScrollBar>("hsb", 10, 10, 200, 17);
  Show();
  // Picks whichever of the two schemes the new bar does not already use, so the assignment is a
  // real change and must report and paint.
  const XPTheme other = bar.ColorScheme() == xpSilver ? xpOliveGreen : xpSilver;
  Check(bar, "hsb", {{"ColorScheme", Long(other), "Colorscheme", Shows::Painted}});
}

}  // namespace
}  // namespace corvana
