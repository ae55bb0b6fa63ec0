// MySQL cell text to values, and values to MySQL literals.
//
// The text protocol sends every cell as text in the column's own format: numbers in plain decimal,
// DATE "yyyy-mm-dd", DATETIME and TIMESTAMP "yyyy-mm-dd hh:mm:ss[.ffffff]", TIME "[-]h:mm:ss[.ffffff]"
// (up to 838 hours either way), BIT as raw big-endian bytes. Decoding follows the column's
// CellDecode; a DATE whose parts do not make a calendar date (the "0000-00-00" of non-strict
// servers, or 30 February) reads as Null, since no Date can hold it. A TIME is the signed span on
// the Date axis (Date::FromLinear of the fraction of a day), so -01:00:00 and 25:00:00 survive a
// round trip.
//
// Literals (SqlLiteral) go by the field's type: Null as NULL; numbers exactly (doubles in their
// shortest round-trip form, currency to four decimals, Booleans as 1 and 0); binary data as
// X'hex', which every character set accepts byte for byte; dates as 'yyyy-mm-dd hh:mm:ss' (with
// microseconds when the value has them); times as '[-]h:mm:ss'; anything else as a quoted text
// escaped on the live connection.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <corvana/data/mysql/mysql5_bridge.h>
#include <corvana/framework/date.h>
#include <corvana/framework/variant.h>
#include <corvana/util/sql_text.h>

namespace corvana {
class RecordsetLoader;

namespace mysql5 {

// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss[.ffffff]"; nullopt when it is no storable date.
std::optional<Date> ParseDateTimeText(std::string_view text);
// "[-]h:mm:ss[.ffffff]" as a signed span of days; nullopt when malformed.
std::optional<Date> ParseTimeText(std::string_view text);
// "yyyy-mm-dd hh:mm:ss", with ".ffffff" when the value has a fraction of a second. Error 5 for a
// date outside the years 100 to 9999.
std::string DateTimeText(Date value);
// "[-]h:mm:ss" (hours beyond 24 kept), with ".ffffff" when there is a fraction of a second.
std::string TimeText(Date value);
// A number in SQL form: whole numbers as they are, floating values in their shortest exact form,
// Currency with its four decimals, Booleans as 1/0. Error 6 for infinities and NaN, 13 for a value
// that is no number.
std::string NumberText(const Variant& value);

// The value of one cell (nullptr data: Null) as the column's recordset type.
Variant DecodeCell(const ColumnInfo& column, const char* data, size_t length);
// Adds one cell to a recordset being loaded.
void LoadCell(RecordsetLoader& load, const ColumnInfo& column, const char* data, size_t length);

// The SQL literal of a value for a field of the given recordset type (see the note above).
std::string SqlLiteral(const Variant& value, DataTypeEnum type, const Session& session);

// True for the recordset types whose values are written as plain numbers.
bool IsNumericAdoType(DataTypeEnum type);
bool IsBinaryAdoType(DataTypeEnum type);
bool IsDateAdoType(DataTypeEnum type);  // 7, 133, 135 (not the time of day, 134)

}  // namespace mysql5
}  // namespace corvana
