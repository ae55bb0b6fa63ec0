// CLS_Encrypt: password encryption of text, byte arrays and files with RC4 under a key derived from
// the SHA-1 hash of the password, as the platform's cryptographic provider derives it.
//
// Key: the SHA-1 hash of the password's bytes (UTF-8); its first 16 bytes are the 128-bit RC4 key.
// A salt, when there is one, is appended to those 16 bytes, and the whole is the RC4 key (this is
// what setting a salt on a provider's RC4 key does).
//
// Output format ("version 1"), what every Encrypt* member writes:
//
//   offset  size  content
//   0       5     "CVRC4" (43 56 52 43 34)
//   5       1     00
//   6       1     01        format version
//   7       1     10        salt length (16)
//   8       16    salt: random bytes, new for every encryption
//   24      n     the plain bytes XORed with the RC4 key stream of key = SHA1(password)[0..15] + salt
//
// With the hexadecimal flag the whole record, header included, is written as upper-case hex digits
// without separators (so hex output is 48 + 2n characters).
//
// Why the salt travels with the data: a salt kept only inside the object that made it would make
// the cipher text unreadable to any other object and to the same program after a restart. Here the
// salt is read back from the record, so any CLS_Encrypt given the same password decrypts it.
//
// Decryption reads a record as version 1 when it is at least 24 bytes long and its first 8 bytes
// are exactly the header above. Anything else is read as the provider's plain form: RC4 with
// key = SHA1(password)[0..15] and no salt over the whole input, which is what data encrypted with
// the provider's defaults looks like. Such data keeps decrypting. (A plain cipher text that happens
// to begin with those 8 bytes, a chance of one in 2^64, would be misread.)
//
// RC4 has no integrity check: a wrong password gives wrong bytes, not an error. Decrypted length
// always equals the cipher text's length (less the 24 header bytes for version 1).
//
// Files are streamed in blocks of 1 MiB and written to a temporary file beside the destination that
// replaces it only when everything succeeded, so a failure leaves any old destination untouched and
// a file can be encrypted onto itself.
//
// Failing provider steps raise corvana::Error with the step's fixed description (crypto_provider.h).
// Files that cannot be read or written raise 53 "File not found", 75 "Path/File access error" or
// 57 "Device I/O error", followed by the path; malformed hexadecimal input raises 5.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvana {

class CryptoProvider;

class CLS_Encrypt {
 public:
  CLS_Encrypt();
  ~CLS_Encrypt();
  CLS_Encrypt(CLS_Encrypt&&) noexcept;
  CLS_Encrypt& operator=(CLS_Encrypt&&) noexcept;

  std::string EncryptString(std::string_view Text, std::string_view Password, bool bHexOutput = false);
  std::string DecryptString(std::string_view Text, std::string_view Password, bool bHexInput = false);
  // With the hex flag the byte array holds the hexadecimal text's characters.
  std::vector<uint8_t> EncryptByteArray(const std::vector<uint8_t>& arrByteArray, std::string_view Password,
                                        bool bHexOutput = false);
  std::vector<uint8_t> DecryptByteArray(const std::vector<uint8_t>& arrByteArray, std::string_view Password,
                                        bool bHexInput = false);
  void EncryptFile(const std::string& SourceFile, const std::string& DestFile, std::string_view Password,
                   bool bHexOutput = false);
  void DecryptFile(const std::string& SourceFile, const std::string& DestFile, std::string_view Password,
                   bool bHexInput = false);

  static std::string StringToHex(std::string_view Text);
  static std::string HexToString(std::string_view Hex);
  static std::string ByteArrayToHex(const std::vector<uint8_t>& Bytes);
  static std::vector<uint8_t> HexToByteArray(std::string_view Hex);

 private:
  std::unique_ptr<CryptoProvider> provider_;
};

}  // namespace corvana
