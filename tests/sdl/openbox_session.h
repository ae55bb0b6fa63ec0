// Openbox for one test: started on the test binary's Xvfb, waited for until it really manages
// windows, and stopped (its log removed) when the session ends.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sdl/x_probe.h"
#include "sdl/xvfb_environment.h"

namespace corvana::testing {

class OpenboxSession {
 public:
  // Problem() is empty once openbox runs and maps windows.
  explicit OpenboxSession(XProbe& probe) {
    if (!ProgramInstalled("openbox")) {
      problem_ = "openbox is not installed (Debian package openbox)";
      return;
    }
    log_ = (std::filesystem::temp_directory_path() / ("corvana-openbox-" + std::to_string(getpid()) + ".log")).string();
    pid_ = StartProgram({"openbox", "--sm-disable"}, log_);
    // Openbox announces itself before it is ready and may lose map requests meanwhile; the
    // announcement of a manager stopped earlier may even still be there.
    // A loaded machine has taken over 10 seconds.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!probe.MappedByWindowManager(200)) {
      if (std::chrono::steady_clock::now() > give_up) {
        std::ifstream log(log_);
        const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        problem_ = "openbox did not start within 30 seconds" + (said.empty() ? std::string() : ": " + said);
        return;
      }
    }
  }
  ~OpenboxSession() {
    if (pid_ > 0) StopProgram(pid_);
    if (!log_.empty()) std::filesystem::remove(log_);
  }
  OpenboxSession(const OpenboxSession&) = delete;
  OpenboxSession& operator=(const OpenboxSession&) = delete;

  const std::string& Problem() const { return problem_; }

 private:
  std::string problem_;
  std::string log_;
  pid_t pid_ = -1;
};

}  // namespace corvana::testing
