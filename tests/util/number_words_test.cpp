/*
 * Tests AmountToWord and Terbilang, which spell an amount in English and in Indonesian words from
 * decimal text, integers or doubles. Cents are rounded to two places and named only when not zero.
 * A sign gives "Minus" unless the rounded amount is zero. Text that is not a plain decimal number,
 * an integer part of 2^64 or more, and doubles that are infinite or too large all throw.
 */
#include <corvana/util/number_words.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <corvana/platform/error.h>

namespace corvana {
namespace {

struct WordsCase {
  const char* amount;
  const char* english;
  const char* indonesian;
};

const WordsCase kCases[] = {
    {"0", "Zero", "Nol"},
    {"11", "Eleven", "Sebelas"},
    {"100", "One hundred", "Seratus"},
    {"1001", "One thousand one", "Seribu satu"},
    {"1000000", "One million", "Satu juta"},
    {"-12.34", "Minus twelve and thirty-four cents", "Minus dua belas dan tiga puluh empat sen"},
    {"21", "Twenty-one", "Dua puluh satu"},
    {"110", "One hundred ten", "Seratus sepuluh"},
    {"115", "One hundred fifteen", "Seratus lima belas"},
    {"999", "Nine hundred ninety-nine", "Sembilan ratus sembilan puluh sembilan"},
    {"1100", "One thousand one hundred", "Seribu seratus"},
    {"2000", "Two thousand", "Dua ribu"},
    {"11000", "Eleven thousand", "Sebelas ribu"},
    {"1001000", "One million one thousand", "Satu juta seribu"},
    {"101000", "One hundred one thousand", "Seratus satu ribu"},
    {"1000000001", "One billion one", "Satu miliar satu"},
    {"0.01", "Zero and one cent", "Nol dan satu sen"},
    {"0.5", "Zero and fifty cents", "Nol dan lima puluh sen"},
    {"7.005", "Seven and one cent", "Tujuh dan satu sen"},
    {"9.999", "Ten", "Sepuluh"},
    {"-0.001", "Zero", "Nol"},
    {"999999999999999.99",
     "Nine hundred ninety-nine trillion nine hundred ninety-nine billion nine hundred ninety-nine million nine hundred "
     "ninety-nine thousand nine hundred ninety-nine and ninety-nine cents",
     "Sembilan ratus sembilan puluh sembilan triliun sembilan ratus sembilan puluh sembilan miliar sembilan ratus "
     "sembilan puluh sembilan juta sembilan ratus sembilan puluh sembilan ribu sembilan ratus sembilan puluh "
     "sembilan dan sembilan puluh sembilan sen"},
    {"1000000000000000", "One quadrillion", "Satu kuadriliun"},
};

TEST(AmountWords, ReadsAmountsInBothLanguages) {
  for (const auto& c : kCases) {
    EXPECT_EQ(AmountToWord(std::string_view(c.amount)), c.english) << c.amount;
    EXPECT_EQ(Terbilang(std::string_view(c.amount)), c.indonesian) << c.amount;
  }
}

TEST(AmountWords, IntegersAndDoublesReadLikeTheirText) {
  // Integer and double overloads read the same as the matching decimal text.
  EXPECT_EQ(AmountToWord(-5), "Minus five");
  EXPECT_EQ(Terbilang(-5), "Minus lima");
  EXPECT_EQ(AmountToWord(1001), "One thousand one");
  EXPECT_EQ(AmountToWord(12.34), "Twelve and thirty-four cents");
  EXPECT_EQ(Terbilang(-1234.5), "Minus seribu dua ratus tiga puluh empat dan lima puluh sen");
  EXPECT_EQ(AmountToWord(1.005), "One and one cent");  // typed 1.005, stored just below it
  EXPECT_EQ(AmountToWord(1e-300), "Zero");
  // The most negative int64 has no positive int64 counterpart. The words still spell its full
  // magnitude, 9,223,372,036,854,775,808.
  EXPECT_EQ(AmountToWord(std::numeric_limits<int64_t>::min()),
            "Minus nine quintillion two hundred twenty-three quadrillion three hundred seventy-two trillion "
            "thirty-six billion eight hundred fifty-four million seven hundred seventy-five thousand eight hundred "
            "eight");
  // The largest uint64, 18,446,744,073,709,551,615, is accepted. Only the start of its words is
  // compared.
  EXPECT_EQ(Terbilang(std::numeric_limits<uint64_t>::max()).substr(0, 29), "Delapan belas kuintiliun empa");
}

TEST(AmountWords, RejectsTextThatIsNotANumber) {
  // Each throws error number 13. The cases are empty or blank text, a lone sign or point, letters,
  // a thousands separator, two points, two signs and a hex prefix.
  for (const char* bad : {"", " ", "-", ".", "12a", "1,000", "1.2.3", "--1", "0x10"}) {
    try {
      AmountToWord(std::string_view(bad));
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 13) << bad;
    }
  }
  try {
    // 2^64, one past the largest uint64, is well formed but throws a different number, 6.
    Terbilang(std::string_view("18446744073709551616"));
    ADD_FAILURE() << "accepted 2^64";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 6);
  }
  EXPECT_THROW(AmountToWord(std::numeric_limits<double>::infinity()), Error);
  // Infinity and 1e30 throw, while the huge int64 and uint64 values above are read.
  EXPECT_THROW(AmountToWord(1e30), Error);
}

}  // namespace
}  // namespace corvana
