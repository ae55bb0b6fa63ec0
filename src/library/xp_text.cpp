// The XP members of the utility layer: SQL text, connection strings, and the operations the utility
// component performs for XP (words, checksums, sorting, barcodes, escaping).
#include <charconv>
#include <optional>

#include <corvana/framework/xp.h>
#include <corvana/platform/error.h>
#include <corvana/render/my_functions.h>
#include <corvana/util/sql_text.h>

namespace corvana {

// Each SQL-text and connection-string member here forwards to the namespace-level function of the
// same name, so the escaping and string rules live in one place.
std::string XPGlobal::AdDelimiter(const std::string& StrSource) const { return corvana::AdDelimiter(StrSource); }
std::string XPGlobal::Ado_ESC(const std::string& sData, bool AdDelimiter) const {
  return corvana::Ado_ESC(sData, AdDelimiter);
}
std::string XPGlobal::EscX(const std::string& dirtystring, bool AddDelimiter) const {
  return corvana::EscX(dirtystring, AddDelimiter);
}

// Empty and Null both become the no-date form of corvana::MySQLDate. Any other value must pass
// IsDate and is passed on as its CDate serial.
std::string XPGlobal::MySQLDate(const Variant& IsDate, bool AddDelimiter) const {
  if (IsDate.IsEmpty() || IsDate.IsNull()) return corvana::MySQLDate(std::nullopt, AddDelimiter);
  // Text that is not a date must never reach the SQL as it stands.
  if (!corvana::IsDate(IsDate)) throw Error(kErrTypeMismatch, "Type mismatch", "XP.MySQLDate");
  return corvana::MySQLDate(CDate(IsDate).Serial(), AddDelimiter);
}

std::string XPGlobal::MSSQLConnString(const std::string& IpHost, const std::string& IpDatabaseName,
                                      const std::string& IpUserName, const std::string& IpPassWord) const {
  return corvana::MSSQLConnString(IpHost, IpDatabaseName, IpUserName, IpPassWord);
}
std::string XPGlobal::MySQLConnString(const std::string& IpHost, const std::string& IpDatabaseName,
                                      const std::string& IpUserName, const std::string& IpPassWord, int16_t IpPort,
                                      int32_t MyOption) const {
  return corvana::MySQLConnString(IpHost, IpDatabaseName, IpUserName, IpPassWord, IpPort, MyOption);
}
std::string XPGlobal::OracleConnString(const std::string& hostname, const std::string& UserID,
                                       const std::string& Password) const {
  return corvana::OracleConnString(hostname, UserID, Password);
}
std::string XPGlobal::MsAccessConnString(const std::string& IpFileName, const std::string& Password) const {
  return corvana::MsAccessConnString(IpFileName, Password);
}
std::string XPGlobal::CsvConnString(const std::string& sFileName) const { return corvana::CsvConnString(sFileName); }

namespace {

// The amount as decimal text for the component: integers exactly, floating values in their shortest
// exact form (so 0.1 stays "0.1"), text as it stands.
std::string AmountText(const Variant& value) {
  // Text passes unchanged, so parsing it and rejecting bad text happen in the component. Numbers
  // are turned into text here.
  switch (value.VarType()) {
    case vbString:
      return CStr(value);
    case vbSingle:
    case vbDouble:
    case vbCurrency:
    case vbDate: {
      char buffer[64];
      const double d = CDbl(value);
      // Fixed notation never uses an exponent, so 1e20 comes out as all its digits. A value that
      // needs more than 64 characters fails with errc::value_too_large and is reported as
      // Overflow.
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
      if (ec != std::errc()) throw Error(kErrOverflow, "Overflow", "XP");
      return std::string(buffer, end);
    }
    default:
      // Null is rejected before conversion. Every remaining type goes through CLngLng and is
      // written as a plain integer.
      if (value.IsNull()) throw Error(kErrInvalidUseOfNull, "Invalid use of Null", "XP");
      return std::to_string(CLngLng(value));
  }
}

}  // namespace

// Both amount members first turn the Variant into decimal text and then ask the thread's current
// utility component. AmountToWord wants words, and Terbilang wants the Indonesian form.
std::string XPGlobal::AmountToWord(const Variant& sValue) const {
  return CurrentMyFunctions().AmountToWords(AmountText(sValue));
}
std::string XPGlobal::Terbilang(const Variant& Angka) const {
  return CurrentMyFunctions().AmountToWordsIndonesian(AmountText(Angka));
}
std::string XPGlobal::CRC32FromString(const std::string& sValue) const {
  return CurrentMyFunctions().Crc32Text(sValue);
}
// The component does the sorting. The vectors are handed over as spans, so TheArray and TheIndex
// are reordered in place between LowerBound and UpperBound.
void XPGlobal::SortArray(std::vector<std::string>& TheArray, std::vector<int32_t>& TheIndex, int32_t LowerBound,
                         int32_t UpperBound) const {
  CurrentMyFunctions().SortStrings(TheArray, TheIndex, LowerBound, UpperBound);
}
void XPGlobal::GenerateBarcode39(Surface& DestPic, const std::string& StrCaption, int16_t X, int16_t Y, int16_t EndX,
                                 int16_t BarHeight, int16_t LabelPosition) const {
  CurrentMyFunctions().DrawCode39(DestPic, StrCaption, X, Y, EndX, BarHeight, LabelPosition);
}
// A new hashing object is made for each call just to use its escaping. It is a temporary,
// destroyed at the end of the statement.
std::string XPGlobal::EscapeString(const std::string& s) const {
  return CurrentMyFunctions().NewHashingObject()->EscapeString(s);
}

}  // namespace corvana
