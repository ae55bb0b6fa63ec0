// AsyncDownload against a loopback HTTP server run by the test and against local files: progress,
// completion, failures and cancelling, all driven by the application loop on the real clock.
#include <corvana/net/download.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/net_fixture.h"
#include <corvana/net/winsock_errors.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>

using namespace corvana;
using corvana::nettest::RawSocket;
namespace fs = std::filesystem;

namespace {

// The bytes of the large resource: every byte differs from its neighbours, so a lost or repeated
// piece shows.
std::string Payload(size_t size) {
  std::string s(size, '\0');
  // i * 7 alone repeats every 256 bytes, and adding i / 256 shifts each following block, so a
  // piece moved by a multiple of 256 still shows. Byte 1 is 7 but byte 256 is 1 (1792 + 1, low
  // eight bits).
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

// A small HTTP/1.0 server on 127.0.0.1, one connection at a time, on its own thread:
//   /data      200 with Content-Length, sent in pieces
//   /paced     the same, each piece after the test allowed it (AllowPiece), so the client sees
//              the content arrive in several steps
//   /chunked   200 without a length (the end of the connection ends the body)
//   /missing   404
//   /moved     302 to /data
//   /escape    302 to a file:// address
class LoopbackHttpServer {
 public:
  // This is 307200 bytes, which is 9.375 pieces of kPiece, so ten pieces with a short last one.
  static constexpr size_t kDataSize = 300 * 1024;

  // ListenLoopback writes the bound port into port_, so Url works as soon as the constructor
  // returns. The serving thread starts only once the listener exists.
  LoopbackHttpServer() : data_(Payload(kDataSize)) {
    listener_ = RawSocket::ListenLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
  }
  // stop_ is set under the mutex with a notify, so a /paced answer waiting on the condition
  // variable wakes and returns. Shutting down the listener then lets a waiting AcceptOne return,
  // so Serve ends and the join completes.
  ~LoopbackHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      cv_.notify_all();
    }
    shutdown(listener_.Fd(), SHUT_RDWR);
    thread_.join();
  }

  static constexpr size_t kPiece = 32 * 1024;

  // Each call releases one more /paced piece; allowed_ starts at 1, so the first piece goes out
  // unasked.
  void AllowPiece() {
    std::lock_guard lock(mutex_);
    ++allowed_;
    cv_.notify_all();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  const std::string& Data() const { return data_; }
  int Requests() const { return requests_; }

 private:
  // Connections are answered one after another on this thread, so a long /paced answer holds up
  // later ones.
  void Serve() {
    while (!stop_) {
      RawSocket client = listener_.AcceptOne();
      if (!client.Valid()) return;
      ++requests_;
      Answer(client);
    }
  }

  void Answer(const RawSocket& client) {
    std::string request;
    char buf[4096];
    // Reads until the blank line ending the headers. A closed or failed connection drops the
    // request unanswered.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(client.Fd(), buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<size_t>(n));
    }
    // The path is the second word of the request line, between the first two spaces.
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    if (path == "/data") {
      client.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(data_.size()) + "\r\n\r\n");
      for (size_t at = 0; at < data_.size(); at += kPiece) client.Send(data_.substr(at, kPiece));
    } else if (path == "/paced") {
      client.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(data_.size()) + "\r\n\r\n");
      // Piece n waits until allowed_ exceeds n, so one piece goes out per AllowPiece. stop_ also
      // ends the wait, so destruction does not hang.
      for (size_t at = 0, piece = 0; at < data_.size(); at += kPiece, ++piece) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return stop_ || allowed_ > piece; });
        if (stop_) return;
        lock.unlock();
        client.Send(data_.substr(at, kPiece));
      }
    } else if (path == "/chunked") {
      // The body is 15 bytes, the final BytesMax the test expects.
      client.Send("HTTP/1.0 200 OK\r\n\r\nno length given");
    } else if (path == "/moved") {
      client.Send("HTTP/1.0 302 Found\r\nLocation: /data\r\nContent-Length: 0\r\n\r\n");
    } else if (path == "/escape") {
      client.Send("HTTP/1.0 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n");
    } else {
      client.Send("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    }
  }

  std::string data_;
  RawSocket listener_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  // Counted on the server thread but readable from the test thread, hence atomic.
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
  // Guarded by mutex_.
  size_t allowed_ = 1;
  std::thread thread_;
};

// A port nobody listens on (any more).
int ClosedPort() {
  // ListenLoopback writes the bound port into `port`; its socket is not kept.
  int port = 0;
  RawSocket::ListenLoopback(port);
  return port;
}

class DownloadTest : public ::testing::Test {
 protected:
  // The backend runs on the real clock, so socket and file work proceeds in real time. The
  // watchdog is a hidden, non-activatable popup used only for its timers. Each outcome ends the
  // modal loop with its own code: 0 timeout, 1 complete, 2 error.
  DownloadTest()
      : app(std::make_unique<HeadlessBackend>(Rect{0, 0, 640, 480}, ClockKind::Real)),
        watchdog(app, WindowOptions{.kind = WindowKind::Popup, .bounds = Rect{0, 0, 1, 1}, .visible = false,
                                    .activatable = false}),
        download(app) {
    // Any WM_TIMER counts as a timeout, whichever timer id fired.
    watchdog.SetHandler([this](Message& msg) -> intptr_t {
      if (msg.number == WM_TIMER) {
        timed_out = true;
        app.EndModal(0);
      }
      return 0;
    });
    download.on.Progress += [this](DownloadProgressInfo& p) { progress.push_back(p); };
    download.on.Complete += [this](std::vector<uint8_t>& data) {
      completed = true;
      content.assign(data.begin(), data.end());
      app.EndModal(1);
    };
    download.on.Error += [this](int32_t& code, std::string& text) {
      error_code = code;
      error_text = text;
      app.EndModal(2);
    };
    // Files for each run go in a folder named after the process id, and the destructor removes the
    // folder.
    dir = fs::temp_directory_path() / ("corvana_download_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  ~DownloadTest() override { fs::remove_all(dir); }

  // Runs the loop until the download ends (or 20 s pass, which fails the test).
  void RunToEnd() {
    // Timer 1 is killed afterwards so it cannot fire inside a later RunModal of the same test.
    watchdog.SetTimer(1, 20000);
    app.RunModal();
    watchdog.KillTimer(1);
    ASSERT_FALSE(timed_out) << "the download did not end";
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  Application app;
  Window watchdog;
  AsyncDownload download;
  std::vector<DownloadProgressInfo> progress;
  bool completed = false;
  bool timed_out = false;
  std::string content;
  int32_t error_code = 0;
  std::string error_text;
  fs::path dir;
};

// Expects a begin event and at least one downloading event, each with strictly more BytesRead and
// BytesMax equal to `max`. The end event must report `size` read out of `size`.
void ExpectRisingProgress(const std::vector<DownloadProgressInfo>& progress, int64_t size, int64_t max) {
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front().Status, vbAsyncStatusCodeBeginDownloadData);
  for (size_t i = 1; i + 1 < progress.size(); ++i) {
    EXPECT_EQ(progress[i].Status, vbAsyncStatusCodeDownloadingData);
    EXPECT_GT(progress[i].BytesRead, progress[i - 1].BytesRead);
    EXPECT_EQ(progress[i].BytesMax, max);
  }
  EXPECT_EQ(progress.back().Status, vbAsyncStatusCodeEndDownloadData);
  EXPECT_EQ(progress.back().BytesRead, size);
  EXPECT_EQ(progress.back().BytesMax, size);
}

}  // namespace

TEST_F(DownloadTest, WebResourceArrivesWholeWithRisingProgress) {
  LoopbackHttpServer server;
  // Each progress event releases the next paced piece, so the body arrives in steps, each raising
  // an event.
  download.on.Progress += [&server](DownloadProgressInfo&) { server.AllowPiece(); };
  download.Start(server.Url("/paced"));
  EXPECT_TRUE(download.Running());
  EXPECT_TRUE(progress.empty());  // nothing is raised inside Start
  RunToEnd();
  ASSERT_TRUE(completed) << error_text;
  EXPECT_EQ(content, server.Data());
  EXPECT_EQ(download.ResponseCode(), 200);
  EXPECT_FALSE(download.Running());
  // Ten pieces give at least eleven events: one per piece plus the end.
  const size_t pieces = (LoopbackHttpServer::kDataSize + LoopbackHttpServer::kPiece - 1) / LoopbackHttpServer::kPiece;
  EXPECT_GE(progress.size(), pieces + 1);
  ExpectRisingProgress(progress, LoopbackHttpServer::kDataSize, LoopbackHttpServer::kDataSize);
  EXPECT_EQ(progress.front().StatusText, server.Url("/paced"));
}

TEST_F(DownloadTest, RedirectWithinTheWebIsFollowed) {
  LoopbackHttpServer server;
  download.Start(server.Url("/moved"));
  RunToEnd();
  ASSERT_TRUE(completed) << error_text;
  EXPECT_EQ(content, server.Data());
}

TEST_F(DownloadTest, ResourceWithoutALengthReportsAnUnknownMaximum) {
  LoopbackHttpServer server;
  download.Start(server.Url("/chunked"));
  RunToEnd();
  ASSERT_TRUE(completed) << error_text;
  EXPECT_EQ(content, "no length given");
  ASSERT_GE(progress.size(), 2u);
  // Without Content-Length, BytesMax is 0 at first and becomes the 15 bytes actually read at the
  // end.
  EXPECT_EQ(progress.front().BytesMax, 0);
  EXPECT_EQ(progress.back().BytesMax, 15);
}

TEST_F(DownloadTest, FailuresAreReportedAndNeverComplete) {
  LoopbackHttpServer server;
  struct Row {
    std::string target;
    int32_t code;
  };
  // Each row restarts the same AsyncDownload after its recorded outcome is reset. A folder, an
  // unsupported scheme, a file URL with a host, an encoded NUL and an empty target each fail with
  // their own code.
  const Row rows[] = {
      {server.Url("/missing"), 404},
      {server.Url("/escape"), kSckErrGeneral},  // a redirect may not leave the web
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/data", kSckErrConnectionRefused},
      {(dir / "absent.bin").string(), kErrNoSuchFile},
      {dir.string(), kErrPathAccess},
      {"ftp://127.0.0.1/data", kErrBadPropertyValue},
      {"file://elsewhere/etc/hostname", kErrBadPropertyValue},
      {"file://" + (dir / "a%00b").string(), kErrBadPropertyValue},
      {"", kErrBadPropertyValue},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    completed = false;
    error_code = 0;
    download.Start(row.target);
    RunToEnd();
    EXPECT_FALSE(completed);
    EXPECT_EQ(error_code, row.code) << error_text;
    EXPECT_FALSE(error_text.empty());
    EXPECT_FALSE(download.Running());
  }
}

TEST_F(DownloadTest, LocalFileIsReadInChunksFromTheLoop) {
  const std::string bytes = Payload(10000);
  const std::string path = WriteFile("orders.bin", bytes);
  // 10000 bytes in 4096-byte chunks take three reads: 4096, 8192, then 10000. The first read is
  // reported as the begin event and the end event repeats 10000, which makes four events.
  download.Start(path, DownloadOptions{.FileChunkBytes = 4096});
  EXPECT_TRUE(progress.empty());
  RunToEnd();
  ASSERT_TRUE(completed) << error_text;
  EXPECT_EQ(content, bytes);
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress[0].BytesRead, 4096);
  EXPECT_EQ(progress[1].BytesRead, 8192);
  EXPECT_EQ(progress[2].BytesRead, 10000);
  ExpectRisingProgress(progress, 10000, 10000);
}

TEST_F(DownloadTest, FileUrlsAreDecoded) {
  WriteFile("with space.txt", "spaced");
  // %20 must decode to the space in the name written above.
  download.Start("file://" + (dir / "with%20space.txt").string());
  RunToEnd();
  ASSERT_TRUE(completed) << error_text;
  EXPECT_EQ(content, "spaced");
}

TEST_F(DownloadTest, EmptyFileCompletesEmpty) {
  download.Start(WriteFile("empty.bin", ""));
  RunToEnd();
  ASSERT_TRUE(completed) << error_text;
  EXPECT_TRUE(content.empty());
  // An empty file gives one end event and no begin or downloading event.
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].Status, vbAsyncStatusCodeEndDownloadData);
}

TEST_F(DownloadTest, CancelInAProgressHandlerEndsWithoutFurtherEvents) {
  LoopbackHttpServer server;
  // EndModal(3) leaves RunToEnd, since no Complete or Error will follow the cancel.
  download.on.Progress += [this](DownloadProgressInfo&) {
    download.Cancel();
    app.EndModal(3);
  };
  download.Start(server.Url("/data"));
  RunToEnd();
  EXPECT_EQ(progress.size(), 1u);
  EXPECT_FALSE(download.Running());
  // Nothing more arrives once cancelled.
  watchdog.SetTimer(2, 100);
  app.RunModal();
  EXPECT_FALSE(completed);
  EXPECT_EQ(error_code, 0);
  EXPECT_EQ(progress.size(), 1u);
}

TEST_F(DownloadTest, StartingAgainReplacesTheRunningDownload) {
  LoopbackHttpServer server;
  const std::string path = WriteFile("small.txt", "second");
  download.Start(server.Url("/data"));
  // The second Start replaces the first before the loop runs, so only the file's content
  // completes.
  download.Start(path);
  RunToEnd();
  ASSERT_TRUE(completed) << error_text;
  EXPECT_EQ(content, "second");
}

TEST_F(DownloadTest, DestroyedWhileRunningReleasesEverything) {
  LoopbackHttpServer server;
  {
    // One DoEvents lets the web download begin. Destroying it mid-transfer must leave nothing the
    // loop would still call.
    AsyncDownload other(app);
    other.Start(server.Url("/data"));
    app.DoEvents();
  }
  // The loop runs on without the watches and timers of the destroyed download.
  app.DoEvents();
  // The fixture's own download then has to complete on the same loop.
  download.Start(server.Url("/data"));
  RunToEnd();
  EXPECT_TRUE(completed) << error_text;
}
