// Date text by the date patterns of Format, and the general date text that CStr writes.
//
// The tokens are those format.h lists for date patterns; "/" and ":" and every name come from the
// locale in the context, so one date reads differently in another culture but never differently
// between Format and CStr. The engine knows dates and locales only: the Variant conversions above
// it (CStr, Format) call down into it, never the other way round.
#pragma once

#include <string>
#include <string_view>

#include <corvana/framework/date.h>

namespace corvana {

struct DateFormatContext {
  const LocaleInfo& locale;
  VbDayOfWeek firstDay;            // for "w" and "ww"
  VbFirstWeekOfYear firstWeek;     // for "ww"
};

// The date as one pattern section (no ";" sections here: the caller picked one).
std::string FormatDatePattern(Date date, std::string_view pattern, const DateFormatContext& ctx);

// The locale's short date, its long time, or both separated by a blank: a value with no date part
// (day 0) shows its time only, a value at midnight its date only.
std::string GeneralDateText(Date date, const DateFormatContext& ctx);

}  // namespace corvana
