// The vocabulary shared by recordsets, fields and connections: the host recordset library's
// enumerations under their own names and numbers (callers and saved files use the numbers), the
// errors it raises, and the name -> value Properties collection that recordsets, fields and
// connections carry.
//
// Errors are corvana::Error with the host's numbers and texts, so code written against the host
// library recognises them:
//   3001  bad argument (malformed Filter/Find/Sort text, position or bookmark out of range)
//   3021  no current record (BOF, EOF, or the current record was deleted)
//   3251  the operation is not supported (an update on a read-only recordset, SQL on a
//         connection without an engine, a persistence format other than XML)
//   3265  no field or property of that name or ordinal
//   3367  a field of that name already exists
//   3219  not allowed in this state (Fields.Append on an open recordset, Close during an edit)
//   3704  the recordset or connection is closed
//   3705  the recordset is already open
//   3709  the connection is closed
//   3421  a value cannot be converted to the field's type
//   -2147217887  a value does not fit the field (longer than its size, Null where Null is refused)
//   3002 / 3003 / 3004  a file cannot be opened / read (or is not a saved recordset) / written
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/framework/variant.h>
#include <corvana/platform/error.h>

namespace corvana {

enum DataTypeEnum : int32_t {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adIDispatch = 9,
  adError = 10,
  adBoolean = 11,
  adVariant = 12,
  adIUnknown = 13,
  adDecimal = 14,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adBigInt = 20,
  adUnsignedBigInt = 21,
  adFileTime = 64,
  adGUID = 72,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adUserDefined = 132,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adChapter = 136,
  adPropVariant = 138,
  adVarNumeric = 139,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

enum FieldAttributeEnum : int32_t {
  adFldUnspecified = -1,
  adFldMayDefer = 0x2,
  adFldUpdatable = 0x4,
  adFldUnknownUpdatable = 0x8,
  adFldFixed = 0x10,
  adFldIsNullable = 0x20,
  adFldMayBeNull = 0x40,
  adFldLong = 0x80,
  adFldRowID = 0x100,
  adFldRowVersion = 0x200,
  adFldCacheDeferred = 0x1000,
  adFldIsChapter = 0x2000,
  adFldNegativeScale = 0x4000,
  adFldKeyColumn = 0x8000,
};

enum ObjectStateEnum : int32_t { adStateClosed = 0, adStateOpen = 1 };
enum CursorLocationEnum : int32_t { adUseNone = 1, adUseServer = 2, adUseClient = 3 };
enum CursorTypeEnum : int32_t {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};
enum LockTypeEnum : int32_t {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4,
};
enum CommandTypeEnum : int32_t {
  adCmdUnspecified = -1,
  adCmdText = 1,
  adCmdTable = 2,
  adCmdStoredProc = 4,
  adCmdUnknown = 8,
  adCmdFile = 256,
  adCmdTableDirect = 512,
};
enum EditModeEnum : int32_t { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
enum RecordStatusEnum : int32_t {
  adRecOK = 0,
  adRecNew = 0x1,
  adRecModified = 0x2,
  adRecDeleted = 0x4,
  adRecUnmodified = 0x8,
  adRecInvalid = 0x10,
  adRecCanceled = 0x100,
  adRecConcurrencyViolation = 0x800,
};
enum AffectEnum : int32_t { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3 };
enum SearchDirectionEnum : int32_t { adSearchBackward = -1, adSearchForward = 1 };
enum BookmarkEnum : int32_t { adBookmarkCurrent = 0, adBookmarkFirst = 1, adBookmarkLast = 2 };
enum PositionEnum : int32_t { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum FilterGroupEnum : int32_t {
  adFilterNone = 0,
  adFilterPendingRecords = 1,
  adFilterAffectedRecords = 2,
  adFilterFetchedRecords = 3,
  adFilterConflictingRecords = 5,
};
enum PersistFormatEnum : int32_t { adPersistADTG = 0, adPersistXML = 1 };
enum SchemaEnum : int32_t { adSchemaTables = 20, adSchemaColumns = 4, adSchemaProcedures = 16, adSchemaViews = 23 };
enum EventReasonEnum : int32_t {
  adRsnAddNew = 1,
  adRsnDelete = 2,
  adRsnUpdate = 3,
  adRsnUndoUpdate = 4,
  adRsnUndoAddNew = 5,
  adRsnUndoDelete = 6,
  adRsnRequery = 7,
  adRsnResynch = 8,
  adRsnClose = 9,
  adRsnMove = 10,
  adRsnFirstChange = 11,
  adRsnMoveFirst = 12,
  adRsnMoveNext = 13,
  adRsnMovePrevious = 14,
  adRsnMoveLast = 15,
};

// The host library's error numbers.
enum AdoErrorNumber : int32_t {
  adErrInvalidArgument = 3001,
  adErrOpeningFile = 3002,
  adErrReadFile = 3003,
  adErrWriteFile = 3004,
  adErrNoCurrentRecord = 3021,
  adErrIllegalOperation = 3219,
  adErrFeatureNotAvailable = 3251,
  adErrItemNotFound = 3265,
  adErrObjectInCollection = 3367,
  adErrDataConversion = 3421,
  adErrObjectClosed = 3704,
  adErrObjectOpen = 3705,
  adErrInvalidConnection = 3709,
  adErrStillExecuting = 3711,
  adErrMultipleStep = -2147217887,
};

// A change refused because the row it was read from has changed or gone in the table since: "Row
// cannot be located for updating. Some values may have been changed since it was last read."
inline constexpr int32_t kErrRowNotLocated = -2147217864;

// Raises the host's error `number` with its standard text; `detail`, when given, follows the text.
[[noreturn]] void ThrowAdoError(int32_t number, std::string_view source, std::string_view detail = {});
// The standard text of one of the numbers above.
std::string AdoErrorText(int32_t number);

// A collection of named values. Names compare without regard to case and keep the spelling of their
// first write. Reading a name that was never written raises 3265.
class Properties {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  bool Exists(std::string_view name) const { return Find(name) != nullptr; }
  Variant Item(std::string_view name) const;
  // Ordinal access (0-based), in the order the names were first written.
  Variant Item(int32_t index) const;
  const std::string& Name(int32_t index) const;
  // Writes the value, adding the name when it is new.
  void Item(std::string_view name, const Variant& value);
  void Remove(std::string_view name);
  void Clear() { items_.clear(); }

 private:
  struct Entry {
    std::string name;
    Variant value;
  };
  const Entry* Find(std::string_view name) const;
  std::vector<Entry> items_;
};

}  // namespace corvana
