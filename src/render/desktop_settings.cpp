/*
 * Reads the desktop's GTK theme name and interface font from the GTK_THEME variable and the GTK
 * settings.ini files, then derives from them the XP colour scheme, the menu font and the
 * high-contrast flag. Callers get settings through a per-thread source function. When none is
 * installed, each CurrentDesktopSettings call reads the environment and files again, with nothing
 * cached between calls. FontDescFromPango turns the Pango font string into a FontDesc, and the
 * parameterless helpers apply it and the other tests to CurrentDesktopSettings.
 */
#include <corvana/render/desktop_settings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace corvana {

namespace {

// Whitespace is tested on unsigned char so bytes above 0x7F never reach isspace as negative
// values; an all-blank input gives an empty string.
std::string Trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// A key of the [Settings] group of a GTK settings.ini; empty when absent.
std::string SettingFromIni(const std::filesystem::path& file, std::string_view key) {
  // A file that cannot be opened yields an empty value, the same as a missing key.
  std::ifstream in(file);
  if (!in) return {};
  std::string line;
  bool inSettings = false;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    if (t.front() == '[') {
      // Any other group header ends the [Settings] group, so keys under other groups are ignored;
      // the header match is exact and case-sensitive.
      inSettings = t == "[Settings]";
      continue;
    }
    if (!inSettings) continue;
    size_t eq = t.find('=');
    // Lines without '=' are skipped, and the first matching key wins, so a later duplicate is
    // never seen.
    if (eq == std::string::npos || Trim(std::string_view(t).substr(0, eq)) != key) continue;
    std::string value = Trim(std::string_view(t).substr(eq + 1));
    // One pair of surrounding double quotes is stripped; a value with a quote at one end only
    // keeps it.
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

// Empty until InstallDesktopSettingsSource sets it, so every thread starts with the system reader.
thread_local DesktopSettingsSource tSource;

}  // namespace

DesktopSettings ReadGtkDesktopSettings(std::string_view gtkThemeVariable, const std::filesystem::path& configHome) {
  DesktopSettings s;
  // GTK_THEME may carry a variant after a colon ("Adwaita:dark"); only the name says which theme.
  s.themeName = Trim(gtkThemeVariable.substr(0, gtkThemeVariable.find(':')));
  if (!configHome.empty()) {
    // Each field takes the first non-empty value, so gtk-3.0 outranks gtk-4.0; a set GTK_THEME
    // skips the theme lookup in files, while the font is still read from them.
    for (const char* dir : {"gtk-3.0", "gtk-4.0"}) {
      if (s.themeName.empty()) s.themeName = SettingFromIni(configHome / dir / "settings.ini", "gtk-theme-name");
      if (s.fontName.empty()) s.fontName = SettingFromIni(configHome / dir / "settings.ini", "gtk-font-name");
    }
  }
  return s;
}

DesktopSettings SystemDesktopSettings() {
  const char* theme = std::getenv("GTK_THEME");
  std::filesystem::path configHome;
  // An empty XDG_CONFIG_HOME counts as unset; if HOME is also unset or empty, configHome stays
  // empty and no file is read.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    configHome = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    configHome = std::filesystem::path(home) / ".config";
  }
  return ReadGtkDesktopSettings(theme ? theme : "", configHome);
}

DesktopSettingsSource InstallDesktopSettingsSource(DesktopSettingsSource source) {
  // Returning the old source lets a caller restore it, e.g. a test installs a fake and reinstalls
  // the returned value when done.
  DesktopSettingsSource previous = std::move(tSource);
  tSource = std::move(source);
  return previous;
}

DesktopSettings CurrentDesktopSettings() { return tSource ? tSource() : SystemDesktopSettings(); }

XPTheme XPThemeFromDesktop(const DesktopSettings& settings) {
  bool xpLook = false;
  XPTheme variant = xpBlue;
  // Every word is checked, so the last variant word wins: "Luna Olive Silver" gives xpSilver.
  // Variant words without an XP word still give xpDefault.
  for (const std::string& w : Words(settings.themeName)) {
    if (w == "luna" || w == "xp" || w == "winxp" || w == "windowsxp") xpLook = true;
    if (w == "olive" || w == "olivegreen" || w == "homestead" || w == "green") variant = xpOliveGreen;
    if (w == "silver" || w == "metallic") variant = xpSilver;
  }
  return xpLook ? variant : xpDefault;
}

std::optional<FontDesc> FontDescFromPango(std::string_view description) {
  std::string text = Trim(description);
  // "Family A, Family B 10" or "Family A, 10": the first family, and the size at the very end.
  std::vector<std::string> words;
  {
    std::string cur;
    for (char c : text) {
      if (c == ' ' || c == ',') {
        if (!cur.empty()) words.push_back(std::move(cur));
        cur.clear();
        if (c == ',') words.push_back(",");
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) words.push_back(std::move(cur));
  }
  if (words.empty()) return std::nullopt;
  char* end = nullptr;
  const double size = std::strtod(words.back().c_str(), &end);
  // The last word must parse completely as a positive number: "Sans 10px" leaves "px" after the
  // digits and fails; 0 and NaN fail the > 0 test.
  if (end == words.back().c_str() || *end != '\0' || !(size > 0)) return std::nullopt;
  words.pop_back();
  FontDesc desc;
  desc.size = size;
  desc.name.clear();
  static const char* const kDropped[] = {"thin", "ultra-light", "extra-light", "light", "semi-light", "book",
                                         "regular", "normal", "medium", "semi-bold", "demi-bold", "ultra-bold",
                                         "extra-bold", "heavy", "black", "condensed", "semi-condensed",
                                         "expanded", "small-caps", "roman"};
  bool family_done = false;
  std::vector<std::string> family;
  for (const std::string& w : words) {
    if (w == ",") {
      // A comma closes the first family only once a family word was collected, so a leading comma
      // does not empty the name. Later words can still set bold or italic: "Noto Sans, DejaVu Sans
      // Bold 9" gives name "Noto Sans", bold, size 9.
      family_done = family_done || !family.empty();
      continue;
    }
    std::string lower;
    for (char c : w) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "bold") {
      desc.bold = true;
    } else if (lower == "italic" || lower == "oblique") {
      desc.italic = true;
    } else if (std::find(std::begin(kDropped), std::end(kDropped), lower) == std::end(kDropped) && !family_done) {
      family.push_back(w);
    }
  }
  for (const std::string& w : family) desc.name += (desc.name.empty() ? "" : " ") + w;
  if (desc.name.empty()) return std::nullopt;
  return desc;
}

FontDesc DesktopMenuFont(const DesktopSettings& settings) {
  if (auto desc = FontDescFromPango(settings.fontName)) return *desc;
  FontDesc fallback;
  // Only the size is set; the name keeps FontDesc's default.
  fallback.size = 8;
  return fallback;
}

FontDesc DesktopMenuFont() { return DesktopMenuFont(CurrentDesktopSettings()); }

FontDesc DesktopToolTipFont() {
  FontDesc desc;
  desc.size = 8;
  return desc;
}

bool IsHighContrast(const DesktopSettings& settings) {
  if (settings.highContrast) return true;
  std::string joined;
  for (const std::string& w : Words(settings.themeName)) joined += w;
  // rfind at position 0 only tests for a prefix: "High Contrast Inverse" joins to
  // highcontrastinverse and matches, while "MyHighContrast" does not.
  return joined.rfind("highcontrast", 0) == 0;
}

bool IsHighContrast() { return IsHighContrast(CurrentDesktopSettings()); }

}  // namespace corvana
