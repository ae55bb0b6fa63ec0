/*
 * Checks saving a Recordset as XML text and opening it again. The tests cover the types, sizes and
 * values of every field type, the layout of the saved text, aliases for names that aren't XML
 * names, saving only the filtered and sorted view, pending batch changes carried in the text,
 * files on disk and through a connection, and text written by another host. A table of malformed
 * inputs must each be refused. SaveToText and OpenText go through string streams, so most tests
 * never touch disk; TempFolder gives file tests a folder of their own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <corvana/data/recordset/connection.h>
#include <corvana/data/recordset/recordset.h>
#include "recordset_fixture.h"

namespace corvana {
namespace {

using testing_support::ErrorNumberOf;
using testing_support::Ids;
using testing_support::MakeFivePeople;

// Writes the whole saved form to a string using Save's default format, which the tests below read
// back as XML.
std::string SaveToText(Recordset& rs) {
  std::ostringstream out;
  rs.Save(out);
  return out.str();
}

// The recordset gets no field definitions beforehand, so the schema in the text must supply every
// field.
std::shared_ptr<Recordset> OpenText(const std::string& text) {
  auto rs = std::make_shared<Recordset>();
  std::istringstream in(text);
  rs->Open(in);
  return rs;
}

// A folder of its own for each test, removed afterwards.
class TempFolder {
 public:
  // The name joins the process id with a counter that grows for each TempFolder made in the
  // process. Two folders made by one run therefore differ, and so do folders made by two runs at
  // once.
  TempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("corvana_data_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  // The error_code overload is used so that a failed removal doesn't throw from the destructor.
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Only builds the path inside the folder; no file is created here.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Every type the recordset holds, one row of awkward values and one row of Nulls.
std::shared_ptr<Recordset> MakeEveryType() {
  // Builds one field of each type, one row of values at the edges of their ranges and one row that
  // is Null except for the key. UpdateBatch commits both rows, so they are saved as plain rows
  // rather than pending inserts.
  auto rs = std::make_shared<Recordset>();
  // Field 23 is 'Order Date', which holds a space, and field 24 is 'xmlish', whose name starts
  // with the reserved letters xml; both need aliases in the saved schema.
  const std::vector<std::pair<const char*, DataTypeEnum>> fields = {
      {"tiny", adTinyInt},     {"utiny", adUnsignedTinyInt}, {"small", adSmallInt},     {"int", adInteger},
      {"big", adBigInt},       {"single", adSingle},         {"double", adDouble},      {"money", adCurrency},
      {"numeric", adNumeric},  {"flag", adBoolean},          {"date", adDate},          {"dbdate", adDBDate},
      {"dbtime", adDBTime},    {"stamp", adDBTimeStamp},     {"guid", adGUID},          {"vchar", adVarChar},
      {"chr", adChar},         {"wvchar", adVarWChar},       {"memo", adLongVarWChar},  {"amemo", adLongVarChar},
      {"bin", adBinary},       {"vbin", adVarBinary},        {"blob", adLongVarBinary}, {"Order Date", adDate},
      {"xmlish", adInteger},
  };
  for (const auto& [name, type] : fields) {
    // Only text and binary types get a size: 40 for adVarChar and adVarWChar, 5 for adChar, 3 for
    // adBinary and 10 for adVarBinary; every other type is appended with 0.
    const int32_t size = type == adVarChar || type == adVarWChar ? 40 : type == adChar ? 5 : type == adBinary ? 3
                         : type == adVarBinary                    ? 10
                                                                  : 0;
    rs->Fields().Append(name, type, size);
  }
  // The attributes are compared after the round trip, so this also checks that they are written
  // into the schema.
  rs->Fields()["int"].Attributes(adFldKeyColumn | adFldUpdatable);  // a key column that refuses Null
  // Precision 12 and scale 3 must come back unchanged after reopening.
  rs->Fields()["numeric"].Precision(12);
  rs->Fields()["numeric"].NumericScale(3);
  rs->Open();
  rs->AddNew();
  // One value per field, in field order, since value i goes to field i. The big value
  // -9007199254740993 is 2^53 + 1 below zero, which a double can't hold exactly, so it must travel
  // as an integer.
  const std::vector<Variant> values = {
      Variant(-128), Variant(255), Variant(-32768), Variant(2147483647), Variant(int64_t{-9007199254740993}),
      Variant(0.1f), Variant(0.1), Variant(Currency::FromScaled(-1234567)), Variant(1e300), Variant(true),
      Variant(Date(1850, 7, 4, 23, 59, 58)), Variant(Date(2024, 2, 29)), Variant(Date(1899, 12, 30, 13, 5, 9)),
      Variant(Date(9999, 12, 31, 23, 59, 59)), Variant("{6B29FC40-CA47-1067-B31D-00DD010662DA}"),
      Variant("O'Brien \"quoted\" <&> done"), Variant("ab"), Variant("line one\nline two\ttab\r\nend"),
      Variant(std::string(5000, 'm') + "\xC3\xA9"), Variant(""), Variant(std::vector<uint8_t>{0, 0x7f, 0xff}),
      Variant(std::vector<uint8_t>{}), Variant(std::vector<uint8_t>{1, 2, 3, 4, 5}), Variant(Date(2000, 1, 1)),
      Variant(7)};
  // Fields() is indexed here by an int32_t position, hence the cast from size_t.
  for (size_t i = 0; i < values.size(); ++i) rs->Fields()[static_cast<int32_t>(i)].Value(values[i]);
  rs->Update();
  // The second row sets only the key column, which refuses Null; every other field stays Null.
  rs->AddNew();
  rs->Fields()["int"].Value(Variant(1));
  rs->Update();
  rs->UpdateBatch();
  return rs;
}

// Compares the schema field by field, then both rows value by value, including the Variant
// subtype. A value that comes back under another type therefore fails even if it looks equal.
// Status checks that committed rows are read back as unmodified.
TEST(RecordsetXml, SavedRecordsetOpensAgainWithItsTypesAndValues) {
  auto original = MakeEveryType();
  auto reopened = OpenText(SaveToText(*original));
  ASSERT_EQ(reopened->Fields().Count(), original->Fields().Count());
  ASSERT_EQ(reopened->RecordCount(), 2);
  for (int32_t f = 0; f < original->Fields().Count(); ++f) {
    const Field& a = original->Fields()[f];
    const Field& b = reopened->Fields()[f];
    EXPECT_EQ(b.Name(), a.Name());
    EXPECT_EQ(b.Type(), a.Type()) << a.Name();
    EXPECT_EQ(b.DefinedSize(), a.DefinedSize()) << a.Name();
    EXPECT_EQ(b.Attributes(), a.Attributes()) << a.Name();
    EXPECT_EQ(b.Precision(), a.Precision()) << a.Name();
    EXPECT_EQ(b.NumericScale(), a.NumericScale()) << a.Name();
  }
  original->MoveFirst();
  reopened->MoveFirst();
  for (int row = 0; row < 2; ++row) {
    for (int32_t f = 0; f < original->Fields().Count(); ++f) {
      const Variant a = original->Fields()[f].Value();
      const Variant b = reopened->Fields()[f].Value();
      EXPECT_EQ(b.VarType(), a.VarType()) << original->Fields()[f].Name();
      // The failure message shows Null or the text form of the original value.
      EXPECT_TRUE(a == b) << original->Fields()[f].Name() << ": " << (a.IsNull() ? "Null" : CStr(a));
    }
    EXPECT_EQ(reopened->Status(), adRecUnmodified);
    original->MoveNext();
    reopened->MoveNext();
  }
}

// Checks fixed pieces of the text rather than all of it, so the layout is only pinned where a
// fragment spans it. Attributes use single quotes, which is why O'Brien's apostrophe is written as
// an entity.
TEST(RecordsetXml, LayoutIsTheRecordsetXmlFormat) {
  auto rs = MakeFivePeople();
  const std::string text = SaveToText(*rs);
  // rfind with start position 0 returns 0 only when the text begins with this root element, with
  // nothing written before it.
  EXPECT_EQ(text.rfind("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'", 0), 0u);
  EXPECT_NE(text.find("xmlns:rs='urn:schemas-microsoft-com:rowset'"), std::string::npos);
  EXPECT_NE(text.find("xmlns:z='#RowsetSchema'"), std::string::npos);
  EXPECT_NE(text.find("<s:Schema id='RowsetSchema'>"), std::string::npos);
  EXPECT_NE(text.find("<s:AttributeType name='id' rs:number='1'"), std::string::npos);
  EXPECT_NE(text.find("<s:datatype dt:type='int' dt:maxLength='4'"), std::string::npos);
  EXPECT_NE(text.find("<s:datatype dt:type='dateTime' rs:dbtype='variantdate'"), std::string::npos);
  EXPECT_NE(text.find("<rs:data>"), std::string::npos);
  // Booleans are written as True or False, and a date as year-month-day, T, then hours, minutes
  // and seconds.
  EXPECT_NE(text.find("<z:row id='1' name='Alice' amount='10.5' born='2020-01-05T00:00:00' flag='True'/>"),
            std::string::npos);
  // Carol has no amount, date or flag: no attributes for them.
  EXPECT_NE(text.find("<z:row id='3' name='Carol' flag='True'/>"), std::string::npos);
  EXPECT_NE(text.find("name='O&apos;Brien'"), std::string::npos);
  // The data section and the root close with a newline between them.
  EXPECT_NE(text.find("</rs:data>\n</xml>"), std::string::npos);
}

// A name that isn't an XML name is written as c followed by the field's 1-based number, with the
// real name kept in rs:name. 'Order Date' is field 24 and 'xmlish' field 25.
TEST(RecordsetXml, NamesThatAreNotXmlNamesAreAliased) {
  auto rs = MakeEveryType();
  const std::string text = SaveToText(*rs);
  EXPECT_NE(text.find("name='c24' rs:number='24' rs:name='Order Date'"), std::string::npos);
  EXPECT_NE(text.find("name='c25' rs:number='25' rs:name='xmlish'"), std::string::npos);
}

// The filter keeps ids 1 (10.5), 2 (20.0) and 5 (30.0); Carol's Null amount and O'Brien's 5.0 fail
// it. Sorting by amount descending gives 5, 2, 1, and the reopened text keeps that order.
TEST(RecordsetXml, OnlyTheFilteredRecordsAreSavedInViewOrder) {
  auto rs = MakeFivePeople();
  rs->Filter(Variant("amount > 5"));
  rs->Sort("amount DESC");
  auto reopened = OpenText(SaveToText(*rs));
  EXPECT_EQ(Ids(*reopened), (std::vector<int32_t>{5, 2, 1}));
}

// Leaves three pending changes in a batch recordset: record 1 edited with its amount set to Null,
// record 2 deleted, and a new id 6. It then checks both the text and the changes read back.
TEST(RecordsetXml, PendingChangesSurviveSaveAndOpen) {
  auto rs = MakeFivePeople();
  rs->Fields()["name"].Value(Variant("Alicia"));
  rs->Fields()["amount"].Value(Variant::Null());
  rs->Update();
  rs->AbsolutePosition(2);
  rs->Delete();
  rs->AddNew();
  rs->Fields()["id"].Value(Variant(6));
  rs->Update();

  const std::string text = SaveToText(*rs);
  // The current row of an update holds what changed; a value that became Null is named.
  EXPECT_NE(text.find("</rs:original>\n<z:row name='Alicia' rs:forcenull='amount'/>\n</rs:update>"),
            std::string::npos);
  // A deleted row is written with its values inside rs:delete.
  EXPECT_NE(text.find("<rs:delete>\n<z:row id='2' name='bob'"), std::string::npos);
  EXPECT_NE(text.find("<rs:insert>\n<z:row id='6'/>\n</rs:insert>"), std::string::npos);

  auto reopened = OpenText(text);
  // The deleted record 2 is out of the view, and the inserted 6 comes last.
  EXPECT_EQ(Ids(*reopened), (std::vector<int32_t>{1, 3, 4, 5, 6}));
  const std::vector<RowChange> changes = reopened->PendingChanges();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].status, adRecModified);
  EXPECT_EQ(changes[0].originals[1], Variant("Alice"));
  // changed marks fields by position: name and amount, fields 1 and 2, were edited.
  EXPECT_EQ(changes[0].changed, (std::vector<bool>{false, true, true, false, false}));
  EXPECT_EQ(changes[1].status, adRecDeleted);
  EXPECT_EQ(changes[1].values[0], Variant(2));
  EXPECT_EQ(changes[2].status, adRecNew);

  // CancelBatch drops all three changes: 2 is back, 6 is gone, and Alice's name and amount return
  // to their originals. This shows that the originals were read back from the text.
  reopened->CancelBatch();
  EXPECT_EQ(Ids(*reopened), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  reopened->MoveFirst();
  EXPECT_EQ(reopened->Fields()["name"].Value(), Variant("Alice"));
  EXPECT_EQ(reopened->Fields()["amount"].Value(), Variant(10.5));
}

// Save to a path refuses a file that already exists with 58. The file then opens with its path as
// Source, either alone or together with a connection. A missing file gives 3002, and a path in a
// folder that doesn't exist gives 3004.
TEST(RecordsetXml, SaveToAFileAndOpenItDirectlyOrThroughAConnection) {
  TempFolder folder;
  const std::string file = folder.File("people.xml");
  auto rs = MakeFivePeople();
  rs->Save(file);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Save(file); }), 58);  // never overwrites

  Recordset direct;
  direct.Open(Variant(file));
  EXPECT_EQ(direct.RecordCount(), 5);
  EXPECT_EQ(direct.Source(), file);

  auto connection = std::make_shared<DataConnection>();
  connection->Open("Provider=MSPersist");
  Recordset through;
  through.Open(Variant(file), connection);
  EXPECT_EQ(through.RecordCount(), 5);
  // The shared_ptrs compare equal, so the recordset holds the very connection object it was given.
  EXPECT_EQ(through.ActiveConnection(), connection);

  Recordset missing;
  EXPECT_EQ(ErrorNumberOf([&] { missing.Open(Variant(folder.File("none.xml"))); }), 3002);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Save(folder.File("no/such/folder.xml")); }), 3004);
}

TEST(RecordsetXml, OnlyXmlPersistenceIsOffered) {
  auto rs = MakeFivePeople();
  std::ostringstream out;
  // Any format other than XML, here adPersistADTG, raises 3251.
  EXPECT_EQ(ErrorNumberOf([&] { rs->Save(out, adPersistADTG); }), 3251);
}

// Text from another writer may carry a declaration, a comment, double-quoted attributes,
// indentation, a type given on AttributeType instead of a datatype child, and character
// references; the reader must accept all of them.
TEST(RecordsetXml, ReadsAFileWrittenInTheHostStyle) {
  const std::string text =
      "<?xml version='1.0'?>\n"
      "<!-- written elsewhere -->\n"
      "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\"\n"
      "     xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\"\n"
      "     xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">\n"
      "  <s:Schema id=\"RowsetSchema\">\n"
      "    <s:ElementType name=\"row\" content=\"eltOnly\">\n"
      "      <s:AttributeType name=\"c0\" rs:name=\"Unit Price\">\n"
      "        <s:datatype dt:type=\"number\" rs:dbtype=\"currency\" dt:maxLength=\"8\"/>\n"
      "      </s:AttributeType>\n"
      "      <s:AttributeType name=\"Title\"><s:datatype dt:type=\"string\" dt:maxLength=\"20\"/></s:AttributeType>\n"
      "      <s:AttributeType name=\"When\" dt:type=\"dateTime\"/>\n"
      "      <s:extends type=\"rs:rowbase\"/>\n"
      "    </s:ElementType>\n"
      "  </s:Schema>\n"
      "  <rs:data>\n"
      "    <z:row c0=\"12.5\" Title=\"A &amp; B &#x263A;&#10;x\" When=\"2024-03-01T08:30:00\"/>\n"
      "    <z:row Title='literal\nbreak'/>\n"
      "  </rs:data>\n"
      "</xml>\n";
  auto rs = OpenText(text);
  ASSERT_EQ(rs->Fields().Count(), 3);
  EXPECT_EQ(rs->Fields()[0].Name(), "Unit Price");
  // A number type whose dbtype is currency is read as adCurrency, and a string with maxLength 20
  // becomes adVarWChar of size 20.
  EXPECT_EQ(rs->Fields()[0].Type(), adCurrency);
  EXPECT_EQ(rs->Fields()[1].Type(), adVarWChar);
  EXPECT_EQ(rs->Fields()[1].DefinedSize(), 20);
  EXPECT_EQ(rs->Fields()[2].Type(), adDate);
  // Currency is held scaled by 10000, so 12.5 is stored as 125000.
  EXPECT_EQ(rs->Fields()["Unit Price"].Value(), Variant(Currency::FromScaled(125000)));
  // &amp;, a hex character reference and &#10; are all decoded; the hex reference becomes three
  // UTF-8 bytes and &#10; a newline.
  EXPECT_EQ(rs->Fields()["Title"].Value(), Variant("A & B \xE2\x98\xBA\nx"));
  EXPECT_EQ(rs->Fields()["When"].Value(), Variant(Date(2024, 3, 1, 8, 30, 0)));
  rs->MoveNext();
  // A literal newline inside an attribute value becomes a space, while the &#10; in the first row
  // stays a newline.
  EXPECT_EQ(rs->Fields()["Title"].Value(), Variant("literal break"));  // attribute normalisation
  // A row with no attribute for When reads that field as Null.
  EXPECT_TRUE(rs->Fields()["When"].Value().IsNull());
}

// Each malformed text must be refused with 3003 and leave the recordset closed, so a failed Open
// leaves no partly built schema open.
class RecordsetXmlMalformed : public ::testing::TestWithParam<std::string> {};

TEST_P(RecordsetXmlMalformed, IsRefusedWithFileCouldNotBeRead) {
  Recordset rs;
  std::istringstream in(GetParam());
  EXPECT_EQ(ErrorNumberOf([&] { rs.Open(in); }), 3003) << GetParam();
  EXPECT_EQ(rs.State(), adStateClosed);
}

// Declares one int field named n; the cases below append a body to it.
const std::string kHead =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
    "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'>"
    "<s:ElementType name='row'><s:AttributeType name='n'><s:datatype dt:type='int'/></s:AttributeType>"
    "</s:ElementType></s:Schema>";

// The cases in order are empty text, text that isn't XML, a root with no schema, a value that
// isn't an int, an undeclared attribute, a missing closing root, a row never closed, an unknown
// entity, a row prefix other than z, a document type declaring an entity, and an unknown datatype.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordsetXmlMalformed,
    ::testing::Values(std::string(""), std::string("not xml at all"), std::string("<root/>"),
                      kHead + "<rs:data><z:row n='abc'/></rs:data></xml>",
                      kHead + "<rs:data><z:row m='1'/></rs:data></xml>",
                      kHead + "<rs:data><z:row n='1'/></rs:data>",
                      kHead + "<rs:data><z:row n='1'></rs:data></xml>",
                      kHead + "<rs:data><z:row n='&bogus;'/></rs:data></xml>",
                      kHead + "<rs:data><q:row n='1'/></rs:data></xml>",
                      std::string("<!DOCTYPE x [<!ENTITY a 'b'>]><xml/>"),
                      std::string("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
                                  "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'><s:Schema><s:ElementType>"
                                  "<s:AttributeType name='n'><s:datatype dt:type='mystery'/></s:AttributeType>"
                                  "</s:ElementType></s:Schema></xml>")));

}  // namespace
}  // namespace corvana
