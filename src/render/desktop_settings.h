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
#include <string>
#include <string_view>

#include "render/color.h"

namespace corvana {

struct DesktopSettings {
  std::string themeName;      // empty when the desktop does not say
  bool highContrast = false;  // the accessibility switch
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

bool IsHighContrast(const DesktopSettings& settings);
// The high-contrast test with this thread's source.
bool IsHighContrast();

}  // namespace corvana
