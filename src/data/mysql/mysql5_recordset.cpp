/*
 * Wraps one query result as a forward-only cursor over rows held in memory. OpenRecordset drops
 * any earlier result and asks the connection for the rows, with stored queries expanded. It then
 * moves onto the first row. MySQLFetchRow advances, and Eof reports when no current row is left.
 * Every field accessor goes through Rows, which checks the index before returning the shared
 * Result. Failures to open are copied into errNo_/errDesc_.
 */
#include <corvana/data/mysql/mysql5_recordset.h>

#include <corvana/data/mysql/mysql5_connection.h>
#include <corvana/platform/error.h>

namespace corvana {

IMySQL5_Recordset::IMySQL5_Recordset() = default;
IMySQL5_Recordset::~IMySQL5_Recordset() = default;

bool IMySQL5_Recordset::OpenRecordset(std::string_view SQL, IMySQL5_Connection& Conn) {
  // Freeing first means a failed open never leaves the rows of an earlier open readable.
  MySQLFreeResult();
  errNo_ = 0;
  errDesc_.clear();
  result_ = Conn.QueryRows(SQL, IMySQL5_Connection::StatementText::ExpandStoredQueries);
  if (!result_) {
    errNo_ = Conn.ErrNo();
    errDesc_ = Conn.ErrorDesc();
    // A null result with no connection error still counts as failure, reported as
    // adErrObjectClosed.
    if (errNo_ == 0) {
      errNo_ = adErrObjectClosed;
      errDesc_ = "The statement returned no rows";
    }
    return false;
  }
  // The return value is ignored: an empty result simply leaves Eof() true.
  result_->FetchRow();
  return true;
}

bool IMySQL5_Recordset::MySQLFetchRow() { return result_ && result_->FetchRow(); }

bool IMySQL5_Recordset::Eof() const { return !result_ || !result_->HasRow(); }

int32_t IMySQL5_Recordset::FieldCount() const { return result_ ? result_->FieldCount() : 0; }

int64_t IMySQL5_Recordset::RecordCount() const { return result_ ? static_cast<int64_t>(result_->NumRows()) : 0; }

const mysql5::Result& IMySQL5_Recordset::Rows(int32_t index) const {
  // Also throws when nothing is open. It only validates the index; each accessor passes the same
  // index on to the Result.
  if (!result_ || index < 0 || index >= result_->FieldCount()) throw Error(kErrBadPropertyIndex, "Subscript out of range", "IMySQL5_Recordset");
  return *result_;
}

Variant IMySQL5_Recordset::FieldValue(int32_t Index) const { return Rows(Index).FieldValue(Index); }
std::vector<uint8_t> IMySQL5_Recordset::FieldBlobValue(int32_t Index) const { return Rows(Index).BlobValue(Index); }
int32_t IMySQL5_Recordset::FieldType(int32_t Index) const { return Rows(Index).FieldType(Index); }
int64_t IMySQL5_Recordset::FieldSize(int32_t Index) const { return Rows(Index).FieldSize(Index); }
DataTypeEnum IMySQL5_Recordset::FieldAdoType(int32_t Index) const { return Rows(Index).FieldAdoType(Index); }
int64_t IMySQL5_Recordset::FieldMaxLength(int32_t Index) const { return Rows(Index).FieldMaxLength(Index); }
int32_t IMySQL5_Recordset::FieldFlags(int32_t Index) const { return Rows(Index).FieldFlags(Index); }
std::string IMySQL5_Recordset::FieldName(int32_t Index) const { return Rows(Index).FieldName(Index); }

void IMySQL5_Recordset::MySQLFreeResult() { result_.reset(); }

}  // namespace corvana
