// Shared pieces of the network tests: a headless Application on the real clock, an event recorder
// for MyWinsock, raw POSIX peers, and test servers run as child processes.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <corvana/net/my_winsock.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>

// Declared here so PeerProcess::Start can pass the test process's own environment to posix_spawn.
extern char** environ;

namespace corvana::nettest {

// The headless backend runs on the real clock, so timeouts inside the controls pass in wall time.
inline std::unique_ptr<Backend> RealClockDesktop() {
  return std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, ClockKind::Real);
}

// Everything one MyWinsock raised, in order, as readable lines, plus the payloads.
struct Recorder {
  // One line per raised event, in raising order; ReceiveProgress, SendMailInfo and
  // SendMailProgress add no line here, only to their own vectors.
  std::vector<std::string> events;
  std::vector<std::string> data;      // DataArrival payloads
  std::vector<std::string> requests;  // RequestArrival payloads
  std::vector<std::string> infos;     // InfoArrival payloads
  std::vector<std::pair<int32_t, int32_t>> errors;  // index, number
  std::vector<std::string> error_texts;
  std::vector<int32_t> closed;
  std::vector<int32_t> connected;
  std::vector<std::array<int32_t, 3>> receive_progress;  // index, received, remaining
  std::vector<int32_t> requests_seen;
  std::vector<std::string> mail_info;
  std::vector<int32_t> mail_progress;

  // The handlers capture this, so the Recorder must stay at the same address and alive for as long
  // as the control can raise events.
  void Attach(MyWinsock& w) {
    w.on.ConnectionRequest += [this](int32_t& id) {
      requests_seen.push_back(id);
      events.push_back("ConnectionRequest");
    };
    w.on.OnClose += [this](int32_t& index, SocketRef&) {
      closed.push_back(index);
      events.push_back("OnClose " + std::to_string(index));
    };
    w.on.OnConnect += [this](int32_t& index, SocketRef&) {
      connected.push_back(index);
      events.push_back("OnConnect " + std::to_string(index));
    };
    w.on.DataArrival += [this](int32_t& index, std::string& d, SocketRef&) {
      data.push_back(d);
      events.push_back("DataArrival " + std::to_string(index));
    };
    w.on.RequestArrival += [this](int32_t& index, std::string& d, SocketRef&) {
      requests.push_back(d);
      events.push_back("RequestArrival " + std::to_string(index));
    };
    w.on.InfoArrival += [this](int32_t& index, std::string& d, SocketRef&) {
      infos.push_back(d);
      events.push_back("InfoArrival " + std::to_string(index));
    };
    w.on.OnError += [this](int32_t& index, int32_t& number, std::string& text) {
      errors.emplace_back(index, number);
      error_texts.push_back(text);
      events.push_back("OnError " + std::to_string(index) + " " + std::to_string(number));
    };
    w.on.ReceiveProgress += [this](int32_t& index, int32_t& received, int32_t& remaining, float&) {
      receive_progress.push_back({index, received, remaining});
    };
    w.on.SendMailInfo += [this](std::string& line) { mail_info.push_back(line); };
    w.on.SendMailProgress += [this](int32_t& p) { mail_progress.push_back(p); };
  }
  // Matches on the error number only, whatever socket index raised it.
  bool HasError(int32_t number) const {
    for (const auto& e : errors)
      if (e.second == number) return true;
    return false;
  }
  // Each mail info line is followed by a newline, so {"a", "b"} gives "a\nb\n" and no lines give
  // an empty string.
  std::string Transcript() const {
    std::string all;
    for (const auto& l : mail_info) all += l + "\n";
    return all;
  }
};

// A plain POSIX peer for what a control must survive or talk to.
class RawSocket {
 public:
  RawSocket() = default;
  explicit RawSocket(int fd) : fd_(fd) {}
  // The source is left at -1 so that only one object ever closes the descriptor.
  RawSocket(RawSocket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  // Closes the current descriptor first so that it is not leaked when another one is taken over.
  RawSocket& operator=(RawSocket&& o) noexcept {
    Close();
    fd_ = std::exchange(o.fd_, -1);
    return *this;
  }
  ~RawSocket() { Close(); }

  // Blocking connect to a dotted IPv4 address (inet_pton resolves no names); on failure the
  // descriptor is closed and an invalid RawSocket is returned.
  static RawSocket ConnectTo(int port, const char* host = "127.0.0.1") {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host, &a.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return RawSocket();
    }
    return RawSocket(fd);
  }
  // A listening socket on 127.0.0.1 with a free port (which `port` receives).
  static RawSocket ListenLoopback(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 16);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return RawSocket(fd);
  }
  // Blocks until a peer connects; a failed accept4 returns -1, which gives an invalid RawSocket.
  RawSocket AcceptOne() const { return RawSocket(accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)); }

  // Loops over partial sends; MSG_NOSIGNAL turns a send to a closed peer into a false result
  // instead of a SIGPIPE.
  bool Send(std::string_view bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // Reads what arrives within timeout_ms (until `want` bytes or the peer closes).
  std::string Receive(size_t want, int timeout_ms) const {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out.size() < want) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) break;
      char buf[65536];
      ssize_t n = recv(fd_, buf, std::min(sizeof buf, want - out.size()), 0);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  // Closes with a reset instead of an orderly end.
  void Reset() {
    linger l{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int Fd() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The frame bytes of a payload: length field = size - 1, little-endian, then the type.
inline std::string Frame(uint8_t type, std::string_view payload) {
  const uint32_t field = static_cast<uint32_t>(payload.size() - 1);
  std::string out;
  out.push_back(char(field & 0xFF));
  out.push_back(char((field >> 8) & 0xFF));
  out.push_back(char((field >> 16) & 0xFF));
  out.push_back(char((field >> 24) & 0xFF));
  out.push_back(char(type));
  out.append(payload);
  return out;
}

// CORVANA_SOURCE_DIR must be defined when the tests are compiled.
inline std::string SourceDir() { return CORVANA_SOURCE_DIR; }

// The Debian interpreter, whose dist-packages hold the peers' modules.
inline std::string SystemPython() {
  for (const char* p : {"/usr/bin/python3", "/usr/local/bin/python3"})
    if (access(p, X_OK) == 0) return p;
  return "python3";
}

// The module name is pasted into a shell command, and the status is zero only when the import
// succeeds.
inline bool PythonHasModule(const std::string& module) {
  const std::string cmd = SystemPython() + " -c 'import " + module + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A child process that prints "READY <port>" on its first output line once it serves.
class PeerProcess {
 public:
  PeerProcess() = default;
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  ~PeerProcess() { Stop(); }

  // argv[0] is the program. Returns the port, or 0 when the peer did not get ready in time
  // (`failure` then holds what it printed).
  int Start(const std::vector<std::string>& argv, std::string& failure, int timeout_ms = 15000) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawn does not search PATH, so argv[0] must be a path to the program; the duplication
    // onto descriptors 1 and 2 clears their close-on-exec flag in the child.
    const int rc = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that reads see end of file once the child and its copies
    // are gone.
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      pid_ = -1;
      failure = "cannot start " + argv[0];
      return 0;
    }
    output_ = out[0];
    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{output_, POLLIN, 0};
      // The short poll lets the loop check the deadline even while the child prints nothing.
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = read(output_, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<size_t>(n));
      size_t at = seen.find("READY ");
      if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
        // Keep draining the peer's output so it never blocks on a full pipe.
        drain_ = std::make_unique<std::thread>([fd = output_] {
          char sink[4096];
          while (read(fd, sink, sizeof sink) > 0) {
          }
        });
        // atoi stops at the first non-digit, so anything after the port number is ignored.
        return std::atoi(seen.c_str() + at + 6);
      }
    }
    failure = seen;
    Stop();
    return 0;
  }

  // Sends SIGTERM and then checks every 10 ms, 300 times (about three seconds), before falling
  // back to SIGKILL and a blocking wait; afterwards both fields are -1, so a second call does
  // nothing.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 300; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        usleep(10000);
      }
      if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
      pid_ = -1;
    }
    // The drain thread is joined only after the child has been reaped, because it ends only at end
    // of file on the pipe.
    if (drain_) {
      drain_->join();
      drain_.reset();
    }
    if (output_ >= 0) close(output_);
    output_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::unique_ptr<std::thread> drain_;
};

// A fresh temporary folder, removed with everything in it.
class TempDir {
 public:
  // mkdtemp replaces the X characters and creates the directory with mode 0700.
  TempDir() {
    char pattern[] = "/tmp/corvana-net-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that cannot be opened yields an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates or truncates the file; binary mode writes the bytes without newline translation.
inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One Application on the real clock and two controls, the usual cast of a socket test.
class NetTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so app exists before both controls; the recorders
  // attach in the body, once everything is constructed.
  NetTest() : app(RealClockDesktop()), server(app), client(app) {
    server_log.Attach(server);
    client_log.Attach(client);
  }

  bool Pump(const std::function<bool()>& done, int timeout_ms = 5000) { return client.PumpUntil(done, timeout_ms); }

  // A listening server control, a connected client, and the accepted socket's index.
  struct Pair {
    int32_t listener = -1;
    int32_t server_index = -1;
    int32_t client_index = -1;
  };
  // The temporary accept handler captures the local p by reference, so it is disconnected before p
  // is returned; this also keeps later connection requests from being accepted automatically.
  Pair Connected() {
    Pair p;
    // Port 0 lets the control choose a free port; LocalPort then gives the client the real one.
    p.listener = server.Listen(0);
    EXPECT_GE(p.listener, 0);
    Connection accept = server.on.ConnectionRequest += [this, &p](int32_t& id) { p.server_index = server.Accept(id); };
    p.client_index = client.Connect("127.0.0.1", server.LocalPort(p.listener));
    EXPECT_GE(p.client_index, 0);
    // On a timeout the expectation fails but p is still returned, possibly with server_index at
    // -1.
    EXPECT_TRUE(Pump([&] {
      return p.server_index >= 0 && server.State(p.server_index) == SckIdle && client.State(p.client_index) == SckIdle;
    }));
    accept.Disconnect();
    return p;
  }

  Application app;
  MyWinsock server;
  MyWinsock client;
  Recorder server_log;
  Recorder client_log;
};

}  // namespace corvana::nettest
