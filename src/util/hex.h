// Hexadecimal text for bytes: the form the encryption class and the database helpers exchange.
//
// Output has no separators ("0AFF"), two digits per byte, upper-case unless a stored format wants
// lower-case (digests, binary cells of a saved recordset). Input accepts either case and skips ASCII
// white space (blanks, tabs, line breaks), so text that went through an editor or a mail body still
// reads back; any other character, or an odd number of digits, is an error rather than a silently
// shortened result. Stored values are read back exactly (HexToBytesExact): digits only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvana {

enum class HexCase { Upper, Lower };

// Appends the hexadecimal form of [data, data + size) to out.
void AppendHex(std::string& out, const uint8_t* data, size_t size, HexCase letters = HexCase::Upper);
std::string BytesToHex(const uint8_t* data, size_t size, HexCase letters = HexCase::Upper);
inline std::string BytesToHex(std::string_view bytes, HexCase letters = HexCase::Upper) {
  return BytesToHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), letters);
}

// Appends `value` in upper-case hexadecimal, with leading zeros up to `min_digits` ("&#x9;" wants
// 1, a CRC-32 text 8).
void AppendHexNumber(std::string& out, uint64_t value, int min_digits);

// Value of one hexadecimal digit, or -1.
int HexDigitValue(char c);

// Incremental reader for hexadecimal text that arrives in pieces (a file read in chunks): a digit
// left over at the end of one piece pairs with the first digit of the next.
class HexDecoder {
 public:
  // Appends the decoded bytes of `text` to out. Throws corvana::Error (5) on a character that is
  // neither a digit nor white space.
  void Feed(std::string_view text, std::vector<uint8_t>& out);
  void Feed(std::string_view text, std::string& out);
  // Throws corvana::Error (5) when an unpaired digit is left over.
  void Finish() const;

 private:
  template <class Out>
  void FeedInto(std::string_view text, Out& out);
  int pending_ = -1;
};

std::vector<uint8_t> HexToBytes(std::string_view text);
std::string HexToText(std::string_view text);

// The bytes of text made of digit pairs only (no white space); nullopt for anything else.
std::optional<std::vector<uint8_t>> HexToBytesExact(std::string_view text);

}  // namespace corvana
