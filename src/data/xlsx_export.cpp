#include <corvana/data/xlsx_export.h>

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <corvana/data/recordset/field.h>
#include <corvana/data/recordset/recordset.h>
#include <corvana/framework/date.h>
#include <corvana/framework/variant.h>
#include <corvana/platform/error.h>
#include <corvana/platform/utf8.h>

namespace corvana {

namespace {

constexpr const char* kSource = "XlsxExport";
// The widest column the spreadsheet allows, in characters.
constexpr double kMaxColumnWidth = 255.0;
// A number in the General format shows at most this many characters (it switches to 1.2E+11 beyond).
constexpr size_t kGeneralNumberWidth = 11;
// Whole numbers a double holds exactly.
constexpr int64_t kExactIntegerLimit = int64_t{1} << 53;
// Serial of 1 March 1900: from here on the spreadsheet's day numbers and Date serials agree.
constexpr double kFirstSharedSerial = 61.0;

[[noreturn]] void Refuse(std::string description) { throw Error(kErrInvalidArgument, std::move(description), kSource); }

[[noreturn]] void CannotWrite(const std::string& fileName, std::string_view why = {}) {
  std::string description = "Path/File access error: " + fileName;
  if (!why.empty()) description += " (" + std::string(why) + ")";
  throw Error(kErrPathAccess, std::move(description), kSource);
}

bool IsBinaryType(DataTypeEnum type) { return type == adBinary || type == adVarBinary || type == adLongVarBinary; }

// Valid UTF-8 for the file: malformed bytes become U+FFFD.
std::string ValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) < 0x80 || utf8::CharLength(text, i) > 1)) {
    i += utf8::CharLength(text, i);
  }
  if (i == text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  while (i < text.size()) utf8::Append(out, utf8::Decode(text, i));
  return out;
}

// Characters that take two columns of width (East Asian wide and full-width forms).
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The width a text needs: its longest line, in character columns.
double TextWidth(std::string_view text) {
  double widest = 0, line = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = utf8::Decode(text, i);
    if (c == '\n') {
      widest = std::max(widest, line);
      line = 0;
    } else if (c != '\r') {
      line += IsWide(c) ? 2 : 1;
    }
  }
  return std::max(widest, line);
}

std::string TwoDigits(int v) { return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

std::string DateText(const Date& d, bool withTime) {
  const DateParts p = d.Parts();
  char year[8];
  std::snprintf(year, sizeof year, "%04d", p.year);
  std::string s = std::string(year) + "-" + TwoDigits(p.month) + "-" + TwoDigits(p.day);
  if (withTime) s += " " + TwoDigits(p.hour) + ":" + TwoDigits(p.minute) + ":" + TwoDigits(p.second);
  return s;
}

// "[-]h:mm:ss" of a span of days.
std::string SpanText(double days) {
  const long long total = std::llround(std::fabs(days) * 86400.0);
  return std::string(days < 0 && total > 0 ? "-" : "") + std::to_string(total / 3600) + ":" +
         TwoDigits(static_cast<int>(total / 60 % 60)) + ":" + TwoDigits(static_cast<int>(total % 60));
}

// The shortest decimal of a float, read back as a double: what the user saw, not 0.100000001490116.
double SingleAsDouble(float value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

double NumberWidth(double value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return static_cast<double>(std::min(static_cast<size_t>(r.ptr - buf), kGeneralNumberWidth));
}

struct WorkbookDeleter {
  void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};

// One worksheet being filled: its formats and the width each column needs so far.
class SheetWriter {
 public:
  SheetWriter(lxw_workbook* wb, lxw_worksheet* ws, size_t columns) : ws_(ws), names_(columns), widths_(columns, 0.0) {
    bold_ = workbook_add_format(wb);
    format_set_bold(bold_);
    date_ = NumberFormat(wb, "yyyy-mm-dd");
    dateTime_ = NumberFormat(wb, "yyyy-mm-dd hh:mm:ss");
    time_ = NumberFormat(wb, "[h]:mm:ss");
  }

  void Header(uint16_t col, std::string_view name) {
    const std::string text = ValidUtf8(name);
    names_[col] = text;
    Check(worksheet_write_string(ws_, 0, col, text.c_str(), bold_));
    // Bold characters are about a tenth wider.
    Fit(col, TextWidth(text) * 1.1);
  }

  void Cell(uint32_t row, uint16_t col, const Field& field, const Variant& v) {
    if (v.IsNull() || v.IsEmpty()) return;
    if (v.IsByteArray() || IsBinaryType(field.Type())) return Text(row, col, "{BLOB}");
    switch (v.VarType()) {
      case vbBoolean:
        Check(worksheet_write_boolean(ws_, row, col, CBool(v), nullptr));
        return Fit(col, CBool(v) ? 4 : 5);
      case vbLongLong: {
        const int64_t n = CLngLng(v);
        if (n > kExactIntegerLimit || n < -kExactIntegerLimit) return Text(row, col, std::to_string(n));
        return Number(row, col, static_cast<double>(n));
      }
      case vbSingle: return Number(row, col, SingleAsDouble(CSng(v)));
      case vbByte:
      case vbInteger:
      case vbLong:
      case vbDouble:
      case vbCurrency: return Number(row, col, CDbl(v));
      case vbDate: return DateCell(row, col, field.Type(), CDate(v));
      case vbString: return Text(row, col, v.StringView());
      default: break;
    }
    std::string text;
    try {
      text = CStr(v);
    } catch (const Error&) {
      text = "{" + TypeName(v) + "}";
    }
    Text(row, col, text);
  }

  void SetWidths() {
    for (size_t c = 0; c < widths_.size(); ++c) {
      const double width = std::clamp(widths_[c] + 1.0, 2.0, kMaxColumnWidth);
      Check(worksheet_set_column(ws_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr));
    }
  }

 private:
  static lxw_format* NumberFormat(lxw_workbook* wb, const char* layout) {
    lxw_format* f = workbook_add_format(wb);
    format_set_num_format(f, layout);
    return f;
  }

  static void Check(lxw_error e) {
    if (e != LXW_NO_ERROR) throw Error(kErrInvalidArgument, std::string("Cannot write the worksheet: ") + lxw_strerror(e), kSource);
  }

  void Fit(uint16_t col, double width) { widths_[col] = std::max(widths_[col], width); }

  void Number(uint32_t row, uint16_t col, double value) {
    if (!std::isfinite(value)) return Text(row, col, GeneralNumberText(value));
    Check(worksheet_write_number(ws_, row, col, value, nullptr));
    Fit(col, NumberWidth(value));
  }

  void Text(uint32_t row, uint16_t col, std::string_view value) {
    if (value.empty()) return;
    const std::string text = ValidUtf8(value);
    if (utf8::CountChars(text) > XlsxExport::kMaxCellCharacters) {
      Refuse("Record " + std::to_string(row) + ", field '" + names_[col] + "': the text has more than " +
             std::to_string(XlsxExport::kMaxCellCharacters) + " characters, the most a spreadsheet cell holds");
    }
    Check(worksheet_write_string(ws_, row, col, text.c_str(), nullptr));
    Fit(col, TextWidth(text));
  }

  void DateCell(uint32_t row, uint16_t col, DataTypeEnum type, const Date& d) {
    if (type == adDBTime) {
      const double span = d.Linear();
      if (span < 0) return Text(row, col, SpanText(span));
      return Timed(row, col, span, time_, static_cast<double>(SpanText(span).size()));
    }
    const double serial = d.Serial();
    // In a generic date field a serial below one is a time of day, as the host shows it.
    if (type == adDate && serial >= 0 && serial < 1) return Timed(row, col, serial, time_, 8);
    const bool withTime = type != adDBDate && (type == adDBTimeStamp || d.HasTime());
    if (serial < kFirstSharedSerial) return Text(row, col, DateText(d, withTime));
    Timed(row, col, serial, withTime ? dateTime_ : date_, withTime ? 19 : 10);
  }

  void Timed(uint32_t row, uint16_t col, double value, lxw_format* format, double width) {
    Check(worksheet_write_number(ws_, row, col, value, format));
    Fit(col, width);
  }

  lxw_worksheet* ws_;
  lxw_format* bold_;
  lxw_format* date_;
  lxw_format* dateTime_;
  lxw_format* time_;
  std::vector<std::string> names_;
  std::vector<double> widths_;
};

}  // namespace

void XlsxExport::Write(Recordset& recordset, const std::string& fileName) const {
  // A clone walks the rows the recordset shows without moving it (or raising its move events).
  std::shared_ptr<Recordset> rows = recordset.Clone(adLockReadOnly);
  if (!recordset.Filter().IsEmpty()) rows->Filter(recordset.Filter());
  if (!recordset.Sort().empty()) rows->Sort(recordset.Sort());
  if (!(rows->Bof() && rows->Eof())) rows->MoveFirst();
  const Fields& fields = rows->Fields();
  const int32_t columns = fields.Count();
  if (columns > kMaxColumns) {
    Refuse("The recordset has " + std::to_string(columns) + " fields; a worksheet holds at most " +
           std::to_string(kMaxColumns) + " columns");
  }
  if (rows->RecordCount() > kMaxRows - 1) {
    Refuse("The recordset has " + std::to_string(rows->RecordCount()) + " records; a worksheet holds at most " +
           std::to_string(kMaxRows - 1) + " below its header row");
  }

  const std::string partial = fileName + ".part";
  // Creating the file first reports an unwritable place before any work is done.
  if (FILE* probe = std::fopen(partial.c_str(), "wb")) {
    std::fclose(probe);
  } else {
    CannotWrite(fileName);
  }
  // Gone on every way out: renamed on success, removed otherwise.
  struct RemovePartial {
    const std::string& path;
    ~RemovePartial() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } cleanup{partial};

  // Rows go to a temporary file as they are written rather than piling up in memory; the
  // recordset already holds every value once.
  std::string tmpdir;
  if (const char* t = std::getenv("TMPDIR"); t && *t) tmpdir = t;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = tmpdir.empty() ? nullptr : tmpdir.data();
  options.use_zip64 = LXW_TRUE;
  std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(workbook_new_opt(partial.c_str(), &options));
  if (!workbook) throw Error(kErrOutOfMemory, "Out of memory", kSource);
  if (lxw_error e = workbook_validate_sheet_name(workbook.get(), options_.sheetName.c_str()); e != LXW_NO_ERROR) {
    Refuse("Invalid worksheet name '" + options_.sheetName + "': " + lxw_strerror(e));
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), options_.sheetName.c_str());
  if (!sheet) CannotWrite(fileName, "no temporary file for the worksheet");

  SheetWriter writer(workbook.get(), sheet, static_cast<size_t>(columns));
  for (int32_t c = 0; c < columns; ++c) writer.Header(static_cast<uint16_t>(c), fields.Item(c).Name());
  uint32_t row = 1;
  for (; !rows->Eof(); rows->MoveNext(), ++row) {
    for (int32_t c = 0; c < columns; ++c) {
      const Field& field = fields.Item(c);
      writer.Cell(row, static_cast<uint16_t>(c), field, field.Value());
    }
  }
  writer.SetWidths();

  // workbook_close frees the workbook whatever happens.
  if (lxw_error e = workbook_close(workbook.release()); e != LXW_NO_ERROR) CannotWrite(fileName, lxw_strerror(e));
  std::error_code ec;
  std::filesystem::rename(partial, fileName, ec);
  if (ec) CannotWrite(fileName, ec.message());
}

}  // namespace corvana
