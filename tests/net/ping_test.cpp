// Ping and route tracing on the loopback interface and through test hosts in namespaces.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "net_fixture.h"
#include "netns.h"

namespace corvana {
namespace {

// One PingResponce or TracertResponce; the uint8_t time to live is widened to int.
struct Answer {
  std::string address;
  int32_t number;  // DataSize for a ping, HopNumber for a trace
  int32_t trip;
  int ttl;
  std::string error;
};

struct EchoLog {
  std::vector<Answer> pings;
  std::vector<Answer> hops;
  std::vector<std::string> infos;

  // The handlers capture this, so the log must not move while the control can still raise events.
  void Attach(MyWinsock& w) {
    w.on.PingResponce += [this](std::string& a, int32_t& size, int32_t& trip, uint8_t& ttl, std::string& e) {
      pings.push_back({a, size, trip, ttl, e});
    };
    w.on.TracertResponce += [this](std::string& a, int32_t& hop, int32_t& trip, uint8_t& ttl, std::string& e) {
      hops.push_back({a, hop, trip, ttl, e});
    };
    w.on.TracertInfo += [this](std::string& info) { infos.push_back(info); };
  }
};

class EchoTest : public ::testing::Test {
 protected:
  EchoTest() : app(nettest::RealClockDesktop()), control(app) { log.Attach(control); }
  Application app;
  MyWinsock control;
  EchoLog log;
};

TEST_F(EchoTest, PingingTheLoopbackAddressIsAnswered) {
  // The log is cleared on each round so that each check sees only that ping; the response must
  // already be there when Ping returns.
  for (const int32_t size : {32, 0, 1000}) {
    log.pings.clear();
    EXPECT_EQ(control.Ping("127.0.0.1", size), 0) << size;
    ASSERT_EQ(log.pings.size(), 1u);
    EXPECT_EQ(log.pings[0].address, "127.0.0.1");
    EXPECT_EQ(log.pings[0].number, size);
    EXPECT_GT(log.pings[0].ttl, 0);
    EXPECT_EQ(log.pings[0].error, "");
    EXPECT_GE(log.pings[0].trip, 0);
  }
}

// Without a size argument the reported data size is 32.
TEST_F(EchoTest, AHostNameIsResolvedFirst) {
  EXPECT_EQ(control.Ping("localhost"), 0);
  ASSERT_EQ(log.pings.size(), 1u);
  EXPECT_EQ(log.pings[0].address, "127.0.0.1");
  EXPECT_EQ(log.pings[0].number, 32);
}

// A failed lookup returns -1 but still raises exactly one response, and the trace still reports
// its end.
TEST_F(EchoTest, AnUnresolvableHostGivesExactlyOneResponse) {
  EXPECT_EQ(control.Ping("no such host"), -1);
  ASSERT_EQ(log.pings.size(), 1u);
  EXPECT_EQ(log.pings[0].error, "Unable to resolve host");

  EXPECT_EQ(control.Tracert("no such host"), -1);
  ASSERT_EQ(log.hops.size(), 1u);
  EXPECT_EQ(log.hops[0].error, "Unable to resolve host");
  EXPECT_EQ(log.infos, std::vector<std::string>{"Trace complete."});
}

// Both sizes are refused and each still raises a response; only the first one's text is checked.
TEST_F(EchoTest, AnEchoDataSizeOutsideTheLimitIsRefused) {
  EXPECT_EQ(control.Ping("127.0.0.1", 70000), -1);
  EXPECT_EQ(control.Ping("127.0.0.1", -1), -1);
  ASSERT_EQ(log.pings.size(), 2u);
  EXPECT_EQ(log.pings[0].error, "Invalid echo data size");
}

// Tracert returns the number of hops; the header info line contains a CRLF.
TEST_F(EchoTest, TracingTheLoopbackAddressEndsAtTheFirstHop) {
  EXPECT_EQ(control.Tracert("127.0.0.1"), 1);
  ASSERT_EQ(log.hops.size(), 1u);
  EXPECT_EQ(log.hops[0].address, "127.0.0.1");
  EXPECT_EQ(log.hops[0].number, 1);
  EXPECT_EQ(log.hops[0].error, "");
  EXPECT_EQ(log.infos, (std::vector<std::string>{
                           "Tracing route to 127.0.0.1 [127.0.0.1]\r\nover a maximum of 30 hops", "Trace complete."}));
}

// SendMailX raises SendMailInfo while it runs, so the Ping made from that handler is nested inside
// the session.
TEST_F(EchoTest, PingIsRefusedWhileTheControlIsBusy) {
  // A mail session makes the control busy; a ping from inside it is refused.
  int port = 0;
  // The listener never accepts, but the kernel completes connections into its backlog, so the
  // client connects and then waits for a greeting that never comes.
  nettest::RawSocket silent = nettest::RawSocket::ListenLoopback(port);
  int32_t inner = 0;
  bool asked = false;
  control.on.SendMailInfo += [&](std::string& line) {
    if (!asked) {
      asked = true;
      inner = control.Ping("127.0.0.1");
    }
    // The silent server would keep the session waiting for its greeting: end it.
    if (line.rfind("Response:  Connected", 0) == 0) control.Disconnect();
  };
  control.SendMailX("127.0.0.1", "u", "p", "a@b", "c@d", "s", "m", xpNormal, false, "", "", "", port);
  EXPECT_TRUE(asked);
  EXPECT_EQ(inner, -1);
  EXPECT_EQ(control.ErrNo(), 10037);
}

// --- through the namespaces ---

class RoutedEchoTest : public ::testing::Test {
 protected:
  // network is a member, so each test builds the namespaces and removes them again.
  void SetUp() override {
    if (!network.Ready()) GTEST_SKIP() << "no test network: " << network.Reason();
  }
  // Runs a fresh control on the client host.
  EchoLog OnClient(const std::function<void(MyWinsock&)>& work, int echo_timeout_ms = 2700) {
    EchoLog log;
    const bool entered = network.InClient([&] {
      Application app(nettest::RealClockDesktop());
      MyWinsock control(app);
      control.EchoTimeout(echo_timeout_ms);
      log.Attach(control);
      work(control);
    });
    EXPECT_TRUE(entered);
    return log;
  }
  nettest::TestNetwork network;
};

TEST_F(RoutedEchoTest, ATraceNamesEachRouterOnTheWay) {
  int32_t result = -2;
  const EchoLog log = OnClient([&](MyWinsock& c) { result = c.Tracert(nettest::TestNetwork::kHost); });
  // Three hops: router1, router2's address facing router1, and the host.
  EXPECT_EQ(result, 3);
  ASSERT_EQ(log.hops.size(), 3u);
  const char* expected[] = {"198.18.1.1", "198.18.2.2", "198.18.3.2"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(log.hops[size_t(i)].address, expected[i]);
    EXPECT_EQ(log.hops[size_t(i)].number, i + 1);
    EXPECT_EQ(log.hops[size_t(i)].error, "");
  }
  EXPECT_EQ(log.infos.back(), "Trace complete.");
}

// Reply traffic starts at Linux's default time to live of 64, and each of the two routers lowers
// it by one: 64 - 2 = 62.
TEST_F(RoutedEchoTest, APingAcrossTwoRoutersArrivesWithAReducedTimeToLive) {
  int32_t status = -2;
  const EchoLog log = OnClient([&](MyWinsock& c) { status = c.Ping(nettest::TestNetwork::kHost, 64); });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(log.pings.size(), 1u);
  EXPECT_EQ(log.pings[0].address, "198.18.3.2");
  EXPECT_EQ(log.pings[0].ttl, 62);
}

// The short 300 ms echo timeout keeps the test quick.
TEST_F(RoutedEchoTest, APingThatNobodyAnswersTimesOut) {
  int32_t status = -2;
  const EchoLog log = OnClient([&](MyWinsock& c) { status = c.Ping(nettest::TestNetwork::kNobodyAnswers); }, 300);
  EXPECT_EQ(status, 11010);
  ASSERT_EQ(log.pings.size(), 1u);
  EXPECT_EQ(log.pings[0].error, "Request timed out [198.18.9.9].");
}

// The 150 ms timeout bounds the 30 silent hops; a trace that never reaches its target returns 0.
TEST_F(RoutedEchoTest, UnreachableHopsTimeOutUpToTheThirtiethHop) {
  struct Row {
    const char* target;
    int answering_hops;
  };
  for (const Row row : {Row{nettest::TestNetwork::kOnlyFirstHopAnswers, 1}, Row{nettest::TestNetwork::kNobodyAnswers, 0}}) {
    int32_t result = -2;
    const EchoLog log = OnClient([&](MyWinsock& c) { result = c.Tracert(row.target); }, 150);
    EXPECT_EQ(result, 0) << row.target;
    ASSERT_EQ(log.hops.size(), 30u) << row.target;
    for (int i = 0; i < 30; ++i) {
      const Answer& hop = log.hops[size_t(i)];
      EXPECT_EQ(hop.number, i + 1);
      if (i < row.answering_hops) {
        EXPECT_EQ(hop.address, "198.18.1.1");
        EXPECT_EQ(hop.error, "");
      } else {
        EXPECT_EQ(hop.error, "Request timed out.") << row.target << " hop " << i + 1;
      }
    }
    EXPECT_EQ(log.infos.back(), "Trace complete.");
  }
}

}  // namespace
}  // namespace corvana
