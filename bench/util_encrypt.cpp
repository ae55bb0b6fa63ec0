// Encrypting a 100 MB file with CLS_Encrypt against `openssl enc -rc4` on the same file, in the
// same run. Both write their output to the same folder; compare the bytes_per_second figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <corvana/util/cls_encrypt.h>
#include <corvana/util/crypto_provider.h>
#include <corvana/util/hex.h>

namespace {

namespace fs = std::filesystem;
// As in the base64 benchmark, the workspace writes 96 blocks of 1,048,576 bytes, not exactly this
// many.
constexpr size_t kFileSize = 100u * 1000 * 1000;
constexpr char kPassword[] = "benchmark password";

// Same pattern as the base64 workspace, with seed 42, and no encoded file is prepared.
struct Workspace {
  fs::path dir = fs::temp_directory_path() / ("corvana_bench_encrypt_" + std::to_string(::getpid()));
  std::string plain = (dir / "plain.bin").string();
  Workspace() {
    fs::create_directories(dir);
    std::mt19937_64 rng(42);
    std::vector<uint64_t> block(1 << 17);
    std::ofstream out(plain, std::ios::binary);
    for (size_t written = 0; written < kFileSize; written += block.size() * 8) {
      for (auto& v : block) v = rng();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
  }
  ~Workspace() { fs::remove_all(dir); }
};

Workspace& Files() {
  static Workspace w;
  return w;
}

void BM_CLS_EncryptFile(benchmark::State& state) {
  auto& w = Files();
  corvana::CLS_Encrypt crypt;
  const std::string out = (w.dir / "corvana.rc4").string();
  for (auto _ : state) crypt.EncryptFile(w.plain, out, kPassword, false);
  // The bytes reported are the plain file's real size, 100,663,296, times the iteration count.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(w.plain)));
}

void BM_OpenSslEncRc4(benchmark::State& state) {
  auto& w = Files();
  // The same 128-bit key CLS_Encrypt derives (without its salt, which only lengthens the key).
  corvana::CryptoProvider provider;
  // sizeof counts the terminating NUL, so subtracting 1 hashes only the 18 password characters.
  const auto digest = provider.Sha1(kPassword, sizeof kPassword - 1);
  // The first 16 of SHA-1's 20 digest bytes become 32 hex digits, the form that -K expects.
  const std::string key = corvana::BytesToHex(digest.data(), 16);
  const std::string out = (w.dir / "openssl.rc4").string();
  // -nosalt with an explicit -K skips openssl's own key derivation. RC4 needs OpenSSL 3's legacy
  // provider, and the default provider is loaded alongside it.
  const std::string command = "openssl enc -rc4 -provider legacy -provider default -nosalt -K " + key + " -in '" +
                              w.plain + "' -out '" + out + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("openssl enc failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(w.plain)));
}

BENCHMARK(BM_CLS_EncryptFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Timed as wall-clock time because openssl runs in a child process.
BENCHMARK(BM_OpenSslEncRc4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
