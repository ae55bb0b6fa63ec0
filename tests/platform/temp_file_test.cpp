/*
 * Tests the private temp folder and the files created in it. The folder is mode 0700 and its files
 * are mode 0600 whatever the umask. A removed folder, or a foreign folder under the old name, is
 * replaced by a new private one. File names are derived from a sanitised hint, either made unique
 * or used exactly. Only files inside the folder can be passed to an opener. The folder is removed
 * when the process exits but not when a forked child exits. `PrivateTempFolder()` takes no
 * arguments and is queried anew in each test.
 */
#include <corvana/platform/temp_file.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <corvana/platform/error.h>

using namespace corvana;
namespace fs = std::filesystem;

namespace {

// Keeps the permission bits plus setuid, setgid and sticky (07777). `lstat` does not follow a
// symlink, so a link in place of the folder would not report its target's mode.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PrivateTempFiles, TheFolderIsTheOwnersAloneAndFilesAreTooWhateverTheUmask) {
  const mode_t old_mask = umask(0);  // a careless umask must not open the files up
  const fs::path file = CreatePrivateTempFile("report.csv", std::string_view("a;b\n1;2\n"));
  // The umask is restored right after the creation, so no later test runs with a zero mask.
  umask(old_mask);
  EXPECT_EQ(ModeOf(PrivateTempFolder()), 0700u);
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(file.parent_path(), PrivateTempFolder());
  EXPECT_EQ(ReadAll(file), "a;b\n1;2\n");
  EXPECT_TRUE(IsPrivateTempPath(file));
  // A path that starts with the folder but climbs out through ".." is refused, and the folder
  // itself does not count as a file inside it.
  EXPECT_FALSE(IsPrivateTempPath(PrivateTempFolder() / ".." / "elsewhere"));
  EXPECT_FALSE(IsPrivateTempPath(PrivateTempFolder()));
}

TEST(PrivateTempFiles, AFolderCleanedAwayIsMadeAgainPrivate) {
  const fs::path before = PrivateTempFolder();
  // Removes the folder from under the library; the next creation must rebuild it with mode 0700.
  fs::remove_all(before);
  const fs::path file = CreatePrivateTempFile("again.txt", std::string_view("x"));
  EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
  EXPECT_EQ(ReadAll(file), "x");

  // A stranger's folder under the old name is never taken over: a new one is made.
  fs::remove_all(PrivateTempFolder());
  // A 0755 folder made at the old path stands for one this process did not create privately. The
  // next creation must choose a different folder rather than reuse it.
  ASSERT_EQ(mkdir(before.c_str(), 0755), 0);
  const fs::path elsewhere = CreatePrivateTempFile("other.txt");
  EXPECT_NE(elsewhere.parent_path(), before);
  EXPECT_EQ(ModeOf(PrivateTempFolder()), 0700u);
  // Removes the 0755 folder so that it does not outlive the test.
  fs::remove_all(before);
}

TEST(PrivateTempFiles, UniqueNamesKeepTheHintsStemAndExtension) {
  // The same hint twice must give two names of the form "report-….pdf", with the stem, a dash, and
  // the extension kept.
  const fs::path a = CreatePrivateTempFile("report.pdf");
  const fs::path b = CreatePrivateTempFile("report.pdf");
  EXPECT_NE(a, b);
  for (const fs::path& p : {a, b}) {
    EXPECT_EQ(p.extension(), ".pdf");
    EXPECT_EQ(p.filename().string().rfind("report-", 0), 0u) << p;
  }
}

TEST(PrivateTempFiles, ExactNamesAreCreatedOnceAndNeverOverwritten) {
  // `TempName::Exact` uses the hint itself as the name. A second creation under that name throws
  // `kErrFileExists` and leaves the first content in place.
  const fs::path p = CreatePrivateTempFile("exact-name.txt", std::string_view("first"), TempName::Exact);
  EXPECT_EQ(p, PrivateTempFolder() / "exact-name.txt");
  try {
    CreatePrivateTempFile("exact-name.txt", std::string_view("second"), TempName::Exact);
    ADD_FAILURE() << "overwrote an existing file";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrFileExists);
  }
  EXPECT_EQ(ReadAll(p), "first");
}

TEST(PrivateTempFiles, HintsCannotLeaveTheFolderOrHideTheFile) {
  struct Row {
    const char* hint;
    const char* name;
  };
  // Directory parts are dropped, a leading dot becomes "_" so the file is not hidden, spaces and
  // shell characters become "_", and an empty or directory-only hint gives "file".
  for (const Row& row : {
           Row{"../../etc/passwd", "passwd"},
           Row{"/tmp/x/report.pdf", "report.pdf"},
           Row{".bashrc", "_bashrc"},
           Row{"..", "_."},
           Row{"a b;c$(d).txt", "a_b_c__d_.txt"},
           Row{"", "file"},
           Row{"dir/", "file"},
       }) {
    EXPECT_EQ(SafeTempName(row.hint), row.name) << row.hint;
  }
  // A 304-character hint is cut to 120 characters, and the ".pdf" extension survives the cut.
  EXPECT_EQ(SafeTempName(std::string(300, 'x') + ".pdf").size(), 120u);
  EXPECT_EQ(fs::path(SafeTempName(std::string(300, 'x') + ".pdf")).extension(), ".pdf");
}

TEST(PrivateTempFiles, OpeningHandsOnlyFolderFilesToTheOpener) {
  const fs::path record = CreatePrivateTempFile("argv.txt");
  // The script writes its first argument into `record`. `WaitForExit` makes the open return only
  // after the script has written it, so `record` can be read at once.
  const fs::path script = CreatePrivateTempFile(
      "opener.sh", std::string_view("#!/bin/sh\necho \"$1\" > '" + record.string() + "'\n"), TempName::Unique);
  // Created files are mode 0600, so the script needs its execute bit set before the opener can run
  // it.
  fs::permissions(script, fs::perms::owner_all);
  const ShellOpener opener{script.string(), OpenerWait::WaitForExit};
  const fs::path file = CreatePrivateTempFile("view.html", std::string_view("<p>hi</p>"));
  ASSERT_TRUE(OpenPrivateTempFile(file, opener));
  EXPECT_EQ(ReadAll(record), file.string() + "\n");
  // A path outside the folder, and a missing file inside it, are both refused with false.
  EXPECT_FALSE(OpenPrivateTempFile("/etc/hostname", opener));
  EXPECT_FALSE(OpenPrivateTempFile(PrivateTempFolder() / "missing.txt", opener));
}

// A fresh process makes its folder and a file, writes their paths to a pipe and exits: both must be
// gone afterwards. The child is a re-run of this test binary, so it starts without a folder.
TEST(PrivateTempFilesDeathTest, TheFolderIsRemovedWhenTheProcessExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child builds the same file name from `getppid()`, which equals this process's `getpid()`,
  // so both sides agree on the path.
  const fs::path report = fs::temp_directory_path() / ("corvana-temp-exit-" + std::to_string(getpid()));
  EXPECT_EXIT(
      {
        const fs::path target = fs::temp_directory_path() / ("corvana-temp-exit-" + std::to_string(getppid()));
        const fs::path file = CreatePrivateTempFile("left.txt", std::string_view("x"));
        std::ofstream(target) << PrivateTempFolder().string() << "\n" << file.string() << "\n";
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // After the child has exited, the two paths it wrote are read back, and the report file is
  // removed.
  std::ifstream in(report);
  std::string folder, file;
  std::getline(in, folder);
  std::getline(in, file);
  fs::remove(report);
  ASSERT_FALSE(folder.empty());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(folder));
}

// `std::exit` in the forked child runs exit-time cleanup. The parent's file must still exist
// afterwards.
TEST(PrivateTempFiles, AForkedChildThatExitsLeavesItsParentsFolderAlone) {
  const fs::path file = CreatePrivateTempFile("kept.txt", std::string_view("x"));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::exit(0);  // runs static destructors in the child
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
