/*
 * Checks Date and the free date functions against a day-number scheme in which 30 December 1899 is
 * day 0, the integer part counts days and the fraction is the time of day. A Date is built either
 * from a serial or from DateParts, and Parts(), Serial() and the field getters read it back, so
 * most tests check both directions. DateSerial, TimeSerial, DateAdd, DateDiff, DatePart and
 * Weekday work on top of that. ParseDate reads text against a LocaleInfo. ScopedDateClock and
 * ScopedLocale replace the clock and locale only for their own scope.
 */
#include <corvana/framework/date.h>

#include <gtest/gtest.h>

#include <cmath>

#include "framework/error_number.h"
#include <corvana/platform/error.h>

namespace corvana {
namespace {

using testing_support::ErrorNumberOf;

// One round-trip row: a calendar date and the serial it must map to in both directions.
struct SerialCase {
  DateParts parts;
  double serial;
};

TEST(DateSerialNumbers, CalendarDatesMapToTheHostsDayNumbers) {
  // Worked example for 61: 30 December is 0, 31 December is 1 and 1 January 1900 is 2, so 1 March
  // is 2 + 31 + 28 = 61, which shows 1900 gets no 29 February. The rows also reach both ends of
  // the accepted range, years 100 and 9999.
  const SerialCase cases[] = {
      {{1899, 12, 30}, 0},       {{1899, 12, 31}, 1},       {{1900, 1, 1}, 2},
      {{1900, 3, 1}, 61},        {{2000, 1, 1}, 36526},     {{2024, 1, 5}, 45296},
      {{1899, 12, 29}, -1},      {{1800, 1, 1}, -36522},    {{100, 1, 1}, -657434},
      {{9999, 12, 31}, 2958465}, {{2024, 2, 29}, 45351},
  };
  for (const auto& c : cases) {
    auto made = Date::FromParts(c.parts);
    // FromParts answers an impossible date with an empty result rather than raising, so this
    // assertion stops the row before the dereference below.
    ASSERT_TRUE(made) << c.parts.year << "-" << c.parts.month << "-" << c.parts.day;
    EXPECT_EQ(made->Serial(), c.serial) << c.parts.year << "-" << c.parts.month << "-" << c.parts.day;
    EXPECT_EQ(Date(c.serial).Parts(), c.parts) << c.serial;
  }
}

TEST(DateSerialNumbers, TimeIsTheFractionAndNegativeDatesAddItAsPositiveTime) {
  // 18:00 is three quarters of a day, so the serial is 45296 + 0.75.
  EXPECT_DOUBLE_EQ(Date(2024, 1, 5, 18, 0, 0).Serial(), 45296.75);
  // 29 December 1899 06:00 is -1.25: the day is -1 and the quarter day is added, not subtracted.
  const Date early(1899, 12, 29, 6, 0, 0);
  EXPECT_DOUBLE_EQ(early.Serial(), -1.25);
  EXPECT_EQ(Date(-1.25).Parts(), (DateParts{1899, 12, 29, 6, 0, 0}));
  // -0.5 has a whole-day part of zero, so it is 30 December at noon; the sign belongs only to the
  // day, which is why it equals 0.5.
  EXPECT_EQ(Date(-0.5).Parts(), (DateParts{1899, 12, 30, 12, 0, 0}));
  EXPECT_EQ(Date(-0.5), Date(0.5));
  // Chronological order holds even where the raw serials order the other way.
  EXPECT_LT(Date(-1.25), Date(-1.5));
  // -1.9 is 29 December at about 21:36, still before 30 December 02:24 at 0.1.
  EXPECT_LT(Date(-1.9), Date(0.1));
}

TEST(DateSerialNumbers, DecompositionRoundsToTheNearestSecond) {
  // 0.99999999 of a day is 86399.999… seconds, which rounds up to 86400 and rolls to the next
  // midnight instead of showing 23:59:59.
  EXPECT_EQ(Date(0.99999999).Parts(), (DateParts{1899, 12, 31, 0, 0, 0}));
  // 3661.4 seconds round down to 3661, that is 1 hour, 1 minute and 1 second; 3661.6 on the next
  // line rounds up to 3662, so the second is 2.
  EXPECT_EQ(Date(45296 + 3661.4 / 86400).Parts(), (DateParts{2024, 1, 5, 1, 1, 1}));
  EXPECT_EQ(Date(45296 + 3661.6 / 86400).Second(), 2);
}

TEST(DateSerialNumbers, ImpossibleDatesAreRefused) {
  EXPECT_FALSE(Date::FromParts({2023, 2, 29}));
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one.
  EXPECT_FALSE(Date::FromParts({1900, 2, 29}));
  EXPECT_TRUE(Date::FromParts({2000, 2, 29}));
  EXPECT_FALSE(Date::FromParts({2024, 4, 31}));
  // FromParts refuses hour 24 instead of rolling it into the next day, unlike DateSerial and
  // TimeSerial below.
  EXPECT_FALSE(Date::FromParts({2024, 1, 1, 24, 0, 0}));
  EXPECT_FALSE(Date::FromParts({99, 12, 31}));
  EXPECT_FALSE(Date::FromParts({10000, 1, 1}));
  // The constructor taking parts raises error 5 for the same date that FromParts answers with an
  // empty result.
  EXPECT_EQ(ErrorNumberOf([] { Date(2023, 2, 29); }), 5);
}

TEST(DateSerialFunction, RollsMonthsAndDaysOverInBothDirections) {
  // Month 13 of 2024 becomes January 2025, and day 0 is the last day of the previous month, here
  // 29 February because 2024 is a leap year.
  EXPECT_EQ(DateSerial(2024, 13, 1), Date(2025, 1, 1));
  EXPECT_EQ(DateSerial(2024, 3, 0), Date(2024, 2, 29));
  // Day -1 is two days before the 1st: 1 January 2024 minus 2 is 30 December 2023. Likewise, month
  // 0 is December of the previous year and month -11 is January 2023.
  EXPECT_EQ(DateSerial(2024, 1, -1), Date(2023, 12, 30));
  EXPECT_EQ(DateSerial(2024, 0, 1), Date(2023, 12, 1));
  EXPECT_EQ(DateSerial(2024, -11, 1), Date(2023, 1, 1));
  EXPECT_EQ(DateSerial(2024, 1, 366), Date(2024, 12, 31));
}

TEST(DateSerialFunction, TwoDigitYearsUseTheLocaleWindow) {
  // Years 0 to 29 map to the 2000s and 30 to 99 to the 1900s. Year 10000 is outside the range and
  // raises error 5 instead of rolling over.
  EXPECT_EQ(DateSerial(29, 1, 1).Year(), 2029);
  EXPECT_EQ(DateSerial(30, 1, 1).Year(), 1930);
  EXPECT_EQ(DateSerial(0, 6, 1).Year(), 2000);
  EXPECT_EQ(DateSerial(99, 6, 1).Year(), 1999);
  EXPECT_EQ(ErrorNumberOf([] { DateSerial(10000, 1, 1); }), 5);
}

TEST(TimeSerialFunction, RollsOverAndGoesBeforeTheEpochForNegativeTimes) {
  EXPECT_DOUBLE_EQ(TimeSerial(12, 0, 0).Serial(), 0.5);
  // Hours past 24 roll into 31 December, and a negative hour steps back to 23:00 on 29 December,
  // one hour before day 0.
  EXPECT_EQ(TimeSerial(25, 0, 0).Parts(), (DateParts{1899, 12, 31, 1, 0, 0}));
  EXPECT_EQ(TimeSerial(0, 90, 0).Parts(), (DateParts{1899, 12, 30, 1, 30, 0}));
  EXPECT_EQ(TimeSerial(-1, 0, 0).Parts(), (DateParts{1899, 12, 29, 23, 0, 0}));
}

struct AddCase {
  const char* interval;
  long long number;
  DateParts from;
  DateParts expected;
};

TEST(DateAddFunction, AddsEachIntervalAndClampsToTheMonthEnd) {
  // Month, quarter and year steps keep the day but clamp it to the month's last day, so 31 January
  // plus one month is 29 February in 2024 and 28 February in 2023. "y" and "w" move by single days
  // here and "ww" by weeks. "H" shows that interval codes are matched without regard to case.
  const AddCase cases[] = {
      {"m", 1, {2024, 1, 31}, {2024, 2, 29}},
      {"m", 1, {2023, 1, 31}, {2023, 2, 28}},
      {"m", -1, {2024, 3, 31}, {2024, 2, 29}},
      {"yyyy", 1, {2024, 2, 29}, {2025, 2, 28}},
      {"yyyy", 4, {2024, 2, 29}, {2028, 2, 29}},
      {"q", 1, {2024, 11, 30}, {2025, 2, 28}},
      {"m", 13, {2024, 5, 15, 10, 30, 0}, {2025, 6, 15, 10, 30, 0}},
      {"d", 1, {2024, 12, 31}, {2025, 1, 1}},
      {"y", -1, {2024, 3, 1}, {2024, 2, 29}},
      {"w", 7, {2024, 1, 1}, {2024, 1, 8}},
      {"ww", 2, {2024, 1, 1}, {2024, 1, 15}},
      {"h", 25, {2024, 1, 1, 0, 0, 0}, {2024, 1, 2, 1, 0, 0}},
      {"n", -1, {2024, 1, 1, 0, 0, 0}, {2023, 12, 31, 23, 59, 0}},
      {"s", 3600, {2024, 1, 1, 23, 30, 0}, {2024, 1, 2, 0, 30, 0}},
      {"H", 1, {1899, 12, 29, 6, 0, 0}, {1899, 12, 29, 7, 0, 0}},
      {"d", -1, {1899, 12, 30, 6, 0, 0}, {1899, 12, 29, 6, 0, 0}},
  };
  for (const auto& c : cases) {
    // FromParts is dereferenced unchecked, so every start date in the table must be valid. The
    // 1899 rows need chronological arithmetic: 29 December 06:00 is -1.25, and adding an hour's
    // fraction to that raw double would give 05:00, not 07:00.
    const Date result = DateAdd(c.interval, c.number, *Date::FromParts(c.from));
    EXPECT_EQ(result.Parts(), c.expected) << c.interval << " " << c.number << " from " << c.from.year << "-"
                                          << c.from.month << "-" << c.from.day;
  }
  // 0.25 is 30 December 06:00; one day earlier is 29 December 06:00, whose serial is -1.25 rather
  // than -0.75.
  EXPECT_DOUBLE_EQ(DateAdd("d", -1, Date(0.25)).Serial(), -1.25);
}

TEST(DateAddFunction, RefusesUnknownIntervalsAndResultsOutOfRange) {
  // An unknown interval, a year past 9999, a day before 1 January 100 and a second count too large
  // for the range each raise error 5.
  EXPECT_EQ(ErrorNumberOf([] { DateAdd("x", 1, Date(0)); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { DateAdd("yyyy", 1, Date(9999, 6, 1)); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { DateAdd("d", -1, Date(100, 1, 1)); }), 5);
  EXPECT_EQ(ErrorNumberOf([] { DateAdd("s", 9000000000000000000LL, Date(0)); }), 5);
}

struct DiffCase {
  const char* interval;
  DateParts a;
  DateParts b;
  long long expected;
};

TEST(DateDiffFunction, CountsBoundariesCrossed) {
  // DateDiff counts the interval boundaries crossed, not elapsed units: 23:59 to 00:01 gives one
  // day although only two minutes pass. The sign is negative when b is earlier. "ww" counts week
  // starts crossed, Sunday by default: 6 to 7 January 2024 crosses one, and 7 to 13 January
  // crosses none.
  const DiffCase cases[] = {
      {"d", {2024, 1, 1, 23, 59, 0}, {2024, 1, 2, 0, 1, 0}, 1},
      {"d", {2024, 1, 2}, {2024, 1, 1}, -1},
      {"h", {2024, 1, 1, 10, 59, 0}, {2024, 1, 1, 11, 1, 0}, 1},
      {"n", {2024, 1, 1, 10, 0, 59}, {2024, 1, 1, 10, 1, 0}, 1},
      {"s", {2024, 1, 1, 10, 0, 0}, {2024, 1, 1, 9, 59, 0}, -60},
      {"m", {2024, 1, 31}, {2024, 2, 1}, 1},
      {"q", {2024, 3, 31}, {2024, 4, 1}, 1},
      {"yyyy", {2023, 12, 31}, {2024, 1, 1}, 1},
      {"w", {2024, 1, 1}, {2024, 1, 14}, 1},
      {"w", {2024, 1, 14}, {2024, 1, 1}, -1},
      {"ww", {2024, 1, 6}, {2024, 1, 7}, 1},  // Saturday to Sunday
      {"ww", {2024, 1, 7}, {2024, 1, 13}, 0},
      {"d", {1899, 12, 29, 23, 0, 0}, {1899, 12, 30, 1, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateDiff(c.interval, *Date::FromParts(c.a), *Date::FromParts(c.b)), c.expected) << c.interval;
  }
  // With Monday as the first day, 7 to 8 January 2024 crosses a week start, so the count is 1
  // where Sunday-first gives 0.
  EXPECT_EQ(DateDiff("ww", Date(2024, 1, 7), Date(2024, 1, 8), vbMonday), 1);
}

TEST(WeekdayFunction, CountsFromTheChosenFirstDay) {
  const Date friday(2024, 1, 5);
  // 5 January 2024 is the sixth day counting from Sunday; from Monday it is 5, from Friday 1, and
  // from Saturday the last, 7.
  EXPECT_EQ(Weekday(friday), 6);
  EXPECT_EQ(Weekday(friday, vbMonday), 5);
  EXPECT_EQ(Weekday(friday, vbFriday), 1);
  EXPECT_EQ(Weekday(friday, vbSaturday), 7);
  EXPECT_EQ(Weekday(Date(0)), 7);  // 30 December 1899 was a Saturday
  // -1.25 is 29 December 1899, the day before that Saturday, so it is a Friday.
  EXPECT_EQ(Weekday(Date(-1.25)), 6);
  EXPECT_EQ(WeekdayName(1), "Sunday");
  EXPECT_EQ(WeekdayName(1, true, vbMonday), "Mon");
  EXPECT_EQ(MonthName(2), "February");
  EXPECT_EQ(MonthName(12, true), "Dec");
  // A first-day value past the enumeration's range raises error 5.
  EXPECT_EQ(ErrorNumberOf([] { Weekday(Date(0), static_cast<VbDayOfWeek>(8)); }), 5);
}

TEST(DatePartFunction, WeekNumbersFollowTheFirstWeekRule) {
  EXPECT_EQ(DatePart("ww", Date(2024, 1, 1)), 1);
  // By default week 1 is the one holding 1 January, so 31 December 2024 falls in week 53.
  EXPECT_EQ(DatePart("ww", Date(2024, 12, 31)), 53);
  // ISO-style weeks: Monday first, the first four-day week.
  EXPECT_EQ(DatePart("ww", Date(2021, 1, 1), vbMonday, vbFirstFourDays), 53);
  EXPECT_EQ(DatePart("ww", Date(2024, 12, 30), vbMonday, vbFirstFourDays), 1);
  EXPECT_EQ(DatePart("ww", Date(2024, 1, 1), vbMonday, vbFirstFourDays), 1);
  // 1 January 2023 was a Sunday, so the first full week starts that day. 1 January 2022 was a
  // Saturday, so it belongs to the last week of 2021, number 52.
  EXPECT_EQ(DatePart("ww", Date(2023, 1, 1), vbSunday, vbFirstFullWeek), 1);
  EXPECT_EQ(DatePart("ww", Date(2022, 1, 1), vbSunday, vbFirstFullWeek), 52);
  EXPECT_EQ(DatePart("y", Date(2024, 12, 31)), 366);
  EXPECT_EQ(DatePart("q", Date(2024, 8, 1)), 3);
  EXPECT_EQ(DatePart("n", Date(2024, 8, 1, 10, 42, 0)), 42);
}

struct ParseCase {
  const char* text;
  DateParts expected;
};

TEST(DateTextReading, AcceptsTheCommonLayouts) {
  // The fixed clock supplies the year for texts that omit it, so "3/4" reads as 4 March 2024.
  ScopedDateClock clock([] { return Date(2024, 6, 15, 9, 0, 0); });
  // Slash dates default to month-day-year, but "13/05/2024" has no month 13 and is read day first.
  // Two-digit years use the same window as DateSerial. A month with no day takes the 1st, a time
  // alone sits on day 0, and surrounding spaces are ignored.
  const ParseCase cases[] = {
      {"2024-01-05", {2024, 1, 5}},
      {"2024-01-05 13:45:10", {2024, 1, 5, 13, 45, 10}},
      {"2024-01-05T13:45:10", {2024, 1, 5, 13, 45, 10}},
      {"2024-01-05T13:45:10Z", {2024, 1, 5, 13, 45, 10}},
      {"2024/12/25", {2024, 12, 25}},
      {"01/05/2024", {2024, 1, 5}},
      {"1/5/2024 2:07:09 PM", {2024, 1, 5, 14, 7, 9}},
      {"13/05/2024", {2024, 5, 13}},
      {"1/5/24", {2024, 1, 5}},
      {"1/5/45", {1945, 1, 5}},
      {"05-Jan-24", {2024, 1, 5}},
      {"January 5, 2024", {2024, 1, 5}},
      {"Friday, January 5, 2024", {2024, 1, 5}},
      {"5 jan 2024", {2024, 1, 5}},
      {"Jan 2024", {2024, 1, 1}},
      {"13:45", {1899, 12, 30, 13, 45, 0}},
      {"12:00:00 AM", {1899, 12, 30, 0, 0, 0}},
      {"12:30 pm", {1899, 12, 30, 12, 30, 0}},
      {"5 PM", {1899, 12, 30, 17, 0, 0}},
      {"2024 01 05", {2024, 1, 5}},
      {"2024 01 05 13 45 10", {2024, 1, 5, 13, 45, 10}},
      {"3/4", {2024, 3, 4}},
      {"  2024-01-05  ", {2024, 1, 5}},
  };
  for (const auto& c : cases) {
    const auto d = ParseDate(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->Parts(), c.expected) << c.text;
  }
  const auto withFraction = ParseDate("2024-01-05 10:00:00.500");
  ASSERT_TRUE(withFraction);
  // The half second survives parsing; the comparison allows 1e-9 because the fraction is not exact
  // in binary.
  EXPECT_NEAR(withFraction->Serial(), 45296 + (36000.5 / 86400), 1e-9);
}

TEST(DateTextReading, RefusesTextsThatAreNotDates) {
  // Refused here: a lone number, 30 February, month 13, hour 25, PM after a 24-hour time,
  // undelimited digits, minute 61, a bare month name, trailing words and a numeric time-zone
  // offset.
  for (const char* text : {"", "abc", "5", "2024-02-30", "2024-13-01", "25:00", "13:00 PM", "1/2/3/4",
                           "20240105", "2024-01-05 10:61", "Jan", "12 apples", "2024-01-05 +02:00"}) {
    EXPECT_FALSE(ParseDate(text)) << text;
  }
}

TEST(DateTextReading, UsesTheLocaleDateOrder) {
  LocaleInfo british;
  british.dateOrder = DateOrder::DayMonthYear;
  // Day-month order changes how slash dates read, but text starting with a four-digit year is
  // still read year first.
  EXPECT_EQ(ParseDate("01/05/2024", british)->Parts(), (DateParts{2024, 5, 1}));
  EXPECT_EQ(ParseDate("2024-01-05", british)->Parts(), (DateParts{2024, 1, 5}));
}

TEST(DateClock, NowAndTodayComeFromTheInstalledClock) {
  {
    // Now returns what the installed function returns, and Today keeps only its date, dropping
    // 17:30:05.
    ScopedDateClock clock([] { return Date(2024, 3, 9, 17, 30, 5); });
    EXPECT_EQ(Now(), Date(2024, 3, 9, 17, 30, 5));
    EXPECT_EQ(Today(), Date(2024, 3, 9));
  }
  // The real clock is back: a plausible present.
  EXPECT_GT(Now().Year(), 2020);
}

TEST(Locale, ScopedLocaleRestoresThePreviousOne) {
  LocaleInfo other;
  // Only the first month name changes; leaving the scope brings back the previous locale's name.
  other.monthNames[0] = "Januar";
  {
    ScopedLocale scope(other);
    EXPECT_EQ(MonthName(1), "Januar");
  }
  EXPECT_EQ(MonthName(1), "January");
}

}  // namespace
}  // namespace corvana
