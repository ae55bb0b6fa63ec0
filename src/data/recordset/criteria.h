// Criteria: the condition text of Filter and Find, compiled against a table's fields.
//
// Grammar (keywords in any case):
//   expression := term { OR term }
//   term       := factor { AND factor }
//   factor     := "(" expression ")" | comparison
//   comparison := field op literal | field LIKE 'pattern' | field IS [NOT] NULL
//   field      := name | "[" any text but "]" "]"
//   op         := "=" | "<>" | "<" | ">" | "<=" | ">="
//   literal    := 'text' ('' is a quote) | #date# | number (sign, "$", decimals, exponent)
//               | TRUE | FALSE | NULL
// "= NULL" and "<> NULL" test for Null; other comparisons involving Null are false.
//
// Literals are converted to the field's type when the criteria are compiled, so evaluating a row
// reads its cell directly; a literal the field cannot compare with (text against a number field
// that is not numeric text, anything but Null against a binary field) is malformed. Text compares
// without regard to case; LIKE matches the value's text (numbers and dates as CStr shows them)
// with * or % for any run of characters and _ or ? for exactly one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/data/recordset/recordset_table.h>

namespace corvana::recordset_detail {

class Criteria {
 public:
  // Raises 3001 for malformed text and 3265 for a field the table does not have; `operation`
  // ("Filter", "Find") names the caller in the error.
  static std::unique_ptr<Criteria> Compile(std::string_view text, const Table& table, std::string_view operation);
  ~Criteria();

  // Hidden from the library's exports: called once per row by Filter and Find.
  [[gnu::visibility("hidden")]] bool Matches(const Table& table, uint32_t row) const;

  struct Leaf;
  struct Node {
    enum class Kind : uint8_t { And, Or, Leaf } kind;
    int32_t left = -1;   // And/Or: operands; Leaf: index into leaves_
    int32_t right = -1;
  };

 private:
  Criteria() = default;
  [[gnu::visibility("hidden")]] bool Evaluate(const Table& table, uint32_t row, int32_t node) const;

  std::vector<Node> nodes_;
  std::vector<Leaf> leaves_;
  int32_t root_ = -1;

  friend class CriteriaParser;
};

// LIKE matching of a value with a pattern already folded to lower case (LCase).
[[gnu::visibility("hidden")]] bool LikeMatch(std::string_view value, std::string_view foldedPattern);

}  // namespace corvana::recordset_detail
