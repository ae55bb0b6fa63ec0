/*
 * Spells amounts out in words, in English (AmountToWord) and Indonesian (Terbilang). Amount holds
 * a sign, a 64-bit whole part and cents from 0 to 99. FromInteger, FromText and FromDouble build
 * it, rounding to two decimals and raising type mismatch or overflow errors. Both languages split
 * the whole part into groups of three digits through WholeInWords. Each group is spelt by that
 * language's below-thousand helper, which also spells the cents.
 */
#include <corvana/util/number_words.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

[[noreturn]] void ThrowTypeMismatch() { throw Error(kErrTypeMismatch, "Type mismatch", "Amount"); }
[[noreturn]] void ThrowOverflow() { throw Error(kErrOverflow, "Overflow", "Amount"); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Empty words add nothing, so a zero part of a group never leaves a double space.
void Join(std::string& out, std::string_view word) {
  if (word.empty()) return;
  if (!out.empty()) out += ' ';
  out += word;
}

std::string Capitalise(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// Splits n into groups of three digits and lets `group_words` add each non-zero group with its
// scale (0 units, 1 thousands, 2 millions, ...), most significant first.
template <class GroupWords>
std::string WholeInWords(uint64_t n, const char* zero, GroupWords group_words) {
  // UINT64_MAX has twenty digits, so there are at most seven groups, and the scale tables have
  // seven entries to match.
  if (n == 0) return zero;
  unsigned groups[7] = {};
  int count = 0;
  while (n > 0) {
    groups[count++] = static_cast<unsigned>(n % 1000);
    n /= 1000;
  }
  std::string out;
  for (int g = count - 1; g >= 0; --g) {
    if (groups[g] != 0) group_words(out, groups[g], g);
  }
  return out;
}

// ---- English ---------------------------------------------------------------------------------

constexpr const char* kEnOnes[] = {"",        "one",     "two",       "three",    "four",
                                   "five",    "six",     "seven",     "eight",    "nine",
                                   "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                   "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr const char* kEnTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
constexpr const char* kEnScales[] = {"", "thousand", "million", "billion", "trillion", "quadrillion", "quintillion"};

// 1..999
std::string EnglishBelowThousand(unsigned n) {
  std::string out;
  if (n >= 100) {
    Join(out, kEnOnes[n / 100]);
    Join(out, "hundred");
    n %= 100;
  }
  // 342 gives "three hundred" then "forty-two"; 300 adds nothing after "hundred" because
  // kEnOnes[0] is empty.
  if (n >= 20) {
    std::string tens = kEnTens[n / 10];
    if (n % 10) tens += std::string("-") + kEnOnes[n % 10];
    Join(out, tens);
  } else {
    Join(out, kEnOnes[n]);
  }
  return out;
}

std::string EnglishWhole(uint64_t n) {
  return WholeInWords(n, "zero", [](std::string& out, unsigned group, int scale) {
    Join(out, EnglishBelowThousand(group));
    Join(out, kEnScales[scale]);
  });
}

// ---- Indonesian ------------------------------------------------------------------------------

constexpr const char* kIdOnes[] = {"", "satu", "dua", "tiga", "empat", "lima", "enam", "tujuh", "delapan", "sembilan"};
constexpr const char* kIdScales[] = {"", "ribu", "juta", "miliar", "triliun", "kuadriliun", "kuintiliun"};

// 1..999
std::string IndonesianBelowThousand(unsigned n) {
  std::string out;
  const unsigned hundreds = n / 100;
  if (hundreds == 1) {
    Join(out, "seratus");
  } else if (hundreds > 1) {
    Join(out, kIdOnes[hundreds]);
    Join(out, "ratus");
  }
  n %= 100;
  // 10 and 11 have their own words. 12 to 19 are the unit then "belas" (12 is "dua belas"). From
  // 20 on come the tens, then "puluh", then the unit (25 is "dua puluh lima").
  if (n == 10) {
    Join(out, "sepuluh");
  } else if (n == 11) {
    Join(out, "sebelas");
  } else if (n > 11 && n < 20) {
    Join(out, kIdOnes[n % 10]);
    Join(out, "belas");
  } else if (n >= 20) {
    Join(out, kIdOnes[n / 10]);
    Join(out, "puluh");
    Join(out, kIdOnes[n % 10]);
  } else {
    Join(out, kIdOnes[n]);
  }
  return out;
}

std::string IndonesianWhole(uint64_t n) {
  // 1500 gives "seribu lima ratus"; 1001000 gives "satu juta seribu".
  return WholeInWords(n, "nol", [](std::string& out, unsigned group, int scale) {
    // One thousand is "seribu"; every other scale keeps "satu" ("satu juta").
    if (scale == 1 && group == 1) {
      Join(out, "seribu");
      return;
    }
    Join(out, IndonesianBelowThousand(group));
    Join(out, kIdScales[scale]);
  });
}

}  // namespace

Amount Amount::FromInteger(int64_t value) {
  Amount a;
  a.negative = value < 0;
  // Negating in unsigned arithmetic keeps INT64_MIN exact.
  a.whole = a.negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return a;
}

Amount Amount::FromText(std::string_view text) {
  // Only spaces and tabs are skipped around the number.
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  Amount a;
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    a.negative = text[i] == '-';
    ++i;
  }
  size_t int_digits = 0;
  bool overflow = false;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++int_digits) {
    const unsigned d = static_cast<unsigned>(text[i] - '0');
    // Overflow is only noted here and raised after the syntax check, so bad text reports a type
    // mismatch even when its digits are also too many.
    if (a.whole > (UINT64_MAX - d) / 10) overflow = true;
    a.whole = a.whole * 10 + d;
  }
  size_t frac_digits = 0;
  int first_two = 0;
  bool round_up = false;
  if (i < n && text[i] == '.') {
    ++i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++frac_digits) {
      const int d = text[i] - '0';
      // The first two fraction digits become the cents, the third only decides rounding, and later
      // digits are ignored: "12.345" gives 34 plus one, 35 cents.
      if (frac_digits < 2) first_two = first_two * 10 + d;
      else if (frac_digits == 2) round_up = d >= 5;
    }
  }
  while (i < n && IsBlank(text[i])) ++i;
  // A lone sign or "." has no digits and is a type mismatch; "5." reads as five.
  if (i != n || int_digits + frac_digits == 0) ThrowTypeMismatch();
  if (overflow) ThrowOverflow();
  // One fraction digit means tenths: "1.5" gives 5, then 50 cents.
  if (frac_digits == 1) first_two *= 10;
  a.cents = first_two + (round_up ? 1 : 0);
  // Rounding can carry: "0.999" gives 99 plus one, so whole becomes 1 and cents 0.
  if (a.cents == 100) {
    a.cents = 0;
    if (a.whole == UINT64_MAX) ThrowOverflow();
    ++a.whole;
  }
  // Text that rounds to zero, such as "-0.001", is never negative, so it is not spelt with
  // "minus".
  if (a.whole == 0 && a.cents == 0) a.negative = false;
  return a;
}

Amount Amount::FromDouble(double value) {
  if (!std::isfinite(value)) ThrowOverflow();
  // Far below half a cent: the fixed-point text of a tiny double would run to hundreds of digits.
  if (std::fabs(value) < 0.001) return Amount{};
  // The shortest text that reads back as the same double is what the user typed, as far as
  // anything can tell; rounding that text avoids 1.005 turning into 1.00 through binary noise.
  char buf[128];
  // Doubles with more fixed digits than buf holds (magnitudes near 10^128 and above) make to_chars
  // fail, which is reported as overflow; values that fit but exceed 64 bits overflow in FromText.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (res.ec != std::errc()) ThrowOverflow();
  return FromText(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
}

std::string AmountToWord(const Amount& amount) {
  // Capitalise turns the leading "minus" or number word into a capital: 1.01 gives "One and one
  // cent", and -2.5 gives "Minus two and fifty cents".
  std::string out = amount.negative ? "minus " : "";
  out += EnglishWhole(amount.whole);
  if (amount.cents != 0) {
    out += " and ";
    out += EnglishBelowThousand(static_cast<unsigned>(amount.cents));
    out += amount.cents == 1 ? " cent" : " cents";
  }
  return Capitalise(std::move(out));
}

std::string Terbilang(const Amount& amount) {
  std::string out = amount.negative ? "minus " : "";
  // 1500.25 gives "Seribu lima ratus dan dua puluh lima sen"; "sen" takes no plural.
  out += IndonesianWhole(amount.whole);
  if (amount.cents != 0) {
    out += " dan ";
    out += IndonesianBelowThousand(static_cast<unsigned>(amount.cents));
    out += " sen";
  }
  return Capitalise(std::move(out));
}

}  // namespace corvana
