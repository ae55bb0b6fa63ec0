// The button's stored format through its property table: keys, read defaults of absent keys, the
// keys left out of a saved bag, scheme colours of new buttons and scheme assignments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <corvana/controls/basic/velaxp_button.h>
#include <corvana/framework/form.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/render/picture.h>

namespace corvana {
namespace {

using Strings = std::vector<std::string>;

// A form whose font is not the default one, so that a button's ambient font is recognisable.
class ButtonStorage : public ::testing::Test {
 protected:
  // The headless backend with a virtual clock gives the form a screen and clock without a real
  // display, and app is built before the constructor body, so the form made there can be handed
  // it.
  ButtonStorage() : app(std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, ClockKind::Virtual)) {
    form = std::make_unique<Form>(app, FormOptions{.Width = 6000, .Height = 4500});
    // The font is set before any button is added, which is why restored buttons in later tests are
    // expected to report ambientFont.
    form->Font(ambientFont);
    // Each change is logged as the control name and the stored key, e.g. "Command1 XColorScheme";
    // tests clear the log just before the step they check.
    form->on.PropertyChanged += [this](std::string& name, std::string& key) { changes.push_back(name + " " + key); };
  }

  VelaXPButton& Add(const std::string& name = "Command1") {
    return form->Add<VelaXPButton>(name, Placement{.Left = 150, .Top = 150, .Width = 1200, .Height = 450});
  }
  // A button restored from `bag`, as a form file restores it.
  VelaXPButton& Restored(const PropertyBag& bag, const std::string& name = "Command1") {
    // Add runs first, so the button already has its creation values, but ReadProperties still
    // gives every absent key its read default: an empty bag yields MaskColor RGB(192, 192, 192),
    // where a new button has 0xFF00FF.
    VelaXPButton& b = Add(name);
    b.ReadProperties(bag);
    return b;
  }
  static bool Grey(const VelaXPButton& b) {
    // NGREY has no property name, so its value is only reachable through its table row's getter,
    // which returns a variant that CBool turns into a bool.
    return CBool(std::get<Variant>(VelaXPButton::StaticClass().FindByKey("NGREY")->get(b)));
  }

  const FontDesc ambientFont{"Verdana", 9, true};
  Application app;
  std::unique_ptr<Form> form;
  Strings changes;
};

TEST_F(ButtonStorage, KeysAreUniqueAndFoundInAnyCase) {
  const ControlClass& cls = VelaXPButton::StaticClass();
  for (const PropertyInfo& row : cls.Properties()) {
    // Lookup ignores case, so each row being found as itself shows that no earlier row has a key
    // equal to it apart from case.
    EXPECT_EQ(cls.FindByKey(row.key), &row) << row.key;
  }
  ASSERT_NE(cls.FindByKey("bcol"), nullptr);
  EXPECT_EQ(cls.FindByKey("bcol")->name, "BackColor");
  EXPECT_EQ(cls.FindByKey("xcolorscheme")->name, "ColorScheme");
  // NGREY is a stored key with no public property behind it.
  EXPECT_EQ(cls.FindByKey("NGREY")->name, "");
  EXPECT_EQ(cls.FindByKey("BackColor"), nullptr);  // keys, not property names
}

TEST_F(ButtonStorage, EmptyBagReadsTheReadDefaults) {
  const VelaXPButton& l = Restored(PropertyBag{});
  // With no stored caption, the caption falls back to the control's name.
  EXPECT_EQ(l.Caption(), "Command1");
  EXPECT_EQ(l.Font(), ambientFont);
  EXPECT_EQ(l.Forecolor(), 0x80000012u);
  EXPECT_EQ(l.ForeOver(), 0x80000012u);
  EXPECT_EQ(l.BackColor(), RGB(241, 241, 237));
  EXPECT_EQ(l.MaskColor(), RGB(192, 192, 192));
  EXPECT_TRUE(l.UseMaskColor());
  EXPECT_FALSE(l.GradientColor());
  EXPECT_EQ(l.GradientColor1(), RGB(217, 235, 255));
  EXPECT_EQ(l.GradientColor2(), RGB(255, 255, 255));
  EXPECT_EQ(l.CaptionAlignment(), TA_Center);
  EXPECT_EQ(l.DropDownWidth(), 15);
  EXPECT_EQ(l.OffsetLeft(), 1);
  EXPECT_TRUE(l.ShowFocusRect());
  EXPECT_TRUE(l.Enabled());
  EXPECT_EQ(l.Picture(), nullptr);
}

TEST_F(ButtonStorage, HoverColoursFollowTheColoursJustRead) {
  PropertyBag bag;
  // The two keys are written in different cases, so reading also matches keys regardless of case.
  bag.Write("fcol", uint32_t(RGB(1, 2, 3)));
  bag.Write("BCOL", uint32_t(RGB(233, 232, 213)));
  const VelaXPButton& l = Restored(bag);
  // FCOLO and BCOLO are absent, so each hover colour takes the value of the colour read just
  // before it.
  EXPECT_EQ(l.ForeOver(), RGB(1, 2, 3));
  EXPECT_EQ(l.BackColor(), RGB(233, 232, 213));
  EXPECT_EQ(l.BackOver(), RGB(233, 232, 213));
}

TEST_F(ButtonStorage, FreshButtonSavesOnlyWhatDiffers) {
  PropertyBag bag;
  Add().WriteProperties(bag);
  // These keys are stored even for an untouched button; GradientColor is among them because a new
  // button has it true, while false is left out, as GradientColourSavedFalseReloadsFalse shows.
  for (const char* stored : {"FONT", "UMCOL", "MCOL", "GradientColor", "GradientColor1", "GradientColor2", "MPTR"}) {
    EXPECT_TRUE(bag.Contains(stored)) << stored;
  }
  // Kept whatever their value, since their two defaults differ: a black Forecolor left out would
  // read back as the system button-text colour, the hover colours as the colours just read.
  for (const char* always : {"FCOL", "FCOLO", "BCOLO"}) EXPECT_TRUE(bag.Contains(always)) << always;
  // A new button's values for these keys equal their write defaults, so nothing is stored for
  // them.
  for (const char* absent : {"Caption", "BCOL", "SOFT", "FX", "XColorScheme", "Style", "DropDownWidth",
                             "CaptionAlignment", "BinaryImageNormal", "Enabled", "FOCUSR", "MICON", "SoundClick",
                             "SoundHover", "ColorSchemeAllowed", "OLEDropMode"}) {
    EXPECT_FALSE(bag.Contains(absent)) << absent;
  }
  // Without a picture there is nothing to store.
  for (const char* none : {"PICN", "PictureOver"}) EXPECT_FALSE(bag.Contains(none)) << none;
}

TEST_F(ButtonStorage, EverythingWrittenReadsBackAsWritten) {
  // DefaultScheme is global: the button is created under xpSilver, and the default is then set
  // back to xpBlue, so the restored button can only get xpSilver from the bag.
  DefaultScheme(xpSilver);
  VelaXPButton& l = Add();
  DefaultScheme(xpBlue);
  // The caption contains a literal "&&" and an access-key marker, checking that both survive the
  // round trip unchanged.
  l.Caption("Save && E&xit");
  l.Forecolor(RGB(10, 20, 30));
  l.ForeOver(0);                  // equal to its write default, but reads as Forecolor when left out
  l.BackOver(RGB(241, 241, 237));  // equal to its write default, but reads as BackColor when left out
  l.GradientColor(false);
  l.GradientColor1(0);  // black reloads as RGB(217, 235, 255) when left out
  l.GradientColor2(0);
  l.Picture(std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(2, 2, 0xFF00FF00)));
  l.PicturePosition(cbBottom);
  // NGREY has no setter, so the test writes it through its row's restore function.
  VelaXPButton::StaticClass().FindByKey("NGREY")->restore(l, Variant(true));
  l.CaptionStyle(cbEngraved);
  l.OffsetLeft(3);
  l.AllowState(true);
  l.State(true);
  l.CaptionAlignment(TA_Right);
  l.Style(Office2007);
  l.BinaryImage(true);
  l.SetBinaryImageNormal({1, 2, 3});
  l.DropDownButton(true);
  l.DropDownWidth(18);
  l.RightToLeft(true);
  l.Unicode(true);
  l.SoftBevel(true);
  l.XPBlendPicture(true);
  l.GradientHover(true);
  l.Enabled(false);
  l.ShowFocusRect(false);
  PropertyBag bag;
  l.WriteProperties(bag);
  // The copy is restored under the xpBlue default, under a second name so that it does not clash
  // with the first button.
  const VelaXPButton& r = Restored(bag, "Command2");
  EXPECT_EQ(r.Caption(), l.Caption());
  EXPECT_EQ(r.Forecolor(), l.Forecolor());
  EXPECT_EQ(r.ForeOver(), 0u);
  // BackColor was never set, so this is xpSilver's face colour from creation, carried through the
  // bag.
  EXPECT_EQ(r.BackColor(), RGB(233, 232, 213));
  EXPECT_EQ(r.BackOver(), RGB(241, 241, 237));
  EXPECT_FALSE(r.GradientColor());
  EXPECT_EQ(r.GradientColor1(), 0u);
  EXPECT_EQ(r.GradientColor2(), 0u);
  // 0xFF00FF is the mask colour every new button gets, kept here through the write and read.
  EXPECT_EQ(r.MaskColor(), 0xFF00FFu);
  ASSERT_NE(r.Picture(), nullptr);
  EXPECT_EQ(r.Picture()->Width(), 2);
  // No hover picture was set, so nothing was written for it and it reads back as null.
  EXPECT_EQ(r.PictureOver(), nullptr);
  EXPECT_EQ(r.PicturePosition(), cbBottom);
  EXPECT_TRUE(Grey(r));
  EXPECT_EQ(r.CaptionStyle(), cbEngraved);
  EXPECT_EQ(r.OffsetLeft(), 3);
  EXPECT_EQ(r.ColorScheme(), xpSilver);
  EXPECT_TRUE(r.AllowState() && r.State());
  EXPECT_EQ(r.CaptionAlignment(), TA_Right);
  EXPECT_EQ(r.Style(), Office2007);
  EXPECT_TRUE(r.BinaryImage());
  EXPECT_EQ(r.BinaryImageNormal(), l.BinaryImageNormal());
  EXPECT_TRUE(r.BinaryImageOver().empty());
  EXPECT_TRUE(r.DropDownButton());
  EXPECT_EQ(r.DropDownWidth(), 18);
  EXPECT_TRUE(r.RightToLeft() && r.Unicode() && r.SoftBevel() && r.XPBlendPicture() && r.GradientHover());
  EXPECT_FALSE(r.Enabled());
  EXPECT_FALSE(r.ShowFocusRect());
  // The button never got its own font, so the stored font is the form's.
  EXPECT_EQ(r.Font(), ambientFont);
}

TEST_F(ButtonStorage, GradientColourSavedFalseReloadsFalse) {
  VelaXPButton& l = Add();
  l.GradientColor(false);
  PropertyBag bag;
  l.WriteProperties(bag);
  EXPECT_FALSE(bag.Contains("GradientColor"));
  // The absent key reads as false, matching what was saved.
  EXPECT_FALSE(Restored(bag, "Command2").GradientColor());
}

TEST_F(ButtonStorage, NewButtonTakesTheSchemeColours) {
  struct Case {
    XPTheme scheme;
    OLE_COLOR face, base;
  };
  const Case cases[] = {{xpBlue, RGB(241, 241, 237), RGB(129, 169, 226)},
                        {xpOliveGreen, RGB(233, 232, 213), RGB(170, 184, 131)},
                        {xpSilver, RGB(233, 232, 213), RGB(178, 180, 191)},
                        {xpDefault, RGB(241, 241, 237), RGB(129, 169, 226)}};
  int n = 0;
  for (const Case& c : cases) {
    // The trace labels any failure with the scheme of the case being checked.
    SCOPED_TRACE(c.scheme);
    DefaultScheme(c.scheme);
    const VelaXPButton& l = Add("Command" + std::to_string(++n));
    // Resetting the default right after Add shows the button keeps the scheme it was created
    // under.
    DefaultScheme(xpBlue);
    EXPECT_EQ(l.ColorScheme(), c.scheme);  // -1 stays until a scheme is assigned
    EXPECT_EQ(l.BackColor(), c.face);
    EXPECT_EQ(l.BackOver(), c.face);
    // The second gradient colour is the scheme's base colour, while the first is always white for
    // a new button.
    EXPECT_EQ(l.GradientColor2(), c.base);
    EXPECT_EQ(l.GradientColor1(), RGB(255, 255, 255));
    EXPECT_EQ(l.MaskColor(), 0xFF00FFu);
    EXPECT_TRUE(l.GradientColor());
    EXPECT_EQ(l.Caption(), "Command" + std::to_string(n));
  }
}

TEST_F(ButtonStorage, SchemeAssignment) {
  VelaXPButton& l = Add();
  // Setting a colour by hand first shows whether the scheme assignment below overwrites it.
  l.BackColor(RGB(1, 1, 1));
  changes.clear();
  l.ColorScheme(xpDefault);  // -1 is blue: unchanged, colours kept
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(l.BackColor(), RGB(1, 1, 1));
  l.ColorScheme(xpOliveGreen);
  // The colours change too, but only one change, for the scheme key, is reported.
  EXPECT_EQ(changes, (Strings{"Command1 XColorScheme"}));
  EXPECT_EQ(l.ColorScheme(), xpOliveGreen);
  EXPECT_EQ(l.BackColor(), RGB(233, 232, 213));
  EXPECT_EQ(l.GradientColor2(), RGB(170, 184, 131));
  // Assigning xpDefault now stores xpBlue and brings back blue's face colour, because the button's
  // scheme is no longer -1.
  l.ColorScheme(xpDefault);
  EXPECT_EQ(l.ColorScheme(), xpBlue);
  EXPECT_EQ(l.BackOver(), RGB(241, 241, 237));
}

}  // namespace
}  // namespace corvana
