// SortArray: sorts a slice of a key array and carries a companion index array along, so a caller
// can sort the keys of a column and then reorder its rows by the index.
//
// The sort is stable (equal keys keep their order) and compares keys byte by byte, which for UTF-8
// text is code-point order and for upper- and lower-case letters puts "B" before "a". Positions are
// 0-based positions in the vectors; [LowerBound, UpperBound] is inclusive. An empty range
// (UpperBound < LowerBound) leaves both arrays alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvana {

// Throws corvana::Error 9 ("Subscript out of range") when the range does not lie inside both arrays;
// nothing is changed then.
void SortArray(std::vector<std::string>& TheArray, std::vector<int32_t>& TheIndex, int32_t LowerBound,
               int32_t UpperBound);

}  // namespace corvana
