/*
 * Maps message-box styles to a sound kind, finds a theme wave file for that kind, and otherwise
 * synthesizes a short tone and writes it once into the private temporary folder. InfoOf holds the
 * one table both paths read: each kind's theme names in lookup order and the notes of its built-in
 * sound. SystemSoundFile tries every folder with every name before falling back to
 * BuiltInSoundWave, whose bytes go through CreatePrivateTempFile under the kind's first name.
 * PlaySystemSound wraps that lookup and swallows the library's Error, so playing a sound does not
 * throw.
 */
#include <corvana/platform/system_sound.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <numbers>
#include <string>

#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/temp_file.h>

namespace corvana {

namespace {

// Samples per second of the built-in sounds, also written into the wave header; note lengths
// convert through it, so a 140 ms note is 22050 * 140 / 1000 = 3087 samples.
constexpr int kSampleRate = 22050;

// One note of a built-in sound; a kind's notes play back to back in table order.
struct Tone {
  double frequency;  // Hz
  // Duration in milliseconds, cut down to whole samples when generated.
  int ms;
  bool decay;  // a struck sound fading out, else a held one
};

struct KindInfo {
  std::vector<std::string_view> names;
  std::vector<Tone> tones;
};

// All five enumerators have an entry, so at() finds each named kind; the table is built once, on
// the first call, as a function-local static.
const KindInfo& InfoOf(SystemSound sound) {
  static const std::map<SystemSound, KindInfo> kinds = {
      {SystemSound::Critical, {{"dialog-error"}, {{660, 140, false}, {440, 220, false}}}},
      {SystemSound::Question, {{"dialog-question", "window-question"}, {{523.25, 110, false}, {659.25, 170, false}}}},
      {SystemSound::Exclamation, {{"dialog-warning"}, {{880, 200, false}}}},
      {SystemSound::Information, {{"dialog-information"}, {{783.99, 120, true}, {1046.5, 280, true}}}},
      {SystemSound::Default, {{"bell", "message"}, {{1000, 180, true}}}},
  };
  return kinds.at(sound);
}

// Appends the low `bytes` bytes of value, least significant first, as RIFF fields require:
// PutLe(out, 16, 2) adds 0x10 then 0x00.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Appends the four tag characters without the terminating NUL of the literal.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

SystemSound SystemSoundForStyle(int32_t message_style) {
  // Only the icon bits count, so other flags in the style leave the kind unchanged: 48 | 4 still
  // gives Exclamation, while 0 and 80 to 112 fall to Default.
  switch (message_style & 112) {
    case 16: return SystemSound::Critical;
    case 32: return SystemSound::Question;
    case 48: return SystemSound::Exclamation;
    case 64: return SystemSound::Information;
    default: return SystemSound::Default;
  }
}

// Every kind in the table has at least one name, so front() always has an element.
std::string_view SystemSoundName(SystemSound sound) { return InfoOf(sound).names.front(); }

std::vector<std::filesystem::path> SoundThemeFolders() {
  std::vector<std::filesystem::path> folders;
  // Relative values are ignored; without a usable XDG_DATA_HOME the user folder falls back to
  // HOME's .local/share.
  if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && *home == '/') {
    folders.push_back(std::filesystem::path(home) / "sounds");
  } else if (const char* user = std::getenv("HOME"); user != nullptr && *user == '/') {
    folders.push_back(std::filesystem::path(user) / ".local/share/sounds");
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // An unset or empty XDG_DATA_DIRS uses the default list.
  std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  // The loop runs while start <= size so the last entry, which has no colon after it, is still
  // taken; empty entries (from "::" or a trailing colon) and relative ones are skipped.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string dir = list.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') folders.push_back(std::filesystem::path(dir) / "sounds");
    start = end + 1;
  }
  return folders;
}

std::vector<uint8_t> BuiltInSoundWave(SystemSound sound) {
  std::vector<int16_t> samples;
  for (const Tone& tone : InfoOf(sound).tones) {
    const int count = kSampleRate * tone.ms / 1000;
    // With kSampleRate 22050 the edge is 110 samples: the gain rises linearly over the first 110
    // samples and falls over the last 110.
    const int edge = kSampleRate * 5 / 1000;  // 5 ms in and out, so no click is heard
    for (int i = 0; i < count; ++i) {
      // At i = 0 and at i = count - 1 the gain is 0, so each note starts and ends at silence.
      double envelope = std::min({1.0, double(i) / edge, double(count - 1 - i) / edge});
      // Decaying notes are also scaled by a falling exponential that reaches e^-4, about 0.018, at
      // the end.
      if (tone.decay) envelope *= std::exp(-4.0 * i / count);
      const double phase = 2.0 * std::numbers::pi * tone.frequency * i / kSampleRate;
      // A little of the octave makes the tone less bare than a pure sine.
      const double value = 0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase);
      // The mixed wave never exceeds 1 in magnitude (0.8 + 0.2), so at 0.3 of full scale every
      // sample stays well inside the int16 range.
      samples.push_back(static_cast<int16_t>(std::lround(value * envelope * 0.3 * 32767)));
    }
  }
  // Two bytes per 16-bit mono sample.
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> wave;
  wave.reserve(44 + data_bytes);
  PutTag(wave, "RIFF");
  // The RIFF size counts everything after this field: the 4-byte WAVE tag, the 24-byte fmt chunk
  // and the 8-byte data header (36 bytes), plus the samples.
  PutLe(wave, 36 + data_bytes, 4);
  PutTag(wave, "WAVE");
  PutTag(wave, "fmt ");
  PutLe(wave, 16, 4);
  PutLe(wave, 1, 2);  // PCM
  PutLe(wave, 1, 2);  // mono
  PutLe(wave, kSampleRate, 4);
  // Byte rate is samples per second times 2 bytes per mono frame; the next two fields are block
  // align 2 and 16 bits per sample.
  PutLe(wave, kSampleRate * 2, 4);
  PutLe(wave, 2, 2);
  PutLe(wave, 16, 2);
  PutTag(wave, "data");
  PutLe(wave, data_bytes, 4);
  // Each sample is stored as its two's-complement bit pattern, little-endian.
  for (int16_t s : samples) PutLe(wave, static_cast<uint16_t>(s), 2);
  return wave;
}

std::filesystem::path SystemSoundFile(SystemSound sound, const std::vector<std::filesystem::path>& folders) {
  const KindInfo& info = InfoOf(sound);
  std::error_code ec;
  // Folder order comes before name order: the first folder that holds any of the names wins, and
  // within a folder the earlier name wins.
  for (const std::filesystem::path& folder : folders)
    for (std::string_view name : info.names) {
      const std::filesystem::path file = folder / "freedesktop" / "stereo" / (std::string(name) + ".wav");
      // Errors from is_regular_file go into ec and count as not found.
      if (std::filesystem::is_regular_file(file, ec)) return file;
    }
  // The library's own sounds are written once per process; threads may ask at the same time.
  static std::mutex mutex;
  static std::map<SystemSound, std::filesystem::path> written;
  // One lock covers both the cache lookup and the write, so two threads asking for the same kind
  // write its file only once; a second Exact write of that name would raise the exists error.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = written.find(sound);
  if (it != written.end()) return it->second;
  const auto wave = BuiltInSoundWave(sound);
  // When this throws, nothing is cached and the next call tries again.
  std::filesystem::path file = CreatePrivateTempFile(std::string(info.names.front()) + ".wav", wave, TempName::Exact);
  written.emplace(sound, file);
  return file;
}

void PlaySystemSound(Application& app, SystemSound sound, const std::vector<std::filesystem::path>& folders) {
  try {
    // The file is looked up or written before PlaySound is called, so a failed write skips playing
    // entirely.
    app.PlaySound(SystemSoundFile(sound, folders).string());
  } catch (const Error&) {
    // Sound never fails loudly: without a writable temporary folder there is nothing to play.
  }
}

}  // namespace corvana
