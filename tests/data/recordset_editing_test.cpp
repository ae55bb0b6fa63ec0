/*
 * Exercises the recordset's editing cycle through its public calls: rows from the fixture's
 * MakeFivePeople or MakePeople are added, edited and deleted, then stored, cancelled or written in
 * a batch. Some tests attach a RecordsetSource subclass. One kind logs each status it is handed
 * and can refuse writes or fill in keys, which shows when writes reach the source and how a
 * refusal is reported. Another kind reloads fixed rows on Requery. Clones are checked to share
 * rows but keep their own position, filter and sort. The loader tests feed cells one at a time,
 * with EndRow closing each row, and errors are checked by number through ErrorNumberOf, which the
 * tests expect to return 0 where a call is allowed.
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

// ---- AddNew, Update, CancelUpdate -------------------------------------------------------------------

TEST(RecordsetAddNew, AppendsAtTheEndAndStaysThereAfterUpdate) {
  // MakeFivePeople gives ids 1 to 5. AddNew from position 2 still puts the new row at the end,
  // position 6, not next to the current record.
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(2);
  rs->AddNew();
  EXPECT_EQ(rs->EditMode(), adEditAdd);
  EXPECT_EQ(rs->RecordCount(), 6);
  EXPECT_EQ(rs->AbsolutePosition(), 6);
  // A new row starts with Null in its fields until one is written.
  EXPECT_TRUE(rs->Fields()["name"].Value().IsNull());
  rs->Fields()["id"].Value(Variant(6));
  rs->Fields()["name"].Value(Variant("Dave"));
  EXPECT_EQ(CStr(rs->Fields()["name"].Value()), "Dave");
  // After Update the new row keeps its place at the end with status adRecNew.
  rs->Update();
  EXPECT_EQ(rs->EditMode(), adEditNone);
  EXPECT_EQ(rs->AbsolutePosition(), 6);
  EXPECT_EQ(rs->Status(), adRecNew);
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(RecordsetAddNew, CancelUpdateDropsTheRowAndReturnsToThePreviousRecord) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(3);
  rs->AddNew();
  rs->Fields()["id"].Value(Variant(99));
  // CancelUpdate during AddNew removes the row instead of storing it. The count goes back to 5,
  // the record that was current before AddNew (id 3) is current again, and nothing is left
  // pending.
  rs->CancelUpdate();
  EXPECT_EQ(rs->EditMode(), adEditNone);
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_EQ(CurrentId(*rs), 3);
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(rs->PendingChanges().empty());
}

TEST(RecordsetAddNew, AddingWhileAddingStoresTheFirstRecord) {
  auto rs = MakePeople({});
  rs->AddNew();
  rs->Fields()["id"].Value(Variant(1));
  // A second AddNew while the first is still open stores the first row (id 1) before opening the
  // next, so the single Update leaves two rows.
  rs->AddNew();
  rs->Fields()["id"].Value(Variant(2));
  rs->Update();
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{1, 2}));
}

TEST(RecordsetAddNew, WithFieldAndValueListsAddsAndStoresInOneCall) {
  auto rs = MakePeople({});
  // The two arrays pair by index, so "id" gets 8 and "name" gets "Eve". Given both lists, AddNew
  // stores the row in the same call and EditMode is back to adEditNone.
  rs->AddNew(Variant::Array({Variant("id"), Variant("name")}), Variant::Array({Variant(8), Variant("Eve")}));
  EXPECT_EQ(rs->EditMode(), adEditNone);
  EXPECT_EQ(CurrentId(*rs), 8);
  EXPECT_EQ(CStr(rs->Fields()["name"].Value()), "Eve");
  // A field list longer than the value list is refused with 3001, and no row is added because
  // RecordCount stays 1.
  EXPECT_EQ(ErrorNumberOf([&] { rs->AddNew(Variant::Array({Variant("id")}), Variant::Array({})); }), 3001);
  EXPECT_EQ(rs->RecordCount(), 1);
}

TEST(RecordsetEdit, WritingAFieldStartsAnEditThatCancelUpdateUndoes) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(2);
  // Assigning a field value opens an edit by itself, with no separate call. Value shows the new
  // text, while UnderlyingValue keeps the stored "bob" until Update.
  rs->Fields()["name"].Value(Variant("Robert"));
  EXPECT_EQ(rs->EditMode(), adEditInProgress);
  EXPECT_EQ(CStr(rs->Fields()["name"].Value()), "Robert");
  EXPECT_EQ(CStr(rs->Fields()["name"].UnderlyingValue()), "bob");
  rs->CancelUpdate();
  EXPECT_EQ(rs->EditMode(), adEditNone);
  EXPECT_EQ(CStr(rs->Fields()["name"].Value()), "bob");
  EXPECT_EQ(rs->Status(), adRecUnmodified);
}

TEST(RecordsetEdit, MovingAwayStoresThePendingEdit) {
  auto rs = MakeFivePeople();
  // The edit here is never stored explicitly. Leaving the record with MoveNext stores it, so
  // returning with MoveFirst shows 99.5 and status adRecModified.
  rs->Fields()["amount"].Value(Variant(99.5));
  rs->MoveNext();
  rs->MoveFirst();
  EXPECT_EQ(CDbl(rs->Fields()["amount"].Value()), 99.5);
  EXPECT_EQ(rs->Status(), adRecModified);
}

// One row of the bad-value table: the field to write, the value to try, and the error number the
// write must raise.
struct BadValueCase {
  const char* field;
  Variant value;
  int error;
};

class RecordsetBadValue : public ::testing::TestWithParam<BadValueCase> {};

TEST_P(RecordsetBadValue, IsRefusedAndLeavesTheRecordAsItWas) {
  const BadValueCase c = GetParam();
  auto rs = MakeFivePeople();
  // The value is read before the failed write so the test can show the refusal left both the value
  // and EditMode untouched, meaning a refused write does not open an edit.
  const Variant before = rs->Fields()[c.field].Value();
  EXPECT_EQ(ErrorNumberOf([&] { rs->Fields()[c.field].Value(c.value); }), c.error);
  EXPECT_EQ(rs->EditMode(), adEditNone);
  EXPECT_EQ(rs->Fields()[c.field].Value(), before);
}

// Cases: text in the integer id, 5e9 which is beyond the range of a 32-bit integer, text that is
// no date, a 51-character name the fixture's name field refuses, and an array where a number is
// expected.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordsetBadValue,
    ::testing::Values(BadValueCase{"id", Variant("abc"), 3421}, BadValueCase{"id", Variant(5e9), 3421},
                      BadValueCase{"born", Variant("not a date"), 3421},
                      BadValueCase{"name", Variant(std::string(51, 'x')), -2147217887},
                      BadValueCase{"amount", Variant::Array({Variant(1)}), 3421}));

// Each write converts to the field's type. "42" becomes a vbLong 42, the integer 3 a vbDouble, ISO
// date text a Date, 0 becomes False, and 12.5 becomes the text "12.5".
TEST(RecordsetEdit, ValuesAreConvertedToTheFieldType) {
  auto rs = MakeFivePeople();
  rs->Fields()["id"].Value(Variant("42"));
  rs->Fields()["amount"].Value(Variant(3));
  rs->Fields()["born"].Value(Variant("2024-02-29"));
  rs->Fields()["flag"].Value(Variant(0));
  rs->Fields()["name"].Value(Variant(12.5));
  rs->Update();
  EXPECT_EQ(rs->Fields()["id"].Value().VarType(), vbLong);
  EXPECT_EQ(CLng(rs->Fields()["id"].Value()), 42);
  EXPECT_EQ(rs->Fields()["amount"].Value().VarType(), vbDouble);
  EXPECT_EQ(rs->Fields()["born"].Value(), Variant(Date(2024, 2, 29)));
  EXPECT_EQ(rs->Fields()["flag"].Value(), Variant(false));
  EXPECT_EQ(rs->Fields()["name"].Value(), Variant("12.5"));
}

TEST(RecordsetEdit, NullIsRefusedOnlyWhereTheFieldSaysSo) {
  // Fields appended before Open define the columns, and their attribute flags decide whether Null
  // is accepted.
  Recordset rs;
  rs.Fields().Append("must", adInteger, 0, adFldUpdatable);
  rs.Fields().Append("may", adInteger, 0, adFldUpdatable | adFldIsNullable);
  rs.Open();
  rs.AddNew();
  // "must" lacks adFldIsNullable, so Null is refused. "may" has the flag, so ErrorNumberOf reports
  // 0.
  EXPECT_EQ(ErrorNumberOf([&] { rs.Fields()["must"].Value(Variant::Null()); }), -2147217887);
  EXPECT_EQ(ErrorNumberOf([&] { rs.Fields()["may"].Value(Variant::Null()); }), 0);
}

TEST(RecordsetEdit, ReadOnlyRecordsetRefusesEveryChange) {
  // The other tests call MakeFivePeople with no argument and get edits that wait for UpdateBatch.
  // Here adLockReadOnly is passed, and every kind of change raises 3251.
  auto rs = MakeFivePeople(adLockReadOnly);
  EXPECT_EQ(ErrorNumberOf([&] { rs->AddNew(); }), 3251);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Fields()["id"].Value(Variant(9)); }), 3251);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Delete(); }), 3251);
  EXPECT_EQ(rs->RecordCount(), 5);
}

// ---- Delete -----------------------------------------------------------------------------------------

TEST(RecordsetDelete, DeletedRecordStaysCurrentUntilAMove) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(3);
  // Delete drops the record from RecordCount at once but keeps it current. EditMode becomes
  // adEditDelete and Eof stays false, yet reading a field or deleting again raises 3021 until a
  // move.
  rs->Delete();
  EXPECT_EQ(rs->RecordCount(), 4);
  EXPECT_EQ(rs->EditMode(), adEditDelete);
  EXPECT_EQ(rs->Status(), adRecDeleted);
  EXPECT_FALSE(rs->Eof());
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs->Fields()["id"].Value(); }), 3021);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Delete(); }), 3021);
}

struct DeleteMoveCase {
  // 1-based position of the record to delete before moving.
  int32_t deletePosition;
  bool next;  // MoveNext, else MovePrevious
  int32_t expectedId;  // 0 for EOF, -1 for BOF
};

class RecordsetDeleteThenMove : public ::testing::TestWithParam<DeleteMoveCase> {};

TEST_P(RecordsetDeleteThenMove, LandsOnTheNeighbour) {
  const DeleteMoveCase c = GetParam();
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(c.deletePosition);
  rs->Delete();
  // The move starts from the deleted row, not from a position shifted by the removal. Deleting 3
  // and then calling MoveNext gives 4, while MovePrevious gives 2.
  c.next ? rs->MoveNext() : rs->MovePrevious();
  if (c.expectedId == 0) {
    EXPECT_TRUE(rs->Eof());
  } else if (c.expectedId == -1) {
    EXPECT_TRUE(rs->Bof());
  } else {
    EXPECT_EQ(CurrentId(*rs), c.expectedId);
  }
  EXPECT_EQ(rs->RecordCount(), 4);
}

// The end cases: deleting 5 and moving next reaches EOF, and deleting 1 and moving previous
// reaches BOF.
INSTANTIATE_TEST_SUITE_P(Table, RecordsetDeleteThenMove,
                         ::testing::Values(DeleteMoveCase{3, true, 4}, DeleteMoveCase{3, false, 2},
                                           DeleteMoveCase{5, false, 4}, DeleteMoveCase{5, true, 0},
                                           DeleteMoveCase{1, true, 2}, DeleteMoveCase{1, false, -1}));

TEST(RecordsetDelete, DeletingTheOnlyRecordLeavesAnEmptyRecordset) {
  // Person fields run in the column order id, name, amount, born, flag.
  auto rs = MakePeople({{1, "one", 1.0, std::nullopt, true}});
  rs->Delete();
  EXPECT_EQ(rs->RecordCount(), 0);
  // A move after deleting the only record leaves both BOF and EOF true.
  rs->MoveNext();
  EXPECT_TRUE(rs->Bof());
  EXPECT_TRUE(rs->Eof());
}

TEST(RecordsetDelete, DeletingDuringAddNewDropsTheNewRow) {
  auto rs = MakeFivePeople();
  rs->AddNew();
  rs->Fields()["id"].Value(Variant(6));
  // Delete during AddNew discards the unsaved row instead of storing it, so nothing reaches
  // PendingChanges.
  rs->Delete();
  EXPECT_EQ(rs->EditMode(), adEditDelete);
  rs->MoveFirst();
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(rs->PendingChanges().empty());
}

TEST(RecordsetDelete, GroupDeletesEveryRecordVisibleThroughTheFilter) {
  auto rs = MakeFivePeople();
  rs->Filter(Variant("amount > 10"));
  // adAffectGroup deletes every record in the filtered view. "amount > 10" matches 1, 2 and 5, so
  // clearing the filter with an empty Variant leaves 3 and 4.
  rs->Delete(adAffectGroup);
  EXPECT_EQ(rs->RecordCount(), 0);
  rs->Filter(Variant());
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{3, 4}));
}

// ---- Batch updates ----------------------------------------------------------------------------------

TEST(RecordsetBatch, PendingChangesCarryStatusOriginalsAndChangedFields) {
  auto rs = MakeFivePeople();
  // Builds one change of each kind: modify 2, delete 4, add 6.
  rs->AbsolutePosition(2);
  rs->Fields()["name"].Value(Variant("Bobby"));
  rs->Update();
  EXPECT_EQ(rs->Status(), adRecModified);
  EXPECT_EQ(rs->Fields()["name"].OriginalValue(), Variant("bob"));
  rs->AbsolutePosition(4);
  rs->Delete();
  rs->AddNew();
  rs->Fields()["id"].Value(Variant(6));
  rs->Update();

  // Changes come back in this order: modified, deleted, new. values, originals and changed are
  // indexed by field position, so index 1 is name. A deleted row still carries its values (id 4),
  // and a new row has no originals, with only id marked as written.
  const std::vector<RowChange> changes = rs->PendingChanges();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].status, adRecModified);
  EXPECT_EQ(changes[0].values[1], Variant("Bobby"));
  EXPECT_EQ(changes[0].originals[1], Variant("bob"));
  EXPECT_EQ(changes[0].changed, (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(changes[1].status, adRecDeleted);
  EXPECT_EQ(changes[1].values[0], Variant(4));
  EXPECT_EQ(changes[2].status, adRecNew);
  EXPECT_TRUE(changes[2].originals.empty());
  EXPECT_EQ(changes[2].changed, (std::vector<bool>{true, false, false, false, false}));
}

TEST(RecordsetBatch, SecondEditKeepsTheFirstOriginal) {
  auto rs = MakeFivePeople();
  rs->Fields()["name"].Value(Variant("A1"));
  rs->Update();
  rs->Fields()["name"].Value(Variant("A2"));
  rs->Update();
  // OriginalValue keeps the value from before the first stored edit ("Alice") across a second
  // Update.
  EXPECT_EQ(rs->Fields()["name"].OriginalValue(), Variant("Alice"));
}

TEST(RecordsetBatch, UpdateBatchMarksRowsWrittenAndForgetsOriginals) {
  auto rs = MakeFivePeople();
  rs->Fields()["name"].Value(Variant("Alicia"));
  rs->Update();
  rs->MoveNext();
  rs->Delete();
  rs->MoveFirst();
  // With no source attached, UpdateBatch marks rows adRecOK, makes the current values the new
  // originals and empties PendingChanges. A later CancelBatch therefore cannot bring back the
  // deleted id 2.
  rs->UpdateBatch();
  EXPECT_EQ(rs->Status(), adRecOK);
  EXPECT_EQ(rs->Fields()["name"].OriginalValue(), Variant("Alicia"));
  EXPECT_TRUE(rs->PendingChanges().empty());
  rs->CancelBatch();
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{1, 3, 4, 5}));
}

TEST(RecordsetBatch, CancelBatchRestoresValuesRowsAndDeletions) {
  auto rs = MakeFivePeople();
  rs->Fields()["name"].Value(Variant("changed"));
  rs->Update();
  rs->AbsolutePosition(3);
  rs->Delete();
  rs->AddNew();
  rs->Fields()["id"].Value(Variant(6));
  rs->Update();
  // CancelBatch undoes stored edits, deletions and additions together. Id 3 returns, id 6 goes,
  // and the first row is back to "Alice" with adRecUnmodified.
  rs->CancelBatch();
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  rs->MoveFirst();
  EXPECT_EQ(rs->Fields()["name"].Value(), Variant("Alice"));
  EXPECT_EQ(rs->Status(), adRecUnmodified);
}

TEST(RecordsetBatch, AffectCurrentTouchesOnlyTheCurrentRecord) {
  auto rs = MakeFivePeople();
  rs->Fields()["name"].Value(Variant("one"));
  // Record 1's edit is stored by this move. Record 2's edit is still open when UpdateBatch runs.
  rs->MoveNext();
  rs->Fields()["name"].Value(Variant("two"));
  rs->UpdateBatch(adAffectCurrent);  // stores the edit first, then writes this record only
  EXPECT_EQ(rs->Status(), adRecOK);
  rs->MoveFirst();
  // Record 1 was outside adAffectCurrent, so it stays adRecModified and
  // CancelBatch(adAffectCurrent) can still restore its name.
  EXPECT_EQ(rs->Status(), adRecModified);
  rs->CancelBatch(adAffectCurrent);
  EXPECT_EQ(rs->Fields()["name"].Value(), Variant("Alice"));
}

TEST(RecordsetBatch, PendingFilterShowsChangedRecordsOnly) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(2);
  rs->Fields()["amount"].Value(Variant(1));
  rs->Update();
  rs->AddNew();
  rs->Fields()["id"].Value(Variant(6));
  rs->Update();
  // adFilterPendingRecords shows only rows with stored but unwritten changes, here the modified 2
  // and the new 6.
  rs->Filter(adFilterPendingRecords);
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{2, 6}));
}

// A source that records what it is asked to write and can refuse or fill in keys.
struct RecordingSource : RecordsetSource {
  // Statuses of the changes received, in the order WriteChange was called.
  std::vector<RecordStatusEnum> written;
  // Key given to a new row whose first value is Null. It starts at 100 and rises by one per use.
  int32_t nextKey = 100;
  // When set, WriteChange throws instead of recording anything.
  bool refuse = false;
  void WriteChange(const Recordset&, RowChange& change) override {
    if (refuse) throw Error(-2147217864, "Row cannot be located for updating.");
    written.push_back(change.status);
    if (change.status == adRecNew && change.values[0].IsNull()) change.values[0] = Variant(nextKey++);
  }
};

TEST(RecordsetSourceWrites, UpdateBatchHandsEveryPendingRowToTheSource) {
  auto rs = MakeFivePeople();
  auto source = std::make_shared<RecordingSource>();
  rs->AttachSource(source);
  rs->Fields()["name"].Value(Variant("x"));
  rs->MoveNext();
  rs->Delete();
  rs->AddNew();
  rs->Fields()["name"].Value(Variant("new"));
  rs->Update();
  EXPECT_TRUE(source->written.empty());  // batch mode: nothing written before UpdateBatch
  rs->UpdateBatch();
  // The source receives the changes in the same order as PendingChanges: modified, deleted, new.
  EXPECT_EQ(source->written, (std::vector<RecordStatusEnum>{adRecModified, adRecDeleted, adRecNew}));
  // Only name was written on the new row, so its id was Null when written and the source filled in
  // 100.
  EXPECT_EQ(CurrentId(*rs), 100);  // the key the source chose
}

TEST(RecordsetSourceWrites, RefusedRowsStayPendingAndAreMarked) {
  auto rs = MakeFivePeople();
  auto source = std::make_shared<RecordingSource>();
  rs->AttachSource(source);
  rs->Fields()["name"].Value(Variant("x"));
  rs->Update();
  source->refuse = true;
  // The refused row keeps adRecModified and gains adRecConcurrencyViolation.
  // adFilterConflictingRecords then shows it, and once refusal is off a second UpdateBatch writes
  // it and leaves adRecOK.
  EXPECT_EQ(ErrorNumberOf([&] { rs->UpdateBatch(); }), -2147217864);
  EXPECT_EQ(rs->Status(), adRecModified | adRecConcurrencyViolation);
  rs->Filter(adFilterConflictingRecords);
  EXPECT_EQ(rs->RecordCount(), 1);
  rs->Filter(adFilterNone);
  source->refuse = false;
  rs->UpdateBatch();
  rs->MoveFirst();
  EXPECT_EQ(rs->Status(), adRecOK);
}

TEST(RecordsetSourceWrites, ImmediateModeWritesOnUpdateAndKeepsARefusedEdit) {
  // With adLockOptimistic each Update writes to the source at once instead of waiting for
  // UpdateBatch.
  auto rs = MakeFivePeople(adLockOptimistic);
  auto source = std::make_shared<RecordingSource>();
  rs->AttachSource(source);
  rs->Fields()["name"].Value(Variant("now"));
  rs->Update();
  EXPECT_EQ(source->written, (std::vector<RecordStatusEnum>{adRecModified}));
  EXPECT_EQ(rs->Status(), adRecOK);
  source->refuse = true;
  rs->Fields()["name"].Value(Variant("refused"));
  // A refused Update leaves the edit open with its value, so it can be retried or cancelled.
  EXPECT_NE(ErrorNumberOf([&] { rs->Update(); }), 0);
  EXPECT_EQ(rs->EditMode(), adEditInProgress);
  EXPECT_EQ(rs->Fields()["name"].Value(), Variant("refused"));
  EXPECT_NE(ErrorNumberOf([&] { rs->MoveNext(); }), 0);  // the move stores first, and that fails
  // The failed implicit store also stops the move, so the position is still 1.
  EXPECT_EQ(rs->AbsolutePosition(), 1);
  rs->CancelUpdate();
  // Delete is written at once in this mode too, and its refusal leaves all five rows in place.
  EXPECT_EQ(ErrorNumberOf([&] { rs->Delete(); }), -2147217864);
  EXPECT_EQ(rs->RecordCount(), 5);
}

TEST(RecordsetSourceWrites, DisconnectingDetachesTheSource) {
  auto rs = MakeFivePeople(adLockOptimistic);
  auto source = std::make_shared<RecordingSource>();
  rs->AttachSource(source);
  // Setting ActiveConnection to nullptr detaches the source, so the later Update stays local.
  rs->ActiveConnection(nullptr);
  rs->Fields()["name"].Value(Variant("local"));
  rs->Update();
  EXPECT_TRUE(source->written.empty());
}

// ---- Clones -----------------------------------------------------------------------------------------

TEST(RecordsetClone, SharesRowsButNotPosition) {
  auto rs = MakeFivePeople();
  rs->MoveLast();
  // A clone starts at the first record wherever the original was, and moving one does not move the
  // other. An edit stored through the clone is seen by the original.
  auto clone = rs->Clone();
  EXPECT_EQ(CurrentId(*clone), 1);
  EXPECT_EQ(CurrentId(*rs), 5);
  clone->Fields()["name"].Value(Variant("changed in clone"));
  clone->Update();
  rs->MoveFirst();
  EXPECT_EQ(rs->Fields()["name"].Value(), Variant("changed in clone"));
}

TEST(RecordsetClone, DeletionsAndAdditionsReachEveryClone) {
  auto rs = MakeFivePeople();
  auto clone = rs->Clone();
  clone->AbsolutePosition(2);
  clone->Delete();
  clone->AddNew();
  clone->Fields()["id"].Value(Variant(6));
  clone->Update();
  EXPECT_EQ(rs->RecordCount(), 5);
  // The count stays 5 because one row was deleted and one added, both through the clone. The new
  // row shows up at the end of the original's view.
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{1, 3, 4, 5, 6}));
}

TEST(RecordsetClone, RecordDeletedElsewhereIsADeletedCurrentRecord) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(2);
  auto clone = rs->Clone();
  clone->AbsolutePosition(2);
  // Deleting through a clone the record the original is on leaves the original as if it had
  // deleted it: adEditDelete, field reads raising 3021, and MoveNext landing on the neighbour id
  // 3.
  clone->Delete();
  EXPECT_EQ(rs->EditMode(), adEditDelete);
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs->Fields()["id"].Value(); }), 3021);
  rs->MoveNext();
  EXPECT_EQ(CurrentId(*rs), 3);
}

TEST(RecordsetClone, KeepsItsOwnFilterAndSort) {
  auto rs = MakeFivePeople();
  rs->Filter(Variant("id > 3"));
  auto clone = rs->Clone();
  // The clone does not inherit the filter and shows all 5 rows. Sorting the clone leaves the
  // original's filtered order untouched.
  EXPECT_EQ(clone->RecordCount(), 5);
  clone->Sort("id DESC");
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(Ids(*clone), (std::vector<int32_t>{5, 4, 3, 2, 1}));
}

TEST(RecordsetClone, BookmarksWorkAcrossClones) {
  auto rs = MakeFivePeople();
  rs->AbsolutePosition(4);
  auto clone = rs->Clone();
  // A bookmark taken from one recordset is accepted by its clone.
  clone->Bookmark(rs->Bookmark());
  EXPECT_EQ(CurrentId(*clone), 4);
}

TEST(RecordsetRequery, WithoutASourceKeepsTheRowsAndMovesFirst) {
  auto rs = MakeFivePeople();
  rs->Filter(Variant("id > 2"));
  rs->MoveLast();
  // With no source attached, Requery keeps the rows, keeps the filter and moves to the first
  // record of the view.
  rs->Requery();
  EXPECT_EQ(rs->AbsolutePosition(), 1);
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{3, 4, 5}));
}

// Counts Requery calls and reloads three rows (ids 10, 20, 30) with one cell per fixture column in
// id, name, amount, born, flag order. Writes are ignored.
struct ReloadingSource : RecordsetSource {
  int reloads = 0;
  void WriteChange(const Recordset&, RowChange&) override {}
  void Requery(Recordset& rs) override {
    ++reloads;
    RecordsetLoader load = rs.Load(LoadMode::Replace);
    for (int32_t id : {10, 20, 30}) {
      load.Int(id).Text("r").Real(1).Null().Bool(true);
      load.EndRow();
    }
  }
};

TEST(RecordsetRequery, ReloadsFromTheSourceAndReappliesTheFilter) {
  auto rs = MakeFivePeople();
  auto source = std::make_shared<ReloadingSource>();
  rs->AttachSource(source);
  rs->Filter(Variant("id >= 20"));
  // The source's Requery runs once and the filter kept from before is applied to the new rows,
  // leaving 20 and 30.
  rs->Requery();
  EXPECT_EQ(source->reloads, 1);
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{20, 30}));
}

// ---- Loading ----------------------------------------------------------------------------------------

TEST(RecordsetLoad, CellsAreConvertedAndMissingCellsAreNull) {
  Recordset rs;
  // Cells are fed in field order and converted to each field's type. Text "12" becomes a
  // vbInteger, the integer 34 becomes text "34", and 1.23456 becomes currency scaled 12346,
  // rounded at the fourth decimal.
  rs.Fields().Append("n", adSmallInt);
  rs.Fields().Append("t", adVarChar, 10);
  rs.Fields().Append("c", adCurrency);
  rs.Open();
  {
    // The loader is scoped so that it is gone before the rows are read back.
    RecordsetLoader load = rs.Load();
    load.Text("12").Int(34).Real(1.23456);
    load.EndRow();
    // The second row fills only n, and the cells not given read as Null.
    load.Int(1);
    load.EndRow();
  }
  rs.MoveFirst();
  EXPECT_EQ(rs["n"].Value().VarType(), vbInteger);
  EXPECT_EQ(CLng(rs["n"].Value()), 12);
  EXPECT_EQ(rs["t"].Value(), Variant("34"));
  EXPECT_EQ(rs["c"].Value(), Variant(Currency::FromScaled(12346)));
  rs.MoveNext();
  EXPECT_TRUE(rs["t"].Value().IsNull());
  // Loaded rows count as unmodified, not as new.
  EXPECT_EQ(rs.Status(), adRecUnmodified);
}

TEST(RecordsetLoad, ARefusedCellCanBeWrittenAgainAndAnUnfinishedRowIsDropped) {
  Recordset rs;
  rs.Fields().Append("n", adTinyInt);
  rs.Fields().Append("t", adVarChar, 3);
  rs.Open();
  {
    RecordsetLoader load = rs.Load();
    // 1000 does not fit adTinyInt and is refused with 3421. The same cell can then be written
    // again, here with Null.
    EXPECT_EQ(ErrorNumberOf([&] { load.Int(1000); }), 3421);
    load.Null();
    // "toolong" is longer than the 3-character size of t.
    EXPECT_EQ(ErrorNumberOf([&] { load.Text("toolong"); }), -2147217887);
    load.Text("ok");
    load.EndRow();
    // This row never gets EndRow and is dropped when the loader goes away, so only one row
    // remains.
    load.Int(5);  // never ended
    // A third cell in a two-field row raises 3001.
    EXPECT_EQ(ErrorNumberOf([&] { load.Int(1).Int(2).Int(3); }), 3001);
  }
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_TRUE(rs["n"].Value().IsNull());
  EXPECT_EQ(rs["t"].Value(), Variant("ok"));
}

TEST(RecordsetLoad, ManyRowsWithNullsReadBackAsLoaded) {
  Recordset rs;
  rs.Fields().Append("i", adInteger);
  rs.Fields().Append("r", adDouble);
  rs.Fields().Append("t", adVarWChar, 40);
  rs.Fields().Append("d", adDate);
  rs.Fields().Append("b", adBoolean);
  rs.Open();
  constexpr int32_t kRows = 3000;  // several growths of every column, no Reserve
  {
    RecordsetLoader load = rs.Load();
    for (int32_t i = 0; i < kRows; ++i) {
      // Each column gets its own Null pattern (every 7th, 5th, 3rd and 11th row), so the nulls
      // fall on different rows per column.
      i % 7 == 0 ? load.Null() : load.Int(i);
      i % 5 == 0 ? load.Null() : load.Real(i * 0.5);
      // Text alternates between a short fixed string and a longer one carrying the row number, so
      // each can be checked on read-back.
      i % 3 == 0 ? load.Null() : load.Text(i % 2 ? "short" : "a text longer than twenty-two bytes " + std::to_string(i));
      i % 11 == 0 ? load.Null() : load.Date(Date(40000.0 + i));
      load.Bool(i % 2 == 0);
      load.EndRow();
    }
    EXPECT_EQ(load.RowsLoaded(), static_cast<size_t>(kRows));
  }
  ASSERT_EQ(rs.RecordCount(), kRows);
  // Rows read back in load order, one MoveNext per loop step.
  for (int32_t i = 0; i < kRows; ++i, rs.MoveNext()) {
    EXPECT_EQ(rs["i"].Value(), i % 7 == 0 ? Variant::Null() : Variant(i)) << i;
    EXPECT_EQ(rs["r"].Value(), i % 5 == 0 ? Variant::Null() : Variant(i * 0.5)) << i;
    EXPECT_EQ(rs["t"].Value(), i % 3 == 0   ? Variant::Null()
                               : i % 2      ? Variant("short")
                                            : Variant("a text longer than twenty-two bytes " + std::to_string(i)))
        << i;
    EXPECT_EQ(rs["d"].Value(), i % 11 == 0 ? Variant::Null() : Variant(Date(40000.0 + i))) << i;
    EXPECT_EQ(rs["b"].Value(), Variant(i % 2 == 0)) << i;
  }
}

TEST(RecordsetEdit, TextSurvivesManyRewritesAndEmptyIsNotNull) {
  Recordset rs;
  rs.Fields().Append("t", adLongVarWChar);
  rs.Open();
  {
    RecordsetLoader load = rs.Load();
    // Row 1 holds empty text and row 2 holds Null, so the two can be told apart.
    load.Text("").EndRow();
    load.Null().EndRow();
    load.Text("neighbour").EndRow();
  }
  EXPECT_EQ(rs["t"].Value(), Variant(""));
  rs.MoveNext();
  EXPECT_TRUE(rs["t"].Value().IsNull());
  rs.MoveFirst();
  // Enough rewrites of a long text that the discarded copies outweigh the live ones many times.
  for (int i = 0; i < 40; ++i) {
    // Each pass writes 100000 copies of a different letter, and each Update stores it over the
    // previous text.
    rs["t"].Value(Variant(std::string(100000, static_cast<char>('a' + i % 26))));
    rs.Update();
  }
  rs["t"].Value(Variant("short again"));
  rs.Update();
  EXPECT_EQ(rs["t"].Value(), Variant("short again"));
  rs.MoveLast();
  // After the rewrites the other row's text is still intact.
  EXPECT_EQ(rs["t"].Value(), Variant("neighbour"));
  rs.MovePrevious();
  // Writing "" into the Null row stores empty text, not Null.
  rs["t"].Value(Variant(""));
  rs.Update();
  EXPECT_EQ(rs["t"].Value(), Variant(""));
}

TEST(RecordsetLoad, LoadingMoreRowsAppendsThemToTheView) {
  auto rs = MakeFivePeople();
  rs->MoveLast();
  {
    // A Load with no mode adds rows after the existing ones.
    RecordsetLoader load = rs->Load();
    load.Int(6).EndRow();
  }
  EXPECT_EQ(CurrentId(*rs), 5);  // a recordset with rows keeps its position
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  rs->Sort("id DESC");
  {
    // Replace drops ids 1 to 6, and the "id DESC" sort set before still orders the new rows.
    RecordsetLoader load = rs->Load(LoadMode::Replace);
    load.Int(7).EndRow();
    load.Int(9).EndRow();
  }
  EXPECT_EQ(Ids(*rs), (std::vector<int32_t>{9, 7}));  // the sort applies to loaded rows
}

}  // namespace
}  // namespace corvana
