// Query results written as spreadsheet workbooks, read back from the .xlsx package.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>

#include <corvana/data/xlsx_export.h>
#include <corvana/framework/date.h>
#include "mysql5_fixture.h"

namespace corvana::testing_support {
namespace {

// True only when "unzip -v" exits with status 0; all of its output is thrown away.
bool HaveUnzip() { return std::system("unzip -v >/dev/null 2>&1") == 0; }

// One part of a zip package, through the unzip program; nullopt when it cannot be read.
std::optional<std::string> ZipPart(const std::string& zip, const std::string& part) {
  // unzip -p writes the named part to stdout; both paths are placed in single quotes for the
  // shell, and error output is discarded.
  const std::string command = "unzip -p '" + zip + "' '" + part + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[4096];
  // Appends each chunk until fread returns 0, which happens at end of file or on an error.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  // A nonzero pclose status, for example when the part is not in the archive, makes the whole
  // result nullopt, even if some bytes were already read.
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

// Each element <name ...> of an XML text, in order: its attribute text (from the space after the
// name) and its content ("" when it closes itself). A plain scanner: the workbook parts are flat
// and a cell may hold 32,767 characters.
template <class F>
void ForEachElement(std::string_view xml, std::string_view name, F&& f) {
  // open has no closing bracket, so that "<c" also matches "<c r=..."; the check on the next
  // character decides whether the element really has this name.
  const std::string open = "<" + std::string(name);
  const std::string close = "</" + std::string(name) + ">";
  for (size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at + 1)) {
    const size_t after = at + open.size();
    // The name must be followed by a space, ">" or "/", so a search for "c" skips "<col" and
    // "<cellXfs", and a search for "b" skips "<bookViews".
    if (after >= xml.size() || (xml[after] != ' ' && xml[after] != '>' && xml[after] != '/')) continue;
    const size_t end = xml.find('>', after);
    // An unterminated tag ends the whole scan.
    if (end == std::string_view::npos) return;
    const std::string_view attributes = xml.substr(after, end - after);
    // A self-closing tag such as <b/> passes its attributes without the slash and with empty
    // content, and the scan resumes after it.
    if (!attributes.empty() && attributes.back() == '/') {
      f(attributes.substr(0, attributes.size() - 1), std::string_view());
      at = end;
      continue;
    }
    // The first matching closing tag is taken, so elements of the same name must not nest.
    const size_t closing = xml.find(close, end);
    if (closing == std::string_view::npos) return;
    f(attributes, xml.substr(end + 1, closing - end - 1));
    // The loop's next find starts at closing + 1, after the start of this closing tag.
    at = closing;
  }
}

// Searches for name=" with a leading space, so asking for "s" never matches inside "xfId=". This
// works because the attribute text starts with the space after the element name. Returns "" when
// the attribute is absent.
std::string Attribute(std::string_view attributes, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const size_t at = attributes.find(key);
  if (at == std::string_view::npos) return {};
  const size_t from = at + key.size();
  // Without a closing quote, find returns npos and substr takes the rest of the text.
  return std::string(attributes.substr(from, attributes.find('"', from) - from));
}

// The content of the first element `name` inside `xml`.
std::string_view Inner(std::string_view xml, std::string_view name) {
  // seen keeps the first match, and later elements are scanned but ignored; when nothing matches,
  // an empty view is returned.
  std::string_view found;
  bool seen = false;
  ForEachElement(xml, name, [&](std::string_view, std::string_view content) {
    if (!seen) found = content;
    seen = true;
  });
  return found;
}

// Decodes the five named entities; numeric references stay as they are.
std::string XmlText(std::string s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, text] : kEntities) {
    // Every search restarts at the start of the string.
    for (size_t at; (at = s.find(entity)) != std::string::npos;) s.replace(at, std::strlen(entity), text);
  }
  return s;
}

struct Cell {
  std::string type;  // t: "" number, "b" boolean, "inlineStr" or "s" text
  std::string value;
  bool bold = false;
  std::string numberFormat;  // the custom format code, "" for General
};

// The first worksheet of a workbook: its cells by reference ("B3") and its column widths.
struct Sheet {
  // Keyed by a cell reference such as "B3". As a std::map, a reference that appears twice keeps
  // the last cell read.
  std::map<std::string, Cell> cells;
  std::map<int, double> widths;  // 1-based column
  // Set only when both the sheet part and the styles part were read; sharedStrings is optional,
  // since inline strings need no shared table.
  bool ok = false;

  explicit Sheet(const std::string& file) {
    const auto xml = ZipPart(file, "xl/worksheets/sheet1.xml");
    const auto styles = ZipPart(file, "xl/styles.xml");
    const auto shared = ZipPart(file, "xl/sharedStrings.xml");
    if (!xml || !styles) return;
    ok = true;

    std::map<std::string, std::string> formats;
    // Only custom formats have numFmt entries. formats[...] in the xf loop inserts "" for a
    // built-in id, which then reads as General.
    ForEachElement(*styles, "numFmt", [&](std::string_view a, std::string_view) {
      formats[Attribute(a, "numFmtId")] = XmlText(Attribute(a, "formatCode"));
    });
    std::vector<bool> boldFonts;
    // Fonts are kept in document order, so the vector index is the fontId; a font counts as bold
    // when its content contains <b/>.
    ForEachElement(Inner(*styles, "fonts"), "font", [&](std::string_view, std::string_view content) {
      boldFonts.push_back(content.find("<b/>") != std::string_view::npos);
    });
    std::vector<std::pair<bool, std::string>> xfs;
    // The xf order gives the index that a cell's s attribute refers to; each entry pairs boldness
    // with a format code. stoul throws when fontId is missing.
    ForEachElement(Inner(*styles, "cellXfs"), "xf", [&](std::string_view a, std::string_view) {
      const size_t fontId = std::stoul(Attribute(a, "fontId"));
      xfs.emplace_back(fontId < boldFonts.size() && boldFonts[fontId], formats[Attribute(a, "numFmtId")]);
    });
    std::vector<std::string> strings;
    if (shared) {
      ForEachElement(*shared, "si", [&](std::string_view, std::string_view content) {
        // Entries are stored in document order, because a cell of type "s" holds an index into
        // this list.
        strings.push_back(XmlText(std::string(Inner(content, "t"))));
      });
    }

    ForEachElement(*xml, "col", [&](std::string_view a, std::string_view) {
      // A col element covers columns min through max, and each of them gets the same width; for
      // example, min="2" max="4" sets columns 2, 3 and 4.
      for (int c = std::stoi(Attribute(a, "min")); c <= std::stoi(Attribute(a, "max")); ++c) {
        widths[c] = std::stod(Attribute(a, "width"));
      }
    });
    // For each cell, the value comes from <t> inside an inline string and from <v> otherwise; a
    // shared-string value is an index, replaced by the text it points to.
    ForEachElement(*xml, "c", [&](std::string_view a, std::string_view body) {
      Cell c;
      c.type = Attribute(a, "t");
      c.value = XmlText(std::string(Inner(body, c.type == "inlineStr" ? "t" : "v")));
      // .at throws when the index is beyond the shared strings that were read.
      if (c.type == "s") c.value = strings.at(std::stoul(c.value));
      const std::string style = Attribute(a, "s");
      // A cell with no s attribute keeps bold false and the General format.
      if (!style.empty()) std::tie(c.bold, c.numberFormat) = xfs.at(std::stoul(style));
      cells[Attribute(a, "r")] = c;
    });
  }

  std::string Text(const std::string& ref) const {
    const auto it = cells.find(ref);
    return it == cells.end() ? std::string() : it->second.value;
  }
  // std::stod throws for a missing cell, because Text then returns "".
  double Number(const std::string& ref) const { return std::stod(Text(ref)); }
  bool Has(const std::string& ref) const { return cells.count(ref) > 0; }
  bool IsText(const std::string& ref) const {
    const auto it = cells.find(ref);
    // "str" also counts as text: it marks a formula's string result.
    return it != cells.end() && (it->second.type == "inlineStr" || it->second.type == "s" || it->second.type == "str");
  }
  bool IsNumber(const std::string& ref) const {
    const auto it = cells.find(ref);
    // A cell with no t attribute or with t="n" holds a number.
    return it != cells.end() && (it->second.type.empty() || it->second.type == "n");
  }
  // .at throws for a reference that is not in the sheet.
  const std::string& Format(const std::string& ref) const { return cells.at(ref).numberFormat; }
};

// Every test starts from a table xl with three rows: ordinary values, a row of NULLs, and edge
// values such as a date before 1900, a negative time, 1e100 and an empty blob.
class MySqlExcel : public MySqlTest {
 protected:
  void SetUp() override {
    MySqlTest::SetUp();
    // If the base SetUp failed, there is no connection to build the table on.
    if (HasFatalFailure()) return;
    // An ASSERT in SetUp stops the test before its body runs.
    ASSERT_TRUE(HaveUnzip()) << "the unzip program reads the workbooks back (package unzip)";
    Exec({"DROP TABLE IF EXISTS xl",
          "CREATE TABLE xl (id INT PRIMARY KEY, tiny TINYINT, big BIGINT, f FLOAT, d DOUBLE, amount DECIMAL(10,2), "
          "name VARCHAR(40), notes TEXT, born DATE, seen DATETIME, t TIME, yr YEAR, flag BIT(1), pic BLOB)",
          "INSERT INTO xl VALUES "
          "(1, -5, 9007199254740993, 0.1, 2.5, 1234.56, 'Ann', '=1+1', '2024-01-05', '2024-01-05 13:45:30', "
          "'25:30:00', 2024, b'1', X'00FF'), "
          "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
          "(3, 127, -42, -1.5, 1e100, -0.01, 'Zoë <&> \"日本\"', 'a much longer note of 36 characters', "
          "'1899-06-01', '1900-01-01 06:00:00', '-01:00:00', 1999, b'0', '')"});
  }

  void TearDown() override {
    MySqlTest::TearDown();
    // The table is dropped only while the connection is still open.
    if (cn && cn->State() == MY_CONN_OPEN) EXPECT_TRUE(cn->Execute("DROP TABLE IF EXISTS xl")) << cn->ErrorDesc();
  }

  std::string File(const char* name) const { return Server().WorkFolder() + "/" + name; }
};

TEST_F(MySqlExcel, EveryColumnTypeBecomesATypedCell) {
  const std::string file = File("types.xlsx");
  ASSERT_TRUE(cn->ExportToExcel("SELECT * FROM xl ORDER BY id", file)) << cn->ErrorDesc();
  EXPECT_EQ(cn->ErrNo(), 0);
  const Sheet sheet(file);
  ASSERT_TRUE(sheet.ok);

  const char* const headers[] = {"id", "tiny", "big", "f", "d", "amount", "name",
                                 "notes", "born", "seen", "t", "yr", "flag", "pic"};
  for (int c = 0; c < 14; ++c) {
    // 'A' + c gives columns A through N; single-letter references hold only while there are at
    // most 26 columns.
    const std::string ref = std::string(1, static_cast<char>('A' + c)) + "1";
    EXPECT_EQ(sheet.Text(ref), headers[c]) << ref;
    EXPECT_TRUE(sheet.IsText(ref)) << ref;
    EXPECT_TRUE(sheet.cells.at(ref).bold) << ref;
  }
  // Only the header row is bold.
  EXPECT_FALSE(sheet.cells.at("A2").bold);

  struct Expected {
    const char* ref;
    enum { Number, Text, Boolean, Empty } kind;
    const char* value;        // the text, or the number as written
    const char* format = "";  // the number format of dates and times
  };
  // The Empty rows require that no cell element exists at all for a NULL, not an empty cell.
  const Expected rows[] = {
      {"A2", Expected::Number, "1"},
      {"B2", Expected::Number, "-5"},
      // Beyond 2^53 a spreadsheet number would lose the last digit.
      {"C2", Expected::Text, "9007199254740993"},
      {"D2", Expected::Number, "0.1"},
      {"E2", Expected::Number, "2.5"},
      {"F2", Expected::Number, "1234.56"},
      {"G2", Expected::Text, "Ann"},
      {"H2", Expected::Text, "=1+1"},
      {"L2", Expected::Number, "2024"},
      {"M2", Expected::Boolean, "1"},
      {"N2", Expected::Text, "{BLOB}"},
      {"B3", Expected::Empty, ""},
      {"C3", Expected::Empty, ""},
      {"G3", Expected::Empty, ""},
      {"I3", Expected::Empty, ""},
      {"K3", Expected::Empty, ""},
      {"M3", Expected::Empty, ""},
      {"N3", Expected::Empty, ""},
      {"B4", Expected::Number, "127"},
      {"C4", Expected::Number, "-42"},
      {"D4", Expected::Number, "-1.5"},
      {"E4", Expected::Number, "1E+100"},
      {"F4", Expected::Number, "-0.01"},
      {"G4", Expected::Text, "Zoë <&> \"日本\""},
      // Before 1 March 1900 the spreadsheet's calendar is off by a day: such dates stay text.
      {"I4", Expected::Text, "1899-06-01"},
      {"J4", Expected::Text, "1900-01-01 06:00:00"},
      {"K4", Expected::Text, "-1:00:00"},
      {"M4", Expected::Boolean, "0"},
      {"N4", Expected::Text, "{BLOB}"},
  };
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.ref);
    switch (e.kind) {
      case Expected::Number:
        ASSERT_TRUE(sheet.IsNumber(e.ref));
        // Comparing as doubles lets "1E+100" in the table match a value the workbook may write as
        // 1e100.
        EXPECT_DOUBLE_EQ(sheet.Number(e.ref), std::stod(e.value));
        break;
      case Expected::Text:
        EXPECT_TRUE(sheet.IsText(e.ref));
        EXPECT_EQ(sheet.Text(e.ref), e.value);
        break;
      case Expected::Boolean:
        ASSERT_TRUE(sheet.Has(e.ref));
        EXPECT_EQ(sheet.cells.at(e.ref).type, "b");
        EXPECT_EQ(sheet.Text(e.ref), e.value);
        break;
      case Expected::Empty: EXPECT_FALSE(sheet.Has(e.ref)); break;
    }
  }

  // Dates and times are numbers on the spreadsheet's day axis with a date layout.
  ASSERT_TRUE(sheet.IsNumber("I2"));
  // A date is its serial day number with no fraction, shown as yyyy-mm-dd.
  EXPECT_DOUBLE_EQ(sheet.Number("I2"), Date(2024, 1, 5).Serial());
  EXPECT_EQ(sheet.Format("I2"), "yyyy-mm-dd");
  ASSERT_TRUE(sheet.IsNumber("J2"));
  EXPECT_NEAR(sheet.Number("J2"), Date(2024, 1, 5, 13, 45, 30).Serial(), 1e-9);
  EXPECT_EQ(sheet.Format("J2"), "yyyy-mm-dd hh:mm:ss");
  ASSERT_TRUE(sheet.IsNumber("K2"));
  // '25:30:00' is 25.5 hours, so 25.5 / 24 = 1.0625 days; the [h] code lets the hours pass 24.
  EXPECT_DOUBLE_EQ(sheet.Number("K2"), 25.5 / 24);
  EXPECT_EQ(sheet.Format("K2"), "[h]:mm:ss");

  // Columns are as wide as their widest text: a name column as its longest name, the notes column
  // as its 36-character note, the date-time column as "yyyy-mm-dd hh:mm:ss".
  ASSERT_EQ(sheet.widths.size(), 14u);
  // The widths map must have 14 entries, one per column. Each expected width is the longest text
  // plus one, with a tolerance of ±1.
  EXPECT_NEAR(sheet.widths.at(8), 36 + 1, 1.0);
  EXPECT_NEAR(sheet.widths.at(10), 19 + 1, 1.0);
  EXPECT_NEAR(sheet.widths.at(9), 10 + 1, 1.0);
  // "Zoë <&> "日本"": 10 narrow characters and 2 wide ones.
  EXPECT_NEAR(sheet.widths.at(7), 14 + 1, 1.0);
  // A narrow column is as wide as its bold header.
  EXPECT_NEAR(sheet.widths.at(1), 2 * 1.1 + 1, 1.0);
  // Column A, holding short numbers, must stay narrower than the date column.
  EXPECT_LT(sheet.widths.at(1), sheet.widths.at(9));
}

// An empty result still writes the header row: two cells, A1 and B1.
TEST_F(MySqlExcel, AQueryWithoutRowsGivesTheHeaderOnly) {
  const std::string file = File("empty.xlsx");
  ASSERT_TRUE(cn->ExportToExcel("SELECT id, name FROM xl WHERE id < 0", file)) << cn->ErrorDesc();
  const Sheet sheet(file);
  ASSERT_TRUE(sheet.ok);
  EXPECT_EQ(sheet.cells.size(), 2u);
  EXPECT_EQ(sheet.Text("B1"), "name");
}

// For each failing case the number must be stored and raised, the description must be nonempty,
// and neither the workbook nor a ".part" file may remain.
TEST_F(MySqlExcel, FailuresAreStoredAndLeaveNoFile) {
  struct Case {
    const char* sql;
    const char* file;
    int32_t errNo;
  };
  const Case cases[] = {
      {"SELECT * FROM missing", "missing.xlsx", 1146},
      {"SELEKT 1", "syntax.xlsx", 1064},
      {"DELETE FROM xl WHERE id = 99", "rowless.xlsx", adErrObjectClosed},
      {"SELECT 1", "no/folder/x.xlsx", 75},
      // More than a spreadsheet cell holds is refused rather than cut.
      {"SELECT REPEAT('x', 32768) AS t", "long.xlsx", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    int32_t raised = 0;
    // The handler lives in a ScopedConnection declared inside the loop body, so it is destroyed at
    // the end of each case.
    ScopedConnection hook = cn->on.OnError += [&](int32_t& n, std::string&) { raised = n; };
    EXPECT_FALSE(cn->ExportToExcel(c.sql, File(c.file)));
    EXPECT_EQ(cn->ErrNo(), c.errNo) << cn->ErrorDesc();
    EXPECT_EQ(raised, c.errNo);
    EXPECT_FALSE(cn->ErrorDesc().empty());
    EXPECT_FALSE(std::filesystem::exists(File(c.file)));
    EXPECT_FALSE(std::filesystem::exists(File(c.file) + ".part"));
  }
  // 32767 characters is the largest cell accepted: one more character fails with 5, as the last
  // case above shows, while this export succeeds and keeps all 32767 characters.
  ASSERT_TRUE(cn->ExportToExcel("SELECT REPEAT('x', 32767) AS t", File("longest.xlsx"))) << cn->ErrorDesc();
  EXPECT_EQ(Sheet(File("longest.xlsx")).Text("A2").size(), 32767u);

  // A connection that was never opened refuses the export with mysql5::kErrNotConnected.
  IMySQL5_Connection closed;
  EXPECT_FALSE(closed.ExportToExcel("SELECT 1", File("closed.xlsx")));
  EXPECT_EQ(closed.ErrNo(), mysql5::kErrNotConnected);
}

TEST_F(MySqlExcel, AFailedExportKeepsTheFileThatWasThere) {
  const std::string file = File("kept.xlsx");
  {
    std::ofstream out(file);
    out << "earlier";
  }
  // The 40000-character cell is refused, and the file already at the path must still read
  // "earlier".
  EXPECT_FALSE(cn->ExportToExcel("SELECT REPEAT('x', 40000)", file));
  EXPECT_EQ(ReadFile(file), "earlier");
}

// Without a file argument, the export writes to a new temporary path inside a folder of mode 0700
// and passes that path to the configured opener.
TEST_F(MySqlExcel, TheOneArgumentFormOpensAPrivateTemporaryWorkbook) {
  // An opener that notes what it was asked to open.
  const std::string opener = File("opener.sh");
  const std::string noted = File("opened.txt");
  {
    std::ofstream out(opener);
    // The script writes its first argument, the workbook path, into the noted file without a
    // trailing newline.
    out << "#!/bin/sh\nprintf '%s' \"$1\" > '" << noted << "'\n";
  }
  // owner_all gives mode 0700, which makes the script executable for the owner.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // The test reads the noted file straight after the export returns, which relies on the opener
  // having exited by then.
  cn->WorkbookOpener(ShellOpener{opener, OpenerWait::WaitForExit});

  std::vector<std::string> opened;
  // Two runs must use two different paths, and the second must work after the first run's folder
  // was deleted.
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(cn->ExportToExcel("SELECT id, name FROM xl ORDER BY id")) << cn->ErrorDesc();
    const std::string path = ReadFile(noted);
    opened.push_back(path);
    EXPECT_EQ(std::filesystem::path(path).extension(), ".xlsx");
    struct stat folder {};
    ASSERT_EQ(::stat(std::filesystem::path(path).parent_path().c_str(), &folder), 0);
    // Only the permission bits are compared, which must equal 0700.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    const Sheet sheet(path);
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.Text("B2"), "Ann");
    // A folder cleaned away meanwhile is made again.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
  }
  EXPECT_NE(opened[0], opened[1]);

  // Without an application the workbook stays and the error names it.
  cn->WorkbookOpener(ShellOpener{File("no-such-opener"), OpenerWait::WaitForExit});
  EXPECT_FALSE(cn->ExportToExcel("SELECT 1 AS one"));
  // An opener that cannot be run gives 429, and the description ends with the workbook's path.
  // That path is taken as the text after the last space, so the check assumes the path contains no
  // space.
  EXPECT_EQ(cn->ErrNo(), 429);
  const size_t at = cn->ErrorDesc().find("/export-");
  ASSERT_NE(at, std::string::npos) << cn->ErrorDesc();
  const std::string left = cn->ErrorDesc().substr(cn->ErrorDesc().rfind(' ') + 1);
  EXPECT_TRUE(std::filesystem::exists(left)) << left;
  // Removes the folder left behind, so that no temporary workbook survives the test.
  std::filesystem::remove_all(std::filesystem::path(left).parent_path());

  // A failed query makes no file at all.
  EXPECT_FALSE(cn->ExportToExcel("SELECT * FROM missing"));
  // A failed query gives its own error number, here the one for the missing table.
  EXPECT_EQ(cn->ErrNo(), 1146);
}

// The exporter on its own: what a recordset shows, in its order, without moving it.
TEST(XlsxExportTest, WritesTheRowsTheRecordsetShowsWithoutMovingIt) {
  // XlsxExport is tested without a connection, on a recordset built in memory.
  ASSERT_TRUE(HaveUnzip()) << "the unzip program reads the workbooks back (package unzip)";
  std::shared_ptr<Recordset> rs = MakeFivePeople();
  // The filter and the descending sort leave three rows, and MoveLast puts the cursor on the last
  // of them; the export must keep that position.
  rs->Filter(Variant("amount > 6"));
  rs->Sort("amount DESC");
  rs->MoveLast();
  int moves = 0;
  // The counter is attached after MoveLast, so only moves made during the export count, and there
  // must be none.
  ScopedConnection hook = rs->on.MoveComplete += [&] { ++moves; };
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("corvana-xlsx-" + std::to_string(::getpid()) + ".xlsx")).string();
  XlsxExport().Write(*rs, file);
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(CurrentId(*rs), 1);
  const Sheet sheet(file);
  std::filesystem::remove(file);
  ASSERT_TRUE(sheet.ok);
  EXPECT_EQ(sheet.Text("B2"), "alfred");
  EXPECT_EQ(sheet.Text("B3"), "bob");
  EXPECT_EQ(sheet.Text("B4"), "Alice");
  // Only the three filtered rows are written, so row 5 has no cell.
  EXPECT_FALSE(sheet.Has("A5"));
  // A generic date field: midnight as a date, the flag as a logical cell.
  EXPECT_EQ(sheet.Format("D2"), "yyyy-mm-dd");
  EXPECT_EQ(sheet.cells.at("E3").type, "b");

  XlsxExportOptions bad;
  // A slash in the sheet name is refused with Error, and no file is written.
  bad.sheetName = "a/b";
  EXPECT_THROW(XlsxExport(bad).Write(*rs, file), Error);
  EXPECT_FALSE(std::filesystem::exists(file));
  rs->Close();
  try {
    // A closed recordset is refused with adErrObjectClosed.
    XlsxExport().Write(*rs, file);
    ADD_FAILURE() << "a closed recordset was written";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), adErrObjectClosed);
  }
}

TEST(XlsxExportTest, GenericDateFieldsShowTimesDatesAndMomentsByTheirValue) {
  ASSERT_TRUE(HaveUnzip()) << "the unzip program reads the workbooks back (package unzip)";
  // A generic date field is written by its value: 0.5 alone is a time of day, shown as [h]:mm:ss;
  // a midnight value is a date; a value with a time is a date and time; and 1850 comes before 1
  // March 1900, so it stays text.
  std::shared_ptr<Recordset> rs = MakePeople({{1, "noon", 1.0, Date(0.5), true},
                                              {2, "day", 2.0, Date(2024, 2, 29), true},
                                              {3, "moment", 3.0, Date(2024, 2, 29, 18, 5, 0), true},
                                              {4, "long ago", 4.0, Date(1850, 3, 1, 9, 0, 0), true}});
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("corvana-xlsx-dates-" + std::to_string(::getpid()) + ".xlsx")).string();
  XlsxExport().Write(*rs, file);
  const Sheet sheet(file);
  std::filesystem::remove(file);
  ASSERT_TRUE(sheet.ok);
  struct Row {
    const char* ref;
    // 0 marks the rows expected as text; none of the numeric rows has serial 0, so the two kinds
    // cannot be confused.
    double serial;  // 0 for text
    const char* formatOrText;
  };
  const Row rows[] = {{"D2", 0.5, "[h]:mm:ss"},
                      {"D3", Date(2024, 2, 29).Serial(), "yyyy-mm-dd"},
                      {"D4", Date(2024, 2, 29, 18, 5, 0).Serial(), "yyyy-mm-dd hh:mm:ss"},
                      {"D5", 0, "1850-03-01 09:00:00"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ref);
    if (r.serial == 0) {
      EXPECT_TRUE(sheet.IsText(r.ref));
      EXPECT_EQ(sheet.Text(r.ref), r.formatOrText);
    } else {
      ASSERT_TRUE(sheet.IsNumber(r.ref));
      EXPECT_NEAR(sheet.Number(r.ref), r.serial, 1e-9);
      EXPECT_EQ(sheet.Format(r.ref), r.formatOrText);
    }
  }
}

}  // namespace
}  // namespace corvana::testing_support
