// Backing a MySQL database up to a script and restoring it: rows of every kind, foreign keys,
// automatic keys of 0, zero dates, odd table names, triggers, procedures, functions and views.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mysql5_fixture.h"

namespace corvana::testing_support {
namespace {

// Before each test, the database corvana_backup is filled with awkward content, and it is dropped
// afterwards. The marker table in corvana_test shows whether a restore touched a database other
// than the one in the script.
class MySqlBackup : public MySqlTest {
 protected:
  static constexpr const char* kOddTable = "x*/ DROP DATABASE corvana_test; /*";

  void SetUp() override {
    MySqlTest::SetUp();
    // When the base setup has failed fatally, nothing here can run, so setup stops.
    if (HasFatalFailure()) return;
    file_ = Server().WorkFolder() + "/backup.sql";
    Exec({"DROP DATABASE IF EXISTS corvana_backup", "CREATE DATABASE corvana_backup",
          "CREATE TABLE IF NOT EXISTS corvana_test.marker (id INT)"});
    ASSERT_TRUE(cn->SelectDB("corvana_backup"));
    // With NO_AUTO_VALUE_ON_ZERO, the explicit id 0 is stored as 0 instead of taking the next
    // automatic value. The mode is reset to '' before zero_dates so that MySQL accepts the
    // '0000-00-00' values.
    Exec({"SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO'",
          "CREATE TABLE b_parent (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(50), price DECIMAL(30,10), "
          "born DATE, t TIME, pic BLOB, flag BIT(1), f FLOAT, d DOUBLE, j JSON) DEFAULT CHARSET=utf8mb4",
          "CREATE TABLE a_child (id INT PRIMARY KEY, parent_id INT, note TEXT, "
          "FOREIGN KEY (parent_id) REFERENCES b_parent (id)) ENGINE=InnoDB",
          "CREATE TABLE log (msg VARCHAR(100))",
          "CREATE TRIGGER trg_ins BEFORE INSERT ON b_parent FOR EACH ROW BEGIN "
          "SET NEW.name = TRIM(NEW.name); INSERT INTO log VALUES (CONCAT('added ', NEW.name)); END",
          "CREATE PROCEDURE count_parents(OUT n INT) BEGIN SELECT COUNT(*) INTO n FROM b_parent; END",
          "CREATE FUNCTION twice(x INT) RETURNS INT DETERMINISTIC RETURN x * 2",
          "CREATE VIEW v_doubled AS SELECT id, twice(id) AS d FROM b_parent",
          "INSERT INTO b_parent VALUES (0, 'zero', 12345678901234567890.0123456789, '2024-02-29', '-01:30:00', "
          "X'00275C0AFF', b'1', 1.5, 0.1, '{\"k\": \"v\"}')",
          "INSERT INTO b_parent (name, pic) VALUES ('  O''Brien \\\\ \"q\" \xF0\x9F\x98\x80', '')",
          "INSERT INTO b_parent (name) VALUES (NULL)",
          "INSERT INTO a_child VALUES (1, 0, 'line 1\\nline 2\\ttab'), (2, 1, NULL)",
          "SET SESSION sql_mode = ''",
          "CREATE TABLE zero_dates (d DATE NOT NULL, dt DATETIME NOT NULL)",
          "INSERT INTO zero_dates VALUES ('0000-00-00', '0000-00-00 00:00:00')",
          "CREATE TABLE `x*/ DROP DATABASE corvana_test; /*` (v INT)",
          "INSERT INTO `x*/ DROP DATABASE corvana_test; /*` VALUES (7)",
          "CREATE TABLE `back``tick` (v VARCHAR(5))", "INSERT INTO `back``tick` VALUES ('bt')"});
  }

  void TearDown() override {
    MySqlTest::TearDown();
    // The database is dropped only while the connection is still open.
    if (cn && cn->State() == MY_CONN_OPEN) cn->Execute("DROP DATABASE IF EXISTS corvana_backup");
  }

  // Everything that must survive: definitions, rows, triggers and routines.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> out;
    auto rowsOf = [&](const std::string& sql, std::vector<std::vector<std::string>>& rows) {
      cn->GetArrayFromSQL(sql, rows);
      EXPECT_EQ(cn->ErrNo(), 0) << sql << ": " << cn->ErrorDesc();
    };
    std::vector<std::vector<std::string>> rows;
    rowsOf("SHOW FULL TABLES FROM corvana_backup", rows);
    for (const auto& table : rows) {
      std::string name = table[0];
      // Every backtick is doubled so the name can be quoted, and at + 2 skips past the pair just
      // made; for example, back`tick becomes back``tick.
      for (size_t at = name.find('`'); at != std::string::npos; at = name.find('`', at + 2)) name.insert(at, "`");
      const std::string quoted = "corvana_backup.`" + name + "`";
      // A view contributes only its definition, which is column 1 of SHOW CREATE; it has no rows
      // of its own to compare.
      if (table[1] == "VIEW") {
        out.push_back(cn->ExecScalar("SHOW CREATE VIEW " + quoted, 1));
        continue;
      }
      out.push_back(cn->ExecScalar("SHOW CREATE TABLE " + quoted, 1));
      std::vector<std::vector<std::string>> data;
      // ORDER BY 1 keeps the row order stable, so snapshots taken before and after the restore
      // compare equal.
      rowsOf("SELECT * FROM " + quoted + " ORDER BY 1", data);
      for (const auto& r : data) {
        // Each row line is prefixed with its table name, so rows from different tables cannot
        // match each other.
        std::string line = table[0] + ":";
        for (const std::string& cell : r) line += cell + "|";
        out.push_back(line);
      }
    }
    std::vector<std::vector<std::string>> triggers;
    rowsOf("SELECT TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, ACTION_STATEMENT "
                        "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = 'corvana_backup'",
                        triggers);
    for (const auto& t : triggers) out.push_back(t[0] + t[1] + t[2] + t[3] + t[4]);
    std::vector<std::vector<std::string>> routines;
    rowsOf("SELECT ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                        "WHERE ROUTINE_SCHEMA = 'corvana_backup' ORDER BY ROUTINE_NAME",
                        routines);
    for (const auto& r : routines) out.push_back(r[0] + r[1] + r[2]);
    return out;
  }

  std::string file_;
};

TEST_F(MySqlBackup, ScriptRestoredIntoAFreshDatabaseGivesTheSameRowsTriggersAndRoutines) {
  const std::vector<std::string> before = Snapshot();
  // The minimum size checks that the snapshot covers definitions, rows, triggers and routines.
  ASSERT_GT(before.size(), 15u);
  int32_t ms = -1;
  ASSERT_TRUE(cn->BackUpDatabase(file_, ms)) << cn->ErrorDesc();
  EXPECT_GE(ms, 0);
  // A successful backup leaves no file with the .part suffix beside the script.
  EXPECT_FALSE(std::filesystem::exists(file_ + ".part"));

  // The connection moves off corvana_backup before that database is dropped.
  ASSERT_TRUE(cn->SelectDB("corvana_test"));
  Exec({"DROP DATABASE corvana_backup"});
  ms = -1;
  ASSERT_TRUE(cn->Restore(file_, "", ms)) << cn->ErrorDesc();
  EXPECT_GE(ms, 0);
  // After the restore, the connection is back on the database it used before.
  EXPECT_EQ(cn->DBName(), "corvana_test");  // the database in use before the restore
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'corvana_test' "
                           "AND TABLE_NAME = 'marker'"),
            "1");
  // Foreign-key checks are on again, even though the script turns them off.
  EXPECT_EQ(cn->ExecScalar("SELECT @@FOREIGN_KEY_CHECKS"), "1");
  ASSERT_TRUE(cn->SelectDB("corvana_backup"));  // view texts are shown relative to the database in use
  EXPECT_EQ(Snapshot(), before);

  Exec({"INSERT INTO b_parent (name) VALUES ('   spaced   ')", "CALL count_parents(@n)"});
  EXPECT_EQ(cn->ExecScalar("SELECT name FROM b_parent ORDER BY id DESC LIMIT 1"), "spaced");
  // The restored trigger trims the new name and logs it, which adds one log row to the three
  // written during setup.
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM log"), "4");  // three from before, one new
  EXPECT_EQ(cn->ExecScalar("SELECT @n"), "4");
  EXPECT_EQ(cn->ExecScalar("SELECT d FROM v_doubled WHERE id = 2"), "4");
  // The row with id 0 survives the round trip as 0.
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM b_parent WHERE id = 0"), "1");
}

TEST_F(MySqlBackup, ScriptFollowsTheLayout) {
  int32_t ms = 0;
  ASSERT_TRUE(cn->BackUpDatabase(file_, ms)) << cn->ErrorDesc();
  std::vector<std::string> lines;
  std::stringstream text(ReadFile(file_));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 30u);
  // The header is framed by lines of 65 stars.
  const std::string stars(65, '*');
  EXPECT_EQ(lines[0], "/*");
  EXPECT_EQ(lines[1], stars);
  EXPECT_EQ(lines[2], "Database    : corvana_backup");
  EXPECT_EQ(lines[3].rfind("Username    : corvana@", 0), 0u);
  EXPECT_EQ(lines[4].rfind("BackUp Date : 20", 0), 0u);
  EXPECT_EQ(lines[5].rfind("Server      : ", 0), 0u);
  // The ThreadID line must equal the connection's own id.
  EXPECT_EQ(lines[6], "ThreadID    : " + std::to_string(cn->ConnectionID()));
  EXPECT_EQ(lines[7], stars);
  EXPECT_EQ(lines[8], "*/");
  const std::vector<std::string> settings = {
      "--SET SQL_MODE='';",
      "--SET NAMES utf8;",
      "DROP DATABASE IF EXISTS `corvana_backup`;",
      "CREATE DATABASE `corvana_backup`;",
      "USE `corvana_backup`;",
      "--SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0;",
      "--SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO';",
      "SET NAMES utf8mb4;",
      "SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO';",
      "SET FOREIGN_KEY_CHECKS=0;"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 10, lines.begin() + 20), settings);
  // The lambda returns lines.size() when the line is absent, which is why the checks below compare
  // against the size.
  auto at = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  const auto structure = at("/* Table structure for `a_child` */");
  ASSERT_LT(structure, static_cast<long>(lines.size()));
  EXPECT_EQ(lines[structure + 1], "DROP TABLES IF EXISTS `a_child`;");
  EXPECT_EQ(lines[structure + 2], "CREATE TABLE `a_child` (");
  EXPECT_LT(at("/* Table data for `a_child` */"), at("INSERT INTO `a_child` VALUES (1,0,'line 1\\nline 2\\ttab');"));
  EXPECT_LT(at("INSERT INTO `a_child` VALUES (2,1,NULL);"), static_cast<long>(lines.size()));
  EXPECT_LT(at("INSERT INTO `zero_dates` VALUES ('0000-00-00','0000-00-00 00:00:00');"), static_cast<long>(lines.size()));
  EXPECT_LT(at("/* Table structure for `x* / DROP DATABASE corvana_test; /*` */"), static_cast<long>(lines.size()));
  // The trigger is written inside a DELIMITER $$ block, so the semicolons within BEGIN ... END do
  // not end the statement.
  const auto triggers = at("DELIMITER $$");
  ASSERT_LT(triggers, static_cast<long>(lines.size()));
  EXPECT_EQ(lines[triggers + 1].rfind("CREATE TRIGGER `trg_ins` BEFORE INSERT ON `b_parent` FOR EACH ROW BEGIN", 0), 0u);
  EXPECT_LT(at("/* View structure for `v_doubled` */"), static_cast<long>(lines.size()));
  // The script ends by turning foreign-key checks back on and restoring the saved SQL mode.
  EXPECT_EQ(lines[lines.size() - 2], "SET FOREIGN_KEY_CHECKS=1;");
  EXPECT_EQ(lines.back(), "SET SQL_MODE=@OLD_SQL_MODE;");
}

TEST_F(MySqlBackup, FailuresAreStoredAndLeaveNoHalfWrittenFiles) {
  int32_t ms = 0;
  // Writing into a folder that does not exist returns false and leaves 75 in ErrNo.
  EXPECT_FALSE(cn->BackUpDatabase(Server().WorkFolder() + "/no/such/folder/b.sql", ms));
  EXPECT_EQ(cn->ErrNo(), 75);

  IMySQL5_Connection noDb;
  // This connection has no database selected, so the backup fails with 1046 and creates no file.
  ASSERT_TRUE(Server().ConnectAsUser(noDb, ""));
  const std::string unwritten = Server().WorkFolder() + "/unwritten.sql";
  EXPECT_FALSE(noDb.BackUpDatabase(unwritten, ms));
  EXPECT_EQ(noDb.ErrNo(), 1046);
  EXPECT_FALSE(std::filesystem::exists(unwritten));

  // Restoring from a file that does not exist gives 53.
  EXPECT_FALSE(cn->Restore(Server().WorkFolder() + "/missing.sql", "", ms));
  EXPECT_EQ(cn->ErrNo(), 53);

  std::ofstream(file_) << "CREATE TABLE r1 (id INT);\nINSERT INTO r1 VALUES (1);\nSET FOREIGN_KEY_CHECKS=0;\n"
                          "INSERT INTO nowhere VALUES (2);\nINSERT INTO r1 VALUES (3);\n";
  EXPECT_FALSE(cn->Restore(file_, "utf8mb4", ms));
  EXPECT_EQ(cn->ErrNo(), 1146);
  EXPECT_NE(cn->ErrorDesc().find("(line 4)"), std::string::npos) << cn->ErrorDesc();
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM r1"), "1");
  EXPECT_EQ(cn->ExecScalar("SELECT @@FOREIGN_KEY_CHECKS"), "1");
}

}  // namespace
}  // namespace corvana::testing_support
