// Clipboard, sound, clock and the backend's own life cycle.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sdl/sdl_fixture.h"
#include "sdl/xvfb_environment.h"

namespace corvana::testing {
namespace {

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnv {
 public:
  // Remembers the old value before changing it so the destructor can restore it. A null value
  // removes the variable for the object's lifetime instead of setting it to empty.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

TEST_F(SdlDesktop, ClipboardRoundTripKeepsUtf8Text) {
  // The second text needs multibyte UTF-8, and the empty text must come back empty rather than
  // fail.
  for (const std::string text : {"plain", "Grüße, 東京 ✓", ""}) {
    backend->SetClipboardText(text);
    EXPECT_EQ(backend->ClipboardText(), text);
  }
}

TEST_F(SdlDesktop, RealClockMovesForwardAndRejectsVirtualTime) {
  EXPECT_EQ(backend->Clock(), ClockKind::Real);
  int64_t first = backend->Now();
  EXPECT_GE(backend->Now(), first);
  EXPECT_THROW(backend->SetVirtualNow(first + 1000), Error);
}

// The fixture already holds a backend, so a second creation must throw. Once that backend is
// released, creation works again.
TEST_F(SdlDesktop, OnlyOneBackendRunsAtATime) {
  EXPECT_THROW(CreateSdlBackend(), Error);
  backend.reset();
  EXPECT_NO_THROW(backend = CreateSdlBackend());
}

TEST(SdlBackendWithoutDisplay, CreationRaisesErrorWithTheReason) {
  // The display number is one the test expects to be unreachable. WAYLAND_DISPLAY is removed so
  // creation cannot fall back to another display. The message must hold the prefix and then some
  // reason after it.
  ScopedEnv display("DISPLAY", ":9999");
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  try {
    CreateSdlBackend();
    FAIL() << "a backend without a display";
  } catch (const Error& e) {
    EXPECT_NE(e.Description().find("Cannot open the display (DISPLAY=:9999): "), std::string::npos);
    EXPECT_GT(e.Description().size(), std::string("Cannot open the display (DISPLAY=:9999): ").size());
  }
}

// Writes a mono 16-bit PCM wave file of the given length.
void WriteWave(const std::filesystem::path& path, int milliseconds, int rate = 22050) {
  // For 3000 ms at 22050 Hz this is 66150 samples, so 132300 data bytes at two bytes per mono
  // sample.
  uint32_t samples = uint32_t(rate) * uint32_t(milliseconds) / 1000;
  uint32_t data_bytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts everything after this field: the remaining 36 header bytes plus the
  // sample data.
  u32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(uint32_t(rate));
  // Byte rate is the sample rate times the 2-byte block align that follows, with 16 bits per
  // sample.
  u32(uint32_t(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data_bytes);
  // A repeating ramp of 50 steps from 0 up to 29400, so the file holds real samples rather than
  // silence.
  for (uint32_t i = 0; i < samples; ++i) u16(uint16_t((i % 50) * 600));
}

// Sound on SDL's dummy audio driver, which plays in real time into nothing, so the queue can be
// looked at.
class SdlSound : public SdlDesktop {
 protected:
  void SetUp() override {
    SdlDesktop::SetUp();
    folder = std::filesystem::temp_directory_path() / ("corvana-sdl-sound-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    WriteWave(folder / "long.wav", 3000);
    // 40 ms at 8000 Hz gives 320 samples, which is why the cutting test bounds the remaining time
    // by 40 ms.
    WriteWave(folder / "short.wav", 40, 8000);
    std::ofstream(folder / "bad.wav") << "RIFF this is no wave file";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string File(const char* name) const { return (folder / name).string(); }

  // As a member, the driver variable is set in the constructor, before SetUp creates the backend.
  // It is restored when the fixture is destroyed.
  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  std::filesystem::path folder;
};

TEST_F(SdlSound, PlayingQueuesTheWholeSoundWithoutWaiting) {
  backend->PlaySound(File("long.wav"));
  EXPECT_GT(backend->SoundRemainingMs(), 2000);
  EXPECT_LE(backend->SoundRemainingMs(), 3000);
}

TEST_F(SdlSound, NewSoundCutsThePlayingOne) {
  backend->PlaySound(File("long.wav"));
  backend->PlaySound(File("short.wav"));
  EXPECT_GT(backend->SoundRemainingMs(), 0);
  EXPECT_LE(backend->SoundRemainingMs(), 40);
}

TEST_F(SdlSound, StopSilencesAtOnce) {
  backend->PlaySound(File("long.wav"));
  backend->StopSound();
  EXPECT_EQ(backend->SoundRemainingMs(), 0);
}

TEST_F(SdlSound, UnplayableFilesPlayNothingAndRaiseNothing) {
  // Each round first restarts the long sound. A remaining time of zero then shows that the
  // unplayable request still stopped it.
  for (const std::string path : {File("missing.wav"), File("bad.wav"), folder.string(), std::string()}) {
    SCOPED_TRACE(path);
    backend->PlaySound(File("long.wav"));
    EXPECT_NO_THROW(backend->PlaySound(path));
    EXPECT_EQ(backend->SoundRemainingMs(), 0) << "the request still cuts the sound that was playing";
  }
}

TEST_F(SdlDesktop, MachineWithoutAudioPlaysNothingAndRaisesNothing) {
  // With an audio driver name that cannot be opened, play and stop must both do nothing and not
  // throw.
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  std::filesystem::path file = std::filesystem::temp_directory_path() / ("corvana-silent-" + std::to_string(getpid()) + ".wav");
  WriteWave(file, 200);
  EXPECT_NO_THROW(backend->PlaySound(file.string()));
  EXPECT_EQ(backend->SoundRemainingMs(), 0);
  EXPECT_NO_THROW(backend->StopSound());
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace corvana::testing
