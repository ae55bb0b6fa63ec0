// IMySQL5_Connection against a private server: connecting (passwords, hosts, TLS), statements,
// stored errors, escaping, transactions, locks and the information members.
#include <filesystem>
#include <fstream>
#include <regex>

#include <corvana/data/mysql/mysql5_recordset.h>
#include "mysql5_fixture.h"

namespace corvana::testing_support {
namespace {

using MySqlConnecting = MySqlTest;

// Checks the session the fixture opens through every information member: both views of the state,
// database, user, character set, versions, host, connection id, status text, uptime, ping and the
// handle. With no TLS settings SslCipher is empty, and a fresh connection carries ErrNo 0.
TEST_F(MySqlConnecting, OpensAsTheTestUserAndReportsTheSession) {
  EXPECT_EQ(cn->State(), MY_CONN_OPEN);
  EXPECT_EQ(cn->DataConnection::State(), adStateOpen);
  EXPECT_EQ(cn->DBName(), "corvana_test");
  // rfind with position 0 can only match at the very start, so this asserts that the user name
  // begins with "corvana@", whatever host part the server appends after it.
  EXPECT_EQ(cn->UserName().rfind("corvana@", 0), 0u) << cn->UserName();
  EXPECT_EQ(cn->CharacterSetName(), "utf8mb4");
  EXPECT_GT(cn->ServerVersion(), 100000);
  EXPECT_NE(cn->ServerVersionInfo().find("MariaDB"), std::string::npos);
  EXPECT_GT(cn->ClientVersion(), 30000);
  EXPECT_FALSE(cn->ClientVersionInfo().empty());
  EXPECT_NE(cn->HostInfo().find("127.0.0.1"), std::string::npos) << cn->HostInfo();
  EXPECT_GT(cn->ConnectionID(), 0);
  // ExecScalar always returns text, so the numeric id is turned into a string through
  // std::to_string before the two are compared.
  EXPECT_EQ(cn->ExecScalar("SELECT CONNECTION_ID()"), std::to_string(cn->ConnectionID()));
  EXPECT_NE(cn->Stat().find("Uptime"), std::string::npos);
  // The uptime must be exactly two digits, a colon, two digits, a colon and two digits; a value
  // with fewer or more characters fails the match.
  EXPECT_TRUE(std::regex_match(cn->Uptime(), std::regex(R"(\d\d:\d\d:\d\d)"))) << cn->Uptime();
  EXPECT_TRUE(cn->Ping());
  EXPECT_NE(cn->ConnPTR(), nullptr);
  EXPECT_EQ(cn->SslCipher(), "");
  EXPECT_EQ(cn->ErrNo(), 0);
}

// Each case opens a separate connection with bad credentials or an endpoint that cannot be
// reached. The failure must be stored, raised once through OnError, and the password must never
// appear in the stored text.
TEST_F(MySqlConnecting, RefusedLoginsStoreTheServersErrorWithoutThePassword) {
  struct Case {
    std::string host;
    int port;
    std::string user;
    std::string password;
    // The error numbers this case accepts: it passes when ErrNo equals any one of them.
    std::vector<int32_t> numbers;
  };
  const int port = Server().Port();
  // Every case uses a different password string, so a password leaking into the description is
  // found by a plain substring search.
  const std::vector<Case> cases = {
      {"127.0.0.1", port, MySqlTestServer::kUser, "wrong-'secret'", {1045}},
      {"127.0.0.1", port, "nobody", "n0-such-secret", {1045}},
      // Nothing listens on port 1; an unknown name fails before any connection.
      {"127.0.0.1", 1, MySqlTestServer::kUser, "refused-secret", {2002, 2003}},
      {"no-such-host.invalid", port, MySqlTestServer::kUser, "lookup-secret", {2005}},
  };
  for (const Case& c : cases) {
    IMySQL5_Connection other;
    std::vector<std::pair<int32_t, std::string>> raised;
    // The handler receives its arguments by reference and records each raised error, so the size
    // check below proves that OpenConnection raises exactly once per failed attempt.
    other.on.OnError += [&](int32_t& number, std::string& description) { raised.emplace_back(number, description); };
    EXPECT_FALSE(other.OpenConnection(c.host, c.user, c.password, c.port, MySqlTestServer::kDatabase)) << c.host;
    EXPECT_NE(std::find(c.numbers.begin(), c.numbers.end(), other.ErrNo()), c.numbers.end())
        << c.host << ": " << other.ErrNo() << " " << other.ErrorDesc();
    EXPECT_FALSE(other.ErrorDesc().empty());
    EXPECT_EQ(other.ErrorDesc().find(c.password), std::string::npos) << other.ErrorDesc();
    // ErrMessage and ErrorDesc must return the same text.
    EXPECT_EQ(other.ErrMessage(), other.ErrorDesc());
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, other.ErrNo());
    EXPECT_EQ(other.State(), MY_CONN_CLOSED);
    // After a failed open, a statement is refused on the client side with 3709 and "Connection not
    // active", and this replaces the stored login error.
    EXPECT_FALSE(other.Execute("SELECT 1"));
    EXPECT_EQ(other.ErrNo(), 3709);
    EXPECT_EQ(other.ErrorDesc(), "Connection not active");
  }
}

// Open takes a semicolon-separated connection string. The password is wrapped in braces so its
// characters are taken literally, and ConnectionString must not show it afterwards.
TEST_F(MySqlConnecting, ConnectionStringsCarryQuotedPasswordsThatAreNotShownAfterwards) {
  auto other = std::make_shared<IMySQL5_Connection>();
  other->Open("SERVER=127.0.0.1;PORT=" + std::to_string(Server().Port()) + ";DATABASE=corvana_test;UID=corvana;PWD={" +
              MySqlTestServer::kPassword + "}");
  EXPECT_EQ(other->State(), MY_CONN_OPEN);
  EXPECT_EQ(other->DBName(), "corvana_test");
  EXPECT_EQ(other->ConnectionString().find("Pa55"), std::string::npos) << other->ConnectionString();
  other->Close();
  EXPECT_EQ(other->State(), MY_CONN_CLOSED);

  // Unlike OpenConnection, which returns false, Open reports a failure by throwing Error; reaching
  // ADD_FAILURE would mean that a wrong password was accepted.
  try {
    other->Open("SERVER=127.0.0.1;PORT=" + std::to_string(Server().Port()) + ";UID=corvana;PWD=guessed-word");
    ADD_FAILURE() << "a wrong password opened the connection";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 1045);
    EXPECT_EQ(e.Description().find("guessed-word"), std::string::npos);
  }
  // The number carried by the exception also stays stored on the connection after the throw.
  EXPECT_EQ(other->ErrNo(), 1045);
}

// Runs the same login under each SSLMODE and checks both ends of the link: SslCipher on the
// client, and the Ssl_cipher session status on the server.
TEST_F(MySqlConnecting, TlsIsUsedWhenAskedForAndTheServerIsChecked) {
  const std::string base = "SERVER=127.0.0.1;PORT=" + std::to_string(Server().Port()) + ";UID=corvana;PWD={" +
                           MySqlTestServer::kPassword + "}";
  struct Case {
    std::string settings;
    bool opens;
    bool encrypted;
  };
  // No SSLMODE and DISABLED stay unencrypted, REQUIRED encrypts, and the two VERIFY modes check
  // the server against SSLCA; with an unrelated CA the open must fail.
  const std::vector<Case> cases = {
      {"", true, false},
      {";SSLMODE=DISABLED", true, false},
      {";SSLMODE=REQUIRED", true, true},
      {";SSLMODE=VERIFY_IDENTITY;SSLCA=" + Server().CaFile(), true, true},
      {";SSLMODE=VERIFY_CA;SSLCA=" + Server().CaFile(), true, true},
      {";SSLMODE=VERIFY_IDENTITY;SSLCA=" + Server().UnrelatedCaFile(), false, false},
  };
  for (const Case& c : cases) {
    auto other = std::make_shared<IMySQL5_Connection>();
    // opened starts as true and is cleared only inside the catch, so a case that opens without
    // throwing goes on to the cipher checks.
    bool opened = true;
    try {
      other->Open(base + c.settings);
    } catch (const Error& e) {
      opened = false;
      // The number thrown and the stored ErrNo must be the same.
      EXPECT_EQ(e.Number(), other->ErrNo());
    }
    EXPECT_EQ(opened, c.opens) << c.settings << ": " << other->ErrorDesc();
    if (!opened) {
      EXPECT_NE(other->ErrNo(), 0);
      // A refused connection has no session to ask, so the cipher checks are skipped for it.
      continue;
    }
    EXPECT_EQ(!other->SslCipher().empty(), c.encrypted) << c.settings;
    // Column 1 is the Value column of SHOW STATUS, column 0 being Variable_name; the index counts
    // from zero, as in the ScalarsArraysAndBytes test.
    const std::string cipher = other->ExecScalar("SHOW SESSION STATUS LIKE 'Ssl_cipher'", 1);
    EXPECT_EQ(!cipher.empty(), c.encrypted) << c.settings;
  }

  // The same server verification, this time through ConnectOptions set before OpenConnection and
  // without a database argument.
  IMySQL5_Connection direct;
  MySQL5_ConnectOptions options;
  options.sslMode = MySQL5_SslMode::VerifyIdentity;
  options.sslCa = Server().CaFile();
  direct.ConnectOptions(options);
  ASSERT_TRUE(direct.OpenConnection("127.0.0.1", MySqlTestServer::kUser, MySqlTestServer::kPassword, Server().Port()))
      << direct.ErrorDesc();
  EXPECT_FALSE(direct.SslCipher().empty());
}

using MySqlStatements = MySqlTest;

// Each failure sets ErrNo and ErrorDesc and raises OnError, and the next successful statement
// resets both of them.
TEST_F(MySqlStatements, FailuresAreStoredRaisedAndClearedByTheNextSuccess) {
  std::vector<int32_t> raised;
  cn->on.OnError += [&](int32_t& number, std::string&) { raised.push_back(number); };
  EXPECT_FALSE(cn->Execute("SELEC 1"));
  EXPECT_EQ(cn->ErrNo(), 1064);
  EXPECT_NE(cn->ErrorDesc().find("syntax"), std::string::npos);
  // Recordset returns nullptr on failure rather than throwing.
  EXPECT_EQ(cn->Recordset("SELECT * FROM no_such_table"), nullptr);
  EXPECT_EQ(cn->ErrNo(), 1146);
  // ExecDML signals failure with -1, which no row count can be; it raises 1146 a second time,
  // which is why 1146 appears twice in the list below.
  EXPECT_EQ(cn->ExecDML("DELETE FROM no_such_table"), -1);
  // An empty string is also what ExecScalar returns for NULL or for no rows, so only ErrNo tells a
  // failure apart from those.
  EXPECT_EQ(cn->ExecScalar("SELECT nope"), "");
  EXPECT_EQ(cn->ErrNo(), 1054);
  EXPECT_EQ(raised, (std::vector<int32_t>{1064, 1146, 1146, 1054}));
  EXPECT_TRUE(cn->Execute("SELECT 1"));
  EXPECT_EQ(cn->ErrNo(), 0);
  EXPECT_EQ(cn->ErrorDesc(), "");
}

TEST_F(MySqlStatements, ScalarsArraysAndBytes) {
  Exec({"DROP TABLE IF EXISTS s", "CREATE TABLE s (id INT PRIMARY KEY, name VARCHAR(20), pic BLOB)",
        "INSERT INTO s VALUES (1, 'one', X'00FF'), (2, NULL, NULL)"});
  EXPECT_EQ(cn->ExecScalar("SELECT name FROM s WHERE id = 1"), "one");
  EXPECT_EQ(cn->ExecScalar("SELECT id, name FROM s ORDER BY id", 1), "one");
  // A NULL value and a row that does not exist both read as "" while ErrNo stays 0.
  EXPECT_EQ(cn->ExecScalar("SELECT name FROM s WHERE id = 2"), "");
  EXPECT_EQ(cn->ExecScalar("SELECT name FROM s WHERE id = 3"), "");
  EXPECT_EQ(cn->ErrNo(), 0);
  // SQL_Result returns a Variant, so a NULL stays apart from empty text, which ExecScalar cannot
  // show.
  EXPECT_EQ(cn->SQL_Result("SELECT id FROM s WHERE id = 2"), Variant(2));
  EXPECT_TRUE(cn->SQL_Result("SELECT name FROM s WHERE id = 2").IsNull());
  // Asking for column 5 of a one-column result gives Null and sets ErrNo to 381.
  EXPECT_TRUE(cn->SQL_Result("SELECT id FROM s", 5).IsNull());
  EXPECT_EQ(cn->ErrNo(), 381);
  EXPECT_TRUE(cn->HaveRecords("SELECT * FROM s WHERE id = 1"));
  EXPECT_FALSE(cn->HaveRecords("SELECT * FROM s WHERE id = 9"));
  std::vector<std::vector<std::string>> rows;
  EXPECT_EQ(cn->GetArrayFromSQL("SELECT id, name FROM s ORDER BY id", rows), 2);
  // In the string array a NULL becomes "".
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "one"}, {"2", ""}}));
  EXPECT_EQ(cn->GetByteArray("SELECT pic FROM s WHERE id = 1"), (std::vector<uint8_t>{0x00, 0xFF}));
  // On failure GetArrayFromSQL returns -1 instead of a row count.
  EXPECT_EQ(cn->GetArrayFromSQL("SELECT * FROM nothing_here", rows), -1);
}

// Every supported kind of bound value goes through ? placeholders and must read back unchanged:
// quoted and escaped text, a leap-day date, a double, a bool, a scaled currency, raw bytes and two
// forms of null.
TEST_F(MySqlStatements, BoundValuesKeepQuotesBytesDatesAndNulls) {
  Exec({"DROP TABLE IF EXISTS b",
        "CREATE TABLE b (id INT AUTO_INCREMENT PRIMARY KEY, t TEXT, d DATETIME, n DOUBLE, f TINYINT, "
        "c DECIMAL(12,4), bin BLOB)"});
  const std::string text = "O'Brien said \"\\\" -- ; \xF0\x9F\x98\x80";
  const std::vector<uint8_t> bytes = {0, 1, 0x27, 0x5C, 0xFF};
  // The currency -123456789 reads back as -12345.6789, that is with four decimal places, matching
  // the DECIMAL(12,4) column.
  EXPECT_EQ(cn->ExecDML("INSERT INTO b (t, d, n, f, c, bin) VALUES (?, ?, ?, ?, ?, ?)",
                        {Variant(text), Variant(Date(2024, 2, 29, 13, 45, 10)), Variant(0.1), Variant(true),
                         Variant(Currency::FromScaled(-123456789)), Variant(bytes)}),
            1);
  EXPECT_EQ(cn->Last_Insert_ID(), 1);
  // Both Variant::Null() and a default Variant() must store SQL NULL; the COUNT check below
  // confirms that both columns are null.
  EXPECT_EQ(cn->ExecDML("INSERT INTO b (t, d) VALUES (?, ?)", {Variant::Null(), Variant()}), 1);
  EXPECT_EQ(cn->Last_Insert_ID(), 2);
  EXPECT_EQ(cn->ExecScalar("SELECT t FROM b WHERE id = 1"), text);
  EXPECT_EQ(cn->ExecScalar("SELECT d FROM b WHERE id = 1"), "2024-02-29 13:45:10");
  // The comparison runs on the server, so it confirms that the double arrived as exactly 0.1
  // without depending on how it is printed as text.
  EXPECT_EQ(cn->ExecScalar("SELECT n = 0.1 FROM b WHERE id = 1"), "1");
  EXPECT_EQ(cn->ExecScalar("SELECT f FROM b WHERE id = 1"), "1");
  EXPECT_EQ(cn->ExecScalar("SELECT c FROM b WHERE id = 1"), "-12345.6789");
  EXPECT_EQ(cn->GetByteArray("SELECT bin FROM b WHERE id = 1"), bytes);
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM b WHERE t IS NULL AND d IS NULL"), "1");

  // Ids 1 and 2 both satisfy id > 0, so ExecDML and AffectedRows both report 2.
  EXPECT_EQ(cn->ExecDML("UPDATE b SET n = ? WHERE id > ?", {Variant(5), Variant(0)}), 2);
  EXPECT_EQ(cn->AffectedRows(), 2);
  // One placeholder with two values is refused with -1; since nothing is deleted, the DELETE at
  // the end still removes 2 rows.
  EXPECT_EQ(cn->ExecDML("DELETE FROM b WHERE id = ?", {Variant(1), Variant(2)}), -1);
  EXPECT_NE(cn->ErrorDesc().find("1 placeholders but 2 values"), std::string::npos) << cn->ErrorDesc();
  EXPECT_EQ(cn->ExecDML("DELETE FROM b"), 2);
}

// ESC follows the session's sql_mode: in the default mode quotes and backslashes get a backslash,
// and under NO_BACKSLASH_ESCAPES the quotes are doubled. Rows inserted under each mode must read
// back as the same original text.
TEST_F(MySqlStatements, EscapingFollowsTheLiveConnectionsMode) {
  Exec({"DROP TABLE IF EXISTS e", "CREATE TABLE e (t VARCHAR(100))"});
  const std::string nasty = "it's \\' OR 1=1 -- \\";
  EXPECT_EQ(cn->ESC("O'Brien\\"), "O\\'Brien\\\\");
  // A second argument of true also wraps the escaped text in single quotes.
  EXPECT_EQ(cn->ESC("x", true), "'x'");
  EXPECT_TRUE(cn->Execute("INSERT INTO e VALUES (" + cn->ESC(nasty, true) + ")"));
  // The flag is appended to the current sql_mode rather than replacing it.
  Exec({"SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"});
  // In this mode a backslash is an ordinary character, so only the quote changes.
  EXPECT_EQ(cn->ESC("O'Brien\\"), "O''Brien\\");
  EXPECT_TRUE(cn->Execute("INSERT INTO e VALUES (" + cn->ESC(nasty, true) + ")"));
  std::vector<std::vector<std::string>> rows;
  EXPECT_EQ(cn->GetArrayFromSQL("SELECT t FROM e", rows), 2);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{nasty}, {nasty}}));
}

// The procedure produces two result sets. Whichever method runs it, the next statement must
// succeed and Ping must still answer.
TEST_F(MySqlStatements, ProceduresReturningSeveralResultsLeaveTheConnectionUsable) {
  Exec({"DROP PROCEDURE IF EXISTS two_results",
        "CREATE PROCEDURE two_results() BEGIN SELECT 1 AS a; SELECT 2 AS b, 3 AS c; END"});
  // Only the first result set is read here; the ExecScalar that follows must succeed even though a
  // second result set was produced.
  std::shared_ptr<Recordset> first = Rows("CALL two_results()");
  ASSERT_TRUE(first);
  EXPECT_EQ(CLng(first->Fields()["a"].Value()), 1);
  EXPECT_EQ(cn->ExecScalar("SELECT 42"), "42");
  EXPECT_TRUE(cn->Execute("CALL two_results()"));
  // For a CALL that only selects rows, ExecDML must report 0.
  EXPECT_EQ(cn->ExecDML("CALL two_results()"), 0);
  EXPECT_TRUE(cn->Ping());
  EXPECT_EQ(cn->ExecScalar("SELECT 43"), "43");
}

TEST_F(MySqlStatements, TransactionsCommitAndRollBack) {
  // ENGINE=InnoDB is required because a non-transactional engine would keep the rolled-back row.
  Exec({"DROP TABLE IF EXISTS tx", "CREATE TABLE tx (id INT) ENGINE=InnoDB"});
  EXPECT_TRUE(cn->BeginTrans());
  Exec({"INSERT INTO tx VALUES (1)"});
  EXPECT_TRUE(cn->RollbackTrans());
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM tx"), "0");
  EXPECT_TRUE(cn->BeginTrans());
  Exec({"INSERT INTO tx VALUES (2)"});
  EXPECT_TRUE(cn->CommitTrans());
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM tx"), "1");
}

// The name contains a backtick, a semicolon and a space, so LockTable, Flush and TableDiagnostics
// must quote it as an identifier; the handwritten statements double the backtick for the same
// reason.
TEST_F(MySqlStatements, LocksFlushesAndDiagnosticsOnOddlyNamedTables) {
  const std::string table = "odd`name; x";
  Exec({"DROP TABLE IF EXISTS `odd``name; x`", "CREATE TABLE `odd``name; x` (id INT PRIMARY KEY)"});
  // Each lock type must succeed on its own, and UNLOCK TABLES frees the lock before the next type
  // is tried.
  for (MySQL_LOCKTYPE type : {MY_LOCK_READ, MY_LOCK_READ_LOCAL, MY_LOCK_WRITE, MY_LOCK_LOW_PRIORITY_WRITE}) {
    EXPECT_TRUE(cn->LockTable(table, type)) << type << ": " << cn->ErrorDesc();
    Exec({"UNLOCK TABLES"});
  }
  // A value outside the enum is refused with ErrNo 5.
  EXPECT_FALSE(cn->LockTable(table, static_cast<MySQL_LOCKTYPE>(9)));
  EXPECT_EQ(cn->ErrNo(), 5);
  // Steps through every integer from MY_FLUSH_ALL to MY_FLUSH_TABLES_WITH_READ_LOCK, so the enum
  // values must be contiguous; the UNLOCK TABLES after the loop releases any lock the flushes
  // leave behind.
  for (int type = MY_FLUSH_ALL; type <= MY_FLUSH_TABLES_WITH_READ_LOCK; ++type) {
    EXPECT_TRUE(cn->Flush(static_cast<MySQL_FLUSH>(type))) << type << ": " << cn->ErrorDesc();
  }
  Exec({"UNLOCK TABLES"});
  for (MySQL_DIANOGSTICS d : {MY_TABLE_ANALYZE, MY_TABLE_CHECK, MY_TABLE_OPTIMIZE, MY_TABLE_REPAIR}) {
    // For each diagnostic kind, the last row of the report must name the table schema-qualified
    // and without backticks, and the report must be read-only.
    std::shared_ptr<Recordset> report = cn->TableDiagnostics(table, d);
    ASSERT_TRUE(report) << d << ": " << cn->ErrorDesc();
    ASSERT_GT(report->RecordCount(), 0);
    report->MoveLast();
    EXPECT_EQ(CStr(report->Fields()["Table"].Value()), "corvana_test.odd`name; x");
    EXPECT_EQ(report->LockType(), adLockReadOnly);
  }
}

// SelectDB and SetCharacterSet change the live session, and DBName and CharacterSetName follow
// them. The test switches back to corvana_test and utf8mb4 so that later statements see the usual
// session.
TEST_F(MySqlStatements, DatabaseAndCharacterSetCanBeSwitched) {
  Exec({"CREATE DATABASE IF NOT EXISTS corvana_other"});
  EXPECT_TRUE(cn->SelectDB("corvana_other"));
  EXPECT_EQ(cn->DBName(), "corvana_other");
  EXPECT_FALSE(cn->SelectDB("no_such_db"));
  EXPECT_EQ(cn->ErrNo(), 1049);
  EXPECT_TRUE(cn->SelectDB("corvana_test"));
  EXPECT_TRUE(cn->SetCharacterSet("latin1"));
  EXPECT_EQ(cn->CharacterSetName(), "latin1");
  EXPECT_FALSE(cn->SetCharacterSet("no-such-set"));
  EXPECT_NE(cn->ErrNo(), 0);
  EXPECT_TRUE(cn->SetCharacterSet("utf8mb4"));
}

// "VIEW name args" is looked up in xp_proc. With no arguments only def_param filters, giving ids 1
// and 3. With "1,Cid" both id 1 and the row named Cid come back, so a row need not meet every
// argument. With "3" only id 3 comes back.
TEST_F(MySqlStatements, StoredQueriesExpandAndUnknownOnesRunUnchanged) {
  Exec({"DROP TABLE IF EXISTS xp_proc", "DROP TABLE IF EXISTS people",
        "CREATE TABLE xp_proc (view_name VARCHAR(20) PRIMARY KEY, param_list VARCHAR(255), xSQL TEXT, "
        "def_param VARCHAR(255), opt_param VARCHAR(255), comment TEXT)",
        "INSERT INTO xp_proc VALUES ('adults', 'id,name', 'people', 'age >= 18', 'id=@@|?name=''@@''', '')",
        "CREATE TABLE people (id INT PRIMARY KEY, name VARCHAR(20), age INT)",
        "INSERT INTO people VALUES (1, 'Ann', 30), (2, 'Bob', 12), (3, 'Cid', 40)"});
  std::shared_ptr<Recordset> all = Rows("VIEW adults");
  ASSERT_TRUE(all);
  EXPECT_EQ(Ids(*all), (std::vector<int32_t>{1, 3}));
  std::shared_ptr<Recordset> some = Rows("VIEW adults 1,Cid");
  ASSERT_TRUE(some);
  EXPECT_EQ(Ids(*some), (std::vector<int32_t>{1, 3}));
  std::shared_ptr<Recordset> one = Rows("VIEW adults 3");
  ASSERT_TRUE(one);
  EXPECT_EQ(Ids(*one), (std::vector<int32_t>{3}));
  // A name missing from xp_proc is passed to the server as written.
  EXPECT_EQ(cn->Recordset("VIEW nothing_stored 1"), nullptr);
  EXPECT_EQ(cn->ErrNo(), 1064);  // sent as written, which the server cannot read
}

// ExecSQLToFile writes a result to a text file and Load_Data_Infile reads it into a copy. Tabs,
// newlines, backslashes, raw bytes, NULLs and empty values must all survive the round trip.
TEST_F(MySqlStatements, TextFilesRoundTripThroughLoadData) {
  Exec({"DROP TABLE IF EXISTS src", "DROP TABLE IF EXISTS dst",
        "CREATE TABLE src (id INT, t TEXT, b BLOB, d DATE)", "CREATE TABLE dst LIKE src",
        "INSERT INTO src VALUES (1, 'tab\\there\\nnew line \\\\ back', X'00090A5C', '2024-01-05'), "
        "(2, NULL, NULL, NULL), (3, '\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80', '', '1999-12-31')"});
  const std::string file = Server().WorkFolder() + "/rows.txt";
  ASSERT_TRUE(cn->ExecSQLToFile("SELECT * FROM src ORDER BY id", file)) << cn->ErrorDesc();
  EXPECT_EQ(cn->Load_Data_Infile(file, "dst"), 3) << cn->ErrorDesc();
  std::vector<std::vector<std::string>> a, b;
  // HEX(b) and b IS NULL keep row 3's empty blob apart from row 2's NULL, which would look alike
  // as plain strings.
  cn->GetArrayFromSQL("SELECT id, t, HEX(b), d, b IS NULL FROM src ORDER BY id", a);
  cn->GetArrayFromSQL("SELECT id, t, HEX(b), d, b IS NULL FROM dst ORDER BY id", b);
  EXPECT_EQ(a, b);

  // A missing file gives -1 and a nonzero ErrNo, and the three rows already loaded stay in place.
  EXPECT_EQ(cn->Load_Data_Infile(Server().WorkFolder() + "/missing.txt", "dst"), -1);
  EXPECT_NE(cn->ErrNo(), 0);
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM dst"), "3");
}

TEST_F(MySqlStatements, CallersOwnLoadDataLocalStatementsRun) {
  Exec({"DROP TABLE IF EXISTS lf", "CREATE TABLE lf (t VARCHAR(50))"});
  const std::string file = Server().WorkFolder() + "/lines.txt";
  // The temporary stream is flushed and closed at the end of this statement, before the load reads
  // the file.
  std::ofstream(file) << "alpha\nbeta\n";
  // The path goes through ESC with quotes so that it becomes a SQL string literal; the two lines
  // in the file give 2 affected rows.
  EXPECT_TRUE(cn->Execute("LOAD DATA LOCAL INFILE " + cn->ESC(file, true) + " INTO TABLE lf"));
  EXPECT_EQ(cn->AffectedRows(), 2);
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM lf"), "2");
}

}  // namespace
}  // namespace corvana::testing_support
