/*
 * Tests the Field, Fields and Properties collections of an in-memory Recordset. It covers the
 * defined size each type reports, the attribute flags, the Variant kind a stored value takes,
 * integer range limits, GUID normalisation, and lookup by name or ordinal. It also checks when
 * Append and Delete are allowed relative to Open, and reading and writing in chunks. Parameter
 * tables drive the per-type checks: each row builds a new one-column recordset, opens it, adds a
 * record and stores a sample.
 */
#include <gtest/gtest.h>

#include <corvana/data/recordset/recordset.h>
#include "recordset_fixture.h"

namespace corvana {
namespace {

using testing_support::ErrorNumberOf;

// ---- Fields.Append and metadata ---------------------------------------------------------------------

struct TypeCase {
  DataTypeEnum type;
  int32_t size;        // given to Append
  int32_t definedSize; // reported
  VbVarType valueType; // of a stored value
  // The sample is converted to the field's type, so its own kind can differ from valueType; for
  // example, an int sample in an adTinyInt field reads back as vbInteger.
  Variant sample;
  bool fixed;
  bool isLong;
};

class FieldType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(FieldType, AppendsWithItsSizeAttributesAndValueKind) {
  const TypeCase c = GetParam();
  Recordset rs;
  rs.Fields().Append("f", c.type, c.size);
  rs.Open();
  Field& f = rs.Fields()[0];
  EXPECT_EQ(f.Type(), c.type);
  EXPECT_EQ(f.DefinedSize(), c.definedSize);
  EXPECT_EQ((f.Attributes() & adFldFixed) != 0, c.fixed);
  EXPECT_EQ((f.Attributes() & adFldLong) != 0, c.isLong);
  // Every appended field is marked nullable, whatever its type.
  EXPECT_TRUE(f.Attributes() & adFldIsNullable);
  rs.AddNew();
  f.Value(c.sample);
  rs.Update();
  EXPECT_EQ(f.Value().VarType(), c.valueType);
}

const std::vector<uint8_t> kBytes{0, 1, 2, 255};

// With size 0 a type reports its own defined size, such as 4 for adInteger. The character and
// binary types report the given size, and the long types report 2147483647 with adFldLong set.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldType,
    ::testing::Values(TypeCase{adTinyInt, 0, 1, vbInteger, Variant(-5), true, false},
                      TypeCase{adUnsignedTinyInt, 0, 1, vbByte, Variant(200), true, false},
                      TypeCase{adSmallInt, 0, 2, vbInteger, Variant(-300), true, false},
                      TypeCase{adInteger, 0, 4, vbLong, Variant(70000), true, false},
                      TypeCase{adBigInt, 0, 8, vbLongLong, Variant(int64_t{1} << 40), true, false},
                      TypeCase{adSingle, 0, 4, vbSingle, Variant(1.5), true, false},
                      TypeCase{adDouble, 0, 8, vbDouble, Variant(1.5), true, false},
                      TypeCase{adCurrency, 0, 8, vbCurrency, Variant(12.3456), true, false},
                      TypeCase{adNumeric, 0, 19, vbDouble, Variant(1.25), true, false},
                      TypeCase{adDecimal, 0, 19, vbDouble, Variant(1.25), true, false},
                      TypeCase{adBoolean, 0, 2, vbBoolean, Variant(true), true, false},
                      TypeCase{adDate, 0, 8, vbDate, Variant(Date(2024, 1, 2, 3, 4, 5)), true, false},
                      TypeCase{adDBDate, 0, 6, vbDate, Variant("2024-01-02"), true, false},
                      TypeCase{adDBTime, 0, 6, vbDate, Variant("13:45:00"), true, false},
                      TypeCase{adDBTimeStamp, 0, 16, vbDate, Variant(Date(2024, 1, 2)), true, false},
                      TypeCase{adGUID, 0, 16, vbString, Variant("6b29fc40-ca47-1067-b31d-00dd010662da"), true, false},
                      TypeCase{adVarChar, 20, 20, vbString, Variant("abc"), false, false},
                      TypeCase{adChar, 10, 10, vbString, Variant("abc"), true, false},
                      TypeCase{adWChar, 10, 10, vbString, Variant("abc"), true, false},
                      TypeCase{adVarWChar, 20, 20, vbString, Variant("abc"), false, false},
                      TypeCase{adLongVarChar, 0, 2147483647, vbString, Variant("abc"), false, true},
                      TypeCase{adLongVarWChar, 0, 2147483647, vbString, Variant("abc"), false, true},
                      TypeCase{adBinary, 4, 4, static_cast<VbVarType>(vbArray + vbByte), Variant(kBytes), true, false},
                      TypeCase{adVarBinary, 8, 8, static_cast<VbVarType>(vbArray + vbByte), Variant(kBytes), false, false},
                      TypeCase{adLongVarBinary, 0, 2147483647, static_cast<VbVarType>(vbArray + vbByte), Variant(kBytes),
                               false, true},
                      TypeCase{adVariant, 0, 16, vbLong, Variant(5), false, false}));

struct RangeCase {
  DataTypeEnum type;
  int64_t min;
  int64_t max;
};

class FieldIntegerRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FieldIntegerRange, KeepsBothEndsAndRefusesBeyond) {
  const RangeCase c = GetParam();
  Recordset rs;
  rs.Fields().Append("n", c.type);
  rs.Open();
  {
    // The loader lives in its own block so that it has ended before the recordset is read.
    RecordsetLoader load = rs.Load();
    load.Int(c.min).EndRow();
    load.Int(c.max).EndRow();
    // One past the maximum gives 3421; for adTinyInt that is 128. The check is skipped for
    // adBigInt, where c.max + 1 would overflow int64.
    if (c.max < INT64_MAX) EXPECT_EQ(ErrorNumberOf([&] { load.Int(c.max + 1); }), 3421);
    // A NULL third row checks that the loader accepts NULL for every integer type.
    load.Null().EndRow();
  }
  // After loading, the current record is the first row, which holds the minimum.
  EXPECT_EQ(CLngLng(rs["n"].Value()), c.min);
  // Assigning one below the minimum through Value is also refused. The check is skipped when min
  // is INT64_MIN, since min - 1 would overflow.
  if (c.min > INT64_MIN) EXPECT_EQ(ErrorNumberOf([&] { rs["n"].Value(Variant(c.min - 1)); }), 3421);
  rs.MoveNext();
  EXPECT_EQ(CLngLng(rs["n"].Value()), c.max);
  rs.MoveNext();
  EXPECT_TRUE(rs["n"].Value().IsNull());
}

INSTANTIATE_TEST_SUITE_P(Table, FieldIntegerRange,
                         ::testing::Values(RangeCase{adTinyInt, -128, 127}, RangeCase{adUnsignedTinyInt, 0, 255},
                                           RangeCase{adSmallInt, -32768, 32767}, RangeCase{adUnsignedSmallInt, 0, 65535},
                                           RangeCase{adInteger, INT32_MIN, INT32_MAX},
                                           RangeCase{adUnsignedInt, 0, UINT32_MAX},
                                           RangeCase{adBigInt, INT64_MIN, INT64_MAX}));

TEST(FieldMetadata, GuidIsStoredInItsCanonicalForm) {
  Recordset rs;
  rs.Fields().Append("g", adGUID);
  rs.Open();
  rs.AddNew();
  rs["g"].Value(Variant("6b29fc40-ca47-1067-b31d-00dd010662da"));
  // A GUID is stored in upper case inside braces.
  EXPECT_EQ(rs["g"].Value(), Variant("{6B29FC40-CA47-1067-B31D-00DD010662DA}"));
  EXPECT_EQ(ErrorNumberOf([&] { rs["g"].Value(Variant("not-a-guid")); }), 3421);
}

TEST(FieldMetadata, AppendRefusesDuplicatesUnknownTypesAndOpenRecordsets) {
  Recordset rs;
  rs.Fields().Append("Name", adVarWChar, 10);
  // Field names are compared without regard to case, so "NAME" duplicates "Name" and gives 3367.
  EXPECT_EQ(ErrorNumberOf([&] { rs.Fields().Append("NAME", adInteger); }), 3367);
  // adChapter and an empty name are both refused with 3001.
  EXPECT_EQ(ErrorNumberOf([&] { rs.Fields().Append("x", adChapter); }), 3001);
  EXPECT_EQ(ErrorNumberOf([&] { rs.Fields().Append("", adInteger); }), 3001);
  rs.Open();
  // Once the recordset is open, Append gives 3219 and the field count stays at 1.
  EXPECT_EQ(ErrorNumberOf([&] { rs.Fields().Append("late", adInteger); }), 3219);
  EXPECT_EQ(rs.Fields().Count(), 1);
}

TEST(FieldMetadata, ItemsAreFoundByOrdinalOrNameInAnyCase) {
  auto rs = testing_support::MakeFivePeople();
  EXPECT_EQ(rs->Fields().Count(), 5);
  // Lookup by name or by ordinal returns the same Field object.
  EXPECT_EQ(&rs->Fields()["NAME"], &rs->Fields()[1]);
  EXPECT_EQ(&rs->Fields().Item(Variant(2)), &rs->Fields()["amount"]);
  EXPECT_EQ(rs->Fields()[1].Name(), "name");
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs->Fields()["missing"]; }), 3265);
  // Ordinals past the end and below zero both give 3265.
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs->Fields()[5]; }), 3265);
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs->Fields()[-1]; }), 3265);
  std::vector<std::string> names;
  // Iteration follows the order in which the fields were appended.
  for (Field& f : rs->Fields()) names.push_back(f.Name());
  EXPECT_EQ(names, (std::vector<std::string>{"id", "name", "amount", "born", "flag"}));
}

TEST(FieldMetadata, ScaleAndPrecisionAreWritableAndPropertiesHoldAnything) {
  Recordset rs;
  rs.Fields().Append("n", adNumeric);
  rs.Fields()[0].Precision(10);
  rs.Fields()[0].NumericScale(2);
  rs.Fields()[0].Properties().Item("KEYCOLUMN", Variant(true));
  rs.Open();
  EXPECT_EQ(rs.Fields()[0].Precision(), 10);
  EXPECT_EQ(rs.Fields()[0].NumericScale(), 2);
  EXPECT_EQ(rs.Fields()[0].Properties().Item("keycolumn"), Variant(true));
  // Reading a property that does not exist gives 3265.
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs.Fields()[0].Properties().Item("nothing"); }), 3265);
}

TEST(FieldMetadata, FieldsAppendThenOpenMakesAnEmptyEditableRecordset) {
  Recordset rs;
  rs.Fields().Append("id", adInteger);
  rs.Fields().Append("text", adLongVarWChar);
  rs.Open();
  EXPECT_TRUE(rs.Bof() && rs.Eof());
  rs.AddNew();
  rs["id"].Value(Variant(1));
  rs["text"].Value(Variant("hello"));
  rs.Update();
  EXPECT_EQ(rs.RecordCount(), 1);
  // The text field's ActualSize is 5 for "hello". The adInteger field reports its 4 bytes even
  // though 1 is a small value.
  EXPECT_EQ(rs["text"].ActualSize(), 5);
  EXPECT_EQ(rs["id"].ActualSize(), 4);
}

TEST(FieldMetadata, OpeningWithoutFieldsIsRefused) {
  Recordset rs;
  // A recordset with no fields cannot be opened.
  EXPECT_EQ(ErrorNumberOf([&] { rs.Open(); }), 3001);
}

TEST(FieldMetadata, FieldsDeleteRemovesAColumnBeforeOpen) {
  Recordset rs;
  rs.Fields().Append("a", adInteger);
  rs.Fields().Append("b", adInteger);
  rs.Fields().Delete(Variant("a"));
  EXPECT_EQ(rs.Fields().Count(), 1);
  EXPECT_EQ(rs.Fields()[0].Name(), "b");
  rs.Open();
  // Delete follows the same rule as Append: it is refused with 3219 once the recordset is open.
  EXPECT_EQ(ErrorNumberOf([&] { rs.Fields().Delete(Variant("b")); }), 3219);
}

// ---- Chunks -----------------------------------------------------------------------------------------

class FieldChunks : public ::testing::Test {
 protected:
  // The three columns cover binary, text and a type that does not take chunks. The pending AddNew
  // gives each test a record to write into.
  void SetUp() override {
    rs.Fields().Append("bin", adLongVarBinary);
    rs.Fields().Append("text", adLongVarWChar);
    rs.Fields().Append("n", adInteger);
    rs.Open();
    rs.AddNew();
  }
  Recordset rs;
};

TEST_F(FieldChunks, AppendChunkReplacesFirstThenAppends) {
  // The first AppendChunk on a record replaces the value and later ones append, so {1,2} then {3}
  // give {1,2,3}.
  rs["bin"].AppendChunk(Variant(std::vector<uint8_t>{1, 2}));
  rs["bin"].AppendChunk(Variant(std::vector<uint8_t>{3}));
  rs["text"].AppendChunk(Variant("ab"));
  rs["text"].AppendChunk(Variant("cd"));
  rs.Update();
  EXPECT_EQ(rs["bin"].Value().ByteArray(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(rs["text"].Value(), Variant("abcd"));
  // After the record was stored the next AppendChunk starts over.
  rs["text"].AppendChunk(Variant("new"));
  EXPECT_EQ(rs["text"].Value(), Variant("new"));
}

TEST_F(FieldChunks, GetChunkReadsInPiecesUntilNull) {
  std::vector<uint8_t> bytes(10);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  rs["bin"].Value(Variant(bytes));
  rs.Update();
  std::vector<uint8_t> read;
  for (;;) {
    // Reading 10 bytes four at a time gives pieces of 4, 4 and 2, and then Null once the value is
    // exhausted.
    const Variant part = rs["bin"].GetChunk(4);
    if (part.IsNull()) break;
    EXPECT_LE(part.ByteArray().size(), 4u);
    read.insert(read.end(), part.ByteArray().begin(), part.ByteArray().end());
  }
  EXPECT_EQ(read, bytes);
}

TEST_F(FieldChunks, GetChunkOfTextCountsCharacters) {
  rs["text"].Value(Variant("h\xC3\xA9llo w\xC3\xB6rld"));  // héllo wörld
  // Text chunks count characters, not bytes. A chunk of 2 takes "h" plus the two-byte é, and each
  // later call continues where the last one stopped.
  EXPECT_EQ(rs["text"].GetChunk(2), Variant("h\xC3\xA9"));
  EXPECT_EQ(rs["text"].GetChunk(4), Variant("llo "));
  EXPECT_EQ(rs["text"].GetChunk(100), Variant("w\xC3\xB6rld"));
  EXPECT_TRUE(rs["text"].GetChunk(1).IsNull());
}

TEST_F(FieldChunks, MovingRestartsGetChunk) {
  rs["text"].Value(Variant("abcdef"));
  rs.Update();
  EXPECT_EQ(rs["text"].GetChunk(3), Variant("abc"));
  // Moving the cursor resets the chunk position, so the first three characters come back again.
  rs.MoveFirst();
  EXPECT_EQ(rs["text"].GetChunk(3), Variant("abc"));
}

TEST_F(FieldChunks, ChunksAreForTextAndBinaryFields) {
  // Chunks on an integer field give 3001, and appending a non-binary value to a binary field gives
  // 3421.
  EXPECT_EQ(ErrorNumberOf([&] { rs["n"].AppendChunk(Variant("1")); }), 3001);
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs["n"].GetChunk(1); }), 3001);
  EXPECT_EQ(ErrorNumberOf([&] { rs["bin"].AppendChunk(Variant(5)); }), 3421);
  // GetChunk on a binary field that was never set returns Null.
  EXPECT_TRUE(rs["bin"].GetChunk(5).IsNull());
}

// ---- Properties -------------------------------------------------------------------------------------

TEST(RecordsetProperties, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  Properties p;
  p.Item("Update Criteria", Variant(2));
  // A second Item with the same name in different case overwrites the value but keeps the first
  // spelling.
  p.Item("update criteria", Variant(3));
  EXPECT_EQ(p.Count(), 1);
  EXPECT_EQ(p.Name(0), "Update Criteria");
  EXPECT_EQ(p.Item("UPDATE CRITERIA"), Variant(3));
  // Remove also ignores case. Reading by index from the now empty collection gives 3265.
  p.Remove("Update criteria");
  EXPECT_EQ(p.Count(), 0);
  EXPECT_EQ(ErrorNumberOf([&] { (void)p.Item(0); }), 3265);
}

}  // namespace
}  // namespace corvana
