/*
 * Checks how desktop font settings become font objects. It covers the alias table and face-class
 * lookup that map requested names to installed faces, and the parsing of Pango font descriptions
 * into FontDesc values. It also reads the GTK settings file into DesktopSettings and picks the
 * menu font from it. Last, a tooltip must measure and paint its text with the desktop's tooltip
 * font. The menu-font test swaps the installed settings source and puts the previous one back, so
 * later tests see the original.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/temp_file.h>
#include <corvana/platform/widgets/tooltip.h>
#include <corvana/render/desktop_settings.h>
#include <corvana/render/font.h>
#include <corvana/render/font_text_renderer.h>

using namespace corvana;
namespace fs = std::filesystem;

namespace {

// For every table entry, the loaded face must be the family ResolvedFamily reports. Its pitch must
// follow the entry's class: fixed for Monospace, proportional for every other class.
TEST(FontAliases, EveryTableNameResolvesToAnInstalledFaceOfItsClass) {
  for (const FontAlias& alias : FontAliases()) {
    const std::string name(alias.name);
    const FontPtr font = Font::Get(FontDesc{.name = name});
    EXPECT_EQ(ResolvedFamily(name), font->FaceFamily()) << name;
    if (alias.face_class == FaceClass::Monospace) {
      EXPECT_TRUE(font->IsFixedPitch()) << name << " -> " << font->FaceFamily();
    } else {
      EXPECT_FALSE(font->IsFixedPitch()) << name << " -> " << font->FaceFamily();
    }
  }
}

TEST(FontAliases, CourierNewIsTheMonospaceFaceWhateverItsCase) {
  // The class lookup ignores case, and a name it does not know falls back to Sans.
  EXPECT_EQ(FaceClassOf("Courier New"), FaceClass::Monospace);
  EXPECT_EQ(FaceClassOf("COURIER NEW"), FaceClass::Monospace);
  EXPECT_EQ(FaceClassOf("Times New Roman"), FaceClass::Serif);
  EXPECT_EQ(FaceClassOf("Some Unknown Face"), FaceClass::Sans);
  const std::vector<std::string> mono = StandInFamilies(FaceClass::Monospace);
  const std::string resolved = ResolvedFamily("Courier New");
  EXPECT_TRUE(resolved == "Courier New" || resolved == mono.front()) << resolved;
  const FontPtr font = Font::Get(FontDesc{.name = "Courier New", .size = 10});
  EXPECT_TRUE(font->IsFixedPitch());
  EXPECT_EQ(font->TextWidth("iiii"), font->TextWidth("WWWW"));
}

TEST(DesktopFonts, PangoDescriptionsBecomeFontObjects) {
  struct Row {
    const char* pango;
    std::optional<FontDesc> expected;
  };
  const auto desc = [](const char* name, double size, bool bold = false, bool italic = false) {
    return std::optional<FontDesc>(FontDesc{.name = name, .size = size, .bold = bold, .italic = italic});
  };
  // Style words other than Bold, Italic and Oblique are dropped, and only the first family of a
  // comma list is kept. Leading, trailing and repeated spaces are ignored. A size with a unit, a
  // missing size, a zero size, a missing family and an empty string each give nullopt.
  for (const Row& row : {
           Row{"Cantarell 11", desc("Cantarell", 11)},
           Row{"DejaVu Sans Bold Italic 10", desc("DejaVu Sans", 10, true, true)},
           Row{"Noto Sans Semi-Condensed Medium 9.5", desc("Noto Sans", 9.5)},
           Row{"Noto Sans, DejaVu Sans Oblique 9", desc("Noto Sans", 9, false, true)},
           Row{"  Ubuntu   12 ", desc("Ubuntu", 12)},
           Row{"Cantarell 14px", std::nullopt},
           Row{"Cantarell", std::nullopt},
           Row{"Bold 10", std::nullopt},
           Row{"Sans 0", std::nullopt},
           Row{"", std::nullopt},
       }) {
    EXPECT_EQ(FontDescFromPango(row.pango), row.expected) << row.pango;
  }
}

TEST(DesktopFonts, TheMenuFontIsGtksFontElseTheUiFaceAtEightPoints) {
  const fs::path home = PrivateTempFolder() / "gtk-config-home";
  fs::create_directories(home / "gtk-3.0");
  // The key has spaces around '=' and a quoted value, so the reader must trim both and strip the
  // quotes.
  std::ofstream(home / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-theme-name=Adwaita\ngtk-font-name = \"Lato Bold 10\"\n";
  const DesktopSettings read = ReadGtkDesktopSettings("", home);
  EXPECT_EQ(read.themeName, "Adwaita");
  EXPECT_EQ(read.fontName, "Lato Bold 10");
  EXPECT_EQ(DesktopMenuFont(read), (FontDesc{.name = "Lato", .size = 10, .bold = true}));
  // GTK_THEME names the theme; the font still comes from the file.
  EXPECT_EQ(ReadGtkDesktopSettings("HighContrast", home).fontName, "Lato Bold 10");
  // Empty settings give the fallback face at 8 points.
  EXPECT_EQ(DesktopMenuFont(DesktopSettings{}), (FontDesc{.name = "Tahoma", .size = 8}));
  // InstallDesktopSettingsSource returns the source it replaced; putting it back keeps this stub
  // out of later tests.
  auto previous = InstallDesktopSettingsSource([] { return DesktopSettings{.fontName = "Lato 9"}; });
  EXPECT_EQ(DesktopMenuFont().name, "Lato");
  InstallDesktopSettingsSource(std::move(previous));
}

TEST(DesktopFonts, AToolTipDrawsItsTextInTheDesktopsToolTipFont) {
  auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600});
  HeadlessBackend* desktop = backend.get();
  Application app(std::move(backend));
  Window form(app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(50, 50, 300, 200),
                                 .visible = true});
  Window tool(app, WindowOptions{.parent = &form, .bounds = Rect::FromSize(10, 10, 80, 30)});
  app.DoEvents();
  const TextRendererPtr font = FontTextRenderer::For(DesktopToolTipFont());
  ToolTip tip(tool, "Save the record", ToolTipOptions{.font = font});
  desktop->MouseMove(tool, Point{4, 4});
  // Advancing the clock by 500 after the hover shows the tip without a real wait.
  app.AdvanceClock(500);
  ASSERT_TRUE(tip.IsShown());
  const PixelBuffer& store = tip.GetWindow().BackingStore();
  // The tip's window is the text's measured size plus padding on each side, so a different font
  // would change these sizes.
  EXPECT_EQ(store.width, font->Width("Save the record") + 2 * ToolTip::kTextLeft);
  EXPECT_EQ(store.height, font->LineHeight() + 2 * ToolTip::kTextTop);
  EXPECT_EQ(store.At(0, 0), ToolTip::kFrame);
  EXPECT_EQ(store.At(1, 1), ToolTip::kBackground);
  // Counting pixels with little red inside the frame shows that glyphs were painted, not just the
  // background.
  int dark = 0;
  for (int y = 1; y < store.height - 1; ++y)
    for (int x = 1; x < store.width - 1; ++x)
      if (PixelRed(store.At(x, y)) < 64) ++dark;
  EXPECT_GT(dark, 20);  // the glyphs' ink
}

}  // namespace
