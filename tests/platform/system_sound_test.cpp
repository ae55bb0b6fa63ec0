/*
 * Tests how message-box style numbers pick a system sound, that the library's built-in sounds are
 * well-formed 16-bit mono PCM WAV images, and how a sound is found and played. Playing goes
 * through the headless desktop, which records each played path. With no theme folders, the
 * built-in wave is written into the private temp folder under a theme-style name and that file is
 * played. A theme folder's .wav file is preferred over the built-in wave. Theme folders are
 * derived from XDG_DATA_HOME and XDG_DATA_DIRS.
 */
#include <corvana/platform/system_sound.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>

#include "headless_fixture.h"
#include <corvana/platform/temp_file.h>

using namespace corvana;
using namespace corvana::testing;
namespace fs = std::filesystem;

namespace {

// Reads an unsigned little-endian integer of `bytes` bytes starting at `at`, taking the highest
// byte first and shifting it up. For example, bytes 0x22 0x56 0x00 0x00 give 0x5622 = 22050.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Bits outside the icon values (4, 0x100, 0x4000) are added to some rows to show that they do not
// change the chosen sound.
TEST(SystemSounds, TheMessageStylesIconBitsPickTheSound) {
  struct Row {
    int32_t style;
    SystemSound sound;
  };
  for (const Row& row : {
           Row{0, SystemSound::Default},
           Row{16, SystemSound::Critical},
           Row{32 | 4, SystemSound::Question},
           Row{48 | 0x100, SystemSound::Exclamation},
           Row{64 | 0x4000, SystemSound::Information},
           Row{80, SystemSound::Default},  // 80 and 112 are no icon
           Row{112, SystemSound::Default},
       }) {
    EXPECT_EQ(SystemSoundForStyle(row.style), row.sound) << row.style;
  }
}

// Checks the 44-byte WAV header field by field. The RIFF size is the file size minus 8, and the
// data size is the file size minus 44.
TEST(SystemSounds, BuiltInSoundsAreDistinctPlayableMonoWaves) {
  std::set<std::vector<uint8_t>> seen;
  for (SystemSound s : {SystemSound::Default, SystemSound::Critical, SystemSound::Question, SystemSound::Exclamation,
                        SystemSound::Information}) {
    const std::vector<uint8_t> wave = BuiltInSoundWave(s);
    ASSERT_GT(wave.size(), 44u);
    EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
    EXPECT_EQ(Le(wave, 4, 4), wave.size() - 8);
    EXPECT_EQ(std::memcmp(wave.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(Le(wave, 20, 2), 1u);      // PCM
    EXPECT_EQ(Le(wave, 22, 2), 1u);      // mono
    EXPECT_EQ(Le(wave, 24, 4), 22050u);  // samples per second
    EXPECT_EQ(Le(wave, 34, 2), 16u);     // bits
    EXPECT_EQ(std::memcmp(wave.data() + 36, "data", 4), 0);
    EXPECT_EQ(Le(wave, 40, 4), wave.size() - 44);
    // Duration is data bytes / 2 bytes per sample / 22050 samples per second. For example, 8820
    // data bytes give 0.2 s, which lies inside the 0.1–0.6 s window.
    const double seconds = (wave.size() - 44) / 2.0 / 22050;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 0.6);
    // Starts silent (no click) and is audible somewhere.
    EXPECT_EQ(int16_t(Le(wave, 44, 2)), 0);
    int16_t loudest = 0;
    // Only the positive peak is measured, because `loudest` starts at 0 and negative samples never
    // raise it.
    for (size_t i = 44; i + 1 < wave.size(); i += 2) loudest = std::max<int16_t>(loudest, int16_t(Le(wave, i, 2)));
    EXPECT_GT(loudest, 5000);
    seen.insert(wave);
  }
  // Equal waves collapse in the set, so five entries means no two sounds share a wave.
  EXPECT_EQ(seen.size(), 5u);
}

class SystemSoundPlayTest : public HeadlessTest {};

// An empty folder list means no theme. Each play should write the built-in wave into the private
// temp folder under that sound's theme name, and `SoundsPlayed` records the path handed to the
// desktop.
TEST_F(SystemSoundPlayTest, WithoutASoundThemeTheLibrarysOwnSoundsPlayUnderTheirNames) {
  struct Row {
    SystemSound sound;
    const char* file;
  };
  for (const Row& row : {
           Row{SystemSound::Critical, "dialog-error.wav"},
           Row{SystemSound::Question, "dialog-question.wav"},
           Row{SystemSound::Exclamation, "dialog-warning.wav"},
           Row{SystemSound::Information, "dialog-information.wav"},
           Row{SystemSound::Default, "bell.wav"},
       }) {
    PlaySystemSound(app, row.sound, {});
    ASSERT_FALSE(desktop->SoundsPlayed().empty());
    const fs::path played = desktop->SoundsPlayed().back();
    EXPECT_EQ(played.filename(), row.file);
    EXPECT_TRUE(IsPrivateTempPath(played));
    EXPECT_EQ(ReadAll(played), BuiltInSoundWave(row.sound));
  }
  // Written once: the second request plays the same file.
  PlaySystemSound(app, SystemSound::Critical, {});
  // `front()` is the path from the first Critical play, so equality shows the repeat reused that
  // file.
  EXPECT_EQ(desktop->SoundsPlayed().back(), desktop->SoundsPlayed().front());
}

TEST_F(SystemSoundPlayTest, AWaveFileOfTheSoundThemeIsPreferredAndItsOggFilesAreNot) {
  const fs::path root = PrivateTempFolder() / "theme-test";
  const fs::path user = root / "user" / "freedesktop" / "stereo";
  const fs::path system = root / "system" / "freedesktop" / "stereo";
  fs::create_directories(user);
  fs::create_directories(system);
  std::ofstream(system / "dialog-warning.wav") << "wave";
  std::ofstream(user / "dialog-warning.oga") << "ogg";
  std::ofstream(system / "window-question.wav") << "wave";
  // The user folder is listed before the system folder. Only the Exclamation .oga sits in the user
  // folder, so choosing the system .wav shows that .oga files are skipped rather than that order
  // is ignored.
  const std::vector<fs::path> folders{root / "user", root / "system"};
  EXPECT_EQ(SystemSoundFile(SystemSound::Exclamation, folders), system / "dialog-warning.wav");
  // Question has no dialog-question.wav here, and window-question.wav is found instead.
  EXPECT_EQ(SystemSoundFile(SystemSound::Question, folders), system / "window-question.wav");
  // Critical has no theme file, so the result falls back to the built-in wave written into the
  // private temp folder.
  EXPECT_EQ(SystemSoundFile(SystemSound::Critical, folders).filename(), "dialog-error.wav");
  EXPECT_TRUE(IsPrivateTempPath(SystemSoundFile(SystemSound::Critical, folders)));
  PlaySystemSound(app, SystemSound::Exclamation, folders);
  EXPECT_EQ(desktop->SoundsPlayed().back(), (system / "dialog-warning.wav").string());
}

TEST(SystemSounds, ThemeFoldersFollowTheXdgDataDirectories) {
  const char* home = std::getenv("XDG_DATA_HOME");
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string saved_home = home ? home : "", saved_dirs = dirs ? dirs : "";
  setenv("XDG_DATA_HOME", "/home/u/.data", 1);
  setenv("XDG_DATA_DIRS", "/opt/share:relative:/usr/share", 1);
  const auto folders = SoundThemeFolders();
  // The variables are restored right after the call, before any check, so later tests see the
  // original environment. A variable that was unset is unset again rather than set to empty.
  home ? setenv("XDG_DATA_HOME", saved_home.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  dirs ? setenv("XDG_DATA_DIRS", saved_dirs.c_str(), 1) : unsetenv("XDG_DATA_DIRS");
  // The relative entry is dropped, and each kept folder gets "sounds" appended, in order: home
  // first, then each listed directory.
  EXPECT_EQ(folders, (std::vector<fs::path>{"/home/u/.data/sounds", "/opt/share/sounds", "/usr/share/sounds"}));
}

}  // namespace
