// Format: the host's Format function.
//
// Format(value, format) turns a Variant into display text. The format is either one of the named
// formats or a custom pattern; a custom pattern is read as a date pattern when it contains date
// letters (d m y h n s w q c ttttt AM/PM A/P), as a string pattern when it contains @ or & (or only
// < > !), and as a number pattern otherwise. The value is converted to what the pattern needs:
// numeric texts are read as numbers and date texts as dates; a text that cannot be converted is
// returned unchanged.
//
// Named formats (any case): "General Number", "Currency", "Fixed", "Standard", "Percent",
// "Scientific", "Yes/No", "True/False", "On/Off", "General Date", "Long Date", "Medium Date",
// "Short Date", "Long Time", "Medium Time", "Short Time".
//
// Number patterns: 0 (digit or zero), # (digit or nothing), . (decimal point, shown even with no
// decimals after it), , (thousands grouping between placeholders; directly left of the decimal
// point or the end, each comma divides by 1,000), % (times 100), E+ E- e+ e- (scientific), literal
// text in double quotes, \x for one literal character, any other character as itself. Up to four
// sections separated by ';' serve positive;negative;zero;Null values. A negative value formatted by
// the first section gets a leading "-" (none when it rounds to zero); the negative section shows
// the magnitude and supplies its own sign or parentheses. Rounding is half away from zero on the
// value's 15-significant-digit decimal form (2.675 with "0.00" is 2.68).
//
// Date patterns: d dd ddd dddd ddddd (short date) dddddd (long date), w (weekday number), ww (week
// of year), m mm mmm mmmm (minutes instead of months right after an hour token), q, y (day of
// year), yy, yyyy, h hh, n nn, s ss, ttttt (long time), c (general date), AM/PM am/pm A/P a/p AMPM
// (12-hour clock), "/" and ":" (the locale's separators).
//
// String patterns: @ (a character or a space), & (a character or nothing), < (lower case), > (upper
// case), ! (fill placeholders left to right instead of right to left). A second section serves Null
// and empty texts.
//
// Null gives "" unless a section for Null exists. The locale's separators and names apply; pass a
// LocaleInfo to format for another culture than the thread's.
#pragma once

#include <string>
#include <string_view>

#include <corvana/framework/date.h>
#include <corvana/framework/variant.h>

namespace corvana {

std::string Format(const Variant& value, std::string_view format = {}, VbDayOfWeek firstDayOfWeek = vbSunday,
                   VbFirstWeekOfYear firstWeekOfYear = vbFirstJan1);
std::string Format(const Variant& value, std::string_view format, const LocaleInfo& locale,
                   VbDayOfWeek firstDayOfWeek = vbSunday, VbFirstWeekOfYear firstWeekOfYear = vbFirstJan1);

}  // namespace corvana
