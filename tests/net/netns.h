// A small routed network of test hosts in network namespaces, made and removed by the test.
//
//   client 198.18.1.2 -- 198.18.1.1 router1 198.18.2.1 -- 198.18.2.2 router2 198.18.3.1 -- 198.18.3.2 host
//
// router1 drops everything for 198.18.9.0/24 (no hop answers), router2 drops 198.18.8.0/24 (only
// router1 answers). The addresses are from the range set aside for network testing and exist only
// inside these namespaces; the client namespace has no other route, so nothing sent from it can
// leave them. Code runs "inside" a namespace on a thread of its own that entered it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace corvana::nettest {

class TestNetwork {
 public:
  static constexpr const char* kRouter1 = "198.18.1.1";
  static constexpr const char* kRouter2 = "198.18.2.2";
  static constexpr const char* kHost = "198.18.3.2";
  static constexpr const char* kNobodyAnswers = "198.18.9.9";
  static constexpr const char* kOnlyFirstHopAnswers = "198.18.8.8";

  TestNetwork() {
    if (geteuid() != 0) {
      reason_ = "network namespaces need root";
      return;
    }
    ip_ = IpTool();
    if (ip_.empty()) {
      reason_ = "the ip tool (iproute2) is not installed";
      return;
    }
    RemoveStale();
    const std::string prefix = "cvn" + std::to_string(getpid());
    client_ = prefix + "c";
    router1_ = prefix + "r1";
    router2_ = prefix + "r2";
    host_ = prefix + "h";
    for (const std::string* ns : {&client_, &router1_, &router2_, &host_}) {
      if (!Run("netns add " + *ns)) {
        reason_ = "cannot create network namespaces here";
        return;
      }
      created_.push_back(*ns);
    }
    const bool ok =
        Run("-n " + client_ + " link add v0 type veth peer name v1 netns " + router1_) &&
        Run("-n " + router1_ + " link add v2 type veth peer name v3 netns " + router2_) &&
        Run("-n " + router2_ + " link add v4 type veth peer name v5 netns " + host_) &&
        Address(client_, "v0", "198.18.1.2/24") && Address(router1_, "v1", "198.18.1.1/24") &&
        Address(router1_, "v2", "198.18.2.1/24") && Address(router2_, "v3", "198.18.2.2/24") &&
        Address(router2_, "v4", "198.18.3.1/24") && Address(host_, "v5", "198.18.3.2/24") &&
        Run("-n " + client_ + " route add 198.18.0.0/16 via 198.18.1.1") &&
        Run("-n " + router1_ + " route add 198.18.3.0/24 via 198.18.2.2") &&
        Run("-n " + router1_ + " route add 198.18.8.0/24 via 198.18.2.2") &&
        Run("-n " + router1_ + " route add blackhole 198.18.9.0/24") &&
        Run("-n " + router2_ + " route add 198.18.1.0/24 via 198.18.2.1") &&
        Run("-n " + router2_ + " route add blackhole 198.18.8.0/24") &&
        Run("-n " + host_ + " route add 198.18.0.0/16 via 198.18.3.1") && Sysctl(router1_, "net.ipv4.ip_forward=1") &&
        Sysctl(router2_, "net.ipv4.ip_forward=1");
    if (!ok) {
      reason_ = "cannot build the test network";
      return;
    }
    // Routers answer every probe (the default rate limit would drop answers of quick retries).
    Sysctl(router1_, "net.ipv4.icmp_ratelimit=0");
    Sysctl(router2_, "net.ipv4.icmp_ratelimit=0");
    ready_ = true;
  }

  ~TestNetwork() {
    for (const std::string& ns : created_) Run("netns del " + ns);
  }

  TestNetwork(const TestNetwork&) = delete;
  TestNetwork& operator=(const TestNetwork&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Reason() const { return reason_; }
  const std::string& HostNamespace() const { return host_; }
  const std::string& IpPath() const { return ip_; }

  // Runs `work` on a thread that entered the client namespace; false when it could not enter.
  bool InClient(const std::function<void()>& work) const {
    bool entered = false;
    std::thread runner([&] {
      const int fd = open(("/run/netns/" + client_).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return;
      entered = setns(fd, CLONE_NEWNET) == 0;
      close(fd);
      if (entered) work();
    });
    runner.join();
    return entered;
  }

 private:
  static std::string IpTool() {
    for (const char* p : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
      if (access(p, X_OK) == 0) return p;
    return {};
  }

  bool Run(const std::string& args) const { return std::system((ip_ + " " + args + " >/dev/null 2>&1").c_str()) == 0; }
  bool Address(const std::string& ns, const std::string& dev, const std::string& cidr) const {
    return Run("-n " + ns + " addr add " + cidr + " dev " + dev) && Run("-n " + ns + " link set " + dev + " up") &&
           Run("-n " + ns + " link set lo up");
  }
  bool Sysctl(const std::string& ns, const std::string& setting) const {
    return Run("netns exec " + ns + " sysctl -qw " + setting);
  }

  // Namespaces left by test processes that died before cleaning up.
  void RemoveStale() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/run/netns", ec)) {
      const std::string name = entry.path().filename();
      if (name.rfind("cvn", 0) != 0) continue;
      const int pid = std::atoi(name.c_str() + 3);
      if (pid > 0 && pid != getpid() && kill(pid, 0) != 0) Run("netns del " + name);
    }
  }

  std::string ip_;
  std::string reason_;
  bool ready_ = false;
  std::string client_, router1_, router2_, host_;
  std::vector<std::string> created_;
};

}  // namespace corvana::nettest
