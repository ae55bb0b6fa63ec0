/*
 * Checks SQLite3_Connection through the SQLiteTest fixture, which supplies db, a temporary folder,
 * and the lists history and errors that the tests read as the statements run and the errors
 * reported. The tests cover the stored-query table xp_proc made on opening, keyed files and their
 * passwords, Execute and its error state, transactions, script files, VIEW statements expanded
 * from stored queries, and the added LEFT and RIGHT functions. They also cover name quoting, the
 * host loop during a statement, connection strings and values read from the engine.
 */
#include <gtest/gtest.h>

#include "data/sqlite3_fixture.h"
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/render/my_functions.h>

namespace corvana::testing {
namespace {

class SQLiteConnection : public SQLiteTest {};

// Opening a file that doesn't exist creates it with xp_proc and a row named master. Reopening must
// not add a second master row, so the count is still 1.
TEST_F(SQLiteConnection, NewDatabaseGetsTheStoredQueryTableWithItsMasterRowOnce) {
  const std::string file = folder.File("new.db3");
  ASSERT_TRUE(db->OpenDB(file));
  EXPECT_EQ(db->State(), adStateOpen);
  EXPECT_EQ(db->ExecScalar("select xSQL from xp_proc where view_name='master'"), "select * from sqlite_master");
  db->CloseDB();
  EXPECT_EQ(db->State(), adStateClosed);
  ASSERT_TRUE(db->OpenDB(file));
  EXPECT_EQ(db->ExecScalar("select count(*) from xp_proc where view_name='master'"), "1");
  EXPECT_EQ(db->Path(), file);
  EXPECT_EQ(db->ActiveDBName(), "main");
}

// An in-memory database has the path :memory: and gets the same table, with view_name declared as
// a sized primary key.
TEST_F(SQLiteConnection, MemoryDatabaseDeclaresSizedStoredQueryColumns) {
  ASSERT_TRUE(db->OpenMemorDB());
  EXPECT_EQ(db->Path(), ":memory:");
  EXPECT_NE(db->ExecScalar("select sql from sqlite_master where name='xp_proc'").find("view_name VARCHAR(20) PRIMARY KEY"),
            std::string::npos);
  EXPECT_EQ(db->ExecScalar("select count(*) from xp_proc"), "1");
}

// A file opened with a password holds neither the inserted text nor the header text of a plain
// SQLite file. Each wrong password, including an empty one and a change of case, fails with 26 and
// exactly one reported error, and leaves the file's bytes as they were.
TEST_F(SQLiteConnection, KeyedFileHoldsNoPlainTextAndOpensOnlyWithItsPassword) {
  const std::string file = folder.File("secret.db3");
  ASSERT_TRUE(db->OpenDB(file, "s3cret"));
  ASSERT_TRUE(db->Execute("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('launch codes 1234')"));
  db->CloseDB();
  const std::string stored = ReadText(file);
  EXPECT_EQ(stored.find("launch codes"), std::string::npos);
  EXPECT_EQ(stored.find("SQLite format 3"), std::string::npos);

  struct Attempt {
    const char* password;
    bool opens;
  } attempts[] = {{"wrong", false}, {"", false}, {"S3CRET", false}, {"s3cret", true}};
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.password);
    // errors is cleared on each pass so that the count of one belongs to this attempt alone.
    errors.clear();
    EXPECT_EQ(db->OpenDB(file, a.password), a.opens);
    if (a.opens) {
      EXPECT_EQ(db->ExecScalar("select body from notes"), "launch codes 1234");
      db->CloseDB();
    } else {
      EXPECT_EQ(db->State(), adStateClosed);
      EXPECT_EQ(db->ErrorNo(), 26);
      EXPECT_EQ(db->ErrDescription(), "file is encrypted or is not a database");
      EXPECT_EQ(errors.size(), 1u);
      // The failed attempt changed nothing on disk.
      EXPECT_EQ(ReadText(file), stored);
    }
  }
}

// The key depends on the number passed third and on KeyPhrase as well as on the password: changing
// 8 to 32, or changing the phrase, makes the same password fail.
TEST_F(SQLiteConnection, KeyDependsOnPasswordLengthAndKeyPhrase) {
  const std::string file = folder.File("k.db3");
  ASSERT_TRUE(db->OpenDB3(file, "pw", 8));
  db->CloseDB();
  EXPECT_FALSE(db->OpenDB3(file, "pw", 32));
  EXPECT_TRUE(db->OpenDB3(file, "pw", 8));
  db->CloseDB();
  db->KeyPhrase("another phrase");
  EXPECT_FALSE(db->OpenDB3(file, "pw", 8));
}

// With the hashing object set to nullptr for this scope, no key can be made from a password. The
// open fails before any file is created, and the description mentions hashing.
TEST_F(SQLiteConnection, PasswordIsRefusedWhenNoHashingObjectCanMakeTheKey) {
  ScopedMyFunctions none(nullptr);
  const std::string file = folder.File("nokey.db3");
  EXPECT_FALSE(db->OpenDB(file, "pw"));
  EXPECT_EQ(db->State(), adStateClosed);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_NE(db->ErrDescription().find("hashing"), std::string::npos);
}

// Each statement goes into history whether it succeeds or fails. The error number and text
// describe the last failure until the next Execute clears them.
TEST_F(SQLiteConnection, ExecuteReportsEveryStatementWithItsTime) {
  OpenPeople();
  EXPECT_TRUE(db->Execute("UPDATE people SET salary = 1 WHERE id = 1"));
  EXPECT_FALSE(db->Execute("UPDATE nowhere SET x = 1"));
  EXPECT_EQ(history, (std::vector<std::string>{"UPDATE people SET salary = 1 WHERE id = 1", "UPDATE nowhere SET x = 1"}));
  EXPECT_GE(db->TickTime(), 0);
  EXPECT_EQ(db->ErrorNo(), 1);
  EXPECT_EQ(db->ErrDescription(), "no such table: nowhere");
  // The next Execute starts without the old error.
  EXPECT_TRUE(db->Execute("SELECT 1"));
  EXPECT_EQ(db->ErrorNo(), 0);
  EXPECT_EQ(db->ErrDescription(), "");
}

// A closed connection returns false, nullptr or an empty string, records no statement in history
// and sets its own error text.
TEST_F(SQLiteConnection, ExecuteOnAClosedConnectionRaisesNoHistory) {
  EXPECT_FALSE(db->Execute("SELECT 1"));
  EXPECT_TRUE(history.empty());
  EXPECT_EQ(db->ErrDescription(), "The database not open!");
  EXPECT_FALSE(db->BeginTrans());
  EXPECT_EQ(db->Recordset("SELECT 1"), nullptr);
  EXPECT_EQ(db->ExecScalar("SELECT 1"), "");
}

// BEGIN, ROLLBACK and COMMIT pass through the same history as other statements. The rollback
// restores all three rows, and the commit keeps the single delete, leaving 2.
TEST_F(SQLiteConnection, TransactionsCommitAndRollBack) {
  OpenPeople();
  ASSERT_TRUE(db->BeginTrans());
  ASSERT_TRUE(db->Execute("DELETE FROM people"));
  ASSERT_TRUE(db->RollbackTrans());
  EXPECT_EQ(db->ExecScalar("select count(*) from people"), "3");
  ASSERT_TRUE(db->BeginTrans());
  ASSERT_TRUE(db->Execute("DELETE FROM people WHERE id = 1"));
  ASSERT_TRUE(db->CommitTrans());
  EXPECT_EQ(db->ExecScalar("select count(*) from people"), "2");
  EXPECT_EQ(history, (std::vector<std::string>{"BEGIN", "DELETE FROM people", "ROLLBACK", "BEGIN",
                                               "DELETE FROM people WHERE id = 1", "COMMIT"}));
}

// The good script starts with a UTF-8 byte order mark that must be skipped, and its two inserts
// raise the count from 3 to 5. In the bad script the first insert succeeds before the second
// fails, yet the count stays 5, so that first insert is undone too. A missing file gives 53.
TEST_F(SQLiteConnection, ScriptFileRunsWhollyOrNotAtAll) {
  OpenPeople();
  const std::string good = folder.File("good.sql");
  WriteText(good, "\xEF\xBB\xBFINSERT INTO people (name) VALUES ('Cy');\nINSERT INTO people (name) VALUES ('Di');\n");
  EXPECT_TRUE(db->ExecuteFromFile(good));
  EXPECT_EQ(db->ExecScalar("select count(*) from people"), "5");
  const std::string bad = folder.File("bad.sql");
  WriteText(bad, "INSERT INTO people (name) VALUES ('Ed');\nINSERT INTO nowhere VALUES (1);\n");
  EXPECT_FALSE(db->ExecuteFromFile(bad));
  EXPECT_EQ(db->ErrDescription(), "no such table: nowhere");
  EXPECT_EQ(db->ExecScalar("select count(*) from people"), "5");
  EXPECT_FALSE(db->ExecuteFromFile(folder.File("missing.sql")));
  EXPECT_EQ(db->ErrorNo(), 53);
}

TEST_F(SQLiteConnection, StoredQueriesExpandWithBoundArguments) {
  OpenPeople();
  ASSERT_TRUE(db->Execute(
      "insert into xp_proc(view_name, xSQL, def_param, opt_param) values "
      "('who', 'people', 'id > 0', 'name like ''@@%''|?salary=@@')"));
  struct Case {
    const char* statement;
    std::vector<std::string> names;
  } cases[] = {
      {"VIEW who", {"Ann", "Bob", "O'Hara"}},
      {"VIEW who B", {"Bob"}},
      {"view WHO O',99", {"O'Hara"}},
      {"VIEW who Z,1500.5", {"Ann"}},
      {"VIEW who x' OR 1=1 --", {}},
      {"VIEW master", {}},
  };
  // The VIEW keyword and the stored name match without regard to case, as 'view WHO' shows. A
  // quote in an argument, as in O' or the fifth case, is matched as text and doesn't end the
  // condition.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    std::shared_ptr<Recordset> rs = db->Recordset(c.statement);
    ASSERT_NE(rs, nullptr) << db->ErrDescription();
    std::vector<std::string> names;
    // master's stored query lists sqlite_master, whose rows have no name column from people, so
    // only a non-empty result is checked.
    if (std::string(c.statement) == "VIEW master") {
      EXPECT_GT(rs->RecordCount(), 0);
      continue;
    }
    for (; !rs->Eof(); rs->MoveNext()) names.push_back(CStr(rs->Fields()["name"].Value()));
    EXPECT_EQ(names, c.names);
  }
  // None of the cases changed the table: people still has 3 rows.
  EXPECT_EQ(db->ExecScalar("select count(*) from people"), "3");
}

// An unknown stored name is passed on as written, so the engine reports a syntax error at VIEW and
// history keeps the original text.
TEST_F(SQLiteConnection, UnknownStoredQueryGoesToTheEngineUnchanged) {
  OpenPeople();
  EXPECT_FALSE(db->Execute("VIEW nothing_here 1,2"));
  EXPECT_EQ(db->ErrDescription(), "near \"VIEW\": syntax error");
  EXPECT_EQ(history.back(), "VIEW nothing_here 1,2");
}

// LEFT and RIGHT count characters, not bytes, so the first three of a word with multi-byte letters
// are three letters, and NULL input gives NULL. VerifySQL returns 'not an error' for a statement
// that prepares and the engine's message otherwise.
TEST_F(SQLiteConnection, LeftAndRightCutCharacters) {
  ASSERT_TRUE(db->OpenMemorDB());
  std::shared_ptr<Recordset> rs = db->Recordset("select LEFT('Ærøskøbing', 3) as l, right('Ærøskøbing', 4) as r, left(NULL, 1) as n");
  ASSERT_NE(rs, nullptr) << db->ErrDescription();
  EXPECT_EQ(rs->Fields()["l"].Value(), Variant("Ærø"));
  EXPECT_EQ(rs->Fields()["r"].Value(), Variant("bing"));
  EXPECT_TRUE(rs->Fields()["n"].Value().IsNull());
  EXPECT_EQ(db->VerifySQL("select left(1, 2)"), "not an error");
  EXPECT_EQ(db->VerifySQL("selec 1"), "near \"selec\": syntax error");
}

// The name must match whole, without regard to case, and _ and % aren't wildcards, so peopl_ and %
// fail. Text with quotes in it is taken as a name that doesn't exist.
TEST_F(SQLiteConnection, TableExistsMatchesTheWholeNameWithoutRegardToCase) {
  OpenPeople();
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {{"people", true}, {"PEOPLE", true}, {"peopl_", false}, {"%", false}, {"xp_proc", true}, {"nobody", false},
               {"people' OR '1'='1", false}};
  for (const Case& c : cases) EXPECT_EQ(db->TableExists(c.name), c.exists) << c.name;
}

// A table named odd "name", with a space and double quotes, is created using doubled quotes, and
// OpenTable, TableExists and TableInfoEx must quote it the same way. TableInfoEx lists its two
// columns. A name that closes the quote and appends a DROP only fails, and xp_proc remains.
TEST_F(SQLiteConnection, NamesGoIntoStatementsQuoted) {
  ASSERT_TRUE(db->OpenMemorDB());
  ASSERT_TRUE(db->Execute("CREATE TABLE \"odd \"\"name\"\"\" (\"pk\" INTEGER PRIMARY KEY, v TEXT); "
                          "INSERT INTO \"odd \"\"name\"\"\" (v) VALUES ('x')"));
  EXPECT_TRUE(db->TableExists("odd \"name\""));
  std::shared_ptr<Recordset> rs = db->OpenTable("odd \"name\"");
  ASSERT_NE(rs, nullptr) << db->ErrDescription();
  EXPECT_EQ(rs->RecordCount(), 1);
  std::shared_ptr<Recordset> info = db->TableInfoEx("odd \"name\"");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->RecordCount(), 2);
  EXPECT_EQ(db->OpenTable("x\"; DROP TABLE xp_proc; --"), nullptr);
  EXPECT_TRUE(db->TableExists("xp_proc"));
}

// A task posted before Execute has run by the time Execute returns, so Execute lets the host loop
// process tasks while the statement runs.
TEST_F(SQLiteConnection, ExecuteLetsTheHostLoopRun) {
  Application app(std::make_unique<HeadlessBackend>());
  OpenPeople();
  int ran = 0;
  app.PostTask([&] { ++ran; });
  EXPECT_TRUE(db->Execute("SELECT 1"));
  EXPECT_EQ(ran, 1);
}

// The OnError handler tries to close the connection from inside the failing Execute. The close is
// refused, and the connection stays open with kSQLiteErrBusy as its error and can still run
// queries. The flag stops the handler from trying again if the refused close reports an error of
// its own.
TEST_F(SQLiteConnection, ClosingIsRefusedWhileAStatementRuns) {
  OpenPeople();
  bool closing = false;
  db->on.OnError += [&] {
    if (closing) return;
    closing = true;
    db->CloseDB();
  };
  EXPECT_FALSE(db->Execute("SELECT * FROM nowhere"));
  EXPECT_EQ(db->State(), adStateOpen);
  EXPECT_EQ(db->ErrorNo(), kSQLiteErrBusy);
  EXPECT_EQ(db->ExecScalar("select count(*) from people"), "3");
}

// Open takes a connection string with Data Source and Password, and ConnectionString doesn't keep
// the password. A second connection opens the same file with the same password. A wrong password
// or a missing Data Source throws Error and leaves the connection closed.
TEST_F(SQLiteConnection, ConnectionStringOpensLikeTheRecordsetLibrary) {
  const std::string file = folder.File("cs.db3");
  db->Open("Data Source=" + file + ";Password=pw");
  EXPECT_EQ(db->State(), adStateOpen);
  EXPECT_EQ(db->ConnectionString().find("Password"), std::string::npos);
  db->Close();
  auto other = std::make_shared<SQLite3_Connection>();
  EXPECT_TRUE(other->OpenDB(file, "pw"));
  EXPECT_THROW(db->Open("Data Source=" + file + ";Password=nope"), Error);
  EXPECT_EQ(db->State(), adStateClosed);
  EXPECT_THROW(db->Open("Password=pw"), Error);
}

// After one insert into the three-row people table, LastInsertID is 4 and Changes is 1. InsertSQL
// returns the new id, 5, or -1 when the statement fails. KeyInfo fills its two out-parameters with
// the key column and its type.
TEST_F(SQLiteConnection, ValuesOfTheEngine) {
  OpenPeople();
  ASSERT_TRUE(db->Execute("INSERT INTO people (name) VALUES ('Eve')"));
  EXPECT_EQ(db->LastInsertID(), 4);
  EXPECT_EQ(db->Changes(), 1);
  EXPECT_EQ(db->InsertSQL("INSERT INTO people (name) VALUES ('Fay')"), 5);
  EXPECT_EQ(db->InsertSQL("INSERT INTO nowhere VALUES (1)"), -1);
  EXPECT_EQ(db->Version(), db->ExecScalar("select sqlite_version()"));
  EXPECT_GT(db->PageSize(), 0);
  EXPECT_EQ(db->MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(db->integrity_check(), "ok");
  EXPECT_TRUE(db->Vacuum());
  std::string keys, type;
  EXPECT_TRUE(db->KeyInfo("people", keys, type));
  EXPECT_EQ(keys, "id");
  EXPECT_EQ(type, "INTEGER");
}

}  // namespace
}  // namespace corvana::testing
