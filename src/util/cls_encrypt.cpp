// The record format and the salt handling are described in cls_encrypt.h; changing the header
// bytes or the key layout makes every file and text encrypted so far unreadable.
#include <corvana/util/cls_encrypt.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <corvana/platform/error.h>
#include <corvana/util/crypto_provider.h>
#include <corvana/util/hex.h>

namespace corvana {

namespace {

// Input that begins with these bytes and is long enough is read as a salted record. Any other
// input is decrypted whole with the unsalted key.
constexpr uint8_t kHeader[8] = {'C', 'V', 'R', 'C', '4', 0x00, 0x01, 0x10};
constexpr size_t kSaltSize = 16;
// The header and the salt come before the cipher text: 24 bytes in all.
constexpr size_t kRecordHead = sizeof kHeader + kSaltSize;
constexpr size_t kKeySize = 16;
// Files are processed in 1 MiB blocks.
constexpr size_t kFileBlock = size_t{1} << 20;

struct Key {
  // Room for the key with the salt appended. size is 16 without a salt and 32 with one.
  uint8_t bytes[kKeySize + kSaltSize];
  size_t size;
};

// The first kKeySize bytes of the password's SHA-1 digest, followed by the salt when one is given.
Key DeriveKey(const CryptoProvider& provider, std::string_view password, const uint8_t* salt) {
  const auto digest = provider.Sha1(password.data(), password.size());
  Key key{};
  std::memcpy(key.bytes, digest.data(), kKeySize);
  key.size = kKeySize;
  if (salt != nullptr) {
    std::memcpy(key.bytes + kKeySize, salt, kSaltSize);
    key.size += kSaltSize;
  }
  return key;
}

bool IsRecord(const uint8_t* data, size_t size) {
  // Input shorter than the header plus the salt is never a record, even if it starts with the
  // header bytes.
  return size >= kRecordHead && std::memcmp(data, kHeader, sizeof kHeader) == 0;
}

// Fills record[0, kRecordHead) with the header and a new salt and returns the key stream to
// encrypt the rest with.
Rc4Stream BeginRecord(const CryptoProvider& provider, std::string_view password, uint8_t* record) {
  std::memcpy(record, kHeader, sizeof kHeader);
  // The key is derived before the salt is drawn, the order in which the steps can fail.
  const auto digest = provider.Sha1(password.data(), password.size());
  // A new random salt is written straight into the record after the header.
  provider.Random(record + sizeof kHeader, kSaltSize);
  Key key{};
  std::memcpy(key.bytes, digest.data(), kKeySize);
  std::memcpy(key.bytes + kKeySize, record + sizeof kHeader, kSaltSize);
  key.size = kKeySize + kSaltSize;
  // The key bytes are passed to the stream here. The stream is then applied to the following bytes
  // in order.
  return Rc4Stream(provider, key.bytes, key.size, Rc4Direction::Encrypt);
}

// Key stream for reading `head` (the first bytes of the input, at least kRecordHead of them when
// the input is that long); `skip` is set to the number of header bytes to drop.
Rc4Stream BeginOpen(const CryptoProvider& provider, std::string_view password, const uint8_t* head, size_t head_size,
                    size_t& skip) {
  const bool record = IsRecord(head, head_size);
  // Without a record header, nothing is skipped and all the input is cipher text.
  skip = record ? kRecordHead : 0;
  const Key key = DeriveKey(provider, password, record ? head + sizeof kHeader : nullptr);
  return Rc4Stream(provider, key.bytes, key.size, Rc4Direction::Decrypt);
}

template <class Out>
Out Seal(const CryptoProvider& provider, const uint8_t* data, size_t size, std::string_view password) {
  // A zeroed buffer for the header and the payload, which BeginRecord fills from the front.
  Out out(kRecordHead + size, 0);
  auto* record = reinterpret_cast<uint8_t*>(out.data());
  Rc4Stream rc4 = BeginRecord(provider, password, record);
  // Empty input still produces a 24-byte record holding the header and the salt.
  if (size > 0) {
    // The payload is copied after the header and encrypted in place.
    std::memcpy(record + kRecordHead, data, size);
    rc4.Apply(record + kRecordHead, size);
  }
  return out;
}

template <class Out>
Out Open(const CryptoProvider& provider, const uint8_t* data, size_t size, std::string_view password) {
  size_t skip = 0;
  Rc4Stream rc4 = BeginOpen(provider, password, data, size, skip);
  // The bytes after the header are copied and then decrypted in place.
  Out out(data + skip, data + size);
  rc4.Apply(reinterpret_cast<uint8_t*>(out.data()), out.size());
  return out;
}

const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// ---- files -----------------------------------------------------------------------------------

[[noreturn]] void ThrowFileError(int number, const char* text, const std::string& path) {
  // The message names the path that failed.
  throw Error(number, std::string(text) + ": " + path, "CLS_Encrypt");
}

class SourceFile {
 public:
  explicit SourceFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      // A missing file or directory gets its own error number. Other failures, such as a denied
      // permission, get the access error.
      if (errno == ENOENT || errno == ENOTDIR) ThrowFileError(kErrNoSuchFile, "File not found", path);
      ThrowFileError(kErrPathAccess, "Path/File access error", path);
    }
  }
  ~SourceFile() { ::close(fd_); }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Fills as much of buf as the file still has; 0 at the end.
  size_t Read(uint8_t* buf, size_t size) {
    size_t got = 0;
    // read may return fewer bytes than asked for, so it is repeated until the buffer is full or
    // the file ends. Interrupted calls are retried.
    while (got < size) {
      const ssize_t n = ::read(fd_, buf + got, size - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowFileError(kErrDeviceIO, "Device I/O error", path_);
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return got;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

mode_t CurrentUmask() {
  // /proc keeps the process's umask readable without the umask(2) set-and-restore race.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The Umask line holds an octal value, such as "Umask:\t0022".
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  // Falls back to 022 when /proc cannot be read or has no Umask line.
  return 022;
}

// Writes beside the destination and renames over it on Commit; destroyed uncommitted, it removes
// its temporary file and leaves the destination as it was.
class DestFile {
 public:
  // mkostemp replaces the trailing XXXXXX of temp_ in place. The temporary file sits beside the
  // destination, so the later rename stays within one directory.
  explicit DestFile(const std::string& path) : path_(path), temp_(path + ".XXXXXX") {
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) ThrowFileError(kErrPathAccess, "Path/File access error", path_);
    ::fchmod(fd_, 0666 & ~CurrentUmask());
  }
  ~DestFile() {
    // fd_ is -1 after Commit, so a committed file is never unlinked here.
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlink(temp_.c_str());
    }
  }
  DestFile(const DestFile&) = delete;
  DestFile& operator=(const DestFile&) = delete;

  void Write(const void* data, size_t size) {
    auto p = static_cast<const uint8_t*>(data);
    while (size > 0) {
      // A partial write is continued from where it stopped.
      const ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowFileError(kErrDeviceIO, "Device I/O error", path_);
      }
      p += n;
      size -= static_cast<size_t>(n);
    }
  }
  void Write(std::string_view s) { Write(s.data(), s.size()); }

  void Commit() {
    const int fd = fd_;
    // fd_ is cleared before anything can fail, so the destructor neither closes nor unlinks again.
    // The failure paths below unlink the temporary file themselves.
    fd_ = -1;
    if (::close(fd) != 0) {
      ::unlink(temp_.c_str());
      ThrowFileError(kErrDeviceIO, "Device I/O error", path_);
    }
    // rename replaces an existing destination in one step, so readers see either the old file or
    // the new one.
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
      ::unlink(temp_.c_str());
      ThrowFileError(kErrPathAccess, "Path/File access error", path_);
    }
  }

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

// Cipher-text bytes of a source file, read raw or decoded from hexadecimal text.
class CipherReader {
 public:
  CipherReader(SourceFile& file, bool hex) : file_(file), hex_(hex), raw_(kFileBlock) {}

  // Appends the next block to out; false at the end of the file.
  bool Next(std::vector<uint8_t>& out) {
    // Each call reads up to one block of raw file bytes.
    const size_t n = file_.Read(raw_.data(), raw_.size());
    if (n == 0) {
      // At the end of the file the hex decoder's Finish is called before false is returned.
      if (hex_) decoder_.Finish();
      return false;
    }
    if (hex_) decoder_.Feed(std::string_view(reinterpret_cast<const char*>(raw_.data()), n), out);
    else out.insert(out.end(), raw_.begin(), raw_.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
  }

 private:
  SourceFile& file_;
  bool hex_;
  std::vector<uint8_t> raw_;
  HexDecoder decoder_;
};

}  // namespace

CLS_Encrypt::CLS_Encrypt() : provider_(std::make_unique<CryptoProvider>()) {}
CLS_Encrypt::~CLS_Encrypt() = default;
CLS_Encrypt::CLS_Encrypt(CLS_Encrypt&&) noexcept = default;
CLS_Encrypt& CLS_Encrypt::operator=(CLS_Encrypt&&) noexcept = default;

std::string CLS_Encrypt::EncryptString(std::string_view Text, std::string_view Password, bool bHexOutput) {
  auto record = Seal<std::string>(*provider_, Bytes(Text), Text.size(), Password);
  // Hex output is the record's bytes written as hexadecimal text.
  return bHexOutput ? BytesToHex(record) : record;
}

std::string CLS_Encrypt::DecryptString(std::string_view Text, std::string_view Password, bool bHexInput) {
  if (bHexInput) {
    // Hex input is turned back into bytes first, then opened like raw input.
    const std::string cipher = HexToText(Text);
    return Open<std::string>(*provider_, Bytes(cipher), cipher.size(), Password);
  }
  return Open<std::string>(*provider_, Bytes(Text), Text.size(), Password);
}

std::vector<uint8_t> CLS_Encrypt::EncryptByteArray(const std::vector<uint8_t>& arrByteArray, std::string_view Password,
                                                   bool bHexOutput) {
  auto record = Seal<std::vector<uint8_t>>(*provider_, arrByteArray.data(), arrByteArray.size(), Password);
  if (!bHexOutput) return record;
  const std::string hex = BytesToHex(record.data(), record.size());
  // The hex digits are returned as their character bytes.
  return std::vector<uint8_t>(hex.begin(), hex.end());
}

std::vector<uint8_t> CLS_Encrypt::DecryptByteArray(const std::vector<uint8_t>& arrByteArray, std::string_view Password,
                                                   bool bHexInput) {
  if (bHexInput) {
    const auto cipher = HexToBytes(std::string_view(reinterpret_cast<const char*>(arrByteArray.data()), arrByteArray.size()));
    return Open<std::vector<uint8_t>>(*provider_, cipher.data(), cipher.size(), Password);
  }
  return Open<std::vector<uint8_t>>(*provider_, arrByteArray.data(), arrByteArray.size(), Password);
}

void CLS_Encrypt::EncryptFile(const std::string& SourceFile, const std::string& DestFile, std::string_view Password,
                              bool bHexOutput) {
  // The source is opened first, so a missing source leaves no temporary file behind.
  corvana::SourceFile source(SourceFile);
  corvana::DestFile dest(DestFile);
  uint8_t head[kRecordHead];
  // The header and the salt are written before any cipher text, as raw bytes or as hex.
  Rc4Stream rc4 = BeginRecord(*provider_, Password, head);
  std::string hex;
  if (bHexOutput) {
    AppendHex(hex, head, sizeof head);
    dest.Write(hex);
  } else {
    dest.Write(head, sizeof head);
  }
  std::vector<uint8_t> block(kFileBlock);
  // Reads until Read returns 0. Each block continues the same key stream.
  while (const size_t n = source.Read(block.data(), block.size())) {
    rc4.Apply(block.data(), n);
    if (bHexOutput) {
      // The hex buffer is reused for every block.
      hex.clear();
      AppendHex(hex, block.data(), n);
      dest.Write(hex);
    } else {
      dest.Write(block.data(), n);
    }
  }
  // Runs only after every block is written. An exception before this point leaves the destination
  // as it was.
  dest.Commit();
}

void CLS_Encrypt::DecryptFile(const std::string& SourceFile, const std::string& DestFile, std::string_view Password,
                              bool bHexInput) {
  corvana::SourceFile source(SourceFile);
  corvana::DestFile dest(DestFile);
  CipherReader reader(source, bHexInput);
  std::vector<uint8_t> block;
  block.reserve(kFileBlock);
  // The format is decided on the first kRecordHead bytes, which a short hex block may not hold.
  bool more = true;
  // Blocks are gathered until there are at least 24 bytes or the input ends.
  while (block.size() < kRecordHead && (more = reader.Next(block))) {
  }
  size_t skip = 0;
  // An input shorter than the header is decrypted whole with the unsalted key.
  Rc4Stream rc4 = BeginOpen(*provider_, Password, block.data(), block.size(), skip);
  size_t from = skip;
  while (true) {
    // The first pass starts after the header. Later blocks start at 0.
    if (block.size() > from) {
      rc4.Apply(block.data() + from, block.size() - from);
      dest.Write(block.data() + from, block.size() - from);
    }
    // When more is false, the last block has already been written.
    if (!more) break;
    block.clear();
    from = 0;
    more = reader.Next(block);
  }
  dest.Commit();
}

// These conversions only pass through to the hex helpers.
std::string CLS_Encrypt::StringToHex(std::string_view Text) { return BytesToHex(Text); }
std::string CLS_Encrypt::HexToString(std::string_view Hex) { return HexToText(Hex); }
std::string CLS_Encrypt::ByteArrayToHex(const std::vector<uint8_t>& Bytes) { return BytesToHex(Bytes.data(), Bytes.size()); }
std::vector<uint8_t> CLS_Encrypt::HexToByteArray(std::string_view Hex) { return HexToBytes(Hex); }

}  // namespace corvana
