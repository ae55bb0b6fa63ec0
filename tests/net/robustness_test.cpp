// Peers that break the frame format or the connection: the control reports, frees the slot and
// keeps serving its other sockets.
#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "net_fixture.h"

namespace corvana {
namespace {

using nettest::Frame;
using nettest::NetTest;
using nettest::RawSocket;

// Fixture in which a raw socket connects to the healthy pair's listener. Each test makes that peer
// misbehave, then checks that the control frees the peer's slot and still serves the healthy pair.
class HostilePeerTest : public NetTest {
 protected:
  // A healthy pair first, then a raw peer connected to the same listening socket.
  void SetUp() override {
    // The healthy pair exists first, so the hostile peer's slot is a separate, later index on the
    // server.
    healthy = Connected();
    // Registered before the raw peer connects, so the accept runs during the Pump below. It stores
    // the hostile slot for later checks.
    server.on.ConnectionRequest += [this](int32_t& id) { hostile_index = server.Accept(id); };
    hostile = RawSocket::ConnectTo(server.LocalPort(healthy.listener));
    ASSERT_TRUE(hostile.Valid());
    // Short-circuit order matters: State is read only after the handler has replaced the initial
    // -1 with a real index.
    ASSERT_TRUE(Pump([&] { return hostile_index >= 0 && server.State(hostile_index) == SckIdle; }));
  }

  // The healthy connection still carries a message both ways.
  void ExpectHealthyPairServes() {
    // The sizes are taken before sending, so the wait below is satisfied only by new arrivals and
    // not by entries already in the logs.
    const size_t before_server = server_log.data.size();
    const size_t before_client = client_log.data.size();
    client.SendData(Variant("still here?"), SckDataArrival, healthy.client_index);
    server.SendData(Variant("yes"), SckDataArrival, healthy.server_index);
    ASSERT_TRUE(Pump([&] {
      return server_log.data.size() > before_server && client_log.data.size() > before_client;
    }));
    EXPECT_EQ(server_log.data.back(), "still here?");
    EXPECT_EQ(client_log.data.back(), "yes");
  }

  // A freed slot shows three signs: it is disconnected, its handle is reset to 0, and a close
  // event was logged for that index.
  void ExpectSlotFreed() {
    EXPECT_EQ(server.State(hostile_index), SckDisconnected);
    EXPECT_EQ(server.SocketHandle(hostile_index), 0);
    EXPECT_NE(std::find(server_log.closed.begin(), server_log.closed.end(), hostile_index), server_log.closed.end());
  }

  Pair healthy;
  // Stays -1 until the ConnectionRequest handler accepts the raw peer.
  int32_t hostile_index = -1;
  RawSocket hostile;
};

TEST_F(HostilePeerTest, AHeaderAnnouncingMoreThanIsSentEndsInAnAbortedConnection) {
  // 1000 bytes announced, 10 sent, then the peer leaves.
  std::string frame = Frame(0, std::string(1000, 'x')).substr(0, 15);
  // Fifteen bytes are the five-byte header plus ten payload bytes, so the control is left holding
  // an incomplete frame.
  hostile.Send(frame);
  hostile.Close();
  ASSERT_TRUE(Pump([&] { return !server_log.closed.empty(); }));
  // Exactly one error is allowed: the incomplete frame must not raise further errors as it is torn
  // down.
  ASSERT_EQ(server_log.errors.size(), 1u);
  // 10053 is the number this abort is expected to report, tied to the hostile slot's index.
  EXPECT_EQ(server_log.errors[0], (std::pair<int32_t, int32_t>{hostile_index, 10053}));
  EXPECT_TRUE(server_log.data.empty()) << "a partial frame must not be delivered";
  ExpectSlotFreed();
  ExpectHealthyPairServes();
}

// The header alone must be refused. The 64 bytes after it are never read as payload.
TEST_F(HostilePeerTest, ALengthOfTwoToTheThirtyFirstIsRefused) {
  hostile.Send(std::string("\x00\x00\x00\x80\x00", 5) + std::string(64, 'y'));
  // The raw peer does not close here, so the close must come from the control itself.
  ASSERT_TRUE(Pump([&] { return !server_log.closed.empty(); }));
  ASSERT_EQ(server_log.errors.size(), 1u);
  EXPECT_EQ(server_log.errors[0], (std::pair<int32_t, int32_t>{hostile_index, 10040}));
  EXPECT_EQ(server_log.error_texts[0], "Message too long");
  ExpectSlotFreed();
  EXPECT_EQ(hostile.Receive(1, 2000), "") << "the control closed its end";
  ExpectHealthyPairServes();
}

TEST_F(HostilePeerTest, AResetInTheMiddleOfAFrameIsReportedAsAReset) {
  // The frame is 100005 bytes long (100000 payload plus the five-byte header). Only the first
  // 20000 are sent, so the frame stays incomplete.
  hostile.Send(Frame(1, std::string(100000, 'r')).substr(0, 20000));
  // Waiting for receive progress makes sure the control has buffered part of the frame before the
  // reset arrives.
  ASSERT_TRUE(Pump([&] { return !server_log.receive_progress.empty(); }));
  // Reset aborts the connection instead of closing it gracefully. That is why 10054 is expected,
  // the number the error table maps from ECONNRESET.
  hostile.Reset();
  ASSERT_TRUE(Pump([&] { return !server_log.closed.empty(); }));
  ASSERT_EQ(server_log.errors.size(), 1u);
  EXPECT_EQ(server_log.errors[0], (std::pair<int32_t, int32_t>{hostile_index, 10054}));
  // No partial request may be raised from the 20000 buffered bytes.
  EXPECT_TRUE(server_log.requests.empty());
  ExpectSlotFreed();
  ExpectHealthyPairServes();
}

TEST_F(HostilePeerTest, GarbageNeverCrashesAndEndsWithTheConnection) {
  // The fixed seed makes the 256 KiB of noise the same on every run, so a failure can be
  // reproduced.
  std::mt19937 rng(7);
  std::string noise(256 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  // Make sure some of it looks like headers with huge announced lengths.
  for (size_t at = 0; at + 5 < noise.size(); at += 9973) {
    // These writes repeat every 9973 bytes, spreading the planted headers across the whole buffer.
    noise[at + 3] = '\x7F';
    noise[at + 4] = '\x01';
  }
  hostile.Send(noise);
  hostile.Close();
  // 10000 is passed as the wait limit, giving the larger input room to be read before the close.
  ASSERT_TRUE(Pump([&] { return !server_log.closed.empty(); }, 10000));
  ExpectSlotFreed();
  ExpectHealthyPairServes();
}

TEST_F(HostilePeerTest, FramesAfterGarbageOnAnotherSocketStillArriveWhole) {
  // The control now holds an incomplete frame on the hostile socket, while the healthy socket must
  // still deliver in full.
  hostile.Send(std::string("\x10\x00\x00\x00\x01", 5));  // a header, then silence
  // At 40000 bytes, this payload spans several 8192-byte chunks, so buffering per socket is
  // exercised.
  const std::string payload(40000, 'k');
  client.SendData(Variant(payload), SckInfoArrival, healthy.client_index);
  ASSERT_TRUE(Pump([&] { return !server_log.infos.empty(); }));
  EXPECT_EQ(server_log.infos[0], payload);
  EXPECT_EQ(server.State(hostile_index), SckIdle) << "the silent peer just waits";
}

// Uses its own application and two controls, outside the fixture. It checks that 200 accepted
// connections are each answered once and that no error is raised on either side.
TEST(ManyConnections, TwoHundredConnectionsAreHeldAndServed) {
  constexpr int kConnections = 200;
  Application app(nettest::RealClockDesktop());
  MyWinsock server(app);
  MyWinsock client(app);
  std::vector<std::string> errors;
  // One recorder serves both controls, so any error from either side ends up in the same list.
  auto record_errors = [&](int32_t&, int32_t& number, std::string& text) {
    errors.push_back(std::to_string(number) + " " + text);
  };
  server.on.OnError += record_errors;
  client.on.OnError += record_errors;
  // Port 0 lets the system choose a free port, which LocalPort then reads back.
  const int32_t listener = server.Listen(0);
  ASSERT_GE(listener, 0);
  server.on.ConnectionRequest += [&](int32_t& id) { server.Accept(id); };
  // The server echoes each message back on the same index, prefixed with "ack ".
  server.on.DataArrival += [&](int32_t& index, std::string& data, SocketRef&) {
    server.SendData(Variant("ack " + data), SckDataArrival, index);
  };
  std::vector<std::string> answers;
  client.on.DataArrival += [&](int32_t&, std::string& data, SocketRef&) { answers.push_back(data); };
  std::vector<int32_t> indexes;
  // Connect returns at once while the socket is still connecting. All 200 connections complete
  // during the PumpUntil below.
  for (int i = 0; i < kConnections; ++i) indexes.push_back(client.Connect("127.0.0.1", server.LocalPort(listener)));
  ASSERT_TRUE(client.PumpUntil(
      [&] {
        // SocketCount counts accepted connections only, so it reaches 200 only after every accept.
        // Each client slot must also be idle.
        return server.SocketCount() == kConnections &&
               std::all_of(indexes.begin(), indexes.end(), [&](int32_t i) { return client.State(i) == SckIdle; });
      },
      10000));
  for (int i = 0; i < kConnections; ++i)
    client.SendData(Variant("m" + std::to_string(i)), SckDataArrival, indexes[static_cast<size_t>(i)]);
  ASSERT_TRUE(client.PumpUntil([&] { return answers.size() == kConnections; }, 10000));
  // After sorting, "ack m0" comes first, because it sorts before "ack m1", "ack m10" and every
  // other answer.
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers.front(), "ack m0");
  // 200 answers that are all distinct show that each message got exactly one reply, with none
  // duplicated or lost.
  EXPECT_EQ(std::set<std::string>(answers.begin(), answers.end()).size(), size_t(kConnections));
  EXPECT_EQ(server.SocketCount(), kConnections);
  // gtest evaluates the streamed message only on failure, so front() is called only when the list
  // is non-empty.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace corvana
