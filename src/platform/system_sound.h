// System sounds: the desktop's sound for each kind of message-box icon, played by name.
//
// The kinds are the message-box style's icon bits (style & 112): 16 critical, 32 question,
// 48 exclamation, 64 information, anything else the default sound. Each kind has the sound
// theme's names (freedesktop sound naming) it is looked up by, first found wins:
//
//   critical     dialog-error
//   question     dialog-question, window-question
//   exclamation  dialog-warning
//   information  dialog-information
//   default      bell, message
//
// Lookup. The "freedesktop" theme's "stereo" folder under each sound folder of the XDG data
// directories ($XDG_DATA_HOME/sounds, then each of $XDG_DATA_DIRS, by default /usr/local/share and
// /usr/share) is searched for "<name>.wav". The theme ships its sounds as Ogg Vorbis (.oga), which
// the backends' wave players cannot play and the library carries no decoder for, so only wave
// files of the theme count. When none is found the library's own short tone for the kind is used:
// generated as 16-bit mono PCM on first use and written once per process into the private
// temporary folder as "<first name>.wav", so what plays (and what a headless backend records)
// always carries the sound's name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace corvana {

class Application;

enum class SystemSound { Default, Critical, Question, Exclamation, Information };

SystemSound SystemSoundForStyle(int32_t message_style);
// The first theme name of the kind ("dialog-error", ...).
std::string_view SystemSoundName(SystemSound sound);
// The sound folders of the XDG data directories, in search order.
std::vector<std::filesystem::path> SoundThemeFolders();
// The wave file to play for a kind (see above); raises 75 only when the library's own sound cannot
// be written either.
std::filesystem::path SystemSoundFile(SystemSound sound,
                                      const std::vector<std::filesystem::path>& folders = SoundThemeFolders());
// The library's own sound of a kind as the bytes of a wave file.
std::vector<uint8_t> BuiltInSoundWave(SystemSound sound);
// Plays the kind's sound without waiting. Never raises: a sound that cannot be found or written
// plays nothing, as with every sound.
void PlaySystemSound(Application& app, SystemSound sound,
                     const std::vector<std::filesystem::path>& folders = SoundThemeFolders());

}  // namespace corvana
