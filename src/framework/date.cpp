// Calendar arithmetic for Date, the date-text reader and the per-thread locale and clock.
//
// Day numbers are computed with the proleptic Gregorian civil-day algorithms (days since 1970-01-01,
// exact for every year the type allows), then shifted so that 30 December 1899 is day 0.
#include <corvana/framework/date.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

// Counts from March, so the leap day falls at the end of the shifted year. January and February
// count as months 10 and 11 of the previous year. Trace for 1970-01-01: y becomes 1969, era 4, yoe
// 369, doy 306, doe 135080, and 4*146097+135080-719468 gives 0.
constexpr long long DaysFromCivil(long long y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Day offset of 30 December 1899 from 1970-01-01, which is -25569. Subtracting it makes that date
// serial day 0.
constexpr long long kEpochDay = DaysFromCivil(1899, 12, 30);

struct Civil {
  long long year;
  int month;
  int day;
};

// Inverse of DaysFromCivil. The era uses floor division, so days before 0000-03-01 still give a
// non-negative day of era.
Civil CivilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

long long SerialDay(long long year, int month, int day) { return DaysFromCivil(year, month, day) - kEpochDay; }
Civil CivilFromSerialDay(long long day) { return CivilFromDays(day + kEpochDay); }

// Division that rounds toward negative infinity instead of zero. For example, FloorDiv(-7, 2) is
// -4, and FloorMod(-1, 7) is 6. The month and weekday arithmetic below relies on this for negative
// inputs.
long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
long long FloorMod(long long a, long long b) { return a - FloorDiv(a, b) * b; }

[[noreturn]] void ThrowInvalidCall(const char* source) {
  throw Error(kErrInvalidArgument, "Invalid procedure call or argument", source);
}

// The lower bound is inclusive and the upper bound is exclusive. NaN is rejected before this by
// the isfinite check in CheckedFromLinear.
bool LinearInRange(double linear) { return linear >= Date::kMinSerial && linear < 2958466.0; }

// Validates a value on the continuous linear scale and then converts it to the stored serial form.
// Every out-of-range or non-finite result raises 5 under the given source name.
Date CheckedFromLinear(double linear, const char* source) {
  if (!std::isfinite(linear) || !LinearInRange(linear)) ThrowInvalidCall(source);
  return Date::FromLinear(linear);
}

// The day number and the time of day in whole seconds, rounded the way the host displays times.
struct DaySeconds {
  long long day;
  long long seconds;
};

// The time of day is the absolute fraction, because negative serials keep the day in the integer
// part and the time as a positive fraction. Rounding to whole seconds can reach 86400, which
// carries into the following day. For example, serial -1.9999999 becomes day 0 at 0 seconds, which
// is right because day -1 is followed by day 0.
DaySeconds SplitRounded(Date date) {
  const double serial = date.Serial();
  double whole = std::trunc(serial);
  long long day = static_cast<long long>(whole);
  long long seconds = std::llround(std::fabs(serial - whole) * 86400.0);
  if (seconds >= 86400) {
    day += 1;
    seconds -= 86400;
  }
  return {day, seconds};
}

// Only years 0 to 99 are mapped, into the 100-year window ending at twoDigitYearMax. With a
// maximum of 2029 the base is 1930: year 30 gives 1930 and year 29 gives 2029.
int WindowYear(int year, const LocaleInfo& locale) {
  if (year < 0 || year > 99) return year;
  const int base = locale.twoDigitYearMax - 99;
  return base + (year - base % 100 + 100) % 100;
}

// vbUseSystemDayOfWeek takes the first day from the thread's current locale. Any other value
// outside Sunday to Saturday raises 5.
VbDayOfWeek ResolveFirstDay(VbDayOfWeek first) {
  if (first == vbUseSystemDayOfWeek) return CurrentLocale().firstDayOfWeek;
  if (first < vbSunday || first > vbSaturday) ThrowInvalidCall("Weekday");
  return first;
}

VbFirstWeekOfYear ResolveFirstWeek(VbFirstWeekOfYear first) {
  if (first == vbUseSystem) return CurrentLocale().firstWeekOfYear;
  if (first < vbFirstJan1 || first > vbFirstFullWeek) ThrowInvalidCall("DatePart");
  return first;
}

// 0 = Sunday. Serial day 0 (30 December 1899) was a Saturday.
int SundayIndex(long long day) { return static_cast<int>(FloorMod(day + 6, 7)); }

// Gives 1 for the chosen first day of the week through 7 for the day before it. For example, with
// Sunday first, serial day 0 (a Saturday) gives 7.
int WeekdayOfDay(long long day, VbDayOfWeek first) {
  return static_cast<int>(FloorMod(SundayIndex(day) - (first - 1), 7)) + 1;
}

// First day of week 1 of a year under the given rules.
long long WeekOneStart(long long year, VbDayOfWeek first, VbFirstWeekOfYear rule) {
  const long long jan1 = SerialDay(year, 1, 1);
  const int wd = WeekdayOfDay(jan1, first);
  // Days from 1 January to the end of its week, counting 1 January itself. If this meets the
  // rule's minimum (1, 4 or 7 days), week 1 starts on that week's first day, possibly in December.
  // Otherwise it starts the following week. For example, 1 January on a Friday with Monday first
  // gives wd 5 and 3 days; under the four-day rule, week 1 starts on 4 January.
  const int daysInFirstWeek = 8 - wd;
  const int needed = rule == vbFirstJan1 ? 1 : rule == vbFirstFourDays ? 4 : 7;
  return daysInFirstWeek >= needed ? jan1 - (wd - 1) : jan1 + daysInFirstWeek;
}

// Null means the built-in English locale, and an empty clock means the system clock. Both are per
// thread, so overriding them affects only the calling thread.
thread_local LocaleInfo* tCurrentLocale = nullptr;
thread_local std::function<Date()> tClock;

}  // namespace

// ---- Locale ----------------------------------------------------------------------------------------

const LocaleInfo& LocaleInfo::English() {
  static const LocaleInfo english;
  return english;
}

const LocaleInfo& CurrentLocale() { return tCurrentLocale ? *tCurrentLocale : LocaleInfo::English(); }

void SetCurrentLocale(const LocaleInfo& locale) {
  // One copy per thread, kept for the thread's life so that references handed out never dangle
  // (they see the replacement instead).
  thread_local LocaleInfo storage;
  storage = locale;
  // After any call, the pointer refers to this thread's storage. Restoring the English locale
  // through ScopedLocale therefore leaves a copy of it in place rather than a null pointer.
  tCurrentLocale = &storage;
}

// previous_ is taken before SetCurrentLocale overwrites the thread's storage. Nested scopes
// restore correctly only if they are destroyed in reverse order.
ScopedLocale::ScopedLocale(const LocaleInfo& locale) : previous_(CurrentLocale()) { SetCurrentLocale(locale); }
ScopedLocale::~ScopedLocale() { SetCurrentLocale(previous_); }

// ---- Date ------------------------------------------------------------------------------------------

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// An invalid month gives 0 days rather than raising.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Returns nullopt instead of raising for any field out of range, including 30 February. Only years
// 100 to 9999 are accepted. The Date constructor turns a nullopt into error 5.
std::optional<Date> Date::FromParts(const DateParts& p) {
  if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
      p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
      p.second < 0 || p.second > 59) {
    return std::nullopt;
  }
  const long long day = SerialDay(p.year, p.month, p.day);
  const int seconds = p.hour * 3600 + p.minute * 60 + p.second;
  return FromLinear(static_cast<double>(day) + seconds / 86400.0);
}

Date::Date(int year, int month, int day, int hour, int minute, int second) {
  auto made = FromParts({year, month, day, hour, minute, second});
  if (!made) ThrowInvalidCall("Date");
  serial_ = made->serial_;
}

// Linear values run continuously through time, while serials below 0 store the day in the integer
// part and the time as a positive fraction. For example, linear -0.75 has floor -1 and time 0.25,
// giving serial -1.25, which is 29 December 1899 at 06:00.
Date Date::FromLinear(double linear) noexcept {
  const double day = std::floor(linear);
  const double time = linear - day;
  return Date(day >= 0 ? linear : day - time);
}

// Inverse of FromLinear. Serial -1.25 truncates to -1, then adds 0.25, giving -0.75.
double Date::Linear() const noexcept {
  const double day = std::trunc(serial_);
  return day + std::fabs(serial_ - day);
}

// The time is rounded to whole seconds before the calendar date is taken. 23:59:59.6 therefore
// reports the next day at 00:00:00.
DateParts Date::Parts() const {
  if (!std::isfinite(serial_) || !InRange()) ThrowInvalidCall("Date");
  const DaySeconds ds = SplitRounded(*this);
  const Civil c = CivilFromSerialDay(ds.day);
  return {static_cast<int>(c.year), c.month, c.day, static_cast<int>(ds.seconds / 3600),
          static_cast<int>(ds.seconds / 60 % 60), static_cast<int>(ds.seconds % 60)};
}

// Truncation keeps the day part for negative serials as well. TimeOnly always returns a
// non-negative fraction, which is a time on day 0.
Date Date::DateOnly() const { return Date(std::trunc(serial_)); }
Date Date::TimeOnly() const { return Date(std::fabs(serial_ - std::trunc(serial_))); }
// Both use the rounded split. A time within half a second of midnight counts as no time, and a
// serial just below 1 can count as having a date.
bool Date::HasTime() const noexcept { return SplitRounded(*this).seconds != 0; }
bool Date::HasDate() const noexcept { return SplitRounded(*this).day != 0; }

// ---- Calendar functions ----------------------------------------------------------------------------

Date DateSerial(int year, int month, int day) {
  // Only the year argument is windowed; the month and day may overflow in either direction. For
  // example, month 13 of 2024 becomes January 2025.
  const long long y = WindowYear(year, CurrentLocale());
  const long long months = y * 12 + (static_cast<long long>(month) - 1);
  const long long ny = FloorDiv(months, 12);
  const int nm = static_cast<int>(FloorMod(months, 12)) + 1;
  // The year check allows one year beyond each end because the day offset can bring the result
  // back into range. CheckedFromLinear then enforces the real limits.
  if (ny < 100 - 1 || ny > 9999 + 1) ThrowInvalidCall("DateSerial");
  // Days are counted from the 1st of the month. Day 0 is therefore the last day of the previous
  // month: DateSerial(2024, 3, 0) gives 29 February 2024.
  const long long serialDay = SerialDay(ny, nm, 1) + (static_cast<long long>(day) - 1);
  return CheckedFromLinear(static_cast<double>(serialDay), "DateSerial");
}

Date TimeSerial(int hour, int minute, int second) {
  // The hour is widened first, so large arguments do not overflow int. The total may exceed a day
  // or go negative. TimeSerial(-1, 0, 0) is linear -1/24, which becomes 23:00 on 29 December 1899.
  const long long total = static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
  return CheckedFromLinear(static_cast<double>(total) / 86400.0, "TimeSerial");
}

DateInterval ParseDateInterval(std::string_view s) {
  std::string lower;
  // Lower-casing covers ASCII only. An unknown interval raises 5 under the name DateAdd, even when
  // DateDiff or DatePart did the parsing.
  for (char c : s) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower == "yyyy") return DateInterval::Year;
  if (lower == "q") return DateInterval::Quarter;
  if (lower == "m") return DateInterval::Month;
  if (lower == "y") return DateInterval::DayOfYear;
  if (lower == "d") return DateInterval::Day;
  if (lower == "w") return DateInterval::Weekday;
  if (lower == "ww") return DateInterval::Week;
  if (lower == "h") return DateInterval::Hour;
  if (lower == "n") return DateInterval::Minute;
  if (lower == "s") return DateInterval::Second;
  ThrowInvalidCall("DateAdd");
}

namespace {

Date AddMonths(Date date, long long months) {
  // The bound on months keeps the year arithmetic far from overflow. Out-of-range years are caught
  // by the check below.
  if (months > 120000 || months < -120000) ThrowInvalidCall("DateAdd");
  const double linear = date.Linear();
  const double dayFloor = std::floor(linear);
  const Civil c = CivilFromSerialDay(static_cast<long long>(dayFloor));
  const long long total = c.year * 12 + (c.month - 1) + months;
  const long long ny = FloorDiv(total, 12);
  const int nm = static_cast<int>(FloorMod(total, 12)) + 1;
  if (ny < 100 || ny > 9999) ThrowInvalidCall("DateAdd");
  // Clamps the day to the target month, so 31 January plus one month is the last day of February.
  // The time-of-day fraction is carried over unchanged.
  const int nd = std::min(c.day, DaysInMonth(static_cast<int>(ny), nm));
  return CheckedFromLinear(static_cast<double>(SerialDay(ny, nm, nd)) + (linear - dayFloor), "DateAdd");
}

}  // namespace

Date DateAdd(DateInterval interval, long long number, Date date) {
  // The date range is checked before anything else. The interval is never looked at when the date
  // is invalid.
  if (!date.InRange()) ThrowInvalidCall("DateAdd");
  // Anything larger leaves the date range whatever the unit; checking first keeps the products exact.
  if (number > 400000000000LL || number < -400000000000LL) ThrowInvalidCall("DateAdd");
  const double n = static_cast<double>(number);
  switch (interval) {
    // The bound on number above keeps number*12 and number*3 from overflowing before AddMonths
    // checks them.
    case DateInterval::Year: return AddMonths(date, number * 12);
    case DateInterval::Quarter: return AddMonths(date, number * 3);
    case DateInterval::Month: return AddMonths(date, number);
    case DateInterval::DayOfYear:
    case DateInterval::Day:
    // The day of year, day and weekday intervals all add whole calendar days. The weekday interval
    // does not skip weekends.
    case DateInterval::Weekday: return CheckedFromLinear(date.Linear() + n, "DateAdd");
    case DateInterval::Week: return CheckedFromLinear(date.Linear() + n * 7, "DateAdd");
    case DateInterval::Hour: return CheckedFromLinear(date.Linear() + n / 24.0, "DateAdd");
    case DateInterval::Minute: return CheckedFromLinear(date.Linear() + n / 1440.0, "DateAdd");
    case DateInterval::Second: return CheckedFromLinear(date.Linear() + n / 86400.0, "DateAdd");
  }
  ThrowInvalidCall("DateAdd");
}

Date DateAdd(std::string_view interval, long long number, Date date) {
  return DateAdd(ParseDateInterval(interval), number, date);
}

// The first-week-of-year argument is accepted but not used by any interval.
long long DateDiff(DateInterval interval, Date date1, Date date2, VbDayOfWeek firstDayOfWeek,
                   VbFirstWeekOfYear /*firstWeekOfYear*/) {
  if (!date1.InRange() || !date2.InRange()) ThrowInvalidCall("DateDiff");
  const DaySeconds a = SplitRounded(date1);
  const DaySeconds b = SplitRounded(date2);
  const long long secA = a.day * 86400 + a.seconds;
  const long long secB = b.day * 86400 + b.seconds;
  switch (interval) {
    // Year, quarter and month compare calendar fields only, ignoring days and times. For example,
    // 31 December 2023 to 1 January 2024 is 1 year.
    case DateInterval::Year: return date2.Year() - date1.Year();
    case DateInterval::Quarter:
      return (date2.Year() * 4LL + (date2.Month() - 1) / 3) - (date1.Year() * 4LL + (date1.Month() - 1) / 3);
    case DateInterval::Month: return (date2.Year() * 12LL + date2.Month()) - (date1.Year() * 12LL + date1.Month());
    case DateInterval::DayOfYear:
    case DateInterval::Day: return b.day - a.day;
    // Counts whole seven-day spans. The C++ division truncates toward zero, so the sign follows
    // the order of the two dates.
    case DateInterval::Weekday: return (b.day - a.day) / 7;
    case DateInterval::Week: {
      const int offset = ResolveFirstDay(firstDayOfWeek) - 1;
      // Weeks are numbered so that each starts on the chosen first day; day 1 (31 Dec 1899) was a Sunday.
      return FloorDiv(b.day - 1 - offset, 7) - FloorDiv(a.day - 1 - offset, 7);
    }
    // Hours and minutes count boundaries crossed on the rounded linear second scale, using floor
    // division. 10:59:59 to 11:00:00 is therefore 1 hour.
    case DateInterval::Hour: return FloorDiv(secB, 3600) - FloorDiv(secA, 3600);
    case DateInterval::Minute: return FloorDiv(secB, 60) - FloorDiv(secA, 60);
    case DateInterval::Second: return secB - secA;
  }
  ThrowInvalidCall("DateDiff");
}

long long DateDiff(std::string_view interval, Date date1, Date date2, VbDayOfWeek firstDayOfWeek,
                   VbFirstWeekOfYear firstWeekOfYear) {
  return DateDiff(ParseDateInterval(interval), date1, date2, firstDayOfWeek, firstWeekOfYear);
}

// The first-day argument is validated before the date, so an invalid first day raises first.
int Weekday(Date date, VbDayOfWeek firstDayOfWeek) {
  const VbDayOfWeek first = ResolveFirstDay(firstDayOfWeek);
  if (!date.InRange()) ThrowInvalidCall("Weekday");
  return WeekdayOfDay(SplitRounded(date).day, first);
}

// Uses the rounded calendar parts, so the day of year agrees with Parts.
int DayOfYear(Date date) {
  const DateParts p = date.Parts();
  return static_cast<int>(SerialDay(p.year, p.month, p.day) - SerialDay(p.year, 1, 1)) + 1;
}

int WeekOfYear(Date date, VbDayOfWeek firstDayOfWeek, VbFirstWeekOfYear firstWeekOfYear) {
  const VbDayOfWeek first = ResolveFirstDay(firstDayOfWeek);
  const VbFirstWeekOfYear rule = ResolveFirstWeek(firstWeekOfYear);
  const DateParts p = date.Parts();
  const long long day = SerialDay(p.year, p.month, p.day);
  long long start = WeekOneStart(p.year, first, rule);
  // A date before this year's week 1 falls in the last week of the previous year. Under the
  // four-day and full-week rules, a late-December date on or after next year's week 1 start is
  // week 1. For example, with Monday first and four days, 31 December 2024 is week 1 because
  // 2025's week 1 starts on 30 December. Under the January 1 rule, late-December dates keep their
  // own year's count.
  if (day < start) {
    start = WeekOneStart(p.year - 1, first, rule);
  } else if (rule != vbFirstJan1 && day >= WeekOneStart(p.year + 1, first, rule)) {
    return 1;
  }
  return static_cast<int>((day - start) / 7) + 1;
}

int DatePart(DateInterval interval, Date date, VbDayOfWeek firstDayOfWeek, VbFirstWeekOfYear firstWeekOfYear) {
  switch (interval) {
    case DateInterval::Year: return date.Year();
    case DateInterval::Quarter: return (date.Month() - 1) / 3 + 1;
    case DateInterval::Month: return date.Month();
    case DateInterval::DayOfYear: return DayOfYear(date);
    case DateInterval::Day: return date.Day();
    case DateInterval::Weekday: return Weekday(date, firstDayOfWeek);
    case DateInterval::Week: return WeekOfYear(date, firstDayOfWeek, firstWeekOfYear);
    case DateInterval::Hour: return date.Hour();
    case DateInterval::Minute: return date.Minute();
    case DateInterval::Second: return date.Second();
  }
  ThrowInvalidCall("DatePart");
}

int DatePart(std::string_view interval, Date date, VbDayOfWeek firstDayOfWeek, VbFirstWeekOfYear firstWeekOfYear) {
  return DatePart(ParseDateInterval(interval), date, firstDayOfWeek, firstWeekOfYear);
}

std::string MonthName(int month, bool abbreviate) {
  if (month < 1 || month > 12) ThrowInvalidCall("MonthName");
  const LocaleInfo& l = CurrentLocale();
  return abbreviate ? l.monthAbbreviations[month - 1] : l.monthNames[month - 1];
}

std::string WeekdayName(int weekday, bool abbreviate, VbDayOfWeek firstDayOfWeek) {
  if (weekday < 1 || weekday > 7) ThrowInvalidCall("WeekdayName");
  const int first = ResolveFirstDay(firstDayOfWeek);
  // Converts a position relative to the chosen first day into an index where 0 is Sunday. With
  // Sunday first, weekday 1 gives index 0.
  const int sunday = (weekday - 1 + first - 1) % 7;
  const LocaleInfo& l = CurrentLocale();
  return abbreviate ? l.dayAbbreviations[sunday] : l.dayNames[sunday];
}

// ---- Reading date texts ------------------------------------------------------------------------------

namespace {

struct DateToken {
  enum Kind { Number, Word, Separator } kind;
  long long value = 0;
  int digits = 0;
  std::string text;  // lower-case word, or the separator character
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Splits the text into numbers, words and the separators / - . :. Spaces, tabs and commas are
// dropped. Any other character makes the whole text unreadable.
bool Tokenize(std::string_view s, std::vector<DateToken>& out) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= '0' && c <= '9') {
      DateToken t{DateToken::Number, 0, 0, {}};
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Only the first nine digits go into value, but digits counts them all and text keeps them
        // all. Later digit-count checks therefore still see long numbers.
        if (t.digits < 9) t.value = t.value * 10 + (s[i] - '0');
        ++t.digits;
        t.text += s[i];
        ++i;
      }
      out.push_back(t);
    } else if (std::isalpha(c) || c >= 0x80) {
      DateToken t{DateToken::Word, 0, 0, {}};
      while (i < s.size() && (std::isalpha(static_cast<unsigned char>(s[i])) ||
                              static_cast<unsigned char>(s[i]) >= 0x80)) {
        t.text += s[i];
        ++i;
      }
      out.push_back(t);
    } else if (c == ' ' || c == '\t' || c == ',') {
      ++i;  // spaces and commas only separate
    } else if (c == '/' || c == '-' || c == '.' || c == ':') {
      out.push_back({DateToken::Separator, 0, 0, std::string(1, static_cast<char>(c))});
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

int MatchMonth(std::string_view word, const LocaleInfo& l) {
  for (int m = 0; m < 12; ++m) {
    if (EqualsNoCase(word, l.monthNames[m]) || EqualsNoCase(word, l.monthAbbreviations[m])) return m + 1;
  }
  return 0;
}

bool IsDayName(std::string_view word, const LocaleInfo& l) {
  for (int d = 0; d < 7; ++d) {
    if (EqualsNoCase(word, l.dayNames[d]) || EqualsNoCase(word, l.dayAbbreviations[d])) return true;
  }
  return false;
}

// A number with three or more digits, or a value above 31, cannot be a day or a month.
bool YearLike(const DateToken& t) { return t.digits >= 3 || t.value > 31; }

}  // namespace

// Reads the text in two passes. Words and time groups are consumed in token order, and the
// remaining numbers are kept. Those numbers are then assigned to year, month and day using any
// month name, the digit counts and the locale's date order. Each of month name, meridiem and time
// group may appear only once.
std::optional<Date> ParseDate(std::string_view text, const LocaleInfo& locale) {
  std::vector<DateToken> tokens;
  if (!Tokenize(text, tokens) || tokens.empty()) return std::nullopt;

  int month = 0;        // from a month name
  int meridiem = 0;     // 1 am, 2 pm
  bool haveTime = false;
  int hour = 0, minute = 0, second = 0;
  double fraction = 0;  // of a second
  std::vector<DateToken> numbers;

  for (size_t i = 0; i < tokens.size(); ++i) {
    const DateToken& t = tokens[i];
    if (t.kind == DateToken::Word) {
      // A locale month name or abbreviation takes the month. A second month word rejects the text.
      if (int m = MatchMonth(t.text, locale)) {
        if (month) return std::nullopt;
        month = m;
      } else if (EqualsNoCase(t.text, locale.amDesignator) || EqualsNoCase(t.text, "am") ||
                 EqualsNoCase(t.text, "a")) {
        if (meridiem) return std::nullopt;
        meridiem = 1;
      } else if (EqualsNoCase(t.text, locale.pmDesignator) || EqualsNoCase(t.text, "pm") ||
                 EqualsNoCase(t.text, "p")) {
        if (meridiem) return std::nullopt;
        meridiem = 2;
      } else if (EqualsNoCase(t.text, "t") || (EqualsNoCase(t.text, "z") && i + 1 == tokens.size()) ||
                 IsDayName(t.text, locale)) {
        // ISO date/time separator, UTC marker, or a weekday name that only decorates the date.
      } else {
        return std::nullopt;
      }
      continue;
    }
    if (t.kind == DateToken::Separator) continue;
    // A number followed by ':' starts the time: h:n[:s[.fff]].
    if (i + 2 < tokens.size() && tokens[i + 1].kind == DateToken::Separator && tokens[i + 1].text == ":" &&
        tokens[i + 2].kind == DateToken::Number) {
      // Hours and minutes, and seconds further on, must have at most two digits. Range checks
      // happen later in FromParts.
      if (haveTime) return std::nullopt;
      haveTime = true;
      hour = static_cast<int>(t.value);
      minute = static_cast<int>(tokens[i + 2].value);
      if (t.digits > 2 || tokens[i + 2].digits > 2) return std::nullopt;
      i += 2;
      if (i + 2 < tokens.size() && tokens[i + 1].text == ":" && tokens[i + 2].kind == DateToken::Number) {
        if (tokens[i + 2].digits > 2) return std::nullopt;
        second = static_cast<int>(tokens[i + 2].value);
        i += 2;
        // Every digit of the fraction is used, since text is not limited to nine digits. The
        // fraction is applied only after the date is validated.
        if (i + 2 < tokens.size() && tokens[i + 1].text == "." && tokens[i + 2].kind == DateToken::Number) {
          double scale = 1;
          for (char digit : tokens[i + 2].text) {
            scale /= 10;
            fraction += (digit - '0') * scale;
          }
          i += 2;
        }
      }
      continue;
    }
    numbers.push_back(t);
  }

  // "5 PM": a lone hour before a meridiem marker.
  if (!haveTime && meridiem && !numbers.empty() && numbers.back().digits <= 2 && tokens.back().kind == DateToken::Word) {
    // Here the meridiem supplies the time, so the last collected number becomes the hour. This
    // requires the final token to be a word.
    haveTime = true;
    hour = static_cast<int>(numbers.back().value);
    numbers.pop_back();
  }
  // "2024 01 05 13 45 10": the all-number form with a four-digit year first.
  if (!haveTime && !month && (numbers.size() == 5 || numbers.size() == 6) && numbers[0].digits == 4) {
    haveTime = true;
    hour = static_cast<int>(numbers[3].value);
    minute = static_cast<int>(numbers[4].value);
    second = numbers.size() == 6 ? static_cast<int>(numbers[5].value) : 0;
    numbers.resize(3);
  }
  if (meridiem && !haveTime) return std::nullopt;
  if (haveTime && meridiem) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // Maps 12 am to hour 0 and 12 pm to hour 12. 1 to 11 pm become 13 to 23.
    hour = hour % 12 + (meridiem == 2 ? 12 : 0);
  }

  bool haveDate = true;
  const DateToken* yearToken = nullptr;
  int day = 0, mon = month;
  auto currentYear = [] { return Now().Year(); };
  int year = 0;
  auto setYear = [&](const DateToken& t) { yearToken = &t; };
  // With a month name, one number is either the year (day 1) or the day (current year). Two
  // numbers are year then day only if the first is year-like and the second is not; otherwise they
  // are day then year. "May 5 24" therefore gives day 5 and a windowed year 24.
  if (month) {
    if (numbers.size() == 1) {
      if (YearLike(numbers[0])) {
        setYear(numbers[0]);
        day = 1;
      } else {
        day = static_cast<int>(numbers[0].value);
      }
    } else if (numbers.size() == 2) {
      if (YearLike(numbers[0]) && !YearLike(numbers[1])) {
        setYear(numbers[0]);
        day = static_cast<int>(numbers[1].value);
      } else {
        day = static_cast<int>(numbers[0].value);
        setYear(numbers[1]);
      }
    } else {
      return std::nullopt;
    }
  } else if (numbers.size() == 3) {
    const DateToken &a = numbers[0], &b = numbers[1], &c = numbers[2];
    // Three numbers go in year-month-day order if the first is year-like or the locale orders
    // dates that way. Otherwise they follow the locale's day-month or month-day order with the
    // year last.
    if (YearLike(a) || locale.dateOrder == DateOrder::YearMonthDay) {
      setYear(a);
      mon = static_cast<int>(b.value);
      day = static_cast<int>(c.value);
    } else {
      const bool dayFirst = locale.dateOrder == DateOrder::DayMonthYear;
      mon = static_cast<int>(dayFirst ? b.value : a.value);
      day = static_cast<int>(dayFirst ? a.value : b.value);
      setYear(c);
      // A month above 12 with a day of 12 or less is swapped. Under month-day order, 13/05/2024 is
      // therefore read as 13 May.
      if (mon > 12 && day <= 12) std::swap(mon, day);
    }
  } else if (numbers.size() == 2) {
    const DateToken &a = numbers[0], &b = numbers[1];
    // Two numbers with a year-like member read as year and month, on day 1. Otherwise they are a
    // month and day in the current year.
    if (YearLike(a)) {
      setYear(a);
      mon = static_cast<int>(b.value);
      day = 1;
    } else if (YearLike(b)) {
      mon = static_cast<int>(a.value);
      setYear(b);
      day = 1;
    } else {
      const bool dayFirst = locale.dateOrder == DateOrder::DayMonthYear;
      mon = static_cast<int>(dayFirst ? b.value : a.value);
      day = static_cast<int>(dayFirst ? a.value : b.value);
      if (mon > 12 && day <= 12) std::swap(mon, day);
    }
  } else if (numbers.empty()) {
    haveDate = false;
  } else {
    return std::nullopt;
  }
  if (!haveDate && !haveTime) return std::nullopt;

  DateParts parts;
  if (haveDate) {
    if (yearToken) {
      // A year of five or more digits is rejected. Three-digit years are kept as written, so
      // values below 100 then fail in FromParts.
      if (yearToken->digits > 4) return std::nullopt;
      year = static_cast<int>(yearToken->value);
      if (yearToken->digits <= 2) year = WindowYear(year, locale);
    } else {
      // A missing year comes from Now(), so a ScopedDateClock on this thread controls it. For a
      // time-only text, the date fields keep DateParts' defaults.
      year = currentYear();
    }
    parts.year = year;
    parts.month = mon;
    parts.day = day;
  }
  parts.hour = hour;
  parts.minute = minute;
  parts.second = second;
  auto made = Date::FromParts(parts);
  if (!made) return std::nullopt;
  if (fraction > 0) return Date::FromLinear(made->Linear() + fraction / 86400.0);
  return made;
}

// ---- Clock -----------------------------------------------------------------------------------------

Date Now() {
  // A clock installed on this thread by ScopedDateClock replaces the system clock entirely.
  if (tClock) return tClock();
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The milliseconds come from the same time point as the local time, so the fraction matches the
  // seconds.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const long long day = SerialDay(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ms / 1000.0;
  return Date::FromLinear(static_cast<double>(day) + seconds / 86400.0);
}

Date Today() { return Now().DateOnly(); }

// Takes over the previous clock and restores it on destruction. Nested scopes work when they are
// destroyed in reverse order.
ScopedDateClock::ScopedDateClock(std::function<Date()> clock) : previous_(std::move(tClock)) {
  tClock = std::move(clock);
}
ScopedDateClock::~ScopedDateClock() { tClock = std::move(previous_); }

}  // namespace corvana
