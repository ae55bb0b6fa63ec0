// SQL text for MySQL without a server: identifiers, stored queries, scripts, value literals.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <corvana/data/mysql/mysql5_sql.h>
#include <corvana/data/mysql/mysql5_values.h>
#include <corvana/platform/error.h>

namespace corvana::mysql5 {
namespace {

TEST(MySqlIdentifiers, TableNamesAreQuotedPartByPart) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"orders", "`orders`"},
      {"shop.orders", "`shop`.`orders`"},
      {"we`ird", "`we``ird`"},
      {"`my db`.orders", "`my db`.`orders`"},
      {"`a.b`", "`a.b`"},
      {"`x`` y`", "`x`` y`"},
      {"x` DROP TABLE t; --", "`x`` DROP TABLE t; --`"},
      {"`unclosed", "```unclosed`"},
  };
  for (const auto& [name, quoted] : cases) EXPECT_EQ(QuoteTableName(name), quoted) << name;
  EXPECT_EQ(QuoteIdentifier("a.b"), "`a.b`");
}

StoredQuery Query(std::string xSQL, std::string defParam, std::string optParam) {
  return StoredQuery{std::move(xSQL), "", std::move(defParam), std::move(optParam)};
}

TEST(MySqlStoredQueries, CallsAreRecognisedByTheirFirstWord) {
  const auto call = ParseStoredQueryCall("VIEW customers 5, Smith");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->name, "customers");
  EXPECT_EQ(call->arguments, "5, Smith");
  const auto bare = ParseStoredQueryCall("view all");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->name, "all");
  EXPECT_EQ(bare->arguments, "");
  EXPECT_FALSE(ParseStoredQueryCall("SELECT * FROM view_x"));
}

TEST(MySqlStoredQueries, ExpansionAttachesConditions) {
  struct Case {
    StoredQuery query;
    std::string arguments;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Query("", "", ""), "1", "VIEW original"},
      {Query("customers", "", ""), "", "select * from customers"},
      {Query("SELECT id FROM c", "", ""), "", "SELECT id FROM c"},
      {Query("customers", "active=1", ""), "", "select * from customers WHERE active=1"},
      {Query("customers", "", "id=@@|name like '@@%'"), "5", "select * from customers WHERE id=5"},
      {Query("customers", "", "id=@@|name like '@@%'"), "5, Sm", "select * from customers WHERE id=5 AND name like 'Sm%'"},
      {Query("customers", "", "id=@@|?id=@@"), "5,6", "select * from customers WHERE id=5 OR id=6"},
      {Query("customers", "active=1", "id=@@"), "7,8", "select * from customers WHERE active=1 AND id=7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandStoredQuery(c.query, c.arguments, "VIEW original"), c.expected) << c.query.xSQL << " / " << c.arguments;
  }
}

std::vector<std::pair<std::string, int>> Split(std::string_view script) {
  std::vector<std::pair<std::string, int>> out;
  EXPECT_TRUE(SplitScript(script, [&](std::string_view s, int line) {
    out.emplace_back(std::string(s), line);
    return true;
  }));
  return out;
}

TEST(MySqlScripts, StatementsEndAtTheDelimiterOutsideQuotesAndComments) {
  const auto statements = Split(
      "/* header;\n with ; */\n"
      "--SET SQL_MODE='';\n"
      "# another; comment\n"
      "INSERT INTO t VALUES ('a;b', \"c;d\", `e;f`, 'it\\'s; ok', 'x'';y');\n"
      "SELECT 1 -- trailing; comment\n  , 2;\n"
      "DELIMITER $$\n"
      "CREATE TRIGGER `t` BEFORE INSERT ON `x` FOR EACH ROW BEGIN SET NEW.a = 1; SET NEW.b = 2; END$$\n"
      "DELIMITER ;\n"
      "/*!40101 SET NAMES utf8mb4 */;\n"
      "SELECT 3");
  ASSERT_EQ(statements.size(), 5u);
  EXPECT_EQ(statements[0].first, "INSERT INTO t VALUES ('a;b', \"c;d\", `e;f`, 'it\\'s; ok', 'x'';y')");
  EXPECT_EQ(statements[0].second, 5);
  EXPECT_EQ(statements[1].first, "SELECT 1 -- trailing; comment\n  , 2");
  EXPECT_EQ(statements[1].second, 6);
  EXPECT_EQ(statements[2].first,
            "CREATE TRIGGER `t` BEFORE INSERT ON `x` FOR EACH ROW BEGIN SET NEW.a = 1; SET NEW.b = 2; END");
  EXPECT_EQ(statements[2].second, 9);
  EXPECT_EQ(statements[3].first, "/*!40101 SET NAMES utf8mb4 */");
  EXPECT_EQ(statements[4].first, "SELECT 3");
  EXPECT_EQ(statements[4].second, 12);
}

TEST(MySqlScripts, RunnerCanStopEarly) {
  int seen = 0;
  EXPECT_FALSE(SplitScript("SELECT 1; SELECT 2; SELECT 3;", [&](std::string_view, int) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
}

TEST(MySqlValues, DateTextsRoundTrip) {
  const std::vector<std::string> texts = {"2024-02-29 13:45:10", "1899-12-30 00:00:00", "1899-12-29 18:00:00",
                                          "1000-01-01 00:00:00", "9999-12-31 23:59:59", "2024-01-05 10:20:30.123456"};
  for (const std::string& t : texts) {
    const auto d = ParseDateTimeText(t);
    ASSERT_TRUE(d) << t;
    EXPECT_EQ(DateTimeText(*d), t);
  }
  EXPECT_EQ(DateTimeText(*ParseDateTimeText("2024-02-29")), "2024-02-29 00:00:00");
  for (const char* bad : {"0000-00-00", "0000-00-00 00:00:00", "2024-02-30", "2024-13-01", "0099-01-01", "2024-1-1"}) {
    EXPECT_FALSE(ParseDateTimeText(bad)) << bad;
  }
}

TEST(MySqlValues, TimesKeepSignAndHoursBeyondADay) {
  for (const char* t : {"00:00:00", "13:45:10", "-01:30:00", "838:59:59", "-838:59:59", "25:00:00.500000"}) {
    const auto d = ParseTimeText(t);
    ASSERT_TRUE(d) << t;
    EXPECT_EQ(TimeText(*d), t);
  }
  EXPECT_FALSE(ParseTimeText("12:60:00"));
  EXPECT_FALSE(ParseTimeText("abc"));
}

TEST(MySqlValues, NumbersAreWrittenExactly) {
  EXPECT_EQ(NumberText(Variant(0.1)), "0.1");
  EXPECT_EQ(NumberText(Variant(1e21)), "1e+21");
  EXPECT_EQ(NumberText(Variant(1.5f)), "1.5");
  EXPECT_EQ(NumberText(Variant(int64_t{-9223372036854775807LL - 1})), "-9223372036854775808");
  EXPECT_EQ(NumberText(Variant(Currency::FromScaled(-12345))), "-1.2345");
  EXPECT_EQ(NumberText(Variant(true)), "1");
  EXPECT_EQ(NumberText(Variant(false)), "0");
  EXPECT_THROW(NumberText(Variant(std::numeric_limits<double>::infinity())), Error);
  EXPECT_EQ(HexLiteral(std::vector<uint8_t>{0x00, 0x27, 0x5C, 0xFF}), "X'00275CFF'");
}

TEST(MySqlValues, LiteralsFollowTheFieldType) {
  const Session offline;  // escapes without a server, in the form every server mode reads
  struct Case {
    Variant value;
    DataTypeEnum type;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Variant::Null(), adInteger, "NULL"},
      {Variant(), adVarWChar, "NULL"},
      {Variant(42), adInteger, "42"},
      {Variant(true), adBoolean, "1"},
      {Variant(2.5), adNumeric, "2.5"},
      {Variant(Date(2024, 1, 5, 10, 20, 30)), adDBTimeStamp, "'2024-01-05 10:20:30'"},
      {Variant(Date(2024, 1, 5)), adDBDate, "'2024-01-05 00:00:00'"},
      {Variant(Date::FromLinear(-1.0 / 24)), adDBTime, "'-01:00:00'"},
      {Variant(std::vector<uint8_t>{1, 2}), adLongVarBinary, "X'0102'"},
      {Variant("ab"), adVarBinary, "X'6162'"},
      {Variant("O'Brien \\ \"x\""), adVarWChar, "'O''Brien \\\\ \\\"x\\\"'"},
      {Variant("12"), adInteger, "'12'"},
  };
  for (const Case& c : cases) EXPECT_EQ(SqlLiteral(c.value, c.type, offline), c.expected) << c.expected;
}

}  // namespace
}  // namespace corvana::mysql5
