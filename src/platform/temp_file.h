// Private temporary files: a folder of this process that nobody else may read, emptied and removed
// when the process exits normally.
//
// The folder is made on first use in $TMPDIR (else /tmp) as "corvana-XXXXXX" by mkdtemp, so its
// name cannot be guessed or taken over beforehand, with mode 0700. Files in it are created
// exclusively (never opening something that already exists, never following a link) with mode
// 0600, whatever the umask. At exit (static destruction, also after exit()) the folder and all it
// holds are removed, by the process that made it only: a forked child that exits leaves its
// parent's folder alone. A process that is killed leaves the folder behind.
//
// File names come from a caller's hint reduced to a safe base name: the last path component, with
// every character other than letters, digits, '.', '-' and '_' replaced by '_' and no leading dot,
// so a hint can neither leave the folder nor make a hidden file.
//
// Opening hands a file of the folder to the desktop's default application through the shell
// opener (platform/shell.h): one argument, no shell. The viewer runs on its own; a file it still
// needs is gone once this process exits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include <corvana/platform/error.h>
#include <corvana/platform/shell.h>

namespace corvana {

enum class TempName {
  Unique,  // "report.pdf" -> "report-Ab3xQ9.pdf"
  Exact,   // "report.pdf" -> "report.pdf"; error 58 when it already exists
};

// The folder, made on first use; raises 75 when it cannot be made.
const std::filesystem::path& PrivateTempFolder();

// The safe base name for a hint (see above); "file" for a hint with nothing left.
std::string SafeTempName(std::string_view hint);

// Creates a file in the folder holding `contents`; raises 75 when it cannot be written and 58 for an
// Exact name that exists.
std::filesystem::path CreatePrivateTempFile(std::string_view name_hint, std::span<const uint8_t> contents = {},
                                            TempName naming = TempName::Unique);
std::filesystem::path CreatePrivateTempFile(std::string_view name_hint, std::string_view contents,
                                            TempName naming = TempName::Unique);

// Whether a path names something inside the private folder (after resolving links and "..").
bool IsPrivateTempPath(const std::filesystem::path& path);

// Opens a file of the private folder with the desktop's default application; false for a path
// outside the folder, a missing file, or an opener that could not start.
bool OpenPrivateTempFile(const std::filesystem::path& file, const ShellOpener& opener = {});

}  // namespace corvana
