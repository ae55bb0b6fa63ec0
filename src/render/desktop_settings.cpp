#include "render/desktop_settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace corvana {

namespace {

std::string Trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// gtk-theme-name from the [Settings] group of a GTK settings.ini; empty when absent.
std::string ThemeNameFromIni(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return {};
  std::string line;
  bool inSettings = false;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    if (t.front() == '[') {
      inSettings = t == "[Settings]";
      continue;
    }
    if (!inSettings) continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos || Trim(std::string_view(t).substr(0, eq)) != "gtk-theme-name") continue;
    std::string value = Trim(std::string_view(t).substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

// Lower-case words of a theme name: "Windows-XP_Olive 2" -> {"windows", "xp", "olive", "2"}.
std::vector<std::string> Words(std::string_view name) {
  std::vector<std::string> words;
  std::string cur;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      cur += static_cast<char>(std::tolower(u));
    } else if (!cur.empty()) {
      words.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (!cur.empty()) words.push_back(std::move(cur));
  return words;
}

thread_local DesktopSettingsSource tSource;

}  // namespace

DesktopSettings ReadGtkDesktopSettings(std::string_view gtkThemeVariable, const std::filesystem::path& configHome) {
  DesktopSettings s;
  // GTK_THEME may carry a variant after a colon ("Adwaita:dark"); only the name says which theme.
  s.themeName = Trim(gtkThemeVariable.substr(0, gtkThemeVariable.find(':')));
  if (s.themeName.empty() && !configHome.empty()) {
    for (const char* dir : {"gtk-3.0", "gtk-4.0"}) {
      s.themeName = ThemeNameFromIni(configHome / dir / "settings.ini");
      if (!s.themeName.empty()) break;
    }
  }
  return s;
}

DesktopSettings SystemDesktopSettings() {
  const char* theme = std::getenv("GTK_THEME");
  std::filesystem::path configHome;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    configHome = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    configHome = std::filesystem::path(home) / ".config";
  }
  return ReadGtkDesktopSettings(theme ? theme : "", configHome);
}

DesktopSettingsSource InstallDesktopSettingsSource(DesktopSettingsSource source) {
  DesktopSettingsSource previous = std::move(tSource);
  tSource = std::move(source);
  return previous;
}

DesktopSettings CurrentDesktopSettings() { return tSource ? tSource() : SystemDesktopSettings(); }

XPTheme XPThemeFromDesktop(const DesktopSettings& settings) {
  bool xpLook = false;
  XPTheme variant = xpBlue;
  for (const std::string& w : Words(settings.themeName)) {
    if (w == "luna" || w == "xp" || w == "winxp" || w == "windowsxp") xpLook = true;
    if (w == "olive" || w == "olivegreen" || w == "homestead" || w == "green") variant = xpOliveGreen;
    if (w == "silver" || w == "metallic") variant = xpSilver;
  }
  return xpLook ? variant : xpDefault;
}

bool IsHighContrast(const DesktopSettings& settings) {
  if (settings.highContrast) return true;
  std::string joined;
  for (const std::string& w : Words(settings.themeName)) joined += w;
  return joined.rfind("highcontrast", 0) == 0;
}

bool IsHighContrast() { return IsHighContrast(CurrentDesktopSettings()); }

}  // namespace corvana
