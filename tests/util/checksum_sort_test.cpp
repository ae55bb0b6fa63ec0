/*
 * Checks the CRC-32 against the usual check values and the SortArray routine. The CRC checks
 * include chaining: a previous Crc32 result is passed back as the starting value, and the result
 * matches a single pass. SortArray sorts keys between inclusive bounds and moves a parallel index
 * array the same way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <corvana/platform/error.h>
#include <corvana/util/checksum.h>
#include <corvana/util/sort_array.h>

namespace corvana {
namespace {

TEST(Crc32, MatchesTheStandardCheckValues) {
  EXPECT_EQ(CRC32FromString("123456789"), "CBF43926");
  EXPECT_EQ(CRC32FromString(""), "00000000");
  EXPECT_EQ(CRC32FromString("The quick brown fox jumps over the lazy dog"), "414FA339");
  EXPECT_EQ(CRC32FromString(std::string("\0\0\0\0", 4)), "2144DF1C");
  EXPECT_EQ(Crc32(Crc32(0, "12345", 5), "6789", 4), 0xCBF43926u);
}

TEST(SortArrayTest, SortsTheRangeStablyAndCarriesTheIndex) {
  std::vector<std::string> keys = {"zz", "pear", "apple", "Pear", "apple", "fig", "aa"};
  std::vector<int32_t> index = {0, 1, 2, 3, 4, 5, 6};
  // Bounds 1..5 are inclusive, so "zz" and "aa" stay put. The order is case-sensitive, so "Pear"
  // sorts before "apple". The sort is stable, so the two "apple" keys keep index 2 before 4.
  SortArray(keys, index, 1, 5);
  EXPECT_EQ(keys, (std::vector<std::string>{"zz", "Pear", "apple", "apple", "fig", "pear", "aa"}));
  EXPECT_EQ(index, (std::vector<int32_t>{0, 3, 2, 4, 5, 1, 6}));
}

TEST(SortArrayTest, EmptyRangeChangesNothingAndBadBoundsThrow) {
  std::vector<std::string> keys = {"b", "a"};
  std::vector<int32_t> index = {7, 8};
  // A low bound above the high bound is an empty range, not an error.
  SortArray(keys, index, 1, 0);
  EXPECT_EQ(keys[0], "b");
  for (auto [lo, hi] : {std::pair{-1, 1}, std::pair{0, 2}}) {
    try {
      SortArray(keys, index, lo, hi);
      ADD_FAILURE() << lo << ".." << hi;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 9);
    }
  }
  std::vector<int32_t> short_index = {1};
  // An index array shorter than the keys also throws, and none of the failed calls touched the
  // keys.
  EXPECT_THROW(SortArray(keys, short_index, 0, 1), Error);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
}

}  // namespace
}  // namespace corvana
