// UTF-8 walking: the one decoder of the library (edit box, menus, fonts, text layout, Variant case
// mapping, key strings, byte conversion).
//
// Text is kept as the bytes it was given. A malformed byte reads as one character (U+FFFD) and the
// walk goes on at the next byte, so every byte string has a well-defined character count and every
// character boundary is a byte offset into the original text: nothing is normalised or lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvana::utf8 {

// What starts at `pos` (pos < text.size()): a well-formed character, or the longest stretch that
// begins like one and then breaks off. Well-formed is exactly Unicode's UTF-8: no stray continuation
// byte, no truncated sequence, no overlong form, no surrogate, nothing past U+10FFFF. The stretch is
// what a converter replaces by one U+FFFD; the walkers below treat every byte of it as a character of
// its own, so a count never swallows the good bytes a broken sequence runs into.
struct Sequence {
  size_t length;
  bool well_formed;
};

inline Sequence Scan(std::string_view text, size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {1, true};
  size_t len;
  // The second byte's range is what excludes overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  for (size_t k = 1; k < len; ++k) {
    if (pos + k >= text.size()) return {k, false};
    const auto c = static_cast<unsigned char>(text[pos + k]);
    if (c < low || c > high) return {k, false};
    low = 0x80, high = 0xBF;
  }
  return {len, true};
}

// Length in bytes of the character starting at `pos` (1 for a malformed byte); pos < text.size().
inline size_t CharLength(std::string_view text, size_t pos) {
  const Sequence s = Scan(text, pos);
  return s.well_formed ? s.length : 1;
}

// Decodes the character at `pos` and moves `pos` past it; a malformed byte reads as U+FFFD.
inline char32_t Decode(std::string_view text, size_t& pos) {
  const Sequence s = Scan(text, pos);
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (!s.well_formed) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = s.length == 1 ? lead : s.length == 2 ? (lead & 0x1F) : s.length == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (size_t k = 1; k < s.length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
  pos += s.length;
  return cp;
}

inline size_t CountChars(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) ++n;
  return n;
}

// Byte offset of character `index` (clamped to the end).
inline size_t ByteOffset(std::string_view text, size_t index) {
  size_t i = 0;
  for (; index > 0 && i < text.size(); --index) i += CharLength(text, i);
  return i;
}

inline void Append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace corvana::utf8
