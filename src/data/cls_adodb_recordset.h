// CLS_ADODB_Recordset: one recordset behind a small surface, opened the same way from any
// connection, with field values that may be pictures, byte arrays or whole files.
//
// Opening. RsOpen takes any DataConnection: an SQLite3_Connection gives its own converted
// recordset (its Recordset(SQL), so the cursor settings here are not touched), an
// IMySQL5_Connection likewise through its DataConnection::Execute, which returns its converted
// recordset; any other connection (the in-memory one, opened with a connection string) opens the
// source on the wrapped recordset with a client-side static cursor.
//
// Errors of the wrapped recordset are not caught: they reach the caller as corvana::Error with the
// recordset library's numbers, and a member used without a recordset raises 91. Have_Records,
// reading sField and the picture members return quietly (False, Empty, nothing) when the recordset
// is closed or the value is Null.
//
// Binary values. A picture written to sField is stored as the bytes of a PNG file (lossless, keeps
// transparency); byte arrays and files are stored as they are, replacing the field's value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/data/recordset/connection.h>
#include <corvana/data/recordset/recordset.h>
#include <corvana/framework/event.h>
#include <corvana/framework/variant.h>
#include <corvana/render/picture.h>

namespace corvana {

class CLS_ADODB_Recordset {
 public:
  CLS_ADODB_Recordset();
  CLS_ADODB_Recordset(const CLS_ADODB_Recordset&) = delete;
  CLS_ADODB_Recordset& operator=(const CLS_ADODB_Recordset&) = delete;

  struct Events {
    // The wrapped recordset finished a move.
    Event<> MoveComplete;
  } on;

  // Opens StrSQL on CN and returns the record count.
  int32_t RsOpen(const std::shared_ptr<DataConnection>& CN, std::string_view StrSQL,
                 LockTypeEnum pLockType = adLockOptimistic);
  void CloseRecordset();
  const std::shared_ptr<Recordset>& DBRecordset() const { return recordset_; }
  void DBRecordset(std::shared_ptr<Recordset> recordset);

  void AddNew() { Rs().AddNew(); }
  void Update() { Rs().Update(); }
  void UpdateBatch() { Rs().UpdateBatch(); }
  void Delete() { Rs().Delete(); }
  void Cancel() { Rs().Cancel(); }
  void CancelBatch() { Rs().CancelBatch(); }
  void CancelUpdate() { Rs().CancelUpdate(); }
  void Requery() { Rs().Requery(); }
  void MoveFirst() { Rs().MoveFirst(); }
  void MovePrevious() { Rs().MovePrevious(); }
  void MoveNext() { Rs().MoveNext(); }
  void MoveLast() { Rs().MoveLast(); }
  void Find(std::string_view Criteria) { Rs().Find(Criteria); }

  int32_t AbsolutePosition() const { return Rs().AbsolutePosition(); }
  // BOF and EOF are C library macros, hence the spelling.
  bool Bof() const { return Rs().Bof(); }
  bool Eof() const { return Rs().Eof(); }
  int32_t RecordCount() const { return Rs().RecordCount(); }
  int32_t FieldCount() const { return Rs().Fields().Count(); }
  // True while the recordset is open.
  bool State() const { return recordset_ && recordset_->State() == adStateOpen; }
  Variant Filter() const { return Rs().Filter(); }
  void Filter(const Variant& criteria) { Rs().Filter(criteria); }
  // True unless both BOF and EOF (False when closed).
  bool Have_Records() const;

  Field& dbFields(const Variant& Index) const { return Rs().Fields().Item(Index); }
  // The value, Empty for Null (and when the recordset is closed).
  Variant sField(const Variant& Index) const;
  // A picture is stored as PNG bytes, a byte array as it is, anything else assigned.
  void sField(const Variant& Index, const Variant& value);

  void SaveImage(const Variant& Index, const std::string& StrFilename);
  // Writes the field's bytes to the file (nothing for Null); false when nothing was written.
  bool LoadFileFromRecordset(const Variant& Index, const std::string& StrFilename);
  // The field as a picture (null for Null or a closed recordset).
  PicturePtr PictureFromDB(const Variant& Index) const;
  // Puts the field's picture into `CtlImage`; false (and `CtlImage` unchanged) for Null.
  bool LoadPictureFromDB(const Variant& Index, Picture& CtlImage) const;
  static std::vector<uint8_t> ReadBinaryFromFile(const std::string& StrFilename);

  void OpenProcedures(const std::shared_ptr<DataConnection>& Conn);
  void OpenViews(const std::shared_ptr<DataConnection>& Conn);

 private:
  Recordset& Rs() const;

  std::shared_ptr<Recordset> recordset_;
  ScopedConnection moveHook_;
};

}  // namespace corvana
