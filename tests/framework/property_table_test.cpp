// Rows that declare what an assignment does: the setters the table generates from them, the rows
// of the control base's members, and restoring without side effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/error_number.h"
#include "framework/test_controls.h"
#include <corvana/framework/common_properties.h>
#include <corvana/framework/property_table.h>

namespace corvana::testing_support {
namespace {

using Strings = std::vector<std::string>;

// A swatch: one row per effect, two rows of the base, and journals of what each step did.
class Swatch : public Control {
 public:
  Events on;
  Swatch() : Control(on) {}

  static const ControlClass& StaticClass() {
    // Built once, on first call. Each row ties a property name to a bag key, a field, what an
    // assignment triggers and its defaults. The two AddCommonProperty rows reuse the base's
    // Enabled and Font members under this class's keys.
    static const ControlClass cls = ControlClass::Make<Swatch>("Swatch", ControlTraits{}, [](PropertyTable<Swatch>& t) {
      t.Add<OLE_COLOR>("Colour", "COL").Field(&Swatch::colour_).OnAssign(PropertyEffect::Repaint).Default(0);
      AddCommonProperty(t, CommonProperties::Enabled, "Enabled").Default(true).Initial(true);
      t.Add<std::string>("Text", "Text").Field(&Swatch::text_).OnAssign(PropertyEffect::Layout).Default("");
      t.Add<bool>("Rounded", "RND").Field(&Swatch::rounded_).OnAssign(PropertyEffect::Shape).Default(false);
      t.Add<int16_t>("Tag", "TAG").Field(&Swatch::tag_).OnAssign(PropertyEffect::None).Default(0);
      // Font's read default is the host's ambient font, taken from the control at read time.
      AddCommonProperty(t, CommonProperties::Font, "FONT").ReadDefault([](const Swatch& c) { return c.AmbientFont(); });
    });
    return cls;
  }
  const ControlClass& Class() const override { return StaticClass(); }

  OLE_COLOR Colour() const { return colour_; }
  // The class setter delegates to the row, so it stores the value, runs the row's effect and
  // reports the change just as SetProperty does.
  void Colour(OLE_COLOR value) { AssignRow<"Colour">(*this, value); }
  const std::string& Text() const { return text_; }
  void Text(const std::string& value) { AssignRow<"Text">(*this, value); }
  bool Rounded() const { return rounded_; }
  int16_t Tag() const { return tag_; }

  // Journal of paint, layout and shape calls. It is mutable because the const Paint and
  // WindowShape append to it.
  mutable Strings steps;

 protected:
  void Paint(Surface& surface, uint8_t) const override {
    steps.push_back("paint");
    surface.FillRect(Rect{0, 0, surface.Width(), surface.Height()}, colour_);
  }
  void Layout() override { steps.push_back("layout"); }
  // Rounded picks the wider corner cut. The first test checks this through a pixel near the
  // top-left corner falling outside the region.
  std::optional<Region> WindowShape(int width, int height) const override {
    steps.push_back("shape");
    return CutCornerRegion(width, height, rounded_ ? CornerCut::Wide : CornerCut::Standard);
  }

 private:
  OLE_COLOR colour_ = 0;
  std::string text_;
  bool rounded_ = false;
  int16_t tag_ = 0;
};

class PropertyTableTest : public FormFixture {
 public:
  // Shows the form and runs pending events, then clears the journal so each test starts with no
  // recorded steps.
  PropertyTableTest() {
    MakeForm();
    // Each report is recorded as control name and bag key, for example "sw COL".
    form->on.PropertyChanged += [this](std::string& name, std::string& key) { reports.push_back(name + " " + key); };
    // Placement uses 15 units per pixel, the scale AddButton also uses: the swatch sits at (10,
    // 10) pixels and is 60 x 30 pixels.
    swatch = &form->Add<Swatch>("sw", Placement{.Left = 150, .Top = 150, .Width = 60 * 15, .Height = 30 * 15});
    form->Show();
    app.DoEvents();
    swatch->steps.clear();
  }

  Swatch* swatch = nullptr;
  Strings reports;
};

TEST_F(PropertyTableTest, GeneratedSetterStoresRunsItsEffectOnceAndReportsOnce) {
  struct Row {
    const char* name;
    Variant value;
    Strings steps;
    const char* report;
  };
  // Each row gives a value, the steps its effect must cause and the single report. Layout and
  // Shape are each followed by one paint, and None causes no step.
  const Row rows[] = {
      {"Colour", Variant(int32_t{0x0000FF}), {"paint"}, "sw COL"},
      {"Text", Variant("Hello"), {"layout", "paint"}, "sw Text"},
      {"Rounded", Variant(true), {"shape", "paint"}, "sw RND"},
      {"Tag", Variant(int16_t{7}), {}, "sw TAG"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    swatch->steps.clear();
    reports.clear();
    swatch->SetProperty(row.name, row.value);
    EXPECT_TRUE(swatch->GetProperty(row.name) == row.value);
    EXPECT_EQ(swatch->steps, row.steps);
    EXPECT_EQ(reports, (Strings{row.report}));

    swatch->steps.clear();
    reports.clear();
    // Assigning the value already held must cause no step and no report.
    swatch->SetProperty(row.name, row.value);
    EXPECT_TRUE(swatch->steps.empty());
    EXPECT_TRUE(reports.empty());
  }
  EXPECT_TRUE(swatch->Rounded());
  // Rounded is now true, so the wide cut leaves out pixel (3, 0).
  EXPECT_FALSE(swatch->GetWindow()->WindowRegion()->Contains(Point{3, 0}));
  // The Colour row stored 0x0000FF, which RGB(255, 0, 0) equals, so the face is painted red.
  EXPECT_EQ(swatch->hDC().GetPixel(30, 15), RGB(255, 0, 0));
}

TEST_F(PropertyTableTest, ClassSetterIsTheGeneratedOne) {
  swatch->Colour(RGB(0, 128, 0));
  swatch->Text("Hi");
  // Colour causes one paint, and Text a layout and then a paint. Repeating both calls adds
  // nothing, which keeps the counts at 3 and 2.
  EXPECT_EQ(swatch->steps, (Strings{"paint", "layout", "paint"}));
  EXPECT_EQ(reports, (Strings{"sw COL", "sw Text"}));
  EXPECT_EQ(swatch->hDC().GetPixel(30, 15), RGB(0, 128, 0));
  swatch->Colour(RGB(0, 128, 0));
  swatch->Text("Hi");
  EXPECT_EQ(swatch->steps.size(), 3u);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(PropertyTableTest, RestoringFromABagFiresNothing) {
  PropertyBag bag;
  bag.WriteProperty("COL", Variant(int32_t{0x00FF00}));
  bag.WriteProperty("Text", Variant("Restored"));
  bag.WriteProperty("RND", Variant(true));
  bag.WriteProperty("TAG", Variant(int16_t{3}));
  // Reading from the bag sets the fields with no effect steps and no PropertyChanged reports.
  swatch->ReadProperties(bag);
  EXPECT_TRUE(swatch->steps.empty());
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(swatch->Colour(), 0x00FF00u);
  EXPECT_EQ(swatch->Text(), "Restored");
  EXPECT_TRUE(swatch->Rounded());
  EXPECT_EQ(swatch->Tag(), 3);
}

TEST_F(PropertyTableTest, BaseRowsKeepTheBaseSetterAndTheClassKey) {
  const ControlClass& cls = Swatch::StaticClass();
  // The Font row added through AddCommonProperty is found by this class's key but keeps the base
  // property name.
  ASSERT_NE(cls.FindByKey("FONT"), nullptr);
  EXPECT_EQ(cls.FindByKey("FONT")->name, "Font");
  EXPECT_EQ(cls.FindByKey("FONT")->type, PropertyType::Font);
  EXPECT_EQ(cls.FindByName("Enabled")->type, PropertyType::Boolean);

  // The base's own setter runs: it disables the window too.
  swatch->SetProperty("Enabled", Variant(false));
  EXPECT_FALSE(swatch->Enabled());
  EXPECT_FALSE(swatch->GetWindow()->Enabled());
  EXPECT_EQ(reports, (Strings{"sw Enabled"}));
  FontDesc font{"Tahoma", 14, true};
  swatch->SetProperty("Font", PropertyValue(font));
  EXPECT_EQ(swatch->Font(), font);
  // The report names the bag key FONT, not the property name.
  EXPECT_EQ(reports.back(), "sw FONT");

  PropertyBag bag;
  // Enabled False differs from its default True, so it is written, and the font is written under
  // FONT.
  swatch->WriteProperties(bag);
  EXPECT_FALSE(CBool(bag.ReadProperty("Enabled", Variant(true))));
  EXPECT_EQ(bag.ReadProperty("FONT", FontDesc{}), font);
}

TEST_F(PropertyTableTest, UnknownRowOrSetterWithEffectIsRefused) {
  // A row name the table lacks fails at run time with error number 438.
  EXPECT_EQ(ErrorNumberOf([&] { AssignRow<"NoSuchThing">(*swatch, 1); }), 438);
  // A row that has both a setter and an OnAssign effect makes class creation fail, with error
  // number 5.
  struct Both : Swatch {
    static void Define(PropertyTable<Both>& t) {
      t.Add<std::string>("Text", "Text").Set(&Both::Text).Field(&Both::text).OnAssign(PropertyEffect::Repaint)
          .Default("");
    }
    void Text(const std::string& value) { text = value; }
    std::string text;
  };
  EXPECT_EQ(ErrorNumberOf([] { ControlClass::Make<Both>("Both", ControlTraits{}, &Both::Define); }), 5);
}

}  // namespace
}  // namespace corvana::testing_support
