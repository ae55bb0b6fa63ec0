// The error numbers of the SQLite classes beside the engine's own codes (1 SQLITE_ERROR, 26
// SQLITE_NOTADB "file is encrypted or is not a database", ...), as ErrorNo reports them.
#pragma once

#include <cstdint>

namespace corvana {

enum SQLite3ErrorNumber : int32_t {
  kSQLiteErrInvalidCall = 5,     // an argument the operation cannot use
  kSQLiteErrFileNotFound = 53,   // a file to read does not exist
  kSQLiteErrFileExists = 58,     // a copy would overwrite an existing file
  kSQLiteErrFileAccess = 75,     // a file cannot be read or written
  kSQLiteErrNotOpen = 3704,      // the database (or recordset) is not open
  kSQLiteErrBusy = 3711,         // a long operation of this connection is still running
};

}  // namespace corvana
