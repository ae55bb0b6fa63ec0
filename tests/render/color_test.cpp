/*
 * Checks colour helpers: ShiftColor's per-channel shifting with clamping, halving for soft bevels
 * and a blue channel that can move by its own amount; TranslateColor and SystemColor mapping
 * system colour numbers through a fixed table; a default scheme kept per thread; scheme base and
 * face colours; button palettes built by shifting the face; channel getters; and theme and
 * high-contrast detection from desktop settings, including reading GTK settings files. Two guards
 * put global state back after tests that change it: the thread's default scheme and the installed
 * desktop settings source.
 */
#include <corvana/render/color.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <corvana/render/desktop_settings.h>
#include <corvana/render/my_functions.h>

using namespace corvana;

namespace {

// Puts the thread's default scheme back after a test that changes it.
class DefaultSchemeGuard {
 public:
  // Captures the current thread's scheme at construction; the destructor writes it back even if
  // the test returns early.
  DefaultSchemeGuard() : saved_(DefaultScheme()) {}
  ~DefaultSchemeGuard() { DefaultScheme(saved_); }

 private:
  XPTheme saved_;
};

class DesktopGuard {
 public:
  // Installs a source that always returns the given settings and keeps the one installed before;
  // the destructor reinstalls it, so each test sees only its own row.
  explicit DesktopGuard(DesktopSettings settings)
      : previous_(InstallDesktopSettingsSource([settings] { return settings; })) {}
  ~DesktopGuard() { InstallDesktopSettingsSource(std::move(previous_)); }

 private:
  DesktopSettingsSource previous_;
};

struct ShiftCase {
  const char* what;
  OLE_COLOR color;
  int amount;
  BlueShift blue;
  Bevel bevel;
  OLE_COLOR expected;
};

class ShiftColorTest : public testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftColorTest, GivesTheShiftedColour) {
  const ShiftCase& c = GetParam();
  EXPECT_EQ(ShiftColor(c.color, c.amount, c.blue, c.bevel), c.expected) << c.what;
}

// Short names for the rows: E shifts blue like the other channels, P lets blue move by its own
// amount, H applies the full amount and S halves it.
constexpr auto E = BlueShift::Even;
constexpr auto P = BlueShift::Proportional;
constexpr auto H = Bevel::Hard;
constexpr auto S = Bevel::Soft;

// Traced: 241,241,237 darkened by 64 becomes 177,177,173; channels clamp one at a time, so 250+10
// stops at 255 while 10+10 is 20; Soft divides the amount by two truncating toward zero, so -64
// becomes -32, giving 209,209,205. With P, lightening 100,120,160 by 48 gives 148,168,200, blue
// rising by 40 rather than 48.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftColorTest,
    testing::Values(ShiftCase{"face darkened by 64", RGB(241, 241, 237), -64, E, H, RGB(177, 177, 173)},
                    ShiftCase{"face darkened by 192", RGB(241, 241, 237), -192, E, H, RGB(49, 49, 45)},
                    ShiftCase{"olive accent", RGB(233, 232, 213), 29, P, H, RGB(255, 255, 245)},
                    ShiftCase{"white lightened stays white", RGB(255, 255, 255), 31, E, H, RGB(255, 255, 255)},
                    ShiftCase{"black darkened stays black", RGB(0, 0, 0), -64, E, H, RGB(0, 0, 0)},
                    ShiftCase{"shift by zero is the colour", RGB(12, 34, 56), 0, E, H, RGB(12, 34, 56)},
                    ShiftCase{"shift by zero, blue proportional", RGB(12, 34, 56), 0, P, S, RGB(12, 34, 56)},
                    ShiftCase{"channels clamp one by one", RGB(250, 10, 128), 10, E, H, RGB(255, 20, 138)},
                    ShiftCase{"dark shift clamps only below", RGB(30, 200, 5), -20, E, H, RGB(10, 180, 0)},
                    ShiftCase{"soft bevel: -1 / 2 truncates to 0", RGB(100, 100, 100), -1, E, S, RGB(100, 100, 100)},
                    ShiftCase{"soft bevel halves -64", RGB(241, 241, 237), -64, E, S, RGB(209, 209, 205)},
                    ShiftCase{"soft bevel: +47 becomes +23", RGB(100, 100, 100), 47, E, S, RGB(123, 123, 123)},
                    ShiftCase{"blue proportional truncates toward zero", RGB(100, 100, 100), -64, P, H,
                              RGB(36, 36, 67)},
                    ShiftCase{"blue proportional, lighter", RGB(100, 120, 160), 48, P, H, RGB(148, 168, 200)}));

struct TranslateCase {
  OLE_COLOR in;
  OLE_COLOR out;
};

class TranslateColorTest : public testing::TestWithParam<TranslateCase> {};

TEST_P(TranslateColorTest, MapsSystemColoursThroughTheTableAndKeepsPlainOnes) {
  EXPECT_EQ(TranslateColor(GetParam().in), GetParam().out);
}

// A value with the top bit set names a system colour by its low bits and is looked up in the
// table, so 0x8000000F gives the button face; an index past the last entry 0x1E gives 0, and
// values without that bit pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, TranslateColorTest,
                         testing::Values(TranslateCase{0x8000000F, RGB(236, 233, 216)},  // button face
                                         TranslateCase{0x80000012, RGB(0, 0, 0)},        // button text
                                         TranslateCase{0x80000005, RGB(255, 255, 255)},  // window
                                         TranslateCase{0x80000010, RGB(172, 168, 153)},  // button shadow
                                         TranslateCase{0x80000014, RGB(255, 255, 255)},  // 3D highlight
                                         TranslateCase{0x80000015, RGB(113, 111, 100)},  // 3D dark shadow
                                         TranslateCase{0x80000016, RGB(241, 239, 226)},  // 3D light
                                         TranslateCase{0x8000000D, RGB(49, 106, 197)},   // highlight
                                         TranslateCase{0x8000001E, RGB(236, 233, 216)},  // menu bar, last
                                         TranslateCase{0x8000001F, 0},                   // past the table
                                         TranslateCase{0x00123456, 0x00123456},
                                         TranslateCase{0, 0},
                                         TranslateCase{0xFFFFFF, 0xFFFFFF}));

// A negative index and kSystemColorCount itself both lie outside the table and come back as 0;
// COLOR_BTNFACE agrees with the 0x8000000F row above.
TEST(SystemColor, IndicesOutsideTheTableAreBlack) {
  EXPECT_EQ(SystemColor(-1), 0u);
  EXPECT_EQ(SystemColor(kSystemColorCount), 0u);
  EXPECT_EQ(SystemColor(COLOR_BTNFACE), RGB(236, 233, 216));
}

// The default is per thread: a new thread sees xpBlue both before and after this thread stores a
// value, and any value, even one cast from 7, is stored and read back unchanged.
TEST(DefaultScheme, StartsBlueOnEveryThreadAndStoresAnyValue) {
  DefaultSchemeGuard guard;
  XPTheme seenByNewThread = xpSilver;
  std::thread([&] { seenByNewThread = DefaultScheme(); }).join();
  EXPECT_EQ(seenByNewThread, xpBlue);

  DefaultScheme(xpDefault);
  EXPECT_EQ(DefaultScheme(), xpDefault);
  DefaultScheme(static_cast<XPTheme>(7));
  EXPECT_EQ(DefaultScheme(), 7);

  // Another thread's default is its own.
  std::thread([&] { seenByNewThread = DefaultScheme(); }).join();
  EXPECT_EQ(seenByNewThread, xpBlue);
}

struct SchemeCase {
  int scheme;
  OLE_COLOR base;
  OLE_COLOR face;
};

class SchemeColorsTest : public testing::TestWithParam<SchemeCase> {};

TEST_P(SchemeColorsTest, GivesBaseAndFaceColours) {
  EXPECT_EQ(SchemeBaseColor(GetParam().scheme), GetParam().base);
  EXPECT_EQ(SchemeFaceColor(GetParam().scheme), GetParam().face);
}

// Any scheme other than blue and olive green, including xpDefault and 7, gets the same colours as
// silver.
INSTANTIATE_TEST_SUITE_P(Cases, SchemeColorsTest,
                         testing::Values(SchemeCase{xpBlue, 0xE2A981, 0xEDF1F1},
                                         SchemeCase{xpOliveGreen, 0x83B8AA, 0xD5E8E9},
                                         SchemeCase{xpSilver, 0xBFB4B2, 0xD5E8E9},
                                         SchemeCase{xpDefault, 0xBFB4B2, 0xD5E8E9},
                                         SchemeCase{7, 0xBFB4B2, 0xD5E8E9}));

// A default ButtonColors has face 241,241,237, and its shades are that face shifted: Dark1 by -64
// (177,177,173), Dark2 by -128 (113,113,109), Dark3 by -192 (49,49,45), while lightening clamps
// Light1, Light2 and Accent to white.
TEST(ButtonPalette, FreshBlueButton) {
  const ButtonPalette p = ComputeButtonPalette(ButtonColors{});
  EXPECT_EQ(p.Face, RGB(241, 241, 237));
  EXPECT_EQ(p.FaceOver, RGB(241, 241, 237));
  EXPECT_EQ(p.Text, 0u);
  EXPECT_EQ(p.TextOver, 0u);
  EXPECT_EQ(p.Mask, 0xFF00FFu);
  EXPECT_EQ(p.Light1, RGB(255, 255, 255));
  EXPECT_EQ(p.Light2, RGB(255, 255, 255));
  EXPECT_EQ(p.Dark1, RGB(177, 177, 173));
  EXPECT_EQ(p.Dark2, RGB(113, 113, 109));
  EXPECT_EQ(p.Dark3, RGB(49, 49, 45));
  EXPECT_EQ(p.Accent, RGB(255, 255, 255));
}

// For face 100,120,160 the hard shades are -64 (36,56,96) and +31 (131,151,191), and the accent
// matches the P row for +48. Soft halves each amount: -32 gives 68,88,128, +15 gives 115,135,175,
// and the accent rises by 24 with blue by 20.
TEST(ButtonPalette, ShadesFollowTheFaceAndTheBevel) {
  ButtonColors c;
  c.BackColor = RGB(100, 120, 160);
  ButtonPalette p = ComputeButtonPalette(c);
  EXPECT_EQ(p.Dark1, RGB(36, 56, 96));
  EXPECT_EQ(p.Light1, RGB(131, 151, 191));
  EXPECT_EQ(p.Accent, RGB(148, 168, 200));

  c.bevel = Bevel::Soft;
  p = ComputeButtonPalette(c);
  EXPECT_EQ(p.Dark1, RGB(68, 88, 128));
  EXPECT_EQ(p.Light1, RGB(115, 135, 175));
  EXPECT_EQ(p.Accent, RGB(124, 144, 180));
}

// Under olive green the accent is 255,255,245, the value the olive accent row gives for
// 233,232,213, whatever the face.
TEST(ButtonPalette, OliveAccentIgnoresTheFace) {
  ButtonColors c;
  c.scheme = xpOliveGreen;
  c.BackColor = RGB(10, 20, 30);
  EXPECT_EQ(ComputeButtonPalette(c).Accent, RGB(255, 255, 245));
}

// A system-colour face is translated first, so shading starts from 236,233,216 and Dark1 is
// 172,169,152, 64 lower per channel.
TEST(ButtonPalette, SystemColourBackPaintsAsTheButtonFace) {
  ButtonColors c;
  c.BackColor = 0x8000000F;
  c.Forecolor = 0x80000012;
  const ButtonPalette p = ComputeButtonPalette(c);
  EXPECT_EQ(p.Face, RGB(236, 233, 216));
  EXPECT_EQ(p.Dark1, RGB(172, 169, 152));
  EXPECT_EQ(p.Text, 0u);
}

// HoverButtonColors returns a copy whose face is BackOver, leaving the original untouched; the
// hover palette's Dark1 is 200,210,220 shifted by -64.
TEST(ButtonPalette, HoverPaletteIsComputedOnACopy) {
  ButtonColors c;
  c.BackOver = RGB(200, 210, 220);
  const ButtonColors hover = HoverButtonColors(c);
  EXPECT_EQ(c.BackColor, RGB(241, 241, 237));
  const ButtonPalette p = ComputeButtonPalette(hover);
  EXPECT_EQ(p.Face, RGB(200, 210, 220));
  EXPECT_EQ(p.FaceOver, RGB(200, 210, 220));
  EXPECT_EQ(p.Dark1, RGB(136, 146, 156));
  EXPECT_EQ(ComputeButtonPalette(c).Face, RGB(241, 241, 237));
}

struct ChannelCase {
  OLE_COLOR color;
  int r, g, b;
};

class ChannelGettersTest : public testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelGettersTest, SplitTheColour) {
  const ChannelCase& c = GetParam();
  EXPECT_EQ(GetRvalue(c.color), c.r);
  EXPECT_EQ(GetGvalue(c.color), c.g);
  EXPECT_EQ(GetBvalue(c.color), c.b);
}

// The getters treat the value as signed and divide toward zero: 0x8000000F is negative, dividing
// by 256 truncates to a number whose low byte is 0x01, dividing by 65536 likewise leaves 0x01, and
// red is the low byte 0x0F.
INSTANTIATE_TEST_SUITE_P(Cases, ChannelGettersTest,
                         testing::Values(ChannelCase{RGB(0x56, 0x34, 0x12), 0x56, 0x34, 0x12},
                                         ChannelCase{0xFFFFFF, 255, 255, 255}, ChannelCase{0, 0, 0, 0},
                                         // A system colour read as a negative Long, divided toward zero.
                                         ChannelCase{0x8000000F, 0x0F, 0x01, 0x01}));

// --- Desktop: scheme and high contrast ----------------------------------------------------------

struct ThemeNameCase {
  const char* themeName;
  XPTheme expected;
};

class CurrentXPThemeTest : public testing::TestWithParam<ThemeNameCase> {};

// CurrentXPTheme reads the installed source, so only the name decides here; the high-contrast
// switch is off.
TEST_P(CurrentXPThemeTest, ReadsTheVariantFromTheThemeName) {
  DesktopGuard desktop({GetParam().themeName, false});
  EXPECT_EQ(CurrentXPTheme(), GetParam().expected) << GetParam().themeName;
}

// Matching ignores case and separators, as "luna_silver" shows; names with no blue, olive or
// silver marker, the empty name included, fall back to xpDefault, and "Expidus" is not taken as an
// XP name.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentXPThemeTest,
                         testing::Values(ThemeNameCase{"Luna", xpBlue}, ThemeNameCase{"Luna-Blue", xpBlue},
                                         ThemeNameCase{"Windows-XP-Olive", xpOliveGreen},
                                         ThemeNameCase{"WinXP Homestead", xpOliveGreen},
                                         ThemeNameCase{"luna_silver", xpSilver},
                                         ThemeNameCase{"XP Metallic", xpSilver}, ThemeNameCase{"Adwaita", xpDefault},
                                         ThemeNameCase{"Expidus", xpDefault}, ThemeNameCase{"", xpDefault}));

struct ContrastCase {
  const char* themeName;
  bool switchOn;
  bool expected;
};

class HighContrastTest : public testing::TestWithParam<ContrastCase> {};

// High contrast is on when the switch is set, whatever the name, or when the name starts with
// "HighContrast" or "High Contrast"; "MyHighContrast" shows that merely containing it does not
// count.
TEST_P(HighContrastTest, IsOnBySwitchOrThemeName) {
  DesktopGuard desktop({GetParam().themeName, GetParam().switchOn});
  EXPECT_EQ(IsHighContrast(), GetParam().expected) << GetParam().themeName;
}

INSTANTIATE_TEST_SUITE_P(Cases, HighContrastTest,
                         testing::Values(ContrastCase{"HighContrast", false, true},
                                         ContrastCase{"HighContrastInverse", false, true},
                                         ContrastCase{"High Contrast Black", false, true},
                                         ContrastCase{"Adwaita", true, true}, ContrastCase{"Adwaita", false, false},
                                         ContrastCase{"MyHighContrast", false, false},
                                         ContrastCase{"", false, false}));

class GtkSettingsTest : public testing::Test {
 protected:
  // Each test gets its own directory under the system temp path, named from the run's random seed
  // and the test name, cleared before use so leftovers cannot be read, and removed again in
  // TearDown.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("corvana_gtk_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Creates the subdirectory when needed and writes text as its settings.ini; the temporary stream
  // closes at the end of the statement, so the file is complete before the next read.
  void Write(const char* sub, const std::string& text) {
    std::filesystem::create_directories(dir_ / sub);
    std::ofstream(dir_ / sub / "settings.ini") << text;
  }
  std::filesystem::path dir_;
};

// A name given from the environment takes precedence over the file, and the part after the colon
// is dropped, so "Adwaita:dark" yields "Adwaita".
TEST_F(GtkSettingsTest, EnvironmentNameWinsWithoutItsVariant) {
  Write("gtk-3.0", "[Settings]\ngtk-theme-name=Luna\n");
  EXPECT_EQ(ReadGtkDesktopSettings("Adwaita:dark", dir_).themeName, "Adwaita");
}

// With only gtk-4.0 present its name is used; once gtk-3.0 exists it wins. Only keys in the
// [Settings] group count, spaces around '=' are trimmed and the quotes removed, and the resulting
// name maps to olive green.
TEST_F(GtkSettingsTest, ReadsTheSettingsGroupOfGtk3ThenGtk4) {
  Write("gtk-4.0", "[Settings]\ngtk-theme-name=Four\n");
  EXPECT_EQ(ReadGtkDesktopSettings("", dir_).themeName, "Four");
  Write("gtk-3.0", "# comment\n[Other]\ngtk-theme-name=Wrong\n[Settings]\ngtk-font-name = Sans 10\n"
                   "gtk-theme-name = \"Windows XP Olive\"\n");
  const DesktopSettings s = ReadGtkDesktopSettings("", dir_);
  EXPECT_EQ(s.themeName, "Windows XP Olive");
  EXPECT_EQ(XPThemeFromDesktop(s), xpOliveGreen);
}

// With no files the name is empty and high contrast off, which maps to xpDefault.
TEST_F(GtkSettingsTest, MissingFilesMeanTheDesktopDoesNotSay) {
  const DesktopSettings s = ReadGtkDesktopSettings("", dir_);
  EXPECT_EQ(s.themeName, "");
  EXPECT_FALSE(s.highContrast);
  EXPECT_EQ(XPThemeFromDesktop(s), xpDefault);
}

}  // namespace
