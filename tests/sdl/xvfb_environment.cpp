#include "sdl/xvfb_environment.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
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
  // The server picks a free display number itself and writes it to the pipe once it accepts
  // connections (-displayfd), so test binaries running side by side never share a display.
  int ready[2];
  if (pipe(ready) != 0) GTEST_FAIL() << "cannot make a pipe for Xvfb";
  // -noreset: by default the server resets whenever its last client leaves, and refuses
  // connections meanwhile, which is between every two tests.
  pid_t pid = StartProgram({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24",
                            "-nolisten", "tcp", "-noreset"},
                           log);
  close(ready[1]);
  if (pid < 0) {
    close(ready[0]);
    GTEST_FAIL() << "cannot start Xvfb";
  }
  std::string number;
  pollfd pfd{ready[0], POLLIN, 0};
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < give_up && number.find('\n') == std::string::npos) {
    if (poll(&pfd, 1, 100) <= 0) continue;
    char buffer[32];
    ssize_t n = read(ready[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the server exited without a display
    number.append(buffer, static_cast<size_t>(n));
  }
  close(ready[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::ifstream text(log);
    GTEST_FAIL() << "Xvfb did not come up:\n" << text.rdbuf();
  }
  server_ = pid;
  g_display = ":" + number;
  setenv("DISPLAY", g_display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  std::filesystem::remove(log);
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
