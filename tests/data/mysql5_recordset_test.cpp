// MySQL results as recordsets: column types and values, generated INSERT and UPDATE statements,
// changes written back to the table, requery, the connection's recordset-library face, schema
// lists and the row-by-row reader.
#include <cmath>

#include <corvana/data/mysql/mysql5_recordset.h>
#include <corvana/data/mysql/mysql5_values.h>
#include "mysql5_fixture.h"

namespace corvana::testing_support {
namespace {

// One test column: its SQL type, the SQL literal inserted into it, and the field type and Variant
// expected when it is read back.
struct TypeCase {
  std::string column;
  std::string literal;
  DataTypeEnum type;
  Variant value;
};

Variant Bytes(std::vector<uint8_t> b) { return Variant(std::move(b)); }

// One column of every common type, with a value that exercises its edges.
const std::vector<TypeCase>& TypeCases() {
  // The columns are named c0, c1 and so on by their place in this list, so tests that name c9,
  // c16, c24 or c27 depend on this order. Signed TINYINT and YEAR are expected as int16, and 65535
  // as a plain int. 4294967295 is expected as int64 because it fits neither type. A 30-digit
  // DECIMAL value is expected as text, while 12.5 in DECIMAL(65,4) reads as a number. BIT(12)
  // b'101010101010' is 2048+512+128+32+8+2 = 2730.
  static const std::vector<TypeCase> cases = {
      {"TINYINT", "-128", adTinyInt, Variant(int16_t{-128})},
      {"TINYINT UNSIGNED", "255", adUnsignedTinyInt, Variant(uint8_t{255})},
      {"SMALLINT", "-32768", adSmallInt, Variant(int16_t{-32768})},
      {"SMALLINT UNSIGNED", "65535", adUnsignedSmallInt, Variant(65535)},
      {"MEDIUMINT", "-8388608", adInteger, Variant(-8388608)},
      {"INT", "-2147483648", adInteger, Variant(INT32_MIN)},
      {"INT UNSIGNED", "4294967295", adUnsignedInt, Variant(int64_t{4294967295})},
      {"BIGINT", "-9223372036854775808", adBigInt, Variant(INT64_MIN)},
      {"BIGINT UNSIGNED", "9223372036854775807", adUnsignedBigInt, Variant(INT64_MAX)},
      {"DECIMAL(10,2)", "-12345678.91", adNumeric, Variant(-12345678.91)},
      {"DECIMAL(65,4)", "12.5", adNumeric, Variant(12.5)},
      {"DECIMAL(30,10)", "12345678901234567890.0123456789", adVarWChar, Variant("12345678901234567890.0123456789")},
      {"FLOAT", "1.5", adSingle, Variant(1.5f)},
      {"DOUBLE", "0.1", adDouble, Variant(0.1)},
      {"DATE", "'2024-02-29'", adDBDate, Variant(Date(2024, 2, 29))},
      {"DATETIME", "'1899-12-29 18:00:00'", adDBTimeStamp, Variant(Date::FromLinear(-0.25))},
      {"DATETIME(6)", "'2024-01-05 10:20:30.250000'", adDBTimeStamp,
       Variant(Date::FromLinear(Date(2024, 1, 5, 10, 20, 30).Linear() + 0.25 / 86400))},
      {"TIMESTAMP NULL", "'2024-01-05 10:00:00'", adDBTimeStamp, Variant(Date(2024, 1, 5, 10, 0, 0))},
      {"TIME", "'-01:30:00'", adDBTime, Variant(Date::FromLinear(-1.5 / 24))},
      {"TIME", "'838:59:59'", adDBTime, Variant(Date::FromLinear((838 * 3600 + 59 * 60 + 59) / 86400.0))},
      {"YEAR", "2024", adSmallInt, Variant(int16_t{2024})},
      {"BIT(1)", "1", adBoolean, Variant(true)},
      {"BIT(12)", "b'101010101010'", adBigInt, Variant(int64_t{2730})},
      {"CHAR(5)", "'ab'", adWChar, Variant("ab")},
      {"VARCHAR(60)", "'O''Brien \\\\ \"q\" ; -- x'", adVarWChar, Variant("O'Brien \\ \"q\" ; -- x")},
      {"TEXT", "'line 1\\nline 2 \xC3\xA9 \xF0\x9F\x98\x80'", adLongVarWChar,
       Variant("line 1\nline 2 \xC3\xA9 \xF0\x9F\x98\x80")},
      {"VARBINARY(16)", "X'00FF27'", adVarBinary, Bytes({0x00, 0xFF, 0x27})},
      {"BLOB", "X'00275C0AFF'", adLongVarBinary, Bytes({0x00, 0x27, 0x5C, 0x0A, 0xFF})},
      {"ENUM('a','b''c')", "'b''c'", adVarWChar, Variant("b'c")},
      {"SET('x','y')", "'x,y'", adVarWChar, Variant("x,y")},
      {"JSON", "'{\"a\": [1, \"two\"]}'", adLongVarWChar, Variant("{\"a\": [1, \"two\"]}")},
  };
  return cases;
}

// Dates are compared by their linear day value within 1e-9 of a day, about 86 microseconds, so the
// float arithmetic used to build the expectations still matches. Every other value must have the
// same variant type as well as be equal, so int 65535 does not match int16.
bool SameValue(const Variant& a, const Variant& b) {
  if (a.VarType() == vbDate && b.VarType() == vbDate) {
    return std::fabs(CDate(a).Linear() - CDate(b).Linear()) < 1e-9;
  }
  return a.VarType() == b.VarType() && a == b;
}

class MySqlRecordsetTypes : public MySqlTest {
 protected:
  // Builds one CREATE and one INSERT from TypeCases in the same order. Row 1 gets every literal
  // and row 2 only its id, so every cN in row 2 is NULL. types_copy starts empty with the same
  // definition, and both tables are dropped first so each test starts fresh.
  void SetUp() override {
    MySqlTest::SetUp();
    if (HasFatalFailure()) return;
    std::string create = "CREATE TABLE types (id INT PRIMARY KEY";
    std::string values = "INSERT INTO types VALUES (1";
    for (size_t i = 0; i < TypeCases().size(); ++i) {
      create += ", c" + std::to_string(i) + " " + TypeCases()[i].column;
      values += ", " + TypeCases()[i].literal;
    }
    Exec({"DROP TABLE IF EXISTS types", "DROP TABLE IF EXISTS types_copy", create + ")", values + ")",
          "INSERT INTO types (id) VALUES (2)", "CREATE TABLE types_copy LIKE types"});
  }

  // Reads the whole table as text ordered by id, so comparing two tables checks their stored
  // values column by column.
  std::vector<std::vector<std::string>> Table(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    EXPECT_GE(cn->GetArrayFromSQL("SELECT * FROM " + name + " ORDER BY id", rows), 0) << cn->ErrorDesc();
    return rows;
  }
};

TEST_F(MySqlRecordsetTypes, ColumnsBecomeFieldsOfTheirTypeWithTheirValues) {
  std::shared_ptr<Recordset> rs = Rows("SELECT * FROM types ORDER BY id");
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->RecordCount(), 2);
  // A recordset from the connection is expected to be client-side, static and batch-optimistic.
  EXPECT_EQ(rs->CursorLocation(), adUseClient);
  EXPECT_EQ(rs->CursorType(), adOpenStatic);
  EXPECT_EQ(rs->LockType(), adLockBatchOptimistic);
  EXPECT_EQ(rs->Fields()["id"].Type(), adInteger);
  for (size_t i = 0; i < TypeCases().size(); ++i) {
    const TypeCase& c = TypeCases()[i];
    Field& f = rs->Fields()["c" + std::to_string(i)];
    EXPECT_EQ(f.Type(), c.type) << c.column;
    EXPECT_TRUE(SameValue(f.Value(), c.value)) << c.column << ": " << CStr(f.Value());
  }
  EXPECT_EQ(rs->Fields()["c9"].NumericScale(), 2);
  EXPECT_EQ(rs->Fields()["c24"].DefinedSize(), 60);
  rs->MoveNext();
  for (size_t i = 0; i < TypeCases().size(); ++i) {
    EXPECT_TRUE(rs->Fields()["c" + std::to_string(i)].Value().IsNull()) << TypeCases()[i].column;
  }
  rs->MoveFirst();
  // The fraction of a second must survive the round trip: six digits, .250000.
  EXPECT_EQ(mysql5::DateTimeText(CDate(rs->Fields()["c16"].Value())), "2024-01-05 10:20:30.250000");
}

TEST_F(MySqlRecordsetTypes, GeneratedStatementsWriteEveryTypeBackUnchanged) {
  std::shared_ptr<Recordset> rs = Rows("SELECT * FROM types ORDER BY id");
  ASSERT_TRUE(rs);
  while (!rs->Eof()) {
    // Copies each row with a generated INSERT, so the copy equals the source only if every type's
    // literal is written back exactly.
    const std::string insert = cn->GenerateInsertStmt(*rs, "types_copy");
    ASSERT_TRUE(cn->Execute(insert)) << insert << ": " << cn->ErrorDesc();
    rs->MoveNext();
  }
  EXPECT_EQ(Table("types_copy"), Table("types"));

  // Row 1 takes row 2's values (all Null but the id) and then its own again.
  Exec({"DELETE FROM types_copy WHERE id = 2"});
  rs->MoveLast();
  // The generated UPDATE sets id as well. Row 1 of the copy therefore becomes id 2 with all NULLs,
  // which is why the count checks id = 2. The next UPDATE turns it back into id 1 with row 1's
  // values, and row 2 is inserted again.
  const std::string toNulls = cn->GenerateUpdateStmt(*rs, "types_copy", "id = 1");
  ASSERT_TRUE(cn->Execute(toNulls)) << toNulls << ": " << cn->ErrorDesc();
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM types_copy WHERE id = 2 AND c0 IS NULL AND c27 IS NULL"), "1");
  rs->MoveFirst();
  const std::string back = cn->GenerateUpdateStmt(*rs, "types_copy", "id = 2");
  ASSERT_TRUE(cn->Execute(back)) << back << ": " << cn->ErrorDesc();
  Exec({"INSERT INTO types_copy (id) VALUES (2)"});
  EXPECT_EQ(Table("types_copy"), Table("types"));
}

TEST_F(MySqlRecordsetTypes, RowsWrittenBackThroughTheRecordsetKeepEveryValue) {
  std::shared_ptr<Recordset> rs = Rows("SELECT * FROM types_copy");
  ASSERT_TRUE(rs);
  std::shared_ptr<Recordset> source = Rows("SELECT * FROM types ORDER BY id");
  ASSERT_TRUE(source);
  while (!source->Eof()) {
    rs->AddNew();
    // Only non-null values are copied, so skipped fields stay NULL in the new row. Rows are staged
    // by Update and written to the server only by UpdateBatch.
    for (Field& f : source->Fields()) {
      if (!f.Value().IsNull()) rs->Fields()[f.Name()].Value(f.Value());
    }
    rs->Update();
    source->MoveNext();
  }
  rs->UpdateBatch();
  EXPECT_EQ(Table("types_copy"), Table("types"));
}

using MySqlRecordsets = MySqlTest;

TEST_F(MySqlRecordsets, GeneratedUpdateQuotesValuesAndNames) {
  Exec({"DROP TABLE IF EXISTS g",
        "CREATE TABLE g (id INT PRIMARY KEY, `na``me` VARCHAR(40), born DATE, pic BLOB, note TEXT, price DOUBLE)",
        "INSERT INTO g VALUES (1, 'O''Brien \"q\" \\\\', '2024-01-05', X'0102', NULL, 2.5)"});
  std::shared_ptr<Recordset> rs = Rows("SELECT * FROM g");
  ASSERT_TRUE(rs);
  // Names go in backticks with an inner backtick doubled. Text is backslash-escaped, a DATE gains
  // 00:00:00, and a blob becomes X'hex'. NULL is written as NULL and a double is written bare.
  EXPECT_EQ(cn->GenerateUpdateStmt(*rs, "g", "id=1"),
            "UPDATE `g` SET `id` =1,`na``me` ='O\\'Brien \\\"q\\\" \\\\',`born` ='2024-01-05 00:00:00',"
            "`pic` =X'0102',`note` =NULL,`price` =2.5 WHERE id=1");
  EXPECT_EQ(cn->GenerateInsertStmt(*rs, "g"),
            "INSERT INTO `g` VALUES(1,'O\\'Brien \\\"q\\\" \\\\','2024-01-05 00:00:00',X'0102',NULL,2.5)");

  // The semicolon and the SQL comment must reach the table as part of one value. The later row
  // count shows that no second statement ran.
  const std::string changed = "It's \"new\" \\'; DROP TABLE g; --";
  rs->Fields()["na`me"].Value(Variant(changed));
  const std::string update = cn->GenerateUpdateStmt(*rs, "g", "id=1");
  ASSERT_TRUE(cn->Execute(update)) << cn->ErrorDesc();
  EXPECT_EQ(cn->ExecScalar("SELECT `na``me` FROM g WHERE id = 1"), changed);
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM g"), "1");

  rs->Close();
  // On a closed recordset nothing is generated, and the failure is left in ErrNo.
  EXPECT_EQ(cn->GenerateInsertStmt(*rs, "g"), "");
  EXPECT_NE(cn->ErrNo(), 0);
}

TEST_F(MySqlRecordsets, OddColumnsGetUsableNamesAndFacts) {
  Exec({"DROP TABLE IF EXISTS o",
        "CREATE TABLE o (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20) NOT NULL, d DATE NOT NULL)",
        "SET SESSION sql_mode = ''", "INSERT INTO o (name, d) VALUES ('a', '0000-00-00')"});
  std::shared_ptr<Recordset> rs = Rows("SELECT a.id, b.id, a.name, 1+1, '', a.d FROM o a JOIN o b ON a.id = b.id");
  ASSERT_TRUE(rs);
  std::vector<std::string> names;
  for (Field& f : rs->Fields()) names.push_back(f.Name());
  // The second id is qualified by its alias as b.id, and an expression keeps its text. The
  // empty-string column gets a generated name.
  EXPECT_EQ(names, (std::vector<std::string>{"id", "b.id", "name", "1+1", "Expr1004", "d"}));
  Field& id = rs->Fields()["id"];
  EXPECT_NE(id.Attributes() & adFldKeyColumn, 0);
  EXPECT_NE(id.Attributes() & adFldIsNullable, 0);  // the server numbers new rows
  EXPECT_EQ(rs->Fields()["name"].Attributes() & adFldIsNullable, 0);
  EXPECT_EQ(CStr(id.Properties().Item("BASETABLENAME")), "o");
  EXPECT_EQ(CStr(rs->Fields()["b.id"].Properties().Item("BASECOLUMNNAME")), "id");
  EXPECT_TRUE(CBool(id.Properties().Item("ISAUTOINCREMENT")));
  EXPECT_TRUE(rs->Fields()["d"].Value().IsNull());  // a zero date is no date
}

TEST_F(MySqlRecordsets, ValuesNoFieldCanHoldAreRefusedWithAStoredError) {
  // 18446744073709551615 is above INT64_MAX, so no field type here can hold it. Opening fails with
  // a null recordset, and the stored description names the value.
  Exec({"DROP TABLE IF EXISTS big", "CREATE TABLE big (n BIGINT UNSIGNED)", "INSERT INTO big VALUES (18446744073709551615)"});
  EXPECT_EQ(cn->Recordset("SELECT n FROM big"), nullptr);
  EXPECT_EQ(cn->ErrNo(), 6);
  EXPECT_NE(cn->ErrorDesc().find("18446744073709551615"), std::string::npos);
}

class MySqlWriteBack : public MySqlTest {
 protected:
  void SetUp() override {
    MySqlTest::SetUp();
    if (HasFatalFailure()) return;
    // The ids are assigned 1, 2 and 3. Cid's amount is NULL, and seen is NULL in every row.
    Exec({"DROP TABLE IF EXISTS w",
          "CREATE TABLE w (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(10,2), "
          "seen DATETIME)",
          "INSERT INTO w (name, amount) VALUES ('Ann', 1.50), ('Bob', 2.00), ('Cid', NULL)"});
  }

  // Leaves out seen, which the test checks separately.
  std::vector<std::vector<std::string>> Stored() {
    std::vector<std::vector<std::string>> rows;
    cn->GetArrayFromSQL("SELECT id, name, amount FROM w ORDER BY id", rows);
    return rows;
  }
};

TEST_F(MySqlWriteBack, BatchUpdateInsertsUpdatesAndDeletes) {
  std::shared_ptr<Recordset> rs = Rows("SELECT id, name, amount, seen FROM w ORDER BY id");
  ASSERT_TRUE(rs);
  // Find positions on Bob and Update stages the edit. The backward search from the last row finds
  // Cid for Delete, and AddNew stages Dee.
  rs->Find("name = 'Bob'");
  rs->Fields()["name"].Value(Variant("Bob 'the' \\ builder"));
  rs->Fields()["amount"].Value(Variant(20.25));
  rs->Update();
  rs->MoveLast();
  rs->Find("name = 'Cid'", 0, adSearchBackward);
  rs->Delete();
  rs->AddNew();
  rs->Fields()["name"].Value(Variant("Dee"));
  rs->Fields()["seen"].Value(Variant(Date(2024, 6, 1, 8, 30, 0)));
  rs->Update();
  EXPECT_EQ(Stored().size(), 3u);  // nothing written before UpdateBatch

  rs->UpdateBatch();
  EXPECT_EQ(Stored(), (std::vector<std::vector<std::string>>{
                          {"1", "Ann", "1.50"}, {"2", "Bob 'the' \\ builder", "20.25"}, {"4", "Dee", ""}}));
  // Id 3 was used by Cid, so the new row's key is 4. UpdateBatch must copy that key back into the
  // field.
  EXPECT_EQ(CLng(rs->Fields()["id"].Value()), 4);  // the key the server chose
  EXPECT_EQ(cn->ExecScalar("SELECT seen FROM w WHERE id = 4"), "2024-06-01 08:30:00");
  EXPECT_TRUE(rs->PendingChanges().empty());
}

TEST_F(MySqlWriteBack, OptimisticRecordsetsOpenedOnTheConnectionWriteAtOnce) {
  auto rs = std::make_shared<Recordset>();
  // With adLockOptimistic, Update writes to the server at once, unlike the batch recordsets above.
  rs->Open(Variant("SELECT * FROM w ORDER BY id"), cn, adOpenStatic, adLockOptimistic);
  EXPECT_EQ(rs->RecordCount(), 3);
  EXPECT_EQ(rs->Source(), "SELECT * FROM w ORDER BY id");
  EXPECT_EQ(rs->ActiveConnection(), cn);
  rs->Fields()["name"].Value(Variant("Anna"));
  rs->Update();
  EXPECT_EQ(cn->ExecScalar("SELECT name FROM w WHERE id = 1"), "Anna");

  auto table = std::make_shared<Recordset>();
  // adCmdTable opens by table name alone.
  table->Open(Variant("w"), cn, adOpenStatic, adLockOptimistic, adCmdTable);
  EXPECT_EQ(table->RecordCount(), 3);
}

TEST_F(MySqlWriteBack, RowsChangedOrDeletedMeanwhileAreRefusedAndStayPending) {
  std::shared_ptr<Recordset> rs = Rows("SELECT id, name FROM w ORDER BY id");
  ASSERT_TRUE(rs);
  Exec({"DELETE FROM w WHERE id = 1"});
  rs->Fields()["name"].Value(Variant("gone"));
  rs->Update();
  // Row 1 was deleted after it was read, so the write-back finds no row to change. UpdateBatch
  // raises an error and keeps the change pending.
  const int number = ErrorNumberOf([&] { rs->UpdateBatch(); });
  EXPECT_EQ(number, -2147217864);
  EXPECT_EQ(rs->PendingChanges().size(), 1u);

  // Without a key every column read identifies the row, so a change made meanwhile is noticed.
  Exec({"DROP TABLE IF EXISTS nk", "CREATE TABLE nk (a INT, b VARCHAR(10), f FLOAT)",
        "INSERT INTO nk VALUES (1, 'x', 0.1), (1, 'y', 0.1)"});
  // Row (1,'y',0.1) is identified by all three read columns, including the FLOAT 0.1. The change
  // to 'z' still matches that row and only that row.
  std::shared_ptr<Recordset> plain = Rows("SELECT a, b, f FROM nk ORDER BY b");
  ASSERT_TRUE(plain);
  plain->MoveLast();
  plain->Fields()["b"].Value(Variant("z"));
  plain->Update();
  plain->UpdateBatch();
  std::vector<std::vector<std::string>> rows;
  cn->GetArrayFromSQL("SELECT a, b FROM nk ORDER BY b", rows);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "x"}, {"1", "z"}}));
  // Changing a to 5 behind the recordset means the values it read no longer match, so the delete
  // is refused and both rows remain.
  Exec({"UPDATE nk SET a = 5 WHERE b = 'x'"});
  plain->MoveFirst();
  plain->Delete();
  EXPECT_EQ(ErrorNumberOf([&] { plain->UpdateBatch(); }), -2147217864);
  EXPECT_EQ(cn->ExecScalar("SELECT COUNT(*) FROM nk"), "2");
}

TEST_F(MySqlWriteBack, PartOfACompositeKeyIsNotTakenForTheKey) {
  Exec({"DROP TABLE IF EXISTS ck", "CREATE TABLE ck (a INT, b INT, v VARCHAR(10), PRIMARY KEY (a, b))",
        "INSERT INTO ck VALUES (1, 1, 'x'), (1, 2, 'y')"});
  // Only a of the key (a, b) is read, and both rows have a = 1. The expected result shows that
  // only the second row changed, so a alone was not used to pick the row.
  std::shared_ptr<Recordset> rs = Rows("SELECT a, v FROM ck ORDER BY b");
  ASSERT_TRUE(rs);
  rs->MoveLast();
  rs->Fields()["v"].Value(Variant("z"));
  rs->Update();
  rs->UpdateBatch();
  std::vector<std::vector<std::string>> rows;
  cn->GetArrayFromSQL("SELECT a, b, v FROM ck ORDER BY b", rows);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "1", "x"}, {"1", "2", "z"}}));
}

TEST_F(MySqlWriteBack, ResultsOverSeveralTablesOrExpressionsRefuseChanges) {
  // A self-join can still be read. Only writing back is tested below.
  std::shared_ptr<Recordset> join = Rows("SELECT a.id, b.name FROM w a JOIN w b ON a.id = b.id ORDER BY a.id");
  ASSERT_TRUE(join);
  EXPECT_EQ(join->RecordCount(), 3);  // reading is fine
  Exec({"DROP TABLE IF EXISTS w2", "CREATE TABLE w2 LIKE w", "INSERT INTO w2 SELECT * FROM w"});
  std::shared_ptr<Recordset> two = Rows("SELECT w.id, w2.name FROM w JOIN w2 ON w.id = w2.id");
  ASSERT_TRUE(two);
  two->Fields()["name"].Value(Variant("changed"));
  two->Update();
  // A column from a second table cannot be written back, and UpdateBatch raises 3251.
  EXPECT_EQ(ErrorNumberOf([&] { two->UpdateBatch(); }), 3251);

  std::shared_ptr<Recordset> expr = Rows("SELECT id, UPPER(name) AS shout FROM w ORDER BY id");
  ASSERT_TRUE(expr);
  expr->Fields()["shout"].Value(Variant("LOUD"));
  expr->Update();
  // An expression column is refused in the same way, and the stored name is left as Ann.
  EXPECT_EQ(ErrorNumberOf([&] { expr->UpdateBatch(); }), 3251);
  EXPECT_EQ(cn->ExecScalar("SELECT name FROM w WHERE id = 1"), "Ann");
}

TEST_F(MySqlWriteBack, RequeryReadsTheRowsAgain) {
  std::shared_ptr<Recordset> rs = Rows("SELECT id, name FROM w ORDER BY id");
  ASSERT_TRUE(rs);
  Exec({"INSERT INTO w (name) VALUES ('Eve')", "UPDATE w SET name = 'Ann2' WHERE id = 1"});
  // Requery runs the query again, picking up the row inserted and the name changed since the first
  // read.
  rs->Requery();
  EXPECT_EQ(rs->RecordCount(), 4);
  EXPECT_EQ(CStr(rs->Fields()["name"].Value()), "Ann2");
}

using MySqlConnectionInterface = MySqlTest;

TEST_F(MySqlConnectionInterface, ExecuteReturnsRowsOrTheAffectedCount) {
  Exec({"DROP TABLE IF EXISTS x", "CREATE TABLE x (id INT)", "INSERT INTO x VALUES (1), (2)"});
  DataConnection& data = *cn;
  int32_t affected = 0;
  // A statement without rows reports the affected count through the pointer and returns a closed
  // recordset.
  std::shared_ptr<Recordset> none = data.Execute("UPDATE x SET id = id + 10", &affected);
  EXPECT_EQ(affected, 2);
  EXPECT_EQ(none->State(), adStateClosed);
  std::shared_ptr<Recordset> rows = data.Execute("SELECT * FROM x ORDER BY id");
  EXPECT_EQ(rows->RecordCount(), 2);
  EXPECT_EQ(CLng(rows->Fields()["id"].Value()), 11);
  // Through this interface, errors are raised as numbers rather than returned.
  EXPECT_EQ(ErrorNumberOf([&] { data.Execute("SELECT * FROM nope"); }), 1146);
  EXPECT_EQ(data.TypeName(), "IMySQL5_Connection");
}

TEST_F(MySqlConnectionInterface, SchemaListsTablesViewsProceduresAndColumns) {
  Exec({"DROP TABLE IF EXISTS s1", "DROP VIEW IF EXISTS v1", "DROP PROCEDURE IF EXISTS p1",
        "DROP FUNCTION IF EXISTS f1", "CREATE TABLE s1 (id INT, label VARCHAR(5))",
        "CREATE VIEW v1 AS SELECT id FROM s1", "CREATE PROCEDURE p1() SELECT 1",
        "CREATE FUNCTION f1() RETURNS INT RETURN 1"});
  // Collects one column of a schema recordset, and checks on the way that every schema recordset
  // is read-only.
  auto names = [&](SchemaEnum schema, const char* field, const Variant& restrictions = Variant()) {
    std::vector<std::string> out;
    std::shared_ptr<Recordset> rs = cn->OpenSchema(schema, restrictions);
    EXPECT_EQ(rs->LockType(), adLockReadOnly);
    for (; !rs->Eof(); rs->MoveNext()) out.push_back(CStr(rs->Fields()[field].Value()));
    return out;
  };
  const auto tables = names(adSchemaTables, "TABLE_NAME");
  EXPECT_NE(std::find(tables.begin(), tables.end(), "s1"), tables.end());
  // An exact match, so the database is expected to hold no views but v1.
  EXPECT_EQ(names(adSchemaViews, "TABLE_NAME"), (std::vector<std::string>{"v1"}));
  const auto routines = names(adSchemaProcedures, "PROCEDURE_NAME");
  EXPECT_NE(std::find(routines.begin(), routines.end(), "f1"), routines.end());
  EXPECT_NE(std::find(routines.begin(), routines.end(), "p1"), routines.end());
  std::shared_ptr<Recordset> p1 =
      cn->OpenSchema(adSchemaProcedures, Variant::Array({Variant::Null(), Variant::Null(), Variant("p1")}));
  ASSERT_EQ(p1->RecordCount(), 1);
  EXPECT_EQ(CLng(p1->Fields()["PROCEDURE_TYPE"].Value()), 2);
  // The first restriction names the database and the third the table. Columns are listed in table
  // order.
  EXPECT_EQ(names(adSchemaColumns, "COLUMN_NAME",
                  Variant::Array({Variant("corvana_test"), Variant::Null(), Variant("s1")})),
            (std::vector<std::string>{"id", "label"}));
}

using MySqlReader = MySqlTest;

TEST_F(MySqlReader, WalksTheRowsOfAQuery) {
  Exec({"DROP TABLE IF EXISTS r", "CREATE TABLE r (id INT NOT NULL PRIMARY KEY, name VARCHAR(10), pic BLOB)",
        "INSERT INTO r VALUES (1, 'one', X'01'), (2, NULL, NULL)"});
  IMySQL5_Recordset rs;
  // After opening, the reader stands on the first row, and MySQLFetchRow moves it to the next.
  ASSERT_TRUE(rs.OpenRecordset("SELECT id, name, pic FROM r ORDER BY id", *cn)) << rs.ErrorDesc();
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.FieldCount(), 3);
  EXPECT_EQ(rs.FieldName(1), "name");
  EXPECT_EQ(rs.FieldAdoType(0), adInteger);
  EXPECT_EQ(rs.FieldType(0), 3);  // the protocol's LONG
  EXPECT_NE(rs.FieldFlags(0) & 2, 0);  // part of the primary key
  EXPECT_EQ(rs.FieldSize(1), 40);      // ten characters of up to four bytes
  // 3 is the length of the longest value read, "one", not the declared size.
  EXPECT_EQ(rs.FieldMaxLength(1), 3);
  std::vector<std::string> seen;
  while (!rs.Eof()) {
    seen.push_back(CStr(rs.FieldValue(0)) + ":" + (rs.FieldValue(1).IsNull() ? "null" : CStr(rs.FieldValue(1))) + ":" +
                   std::to_string(rs.FieldBlobValue(2).size()));
    rs.MySQLFetchRow();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1:one:1", "2:null:0"}));
  EXPECT_FALSE(rs.MySQLFetchRow());
  // Past the last row, reading a value raises 3021. An index beyond the three fields raises 381.
  EXPECT_EQ(ErrorNumberOf([&] { rs.FieldValue(0); }), 3021);
  EXPECT_EQ(ErrorNumberOf([&] { rs.FieldValue(7); }), 381);
  rs.MySQLFreeResult();
  EXPECT_TRUE(rs.Eof());

  // A query with no rows still opens successfully and is at Eof at once.
  EXPECT_TRUE(rs.OpenRecordset("SELECT * FROM r WHERE id > 5", *cn));
  EXPECT_TRUE(rs.Eof());
  EXPECT_FALSE(rs.OpenRecordset("SELECT * FROM missing", *cn));
  EXPECT_EQ(rs.ErrNo(), 1146);
  // The connection's OpenRecordset gives nullptr on failure, and on success a reader already on
  // its first row.
  EXPECT_EQ(cn->OpenRecordset("SELECT * FROM missing"), nullptr);
  std::shared_ptr<IMySQL5_Recordset> shared = cn->OpenRecordset("SELECT id FROM r");
  ASSERT_TRUE(shared);
  EXPECT_FALSE(shared->Eof());
}

}  // namespace
}  // namespace corvana::testing_support
