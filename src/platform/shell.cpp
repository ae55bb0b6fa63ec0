/*
 * Decides whether a string may be handed to an external opener, then runs that opener on it.
 * ClassifyShellTarget accepts http, https and mailto links that form one clean token, and
 * otherwise only paths that exist. ShellOpen makes a path absolute and normalised, then spawns the
 * opener program directly with that single argument. It then either waits for the exit status or
 * reaps the child on a detached thread.
 */
#include <corvana/platform/shell.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

// posix_spawnp is given environ, so the child inherits this process's environment.
extern char** environ;

namespace corvana {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Links are single tokens: whitespace and control characters have no place in them, and an
// opener could take them as separators or escapes.
bool IsCleanLinkText(std::string_view text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

ShellTarget ClassifyShellTarget(std::string_view target) {
  if (target.empty()) return ShellTarget::Refused;
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (StartsWithNoCase(target, scheme))
      return target.size() > scheme.size() && IsCleanLinkText(target) ? ShellTarget::Link : ShellTarget::Refused;
  }
  if (StartsWithNoCase(target, "mailto:"))
    return target.size() > 7 && IsCleanLinkText(target) ? ShellTarget::Link : ShellTarget::Refused;
  // A NUL cannot be part of a file path. Links were already checked, since IsCleanLinkText rejects
  // bytes up to 0x20.
  if (target.find('\0') != std::string_view::npos) return ShellTarget::Refused;
  std::error_code ec;
  // An error while checking, such as a permission denial, counts as not existing.
  if (std::filesystem::exists(std::filesystem::path(target), ec) && !ec) return ShellTarget::ExistingPath;
  return ShellTarget::Refused;
}

bool ShellOpen(const std::string& target, const ShellOpener& opener) {
  std::string argument;
  switch (ClassifyShellTarget(target)) {
    case ShellTarget::Refused:
      return false;
    case ShellTarget::Link:
      argument = target;
      break;
    case ShellTarget::ExistingPath: {
      std::error_code ec;
      std::filesystem::path absolute = std::filesystem::absolute(target, ec);
      if (ec) return false;
      // An absolute path starts with '/', so the opener cannot read it as an option.
      // lexically_normal removes "." and ".." segments as text only.
      argument = absolute.lexically_normal().string();
      break;
    }
  }
  if (opener.program.empty()) return false;
  // No shell is involved, so the argument needs no quoting; argv[0] is the program name.
  std::vector<char*> argv{const_cast<char*>(opener.program.c_str()), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener.program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  if (opener.wait == OpenerWait::WaitForExit) {
    int status = 0;
    // Interrupted waits are retried; any other wait error reports failure.
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return false;
    }
    // Only a normal exit with status 0 counts as success; death by a signal does not.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // The opener usually exits at once; its status is collected off the loop so it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // Without waiting, true means only that the opener was started.
  return true;
}

}  // namespace corvana
