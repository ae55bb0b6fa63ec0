// Base64 (RFC 4648 alphabet, "=" padding) for mail attachments and binary values in text.
//
// Encoding writes either one unbroken line or MIME lines of 76 characters, each ended by CR LF
// (the last one too), as mail bodies carry them. The streaming encoder gives the same text for
// a file fed in pieces of any size as for the whole file at once, so an attachment never has to be
// held in memory.
//
// Decoding skips blanks, tabs and line breaks anywhere, accepts a final group without its
// padding, and rejects everything else (a character outside the alphabet, data after the padding,
// a lone final character) with corvana::Error 5, instead of returning a shortened result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvana {

enum class Base64Lines { Unbroken, Mime };

class Base64Encoder {
 public:
  explicit Base64Encoder(Base64Lines lines = Base64Lines::Unbroken) : lines_(lines) {}
  // Appends the text for as much of the input as forms whole groups; up to two bytes wait for
  // the next call.
  void Update(const void* data, size_t size, std::string& out);
  // Writes the last group with its padding (and, for MIME lines, the last line end).
  void Finish(std::string& out);

 private:
  void EmitLinesFrom(const uint8_t* p, size_t triples, std::string& out);
  Base64Lines lines_;
  uint8_t carry_[2] = {};
  size_t carry_size_ = 0;
  size_t column_ = 0;  // characters on the current MIME line
};

class Base64Decoder {
 public:
  void Update(std::string_view text, std::vector<uint8_t>& out);
  void Update(std::string_view text, std::string& out);
  // Throws when the text ended inside a group that cannot be completed.
  void Finish(std::vector<uint8_t>& out);
  void Finish(std::string& out);

 private:
  template <class Out>
  void Decode(std::string_view text, Out& out);
  template <class Out>
  void Flush(Out& out);
  uint32_t acc_ = 0;
  int count_ = 0;     // significant characters gathered in the current group
  int padding_ = 0;   // "=" seen; after padding only white space may follow
  bool ended_ = false;
};

std::string Base64Encode(const void* data, size_t size, Base64Lines lines = Base64Lines::Unbroken);
inline std::string Base64Encode(std::string_view bytes, Base64Lines lines = Base64Lines::Unbroken) {
  return Base64Encode(bytes.data(), bytes.size(), lines);
}
std::vector<uint8_t> Base64Decode(std::string_view text);
std::string Base64DecodeToString(std::string_view text);

}  // namespace corvana
