/*
 * Unit tests for the SQL text helpers: quoting of string literals, date text from day serials, and
 * the connection-string builders. Two local literal readers check that quoted output parses back
 * to exactly one literal that holds the original value. A local connection-string parser checks
 * that hostile values stay inside their own keyword. One test swaps the global Access password
 * rule and then restores the default with an empty function, so later tests see the default rule
 * again.
 */
#include <corvana/util/sql_text.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

#include <corvana/platform/error.h>

namespace corvana {
namespace {

TEST(Quoting, DoublesApostrophesAndAddsDelimitersOnRequest) {
  EXPECT_EQ(Ado_ESC("O'Brien", true), "'O''Brien'");
  EXPECT_EQ(Ado_ESC("O'Brien", false), "O''Brien");
  // A value made only of apostrophes doubles each one: two in, four out.
  EXPECT_EQ(Ado_ESC("''", false), "''''");
  EXPECT_EQ(Ado_ESC("", true), "''");
  EXPECT_EQ(EscX("it's Bob's", true), "'it''s Bob''s'");
  EXPECT_EQ(AdDelimiter("abc"), "'abc'");
  EXPECT_EQ(Ado_ESC("C:\\dir\\", true), "'C:\\dir\\'");  // backslashes are data in standard SQL
}

// Reads one standard-SQL literal at the start of `sql`: returns its value and how much it used.
std::optional<std::pair<std::string, size_t>> ReadStandardLiteral(const std::string& sql) {
  // Fails on text that does not open with a quote, or whose closing quote never comes; the size
  // returned counts up to and including that quote, e.g. 'O''Brien' gives O'Brien and 10.
  if (sql.empty() || sql[0] != '\'') return std::nullopt;
  std::string value;
  for (size_t i = 1; i < sql.size(); ++i) {
    if (sql[i] != '\'') {
      value += sql[i];
    } else if (i + 1 < sql.size() && sql[i + 1] == '\'') {
      value += '\'';
      ++i;
    } else {
      // A lone quote ends the literal, so any text after it shows up as a size smaller than the
      // whole string.
      return std::make_pair(value, i + 1);
    }
  }
  return std::nullopt;
}

// The same for MySQL, with or without backslash escapes (NO_BACKSLASH_ESCAPES).
std::optional<std::pair<std::string, size_t>> ReadMySqlLiteral(const std::string& sql, bool backslash_escapes) {
  if (sql.empty() || sql[0] != '\'') return std::nullopt;
  std::string value;
  for (size_t i = 1; i < sql.size(); ++i) {
    const char c = sql[i];
    // A backslash escapes the next character. A backslash in the last position has no next
    // character, so it falls through and is kept as itself.
    if (backslash_escapes && c == '\\' && i + 1 < sql.size()) {
      const char e = sql[++i];
      switch (e) {
        case '0': value += '\0'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 'Z': value += '\x1a'; break;
        // Any other escaped character, a quote included, stands for itself and does not close the
        // literal.
        default: value += e;
      }
    } else if (c != '\'') {
      value += c;
    } else if (i + 1 < sql.size() && sql[i + 1] == '\'') {
      value += '\'';
      ++i;
    } else {
      return std::make_pair(value, i + 1);
    }
  }
  return std::nullopt;
}

// Each entry tries to end a literal early, hide a quote behind a backslash, or carry control
// bytes. The explicit length of 9 keeps the embedded NUL, which the plain char-pointer constructor
// would stop at.
const std::string kHostile[] = {
    "x' OR '1'='1",
    "'; DROP TABLE users; --",
    "\\' OR 1=1 -- ",
    "trailing backslash\\",
    "\\\\'\\",
    std::string("nul\0byte'", 9),
    "line\nbreak\r\x1a\"double\"",
    "''''",
};

TEST(Quoting, StandardLiteralCannotBeBrokenOut) {
  for (const std::string& value : kHostile) {
    const std::string sql = Ado_ESC(value, true);
    const auto literal = ReadStandardLiteral(sql);
    ASSERT_TRUE(literal) << sql;
    EXPECT_EQ(literal->first, value);
    // The literal must use the whole output, so nothing after it could run as SQL.
    EXPECT_EQ(literal->second, sql.size()) << "text left after the literal: " << sql;
  }
}

TEST(Quoting, EscapeStringIsOneMySqlLiteralInEitherBackslashMode) {
  for (const std::string& value : kHostile) {
    const std::string sql = "'" + EscapeString(value) + "'";
    const auto with = ReadMySqlLiteral(sql, true);
    ASSERT_TRUE(with) << sql;
    EXPECT_EQ(with->first, value);
    EXPECT_EQ(with->second, sql.size()) << sql;
    // In this mode backslashes are plain data, so the value may differ; only the literal's end is
    // checked. It must fall at the same place in both modes.
    const auto without = ReadMySqlLiteral(sql, false);
    ASSERT_TRUE(without) << sql;
    EXPECT_EQ(without->second, sql.size()) << sql;
  }
}

TEST(MySQLDateText, FormatsTheDatePartAndQuotesOnRequest) {
  EXPECT_EQ(MySQLDate(std::nullopt, true), "");
  EXPECT_EQ(MySQLDate(std::nullopt, false), "");
  // The fraction is dropped: 45292.75 yields the same day as 45292, and -1.5 goes to serial -1
  // (toward zero), one day before serial 0.
  EXPECT_EQ(MySQLDate(0.0, false), "1899-12-30");
  EXPECT_EQ(MySQLDate(45292.75, true), "'2024-01-01'");
  // Serials 60 and 61 land on consecutive days across the end of February, so no nonexistent leap
  // day is counted.
  EXPECT_EQ(MySQLDate(60.0, false), "1900-02-28");
  EXPECT_EQ(MySQLDate(61.0, false), "1900-03-01");
  EXPECT_EQ(MySQLDate(-1.5, false), "1899-12-29");
  EXPECT_EQ(MySQLDate(-657434.0, false), "0100-01-01");
  EXPECT_EQ(MySQLDate(2958465.0, false), "9999-12-31");
  // Serials past the last four-digit year, and NaN, throw instead of producing text.
  EXPECT_THROW(MySQLDate(2958466.0, false), Error);
  EXPECT_THROW(MySQLDate(std::nan(""), false), Error);
}

TEST(ConnectionStrings, KeepTheProvidersLayouts) {
  EXPECT_EQ(MSSQLConnString("srv", "db", "sa", "pw"),
            "PROVIDER=SQLOLEDB.1;SERVER=srv;DATABASE=db;UID=sa;PWD=pw;");
  // A backslash instance name selects SQLNCLI. Empty user and password switch to integrated
  // security with a different key layout and no trailing semicolon.
  EXPECT_EQ(MSSQLConnString("PC\\SQLEXPRESS", "db", "", ""),
            "PROVIDER=SQLNCLI.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=db;"
            "Data Source=PC\\SQLEXPRESS");
  EXPECT_EQ(MSSQLConnString("pc\\sqlexpress", "db", "u", "p"),
            "PROVIDER=SQLNCLI.1;SERVER=pc\\sqlexpress;DATABASE=db;UID=u;PWD=p;");
  EXPECT_EQ(MySQLConnString("localhost", "shop", "root", "secret", 3306, 16427),
            "DRIVER={MySQL ODBC 3.51 Driver};SERVER=localhost;DATABASE=shop;UID=root;PWD=secret;PORT=3306;"
            "Option=16427");
  EXPECT_EQ(OracleConnString("orcl", "scott", "tiger"),
            "PROVIDER=MSDAORA.1;Persist Security Info=True;Data Source=orcl;User Id=scott;Password=tiger");
  EXPECT_EQ(MsAccessConnString("C:\\data\\stock.mdb", "pw"),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\data\\stock.mdb;Persist Security Info=False;"
            "Jet OLEDB:Database Password=pw");
  EXPECT_EQ(CsvConnString("C:\\data\\Book.XLS"),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\data\\Book.XLS;Mode=ReadWrite|Share Deny None;"
            "Extended Properties=Excel 8.0;");
  EXPECT_EQ(CsvConnString("C:\\data\\sales.csv"),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\data\\;Mode=ReadWrite|Share Deny None;"
            "Extended Properties=\"text;HDR=Yes;FMT=Delimited;\"");
  EXPECT_EQ(CsvConnString("/home/ana/sales.csv"),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/home/ana/;Mode=ReadWrite|Share Deny None;"
            "Extended Properties=\"text;HDR=Yes;FMT=Delimited;\"");
}

TEST(ConnectionStrings, AccessPasswordComesFromTheFileNameRuleWhenEmpty) {
  // An empty password is replaced by the file name without folder or extension.
  EXPECT_EQ(MsAccessConnString("C:\\data\\Stock.mdb", ""),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\data\\Stock.mdb;Persist Security Info=False;"
            "Jet OLEDB:Database Password=Stock");
  // The rule receives the file name as given: "abc.mdb" has 7 characters, so the result is k-7.
  SetMsAccessPasswordRule([](std::string_view file) { return "k-" + std::to_string(file.size()); });
  EXPECT_EQ(MsAccessDerivedPassword("abc.mdb"), "k-7");
  // An empty function brings back the default rule. In "/srv/x.y/archive" the dot sits in the
  // folder, so nothing is cut from the name.
  SetMsAccessPasswordRule({});
  EXPECT_EQ(MsAccessDerivedPassword("/srv/x.y/archive"), "archive");
}

// Splits a connection string into its keywords as its provider reads it: a value that starts with
// one of the opening characters runs to the matching closing one, which is doubled inside it.
// OLE DB opens with either quote and closes with the same; ODBC opens with "{" and closes with "}".
std::multimap<std::string, std::string> ParseConnString(const std::string& s, bool odbc) {
  std::multimap<std::string, std::string> out;
  size_t i = 0;
  // Keys keep any spaces around them, and values are never trimmed. A multimap keeps duplicates,
  // so any keyword a value injects adds to the count.
  while (i < s.size()) {
    const size_t eq = s.find('=', i);
    // Trailing text without '=' is ignored.
    if (eq == std::string::npos) break;
    std::string key = s.substr(i, eq - i);
    i = eq + 1;
    std::string value;
    const bool opens = i < s.size() && (odbc ? s[i] == '{' : (s[i] == '"' || s[i] == '\''));
    if (opens) {
      const char close = odbc ? '}' : s[i];
      ++i;
      while (i < s.size()) {
        // A doubled closing character stands for one character and stays inside the value; a
        // single one ends the value.
        if (s[i] == close && i + 1 < s.size() && s[i + 1] == close) {
          value += close;
          i += 2;
        } else if (s[i] == close) {
          ++i;
          break;
        } else {
          value += s[i++];
        }
      }
      // An enclosed value must be followed by ';' or by the end of the string; anything else means
      // the quoting was broken.
      EXPECT_TRUE(i == s.size() || s[i] == ';') << "junk after an enclosed value in " << s;
    } else {
      const size_t end = s.find(';', i);
      value = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? s.size() : end;
    }
    out.emplace(key, value);
    // Steps over the ';' so that the next key starts cleanly.
    if (i < s.size()) ++i;
  }
  return out;
}
std::multimap<std::string, std::string> ParseOleDb(const std::string& s) { return ParseConnString(s, false); }
std::multimap<std::string, std::string> ParseOdbc(const std::string& s) { return ParseConnString(s, true); }

// Each value tries to append a keyword, to close a quote or brace early, or to depend on padding
// being trimmed.
const std::string kHostileValues[] = {
    "pw;Integrated Security=SSPI",
    "\"quoted\";x=y",
    "'single';x=y",
    "both\"and';Trusted_Connection=yes",
    " padded ",
    "brace}};UID=admin",
    "{open;PORT=1",
};

TEST(ConnectionStrings, HostileValuesStayInsideTheirKeyword) {
  for (const std::string& v : kHostileValues) {
    const auto ms = ParseOleDb(MSSQLConnString("srv", "db", "user", v));
    // The key counts match the clean layouts: 5 for SQL Server and Oracle, 4 for Access, and 7 for
    // the MySQL ODBC string, including DRIVER and Option. Any extra key means a value escaped its
    // keyword.
    EXPECT_EQ(ms.size(), 5u) << v;
    EXPECT_EQ(ms.find("PWD")->second, v);
    const auto ora = ParseOleDb(OracleConnString(v, "scott", "tiger"));
    EXPECT_EQ(ora.size(), 5u) << v;
    EXPECT_EQ(ora.find("Data Source")->second, v);
    const auto acc = ParseOleDb(MsAccessConnString("C:\\a.mdb", v));
    EXPECT_EQ(acc.size(), 4u) << v;
    EXPECT_EQ(acc.find("Jet OLEDB:Database Password")->second, v);
    const auto my = ParseOdbc(MySQLConnString("h", "d", v, v, 3306, 3));
    EXPECT_EQ(my.size(), 7u) << v;
    EXPECT_EQ(my.find("UID")->second, v);
    EXPECT_EQ(my.find("PWD")->second, v);
    EXPECT_EQ(my.find("PORT")->second, "3306");
  }
}

}  // namespace
}  // namespace corvana
