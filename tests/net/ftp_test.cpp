// File transfer in passive mode against a pyftpdlib server on the loopback interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "net_fixture.h"

namespace corvana {
namespace {

using nettest::ReadFile;
using nettest::TempDir;
using nettest::WriteFile;

// Each test gets a fresh pyftpdlib server serving the root temp folder with a fixed user and
// password, on a port the peer reports; a port of 0 means the start failed and the failure text
// explains why.
class FtpTest : public nettest::NetTest {
 protected:
  static constexpr const char* kUser = "ftpuser";
  static constexpr const char* kPassword = "ftp-Pa55";

  void SetUp() override {
    if (!nettest::PythonHasModule("pyftpdlib")) GTEST_SKIP() << "python3-pyftpdlib is not installed";
    // The incoming folder must exist before the server starts, so that the client's CWD and the
    // tests' file writes find it.
    std::filesystem::create_directories(root.Path() + "/incoming");
    std::string failure;
    port = peer.Start({nettest::SystemPython(), nettest::SourceDir() + "/tests/net/peers/ftp_server.py", "--user",
                       kUser, "--password", kPassword, "--root", root.Path()},
                      failure);
    ASSERT_NE(port, 0) << failure;
  }

  // A seeded mt19937 makes the bytes the same on every run; each value is cut to its low byte.
  static std::string RandomBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    std::mt19937 rng(seed);
    for (char& c : s) c = static_cast<char>(rng());
    return s;
  }

  // Keeps only the commands the client logged, with the 11-character "Command :  " prefix removed,
  // so whole sessions compare as lists.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const auto& l : client_log.mail_info)
      if (l.rfind("Command :  ", 0) == 0) out.push_back(l.substr(11));
    return out;
  }

  TempDir root;   // what the server serves
  TempDir local;  // the client's side
  nettest::PeerProcess peer;
  int port = 0;
};

TEST_F(FtpTest, DownloadingWritesTheRemoteFileLocally) {
  const std::string bytes = RandomBytes(300000, 1);
  WriteFile(root.Path() + "/incoming/data.bin", bytes);
  const std::string target = local.File("copy.bin");
  ASSERT_TRUE(client.DownloadFile("127.0.0.1", kUser, kPassword, "incoming", "data.bin", target, port))
      << client_log.Transcript();
  EXPECT_EQ(ReadFile(target), bytes);
  // A download goes through a ".part" file, which must be gone once the transfer succeeds.
  EXPECT_FALSE(std::filesystem::exists(target + ".part"));
  // The password is masked in the log, the type is binary and the data connection is passive.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"USER ftpuser", "PASS ********", "TYPE I", "CWD incoming", "PASV",
                                                  "RETR data.bin", "QUIT"}));
  EXPECT_FALSE(client.Busy());
  EXPECT_EQ(client.State(0), SckDisconnected);
}

TEST_F(FtpTest, UploadingStoresTheFileAndReportsProgress) {
  const std::string bytes = RandomBytes(100000, 2);
  WriteFile(local.File("up.bin"), bytes);
  std::vector<int32_t> progress;
  client.on.FTPUploadProgress += [&](int32_t& p) { progress.push_back(p); };
  ASSERT_TRUE(client.UploadFile("127.0.0.1", kUser, kPassword, local.File("up.bin"), "incoming", "stored.bin", port))
      << client_log.Transcript();
  // The server may still be writing the stored file after UploadFile returns, so the test pumps
  // until the size matches.
  ASSERT_TRUE(Pump([&] { return ReadFile(root.Path() + "/incoming/stored.bin").size() == bytes.size(); }));
  EXPECT_EQ(ReadFile(root.Path() + "/incoming/stored.bin"), bytes);
  // 100000 bytes in 8192-byte chunks make 13 sends, each reporting a percentage that never falls
  // and ends at 100.
  ASSERT_GE(progress.size(), 13u);  // 100000 bytes in chunks of 8192
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);
  // Index 5 follows USER, PASS, TYPE I, CWD and PASV.
  EXPECT_EQ(Commands()[5], "STOR stored.bin");
}

TEST_F(FtpTest, AFailedTransferLeavesNoFileBehind) {
  WriteFile(local.File("existing.bin"), "old copy");
  const struct {
    const char* what;
    const char* password;
    const char* remote;
  } rows[] = {
      {"wrong password", "nope", "data.bin"},
      {"missing remote file", kPassword, "missing.bin"},
  };
  // The remote file exists, so the first row fails only on the password and the second only on the
  // name.
  WriteFile(root.Path() + "/incoming/data.bin", "content");
  for (const auto& row : rows) {
    EXPECT_FALSE(client.DownloadFile("127.0.0.1", kUser, row.password, "incoming", row.remote,
                                     local.File("existing.bin"), port))
        << row.what;
    EXPECT_EQ(ReadFile(local.File("existing.bin")), "old copy") << row.what;
    EXPECT_FALSE(std::filesystem::exists(local.File("existing.bin.part"))) << row.what;
    EXPECT_FALSE(client.Busy());
  }
}

TEST_F(FtpTest, NamesWithLineBreaksAreRefusedBeforeConnecting) {
  // A CR LF in the name would put a second command, DELE, on the control connection; the call
  // fails with error 10022 and opens no slot.
  EXPECT_FALSE(client.DownloadFile("127.0.0.1", kUser, kPassword, "incoming", "a.bin\r\nDELE b.bin",
                                   local.File("x.bin"), port));
  EXPECT_EQ(client.SlotCount(), 0);
  EXPECT_TRUE(client_log.HasError(10022));
}

TEST_F(FtpTest, ANonexistentUploadSourceIsReportedWithoutConnecting) {
  EXPECT_FALSE(client.UploadFile("127.0.0.1", kUser, kPassword, local.File("absent.bin"), "incoming", "x", port));
  EXPECT_EQ(client.SlotCount(), 0);
  ASSERT_FALSE(client_log.errors.empty());
}

}  // namespace
}  // namespace corvana
