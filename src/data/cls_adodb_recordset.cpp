/*
 * Wraps one shared Recordset, forwards its MoveComplete event, opens it from a connection
 * according to the connection's type name, and moves field values to and from pictures, byte
 * arrays and files. DBRecordset is the only place the held recordset changes, so the event hook
 * always follows the current one. The readers Have_Records, sField and PictureFromDB give an empty
 * result when State() is false. The members that go through Rs() raise the object-not-set error
 * when no recordset is held.
 */
#include <corvana/data/cls_adodb_recordset.h>

#include <corvana/data/sqlite/sqlite3_connection.h>
#include <corvana/data/sqlite/sqlite3_engine.h>

namespace corvana {

// Starts with a client-cursor recordset, so Rs() works before anything is opened.
CLS_ADODB_Recordset::CLS_ADODB_Recordset() {
  auto recordset = std::make_shared<Recordset>();
  recordset->CursorLocation(adUseClient);
  DBRecordset(std::move(recordset));
}

Recordset& CLS_ADODB_Recordset::Rs() const {
  if (!recordset_) throw Error{kErrObjectNotSet, "Object variable or With block variable not set", "CLS_ADODB_Recordset"};
  return *recordset_;
}

void CLS_ADODB_Recordset::DBRecordset(std::shared_ptr<Recordset> recordset) {
  // Disconnecting first keeps a replaced recordset from still raising MoveComplete on this object.
  moveHook_ = ScopedConnection();
  recordset_ = std::move(recordset);
  if (recordset_) moveHook_ = recordset_->on.MoveComplete += [this] { on.MoveComplete.Raise(); };
}

int32_t CLS_ADODB_Recordset::RsOpen(const std::shared_ptr<DataConnection>& CN, std::string_view StrSQL,
                                    LockTypeEnum pLockType) {
  if (!CN) throw Error{kErrObjectNotSet, "Object variable or With block variable not set", "RsOpen"};
  // The open recordset is closed first, even when the chosen branch then replaces it.
  CloseRecordset();
  const std::string type = CN->TypeName();
  // SQLite builds its own converted recordset and MySQL's Execute result is taken as it is. Any
  // other connection reopens the held recordset as a static client cursor with the given lock
  // type.
  if (type == "SQLite3_Connection") {
    auto& sqlite = dynamic_cast<SQLite3_Connection&>(*CN);
    std::shared_ptr<Recordset> converted = sqlite.Recordset(StrSQL);
    // A null result raises the SQLite connection's own error number and description.
    if (!converted) throw Error{sqlite.ErrorNo(), sqlite.ErrDescription(), "RsOpen"};
    DBRecordset(std::move(converted));
  } else if (type == "IMySQL5_Connection") {
    DBRecordset(CN->Execute(StrSQL));
  } else {
    if (!recordset_) DBRecordset(std::make_shared<Recordset>());
    recordset_->CursorLocation(adUseClient);
    recordset_->Open(Variant(StrSQL), CN, adOpenStatic, pLockType, -1);
  }
  // Counts whichever recordset is now held; a null from Execute leaves none, so Rs() raises here.
  return Rs().RecordCount();
}

void CLS_ADODB_Recordset::CloseRecordset() {
  if (recordset_ && recordset_->State() == adStateOpen) recordset_->Close();
}

bool CLS_ADODB_Recordset::Have_Records() const {
  if (!State()) return false;
  // Bof and Eof both true means the recordset has no rows.
  return !(recordset_->Bof() && recordset_->Eof());
}

Variant CLS_ADODB_Recordset::sField(const Variant& Index) const {
  if (!State()) return Variant();
  Variant value = recordset_->Fields().Item(Index).Value();
  // Null is given back as Empty.
  return value.IsNull() ? Variant() : value;
}

void CLS_ADODB_Recordset::sField(const Variant& Index, const Variant& value) {
  Field& field = Rs().Fields().Item(Index);
  // A Picture object is stored as its bytes; any other value is stored unchanged.
  if (std::shared_ptr<Picture> picture = value.IsObject() ? value.ObjectAs<Picture>() : nullptr) {
    field.Value(Variant(sqlite3_detail::PictureBytes(*picture)));
    return;
  }
  // A byte array replaces the value whole (appending it in chunks could join it to an earlier one).
  field.Value(value);
}

void CLS_ADODB_Recordset::SaveImage(const Variant& Index, const std::string& StrFilename) {
  Field& field = Rs().Fields().Item(Index);
  field.Value(Variant(sqlite3_detail::ReadFileBytes(StrFilename)));
}

bool CLS_ADODB_Recordset::LoadFileFromRecordset(const Variant& Index, const std::string& StrFilename) {
  const Variant value = Rs().Fields().Item(Index).Value();
  // A Null or Empty field writes no file and returns false.
  if (value.IsNull() || value.IsEmpty()) return false;
  const std::vector<uint8_t> bytes = VariantTo<std::vector<uint8_t>>(value);
  sqlite3_detail::WriteFileReplacing(StrFilename,
                                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

PicturePtr CLS_ADODB_Recordset::PictureFromDB(const Variant& Index) const {
  if (!State()) return nullptr;
  const Variant value = recordset_->Fields().Item(Index).Value();
  if (value.IsNull() || value.IsEmpty()) return nullptr;
  return std::make_shared<Picture>(Picture::FromBytes(VariantTo<std::vector<uint8_t>>(value)));
}

bool CLS_ADODB_Recordset::LoadPictureFromDB(const Variant& Index, Picture& CtlImage) const {
  PicturePtr picture = PictureFromDB(Index);
  if (!picture) return false;
  CtlImage = std::move(*picture);
  return true;
}

std::vector<uint8_t> CLS_ADODB_Recordset::ReadBinaryFromFile(const std::string& StrFilename) {
  return sqlite3_detail::ReadFileBytes(StrFilename);
}

void CLS_ADODB_Recordset::OpenProcedures(const std::shared_ptr<DataConnection>& Conn) {
  if (!Conn) throw Error{kErrObjectNotSet, "Object variable or With block variable not set", "OpenProcedures"};
  // The schema result replaces the held recordset and takes over the MoveComplete hook.
  DBRecordset(Conn->OpenSchema(adSchemaProcedures));
}

void CLS_ADODB_Recordset::OpenViews(const std::shared_ptr<DataConnection>& Conn) {
  if (!Conn) throw Error{kErrObjectNotSet, "Object variable or With block variable not set", "OpenViews"};
  DBRecordset(Conn->OpenSchema(adSchemaViews));
}

}  // namespace corvana
