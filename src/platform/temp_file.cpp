/*
 * Keeps one private folder per process and writes files into it. PrivateTempFolder creates the
 * folder on first use and, on every call, has Folder::Ensure make it again if it vanished or is no
 * longer this user's 0700 directory. CreatePrivateTempFile reduces the hint to a base name with
 * SafeTempName, creates the file either under that exact name or with a random suffix before the
 * extension, forces mode 0600 and writes every byte; a FileDescriptor closes the descriptor
 * whichever way the function leaves. IsPrivateTempPath resolves both paths before comparing them,
 * and OpenPrivateTempFile hands ShellOpen only files that pass that test.
 */
#include <corvana/platform/temp_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

constexpr const char* kSource = "PrivateTempFile";
// Longest base name kept; longer names keep their last 120 characters.
constexpr size_t kMaxNameLength = 120;

// Owns the folder's path. The one static instance lives in PrivateTempFolder, and its mutex
// serialises Ensure between threads.
class Folder {
 public:
  // If Make throws here, the static in PrivateTempFolder stays uninitialised and the next call
  // tries again.
  Folder() { Make(); }
  // A temporary-files cleaner may remove the folder while the program runs: it is made again (under
  // the same name when that is still free, else under a new one), never taken over from someone else.
  void Ensure() {
    std::lock_guard lock(mutex_);
    // The folder is accepted only while lstat shows a real directory, not a link, owned by this
    // user with mode exactly 0700.
    if (IsOurs()) return;
    // Making it again under the old name works when that name is free; EEXIST is accepted only if
    // what now exists passes the same check, and otherwise a fresh name is made.
    if (mkdir(path_.c_str(), 0700) == 0 || (errno == EEXIST && IsOurs())) return;
    Make();
  }
  // Only the process that made the folder removes it (a forked child shares the name).
  ~Folder() {
    // A forked child inherits owner_ holding its parent's pid, so its own getpid() differs and it
    // leaves the folder alone.
    if (getpid() != owner_) return;
    std::error_code ec;
    // Errors are ignored because this runs during static destruction at exit.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  void Make() {
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is used only when it is absolute; mkdtemp replaces the six X's.
    std::string pattern = (base != nullptr && *base == '/' ? std::string(base) : std::string("/tmp")) + "/corvana-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // pattern.size() - 15 strips "/corvana-XXXXXX" (15 characters), so the message names only the
    // parent folder.
    if (mkdtemp(buffer.data()) == nullptr)
      throw Error(kErrPathAccess, "Path/File access error: cannot make a private temporary folder in " +
                                      pattern.substr(0, pattern.size() - 15) + " (" + std::strerror(errno) + ")",
                  kSource);
    path_ = buffer.data();
    // IsOurs demands mode exactly 0700, so it is set here whatever mkdtemp produced.
    chmod(path_.c_str(), 0700);
    owner_ = getpid();
  }
  bool IsOurs() const {
    struct stat st {};
    return lstat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0777) == 0700;
  }

  std::mutex mutex_;
  std::filesystem::path path_;
  pid_t owner_ = 0;
};

// Closes the descriptor when it leaves scope, including when Fail throws after the file was
// created.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// errno must still hold the failing call's error when this runs, because strerror reads it for the
// message.
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw Error(kErrPathAccess, "Path/File access error: " + what + " " + path.string() + " (" + std::strerror(errno) + ")",
              kSource);
}

}  // namespace

const std::filesystem::path& PrivateTempFolder() {
  static Folder folder;
  // Ensure runs on every call, not just the first, so a folder removed in the meantime is made
  // again before its path is returned.
  folder.Ensure();
  return folder.path();
}

std::string SafeTempName(std::string_view hint) {
  // Only the text after the last slash is kept, so "../x/y.txt" gives "y.txt".
  if (size_t slash = hint.find_last_of('/'); slash != std::string_view::npos) hint.remove_prefix(slash + 1);
  std::string name;
  for (char c : hint) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
    // Each byte outside the set becomes one '_', so a two-byte UTF-8 letter gives "__".
    name += safe ? c : '_';
  }
  // A leading dot becomes '_': ".bashrc" gives "_bashrc" and ".." gives "_.".
  if (!name.empty() && name[0] == '.') name[0] = '_';
  if (name.size() > kMaxNameLength) name.erase(0, name.size() - kMaxNameLength);  // keep the extension
  // "" and "/" leave nothing and give "file"; "." becomes "_" and also gives "file".
  if (name.empty() || name == "_") return "file";
  return name;
}

std::filesystem::path CreatePrivateTempFile(std::string_view name_hint, std::span<const uint8_t> contents,
                                            TempName naming) {
  const std::string name = SafeTempName(name_hint);
  std::filesystem::path path;
  int fd = -1;
  if (naming == TempName::Exact) {
    path = PrivateTempFolder() / name;
    // O_CREAT | O_EXCL with O_NOFOLLOW fails on any existing entry, links included. Only EEXIST
    // maps to the exists error; other failures reach Fail below.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
      throw Error(kErrFileExists, "File already exists: " + path.string(), kSource);
  } else {
    const size_t dot = name.find_last_of('.');
    // Example: "report.pdf" gives stem "report", extension ".pdf" and the pattern
    // "report-XXXXXX.pdf"; "archive.tar.gz" keeps only ".gz" as the extension.
    const bool has_extension = dot != std::string::npos && dot > 0;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : "";
    std::string pattern = (PrivateTempFolder() / (stem + "-XXXXXX" + extension)).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // The suffix length makes mkostemps leave the extension after the X's alone; it creates the
    // file exclusively and writes the chosen name back into buffer.
    fd = mkostemps(buffer.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    path = buffer.data();
  }
  if (fd < 0) Fail("cannot create", path);
  FileDescriptor file(fd);
  // Setting the mode explicitly leaves the file at 0600 whatever the umask did at creation.
  if (fchmod(fd, 0600) != 0) Fail("cannot protect", path);
  size_t written = 0;
  // write may store fewer bytes than asked, so the loop resumes where it stopped. It retries after
  // EINTR and treats a zero-byte write as a failure, so the loop cannot spin.
  while (written < contents.size()) {
    ssize_t n = write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write", path);
    written += static_cast<size_t>(n);
  }
  return path;
}

std::filesystem::path CreatePrivateTempFile(std::string_view name_hint, std::string_view contents, TempName naming) {
  // Views the characters as bytes, with no copy, and reuses the byte overload.
  return CreatePrivateTempFile(
      name_hint, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(contents.data()), contents.size()), naming);
}

bool IsPrivateTempPath(const std::filesystem::path& path) {
  std::error_code ec;
  // Both sides are resolved the same way, so links and ".." compare by what they point to.
  const std::filesystem::path folder = std::filesystem::weakly_canonical(PrivateTempFolder(), ec);
  if (ec) return false;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  // The folder must be a full prefix of the target and the target must have at least one more
  // component, so the folder itself does not count as inside.
  return end == folder.end() && rest != target.end();
}

bool OpenPrivateTempFile(const std::filesystem::path& file, const ShellOpener& opener) {
  std::error_code ec;
  if (!IsPrivateTempPath(file) || !std::filesystem::is_regular_file(file, ec)) return false;
  // The opener receives the resolved path, not the caller's spelling of it.
  return ShellOpen(std::filesystem::weakly_canonical(file, ec).string(), opener);
}

}  // namespace corvana
