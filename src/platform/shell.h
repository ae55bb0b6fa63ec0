// Shell open: hands a link or a file to the desktop's opener.
//
// Only four kinds of target leave the process: http:// and https:// links, mailto: addresses and
// paths of files or folders that exist. Everything else (other schemes, commands, text with control
// characters, links with spaces) is refused, because the opener would act on it as the desktop sees
// fit. The target travels as one argument of an argument vector started with posix_spawn, never
// through a shell, and existing paths are made absolute so no target can pass for an option.
#pragma once

#include <string>
#include <string_view>

namespace corvana {

enum class OpenerWait {
  Detach,       // return at once; the opener's exit is collected in the background
  WaitForExit,  // return after the opener exits; success needs exit status 0
};

struct ShellOpener {
  std::string program = "xdg-open";  // looked up on PATH when it has no slash
  OpenerWait wait = OpenerWait::Detach;
};

// How a target would be handed on.
enum class ShellTarget { Refused, Link, ExistingPath };
ShellTarget ClassifyShellTarget(std::string_view target);

// True when the target was allowed and the opener started (and, with WaitForExit, succeeded).
bool ShellOpen(const std::string& target, const ShellOpener& opener = {});

}  // namespace corvana
