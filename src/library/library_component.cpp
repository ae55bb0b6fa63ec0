/*
 * Implements CorvanaFunctions, the library's default component, by routing each call to the util,
 * net and render helpers, and registers it when the file is initialized. Text amounts are parsed
 * with Amount::FromText before being spelled out, SortStrings adapts spans to the vectors
 * SortArray works on, and hashing objects use OpenSSL's one-shot digest.
 */
#include <corvana/library/library_component.h>

#include <openssl/evp.h>

#include <vector>

#include <corvana/net/frame.h>
#include <corvana/net/mail_message.h>
#include <corvana/platform/error.h>
#include <corvana/render/barcode39.h>
#include <corvana/util/checksum.h>
#include <corvana/util/hex.h>
#include <corvana/util/number_words.h>
#include <corvana/util/sort_array.h>
#include <corvana/util/sql_text.h>

namespace corvana {

std::string CorvanaFunctions::AmountToWords(std::string_view amount) { return AmountToWord(Amount::FromText(amount)); }

std::string CorvanaFunctions::AmountToWordsIndonesian(std::string_view amount) {
  return Terbilang(Amount::FromText(amount));
}

std::string CorvanaFunctions::Crc32Text(std::string_view text) { return CRC32FromString(text); }

void CorvanaFunctions::SortStrings(std::span<std::string> array, std::span<int32_t> index, int lower, int upper) {
  // The strings are moved out rather than copied, so the array holds moved-from values until they
  // are written back below.
  std::vector<std::string> keys(std::make_move_iterator(array.begin()), std::make_move_iterator(array.end()));
  std::vector<int32_t> positions(index.begin(), index.end());
  try {
    SortArray(keys, positions, lower, upper);
  } catch (...) {
    std::move(keys.begin(), keys.end(), array.begin());
    throw;
  }
  std::move(keys.begin(), keys.end(), array.begin());
  std::copy(positions.begin(), positions.end(), index.begin());
}

void CorvanaFunctions::DrawCode39(Surface& surface, std::string_view caption, int x, int y, int endX, int barHeight,
                                  int labelPosition) {
  // Every coordinate is narrowed to int16_t without a range check, and labelPosition is cast
  // directly to LabelBarcodePosition.
  GenerateBarcode39(surface, caption, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(endX),
                    static_cast<int16_t>(barHeight), static_cast<LabelBarcodePosition>(labelPosition));
}

std::string CorvanaFunctions::MailDateText() { return corvana::MailDateText(); }

std::string CorvanaFunctions::AttachmentName(std::string_view path, AttachmentNameForm form) {
  // Any form other than ContentName yields the file-name form.
  return form == AttachmentNameForm::ContentName ? AttachmentContentName(path) : AttachmentFileName(path);
}

std::array<uint8_t, 4> CorvanaFunctions::LongToBytes(int32_t value) { return LongToFourBytes(value); }

namespace {

class LibraryHashingObject : public HashingObject {
 public:
  std::string MD5(std::string_view text) override {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest returns 1 on success; any other result raises kErrInvalidArgument instead of
    // returning an empty hash. For MD5, length comes back as 16, which gives 32 lower-case hex
    // characters.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
      throw Error(kErrInvalidArgument, "MD5 is not available", "HashingObject");
    }
    return BytesToHex(digest, length, HexCase::Lower);
  }
  std::string EscapeString(std::string_view text) override { return corvana::EscapeString(text); }
};

// Every thread's component is this one unless the application installs another.
const bool kRegistered = [] {
  // This runs when the namespace-scope constant is initialized. kRegistered itself is never read,
  // and each factory call makes a new CorvanaFunctions.
  SetLibraryFunctionsFactory([] { return std::make_shared<CorvanaFunctions>(); });
  return true;
}();

}  // namespace

// Each call returns a new hashing object owned by the caller.
std::unique_ptr<HashingObject> CorvanaFunctions::NewHashingObject() { return std::make_unique<LibraryHashingObject>(); }

}  // namespace corvana
