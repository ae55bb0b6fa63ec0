// XlsxExport: the rows of a recordset as a spreadsheet workbook (.xlsx), for every export that
// hands data to a spreadsheet application.
//
// Layout. One worksheet. Row 1 holds the field names in bold; below it one row per record, in the
// order the recordset shows them (its filter and sort apply; its current position is not moved,
// the rows are read through a clone). Each column is as wide as its widest text (header included),
// measured in characters the way the spreadsheet measures column widths.
//
// Cells, by value:
//   Null, Empty               no cell
//   Boolean                   a logical cell (TRUE / FALSE)
//   numbers                   a number; Single values as their shortest decimal (0.1f is 0.1),
//                             whole numbers beyond +-2^53 as text, since a spreadsheet number is
//                             a double and would lose their last digits
//   Date                      a date cell: "yyyy-mm-dd" for date fields (adDBDate), "[h]:mm:ss"
//                             for time fields (adDBTime, hours beyond a day kept) and for times
//                             of day (serials below one) in generic date fields (adDate), otherwise
//                             "yyyy-mm-dd hh:mm:ss" (or "yyyy-mm-dd" for a midnight in a generic
//                             date field). Dates the spreadsheet cannot show (before 1 March 1900,
//                             where its calendar counts a 29 February 1900 that never was, and
//                             negative times) are written as text in the same layout.
//   String                    text, stored as text whatever it looks like ("=1+1", "007" stay
//                             text); malformed UTF-8 is replaced by U+FFFD so the file stays valid
//   byte arrays, binary fields "{BLOB}"
//   anything else             its text (CStr)
//
// Limits. A worksheet holds 1,048,576 rows (one is the header) and 16,384 columns, and a cell at
// most 32,767 characters; larger data is refused (error 5, naming the row and field) rather than
// cut, so a workbook never silently holds less than the recordset.
//
// Files. The workbook is built in a temporary file next to the target ("<file>.part") that replaces
// the target only when it is complete; on failure nothing is left behind and an existing target
// is untouched. Errors are thrown as corvana::Error: 75 when the file cannot be written, 5 for the
// limits above, 3704 for a closed recordset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace corvana {

class Recordset;

struct XlsxExportOptions {
  // At most 31 characters, none of []:*?/\ (error 5 otherwise).
  std::string sheetName = "Sheet1";
};

class XlsxExport {
 public:
  explicit XlsxExport(XlsxExportOptions options = {}) : options_(std::move(options)) {}

  void Write(Recordset& recordset, const std::string& fileName) const;

  // The limits of one worksheet.
  static constexpr int32_t kMaxRows = 1048576;
  static constexpr int32_t kMaxColumns = 16384;
  static constexpr size_t kMaxCellCharacters = 32767;

 private:
  XlsxExportOptions options_;
};

}  // namespace corvana
