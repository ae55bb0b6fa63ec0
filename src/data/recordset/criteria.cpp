/*
 * Compiles a filter condition text against a table's fields into a flat tree, then evaluates it
 * row by row. CriteriaParser reads one token ahead and parses by recursive descent, with OR
 * binding looser than AND and parentheses limited to kMaxNesting. Each comparison is resolved to a
 * field index and its literal converted once, at compile time, to the form the field's cells are
 * compared in. Matches walks from root_ over nodes_, where And and Or nodes hold child node
 * indexes and Leaf nodes hold an index into leaves_; LikeMatch does the wildcard matching for LIKE
 * leaves.
 */
#include <corvana/data/recordset/criteria.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include <corvana/framework/date.h>

namespace corvana::recordset_detail {

namespace {

// Deep enough for any hand-written or generated condition, shallow enough that a hostile text
// cannot exhaust the stack.
constexpr int kMaxNesting = 200;

enum class Op : uint8_t { Eq, Ne, Lt, Gt, Le, Ge, Like, IsNull, IsNotNull };

// How a leaf compares the cell with its literal.
enum class Mode : uint8_t { Int, Real, Date, Text, Variant, Like, NullTest };

bool Holds(std::partial_ordering order, Op op) {
  // Unordered results, such as a NaN, are false for every operator, Ne included.
  if (order == std::partial_ordering::unordered) return false;
  switch (op) {
    case Op::Eq: return order == 0;
    case Op::Ne: return order != 0;
    case Op::Lt: return order < 0;
    case Op::Gt: return order > 0;
    case Op::Le: return order <= 0;
    case Op::Ge: return order >= 0;
    default: return false;
  }
}

// Like and the null tests reach the default and are false.
template <class T>
bool Holds(T a, T b, Op op) {
  switch (op) {
    case Op::Eq: return a == b;
    case Op::Ne: return a != b;
    case Op::Lt: return a < b;
    case Op::Gt: return a > b;
    case Op::Le: return a <= b;
    case Op::Ge: return a >= b;
    default: return false;
  }
}

// Tests a comparison result's sign against 0: a sign of -1 holds for Lt, Le and Ne.
bool HoldsSign(int sign, Op op) { return Holds(sign, 0, op); }

}  // namespace

// Only the member the mode selects is read: i for Int, d for Real and Date, text for Text and
// Like, value for Variant. kind is the field's cell kind, which Real mode uses to read the slot.
struct Criteria::Leaf {
  int32_t field = 0;
  Op op = Op::Eq;
  Mode mode = Mode::NullTest;
  CellKind kind = CellKind::Value;
  int64_t i = 0;
  double d = 0;
  std::string text;  // Text: the literal; Like: the folded pattern
  Variant value;     // Variant: the literal
};

namespace {

enum class Tok : uint8_t { End, LParen, RParen, Field, Word, String, Number, DateLit, Op };

// integral and integer are set only when the number's digits also parse as an int64.
struct Token {
  Tok kind = Tok::End;
  std::string text;  // field name, word (upper-cased), string contents, operator
  double number = 0;
  bool integral = false;
  int64_t integer = 0;
  Date date;
  size_t at = 0;  // byte offset, for messages
};

// Bytes from 0x80 up are accepted, so UTF-8 field names need no brackets.
bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
// '.' is a word character, so "a.b" lexes as one word.
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '.' || c >= 0x80; }

}  // namespace

class CriteriaParser {
 public:
  CriteriaParser(std::string_view text, const Table& table, std::string_view operation, Criteria& out)
      : text_(text), table_(table), operation_(operation), out_(out) {}

  void Parse() {
    // Primes the first token; text that is empty or only blanks is refused, and any token left
    // after the top expression is an error.
    Advance();
    if (token_.kind == Tok::End) Fail("empty condition");
    out_.root_ = Expression(0);
    if (token_.kind != Tok::End) Fail("unexpected '" + TokenText() + "'");
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    // The offset is 0-based, so 1 is added for the message.
    ThrowAdoError(adErrInvalidArgument, operation_,
                  std::string(operation_) + ": " + why + " at position " + std::to_string(token_.at + 1));
  }

  std::string TokenText() const {
    switch (token_.kind) {
      case Tok::End: return "end of text";
      case Tok::LParen: return "(";
      case Tok::RParen: return ")";
      case Tok::String: return "'" + token_.text + "'";
      // Number and operator tokens carry their text; the fallback is the single character at the
      // token's offset.
      default: return token_.text.empty() ? std::string(text_.substr(token_.at, 1)) : token_.text;
    }
  }

  // ---- Tokens ----

  void Advance() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    // Resetting the token keeps no field of the previous token behind.
    token_ = Token{};
    token_.at = pos_;
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (c == '(' || c == ')') {
      token_.kind = c == '(' ? Tok::LParen : Tok::RParen;
      ++pos_;
    } else if (c == '[') {
      // Brackets have no escape; the name ends at the first ']'.
      const size_t close = text_.find(']', pos_ + 1);
      if (close == std::string_view::npos) Fail("unclosed '['");
      token_.kind = Tok::Field;
      token_.text = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
      pos_ = close + 1;
    } else if (c == '\'') {
      token_.kind = Tok::String;
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size()) Fail("unclosed quote");
        if (text_[pos_] == '\'') {
          // A doubled quote inside a string is one literal quote: 'it''s' reads as it's.
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            token_.text += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        token_.text += text_[pos_++];
      }
    } else if (c == '#') {
      const size_t close = text_.find('#', pos_ + 1);
      if (close == std::string_view::npos) Fail("unclosed '#'");
      const std::string_view body = text_.substr(pos_ + 1, close - pos_ - 1);
      // Date literals are read with English conventions, whatever the user's locale.
      const std::optional<Date> date = ParseDate(body, LocaleInfo::English());
      if (!date) Fail("'" + std::string(body) + "' is not a date");
      token_.kind = Tok::DateLit;
      token_.date = *date;
      token_.text = std::string(body);
      pos_ = close + 1;
    } else if (c == '=' || c == '<' || c == '>') {
      token_.kind = Tok::Op;
      token_.text = c;
      ++pos_;
      // "<>", "<=", ">=" and "==" become one token; "==" is refused in Comparison.
      if (pos_ < text_.size() && (text_[pos_] == '=' || (c == '<' && text_[pos_] == '>'))) token_.text += text_[pos_++];
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '$' || c == '-' || c == '+') {
      LexNumber();
    } else if (IsWordStart(static_cast<unsigned char>(c))) {
      const size_t start = pos_;
      while (pos_ < text_.size() && IsWordChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      token_.kind = Tok::Word;
      token_.text = std::string(text_.substr(start, pos_ - start));
    } else {
      Fail(std::string("unexpected '") + c + "'");
    }
  }

  void LexNumber() {
    std::string digits;
    // The sign is kept and a '$' after it skipped: "-$12.5" gives the digits "-12.5".
    if (text_[pos_] == '-' || text_[pos_] == '+') digits += text_[pos_++];
    if (pos_ < text_.size() && text_[pos_] == '$') ++pos_;
    const size_t start = pos_;
    bool integral = true;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        digits += c;
      } else if (c == '.') {
        integral = false;
        digits += c;
      } else if ((c == 'e' || c == 'E') && pos_ > start) {
        integral = false;
        digits += c;
        if (pos_ + 1 < text_.size() && (text_[pos_ + 1] == '+' || text_[pos_ + 1] == '-')) digits += text_[++pos_];
      } else {
        break;
      }
      ++pos_;
    }
    // A word character right after the number, as in "12abc", makes it malformed.
    if (pos_ < text_.size() && IsWordChar(static_cast<unsigned char>(text_[pos_]))) Fail("malformed number");
    // from_chars does not accept a leading '+', so it is skipped.
    const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
    const char* last = digits.data() + digits.size();
    double value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // Values that overflow to infinity, such as "1e999", are refused.
    if (ec != std::errc() || end != last || !std::isfinite(value)) Fail("malformed number");
    token_.kind = Tok::Number;
    token_.number = value;
    token_.text = digits;
    // Integral text is also read as an int64; past that range, as in "99999999999999999999", the
    // token keeps only its double.
    if (integral) {
      int64_t i = 0;
      auto [iend, iec] = std::from_chars(first, last, i);
      if (iec == std::errc() && iend == last) {
        token_.integral = true;
        token_.integer = i;
      }
    }
  }

  bool IsWord(const char* upper) const {
    return token_.kind == Tok::Word && CompareTextNoCase(token_.text, upper) == 0;
  }

  // ---- Grammar ----

  int32_t Add(Criteria::Node::Kind kind, int32_t left, int32_t right) {
    // Returns the new node's index. And and Or nodes hold child node indexes; a Leaf node holds a
    // leaf index in left and -1 in right.
    out_.nodes_.push_back(Criteria::Node{kind, left, right});
    return static_cast<int32_t>(out_.nodes_.size() - 1);
  }

  int32_t Expression(int depth) {
    int32_t left = Term(depth);
    // Left-associative, with AND inside Term binding tighter: "a=1 OR b=2 AND c=3" builds Or(a,
    // And(b, c)).
    while (IsWord("OR")) {
      Advance();
      left = Add(Criteria::Node::Kind::Or, left, Term(depth));
    }
    return left;
  }

  int32_t Term(int depth) {
    int32_t left = Factor(depth);
    while (IsWord("AND")) {
      Advance();
      left = Add(Criteria::Node::Kind::And, left, Factor(depth));
    }
    return left;
  }

  int32_t Factor(int depth) {
    if (token_.kind == Tok::LParen) {
      // depth grows only at parentheses, so the limit counts nested parentheses.
      if (depth >= kMaxNesting) Fail("too deeply nested");
      Advance();
      const int32_t inner = Expression(depth + 1);
      if (token_.kind != Tok::RParen) Fail("expected ')'");
      Advance();
      return inner;
    }
    return Comparison();
  }

  int32_t Comparison() {
    if (token_.kind != Tok::Field && token_.kind != Tok::Word) Fail("expected a field name");
    // Keywords cannot be bare field names; a bracketed name is a Field token and passes.
    if (IsWord("AND") || IsWord("OR") || IsWord("LIKE") || IsWord("NULL")) Fail("expected a field name");
    const std::string name = token_.text;
    const int32_t field = table_.FieldIndex(name);
    // An unknown field raises item-not-found rather than invalid-argument.
    if (field < 0) ThrowAdoError(adErrItemNotFound, operation_, std::string(operation_) + ": no field '" + name + "'");
    Advance();

    Criteria::Leaf leaf;
    leaf.field = field;
    leaf.kind = table_.fields[static_cast<size_t>(field)].kind;
    if (IsWord("IS")) {
      Advance();
      bool negate = false;
      if (IsWord("NOT")) {
        negate = true;
        Advance();
      }
      if (!IsWord("NULL")) Fail("expected NULL after IS");
      Advance();
      leaf.op = negate ? Op::IsNotNull : Op::IsNull;
      leaf.mode = Mode::NullTest;
    } else if (IsWord("LIKE")) {
      Advance();
      // A number token is accepted as a pattern; its text is used.
      if (token_.kind != Tok::String && token_.kind != Tok::Number) Fail("LIKE needs a quoted pattern");
      leaf.op = Op::Like;
      leaf.mode = Mode::Like;
      // The pattern is lower-cased once here, so LikeMatch only folds the values.
      leaf.text = LCase(token_.text);
      Advance();
    } else if (token_.kind == Tok::Op) {
      const std::string op = token_.text;
      leaf.op = op == "=" ? Op::Eq : op == "<>" ? Op::Ne : op == "<" ? Op::Lt : op == ">" ? Op::Gt
              : op == "<=" ? Op::Le : op == ">=" ? Op::Ge : Op::Eq;
      if (op == "=>" || op == "=<" || op == "==") Fail("unknown operator '" + op + "'");
      Advance();
      // BindLiteral reads the current token without consuming it, so the Advance that follows
      // moves past the literal.
      BindLiteral(leaf);
      Advance();
    } else {
      Fail("expected an operator after the field name");
    }
    out_.leaves_.push_back(std::move(leaf));
    return Add(Criteria::Node::Kind::Leaf, static_cast<int32_t>(out_.leaves_.size() - 1), -1);
  }

  // Converts the literal at the current token to what the field's cells are compared with.
  void BindLiteral(Criteria::Leaf& leaf) {
    const FieldInfo& f = table_.fields[static_cast<size_t>(leaf.field)];
    if (token_.kind == Tok::End || token_.kind == Tok::LParen || token_.kind == Tok::RParen ||
        token_.kind == Tok::Op || token_.kind == Tok::Field) {
      Fail("expected a value");
    }
    // "field = NULL" becomes a null test; only = and <> can take Null.
    if (IsWord("NULL")) {
      if (leaf.op != Op::Eq && leaf.op != Op::Ne) Fail("Null can only be compared with = or <>");
      leaf.op = leaf.op == Op::Eq ? Op::IsNull : Op::IsNotNull;
      leaf.mode = Mode::NullTest;
      return;
    }
    Variant literal;
    if (token_.kind == Tok::String) {
      literal = Variant(token_.text);
    } else if (token_.kind == Tok::Number) {
      literal = token_.integral ? Variant(token_.integer) : Variant(token_.number);
    } else if (token_.kind == Tok::DateLit) {
      literal = Variant(token_.date);
    } else if (IsWord("TRUE") || IsWord("FALSE")) {
      literal = Variant(IsWord("TRUE"));
    } else {
      Fail("expected a value, found '" + token_.text + "'");
    }

    // adVariant fields keep the literal as it is and compare through VariantCompare at evaluation
    // time.
    if (f.type == adVariant) {
      leaf.mode = Mode::Variant;
      leaf.value = literal;
      return;
    }
    if (f.IsBinary()) Fail("binary field '" + f.name + "' can only be compared with Null");
    try {
      switch (f.kind) {
        case CellKind::Int:
        case CellKind::Bool:
        case CellKind::Currency:
        case CellKind::Real: {
          // A string literal for a numeric field must read as a number, except for Boolean fields,
          // where CBool decides, so 'True' is accepted.
          if (literal.IsString() && !IsNumeric(literal) && f.kind != CellKind::Bool) Fail("'" + token_.text + "' is not a number");
          if (f.kind == CellKind::Bool) {
            leaf.mode = Mode::Int;
            leaf.i = CBool(literal) ? 1 : 0;
          } else if (f.kind == CellKind::Int && token_.kind == Tok::Number && token_.integral) {
            leaf.mode = Mode::Int;
            leaf.i = token_.integer;
          } else {
            leaf.mode = Mode::Real;
            // A date literal against a numeric field is compared by its serial number.
            leaf.d = literal.VarType() == vbDate ? CDate(literal).Serial() : CDbl(literal);
          }
          return;
        }
        case CellKind::Date:
          leaf.mode = Mode::Date;
          leaf.d = CDate(literal).Linear();
          return;
        case CellKind::Text:
        case CellKind::Value:
          // Text and Value fields compare the literal's string form without regard to case.
          leaf.mode = Mode::Text;
          leaf.text = CStr(literal);
          return;
      }
    } catch (const Error& e) {
      // Errors raised by Fail pass through unchanged; conversion errors become a message naming
      // the field.
      if (e.Number() == adErrInvalidArgument) throw;
      Fail("'" + token_.text + "' cannot be compared with field '" + f.name + "'");
    }
  }

  std::string_view text_;
  const Table& table_;
  std::string_view operation_;
  Criteria& out_;
  size_t pos_ = 0;
  Token token_;
};

std::unique_ptr<Criteria> Criteria::Compile(std::string_view text, const Table& table, std::string_view operation) {
  std::unique_ptr<Criteria> criteria(new Criteria());
  CriteriaParser(text, table, operation, *criteria).Parse();
  return criteria;
}

Criteria::~Criteria() = default;

bool Criteria::Matches(const Table& table, uint32_t row) const { return Evaluate(table, row, root_); }

bool Criteria::Evaluate(const Table& table, uint32_t row, int32_t index) const {
  const Node& node = nodes_[static_cast<size_t>(index)];
  // And and Or short-circuit, so the right side is evaluated only when it can change the result.
  if (node.kind == Node::Kind::And) return Evaluate(table, row, node.left) && Evaluate(table, row, node.right);
  if (node.kind == Node::Kind::Or) return Evaluate(table, row, node.left) || Evaluate(table, row, node.right);

  const Leaf& leaf = leaves_[static_cast<size_t>(node.left)];
  const Column& column = table.columns[static_cast<size_t>(leaf.field)];
  const bool isNull = column.IsNull(row);
  if (leaf.mode == Mode::NullTest) return (leaf.op == Op::IsNull) == isNull;
  // Every comparison other than a null test is false for a Null cell, <> included.
  if (isNull) return false;
  switch (leaf.mode) {
    case Mode::Int: return Holds(column.SlotAt(row).i, leaf.i, leaf.op);
    case Mode::Real: {
      const Slot s = column.SlotAt(row);
      double v = 0;
      switch (leaf.kind) {
        case CellKind::Int: v = static_cast<double>(s.i); break;
        case CellKind::Bool: v = s.i ? -1.0 : 0.0; break;
        // Currency slots hold scaled integers, divided back to compare with the double literal.
        case CellKind::Currency: v = static_cast<double>(s.i) / Currency::kScale; break;
        default: v = s.d; break;
      }
      return Holds(v, leaf.d, leaf.op);
    }
    case Mode::Date: return Holds(Date(column.SlotAt(row).d).Linear(), leaf.d, leaf.op);
    case Mode::Text: return HoldsSign(CompareTextNoCase(column.TextAt(row), leaf.text), leaf.op);
    case Mode::Variant: {
      try {
        return Holds(VariantCompare(column.ValueAt(row), leaf.value, vbTextCompare), leaf.op);
      } catch (const Error&) {
        return false;  // a value of a kind that has no order (an array, say) matches nothing
      }
    }
    case Mode::Like: {
      if (column.Kind() == CellKind::Text) return LikeMatch(column.TextAt(row), leaf.text);
      if (column.Kind() == CellKind::Value) {
        const Variant& v = column.ValueAt(row);
        if (v.IsString()) return LikeMatch(v.StringView(), leaf.text);
        try {
          return LikeMatch(CStr(v), leaf.text);
        } catch (const Error&) {
          return false;
        }
      }
      // Fields of any other kind are read through the table and compared by their string form.
      return LikeMatch(CStr(table.Get(row, leaf.field)), leaf.text);
    }
    case Mode::NullTest: break;
  }
  return false;
}

bool LikeMatch(std::string_view value, std::string_view pattern) {
  bool ascii = true;
  for (char c : value) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  std::string folded;
  // Non-ASCII values are lower-cased whole with LCase; ASCII values are folded byte by byte by
  // lower.
  if (!ascii) {
    folded = LCase(value);
    value = folded;
  }
  auto lower = [&](char c) -> char { return ascii && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };

  // Greedy matching with one back-tracking point: the last "any run" wildcard.
  size_t v = 0, p = 0;
  size_t starP = std::string_view::npos, starV = 0;
  while (v < value.size()) {
    // '*' and '%' both match any run; '_' and '?' match one code point, which may span several
    // bytes.
    if (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%')) {
      starP = ++p;
      starV = v;
      continue;
    }
    if (p < pattern.size() && (pattern[p] == '_' || pattern[p] == '?')) {
      v = AdvanceCodePoints(value, v, 1);
      ++p;
      continue;
    }
    if (p < pattern.size() && lower(value[v]) == pattern[p]) {
      ++v;
      ++p;
      continue;
    }
    // Backtracks to the last run wildcard, which then swallows one more code point. Traced:
    // "abcbd" against "*bd" retries at offsets 1, 2 and 3, then matches "bd".
    if (starP == std::string_view::npos) return false;
    p = starP;
    starV = AdvanceCodePoints(value, starV, 1);
    v = starV;
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%')) ++p;
  return p == pattern.size();
}

}  // namespace corvana::recordset_detail
