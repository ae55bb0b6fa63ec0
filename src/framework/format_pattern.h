// The lexical rules every Format pattern shares: what is quoted or escaped, how a case-blind word
// is matched, and the AM/PM markers (which decide both whether a pattern is a date pattern and how
// the hour is shown).
#pragma once

#include <cstddef>
#include <string_view>

#include <corvana/platform/utf8.h>

namespace corvana::format_pattern {

// Calls visit(index, char) for every character of the pattern that is not quoted or escaped, and
// literal(text) for quoted and escaped text, in order.
template <class Visit, class Literal>
void ScanPattern(std::string_view s, Visit&& visit, Literal&& literal) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      const size_t end = s.find('"', i + 1);
      literal(s.substr(i + 1, (end == std::string_view::npos ? s.size() : end) - i - 1));
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (c == '\\') {
      if (i + 1 < s.size()) {
        const size_t n = utf8::CharLength(s, i + 1);
        literal(s.substr(i + 1, n));
        i += 1 + n;
      } else {
        ++i;
      }
    } else {
      i = visit(i);
    }
  }
}

// Whether `word` (lower case) stands at i, the pattern's letters compared case-blind.
inline bool StartsWithNoCase(std::string_view s, size_t i, std::string_view word) {
  if (s.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    char c = s[i + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != word[k]) return false;
  }
  return true;
}

// Length of an AM/PM marker at i ("am/pm", "a/p", "ampm"), 0 when there is none.
inline size_t MeridiemLength(std::string_view s, size_t i) {
  if (StartsWithNoCase(s, i, "am/pm")) return 5;
  if (StartsWithNoCase(s, i, "ampm")) return 4;
  if (StartsWithNoCase(s, i, "a/p")) return 3;
  return 0;
}

}  // namespace corvana::format_pattern
