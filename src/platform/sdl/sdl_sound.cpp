/*
 * Plays wave files through one SDL audio device that EnsureDevice opens on first need. Play first
 * clears whatever is queued and then loads the file. It converts the file through an SDL audio
 * stream to the spec_ the device reported, queues the whole converted buffer and unpauses the
 * device. RemainingMs turns the queued byte count back into time using the same spec_. WaveData
 * and StreamHandle free their SDL allocations on every early return.
 */
#include <corvana/platform/sdl/sdl_sound.h>

#include <cstdint>
#include <vector>

namespace corvana::sdl {

namespace {

struct WaveData {
  SDL_AudioSpec desc{};
  Uint8* bytes = nullptr;
  Uint32 length = 0;
  ~WaveData() { SDL_FreeWAV(bytes); }
};

struct StreamHandle {
  SDL_AudioStream* stream;
  ~StreamHandle() { SDL_FreeAudioStream(stream); }
};

int BytesPerFrame(const SDL_AudioSpec& desc) { return SDL_AUDIO_BITSIZE(desc.format) / 8 * desc.channels; }

}  // namespace

WavePlayer::~WavePlayer() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool WavePlayer::EnsureDevice() {
  if (device_ != 0) {
    // A stopped status on a device that is still open means it was lost; playing or paused devices
    // are reused as they are.
    if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) return true;
    // The device went away (unplugged, sound server restarted): try a fresh one once.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    // Resetting tried_ allows one reopen per loss. A failed open leaves tried_ set, so later calls
    // return false at once.
    tried_ = false;
  }
  if (tried_) return false;
  tried_ = true;
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
  }
  SDL_AudioSpec desired{};
  desired.freq = 44100;
  desired.format = AUDIO_S16SYS;
  desired.channels = 2;
  desired.samples = 1024;
  // With no changes allowed, spec_ receives the desired format; SDL opens the device paused.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &spec_, 0);
  return device_ != 0;
}

void WavePlayer::Play(const std::string& path) {
  // Stop runs before loading, so even an unreadable file cuts the previous sound.
  Stop();
  if (path.empty()) return;
  WaveData wave;
  if (SDL_LoadWAV(path.c_str(), &wave.desc, &wave.bytes, &wave.length) == nullptr) return;
  if (!EnsureDevice()) return;
  StreamHandle converter{SDL_NewAudioStream(wave.desc.format, wave.desc.channels, wave.desc.freq, spec_.format,
                                            spec_.channels, spec_.freq)};
  if (converter.stream == nullptr) return;
  if (SDL_AudioStreamPut(converter.stream, wave.bytes, static_cast<int>(wave.length)) != 0) return;
  // Flushing releases the data the converter still holds back, so Available counts the whole file.
  if (SDL_AudioStreamFlush(converter.stream) != 0) return;
  std::vector<Uint8> converted(static_cast<size_t>(SDL_AudioStreamAvailable(converter.stream)));
  if (converted.empty()) return;
  int got = SDL_AudioStreamGet(converter.stream, converted.data(), static_cast<int>(converted.size()));
  if (got <= 0) return;
  if (SDL_QueueAudio(device_, converted.data(), static_cast<Uint32>(got)) != 0) return;
  // Unpausing is needed at least once, because the device opens paused.
  SDL_PauseAudioDevice(device_, 0);
}

void WavePlayer::Stop() {
  if (device_ != 0) SDL_ClearQueuedAudio(device_);
}

int WavePlayer::RemainingMs() const {
  if (device_ == 0) return 0;
  // 16-bit stereo is 4 bytes per frame, 176400 bytes per second at 44100 Hz, so 88200 queued bytes
  // report 500 ms.
  int64_t bytes_per_second = int64_t(BytesPerFrame(spec_)) * spec_.freq;
  if (bytes_per_second <= 0) return 0;
  return static_cast<int>(int64_t(SDL_GetQueuedAudioSize(device_)) * 1000 / bytes_per_second);
}

}  // namespace corvana::sdl
