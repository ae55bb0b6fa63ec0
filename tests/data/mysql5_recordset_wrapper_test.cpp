// The recordset wrapper over a MySQL connection, end to end against the server.
#include <algorithm>

#include <corvana/data/cls_adodb_recordset.h>
#include "mysql5_fixture.h"

namespace corvana::testing_support {
namespace {

class MySqlRecordsetWrapper : public MySqlTest {
 protected:
  void SetUp() override {
    MySqlTest::SetUp();
    if (HasFatalFailure()) return;
    Exec({"DROP TABLE IF EXISTS pw",
          "CREATE TABLE pw (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(10,2), born DATE, "
          "photo LONGBLOB)",
          "INSERT INTO pw (name, amount, born, photo) VALUES ('Ann', 1.50, '1990-04-01', X'FFD8FF00'), "
          "('Bob', NULL, NULL, NULL), ('O''Hara', -2.25, '2001-12-31', NULL)"});
  }

  // The database is shared by every test of the process: schema lists elsewhere must not see these.
  void TearDown() override {
    MySqlTest::TearDown();
    if (cn && cn->State() == MY_CONN_OPEN) {
      for (const char* sql : {"DROP VIEW IF EXISTS rich", "DROP PROCEDURE IF EXISTS top_people",
                              "DROP FUNCTION IF EXISTS twice", "DROP TABLE IF EXISTS pw"}) {
        EXPECT_TRUE(cn->Execute(sql)) << cn->ErrorDesc();
      }
    }
  }

  std::vector<std::vector<std::string>> Stored(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    EXPECT_GE(cn->GetArrayFromSQL(sql, rows), 0) << cn->ErrorDesc();
    return rows;
  }

  std::string File(const std::string& name) const { return Server().WorkFolder() + "/" + name; }

  CLS_ADODB_Recordset wrapper;
};

TEST_F(MySqlRecordsetWrapper, OpensTheConnectionsOwnRecordsetWithTypedValues) {
  int moves = 0;
  wrapper.on.MoveComplete += [&] { ++moves; };
  wrapper.DBRecordset()->CursorType(adOpenForwardOnly);
  EXPECT_EQ(wrapper.RsOpen(cn, "SELECT * FROM pw ORDER BY id", adLockReadOnly), 3);
  EXPECT_TRUE(wrapper.State());
  EXPECT_TRUE(wrapper.Have_Records());
  EXPECT_EQ(wrapper.FieldCount(), 5);
  // The connection's recordset came as it is, not reopened with the wrapper's settings.
  EXPECT_EQ(wrapper.DBRecordset()->CursorType(), adOpenStatic);
  EXPECT_EQ(wrapper.DBRecordset()->LockType(), adLockBatchOptimistic);

  EXPECT_EQ(wrapper.sField(Variant("name")), Variant("Ann"));
  EXPECT_EQ(wrapper.sField(Variant("amount")), Variant(1.5));
  EXPECT_EQ(wrapper.sField(Variant("born")), Variant(Date(1990, 4, 1)));
  EXPECT_EQ(wrapper.sField(Variant("photo")), Variant(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0x00}));
  EXPECT_EQ(wrapper.dbFields(Variant("photo")).Type(), adLongVarBinary);
  moves = 0;
  wrapper.MoveNext();
  EXPECT_EQ(moves, 1);
  for (const char* field : {"amount", "born", "photo"}) EXPECT_TRUE(wrapper.sField(Variant(field)).IsEmpty()) << field;
  wrapper.Find("name = 'O''Hara'");
  EXPECT_EQ(wrapper.AbsolutePosition(), 3);

  wrapper.RsOpen(cn, "SELECT * FROM pw WHERE id < 0");
  EXPECT_FALSE(wrapper.Have_Records());
  EXPECT_EQ(wrapper.RecordCount(), 0);
}

TEST_F(MySqlRecordsetWrapper, ServerErrorsReachTheCaller) {
  try {
    wrapper.RsOpen(cn, "SELECT * FROM nowhere");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 1146);
    EXPECT_NE(e.Description().find("nowhere"), std::string::npos);
  }
  EXPECT_EQ(cn->ErrNo(), 1146);
  EXPECT_FALSE(wrapper.State());

  IMySQL5_Connection never;
  auto closed = std::shared_ptr<IMySQL5_Connection>(&never, [](IMySQL5_Connection*) {});
  EXPECT_THROW(wrapper.RsOpen(closed, "SELECT 1"), Error);
}

TEST_F(MySqlRecordsetWrapper, WritesValuesAndNewRowsBackToTheTable) {
  ASSERT_EQ(wrapper.RsOpen(cn, "SELECT id, name, amount, born FROM pw ORDER BY id"), 3);
  wrapper.MoveNext();
  wrapper.sField(Variant("name"), Variant("Bob 'the' \\ builder"));
  wrapper.sField(Variant("amount"), Variant(20.25));
  wrapper.sField(Variant("born"), Variant(Date(1985, 7, 9)));
  wrapper.Update();
  wrapper.AddNew();
  wrapper.sField(Variant("name"), Variant("Ivy"));
  wrapper.Update();
  wrapper.MoveFirst();
  wrapper.Delete();
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM pw")[0][0], "3");  // nothing written before UpdateBatch

  wrapper.UpdateBatch();
  EXPECT_EQ(Stored("SELECT id, name, amount, born FROM pw ORDER BY id"),
            (std::vector<std::vector<std::string>>{{"2", "Bob 'the' \\ builder", "20.25", "1985-07-09"},
                                                   {"3", "O'Hara", "-2.25", "2001-12-31"},
                                                   {"4", "Ivy", "", ""}}));
  wrapper.MoveLast();
  EXPECT_EQ(wrapper.sField(Variant("id")), Variant(int32_t{4}));  // the key the server chose

  // Requery reads what the server holds now.
  Exec({"UPDATE pw SET name = 'Ivy2' WHERE id = 4"});
  wrapper.Requery();
  wrapper.MoveLast();
  EXPECT_EQ(wrapper.sField(Variant("name")), Variant("Ivy2"));
}

TEST_F(MySqlRecordsetWrapper, BinaryFieldsTakeBytesPicturesAndFiles) {
  ASSERT_EQ(wrapper.RsOpen(cn, "SELECT id, name, photo FROM pw ORDER BY id"), 3);
  const std::vector<uint8_t> bytes = {9, 8, 7, 0, 6, 0x27, 0x5C};
  wrapper.sField(Variant("photo"), Variant(bytes));
  wrapper.sField(Variant("photo"), Variant(bytes));
  EXPECT_EQ(wrapper.sField(Variant("photo")), Variant(bytes));
  wrapper.Update();

  wrapper.MoveNext();
  auto picture = std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(4, 3, 0xFF336699u));
  picture->Pixels().pixels[5] = 0x00000000u;
  wrapper.sField(Variant("photo"), Variant::Object(picture));
  wrapper.Update();

  wrapper.MoveNext();
  std::string content(100000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
  const std::string in = File("in.bin");
  {
    std::ofstream out(in, std::ios::binary);
    out << content;
  }
  wrapper.SaveImage(Variant("photo"), in);
  wrapper.Update();
  EXPECT_THROW(wrapper.SaveImage(Variant("photo"), File("missing.bin")), Error);
  wrapper.UpdateBatch();

  const auto stored = Stored("SELECT HEX(photo), LENGTH(photo) FROM pw ORDER BY id");
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0], (std::vector<std::string>{"0908070006275C", "7"}));
  EXPECT_EQ(stored[1][0].substr(0, 16), "89504E470D0A1A0A");  // a picture is stored as a PNG file
  EXPECT_EQ(stored[2][1], "100000");
  EXPECT_EQ(cn->ExecScalar("SELECT MD5(photo) = MD5(" + cn->ESC(content, true) + ") FROM pw WHERE id = 3"), "1");

  // Read back from the server, through a recordset opened anew.
  CLS_ADODB_Recordset again;
  ASSERT_EQ(again.RsOpen(cn, "SELECT id, photo FROM pw ORDER BY id"), 3);
  EXPECT_EQ(again.sField(Variant("photo")), Variant(bytes));
  again.MoveNext();
  Picture shown;
  ASSERT_TRUE(again.LoadPictureFromDB(Variant("photo"), shown));
  EXPECT_EQ(shown.Width(), 4);
  EXPECT_EQ(shown.Pixels().pixels, picture->Pixels().pixels);
  again.MoveNext();
  const std::string out = File("out.bin");
  ASSERT_TRUE(again.LoadFileFromRecordset(Variant("photo"), out));
  EXPECT_EQ(ReadFile(out), content);
  EXPECT_EQ(CLS_ADODB_Recordset::ReadBinaryFromFile(out).size(), content.size());

  Exec({"UPDATE pw SET photo = NULL WHERE id = 1"});
  again.Requery();
  EXPECT_FALSE(again.LoadFileFromRecordset(Variant("photo"), File("none.bin")));
  EXPECT_FALSE(std::filesystem::exists(File("none.bin")));
  EXPECT_EQ(again.PictureFromDB(Variant("photo")), nullptr);
}

TEST_F(MySqlRecordsetWrapper, ListsProceduresAndViews) {
  Exec({"DROP VIEW IF EXISTS rich", "DROP PROCEDURE IF EXISTS top_people", "DROP FUNCTION IF EXISTS twice",
        "CREATE VIEW rich AS SELECT * FROM pw WHERE amount > 1", "CREATE PROCEDURE top_people() SELECT * FROM pw",
        "CREATE FUNCTION twice(n INT) RETURNS INT RETURN 2 * n"});
  auto names = [&](const char* field) {
    std::vector<std::string> out;
    for (wrapper.MoveFirst(); !wrapper.Eof(); wrapper.MoveNext()) out.push_back(CStr(wrapper.sField(Variant(field))));
    return out;
  };
  wrapper.OpenProcedures(cn);
  const std::vector<std::string> procedures = names("PROCEDURE_NAME");
  EXPECT_NE(std::find(procedures.begin(), procedures.end(), "top_people"), procedures.end());
  EXPECT_NE(std::find(procedures.begin(), procedures.end(), "twice"), procedures.end());
  EXPECT_EQ(std::find(procedures.begin(), procedures.end(), "rich"), procedures.end());
  wrapper.OpenViews(cn);
  const std::vector<std::string> views = names("TABLE_NAME");
  EXPECT_NE(std::find(views.begin(), views.end(), "rich"), views.end());
  EXPECT_EQ(std::find(views.begin(), views.end(), "pw"), views.end());
  wrapper.MoveFirst();
  wrapper.Find("TABLE_NAME = 'rich'");
  EXPECT_NE(CStr(wrapper.sField(Variant("VIEW_DEFINITION"))).find("`amount` > 1"), std::string::npos);
}

}  // namespace
}  // namespace corvana::testing_support
