/*
 * Tests SQLite3_Recordset, the cursor that steps through a prepared statement row by row. A
 * recordset comes from the connection's OpenRecordset, or is built on a connection and given SQL
 * with Prepare. Values are bound with BindValue, read by column index and copied into the generic
 * Recordset through ADORecordset. The tests also cover table and index schema queries, generated
 * delete statements, blob transfer to and from files, and what an open statement does once its
 * connection closes or is released.
 */
#include <gtest/gtest.h>

#include "data/sqlite3_fixture.h"
#include <corvana/data/sqlite/sqlite3_recordset.h>

namespace corvana::testing {
namespace {

class SQLiteStatementRecordset : public SQLiteTest {};

// Reads forward with Eof and MoveNext, then rewinds with Reset and reads again with ArrayFetchRow,
// which returns one row and advances.
TEST_F(SQLiteStatementRecordset, ReadsRowsOneByOne) {
  OpenPeople();
  std::shared_ptr<SQLite3_Recordset> rs = db->OpenRecordset("select id, name, salary from people order by id");
  ASSERT_NE(rs, nullptr) << db->ErrDescription();
  EXPECT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->FieldCount(), 3);
  EXPECT_EQ(rs->FieldName(1), "name");
  // The declared type comes from the table definition, not from the stored values.
  EXPECT_EQ(rs->FieldDeclType(1), "VARCHAR(20)");
  // An index past the last column gives an empty name.
  EXPECT_EQ(rs->FieldName(7), "");
  // Asking for RecordCount before stepping does not move the cursor: the loop below still starts
  // at the first row.
  EXPECT_EQ(rs->RecordCount(), 3);
  std::vector<std::string> names;
  for (; !rs->Eof(); rs->MoveNext()) names.push_back(CStr(rs->FieldValue(1)));
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", "O'Hara"}));
  // Past the end, reading a field gives Empty and records adErrNoCurrentRecord.
  EXPECT_TRUE(rs->FieldValue(1).IsEmpty());
  EXPECT_EQ(rs->ErrorNo(), adErrNoCurrentRecord);
  ASSERT_TRUE(rs->Reset());
  EXPECT_EQ(rs->ArrayFetchRow(), (std::vector<Variant>{Variant(1), Variant("Ann"), Variant(1500.5)}));
  // The second row's NULL salary comes back as Null.
  EXPECT_EQ(rs->ArrayFetchRow()[2], Variant::Null());
  EXPECT_EQ(rs->ArrayFetchRow()[1], Variant("O'Hara"));
  // At the end ArrayFetchRow returns an empty vector.
  EXPECT_TRUE(rs->ArrayFetchRow().empty());
  EXPECT_TRUE(rs->Eof());
}

TEST_F(SQLiteStatementRecordset, BindingAgainStartsTheQueryOver) {
  OpenPeople();
  SQLite3_Recordset rs(*db);
  ASSERT_TRUE(rs.Prepare("select name from people where id >= ?1 order by id"));
  EXPECT_EQ(rs.ParameterCount(), 1);
  // The numbered placeholder keeps its name ?1.
  EXPECT_EQ(rs.ParameterName(1), "?1");
  ASSERT_TRUE(rs.BindValue(1, Variant(2)));
  // Binding restarts the query, so the first matching row can be read without stepping.
  EXPECT_EQ(rs.FieldValue(0), Variant("Bob"));
  EXPECT_EQ(rs.RecordCount(), 2);
  ASSERT_TRUE(rs.BindValue(1, Variant(3)));
  EXPECT_EQ(rs.FieldValue(0), Variant("O'Hara"));
  // Rebinding to 3 restarts with one matching row.
  EXPECT_EQ(rs.RecordCount(), 1);
  std::shared_ptr<Recordset> ado = rs.ADORecordset();
  ASSERT_NE(ado, nullptr);
  EXPECT_EQ(ado->RecordCount(), 1);
  EXPECT_FALSE(rs.BindValue(2, Variant(1)));
  // The error is recorded on both the recordset and its connection.
  EXPECT_EQ(rs.ErrorNo(), 25 /* SQLITE_RANGE */);
  EXPECT_EQ(db->ErrorNo(), 25 /* SQLITE_RANGE */);
}

// Statements without rows run through ExecuteNonQuery or Update, and Update clears the bound
// values afterwards.
TEST_F(SQLiteStatementRecordset, StatementsWithoutRowsRunAgainWithNewValues) {
  OpenPeople();
  SQLite3_Recordset rs(*db);
  ASSERT_TRUE(rs.Prepare("INSERT INTO people (name, salary) VALUES (?, ?)"));
  EXPECT_EQ(rs.RecordCount(), 0);
  ASSERT_TRUE(rs.BindValue(1, Variant("Cy")));
  ASSERT_TRUE(rs.BindValue(2, Variant(5)));
  // Returns the number of changed rows.
  EXPECT_EQ(rs.ExecuteNonQuery(), 1);
  // Parameter 2 keeps the earlier value 5, so this row gets it too.
  ASSERT_TRUE(rs.BindValue(1, Variant("Di")));
  ASSERT_TRUE(rs.Update());
  // Update cleared the values: this row gets Nulls.
  ASSERT_TRUE(rs.Update());
  std::vector<std::vector<std::string>> rows;
  db->GetArrayFromSQL("select name, salary from people where id > 3 order by id", rows);
  // salary is REAL, so the bound integer is stored as 5.0; the last row shows the cleared values
  // became NULL.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Cy", "5.0"}, {"Di", "5.0"}, {"", ""}}));
}

TEST_F(SQLiteStatementRecordset, RowTextMarksBlobsAndFormatsReals) {
  OpenPeople();
  ASSERT_TRUE(db->Execute("UPDATE people SET photo = X'01', salary = 1234567.891 WHERE id = 1"));
  SQLite3_Recordset rs(*db);
  ASSERT_TRUE(rs.Prepare("select name, salary, photo from people order by id"));
  // With true, each row's columns are tab-joined and newline-ended, and reals get thousands
  // separators and four decimals. A NULL salary is empty, and the photo column shows the image
  // marker on every row, NULL or not.
  EXPECT_EQ(rs.GetRowString(true), "Ann\t1,234,567.8910\t[#IMG#]\nBob\t\t[#IMG#]\nO'Hara\t99.0000\t[#IMG#]\n");
  ASSERT_NE(rs.ADORecordset(), nullptr);
  EXPECT_EQ(rs.ADORecordset()->RecordCount(), 3);
  // The same recordset now gives an empty string when called with false.
  EXPECT_EQ(rs.GetRowString(false), "");
}

TEST_F(SQLiteStatementRecordset, TablesIndexesAndDeleteStatements) {
  OpenPeople();
  ASSERT_TRUE(db->Execute("CREATE INDEX people_name_born ON people (name, born)"));
  SQLite3_Recordset rs;
  ASSERT_TRUE(rs.OpenTable(*db, "people"));
  // Opened as a table, the first column is ROWID, ahead of the table's own columns.
  EXPECT_EQ(rs.FieldName(0), "ROWID");
  EXPECT_EQ(rs.RecordCount(), 3);
  std::shared_ptr<Recordset> ado = rs.ADORecordset();
  ASSERT_NE(ado, nullptr);
  ado->MoveNext();
  // The generic recordset's current row, moved to the second, supplies the rowid in the statement.
  EXPECT_EQ(rs.DeleteStmt(*ado), "DELETE from \"people\" where rowid=2");
  // IndexInfo reuses the recordset for the index's columns, and column 2 holds each column's name.
  ASSERT_TRUE(rs.IndexInfo("people_name_born"));
  std::vector<std::string> columns;
  for (; !rs.Eof(); rs.MoveNext()) columns.push_back(CStr(rs.FieldValue(2)));
  EXPECT_EQ(columns, (std::vector<std::string>{"name", "born"}));
  // Once the recordset holds index info instead of a table, it cannot generate a delete statement.
  EXPECT_EQ(rs.DeleteStmt(*ado), "");
  EXPECT_EQ(rs.ErrorNo(), kSQLiteErrInvalidCall);
  std::shared_ptr<SQLite3_Recordset> info = db->TableInfo("people");
  ASSERT_NE(info, nullptr);
  // One row per column of the table, five here.
  EXPECT_EQ(info->RecordCount(), 5);
  std::shared_ptr<SQLite3_Recordset> indexes = db->Index_List("people");
  ASSERT_NE(indexes, nullptr);
  // The first row of the index list has the index name in column 1.
  EXPECT_EQ(indexes->FieldValue(1), Variant("people_name_born"));
}

TEST_F(SQLiteStatementRecordset, BinaryValuesToAndFromFiles) {
  OpenPeople();
  SQLite3_Recordset rs(*db);
  const std::vector<uint8_t> bytes = {0, 1, 2, 255, 0};
  const std::string file = folder.File("photo.bin");
  // Zero bytes at both ends check that nothing is cut at a zero.
  ASSERT_TRUE(rs.SaveBinaryToFile(bytes, file));
  EXPECT_EQ(rs.ReadBinaryFromFile(file), bytes);
  ASSERT_TRUE(rs.Prepare("UPDATE people SET photo = ? WHERE id = 1"));
  ASSERT_TRUE(rs.BindValue(1, Variant(rs.ReadBinaryFromFile(file))));
  EXPECT_EQ(rs.ExecuteNonQuery(), 1);
  ASSERT_TRUE(rs.Prepare("select photo from people order by id"));
  // BlobData reads column 0 of the current row, here the first.
  EXPECT_EQ(rs.BlobData(0), bytes);
  const std::string out = folder.File("out.bin");
  ASSERT_TRUE(rs.LoadFileFromDB(0, out));
  EXPECT_EQ(rs.ReadBinaryFromFile(out), bytes);
  rs.MoveNext();
  // The second row's photo is NULL, so false is returned and no file is written.
  EXPECT_FALSE(rs.LoadFileFromDB(0, folder.File("null.bin")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("null.bin")));
  // A missing file reads as empty and records kSQLiteErrFileNotFound.
  EXPECT_TRUE(rs.ReadBinaryFromFile(folder.File("missing.bin")).empty());
  EXPECT_EQ(rs.ErrorNo(), kSQLiteErrFileNotFound);
}

TEST_F(SQLiteStatementRecordset, ClosingTheConnectionEndsTheStatementSafely) {
  OpenPeople();
  std::shared_ptr<SQLite3_Recordset> rs = db->OpenRecordset("select name from people");
  ASSERT_NE(rs, nullptr);
  EXPECT_FALSE(rs->Eof());
  db->CloseDB();
  // Closing the connection closes the statement too: the recordset reports Eof, and reading sets
  // kSQLiteErrNotOpen.
  EXPECT_EQ(rs->State(), adStateClosed);
  EXPECT_TRUE(rs->Eof());
  EXPECT_TRUE(rs->FieldValue(0).IsEmpty());
  EXPECT_EQ(rs->ErrorNo(), kSQLiteErrNotOpen);
  // Once the fixture drops its pointer, the recordset reports no connection and Prepare fails.
  db.reset();
  EXPECT_EQ(rs->ActiveConnection(), nullptr);
  EXPECT_FALSE(rs->Prepare("select 1"));
  // Closing the recordset after all that is still accepted.
  rs->CloseRecordset();
}

}  // namespace
}  // namespace corvana::testing
