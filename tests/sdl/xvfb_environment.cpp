#include "sdl/xvfb_environment.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace corvana::testing {

namespace {

std::string g_display;

bool Accepts(const std::string& socket_path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  socket_path.copy(addr.sun_path, sizeof(addr.sun_path) - 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool ProgramInstalled(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::string& log) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out >= 0) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

void StopProgram(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

const std::string& XvfbEnvironment::Display() { return g_display; }

void XvfbEnvironment::SetUp() {
  if (!ProgramInstalled("Xvfb")) GTEST_FAIL() << "Xvfb is not installed; the SDL tests need it (Debian package xvfb)";
  std::string log = (std::filesystem::temp_directory_path() / ("corvana-xvfb-" + std::to_string(getpid()) + ".log"));
  for (int number = 90; number < 190; ++number) {
    if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
    // -noreset: by default the server resets whenever its last client leaves, and refuses
    // connections meanwhile, which is between every two tests.
    pid_t pid = StartProgram({"Xvfb", ":" + std::to_string(number), "-screen", "0", "1024x768x24", "-nolisten",
                              "tcp", "-noreset"},
                             log);
    if (pid < 0) GTEST_FAIL() << "cannot start Xvfb";
    std::string socket_path = "/tmp/.X11-unix/X" + std::to_string(number);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool exited = false;
    while (std::chrono::steady_clock::now() < give_up) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      if (Accepts(socket_path)) {
        server_ = pid;
        g_display = ":" + std::to_string(number);
        setenv("DISPLAY", g_display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        std::filesystem::remove(log);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!exited) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      std::ifstream text(log);
      GTEST_FAIL() << "Xvfb did not come up on :" << number << ":\n" << text.rdbuf();
    }
    // Another server took this number meanwhile: try the next.
  }
  GTEST_FAIL() << "no free X display number between :90 and :189";
}

void XvfbEnvironment::TearDown() {
  StopProgram(server_);
  server_ = -1;
}

namespace {
// Registered at load time so the plain gtest main runs it around all tests.
[[maybe_unused]] ::testing::Environment* const g_xvfb =
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
}  // namespace

}  // namespace corvana::testing
