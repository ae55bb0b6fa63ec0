/*
 * Recordset is a cursor over a Table that clones may share: view_ lists the table rows the cursor
 * can reach, in filter and sort order, and position_ indexes it, with -1 for BOF and view_.size()
 * for EOF. Each recordset keeps the table's removals and restores counters and its row count as it
 * last saw them, and Sync brings the view up to date when they differ, which is why most public
 * methods begin with RequireOpen and Sync. Field writes are collected in an EditBuffer that Update
 * stores, either at once through the source or, with adLockBatchOptimistic, as pending rows with
 * saved originals that UpdateBatch or CancelBatch later settle. Moves first commit an open edit
 * and drop a current record deleted meanwhile, and then raise MoveComplete.
 */
#include <corvana/data/recordset/recordset.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>

#include <corvana/data/recordset/connection.h>
#include <corvana/data/recordset/criteria.h>
#include <corvana/data/recordset/recordset_sort.h>
#include <corvana/data/recordset/recordset_table.h>
#include <corvana/data/recordset/recordset_xml.h>
#include <corvana/platform/invariant.h>

namespace corvana {

using namespace recordset_detail;

namespace recordset_detail {

// The record being edited: values written since the edit began, per field.
struct EditBuffer {
  // A table row index, not a position in the view, so the edit stays tied to its record when the
  // view is rebuilt.
  uint32_t row = 0;
  // Set only by AddNew; CancelUpdate then removes the row instead of just discarding the buffer.
  bool adding = false;
  // Both vectors are sized to the field count when the edit begins; an entry of values counts only
  // where changed is true, and FieldValue falls back to the stored cell elsewhere.
  std::vector<Variant> values;
  std::vector<bool> changed;
};

}  // namespace recordset_detail

namespace {

// Marks "no row" wherever a row index is optional, such as the current row before a rebuild or the
// record before AddNew.
constexpr uint32_t kNoRow = UINT32_MAX;
// Set by UpdateBatch when WriteChange throws for the row, and cleared again by a batch Update or a
// batch delete of that row.
constexpr uint8_t kRowConflict = 64;  // the source refused the row's last write

// The state bits that make a row a change still waiting to be written to its source.
constexpr uint8_t kPendingMask = kRowNew | kRowModified | kRowDeleted;

// The tests run in order of priority: a row that is both new and deleted reports adRecDeleted, and
// a modified row that is also flagged written reports adRecModified.
RecordStatusEnum StatusOfState(uint8_t state) {
  if (state & (kRowDeleted | kRowGone)) return adRecDeleted;
  if (state & (kRowNew | kRowAdding)) return adRecNew;
  if (state & kRowModified) return adRecModified;
  if (state & kRowWritten) return adRecOK;
  return adRecUnmodified;
}

// A field list or value list of AddNew/Update: one item or an array of them.
std::vector<Variant> ListItems(const Variant& list) {
  // A byte array is one value for a binary field, not a list, so only other arrays are split into
  // their items.
  if (list.IsArray() && !list.IsByteArray()) return list.ArrayItems();
  return {list};
}

}  // namespace

// With no override, Requery reuses the same table and Recordset::Requery only rebuilds the view.
void RecordsetSource::Requery(Recordset&) {}

// ---- Construction -----------------------------------------------------------------------------------

Recordset::Recordset() : table_(std::make_shared<Table>()), fields_(*this) {}

Recordset::~Recordset() = default;

void Recordset::RequireOpen(std::string_view operation) const {
  if (!open_) ThrowAdoError(adErrObjectClosed, operation);
}

void Recordset::RequireUpdatable(std::string_view operation) const {
  if (lockType_ == adLockReadOnly) {
    throw Error(adErrFeatureNotAvailable,
                "Current Recordset does not support updating. This may be a limitation of the provider, or of the "
                "selected locktype.",
                std::string(operation));
  }
}

void Recordset::CursorLocation(CursorLocationEnum value) {
  if (open_) ThrowAdoError(adErrObjectOpen, "CursorLocation");
  cursorLocation_ = value;
}

void Recordset::CursorType(CursorTypeEnum value) {
  if (open_) ThrowAdoError(adErrObjectOpen, "CursorType");
  // adOpenUnspecified leaves the current setting; LockType below treats adLockUnspecified the same
  // way.
  if (value != adOpenUnspecified) cursorType_ = value;
}

void Recordset::LockType(LockTypeEnum value) {
  if (open_) ThrowAdoError(adErrObjectOpen, "LockType");
  if (value != adLockUnspecified) lockType_ = value;
}

void Recordset::ActiveConnection(std::shared_ptr<DataConnection> connection) {
  // Dropping the connection drops the row source too, so later writes are not sent anywhere.
  if (!connection) source_.reset();
  connection_ = std::move(connection);
}

Field& Recordset::FieldObject(int32_t index) const {
  // Field objects are created lazily, one per ordinal up to the one asked for; each is held by a
  // unique_ptr, so references handed out earlier stay valid when the vector grows.
  if (index < 0 || index >= table_->FieldCount()) ThrowAdoError(adErrItemNotFound, "Fields");
  while (fieldObjects_.size() <= static_cast<size_t>(index)) {
    fieldObjects_.push_back(std::unique_ptr<Field>(
        new Field(const_cast<Recordset&>(*this), static_cast<int32_t>(fieldObjects_.size()))));
  }
  return *fieldObjects_[static_cast<size_t>(index)];
}

// ---- Opening and closing ----------------------------------------------------------------------------

void Recordset::AttachTable(std::shared_ptr<Table> table) {
  // seenRows_ is set to 0 while the counters match the table, so the next Sync appends every
  // visible row; the no-source Open relies on this instead of calling RebuildView.
  table_ = std::move(table);
  edit_.reset();
  view_.clear();
  position_ = -1;
  seenRemovals_ = table_->removals;
  seenRestores_ = table_->restores;
  seenRows_ = 0;
  ResetChunks();
}

void Recordset::Open(const Variant& source, std::shared_ptr<DataConnection> activeConnection, CursorTypeEnum cursorType,
                     LockTypeEnum lockType, int32_t options) {
  if (open_) ThrowAdoError(adErrObjectOpen, "Open");
  if (cursorType != adOpenUnspecified) cursorType_ = cursorType;
  if (lockType != adLockUnspecified) lockType_ = lockType;
  if (activeConnection) connection_ = std::move(activeConnection);

  // Empty, Null or empty text all mean opening the fields appended to the closed recordset.
  const bool noSource = source.IsEmpty() || source.IsNull() || (source.IsString() && source.StringView().empty());
  if (noSource) {
    if (table_->FieldCount() == 0) ThrowAdoError(adErrInvalidArgument, "Open", "no fields were appended");
    // A table that already holds rows is swapped for an empty copy of its columns, so reopening
    // starts without records; a table with no rows is reused as it is.
    AttachTable(table_->RowCount() ? table_->EmptyCopy() : table_);
    open_ = true;
    return;
  }
  if (!source.IsString()) ThrowAdoError(adErrInvalidArgument, "Open", "the source must be text");
  const std::string text(source.StringView());
  // With no connection, or when the options include adCmdFile, the text is the path of a saved XML
  // recordset.
  if (!connection_ || (options != adCmdUnspecified && (options & adCmdFile))) {
    std::ifstream in(text, std::ios::binary);
    if (!in) ThrowAdoError(adErrOpeningFile, "Open", text);
    // The stream overload sets open_ itself; sourceText_ is set only once that has succeeded.
    Open(in, lockType);
    sourceText_ = text;
    return;
  }
  connection_->OpenRecordset(*this, text, cursorType_, lockType_, options);
  // The connection is expected to attach a table and open this recordset; when it returns without
  // doing so, the Open fails.
  if (!open_) ThrowAdoError(adErrFeatureNotAvailable, "Open", "the connection opened nothing");
  sourceText_ = text;
}

void Recordset::Open(std::istream& savedXml, LockTypeEnum lockType) {
  if (open_) ThrowAdoError(adErrObjectOpen, "Open");
  std::shared_ptr<Table> table = ReadRecordsetXml(savedXml);
  if (lockType != adLockUnspecified) lockType_ = lockType;
  AttachTable(std::move(table));
  open_ = true;
  filter_ = Variant();
  criteria_.reset();
  filterGroup_ = adFilterNone;
  sortText_.clear();
  sortKeys_.clear();
  // The filter and sort were cleared just above, so the rebuilt view lists every visible row and
  // the cursor is on the first one, or at -1 when there are none.
  RebuildView(false);
  RaiseMoveComplete(adRsnMove);
}

void Recordset::Close() {
  RequireOpen("Close");
  // With batch locking a pending edit does not block Close and is discarded by the reset in
  // AttachTable; otherwise the caller must settle it first.
  if (edit_ && lockType_ != adLockBatchOptimistic) {
    ThrowAdoError(adErrIllegalOperation, "Close", "an edit is in progress; call Update or CancelUpdate first");
  }
  // An empty copy keeps the column definitions, so the Fields collection stays usable while the
  // recordset is closed.
  AttachTable(table_->EmptyCopy());
  open_ = false;
  filter_ = Variant();
  criteria_.reset();
  filterGroup_ = adFilterNone;
  filterRows_.clear();
  sortText_.clear();
  sortKeys_.clear();
  source_.reset();
}

std::shared_ptr<Recordset> Recordset::Clone(LockTypeEnum lockType) {
  RequireOpen("Clone");
  // The shared table is brought up to date in this recordset's view before the clone is built on
  // it.
  Sync();
  auto clone = std::make_shared<Recordset>();
  clone->cursorLocation_ = cursorLocation_;
  clone->cursorType_ = cursorType_;
  clone->lockType_ = lockType == adLockUnspecified ? lockType_ : lockType;
  clone->connection_ = connection_;
  clone->source_ = source_;
  clone->sourceText_ = sourceText_;
  // The clone shares the same Table object, so edits, additions and deletions made through either
  // recordset reach the other through its next Sync.
  clone->AttachTable(table_);
  clone->open_ = true;
  // Filter and sort settings are not copied: the clone lists every visible row and starts on the
  // first.
  clone->RebuildView(false);
  return clone;
}

void Recordset::Requery(int32_t) {
  RequireOpen("Requery");
  edit_.reset();
  // A source may replace the table during Requery; comparing pointers tells whether the filter and
  // sort need binding again.
  const Table* before = table_.get();
  if (source_) source_->Requery(*this);
  if (table_.get() != before) {
    // The rows come from a new table: the filter and sort are bound again to its fields.
    try {
      // Only a text filter has compiled criteria; binding it to the new table raises 3265 when a
      // field it names has gone.
      if (criteria_) criteria_ = Criteria::Compile(filter_.StringView(), *table_, "Filter");
      sortKeys_ = ParseSortText(sortText_, *table_);
    } catch (const Error&) {
      // When binding fails, the text filter and the sort are dropped and the view rebuilt before
      // the error is rethrown, so the recordset stays usable on the new table.
      filter_ = Variant();
      criteria_.reset();
      sortText_.clear();
      sortKeys_.clear();
      RebuildView(false);
      throw;
    }
  }
  RebuildView(false);
  RaiseMoveComplete(adRsnRequery);
}

void Recordset::Save(const std::string& destination, PersistFormatEnum persistFormat) {
  RequireOpen("Save");
  if (persistFormat != adPersistXML) ThrowAdoError(adErrFeatureNotAvailable, "Save", "only XML is supported");
  std::error_code ec;
  // An existing file is never overwritten; the save fails with kErrFileExists.
  if (std::filesystem::exists(destination, ec)) ThrowAdoError(kErrFileExists, "Save", destination);
  {
    std::ofstream out(destination, std::ios::binary);
    if (!out) ThrowAdoError(adErrWriteFile, "Save", destination);
    try {
      Save(out, persistFormat);
      out.flush();
      if (!out) ThrowAdoError(adErrWriteFile, "Save", destination);
    } catch (...) {
      out.close();
      std::filesystem::remove(destination, ec);
      throw;
    }
  }
}

void Recordset::Save(std::ostream& out, PersistFormatEnum persistFormat) {
  RequireOpen("Save");
  if (persistFormat != adPersistXML) ThrowAdoError(adErrFeatureNotAvailable, "Save", "only XML is supported");
  // An edit in progress is stored before writing, so the file holds the edited values.
  Sync();
  CommitEdit();
  std::vector<uint32_t> rows;
  rows.reserve(view_.size());
  // Only visible rows are written, in view order: rows the filter hides and a deleted current
  // record still listed are left out, and a sort decides the order.
  for (uint32_t r : view_) {
    if (table_->Visible(r)) rows.push_back(r);
  }
  WriteRecordsetXml(out, *table_, rows);
  if (!out) ThrowAdoError(adErrWriteFile, "Save");
}

// ---- View maintenance -------------------------------------------------------------------------------

bool Recordset::HasCurrent() const { return position_ >= 0 && position_ < static_cast<int64_t>(view_.size()); }

bool Recordset::CurrentGone() const {
  return HasCurrent() && !table_->Visible(view_[static_cast<size_t>(position_)]);
}

void Recordset::Sync() const {
  const Table& t = *table_;
  // The common case costs three comparisons; SyncChanges runs only after another recordset on the
  // table, or a loader, has changed it.
  if (t.restores != seenRestores_ || t.removals != seenRemovals_ || t.RowCount() > seenRows_) [[unlikely]] {
    SyncChanges();
  }
}

void Recordset::SyncChanges() const {
  const Table& t = *table_;
  // A restore can make rows visible anywhere in filter and sort order, so only a full rebuild,
  // keeping the current row, handles it.
  if (t.restores != seenRestores_) {
    RebuildView(true);
    return;
  }
  if (t.removals != seenRemovals_) {
    // Drop rows that went invisible; the current record stays (as a deleted record) until a move.
    size_t out = 0;
    // position counts down once for each dropped row before the current one; for example a view of
    // rows 4, 7, 9 at position 2 with row 7 removed becomes 4, 9 at position 1.
    int64_t position = position_;
    for (size_t k = 0; k < view_.size(); ++k) {
      const uint32_t r = view_[k];
      if (t.Visible(r) || static_cast<int64_t>(k) == position_) {
        view_[out++] = r;
      } else if (static_cast<int64_t>(k) < position_) {
        --position;
      }
    }
    // A cursor that was at EOF stays at EOF of the shortened view.
    if (position_ >= static_cast<int64_t>(view_.size())) position = static_cast<int64_t>(out);
    view_.resize(out);
    position_ = position;
    seenRemovals_ = t.removals;
  }
  if (t.RowCount() > seenRows_) {
    // New rows are appended at the end of the view in table order, without the filter or sort
    // being applied to them.
    const bool atEof = position_ >= static_cast<int64_t>(view_.size());
    const size_t first = view_.size();
    // The loop writes each candidate row into the next slot and advances only for visible rows, so
    // invisible ones are overwritten; the resize below trims the spare slots.
    view_.resize(first + (t.RowCount() - seenRows_));
    size_t out = first;
    for (uint32_t r = seenRows_; r < t.RowCount(); ++r) {
      view_[out] = r;
      out += t.Visible(r) ? 1 : 0;
    }
    view_.resize(out);
    // A cursor at EOF moves to the new EOF so it stays past the last record.
    if (atEof) position_ = static_cast<int64_t>(view_.size());
    seenRows_ = t.RowCount();
  }
  CheckView(ViewCheck::Rows);
}

void Recordset::CheckView(ViewCheck depth) const {
  // With invariant checking off, this returns before any test.
  if (!kCheckInvariants) return;
  const auto size = static_cast<int64_t>(view_.size());
  CORVANA_ASSERT_INVARIANT(position_ >= -1 && position_ <= size, "the position lies between BOF and EOF");
  if (depth == ViewCheck::Position) return;
  const Table& t = *table_;
  CORVANA_ASSERT_INVARIANT(seenRows_ == t.RowCount() && seenRemovals_ == t.removals && seenRestores_ == t.restores,
                           "a synchronised view has seen every change of its table");
  // listed marks each row met, so a row that appears twice in the view fails the second assertion.
  std::vector<bool> listed(t.RowCount(), false);
  for (size_t k = 0; k < view_.size(); ++k) {
    const uint32_t r = view_[k];
    CORVANA_ASSERT_INVARIANT(r < t.RowCount(), "the view lists rows of its table");
    CORVANA_ASSERT_INVARIANT(!listed[r], "the view lists a row once");
    listed[r] = true;
    CORVANA_ASSERT_INVARIANT(t.Visible(r) || static_cast<int64_t>(k) == position_,
                             "only the current record may be a deleted one");
  }
}

// The group, the bookmark list and the criteria all must pass: any one failing hides the row.
bool Recordset::PassesFilter(uint32_t row) const {
  switch (filterGroup_) {
    case adFilterPendingRecords:
      if ((table_->states[row] & kPendingMask) == 0) return false;
      break;
    case adFilterConflictingRecords:
      if ((table_->states[row] & kRowConflict) == 0) return false;
      break;
    default: break;
  }
  // An array filter is honoured even when filterRows_ is empty, so an empty bookmark array leaves
  // no row passing.
  if (!filterRows_.empty() || filter_.IsArray()) {
    if (!std::binary_search(filterRows_.begin(), filterRows_.end(), row)) return false;
  }
  return !criteria_ || criteria_->Matches(*table_, row);
}

std::vector<uint32_t> Recordset::FilteredRows() const {
  const Table& t = *table_;
  std::vector<uint32_t> rows;
  rows.reserve(t.RowCount());
  // When no filter is set, PassesFilter is skipped and every visible row is listed.
  const bool filtered = criteria_ || filterGroup_ != adFilterNone || filter_.IsArray();
  for (uint32_t r = 0; r < t.RowCount(); ++r) {
    if (t.Visible(r) && (!filtered || PassesFilter(r))) rows.push_back(r);
  }
  return rows;
}

void Recordset::RebuildView(bool keepCurrent) const {
  // The current row is captured before the view is replaced; it keeps its place when it survives
  // the filter, and otherwise the cursor goes to the first record.
  const uint32_t current = keepCurrent && HasCurrent() ? view_[static_cast<size_t>(position_)] : kNoRow;
  std::vector<uint32_t> rows = FilteredRows();
  if (!sortKeys_.empty()) SortRows(*table_, rows, sortKeys_);
  view_.swap(rows);
  seenRemovals_ = table_->removals;
  seenRestores_ = table_->restores;
  seenRows_ = table_->RowCount();
  // An empty view puts the cursor at -1, which Bof and Eof both report as true.
  position_ = view_.empty() ? -1 : 0;
  if (current != kNoRow) {
    const int64_t index = IndexOfRow(current);
    if (index >= 0) position_ = index;
  }
  CheckView(ViewCheck::Rows);
}

int64_t Recordset::IndexOfRow(uint32_t row) const {
  const auto it = std::find(view_.begin(), view_.end(), row);
  return it == view_.end() ? -1 : it - view_.begin();
}

bool Recordset::DropCurrentIfGone() {
  if (!CurrentGone()) return false;
  // The position is not changed: it now points at the record that followed the deleted one, or at
  // EOF.
  view_.erase(view_.begin() + position_);
  CheckView(ViewCheck::Position);
  return true;
}

void Recordset::ResetChunks() {
  chunk_ = ChunkState{};
  appendChunkField_ = -1;
}

bool Recordset::RaiseMoveComplete(EventReasonEnum reason) {
  EventReasonEnum r = reason;
  return on.MoveComplete.Raise(r);
}

void Recordset::MoveTo(int64_t index, EventReasonEnum reason) {
  const auto size = static_cast<int64_t>(view_.size());
  if (size == 0) {
    position_ = -1;
  } else {
    // The index is clamped to the range from BOF to EOF; in a three-row view 5 becomes 3 (EOF) and
    // -4 becomes -1 (BOF).
    position_ = std::clamp<int64_t>(index, -1, size);
  }
  CheckView(ViewCheck::Position);
  // Each move starts chunk reading afresh and makes the next AppendChunk replace the value.
  ResetChunks();
  RaiseMoveComplete(reason);
}

uint32_t Recordset::RowOfBookmark(const Variant& bookmark, std::string_view operation) const {
  double value = 0;
  try {
    if (!bookmark.IsNumber()) throw Error(kErrTypeMismatch, "Type mismatch");
    value = CDbl(bookmark);
  } catch (const Error&) {
    ThrowAdoError(adErrInvalidArgument, operation, "not a bookmark");
  }
  // A bookmark is a table row plus one and must be a whole number from 1 to RowCount: 3.0 gives
  // row 2, while 2.5 or 0 is refused; the negated test also refuses NaN.
  if (!(value >= 1 && value <= table_->RowCount()) || value != static_cast<double>(static_cast<uint32_t>(value))) {
    ThrowAdoError(adErrInvalidArgument, operation, "not a bookmark of this recordset");
  }
  const auto row = static_cast<uint32_t>(value) - 1;
  // A row deleted from the table is refused even when the bookmark was once valid.
  if (!table_->Visible(row)) ThrowAdoError(adErrInvalidArgument, operation, "the bookmarked record was deleted");
  return row;
}

// Where a Move or Find with `start` begins: a bookmark (a Double), or adBookmarkCurrent, First or
// Last as a whole number. Empty means the current record.
int64_t Recordset::StartIndex(const Variant& start, std::string_view operation) const {
  if (start.IsEmpty()) return position_;
  // Only Double and Single values are bookmarks; other numbers are read as the adBookmark
  // constants below.
  if (start.VarType() == vbDouble || start.VarType() == vbSingle) {
    const int64_t index = IndexOfRow(RowOfBookmark(start, operation));
    if (index < 0) ThrowAdoError(adErrInvalidArgument, operation, "the bookmarked record is filtered out");
    return index;
  }
  int32_t which = -1;
  try {
    which = CLng(start);
  } catch (const Error&) {
    ThrowAdoError(adErrInvalidArgument, operation, "not a bookmark");
  }
  switch (which) {
    case adBookmarkCurrent: return position_;
    case adBookmarkFirst: return 0;
    // On an empty view this gives -1, the BOF position.
    case adBookmarkLast: return static_cast<int64_t>(view_.size()) - 1;
    default: ThrowAdoError(adErrInvalidArgument, operation, "not a bookmark");
  }
}

// ---- Position ---------------------------------------------------------------------------------------

bool Recordset::Bof() const {
  RequireOpen("BOF");
  Sync();
  return view_.empty() || position_ < 0;
}

bool Recordset::Eof() const {
  RequireOpen("EOF");
  Sync();
  return view_.empty() || position_ >= static_cast<int64_t>(view_.size());
}

int32_t Recordset::RecordCount() const {
  RequireOpen("RecordCount");
  Sync();
  // A deleted current record still listed in the view is not counted.
  return static_cast<int32_t>(view_.size()) - (CurrentGone() ? 1 : 0);
}

int32_t Recordset::AbsolutePosition() const {
  RequireOpen("AbsolutePosition");
  Sync();
  if (view_.empty()) return adPosUnknown;
  if (position_ < 0) return adPosBOF;
  if (position_ >= static_cast<int64_t>(view_.size())) return adPosEOF;
  return static_cast<int32_t>(position_ + 1);
}

void Recordset::AbsolutePosition(int32_t position) {
  RequireOpen("AbsolutePosition");
  Sync();
  // The range follows RecordCount, which leaves out a deleted current record; that record is
  // dropped before the move so view indexes match the count.
  if (position < 1 || position > RecordCount()) {
    ThrowAdoError(adErrInvalidArgument, "AbsolutePosition", "position " + std::to_string(position) + " out of range");
  }
  CommitEdit();
  DropCurrentIfGone();
  MoveTo(position - 1, adRsnMove);
}

// The bookmark comes from the table row, so it stays the same whatever filter or sort is applied.
Variant Recordset::Bookmark() const { return Variant(static_cast<double>(CurrentRow("Bookmark")) + 1); }

void Recordset::Bookmark(const Variant& bookmark) {
  RequireOpen("Bookmark");
  Sync();
  const uint32_t row = RowOfBookmark(bookmark, "Bookmark");
  // The bookmark is checked before the edit is committed, so a refused bookmark leaves an edit in
  // progress untouched.
  if (IndexOfRow(row) < 0) ThrowAdoError(adErrInvalidArgument, "Bookmark", "the bookmarked record is filtered out");
  CommitEdit();
  DropCurrentIfGone();
  // The index is looked up again because dropping a deleted current record may have moved the
  // bookmarked row down by one.
  MoveTo(IndexOfRow(row), adRsnMove);
}

void Recordset::MoveFirst() {
  RequireOpen("MoveFirst");
  Sync();
  CommitEdit();
  DropCurrentIfGone();
  if (view_.empty()) ThrowAdoError(adErrNoCurrentRecord, "MoveFirst");
  MoveTo(0, adRsnMoveFirst);
}

void Recordset::MoveLast() {
  RequireOpen("MoveLast");
  Sync();
  CommitEdit();
  DropCurrentIfGone();
  if (view_.empty()) ThrowAdoError(adErrNoCurrentRecord, "MoveLast");
  MoveTo(static_cast<int64_t>(view_.size()) - 1, adRsnMoveLast);
}

void Recordset::MoveNext() {
  // Eof also makes the open check and the Sync.
  if (Eof()) ThrowAdoError(adErrNoCurrentRecord, "MoveNext");
  CommitEdit();
  // Once a deleted current record is erased, its successor already sits at position_, so no step
  // is added.
  const int64_t target = DropCurrentIfGone() ? position_ : position_ + 1;
  MoveTo(target, adRsnMoveNext);
}

void Recordset::MovePrevious() {
  if (Bof()) ThrowAdoError(adErrNoCurrentRecord, "MovePrevious");
  CommitEdit();
  // After the deleted record is erased, position_ - 1 is still the record before it.
  DropCurrentIfGone();
  MoveTo(position_ - 1, adRsnMovePrevious);
}

void Recordset::Move(int32_t numRecords, const Variant& start) {
  RequireOpen("Move");
  Sync();
  if (view_.empty()) ThrowAdoError(adErrNoCurrentRecord, "Move");
  // Moving from the current record means an Empty start or a non-bookmark number equal to 0; only
  // then do BOF and EOF block the move.
  const bool fromCurrent = start.IsEmpty() || (start.IsNumber() && start.VarType() != vbDouble &&
                                                start.VarType() != vbSingle && CDbl(start) == 0);
  int64_t base = StartIndex(start, "Move");
  if (fromCurrent) {
    const bool atBof = position_ < 0, atEof = position_ >= static_cast<int64_t>(view_.size());
    if ((numRecords > 0 && atEof) || (numRecords < 0 && atBof) || (numRecords == 0 && (atBof || atEof))) {
      ThrowAdoError(adErrNoCurrentRecord, "Move");
    }
  }
  CommitEdit();
  // The row under the base is remembered so its index can be found again after a deleted current
  // record is erased.
  const uint32_t baseRow = base >= 0 && base < static_cast<int64_t>(view_.size()) ? view_[static_cast<size_t>(base)] : kNoRow;
  const int64_t gone = CurrentGone() ? position_ : -1;
  if (DropCurrentIfGone()) {
    // When the base record survives, its index after the erase is used.
    if (baseRow != kNoRow && table_->Visible(baseRow)) {
      base = IndexOfRow(baseRow);
    } else if (gone >= 0 && base == gone && numRecords > 0) {
      // For example, with A, B (deleted, current), C, base 1 and Move 1: after the erase the view
      // is A, C, base becomes 0, and the target 1 is C.
      base = gone - 1;  // counting from the deleted record: the next record is one step away
    }
  }
  MoveTo(base + numRecords, adRsnMove);
}

void Recordset::Find(std::string_view criteria, int32_t skipRecords, SearchDirectionEnum searchDirection,
                     const Variant& start) {
  RequireOpen("Find");
  Sync();
  // The criteria are compiled before the other arguments are checked, so malformed text or an
  // unknown field is raised first.
  std::unique_ptr<Criteria> compiled = Criteria::Compile(criteria, *table_, "Find");
  if (skipRecords < 0) ThrowAdoError(adErrInvalidArgument, "Find", "SkipRecords must not be negative");
  if (searchDirection != adSearchForward && searchDirection != adSearchBackward) {
    ThrowAdoError(adErrInvalidArgument, "Find", "SearchDirection must be adSearchForward or adSearchBackward");
  }
  const int64_t base = StartIndex(start, "Find");
  CommitEdit();
  const auto size = static_cast<int64_t>(view_.size());
  // The direction constant is used as the step; the loops test only its sign and advance one
  // record at a time.
  const int64_t step = searchDirection;
  // The search starts skipRecords records away from the base; forward from index 2 with
  // skipRecords 1 begins at index 3.
  int64_t k = base + step * skipRecords;
  uint32_t found = kNoRow;
  if (step > 0) {
    // A start before the view, such as BOF, is raised to the first record.
    for (k = std::max<int64_t>(k, 0); k < size; ++k) {
      const uint32_t r = view_[static_cast<size_t>(k)];
      // A deleted current record still listed is skipped even when it would match.
      if (table_->Visible(r) && compiled->Matches(*table_, r)) {
        found = r;
        break;
      }
    }
  } else {
    for (k = std::min(k, size - 1); k >= 0; --k) {
      const uint32_t r = view_[static_cast<size_t>(k)];
      if (table_->Visible(r) && compiled->Matches(*table_, r)) {
        found = r;
        break;
      }
    }
  }
  // The match is kept as a table row, so erasing a deleted current record here does not invalidate
  // it; its index is looked up afterwards.
  DropCurrentIfGone();
  if (found != kNoRow) {
    MoveTo(IndexOfRow(found), adRsnMove);
  } else {
    // With no match the cursor goes to EOF when searching forward and to BOF when searching
    // backward.
    MoveTo(step > 0 ? static_cast<int64_t>(view_.size()) : -1, adRsnMove);
  }
}

void Recordset::Filter(FilterGroupEnum group) { Filter(Variant(static_cast<int32_t>(group))); }

void Recordset::Filter(const Variant& criteria) {
  RequireOpen("Filter");
  Sync();
  std::unique_ptr<Criteria> compiled;
  FilterGroupEnum group = adFilterNone;
  std::vector<uint32_t> rows;
  Variant stored = criteria;
  if (criteria.IsEmpty() || criteria.IsNull() || (criteria.IsString() && criteria.StringView().empty())) {
    stored = Variant();
  } else if (criteria.IsString()) {
    compiled = Criteria::Compile(criteria.StringView(), *table_, "Filter");
  } else if (criteria.IsArray() && !criteria.IsByteArray()) {
    // Every bookmark is validated before any state changes, and the rows are sorted so
    // PassesFilter can use a binary search.
    for (const Variant& bookmark : criteria.ArrayItems()) rows.push_back(RowOfBookmark(bookmark, "Filter"));
    std::sort(rows.begin(), rows.end());
  } else if (criteria.IsNumber()) {
    int32_t value = -1;
    try {
      value = CLng(criteria);
    } catch (const Error&) {
    }
    switch (value) {
      case adFilterNone:
      // Clearing stored makes filter_ read as no filter.
      case adFilterFetchedRecords: stored = Variant(); break;
      case adFilterPendingRecords:
      case adFilterConflictingRecords: group = static_cast<FilterGroupEnum>(value); break;
      case adFilterAffectedRecords:
        ThrowAdoError(adErrFeatureNotAvailable, "Filter", "adFilterAffectedRecords is not supported");
      default: ThrowAdoError(adErrInvalidArgument, "Filter", "unknown filter constant");
    }
  } else {
    ThrowAdoError(adErrInvalidArgument, "Filter", "a filter is text, a filter constant or an array of bookmarks");
  }
  // All parsing and validation happen before this point, so a refused filter leaves the previous
  // filter and any edit in place.
  CommitEdit();
  filter_ = stored;
  criteria_ = std::move(compiled);
  filterGroup_ = group;
  filterRows_ = std::move(rows);
  RebuildView(false);
  // Moving to the rebuilt position raises MoveComplete and resets chunk state.
  MoveTo(position_, adRsnMove);
}

void Recordset::Sort(std::string_view sortText) {
  RequireOpen("Sort");
  Sync();
  SortKeys keys = ParseSortText(sortText, *table_);
  CommitEdit();
  sortText_ = std::string(sortText);
  sortKeys_ = std::move(keys);
  // A sort keeps the current record where it lies in the new order.
  RebuildView(true);
  MoveTo(position_, adRsnMove);
}

// ---- Field access -----------------------------------------------------------------------------------

uint32_t Recordset::CurrentRow(std::string_view operation) const {
  RequireOpen(operation);
  Sync();
  if (!HasCurrent() || CurrentGone()) ThrowAdoError(adErrNoCurrentRecord, operation);
  return view_[static_cast<size_t>(position_)];
}

Variant Recordset::FieldValue(int32_t field) const {
  // Field::Value does not check its column, so a column removed since the Field was made is caught
  // here.
  if (field >= table_->FieldCount()) ThrowAdoError(adErrItemNotFound, "Fields");  // the column went away
  const uint32_t row = CurrentRow("Field.Value");
  // The edited value is returned only when this field was written in an edit of this same row.
  if (edit_ && edit_->row == row && edit_->changed[static_cast<size_t>(field)]) return edit_->values[static_cast<size_t>(field)];
  return table_->Get(row, field);
}

Variant Recordset::FieldUnderlyingValue(int32_t field) const { return table_->Get(CurrentRow("Field.UnderlyingValue"), field); }

Variant Recordset::FieldOriginalValue(int32_t field) const {
  const uint32_t row = CurrentRow("Field.OriginalValue");
  const auto it = table_->originals.find(row);
  if (it != table_->originals.end()) {
    // A row added under batch locking has an originals entry with no values.
    if (it->second.values.empty()) return Variant();  // a new row has no original
    return it->second.values[static_cast<size_t>(field)];
  }
  // A row still being added, with no originals entry, has no original either.
  if (table_->states[row] & (kRowNew | kRowAdding)) return Variant();
  // With no pending change recorded, the stored value is also the original.
  return table_->Get(row, field);
}

EditBuffer& Recordset::BeginEdit(std::string_view operation) {
  RequireUpdatable(operation);
  const uint32_t row = CurrentRow(operation);
  if (!edit_) {
    edit_ = std::make_unique<EditBuffer>();
    edit_->row = row;
    edit_->values.resize(static_cast<size_t>(table_->FieldCount()));
    edit_->changed.assign(static_cast<size_t>(table_->FieldCount()), false);
  }
  return *edit_;
}

void Recordset::SetFieldValue(int32_t field, const Variant& value) {
  RequireUpdatable("Field.Value");
  // The current record is checked before converting, so 3021 takes precedence, and converting
  // before BeginEdit means a refused value starts no edit.
  CurrentRow("Field.Value");
  Variant converted = table_->Convert(field, value);
  EditBuffer& edit = BeginEdit("Field.Value");
  edit.values[static_cast<size_t>(field)] = std::move(converted);
  edit.changed[static_cast<size_t>(field)] = true;
}

Variant Recordset::FieldChunk(int32_t field, int32_t length) {
  const uint32_t row = CurrentRow("Field.GetChunk");
  const FieldInfo& info = table_->fields[static_cast<size_t>(field)];
  if (!info.IsText() && !info.IsBinary()) ThrowAdoError(adErrInvalidArgument, "Field.GetChunk", "not a text or binary field");
  if (length < 0) ThrowAdoError(adErrInvalidArgument, "Field.GetChunk", "negative length");
  // Reading restarts from the beginning whenever a different field or row is read.
  if (chunk_.field != field || chunk_.row != row) chunk_ = ChunkState{field, row, 0};
  const Variant value = FieldValue(field);
  if (value.IsNull()) return Variant::Null();
  if (info.IsBinary()) {
    const std::vector<uint8_t>& bytes = value.ByteArray();
    if (chunk_.offset >= bytes.size()) return Variant::Null();
    // For example, 10 bytes at offset 8 with length 5 give n = 2 and offset 10; the next call
    // returns Null.
    const size_t n = std::min(bytes.size() - chunk_.offset, static_cast<size_t>(length));
    std::vector<uint8_t> part(bytes.begin() + static_cast<std::ptrdiff_t>(chunk_.offset),
                              bytes.begin() + static_cast<std::ptrdiff_t>(chunk_.offset + n));
    chunk_.offset += n;
    return Variant(std::move(part));
  }
  const std::string_view text = value.StringView();
  if (chunk_.offset >= text.size()) return Variant::Null();
  // The offset is a byte position in the text, while length is counted by AdvanceCodePoints.
  const size_t end = AdvanceCodePoints(text, chunk_.offset, static_cast<size_t>(length));
  Variant part(text.substr(chunk_.offset, end - chunk_.offset));
  chunk_.offset = end;
  return part;
}

void Recordset::FieldAppendChunk(int32_t field, const Variant& data) {
  RequireUpdatable("Field.AppendChunk");
  CurrentRow("Field.AppendChunk");
  const FieldInfo& info = table_->fields[static_cast<size_t>(field)];
  if (!info.IsText() && !info.IsBinary()) {
    ThrowAdoError(adErrInvalidArgument, "Field.AppendChunk", "not a text or binary field");
  }
  if (!data.IsString() && !data.IsByteArray() && !data.IsNull()) {
    ThrowAdoError(adErrDataConversion, "Field.AppendChunk", "a chunk is text or a byte array");
  }
  Variant combined = data;
  // Only a call right after another AppendChunk of this field appends; the first call after a move
  // or an Update replaces the value.
  if (appendChunkField_ == field) {
    const Variant current = FieldValue(field);
    if (!current.IsNull() && !data.IsNull()) {
      if (info.IsBinary()) {
        std::vector<uint8_t> bytes = current.ByteArray();
        if (data.IsByteArray()) {
          bytes.insert(bytes.end(), data.ByteArray().begin(), data.ByteArray().end());
        } else {
          // A text chunk added to a binary value is appended as its raw bytes.
          bytes.insert(bytes.end(), data.StringView().begin(), data.StringView().end());
        }
        combined = Variant(std::move(bytes));
      } else {
        std::string text(current.StringView());
        if (data.IsByteArray()) {
          text.append(data.ByteArray().begin(), data.ByteArray().end());
        } else {
          text += data.StringView();
        }
        combined = Variant(text);
      }
    } else if (data.IsNull()) {
      // A Null chunk on a continuing call keeps the value built so far; a non-Null chunk on a Null
      // value becomes the value by itself.
      combined = current;
    }
  } else if (info.IsText() && data.IsByteArray()) {
    // On a first call a byte array written to a text field is taken as its bytes in text form.
    combined = Variant(std::string(data.ByteArray().begin(), data.ByteArray().end()));
  }
  // The combined value is converted and checked against the field like any other write.
  SetFieldValue(field, combined);
  appendChunkField_ = field;
}

// ---- Editing ----------------------------------------------------------------------------------------

EditModeEnum Recordset::EditMode() const {
  RequireOpen("EditMode");
  Sync();
  if (edit_) return edit_->adding ? adEditAdd : adEditInProgress;
  if (CurrentGone()) return adEditDelete;
  return adEditNone;
}

int32_t Recordset::Status() const {
  RequireOpen("Status");
  Sync();
  if (!HasCurrent()) ThrowAdoError(adErrNoCurrentRecord, "Status");
  const uint8_t state = table_->states[view_[static_cast<size_t>(position_)]];
  // A write conflict adds adRecConcurrencyViolation to whichever status the state gives.
  return StatusOfState(state) | ((state & kRowConflict) ? adRecConcurrencyViolation : 0);
}

void Recordset::AddNew() {
  RequireOpen("AddNew");
  RequireUpdatable("AddNew");
  Sync();
  CommitEdit();
  DropCurrentIfGone();
  // Where the cursor stood is saved so CancelUpdate can return to that record, to BOF or to EOF.
  bofBeforeAdd_ = position_ < 0;
  rowBeforeAdd_ = HasCurrent() ? view_[static_cast<size_t>(position_)] : kNoRow;
  const uint32_t row = table_->AppendRow(kRowNew | kRowAdding);
  view_.push_back(row);
  // seenRows_ is advanced here because the row is already in the view; otherwise Sync would append
  // it a second time.
  seenRows_ = table_->RowCount();
  position_ = static_cast<int64_t>(view_.size()) - 1;
  CheckView(ViewCheck::Position);
  edit_ = std::make_unique<EditBuffer>();
  edit_->row = row;
  edit_->adding = true;
  edit_->values.resize(static_cast<size_t>(table_->FieldCount()));
  edit_->changed.assign(static_cast<size_t>(table_->FieldCount()), false);
  ResetChunks();
  RaiseMoveComplete(adRsnAddNew);
}

void Recordset::AssignFields(const Variant& fieldList, const Variant& values, std::string_view operation) {
  const std::vector<Variant> names = ListItems(fieldList);
  const std::vector<Variant> items = ListItems(values);
  if (names.size() != items.size()) {
    ThrowAdoError(adErrInvalidArgument, operation, "the field and value lists differ in length");
  }
  for (size_t i = 0; i < names.size(); ++i) fields_.Item(names[i]).Value(items[i]);
}

void Recordset::AddNew(const Variant& fieldList, const Variant& values) {
  AddNew();
  // A failed assignment or Update cancels the new row, so no half-filled record is left behind.
  try {
    AssignFields(fieldList, values, "AddNew");
    Update();
  } catch (...) {
    CancelUpdate();
    throw;
  }
}

void Recordset::Update(const Variant& fieldList, const Variant& values) {
  RequireOpen("Update");
  // Assigning through the fields starts an edit of the current record when none is open.
  AssignFields(fieldList, values, "Update");
  Update();
}

void Recordset::CommitEdit() {
  if (edit_) Update();
}

RowChange Recordset::MakeChange(uint32_t row) const {
  RowChange change;
  change.bookmark = Variant(static_cast<double>(row) + 1);
  const uint8_t state = table_->states[row];
  // Deleted takes priority over new, and new over modified.
  change.status = (state & kRowDeleted) ? adRecDeleted : (state & kRowNew) ? adRecNew : adRecModified;
  change.values = table_->GetRow(row);
  const auto it = table_->originals.find(row);
  if (it != table_->originals.end()) {
    change.originals = it->second.values;
    change.changed = it->second.changed;
  } else {
    // A row that is not new and has no saved originals is unmodified, so its current values also
    // serve as its originals.
    if (!(state & kRowNew)) change.originals = change.values;
    change.changed.assign(change.values.size(), false);
  }
  return change;
}

// Stores what the source accepted (it may have filled in values such as an identity key).
void Recordset::StoreWritten(uint32_t row, const RowChange& change) {
  Table& t = *table_;
  if (change.status == adRecDeleted) {
    t.states[row] = kRowGone;
  } else {
    for (int32_t f = 0; f < t.FieldCount() && static_cast<size_t>(f) < change.values.size(); ++f) {
      const Variant& v = change.values[static_cast<size_t>(f)];
      // Null and Empty are stored as they come; other values the source returned are converted to
      // the field's type first.
      t.Put(row, f, v.IsNull() || v.IsEmpty() ? v : t.Convert(f, v));
    }
    // Setting kRowWritten replaces every other state bit, including new, modified and conflict.
    t.states[row] = kRowWritten;
  }
  t.originals.erase(row);
}

void Recordset::Update() {
  RequireOpen("Update");
  Sync();
  if (!edit_) return;
  Table& t = *table_;
  const uint32_t row = edit_->row;
  if (t.states[row] & (kRowGone | kRowDeleted)) {  // deleted through a clone meanwhile
    edit_.reset();
    return;
  }
  RequireUpdatable("Update");
  const bool adding = edit_->adding;
  const size_t fieldCount = static_cast<size_t>(t.FieldCount());

  // Without batch locking the change goes to the source at once and the stored values become its
  // result.
  if (lockType_ != adLockBatchOptimistic) {
    RowChange change;
    change.bookmark = Variant(static_cast<double>(row) + 1);
    change.status = adding || (t.states[row] & kRowNew) ? adRecNew : adRecModified;
    change.values = t.GetRow(row);
    if (change.status != adRecNew) change.originals = change.values;
    change.changed = edit_->changed;
    for (size_t f = 0; f < fieldCount; ++f) {
      if (edit_->changed[f]) change.values[f] = edit_->values[f];
    }
    if (source_) source_->WriteChange(*this, change);  // a refusal keeps the edit
    // Whatever the source left in the change, such as generated keys, is stored in the table.
    StoreWritten(row, change);
  } else {
    auto it = t.originals.find(row);
    if (it == t.originals.end()) {
      PendingOriginal original;
      // The originals are captured once, at the first batch edit of the row; a new row keeps an
      // empty list.
      if (!adding && !(t.states[row] & kRowNew)) original.values = t.GetRow(row);
      original.changed.assign(fieldCount, false);
      it = t.originals.emplace(row, std::move(original)).first;
    }
    for (size_t f = 0; f < fieldCount; ++f) {
      if (!edit_->changed[f]) continue;
      t.Put(row, static_cast<int32_t>(f), edit_->values[f]);
      it->second.changed[f] = true;
    }
    uint8_t& state = t.states[row];
    // Clearing kRowAdding turns an added row into an ordinary pending new row.
    state &= static_cast<uint8_t>(~(kRowAdding | kRowWritten | kRowConflict));
    if (!(state & kRowNew)) state |= kRowModified;
  }
  edit_.reset();
  // The next AppendChunk after an Update replaces the value instead of appending.
  appendChunkField_ = -1;
}

void Recordset::CancelUpdate() {
  RequireOpen("CancelUpdate");
  Sync();
  if (!edit_) return;
  const bool adding = edit_->adding;
  const uint32_t row = edit_->row;
  edit_.reset();
  ResetChunks();
  // Editing an existing record changed only the buffer, so there is nothing more to undo.
  if (!adding) return;
  Table& t = *table_;
  t.states[row] = kRowGone;
  // The view is trimmed here and seenRemovals_ advanced so this recordset does not sync again;
  // recordsets sharing the table see the new count and drop the row.
  ++t.removals;
  const int64_t index = IndexOfRow(row);
  if (index >= 0) view_.erase(view_.begin() + index);
  seenRemovals_ = t.removals;
  // The cursor returns to the record that was current before AddNew when it is still listed,
  // otherwise to BOF or EOF as it was then.
  int64_t back = bofBeforeAdd_ ? -1 : static_cast<int64_t>(view_.size());
  if (rowBeforeAdd_ != kNoRow) {
    const int64_t before = IndexOfRow(rowBeforeAdd_);
    if (before >= 0) back = before;
  }
  MoveTo(back, adRsnUndoAddNew);
}

void Recordset::DeleteRow(uint32_t row) {
  Table& t = *table_;
  uint8_t& state = t.states[row];
  // A row never written to the source is removed outright, with nothing sent.
  const bool neverWritten = (state & (kRowNew | kRowAdding)) != 0;
  if (neverWritten) {
    state = kRowGone;
    t.originals.erase(row);
  } else if (lockType_ != adLockBatchOptimistic) {
    if (source_) {
      RowChange change = MakeChange(row);
      change.status = adRecDeleted;
      source_->WriteChange(*this, change);
    }
    state = kRowGone;
    t.originals.erase(row);
  } else {
    // Under batch locking the row is only marked deleted, keeping its values and originals for
    // UpdateBatch or CancelBatch.
    state = static_cast<uint8_t>((state | kRowDeleted) & ~(kRowWritten | kRowConflict));
  }
}

void Recordset::Delete(AffectEnum affectRecords) {
  RequireOpen("Delete");
  RequireUpdatable("Delete");
  Sync();
  if (affectRecords != adAffectCurrent && affectRecords != adAffectGroup) {
    ThrowAdoError(adErrInvalidArgument, "Delete", "AffectRecords must be adAffectCurrent or adAffectGroup");
  }
  const uint32_t current = affectRecords == adAffectCurrent ? CurrentRow("Delete") : kNoRow;
  // Rows deleted before a refusal of the source stay deleted, so every view must hear of them.
  struct Announce {
    Recordset& rs;
    // The destructor runs even when DeleteRow throws, so the counter is always advanced and every
    // recordset drops the rows already deleted.
    ~Announce() {
      ++rs.table_->removals;
      rs.Sync();
    }
  };
  {
    Announce announce{*this};
    if (current != kNoRow) {
      DeleteRow(current);
    } else {
      for (uint32_t r : view_) {
        if (table_->Visible(r)) DeleteRow(r);
      }
    }
  }
  edit_.reset();  // the deleted record's edit (kept above if the source refused the deletion)
  ResetChunks();
  RaiseMoveComplete(adRsnDelete);
}

std::vector<uint32_t> Recordset::PendingRows(AffectEnum affectRecords, std::string_view operation) const {
  const Table& t = *table_;
  std::vector<uint32_t> rows;
  // Rows still being added and rows already gone are never pending, whatever other bits they
  // carry.
  auto pending = [&](uint32_t r) { return (t.states[r] & kPendingMask) && !(t.states[r] & (kRowAdding | kRowGone)); };
  switch (affectRecords) {
    case adAffectCurrent:
      if (HasCurrent() && pending(view_[static_cast<size_t>(position_)])) rows.push_back(view_[static_cast<size_t>(position_)]);
      break;
    case adAffectGroup:
      for (uint32_t r = 0; r < t.RowCount(); ++r) {
        // A deleted row is tested against the filter, since only rows still listed in the view
        // count for the group.
        if (pending(r) && ((t.states[r] & kRowDeleted) ? PassesFilter(r) : IndexOfRow(r) >= 0)) rows.push_back(r);
      }
      break;
    case adAffectAll:
      for (uint32_t r = 0; r < t.RowCount(); ++r) {
        if (pending(r)) rows.push_back(r);
      }
      break;
    default: ThrowAdoError(adErrInvalidArgument, operation, "unknown AffectRecords value");
  }
  return rows;
}

std::vector<RowChange> Recordset::PendingChanges(AffectEnum affectRecords) const {
  RequireOpen("PendingChanges");
  Sync();
  std::vector<RowChange> changes;
  for (uint32_t r : PendingRows(affectRecords, "PendingChanges")) changes.push_back(MakeChange(r));
  return changes;
}

void Recordset::UpdateBatch(AffectEnum affectRecords) {
  RequireOpen("UpdateBatch");
  Sync();
  CommitEdit();
  const std::vector<uint32_t> rows = PendingRows(affectRecords, "UpdateBatch");
  if (rows.empty()) return;
  RequireUpdatable("UpdateBatch");
  std::optional<Error> firstFailure;
  for (uint32_t r : rows) {
    RowChange change = MakeChange(r);
    if (source_) {
      try {
        source_->WriteChange(*this, change);
      } catch (const Error& e) {
        // A refused row is flagged as a conflict and stays pending; later rows are still written,
        // and the first error is rethrown at the end.
        table_->states[r] |= kRowConflict;
        if (!firstFailure) firstFailure = e;
        continue;
      }
    }
    StoreWritten(r, change);
  }
  if (firstFailure) throw *firstFailure;
}

void Recordset::CancelBatch(AffectEnum affectRecords) {
  RequireOpen("CancelBatch");
  Sync();
  // An edit in progress is discarded first; an AddNew row is removed along with it.
  CancelUpdate();
  Table& t = *table_;
  bool removed = false, restored = false;
  for (uint32_t r : PendingRows(affectRecords, "CancelBatch")) {
    uint8_t& state = t.states[r];
    const auto it = t.originals.find(r);
    // A pending new row is removed rather than restored.
    if (state & kRowNew) {
      state = kRowGone;
      removed = true;
    } else {
      // Saved original values are written back into the row's cells.
      if (it != t.originals.end() && !it->second.values.empty()) {
        for (int32_t f = 0; f < t.FieldCount(); ++f) t.Put(r, f, it->second.values[static_cast<size_t>(f)]);
      }
      if (state & kRowDeleted) restored = true;
      // A state of 0 leaves the row unmodified.
      state = 0;
    }
    if (it != t.originals.end()) t.originals.erase(it);
  }
  // Advancing the counters makes every recordset on the table resync; a restore forces a full
  // rebuild, since the row can return at any place in the view.
  if (removed) ++t.removals;
  if (restored) ++t.restores;
  Sync();
}

// ---- Loading ----------------------------------------------------------------------------------------

RecordsetLoader Recordset::Load(LoadMode mode) {
  RequireOpen("Load");
  if (edit_) ThrowAdoError(adErrIllegalOperation, "Load", "an edit is in progress");
  // Replace swaps in an empty copy of the columns, so the loaded rows take the place of the old
  // ones.
  if (mode == LoadMode::Replace) AttachTable(table_->EmptyCopy());
  Sync();
  // The loader appends rows to the table, and FinishLoad brings the view up to date afterwards.
  return RecordsetLoader(*this, *table_);
}

void Recordset::FinishLoad() {
  const bool wasEmpty = view_.empty();
  // With a filter or sort, the new rows must be placed by a rebuild; otherwise Sync appends them
  // in table order.
  if (criteria_ || filterGroup_ != adFilterNone || !filterRows_.empty() || !sortKeys_.empty()) {
    RebuildView(true);
  } else {
    Sync();
  }
  // A view that gains its first rows moves to the first record instead of staying at BOF.
  if (wasEmpty && !view_.empty()) MoveTo(0, adRsnMove);
}

}  // namespace corvana
