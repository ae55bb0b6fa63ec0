// Sorting a recordset's view: parsing the Sort text and ordering row numbers by field values.
// Internal to the data folder.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <corvana/data/recordset/recordset_table.h>

namespace corvana::recordset_detail {

using SortKeys = std::vector<std::pair<int32_t, bool>>;  // field, descending

// "Field [ASC|DESC], [Other Field] ..."; 3001 when malformed, 3265 for an unknown field.
SortKeys ParseSortText(std::string_view text, const Table& table);

// Orders `rows` by the keys, stably: rows with equal keys keep their order. Null is the smallest
// value (first ascending, last descending); text compares without regard to case.
void SortRows(const Table& table, std::vector<uint32_t>& rows, const SortKeys& keys);

}  // namespace corvana::recordset_detail
