// AsyncDownload: reads a local file or a web resource while the application loop keeps running.
//
// A download never blocks the loop. Web resources (http:// and https://) go through libcurl's multi
// interface: every socket libcurl opens is watched with Application::WatchDescriptor and its
// timeouts run as timers of the download's own hidden window, so the transfer moves a little each
// time the loop finds a socket ready. Local files (a path or a file:// URL) are read in chunks, one
// chunk per posted message, so a large file lets input and paints through between chunks.
//
// Events, always raised from the loop, never inside Start():
//   Progress(info)    after each step that read data: BeginDownloadData for the first data,
//                     DownloadingData after it, EndDownloadData once everything is read;
//   Complete(data)    the whole content, after the last Progress;
//   Error(code, text) instead of Complete when the read fails. Codes: 53 file not found, 75 path or
//                     file access error (also for folders and anything but a regular file), the HTTP
//                     status for answers of 400 and above, the socket error numbers of
//                     net/winsock_errors.h for network failures (11001 host not found, 10061
//                     connection refused, 10060 timed out), 10000 for any other failure, and 380 for a
//                     target that is neither a web address nor a path.
// One download runs at a time per object: Start() cancels the one running. Cancel() ends it without
// any further event. Handlers may call Start, Cancel or destroy the object.
//
// Only http and https are spoken, also across redirects (at most 10): a web server cannot send
// the reader to other schemes or to local files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <corvana/framework/event.h>
#include <corvana/platform/error.h>

namespace corvana {

class Application;
class Window;

// The host's status numbers of an asynchronous read.
enum AsyncStatusCode : int32_t {
  vbAsyncStatusCodeError = 0,
  vbAsyncStatusCodeFindingResource = 1,
  vbAsyncStatusCodeConnecting = 2,
  vbAsyncStatusCodeRedirecting = 3,
  vbAsyncStatusCodeBeginDownloadData = 4,
  vbAsyncStatusCodeDownloadingData = 5,
  vbAsyncStatusCodeEndDownloadData = 6,
};

struct DownloadProgressInfo {
  int64_t BytesRead = 0;
  int64_t BytesMax = 0;  // 0 while the size is not known
  AsyncStatusCode Status = vbAsyncStatusCodeBeginDownloadData;
  std::string StatusText;  // the target being read
};

struct DownloadOptions {
  int ConnectTimeoutMs = 30000;
  size_t FileChunkBytes = 64 * 1024;
};

class AsyncDownload {
 public:
  struct Events {
    Event<DownloadProgressInfo> Progress;
    Event<std::vector<uint8_t>> Complete;
    Event<int32_t, std::string> Error;
  };
  Events on;

  // Messages and timers go to a hidden window: a child of `parent` when given, else a pop-up.
  explicit AsyncDownload(Application& app, Window* parent = nullptr);
  ~AsyncDownload();
  AsyncDownload(const AsyncDownload&) = delete;
  AsyncDownload& operator=(const AsyncDownload&) = delete;

  void Start(const std::string& target, const DownloadOptions& options = {});
  void Cancel();

  bool Running() const;
  const std::string& Target() const;
  int64_t BytesRead() const;
  // The status of the last web answer (0 for files and before an answer).
  long ResponseCode() const;

 private:
  // The transfer's state and the web reader's handles stay out of this header, so a program that
  // includes it needs no libcurl headers.
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvana
