/*
 * Tests the property bag, a keyed store of variant values. Keys compare without regard to case. A
 * value equal to its write default is not stored, and an absent key reads as the read default.
 * Entries iterate in the order they were first stored. Typed reads and writes convert the stored
 * value, so the tests check round trips for each variant kind, fonts, pictures and byte arrays,
 * and that a stored kind that cannot convert raises an Error. Each test builds its own bag, so no
 * state carries between tests.
 */
#include <corvana/framework/property_bag.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <corvana/platform/error.h>

namespace corvana {
namespace {

// Two calls with the same fill give distinct picture objects with equal pixels; the picture
// default test relies on that to show equality is by content.
PicturePtr MakePicture(uint32_t fill) {
  return std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(2, 2, fill));
}

// Keys in iteration order, so tests can check both which spelling of a key is kept and the
// first-stored ordering.
std::vector<std::string> Keys(const PropertyBag& bag) {
  std::vector<std::string> keys;
  for (const PropertyEntry& e : bag) keys.push_back(e.key);
  return keys;
}

TEST(PropertyBagKeys, CompareWithoutRegardToCase) {
  PropertyBag bag;
  bag.WriteProperty("Colorscheme", Variant(2));
  EXPECT_EQ(CLng(bag.ReadProperty("ColorScheme", Variant(0))), 2);
  EXPECT_TRUE(bag.Contains("COLORSCHEME"));
  // Rewriting under another spelling keeps a single entry but adopts the newer spelling, as the
  // Keys check shows.
  bag.WriteProperty("COLORSCHEME", Variant(1));
  EXPECT_EQ(bag.Count(), 1u);
  EXPECT_EQ(Keys(bag), (std::vector<std::string>{"COLORSCHEME"}));
  // Case folding also covers a letter outside ASCII.
  bag.WriteProperty("Überschrift", Variant("x"));
  EXPECT_TRUE(bag.Contains("überschrift"));
}

TEST(PropertyBagDefaults, AbsentKeysReadAsTheReadDefault) {
  PropertyBag bag;
  // The caller's default stands in for an absent key; with no default given the read returns an
  // Empty variant.
  EXPECT_EQ(CLng(bag.ReadProperty("BCOL", Variant(0xFFFFFF))), 0xFFFFFF);
  EXPECT_TRUE(bag.ReadProperty("Missing").IsEmpty());
}

TEST(PropertyBagDefaults, AValueEqualToItsWriteDefaultIsNotStored) {
  PropertyBag bag;
  bag.WriteProperty("Caption", Variant("Command1"), Variant("Command1"));
  bag.WriteProperty("Enabled", Variant(true), Variant(true));
  bag.WriteProperty("Style", Variant(static_cast<int16_t>(0)), Variant(0));  // Integer 0 equals Long 0
  // An empty string counts as equal to an Empty default, so Text is dropped along with the rest.
  bag.WriteProperty("Text", Variant(""), Variant());
  EXPECT_TRUE(bag.Empty());
  bag.WriteProperty("Always", Variant(0));  // no default: always stored
  EXPECT_TRUE(bag.Contains("Always"));
}

TEST(PropertyBagDefaults, WritingTheDefaultRemovesAnEarlierValue) {
  PropertyBag bag;
  bag.WriteProperty("FCOL", Variant(255), Variant(0));
  EXPECT_TRUE(bag.Contains("FCOL"));
  // Writing the default under a differently cased key deletes the stored 255 rather than leaving
  // it stale.
  bag.WriteProperty("fcol", Variant(0), Variant(0));
  EXPECT_FALSE(bag.Contains("FCOL"));
}

TEST(PropertyBagDefaults, AValueWrittenAsItsDefaultReadsBackAsADifferentReadDefault) {
  // Write default True, read default False: a saved True comes back False.
  PropertyBag bag;
  // True equals the write default, so nothing is stored and the read falls back to its own
  // default, False.
  bag.WriteProperty("ShowFocus", Variant(true), Variant(true));
  EXPECT_FALSE(CBool(bag.ReadProperty("ShowFocus", Variant(false))));
  // False differs from the write default, so it is stored and read back as False despite the True
  // read default.
  bag.WriteProperty("ShowFocus", Variant(false), Variant(true));
  EXPECT_FALSE(CBool(bag.ReadProperty("ShowFocus", Variant(true))));
}

TEST(PropertyBagValues, VariantsOfEveryKindRoundTrip) {
  PropertyBag bag;
  const std::vector<Variant> values = {
      Variant(true), Variant(static_cast<int16_t>(-3)), Variant(70000), Variant(static_cast<int64_t>(1) << 40),
      Variant(static_cast<uint8_t>(200)), Variant(1.5f), Variant(2.25), Variant(Currency::FromScaled(12345)),
      Variant(Date(2024, 1, 5, 10, 0, 0)), Variant(std::string(200, 'x')), Variant::Null(), Variant::Error(7),
      Variant(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0}),
  };
  // No write default is given, so every value is stored under its own key K0, K1 and so on.
  for (size_t i = 0; i < values.size(); ++i) bag.WriteProperty("K" + std::to_string(i), values[i]);
  for (size_t i = 0; i < values.size(); ++i) {
    const Variant back = bag.ReadProperty("K" + std::to_string(i));
    // The kind is checked as well as the value, because values of different kinds can compare
    // equal, as an Integer 0 does with a Long 0.
    EXPECT_EQ(back.VarType(), values[i].VarType()) << i;
    EXPECT_EQ(back, values[i]) << i;
  }
}

TEST(PropertyBagValues, ByteArraysCompareByContentAgainstTheirDefault) {
  PropertyBag bag;
  // An empty array matches an empty default by content, so nothing is stored.
  bag.WriteProperty("BinaryImage", Variant(std::vector<uint8_t>{}), Variant(std::vector<uint8_t>{}));
  EXPECT_FALSE(bag.Contains("BinaryImage"));
  bag.WriteProperty("BinaryImage", Variant(std::vector<uint8_t>{1, 2, 3}), Variant(std::vector<uint8_t>{}));
  EXPECT_EQ(bag.ReadProperty("BinaryImage").ByteArray(), (std::vector<uint8_t>{1, 2, 3}));
  // The typed read yields the same bytes as the variant path.
  EXPECT_EQ(bag.Read<std::vector<uint8_t>>("BinaryImage", {}), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PropertyBagValues, FontsRoundTripAndHonourTheirDefault) {
  PropertyBag bag;
  FontDesc bold;
  bold.bold = true;
  bag.WriteProperty("Font", bold);
  EXPECT_EQ(bag.ReadProperty("Font", FontDesc{}), bold);
  // A default-constructed font equals its default, so HeaderFont is absent and the read returns
  // the fallback supplied at read time.
  bag.WriteProperty("HeaderFont", FontDesc{}, FontDesc{});
  EXPECT_FALSE(bag.Contains("HeaderFont"));
  FontDesc fallback;
  fallback.name = "DejaVu Sans";
  EXPECT_EQ(bag.ReadProperty("HeaderFont", fallback), fallback);
  // As a Variant the font is an object holding the description.
  const Variant asVariant = bag.ReadProperty("Font");
  ASSERT_TRUE(asVariant.IsObject());
  EXPECT_EQ(*asVariant.ObjectAs<FontDesc>(), bold);
}

TEST(PropertyBagValues, PicturesRoundTripAndEqualContentCountsAsTheDefault) {
  PropertyBag bag;
  const PicturePtr red = MakePicture(0xFFFF0000);
  bag.WriteProperty("PICN", red);
  EXPECT_EQ(bag.ReadProperty("PICN", PicturePtr()), red);
  // A separate object with the same pixels as the default counts as the default, so the earlier
  // entry is removed.
  bag.WriteProperty("PICN", MakePicture(0xFFFF0000), red);  // same pixels as the default
  EXPECT_FALSE(bag.Contains("PICN"));
  bag.WriteProperty("PICN", MakePicture(0xFF00FF00), red);
  EXPECT_TRUE(bag.Contains("PICN"));
  // With no write default a null picture is stored, so reading it gives null even when the read
  // default is a real picture.
  bag.WriteProperty("Icon", PicturePtr());
  EXPECT_TRUE(bag.Contains("Icon"));
  EXPECT_EQ(bag.ReadProperty("Icon", red), nullptr);  // stored "no picture" is not the read default
  EXPECT_TRUE(bag.ReadProperty("Icon").IsNothing());
}

TEST(PropertyBagValues, ReadingAKindThatCannotConvertRaisesTypeMismatch) {
  PropertyBag bag;
  bag.WriteProperty("Caption", Variant("Hello"));
  try {
    // The read must throw before FAIL is reached. Reading the same non-numeric text as a picture
    // or as an integer also throws.
    bag.ReadProperty("Caption", FontDesc{});
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 13);
  }
  EXPECT_THROW(bag.ReadProperty("Caption", PicturePtr()), Error);
  EXPECT_THROW(bag.Read<int32_t>("Caption", 0), Error);
}

TEST(PropertyBagTypedReads, ConvertTheStoredValue) {
  PropertyBag bag;
  bag.WriteProperty("BCOL", Variant(static_cast<int32_t>(0x8000000F)));  // a system colour as a signed Long
  bag.WriteProperty("Value", Variant("42"));
  bag.WriteProperty("Caption", Variant(1.5));
  // A negative Long read as uint32_t keeps its bit pattern.
  EXPECT_EQ(bag.Read<uint32_t>("BCOL", 0u), 0x8000000Fu);
  // Numeric text converts to a number, and a Double converts to its text form.
  EXPECT_EQ(bag.Read<int32_t>("Value", 0), 42);
  EXPECT_EQ(bag.Read("Caption", ""), "1.5");
  EXPECT_EQ(bag.Read<int16_t>("Absent", 7), 7);
  EXPECT_EQ(bag.Read<FontDesc>("Absent", FontDesc{}), FontDesc{});
}

TEST(PropertyBagTypedReads, TypedWritesStoreColoursAndEnumsAsLongs) {
  enum class Scheme : int16_t { Blue, Olive, Silver };
  PropertyBag bag;
  // A typed write equal to its default stores nothing. With default 0 the colour is stored, and as
  // a Long rather than an unsigned kind.
  bag.Write<uint32_t>("BCOL", 0x8000000Fu, 0x8000000Fu);
  EXPECT_FALSE(bag.Contains("BCOL"));
  bag.Write<uint32_t>("BCOL", 0x8000000Fu, 0u);
  EXPECT_EQ(bag.ReadProperty("BCOL").VarType(), vbLong);
  // A default given in the host's signed form still matches the colour written unsigned.
  bag.WriteProperty("BCOL", bag.ReadProperty("BCOL"), Variant(static_cast<int32_t>(0x8000000F)));
  EXPECT_FALSE(bag.Contains("BCOL"));
  // Although the enum's underlying type is int16_t, it is stored as a Long and reads back as the
  // enum.
  bag.Write("XColorScheme", Scheme::Silver, Scheme::Blue);
  EXPECT_EQ(bag.ReadProperty("XColorScheme").VarType(), vbLong);
  EXPECT_EQ(bag.Read("XColorScheme", Scheme::Blue), Scheme::Silver);
  bag.Write<std::string>("Caption", "Save", "Command1");
  EXPECT_EQ(bag.Read("Caption", "Command1"), "Save");
}

TEST(PropertyBagOrder, EntriesIterateInFirstStoredOrder) {
  PropertyBag bag;
  bag.WriteProperty("B", Variant(1));
  bag.WriteProperty("A", Variant(2));
  bag.WriteProperty("C", Variant(3));
  bag.WriteProperty("B", Variant(4));  // rewriting keeps the place
  EXPECT_EQ(Keys(bag), (std::vector<std::string>{"B", "A", "C"}));
  bag.WriteProperty("A", Variant(0), Variant(0));  // removed
  bag.WriteProperty("A", Variant(5));              // and stored again at the end
  EXPECT_EQ(Keys(bag), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(CLng(bag.ReadProperty("C")), 3);
  EXPECT_EQ(CLng(bag.ReadProperty("A")), 5);
  // Remove ignores case and reports whether an entry went. Removing B leaves the other entries
  // intact.
  EXPECT_TRUE(bag.Remove("b"));
  EXPECT_FALSE(bag.Remove("b"));
  EXPECT_EQ(CLng(bag.ReadProperty("A")), 5);
  bag.Clear();
  EXPECT_TRUE(bag.Empty());
}

}  // namespace
}  // namespace corvana
