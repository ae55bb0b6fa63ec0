// IMySQL5_Connection: query results written to files. Every export writes a temporary file that
// replaces the target only when all went well. The text exports stream the rows (nothing is held
// in memory); the workbook is made from a recordset of them, since it needs the typed values.
//
//   CSV    a header row of field names, then one line per row; text in "..." with " doubled,
//          numbers as the server sent them, Null empty, binary values as "{BLOB}"; CRLF line ends.
//   HTML   a fixed page: title, two text styles, a table with border 1, one header cell per field,
//          one row per record; every value HTML-escaped, "&nbsp;" for Null and empty values,
//          "[BLOB DATA]" for binary values.
//   text   (ExecSQLToFile) the format LOAD DATA reads by default: tab between fields, newline
//          after each row, \N for Null, and backslash escapes for backslash, tab, newline,
//          carriage return and NUL.
//   TTX    (CreateTTX) a field-definition file in the layout the text-file data providers read:
//          [<name>.txt], ColNameHeader=False, Format=TabDelimited, CharacterSet=65001, then
//          ColN="field" Type [Width n] per column, so a text export of the same query can be
//          opened as a table.
//   XLSX   (ExportToExcel) a workbook written by XlsxExport from the query's recordset; the
//          one-argument form writes it to a private temporary file and opens it with the
//          desktop's default application.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include <corvana/data/mysql/mysql5_connection.h>
#include <corvana/data/mysql/mysql5_values.h>
#include <corvana/data/recordset/recordset.h>
#include <corvana/data/xlsx_export.h>
#include <corvana/platform/error.h>
#include <corvana/platform/shell.h>
#include <corvana/platform/temp_file.h>

namespace corvana {

namespace {

using mysql5::CellDecode;

bool IsNumberColumn(const mysql5::ColumnInfo& c) {
  return c.decode == CellDecode::Int || c.decode == CellDecode::UInt || c.decode == CellDecode::Real ||
         c.mysqlType == 0 || c.mysqlType == 246;
}

bool IsBinaryColumn(const mysql5::ColumnInfo& c) {
  return c.decode == CellDecode::Bytes || c.decode == CellDecode::BitBool || c.decode == CellDecode::BitInt;
}

std::string CsvQuoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

std::string HtmlEscaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// One row of a streamed result, cell by cell.
template <class F>
void ForEachCell(const mysql5::Result& r, F&& f) {
  const char* const* cells = r.RowData();
  const std::span<const unsigned long> lengths = r.FetchLength();
  for (int32_t i = 0; i < r.FieldCount(); ++i) {
    const char* data = cells[i];
    f(i, r.Column(i), data, data ? std::string_view(data, lengths[static_cast<size_t>(i)]) : std::string_view());
  }
}

// The text-file providers' type of a column.
std::string TextProviderType(const mysql5::ColumnInfo& c) {
  switch (c.adoType) {
    case adBoolean: return "Bit";
    case adTinyInt:
    case adUnsignedTinyInt: return "Byte";
    case adSmallInt: return "Short";
    case adInteger:
    case adUnsignedSmallInt: return "Long";
    case adSingle: return "Single";
    case adDouble:
    case adNumeric:
    case adBigInt:
    case adUnsignedInt:
    case adUnsignedBigInt: return "Double";
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp: return "DateTime";
    case adLongVarWChar:
    case adLongVarBinary: return "Memo";
    default: return "Text Width " + std::to_string(c.definedSize > 0 ? c.definedSize : 255);
  }
}

}  // namespace

bool IMySQL5_Connection::ExportToCSV(std::string_view SQL, const std::string& sFileName) {
  return WriteFile(sFileName, [&](std::ostream& out) {
    std::string line;
    return StreamRows(
        SQL,
        [&](const mysql5::Result& r) {
          line.clear();
          for (int32_t i = 0; i < r.FieldCount(); ++i) {
            if (i) line += ',';
            line += CsvQuoted(r.FieldName(i));
          }
          out << line << "\r\n";
          return true;
        },
        [&](const mysql5::Result& r) {
          line.clear();
          ForEachCell(r, [&](int32_t i, const mysql5::ColumnInfo& c, const char* data, std::string_view text) {
            if (i) line += ',';
            if (!data) return;
            if (IsBinaryColumn(c)) {
              line += "\"{BLOB}\"";
            } else if (IsNumberColumn(c)) {
              line += text;
            } else {
              line += CsvQuoted(text);
            }
          });
          out << line << "\r\n";
          return true;
        });
  });
}

bool IMySQL5_Connection::ExportToHTML(std::string_view SQL, const std::string& sFileName, std::string_view Title) {
  static constexpr std::string_view kHead =
      "<html>\n<head>\n<title>[JUDUL]</title>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<style type=\"text/css\">\n"
      ".normal { font-family: Tahoma, Verdana, Arial, sans-serif; font-size: 12px; color: #000000; }\n"
      ".medium { font-family: Tahoma, Verdana, Arial, sans-serif; font-size: 15px; font-weight: bold; "
      "color: #FFFFFF; }\n"
      "</style>\n</head>\n<body>\n<table border=\"1\">\n";
  static constexpr std::string_view kField = "<td bgcolor=\"#0066CC\" class='medium' align=\"center\">[FIELD]</td>";
  return WriteFile(sFileName, [&](std::ostream& out) {
    std::string head(kHead);
    head.replace(head.find("[JUDUL]"), 7, HtmlEscaped(Title));
    out << head;
    std::string line;
    const bool ok = StreamRows(
        SQL,
        [&](const mysql5::Result& r) {
          line = "<tr>";
          for (int32_t i = 0; i < r.FieldCount(); ++i) {
            std::string cell(kField);
            cell.replace(cell.find("[FIELD]"), 7, HtmlEscaped(r.FieldName(i)));
            line += cell;
          }
          out << line << "</tr>\n";
          return true;
        },
        [&](const mysql5::Result& r) {
          line = "<tr>";
          ForEachCell(r, [&](int32_t, const mysql5::ColumnInfo& c, const char* data, std::string_view text) {
            line += "<td class='normal'>";
            if (!data || text.empty()) {
              line += "&nbsp;";
            } else if (IsBinaryColumn(c)) {
              line += "[BLOB DATA]";
            } else {
              line += HtmlEscaped(text);
            }
            line += "</td>";
          });
          out << line << "</tr>\n";
          return true;
        });
    out << "</table></body></html>\n";
    return ok;
  });
}

bool IMySQL5_Connection::ExecSQLToFile(std::string_view SQL, const std::string& FileName) {
  return WriteFile(FileName, [&](std::ostream& out) {
    std::string line;
    return StreamRows(
        SQL, [](const mysql5::Result&) { return true; },
        [&](const mysql5::Result& r) {
          line.clear();
          ForEachCell(r, [&](int32_t i, const mysql5::ColumnInfo&, const char* data, std::string_view text) {
            if (i) line += '\t';
            if (!data) {
              line += "\\N";
              return;
            }
            for (char ch : text) {
              switch (ch) {
                case '\\': line += "\\\\"; break;
                case '\t': line += "\\t"; break;
                case '\n': line += "\\n"; break;
                case '\r': line += "\\r"; break;
                case '\0': line += "\\0"; break;
                default: line += ch;
              }
            }
          });
          line += '\n';
          out << line;
          return true;
        });
  });
}

bool IMySQL5_Connection::CreateTTX(const std::string& FileName, std::string_view SQL) {
  return WriteFile(FileName, [&](std::ostream& out) {
    return StreamRows(
        SQL,
        [&](const mysql5::Result& r) {
          out << '[' << std::filesystem::path(FileName).stem().string() << ".txt]\n"
              << "ColNameHeader=False\nFormat=TabDelimited\nCharacterSet=65001\n";
          for (int32_t i = 0; i < r.FieldCount(); ++i) {
            std::string name = r.FieldName(i);
            for (char& c : name) {
              if (c == '"' || c == '\n' || c == '\r') c = '_';
            }
            out << "Col" << i + 1 << "=\"" << name << "\" " << TextProviderType(r.Column(i)) << '\n';
          }
          // Only the columns are wanted; the rows are drained when the result is freed.
          return false;
        },
        [](const mysql5::Result&) { return true; }) ||
           errNo_ == 0;
  });
}

std::shared_ptr<corvana::Recordset> IMySQL5_Connection::ExportRows(std::string_view sql) {
  std::shared_ptr<corvana::Recordset> rs = RecordsetFromQuery(sql, StatementText::AsGiven, adLockReadOnly);
  if (!rs && errNo_ == 0) Fail(adErrObjectClosed, "The statement returned no rows");
  return rs;
}

bool IMySQL5_Connection::ExportToExcel(std::string_view SQL, const std::string& FileName) {
  std::shared_ptr<corvana::Recordset> rs = ExportRows(SQL);
  if (!rs) return false;
  try {
    XlsxExport().Write(*rs, FileName);
  } catch (const Error& e) {
    return Fail(e.Number(), e.Description());
  }
  return true;
}

bool IMySQL5_Connection::ExportToExcel(std::string_view SQL) {
  std::shared_ptr<corvana::Recordset> rs = ExportRows(SQL);
  if (!rs) return false;
  std::string path;
  try {
    path = CreatePrivateTempFile("export.xlsx").string();
    XlsxExport().Write(*rs, path);
  } catch (const Error& e) {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
    return Fail(e.Number(), e.Description());
  }
  if (!ShellOpen(path, workbookOpener_)) {
    return Fail(kErrCannotCreateObject, "No application could be started to open the workbook " + path);
  }
  return true;
}

}  // namespace corvana
