/*
 * Converts between bytes and hexadecimal text. AppendHex and BytesToHex write two digits per byte,
 * and AppendHexNumber writes a single number. HexDecoder, HexToBytes and HexToText read text that
 * may arrive in pieces and may hold white space, while HexToBytesExact accepts only digit pairs.
 */
#include <corvana/util/hex.h>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";

[[noreturn]] void ThrowBadHex(const char* what) { throw Error(kErrInvalidArgument, what, "Hex"); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

void AppendHex(std::string& out, const uint8_t* data, size_t size, HexCase letters) {
  const char* const kDigits = letters == HexCase::Upper ? kUpperDigits : kLowerDigits;
  const size_t start = out.size();
  out.resize(start + size * 2);
  char* p = out.data() + start;
  for (size_t i = 0; i < size; ++i) {
    // High nibble first: 0xAF becomes "A" then "F".
    p[2 * i] = kDigits[data[i] >> 4];
    p[2 * i + 1] = kDigits[data[i] & 0x0F];
  }
}

std::string BytesToHex(const uint8_t* data, size_t size, HexCase letters) {
  std::string out;
  AppendHex(out, data, size, letters);
  return out;
}

void AppendHexNumber(std::string& out, uint64_t value, int min_digits) {
  // Counts significant digits, at least one, so zero gives "0"; value 0x1A with min_digits 8 gives
  // "0000001A".
  int digits = 1;
  while (digits < 16 && (value >> (4 * digits)) != 0) ++digits;
  if (digits < min_digits) digits = min_digits;
  // Positions from 16 upward would shift a 64-bit value by 64 or more, which is undefined, so they
  // are written as '0' directly.
  for (int i = digits - 1; i >= 0; --i) out += i < 16 ? kUpperDigits[(value >> (4 * i)) & 0xF] : '0';
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

template <class Out>
void HexDecoder::FeedInto(std::string_view text, Out& out) {
  // pending_ survives between Feed calls, so "A" followed by "F" yields 0xAF; white space is
  // skipped even between the two digits of a pair.
  out.reserve(out.size() + text.size() / 2 + 1);
  for (char c : text) {
    const int v = HexDigitValue(c);
    if (v < 0) {
      if (IsBlank(c)) continue;
      ThrowBadHex("Invalid hexadecimal text");
    }
    if (pending_ < 0) {
      pending_ = v;
    } else {
      out.push_back(static_cast<typename Out::value_type>((pending_ << 4) | v));
      pending_ = -1;
    }
  }
}

void HexDecoder::Feed(std::string_view text, std::vector<uint8_t>& out) { FeedInto(text, out); }
void HexDecoder::Feed(std::string_view text, std::string& out) { FeedInto(text, out); }

void HexDecoder::Finish() const {
  // Must be called after the last Feed; without it a trailing lone digit would vanish silently.
  if (pending_ >= 0) ThrowBadHex("Hexadecimal text has an odd number of digits");
}

std::vector<uint8_t> HexToBytes(std::string_view text) {
  std::vector<uint8_t> out;
  HexDecoder decoder;
  decoder.Feed(text, out);
  decoder.Finish();
  return out;
}

std::string HexToText(std::string_view text) {
  std::string out;
  HexDecoder decoder;
  decoder.Feed(text, out);
  decoder.Finish();
  return out;
}

std::optional<std::vector<uint8_t>> HexToBytesExact(std::string_view text) {
  // Unlike HexDecoder, any white space or an odd length gives nullopt rather than an error.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigitValue(text[i]);
    const int low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>((high << 4) | low));
  }
  return out;
}

}  // namespace corvana
