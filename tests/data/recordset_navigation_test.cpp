/*
 * Checks how a Recordset built by the shared fixture moves between its records. It covers the
 * empty and one-row cases, a table of relative Move calls, Move from a bookmark or from either
 * end, AbsolutePosition range checks, refusal while closed, and the MoveComplete event. Each test
 * builds its own recordset and reads errors as numbers through ErrorNumberOf, where 0 means the
 * call returned normally. Positions are 1-based while on a record; BOF and EOF are reported as
 * adPosBOF and adPosEOF instead.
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

// With no rows the recordset is at BOF and EOF at once. Every move, every read of the current
// record and Bookmark is refused with 3021, while setting AbsolutePosition is refused with a
// different code, 3001.
TEST(RecordsetNavigation, EmptyRecordsetIsAtBothEndsAndRefusesEveryMove) {
  auto rs = MakePeople({});
  EXPECT_TRUE(rs->Bof());
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->RecordCount(), 0);
  EXPECT_EQ(rs->AbsolutePosition(), adPosUnknown);
  EXPECT_EQ(ErrorNumberOf([&] { rs->MoveFirst(); }), 3021);
  EXPECT_EQ(ErrorNumberOf([&] { rs->MoveLast(); }), 3021);
  EXPECT_EQ(ErrorNumberOf([&] { rs->MoveNext(); }), 3021);
  EXPECT_EQ(ErrorNumberOf([&] { rs->MovePrevious(); }), 3021);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Move(1); }), 3021);
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs->Fields()[0].Value(); }), 3021);
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs->Bookmark(); }), 3021);
  EXPECT_EQ(ErrorNumberOf([&] { rs->AbsolutePosition(1); }), 3001);
}

// A single row shows that stepping past either end is allowed once, landing on EOF or BOF, and
// that a second step the same way is refused with 3021.
TEST(RecordsetNavigation, OneRowWalksToEachEndAndNoFurther) {
  auto rs = MakePeople({{7, "only", 1.0, std::nullopt, true}});
  EXPECT_FALSE(rs->Bof());
  EXPECT_FALSE(rs->Eof());
  EXPECT_EQ(rs->AbsolutePosition(), 1);
  EXPECT_EQ(CurrentId(*rs), 7);

  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(rs->AbsolutePosition(), adPosEOF);
  EXPECT_EQ(ErrorNumberOf([&] { rs->MoveNext(); }), 3021);
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs->Fields()["id"].Value(); }), 3021);

  // From EOF, MovePrevious lands on the last record, id 7 here; the next MovePrevious goes on to
  // BOF.
  rs->MovePrevious();
  EXPECT_EQ(CurrentId(*rs), 7);
  rs->MovePrevious();
  EXPECT_TRUE(rs->Bof());
  EXPECT_FALSE(rs->Eof());
  EXPECT_EQ(rs->AbsolutePosition(), adPosBOF);
  EXPECT_EQ(ErrorNumberOf([&] { rs->MovePrevious(); }), 3021);

  rs->MoveLast();
  EXPECT_EQ(CurrentId(*rs), 7);
}

TEST(RecordsetNavigation, OpeningWithRowsLandsOnTheFirst) {
  auto rs = MakeFivePeople();
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_EQ(rs->AbsolutePosition(), 1);
  EXPECT_EQ(CurrentId(*rs), 1);
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

// One row of the Move table, traced on the five-person recordset; positions 0 and 6 stand for BOF
// and EOF because the set has five records.
struct MoveCase {
  int32_t from;  // 1-based position, 0 for BOF, 6 for EOF
  int32_t n;
  int32_t expected;  // position after the move (0 BOF, 6 EOF), or -1 for error 3021
};

class RecordsetMove : public ::testing::TestWithParam<MoveCase> {};

// For {2, 10, 6}, ten steps forward from record 2 overshoot the last record and stop at EOF
// without raising. For {0, -1, -1}, a step back from BOF is refused with 3021.
TEST_P(RecordsetMove, LandsWhereExpected) {
  const MoveCase c = GetParam();
  auto rs = MakeFivePeople();
  // BOF is reached by stepping back from the first record and EOF by stepping past the last; any
  // other start is set directly.
  if (c.from == 0) {
    rs->MovePrevious();
  } else if (c.from == 6) {
    rs->MoveLast();
    rs->MoveNext();
  } else {
    rs->AbsolutePosition(c.from);
  }
  const int error = ErrorNumberOf([&] { rs->Move(c.n); });
  // A negative expectation marks a refused move, and the test ends there because the position
  // after a refused move isn't checked.
  if (c.expected < 0) {
    EXPECT_EQ(error, 3021);
    return;
  }
  ASSERT_EQ(error, 0);
  if (c.expected == 0) {
    EXPECT_TRUE(rs->Bof());
  } else if (c.expected == 6) {
    EXPECT_TRUE(rs->Eof());
  } else {
    EXPECT_EQ(rs->AbsolutePosition(), c.expected);
  }
}

// The table covers moves inside the set, overshooting either end (clamped to BOF or EOF), one step
// off each end, a further step from BOF or EOF (refused), and a zero move, which is refused at BOF
// but leaves record 3 in place.
INSTANTIATE_TEST_SUITE_P(Table, RecordsetMove,
                         ::testing::Values(MoveCase{1, 2, 3}, MoveCase{3, -2, 1}, MoveCase{2, 10, 6}, MoveCase{4, -10, 0},
                                           MoveCase{5, 1, 6}, MoveCase{1, -1, 0}, MoveCase{0, 1, 1}, MoveCase{6, -1, 5},
                                           MoveCase{0, -1, -1}, MoveCase{6, 1, -1}, MoveCase{0, 0, -1}, MoveCase{3, 0, 3}));

// Move's second argument sets where counting starts, and the current record doesn't count. From
// record 2's bookmark, two steps reach id 4. From the first-record constant one step reaches id 2,
// and from the last-record constant one step back reaches id 4.
TEST(RecordsetNavigation, MoveCountsFromABookmarkOrTheEnds) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(2);
  const Variant second = rs->Bookmark();
  rs->MoveLast();
  rs->Move(2, second);
  EXPECT_EQ(CurrentId(*rs), 4);
  rs->Move(1, Variant(static_cast<int32_t>(adBookmarkFirst)));
  EXPECT_EQ(CurrentId(*rs), 2);
  rs->Move(-1, Variant(static_cast<int32_t>(adBookmarkLast)));
  EXPECT_EQ(CurrentId(*rs), 4);
}

// Both 0 and 6 lie outside 1..5, so each raises 3001, and the current record stays at 3 after each
// refused call.
TEST(RecordsetNavigation, AbsolutePositionOutOfRangeRaisesAndStays) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(3);
  EXPECT_EQ(ErrorNumberOf([&] { rs->AbsolutePosition(0); }), 3001);
  EXPECT_EQ(ErrorNumberOf([&] { rs->AbsolutePosition(6); }), 3001);
  EXPECT_EQ(rs->AbsolutePosition(), 3);
  rs->AbsolutePosition(5);
  EXPECT_EQ(CurrentId(*rs), 5);
}

// A recordset that was never opened raises 3704 on reads, moves and Filter, and opening one that
// is already open raises 3705.
TEST(RecordsetNavigation, ClosedRecordsetRefusesWithObjectClosed) {
  Recordset rs;
  rs.Fields().Append("id", adInteger);
  EXPECT_EQ(rs.State(), adStateClosed);
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs.Eof(); }), 3704);
  EXPECT_EQ(ErrorNumberOf([&] { rs.MoveFirst(); }), 3704);
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs.RecordCount(); }), 3704);
  EXPECT_EQ(ErrorNumberOf([&] { rs.Filter(Variant("id = 1")); }), 3704);
  rs.Open();
  EXPECT_EQ(rs.State(), adStateOpen);
  EXPECT_EQ(ErrorNumberOf([&] { rs.Open(); }), 3705);
  rs.Close();
  EXPECT_EQ(rs.State(), adStateClosed);
  EXPECT_EQ(rs.Fields().Count(), 1);  // the definitions outlive Close
}

// Each named move reports its own reason, while AbsolutePosition and Filter both report adRsnMove
// and AddNew reports adRsnAddNew. Seven calls therefore give seven events, in call order.
TEST(RecordsetNavigation, MoveCompleteReportsEachMoveWithItsReason) {
  auto rs = MakeFivePeople();
  std::vector<EventReasonEnum> reasons;
  rs->on.MoveComplete += [&](EventReasonEnum& reason) { reasons.push_back(reason); };
  rs->MoveNext();
  rs->MoveLast();
  rs->MovePrevious();
  rs->MoveFirst();
  rs->AbsolutePosition(3);
  rs->Filter(Variant("id > 1"));
  rs->AddNew();
  EXPECT_EQ(reasons, (std::vector<EventReasonEnum>{adRsnMoveNext, adRsnMoveLast, adRsnMovePrevious, adRsnMoveFirst,
                                                   adRsnMove, adRsnMove, adRsnAddNew}));
}

// The handler runs after the position has changed, so reading AbsolutePosition inside it after
// MoveLast gives 5, not 1.
TEST(RecordsetNavigation, MoveCompleteSeesTheNewPosition) {
  auto rs = MakeFivePeople();
  int32_t seen = 0;
  rs->on.MoveComplete += [&] { seen = rs->AbsolutePosition(); };
  rs->MoveLast();
  EXPECT_EQ(seen, 5);
}

// The handler drops the only shared_ptr, so the recordset is destroyed while MoveNext is still
// running. The call goes through a raw pointer because rs is null by then, and the test passes
// only if MoveNext returns after that.
TEST(RecordsetNavigation, HandlerMayDestroyTheRecordset) {
  auto rs = MakeFivePeople();
  Recordset* raw = rs.get();
  std::weak_ptr<Recordset> watch = rs;
  rs->on.MoveComplete += [&] { rs.reset(); };
  raw->MoveNext();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace corvana
