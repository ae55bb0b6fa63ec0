#include <corvana/util/hex.h>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

[[noreturn]] void ThrowBadHex(const char* what) { throw Error(5, what, "Hex"); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

void AppendHex(std::string& out, const uint8_t* data, size_t size) {
  const size_t start = out.size();
  out.resize(start + size * 2);
  char* p = out.data() + start;
  for (size_t i = 0; i < size; ++i) {
    p[2 * i] = kDigits[data[i] >> 4];
    p[2 * i + 1] = kDigits[data[i] & 0x0F];
  }
}

std::string BytesToHex(const uint8_t* data, size_t size) {
  std::string out;
  AppendHex(out, data, size);
  return out;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

template <class Out>
void HexDecoder::FeedInto(std::string_view text, Out& out) {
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

}  // namespace corvana
