/*
 * Checks the locale service: ReadLocale turns a named system locale into LocaleData, and
 * LocaleItemText maps item numbers to strings for given data or for the thread's current data.
 * ScopedLocaleOverride swaps the current data for one scope, and ShortDateFromStrftime converts
 * strftime date layouts into picture letters. ExpectItems runs a table of item numbers and
 * expected texts against one LocaleData.
 */
#include <corvana/platform/locale.h>

#include <gtest/gtest.h>

#include <corvana/platform/error.h>

using namespace corvana;

namespace {

struct ItemRow {
  int item;
  const char* expected;
};

void ExpectItems(const LocaleData& data, std::initializer_list<ItemRow> rows) {
  // The item number goes into the failure message so a failing row can be found.
  for (const ItemRow& row : rows) EXPECT_EQ(LocaleItemText(data, row.item), row.expected) << "item " << row.item;
}

TEST(LocaleService, TheCLocaleGivesTheInvariantSeparatorsAndEnglishNames) {
  const LocaleData c = ReadLocale("C");
  // first_day_of_week counts from Sunday as 0, while LOCALE_IFIRSTDAYOFWEEK counts from Monday: 0
  // becomes "6", and the German 1 becomes "0".
  EXPECT_EQ(c.first_day_of_week, 0);
  // Name items are consecutive: LOCALE_SDAYNAME1 + 6 is the seventh day from Monday and
  // LOCALE_SMONTHNAME1 + 11 the twelfth month; an unknown item such as 999 gives an empty string.
  ExpectItems(c, {
                     {LOCALE_SDECIMAL, "."},
                     {LOCALE_STHOUSAND, ","},
                     {LOCALE_SMONDECIMALSEP, "."},
                     {LOCALE_SMONTHOUSANDSEP, ","},
                     {LOCALE_SDATE, "/"},
                     {LOCALE_STIME, ":"},
                     {LOCALE_SSHORTDATE, "MM/dd/yy"},
                     {LOCALE_IFIRSTDAYOFWEEK, "6"},  // Sunday, counted from Monday
                     {LOCALE_SDAYNAME1, "Monday"},
                     {LOCALE_SDAYNAME1 + 6, "Sunday"},
                     {LOCALE_SABBREVDAYNAME1 + 2, "Wed"},
                     {LOCALE_SMONTHNAME1, "January"},
                     {LOCALE_SMONTHNAME1 + 11, "December"},
                     {LOCALE_SABBREVMONTHNAME1 + 8, "Sep"},
                     {LOCALE_S1159, "AM"},
                     {999, ""},
                 });
}

TEST(LocaleService, AnInstalledGermanLocaleGivesItsOwnData) {
  // Declared outside the try so it stays in scope after it; a missing locale throws Error and the
  // test is skipped.
  LocaleData de;
  try {
    de = ReadLocale("de_DE.UTF-8");
  } catch (const Error&) {
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
  EXPECT_EQ(de.first_day_of_week, 1);
  ExpectItems(de, {
                      {LOCALE_SDECIMAL, ","},
                      {LOCALE_STHOUSAND, "."},
                      {LOCALE_SMONDECIMALSEP, ","},
                      {LOCALE_SMONTHOUSANDSEP, "."},
                      {LOCALE_SDATE, "."},
                      {LOCALE_SSHORTDATE, "dd.MM.yyyy"},
                      {LOCALE_IFIRSTDAYOFWEEK, "0"},
                      {LOCALE_SDAYNAME1, "Montag"},
                      {LOCALE_SABBREVDAYNAME1 + 6, "So"},
                      {LOCALE_SMONTHNAME1 + 2, "M\xC3\xA4rz"},
                      {LOCALE_SCURRENCY, "\xE2\x82\xAC"},
                  });
}

TEST(LocaleService, AMissingLocaleRaisesError5) {
  try {
    ReadLocale("xx_NOWHERE.UTF-8");
    // Reached only if ReadLocale returns; ADD_FAILURE records the failure without leaving the
    // test.
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 5);
  }
}

TEST(LocaleService, TheOverrideAnswersForTheThreadUntilItsScopeEnds) {
  // Taken before the override, to check afterwards that the thread's own value comes back.
  const std::string before = LocaleItemText(LOCALE_SMONTHOUSANDSEP);
  LocaleData custom;
  // Only these fields are set; the rest keep LocaleData's defaults.
  custom.monetary_thousand_separator = "'";
  custom.month_names[0] = "Janvier";
  custom.first_day_of_week = 1;
  {
    ScopedLocaleOverride scope(custom);
    EXPECT_EQ(LocaleItemText(LOCALE_SMONTHOUSANDSEP), "'");
    EXPECT_EQ(LocaleItemText(LOCALE_SMONTHNAME1), "Janvier");
    // The Sunday-based 1 becomes the Monday-based "0".
    EXPECT_EQ(LocaleItemText(LOCALE_IFIRSTDAYOFWEEK), "0");
    EXPECT_EQ(CurrentLocaleData().month_names[0], "Janvier");
  }
  EXPECT_EQ(LocaleItemText(LOCALE_SMONTHOUSANDSEP), before);
}

TEST(LocaleService, DateLayoutsBecomePictureLetters) {
  struct Row {
    const char* d_fmt;
    const char* picture;
  };
  // Each strftime field maps to its picture: %m to MM, %d to dd, %y to yy, %Y to yyyy, %e to d, %B
  // to MMMM, and %F to the whole yyyy-MM-dd. The O and E modifiers are dropped, and separators are
  // copied unchanged.
  for (const Row& row : {
           Row{"%m/%d/%y", "MM/dd/yy"},
           Row{"%d.%m.%Y", "dd.MM.yyyy"},
           Row{"%Y-%m-%d", "yyyy-MM-dd"},
           Row{"%F", "yyyy-MM-dd"},
           Row{"%e %B %Y", "d MMMM yyyy"},
           Row{"%Od/%Om/%Ey", "dd/MM/yy"},
           Row{"%d.%m.%", "dd.MM."},  // a dangling % is dropped
       }) {
    EXPECT_EQ(ShortDateFromStrftime(row.d_fmt), row.picture) << row.d_fmt;
  }
}

}  // namespace
