// Recordset: the table-shaped data every data-bound part of the library shares, held in memory.
//
// Storage. The rows live in a table of typed columns shared by a recordset and its clones: numbers,
// dates, Booleans and currency in slots as narrow as their type (a flag takes a byte, a Long four)
// with a Null bit; text in an arena of large blocks with a pointer and length per cell, so no cell
// owns a heap object; binary and variant columns as Variants. A Variant is made only when a
// caller reads Field.Value. Rows never move: a row's number is its identity (the bookmark is that
// number + 1, as a Double), and each recordset sees the rows through its own view, a vector of row
// numbers built by Filter and Sort. Deleted rows stay in the table, invisible, until the table is
// replaced (Close, a Requery whose source reloads, LoadMode::Replace).
//
// Position. The current record is an index into the view; BOF is "before the first", EOF "after
// the last"; an empty view is both. AbsolutePosition is 1-based, adPosBOF/adPosEOF outside.
// Moving from a deleted current record drops it from the view first, so MoveNext after Delete
// lands on the record that followed it and MovePrevious on the one before. Moves past the ends
// stop at BOF/EOF; a move that starts there in the same direction raises 3021, as do MoveFirst
// and MoveLast on an empty recordset.
//
// Editing (EditMode):
//
//   state            | AddNew            | Field.Value = v   | Update          | CancelUpdate   | a move
//   adEditNone       | -> adEditAdd      | -> adEditInProgr. | nothing         | nothing        | moves
//   adEditInProgress | Update, then add  | edits             | store -> None   | discard -> None| Update, then moves
//   adEditAdd        | Update, then add  | edits             | store -> None   | drop the row   | Update, then moves
//   adEditDelete     | adds              | 3021              | nothing         | nothing        | leaves the row
//
// AddNew appends a row at the end of the table and of the view and makes it current. With lock
// type adLockBatchOptimistic (the default for recordsets this library builds) Update and Delete
// only mark rows pending (adRecNew, adRecModified with their original values, adRecDeleted);
// UpdateBatch writes the pending rows to the attached RecordsetSource, if any, and marks them
// written (adRecOK); CancelBatch restores them. With adLockOptimistic or adLockPessimistic Update
// and Delete write through at once. adLockReadOnly refuses every change with 3251.
//
// Clones share the table: a change made through one is seen by all; rows added through any of
// them appear at the end of every view; each clone has its own position, filter and sort.
// A Requery whose source reloads gives that recordset a fresh table and leaves its clones with the
// old one.
//
// Filter and Find take criteria in the usual syntax: comparisons (=, <>, <, >, <=, >=, LIKE) of a
// field (plain name or [bracketed]) with a literal ('text' with '' for a quote, #date#, numbers,
// True/False, Null), joined by AND and OR (AND binds tighter) and grouped in parentheses. Text
// compares without regard to case. LIKE takes * or % for any run of characters and _ or ? for one.
// Field = Null and Field <> Null (and IS [NOT] NULL) test for Null; any other comparison with Null
// is false. Malformed criteria raise 3001 and unknown fields 3265, leaving the recordset as it was.
// Filter also takes adFilterNone, adFilterPendingRecords, adFilterFetchedRecords,
// adFilterConflictingRecords or an array of bookmarks. Setting a filter moves to the first record.
//
// Sort takes "Field [ASC|DESC], Other ..." and is stable (equal keys keep their order); Null sorts
// first ascending and last descending; text sorts without regard to case. The current record
// stays current. "" returns to the table's order.
//
// Events: on.MoveComplete(reason) after every change of the current record (moves, Find, Filter,
// Sort, AddNew, CancelUpdate of an AddNew, Requery, opening a saved recordset, the first rows a
// loader brings) and after Delete. A handler may destroy the recordset.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <corvana/data/recordset/field.h>
#include <corvana/data/recordset/recordset_types.h>
#include <corvana/framework/date.h>
#include <corvana/framework/event.h>
#include <corvana/framework/variant.h>

namespace corvana {

class DataConnection;
class Recordset;

namespace recordset_detail {
class Table;
class Column;
class Criteria;
struct EditBuffer;

// Where a loader stores one field's cells: the free capacity of its column, and what the inline
// paths of RecordsetLoader may store there without the field's general conversion.
struct LoaderLane {
  unsigned char* next = nullptr;  // the slot column's free capacity
  unsigned char* end = nullptr;
  int64_t minInt = 0;  // kInt: the type's range
  int64_t maxInt = 0;
  size_t textBytes = 0;  // kText: values up to this many bytes fit the field's size unchecked
  uint32_t width = 8;    // bytes per cell: the low bytes of the int64, or a double's 8
  enum Kind : uint8_t { kOther, kInt, kBool, kReal, kDate, kText } kind = kOther;
};
}  // namespace recordset_detail

// One pending change, as UpdateBatch (or an immediate Update/Delete) hands it to the source.
struct RowChange {
  Variant bookmark;
  RecordStatusEnum status = adRecModified;  // adRecNew, adRecModified or adRecDeleted
  // One value per field: the values to store (new and modified rows) or the last values (deleted).
  std::vector<Variant> values;
  // The values as read from the source (modified and deleted rows; empty for new rows).
  std::vector<Variant> originals;
  // Per field: written since the row was read (new rows: every field that was assigned).
  std::vector<bool> changed;
};

// The data source behind a recordset (a database table, say). Attached by the class that filled
// the recordset; a recordset without one keeps its changes in memory only.
class RecordsetSource {
 public:
  virtual ~RecordsetSource() = default;
  // Writes one change. The source may fill values it chose (an identity key) into change.values;
  // the recordset stores them. Raising corvana::Error refuses the change, which stays pending.
  virtual void WriteChange(const Recordset& recordset, RowChange& change) = 0;
  // Reloads the rows (Requery): typically recordset.Load(LoadMode::Replace) and the rows of a new
  // query. The default keeps the rows as they are.
  virtual void Requery(Recordset& recordset);
};

enum class LoadMode { Append, Replace };

// Fast filling by data sources: cells in field order, one row at a time. Loaded rows are stored
// rows (adRecUnmodified), not pending changes. A cell that cannot be converted raises 3421 and is
// not written, so the caller may write another value (Null, say) for it. Use the loader alone: no
// other calls on the recordset until Finish (or the loader's end), which adds the rows to the view
// (re-applying filter and sort when there are any) and, when the view was empty, moves to the first
// record. A row left unfinished (an exception, or Finish in the middle of a row) is discarded.
class RecordsetLoader {
 public:
  RecordsetLoader(RecordsetLoader&& other) noexcept;
  RecordsetLoader& operator=(RecordsetLoader&&) = delete;
  ~RecordsetLoader();

  void Reserve(size_t rows);
  RecordsetLoader& Null();
  RecordsetLoader& Int(int64_t value) {
    if (Lane* lane = FastLane(Lane::kInt); lane && value >= lane->minInt && value <= lane->maxInt) [[likely]] {
      return Store(*lane, value);
    }
    return SlowInt(value);
  }
  RecordsetLoader& Real(double value) {
    if (Lane* lane = FastLane(Lane::kReal)) [[likely]] {
      return Store(*lane, std::bit_cast<int64_t>(value));
    }
    return SlowReal(value);
  }
  RecordsetLoader& Bool(bool value) {
    if (Lane* lane = FastLane(Lane::kBool)) [[likely]] {
      return Store(*lane, value ? 1 : 0);
    }
    return SlowBool(value);
  }
  RecordsetLoader& Date(corvana::Date value) {
    if (Lane* lane = FastLane(Lane::kDate); lane && value.InRange()) [[likely]] {
      return Store(*lane, std::bit_cast<int64_t>(value.Serial()));
    }
    return SlowDate(value);
  }
  RecordsetLoader& Text(std::string_view value);
  RecordsetLoader& Bytes(std::span<const uint8_t> value);
  RecordsetLoader& Value(const Variant& value);
  // Ends the row; cells not given are Null.
  void EndRow() {
    if (column_ == laneCount_) [[likely]] {
      column_ = 0;
      ++rows_;
      return;
    }
    FillRow();
  }
  void Finish();
  size_t RowsLoaded() const { return rows_; }

 private:
  friend class Recordset;
  using Lane = recordset_detail::LoaderLane;
  RecordsetLoader(Recordset& recordset, recordset_detail::Table& table);

  Lane* FastLane(Lane::Kind kind) {
    if (column_ >= laneCount_) [[unlikely]] {
      return nullptr;
    }
    Lane& lane = lanes_[static_cast<size_t>(column_)];
    return lane.kind == kind && lane.next != lane.end ? &lane : nullptr;
  }
  RecordsetLoader& Store(Lane& lane, int64_t bits) {
    switch (lane.width) {
      case 1: *lane.next = static_cast<unsigned char>(bits); break;
      case 2: std::memcpy(lane.next, &bits, 2); break;
      case 4: std::memcpy(lane.next, &bits, 4); break;
      default: std::memcpy(lane.next, &bits, 8); break;
    }
    lane.next += lane.width;
    ++column_;
    return *this;
  }
  RecordsetLoader& SlowInt(int64_t value);
  RecordsetLoader& SlowReal(double value);
  RecordsetLoader& SlowBool(bool value);
  RecordsetLoader& SlowDate(corvana::Date value);
  // The column behind the current lane, its size brought up to date (before storing out of line).
  recordset_detail::Column& SyncLane(int32_t field);
  // Points the lane at its column's free capacity again (after storing out of line).
  void RefreshLane(int32_t field);
  void SyncAll();
  void RefreshAll();
  void FillRow();  // EndRow with cells missing
  void DiscardPartialRow() noexcept;

  Recordset* recordset_;
  recordset_detail::Table* table_;
  std::vector<Lane> lanes_;
  int32_t laneCount_ = 0;
  int32_t column_ = 0;
  size_t rows_ = 0;        // the table learns of them (their row state) at Finish
  bool finished_ = false;
};

class Recordset {
 public:
  Recordset();
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  struct Events {
    Event<EventReasonEnum> MoveComplete;
  } on;

  // ---- Opening and closing ----
  // Without a source: opens the fields appended with Fields().Append, empty. A String source with
  // no connection, or with options adCmdFile, names a file saved by Save. Any other source goes to
  // the connection (DataConnection::OpenRecordset). 3705 when already open.
  void Open(const Variant& source = Variant(), std::shared_ptr<DataConnection> activeConnection = nullptr,
            CursorTypeEnum cursorType = adOpenUnspecified, LockTypeEnum lockType = adLockUnspecified,
            int32_t options = adCmdUnspecified);
  // Opens a recordset saved by Save from a stream.
  void Open(std::istream& savedXml, LockTypeEnum lockType = adLockUnspecified);
  // Closes; the field definitions stay. 3219 while an edit is in progress in immediate mode
  // (batch mode drops the pending changes, as the host does).
  void Close();
  int32_t State() const { return open_ ? adStateOpen : adStateClosed; }
  // A recordset over the same rows, positioned on the first one, without filter or sort.
  std::shared_ptr<Recordset> Clone(LockTypeEnum lockType = adLockUnspecified);
  // Re-reads the source (RecordsetSource::Requery), re-applies filter and sort, moves first.
  void Requery(int32_t options = -1);
  // Nothing runs asynchronously here, so there is never anything to cancel.
  void Cancel() {}
  // Writes the rows visible through the filter, in view order, as recordset XML. A file that
  // already exists is not overwritten (error 58). adPersistADTG raises 3251.
  void Save(const std::string& destination, PersistFormatEnum persistFormat = adPersistXML);
  void Save(std::ostream& out, PersistFormatEnum persistFormat = adPersistXML);

  // ---- Settings ----
  CursorLocationEnum CursorLocation() const { return cursorLocation_; }
  void CursorLocation(CursorLocationEnum value);
  CursorTypeEnum CursorType() const { return cursorType_; }
  void CursorType(CursorTypeEnum value);
  LockTypeEnum LockType() const { return lockType_; }
  void LockType(LockTypeEnum value);
  const std::shared_ptr<DataConnection>& ActiveConnection() const { return connection_; }
  // Setting no connection disconnects: the source is detached and changes stay in memory.
  void ActiveConnection(std::shared_ptr<DataConnection> connection);
  // The command text or file name the recordset was opened from.
  const std::string& Source() const { return sourceText_; }
  corvana::Properties& Properties() { return properties_; }

  // ---- Fields ----
  corvana::Fields& Fields() { return fields_; }
  const corvana::Fields& Fields() const { return fields_; }
  template <class K>
  corvana::Field& operator[](const K& key) const {
    return fields_.Item(key);
  }

  // ---- Position ----
  // EOF is a C library macro, so both flags are spelled Bof and Eof.
  bool Bof() const;
  bool Eof() const;
  int32_t RecordCount() const;
  int32_t AbsolutePosition() const;
  void AbsolutePosition(int32_t position);
  Variant Bookmark() const;
  void Bookmark(const Variant& bookmark);
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  // start: a bookmark (Double), or adBookmarkCurrent/First/Last as a whole number.
  void Move(int32_t numRecords, const Variant& start = Variant());
  // Searches from the current record (or start), skipping skipRecords first; lands on the match,
  // or on EOF (forward) / BOF (backward) when there is none.
  void Find(std::string_view criteria, int32_t skipRecords = 0, SearchDirectionEnum searchDirection = adSearchForward,
            const Variant& start = Variant());
  Variant Filter() const { return filter_; }
  void Filter(const Variant& criteria);
  void Filter(FilterGroupEnum group);
  const std::string& Sort() const { return sortText_; }
  void Sort(std::string_view sortText);

  // ---- Editing ----
  void AddNew();
  // Adds a record with the given fields (a name, ordinal or array of them) set to the values.
  void AddNew(const Variant& fieldList, const Variant& values);
  void Update();
  void Update(const Variant& fieldList, const Variant& values);
  void CancelUpdate();
  // adAffectCurrent deletes the current record, adAffectGroup every record visible through the filter.
  void Delete(AffectEnum affectRecords = adAffectCurrent);
  void UpdateBatch(AffectEnum affectRecords = adAffectAll);
  void CancelBatch(AffectEnum affectRecords = adAffectAll);
  EditModeEnum EditMode() const;
  // RecordStatusEnum flags of the current record. 3021 at BOF/EOF.
  int32_t Status() const;

  // ---- For data sources ----
  // Fills an open recordset (3704 when closed). LoadMode::Replace first drops every row, pending
  // changes included, and resets the position.
  RecordsetLoader Load(LoadMode mode = LoadMode::Append);
  void AttachSource(std::shared_ptr<RecordsetSource> source) { source_ = std::move(source); }
  const std::shared_ptr<RecordsetSource>& AttachedSource() const { return source_; }
  // The pending changes (rows added, modified or deleted and not yet written), in row order.
  std::vector<RowChange> PendingChanges(AffectEnum affectRecords = adAffectAll) const;

 private:
  friend class Field;
  friend class corvana::Fields;
  friend class RecordsetLoader;
  friend class DataConnection;

  // Private helpers are hidden from the library's exports: they are called on every move and
  // field read, and hidden functions are called directly (and inlined) instead of through the
  // dynamic linker's tables.
#define CORVANA_INTERNAL [[gnu::visibility("hidden")]]
  // Field access (Field forwards here).
  recordset_detail::Table& TableRef() const { return *table_; }
  CORVANA_INTERNAL Variant FieldValue(int32_t field) const;
  void SetFieldValue(int32_t field, const Variant& value);
  Variant FieldOriginalValue(int32_t field) const;
  Variant FieldUnderlyingValue(int32_t field) const;
  Variant FieldChunk(int32_t field, int32_t length);
  void FieldAppendChunk(int32_t field, const Variant& data);
  CORVANA_INTERNAL Field& FieldObject(int32_t index) const;

  CORVANA_INTERNAL void RequireOpen(std::string_view operation) const;
  void RequireUpdatable(std::string_view operation) const;
  CORVANA_INTERNAL uint32_t CurrentRow(std::string_view operation) const;  // 3021 without a current record
  CORVANA_INTERNAL bool HasCurrent() const;
  CORVANA_INTERNAL bool CurrentGone() const;
  recordset_detail::EditBuffer& BeginEdit(std::string_view operation);
  CORVANA_INTERNAL void CommitEdit();
  void AssignFields(const Variant& fieldList, const Variant& values, std::string_view operation);
  void DeleteRow(uint32_t row);
  RowChange MakeChange(uint32_t row) const;
  void StoreWritten(uint32_t row, const RowChange& change);
  std::vector<uint32_t> PendingRows(AffectEnum affectRecords, std::string_view operation) const;

  // View maintenance.
  enum class ViewCheck { Position, Rows };
  // Asserts the view's invariants in debug builds: the position lies in [-1, size] (BOF .. EOF);
  // with Rows also that the view lists live table rows, each once, all visible but the current one
  // (a record deleted while current stays until the next move), and has seen the table's changes.
  void CheckView(ViewCheck depth) const;
  CORVANA_INTERNAL void Sync() const;
  void SyncChanges() const;  // Sync's work when the table changed
  void RebuildView(bool keepCurrent) const;
  bool PassesFilter(uint32_t row) const;
  std::vector<uint32_t> FilteredRows() const;
  CORVANA_INTERNAL bool DropCurrentIfGone();
  CORVANA_INTERNAL void ResetChunks();
  CORVANA_INTERNAL bool RaiseMoveComplete(EventReasonEnum reason);
  CORVANA_INTERNAL void MoveTo(int64_t index, EventReasonEnum reason);
  int64_t IndexOfRow(uint32_t row) const;
  uint32_t RowOfBookmark(const Variant& bookmark, std::string_view operation) const;
  int64_t StartIndex(const Variant& start, std::string_view operation) const;
  void AttachTable(std::shared_ptr<recordset_detail::Table> table);
  void FinishLoad();

  std::shared_ptr<recordset_detail::Table> table_;
  // Visible rows in order, the current index and what of the table they reflect; mutable because a
  // clone's changes are folded in lazily on the next read.
  mutable std::vector<uint32_t> view_;
  mutable int64_t position_ = -1;
  mutable uint64_t seenRemovals_ = 0;
  mutable uint64_t seenRestores_ = 0;
  mutable uint32_t seenRows_ = 0;
  bool open_ = false;

  Variant filter_;
  std::unique_ptr<recordset_detail::Criteria> criteria_;
  FilterGroupEnum filterGroup_ = adFilterNone;
  std::vector<uint32_t> filterRows_;  // a bookmark filter, sorted
  std::string sortText_;
  std::vector<std::pair<int32_t, bool>> sortKeys_;  // field, descending

  std::unique_ptr<recordset_detail::EditBuffer> edit_;
  uint32_t rowBeforeAdd_ = UINT32_MAX;
  bool bofBeforeAdd_ = false;
  struct ChunkState {
    int32_t field = -1;
    uint32_t row = UINT32_MAX;
    size_t offset = 0;
  } chunk_;
  int32_t appendChunkField_ = -1;

  CursorLocationEnum cursorLocation_ = adUseClient;
  CursorTypeEnum cursorType_ = adOpenStatic;
  LockTypeEnum lockType_ = adLockBatchOptimistic;
  std::shared_ptr<DataConnection> connection_;
  std::shared_ptr<RecordsetSource> source_;
  std::string sourceText_;
  corvana::Properties properties_;
  corvana::Fields fields_;
  mutable std::vector<std::unique_ptr<Field>> fieldObjects_;
  Liveness liveness_;
#undef CORVANA_INTERNAL
};

}  // namespace corvana
