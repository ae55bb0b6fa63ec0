// CryptoProvider: the SHA-1, RC4 and random-number primitives behind CLS_Encrypt, taken from
// OpenSSL through a library context of their own.
//
// RC4 lives in OpenSSL's legacy provider, which a program does not load by default and which a
// library has no business loading into the program's default context (that would change which
// algorithms the host's own OpenSSL calls may fetch). So each CryptoProvider creates a private
// OSSL_LIB_CTX, loads "legacy" and "default" into it, and fetches its algorithms there; the host's
// context is never touched. OpenSSL errors raised by a failing step are cleared from the thread's
// error queue after being turned into the step's corvana::Error, so they cannot surface later in
// the host's own OpenSSL error handling.
//
// Each failing step throws corvana::Error with the OpenSSL error code as its number (51,
// "Internal error", when OpenSSL left none) and the step's fixed description (CryptoStep).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct ossl_lib_ctx_st;
struct ossl_provider_st;
struct evp_md_st;
struct evp_cipher_st;
struct evp_cipher_ctx_st;

namespace corvana {

enum class CryptoStep {
  AcquireContext,
  CreateHash,
  HashData,
  ReadHash,
  DeriveKey,
  GenerateSalt,
  Encrypt,
  Decrypt,
};

// The description raised for a failing step.
std::string_view CryptoStepDescription(CryptoStep step);

class Rc4Stream;

class CryptoProvider {
 public:
  CryptoProvider();
  ~CryptoProvider();
  CryptoProvider(const CryptoProvider&) = delete;
  CryptoProvider& operator=(const CryptoProvider&) = delete;

  using Sha1Digest = std::array<uint8_t, 20>;
  Sha1Digest Sha1(const void* data, size_t size) const;
  void Random(uint8_t* out, size_t size) const;

 private:
  friend class Rc4Stream;
  ossl_lib_ctx_st* ctx_ = nullptr;
  ossl_provider_st* legacy_ = nullptr;
  ossl_provider_st* default_ = nullptr;
  evp_md_st* sha1_ = nullptr;
  evp_cipher_st* rc4_ = nullptr;
};

enum class Rc4Direction { Encrypt, Decrypt };

// An RC4 key stream. RC4 is its own inverse; the direction only decides which failure text a
// broken cipher call reports.
class Rc4Stream {
 public:
  // Keys of 1 to 256 bytes; throws with the DeriveKey text otherwise or when OpenSSL refuses.
  Rc4Stream(const CryptoProvider& provider, const uint8_t* key, size_t key_size, Rc4Direction direction);
  ~Rc4Stream();
  Rc4Stream(const Rc4Stream&) = delete;
  Rc4Stream& operator=(const Rc4Stream&) = delete;

  // XORs the next `size` key-stream bytes into data, in place.
  void Apply(uint8_t* data, size_t size);

 private:
  evp_cipher_ctx_st* ctx_ = nullptr;
  Rc4Direction direction_;
};

}  // namespace corvana
