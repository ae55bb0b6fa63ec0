/*
 * Turns values into SQL literal text and connection strings. Literal quoting either doubles single
 * quotes (Ado_ESC, EscX) or writes MySQL backslash escapes (EscapeString), and MySQLDate turns the
 * host's day numbers into calendar text through CivilFromDays. The connection-string builders fill
 * fixed provider layouts and pass each text value through OleDbValue or OdbcValue, which return
 * plain values unchanged and quote the rest. MsAccessConnString falls back to
 * MsAccessDerivedPassword, which uses the calling thread's rule from SetMsAccessPasswordRule, or
 * the file's bare name when none is set.
 */
#include <corvana/util/sql_text.h>

#include <cmath>
#include <cstdio>

#include <corvana/platform/error.h>
#include <corvana/util/hex.h>

namespace corvana {

namespace {

// Copies byte by byte, putting `to` in place of each `from`, so "O'Brien" with ' to '' gives
// "O''Brien"; with an ASCII `from`, UTF-8 multi-byte sequences pass unchanged because none of
// their bytes can match.
std::string ReplaceAll(std::string_view text, char from, std::string_view to) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == from) out += to;
    else out += c;
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

// The six ASCII blanks, tested directly, so the result never depends on the locale as
// std::isspace's can.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool HasEdgeSpace(std::string_view v) { return !v.empty() && (IsSpace(v.front()) || IsSpace(v.back())); }

// An OLE DB connection-string value. Unquoted, a ";" ends the value and a leading quote starts a
// quoted one; quoting is needed exactly then (and for edge blanks, which the parser trims).
std::string OleDbValue(std::string_view v) {
  bool needs = HasEdgeSpace(v);
  for (char c : v) {
    if (c == ';' || c == '"' || c == '\'' || static_cast<unsigned char>(c) < 0x20) needs = true;
  }
  if (!needs) return std::string(v);
  // Single quotes are chosen only for a value holding a double quote and no single quote,
  // otherwise double quotes: a"b becomes 'a"b', and a"b'c becomes "a""b'c".
  const char quote = v.find('"') != std::string_view::npos && v.find('\'') == std::string_view::npos ? '\'' : '"';
  std::string out(1, quote);
  for (char c : v) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

// An ODBC connection-string value: braces protect ";" and edge blanks; a "}" inside is doubled.
std::string OdbcValue(std::string_view v) {
  bool needs = HasEdgeSpace(v);
  for (char c : v) {
    if (c == ';' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20) needs = true;
  }
  if (!needs) return std::string(v);
  // E.g. p;w}d becomes {p;w}}d}; an inner { stays single because only } can close the value.
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += c;
  }
  out += '}';
  return out;
}

// ASCII-only case folding done by hand; an empty needle matches at position 0, so it is always
// found.
bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (needle.size() > haystack.size()) return false;
  for (size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && lower(haystack[i + k]) == lower(needle[k])) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  // Compares only the last suffix.size() bytes; ContainsNoCase on text of equal length is an
  // equality test, so "Book.XLS" ends with "xls", as does any name whose last three letters are
  // those.
  return text.size() >= suffix.size() && ContainsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Windows paths use "\", the paths of this system "/"; both count as folder separators.
size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

// Proleptic Gregorian date from days since 1970-01-01 (H. Hinnant's civil_from_days).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Shifts the count so each computed year starts in March, leaving February and its leap day at
  // the end of the year; the month formula below relies on that.
  z += 719468;
  // Floor division into 400-year eras of 146097 days: for z = -1 the numerator is -146097, giving
  // era -1 where plain division would give 0.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

// One rule per thread: a rule set on one thread is not seen by the others, and an empty function
// means the default.
thread_local MsAccessPasswordRule t_access_rule;

std::string DefaultAccessPassword(std::string_view file_name) {
  const size_t sep = LastSeparator(file_name);
  std::string_view name = sep == std::string_view::npos ? file_name : file_name.substr(sep + 1);
  const size_t dot = name.rfind('.');
  // A leading dot is not taken as an extension, so ".mdb" stays ".mdb"; "a.b.mdb" gives "a.b", and
  // a name ending in a separator gives empty text.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace

std::string AdDelimiter(std::string_view StrSource) { return Quoted(StrSource); }

std::string Ado_ESC(std::string_view sData, bool add_delimiter) {
  // E.g. It's becomes It''s, or 'It''s' with the delimiter.
  std::string escaped = ReplaceAll(sData, '\'', "''");
  return add_delimiter ? Quoted(escaped) : escaped;
}

std::string EscX(std::string_view dirtystring, bool AddDelimiter) { return Ado_ESC(dirtystring, AddDelimiter); }

std::string HexLiteral(std::span<const uint8_t> bytes) {
  std::string out;
  // Two hex digits per byte plus the three characters of X''; no bytes give X''.
  out.reserve(bytes.size() * 2 + 3);
  out += "X'";
  AppendHex(out, bytes.data(), bytes.size());
  out += '\'';
  return out;
}

// Adds no surrounding quotes; e.g. a\b'c becomes a\\b''c.
std::string EscapeString(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    switch (c) {
      case '\0': out += "\\0"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\x1a': out += "\\Z"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "''"; break;
      default: out += c;
    }
  }
  return out;
}

std::string MySQLDate(std::optional<double> IsDate, bool AddDelimiter) {
  if (!IsDate) return {};
  const double v = *IsDate;
  // 1 January 100 and 31 December 9999, the range of the host's dates.
  if (std::isnan(v) || v < -657434.0 || v >= 2958466.0) throw Error(kErrInvalidArgument, "Invalid procedure call or argument", "MySQLDate");
  // The whole part is the day even for dates before 1900, whose fraction counts forwards too.
  const auto days = static_cast<int64_t>(std::trunc(v));
  int64_t y;
  unsigned m, d;
  // Subtracting 25569 moves the host's day number onto the days-since-1970 count CivilFromDays
  // takes; the truncation above goes towards zero, so -1.5 becomes day -1.
  CivilFromDays(days - 25569, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return AddDelimiter ? Quoted(buf) : std::string(buf);
}

std::string MSSQLConnString(std::string_view IpHost, std::string_view IpDatabaseName, std::string_view IpUserName,
                            std::string_view IpPassWord) {
  // The literal holds one backslash; a host containing \SQLEXPRESS in any letter case gets the
  // SQLNCLI provider, every other host SQLOLEDB.
  std::string s = ContainsNoCase(IpHost, "\\SQLEXPRESS") ? "PROVIDER=SQLNCLI.1;" : "PROVIDER=SQLOLEDB.1;";
  // An empty user name selects integrated security, and the password is then left out of the
  // string.
  if (!IpUserName.empty()) {
    s += "SERVER=" + OleDbValue(IpHost) + ";DATABASE=" + OleDbValue(IpDatabaseName) + ";UID=" + OleDbValue(IpUserName) +
         ";PWD=" + OleDbValue(IpPassWord) + ";";
  } else {
    s += "Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=" + OleDbValue(IpDatabaseName) +
         ";Data Source=" + OleDbValue(IpHost);
  }
  return s;
}

std::string MySQLConnString(std::string_view IpHost, std::string_view IpDatabaseName, std::string_view IpUserName,
                            std::string_view IpPassWord, int16_t IpPort, int32_t MyOption) {
  return "DRIVER={MySQL ODBC 3.51 Driver};SERVER=" + OdbcValue(IpHost) + ";DATABASE=" + OdbcValue(IpDatabaseName) +
         ";UID=" + OdbcValue(IpUserName) + ";PWD=" + OdbcValue(IpPassWord) + ";PORT=" + std::to_string(IpPort) +
         ";Option=" + std::to_string(MyOption);
}

std::string OracleConnString(std::string_view hostname, std::string_view UserID, std::string_view Password) {
  return "PROVIDER=MSDAORA.1;Persist Security Info=True;Data Source=" + OleDbValue(hostname) +
         ";User Id=" + OleDbValue(UserID) + ";Password=" + OleDbValue(Password);
}

std::string MsAccessConnString(std::string_view IpFileName, std::string_view Password) {
  const std::string password = Password.empty() ? MsAccessDerivedPassword(IpFileName) : std::string(Password);
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + OleDbValue(IpFileName) +
         ";Persist Security Info=False;Jet OLEDB:Database Password=" + OleDbValue(password);
}

std::string CsvConnString(std::string_view sFileName) {
  // Names ending in xls, in any case, open as a workbook; all others are read by the text driver,
  // whose data source is the folder.
  if (EndsWithNoCase(sFileName, "xls")) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + OleDbValue(sFileName) +
           ";Mode=ReadWrite|Share Deny None;Extended Properties=Excel 8.0;";
  }
  const size_t sep = LastSeparator(sFileName);
  // The folder keeps its trailing separator; a bare file name gives an empty Data Source.
  const std::string_view folder = sep == std::string_view::npos ? std::string_view{} : sFileName.substr(0, sep + 1);
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + OleDbValue(folder) +
         ";Mode=ReadWrite|Share Deny None;Extended Properties=\"text;HDR=Yes;FMT=Delimited;\"";
}

void SetMsAccessPasswordRule(MsAccessPasswordRule rule) { t_access_rule = std::move(rule); }

std::string MsAccessDerivedPassword(std::string_view file_name) {
  // An empty std::function converts to false, so an unset or cleared rule falls back to the bare
  // file name.
  return t_access_rule ? t_access_rule(file_name) : DefaultAccessPassword(file_name);
}

}  // namespace corvana
