// The library's utility component: the rendering core's operations plus the text, number, checksum,
// sorting, barcode, hashing, mail-header and frame operations of the layers above it. Every thread gets one on first use; an
// application may still install its own (or none) with InstallMyFunctions.
#pragma once

#include <corvana/render/my_functions.h>

namespace corvana {

class CorvanaFunctions : public LibraryFunctions {
 public:
  // Amounts arrive as decimal text ("-1234.5"); anything else raises 13.
  std::string AmountToWords(std::string_view amount) override;
  std::string AmountToWordsIndonesian(std::string_view amount) override;
  std::string Crc32Text(std::string_view text) override;
  void SortStrings(std::span<std::string> array, std::span<int32_t> index, int lower, int upper) override;
  void DrawCode39(Surface& surface, std::string_view caption, int x, int y, int endX, int barHeight,
                  int labelPosition) override;
  // Mail header texts and the socket frame's length bytes, as the network layer makes them.
  std::string MailDateText() override;
  std::string AttachmentName(std::string_view path, AttachmentNameForm form) override;
  std::array<uint8_t, 4> LongToBytes(int32_t value) override;
  // MD5 through OpenSSL (lower-case hex) and the MySQL-safe escaping of util/sql_text.h.
  std::unique_ptr<HashingObject> NewHashingObject() override;
};

}  // namespace corvana
