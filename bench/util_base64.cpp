// Base64 of a 100 MB attachment: the streaming encoder and decoder, file to file, against the
// system's `base64` on the same files in the same run, plus the in-memory codec alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <corvana/util/base64.h>

namespace {

namespace fs = std::filesystem;
// Every benchmark here reports this count of plain bytes per iteration. The decode benchmarks
// report it too, although they read the longer encoded file.
constexpr size_t kFileSize = 100u * 1000 * 1000;

// A single instance per process, built on the first call to Files(), which each file benchmark
// makes before its timed loop. The process id in the folder name keeps concurrent runs apart. The
// system's encoding of the file is made here, so both decoders read the same input. The destructor
// removes the whole folder at exit.
struct Workspace {
  fs::path dir = fs::temp_directory_path() / ("corvana_bench_base64_" + std::to_string(::getpid()));
  std::string plain = (dir / "attachment.bin").string();
  std::string encoded = (dir / "attachment.b64").string();
  Workspace() {
    fs::create_directories(dir);
    std::mt19937_64 rng(7);
    std::vector<uint64_t> block(1 << 17);
    std::ofstream out(plain, std::ios::binary);
    // Each block holds 2^17 words of 8 bytes, which is 1,048,576 bytes. The loop writes whole
    // blocks only, so it stops after 96 blocks, at 100,663,296 bytes.
    for (size_t written = 0; written < kFileSize; written += block.size() * 8) {
      // The fixed seed 7 gives the same file contents on every run.
      for (auto& v : block) v = rng();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
    out.close();
    std::string cmd = "base64 '" + plain + "' > '" + encoded + "'";
    // The decode benchmarks depend on this file, so a failed command ends the process.
    if (std::system(cmd.c_str()) != 0) std::abort();
  }
  ~Workspace() { fs::remove_all(dir); }
};

Workspace& Files() {
  static Workspace w;
  return w;
}

// write() may take fewer bytes than asked, so the loop repeats until the whole string is out. An
// error or a zero-byte write aborts.
void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
}

void EncodeFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A 3 << 20 block is 3,145,728 bytes, which is a multiple of 3.
  std::vector<char> block(3 << 20);
  std::string text;
  corvana::Base64Encoder encoder(corvana::Base64Lines::Mime);
  ssize_t n;
  while ((n = ::read(in, block.data(), block.size())) > 0) {
    // The output string is reused for every block, so it is emptied before each Update.
    text.clear();
    encoder.Update(block.data(), static_cast<size_t>(n), text);
    WriteAll(out, text);
  }
  text.clear();
  // Finish runs once, after read() reports end of file, and whatever it produces is written as
  // well.
  encoder.Finish(text);
  WriteAll(out, text);
  ::close(in);
  ::close(out);
}

void DecodeFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> block(4 << 20);
  std::string bytes;
  corvana::Base64Decoder decoder;
  ssize_t n;
  // read() returns 0 at end of file and -1 on an error, and either one ends the loop.
  while ((n = ::read(in, block.data(), block.size())) > 0) {
    bytes.clear();
    decoder.Update(std::string_view(block.data(), static_cast<size_t>(n)), bytes);
    WriteAll(out, bytes);
  }
  bytes.clear();
  decoder.Finish(bytes);
  WriteAll(out, bytes);
  ::close(in);
  ::close(out);
}

void RunShell(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    // The first failing command marks the benchmark as errored and skips its remaining iterations.
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("command failed");
      return;
    }
  }
}

void BM_Base64EncodeFile(benchmark::State& state) {
  auto& w = Files();
  for (auto _ : state) EncodeFile(w.plain, (w.dir / "ours.b64").string());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_SystemBase64EncodeFile(benchmark::State& state) {
  auto& w = Files();
  RunShell(state, "base64 '" + w.plain + "' > '" + (w.dir / "system.b64").string() + "'");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_Base64DecodeFile(benchmark::State& state) {
  auto& w = Files();
  for (auto _ : state) DecodeFile(w.encoded, (w.dir / "ours.bin").string());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_SystemBase64DecodeFile(benchmark::State& state) {
  auto& w = Files();
  RunShell(state, "base64 -d '" + w.encoded + "' > '" + (w.dir / "system.bin").string() + "'");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_Base64EncodeMemory(benchmark::State& state) {
  std::string data(kFileSize, '\0');
  std::mt19937 rng(1);
  for (auto& c : data) c = static_cast<char>(rng());
  for (auto _ : state) benchmark::DoNotOptimize(corvana::Base64Encode(data, corvana::Base64Lines::Mime));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_Base64DecodeMemory(benchmark::State& state) {
  std::string data(kFileSize, '\0');
  std::mt19937 rng(2);
  for (auto& c : data) c = static_cast<char>(rng());
  // The text is encoded once, before the loop, so only decoding is timed.
  const std::string text = corvana::Base64Encode(data, corvana::Base64Lines::Mime);
  for (auto _ : state) benchmark::DoNotOptimize(corvana::Base64Decode(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// File benchmarks use wall-clock time, since the system tool runs in a child process whose CPU
// time the benchmark thread does not count. The iteration counts are fixed because each run
// handles 100 MB.
BENCHMARK(BM_Base64EncodeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SystemBase64EncodeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Base64DecodeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SystemBase64DecodeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Base64EncodeMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Base64DecodeMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
