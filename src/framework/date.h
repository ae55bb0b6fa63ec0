// Date: the host's date type, and the locale data that dates, numbers and Format share.
//
// A Date is a double counting days since 30 December 1899 (serial 0); the fraction is the time of
// day. That is the stored form everywhere (property bags, recordsets, SQL text round trips), so the
// serial is kept exactly as given and never normalised.
//
// Negative serials follow the host: the integer part (truncated towards zero) is the day and the
// fraction, whatever its sign, is added as a positive time. So -1.25 is 29 December 1899 06:00, not
// 28 December 18:00, and -0.5 is the same moment as 0.5. All arithmetic therefore goes through the
// "linear" axis (day + |fraction|), which is continuous, and comes back with FromLinear; comparisons
// of two Dates are chronological (on the linear axis), which for negative dates with a time of day
// is what a user means even where comparing the raw doubles would disagree.
//
// Valid dates run from 1 January 100 to 31 December 9999 (serials -657434 to 2958465.99999);
// operations that would leave that range raise error 5 ("Invalid procedure call or argument") or,
// for conversions of plain numbers, error 6 ("Overflow").
//
// Decomposition rounds the time of day to the nearest second (23:59:59.6 shows as the next day's
// 00:00:00), as the host does whenever it shows a date.
//
// Locale: LocaleInfo holds every culture-dependent piece the framework uses (separators, names,
// date order, the two-digit-year window, the default date and time layouts). The current locale is
// per thread and starts as the host's English defaults; a locale service may replace it later
// (SetCurrentLocale / ScopedLocale) without any caller changing.
#pragma once

#include <array>
#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvana {

enum VbDayOfWeek : int {
  vbUseSystemDayOfWeek = 0,
  vbSunday = 1,
  vbMonday = 2,
  vbTuesday = 3,
  vbWednesday = 4,
  vbThursday = 5,
  vbFriday = 6,
  vbSaturday = 7,
};

enum VbFirstWeekOfYear : int {
  vbUseSystem = 0,
  vbFirstJan1 = 1,      // the week holding 1 January is week 1
  vbFirstFourDays = 2,  // the first week with at least four days in the new year is week 1
  vbFirstFullWeek = 3,  // the first full week of the new year is week 1
};

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

struct LocaleInfo {
  std::string decimalSeparator = ".";
  std::string thousandSeparator = ",";
  std::string currencySymbol = "$";
  int currencyDigits = 2;
  // '$' stands for the symbol and 'n' for the formatted amount.
  std::string currencyPositivePattern = "$n";
  std::string currencyNegativePattern = "($n)";

  std::string dateSeparator = "/";
  std::string timeSeparator = ":";
  std::string amDesignator = "AM";
  std::string pmDesignator = "PM";
  std::array<std::string, 12> monthNames{"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string, 12> monthAbbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Sunday first, whatever firstDayOfWeek says.
  std::array<std::string, 7> dayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::array<std::string, 7> dayAbbreviations{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

  // Layouts in Format's own date syntax ("/" and ":" are replaced by the separators above).
  std::string shortDateFormat = "m/d/yyyy";
  std::string mediumDateFormat = "dd-mmm-yy";
  std::string longDateFormat = "dddd, mmmm d, yyyy";
  std::string shortTimeFormat = "hh:nn";
  std::string mediumTimeFormat = "hh:nn AM/PM";
  std::string longTimeFormat = "h:nn:ss AM/PM";
  // How an all-numeric date text such as 3/4/2024 is read.
  DateOrder dateOrder = DateOrder::MonthDayYear;

  VbDayOfWeek firstDayOfWeek = vbSunday;
  VbFirstWeekOfYear firstWeekOfYear = vbFirstJan1;
  // Two-digit years YY map into the hundred years ending with this one (30 -> 1930, 29 -> 2029).
  int twoDigitYearMax = 2029;

  std::string trueName = "True";
  std::string falseName = "False";

  static const LocaleInfo& English();
};

// The calling thread's locale (English until replaced).
const LocaleInfo& CurrentLocale();
void SetCurrentLocale(const LocaleInfo& locale);

// Replaces the thread's locale for one scope (tests, a report in another language).
class ScopedLocale {
 public:
  explicit ScopedLocale(const LocaleInfo& locale);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  LocaleInfo previous_;
};

struct DateParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const DateParts&, const DateParts&) = default;
};

class Date {
 public:
  static constexpr double kMinSerial = -657434.0;                  // 1 January 100 00:00:00
  static constexpr double kMaxSerial = 2958465.0 + 86399.0 / 86400.0;  // 31 December 9999 23:59:59

  constexpr Date() noexcept = default;
  constexpr explicit Date(double serial) noexcept : serial_(serial) {}
  // A calendar date and time that must exist as given (no roll-over): raises error 5 otherwise.
  // DateSerial/TimeSerial are the forgiving forms.
  Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  // Same as the constructor but reports an impossible date as nullopt.
  static std::optional<Date> FromParts(const DateParts& parts);
  static Date FromLinear(double linear) noexcept;

  constexpr double Serial() const noexcept { return serial_; }
  double Linear() const noexcept;
  bool InRange() const noexcept { return serial_ >= kMinSerial && serial_ < 2958466.0; }

  DateParts Parts() const;
  int Year() const { return Parts().year; }
  int Month() const { return Parts().month; }
  int Day() const { return Parts().day; }
  int Hour() const { return Parts().hour; }
  int Minute() const { return Parts().minute; }
  int Second() const { return Parts().second; }

  Date DateOnly() const;  // midnight of the same day
  Date TimeOnly() const;  // the time of day on 30 December 1899
  bool HasTime() const noexcept;
  bool HasDate() const noexcept;

  friend bool operator==(const Date& a, const Date& b) noexcept { return a.Linear() == b.Linear(); }
  friend std::partial_ordering operator<=>(const Date& a, const Date& b) noexcept {
    return a.Linear() <=> b.Linear();
  }

 private:
  double serial_ = 0.0;
};

// Two-digit years (0..99) go through the locale's window; months and days roll over in both
// directions (DateSerial(2024, 13, 0) is 31 December 2024). Error 5 when the result is out of range.
Date DateSerial(int year, int month, int day);
// Hours, minutes and seconds roll over; a negative total lands before 30 December 1899.
Date TimeSerial(int hour, int minute, int second);

enum class DateInterval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };
// "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (any case); error 5 for anything else.
DateInterval ParseDateInterval(std::string_view interval);

// Month-based intervals clamp the day to the end of the target month (31 January + 1 month is
// 29 February in a leap year). "y", "d" and "w" add days; "ww" adds weeks.
Date DateAdd(DateInterval interval, long long number, Date date);
Date DateAdd(std::string_view interval, long long number, Date date);
// The number of interval boundaries crossed between the two dates (the host's counting: 23:59 to
// 00:01 is one day, 10:59 to 11:01 is one hour); "w" counts whole weeks, "ww" counts passed
// first-days-of-week.
long long DateDiff(DateInterval interval, Date date1, Date date2, VbDayOfWeek firstDayOfWeek = vbSunday,
                   VbFirstWeekOfYear firstWeekOfYear = vbFirstJan1);
long long DateDiff(std::string_view interval, Date date1, Date date2, VbDayOfWeek firstDayOfWeek = vbSunday,
                   VbFirstWeekOfYear firstWeekOfYear = vbFirstJan1);
int DatePart(DateInterval interval, Date date, VbDayOfWeek firstDayOfWeek = vbSunday,
             VbFirstWeekOfYear firstWeekOfYear = vbFirstJan1);
int DatePart(std::string_view interval, Date date, VbDayOfWeek firstDayOfWeek = vbSunday,
             VbFirstWeekOfYear firstWeekOfYear = vbFirstJan1);

// 1..7 counted from firstDayOfWeek (vbUseSystemDayOfWeek: the locale's).
int Weekday(Date date, VbDayOfWeek firstDayOfWeek = vbSunday);
int WeekOfYear(Date date, VbDayOfWeek firstDayOfWeek = vbSunday, VbFirstWeekOfYear firstWeekOfYear = vbFirstJan1);
int DayOfYear(Date date);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

std::string MonthName(int month, bool abbreviate = false);
// weekday counts from firstDayOfWeek, like Weekday's result.
std::string WeekdayName(int weekday, bool abbreviate = false, VbDayOfWeek firstDayOfWeek = vbUseSystemDayOfWeek);

// Reads a date text the way the host's date conversion does: "2024-01-05", "2024-01-05 13:45:10",
// "2024-01-05T13:45:10[.fff][Z]", "1/5/2024" (locale order; a first number above 12 swaps day and
// month), "05-Jan-24", "January 5, 2024", "Friday, January 5, 2024", "13:45", "1:45:10 PM",
// "2024 01 05 13 45 10". A text with only a time gives a time on 30 December 1899. nullopt when the
// text is not a date.
std::optional<Date> ParseDate(std::string_view text, const LocaleInfo& locale = CurrentLocale());

// The local wall-clock time. Tests and virtual clocks install their own source for one scope.
Date Now();
Date Today();

class ScopedDateClock {
 public:
  explicit ScopedDateClock(std::function<Date()> clock);
  ~ScopedDateClock();
  ScopedDateClock(const ScopedDateClock&) = delete;
  ScopedDateClock& operator=(const ScopedDateClock&) = delete;

 private:
  std::function<Date()> previous_;
};

}  // namespace corvana
