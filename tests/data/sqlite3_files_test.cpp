/*
 * Exercises file operations of SQLite3_Connection on the fixture's people database: backups with
 * the same or a new key, copies, restores, password changes, SQL and delimited exports, XML and
 * field-definition files, and generated insert and delete statements. Most tests take expected
 * rows from the open connection with People. They then compare them with rows read through a
 * second connection opened by Opens, so each check reads the file on disk and not the live handle.
 * Sorted folder listings from the fixture confirm that an operation leaves no extra files behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "data/sqlite3_fixture.h"

namespace corvana::testing {
namespace {

// Adds helpers that turn the people table into text rows, so two databases can be compared with a
// plain equality check.
class SQLiteFiles : public SQLiteTest {
 protected:
  // Every row of people as text, to compare databases.
  std::vector<std::vector<std::string>> People(SQLite3_Connection& c) {
    std::vector<std::vector<std::string>> rows;
    // quote(salary) gives NULL as the word NULL rather than an empty string and hex(photo) turns
    // blobs into text, so the lists match only when every stored value matches; ordering by id
    // keeps storage order out of the comparison.
    c.GetArrayFromSQL("select id, name, born, quote(salary), hex(photo) from people order by id", rows);
    return rows;
  }
  // Opens a file on a second connection; true when the password opens it.
  bool Opens(const std::string& file, const std::string& password, std::vector<std::vector<std::string>>* rows = nullptr) {
    // A separate connection local to this call, so the check reads the file as stored rather than
    // through db's open handle.
    SQLite3_Connection other;
    // A wrong or missing password makes OpenDB fail here, which is how tests check that a file is
    // keyed.
    if (!other.OpenDB(file, password)) return false;
    // rows is left untouched when the open fails, so a caller reusing one vector keeps its
    // previous content.
    if (rows) *rows = People(other);
    return true;
  }
};

// Backs up once keeping the current key and once under a new key, then reads both through separate
// connections.
TEST_F(SQLiteFiles, BackupsKeepTheKeyOrTakeANewOne) {
  OpenPeople("pw");
  // Gives one row a blob with a zero byte, so hex(photo) compares real bytes across the copies.
  ASSERT_TRUE(db->Execute("UPDATE people SET photo = X'00FF10' WHERE id = 2"));
  const auto rows = People(*db);
  const std::string same = folder.File("same.db3");
  const std::string renamed = folder.File("renamed.db3");
  // With no password argument, the copy is expected to open with the source key pw.
  ASSERT_TRUE(db->BackupDB(same)) << db->ErrDescription();
  ASSERT_TRUE(db->BackupDB(renamed, "newpw")) << db->ErrDescription();
  std::vector<std::vector<std::string>> copy;
  EXPECT_TRUE(Opens(same, "pw", &copy));
  EXPECT_EQ(copy, rows);
  // The old key must not open the re-keyed copy.
  EXPECT_FALSE(Opens(renamed, "pw"));
  EXPECT_TRUE(Opens(renamed, "newpw", &copy));
  EXPECT_EQ(copy, rows);
  // A second backup replaces the first; nothing temporary is left.
  ASSERT_TRUE(db->Execute("DELETE FROM people WHERE id = 3"));
  ASSERT_TRUE(db->BackupDB(same));
  EXPECT_TRUE(Opens(same, "pw", &copy));
  // Three rows minus the deleted one gives 2, so the newer content replaced the older file.
  EXPECT_EQ(copy.size(), 2u);
  // Names sorts the listing, so the expected vector is in alphabetical order.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"people.db3", "renamed.db3", "same.db3"}));
}

// An unkeyed source can still produce a keyed backup.
TEST_F(SQLiteFiles, PlainDatabaseBacksUpEncrypted) {
  OpenPeople();
  const std::string file = folder.File("enc.db3");
  ASSERT_TRUE(db->BackupDB(file, "k"));
  // The third row's name is searched for in the raw bytes; not finding it shows the backup pages
  // are not stored as plain text.
  EXPECT_EQ(ReadText(file).find("O'Hara"), std::string::npos);
  // An empty password must not open the keyed file.
  EXPECT_FALSE(Opens(file, ""));
  EXPECT_TRUE(Opens(file, "k"));
}

// CopyDB refuses to overwrite: the target keeps its bytes and the error number is set.
TEST_F(SQLiteFiles, CopyNeverReplacesAFile) {
  OpenPeople();
  const std::string file = folder.File("copy.db3");
  // Non-database content, so any overwrite would show as changed text.
  WriteText(file, "precious");
  EXPECT_FALSE(db->CopyDB(file));
  EXPECT_EQ(db->ErrorNo(), kSQLiteErrFileExists);
  EXPECT_EQ(ReadText(file), "precious");
  // Once the file is removed, the same call succeeds and the copy opens unkeyed, as the source
  // was.
  std::filesystem::remove(file);
  EXPECT_TRUE(db->CopyDB(file));
  EXPECT_TRUE(Opens(file, ""));
}

// Restores over a changed database, then checks that the connection stays open on the same file
// with the same key, and that the replaced content was kept under a timestamped name.
TEST_F(SQLiteFiles, RestoreRoundTripKeepsTheCurrentFileAndKey) {
  OpenPeople("pw");
  const auto before = People(*db);
  const std::string backup = folder.File("backup.db3");
  ASSERT_TRUE(db->BackupDB(backup, "backuppw"));
  // Replaces all rows with a single row, so the kept file can be told apart from the backup.
  ASSERT_TRUE(db->Execute("DELETE FROM people; INSERT INTO people (name) VALUES ('Later')"));
  // A fixed clock makes the name of the kept file predictable.
  ScopedDateClock clock([] { return Date(2024, 5, 6, 7, 8, 9); });
  // The backup has its own key, which RestoreDB takes; the live file keeps pw afterwards, as the
  // later Opens call shows.
  ASSERT_TRUE(db->RestoreDB(backup, "backuppw")) << db->ErrDescription();
  EXPECT_EQ(db->State(), adStateOpen);
  EXPECT_EQ(People(*db), before);
  // Writing after the restore shows the restored connection accepts changes.
  EXPECT_TRUE(db->Execute("INSERT INTO people (name) VALUES ('After')"));
  db->CloseDB();
  // The original file name still opens with the original key, not with backuppw.
  EXPECT_TRUE(Opens(folder.File("people.db3"), "pw"));
  // The kept name is the stem, then the clock's year, month, day, hour, minute and second joined
  // by dots and zero-padded as shown, then .old.db3.
  const std::string kept = folder.File("people.2024.05.06.07.08.09.old.db3");
  std::vector<std::vector<std::string>> old;
  ASSERT_TRUE(Opens(kept, "pw", &old));
  // The kept file holds the state from before the restore: the single row inserted before it.
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0][1], "Later");
}

// Three failing restores: a keyed backup without its password, a missing file and a file of junk.
// None may touch the open database or the folder.
TEST_F(SQLiteFiles, RestoreOfABackupThatDoesNotOpenChangesNothing) {
  OpenPeople("pw");
  const auto before = People(*db);
  const std::string backup = folder.File("backup.db3");
  ASSERT_TRUE(db->BackupDB(backup, "backuppw"));
  // Raw bytes of the live file, compared at the end to show it was not rewritten.
  const std::string stored = ReadText(folder.File("people.db3"));
  // Without its password the keyed backup is refused.
  EXPECT_FALSE(db->RestoreDB(backup));
  EXPECT_EQ(db->ErrorNo(), 26);
  EXPECT_FALSE(db->RestoreDB(folder.File("none.db3")));
  EXPECT_EQ(db->ErrorNo(), kSQLiteErrFileNotFound);
  const std::string garbage = folder.File("garbage.db3");
  // A file of 4096 repeated letters, which is not a database whether or not a key is given.
  WriteText(garbage, std::string(4096, 'x'));
  EXPECT_FALSE(db->RestoreDB(garbage, "backuppw"));
  EXPECT_EQ(People(*db), before);
  EXPECT_EQ(ReadText(folder.File("people.db3")), stored);
  // No timestamped .old copy appears, unlike after the successful restore above.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"backup.db3", "garbage.db3", "people.db3"}));
}

// Takes the live file through keyed, re-keyed, plain and keyed again, checking data, raw bytes and
// openability after each step.
TEST_F(SQLiteFiles, PasswordsChangeBetweenKeyedAndPlain) {
  OpenPeople();
  const auto rows = People(*db);
  const std::string file = folder.File("people.db3");
  // Steps run in order; the empty password turns the key off between two keyed states.
  struct Step {
    const char* password;
  } steps[] = {{"first"}, {"second"}, {""}, {"third"}};
  for (const Step& step : steps) {
    // Labels any failure with the current step's password.
    SCOPED_TRACE(step.password);
    db->ChangeDatabasePassword(step.password);
    // Success is checked through ErrorNo rather than a return value.
    ASSERT_EQ(db->ErrorNo(), 0) << db->ErrDescription();
    EXPECT_EQ(People(*db), rows);
    // Plain text must be findable exactly when the step's password is empty: *step.password is its
    // first character, which is zero only for the empty string.
    EXPECT_EQ(ReadText(file).find("O'Hara") == std::string::npos, *step.password != 0);
    EXPECT_TRUE(Opens(file, step.password));
  }
  // After the last step only the final key opens; an earlier one is refused.
  EXPECT_FALSE(Opens(file, "second"));
  // Re-keying works on the file in place, leaving no extra files.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"people.db3"}));
}

// DatabasePassword is refused on an in-memory database. On a file database a wrong key sets an
// error while the open database stays readable.
TEST_F(SQLiteFiles, PasswordSetterReopensOrKeepsTheDatabase) {
  const std::string file = folder.File("people.db3");
  OpenPeople("pw");
  db->CloseDB();
  // An in-memory database has no file, so setting a password on it is an invalid call.
  ASSERT_TRUE(db->OpenMemorDB());
  db->DatabasePassword("pw");
  EXPECT_EQ(db->ErrorNo(), kSQLiteErrInvalidCall);
  ASSERT_TRUE(db->OpenDB(file, "pw"));
  // A wrong key sets error 26, but the next query still counts the three rows.
  db->DatabasePassword("wrong");
  EXPECT_EQ(db->ErrorNo(), 26);
  EXPECT_EQ(db->ExecScalar("select count(*) from people"), "3");
  // Setting the right key again keeps the database usable.
  db->DatabasePassword("pw");
  EXPECT_EQ(db->ExecScalar("select count(*) from people"), "3");
}

// Writes a structure script and a data script, replays both into an empty in-memory database and
// expects the same rows and the index.
TEST_F(SQLiteFiles, StructureAndDataScriptsRebuildTheDatabase) {
  OpenPeople();
  // An index, a second table named with a sqlite prefix, a blob with 0x00 and 0xFF bytes, a real
  // 0.1, a very large real, and a name with a tab and doubled quotes test the scripts' quoting and
  // number output.
  ASSERT_TRUE(db->Execute("CREATE INDEX people_name ON people (name);"
                          "CREATE TABLE sqlite1 (x);"
                          "UPDATE people SET photo = X'0001FF', salary = 0.1 WHERE id = 1;"
                          "INSERT INTO people (name, salary) VALUES ('Tab	and ''quote''', 1e300)"));
  const std::string structure = folder.File("structure.sql");
  const std::string data = folder.File("data.sql");
  ASSERT_TRUE(db->BackUpStructureDB(structure));
  ASSERT_TRUE(db->ExportTableDataToSQLFile("people", data));
  const std::string script = ReadText(structure);
  // Each table is dropped before it is created, so the script can be replayed over an existing
  // database.
  EXPECT_NE(script.find("DROP TABLE IF EXISTS `people`;\nCREATE TABLE people"), std::string::npos);
  EXPECT_NE(script.find("DROP TABLE IF EXISTS `sqlite1`;"), std::string::npos);
  EXPECT_NE(script.find("CREATE INDEX people_name ON people (name);"), std::string::npos);
  // Text is single-quoted, the real is written as 0.1 and the blob as a hex literal.
  EXPECT_NE(ReadText(data).find("INSERT INTO `people` VALUES(1,'Ann','1980-02-03',0.1,X'0001FF');"), std::string::npos);

  SQLite3_Connection rebuilt;
  // A separate in-memory connection shows the scripts alone carry everything needed.
  ASSERT_TRUE(rebuilt.OpenMemorDB());
  ASSERT_TRUE(rebuilt.ExecuteFromFile(structure)) << rebuilt.ErrDescription();
  ASSERT_TRUE(rebuilt.ExecuteFromFile(data)) << rebuilt.ErrDescription();
  // People compares quote(salary) and hex(photo), so the tab, quotes, large real and blob bytes
  // must all survive the round trip.
  EXPECT_EQ(People(rebuilt), People(*db));
  EXPECT_EQ(rebuilt.ExecScalar("select count(*) from sqlite_master where name = 'people_name'"), "1");
}

// Exports the table as CSV and as a tab-separated file, then checks that a failing export leaves
// the earlier file alone.
TEST_F(SQLiteFiles, DelimitedExports) {
  OpenPeople();
  ASSERT_TRUE(db->Execute("UPDATE people SET photo = X'01' WHERE id = 1; UPDATE people SET name = 'Bob, \"Jr\"' WHERE id = 2"));
  const std::string csv = folder.File("people.csv");
  ASSERT_TRUE(db->ExecSQLtoCSV("select id, name, salary, photo from people order by id", csv));
  // CSV rows end in CRLF. A field holding a comma or quote is wrapped in double quotes with its
  // quotes doubled. NULL is an empty field, a blob is a quoted {BLOB} marker, and reals keep a
  // decimal, so 99 becomes 99.0.
  EXPECT_EQ(ReadText(csv),
            "id,name,salary,photo\r\n"
            "1,Ann,1500.5,\"{BLOB}\"\r\n"
            "2,\"Bob, \"\"Jr\"\"\",,\r\n"
            "3,O'Hara,99.0,\r\n");
  const std::string txt = folder.File("people.txt");
  ASSERT_TRUE(db->ExecSQLToFile("select id, name from people where id <> 2 order by id", txt));
  // The plain export separates with tabs and ends lines with LF only.
  EXPECT_EQ(ReadText(txt), "id\tname\n1\tAnn\n3\tO'Hara\n");
  // A query on a missing table fails, and the CSV keeps its earlier content.
  EXPECT_FALSE(db->ExecSQLtoCSV("select * from nowhere", csv));
  EXPECT_NE(ReadText(csv).find("Ann"), std::string::npos);
}

// The XML is read back by the generic Recordset, with dates typed and NULLs kept.
TEST_F(SQLiteFiles, XmlExportOpensAsARecordset) {
  OpenPeople();
  const std::string xml = folder.File("people.xml");
  ASSERT_TRUE(db->SQLtoXML("select id, name, born, salary from people order by id", xml));
  Recordset rs;
  rs.Open(Variant(xml));
  EXPECT_EQ(rs.RecordCount(), 3);
  // The DATE column comes back as a date value, not as the stored text.
  EXPECT_EQ(rs.Fields()["born"].Value(), Variant(Date(1980, 2, 3)));
  rs.MoveLast();
  EXPECT_EQ(rs.Fields()["name"].Value(), Variant("O'Hara"));
  // A NULL date stays Null rather than becoming an empty string.
  EXPECT_TRUE(rs.Fields()["born"].Value().IsNull());
}

TEST_F(SQLiteFiles, FieldDefinitionFileListsTheColumns) {
  OpenPeople();
  const std::string ttx = folder.File("people.ttx");
  ASSERT_TRUE(db->CreateTTX(ttx, "select id, name, born, salary, photo from people order by id"));
  // Each CRLF-ended line holds the name, a type word, a size (given only for the sized VARCHAR)
  // and the first row's value, all tab-separated.
  EXPECT_EQ(ReadText(ttx),
            "id\tNumber\t\t1\r\n"
            "name\tString\t20\tAnn\r\n"
            "born\tDate\t\t1980-02-03\r\n"
            "salary\tNumber\t\t1500.5\r\n"
            "photo\tBlob\t\t\r\n");
}

// Generates insert and delete statements from the current row of two kinds of recordset, and runs
// them to remove and restore a row.
TEST_F(SQLiteFiles, GeneratedStatementsRecreateAndDeleteTheRow) {
  OpenPeople();
  std::shared_ptr<Recordset> rs = db->OpenTable("people");
  ASSERT_NE(rs, nullptr);
  rs->MoveLast();
  const std::string insert = db->GenerateInsertStmt(*rs, "people");
  // Text quotes are doubled, NULLs are written as NULL and the real keeps one decimal.
  EXPECT_EQ(insert, "INSERT INTO \"people\" VALUES(3,'O''Hara',NULL,99.0,NULL)");
  // A recordset opened as a table deletes by rowid.
  EXPECT_EQ(db->DeleteStmt("people", *rs), "DELETE from \"people\" where rowid=3");
  ASSERT_TRUE(db->Execute(db->DeleteStmt("people", *rs)));
  ASSERT_TRUE(db->Execute(insert));
  EXPECT_EQ(db->ExecScalar("select name from people where id = 3"), "O'Hara");

  std::shared_ptr<Recordset> plain = db->Recordset("select * from people where id = 1");
  ASSERT_NE(plain, nullptr);
  // From a query recordset the date gets a time part, and the delete names the primary key column
  // instead of rowid.
  EXPECT_EQ(db->GenerateInsertStmt(*plain, "people"), "INSERT INTO \"people\" VALUES(1,'Ann','1980-02-03 00:00:00',1500.5,NULL)");
  EXPECT_EQ(db->DeleteStmt("people", *plain), "DELETE FROM \"people\" WHERE \"id\"=1");
  plain->MoveNext();
  // Past the last row there is no current record, so the result is an empty statement and
  // adErrNoCurrentRecord.
  EXPECT_EQ(db->GenerateInsertStmt(*plain, "people"), "");
  EXPECT_EQ(db->ErrorNo(), adErrNoCurrentRecord);
}

}  // namespace
}  // namespace corvana::testing
