// What the Linux desktop tells the library about its look.
//
// Two questions reach the desktop: which colour variant of the XP style it shows (CurrentXPTheme)
// and whether high contrast is on (the menu hook's test). On Windows both came from the visual-style
// and accessibility settings; on Linux the one thing every desktop publishes to toolkits is the GTK
// theme name, so that is what both answers are read from:
//
//   - GTK_THEME (the name before any ":variant"), else gtk-theme-name in the [Settings] group of
//     $XDG_CONFIG_HOME/gtk-3.0/settings.ini, else of gtk-4.0/settings.ini ($XDG_CONFIG_HOME
//     defaults to ~/.config).
//   - A theme whose name has a "luna" or "xp" word is an XP look; its variant word picks the scheme
//     ("olive"/"homestead"/"green" -> olive, "silver"/"metallic" -> silver, otherwise blue). Any
//     other theme, or no theme, is "unknown" (xpDefault).
//   - The interface font is gtk-font-name of the same [Settings] group (GTK_THEME says nothing about
//     it). GTK has one font for menus and everything else, so it is also the menu font.
//   - High contrast is on when the accessibility switch is set or when the theme name begins with
//     "HighContrast" (GNOME's "HighContrast", "HighContrastInverse"; case and separators ignored).
//     The switch lives in each desktop's own store (dconf, the settings portal) that a drawing library
//     should not query; the system reader leaves it off and a backend that can ask the desktop
//     installs a source that sets it.
//
// The source is per thread and replaceable, so tests and backends inject what they know.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <corvana/render/color.h>
#include <corvana/render/font_desc.h>

namespace corvana {

struct DesktopSettings {
  std::string themeName;      // empty when the desktop does not say
  bool highContrast = false;  // the accessibility switch
  std::string fontName;       // gtk-font-name, a Pango description ("Cantarell 11"); empty when not said
};

// The reading rules above, given the value of GTK_THEME (empty when unset) and the configuration
// folder. Unreadable or missing files count as "not said".
DesktopSettings ReadGtkDesktopSettings(std::string_view gtkThemeVariable, const std::filesystem::path& configHome);

// ReadGtkDesktopSettings with this process's environment.
DesktopSettings SystemDesktopSettings();

using DesktopSettingsSource = std::function<DesktopSettings()>;

// Replaces this thread's source (an empty function restores the system reader); returns the previous.
DesktopSettingsSource InstallDesktopSettingsSource(DesktopSettingsSource source);

// The settings as this thread's source reports them now.
DesktopSettings CurrentDesktopSettings();

XPTheme XPThemeFromDesktop(const DesktopSettings& settings);

// A Pango font description ("Family [Style words] Size", e.g. "DejaVu Sans Bold Italic 10" or
// "Noto Sans, 9") as the host's font object: the first family of a list, Bold/Italic/Oblique words as
// styles (other weight and stretch words dropped), the size in points. Nothing when no family or no
// positive point size can be read (pixel sizes, "px", are not points and count as unreadable).
std::optional<FontDesc> FontDescFromPango(std::string_view description);
// The desktop's menu font: gtk-font-name when readable, else the host's UI face at 8 points.
FontDesc DesktopMenuFont(const DesktopSettings& settings);
FontDesc DesktopMenuFont();
// The tool-tip font of the desktop look the library draws: Tahoma at 8 points.
FontDesc DesktopToolTipFont();

bool IsHighContrast(const DesktopSettings& settings);
// The high-contrast test with this thread's source.
bool IsHighContrast();

}  // namespace corvana
