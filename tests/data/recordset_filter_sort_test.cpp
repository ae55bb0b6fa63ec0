/*
 * Checks the recordset's Filter, Find, Sort and Bookmark behaviour against the fixture's five
 * people. Most checks are parameter tables that pair a criteria or sort text with the ids expected
 * in view order. Each string case also reads the property back, to show the text is kept as given.
 * The bad-criteria table runs through both Filter and Find, showing either one raises and leaves
 * the filter, position and count as they were.
 */
#include <gtest/gtest.h>

#include <corvana/data/recordset/recordset.h>
#include "recordset_fixture.h"

namespace corvana {
namespace {

using testing_support::CurrentId;
using testing_support::ErrorNumberOf;
using testing_support::Ids;
using testing_support::MakeFivePeople;
using testing_support::MakePeople;

// The five people: 1 Alice 10.5 2020-01-05 True | 2 bob 20 2021-06-30 False | 3 Carol Null Null True |
// 4 O'Brien 5 2019-12-31 False | 5 alfred 30 2022-02-02 Null.
struct CriteriaCase {
  // Filter text exactly as it is set and read back.
  const char* criteria;
  // Ids expected in the view, in record order.
  std::vector<int32_t> ids;
};

class RecordsetFilter : public ::testing::TestWithParam<CriteriaCase> {};

TEST_P(RecordsetFilter, ShowsTheMatchingRecordsInOrder) {
  auto rs = MakeFivePeople();
  rs->Filter(Variant(GetParam().criteria));
  EXPECT_EQ(Ids(*rs), GetParam().ids) << GetParam().criteria;
  // Filter reads back the exact text it was given.
  EXPECT_EQ(CStr(rs->Filter()), GetParam().criteria);
}

// Text comparisons ignore case, so 'BOB' matches bob and "> 'b'" takes bob, Carol and O'Brien.
// LIKE accepts * or % and ? or _ as wildcards, and '' escapes a quote. "= Null" and "IS NULL" both
// pick the null row. AND binds tighter than OR, so "id = 1 OR id = 2 AND flag = True" keeps only
// 1, because 2's flag is False.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordsetFilter,
    ::testing::Values(
        CriteriaCase{"id = 2", {2}}, CriteriaCase{"id <> 2", {1, 3, 4, 5}}, CriteriaCase{"amount > 10", {1, 2, 5}},
        CriteriaCase{"amount >= 20", {2, 5}}, CriteriaCase{"amount < 10.5", {4}}, CriteriaCase{"amount <= 10.5", {1, 4}},
        CriteriaCase{"name = 'BOB'", {2}}, CriteriaCase{"name > 'b'", {2, 3, 4}},
        CriteriaCase{"name LIKE 'al*'", {1, 5}}, CriteriaCase{"name like 'AL%'", {1, 5}},
        CriteriaCase{"name LIKE '*o*'", {2, 3, 4}}, CriteriaCase{"name LIKE '%ice'", {1}},
        CriteriaCase{"name LIKE '_ob'", {2}}, CriteriaCase{"name LIKE 'b?b'", {2}},
        CriteriaCase{"name LIKE 'a*r*d'", {5}}, CriteriaCase{"amount LIKE '2*'", {2}},
        CriteriaCase{"name = 'O''Brien'", {4}}, CriteriaCase{"[name] = 'Carol'", {3}},
        CriteriaCase{"born > #2020-06-01#", {2, 5}}, CriteriaCase{"born = #1/5/2020#", {1}},
        CriteriaCase{"born < '2020-01-01'", {4}}, CriteriaCase{"amount = Null", {3}},
        CriteriaCase{"amount <> NULL", {1, 2, 4, 5}}, CriteriaCase{"born IS NULL", {3}},
        CriteriaCase{"flag is not null", {1, 2, 3, 4}}, CriteriaCase{"flag = True", {1, 3}},
        CriteriaCase{"flag = false", {2, 4}}, CriteriaCase{"amount > 5 AND amount < 25", {1, 2}},
        CriteriaCase{"id = 1 OR id = 3 AND flag = True", {1, 3}},
        CriteriaCase{"id = 1 OR id = 2 AND flag = True", {1}},
        CriteriaCase{"(id = 1 OR id = 2) AND flag = False", {2}},
        CriteriaCase{"((id = 1)) or (((id = 5)))", {1, 5}}, CriteriaCase{"amount > $15", {2, 5}},
        CriteriaCase{"amount > 1E1", {1, 2, 5}}, CriteriaCase{"id > -1 AND id < 2.5", {1, 2}},
        CriteriaCase{"id = '3'", {3}}, CriteriaCase{"name <> 'x' AND amount = Null", {3}},
        CriteriaCase{"([amount] >=5 AND [amount] <=10.5) AND ([id] <2 OR [id] >3)", {1, 4}},
        CriteriaCase{"id = 9", {}}));

struct BadCriteriaCase {
  const char* criteria;
  int error;
};

class RecordsetBadCriteria : public ::testing::TestWithParam<BadCriteriaCase> {};

TEST_P(RecordsetBadCriteria, FilterRaisesAndKeepsTheFilterAndPosition) {
  auto rs = MakeFivePeople();
  // "id > 1" leaves 4 rows, and position 3 makes id 4 current. A bad criteria must keep all three
  // of these.
  rs->Filter(Variant("id > 1"));
  rs->AbsolutePosition(3);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Filter(Variant(GetParam().criteria)); }), GetParam().error) << GetParam().criteria;
  EXPECT_EQ(CStr(rs->Filter()), "id > 1");
  EXPECT_EQ(CurrentId(*rs), 4);
  EXPECT_EQ(rs->RecordCount(), 4);
}

TEST_P(RecordsetBadCriteria, FindRaisesAndKeepsThePosition) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(2);
  // Find raises on the same texts and leaves the record with id 2 current.
  EXPECT_EQ(ErrorNumberOf([&] { rs->Find(GetParam().criteria); }), GetParam().error) << GetParam().criteria;
  EXPECT_EQ(CurrentId(*rs), 2);
}

// Malformed syntax raises 3001 and an unknown column raises 3265, bracketed or not. "id > Null" is
// refused although "= Null" and "<> Null" are accepted, and 'abc' cannot match the integer id
// where '3' can.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordsetBadCriteria,
    ::testing::Values(BadCriteriaCase{"id =", 3001}, BadCriteriaCase{"id = 'x", 3001}, BadCriteriaCase{"(id = 1", 3001},
                      BadCriteriaCase{"id = 1)", 3001}, BadCriteriaCase{"id == 1", 3001},
                      BadCriteriaCase{"id = 1 AND", 3001}, BadCriteriaCase{"id >< 1", 3001},
                      BadCriteriaCase{"name LIKE", 3001}, BadCriteriaCase{"born = #not a date#", 3001},
                      BadCriteriaCase{"id = 'abc'", 3001}, BadCriteriaCase{"AND id = 1", 3001},
                      BadCriteriaCase{"id", 3001}, BadCriteriaCase{"[name = 'x'", 3001},
                      BadCriteriaCase{"id = 1 id = 2", 3001}, BadCriteriaCase{"id > Null", 3001},
                      BadCriteriaCase{"id = 12abc", 3001}, BadCriteriaCase{"name = \"x\"", 3001},
                      BadCriteriaCase{"nosuch = 1", 3265}, BadCriteriaCase{"[no such] = 1", 3265}));

TEST(RecordsetFilter, MalformedCriteriaErrorCarriesTheHostText) {
  auto rs = MakeFivePeople();
  try {
    rs->Filter(Variant("id = "));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 3001);
    // rfind from position 0 returning 0 is a starts-with test, so the description may carry more
    // text after this sentence.
    EXPECT_EQ(e.Description().rfind("Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                                    "with one another.",
                                    0),
              0u);
  }
}

TEST(RecordsetFilter, SettingAFilterMovesToTheFirstMatchAndClearingShowsAll) {
  auto rs = MakeFivePeople();
  rs->MoveLast();
  // Setting a filter moves to the first match (id 1), even from the last record. An empty string
  // clears the filter, and Filter() then reads back empty.
  rs->Filter(Variant("amount > 10"));
  EXPECT_EQ(CurrentId(*rs), 1);
  EXPECT_EQ(rs->RecordCount(), 3);
  rs->Filter(Variant(""));
  EXPECT_TRUE(rs->Filter().IsEmpty());
  EXPECT_EQ(rs->RecordCount(), 5);
}

TEST(RecordsetFilter, NoMatchLeavesAnEmptyView) {
  auto rs = MakeFivePeople();
  rs->Filter(Variant("id > 100"));
  // An empty view is both BOF and EOF, with RecordCount 0.
  EXPECT_TRUE(rs->Bof());
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->RecordCount(), 0);
}

TEST(RecordsetFilter, ArrayOfBookmarksShowsThoseRecords) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(4);
  const Variant fourth = rs->Bookmark();
  rs->AbsolutePosition(2);
  const Variant second = rs->Bookmark();
  // The view keeps recordset order (2, 4), not the array's order (4, 2).
  rs->Filter(Variant::Array({fourth, second}));
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{2, 4}));
  // 99.0 is no bookmark of this recordset and is refused.
  EXPECT_EQ(ErrorNumberOf([&] { rs->Filter(Variant::Array({Variant(99.0)})); }), 3001);
}

TEST(RecordsetFilter, UnknownFilterConstantIsRefused) {
  auto rs = MakeFivePeople();
  // The integer 7 is not a filter constant this recordset accepts.
  EXPECT_EQ(ErrorNumberOf([&] { rs->Filter(Variant(7)); }), 3001);
}

TEST(RecordsetFilter, FilterWorksOnEveryColumnType) {
  Recordset rs;
  rs.Fields().Append("c", adCurrency);
  rs.Fields().Append("g", adGUID);
  rs.Fields().Append("v", adVariant);
  rs.Fields().Append("b", adLongVarBinary);
  rs.Open();
  // Fields missing from the AddNew list stay Null, so row 1's b is Null and row 2's g is Null.
  rs.AddNew(Variant::Array({Variant("c"), Variant("g"), Variant("v")}),
            Variant::Array({Variant(Currency::FromScaled(15000)), Variant("{6B29FC40-CA47-1067-B31D-00DD010662DA}"),
                            Variant(7)}));
  rs.AddNew(Variant::Array({Variant("c"), Variant("v"), Variant("b")}),
            Variant::Array({Variant(Currency::FromScaled(25000)), Variant("text"), Variant(std::vector<uint8_t>{1})}));
  auto count = [&](const char* criteria) {
    rs.Filter(Variant(criteria));
    return rs.RecordCount();
  };
  // Currency scaled 15000 reads as 1.5, so "= 1.5" matches row 1 and "> 1.5" matches row 2 (scaled
  // 25000).
  EXPECT_EQ(count("c = 1.5"), 1);
  EXPECT_EQ(count("c > 1.5"), 1);
  // The GUID matches although its text is in a different case.
  EXPECT_EQ(count("g = '{6b29fc40-ca47-1067-b31d-00dd010662da}'"), 1);
  EXPECT_EQ(count("v = 7"), 1);
  // A variant column compares by what it holds: 7 as a number, 'TEXT' against "text" without
  // regard to case.
  EXPECT_EQ(count("v = 'TEXT'"), 1);
  EXPECT_EQ(count("b = Null"), 1);
  // A binary column accepts comparison with Null only; text raises 3001.
  EXPECT_EQ(ErrorNumberOf([&] { rs.Filter(Variant("b = 'x'")); }), 3001);
}

// ---- Find -------------------------------------------------------------------------------------------

struct FindCase {
  // Position of the current record before Find.
  int32_t from;  // 1-based position
  const char* criteria;
  // Records to pass before testing starts.
  int32_t skip;
  SearchDirectionEnum direction;
  // Expected id of the match.
  int32_t expectedId;  // 0 when nothing is found
};

class RecordsetFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(RecordsetFind, LandsOnTheMatchOrTheEnd) {
  const FindCase c = GetParam();
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(c.from);
  rs->Find(c.criteria, c.skip, c.direction);
  if (c.expectedId == 0) {
    if (c.direction == adSearchForward) {
      EXPECT_TRUE(rs->Eof());
    } else {
      EXPECT_TRUE(rs->Bof());
    }
    // Ending on BOF or EOF gives an AbsolutePosition below 1.
    EXPECT_LT(rs->AbsolutePosition(), 1);
  } else {
    EXPECT_EQ(CurrentId(*rs), c.expectedId);
  }
}

// Skip counts from the current record. From 1 with skip 1 the test starts at 2, so "id = 1" finds
// nothing and "flag = True" gives 3, not 1. Backward from 3 with skip 1 starts at 2 and reaches 1,
// and 'alice' ahead of position 2 fails.
INSTANTIATE_TEST_SUITE_P(Table, RecordsetFind,
                         ::testing::Values(FindCase{1, "name LIKE 'c*'", 0, adSearchForward, 3},
                                           FindCase{1, "id = 1", 0, adSearchForward, 1},
                                           FindCase{1, "id = 1", 1, adSearchForward, 0},
                                           FindCase{1, "flag = True", 1, adSearchForward, 3},
                                           FindCase{5, "flag = True", 0, adSearchBackward, 3},
                                           FindCase{3, "flag = True", 1, adSearchBackward, 1},
                                           FindCase{2, "name = 'alice'", 0, adSearchForward, 0},
                                           FindCase{2, "name = 'alice'", 0, adSearchBackward, 1},
                                           FindCase{1, "amount > 100", 0, adSearchForward, 0}));

TEST(RecordsetFind, StartsFromABookmarkOrTheFirstRecord) {
  auto rs = MakeFivePeople();
  rs->MoveLast();
  // Starting from adBookmarkFirst searches from the first record whatever is current, so id 2 is
  // found.
  rs->Find("flag = False", 0, adSearchForward, Variant(static_cast<int32_t>(adBookmarkFirst)));
  EXPECT_EQ(CurrentId(*rs), 2);
  const Variant second = rs->Bookmark();
  rs->MoveLast();
  // A bookmark start with skip 1 begins after that record, so the next "flag = False" after id 2
  // is id 4.
  rs->Find("flag = False", 1, adSearchForward, second);
  EXPECT_EQ(CurrentId(*rs), 4);
}

TEST(RecordsetFind, FromEofForwardFindsNothingAndFromBofStartsAtTheFirst) {
  auto rs = MakeFivePeople();
  rs->MoveLast();
  rs->MoveNext();
  // A forward Find from EOF finds nothing, while one from BOF starts at the first record.
  rs->Find("id = 1");
  EXPECT_TRUE(rs->Eof());
  rs->MoveFirst();
  rs->MovePrevious();
  rs->Find("id = 1");
  EXPECT_EQ(CurrentId(*rs), 1);
}

TEST(RecordsetFind, SearchesOnlyTheFilteredRecords) {
  auto rs = MakeFivePeople();
  rs->Filter(Variant("id > 2"));
  // Find sees only filtered rows. Alice (1) is hidden, so alfred (5) is the match.
  rs->Find("name LIKE 'a*'");
  EXPECT_EQ(CurrentId(*rs), 5);
}

// ---- Sort -------------------------------------------------------------------------------------------

struct SortCase {
  // Sort text as set and read back.
  const char* sort;
  std::vector<int32_t> ids;
};

class RecordsetSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(RecordsetSort, OrdersTheView) {
  auto rs = MakeFivePeople();
  rs->Sort(GetParam().sort);
  EXPECT_EQ(Ids(*rs), GetParam().ids) << GetParam().sort;
  EXPECT_EQ(rs->Sort(), GetParam().sort);
}

// Nulls sort first, as in "amount", where 3 leads. Names sort without regard to case (alfred,
// Alice, bob, Carol, O'Brien), and False comes before True. A comma list sorts by each key in
// turn, and "" gives record order.
INSTANTIATE_TEST_SUITE_P(Table, RecordsetSort,
                         ::testing::Values(SortCase{"amount", {3, 4, 1, 2, 5}}, SortCase{"amount DESC", {5, 2, 1, 4, 3}},
                                           SortCase{"amount ASC", {3, 4, 1, 2, 5}}, SortCase{"name", {5, 1, 2, 3, 4}},
                                           SortCase{"[name] desc", {4, 3, 2, 1, 5}}, SortCase{"born", {3, 4, 1, 2, 5}},
                                           SortCase{"flag, id DESC", {5, 4, 2, 3, 1}},
                                           SortCase{"flag DESC, amount", {3, 1, 4, 2, 5}}, SortCase{"", {1, 2, 3, 4, 5}}));

TEST(RecordsetSort, EqualKeysKeepTheirOrder) {
  std::vector<testing_support::Person> people;
  // 200 rows whose amount (i % 4), name (i % 3) and flag repeat, so many rows share keys.
  for (int32_t i = 1; i <= 200; ++i) people.push_back({i, "n" + std::to_string(i % 3), static_cast<double>(i % 4), std::nullopt, i % 2 == 0});
  auto rs = MakePeople(people);
  rs->Sort("amount");
  const std::vector<int32_t> ids = Ids(*rs);
  for (size_t k = 1; k < ids.size(); ++k) {
    // Rows with equal amount must stay in rising id order, which shows the sort is stable.
    if (ids[k - 1] % 4 == ids[k] % 4) EXPECT_LT(ids[k - 1], ids[k]);
  }
  rs->Sort("flag DESC, name");
  // The expected order is built as flag True first, then names n0, n1, n2, then ids rising within
  // each group.
  std::vector<int32_t> expected;
  for (bool flag : {true, false}) {
    for (int n = 0; n < 3; ++n) {
      for (int32_t i = 1; i <= 200; ++i) {
        if ((i % 2 == 0) == flag && i % 3 == n) expected.push_back(i);
      }
    }
  }
  EXPECT_EQ(Ids(*rs), expected);
}

TEST(RecordsetSort, TextWithACommonStartAndNonAsciiSortsWithoutRegardToCase) {
  auto rs = MakePeople({{1, "Customer Zoë", 0.0, std::nullopt, true},
                        {2, "customer zoe", 0.0, std::nullopt, true},
                        {3, "CUSTOMER ÉMILE", 0.0, std::nullopt, true},
                        {4, "Customer adam", 0.0, std::nullopt, true},
                        {5, "customer", 0.0, std::nullopt, true},
                        {6, "Customer Zoë", 0.0, std::nullopt, true}});
  rs->Sort("name");
  // A name that is the shared start of others ("customer") comes first. "zoe" precedes "Zoë",
  // equal names 1 and 6 keep id order, and "CUSTOMER ÉMILE" lands after all the Z names.
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{5, 4, 2, 1, 6, 3}));
}

TEST(RecordsetSort, KeepsTheCurrentRecord) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(2);
  // Sorting keeps the same record current, and amount DESC happens to put id 2 (20) second, after
  // 5 (30).
  rs->Sort("amount DESC");
  EXPECT_EQ(CurrentId(*rs), 2);
  EXPECT_EQ(rs->AbsolutePosition(), 2);
}

TEST(RecordsetSort, SortsTheFilteredRecordsAndSurvivesAFilterChange) {
  auto rs = MakeFivePeople();
  rs->Sort("id DESC");
  // The sort survives filter changes and applies to whatever the filter shows.
  rs->Filter(Variant("id < 4"));
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{3, 2, 1}));
  rs->Filter(adFilterNone);
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{5, 4, 3, 2, 1}));
}

TEST(RecordsetSort, BadSortTextRaisesAndKeepsTheOrder) {
  auto rs = MakeFivePeople();
  rs->Sort("id DESC");
  // Each failed sort text leaves both the stored sort text and the order unchanged.
  EXPECT_EQ(ErrorNumberOf([&] { rs->Sort("nosuch"); }), 3265);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Sort("id,"); }), 3001);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Sort(", id"); }), 3001);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Sort("[id"); }), 3001);
  EXPECT_EQ(rs->Sort(), "id DESC");
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{5, 4, 3, 2, 1}));
}

// ---- Bookmarks --------------------------------------------------------------------------------------

TEST(RecordsetBookmark, FollowsTheRecordThroughSortAndFilter) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(4);
  const Variant bookmark = rs->Bookmark();
  // A bookmark is a number above 0. It finds id 4 again after a sort, and after a filter that
  // still shows it (amount 5 < 10).
  EXPECT_GT(CDbl(bookmark), 0);
  rs->Sort("name DESC");
  rs->MoveFirst();
  rs->Bookmark(bookmark);
  EXPECT_EQ(CurrentId(*rs), 4);
  rs->Filter(Variant("amount < 10"));
  rs->Bookmark(bookmark);
  EXPECT_EQ(CurrentId(*rs), 4);
}

TEST(RecordsetBookmark, RecordOutsideTheViewOrInvalidIsRefused) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(4);
  const Variant bookmark = rs->Bookmark();
  rs->Filter(Variant("id < 3"));
  rs->MoveLast();
  // A bookmark to a record the filter hides, 0.0, or text is refused with 3001, and the current
  // record stays id 2.
  EXPECT_EQ(ErrorNumberOf([&] { rs->Bookmark(bookmark); }), 3001);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Bookmark(Variant(0.0)); }), 3001);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Bookmark(Variant("x")); }), 3001);
  EXPECT_EQ(CurrentId(*rs), 2);
  rs->Filter(adFilterNone);
  rs->AbsolutePosition(4);
  rs->Delete();
  rs->MoveFirst();
  // Once its record is deleted, the bookmark is refused too.
  EXPECT_EQ(ErrorNumberOf([&] { rs->Bookmark(bookmark); }), 3001);
}

}  // namespace
}  // namespace corvana
