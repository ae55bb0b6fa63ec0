/*
 * Wraps OpenSSL's SHA-1, RC4 and random generator behind CryptoProvider and Rc4Stream, and turns
 * every failing OpenSSL call into corvana::Error through Fail. CryptoProvider owns a private
 * library context holding the legacy and default providers and the fetched SHA-1 and RC4
 * algorithms. Rc4Stream borrows that RC4 cipher, so a provider must outlive every stream made from
 * it. A stream keeps its RC4 state between Apply calls, so data split over several calls gives the
 * same bytes as one call.
 */
#include <corvana/util/crypto_provider.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>
#include <string>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

// Takes the newest queued OpenSSL code, then clears the whole queue. The mask drops the top bit so
// the number stays a non-negative int; a zero code means OpenSSL queued nothing.
[[noreturn]] void Fail(CryptoStep step) {
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  const int number = code != 0 ? static_cast<int>(code & 0x7FFFFFFFul) : kErrInternal;
  throw Error(number, std::string(CryptoStepDescription(step)), "CLS_Encrypt");
}

struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

// Each enumerator returns its own text; the empty view after the switch is reached only for a
// value outside the enumeration.
std::string_view CryptoStepDescription(CryptoStep step) {
  switch (step) {
    case CryptoStep::AcquireContext:
      return "DLL error code shown above.  Error during CryptAcquireContext for a new key container.\n"
             "A container with this name probably already exists.";
    case CryptoStep::CreateHash:
      return "DLL error code shown above. Could not create a Hash Object (CryptCreateHash API)";
    case CryptoStep::HashData:
      return "DLL error code shown above. Could not calculate a Hash Value (CryptHashData API)";
    case CryptoStep::ReadHash:
      return "DLL error code shown above. Could not lngReturnValuerieve the hash value";
    case CryptoStep::DeriveKey:
      return "DLL error code shown above. Could not create a session key (CryptDeriveKey API)";
    case CryptoStep::GenerateSalt:
      return "DLL error code shown above. Could not generate a random SALT";
    case CryptoStep::Encrypt:
      return "DLL error code shown above. Error during CryptEncrypt.";
    case CryptoStep::Decrypt:
      return "DLL error code shown above. Error during CryptDecrypt.";
  }
  return {};
}

// Each step runs only if the previous one produced a handle, so a null rc4_ means some step failed
// without telling which; the cleanup then releases whatever was acquired.
CryptoProvider::CryptoProvider() {
  ctx_ = OSSL_LIB_CTX_new();
  if (ctx_ != nullptr) legacy_ = OSSL_PROVIDER_load(ctx_, "legacy");
  if (legacy_ != nullptr) default_ = OSSL_PROVIDER_load(ctx_, "default");
  if (default_ != nullptr) sha1_ = EVP_MD_fetch(ctx_, "SHA1", nullptr);
  if (sha1_ != nullptr) rc4_ = EVP_CIPHER_fetch(ctx_, "RC4", nullptr);
  if (rc4_ == nullptr) {
    // The destructor does not run for a constructor that throws; release what was acquired.
    EVP_MD_free(sha1_);
    if (default_ != nullptr) OSSL_PROVIDER_unload(default_);
    if (legacy_ != nullptr) OSSL_PROVIDER_unload(legacy_);
    OSSL_LIB_CTX_free(ctx_);
    Fail(CryptoStep::AcquireContext);
  }
}

// Every handle is non-null here, because the constructor throws otherwise.
CryptoProvider::~CryptoProvider() {
  EVP_CIPHER_free(rc4_);
  EVP_MD_free(sha1_);
  OSSL_PROVIDER_unload(default_);
  OSSL_PROVIDER_unload(legacy_);
  OSSL_LIB_CTX_free(ctx_);
}

// A fresh digest context per call keeps no hash state in the provider; the reported length is
// checked against the 20-byte array as well as the return code.
CryptoProvider::Sha1Digest CryptoProvider::Sha1(const void* data, size_t size) const {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
  if (!md || EVP_DigestInit_ex2(md.get(), sha1_, nullptr) != 1) Fail(CryptoStep::CreateHash);
  if (EVP_DigestUpdate(md.get(), data, size) != 1) Fail(CryptoStep::HashData);
  Sha1Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(md.get(), digest.data(), &length) != 1 || length != digest.size()) {
    Fail(CryptoStep::ReadHash);
  }
  return digest;
}

void CryptoProvider::Random(uint8_t* out, size_t size) const {
  // Draws from the private context's generator; a failure reports the salt step whatever the bytes
  // are for.
  if (RAND_bytes_ex(ctx_, out, size, 0) != 1) Fail(CryptoStep::GenerateSalt);
}

Rc4Stream::Rc4Stream(const CryptoProvider& provider, const uint8_t* key, size_t key_size, Rc4Direction direction)
    : direction_(direction) {
  ctx_ = EVP_CIPHER_CTX_new();
  const int enc = direction == Rc4Direction::Encrypt ? 1 : 0;
  // RC4 takes a variable key length, so the cipher is chosen first, then the length is set, and
  // only then is the key given, so that all key_size bytes are used.
  const bool ok = ctx_ != nullptr && key_size >= 1 && key_size <= 256 &&
                  EVP_CipherInit_ex2(ctx_, provider.rc4_, nullptr, nullptr, enc, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_key_length(ctx_, static_cast<int>(key_size)) == 1 &&
                  EVP_CipherInit_ex2(ctx_, nullptr, key, nullptr, enc, nullptr) == 1;
  if (!ok) {
    EVP_CIPHER_CTX_free(ctx_);
    Fail(CryptoStep::DeriveKey);
  }
}

Rc4Stream::~Rc4Stream() { EVP_CIPHER_CTX_free(ctx_); }

void Rc4Stream::Apply(uint8_t* data, size_t size) {
  // EVP lengths are int; large buffers go through in slices.
  constexpr size_t kSlice = size_t{1} << 30;
  // Each slice is at most 2^30 bytes, which fits EVP's int length. In-place update works for this
  // stream cipher, and RC4 must output exactly as many bytes as it takes.
  while (size > 0) {
    const size_t n = size < kSlice ? size : kSlice;
    int written = 0;
    if (EVP_CipherUpdate(ctx_, data, &written, data, static_cast<int>(n)) != 1 || static_cast<size_t>(written) != n) {
      Fail(direction_ == Rc4Direction::Encrypt ? CryptoStep::Encrypt : CryptoStep::Decrypt);
    }
    data += n;
    size -= n;
  }
}

}  // namespace corvana
