// The error numbers of the SQLite classes beside the engine's own codes (1 SQLITE_ERROR, 26
// SQLITE_NOTADB "file is encrypted or is not a database", ...), as ErrorNo reports them, and the
// way their members turn failures into a stored error instead of an exception.
#pragma once

#include <cstdint>
#include <exception>
#include <new>

#include <corvana/data/recordset/recordset_types.h>
#include <corvana/framework/event.h>
#include <corvana/platform/error.h>

namespace corvana {

// The classes' names for the host's numbers (platform/error.h, the recordset's adErr... table).
enum SQLite3ErrorNumber : int32_t {
  kSQLiteErrInvalidCall = kErrInvalidArgument,  // an argument the operation cannot use
  kSQLiteErrFileNotFound = kErrNoSuchFile,      // a file to read does not exist
  kSQLiteErrFileExists = kErrFileExists,        // a copy would overwrite an existing file
  kSQLiteErrFileAccess = kErrPathAccess,        // a file cannot be read or written
  kSQLiteErrNotOpen = adErrObjectClosed,        // the database (or recordset) is not open
  kSQLiteErrBusy = adErrStillExecuting,         // a long operation of this connection is still running
};

// Runs a member's work. A failure is handed to `report` as an Error (unless the object died in the
// meantime, through an event handler) and the member returns `failed`.
template <class R, class F, class Report>
R StoreFailures(const Liveness& liveness, R failed, F&& body, Report&& report) {
  Liveness::Guard alive = liveness.Watch();
  try {
    return body();
  } catch (const Error& e) {
    if (alive) report(e);
  } catch (const std::bad_alloc&) {
    if (alive) report(Error{kErrOutOfMemory, "Out of memory"});
  } catch (const std::exception& e) {
    if (alive) report(Error{kSQLiteErrInvalidCall, e.what()});
  }
  return failed;
}

}  // namespace corvana
