/*
 * Implements AsyncDownload through a private Impl that owns a hidden message window, either a file
 * descriptor or a libcurl multi handle with one easy handle, and the bytes read so far. Start
 * picks a web read, a file read or a deferred failure, and every later step runs from
 * HandleMessage. Socket readiness, window timers and messages the download posts to itself drive
 * those steps. Posted messages carry generation_, which Release increments, so messages left over
 * from a cancelled or replaced download are ignored. Each event raise is followed by a liveness
 * and generation check, because handlers may restart, cancel or destroy the object.
 */
#include <corvana/net/download.h>

#include <curl/curl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <mutex>

#include <corvana/net/winsock_errors.h>
#include <corvana/platform/application.h>
#include <corvana/platform/messages.h>
#include <corvana/platform/window.h>

namespace corvana {

namespace {

// Private message numbers above WM_USER. For the three that carry a generation in wParam,
// HandleMessage drops the message when that number no longer matches generation_.
constexpr uint32_t kMsgSocket = WM_USER + 1;      // wParam socket, lParam FdEvent bits
constexpr uint32_t kMsgCurlNow = WM_USER + 2;     // wParam generation: a timeout of 0
constexpr uint32_t kMsgFileChunk = WM_USER + 3;   // wParam generation
constexpr uint32_t kMsgFailLater = WM_USER + 4;   // wParam generation
// The only timer the hidden window uses. HandleMessage ignores WM_TIMER with any other id.
constexpr uintptr_t kCurlTimerId = 1;
constexpr long kMaxRedirects = 10;


// libcurl's process-wide setup runs once, on the first web download. call_once makes concurrent
// first callers wait for it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// The path of a file:// URL (local host only), percent escapes decoded; empty when it names none.
std::string PathOfFileUrl(const std::string& url) {
  std::string rest = url.substr(5);  // after "file:"
  if (rest.rfind("//", 0) == 0) {
    rest.erase(0, 2);
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return {};
    const std::string host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return {};
    rest.erase(0, slash);
  }
  int length = 0;
  // The length comes back separately because a decoded %00 would be an embedded NUL that strlen
  // hides. The buffer is libcurl's and goes back through curl_free.
  char* decoded = curl_easy_unescape(nullptr, rest.c_str(), static_cast<int>(rest.size()), &length);
  if (decoded == nullptr) return {};
  std::string path(decoded, static_cast<size_t>(length));
  curl_free(decoded);
  // An escaped NUL would cut the path short where the system reads it.
  if (path.find('\0') != std::string::npos) return {};
  return path;
}

// Only a missing file or a non-directory path component counts as not found. Permission errors and
// every other errno become the general path access error.
std::pair<int32_t, std::string> FileError(int err, const std::string& path) {
  if (err == ENOENT || err == ENOTDIR) return {kErrNoSuchFile, "File not found: " + path};
  return {kErrPathAccess, "Path/File access error: " + path};
}

}  // namespace

struct AsyncDownload::Impl {
  // File also marks a pending FailLater failure, and Web is set while libcurl owns a transfer.
  // Release puts it back to Idle.
  enum class Kind { Idle, File, Web };

  Impl(AsyncDownload& owner, Application& app, Window* parent);
  ~Impl();

  void Start(const std::string& target, const DownloadOptions& options);
  void Cancel();
  int64_t BytesRead() const { return static_cast<int64_t>(data_.size()); }

  intptr_t HandleMessage(Message& msg);
  void StartFile(const std::string& path);
  void StartWeb(const std::string& url);
  void ReadFileChunk();
  void OnCurlSocket(int fd, int what);
  void OnCurlTimer(long timeoutMs);
  void DriveCurl(int fd, int events);
  // Raises Progress when more data arrived; false when the download ended or died meanwhile.
  bool ReportProgress();
  void FinishWeb(CURLcode result);
  void Succeed();
  void Fail(int32_t code, const std::string& description);
  // Posts a failure found before anything started.
  void FailLater(int32_t code, const std::string& description);
  void Release();

  static int SocketCallback(CURL* easy, curl_socket_t fd, int what, void* self, void* socketData);
  static int TimerCallback(CURLM* multi, long timeoutMs, void* self);
  static size_t WriteCallback(char* data, size_t size, size_t count, void* self);

  AsyncDownload& owner_;  // whose events are raised; it owns this and dies with it
  Application& app_;
  Window window_;
  Kind kind_ = Kind::Idle;
  uint64_t generation_ = 0;  // stale posted messages carry an older number
  std::string target_;
  DownloadOptions options_;
  std::vector<uint8_t> data_;
  // The byte count last sent in Progress. It is -1 before any report, so a new download's first
  // report says BeginDownloadData.
  int64_t reported_ = -1;
  // The expected size: the file's stat size (grown if the file grows) or the web Content-Length
  // once known. It is 0 while unknown.
  int64_t total_ = 0;
  long response_code_ = 0;
  int file_ = -1;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  // libcurl writes its message for a failed transfer here. StartWeb clears the first byte, so
  // FinishWeb can tell whether this transfer left one.
  char curl_error_[CURL_ERROR_SIZE] = {};
  std::map<int, int> watches_;  // socket -> watch id
  // Holds a FailLater failure until its posted message arrives. A code of zero means nothing is
  // pending.
  int32_t pending_code_ = 0;
  std::string pending_description_;
  // Watched around each event raise. The guard's check afterwards tells the caller whether members
  // may still be touched.
  Liveness liveness_;
};

AsyncDownload::AsyncDownload(Application& app, Window* parent) : impl_(std::make_unique<Impl>(*this, app, parent)) {}

AsyncDownload::~AsyncDownload() = default;

void AsyncDownload::Start(const std::string& target, const DownloadOptions& options) { impl_->Start(target, options); }
void AsyncDownload::Cancel() { impl_->Cancel(); }
// A download waiting to deliver a deferred failure also counts as running, because FailLater sets
// kind_ to File.
bool AsyncDownload::Running() const { return impl_->kind_ != Impl::Kind::Idle; }
const std::string& AsyncDownload::Target() const { return impl_->target_; }
int64_t AsyncDownload::BytesRead() const { return impl_->BytesRead(); }
long AsyncDownload::ResponseCode() const { return impl_->response_code_; }

AsyncDownload::Impl::Impl(AsyncDownload& owner, Application& app, Window* parent)
    : owner_(owner), app_(app), window_(app, MessageWindowOptions(parent, "AsyncDownload")) {
  // Every message posted to the hidden window, and each of its timers, lands in HandleMessage.
  window_.SetHandler([this](Message& msg) { return HandleMessage(msg); });
}

AsyncDownload::Impl::~Impl() {
  // Release ends the transfer and closes descriptors without raising events. The handler is then
  // cleared so no later message reaches the dying Impl.
  Release();
  window_.SetHandler(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Starting and ending

void AsyncDownload::Impl::Start(const std::string& target, const DownloadOptions& options) {
  // Cancelling bumps the generation, so messages already posted for an earlier download are
  // ignored, and it drops that download's data.
  Cancel();
  target_ = target;
  options_ = options;
  // With a chunk size of zero every read would return 0, and the file would end at once with no
  // data.
  options_.FileChunkBytes = std::max<size_t>(options_.FileChunkBytes, 1);
  if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) {
    StartWeb(target);
  } else if (StartsWithNoCase(target, "file:")) {
    const std::string path = PathOfFileUrl(target);
    if (path.empty()) {
      FailLater(kErrBadPropertyValue, "Invalid property value: not a local file address: " + target);
    } else {
      StartFile(path);
    }
  } else if (target.empty() || target.find("://") != std::string::npos) {
    FailLater(kErrBadPropertyValue, "Invalid property value: neither a web address nor a file: " + target);
  } else {
    StartFile(target);
  }
}

void AsyncDownload::Impl::Cancel() {
  Release();
  // Release leaves data_ alone so that Succeed can still move it out; Cancel discards it here.
  data_.clear();
}

// Drops everything the running download holds; no event follows.
void AsyncDownload::Impl::Release() {
  // Bumping first invalidates every message of the ended download, including ones already queued.
  ++generation_;
  kind_ = Kind::Idle;
  pending_code_ = 0;
  pending_description_.clear();
  window_.KillTimer(kCurlTimerId);
  for (const auto& [fd, watch] : watches_) app_.UnwatchDescriptor(watch);
  watches_.clear();
  if (multi_ != nullptr) {
    // The easy handle is detached from the multi handle before either one is cleaned up.
    if (easy_ != nullptr) curl_multi_remove_handle(multi_, easy_);
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
  }
  if (easy_ != nullptr) {
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }
  if (file_ >= 0) {
    close(file_);
    file_ = -1;
  }
}

void AsyncDownload::Impl::FailLater(int32_t code, const std::string& description) {
  // Keeps Running() true. A Cancel or Start before delivery bumps the generation and clears
  // pending_code_, so the failure is never raised.
  kind_ = Kind::File;  // running until the failure is delivered
  pending_code_ = code;
  pending_description_ = description;
  window_.Post(kMsgFailLater, static_cast<intptr_t>(generation_));
}

void AsyncDownload::Impl::Succeed() {
  // The content is moved out before Release and the raise. clear() makes the moved-from buffer
  // surely empty, so a handler that calls Start begins with nothing.
  std::vector<uint8_t> data = std::move(data_);
  Release();
  data_.clear();
  owner_.on.Complete.Raise(data);
}

void AsyncDownload::Impl::Fail(int32_t code, const std::string& description) {
  Release();
  data_.clear();
  std::string text = description;
  owner_.on.Error.Raise(code, text);
}

bool AsyncDownload::Impl::ReportProgress() {
  const int64_t read = BytesRead();
  // Nothing is reported when no byte arrived since the last report, or none arrived at all.
  // Returning true is right because no handler ran that could end the download.
  if (read == reported_ || read == 0) return true;
  const uint64_t generation = generation_;
  // The first report is Begin and later ones Downloading. For example, reads totalling 64 KiB and
  // then 128 KiB report Begin first and Downloading second.
  DownloadProgressInfo info{read, total_, reported_ <= 0 ? vbAsyncStatusCodeBeginDownloadData
                                                         : vbAsyncStatusCodeDownloadingData,
                            target_};
  reported_ = read;
  // The generation is saved before the raise. A false result means a handler destroyed the object,
  // cancelled it or started a new download, and the caller must stop.
  Liveness::Guard self = liveness_.Watch();
  owner_.on.Progress.Raise(info);
  return self.Alive() && generation == generation_;
}

intptr_t AsyncDownload::Impl::HandleMessage(Message& msg) {
  switch (msg.number) {
    case kMsgSocket: {
      const int fd = static_cast<int>(msg.wParam);
      // Readiness queued for a socket libcurl has dropped, or for an ended download, is ignored.
      // The generation cannot be checked here because wParam carries the socket.
      if (kind_ != Kind::Web || !watches_.contains(fd)) return 0;  // the socket went meanwhile
      const auto ready = static_cast<uint32_t>(msg.lParam);
      int events = 0;
      // A hangup is passed to libcurl as readable, so libcurl reads the end of the stream and
      // notices the close itself.
      if (ready & (kFdReadable | kFdHangup)) events |= CURL_CSELECT_IN;
      if (ready & kFdWritable) events |= CURL_CSELECT_OUT;
      if (ready & kFdError) events |= CURL_CSELECT_ERR;
      DriveCurl(fd, events);
      return 0;
    }
    case WM_TIMER:
      if (msg.TimerId() != kCurlTimerId) return 0;
      // Killing the timer makes each libcurl timeout fire once. libcurl asks for the next one
      // through TimerCallback.
      window_.KillTimer(kCurlTimerId);
      if (kind_ == Kind::Web) DriveCurl(CURL_SOCKET_TIMEOUT, 0);
      return 0;
    case kMsgCurlNow:
      if (kind_ == Kind::Web && static_cast<uint64_t>(msg.wParam) == generation_) DriveCurl(CURL_SOCKET_TIMEOUT, 0);
      return 0;
    case kMsgFileChunk:
      if (kind_ == Kind::File && static_cast<uint64_t>(msg.wParam) == generation_) ReadFileChunk();
      return 0;
    case kMsgFailLater:
      if (static_cast<uint64_t>(msg.wParam) == generation_ && pending_code_ != 0) {
        // Copied into locals because Fail calls Release, which clears the pending fields.
        const int32_t code = pending_code_;
        const std::string description = pending_description_;
        Fail(code, description);
      }
      return 0;
    default:
      return window_.Default(msg);
  }
}

// ---------------------------------------------------------------------------------------------
// Local files

void AsyncDownload::Impl::StartFile(const std::string& path) {
  // Non-blocking, so a FIFO cannot hold the loop while it waits for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Even an open failure is posted rather than raised, so Error never fires inside Start.
  if (fd < 0) {
    const auto [code, description] = FileError(errno, path);
    FailLater(code, description);
    return;
  }
  struct stat st {};
  // Directories, FIFOs and devices are refused here, so st_size is a real file size.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    FailLater(kErrPathAccess, "Path/File access error: not a regular file: " + path);
    return;
  }
  file_ = fd;
  kind_ = Kind::File;
  total_ = st.st_size;
  reported_ = -1;
  response_code_ = 0;
  // The first chunk is read from the loop, not here, so Progress never fires inside Start.
  window_.Post(kMsgFileChunk, static_cast<intptr_t>(generation_));
}

void AsyncDownload::Impl::ReadFileChunk() {
  const size_t before = data_.size();
  // The buffer grows by a full chunk so that read writes straight into data_, and is then trimmed
  // to what arrived.
  data_.resize(before + options_.FileChunkBytes);
  ssize_t n;
  do {
    n = read(file_, data_.data() + before, options_.FileChunkBytes);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    const auto [code, description] = FileError(errno, target_);
    Fail(code, description);
    return;
  }
  data_.resize(before + static_cast<size_t>(n));
  // A file that grew while it was read is read to its new end.
  total_ = std::max<int64_t>(total_, BytesRead());
  // Each nonzero read queues the next one behind the messages already waiting. A read of 0 is end
  // of file, handled below.
  if (n > 0) {
    if (!ReportProgress()) return;
    window_.Post(kMsgFileChunk, static_cast<intptr_t>(generation_));
    return;
  }
  const uint64_t generation = generation_;
  // Both counts are the bytes read, so the final Progress shows 100% even when the file shrank
  // below its stat size.
  DownloadProgressInfo info{BytesRead(), BytesRead(), vbAsyncStatusCodeEndDownloadData, target_};
  Liveness::Guard self = liveness_.Watch();
  owner_.on.Progress.Raise(info);
  // Stop if the final Progress handler destroyed the object or started or cancelled a download.
  if (!self || generation != generation_) return;
  Succeed();
}

// ---------------------------------------------------------------------------------------------
// Web resources

void AsyncDownload::Impl::StartWeb(const std::string& url) {
  GlobalInit();
  multi_ = curl_multi_init();
  // Each download has its own multi handle holding one easy handle, so curl_multi_info_read can
  // only report this transfer.
  easy_ = curl_easy_init();
  if (multi_ == nullptr || easy_ == nullptr) {
    Release();
    FailLater(kSckErrGeneral, "The web reader could not be set up");
    return;
  }
  curl_error_[0] = '\0';
  curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
  // Only http and https are allowed, for the first request and for every redirect that
  // FOLLOWLOCATION follows.
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.ConnectTimeoutMs));
  curl_easy_setopt(easy_, CURLOPT_USERAGENT, "Corvana");
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, curl_error_);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Impl::WriteCallback);
  // This pointer is the user data of every callback. Release, which the destructor calls, frees
  // the handles before Impl goes away.
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Impl::SocketCallback);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Impl::TimerCallback);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  // Set before the handle is added, because adding it invokes TimerCallback, whose posted message
  // HandleMessage accepts only while kind_ is Web.
  kind_ = Kind::Web;
  total_ = 0;
  reported_ = -1;
  response_code_ = 0;
  // Adding the handle asks for a timeout of 0 through the timer callback: the transfer starts from
  // the loop.
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
    Release();
    FailLater(kSckErrGeneral, "The web reader could not be set up");
  }
}

int AsyncDownload::Impl::SocketCallback(CURL* /*easy*/, curl_socket_t fd, int what, void* self, void* /*socketData*/) {
  static_cast<Impl*>(self)->OnCurlSocket(fd, what);
  return 0;
}

int AsyncDownload::Impl::TimerCallback(CURLM* /*multi*/, long timeoutMs, void* self) {
  static_cast<Impl*>(self)->OnCurlTimer(timeoutMs);
  return 0;
}

size_t AsyncDownload::Impl::WriteCallback(char* data, size_t size, size_t count, void* self) {
  auto* download = static_cast<Impl*>(self);
  const size_t bytes = size * count;
  download->data_.insert(download->data_.end(), data, data + bytes);
  // Returning less than the full count would make libcurl abort the transfer with a write error.
  return bytes;
}

void AsyncDownload::Impl::OnCurlSocket(int fd, int what) {
  // The old watch is always dropped and a new one made with the current interest, so switching
  // from reading to writing replaces the watch instead of adding one.
  if (auto it = watches_.find(fd); it != watches_.end()) {
    app_.UnwatchDescriptor(it->second);
    watches_.erase(it);
  }
  if (what == CURL_POLL_REMOVE) return;
  uint32_t interest = 0;
  if (what & CURL_POLL_IN) interest |= kFdReadable;
  if (what & CURL_POLL_OUT) interest |= kFdWritable;
  // For example, CURL_POLL_INOUT gives kFdReadable|kFdWritable. The watch posts kMsgSocket,
  // carrying the socket, to the hidden window.
  watches_[fd] = app_.WatchDescriptor(fd, interest, window_, kMsgSocket);
}

// libcurl must not be re-entered from its own callbacks, so a timeout of 0 is posted.
void AsyncDownload::Impl::OnCurlTimer(long timeoutMs) {
  window_.KillTimer(kCurlTimerId);
  // -1 means libcurl wants no timeout. The KillTimer above already removed any earlier one.
  if (timeoutMs < 0) return;
  if (timeoutMs == 0) {
    window_.Post(kMsgCurlNow, static_cast<intptr_t>(generation_));
    return;
  }
  // Capped at 2^30 ms so the int conversion cannot overflow.
  window_.SetTimer(kCurlTimerId, static_cast<int>(std::min<long>(timeoutMs, 1L << 30)));
}

void AsyncDownload::Impl::DriveCurl(int fd, int events) {
  int running = 0;
  // One call serves the ready socket or the timeout. It may call SocketCallback, TimerCallback and
  // WriteCallback before it returns.
  curl_multi_socket_action(multi_, fd, events, &running);
  curl_off_t length = -1;
  // libcurl reports -1 while no Content-Length is known, and then total_ keeps its value.
  if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
    total_ = length;
  // Progress comes before the done check, so data read in the last step is reported before
  // EndDownloadData.
  if (!ReportProgress()) return;
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
    if (m->msg == CURLMSG_DONE) {
      FinishWeb(m->data.result);
      return;
    }
  }
}

void AsyncDownload::Impl::FinishWeb(CURLcode result) {
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response_code_);
  // libcurl returns OK for any HTTP answer, so statuses of 400 and above become errors below. A
  // 404 gives Error(404, "The server answered 404 for ...").
  if (result == CURLE_OK && response_code_ < 400) {
    const uint64_t generation = generation_;
    // BytesMax is raised to the bytes read, so an answer with no Content-Length, or longer than
    // it, still ends at 100%.
    DownloadProgressInfo info{BytesRead(), std::max<int64_t>(total_, BytesRead()), vbAsyncStatusCodeEndDownloadData,
                              target_};
    Liveness::Guard self = liveness_.Watch();
    owner_.on.Progress.Raise(info);
    if (!self || generation != generation_) return;
    Succeed();
    return;
  }
  if (result == CURLE_OK) {
    Fail(static_cast<int32_t>(response_code_), "The server answered " + std::to_string(response_code_) + " for " + target_);
    return;
  }
  long osErrno = 0;
  curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osErrno);
  // libcurl's own message for this transfer comes first. The generic text for the code is used
  // when the buffer stayed empty.
  const std::string detail = curl_error_[0] != '\0' ? std::string(curl_error_) : curl_easy_strerror(result);
  int32_t code = kSckErrGeneral;
  // Resolution failures become host not found. Connect and send/receive failures use the socket
  // error for libcurl's errno when it knows one, else refused or reset. Other codes stay general.
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      code = kSckErrHostNotFound;
      break;
    case CURLE_COULDNT_CONNECT:
      code = osErrno != 0 ? SocketErrorFromErrno(static_cast<int>(osErrno)) : kSckErrConnectionRefused;
      break;
    case CURLE_OPERATION_TIMEDOUT:
      code = kSckErrTimedOut;
      break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      code = osErrno != 0 ? SocketErrorFromErrno(static_cast<int>(osErrno)) : kSckErrConnectionReset;
      break;
    default:
      break;
  }
  const std::string known = SocketErrorText(code);
  // The description is the known socket error text, a colon and libcurl's detail, or just the
  // detail when the code has no text.
  Fail(code, (known.empty() ? std::string() : known + ": ") + detail);
}

}  // namespace corvana
