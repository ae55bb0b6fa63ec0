// WavePlayer: asynchronous wave-file playback on SDL's audio queue.
//
// The device is opened on first use with a fixed format (44.1 kHz, 16-bit, stereo) and every file
// is converted to it, so sounds of different formats can follow each other on one open device.
// Playing clears the queue before queueing the new sound (a new sound cuts the old one, also when
// the new file turns out to be unplayable). When no audio driver or device can be opened the
// player stays silent for its lifetime; nothing is raised.
#pragma once

#include <SDL.h>

#include <string>

namespace corvana::sdl {

class WavePlayer {
 public:
  WavePlayer() = default;
  ~WavePlayer();
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  void Play(const std::string& path);
  void Stop();
  // Milliseconds still queued.
  int RemainingMs() const;

 private:
  bool EnsureDevice();

  bool tried_ = false;
  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
};

}  // namespace corvana::sdl
