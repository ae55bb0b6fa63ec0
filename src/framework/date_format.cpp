// The date pattern engine: one pass to learn whether the pattern shows a 12-hour clock, one to
// write the tokens, in the order they stand.
#include <corvana/framework/date_format.h>

#include <algorithm>
#include <cctype>

#include <corvana/framework/format_pattern.h>
#include <corvana/platform/utf8.h>

namespace corvana {

using format_pattern::MeridiemLength;
using format_pattern::ScanPattern;

namespace {

// Pads a single digit with a leading zero: 7 gives "07", while 12 stays "12".
std::string TwoDigits(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// Counts how many characters from i repeat the letter at i, ignoring ASCII case through the 0x20
// bit, so "Mmm" counts 3; each token then caps the run at its own longest form.
size_t RunLength(std::string_view s, size_t i) {
  const char lower = static_cast<char>(s[i] | 0x20);
  size_t n = 0;
  while (i + n < s.size() && static_cast<char>(s[i + n] | 0x20) == lower) ++n;
  return n;
}

}  // namespace

std::string GeneralDateText(Date date, const DateFormatContext& ctx) {
  // A value with no date part shows only the long time; otherwise the short date comes first,
  // followed by a blank and the long time only when there is a time of day.
  const bool hasDate = date.HasDate(), hasTime = date.HasTime();
  if (!hasDate) return FormatDatePattern(date, ctx.locale.longTimeFormat, ctx);
  std::string text = FormatDatePattern(date, ctx.locale.shortDateFormat, ctx);
  if (hasTime) text += " " + FormatDatePattern(date, ctx.locale.longTimeFormat, ctx);
  return text;
}

std::string FormatDatePattern(Date date, std::string_view s, const DateFormatContext& ctx) {
  // The date is decomposed once; nested layouts ("c", "ddddd", "dddddd", "ttttt") recurse with the
  // same context and decompose again.
  const DateParts parts = date.Parts();
  bool twelveHour = false;
  // This first pass only looks for an AM/PM marker anywhere in the pattern, because an "h" that
  // stands before the marker must already know to use the 12-hour clock.
  ScanPattern(
      s,
      [&](size_t i) {
        if (MeridiemLength(s, i)) twelveHour = true;
        return i + 1;
      },
      [](std::string_view) {});

  std::string out;
  bool afterHour = false;  // the last date token was an hour: "m" means minutes
  const LocaleInfo& loc = ctx.locale;
  ScanPattern(
      s,
      [&](size_t i) -> size_t {
        const char c = s[i];
        const char lower = static_cast<char>(c | 0x20);
        if (const size_t m = MeridiemLength(s, i)) {
          const bool pm = parts.hour >= 12;
          // A marker of length 4 writes the locale's designators; length 5 writes a fixed AM/PM
          // pair and any other length a single letter, both cased by whether the marker starts
          // with an uppercase A.
          if (m == 4) {
            out += pm ? loc.pmDesignator : loc.amDesignator;
          } else {
            const bool upper = c == 'A';
            if (m == 5) {
              out += upper ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
            } else {
              out += upper ? (pm ? "P" : "A") : (pm ? "p" : "a");
            }
          }
          return i + m;
        }
        if (c == '/') {
          out += loc.dateSeparator;
          return i + 1;
        }
        if (c == ':') {
          out += loc.timeSeparator;
          return i + 1;
        }
        // Other non-letters are copied as one whole UTF-8 character, so multi-byte text is never
        // split.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
          const size_t n = utf8::CharLength(s, i);
          out.append(s.substr(i, n));
          return i + n;
        }
        const size_t run = RunLength(s, i);
        switch (lower) {
          case 'c':
            // Only one letter is consumed, so "cc" writes the general text twice.
            out += GeneralDateText(date, ctx);
            afterHour = false;
            return i + 1;
          case 'd': {
            // Runs longer than six are read six at a time, so "ddddddd" is the long date followed
            // by the day number; Sunday-based weekdays index the Sunday-first name arrays.
            const size_t n = std::min<size_t>(run, 6);
            if (n == 1) out += std::to_string(parts.day);
            if (n == 2) out += TwoDigits(parts.day);
            if (n == 3) out += loc.dayAbbreviations[Weekday(date, vbSunday) - 1];
            if (n == 4) out += loc.dayNames[Weekday(date, vbSunday) - 1];
            if (n == 5) out += FormatDatePattern(date.DateOnly(), loc.shortDateFormat, ctx);
            if (n == 6) out += FormatDatePattern(date.DateOnly(), loc.longDateFormat, ctx);
            afterHour = false;
            return i + n;
          }
          case 'w': {
            const size_t n = std::min<size_t>(run, 2);
            out += std::to_string(n == 1 ? Weekday(date, ctx.firstDay)
                                         : WeekOfYear(date, ctx.firstDay, ctx.firstWeek));
            afterHour = false;
            return i + n;
          }
          case 'm': {
            const size_t n = std::min<size_t>(run, 4);
            // Only "m" or "mm" after an hour token means minutes, and "mmm" stays a month name;
            // separators and literal text do not reset afterHour, so "h:m" shows minutes.
            if (afterHour && n <= 2) {
              out += n == 1 ? std::to_string(parts.minute) : TwoDigits(parts.minute);
            } else if (n == 1) {
              out += std::to_string(parts.month);
            } else if (n == 2) {
              out += TwoDigits(parts.month);
            } else {
              out += (n == 3 ? loc.monthAbbreviations : loc.monthNames)[parts.month - 1];
            }
            afterHour = false;
            return i + n;
          }
          case 'q':
            out += std::to_string((parts.month - 1) / 3 + 1);
            afterHour = false;
            return i + 1;
          case 'y': {
            afterHour = false;
            // Four or more y's write the year padded to four digits (year 100 gives "0100"), and
            // the rest of the run is read again, so "yyyyy" ends with a day of year; "yy" is the
            // year mod 100.
            if (run >= 4) {
              const std::string year = std::to_string(parts.year);
              out += std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year;
              return i + 4;
            }
            if (run >= 2) {
              out += TwoDigits(parts.year % 100);
              return i + 2;
            }
            // A lone "y" is the day of the year, so 1 January gives 1.
            out += std::to_string(DayOfYear(date));
            return i + 1;
          }
          case 'h': {
            const size_t n = std::min<size_t>(run, 2);
            int hour = parts.hour;
            if (twelveHour) {
              // On a 12-hour clock, hour 0 shows as 12 and hour 13 as 1.
              hour %= 12;
              if (hour == 0) hour = 12;
            }
            out += n == 1 ? std::to_string(hour) : TwoDigits(hour);
            afterHour = true;
            return i + n;
          }
          case 'n': {
            const size_t n = std::min<size_t>(run, 2);
            out += n == 1 ? std::to_string(parts.minute) : TwoDigits(parts.minute);
            afterHour = false;
            return i + n;
          }
          case 's': {
            const size_t n = std::min<size_t>(run, 2);
            out += n == 1 ? std::to_string(parts.second) : TwoDigits(parts.second);
            afterHour = false;
            return i + n;
          }
          case 't':
            // Five or more t's write the long time; a shorter run is copied letter by letter.
            if (run >= 5) {
              out += FormatDatePattern(date, loc.longTimeFormat, ctx);
              afterHour = false;
              return i + 5;
            }
            out += c;
            return i + 1;
          default:
            out += c;
            return i + 1;
        }
      },
      [&](std::string_view text) { out.append(text); });
  return out;
}

}  // namespace corvana
