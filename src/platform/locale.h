// Locale service: the desktop's culture data (separators, date layout, first day of the week, month
// and day names) as the C library's locale database describes it, and the host's numbered locale
// items read from it.
//
// Source. ReadLocale(name) opens a locale with newlocale() and reads it with nl_langinfo_l(); the
// empty name means the locale the environment chooses (LC_ALL, then LC_<category>, then LANG), the
// way setlocale(LC_ALL, "") would, without touching the process's global locale. The C library's C
// and POSIX locales leave some separators empty; where they do, the value of the host's invariant
// culture is given instead ("." decimal, "," thousands, "/" date, ":" time), so a caller never
// receives an empty separator it would then search for or strip.
//
// Per thread. CurrentLocaleData() is the thread's override when one is installed (tests, a user's
// choice of culture), else the environment's locale read once on first use. When the environment
// names a locale that is not installed, the C locale stands in.
//
// Items use the host's locale-item numbers (below); LocaleItemText answers "" for any item it does
// not know, which is what the utility component's callers expect of a missing answer.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace corvana {

inline constexpr int LOCALE_SDECIMAL = 14;
inline constexpr int LOCALE_STHOUSAND = 15;
inline constexpr int LOCALE_SCURRENCY = 20;
inline constexpr int LOCALE_SMONDECIMALSEP = 22;
inline constexpr int LOCALE_SMONTHOUSANDSEP = 23;
inline constexpr int LOCALE_SDATE = 29;
inline constexpr int LOCALE_STIME = 30;
inline constexpr int LOCALE_SSHORTDATE = 31;
inline constexpr int LOCALE_S1159 = 40;  // the morning designator
inline constexpr int LOCALE_S2359 = 41;  // the afternoon designator
inline constexpr int LOCALE_SDAYNAME1 = 42;           // Monday; 43-48 Tuesday to Sunday
inline constexpr int LOCALE_SABBREVDAYNAME1 = 49;     // Monday; 50-55 Tuesday to Sunday
inline constexpr int LOCALE_SMONTHNAME1 = 56;         // January; 57-67 February to December
inline constexpr int LOCALE_SABBREVMONTHNAME1 = 68;   // January; 69-79 February to December
inline constexpr int LOCALE_IFIRSTDAYOFWEEK = 4108;   // "0" Monday .. "6" Sunday

struct LocaleData {
  std::string name;  // as the C library names it ("C", "de_DE.UTF-8")
  std::string decimal_separator = ".";
  std::string thousand_separator = ",";
  std::string monetary_decimal_separator = ".";
  std::string monetary_thousand_separator = ",";
  std::string currency_symbol;
  std::string date_separator = "/";
  std::string time_separator = ":";
  // The short date layout in the host's picture letters: d/dd day, M/MM/MMM/MMMM month, yy/yyyy year.
  std::string short_date_format = "MM/dd/yy";
  std::string am_designator = "AM";
  std::string pm_designator = "PM";
  int first_day_of_week = 0;  // 0 Sunday .. 6 Saturday
  std::array<std::string, 12> month_names{"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string, 12> month_abbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 7> day_names{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::array<std::string, 7> day_abbreviations{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};  // Sunday first
};

// Raises Error 5 when the named locale is not installed.
LocaleData ReadLocale(const std::string& name);
// The C library's date layout (nl_langinfo's D_FMT form, "%d.%m.%Y") in the host's picture letters
// ("dd.MM.yyyy"); conversions the picture letters cannot say are dropped.
std::string ShortDateFromStrftime(const std::string& d_fmt);

const LocaleData& CurrentLocaleData();
// Installs (or, with nullopt, removes) this thread's override; returns the previous override.
std::optional<LocaleData> InstallLocaleOverride(std::optional<LocaleData> data);

class ScopedLocaleOverride {
 public:
  explicit ScopedLocaleOverride(LocaleData data) : previous_(InstallLocaleOverride(std::move(data))) {}
  ~ScopedLocaleOverride() { InstallLocaleOverride(std::move(previous_)); }
  ScopedLocaleOverride(const ScopedLocaleOverride&) = delete;
  ScopedLocaleOverride& operator=(const ScopedLocaleOverride&) = delete;

 private:
  std::optional<LocaleData> previous_;
};

std::string LocaleItemText(const LocaleData& data, int item);
// The item from this thread's locale data.
std::string LocaleItemText(int item);

}  // namespace corvana
