/*
 * Tests the CLS_ADODB_Recordset wrapper against the SQLite fixture. It covers what RsOpen returns
 * for each kind of connection, how missing, NULL and closed data read, and how binary columns take
 * byte arrays, Picture objects and files. It also checks that navigation, editing, filtering and
 * schema listings are passed through to the held Recordset. Each test calls OpenPeople first, and
 * the wrapper starts unopened in every test.
 */
#include <gtest/gtest.h>

#include <corvana/data/cls_adodb_recordset.h>
#include "data/sqlite3_fixture.h"

namespace corvana::testing {
namespace {

class RecordsetWrapper : public SQLiteTest {
 protected:
  // gtest builds a new fixture object for each TEST_F, so this wrapper never carries a recordset
  // or handlers from one test into the next.
  CLS_ADODB_Recordset wrapper;
};

TEST_F(RecordsetWrapper, OpensTheSQLiteConnectionsOwnRecordset) {
  OpenPeople();
  wrapper.DBRecordset()->CursorType(adOpenForwardOnly);
  // RsOpen returns the number of rows read, here the three people rows.
  EXPECT_EQ(wrapper.RsOpen(db, "select * from people order by id", adLockReadOnly), 3);
  EXPECT_TRUE(wrapper.State());
  EXPECT_TRUE(wrapper.Have_Records());
  // The converted recordset came as it is: none of the wrapper's settings were applied to it.
  EXPECT_EQ(wrapper.DBRecordset()->CursorType(), adOpenStatic);
  EXPECT_EQ(wrapper.DBRecordset()->LockType(), adLockBatchOptimistic);
  EXPECT_EQ(wrapper.FieldCount(), 5);
  EXPECT_EQ(wrapper.sField(Variant("name")), Variant("Ann"));
  // A query against an unknown table makes RsOpen throw Error rather than return a count.
  EXPECT_THROW(wrapper.RsOpen(db, "select * from nowhere"), Error);
}

TEST_F(RecordsetWrapper, OpensSavedRecordsetsThroughAConnectionString) {
  OpenPeople();
  const std::string saved = folder.File("people.xml");
  // The rows are saved to an XML file, which a connection with the MSPersist provider can open by
  // path instead of by SQL.
  ASSERT_TRUE(db->SQLtoXML("select id, name from people", saved));
  auto memory = std::make_shared<DataConnection>();
  memory->Open("Provider=MSPersist");
  EXPECT_EQ(wrapper.RsOpen(memory, saved, adLockBatchOptimistic), 3);
  // Unlike the SQLite path, the lock type passed to RsOpen shows up on this recordset.
  EXPECT_EQ(wrapper.DBRecordset()->CursorLocation(), adUseClient);
  EXPECT_EQ(wrapper.DBRecordset()->CursorType(), adOpenStatic);
  EXPECT_EQ(wrapper.DBRecordset()->LockType(), adLockBatchOptimistic);
  wrapper.MoveLast();
  // Ordinal 1 is the name column, because the saved query selected id and then name.
  EXPECT_EQ(wrapper.sField(Variant(1)), Variant("O'Hara"));
}

TEST_F(RecordsetWrapper, OtherEnginesGiveTheirRecordsetThroughExecute) {
  // The subclass reports the MySQL connection's type name, so RsOpen goes through Execute; it
  // records the SQL it receives and returns two rows.
  class FakeMySQL : public DataConnection {
   public:
    std::string TypeName() const override { return "IMySQL5_Connection"; }
    std::shared_ptr<Recordset> Execute(std::string_view sql, int32_t*, int32_t) override {
      seen = std::string(sql);
      auto rs = std::make_shared<Recordset>();
      rs->Fields().Append("n", adInteger);
      rs->Open();
      rs->AddNew(Variant("n"), Variant(1));
      rs->AddNew(Variant("n"), Variant(2));
      // UpdateBatch commits both added rows, so the returned recordset counts 2.
      rs->UpdateBatch();
      return rs;
    }
    std::string seen;
  };
  auto mysql = std::make_shared<FakeMySQL>();
  EXPECT_EQ(wrapper.RsOpen(mysql, "select n from t"), 2);
  EXPECT_EQ(mysql->seen, "select n from t");
}

TEST_F(RecordsetWrapper, NullReadsAsEmptyAndClosedReadsQuietly) {
  OpenPeople();
  // Before any RsOpen there are no records, and sField returns an empty Variant instead of
  // throwing.
  EXPECT_FALSE(wrapper.Have_Records());
  EXPECT_TRUE(wrapper.sField(Variant("name")).IsEmpty());
  wrapper.RsOpen(db, "select * from people where id = 2");
  // A NULL column reads as an empty Variant.
  EXPECT_TRUE(wrapper.sField(Variant("salary")).IsEmpty());
  EXPECT_EQ(wrapper.PictureFromDB(Variant("photo")), nullptr);
  Picture untouched(PictureType::Bitmap, PixelBuffer(1, 1));
  // On a NULL photo the call returns false and leaves the given picture unchanged; its width is
  // still 1.
  EXPECT_FALSE(wrapper.LoadPictureFromDB(Variant("photo"), untouched));
  EXPECT_EQ(untouched.Width(), 1);
  EXPECT_FALSE(wrapper.LoadFileFromRecordset(Variant("photo"), folder.File("none.bin")));
  wrapper.RsOpen(db, "select * from people where 0");
  EXPECT_FALSE(wrapper.Have_Records());
  // After CloseRecordset, both State and Have_Records read false without throwing.
  wrapper.CloseRecordset();
  EXPECT_FALSE(wrapper.State());
  EXPECT_FALSE(wrapper.Have_Records());
}

TEST_F(RecordsetWrapper, BinaryFieldsTakeBytesPicturesAndFiles) {
  OpenPeople();
  ASSERT_EQ(wrapper.RsOpen(db, "select id, name, photo from people order by id"), 3);
  const std::vector<uint8_t> bytes = {9, 8, 7, 0, 6};
  wrapper.sField(Variant("photo"), Variant(bytes));
  // Writing the same bytes twice still reads back one copy, so each write replaces the value
  // rather than appending.
  wrapper.sField(Variant("photo"), Variant(bytes));
  EXPECT_EQ(wrapper.sField(Variant("photo")), Variant(bytes));
  wrapper.Update();

  wrapper.MoveNext();
  auto picture = std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(4, 3, 0xFF336699u));
  // One pixel differs from the rest, so the round trip is checked on an image that is not uniform.
  picture->Pixels().pixels[5] = 0x00000000u;
  wrapper.sField(Variant("photo"), Variant::Object(picture));
  wrapper.Update();
  Picture shown;
  ASSERT_TRUE(wrapper.LoadPictureFromDB(Variant("photo"), shown));
  EXPECT_EQ(shown.Pixels().pixels, picture->Pixels().pixels);

  wrapper.MoveNext();
  // The 100000 bytes cycle through 0..250 and include zero bytes, so a copy that stopped at a NUL
  // would fail the comparison.
  std::string content(100000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
  const std::string in = folder.File("in.bin");
  WriteText(in, content);
  wrapper.SaveImage(Variant("photo"), in);
  wrapper.Update();
  const std::string out = folder.File("out.bin");
  ASSERT_TRUE(wrapper.LoadFileFromRecordset(Variant("photo"), out));
  EXPECT_EQ(ReadText(out), content);
  EXPECT_EQ(CLS_ADODB_Recordset::ReadBinaryFromFile(out).size(), content.size());
  // SaveImage throws Error when the source file does not exist.
  EXPECT_THROW(wrapper.SaveImage(Variant("photo"), folder.File("missing.bin")), Error);

  // The edits are written to the database file, and a separate connection then reads them back
  // from disk.
  wrapper.UpdateBatch();
  SQLite3_Connection check;
  ASSERT_TRUE(check.OpenDB(folder.File("people.db3")));
  std::vector<std::vector<std::string>> rows;
  check.GetArrayFromSQL("select hex(photo), length(photo) from people order by id", rows);
  // This is the hex of the bytes 9, 8, 7, 0, 6 stored in row 1, with the zero byte kept.
  EXPECT_EQ(rows[0][0], "0908070006");
  EXPECT_EQ(rows[2][1], "100000");
  std::shared_ptr<Recordset> stored = check.Recordset("select photo from people where id = 2");
  // Row 2 holds the Picture as encoded bytes, and Picture::FromBytes decodes them back to the same
  // pixels.
  EXPECT_EQ(Picture::FromBytes(stored->Fields().Item(0).Value().ByteArray()).Pixels().pixels, picture->Pixels().pixels);
}

TEST_F(RecordsetWrapper, ForwardsNavigationEditingAndMoves) {
  OpenPeople();
  int moves = 0;
  wrapper.on.MoveComplete += [&] { ++moves; };
  wrapper.RsOpen(db, "select id, name from people order by id");
  // The counter is reset after RsOpen, so only the explicit moves below are counted.
  moves = 0;
  wrapper.MoveLast();
  wrapper.MovePrevious();
  EXPECT_EQ(moves, 2);
  // MoveLast on three rows lands on 3, and MovePrevious lands on 2.
  EXPECT_EQ(wrapper.AbsolutePosition(), 2);
  wrapper.MoveFirst();
  // The quote inside the name is doubled in the Find criterion.
  wrapper.Find("name = 'O''Hara'");
  EXPECT_EQ(wrapper.sField(Variant("id")), Variant(int64_t{3}));
  wrapper.MoveFirst();
  EXPECT_EQ(wrapper.sField(Variant("id")), Variant(int64_t{1}));
  wrapper.Filter(Variant("name <> 'Bob'"));
  // The filter hides Bob, leaving 2 of the 3 rows.
  EXPECT_EQ(wrapper.RecordCount(), 2);
  EXPECT_EQ(wrapper.Filter(), Variant("name <> 'Bob'"));
  wrapper.AddNew();
  wrapper.sField(Variant("name"), Variant("Ivy"));
  wrapper.Update();
  wrapper.UpdateBatch();
  // The added row gets id 4 when the batch is written to the database.
  EXPECT_EQ(db->ExecScalar("select id from people where name = 'Ivy'"), "4");
  wrapper.MoveFirst();
  wrapper.Delete();
  // CancelBatch undoes the pending Delete, and Requery then shows all three rows again.
  wrapper.CancelBatch();
  wrapper.Requery();
  EXPECT_EQ(wrapper.RecordCount(), 3);
  EXPECT_TRUE(wrapper.dbFields(Variant(1)).Name() == "name");
  CLS_ADODB_Recordset none;
  // With no recordset held, Have_Records reads false but navigation throws Error.
  none.DBRecordset(nullptr);
  EXPECT_FALSE(none.Have_Records());
  EXPECT_THROW(none.MoveNext(), Error);
}

TEST_F(RecordsetWrapper, ListsProceduresAndViews) {
  OpenPeople();
  ASSERT_TRUE(db->Execute("CREATE VIEW rich AS SELECT * FROM people WHERE salary > 100"));
  wrapper.OpenProcedures(db);
  // Schema listings are read through sField by their column names.
  EXPECT_EQ(wrapper.sField(Variant("PROCEDURE_NAME")), Variant("master"));
  wrapper.OpenViews(db);
  EXPECT_EQ(wrapper.RecordCount(), 1);
  EXPECT_EQ(wrapper.sField(Variant("TABLE_NAME")), Variant("rich"));
}

}  // namespace
}  // namespace corvana::testing
