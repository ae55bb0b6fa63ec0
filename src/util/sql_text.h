// SQL text helpers: quoting values for SQL literals, dates as SQL literals, and connection strings
// for the common database providers.
//
// Quoting comes in two families, one per literal syntax:
//   - `Ado_ESC` / `EscX` follow standard SQL (SQL Server, Access/Jet, Oracle, SQLite): the only
//     special character inside '...' is the quote itself, written twice. Backslashes are ordinary
//     characters there, so they are left alone; doubling them would change the stored value.
//   - `EscapeString` follows MySQL's default literal syntax, where a backslash escapes the next
//     character. It writes backslash escapes for backslash, NUL, line feed, carriage return,
//     Ctrl+Z and the double quote, and doubles the single quote, so its result stays one literal
//     whether or not the server treats backslashes as escapes (NO_BACKSLASH_ESCAPES mode).
// A standard-SQL value sent to a MySQL server must go through `EscapeString`: under MySQL's default
// mode a trailing backslash would swallow the closing quote of an `Ado_ESC` literal.
//
// Connection strings keep the providers' well-known layouts. A value that would change the
// string's structure (a password with ";" in it, say) is quoted the way the string's grammar
// allows, so no value can add or override a keyword: OLE DB values in "..." ('...' when the value
// holds a double quote; inner quote characters doubled), ODBC values in {...} (inner "}" doubled).
// Values without such characters are written exactly as given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvana {

std::string AdDelimiter(std::string_view StrSource);
std::string Ado_ESC(std::string_view sData, bool AdDelimiter);
std::string EscX(std::string_view dirtystring, bool AddDelimiter);
std::string EscapeString(std::string_view s);

// Bytes as a hexadecimal literal, X'0A1B...', which standard SQL, SQLite and MySQL all read.
std::string HexLiteral(std::span<const uint8_t> bytes);

// The date part of a date (days since 30 December 1899; the fraction is the time of day and is
// ignored) as "yyyy-mm-dd", quoted when asked. No value gives an empty text, quoted or not.
// Throws corvana::Error 5 for dates outside the years 100 to 9999 and for NaN.
std::string MySQLDate(std::optional<double> IsDate, bool AddDelimiter);

std::string MSSQLConnString(std::string_view IpHost, std::string_view IpDatabaseName, std::string_view IpUserName,
                            std::string_view IpPassWord);
std::string MySQLConnString(std::string_view IpHost, std::string_view IpDatabaseName, std::string_view IpUserName,
                            std::string_view IpPassWord, int16_t IpPort, int32_t MyOption);
std::string OracleConnString(std::string_view hostname, std::string_view UserID, std::string_view Password);
// With an empty Password the database password is derived from the file name by the current
// rule (MsAccessPasswordRule).
std::string MsAccessConnString(std::string_view IpFileName, std::string_view Password);
std::string CsvConnString(std::string_view sFileName);

// The rule that turns an Access file name into its database password when none is given.
// The default rule takes the file's name without folder and extension ("C:\data\Stock.mdb" ->
// "Stock"). Anyone who knows the file name knows that password, so applications that protect
// their databases should install their own rule, or pass the password. The rule is per thread,
// like the rest of the global utilities; an empty function restores the default.
using MsAccessPasswordRule = std::function<std::string(std::string_view file_name)>;
void SetMsAccessPasswordRule(MsAccessPasswordRule rule);
std::string MsAccessDerivedPassword(std::string_view file_name);

}  // namespace corvana
