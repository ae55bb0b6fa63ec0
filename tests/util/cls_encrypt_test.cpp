/*
 * Tests CLS_Encrypt's encryption of strings, byte arrays and files, and the Rc4Stream and
 * CryptoProvider beneath it. Every record is a 24-byte prefix followed by one cipher byte per
 * plain byte, and the hex form is twice as long. The prefix is an 8-byte header that stays the
 * same, then a 16-byte salt drawn anew on each call. Decryption is checked on records from other
 * objects, on records built independently and on unsalted data. File tests work in a per-test
 * temporary directory and check that failures leave the destination and the directory unchanged.
 */
#include <corvana/util/cls_encrypt.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <corvana/platform/error.h>
#include <corvana/util/crypto_provider.h>
#include <corvana/util/hex.h>

namespace corvana {
namespace {

namespace fs = std::filesystem;

TEST(Rc4, MatchesTheKnownVector) {
  CryptoProvider provider;
  std::string text = "Plaintext";
  // The key is the three characters of the literal, without its terminator.
  Rc4Stream rc4(provider, reinterpret_cast<const uint8_t*>("Key"), 3, Rc4Direction::Encrypt);
  rc4.Apply(reinterpret_cast<uint8_t*>(text.data()), text.size());
  // Apply works in place, so the buffer now holds the cipher bytes, compared in uppercase hex.
  EXPECT_EQ(BytesToHex(text), "BBF316E8D940AF0AD3");
}

TEST(Rc4, PrivateProviderLeavesTheProgramsOpenSslAlone) {
  CryptoProvider provider;
  // One encryption first, so the library's own RC4 setup has already run before the program's
  // default context is probed.
  CLS_Encrypt().EncryptString("x", "y");
  // RC4 lives only in the legacy provider, which the program's default context must not have.
  // The test reaches the program's OpenSSL through the dynamic linker, as a host program would
  // see it, since only the library links OpenSSL.
  using Fetch = void* (*)(void*, const char*, const char*);
  using Free = void (*)(void*);
  using ClearErrors = void (*)();
  auto fetch = reinterpret_cast<Fetch>(dlsym(RTLD_DEFAULT, "EVP_CIPHER_fetch"));
  auto free_cipher = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "EVP_CIPHER_free"));
  auto clear_errors = reinterpret_cast<ClearErrors>(dlsym(RTLD_DEFAULT, "ERR_clear_error"));
  ASSERT_TRUE(fetch && free_cipher && clear_errors);
  // A null context means the program's default one. RC4 must be missing there, while AES-128-CBC
  // must be found. This shows the null result comes from the missing provider, not from a broken
  // lookup.
  void* rc4 = fetch(nullptr, "RC4", nullptr);
  EXPECT_EQ(rc4, nullptr);
  free_cipher(rc4);
  // The failed fetch leaves an entry on OpenSSL's error queue. Clearing it keeps it out of later
  // checks.
  clear_errors();
  void* aes = fetch(nullptr, "AES-128-CBC", nullptr);
  EXPECT_NE(aes, nullptr);
  free_cipher(aes);
}

TEST(Rc4, KeyOutsideRc4LimitsReportsTheKeyStep) {
  CryptoProvider provider;
  // 257 bytes is one more than RC4 allows for a key, so construction fails at the key step.
  std::vector<uint8_t> key(257, 1);
  try {
    Rc4Stream rc4(provider, key.data(), key.size(), Rc4Direction::Encrypt);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.Description(), "DLL error code shown above. Could not create a session key (CryptDeriveKey API)");
  }
}

class EncryptTest : public ::testing::Test {
 protected:
  CLS_Encrypt a;
  CLS_Encrypt b;
};

TEST_F(EncryptTest, TextRoundTripsAcrossObjectsInBothForms) {
  const std::string texts[] = {"", "x", "Attack at dawn", std::string("\0bin\xFF\0", 6), std::string(10000, 'z')};
  for (const auto& text : texts) {
    for (bool hex : {false, true}) {
      const std::string cipher = a.EncryptString(text, "s3cret", hex);
      // The 24-byte prefix comes before the cipher. For example, "x" gives 25 raw bytes or 50 hex
      // characters, and the empty text still gives the 24-byte prefix.
      EXPECT_EQ(cipher.size(), (24 + text.size()) * (hex ? 2 : 1));
      EXPECT_EQ(b.DecryptString(cipher, "s3cret", hex), text);
      // A fresh object decrypts as well, so decryption needs no state kept from the encrypting
      // object.
      EXPECT_EQ(CLS_Encrypt().DecryptString(cipher, "s3cret", hex), text);
      EXPECT_EQ(a.DecryptString(cipher, "s3cret", hex), text);
    }
  }
}

TEST_F(EncryptTest, EachEncryptionDrawsANewSalt) {
  const std::string first = a.EncryptString("same text", "pw", true);
  const std::string second = a.EncryptString("same text", "pw", true);
  EXPECT_NE(first, second);
  // The 16 hex characters of the header agree. The next 32, the 16-byte salt, differ, and that
  // alone makes the two records differ.
  EXPECT_EQ(first.substr(0, 16), "4356524334000110");
  EXPECT_EQ(second.substr(0, 16), "4356524334000110");
  EXPECT_NE(first.substr(16, 32), second.substr(16, 32));
  // The hex form uses uppercase digits only.
  EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(EncryptTest, ReadsTheSaltedRecordFormat) {
  // Header, salt 00..0F, then RC4 under SHA1("password")[0..15] + salt, made independently.
  const std::string record =
      "4356524334000110000102030405060708090A0B0C0D0E0FEABCE00F91D752B2E33E4FDEFA1F";
  EXPECT_EQ(a.DecryptString(record, "password", true), "Attack at dawn");
}

TEST_F(EncryptTest, ProviderDefaultDataWithoutSaltStillDecrypts) {
  // RC4 under SHA1("password")[0..15] with no salt, as the provider's defaults produce it.
  const std::string legacy_hex = "2078FF958822B19FF8BB58393EE6";
  EXPECT_EQ(a.DecryptString(legacy_hex, "password", true), "Attack at dawn");
  // The same unsalted data is accepted as hex text, as raw bytes and through the byte-array call.
  EXPECT_EQ(a.DecryptString(HexToText(legacy_hex), "password", false), "Attack at dawn");
  const auto bytes = b.DecryptByteArray(HexToBytes(legacy_hex), "password", false);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Attack at dawn");
}

TEST_F(EncryptTest, WrongPasswordGivesOtherBytes) {
  const std::string cipher = a.EncryptString("Attack at dawn", "right");
  // A wrong password does not throw. It just yields different bytes.
  EXPECT_NE(b.DecryptString(cipher, "wrong"), "Attack at dawn");
}

TEST_F(EncryptTest, ByteArraysRoundTripAndHexFormIsText) {
  const std::vector<uint8_t> data = {0, 1, 2, 250, 255, 0};
  const auto raw = a.EncryptByteArray(data, "pw", false);
  EXPECT_EQ(raw.size(), 24 + data.size());
  EXPECT_EQ(b.DecryptByteArray(raw, "pw", false), data);
  const auto hex = a.EncryptByteArray(data, "pw", true);
  EXPECT_EQ(hex.size(), 2 * (24 + data.size()));
  EXPECT_EQ(b.DecryptByteArray(hex, "pw", true), data);
}

TEST(HexConversion, RoundTripsAndRejectsBadText) {
  EXPECT_EQ(CLS_Encrypt::StringToHex(std::string("A\0\xFF", 3)), "4100FF");
  EXPECT_EQ(CLS_Encrypt::HexToString("41 00 ff\r\n"), std::string("A\0\xFF", 3));
  EXPECT_EQ(CLS_Encrypt::ByteArrayToHex({0x0A, 0xB0}), "0AB0");
  EXPECT_EQ(CLS_Encrypt::HexToByteArray("0ab0"), (std::vector<uint8_t>{0x0A, 0xB0}));
  for (const char* bad : {"ABC", "GG", "4-1"}) {
    try {
      CLS_Encrypt::HexToString(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 5) << bad;
    }
  }
}

class EncryptFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel binaries and tests apart. Any directory a
    // previous run left behind is removed first.
    dir_ = fs::temp_directory_path() / ("corvana_encrypt_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  CLS_Encrypt a;
  CLS_Encrypt b;
};

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

TEST_F(EncryptFileTest, MultiMegabyteFileRoundTripsInBothForms) {
  // Not a multiple of the 1 MiB block, so the last block is short.
  const std::string data = RandomBytes(3 * 1024 * 1024 + 12345, 7);
  Write(Path("plain"), data);
  for (bool hex : {false, true}) {
    a.EncryptFile(Path("plain"), Path("cipher"), "file pw", hex);
    // Each form has the same size rule as the string calls: (24 + 3158073) bytes raw, twice that
    // in hex.
    EXPECT_EQ(fs::file_size(Path("cipher")), (24 + data.size()) * (hex ? 2 : 1));
    b.DecryptFile(Path("cipher"), Path("back"), "file pw", hex);
    EXPECT_EQ(Read(Path("back")), data) << (hex ? "hex" : "raw");
  }
}

TEST_F(EncryptFileTest, FileAndStringFormsAreTheSameRecord) {
  Write(Path("plain"), "Attack at dawn");
  a.EncryptFile(Path("plain"), Path("cipher"), "password", true);
  // A file written in hex form is the same record a string decrypt reads, and a raw file holding
  // the independently built record decrypts too.
  EXPECT_EQ(b.DecryptString(Read(Path("cipher")), "password", true), "Attack at dawn");
  Write(Path("record"), HexToText("4356524334000110000102030405060708090A0B0C0D0E0FEABCE00F91D752B2E33E4FDEFA1F"));
  b.DecryptFile(Path("record"), Path("out"), "password", false);
  EXPECT_EQ(Read(Path("out")), "Attack at dawn");
  // A trailing line break after the unsalted hex text is tolerated.
  Write(Path("legacy"), "2078FF958822B19FF8BB58393EE6\n");
  b.DecryptFile(Path("legacy"), Path("out"), "password", true);
  EXPECT_EQ(Read(Path("out")), "Attack at dawn");
}

TEST_F(EncryptFileTest, EncryptingAFileOntoItselfKeepsItsData) {
  Write(Path("doc"), "precious contents");
  // Source and destination are the same path. The whole plain text must be read before the file is
  // replaced, or the record would be built from cut data.
  a.EncryptFile(Path("doc"), Path("doc"), "pw", false);
  EXPECT_EQ(b.DecryptString(Read(Path("doc")), "pw"), "precious contents");
}

TEST_F(EncryptFileTest, FailuresNameTheFileAndLeaveTheDestinationAlone) {
  try {
    a.EncryptFile(Path("missing"), Path("out"), "pw", false);
    ADD_FAILURE();
  } catch (const Error& e) {
    // A missing source fails with number 53 and a description that names the path, and no "out"
    // file appears.
    EXPECT_EQ(e.Number(), 53);
    EXPECT_NE(e.Description().find("missing"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(Path("out")));

  Write(Path("plain"), "data");
  // An unwritable destination path throws too.
  EXPECT_THROW(a.EncryptFile(Path("plain"), Path("no/such/dir/out"), "pw", false), Error);

  Write(Path("out"), "old destination");
  Write(Path("badhex"), "4356ZZ");
  // The bad hex is found only while reading. The old destination keeps its contents, and the count
  // of three files (plain, out, badhex) shows no temporary file remains.
  EXPECT_THROW(a.DecryptFile(Path("badhex"), Path("out"), "pw", true), Error);
  EXPECT_EQ(Read(Path("out")), "old destination");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 3u) << "a temporary file was left behind";
}

}  // namespace
}  // namespace corvana
