/*
 * Checks the Variant value type and the functions around it against the host language's rules. It
 * covers which type code each C++ constructor yields, how strings, arrays and objects survive
 * copies, and how CStr, the C* conversions, Val, IsNumeric, IsDate, VariantCompare, the case
 * functions and VariantTo treat each kind. Failures are checked by number through ErrorNumberOf,
 * which runs a callable and yields the number it raised, 0 when none. Most tests are tables of
 * input and expected result, and each failure message prints the value or its type name so the
 * failing row can be found.
 */
#include <corvana/framework/variant.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "framework/error_number.h"
#include <corvana/platform/error.h>
#include <corvana/render/font_desc.h>
#include <corvana/render/picture.h>

namespace corvana {
namespace {

using testing_support::ErrorNumberOf;

// Unsigned C++ integers move to the next wider signed kind that holds their range: uint16_t
// becomes Long and unsigned int becomes LongLong, while uint8_t stays Byte and int8_t widens to
// Integer. The largest uint64_t has no kind wide enough, so constructing it raises 6.
TEST(VariantKinds, EachConstructorGivesTheHostTypeCode) {
  // A 4-byte and a 100-byte string both report String, so any difference in how texts are stored
  // stays hidden from VarType. A byte vector is an array of Byte, and Variant::Array holds
  // Variants.
  const std::pair<Variant, int> cases[] = {
      {Variant(), vbEmpty},
      {Variant::Null(), vbNull},
      {Variant(true), vbBoolean},
      {Variant(static_cast<int16_t>(1)), vbInteger},
      {Variant(static_cast<int8_t>(1)), vbInteger},
      {Variant(1), vbLong},
      {Variant(static_cast<uint16_t>(1)), vbLong},
      {Variant(static_cast<int64_t>(1)), vbLongLong},
      {Variant(1u), vbLongLong},
      {Variant(static_cast<uint8_t>(1)), vbByte},
      {Variant(1.0f), vbSingle},
      {Variant(1.0), vbDouble},
      {Variant(Currency::FromScaled(10000)), vbCurrency},
      {Variant(Date(1.0)), vbDate},
      {Variant("text"), vbString},
      {Variant(std::string(100, 'x')), vbString},
      {Variant::Error(5), vbError},
      {Variant::Nothing(), vbObject},
      {Variant(std::vector<uint8_t>{1, 2}), vbArray + vbByte},
      {Variant::Array({Variant(1), Variant("a")}), vbArray + vbVariant},
  };
  for (const auto& [value, type] : cases) EXPECT_EQ(VarType(value), type) << TypeName(value);
  EXPECT_EQ(ErrorNumberOf([] { Variant(std::numeric_limits<uint64_t>::max()); }), 6);
}

// Arrays get a trailing "()", and an object reports its own class name.
TEST(VariantKinds, TypeNamesFollowTheHost) {
  EXPECT_EQ(TypeName(Variant(static_cast<int16_t>(1))), "Integer");
  EXPECT_EQ(TypeName(Variant("a")), "String");
  EXPECT_EQ(TypeName(Variant(std::vector<uint8_t>{})), "Byte()");
  EXPECT_EQ(TypeName(Variant::Nothing()), "Nothing");
  EXPECT_EQ(TypeName(Variant::Object(std::make_shared<Picture>())), "Picture");
}

// The lengths cover empty, one byte, the values either side of 22 and a long text. Whatever
// storage a Variant picks by length is thereby copied, moved, assigned over a number and released
// in each case.
TEST(VariantStorage, StringsOfEveryLengthSurviveCopiesAndMoves) {
  for (size_t length : {0u, 1u, 21u, 22u, 23u, 1000u}) {
    const std::string text(length, 'q');
    Variant original(text);
    Variant copy = original;
    Variant moved = std::move(copy);
    EXPECT_EQ(original.StringView(), text);
    EXPECT_EQ(moved.StringView(), text);
    Variant assigned(5);
    assigned = moved;
    EXPECT_EQ(assigned.StringView(), text);
    assigned = Variant(1.5);  // releasing a shared block must leave the other holders intact
    EXPECT_EQ(moved.StringView(), text);
  }
}

// Writing through a copy must leave the source unchanged, even if the two shared storage after the
// copy. Writing 300 into a Byte array raises 6 because 300 does not fit a byte.
TEST(VariantStorage, ArraysAreValuesEvenWhenShared) {
  Variant bytes(std::vector<uint8_t>{1, 2, 3});
  Variant bytesCopy = bytes;
  bytesCopy.SetItem(0, Variant(9));
  EXPECT_EQ(bytes.ByteArray(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(bytesCopy.ByteArray(), (std::vector<uint8_t>{9, 2, 3}));
  EXPECT_EQ(ErrorNumberOf([&] { bytesCopy.SetItem(1, Variant(300)); }), 6);

  // The second argument sets the lower bound. With 1, the two elements sit at indices 1 and 2, so
  // Item(2) is Variant(2) and indices 0 and 3 raise 9. Indexing a non-array raises 13 instead.
  Variant array = Variant::Array({Variant("a"), Variant(2)}, 1);
  Variant arrayCopy = array;
  arrayCopy.SetItem(2, Variant("changed"));
  EXPECT_EQ(CStr(array.Item(2)), "2");
  EXPECT_EQ(CStr(arrayCopy.Item(2)), "changed");
  EXPECT_EQ(array.LBound(), 1);
  EXPECT_EQ(array.UBound(), 2);
  EXPECT_EQ(ErrorNumberOf([&] { array.Item(0); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { array.Item(3); }), 9);
  EXPECT_EQ(ErrorNumberOf([] { Variant(1).Item(0); }), 13);
}

// ObjectAs gives the pointer only when asked for the object's own type. A wrong type gives nullptr
// without an error, while a Variant holding no object raises 13.
TEST(VariantStorage, ObjectsComeBackOnlyAsTheirOwnType) {
  auto picture = std::make_shared<Picture>();
  const Variant v = Variant::Object(picture);
  EXPECT_EQ(v.ObjectAs<Picture>(), picture);
  EXPECT_EQ(v.ObjectAs<FontDesc>(), nullptr);
  EXPECT_FALSE(v.IsNothing());
  EXPECT_TRUE(Variant::Nothing().IsNothing());
  EXPECT_EQ(ErrorNumberOf([] { Variant(1).ObjectAs<Picture>(); }), 13);
}

struct TextCase {
  Variant value;
  const char* text;
};

// Doubles print with at most 15 significant digits, so 0.1 + 0.2 shows as 0.3 and 1/3 as fifteen
// 3s. The E form with a signed two-digit exponent starts at 1e15 and below 1e-4, and -0 prints as
// 0. Singles keep 7 digits: 16777217.0f is stored as 16777216, which needs eight, so it prints as
// 1.677722E+07.
TEST(CStrConversion, WritesTheInvariantGeneralForm) {
  const TextCase cases[] = {
      {Variant(1.5), "1.5"},
      {Variant(-0.0), "0"},
      {Variant(0.1 + 0.2), "0.3"},
      {Variant(1.0 / 3), "0.333333333333333"},
      {Variant(123456789012345.0), "123456789012345"},
      {Variant(1e15), "1E+15"},
      {Variant(1234567890123456.0), "1.23456789012346E+15"},
      {Variant(0.0001), "0.0001"},
      {Variant(0.00001), "1E-05"},
      {Variant(0.1f), "0.1"},
      {Variant(16777217.0f), "1.677722E+07"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(static_cast<int16_t>(-5)), "-5"},
      {Variant(static_cast<int64_t>(9007199254740993)), "9007199254740993"},
      {Variant(Currency::FromScaled(125000)), "12.5"},
      {Variant(Currency::FromScaled(-1)), "-0.0001"},
      {Variant(Date(2024, 1, 5)), "1/5/2024"},
      {Variant(Date(2024, 1, 5, 14, 7, 9)), "1/5/2024 2:07:09 PM"},
      {Variant(Date(0.5)), "12:00:00 PM"},
      {Variant(Date(0.0)), "12:00:00 AM"},
      {Variant::Error(5), "Error 5"},
      {Variant(), ""},
      {Variant(std::vector<uint8_t>{'a', 'b'}), "ab"},
  };
  // Currency is scaled by 10000, so 125000 prints 12.5 and -1 prints -0.0001. Dates print
  // month/day/year with a 12-hour time. A zero fraction drops the time and a zero day part drops
  // the date, so Date(0.0) prints midnight alone. 2^53+1 prints exactly.
  for (const auto& c : cases) EXPECT_EQ(CStr(c.value), c.text) << TypeName(c.value);
  // Null raises 94 and Nothing raises 13 instead of yielding text.
  EXPECT_EQ(ErrorNumberOf([] { CStr(Variant::Null()); }), 94);
  EXPECT_EQ(ErrorNumberOf([] { CStr(Variant::Nothing()); }), 13);
}

struct IntegerCase {
  Variant value;
  int64_t expected;  // 0 with error set
  int error;
};

// Ties round to the even neighbour, and the range is checked after rounding. 2147483647.5 becomes
// 2147483648 and overflows, while -2147483648.5 becomes -2147483648 and fits. Texts allow spaces,
// thousands commas, &H, exponents, parentheses as minus and a currency sign. True is -1, and six
// in the evening on serial day 45296 is 45296.75, which rounds to 45297.
TEST(IntegerConversion, CLngRoundsHalfToEvenAndReportsOverflow) {
  const IntegerCase cases[] = {
      {Variant(2.5), 2, 0},
      {Variant(3.5), 4, 0},
      {Variant(-2.5), -2, 0},
      {Variant(-3.5), -4, 0},
      {Variant(2.4999), 2, 0},
      {Variant(2.5001), 3, 0},
      {Variant("2.5"), 2, 0},
      {Variant(" 1,234 "), 1234, 0},
      {Variant("&HFF"), 255, 0},
      {Variant("1e3"), 1000, 0},
      {Variant("(5)"), -5, 0},
      {Variant("$12"), 12, 0},
      {Variant(Currency::FromScaled(25000)), 2, 0},
      {Variant(Currency::FromScaled(35000)), 4, 0},
      {Variant(true), -1, 0},
      {Variant(), 0, 0},
      {Variant(Date(2024, 1, 5, 18, 0, 0)), 45297, 0},
      {Variant(2147483647.4), 2147483647, 0},
      {Variant(2147483647.5), 0, 6},
      {Variant(-2147483648.5), -2147483648LL, 0},
      {Variant(std::nan("")), 0, 6},
      {Variant("abc"), 0, 13},
      {Variant(""), 0, 13},
      {Variant("12abc"), 0, 13},
      {Variant::Null(), 0, 94},
      {Variant::Error(3), 0, 13},
  };
  for (const auto& c : cases) {
    int32_t result = 0;
    const int error = ErrorNumberOf([&] { result = CLng(c.value); });
    // CStr of Null would itself raise 94, so the message prints the word instead.
    EXPECT_EQ(error, c.error) << CStr(c.value.IsNull() ? Variant("Null") : c.value);
    // Only rows expecting success compare `result`, since an error row never assigns it.
    if (!c.error) EXPECT_EQ(result, c.expected) << CStr(c.value);
  }
}

// Each width rounds half to even before its range check. 32767.5 becomes 32768 and overflows CInt,
// while -32768.5 becomes -32768 and fits. CByte keeps 254.5 as 254 but rejects 255.5 (256) and any
// negative.
TEST(IntegerConversion, EachWidthHasItsOwnRange) {
  EXPECT_EQ(CInt(Variant(32767.4)), 32767);
  EXPECT_EQ(ErrorNumberOf([] { CInt(Variant(32767.5)); }), 6);
  EXPECT_EQ(CInt(Variant(-32768.5)), -32768);
  EXPECT_EQ(ErrorNumberOf([] { CInt(Variant(40000)); }), 6);
  EXPECT_EQ(CByte(Variant(254.5)), 254);
  EXPECT_EQ(ErrorNumberOf([] { CByte(Variant(255.5)); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { CByte(Variant(-1)); }), 6);
  // The text 2^53+1 comes back exactly, which a route through double would not give. 9.3e18 and
  // the 20-digit text both exceed the signed 64-bit maximum of about 9.22e18.
  EXPECT_EQ(CLngLng(Variant("9007199254740993")), 9007199254740993LL);
  EXPECT_EQ(ErrorNumberOf([] { CLngLng(Variant(9.3e18)); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { CLngLng(Variant("99999999999999999999")); }), 6);
}

// D may stand for the exponent letter, a Date yields its raw serial, and Currency 15 is 0.0015.
// Text beyond the double range raises 6; text that is not one number raises 13.
TEST(FloatingConversion, CDblCSngAndCCurReadNumbersAndNumericTexts) {
  EXPECT_EQ(CDbl(Variant("1.5")), 1.5);
  EXPECT_EQ(CDbl(Variant("-1.5E2")), -150);
  EXPECT_EQ(CDbl(Variant("1D2")), 100);
  EXPECT_EQ(CDbl(Variant(Date(-1.25))), -1.25);
  EXPECT_EQ(CDbl(Variant(Currency::FromScaled(15))), 0.0015);
  EXPECT_EQ(ErrorNumberOf([] { CDbl(Variant("1e400")); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { CDbl(Variant("1.2.3")); }), 13);
  EXPECT_EQ(CSng(Variant(0.5)), 0.5f);
  EXPECT_EQ(ErrorNumberOf([] { CSng(Variant(1e300)); }), 6);
  // Half to even at the fourth decimal (values exact in binary, so the tie is real).
  EXPECT_EQ(CCur(Variant(1.03125)).scaled, 10312);
  EXPECT_EQ(CCur(Variant(1.09375)).scaled, 10938);
  // 922337203685477 times 10000 stays under the 64-bit maximum 9223372036854775807. 1e15 times
  // 10000 is 1e19, which overflows.
  EXPECT_EQ(CCur(Variant(922337203685477)).scaled, 9223372036854770000);
  EXPECT_EQ(ErrorNumberOf([] { CCur(Variant(1e15)); }), 6);
}

// Names match in any case with surrounding spaces. Numbers and numeric text are true when
// non-zero, Empty is false, other words raise 13 and Null raises 94.
TEST(BooleanConversion, ReadsNamesAndNumbers) {
  EXPECT_TRUE(CBool(Variant("True")));
  EXPECT_TRUE(CBool(Variant(" TRUE ")));
  EXPECT_FALSE(CBool(Variant("false")));
  EXPECT_FALSE(CBool(Variant("0")));
  EXPECT_TRUE(CBool(Variant("-1")));
  EXPECT_TRUE(CBool(Variant(0.5)));
  EXPECT_FALSE(CBool(Variant()));
  EXPECT_EQ(ErrorNumberOf([] { CBool(Variant("yes")); }), 13);
  EXPECT_EQ(ErrorNumberOf([] { CBool(Variant::Null()); }), 94);
}

// ISO text with a space or T before the time is read, and so is month/day/year text. A number is a
// serial, Empty is serial 0, and 1e10 lies outside the date range, so it raises 6.
TEST(DateConversion, CDateReadsDatesTextsAndSerials) {
  EXPECT_EQ(CDate(Variant("2024-01-05")), Date(2024, 1, 5));
  EXPECT_EQ(CDate(Variant("2024-01-05 13:45:10")), Date(2024, 1, 5, 13, 45, 10));
  EXPECT_EQ(CDate(Variant("01/05/2024")), Date(2024, 1, 5));
  EXPECT_EQ(CDate(Variant("2024-01-05T13:45:10")), Date(2024, 1, 5, 13, 45, 10));
  EXPECT_EQ(CDate(Variant(45296.5)), Date(2024, 1, 5, 12, 0, 0));
  EXPECT_EQ(CDate(Variant()), Date(0));
  EXPECT_EQ(ErrorNumberOf([] { CDate(Variant("abc")); }), 13);
  EXPECT_EQ(ErrorNumberOf([] { CDate(Variant(1e10)); }), 6);
  // Text and back: CStr writes what CDate reads.
  const Date d(2024, 11, 16, 23, 59, 58);
  // The 12-hour PM text CStr writes must parse back to the same instant, seconds included.
  EXPECT_EQ(CDate(Variant(CStr(Variant(d)))), d);
}

// IsNumeric is true for Empty, Boolean, Currency and texts the conversions read with commas,
// signs, $, &H or exponents. It is false for empty or partly numeric text, for Null, Error and
// arrays, and for Date values even though CDbl reads them.
TEST(Inspection, IsNumericAndIsDateFollowTheHost) {
  for (const Variant& v : {Variant("12"), Variant("1,234.5"), Variant(" -3 "), Variant("$12"), Variant("&HFF"),
                           Variant("1E3"), Variant(), Variant(true), Variant(Currency{})}) {
    EXPECT_TRUE(IsNumeric(v)) << CStr(v);
  }
  for (const Variant& v : {Variant("abc"), Variant(""), Variant("12abc"), Variant::Null(), Variant(Date(1.0)),
                           Variant::Error(1), Variant(std::vector<uint8_t>{1})}) {
    EXPECT_FALSE(IsNumeric(v)) << TypeName(v);
  }
  // The calendar is checked, so a 30th of February fails. A plain number is not a date even though
  // CDate takes it as a serial.
  EXPECT_TRUE(IsDate(Variant("2024-01-05")));
  EXPECT_TRUE(IsDate(Variant(Date(1.0))));
  EXPECT_FALSE(IsDate(Variant("2024-02-30")));
  EXPECT_FALSE(IsDate(Variant(45000)));
  EXPECT_FALSE(IsDate(Variant::Null()));
}

// Reading stops at the first character that cannot continue a number, so a comma ends "1,234" at 1
// and a second point ends "1.2.3" at 1.2. Inner spaces are skipped, so " 1 2 3" gives 123. &O is
// octal, so 17 gives 15, and no number at all gives 0 rather than an error.
TEST(ValFunction, ReadsTheLeadingNumberOnly) {
  const std::pair<const char*, double> cases[] = {
      {"12abc", 12},  {"abc", 0},     {"1,234", 1},  {" 1 2 3", 123},  {"&HFF", 255}, {"&O17", 15},
      {"-1.5e2x", -150}, {".5", 0.5}, {"", 0},       {"1e", 1},        {"+7", 7},     {"1.2.3", 1.2},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(Val(text), value) << text;
}

// Any numeric kind, Boolean, Currency, Date and Empty compare by value: True is -1, Empty is 0 and
// also equals "". 2^53 and 2^53+1 differ below double precision, so their order shows 64-bit
// integers are not compared through double.
TEST(VariantComparison, NumbersCompareByValueAcrossKinds) {
  EXPECT_EQ(Variant(static_cast<int16_t>(5)), Variant(5.0));
  EXPECT_EQ(Variant(Currency::FromScaled(15000)), Variant(1.5));
  EXPECT_EQ(Variant(true), Variant(-1));
  EXPECT_EQ(Variant(), Variant(0));
  EXPECT_EQ(Variant(), Variant(""));
  EXPECT_LT(Variant(static_cast<int64_t>(9007199254740992)), Variant(static_cast<int64_t>(9007199254740993)));
  EXPECT_LT(Variant(Currency::FromScaled(1)), Variant(1));
  EXPECT_LT(Variant(static_cast<uint8_t>(200)), Variant(300.5f));
  EXPECT_EQ(Variant(Date(2.0)), Variant(2));
}

// The default is binary, so "B" sorts before "a" by byte value and case matters. vbTextCompare
// ignores case, accented letters included. A number never equals a string and sorts below any
// string, so 1000 comes before "5".
TEST(VariantComparison, StringsAreBinaryOrTextAndAlwaysAboveNumbers) {
  EXPECT_LT(Variant("a"), Variant("b"));
  EXPECT_LT(Variant("B"), Variant("a"));
  EXPECT_NE(Variant("A"), Variant("a"));
  EXPECT_EQ(VariantCompare(Variant("ÄBC"), Variant("äbc"), vbTextCompare), std::partial_ordering::equivalent);
  EXPECT_EQ(VariantCompare(Variant("B"), Variant("a"), vbTextCompare), std::partial_ordering::greater);
  EXPECT_LT(Variant(1000), Variant("5"));
  EXPECT_NE(Variant(5), Variant("5"));
}

// VariantCompare is unordered whenever Null is on either side, itself included, so < is false both
// ways. operator== still finds two Nulls equal, and Null differs from Empty.
TEST(VariantComparison, NullHasNoOrderButEqualsItself) {
  EXPECT_EQ(VariantCompare(Variant::Null(), Variant(1)), std::partial_ordering::unordered);
  EXPECT_EQ(VariantCompare(Variant::Null(), Variant::Null()), std::partial_ordering::unordered);
  EXPECT_EQ(Variant::Null(), Variant::Null());
  EXPECT_NE(Variant::Null(), Variant());
  EXPECT_FALSE(Variant::Null() < Variant(1));
  EXPECT_FALSE(Variant(1) < Variant::Null());
}

// A negative serial counts whole days back but its fraction runs forward. -1.25 is 6:00 on day -1
// and -1.5 is noon that day, so the larger number comes first.
TEST(VariantComparison, DatesCompareChronologically) {
  EXPECT_LT(Variant(Date(-1.25)), Variant(Date(-1.5)));
  EXPECT_LT(Variant(Date(2024, 1, 5)), Variant(Date(2024, 1, 5, 0, 0, 1)));
}

// Byte arrays match by content, and an empty one is not Empty. Objects match by pointer identity,
// and Error values only match Error values. Variant arrays compare element by element under the
// numeric rules, so 1 equals 1.0. Ordering an array against a number raises 13.
TEST(VariantComparison, UnorderableKindsCompareByContentOrIdentity) {
  EXPECT_EQ(Variant(std::vector<uint8_t>{1, 2}), Variant(std::vector<uint8_t>{1, 2}));
  EXPECT_NE(Variant(std::vector<uint8_t>{1, 2}), Variant(std::vector<uint8_t>{1}));
  EXPECT_NE(Variant(std::vector<uint8_t>{}), Variant());
  auto a = std::make_shared<Picture>();
  EXPECT_EQ(Variant::Object(a), Variant::Object(a));
  EXPECT_NE(Variant::Object(a), Variant::Object(std::make_shared<Picture>()));
  EXPECT_EQ(Variant::Nothing(), Variant::Nothing());
  EXPECT_EQ(Variant::Error(5), Variant::Error(5));
  EXPECT_NE(Variant::Error(5), Variant(5));
  EXPECT_EQ(Variant::Array({Variant(1), Variant("x")}), Variant::Array({Variant(1.0), Variant("x")}));
  EXPECT_EQ(ErrorNumberOf([] { VariantCompare(Variant(std::vector<uint8_t>{}), Variant(1)); }), 13);
}

// Case mapping covers accented and Greek letters and leaves ß as it is. A byte such as 0xFF passes
// through while its neighbours still convert. StrComp yields -1, 0 or 1; in binary mode "abc"
// comes after "ABC" because lower-case bytes are higher.
TEST(TextCase, UpperAndLowerCaseCoverUnicodeAndKeepBrokenBytes) {
  EXPECT_EQ(UCase("abc é ä ω"), "ABC É Ä Ω");
  EXPECT_EQ(LCase("ÀÉÎ Straße"), "àéî straße");
  EXPECT_EQ(UCase(std::string("a\xff" "b")), std::string("A\xff" "B"));
  EXPECT_EQ(StrComp("abc", "ABD", vbTextCompare), -1);
  EXPECT_EQ(StrComp("abc", "ABC", vbBinaryCompare), 1);
  EXPECT_EQ(StrComp("abc", "abc"), 0);
}

// A negative Long with the high bit set keeps its 32 bits as uint32_t, and so does the LongLong an
// unsigned int becomes. 2^33 has bits above 32, so it raises 6. An enum reads through its
// underlying type, so 2 gives the third enumerator.
TEST(TypedReads, ColoursKeepTheirBitsAndEnumsReadThroughTheirType) {
  EXPECT_EQ(VariantTo<uint32_t>(Variant(static_cast<int32_t>(0x8000000F))), 0x8000000Fu);
  EXPECT_EQ(VariantTo<uint32_t>(Variant(0x8000000Fu)), 0x8000000Fu);
  EXPECT_EQ(ErrorNumberOf([] { VariantTo<uint32_t>(Variant(static_cast<int64_t>(1) << 33)); }), 6);
  enum class Scheme : int16_t { Blue, Olive, Silver };
  EXPECT_EQ(VariantTo<Scheme>(Variant(2)), Scheme::Silver);
  EXPECT_EQ(VariantTo<std::string>(Variant(1.5)), "1.5");
  EXPECT_EQ(VariantTo<std::vector<uint8_t>>(Variant("ab")), (std::vector<uint8_t>{'a', 'b'}));
}

}  // namespace
}  // namespace corvana
