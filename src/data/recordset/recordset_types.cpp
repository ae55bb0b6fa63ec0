/*
 * Maps the host library's error numbers to their standard messages and raises them as Error. It
 * also implements Properties as a vector of name/value entries, searched one by one with a
 * case-insensitive name comparison.
 */
#include <corvana/data/recordset/recordset_types.h>

#include <corvana/data/recordset/recordset_table.h>

namespace corvana {

// Numbers without a case get the generic "Unexpected error." text. These include
// adErrStillExecuting and kErrRowNotLocated.
std::string AdoErrorText(int32_t number) {
  switch (number) {
    case adErrInvalidArgument:
      return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
    case adErrOpeningFile: return "File could not be opened.";
    case adErrReadFile: return "File could not be read.";
    case adErrWriteFile: return "Write to file failed.";
    case adErrNoCurrentRecord:
      return "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
             "current record.";
    case adErrIllegalOperation: return "Operation is not allowed in this context.";
    case adErrFeatureNotAvailable: return "Object or provider is not capable of performing requested operation.";
    case adErrItemNotFound:
      return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case adErrObjectInCollection: return "Object is already in collection. Cannot append.";
    case adErrDataConversion: return "Application uses a value of the wrong type for the current operation.";
    case adErrObjectClosed: return "Operation is not allowed when the object is closed.";
    case adErrObjectOpen: return "Operation is not allowed when the object is open.";
    case adErrInvalidConnection:
      return "The connection cannot be used to perform this operation. It is either closed or invalid in this context.";
    case adErrMultipleStep: return "Multiple-step operation generated errors. Check each status value.";
    case kErrFileExists: return "File already exists";
    default: return "Unexpected error.";
  }
}

// The detail goes in parentheses after the standard text. Number 3265 with detail "Foo" gives
// "...name or ordinal. (Foo)". An empty detail leaves the standard text as it is.
void ThrowAdoError(int32_t number, std::string_view source, std::string_view detail) {
  std::string text = AdoErrorText(number);
  if (!detail.empty()) {
    text += " (";
    text += detail;
    text += ')';
  }
  throw Error(number, std::move(text), std::string(source));
}

// Scans the entries in order and returns the first whose name matches case-insensitively, or null
// when none does.
const Properties::Entry* Properties::Find(std::string_view name) const {
  for (const Entry& e : items_) {
    if (recordset_detail::CompareTextNoCase(e.name, name) == 0) return &e;
  }
  return nullptr;
}

Variant Properties::Item(std::string_view name) const {
  const Entry* e = Find(name);
  if (!e) ThrowAdoError(adErrItemNotFound, "Properties", name);
  return e->value;
}

Variant Properties::Item(int32_t index) const {
  // A negative or too-large ordinal raises 3265 with no detail.
  if (index < 0 || index >= Count()) ThrowAdoError(adErrItemNotFound, "Properties");
  return items_[static_cast<size_t>(index)].value;
}

const std::string& Properties::Name(int32_t index) const {
  if (index < 0 || index >= Count()) ThrowAdoError(adErrItemNotFound, "Properties");
  return items_[static_cast<size_t>(index)].name;
}

// An existing entry is overwritten in place, so it keeps the spelling and position of its first
// write. The const_cast is needed only because Find returns a const pointer into the non-const
// items_. A new name is appended, so ordinals follow first-write order.
void Properties::Item(std::string_view name, const Variant& value) {
  if (const Entry* e = Find(name)) {
    const_cast<Entry*>(e)->value = value;
    return;
  }
  items_.push_back(Entry{std::string(name), value});
}

void Properties::Remove(std::string_view name) {
  // Erases every case-insensitive match; an absent name does nothing. Later ordinals shift down by
  // one for each entry removed.
  std::erase_if(items_, [&](const Entry& e) { return recordset_detail::CompareTextNoCase(e.name, name) == 0; });
}

}  // namespace corvana
