// Form files: round trips through text and files, read-default quirks, and files that must not load.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "error_number.h"
#include <corvana/framework/form_file.h>
#include "test_controls.h"

using namespace corvana;
using namespace corvana::testing_support;

namespace {

// A three-by-two opaque picture with two odd pixels, one half-transparent and one all zero, so a
// round trip shows whether per-pixel alpha is kept.
PicturePtr MakePicture(PictureType type) {
  PixelBuffer pixels(3, 2, 0xFF102030u);
  pixels.At(1, 0) = 0x80FF0000u;  // half-transparent red: alpha must survive
  pixels.At(2, 1) = 0x00000000u;
  return std::make_shared<Picture>(type, std::move(pixels));
}

// Builds a form that covers each kind of stored value: form settings, a frame containing a button,
// colours, fonts, pictures, bytes, a float, default and cancel flags, a hidden control, tab order
// and multi-line text.
class FormFileTest : public FormFixture {
 public:
  void SetUp() override {
    MakeForm();
    form->Name("frmOrders");
    form->Caption("Orders \xE2\x80\x94 \"new\"");
    form->BackColor(RGB(10, 20, 30));
    form->Font(FontDesc{.name = "Verdana", .size = 9.75, .italic = true});
    form->StoreColorScheme(xpSilver);
    form->KeyPreview(true);
    form->ScaleMode(vbPixels);

    TestFrame& frame = form->Add<TestFrame>("fraMain", Placement{.Left = 150, .Top = 150, .Width = 3000, .Height = 2000});
    frame.Caption("&Main");
    TestButton& save = form->Add<TestButton>(
        "cmdSave", Placement{.Left = 150, .Top = 300, .Width = 1215, .Height = 375, .Container = &frame});
    save.Caption("&Save");
    // The top bit of 0x8000000F is set, which makes it negative as a signed 32-bit Long.
    save.BackColor(0x8000000Fu);  // a system colour: stored as a negative Long
    save.BackOver(RGB(1, 2, 3));
    save.Font(FontDesc{.name = "Tahoma", .size = 12, .bold = true, .underline = true, .charset = 238});
    save.SetProperty("Picture", PropertyValue(MakePicture(PictureType::Bitmap)));
    save.SetProperty("BinaryImageNormal", PropertyValue(Variant(std::vector<uint8_t>{0, 1, 2, 0xFF, 0x80})));
    save.SetProperty("Weight", PropertyValue(Variant(0.25f)));
    form->ExtenderOf(save).Default(true);
    TestButton& cancel = form->Add<TestButton>("cmdCancel", Placement{.Left = 1500, .Top = 2400, .Visible = false});
    cancel.SetProperty("Picture", PropertyValue(MakePicture(PictureType::Icon)));
    form->ExtenderOf(cancel).Cancel(true);
    form->ExtenderOf(cancel).TabStop(false);
    form->Add<TestEdit>("txtNote", Placement{.Left = 300, .Top = 2400}).SetProperty("Text", Variant("a\nb"));
    // Setting TabIndex 0 after all controls are added puts cmdCancel first in the tab order, which
    // the round trip checks.
    form->ExtenderOf(cancel).TabIndex(0);
  }

  // Loads with default options and the test registry, so the test controls' type names resolve.
  std::unique_ptr<Form> Reload(const std::string& text) { return FormFromText(app, text, {}, TestRegistry()); }
};

TEST_F(FormFileTest, ASavedFormLoadsAsTheSameForm) {
  std::string text = FormToText(*form);
  std::unique_ptr<Form> loaded = Reload(text);
  // The text must reproduce itself exactly after a load and a second save before the single values
  // are compared.
  EXPECT_EQ(FormToText(*loaded), text);

  EXPECT_EQ(loaded->Name(), "frmOrders");
  EXPECT_EQ(loaded->Caption(), form->Caption());
  EXPECT_EQ(loaded->BackColor(), RGB(10, 20, 30));
  EXPECT_EQ(loaded->Font(), form->Font());
  EXPECT_EQ(loaded->ColorScheme(), xpSilver);
  EXPECT_TRUE(loaded->KeyPreview());
  EXPECT_EQ(loaded->ScaleMode(), vbPixels);

  auto& save = static_cast<TestButton&>(*loaded->Controls("cmdSave"));
  auto& cancel = static_cast<TestButton&>(*loaded->Controls("cmdCancel"));
  EXPECT_EQ(loaded->ExtenderOf(save).Container(), loaded->Controls("fraMain"));
  EXPECT_EQ(save.GetWindow()->Parent(), loaded->Controls("fraMain")->GetWindow());
  EXPECT_EQ(save.Caption(), "&Save");
  EXPECT_EQ(save.AccessKeys(), "");  // a restored control finds its access key when shown
  EXPECT_EQ(save.BackColor(), 0x8000000Fu);
  EXPECT_EQ(save.Font(), (FontDesc{.name = "Tahoma", .size = 12, .bold = true, .underline = true, .charset = 238}));
  ASSERT_TRUE(save.Picture());
  EXPECT_EQ(save.Picture()->Type(), PictureType::Bitmap);
  EXPECT_EQ(save.Picture()->Pixels().pixels, MakePicture(PictureType::Bitmap)->Pixels().pixels);
  EXPECT_EQ(save.Image(), (std::vector<uint8_t>{0, 1, 2, 0xFF, 0x80}));
  EXPECT_FLOAT_EQ(save.Weight(), 0.25f);
  ASSERT_TRUE(cancel.Picture());
  EXPECT_EQ(cancel.Picture()->Type(), PictureType::Icon);
  // The Default and Cancel flags set on the extenders come back as the form's default and cancel
  // buttons.
  EXPECT_EQ(loaded->DefaultButton(), &save);
  EXPECT_EQ(loaded->CancelButton(), &cancel);
  EXPECT_FALSE(loaded->ExtenderOf(cancel).Visible());
  EXPECT_FALSE(loaded->ExtenderOf(cancel).TabStop());
  EXPECT_EQ(loaded->TabOrder().front(), &cancel);
  EXPECT_EQ(CStr(loaded->Controls("txtNote")->GetProperty("Text")), "a\nb");
}

TEST_F(FormFileTest, ValuesEqualToTheirWriteDefaultComeBackAsReadDefaults) {
  auto& cancel = static_cast<TestButton&>(*form->Controls("cmdCancel"));
  // These values match their write defaults, so loading applies read defaults instead.
  // GradientColor1 comes back as kGradientReadDefault, BackOver takes the BackColor just read, and
  // the untouched Caption becomes the control's name.
  cancel.SetProperty("GradientColor1", PropertyValue(Variant(0)));
  cancel.BackColor(RGB(7, 7, 7));
  cancel.BackOver(kFace);
  std::string text = FormToText(*form);
  auto loaded = Reload(text);
  auto& restored = static_cast<TestButton&>(*loaded->Controls("cmdCancel"));
  EXPECT_EQ(restored.GradientColor1(), kGradientReadDefault);
  EXPECT_EQ(restored.BackOver(), RGB(7, 7, 7));  // the BackColor just read
  EXPECT_EQ(restored.Caption(), "cmdCancel");     // the display name, written as the default
  EXPECT_NE(FormToText(*loaded), text);          // the quirk is the stored format's, not the file's
}

TEST_F(FormFileTest, ColoursAreWrittenUnsignedAndPicturesAsPng) {
  std::string text = FormToText(*form);
  // 2147483663 is 0x8000000F written as unsigned decimal rather than as the negative Long it is in
  // memory.
  EXPECT_NE(text.find("\"BCOL\": 2147483663"), std::string::npos);
  EXPECT_NE(text.find("\"pictureType\": \"icon\""), std::string::npos);
  EXPECT_NE(text.find("\"picture\": \"iVBORw0KGgo"), std::string::npos);  // PNG signature in base64
  // The byte array set on cmdSave in SetUp is stored as base64 under "bytes".
  EXPECT_NE(text.find("\"bytes\": \"AAEC/4A=\""), std::string::npos);
}

TEST_F(FormFileTest, KeysOutsideTheTableKeepTheirValues) {
  // Keys the property table does not know go into the control's extra bag, typed by their JSON
  // shape. 5 becomes a Long, 5000000000 a LongLong and 1.5 a Double. The tagged objects give Date,
  // Currency, arrays, fonts, errors, Null, pictures and byte arrays.
  std::string text = R"({"corvanaForm": 1, "controls": [{"type": "TestButton", "name": "b1", "properties": {
      "Extra1": 5, "Extra2": "x", "Extra3": {"date": 45292.5}, "Extra4": {"currency": "-12.3400"},
      "Extra5": {"array": [1, "two", null], "lowerBound": 1}, "Extra6": {"font": {"name": "Arial"}},
      "Extra7": {"error": 448}, "Extra8": {"null": true}, "Extra9": 1.5, "Extra10": 5000000000,
      "Extra11": {"picture": null}, "Extra12": {"bytes": ""}, "Extra13": true}}]})";
  auto loaded = Reload(text);
  const PropertyBag& extra = static_cast<TestButton&>(*loaded->Controls("b1")).extra;
  struct Row {
    const char* key;
    VbVarType type;
  };
  const Row rows[] = {{"Extra1", vbLong},    {"Extra2", vbString},  {"Extra3", vbDate},
                      {"Extra4", vbCurrency}, {"Extra5", VbVarType(vbArray + vbVariant)},
                      {"Extra6", vbObject},  {"Extra7", vbError},   {"Extra8", vbNull},
                      {"Extra9", vbDouble},  {"Extra10", vbLongLong}, {"Extra11", vbObject},
                      {"Extra12", VbVarType(vbArray + vbByte)}, {"Extra13", vbBoolean}};
  for (const Row& row : rows) EXPECT_EQ(VarType(extra.ReadProperty(row.key)), row.type) << row.key;
  // "-12.3400" has four decimal places, so its scaled integer is -123400.
  EXPECT_EQ(CCur(extra.ReadProperty("Extra4")), Currency::FromScaled(-123400));
  EXPECT_EQ(extra.ReadProperty("Extra5").LBound(), 1);
  EXPECT_EQ(extra.ReadProperty("Extra6", FontDesc{}).name, "Arial");
  EXPECT_EQ(extra.ReadProperty("Extra7").ErrorCode(), 448);

  std::string saved = FormToText(*loaded);
  // Extras must save and reload unchanged, and the Currency value stays a tagged object.
  EXPECT_EQ(FormToText(*Reload(saved)), saved);
  EXPECT_NE(saved.find(R"("Extra4": {)"), std::string::npos);
}

TEST_F(FormFileTest, SavingAndLoadingFiles) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvana_form_file_test";
  std::filesystem::create_directories(dir);
  std::string path = (dir / "orders.json").string();
  SaveForm(*form, path);
  // Saving twice checks that an existing file is replaced and that the ".saving" file is not left
  // behind.
  SaveForm(*form, path);  // replacing an existing file
  EXPECT_FALSE(std::filesystem::exists(path + ".saving"));
  // UserMode false loads in design mode, so the controls are not in run mode either.
  auto loaded = LoadForm(app, path, FormLoadOptions{.UserMode = false}, TestRegistry());
  EXPECT_FALSE(loaded->UserMode());
  EXPECT_FALSE(loaded->Controls("cmdSave")->RunMode());
  EXPECT_EQ(FormToText(*loaded), FormToText(*form));
  // A missing file and a missing directory raise 53 and 75 respectively.
  EXPECT_EQ(ErrorNumberOf([&] { LoadForm(app, (dir / "missing.json").string(), {}, TestRegistry()); }), 53);
  EXPECT_EQ(ErrorNumberOf([&] { SaveForm(*form, (dir / "no" / "such" / "dir.json").string()); }), 75);
  std::filesystem::remove_all(dir);
}

TEST_F(FormFileTest, BadFilesLoadNothingAndNameThePlace) {
  struct Row {
    const char* name;
    std::string text;
    std::string description;
  };
  // A frame f1 and a button b1 come before the control under test, so that control is always
  // controls[2] in the messages.
  auto control = [](const std::string& fields) {
    return R"({"corvanaForm": 1, "controls": [{"type": "TestFrame", "name": "f1"}, {"type": "TestButton", "name": "b1"},
               {)" + fields + "}]}";
  };
  // Control names and property keys are compared without regard to case, so "bcol" after "BCOL"
  // and "B1" after "b1" are duplicates. Width is limited to 0 through 491505.
  const Row rows[] = {
      {"unknown type", control(R"("type": "Gizmo", "name": "g1")"), "controls[2].type: unknown control type \"Gizmo\""},
      {"bad JSON", "{\"corvanaForm\": 1,\n \"controls\": [}", "line 2, column 15: not valid JSON"},
      {"empty text", "", "line 1, column 1: not valid JSON"},
      {"colour of the wrong type", control(R"("type": "TestButton", "name": "b2", "properties": {"BCOL": "red"})"),
       "controls[2].properties.BCOL: expected a number"},
      {"colour out of range", control(R"("type": "TestButton", "name": "b2", "properties": {"bcol": 4294967296})"),
       "controls[2].properties.bcol: expected a whole number from -2147483648 to 4294967295"},
      {"Boolean of the wrong type", control(R"("type": "TestButton", "name": "b2", "properties": {"Enabled": 1})"),
       "controls[2].properties.Enabled: expected true or false"},
      {"font without a name",
       control(R"("type": "TestButton", "name": "b2", "properties": {"FONT": {"font": {"size": 8}}})"),
       "controls[2].properties.FONT.font: a font needs a name"},
      {"font as a string", control(R"("type": "TestButton", "name": "b2", "properties": {"FONT": "Arial"})"),
       "controls[2].properties.FONT: expected a font"},
      {"picture not base64",
       control(R"("type": "TestButton", "name": "b2", "properties": {"PICN": {"picture": "%%%"}})"),
       "controls[2].properties.PICN.picture: not valid base64"},
      {"picture not an image",
       control(R"("type": "TestButton", "name": "b2", "properties": {"PICN": {"picture": "AAECAw=="}})"),
       "controls[2].properties.PICN.picture: not a readable picture"},
      {"integer of the wrong type", control(R"("type": "TestButton", "name": "b2", "properties": {"MPTR": 1.5})"),
       "controls[2].properties.MPTR: expected a whole number from -32768 to 32767"},
      {"duplicate key", control(R"("type": "TestButton", "name": "b2", "properties": {"BCOL": 1, "bcol": 2})"),
       "controls[2].properties.bcol: the key appears twice"},
      {"duplicate name", control(R"("type": "TestButton", "name": "B1")"),
       "controls[2].name: a control named \"B1\" already exists"},
      {"bad name", control(R"("type": "TestButton", "name": "no good")"),
       "controls[2].name: \"no good\" is not a control name"},
      {"container that is no container", control(R"("type": "TestButton", "name": "b2", "container": "b1")"),
       "controls[2].container: no earlier container control named \"b1\""},
      {"unknown member", control(R"("type": "TestButton", "name": "b2", "colour": 1)"),
       "controls[2].colour: unknown member"},
      {"negative width", control(R"("type": "TestButton", "name": "b2", "width": -15)"),
       "controls[2].width: expected a whole number from 0 to 491505"},
      {"second default", control(R"("type": "TestButton", "name": "b2", "default": true}, {"type": "TestButton", "name": "b3", "default": true)"),
       "controls[3].default: a second default button"},
      {"default on a frame", R"({"corvanaForm": 1, "controls": [{"type": "TestFrame", "name": "f1", "default": true}]})",
       "controls[0].default: TestFrame cannot be a default or cancel button"},
      {"not a form file", R"({"controls": []})", "corvanaForm: missing"},
      {"newer version", R"({"corvanaForm": 2})", "corvanaForm: version 2 is newer than this library reads (1)"},
      {"controls not a list", R"({"corvanaForm": 1, "controls": {}})", "controls: expected an array"},
      {"colour scheme out of range", R"({"corvanaForm": 1, "colorScheme": 3})",
       "colorScheme: expected a whole number from -1 to 2"},
  };
  // Counting top-level windows before and after each failure shows that a rejected file leaves no
  // partly built form behind.
  const size_t windows = app.TopLevelWindows().size();
  for (const Row& row : rows) {
    try {
      Reload(row.text);
      ADD_FAILURE() << row.name << ": loaded";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 321) << row.name;
      // rfind at position 0 matches only at the start, so this checks that the description begins
      // with the expected place.
      EXPECT_EQ(e.Description().rfind(row.description, 0), 0u) << row.name << ": " << e.Description();
    }
    EXPECT_EQ(app.TopLevelWindows().size(), windows) << row.name;
  }
}

TEST_F(FormFileTest, AFileNamesItsPathWhenItFails) {
  std::string path = (std::filesystem::temp_directory_path() / "corvana_bad_form.json").string();
  std::ofstream(path) << R"({"corvanaForm": 1, "controls": [{"type": "Gizmo", "name": "g"}]})";
  try {
    LoadForm(app, path, {}, TestRegistry());
    ADD_FAILURE() << "loaded";
  } catch (const Error& e) {
    // Loading a file puts the path in Source and keeps it out of the description.
    EXPECT_EQ(e.Source(), path);
    EXPECT_EQ(e.Description(), "controls[0].type: unknown control type \"Gizmo\"");
  }
  std::remove(path.c_str());
}

TEST_F(FormFileTest, AValueWithoutAFormInTheFileFailsTheSave) {
  struct Row {
    const char* name;
    Variant value;
  };
  // Neither a non-finite double nor an arbitrary object has a stored form, so each one must fail
  // the save.
  const Row rows[] = {{"not finite", Variant(std::numeric_limits<double>::infinity())},
                      {"an object", Variant::Object(std::make_shared<int>(1))}};
  // cmdSave is the second control added, hence controls[1]; each row's "Odd" replaces the previous
  // one.
  auto& save = static_cast<TestButton&>(*form->Controls("cmdSave"));
  for (const Row& row : rows) {
    save.extra.WriteProperty("Odd", row.value);
    try {
      FormToText(*form);
      ADD_FAILURE() << row.name << ": saved";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 321) << row.name;
      EXPECT_EQ(e.Description().rfind("controls[1].properties.Odd: ", 0), 0u) << e.Description();
    }
  }
}

TEST(ControlRegistryTest, RegistersOnceAndCreatesByName) {
  ControlRegistry registry;
  registry.Register<TestButton>();
  // Registering the same class twice keeps one entry, and names are looked up without regard to
  // case.
  registry.Register<TestButton>();  // the same class again: nothing changes
  EXPECT_EQ(registry.TypeNames(), (std::vector<std::string>{"TestButton"}));
  EXPECT_EQ(registry.Find("testbutton"), &TestButton::StaticClass());
  EXPECT_EQ(registry.Create("TESTBUTTON")->TypeName(), "TestButton");
  EXPECT_EQ(ErrorNumberOf([&] { registry.Create("Nope"); }), 429);
  // A different class claiming the name TestButton is refused with error 5 instead of replacing
  // the registered one.
  static const ControlClass impostor = ControlClass::Make<TestEdit>(
      "TestButton", ControlTraits{}, [](PropertyTable<TestEdit>&) {});
  EXPECT_EQ(ErrorNumberOf([&] { registry.Register(impostor, [] { return std::make_unique<TestEdit>(); }); }), 5);
}

}  // namespace
