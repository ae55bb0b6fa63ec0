// Check box and option button samples. The option groups need containers; until the library has a
// frame control, a plain group box made here holds them (only the gallery places it).
#include "samples_checks.h"

#include <algorithm>
#include <string>

#include <corvana/controls/basic/velaxp_check_box.h>
#include <corvana/controls/basic/velaxp_option_button.h>
#include <corvana/render/primitives.h>
#include <corvana/render/text.h>

namespace corvana::gallery {

namespace {

// A container with a caption and a one-pixel frame, filled with its host's back colour.
class SampleGroupBox : public Control {
 public:
  // The event set handed to the Control base by reference in the constructor.
  Events on;
  SampleGroupBox() : Control(on) {}

  // Built once as a function-local static and returned by Class(), so every group box shares one
  // description. It cannot take focus, it can hold other controls, and it has one property.
  static const ControlClass& StaticClass() {
    static const ControlClass cls = ControlClass::Make<SampleGroupBox>(
        "SampleGroupBox", ControlTraits{.can_get_focus = false, .is_container = true},
        [](PropertyTable<SampleGroupBox>& t) {
          // Binds the Caption property to caption_, with an empty default.
          t.Add<std::string>("Caption", "Caption").Field(&SampleGroupBox::caption_).Default("");
        });
    return cls;
  }
  const ControlClass& Class() const override { return StaticClass(); }
  // Stores the text and reports the change under the property's name.
  void Caption(const std::string& value) {
    caption_ = value;
    Changed("Caption");
  }

 protected:
  // The steps run in order. First the whole box is filled, then the frame is drawn from y = 6 so
  // its top line runs through the caption row. Then a strip is cleared behind the caption's
  // measured width, and last the text is drawn over that strip.
  void Paint(Surface& s, uint8_t /*curStat*/) const override {
    const int w = scale_width_, h = scale_height_;
    s.FillRect(Rect{0, 0, w, h}, ResolveColor(AmbientBackColor()));
    FillOrFrameRect(s, Rect{0, 6, w, h}, RGB(208, 208, 191), RectMode::Frame);
    Rect text{8, 0, w - 8, 14};
    Rect measured = text;
    // DT_CALCRECT only measures: it writes the text's extent into `measured`, and `text` stays as
    // the rectangle for the real draw.
    DrawText(s, caption_, measured, DT_SINGLELINE | DT_CALCRECT);
    // Example: a caption measured to right 60 clears x 6 to 62, which breaks the frame's top line
    // there. On a box 50 wide the strip stops at x 48 instead.
    s.FillRect(Rect{6, 0, std::min(w - 2, measured.right + 2), 14}, ResolveColor(AmbientBackColor()));
    s.SetTextColor(RGB(0, 70, 213));
    DrawText(s, caption_, text, DT_SINGLELINE);
  }

 private:
  std::string caption_;
};

// kRow is the pitch between rows of samples, and kHeight is the height of every check and option
// control, both in pixels.
constexpr int kRow = 22;
constexpr int kHeight = 17;

// Turns a pixel rectangle of height kHeight into a twips placement; the container is left empty
// unless one is given.
Placement At(int x, int y, int w, Control* container = nullptr) {
  return Placement{.Left = PixelsToTwips(x), .Top = PixelsToTwips(y), .Width = PixelsToTwips(w),
                   .Height = PixelsToTwips(kHeight), .Container = container};
}

// The box is inserted before its options, so it already exists when they name it as their
// container. `box` keeps a reference after the unique_ptr moves into the form, which then owns the
// object.
void AddGroup(Form& form, const std::string& name, const std::string& caption, Rect bounds,
              const char* const (&options)[3], const std::string& prefix) {
  auto group = std::make_unique<SampleGroupBox>();
  SampleGroupBox& box = *group;
  form.Insert(std::move(group), name,
              Placement{.Left = PixelsToTwips(bounds.left), .Top = PixelsToTwips(bounds.top),
                        .Width = PixelsToTwips(bounds.Width()), .Height = PixelsToTwips(bounds.Height())},
              nullptr);
  box.Caption(caption);
  // Example: option i = 2 sits at (10, 62) and is 20 pixels narrower than the group.
  for (int i = 0; i < 3; ++i) {
    auto& option = form.Add<VelaXPOptionButton>(prefix + std::to_string(i + 1),
                                                At(10, 18 + i * kRow, bounds.Width() - 20, &box));
    option.Caption(options[i]);
    // Transparent back lets the group box's fill show behind each option.
    option.BackStyle(BkTransparent);
  }
}

}  // namespace

// Check boxes take the left half of `area` and the groups take the right half. Example: a
// 300-pixel area gives half = 150 and check boxes 142 wide; each box is at least 60 wide.
void AddCheckSamples(Form& form, XPTheme scheme, Rect area) {
  const int half = area.Width() / 2;
  const int checkWidth = std::max(60, half - 8);
  // The rows stack kRow apart from the top of the area, and each box takes the form's back colour.
  auto check = [&](const std::string& name, const std::string& caption, int row) -> VelaXPCheckBox& {
    auto& c = form.Add<VelaXPCheckBox>(name, At(area.left, area.top + row * kRow, checkWidth));
    c.Caption(caption);
    c.BackColor(form.BackColor());
    return c;
  };
  check("chkSampleUnchecked", "&Unchecked", 0);
  check("chkSampleChecked", "&Checked", 1).value(Checked);
  VelaXPCheckBox& greyed = check("chkSampleGreyed", "&Greyed (three states)", 2);
  // MaxState(2) allows the third state, and it is set before Greyed is assigned.
  greyed.MaxState(2);
  greyed.value(Greyed);
  check("chkSampleRight", "Right &aligned", 3).Alignment(AlignRight);
  VelaXPCheckBox& locked = check("chkSampleLocked", "&Locked", 4);
  locked.value(Checked);
  locked.Locked(true);
  VelaXPCheckBox& disabled = check("chkSampleDisabled", "&Disabled", 5);
  disabled.value(Checked);
  disabled.Enabled(false);

  // Each group gets half the height left after a 6-pixel gap, kept between 40 and 88 (three rows
  // from y = 18 plus 4). Example: a 200-pixel area gives 97, which is cut to 88.
  const int groupHeight = std::clamp((area.Height() - 6) / 2, 40, 18 + 3 * kRow + 4);
  const int groupLeft = area.left + half;
  // The groups stay at least 60 wide, even where that runs past the area's right edge.
  const int groupWidth = std::max(60, area.right - groupLeft);
  static const char* const shipping[3] = {"&Road", "Ra&il", "Ai&r"};
  static const char* const payment[3] = {"Car&d", "Cas&h", "&Transfer"};
  AddGroup(form, "fraSample1", "Shipping", Rect::FromSize(groupLeft, area.top, groupWidth, groupHeight), shipping,
           "optSampleShip");
  AddGroup(form, "fraSample2", "Payment",
           Rect::FromSize(groupLeft, area.top + groupHeight + 6, groupWidth, groupHeight), payment, "optSamplePay");
  // One choice set in each group: the two groups do not clear each other.
  static_cast<VelaXPOptionButton*>(form.Controls("optSampleShip1"))->value(true);
  static_cast<VelaXPOptionButton*>(form.Controls("optSamplePay2"))->value(true);
  // Disabled so the disabled option look shows.
  form.Controls("optSampleShip3")->Enabled(false);

  // Only controls that are CheckControls and already have a window take the scheme, so the group
  // boxes are passed over.
  for (Control* c : form.Controls()) {
    if (dynamic_cast<CheckControl*>(c) != nullptr && c->GetWindow() != nullptr) c->ColorScheme(scheme);
  }
}

}  // namespace corvana::gallery
