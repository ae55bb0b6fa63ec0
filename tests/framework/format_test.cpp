/*
 * Table-driven tests of Format against the host's format syntax: numeric placeholders, rounding,
 * scaling, exponents, literals and sections; named number and date formats; date tokens and week
 * arguments; string placeholders; the empty format; locale overrides; and the error for objects.
 * ExpectAll runs each case and labels a failure with the value and the format string. Null is
 * printed as the word Null.
 */
#include <corvana/framework/format.h>

#include <gtest/gtest.h>

#include <corvana/platform/error.h>

namespace corvana {
namespace {

struct FormatCase {
  Variant value;
  const char* format;
  const char* expected;
};

void ExpectAll(std::initializer_list<FormatCase> cases) {
  for (const auto& c : cases) {
    // The failure message names the value, with Null written out, and the format, so a failing row
    // can be identified.
    EXPECT_EQ(Format(c.value, c.format), c.expected)
        << "Format(" << (c.value.IsNull() ? std::string("Null") : CStr(c.value)) << ", \"" << c.format << "\")";
  }
}

TEST(FormatNumbers, DigitPlaceholdersGroupingAndRounding) {
  ExpectAll({
      {1234.5, "0.00", "1234.50"},
      {1234.5, "#,##0.00", "1,234.50"},
      {1234567, "#,##0", "1,234,567"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {0, "#,##0", "0"},
      {5, "0,000", "0,005"},
      {0.5, "#.##", ".5"},
      {5, "#.##", "5."},
      {0.5, "#,###.0000", ".5000"},
      {12.3456789, "#.0000", "12.3457"},
      {42, "00000", "00042"},
      {123456, "0", "123456"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {2.675, "0.00", "2.68"},
      {1.005, "0.00", "1.01"},
      {0.995, "0.00", "1.00"},
      {999.995, "#,##0.00", "1,000.00"},
      {-0.001, "0.00", "0.00"},
      {1.5, "0.0#", "1.5"},
      {1.25, "0.0#", "1.25"},
      {1e20, "0", "100000000000000000000"},
      {static_cast<int64_t>(9007199254740993), "#,##0", "9,007,199,254,740,993"},
      {Currency::FromScaled(12345678), "0.000", "1234.568"},
      {true, "0", "-1"},
      {Variant(), "0.00", "0.00"},
  });
}

TEST(FormatNumbers, PercentScalingScientificAndLiterals) {
  ExpectAll({
      {0.125, "0%", "13%"},
      {0.5, "0.00 %", "50.00 %"},
      {1234567, "#,##0,", "1,235"},
      {1234567890, "#,,", "1235"},
      {12345, "0.00E+00", "1.23E+04"},
      {0.00012345, "0.00E+00", "1.23E-04"},
      {12345, "0.00E-00", "1.23E04"},
      {12345, "0.00e+0", "1.23e+4"},
      {12345, "##0.0E+0", "1.2E+4"},
      {12345, "00.00E+00", "12.35E+03"},
      {12345, ".00E+00", ".12E+05"},
      {12.5, ".00", "12.50"},
      {1234567, "#,##0.0,,", "1.2"},
      {1234567, "0,,.00", "1.23"},
      {1234.5, "0.0,0", "1234.50"},
      {99999, "0.0E+00", "1.0E+05"},
      {0, "0.00E+00", "0.00E+00"},
      {5551234567LL, "(000) 000-0000", "(555) 123-4567"},
      {5, "\\$0.00", "$5.00"},
      {5, "$0.00", "$5.00"},
      {-5, "$0.00", "-$5.00"},
      {5, "\"USD \"0.00", "USD 5.00"},
      {5, "0 \"pcs\"", "5 pcs"},
  });
}

TEST(FormatNumbers, SectionsServePositiveNegativeZeroAndNull) {
  ExpectAll({
      {5, "0;(0)", "5"},
      {-5, "0;(0)", "(5)"},
      {-5, "0;", "-5"},
      {0, "0;(0);\"zero\"", "zero"},
      {0.001, "0.00;(0.00);\"zero\"", "0.00"},
      {0, "0;(0);", "0"},
      {Variant::Null(), "0;(0);\"zero\";\"null\"", "null"},
      {Variant::Null(), "0.00", ""},
      {Variant::Null(), "", ""},
  });
}

TEST(FormatNumbers, NumericTextsAreFormattedAndOtherTextsPassThrough) {
  ExpectAll({
      {"1234.5", "#,##0.00", "1,234.50"},
      {" 1,234.5 ", "0.0", "1234.5"},
      {"abc", "0.00", "abc"},
      {"", "#,##0.00", ""},
  });
}

TEST(FormatNamed, NumberFormats) {
  ExpectAll({
      {1234.5, "General Number", "1234.5"},
      {1234.5, "Currency", "$1,234.50"},
      {-1234.5, "Currency", "($1,234.50)"},
      {1234.567, "Fixed", "1234.57"},
      {0.5, "fixed", "0.50"},
      {-0.5, "Fixed", "-0.50"},
      {1234.567, "Standard", "1,234.57"},
      {0.1234, "Percent", "12.34%"},
      {1234.5, "Scientific", "1.23E+03"},
      {0, "Yes/No", "No"},
      {5, "Yes/No", "Yes"},
      {"0", "Yes/No", "No"},
      {-1, "True/False", "True"},
      {0, "On/Off", "Off"},
      {"abc", "Standard", "abc"},
      {Variant::Null(), "Currency", ""},
  });
}

TEST(FormatNamed, DateFormats) {
  const Variant d(Date(2024, 1, 5, 14, 7, 9));
  ExpectAll({
      {d, "General Date", "1/5/2024 2:07:09 PM"},
      {d, "Long Date", "Friday, January 5, 2024"},
      {d, "Medium Date", "05-Jan-24"},
      {d, "Short Date", "1/5/2024"},
      {d, "Long Time", "2:07:09 PM"},
      {d, "Medium Time", "02:07 PM"},
      {d, "Short Time", "14:07"},
      {Variant(Date(2024, 1, 5)), "General Date", "1/5/2024"},
      {Variant(Date(0.25)), "General Date", "6:00:00 AM"},
      {"2024-01-05", "Long Date", "Friday, January 5, 2024"},
  });
}

TEST(FormatDates, CustomTokens) {
  const Variant d(Date(2024, 1, 5, 14, 7, 9));
  ExpectAll({
      {d, "yyyy-mm-dd", "2024-01-05"},
      {d, "yyyy-mm-dd hh:nn:ss", "2024-01-05 14:07:09"},
      {d, "yyyy-mm-dd hh:mm:ss", "2024-01-05 14:07:09"},
      {d, "yyyy.mm.dd.hh.mm.ss", "2024.01.05.14.07.09"},
      {d, "yyyymmddhhmmss.jpg", "20240105140709.jpg"},
      {d, "dd/mm/yyyy", "05/01/2024"},
      {d, "d-m-yy", "5-1-24"},
      {d, "ddd dddd", "Fri Friday"},
      {d, "mmm mmmm", "Jan January"},
      {d, "h:nn AM/PM", "2:07 PM"},
      {d, "hh:nn am/pm", "02:07 pm"},
      {d, "h A/P", "2 P"},
      {d, "h a/p", "2 p"},
      {d, "h AMPM", "2 PM"},
      {d, "q", "1"},
      {d, "y", "5"},
      {d, "w", "6"},
      {d, "ww", "1"},
      {d, "c", "1/5/2024 2:07:09 PM"},
      {d, "ddddd", "1/5/2024"},
      {d, "dddddd", "Friday, January 5, 2024"},
      {d, "ttttt", "2:07:09 PM"},
      {d, "\"Day \"d", "Day 5"},
      {d, "\\d\\a\\y d", "day 5"},
      {d, "mmmm yyyy", "January 2024"},
      {d, "hh:nn:ss", "14:07:09"},
      {Variant(Date(2024, 1, 5, 0, 30, 0)), "h:nn AM/PM", "12:30 AM"},
      {Variant(Date(2024, 1, 5, 12, 0, 0)), "h AM/PM", "12 PM"},
      {Variant(Date(0.0)), "yyyy-mm-dd", "1899-12-30"},
  });
}

TEST(FormatDates, ValuesAreReadAsDates) {
  ExpectAll({
      {"2024-01-05", "dd/mm/yyyy", "05/01/2024"},
      {"not a date", "dd/mm/yyyy", "not a date"},
      {45296, "yyyy-mm-dd", "2024-01-05"},
      {Variant(Date(45296.5)), "0.00", "45296.50"},
      {Variant::Null(), "yyyy", ""},
  });
}

TEST(FormatDates, WeekTokensTakeTheFirstDayAndWeekArguments) {
  const Variant d(Date(2021, 1, 1));
  // 1 January 2021 is a Friday, which is day 5 of a week that starts on Monday. Under the
  // first-four-days rule it belongs to week 53 of the year before.
  EXPECT_EQ(Format(d, "w", vbMonday), "5");
  EXPECT_EQ(Format(d, "ww", vbMonday, vbFirstFourDays), "53");
}

TEST(FormatStrings, PlaceholdersCaseAndFillDirection) {
  ExpectAll({
      {"abc", ">", "ABC"},
      {"ABC", "<", "abc"},
      {"abc", "@@@@@", "  abc"},
      {"abc", "!@@@@@", "abc  "},
      {"abc", "&&&&&", "abc"},
      {"5551234", "@@@-@@@@", "555-1234"},
      {"abcdef", "@@@", "abcdef"},
      {"abcdef", "!@@@", "abcdef"},
      {"é", ">@@", " É"},
      {12345, "@@@-@@", "123-45"},
      {"", "@;\"(none)\"", "(none)"},
      {Variant::Null(), "@;\"(none)\"", "(none)"},
      {Variant::Null(), ">", ""},
  });
}

TEST(FormatGeneral, EmptyFormatGivesTheDisplayText) {
  ExpectAll({
      {Variant(), "", ""},
      {true, "", "True"},
      {1234.5, "", "1234.5"},
      {"text", "", "text"},
      {Variant(Date(2024, 1, 5)), "", "1/5/2024"},
  });
}

TEST(FormatLocale, SeparatorsAndNamesComeFromTheLocale) {
  LocaleInfo german;
  german.decimalSeparator = ",";
  german.thousandSeparator = ".";
  german.dateSeparator = ".";
  german.monthNames[0] = "Januar";
  german.currencySymbol = "€";
  // "n $" places the number first and the currency symbol after it.
  german.currencyPositivePattern = "n $";
  german.currencyNegativePattern = "-n $";
  EXPECT_EQ(Format(Variant(1234.5), "#,##0.00", german), "1.234,50");
  EXPECT_EQ(Format(Variant(1234.5), "", german), "1234,5");
  // The "/" in the format is replaced by the locale's date separator.
  EXPECT_EQ(Format(Variant(Date(2024, 1, 5)), "dd/mm/yyyy mmmm", german), "05.01.2024 Januar");
  EXPECT_EQ(Format(Variant(-1234.5), "Currency", german), "-1.234,50 €");
  // The thread's locale is untouched by an explicit one.
  EXPECT_EQ(Format(Variant(1234.5), "#,##0.00"), "1,234.50");
}

TEST(FormatErrors, ObjectsCannotBeFormatted) {
  try {
    Format(Variant::Nothing(), "0");
    // FAIL makes the test fail if Format returns instead of raising.
    FAIL();
  } catch (const Error& e) {
    // Formatting an object raises error 13.
    EXPECT_EQ(e.Number(), 13);
  }
}

}  // namespace
}  // namespace corvana
