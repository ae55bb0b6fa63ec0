/*
 * Reads a C-library locale into LocaleData and answers the host's numbered locale items from it.
 * ReadLocale opens the locale through a LocaleHandle, reads each field with nl_langinfo_l, turns
 * the date layout into picture letters and takes separators from the strftime layouts, keeping
 * LocaleData's defaults where they come back empty. CurrentLocaleData uses this thread's override
 * when one is installed, else the environment's locale, read once per thread.
 */
#include <corvana/platform/locale.h>

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <string_view>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

// Owns a locale_t from newlocale and frees it on destruction. Copying is deleted so that two
// handles never free the same locale; a null handle from a failed newlocale is only tested, never
// freed.
class LocaleHandle {
 public:
  explicit LocaleHandle(locale_t handle) : handle_(handle) {}
  ~LocaleHandle() {
    if (handle_ != static_cast<locale_t>(0)) freelocale(handle_);
  }
  LocaleHandle(const LocaleHandle&) = delete;
  LocaleHandle& operator=(const LocaleHandle&) = delete;
  locale_t get() const { return handle_; }
  explicit operator bool() const { return handle_ != static_cast<locale_t>(0); }

 private:
  locale_t handle_;
};

// A null answer becomes the empty string, so callers always get a std::string they own.
std::string Item(nl_item item, locale_t locale) {
  const char* text = nl_langinfo_l(item, locale);
  return text != nullptr ? text : "";
}

// Past the flags and alternative-digit modifiers of a conversion, which do not change its field.
size_t SkipFlags(const std::string& layout, size_t i) {
  while (i < layout.size() && std::string_view("EO-_0^#").find(layout[i]) != std::string_view::npos) ++i;
  return i;
}

// The first character of a layout that is not part of a conversion: "%d.%m.%Y" -> ".".
std::string SeparatorOf(const std::string& layout) {
  // A '%' moves past the flags to the conversion letter, and the loop's ++i then steps past that
  // letter; spaces are skipped too. Trace "%H %M": nothing is left, so the result is empty and the
  // caller keeps its default.
  for (size_t i = 0; i < layout.size(); ++i) {
    if (layout[i] == '%') {
      ++i;
      i = SkipFlags(layout, i);
      continue;
    }
    if (layout[i] != ' ') return std::string(1, layout[i]);
  }
  return {};
}

// glibc keeps the first day of the week as a weekday offset (1 = the base day) from a base date
// given as a number (19971130, a Sunday, or 19971201, a Monday) in a word-sized item.
int FirstDayOfWeek(locale_t locale) {
  union {
    const char* string;
    unsigned int word;
  } base{};
  base.string = nl_langinfo_l(_NL_TIME_WEEK_1STDAY, locale);
  const int base_day = base.word == 19971201u ? 1 : 0;
  const char* first = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, locale);
  const int offset = first != nullptr && first[0] >= 1 && first[0] <= 7 ? first[0] : 1;
  // Trace: a Sunday base (base_day 0) with offset 2 gives (0 + 2 - 1) % 7 = 1, Monday. A missing
  // or out-of-range offset counts as 1, which gives the base day itself.
  return (base_day + offset - 1) % 7;
}

thread_local std::optional<LocaleData> tOverride;

const LocaleData& EnvironmentLocale() {
  // Built on this thread's first call and kept for the thread's life, so later changes to the
  // environment do not reach this thread.
  thread_local const LocaleData data = [] {
    try {
      return ReadLocale("");
    } catch (const Error&) {
      return ReadLocale("C");  // the environment names a locale that is not installed
    }
  }();
  return data;
}

}  // namespace

std::string ShortDateFromStrftime(const std::string& d_fmt) {
  std::string out;
  for (size_t i = 0; i < d_fmt.size(); ++i) {
    if (d_fmt[i] != '%') {
      out += d_fmt[i];
      continue;
    }
    // A '%' at the end, or one followed only by flags, adds nothing. Trace "%e/%b/%y" gives
    // "d/MMM/yy"; an unlisted conversion such as "%Ex" is dropped.
    if (++i >= d_fmt.size()) break;
    i = SkipFlags(d_fmt, i);
    if (i >= d_fmt.size()) break;
    switch (d_fmt[i]) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "MM"; break;
      case 'b':
      case 'h': out += "MMM"; break;
      case 'B': out += "MMMM"; break;
      case 'y': out += "yy"; break;
      case 'Y':
      case 'G': out += "yyyy"; break;
      case 'a': out += "ddd"; break;
      case 'A': out += "dddd"; break;
      case 'D': out += "MM/dd/yy"; break;
      case 'F': out += "yyyy-MM-dd"; break;
      case '%': out += '%'; break;
      default: break;
    }
  }
  return out;
}

LocaleData ReadLocale(const std::string& name) {
  LocaleHandle locale(newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0)));
  if (!locale) throw Error(kErrInvalidArgument, "The locale \"" + name + "\" is not installed", "Locale");
  const locale_t l = locale.get();
  LocaleData d;
  d.name = Item(_NL_LOCALE_NAME(LC_TIME), l);
  // When the C library gives no name for LC_TIME, the requested name is used, or "C" for the empty
  // name.
  if (d.name.empty()) d.name = name.empty() ? "C" : name;
  // Empty separators (the C locale's) keep the invariant culture's defaults of LocaleData.
  const auto take = [](std::string& field, std::string value) {
    if (!value.empty()) field = std::move(value);
  };
  take(d.decimal_separator, Item(RADIXCHAR, l));
  take(d.thousand_separator, Item(THOUSEP, l));
  take(d.monetary_decimal_separator, Item(__MON_DECIMAL_POINT, l));
  take(d.monetary_thousand_separator, Item(__MON_THOUSANDS_SEP, l));
  // CRNCYSTR starts with where the symbol goes ('-' before, '+' after, '.' for the radix point).
  const std::string currency = Item(CRNCYSTR, l);
  // Trace: "-kr" gives "kr"; the position character alone, or an empty string, gives no symbol.
  d.currency_symbol = currency.size() > 1 ? currency.substr(1) : "";
  const std::string d_fmt = Item(D_FMT, l);
  take(d.date_separator, SeparatorOf(d_fmt));
  std::string t_fmt = Item(T_FMT, l);
  // %T and %R contain no literal separator, so they are rewritten to a layout in which SeparatorOf
  // finds ':'.
  if (t_fmt == "%T" || t_fmt == "%R") t_fmt = "%H:%M";
  take(d.time_separator, SeparatorOf(t_fmt));
  take(d.short_date_format, ShortDateFromStrftime(d_fmt));
  // Unlike the separators, designators are assigned even when empty, so a locale that gives none
  // yields empty strings rather than "AM" and "PM".
  d.am_designator = Item(AM_STR, l);
  d.pm_designator = Item(PM_STR, l);
  d.first_day_of_week = FirstDayOfWeek(l);
  // Names are read by offset from MON_1, ABMON_1, DAY_1 and ABDAY_1. DAY_1 is Sunday, which is the
  // order of LocaleData's day arrays.
  for (int i = 0; i < 12; ++i) {
    d.month_names[i] = Item(static_cast<nl_item>(MON_1 + i), l);
    d.month_abbreviations[i] = Item(static_cast<nl_item>(ABMON_1 + i), l);
  }
  for (int i = 0; i < 7; ++i) {
    d.day_names[i] = Item(static_cast<nl_item>(DAY_1 + i), l);
    d.day_abbreviations[i] = Item(static_cast<nl_item>(ABDAY_1 + i), l);
  }
  return d;
}

// A reference into the override stays valid only until this thread's next InstallLocaleOverride.
const LocaleData& CurrentLocaleData() { return tOverride ? *tOverride : EnvironmentLocale(); }

std::optional<LocaleData> InstallLocaleOverride(std::optional<LocaleData> data) {
  std::optional<LocaleData> previous = std::move(tOverride);
  tOverride = std::move(data);
  return previous;
}

std::string LocaleItemText(const LocaleData& d, int item) {
  // The host numbers days from Monday; LocaleData keeps them from Sunday.
  if (item >= LOCALE_SDAYNAME1 && item < LOCALE_SDAYNAME1 + 7) return d.day_names[(item - LOCALE_SDAYNAME1 + 1) % 7];
  if (item >= LOCALE_SABBREVDAYNAME1 && item < LOCALE_SABBREVDAYNAME1 + 7)
    return d.day_abbreviations[(item - LOCALE_SABBREVDAYNAME1 + 1) % 7];
  if (item >= LOCALE_SMONTHNAME1 && item < LOCALE_SMONTHNAME1 + 12) return d.month_names[item - LOCALE_SMONTHNAME1];
  if (item >= LOCALE_SABBREVMONTHNAME1 && item < LOCALE_SABBREVMONTHNAME1 + 12)
    return d.month_abbreviations[item - LOCALE_SABBREVMONTHNAME1];
  switch (item) {
    case LOCALE_SDECIMAL: return d.decimal_separator;
    case LOCALE_STHOUSAND: return d.thousand_separator;
    case LOCALE_SCURRENCY: return d.currency_symbol;
    case LOCALE_SMONDECIMALSEP: return d.monetary_decimal_separator;
    case LOCALE_SMONTHOUSANDSEP: return d.monetary_thousand_separator;
    case LOCALE_SDATE: return d.date_separator;
    case LOCALE_STIME: return d.time_separator;
    case LOCALE_SSHORTDATE: return d.short_date_format;
    case LOCALE_S1159: return d.am_designator;
    case LOCALE_S2359: return d.pm_designator;
    // Back to the host's Monday-first numbering: Sunday 0 gives (0 + 6) % 7 = 6, and Monday 1
    // gives 0.
    case LOCALE_IFIRSTDAYOFWEEK: return std::to_string((d.first_day_of_week + 6) % 7);
    default: return {};
  }
}

std::string LocaleItemText(int item) { return LocaleItemText(CurrentLocaleData(), item); }

}  // namespace corvana
