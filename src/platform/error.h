// Error: what the library raises. Number and description follow the host's error numbering
// (380 invalid property value, 381 index out of range, ...); source names the class or operation.
//
// Every number the library raises is named below, once; code names the constant, never the
// number. The numbers are the host's, so a caller that tests Number() against the host's tables
// keeps working: changing a value here changes what callers see. The descriptions beside them are
// the host's texts, which raises usually start with. The data classes' numbers (the recordset
// object model's adErr... values) and the socket numbers belong to those subsystems' own tables.
#pragma once

#include <stdexcept>
#include <string>

namespace corvana {

inline constexpr int kErrInvalidArgument = 5;           // "Invalid procedure call or argument"
inline constexpr int kErrOverflow = 6;                  // "Overflow"
inline constexpr int kErrOutOfMemory = 7;               // "Out of memory"
inline constexpr int kErrSubscriptOutOfRange = 9;       // "Subscript out of range"
inline constexpr int kErrDivisionByZero = 11;           // "Division by zero"
inline constexpr int kErrTypeMismatch = 13;             // "Type mismatch"
inline constexpr int kErrInternal = 51;                 // "Internal error"
inline constexpr int kErrNoSuchFile = 53;               // "File not found"
inline constexpr int kErrDeviceIO = 57;                 // "Device I/O error"
inline constexpr int kErrFileExists = 58;               // "File already exists"
inline constexpr int kErrPathAccess = 75;               // "Path/File access error"
inline constexpr int kErrPathNotFound = 76;             // "Path not found"
inline constexpr int kErrObjectNotSet = 91;             // "Object variable or With block variable not set"
inline constexpr int kErrInvalidUseOfNull = 94;         // "Invalid use of Null"
inline constexpr int kErrInvalidFileFormat = 321;       // "Invalid file format"
inline constexpr int kErrResourceNotFound = 326;        // "Resource with identifier ... not found"
inline constexpr int kErrBadPropertyValue = 380;        // "Invalid property value"
inline constexpr int kErrBadPropertyIndex = 381;        // "Invalid property array index"
inline constexpr int kErrPropertyReadOnly = 383;        // "Property is read-only"
inline constexpr int kErrAlreadyShown = 400;            // "Form already displayed; can't show modally"
inline constexpr int kErrCannotCreateObject = 429;      // "ActiveX component can't create object"
inline constexpr int kErrNotSupported = 438;            // "Object doesn't support this property or method"
inline constexpr int kErrDuplicateKey = 457;            // "This key is already associated with an element"
inline constexpr int kErrBadPicture = 481;              // "Invalid picture"
inline constexpr int kErrCannotOpenClipboard = 521;     // "Can't open Clipboard"
inline constexpr int kErrDuplicateControlName = 727;    // "There is already a control with the name"
inline constexpr int kErrElementNotFound = 35601;       // "Element not found"

class Error : public std::runtime_error {
 public:
  Error(int number, std::string description, std::string source = {})
      : std::runtime_error(description), number_(number), description_(std::move(description)),
        source_(std::move(source)) {}

  int Number() const { return number_; }
  const std::string& Description() const { return description_; }
  const std::string& Source() const { return source_; }

 private:
  int number_;
  std::string description_;
  std::string source_;
};

}  // namespace corvana
