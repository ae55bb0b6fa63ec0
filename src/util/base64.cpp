/*
 * Turns bytes into Base64 text and back, in pieces. Encoding: Base64Encoder::Update keeps up to
 * two leftover bytes in carry_ and passes whole three-byte groups to EmitLinesFrom, which writes
 * them through a table of character pairs and, for MIME output, ends each 76-character line with
 * CR LF. Finish pads the last group. Decoding: Base64Decoder::Decode takes four clean characters
 * at a time through four shifted lookup tables, and otherwise goes one character at a time,
 * keeping acc_, count_, padding_ and ended_ between calls. Flush writes an unpadded final group.
 * Call Update any number of times, then Finish, which resets the object so it can be used again.
 */
#include <corvana/util/base64.h>

#include <array>
#include <cstring>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

// A six-bit value from 0 to 63 indexes its character.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kMimeLine = 76;
// All bits set: it is greater than any 24-bit group, so a single bad entry in an OR pushes the
// result above 0xFFFFFF.
constexpr uint32_t kBad = 0xFFFFFFFFu;

// Two output characters per 12 input bits: one table load per half of a group.
struct Pair {
  char c[2];
};
constexpr std::array<Pair, 4096> MakePairs() {
  std::array<Pair, 4096> t{};
  // Entry i holds the characters for the high and the low six bits of a 12-bit value: i = 1 gives
  // "AB", and i = 0xFFF gives "//".
  for (size_t i = 0; i < 4096; ++i) t[i] = Pair{{kAlphabet[i >> 6], kAlphabet[i & 63]}};
  return t;
}
constexpr auto kPairs = MakePairs();

// Each table places a character's six bits where they belong in a 24-bit group; a character
// outside the alphabet sets all bits, so one OR of four loads tells whether a group is clean.
constexpr std::array<uint32_t, 256> MakeDecode(int shift) {
  std::array<uint32_t, 256> t{};
  for (auto& v : t) v = kBad;
  for (uint32_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i << shift;
  return t;
}
constexpr auto kDec0 = MakeDecode(18);
constexpr auto kDec1 = MakeDecode(12);
constexpr auto kDec2 = MakeDecode(6);
constexpr auto kDec3 = MakeDecode(0);

void EncodeTriples(const uint8_t* in, size_t triples, char* out) {
  for (size_t i = 0; i < triples; ++i, in += 3, out += 4) {
    const uint32_t v = (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    // For the bytes 'M' 'a' 'n', v = 0x4D616E. The pair 0x4D6 gives "TW" and the pair 0x16E gives
    // "Fu", so the output is "TWFu".
    std::memcpy(out, kPairs[v >> 12].c, 2);
    std::memcpy(out + 2, kPairs[v & 0xFFF].c, 2);
  }
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void ThrowBadBase64(const char* what) { throw Error(kErrInvalidArgument, what, "Base64"); }

}  // namespace

void Base64Encoder::EmitLinesFrom(const uint8_t* p, size_t triples, std::string& out) {
  if (triples == 0) return;
  // Unbroken output tracks no column, so every group is encoded directly.
  if (lines_ == Base64Lines::Unbroken) {
    const size_t at = out.size();
    out.resize(at + triples * 4);
    EncodeTriples(p, triples, out.data() + at);
    return;
  }
  const size_t at = out.size();
  // Upper bound: every character plus a line end for each line that may be completed.
  out.resize(at + triples * 4 + (triples * 4 / kMimeLine + 1) * 2);
  char* w = out.data() + at;
  while (triples > 0) {
    // column_ only grows in steps of 4 and is always below 76 here, so room is at least 1 and the
    // loop always makes progress. At column 68, room is 2.
    const size_t room = (kMimeLine - column_) / 4;
    const size_t k = triples < room ? triples : room;
    EncodeTriples(p, k, w);
    p += k * 3;
    w += k * 4;
    triples -= k;
    column_ += k * 4;
    // Exact equality is enough because 76 is 19 groups of four characters.
    if (column_ == kMimeLine) {
      *w++ = '\r';
      *w++ = '\n';
      column_ = 0;
    }
  }
  // Drops the slack of the upper-bound resize.
  out.resize(static_cast<size_t>(w - out.data()));
}

void Base64Encoder::Update(const void* data, size_t size, std::string& out) {
  auto p = static_cast<const uint8_t*>(data);
  // Bytes carried from the previous call are completed first, so a group can straddle two calls.
  if (carry_size_ > 0) {
    while (carry_size_ < 3 && size > 0) {
      if (carry_size_ < 2) {
        carry_[carry_size_++] = *p++;
        --size;
        continue;
      }
      // The third byte completes the carried group, which is emitted alone so that line breaking
      // stays in step.
      const uint8_t group[3] = {carry_[0], carry_[1], *p++};
      --size;
      carry_size_ = 0;
      EmitLinesFrom(group, 1, out);
      break;
    }
    // The input ran out before the carried group was complete, and the bytes keep waiting.
    if (carry_size_ > 0) return;
  }
  const size_t triples = size / 3;
  EmitLinesFrom(p, triples, out);
  p += triples * 3;
  // 0, 1 or 2 bytes are left over for the next call or for Finish.
  carry_size_ = size - triples * 3;
  for (size_t i = 0; i < carry_size_; ++i) carry_[i] = p[i];
}

void Base64Encoder::Finish(std::string& out) {
  if (carry_size_ > 0) {
    // Missing bytes count as zero. One byte gives two characters and "==", and two bytes give
    // three characters and "=".
    const uint32_t v = (uint32_t(carry_[0]) << 16) | (carry_size_ == 2 ? uint32_t(carry_[1]) << 8 : 0);
    char group[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63],
                     carry_size_ == 2 ? kAlphabet[(v >> 6) & 63] : '=', '='};
    out.append(group, 4);
    column_ += 4;
  }
  // An output length that is an exact multiple of 76 already got its CR LF in EmitLinesFrom, so
  // only a partly filled last line needs one here.
  if (lines_ == Base64Lines::Mime && column_ > 0) out += "\r\n";
  carry_size_ = 0;
  column_ = 0;
}

template <class Out>
void Base64Decoder::Decode(std::string_view text, Out& out) {
  const size_t base = out.size();
  // Three bytes for each four characters, plus three for a group begun in an earlier call. The
  // final resize trims the surplus.
  out.resize(base + text.size() / 4 * 3 + 3);
  auto* const begin = reinterpret_cast<uint8_t*>(out.data());
  uint8_t* w = begin + base;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  try {
    while (i < n) {
      // The fast path runs only at a group boundary with no padding seen.
      if (count_ == 0 && padding_ == 0 && !ended_) {
        while (i + 4 <= n) {
          const uint32_t x = kDec0[s[i]] | kDec1[s[i + 1]] | kDec2[s[i + 2]] | kDec3[s[i + 3]];
          // A blank, an '=' or a foreign character among the four makes x exceed 24 bits. The slow
          // path then takes over at this position.
          if (x > 0xFFFFFF) break;
          w[0] = static_cast<uint8_t>(x >> 16);
          w[1] = static_cast<uint8_t>(x >> 8);
          w[2] = static_cast<uint8_t>(x);
          w += 3;
          i += 4;
        }
        if (i >= n) break;
      }
      // One character at a time across line breaks, padding and group boundaries between calls.
      const unsigned char c = s[i++];
      if (IsBlank(c)) continue;
      if (ended_) ThrowBadBase64("Base64 text continues after its padding");
      if (c == '=') {
        // A group needs two data characters before its padding: "QQ==" is accepted, "Q===" is not.
        if (count_ < 2) ThrowBadBase64("Misplaced padding in Base64 text");
        if (++padding_ + count_ == 4) {
          const size_t bytes = static_cast<size_t>(count_ - 1);
          // Left-aligns the gathered bits as if the padding were zeros. For "QQ==", count_ is 2,
          // acc_ is shifted by 12 and one byte is written.
          acc_ <<= 6 * (4 - count_);
          for (size_t k = 0; k < bytes; ++k) *w++ = static_cast<uint8_t>(acc_ >> (16 - 8 * k));
          count_ = 0;
          acc_ = 0;
          ended_ = true;
        }
        continue;
      }
      // kDec3 has a shift of 0, so v is the plain value 0 to 63, or kBad.
      const uint32_t v = kDec3[c];
      if (v == kBad) ThrowBadBase64("Invalid character in Base64 text");
      // A data character after an '=' in the same group, as in "QQ=Q".
      if (padding_ > 0) ThrowBadBase64("Misplaced padding in Base64 text");
      acc_ = (acc_ << 6) | v;
      if (++count_ == 4) {
        w[0] = static_cast<uint8_t>(acc_ >> 16);
        w[1] = static_cast<uint8_t>(acc_ >> 8);
        w[2] = static_cast<uint8_t>(acc_);
        w += 3;
        count_ = 0;
        acc_ = 0;
      }
    }
  } catch (...) {
    // The caller's buffer goes back to its size before this call.
    out.resize(base);
    throw;
  }
  out.resize(static_cast<size_t>(w - begin));
}

template <class Out>
void Base64Decoder::Flush(Out& out) {
  // One character holds only six bits, less than a byte. The decoder is reset first so it can
  // still be used after the throw.
  if (count_ == 1) {
    *this = Base64Decoder{};
    ThrowBadBase64("Base64 text ends inside a group");
  }
  // An unpadded final group of two characters gives one byte, and one of three characters gives
  // two.
  if (count_ > 1) {
    acc_ <<= 6 * (4 - count_);
    for (int k = 0; k < count_ - 1; ++k) out.push_back(static_cast<typename Out::value_type>(acc_ >> (16 - 8 * k)));
  }
  *this = Base64Decoder{};
}

void Base64Decoder::Update(std::string_view text, std::vector<uint8_t>& out) { Decode(text, out); }
void Base64Decoder::Update(std::string_view text, std::string& out) { Decode(text, out); }
void Base64Decoder::Finish(std::vector<uint8_t>& out) { Flush(out); }
void Base64Decoder::Finish(std::string& out) { Flush(out); }

std::string Base64Encode(const void* data, size_t size, Base64Lines lines) {
  std::string out;
  // Four characters per started triple, plus CR LF for each started 57-byte line, since 57 bytes
  // fill 76 characters.
  out.reserve((size + 2) / 3 * 4 + (lines == Base64Lines::Mime ? ((size + 56) / 57) * 2 : 0));
  Base64Encoder encoder(lines);
  encoder.Update(data, size, out);
  encoder.Finish(out);
  return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
  std::vector<uint8_t> out;
  Base64Decoder decoder;
  decoder.Update(text, out);
  decoder.Finish(out);
  return out;
}

std::string Base64DecodeToString(std::string_view text) {
  std::string out;
  Base64Decoder decoder;
  decoder.Update(text, out);
  decoder.Finish(out);
  return out;
}

}  // namespace corvana
