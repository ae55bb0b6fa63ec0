/*
 * Rewrites SQL text before it is prepared. SqlScanner splits text into single plain characters and
 * whole literals, quoted names and comments, so the rewriting steps act only on plain SQL.
 * ParseViewCall recognises a "VIEW name arguments" call. ExpandStoredQuery turns a stored query
 * and its comma-separated arguments into a SELECT whose WHERE clause uses named :xp_argN
 * parameters. RenameLeftRight renames left( and right( calls to left$( and right$(.
 */
#include <corvana/data/sqlite/sqlite3_rewriter.h>

#include <charconv>

namespace corvana::sqlite3_detail {

namespace {

// Walks SQL text and tells, for each position, whether it is plain SQL or inside a literal,
// a quoted name or a comment. `Next` consumes one token-ish piece and reports its kind.
class SqlScanner {
 public:
  enum class Kind { Plain, Literal, QuotedName, Comment };

  explicit SqlScanner(std::string_view sql) : sql_(sql) {}
  bool Done() const { return pos_ >= sql_.size(); }
  size_t Position() const { return pos_; }

  // The next piece: a whole literal / quoted name / comment, or one plain character.
  std::string_view Next(Kind& kind) {
    // Must not be called once Done. A doubled quote inside a literal or quoted name is an escaped
    // quote and does not end it; any unterminated piece runs to the end of the text.
    const size_t start = pos_;
    const char c = sql_[pos_];
    if (c == '\'' || c == '"' || c == '`') {
      kind = c == '\'' ? Kind::Literal : Kind::QuotedName;
      ++pos_;
      while (pos_ < sql_.size()) {
        if (sql_[pos_] == c) {
          if (pos_ + 1 < sql_.size() && sql_[pos_ + 1] == c) {
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        ++pos_;
      }
    } else if (c == '[') {
      kind = Kind::QuotedName;
      const size_t end = sql_.find(']', pos_);
      pos_ = end == std::string_view::npos ? sql_.size() : end + 1;
    } else if (c == '-' && pos_ + 1 < sql_.size() && sql_[pos_ + 1] == '-') {
      kind = Kind::Comment;
      // A -- comment takes its line feed with it.
      const size_t end = sql_.find('\n', pos_);
      pos_ = end == std::string_view::npos ? sql_.size() : end + 1;
    } else if (c == '/' && pos_ + 1 < sql_.size() && sql_[pos_ + 1] == '*') {
      kind = Kind::Comment;
      const size_t end = sql_.find("*/", pos_ + 2);
      pos_ = end == std::string_view::npos ? sql_.size() : end + 2;
    } else {
      kind = Kind::Plain;
      ++pos_;
    }
    return sql_.substr(start, pos_ - start);
  }

 private:
  std::string_view sql_;
  size_t pos_ = 0;
};

bool IsNameChar(char c) {
  // Bytes of 0x80 and above count as name characters, so a multibyte UTF-8 name reads as one name.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  // Empty parts are kept: "a,,b" gives three parts and "" gives one empty part.
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    bool match = true;
    for (size_t j = 0; j < word.size() && match; ++j) {
      char c = text[i + j];
      // Only the text is lowered, so the word must already be lowercase to match.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      match = c == word[j];
    }
    if (match) return true;
  }
  return false;
}

// A number in its plain form ("12", "-3", "0.25") is bound as a number; anything else, including
// "007" and "1e3", stays text, so nothing the user typed is reinterpreted.
Variant ArgumentValue(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  const size_t dot = digits.find('.');
  const std::string_view whole = digits.substr(0, dot);
  auto allDigits = [](std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  // Examples: "12" gives 12, "-3" gives -3, "0.25" gives 0.25 and "0" is allowed, but "007", ".5"
  // and "5." stay text.
  const bool plain = allDigits(whole) && (whole.size() == 1 || whole.front() != '0') &&
                     (dot == std::string_view::npos || allDigits(digits.substr(dot + 1)));
  if (plain) {
    if (dot == std::string_view::npos) {
      int64_t value = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      // A value beyond 64 bits makes from_chars fail and also stays text.
      if (ec == std::errc() && end == text.data() + text.size()) return Variant(value);
    } else {
      double value = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec == std::errc() && end == text.data() + text.size()) return Variant(value);
    }
  }
  return Variant(text);
}

// Puts the parameter in place of every "@@" of a condition; inside a literal the literal is
// split around it. Returns whether the argument was used inside a literal (then it binds as text).
bool SubstituteArgument(std::string_view condition, const std::string& parameter, std::string& out) {
  bool inLiteral = false;
  SqlScanner scanner(condition);
  SqlScanner::Kind kind;
  while (!scanner.Done()) {
    const std::string_view piece = scanner.Next(kind);
    if (kind == SqlScanner::Kind::Literal) {
      size_t start = 0;
      // Example: "name LIKE '%@@%'" with :xp_arg1 becomes "name LIKE '%' || :xp_arg1 || '%'".
      for (size_t at = piece.find("@@"); at != std::string_view::npos; at = piece.find("@@", start)) {
        out.append(piece.substr(start, at - start));
        out += "' || " + parameter + " || '";
        start = at + 2;
        inLiteral = true;
      }
      out.append(piece.substr(start));
    } else if (kind == SqlScanner::Kind::Plain && piece == "@" && scanner.Position() < condition.size() &&
               condition[scanner.Position()] == '@') {
      // In plain text "@@" arrives as two one-character pieces, so the second is consumed here;
      // "name = @@" becomes "name = :xp_arg1".
      scanner.Next(kind);
      out += parameter;
    } else {
      out.append(piece);
    }
  }
  return inLiteral;
}

}  // namespace

std::optional<ViewCall> ParseViewCall(std::string_view statement) {
  if (statement.size() < 4) return std::nullopt;
  // The first four characters must spell VIEW in any case and the fifth is skipped unread. "VIEW
  // Orders 1,2" gives the name Orders and the arguments "1,2"; "VIEW" alone gives an empty name.
  for (size_t i = 0; i < 4; ++i) {
    char c = statement[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != "VIEW"[i]) return std::nullopt;
  }
  ViewCall call;
  if (statement.size() <= 5) return call;
  const std::string_view rest = statement.substr(5);
  const size_t blank = rest.find(' ');
  call.name = std::string(rest.substr(0, blank));
  if (blank != std::string_view::npos) call.arguments = std::string(rest.substr(blank + 1));
  return call;
}

RewrittenStatement ExpandStoredQuery(const StoredQuery& query, std::string_view arguments) {
  RewrittenStatement out;
  std::string_view base = Trim(query.sql);
  while (!base.empty() && base.back() == ';') base = Trim(base.substr(0, base.size() - 1));
  // After trailing semicolons are trimmed, text containing select anywhere is used as a query;
  // anything else is taken as a table or view name.
  out.sql = ContainsNoCase(base, "select") ? std::string(base) : "select * from " + std::string(base);

  std::vector<std::string_view> args;
  if (!Trim(arguments).empty()) {
    for (std::string_view a : Split(arguments, ',')) args.push_back(Trim(a));
  }
  std::vector<std::string_view> conditions;
  if (!Trim(query.optParam).empty()) conditions = Split(query.optParam, '|');

  std::string built;
  bool joinedWithOr = false;
  // Arguments and conditions pair by position; any extra ones on either side are ignored.
  const size_t used = std::min(args.size(), conditions.size());
  for (size_t i = 0; i < used; ++i) {
    std::string_view condition = Trim(conditions[i]);
    // A leading ? joins this condition with OR instead of AND; on the first condition it is only
    // stripped.
    const bool orJoin = !condition.empty() && condition.front() == '?';
    if (orJoin) condition.remove_prefix(1);
    const std::string parameter = ":xp_arg" + std::to_string(i + 1);
    std::string text;
    const bool inLiteral = SubstituteArgument(Trim(condition), parameter, text);
    // An argument used inside a literal binds as text; otherwise plain numbers bind as numbers.
    out.parameters.emplace_back(parameter, inLiteral ? Variant(args[i]) : ArgumentValue(args[i]));
    if (i > 0) {
      built += orJoin ? " OR " : " AND ";
      joinedWithOr = joinedWithOr || orJoin;
    }
    built += text;
  }

  const std::string_view fixed = Trim(query.defParam);
  // Example: defParam "c=0", optParam "a=@@|?b=@@" and arguments "1, x" give WHERE c=0 AND
  // (a=:xp_arg1 OR b=:xp_arg2), with :xp_arg1 bound to 1 and :xp_arg2 to "x".
  if (!fixed.empty() && !built.empty()) {
    // An OR among the built conditions must not escape the fixed condition.
    out.sql += " WHERE " + std::string(fixed) + " AND " + (joinedWithOr ? "(" + built + ")" : built);
  } else if (!fixed.empty()) {
    out.sql += " WHERE " + std::string(fixed);
  } else if (!built.empty()) {
    out.sql += " WHERE " + built;
  }
  return out;
}

std::string RenameLeftRight(std::string_view sql) {
  // The length of "left(" or "right(" (any case) at `at`, 0 when neither starts there.
  auto callAt = [&](size_t at) -> size_t {
    // A name character just before means a longer name such as myleft(, which is not renamed.
    if (at > 0 && IsNameChar(sql[at - 1])) return 0;
    for (std::string_view word : {std::string_view("left("), std::string_view("right(")}) {
      if (at + word.size() <= sql.size() && ContainsNoCase(sql.substr(at, word.size()), word)) return word.size();
    }
    return 0;
  };
  std::string out;
  out.reserve(sql.size() + 8);
  SqlScanner scanner(sql);
  SqlScanner::Kind kind;
  while (!scanner.Done()) {
    const size_t at = scanner.Position();
    const std::string_view piece = scanner.Next(kind);
    // Only plain pieces can start a call, so left( inside literals, quoted names and comments is
    // kept as it is.
    const size_t length = kind == SqlScanner::Kind::Plain ? callAt(at) : 0;
    if (length == 0) {
      out.append(piece);
      continue;
    }
    // The word is copied in its own case without its parenthesis, so "LEFT(x,2)" becomes
    // "LEFT$(x,2)"; the scanner is then moved past the matched characters.
    out.append(sql.substr(at, length - 1));
    out += "$(";
    while (scanner.Position() < at + length) scanner.Next(kind);
  }
  return out;
}

}  // namespace corvana::sqlite3_detail
