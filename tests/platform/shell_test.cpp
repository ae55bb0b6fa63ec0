/*
 * Tests ClassifyShellTarget and ShellOpen. Web links and mail links with something after the
 * scheme, and paths that exist, are passed to the opener; every other target is refused without
 * running it. The fixture makes a folder per process and writes a shell script as the opener,
 * which records its argument count and each argument on its own line. Recorded reads those lines
 * back, so an accepted target must arrive as exactly one argument. WaitForExit makes ShellOpen
 * wait for the script, so the record exists when the call returns.
 */
#include <corvana/platform/shell.h>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace corvana;
namespace fs = std::filesystem;

namespace {

// A temporary folder with an opener script that writes its argument count and arguments, one per
// line, to argv.txt.
class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    // The process id in the name keeps concurrent runs of the test binary in separate folders.
    dir = fs::temp_directory_path() / ("corvana_shell_" + std::to_string(getpid()));
    fs::create_directories(dir);
    record = dir / "argv.txt";
    fs::path script = dir / "opener.sh";
    std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '"
                          << record.string() << "'\n";
    // owner_all gives the owner read, write and execute, so the script can run.
    fs::permissions(script, fs::perms::owner_all);
    opener = ShellOpener{script.string(), OpenerWait::WaitForExit};
  }
  ~ShellTest() override { fs::remove_all(dir); }

  std::vector<std::string> Recorded() const {
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir;
  fs::path record;
  ShellOpener opener;
};

struct TargetRow {
  std::string target;
  ShellTarget expected;
};

}  // namespace

TEST_F(ShellTest, OnlyWebLinksMailAndExistingPathsAreHandedOn) {
  std::string existing = (dir / "report.pdf").string();
  std::ofstream(existing) << "%PDF";
  const TargetRow rows[] = {
      {"http://example.com", ShellTarget::Link},
      {"https://example.com/a?b=c&d=e#f", ShellTarget::Link},
      {"HTTPS://EXAMPLE.COM", ShellTarget::Link},
      {"mailto:someone@example.com?subject=Hi", ShellTarget::Link},
      {existing, ShellTarget::ExistingPath},
      {dir.string(), ShellTarget::ExistingPath},
      {"", ShellTarget::Refused},
      {"http://", ShellTarget::Refused},
      {"mailto:", ShellTarget::Refused},
      {"http://a b", ShellTarget::Refused},
      {"http://a\nb", ShellTarget::Refused},
      {"ftp://example.com", ShellTarget::Refused},
      {"file:///etc/passwd", ShellTarget::Refused},
      {"javascript:alert(1)", ShellTarget::Refused},
      {"rm -rf /", ShellTarget::Refused},
      {"; touch x", ShellTarget::Refused},
      {"$(reboot)", ShellTarget::Refused},
      {(dir / "missing.txt").string(), ShellTarget::Refused},
  };
  for (const TargetRow& row : rows) {
    EXPECT_EQ(ClassifyShellTarget(row.target), row.expected) << row.target;
    // The record is removed before each row, so a file left by the previous row cannot pass for
    // this one.
    fs::remove(record);
    bool opened = ShellOpen(row.target, opener);
    EXPECT_EQ(opened, row.expected != ShellTarget::Refused) << row.target;
    if (row.expected == ShellTarget::Refused) {
      EXPECT_FALSE(fs::exists(record)) << "the opener ran for " << row.target;
    } else {
      // The first line is the argument count, 1, and the second is the target exactly as given.
      EXPECT_EQ(Recorded(), (std::vector<std::string>{"1", row.target})) << row.target;
    }
  }
}

TEST_F(ShellTest, PathsTravelAsOneAbsoluteArgumentWithoutAShell) {
  // The name contains spaces, a semicolon and a command substitution. All of it must arrive as one
  // argument.
  fs::path odd = dir / "-x; echo pwned $(id).txt";
  std::ofstream(odd) << "x";
  ASSERT_TRUE(ShellOpen(odd.string(), opener));
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"1", odd.string()}));
  fs::path unnormalised = dir / "sub" / ".." / odd.filename();
  // The sub folder is created before the call, so the sub/.. path names an existing file. The
  // expected argument is the normalised absolute path.
  fs::create_directories(dir / "sub");
  ASSERT_TRUE(ShellOpen(unnormalised.string(), opener));
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"1", odd.string()}));
}

TEST_F(ShellTest, AMissingOrFailingOpenerReportsFailure) {
  // An opener path that does not exist and a program that exits unsuccessfully both give false. An
  // opener that succeeds gives true, and so does the detached mode.
  EXPECT_FALSE(ShellOpen("https://example.com", ShellOpener{(dir / "no-such-opener").string(), OpenerWait::WaitForExit}));
  EXPECT_FALSE(ShellOpen("https://example.com", ShellOpener{"false", OpenerWait::WaitForExit}));
  EXPECT_TRUE(ShellOpen("https://example.com", ShellOpener{"true", OpenerWait::WaitForExit}));
  EXPECT_TRUE(ShellOpen("https://example.com", ShellOpener{"true", OpenerWait::Detach}));
}
