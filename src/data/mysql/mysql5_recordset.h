// IMySQL5_Recordset: a forward-only reader over the rows of one query, for callers that walk a
// result row by row without building a recordset.
//
//   IMySQL5_Recordset rs;
//   if (rs.OpenRecordset("SELECT id, name FROM t", cn)) {
//     while (!rs.Eof()) { use(rs.FieldValue(0), rs.FieldName(1)); rs.MySQLFetchRow(); }
//   }
//
// OpenRecordset runs the query (stored "VIEW" queries expanded), keeps all its rows and stands on
// the first one (Eof() at once when there is none). MySQLFetchRow moves to the next row and
// returns whether there is one. Field indexes are 0-based. The rows stay readable after the
// connection closes. Failures are stored in ErrNo/ErrorDesc and on the connection; nothing throws
// except a field index out of range (381) or reading a field at Eof (3021).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/data/mysql/mysql5_bridge.h>
#include <corvana/framework/variant.h>

namespace corvana {

class IMySQL5_Connection;

class IMySQL5_Recordset {
 public:
  IMySQL5_Recordset();
  ~IMySQL5_Recordset();
  IMySQL5_Recordset(const IMySQL5_Recordset&) = delete;
  IMySQL5_Recordset& operator=(const IMySQL5_Recordset&) = delete;

  bool OpenRecordset(std::string_view SQL, IMySQL5_Connection& Conn);
  bool MySQLFetchRow();
  // EOF is a C library macro, hence the spelling.
  bool Eof() const;
  int32_t FieldCount() const;
  int64_t RecordCount() const;
  // The value as the field's recordset type (FieldAdoType); Null for Null.
  Variant FieldValue(int32_t Index) const;
  std::vector<uint8_t> FieldBlobValue(int32_t Index) const;
  // The protocol's type code (MYSQL_TYPE_...).
  int32_t FieldType(int32_t Index) const;
  // The declared width in bytes.
  int64_t FieldSize(int32_t Index) const;
  DataTypeEnum FieldAdoType(int32_t Index) const;
  // The longest value of the column in this result, in bytes.
  int64_t FieldMaxLength(int32_t Index) const;
  // The protocol's column flags (NOT_NULL 1, PRI_KEY 2, UNIQUE_KEY 4, ..., AUTO_INCREMENT 512).
  int32_t FieldFlags(int32_t Index) const;
  std::string FieldName(int32_t Index) const;
  void MySQLFreeResult();

  int32_t ErrNo() const { return errNo_; }
  const std::string& ErrorDesc() const { return errDesc_; }

 private:
  const mysql5::Result& Rows(int32_t index) const;

  std::unique_ptr<mysql5::Result> result_;
  int32_t errNo_ = 0;
  std::string errDesc_;
};

}  // namespace corvana
