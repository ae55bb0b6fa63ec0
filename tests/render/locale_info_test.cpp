/*
 * Checks that LocaleInfo reads separators and the short date format from the thread's overridden
 * locale through the installed library component. An unknown item number gives an empty string.
 */
#include <gtest/gtest.h>

#include <corvana/platform/locale.h>
#include <corvana/render/my_functions.h>

using namespace corvana;

namespace {

TEST(UtilityLocaleQuery, AnswersTheMonetarySeparatorsAndDateItemsOfTheThreadsLocale) {
  LocaleData data;
  data.monetary_decimal_separator = ",";
  data.monetary_thousand_separator = ".";
  data.date_separator = "-";
  data.short_date_format = "dd-MM-yyyy";
  ScopedLocaleOverride scope(data);
  ScopedMyFunctions library(std::make_shared<LibraryFunctions>());
  MyFunctions& f = CurrentMyFunctions();
  EXPECT_EQ(f.LocaleInfo(22), ",");
  EXPECT_EQ(f.LocaleInfo(23), ".");
  EXPECT_EQ(f.LocaleInfo(29), "-");
  EXPECT_EQ(f.LocaleInfo(31), "dd-MM-yyyy");
  EXPECT_EQ(f.LocaleInfo(12345), "");
}

}  // namespace
