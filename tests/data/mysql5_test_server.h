// A private MariaDB server for the MySQL tests and benchmarks: its own data folder, socket and
// certificates under a temporary folder, a free loopback port, real grants. Nothing of the machine's
// own server (if any) is touched.
//
// The first start on a machine runs mariadb-install-db once into a template folder (keyed by the
// server binary, under $TMPDIR, guarded by a file lock so parallel test processes share it); every
// process then copies the template and starts its own server, which takes a fraction of a second.
// The server is a child of this process and is told to stop when the process dies.
//
// The package itself is installed by the project's scripts/install-deps.sh; when mariadbd is missing
// Start() fails with a message that says so.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <corvana/data/mysql/mysql5_connection.h>

namespace corvana::testing_support {

// Throw-away certificates for the test server only (valid 2000 to 2100): a test authority, the
// server's certificate for localhost and 127.0.0.1 signed by it, its key, and an unrelated authority.
inline constexpr const char* kTestCaPem = R"(-----BEGIN CERTIFICATE-----
MIIBZjCCAQugAwIBAgICEAAwCgYIKoZIzj0EAwIwGjEYMBYGA1UEAwwPQ29ydmFu
YSBUZXN0IENBMCAXDTAwMDEwMTAwMDAwMFoYDzIxMDAwMTAxMDAwMDAwWjAaMRgw
FgYDVQQDDA9Db3J2YW5hIFRlc3QgQ0EwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNC
AAQM0x92dk8nuSjl5zMsk9pzCYvPw6UbUye5vNuzFIKhGewNm7A5FwcN1vmQ2sW4
TLDDlaROte2bmaZ+SFowzHcRoz8wPTAPBgNVHRMBAf8EBTADAQH/MAsGA1UdDwQE
AwIBBjAdBgNVHQ4EFgQUfXC3GlrfxJFzOwNhphlYSGc0qjowCgYIKoZIzj0EAwID
SQAwRgIhAKVzymlj1jOf2WPzCFzvMEocjC5BzYLdK06hNo/SG/zeAiEAxqt8GixC
hAcLgAMZXIJ81rQQmaP+CSZwVikOKaKJYw8=
-----END CERTIFICATE-----
)";
inline constexpr const char* kTestServerPem = R"(-----BEGIN CERTIFICATE-----
MIIBrjCCAVOgAwIBAgICEAEwCgYIKoZIzj0EAwIwGjEYMBYGA1UEAwwPQ29ydmFu
YSBUZXN0IENBMCAXDTAwMDEwMTAwMDAwMFoYDzIxMDAwMTAxMDAwMDAwWjAUMRIw
EAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAATfUrNn
Zec4i0WcI8h0DeHbPcQ6Hb8BpJ11cw2jsHcCYz6Z+y9vlw/rQh0E+cJlz1ygPmmf
jQxbOjRoXTDIku6Qo4GMMIGJMAkGA1UdEwQCMAAwCwYDVR0PBAQDAgWgMBMGA1Ud
JQQMMAoGCCsGAQUFBwMBMBoGA1UdEQQTMBGCCWxvY2FsaG9zdIcEfwAAATAdBgNV
HQ4EFgQU0yIZP5AAYV//dOCnZWGv4TaQdyYwHwYDVR0jBBgwFoAUfXC3GlrfxJFz
OwNhphlYSGc0qjowCgYIKoZIzj0EAwIDSQAwRgIhAJL1Wj1UNuayqX/jmLf24OE1
jIsqdfiv1zt/H0EF20MfAiEAqHQcOS6u79kOCNaQj2xwYDvqBObShVejAoBtnHTQ
Ke8=
-----END CERTIFICATE-----
)";
inline constexpr const char* kTestServerKeyPem = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgKDM4Ouoh6Q4WMyGI
1IUq+juZqQCEUPkpUmJDzx3qOPmhRANCAATfUrNnZec4i0WcI8h0DeHbPcQ6Hb8B
pJ11cw2jsHcCYz6Z+y9vlw/rQh0E+cJlz1ygPmmfjQxbOjRoXTDIku6Q
-----END PRIVATE KEY-----
)";
inline constexpr const char* kUnrelatedCaPem = R"(-----BEGIN CERTIFICATE-----
MIIBXzCCAQWgAwIBAgICEAIwCgYIKoZIzj0EAwIwFzEVMBMGA1UEAwwMVW5yZWxh
dGVkIENBMCAXDTAwMDEwMTAwMDAwMFoYDzIxMDAwMTAxMDAwMDAwWjAXMRUwEwYD
VQQDDAxVbnJlbGF0ZWQgQ0EwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAASRfyV3
cC4ccAt7PuZFtWxR4ngxUtJNFy7axGzY28oWE+MU7Q0WczljMnOesDytZk2BN8UA
CPuv6r1Fs6LTcTSQoz8wPTAPBgNVHRMBAf8EBTADAQH/MAsGA1UdDwQEAwIBBjAd
BgNVHQ4EFgQUOGNK9KVg2rpdnebcuuIqTraG7p4wCgYIKoZIzj0EAwIDSAAwRQIg
arN8cqheE9e17aCHnoNFhFPTFf8CwICi+kQAxKz37oECIQDuLUUSioqmLnlSpy4o
24kVavehoGnsuCJ7BmmoGTT+dg==
-----END CERTIFICATE-----
)";

class MySqlTestServer {
 public:
  static constexpr const char* kDatabase = "corvana_test";
  static constexpr const char* kUser = "corvana";
  static constexpr const char* kPassword = "t3st-Pa55;'\"word";

  static MySqlTestServer& Instance() {
    static MySqlTestServer server;
    return server;
  }

  ~MySqlTestServer() { Stop(); }

  // Starts the server once per process; false with Error() when it cannot run.
  bool Start() {
    if (pid_ > 0) return true;
    if (!error_.empty()) return false;
    error_ = Launch();
    if (!error_.empty()) Stop();
    return error_.empty();
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      pid_ = -1;
    }
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
      dir_.clear();
    }
  }

  const std::string& Error() const { return error_; }
  int Port() const { return port_; }
  std::string Socket() const { return dir_ + "/mysqld.sock"; }
  std::string CaFile() const { return certs_ + "/ca.pem"; }
  std::string UnrelatedCaFile() const { return certs_ + "/unrelated-ca.pem"; }
  // A folder of this process that is removed with the server.
  const std::string& WorkFolder() const { return dir_; }
  const std::string& ClientProgram() const { return client_; }
  // The last lines the server wrote, for the report of a failed test.
  std::string LogTail() const { return dir_.empty() ? std::string() : Tail(dir_ + "/server.log"); }

  // The administrator, over the socket.
  bool ConnectAsRoot(IMySQL5_Connection& cn, const std::string& db = {}) const {
    MySQL5_ConnectOptions options;
    options.socket = Socket();
    cn.ConnectOptions(options);
    return cn.OpenConnection("localhost", "root", "", 0, db);
  }

  // The test user, over TCP to the loopback port.
  bool ConnectAsUser(IMySQL5_Connection& cn, const std::string& db = kDatabase) const {
    cn.ConnectOptions(MySQL5_ConnectOptions{});
    return cn.OpenConnection("127.0.0.1", kUser, kPassword, port_, db);
  }

 private:
  MySqlTestServer() = default;

  static std::string FindProgram(const std::vector<std::string>& names) {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
      std::stringstream ss(path);
      for (std::string f; std::getline(ss, f, ':');) folders.push_back(f);
    }
    for (const char* f : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin", "/usr/libexec"}) {
      folders.emplace_back(f);
    }
    for (const std::string& name : names) {
      for (const std::string& folder : folders) {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      }
    }
    return {};
  }

  static std::string TempRoot() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
  }

  static std::string Tail(const std::string& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return s.size() > 2000 ? s.substr(s.size() - 2000) : s;
  }

  enum class Lifetime { Independent, EndsWithUs };

  // Starts a program with its output in `log`; EndsWithUs stops it when this process dies.
  static pid_t Spawn(const std::vector<std::string>& args, const std::string& log, Lifetime lifetime) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (lifetime == Lifetime::EndsWithUs) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(1);
    }
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  // Runs a program to its end; its exit status, or -1.
  static int Run(const std::vector<std::string>& args, const std::string& log) {
    const pid_t pid = Spawn(args, log, Lifetime::Independent);
    if (pid < 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t length = sizeof addr;
    int port = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
      port = ntohs(addr.sin_port);
    }
    ::close(s);
    return port;
  }

  static void WriteText(const std::string& file, const char* text) {
    std::ofstream out(file, std::ios::trunc);
    out << text;
  }

  // The template data folder, made once per machine and server binary.
  std::string Template(const std::string& server, const std::string& installer) {
    struct stat st {};
    ::stat(server.c_str(), &st);
    const std::string base = TempRoot() + "/corvana-mariadb-template-" + std::to_string(::getuid()) + "-" +
                             std::to_string(static_cast<long long>(st.st_size)) + "-" +
                             std::to_string(static_cast<long long>(st.st_mtime));
    if (std::filesystem::exists(base + "/data/mysql")) return base;
    const int lock = ::open((base + ".lock").c_str(), O_CREAT | O_RDWR, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
      if (lock >= 0) ::close(lock);
      return {};
    }
    std::string result = base;
    if (!std::filesystem::exists(base + "/data/mysql")) {
      const std::string building = base + ".building";
      std::error_code ec;
      std::filesystem::remove_all(building, ec);
      std::filesystem::create_directories(building + "/certs", ec);
      std::vector<std::string> args = {installer, "--no-defaults", "--datadir=" + building + "/data",
                                       "--auth-root-authentication-method=normal", "--skip-test-db",
                                       "--innodb-log-file-size=8M", "--tmpdir=" + building + "/tmp"};
      if (::geteuid() == 0) args.push_back("--user=root");
      std::filesystem::create_directories(building + "/tmp", ec);
      WriteText(building + "/certs/ca.pem", kTestCaPem);
      WriteText(building + "/certs/server.pem", kTestServerPem);
      WriteText(building + "/certs/server-key.pem", kTestServerKeyPem);
      WriteText(building + "/certs/unrelated-ca.pem", kUnrelatedCaPem);
      if (Run(args, building + "/install.log") != 0) {
        installLog_ = Tail(building + "/install.log");
        result.clear();
      } else {
        std::filesystem::remove_all(base, ec);
        std::filesystem::rename(building, base, ec);
        if (ec) result.clear();
      }
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return result;
  }

  std::string Launch() {
    const std::string server = FindProgram({"mariadbd", "mysqld"});
    if (server.empty()) {
      return "mariadbd was not found: the MySQL tests need the mariadb-server package "
             "(scripts/install-deps.sh installs it)";
    }
    const std::string installer = FindProgram({"mariadb-install-db", "mysql_install_db"});
    if (installer.empty()) return "mariadb-install-db was not found (package mariadb-server)";
    client_ = FindProgram({"mariadb", "mysql"});

    const std::string base = Template(server, installer);
    if (base.empty()) return "mariadb-install-db failed:\n" + installLog_;
    certs_ = base + "/certs";

    std::string pattern = TempRoot() + "/corvana-mysql-XXXXXX";
    if (!::mkdtemp(pattern.data())) return "cannot make a temporary folder";
    dir_ = pattern;
    std::error_code ec;
    std::filesystem::copy(base + "/data", dir_ + "/data", std::filesystem::copy_options::recursive, ec);
    if (ec) return "cannot copy the template data folder: " + ec.message();
    // A server clears the #sql files it finds in its temporary folder when it starts; with a folder
    // shared among the test processes, one starting server would delete the temporary tables another
    // is working with.
    std::filesystem::create_directory(dir_ + "/tmp", ec);
    if (ec) return "cannot make the server's temporary folder: " + ec.message();

    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = FreePort();
      if (port_ <= 0) return "no free loopback port";
      std::vector<std::string> args = {server,
                                       "--no-defaults",
                                       "--datadir=" + dir_ + "/data",
                                       "--socket=" + Socket(),
                                       "--port=" + std::to_string(port_),
                                       "--bind-address=127.0.0.1",
                                       "--pid-file=" + dir_ + "/mysqld.pid",
                                       "--tmpdir=" + dir_ + "/tmp",
                                       "--skip-name-resolve",
                                       "--innodb-log-file-size=8M",
                                       "--innodb-buffer-pool-size=64M",
                                       "--character-set-server=utf8mb4",
                                       "--collation-server=utf8mb4_general_ci",
                                       "--local-infile=1",
                                       "--max-allowed-packet=64M",
                                       "--ssl-ca=" + CaFile(),
                                       "--ssl-cert=" + certs_ + "/server.pem",
                                       "--ssl-key=" + certs_ + "/server-key.pem"};
      if (::geteuid() == 0) args.push_back("--user=root");
      const std::string log = dir_ + "/server.log";
      const pid_t pid = Spawn(args, log, Lifetime::EndsWithUs);
      if (pid < 0) return "fork failed";
      pid_ = pid;
      const std::string outcome = WaitUntilReady(log);
      if (outcome.empty()) return Provision();
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        if (outcome.find("Bind on TCP/IP port") != std::string::npos) continue;  // the port was taken meanwhile
      }
      return outcome;
    }
    return "could not bind a loopback port";
  }

  // "" once the server accepts connections; otherwise what went wrong.
  std::string WaitUntilReady(const std::string& log) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "mariadbd stopped during start-up:\n" + Tail(log);
      }
      if (std::filesystem::exists(Socket())) {
        IMySQL5_Connection cn;
        if (ConnectAsRoot(cn)) return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return "mariadbd did not start within 60 seconds:\n" + Tail(log);
  }

  std::string Provision() {
    IMySQL5_Connection cn;
    if (!ConnectAsRoot(cn)) return "cannot connect as root: " + cn.ErrorDesc();
    const std::string password = cn.ESC(kPassword, true);
    for (const std::string& sql :
         {std::string("CREATE DATABASE ") + kDatabase,
          std::string("CREATE USER '") + kUser + "'@'%' IDENTIFIED BY " + password,
          std::string("CREATE USER '") + kUser + "'@'localhost' IDENTIFIED BY " + password,
          std::string("GRANT ALL PRIVILEGES ON *.* TO '") + kUser + "'@'%'",
          std::string("GRANT ALL PRIVILEGES ON *.* TO '") + kUser + "'@'localhost'"}) {
      if (!cn.Execute(sql)) return "cannot prepare the test database: " + cn.ErrorDesc();
    }
    return {};
  }

  pid_t pid_ = -1;
  int port_ = 0;
  std::string dir_;
  std::string certs_;
  std::string client_;
  std::string error_;
  std::string installLog_;
};

}  // namespace corvana::testing_support
