// Golden pictures of the check box and the option button: whole controls, caption included, in the
// three schemes (controls/golden_picture.h says how to rewrite them).
#include <gtest/gtest.h>

#include <string>

#include <corvana/controls/basic/velaxp_check_box.h>
#include <corvana/controls/basic/velaxp_option_button.h>
#include "controls/check_fixture.h"
#include "controls/golden_picture.h"

using namespace corvana;

namespace {

struct GoldenRow {
  XPTheme scheme;
  const char* name;  // file name part: control_look
};

// Any scheme other than olive or silver, xpDefault included, is given the "blue" file name.
std::string SchemeFile(XPTheme scheme) {
  return scheme == xpOliveGreen ? "olive" : scheme == xpSilver ? "silver" : "blue";
}

// Gives each instance a name of the form scheme_control_look, for example blue_check_hot.
std::string GoldenName(const ::testing::TestParamInfo<GoldenRow>& info) {
  return SchemeFile(info.param.scheme) + "_" + info.param.name;
}

class CheckGoldens : public testing_support::CheckFixture, public ::testing::WithParamInterface<GoldenRow> {};

TEST_P(CheckGoldens, MatchesThePictureOnFile) {
  const GoldenRow& row = GetParam();
  const std::string look = row.name;
  CheckControl* shown = nullptr;
  // A second check box that receives the focus after Show, so the pictured control is painted
  // while the focus is elsewhere.
  auto& focus = form->Add<VelaXPCheckBox>("chkFocus", Placement{.Left = 150, .Top = 1500});
  // rfind at position 0 can only match at the start, so this tests whether the look begins with
  // "check".
  if (look.rfind("check", 0) == 0) {
    auto& c = Add<VelaXPCheckBox>("chkGolden", 10, 10, 110, 19);
    c.Caption("&Checked");
    c.MaxState(2);
    // The check_pressed look shows the Greyed value and the others show Checked; MaxState(2) on
    // the line above is what allows the third state.
    c.value(look == "check_pressed" ? Greyed : Checked);
    shown = &c;
  } else {
    auto& o = Add<VelaXPOptionButton>("optGolden", 10, 10, 110, 19);
    o.Caption("&Option");
    o.value(true);
    shown = &o;
  }
  shown->ColorScheme(row.scheme);
  Show();
  focus.SetFocus();
  // For the hot and pressed looks the pointer rests at (60, 9) inside the control; option_up
  // leaves it where it was.
  if (look != "option_up") MoveOnto(*shown, 60, 9);
  // The button is pressed but never released, so the picture is taken in the pressed look.
  if (look == "check_pressed") desktop->MouseDown();
  EXPECT_NO_FATAL_FAILURE(testing_support::CompareWithGolden(
      shown->GetWindow()->BackingStore(), "velaxp_" + look + "_" + SchemeFile(row.scheme)));
}

INSTANTIATE_TEST_SUITE_P(Looks, CheckGoldens,
                         ::testing::Values(GoldenRow{xpBlue, "check_hot"}, GoldenRow{xpBlue, "check_pressed"},
                                           GoldenRow{xpBlue, "option_up"}, GoldenRow{xpOliveGreen, "check_hot"},
                                           GoldenRow{xpOliveGreen, "check_pressed"},
                                           GoldenRow{xpOliveGreen, "option_up"}, GoldenRow{xpSilver, "check_hot"},
                                           GoldenRow{xpSilver, "check_pressed"}, GoldenRow{xpSilver, "option_up"}),
                         GoldenName);

}  // namespace
