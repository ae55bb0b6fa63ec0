/*
 * Tests the generic Recordset that SQLite3_Connection builds from query results. It covers how
 * declared column types map to field types, sizes and value kinds, how columns with values that do
 * not fit are widened, and how edits are written back through Update and UpdateBatch. It also
 * covers the DataConnection interface used by Recordset::Open, schema listings and ShowVariables.
 * The rest checks preparing and binding on the connection itself, binding files and pictures as
 * blobs, scalar and array helpers, and attaching a second keyed database.
 */
#include <gtest/gtest.h>

#include <map>

#include "data/sqlite3_fixture.h"
#include <corvana/data/sqlite/sqlite3_recordset.h>
#include <corvana/render/picture.h>

namespace corvana::testing {
namespace {

class SQLiteResults : public SQLiteTest {
 protected:
  Variant Value(const std::string& sql) {
    std::shared_ptr<Recordset> rs = db->Recordset(sql);
    if (!rs || rs->Eof()) return Variant::Error(0);
    return rs->Fields().Item(0).Value();
  }
};

TEST_F(SQLiteResults, FieldTypesFollowTheDeclaredTypes) {
  ASSERT_TRUE(db->OpenMemorDB());
  // Each case gives a declared type, a literal stored as SQL, and the expected field type, defined
  // size and value. int(11) holding a quoted 42 still reads as a 64-bit integer, MONEY 12.3456
  // becomes a Currency scaled to 123456, and BOOLEAN and NUMERIC read as text.
  struct Case {
    const char* declared;
    const char* stored;
    DataTypeEnum type;
    int32_t size;
    Variant value;
  } cases[] = {
      {"INTEGER", "5000000000", adBigInt, 8, Variant(int64_t{5000000000})},
      {"int(11)", "'42'", adBigInt, 8, Variant(int64_t{42})},
      {"SMALLINT", "7", adBigInt, 8, Variant(int64_t{7})},
      {"MONEY", "12.3456", adCurrency, 8, Variant(Currency::FromScaled(123456))},
      {"REAL", "2", adDouble, 8, Variant(2.0)},
      {"double precision", "0.1", adDouble, 8, Variant(0.1)},
      {"FLOAT", "'1.5'", adDouble, 8, Variant(1.5)},
      {"BLOB", "X'00FF'", adLongVarBinary, 0, Variant(std::vector<uint8_t>{0, 255})},
      {"mediumblob", "X''", adLongVarBinary, 0, Variant(std::vector<uint8_t>{})},
      {"DATE", "'2024-02-29'", adDBDate, 0, Variant(Date(2024, 2, 29))},
      {"DATE", "'2024 02 29'", adDBDate, 0, Variant(Date(2024, 2, 29))},
      {"DATETIME", "'2024-02-29 13:45:10'", adDBTimeStamp, 0, Variant(Date(2024, 2, 29, 13, 45, 10))},
      {"DATETIME", "2460369.5", adDBTimeStamp, 0, Variant(Date(2024, 2, 29))},
      {"VARCHAR(40)", "'Ann'", adVarWChar, 40, Variant("Ann")},
      {"TEXT", "'x'", adLongVarWChar, 0, Variant("x")},
      {"BOOLEAN", "1", adLongVarWChar, 0, Variant("1")},
      {"NUMERIC(10,2)", "3", adVarWChar, 10, Variant("3")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declared) + " " + c.stored);
    // A table per case keeps declared types apart; the second row of each is NULL.
    const std::string table = "t" + std::to_string(n++);
    ASSERT_TRUE(db->Execute("CREATE TABLE " + table + " (v " + c.declared + "); INSERT INTO " + table + " VALUES (" +
                            c.stored + "); INSERT INTO " + table + " VALUES (NULL)"))
        << db->ErrDescription();
    std::shared_ptr<Recordset> rs = db->Recordset("select v from " + table);
    ASSERT_NE(rs, nullptr) << db->ErrDescription();
    Field& f = rs->Fields().Item(0);
    EXPECT_EQ(f.Type(), c.type);
    // A size of 0 in a case skips the size check.
    if (c.size) EXPECT_EQ(f.DefinedSize(), c.size);
    // VarType is compared on its own, so the kind of value is checked and not only equality.
    EXPECT_EQ(f.Value().VarType(), c.value.VarType());
    EXPECT_EQ(f.Value(), c.value);
    // f is a reference into the field collection, so after MoveNext it shows the NULL row without
    // looking the field up again.
    rs->MoveNext();
    EXPECT_TRUE(f.Value().IsNull());
  }
}

TEST_F(SQLiteResults, ColumnsWhoseValuesDoNotFitAreWidenedNotTruncated) {
  ASSERT_TRUE(db->OpenMemorDB());
  // The second row puts text in the INTEGER column, six characters in VARCHAR(3) and an empty
  // string in the DATE column.
  ASSERT_TRUE(db->Execute(
      "CREATE TABLE t (n INTEGER, code VARCHAR(3), d DATE);"
      "INSERT INTO t VALUES (1, 'abc', '2024-01-05');"
      "INSERT INTO t VALUES ('n/a', 'abcdef', '');"));
  std::shared_ptr<Recordset> rs = db->Recordset("select n, code, d from t");
  ASSERT_NE(rs, nullptr) << db->ErrDescription();
  // n and d hold mixed kinds, so they become adVariant; code only overruns its length, so it
  // becomes long text instead of being cut.
  EXPECT_EQ(rs->Fields()["n"].Type(), adVariant);
  EXPECT_EQ(rs->Fields()["code"].Type(), adLongVarWChar);
  EXPECT_EQ(rs->Fields()["d"].Type(), adVariant);
  EXPECT_EQ(rs->Fields()["n"].Value(), Variant(1));
  // In a variant column the date stays as the stored text.
  EXPECT_EQ(rs->Fields()["d"].Value(), Variant("2024-01-05"));
  rs->MoveNext();
  EXPECT_EQ(rs->Fields()["n"].Value(), Variant("n/a"));
  EXPECT_EQ(rs->Fields()["code"].Value(), Variant("abcdef"));
  EXPECT_EQ(rs->Fields()["d"].Value(), Variant(""));
}

TEST_F(SQLiteResults, ExpressionsKeepTheirValuesAndRepeatedNamesAreNumbered) {
  OpenPeople();
  std::shared_ptr<Recordset> rs =
      db->Recordset("select count(*), 1.5 * 2, 'x', a.name, b.name from people a join people b on a.id = b.id");
  ASSERT_NE(rs, nullptr) << db->ErrDescription();
  ASSERT_EQ(rs->Fields().Count(), 5);
  // count(*) has no declared type, so its field is a variant; its value is still the number 3, and
  // 1.5 * 2 gives 3.0.
  EXPECT_EQ(rs->Fields().Item(0).Type(), adVariant);
  EXPECT_EQ(rs->Fields().Item(0).Value(), Variant(3));
  EXPECT_EQ(rs->Fields().Item(1).Value(), Variant(3.0));
  EXPECT_EQ(rs->Fields().Item(3).Name(), "name");
  // The second column named name gets the suffix _1.
  EXPECT_EQ(rs->Fields().Item(4).Name(), "name_1");
}

TEST_F(SQLiteResults, EmptyResultsAndStatementsWithoutRows) {
  OpenPeople();
  std::shared_ptr<Recordset> empty = db->Recordset("select * from people where 0");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->State(), adStateOpen);
  // An empty result is still open, at both Bof and Eof, and keeps all five columns.
  EXPECT_TRUE(empty->Bof() && empty->Eof());
  EXPECT_EQ(empty->Fields().Count(), 5);
  std::shared_ptr<Recordset> none = db->Recordset("delete from people where id = 3");
  ASSERT_NE(none, nullptr);
  // A statement without rows runs and returns a closed recordset; the count below shows the delete
  // took place.
  EXPECT_EQ(none->State(), adStateClosed);
  EXPECT_EQ(db->ExecScalar("select count(*) from people"), "2");
  // Two statements in one call are refused with the message below.
  EXPECT_EQ(db->Recordset("select 1; select 2"), nullptr);
  EXPECT_EQ(db->ErrDescription(), "Only one statement can be run here");
}

TEST_F(SQLiteResults, ChangesAreWrittenBackToTheTable) {
  OpenPeople();
  std::shared_ptr<Recordset> rs = db->OpenTable("people");
  ASSERT_NE(rs, nullptr) << db->ErrDescription();
  EXPECT_EQ(rs->Fields().Item(0).Name(), "ROWID");
  // The edit, the delete and the new row are all expected in the table once UpdateBatch has run.
  rs->Fields()["name"].Value(Variant("Anne"));
  rs->Fields()["born"].Value(Variant(Date(1981, 3, 4)));
  rs->Update();
  rs->MoveNext();
  // Deletes the second row.
  rs->Delete();
  rs->AddNew();
  rs->Fields()["name"].Value(Variant("Gus"));
  // id is left unset, so the table assigns the next key.
  rs->Fields()["photo"].Value(Variant(std::vector<uint8_t>{1, 2, 3}));
  rs->Update();
  rs->UpdateBatch();
  // The new row came back with its key.
  EXPECT_EQ(rs->Fields()["id"].Value(), Variant(int64_t{4}));
  // ROWID equals id because an INTEGER PRIMARY KEY column is the rowid in SQLite.
  EXPECT_EQ(rs->Fields()["ROWID"].Value(), Variant(int64_t{4}));
  std::vector<std::vector<std::string>> rows;
  ASSERT_EQ(db->GetArrayFromSQL("select id, name, born, hex(photo) from people order by id", rows), 3);
  // born was set from a date value and reads back as date text; row 2 is gone.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"1", "Anne", "1981-03-04", ""}, {"3", "O'Hara", "", ""}, {"4", "Gus", "", "010203"}}));
}

TEST_F(SQLiteResults, WriteBackFindsRowsByThePrimaryKeyWithoutTheRowid) {
  ASSERT_TRUE(db->OpenMemorDB());
  // A WITHOUT ROWID table has no rowid, so the row must be found by the composite key (a, b).
  ASSERT_TRUE(db->Execute("CREATE TABLE k (a TEXT, b INTEGER, v TEXT, PRIMARY KEY (a, b)) WITHOUT ROWID;"
                          "INSERT INTO k VALUES ('x', 1, 'one'), ('x', 2, 'two')"));
  std::shared_ptr<Recordset> rs = db->Recordset("select * from k order by b");
  ASSERT_NE(rs, nullptr) << db->ErrDescription();
  rs->MoveNext();
  rs->Fields()["v"].Value(Variant("TWO"));
  // Part of the key changes too, so the row has to be found by its old key values and given the
  // new ones.
  rs->Fields()["b"].Value(Variant(int64_t{3}));
  rs->Update();
  rs->UpdateBatch();
  EXPECT_EQ(db->ExecScalar("select v from k where a = 'x' and b = 3"), "TWO");
  // Still two rows, so the edit updated the row in place rather than inserting one.
  EXPECT_EQ(db->ExecScalar("select count(*) from k"), "2");
}

TEST_F(SQLiteResults, ChangesThatCannotBeLocatedOrWrittenAreRefused) {
  OpenPeople();
  std::shared_ptr<Recordset> rs = db->Recordset("select id, name from people order by id");
  ASSERT_NE(rs, nullptr);
  // The row behind the recordset's first row is deleted underneath it.
  ASSERT_TRUE(db->Execute("DELETE FROM people WHERE id = 1"));
  rs->Fields()["name"].Value(Variant("Zed"));
  rs->Update();
  try {
    rs->UpdateBatch();
    ADD_FAILURE() << "UpdateBatch wrote a row that is gone";
  } catch (const Error& e) {
    // The row cannot be located, so UpdateBatch throws and the change stays pending.
    EXPECT_EQ(e.Number(), -2147217864);
  }
  EXPECT_EQ(rs->PendingChanges().size(), 1u);

  // A grouped result has no single row to write to, so writing the count is refused with
  // adErrFeatureNotAvailable.
  std::shared_ptr<Recordset> joined = db->Recordset("select a.name, count(*) as n from people a group by a.name");
  ASSERT_NE(joined, nullptr);
  joined->Fields()["n"].Value(Variant(9));
  joined->Update();
  try {
    joined->UpdateBatch();
    ADD_FAILURE() << "a grouped result was written";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), adErrFeatureNotAvailable);
  }
}

// The recordset is a snapshot: a later insert is seen only after Requery.
TEST_F(SQLiteResults, RequeryReadsTheTableAgain) {
  OpenPeople();
  std::shared_ptr<Recordset> rs = db->Recordset("select name from people order by id");
  ASSERT_NE(rs, nullptr);
  ASSERT_TRUE(db->Execute("INSERT INTO people (name) VALUES ('Hal')"));
  EXPECT_EQ(rs->RecordCount(), 3);
  rs->Requery();
  EXPECT_EQ(rs->RecordCount(), 4);
  rs->MoveLast();
  EXPECT_EQ(rs->Fields()["name"].Value(), Variant("Hal"));
}

TEST_F(SQLiteResults, RecordsetOpensThroughTheConnectionInterface) {
  OpenPeople();
  Recordset rs;
  // Opens through the generic interface with the connection as its DataConnection; with optimistic
  // locking, Update writes without UpdateBatch.
  rs.Open(Variant("select id, name from people order by name"), db, adOpenStatic, adLockOptimistic);
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(rs.LockType(), adLockOptimistic);
  rs.Fields()["name"].Value(Variant("Abe"));
  rs.Update();
  EXPECT_EQ(db->ExecScalar("select name from people where id = 1"), "Abe");
  rs.Close();
  // adCmdTable makes the source a table name.
  rs.Open(Variant("people"), db, adOpenStatic, adLockBatchOptimistic, adCmdTable);
  EXPECT_EQ(rs.Fields().Count(), 5);

  int32_t affected = 0;
  // This Execute reports affected rows through its out parameter and returns a closed recordset
  // for statements without rows.
  std::shared_ptr<Recordset> result = static_cast<DataConnection&>(*db).Execute("UPDATE people SET salary = 0", &affected);
  EXPECT_EQ(affected, 3);
  EXPECT_EQ(result->State(), adStateClosed);
  result = static_cast<DataConnection&>(*db).Execute("select * from people");
  EXPECT_EQ(result->RecordCount(), 3);
  // Through this interface a failure throws Error instead of returning false.
  EXPECT_THROW(static_cast<DataConnection&>(*db).Execute("select * from nowhere"), Error);
}

TEST_F(SQLiteResults, SchemaLists) {
  OpenPeople();
  ASSERT_TRUE(db->Execute("CREATE INDEX people_name ON people (name); CREATE VIEW rich AS SELECT * FROM people WHERE salary > 100"));
  std::shared_ptr<Recordset> info = db->TableInfoEx("people");
  ASSERT_NE(info, nullptr);
  // One row per column, the first being id.
  EXPECT_EQ(info->RecordCount(), 5);
  EXPECT_EQ(info->Fields()["name"].Value(), Variant("id"));
  std::shared_ptr<Recordset> indexes = db->IndexList("people");
  ASSERT_NE(indexes, nullptr);
  EXPECT_EQ(indexes->Fields()["name"].Value(), Variant("people_name"));
  std::shared_ptr<Recordset> databases = db->Database_List();
  ASSERT_NE(databases, nullptr);
  EXPECT_EQ(databases->Fields()["name"].Value(), Variant("main"));

  // The first procedure row is named master and defined as a query of sqlite_master.
  std::shared_ptr<Recordset> procedures = db->OpenSchema(adSchemaProcedures);
  EXPECT_EQ(procedures->Fields()["PROCEDURE_NAME"].Value(), Variant("master"));
  EXPECT_EQ(procedures->Fields()["PROCEDURE_DEFINITION"].Value(), Variant("select * from sqlite_master"));
  std::shared_ptr<Recordset> views = db->OpenSchema(adSchemaViews);
  EXPECT_EQ(views->RecordCount(), 1);
  EXPECT_EQ(views->Fields()["TABLE_NAME"].Value(), Variant("rich"));
  std::shared_ptr<Recordset> tables = db->OpenSchema(adSchemaTables);
  // Views appear in the tables schema too, typed VIEW.
  tables->Find("TABLE_NAME = 'rich'");
  EXPECT_EQ(tables->Fields()["TABLE_TYPE"].Value(), Variant("VIEW"));
  std::shared_ptr<Recordset> columns = db->OpenSchema(adSchemaColumns);
  columns->Find("COLUMN_NAME = 'salary'");
  // DATA_TYPE holds the type number as a 32-bit integer; REAL maps to adDouble, as it does for
  // fields.
  EXPECT_EQ(columns->Fields()["DATA_TYPE"].Value(), Variant(int32_t{adDouble}));
}

TEST_F(SQLiteResults, ShowVariablesDescribesTheDatabase) {
  OpenPeople();
  // Synchronous(true) is reported as FULL below.
  db->Synchronous(true);
  std::shared_ptr<Recordset> rs = db->ShowVariables();
  ASSERT_NE(rs, nullptr);
  std::map<std::string, std::string> values;
  // Each row is a name and value pair, collected into a map by name.
  for (; !rs->Eof(); rs->MoveNext()) values[CStr(rs->Fields()["Variable_name"].Value())] = CStr(rs->Fields()["Value"].Value());
  EXPECT_EQ(values["Filename"], folder.File("people.db3"));
  EXPECT_GT(std::stoll(values["Filesize"]), 0);
  EXPECT_EQ(values["Synchronous"], "FULL");
  EXPECT_EQ(values["Encoding"], "UTF-8");
  EXPECT_EQ(values["table"], "2");
  EXPECT_EQ(values["index"], "1");
  EXPECT_TRUE(values.count("Page Size") && values.count("Cache Size") && values.count("temp store") &&
              values.count("read uncommitted"));
}

TEST_F(SQLiteResults, PreparedStatementsBindEveryKindOfValue) {
  ASSERT_TRUE(db->OpenMemorDB());
  ASSERT_TRUE(db->Execute("CREATE TABLE v (a, b, c, d, e, f, g)"));
  // The connection holds a prepared statement of its own, used by BindValue, ExecuteNonQuery,
  // CancelUpdate and Finalize.
  ASSERT_TRUE(db->Prepare("INSERT INTO v VALUES (?, ?, ?, ?, ?, ?, ?)"));
  // One value of each kind: text, 64-bit integer, real, Null, date, bytes with zeros and boolean.
  const std::vector<Variant> values = {Variant("text"), Variant(int64_t{-5}), Variant(2.5),  Variant::Null(),
                                       Variant(Date(2023, 7, 1, 8, 9, 10)), Variant(std::vector<uint8_t>{0, 1, 0}),
                                       Variant(true)};
  for (size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(db->BindValue(static_cast<int32_t>(i + 1), values[i]));
  EXPECT_EQ(db->ExecuteNonQuery(), 1);
  // Bound values stay for the next run; one is replaced.
  ASSERT_TRUE(db->BindValue(1, Variant("again")));
  EXPECT_EQ(db->ExecuteNonQuery(), 1);
  // CancelUpdate clears the bound values, so the third row is all NULL.
  db->CancelUpdate();
  EXPECT_EQ(db->ExecuteNonQuery(), 1);
  // Finalize ends the statement, so the BindValue below fails with kSQLiteErrNotOpen.
  db->Finalize();
  std::vector<std::vector<std::string>> rows;
  ASSERT_EQ(db->GetArrayFromSQL("select a, typeof(b), b, c, quote(d), e, hex(f), g from v", rows), 3);
  // The date is stored as text and the boolean as 1.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"text", "integer", "-5", "2.5", "NULL", "2023-07-01 08:09:10", "000100", "1"}));
  EXPECT_EQ(rows[1][0], "again");
  // GetArrayFromSQL turns NULL into an empty string, while quote and typeof show the real NULL.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"", "null", "", "", "NULL", "", "", ""}));

  EXPECT_FALSE(db->BindValue(1, Variant(1)));
  EXPECT_EQ(db->ErrorNo(), kSQLiteErrNotOpen);
  ASSERT_TRUE(db->Prepare("INSERT INTO v (a) VALUES (?)"));
  // Parameter 2 does not exist in a statement with one placeholder.
  EXPECT_FALSE(db->BindValue(2, Variant(1)));
  EXPECT_EQ(db->ErrorNo(), 25);  // SQLITE_RANGE
  EXPECT_FALSE(db->Prepare("INSERT INTO nowhere VALUES (?)"));
  // A failing Prepare passes on SQLite's own message.
  EXPECT_EQ(db->ErrDescription(), "no such table: nowhere");
}

TEST_F(SQLiteResults, FilesAndPicturesGoIntoBinaryColumnsWhole) {
  ASSERT_TRUE(db->OpenMemorDB());
  ASSERT_TRUE(db->Execute("CREATE TABLE f (name TEXT, data BLOB)"));
  std::string bytes;
  // 70000 bytes cycling through every byte value including zero, so a truncated copy would not
  // compare equal.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 % 256);
  const std::string file = folder.File("payload.bin");
  WriteText(file, bytes);
  const std::string emptyFile = folder.File("empty.bin");
  WriteText(emptyFile, "");

  // A 3 by 2 bitmap with one pixel changed, so the round trip checks pixel order as well as
  // colour.
  Picture picture(PictureType::Bitmap, PixelBuffer(3, 2, 0xFF102030u));
  picture.Pixels().pixels[1] = 0x80FF0000u;

  ASSERT_TRUE(db->Prepare("INSERT INTO f VALUES (?, ?)"));
  ASSERT_TRUE(db->BindValue(1, Variant("file")));
  ASSERT_TRUE(db->BindFile(2, file));
  EXPECT_EQ(db->ExecuteNonQuery(), 1);
  ASSERT_TRUE(db->BindValue(1, Variant("empty")));
  ASSERT_TRUE(db->BindFile(2, emptyFile));
  EXPECT_EQ(db->ExecuteNonQuery(), 1);
  ASSERT_TRUE(db->BindValue(1, Variant("picture")));
  ASSERT_TRUE(db->BindPicture(2, picture));
  // UpdateStatement runs the third insert, and BindFile on the same statement then fails.
  EXPECT_TRUE(db->UpdateStatement());
  EXPECT_FALSE(db->BindFile(2, file));

  std::shared_ptr<Recordset> rs = db->Recordset("select name, data from f order by rowid");
  ASSERT_NE(rs, nullptr);
  const std::vector<uint8_t>& stored = rs->Fields()["data"].Value().ByteArray();
  EXPECT_EQ(std::string(stored.begin(), stored.end()), bytes);
  rs->MoveNext();
  // The empty file is stored as an empty byte array, not NULL.
  EXPECT_EQ(rs->Fields()["data"].Value(), Variant(std::vector<uint8_t>{}));
  rs->MoveNext();
  // The stored picture bytes decode back to the same pixels.
  const Picture back = Picture::FromBytes(rs->Fields()["data"].Value().ByteArray());
  EXPECT_EQ(back.Pixels().pixels, picture.Pixels().pixels);

  ASSERT_TRUE(db->Prepare("INSERT INTO f VALUES ('missing', ?)"));
  // A missing file fails the bind with kSQLiteErrFileNotFound, and an empty Picture is refused
  // too.
  EXPECT_FALSE(db->BindFile(1, folder.File("missing.bin")));
  EXPECT_EQ(db->ErrorNo(), kSQLiteErrFileNotFound);
  EXPECT_FALSE(db->BindPicture(1, Picture()));
}

TEST_F(SQLiteResults, ScalarsArraysAndRowTests) {
  OpenPeople();
  EXPECT_EQ(db->ExecScalar("select name from people order by id"), "Ann");
  EXPECT_EQ(db->ExecScalar("select salary from people where id = 1"), "1500.5");
  // A query with no row gives an empty string.
  EXPECT_EQ(db->ExecScalar("select name from people where 0"), "");
  EXPECT_TRUE(db->HaveRecords("select * from people where name = 'Bob'"));
  EXPECT_FALSE(db->HaveRecords("select * from people where name = 'Nobody'"));
  // Pre-filled to show that GetArrayFromSQL replaces the vector's content.
  std::vector<std::vector<std::string>> rows{{"stale"}};
  EXPECT_EQ(db->GetArrayFromSQL("select name, salary from people order by id", rows), 3);
  // The NULL salary becomes an empty string.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Bob", ""}));
  // A failing query returns -1 and leaves the vector empty.
  EXPECT_EQ(db->GetArrayFromSQL("select nothing", rows), -1);
  EXPECT_TRUE(rows.empty());
}

TEST_F(SQLiteResults, AttachedDatabasesCarryTheirOwnKey) {
  const std::string other = folder.File("other.db3");
  {
    // Creates a keyed file on a separate connection that ends with the block, before the attach.
    SQLite3_Connection second;
    ASSERT_TRUE(second.OpenDB(other, "otherpw"));
    ASSERT_TRUE(second.Execute("CREATE TABLE stock (item TEXT); INSERT INTO stock VALUES ('bolt')"));
  }
  OpenPeople();
  // The attached file keeps its own key: the wrong one fails and the right one succeeds, although
  // main is unkeyed.
  EXPECT_FALSE(db->AttachDB(other, "o", "wrong"));
  ASSERT_TRUE(db->AttachDB(other, "o", "otherpw")) << db->ErrDescription();
  EXPECT_EQ(db->ExecScalar("select item from o.stock"), "bolt");
  // ActiveDBName points TableExists at the attached schema.
  db->ActiveDBName("o");
  EXPECT_TRUE(db->TableExists("stock"));
  EXPECT_FALSE(db->TableExists("people"));
  ASSERT_TRUE(db->DetachDB("o"));
  // Detaching resets the active name to main, and the attached table can no longer be read.
  EXPECT_EQ(db->ActiveDBName(), "main");
  EXPECT_EQ(db->ExecScalar("select item from o.stock"), "");
}

}  // namespace
}  // namespace corvana::testing
