// Query results written to HTML, CSV and field-definition files.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mysql5_fixture.h"

namespace corvana::testing_support {
namespace {

// Fixture that rebuilds table ex before each test. Row 1 holds markup, quotes and an ampersand, a
// two-byte blob and a date. Row 2 has an empty string and NULL in every other column. Row 3 has a
// comma and double quotes, an empty blob and a negative amount. The column name `a<b>` checks that
// header names are escaped too.
class MySqlExport : public MySqlTest {
 protected:
  void SetUp() override {
    MySqlTest::SetUp();
    // An ASSERT failing in the base SetUp only ends that function, so this check keeps the table
    // statements from running without a server or connection.
    if (HasFatalFailure()) return;
    Exec({"DROP TABLE IF EXISTS ex",
          "CREATE TABLE ex (id INT, `a<b>` VARCHAR(40), amount DECIMAL(8,2), pic BLOB, d DATE)",
          "INSERT INTO ex VALUES (1, '<script>alert(\"x\" & ''y'')</script>', 2.50, X'00FF', '2024-01-05'), "
          "(2, '', NULL, NULL, NULL), (3, 'a,b \"c\"', -1.00, '', '1999-12-31')"});
  }

  std::string File(const char* name) const { return Server().WorkFolder() + "/" + name; }
};

TEST_F(MySqlExport, HtmlEscapesEveryValueAndTheTitle) {
  // The title "Q&A <1>" must come out escaped, the same way as the cell values.
  ASSERT_TRUE(cn->ExportToHTML("SELECT * FROM ex ORDER BY id", File("ex.html"), "Q&A <1>")) << cn->ErrorDesc();
  const std::string html = ReadFile(File("ex.html"));
  EXPECT_NE(html.find("<title>Q&amp;A &lt;1&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find(".normal {"), std::string::npos);
  EXPECT_NE(html.find("font-size: 12px; color: #000000;"), std::string::npos);
  EXPECT_NE(html.find("font-size: 15px; font-weight: bold; color: #FFFFFF;"), std::string::npos);
  EXPECT_NE(html.find("<table border=\"1\">"), std::string::npos);
  EXPECT_NE(html.find("<tr><td bgcolor=\"#0066CC\" class='medium' align=\"center\">id</td>"
                      "<td bgcolor=\"#0066CC\" class='medium' align=\"center\">a&lt;b&gt;</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<tr><td class='normal'>1</td><td class='normal'>&lt;script&gt;alert(&quot;x&quot; &amp; "
                      "&#39;y&#39;)&lt;/script&gt;</td><td class='normal'>2.50</td><td class='normal'>[BLOB DATA]</td>"
                      "<td class='normal'>2024-01-05</td></tr>"),
            std::string::npos)
      << html;
  // Row 2 shows that both the empty string and NULL become &nbsp; in a cell.
  EXPECT_NE(html.find("<tr><td class='normal'>2</td><td class='normal'>&nbsp;</td><td class='normal'>&nbsp;</td>"
                      "<td class='normal'>&nbsp;</td><td class='normal'>&nbsp;</td></tr>"),
            std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  // 23 is the length of "</table></body></html>\n" (8 + 7 + 7 + 1), so the file must end exactly
  // with the closing tags and one newline.
  EXPECT_EQ(html.substr(html.size() - 23), "</table></body></html>\n");
}

TEST_F(MySqlExport, CsvQuotesTextAndMarksBinaryValues) {
  ASSERT_TRUE(cn->ExportToCSV("SELECT id, `a<b>`, amount, pic, d FROM ex ORDER BY id", File("ex.csv")));
  // Header names are always quoted, while numbers are written bare. Text is quoted with inner
  // quotes doubled. NULL writes nothing between the commas, and the empty string writes "". A blob
  // column writes "{BLOB}" even when its value is empty, as in row 3. Lines end with CRLF.
  EXPECT_EQ(ReadFile(File("ex.csv")),
            "\"id\",\"a<b>\",\"amount\",\"pic\",\"d\"\r\n"
            "1,\"<script>alert(\"\"x\"\" & 'y')</script>\",2.50,\"{BLOB}\",\"2024-01-05\"\r\n"
            "2,\"\",,,\r\n"
            "3,\"a,b \"\"c\"\"\",-1.00,\"{BLOB}\",\"1999-12-31\"\r\n");
}

TEST_F(MySqlExport, FieldDefinitionsDescribeTheColumns) {
  ASSERT_TRUE(cn->CreateTTX(File("ex.ttx"), "SELECT id, `a<b>`, amount, pic, d FROM ex")) << cn->ErrorDesc();
  // The section name is ex.txt, taken from the file ex.ttx. Columns are numbered from 1, and the
  // expected mapping is INT to Long, VARCHAR(40) to Text Width 40, DECIMAL to Double, BLOB to Memo
  // and DATE to DateTime.
  EXPECT_EQ(ReadFile(File("ex.ttx")),
            "[ex.txt]\nColNameHeader=False\nFormat=TabDelimited\nCharacterSet=65001\n"
            "Col1=\"id\" Long\nCol2=\"a<b>\" Text Width 40\nCol3=\"amount\" Double\nCol4=\"pic\" Memo\n"
            "Col5=\"d\" DateTime\n");
}

TEST_F(MySqlExport, FailuresLeaveNoFileBehind) {
  // A failed query must leave neither the target file nor its .part file behind.
  EXPECT_FALSE(cn->ExportToCSV("SELECT * FROM missing", File("bad.csv")));
  EXPECT_EQ(cn->ErrNo(), 1146);
  EXPECT_FALSE(std::filesystem::exists(File("bad.csv")));
  EXPECT_FALSE(std::filesystem::exists(File("bad.csv.part")));
  EXPECT_FALSE(cn->ExportToHTML("SELECT 1", File("no/folder/x.html"), "t"));
  EXPECT_EQ(cn->ErrNo(), 75);
  // A statement that returns no result set counts as a failure, and no file is created.
  EXPECT_FALSE(cn->ExportToCSV("DELETE FROM ex WHERE id = 99", File("rowless.csv")));
  EXPECT_FALSE(std::filesystem::exists(File("rowless.csv")));
}

}  // namespace
}  // namespace corvana::testing_support
