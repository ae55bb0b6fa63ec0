// File transfer: DownloadFile and UploadFile over FTP in passive mode, on the control's command
// mode, inside the call.
//
// Dialogue: 220 greeting; USER -> 331 (or 230 at once); PASS -> 230; TYPE I -> 200;
// CWD folder -> 250 (only when a folder is given); PASV -> 227; data connection; RETR or STOR ->
// 150/125; the bytes; 226; QUIT. Each command line is reported as "Command :  ..." through
// SendMailInfo (the password as asterisks) and each reply as "Response:  ...".
//
// Decisions:
//  - The data connection goes to the control connection's server, whatever address the 227
//    reply names; only its port is taken. A server (or anyone who can change its reply) cannot
//    send the client to a third host.
//  - A download is written to "<LocalFileName>.part" and renamed when the server confirmed the
//    transfer, so a failed transfer never leaves a truncated file under the wanted name, nor
//    destroys an earlier copy.
//  - Names and credentials with line breaks are refused before anything is sent.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <corvana/net/my_winsock.h>
#include <corvana/net/my_winsock_internal.h>
#include <corvana/net/socket_util.h>
#include <corvana/net/winsock_errors.h>
#include <corvana/platform/application.h>

namespace corvana {

namespace {

// How long each awaited control-connection reply may take before the wait ends as timed out.
constexpr int kFtpReplyMs = 30000;
// How long the data connection may go without moving a byte. The clock restarts on every chunk
// sent or received, so it bounds stalls, not the size or length of a transfer.
constexpr int kDataIdleMs = 60000;

// Values that go into a command line are checked with this: a CR or LF would end the command early
// and let the rest be read as a further command.
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The port of a "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)" reply; 0 when there is none.
int PassivePort(std::string_view reply) {
  // Only the first `count` entries are filled; they are read only once all six are found.
  int numbers[6];
  // Every digit that starts a number is tried as the first of six. In "227 Entering Passive Mode
  // (10,0,0,1,4,1)", the start at "227" stops at the space, and the start at "10" yields six
  // numbers, giving port 4*256+1 = 1025.
  for (size_t start = 0; start < reply.size(); ++start) {
    if (!std::isdigit(static_cast<unsigned char>(reply[start]))) continue;
    if (start > 0 && std::isdigit(static_cast<unsigned char>(reply[start - 1]))) continue;
    size_t at = start;
    int count = 0;
    while (count < 6) {
      int value = 0;
      size_t digits = 0;
      // At most four digits are read, so a longer run exceeds 255 and is rejected instead of
      // overflowing.
      while (at < reply.size() && std::isdigit(static_cast<unsigned char>(reply[at])) && digits < 4) {
        value = value * 10 + (reply[at] - '0');
        ++at;
        ++digits;
      }
      // A missing number or one above 255 drops this start, and the search goes on at the next
      // one.
      if (digits == 0 || value > 255) break;
      numbers[count++] = value;
      if (count < 6) {
        // No comma is needed after the sixth number, so a closing ")" or the line end is accepted.
        if (at >= reply.size() || reply[at] != ',') break;
        ++at;
      }
    }
    if (count == 6) {
      const int port = numbers[4] * 256 + numbers[5];
      // "0,0" as the port pair is treated like no port at all.
      return port > 0 ? port : 0;
    }
  }
  return 0;
}

}  // namespace

// One transfer's parameters. `folder` is the remote folder and may be empty. `local_path` is the
// upload source or the download destination.
struct MyWinsock::FtpJob {
  bool upload = false;
  std::string server, user, password, folder, remote_name, local_path;
  int32_t port = 21;
};

bool MyWinsock::DownloadFile(std::string_view FTPServer, std::string_view UserID, std::string_view Password,
                             std::string_view RemoteFolder, std::string_view RemoteFileName,
                             std::string_view LocalFileName, int32_t RemotePort) {
  // Aggregate order must match the field order: upload, server, user, password, folder,
  // remote_name, local_path, port.
  FtpJob job{false, std::string(FTPServer), std::string(UserID), std::string(Password), std::string(RemoteFolder),
             std::string(RemoteFileName), std::string(LocalFileName), RemotePort};
  return RunFtpSession(job);
}

bool MyWinsock::UploadFile(std::string_view FTPServer, std::string_view UserID, std::string_view Password,
                           std::string_view LocalFileName, std::string_view DestFTPFolder,
                           std::string_view RemoteFileName, int32_t RemotePort) {
  // The folder is passed before the local name here, so the job's fields stay in their declared
  // order although UploadFile takes them the other way round.
  FtpJob job{true, std::string(FTPServer), std::string(UserID), std::string(Password), std::string(DestFTPFolder),
             std::string(RemoteFileName), std::string(LocalFileName), RemotePort};
  return RunFtpSession(job);
}

// Sends every byte on a non-blocking socket and keeps the application's events running between
// attempts. The timeout counts from the last progress. Errors and time-outs are reported on
// session_index_.
bool MyWinsock::SendAllBlocking(int fd, const char* data, size_t size, int timeout_ms) {
  const Liveness::Guard self = liveness_.Watch();
  int64_t last_progress = SteadyMs();
  size_t done = 0;
  while (done < size) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. MSG_DONTWAIT keeps
    // the call from blocking.
    const ssize_t n = send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      last_progress = SteadyMs();
      continue;
    }
    // A zero return or a would-block error falls through to the wait below.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      ReportErrno(session_index_, errno);
      return false;
    }
    if (SteadyMs() - last_progress > timeout_ms) {
      ReportError(session_index_, kSckErrTimedOut);
      return false;
    }
    app_.DoEvents();
    // DoEvents can run handlers that destroy this object; after that no member may be touched.
    if (!self) return false;
    WaitForSockets(10, fd, POLLOUT);
  }
  return true;
}

bool MyWinsock::RunFtpSession(FtpJob& job) {
  const Liveness::Guard self = liveness_.Watch();
  // Sessions share response_, last_reply_ and session_index_, so only one may run at a time.
  if (busy_) {
    ReportError(-1, kSckErrAlreadyInProgress);
    return false;
  }
  if (HasLineBreak(job.user) || HasLineBreak(job.password) || HasLineBreak(job.folder) ||
      HasLineBreak(job.remote_name) || job.remote_name.empty() || job.local_path.empty()) {
    ReportError(-1, kSckErrInvalidArgument);
    return false;
  }
  int file = -1;
  // Closes whichever local file is open on any return; code that closes it itself sets `file` to
  // -1 first.
  struct FileCloser {
    int& fd;
    ~FileCloser() {
      if (fd >= 0) close(fd);
    }
  } file_closer{file};
  off_t file_size = 0;
  const std::string part_path = job.local_path + ".part";
  if (job.upload) {
    // The source file is opened before connecting, so a missing file fails without any network
    // traffic.
    file = open(job.local_path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info{};
    if (file < 0 || fstat(file, &info) != 0) {
      ReportErrno(-1, errno);
      return false;
    }
    file_size = info.st_size;
  }

  // Marks the control busy and clears the response text. On leaving, it closes the attached
  // connection unless the object is gone.
  SessionScope session(*this);
  bool keep_part = false;
  // Deletes the .part file on any exit once a download created it, unless keep_part was set after
  // the rename. For uploads `active` stays false.
  struct PartRemover {
    const std::string& path;
    bool& keep;
    bool active = false;
    ~PartRemover() {
      if (active && !keep) unlink(path.c_str());
    }
  } part_remover{part_path, keep_part};
  int data = -1;
  struct DataCloser {
    int& fd;
    ~DataCloser() {
      if (fd >= 0) close(fd);
    }
  } data_closer{data};

  const int32_t index = ConnectInternal(job.server, job.port);
  if (!self || index < 0) return false;
  session.Attach(index);
  // Up to 5 s for the new connection to reach the idle state before the greeting is read.
  if (!WaitForIdle(index, 5000)) return false;

  // Logs the shown text, which may be masked, but sends the real text. Fails when the object is
  // gone or the connection closed.
  auto command = [&](const std::string& text, const std::string& shown) {
    Info("Command :  " + shown);
    return self && SessionCommand(index, text);
  };
  // True only for a listed code; a refusal, close or time-out all give false.
  auto expect = [&](std::initializer_list<int> codes) {
    return AwaitReply(index, codes, kFtpReplyMs) == ReplyStatus::Received && self;
  };

  if (!expect({220})) return false;
  if (!command("USER " + job.user, "USER " + job.user)) return false;
  // Waited on directly because the next step depends on which of the two codes came.
  if (AwaitReply(index, {331, 230}, kFtpReplyMs) != ReplyStatus::Received || !self) return false;
  // 230 at once means the server wants no password.
  if (last_reply_.compare(0, 3, "331") == 0) {
    if (!command("PASS " + job.password, "PASS " + std::string(job.password.size(), '*'))) return false;
    if (!expect({230, 202})) return false;
  }
  // Binary type, so the server passes the file's bytes unchanged.
  if (!command("TYPE I", "TYPE I") || !expect({200})) return false;
  if (!job.folder.empty() && (!command("CWD " + job.folder, "CWD " + job.folder) || !expect({250}))) return false;

  if (!command("PASV", "PASV") || !expect({227})) return false;
  const int data_port = PassivePort(last_reply_);
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  Slot* slot = SlotAt(index);
  // The control connection's peer address supplies the host; only the port comes from the 227
  // reply.
  if (data_port == 0 || slot == nullptr || getpeername(slot->fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) {
    ReportError(index, kSckErrInvalidArgument);
    return false;
  }
  peer.sin_port = htons(static_cast<uint16_t>(data_port));
  // The socket is still blocking here, so connect holds the call without pumping events. It is
  // switched to non-blocking only for the transfer loops.
  data = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (data < 0 || connect(data, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0 ||
      !SetNonBlocking(data, true)) {
    ReportErrno(index, errno);
    return false;
  }

  const std::string verb = job.upload ? "STOR " : "RETR ";
  if (!command(verb + job.remote_name, verb + job.remote_name) || !expect({150, 125})) return false;

  if (job.upload) {
    // Cleared again by SessionScope when the session ends.
    upload_progress_ = true;
    char buffer[kSckChunk];
    off_t sent = 0;
    for (;;) {
      const ssize_t got = read(file, buffer, sizeof buffer);
      if (got < 0) {
        ReportErrno(index, errno);
        return false;
      }
      if (got == 0) break;
      if (!SendAllBlocking(data, buffer, static_cast<size_t>(got), kDataIdleMs)) return false;
      sent += got;
      // For a 2000-byte file, 1500 bytes sent gives 75. An empty file reports 100 at once.
      int32_t progress = file_size > 0 ? static_cast<int32_t>(sent * 100 / file_size) : 100;
      on.FTPUploadProgress.Raise(progress);
      // Handlers of the event may have destroyed the object.
      if (!self) return false;
      Yield();
      if (!self) return false;
    }
    // Ends the upload stream so the server sees end of file and can send 226.
    shutdown(data, SHUT_WR);
    close(data);
    data = -1;
  } else {
    // O_TRUNC drops leftovers of an earlier failed attempt at the same name.
    file = open(part_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
      ReportErrno(index, errno);
      return false;
    }
    part_remover.active = true;
    char buffer[kSckIo];
    int64_t last_progress = SteadyMs();
    for (;;) {
      const ssize_t got = recv(data, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        // Writes may be partial; the loop continues until the whole chunk is on disk and retries
        // on EINTR.
        for (ssize_t written = 0; written < got;) {
          const ssize_t w = write(file, buffer + written, static_cast<size_t>(got - written));
          if (w < 0) {
            if (errno == EINTR) continue;
            ReportErrno(index, errno);
            return false;
          }
          written += w;
        }
        last_progress = SteadyMs();
        Yield();
        if (!self) return false;
        continue;
      }
      // The server closing the data connection marks the end of the file.
      if (got == 0) break;
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        ReportErrno(index, errno);
        return false;
      }
      if (SteadyMs() - last_progress > kDataIdleMs) {
        ReportError(index, kSckErrTimedOut);
        return false;
      }
      app_.DoEvents();
      if (!self) return false;
      WaitForSockets(10, data, POLLIN);
    }
    close(data);
    data = -1;
    // fsync and close errors are checked before the rename, so a file that may not be fully on
    // disk never takes the wanted name.
    if (fsync(file) != 0 || close(file) != 0) {
      // Reset before reporting so FileCloser does not close the descriptor a second time.
      file = -1;
      ReportErrno(index, errno);
      return false;
    }
    file = -1;
  }
  // The server confirms the whole file only after the data connection ended.
  if (!expect({226, 250})) return false;
  if (!job.upload) {
    // rename replaces any existing file at local_path in one step.
    if (rename(part_path.c_str(), job.local_path.c_str()) != 0) {
      ReportErrno(index, errno);
      return false;
    }
    keep_part = true;
  }
  // QUIT's reply is not awaited and does not change the result.
  command("QUIT", "QUIT");
  // Success also requires that the object survived the session.
  return self.Alive();
}

}  // namespace corvana
