/*
 * Pure text routines for MySQL statements. They quote identifiers and table names, parse "VIEW
 * name args" calls and expand them from a StoredQuery row, and cut scripts into statements.
 * SplitScript keeps two pieces of state while scanning: the current delimiter and a 1-based line
 * counter. The helpers SkipQuoted and SkipBlockComment advance that counter for newlines they pass
 * over. SkipToLineEnd stops on the newline itself, so the caller counts it.
 */
#include <corvana/data/mysql/mysql5_sql.h>

#include <strings.h>

#include <vector>

namespace corvana::mysql5 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  // The size check comes first, so strncasecmp never reads past the end of s.
  return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

bool ContainsNoCase(std::string_view s, std::string_view needle) {
  if (needle.size() > s.size()) return false;
  // A plain scan that tries every start position, ignoring case.
  for (size_t i = 0; i + needle.size() <= s.size(); ++i) {
    if (strncasecmp(s.data() + i, needle.data(), needle.size()) == 0) return true;
  }
  return false;
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(separator, start);
    // Empty parts are kept. "a,,b" gives "a", "", "b", and an empty string gives one empty part.
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  for (;;) {
    // Replaces non-overlapping matches from left to right. ReplaceAll("x=@@", "@@", "5") gives
    // "x=5".
    const size_t at = s.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(s.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(s.substr(start));
  return out;
}

// Whether s is one complete backtick-quoted identifier (inner backticks doubled).
bool IsQuotedIdentifier(std::string_view s) {
  if (s.size() < 2 || s.front() != '`' || s.back() != '`') return false;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == '`') {
      // The "i + 2 < size" test stops a doubled pair from using up the closing backtick. "`a``" is
      // therefore rejected, while "`a``b`" is accepted.
      if (i + 2 < s.size() && s[i + 1] == '`') {
        ++i;
      } else {
        return false;
      }
    }
  }
  return true;
}

// Index just past a quoted run that starts at i (s[i] is the quote); s.size() when unclosed.
size_t SkipQuoted(std::string_view s, size_t i, int& line) {
  const char quote = s[i];
  size_t j = i + 1;
  while (j < s.size()) {
    const char c = s[j];
    // Backslash escapes the next character in quotes but not in backticks. An escaped newline
    // still counts as a line.
    if (c == '\\' && quote != '`') {
      if (j + 1 < s.size() && s[j + 1] == '\n') ++line;
      j += 2;
      continue;
    }
    if (c == '\n') ++line;
    if (c == quote) {
      // A doubled quote is a literal quote, as in 'it''s', not the end of the run.
      if (j + 1 < s.size() && s[j + 1] == quote) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return s.size();
}

size_t SkipToLineEnd(std::string_view s, size_t i) {
  const size_t end = s.find('\n', i);
  // Returns the newline's index, not the index past it, so the caller's loop still counts that
  // line.
  return end == std::string_view::npos ? s.size() : end;
}

size_t SkipBlockComment(std::string_view s, size_t i, int& line) {
  const size_t end = s.find("*/", i + 2);
  const size_t stop = end == std::string_view::npos ? s.size() : end + 2;
  for (size_t k = i; k < stop; ++k) {
    if (s[k] == '\n') ++line;
  }
  return stop;
}

// "--" starts a comment inside a statement only when followed by a blank or the line's end.
bool DashComment(std::string_view s, size_t i) {
  // "x--1" is therefore an expression, not a comment.
  return s.compare(i, 2, "--") == 0 && (i + 2 >= s.size() || IsBlank(s[i + 2]));
}

}  // namespace

// "a`b" becomes "`a``b`".
std::string QuoteIdentifier(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '`';
  for (char c : name) {
    out += c;
    if (c == '`') out += '`';
  }
  out += '`';
  return out;
}

// Splits on dots that are outside backticks. "shop.orders" gives "`shop`.`orders`", and "`my
// db`.orders" gives "`my db`.`orders`".
std::string QuoteTableName(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '`') {
      // A backtick-quoted part: jump over it, doubled backticks included.
      size_t j = i + 1;
      while (j < name.size()) {
        if (name[j] == '`') {
          if (j + 1 < name.size() && name[j + 1] == '`') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // i lands on the closing backtick (or the end), and the loop's ++i moves past it.
      i = j;
    } else if (name[i] == '.') {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(name.substr(start));
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '.';
    // A part that is not one complete quoted identifier, such as "`a", is quoted as a whole.
    out += IsQuotedIdentifier(parts[i]) ? std::string(parts[i]) : QuoteIdentifier(parts[i]);
  }
  return out;
}

std::optional<StoredQueryCall> ParseStoredQueryCall(std::string_view sql) {
  if (!StartsWithNoCase(sql, "VIEW")) return std::nullopt;
  StoredQueryCall call;
  // Skips "VIEW" and the character after it. For "VIEW q1 5,7", the name is "q1" and the arguments
  // are "5,7". With no blank, the arguments stay empty.
  const std::string_view rest = sql.size() > 5 ? sql.substr(5) : std::string_view();
  const size_t blank = rest.find(' ');
  call.name = std::string(Trim(rest.substr(0, blank)));
  if (blank != std::string_view::npos) call.arguments = std::string(Trim(rest.substr(blank + 1)));
  return call;
}

std::string ExpandStoredQuery(const StoredQuery& query, std::string_view arguments, std::string_view original) {
  if (Trim(query.xSQL).empty()) return std::string(original);
  std::string sql = ContainsNoCase(query.xSQL, "select") ? query.xSQL : "select * from " + query.xSQL;

  std::string built;
  if (!Trim(arguments).empty() && !query.optParam.empty()) {
    const std::vector<std::string_view> args = Split(arguments, ',');
    const std::vector<std::string_view> conditions = Split(query.optParam, '|');
    // Arguments and conditions are paired up to the shorter list, and the rest are dropped.
    const size_t n = std::min(args.size(), conditions.size());
    for (size_t i = 0; i < n; ++i) {
      std::string_view condition = conditions[i];
      // The joiner of the first condition is never used. With opt_param "a=@@|?b=@@" and arguments
      // "1, 2", the result is "a=1 OR b=2", because each argument is trimmed.
      const bool orJoin = !condition.empty() && condition.front() == '?';
      if (orJoin) condition.remove_prefix(1);
      const std::string filled = ReplaceAll(condition, "@@", Trim(args[i]));
      if (i > 0) built += orJoin ? " OR " : " AND ";
      built += filled;
    }
  }
  std::string where;
  const std::string_view fixed = Trim(query.defParam);
  // def_param "x=0" with built "a=1" gives "WHERE x=0 AND a=1".
  if (!fixed.empty() && !built.empty()) {
    where = std::string(fixed) + " AND " + built;
  } else if (!fixed.empty()) {
    where = std::string(fixed);
  } else {
    where = built;
  }
  if (!where.empty()) sql += " WHERE " + where;
  return sql;
}

bool SplitScript(std::string_view s, const std::function<bool(std::string_view statement, int line)>& run) {
  std::string delimiter = ";";
  size_t i = 0;
  int line = 1;
  const size_t n = s.size();
  while (i < n) {
    // Between statements: blanks and comments.
    const char c = s[i];
    if (IsBlank(c)) {
      if (c == '\n') ++line;
      ++i;
      continue;
    }
    // Between statements, "--" needs no following blank.
    if (s.compare(i, 2, "--") == 0 || c == '#') {
      i = SkipToLineEnd(s, i);
      continue;
    }
    if (s.compare(i, 2, "/*") == 0 && s.compare(i, 3, "/*!") != 0) {
      i = SkipBlockComment(s, i, line);
      continue;
    }
    // "DELIMITER" must be followed on the same line by a blank that is not a newline. "DELIMITER
    // $$" makes "$$" the delimiter. An empty value keeps the old one.
    if (StartsWithNoCase(s.substr(i), "DELIMITER") && i + 9 < n && IsBlank(s[i + 9]) && s[i + 9] != '\n') {
      const size_t end = SkipToLineEnd(s, i);
      const std::string_view value = Trim(s.substr(i + 9, end - i - 9));
      if (!value.empty()) delimiter = std::string(value);
      i = end;
      continue;
    }

    const size_t start = i;
    const int startLine = line;
    size_t end = n;
    size_t next = n;
    while (i < n) {
      const char d = s[i];
      if (d == '\'' || d == '"' || d == '`') {
        i = SkipQuoted(s, i, line);
        continue;
      }
      if (DashComment(s, i) || d == '#') {
        i = SkipToLineEnd(s, i);
        continue;
      }
      if (s.compare(i, 2, "/*") == 0) {
        i = SkipBlockComment(s, i, line);
        continue;
      }
      // Reached only outside quotes and comments.
      if (s.compare(i, delimiter.size(), delimiter) == 0) {
        end = i;
        next = i + delimiter.size();
        break;
      }
      if (d == '\n') ++line;
      ++i;
    }
    // With no closing delimiter, end stays n and the rest of the script is the last statement.
    // Empty statements, as in ";;", are skipped without calling run.
    const std::string_view statement = Trim(s.substr(start, end - start));
    i = next;
    if (!statement.empty() && !run(statement, startLine)) return false;
  }
  return true;
}

}  // namespace corvana::mysql5
