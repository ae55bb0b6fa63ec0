// Amounts in words: English (`AmountToWord`) and Indonesian (`Terbilang`), for cheques, receipts and
// invoices.
//
// An amount is a sign, a whole part of up to 20 digits (anything that fits in 64 bits unsigned) and
// cents, rounded half away from zero to two decimals. The words follow the usual written forms:
//   English     1001 -> "One thousand one", 21 -> "Twenty-one", -12.34 ->
//               "Minus twelve and thirty-four cents", 0.01 -> "Zero and one cent"
//   Indonesian  1001 -> "Seribu satu", 11 -> "Sebelas", -12.34 ->
//               "Minus dua belas dan tiga puluh empat sen", 0.5 -> "Nol dan lima puluh sen"
// The first letter is upper case, the rest lower case; scale words go up to quintillion
// (kuintiliun). An amount that rounds to zero carries no minus sign. Cents are read as a number of
// hundredths, never digit by digit.
//
// Floating-point amounts are taken at their shortest decimal form (0.1 + 0.2 is read as
// 0.30000000000000004, hence 0.30), so a value typed as 12.345 rounds to 12.35 even though the
// nearest double lies just below it. Amounts beyond double precision (anything over 2^53 with
// cents) should be passed as decimal text, which is read exactly.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvana {

struct Amount {
  bool negative = false;
  uint64_t whole = 0;
  int cents = 0;  // 0..99

  // Reads decimal text: optional blanks, an optional sign, digits with an optional "." and
  // fraction (either part may be empty, not both), optional blanks. Throws corvana::Error 13
  // ("Type mismatch") for anything else and 6 ("Overflow") when the whole part does not fit.
  static Amount FromText(std::string_view text);
  // Throws corvana::Error 6 for infinities, NaN and magnitudes that do not fit.
  static Amount FromDouble(double value);
  static Amount FromInteger(int64_t value);
  static Amount FromInteger(uint64_t value) { return Amount{false, value, 0}; }
};

std::string AmountToWord(const Amount& amount);
inline std::string AmountToWord(std::signed_integral auto sValue) { return AmountToWord(Amount::FromInteger(int64_t{sValue})); }
inline std::string AmountToWord(std::unsigned_integral auto sValue) { return AmountToWord(Amount::FromInteger(uint64_t{sValue})); }
inline std::string AmountToWord(double sValue) { return AmountToWord(Amount::FromDouble(sValue)); }
inline std::string AmountToWord(std::string_view sValue) { return AmountToWord(Amount::FromText(sValue)); }

std::string Terbilang(const Amount& amount);
inline std::string Terbilang(std::signed_integral auto Angka) { return Terbilang(Amount::FromInteger(int64_t{Angka})); }
inline std::string Terbilang(std::unsigned_integral auto Angka) { return Terbilang(Amount::FromInteger(uint64_t{Angka})); }
inline std::string Terbilang(double Angka) { return Terbilang(Amount::FromDouble(Angka)); }
inline std::string Terbilang(std::string_view Angka) { return Terbilang(Amount::FromText(Angka)); }

}  // namespace corvana
