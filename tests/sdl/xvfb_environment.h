// A private X server for the whole test binary: Xvfb on the first free display from :90 on,
// started before the first test and stopped after the last. DISPLAY points at it meanwhile.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace corvana::testing {

bool ProgramInstalled(const std::string& program);
// Starts a program with its output going to `log`; it is killed when the test binary dies.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& log);
// Ends a program started above and reaps it.
void StopProgram(pid_t pid);

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  static const std::string& Display();

 private:
  pid_t server_ = -1;
};

}  // namespace corvana::testing
