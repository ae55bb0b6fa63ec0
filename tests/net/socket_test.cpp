/*
 * Tests of the MyWinsock control over loopback: connecting and accepting, event kinds and their
 * order, the five-byte header added by SendData, chunked progress, reported error numbers and
 * texts, slot reuse, closing, handlers that re-enter or destroy the control, command mode, name
 * resolution, property persistence and the errno table. Most tests use the NetTest fixture's
 * client and server controls with their event logs. Connected() yields a ready pair, and Pump runs
 * the message loop until a condition holds. Tests that need their own application, window or
 * controls build them directly and drive the loop with PumpUntil.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include <corvana/framework/property_bag.h>
#include <corvana/net/winsock_errors.h>
#include "net_fixture.h"

namespace corvana {
namespace {

using nettest::NetTest;
using nettest::RawSocket;

// An empty subclass that only gives these fixture tests their suite name.
class SocketTest : public NetTest {};

TEST_F(SocketTest, ConnectAndAcceptBothEndUpIdleWithOneOnConnectEach) {
  std::vector<std::pair<int32_t, EnumSckState>> client_states;
  // Registered before Connected(), so the whole transition is recorded, including the connecting
  // state.
  client.on.StateChange += [&](int32_t& index, EnumSckState& state, SocketRef&) {
    client_states.emplace_back(index, state);
  };
  const Pair p = Connected();
  EXPECT_EQ(client_states, (std::vector<std::pair<int32_t, EnumSckState>>{{p.client_index, SckConnecting},
                                                                          {p.client_index, SckIdle}}));
  EXPECT_EQ(client_log.connected, std::vector<int32_t>{p.client_index});
  EXPECT_EQ(server_log.connected, std::vector<int32_t>{p.server_index});
  EXPECT_EQ(server.State(p.listener), SckListening);
  // Exactly one connection request is expected, since exactly one Connect was made.
  EXPECT_EQ(server_log.requests_seen.size(), 1u);
}

TEST_F(SocketTest, NotificationsArriveAsTheirMessageNumbers) {
  std::set<uint32_t> server_seen, client_seen;
  // Returns a hook that records message numbers into its own set. Calling next passes the message
  // on, so the control still handles it.
  auto record = [](std::set<uint32_t>& seen) {
    return [&seen](Message& msg, HookNext& next) {
      seen.insert(msg.number);
      return next(msg);
    };
  };
  MessageHook server_hook = server.NotificationWindow().AddHook({4026, 4027, 514}, record(server_seen));
  MessageHook client_hook = client.NotificationWindow().AddHook({4026, 4027, 514}, record(client_seen));
  const Pair p = Connected();
  // Right after connecting, each side has seen only one of the three watched numbers, and neither
  // has seen 514 yet.
  EXPECT_EQ(server_seen, std::set<uint32_t>{4026});
  EXPECT_EQ(client_seen, std::set<uint32_t>{4027});
  client.SendCommand("PING\r\n", p.client_index);
  server.SendData(Variant("PONG\r\n"), SckGeneric, p.server_index);
  ASSERT_TRUE(Pump([&] { return client.ResponseText() == "PONG\r\n"; }));
  // The command exchange adds 514 to the client's set. The server's set is not checked after the
  // exchange.
  EXPECT_EQ(client_seen, (std::set<uint32_t>{514, 4027}));
}

TEST_F(SocketTest, AddressPropertiesDescribeBothEnds) {
  const Pair p = Connected();
  EXPECT_EQ(client.RemotePort(p.client_index), server.LocalPort(p.listener));
  EXPECT_EQ(client.LocalPort(p.client_index), server.RemotePort(p.server_index));
  EXPECT_EQ(client.RemoteIP(p.client_index), "127.0.0.1");
  EXPECT_EQ(server.RemoteIP(p.server_index), "127.0.0.1");
  EXPECT_EQ(client.LocalIP(p.client_index), "127.0.0.1");
  EXPECT_EQ(client.RemoteHost(p.client_index), "localhost");
  SocketRef sck = client.Item(p.client_index);
  ASSERT_TRUE(sck);
  EXPECT_EQ(sck->Index(), p.client_index);
  EXPECT_EQ(sck->SocketHandle(), client.SocketHandle(p.client_index));
  EXPECT_GT(sck->SocketHandle(), 0);
  EXPECT_EQ(sck->RemotePort(), client.RemotePort(p.client_index));
  EXPECT_EQ(sck->MessageNumber(), kSckMsgConnect);
  EXPECT_EQ(server.Item(p.server_index)->MessageNumber(), kSckMsgListen);
  // Only accepted connections count; the listening socket and Connect's sockets do not.
  EXPECT_EQ(server.SocketCount(), 1);
  EXPECT_EQ(client.SocketCount(), 0);
}

TEST_F(SocketTest, TheThreeMessageKindsArriveAsTheirOwnEvents) {
  const Pair p = Connected();
  // The return value is the payload length plus the five-byte header: 9 + 5 = 14 for "some data",
  // and 7 + 5 = 12 for "an info".
  EXPECT_EQ(client.SendData(Variant("some data"), SckDataArrival, p.client_index), 9 + 5);
  EXPECT_EQ(client.SendData(Variant("a request"), SckRequestArrival, p.client_index), 9 + 5);
  EXPECT_EQ(client.SendData(Variant("an info"), SckInfoArrival, p.client_index), 7 + 5);
  // The info was sent last on the same connection, so once it arrives the data and request have
  // arrived too.
  ASSERT_TRUE(Pump([&] { return server_log.infos.size() == 1; }));
  EXPECT_EQ(server_log.data, std::vector<std::string>{"some data"});
  EXPECT_EQ(server_log.requests, std::vector<std::string>{"a request"});
  EXPECT_EQ(server_log.infos, std::vector<std::string>{"an info"});
  // And back, through the socket object this time.
  EXPECT_GT(server.Item(p.server_index)->SendData(Variant("reply"), SckRequestArrival), 0);
  ASSERT_TRUE(Pump([&] { return client_log.requests.size() == 1; }));
  EXPECT_EQ(client_log.requests[0], "reply");
}

TEST_F(SocketTest, BytesAndNumbersAreSentAsTheirBytesAndText) {
  const Pair p = Connected();
  // Bytes go out unchanged, including 0 and 255. An int32 goes out as its decimal text, so 12345
  // arrives as "12345".
  client.SendData(Variant(std::vector<uint8_t>{0, 1, 2, 255}), SckDataArrival, p.client_index);
  client.SendData(Variant(int32_t(12345)), SckDataArrival, p.client_index);
  ASSERT_TRUE(Pump([&] { return server_log.data.size() == 2; }));
  EXPECT_EQ(server_log.data[0], std::string("\x00\x01\x02\xFF", 4));
  EXPECT_EQ(server_log.data[1], "12345");
}

TEST_F(SocketTest, AFrameAboveOneChunkRaisesReceiveProgressPerChunk) {
  const Pair p = Connected();
  std::string payload(50000, '\0');
  // The repeating a-to-z pattern makes a misplaced or dropped chunk show up in the comparison.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + i % 26);
  std::vector<std::array<int32_t, 3>> sent;
  client.on.SendProgress += [&](int32_t& index, int32_t& done, int32_t& remaining, float&) {
    sent.push_back({index, done, remaining});
  };
  client.SendData(Variant(payload), SckDataArrival, p.client_index);
  ASSERT_TRUE(Pump([&] { return server_log.data.size() == 1; }));
  EXPECT_EQ(server_log.data[0], payload);
  const auto& progress = server_log.receive_progress;
  ASSERT_GE(progress.size(), 7u);  // 50005 bytes are at least seven chunks of 8192
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i][0], p.server_index);
    // The receive side counts payload only, so done plus remaining is always 50000. The send side,
    // checked below, counts the header as well and ends at 50005.
    EXPECT_EQ(progress[i][1] + progress[i][2], 50000);
    if (i > 0) EXPECT_GT(progress[i][1], progress[i - 1][1]);
  }
  EXPECT_EQ(progress.back()[2], 0);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back()[1], 50005);
  EXPECT_EQ(sent.back()[2], 0);
  // Each send-progress step covers at most 8192 bytes beyond the step before it.
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_LE(sent[i][1] - (i == 0 ? 0 : sent[i - 1][1]), 8192);
  // Both byte totals include the five-byte header.
  EXPECT_EQ(server.BytesReceived(p.server_index), 50005.0);
  EXPECT_EQ(client.BytesSent(p.client_index), 50005.0);
}

TEST_F(SocketTest, AFiveByteMessageWhoseFifthByteIsZeroIsPlain) {
  const Pair p = Connected();
  const std::string five("\x01\x00\x00\x00\x00", 5);
  // SckGeneric adds no header, so the return is 5. The receiver must still deliver these five
  // bytes as plain data rather than take them as a header.
  EXPECT_EQ(client.SendData(Variant(five), SckGeneric, p.client_index), 5);
  ASSERT_TRUE(Pump([&] { return server_log.data.size() == 1; }));
  EXPECT_EQ(server_log.data[0], five);
  EXPECT_EQ(server.ResponseText(), five);
}

TEST_F(SocketTest, SendingEventsFollowTheStateTable) {
  const Pair p = Connected();
  std::vector<std::string> order;
  client.on.StateChange += [&](int32_t&, EnumSckState& state, SocketRef&) {
    order.push_back("state " + std::to_string(state));
  };
  client.on.SendProgress += [&](int32_t&, int32_t&, int32_t&, float&) { order.push_back("progress"); };
  client.on.SendComplete += [&](int32_t&, SocketRef&) { order.push_back("complete"); };
  client.SendData(Variant("x"), SckDataArrival, p.client_index);
  ASSERT_TRUE(Pump([&] { return server_log.data.size() == 1; }));
  // One state change comes before progress and one after completion, in exactly that order.
  EXPECT_EQ(order, (std::vector<std::string>{"state 4", "progress", "complete", "state 3"}));
}

TEST_F(SocketTest, RefusedCallsReportTheirErrorAndReturnMinusOne) {
  const Pair p = Connected();
  RawSocket occupied;
  int busy_port = 0;
  // This listener stays open for the whole test, so Listen on busy_port must fail as already in
  // use.
  occupied = RawSocket::ListenLoopback(busy_port);
  // The probe below goes out of scope at once, leaving a port where nothing listens.
  int closed_port = 0;
  { RawSocket probe = RawSocket::ListenLoopback(closed_port); }
  // Evaluated before the table, so the "connecting socket" row calls SendData on a slot still in
  // SckConnecting.
  const int32_t connecting = [&] {
    // Connect returns in SckConnecting; OnConnect needs the loop.
    return client.Connect("127.0.0.1", server.LocalPort(p.listener));
  }();
  // One refused call: a label for failure messages, the call to make, and the error number it must
  // report.
  struct Row {
    const char* what;
    std::function<int32_t()> call;
    int32_t error;
  };
  const Row rows[] = {
      {"empty data", [&] { return client.SendData(Variant(""), SckDataArrival, p.client_index); }, 10022},
      {"listening socket", [&] { return server.SendData(Variant("x"), SckDataArrival, p.listener); }, 10057},
      {"connecting socket", [&] { return client.SendData(Variant("x"), SckDataArrival, connecting); }, 10057},
      {"no such index", [&] { return client.SendData(Variant("x"), SckDataArrival, 99); }, 10038},
      {"unknown command type", [&] { return client.SendData(Variant("x"), EnumCommandTypes(7), p.client_index); },
       10022},
      {"port above 65534", [&] { return server.Listen(65535); }, 10049},
      {"port in use", [&] { return server.Listen(busy_port); }, 10048},
      {"nobody listening", [&] { return client.Connect("127.0.0.1", closed_port); }, 10061},
      {"unresolvable name", [&] { return client.Connect("no such host", 80); }, 11001},
      {"port zero", [&] { return client.Connect("127.0.0.1", 0); }, 10049},
  };
  for (const Row& row : rows) {
    // Both logs are cleared per row, so each row sees only the error its own call raised.
    client_log.errors.clear();
    server_log.errors.clear();
    EXPECT_EQ(row.call(), -1) << row.what;
    // Server-side rows leave the client log empty, so their error is taken from the server log
    // instead.
    const auto& errors = client_log.errors.empty() ? server_log.errors : client_log.errors;
    ASSERT_EQ(errors.size(), 1u) << row.what;
    EXPECT_EQ(errors[0].second, row.error) << row.what;
  }
}

TEST_F(SocketTest, ErrorsCarryTheirFixedTexts) {
  // The probe closes when the lambda returns, so this connect is refused. The error is checked
  // without pumping, so it must be raised before Connect returns.
  client.Connect("127.0.0.1", [] {
    int port = 0;
    RawSocket probe = RawSocket::ListenLoopback(port);
    return port;
  }());
  ASSERT_EQ(client_log.errors.size(), 1u);
  // The index is -1, because no slot was taken for the failed connect.
  EXPECT_EQ(client_log.errors[0], (std::pair<int32_t, int32_t>{-1, 10061}));
  EXPECT_EQ(client_log.error_texts[0], "Connection refused");
  EXPECT_EQ(client.ErrNo(), 10061);
  EXPECT_EQ(client.ErrorDesc(), "Connection refused");
}

TEST_F(SocketTest, AClosedSlotIsReusedByTheNextConnectAtTheLowestIndex) {
  // A fresh listener here instead of Connected() leaves the client with no slots, so its indexes
  // start at 0.
  const int32_t listener = server.Listen(0);
  server.on.ConnectionRequest += [&](int32_t& id) { server.Accept(id); };
  const int port = server.LocalPort(listener);
  const int32_t a = client.Connect("127.0.0.1", port);
  const int32_t b = client.Connect("127.0.0.1", port);
  const int32_t c = client.Connect("127.0.0.1", port);
  EXPECT_EQ((std::vector<int32_t>{a, b, c}), (std::vector<int32_t>{0, 1, 2}));
  SocketRef old_b = client.Item(b);
  // CloseSocket logs the close at once; no pumping happens before the check below.
  client.CloseSocket(b);
  EXPECT_EQ(client.State(b), SckDisconnected);
  EXPECT_EQ(client.SocketHandle(b), 0);
  EXPECT_EQ(client_log.closed, std::vector<int32_t>{b});
  client.CloseSocket(a);
  // With slots 0 and 1 both free, the next Connect takes the lowest one, 0, and the Connect after
  // that takes 1. SlotCount stays 3.
  EXPECT_EQ(client.Connect("127.0.0.1", port), a);
  EXPECT_EQ(client.Connect("127.0.0.1", port), b);
  EXPECT_EQ(client.SlotCount(), 3);
  // The old object of slot b speaks for nothing now.
  EXPECT_NE(client.Item(b), old_b);
  EXPECT_EQ(old_b->SendData(Variant("x")), -1);
  EXPECT_EQ(old_b->State(), SckDisconnected);
}

TEST_F(SocketTest, APeerThatClosesIsReportedAndItsSlotFreed) {
  const Pair p = Connected();
  server.CloseSocket(p.server_index);
  // The side that closes logs it at once. The peer learns of the close only through the message
  // loop.
  EXPECT_EQ(server_log.closed, std::vector<int32_t>{p.server_index});
  ASSERT_TRUE(Pump([&] { return !client_log.closed.empty(); }));
  EXPECT_EQ(client_log.closed, std::vector<int32_t>{p.client_index});
  EXPECT_EQ(client.State(p.client_index), SckDisconnected);
  EXPECT_EQ(client.SocketHandle(p.client_index), 0);
  EXPECT_EQ(server.SocketCount(), 0);
}

TEST_F(SocketTest, ClosingRightAfterSendingStillDeliversEverything) {
  const Pair p = Connected();
  // 3 MiB is queued and the socket is closed right after. The test passes only if every queued
  // byte reaches the server before the connection ends, with no errors raised.
  const std::string big(3 * 1024 * 1024, 'q');
  client.SendData(Variant(big), SckDataArrival, p.client_index);
  client.CloseSocket(p.client_index);
  ASSERT_TRUE(Pump([&] { return !server_log.closed.empty(); }, 20000));
  ASSERT_EQ(server_log.data.size(), 1u);
  EXPECT_EQ(server_log.data[0].size(), big.size());
  EXPECT_EQ(client_log.closed, std::vector<int32_t>{p.client_index});
  EXPECT_TRUE(server_log.errors.empty());
}

TEST_F(SocketTest, DisconnectClosesEverySocketListenersIncluded) {
  const Pair p = Connected();
  server.Disconnect();
  // Sorted first, because the order in which Disconnect closes the two sockets is not fixed.
  std::vector<int32_t> closed = server_log.closed;
  std::sort(closed.begin(), closed.end());
  // min and max are used because the relative order of the listener and accepted indexes is not
  // assumed.
  EXPECT_EQ(closed, (std::vector<int32_t>{std::min(p.listener, p.server_index), std::max(p.listener, p.server_index)}));
  EXPECT_EQ(server.State(p.listener), SckDisconnected);
  ASSERT_TRUE(Pump([&] { return !client_log.closed.empty(); }));
}

TEST_F(SocketTest, AHandlerMayAnswerFromInsideDataArrival) {
  const Pair p = Connected();
  server.on.DataArrival += [&](int32_t& index, std::string& data, SocketRef&) {
    // Sending from inside the handler must work, and the five echoes must keep the order of the
    // sends.
    server.SendData(Variant("echo " + data), SckDataArrival, index);
  };
  for (int i = 0; i < 5; ++i) client.SendData(Variant("n" + std::to_string(i)), SckDataArrival, p.client_index);
  ASSERT_TRUE(Pump([&] { return client_log.data.size() == 5; }));
  EXPECT_EQ(client_log.data, (std::vector<std::string>{"echo n0", "echo n1", "echo n2", "echo n3", "echo n4"}));
}

TEST_F(SocketTest, AHandlerMayCloseTheSocketBetweenTwoFramesOfOneChunk) {
  const Pair p = Connected();
  // The close happens while the first frame is being handled. The second frame, already in the
  // same chunk, must not be delivered.
  server.on.DataArrival += [&](int32_t& index, std::string&, SocketRef&) { server.CloseSocket(index); };
  // Both frames leave in one send, so they arrive in one chunk.
  client.SendData(Variant("first"), SckDataArrival, p.client_index);
  client.SendData(Variant("second"), SckDataArrival, p.client_index);
  ASSERT_TRUE(Pump([&] { return !server_log.closed.empty(); }));
  EXPECT_EQ(server_log.data, std::vector<std::string>{"first"});
  ASSERT_TRUE(Pump([&] { return !client_log.closed.empty(); }));
}

TEST(SocketLifetime, AHandlerMayDestroyTheControl) {
  Application app(nettest::RealClockDesktop());
  // Held in a unique_ptr so the handler can destroy the control while the control is raising the
  // event.
  auto server = std::make_unique<MyWinsock>(app);
  MyWinsock client(app);
  const int32_t listener = server->Listen(0);
  int32_t accepted = -1;
  server->on.ConnectionRequest += [&](int32_t& id) { accepted = server->Accept(id); };
  bool destroyed = false;
  // The second frame may already be buffered when this runs. The test passes only if nothing
  // touches the destroyed control afterwards.
  server->on.DataArrival += [&](int32_t&, std::string&, SocketRef&) {
    server.reset();
    destroyed = true;
  };
  const int32_t index = client.Connect("127.0.0.1", server->LocalPort(listener));
  // Both controls share one application, so the client's loop also drives the server.
  ASSERT_TRUE(client.PumpUntil([&] { return client.State(index) == SckIdle && accepted >= 0; }, 5000));
  client.SendData(Variant("one"), SckDataArrival, index);
  client.SendData(Variant("two"), SckDataArrival, index);
  ASSERT_TRUE(client.PumpUntil([&] { return destroyed; }, 5000));
  bool closed = false;
  // Registered after destruction; the close comes from the server's socket going away with its
  // control.
  client.on.OnClose += [&] { closed = true; };
  EXPECT_TRUE(client.PumpUntil([&] { return closed; }, 5000));
}

TEST(SocketWindow, TheNotificationWindowIsAHiddenChildOfTheGivenParent) {
  Application app(nettest::RealClockDesktop());
  Window form(app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(0, 0, 200, 100)});
  // The form passed here becomes the parent of the control's notification window.
  MyWinsock inside(app, &form);
  EXPECT_EQ(inside.NotificationWindow().Parent(), &form);
  EXPECT_FALSE(inside.NotificationWindow().Visible());
  MyWinsock alone(app);
  EXPECT_EQ(alone.NotificationWindow().Parent(), nullptr);
  EXPECT_FALSE(alone.NotificationWindow().Visible());
  EXPECT_FALSE(alone.NotificationWindow().Activatable());
}

TEST_F(SocketTest, CommandModeCollectsTheResponseText) {
  int port = 0;
  // A raw listener plays the peer, so the command's bytes can be read exactly as sent.
  RawSocket listener = RawSocket::ListenLoopback(port);
  const int32_t index = client.Connect("127.0.0.1", port);
  RawSocket peer = listener.AcceptOne();
  ASSERT_TRUE(Pump([&] { return client.State(index) == SckIdle; }));
  client.SendCommand("HELLO there\r\n", index);
  // SendCommand switches the slot's message number to kSckMsgCommand.
  EXPECT_EQ(client.Item(index)->MessageNumber(), kSckMsgCommand);
  // All 13 bytes arrive as given, with no header.
  EXPECT_EQ(peer.Receive(13, 2000), "HELLO there\r\n");
  peer.Send("250-first\r\n");
  peer.Send("250 second\r\n");
  // Returns true once the collected text contains "250 second". ResponseText keeps both lines in
  // arrival order.
  EXPECT_TRUE(client.GetServerResponse(index, "250 second", 5));
  EXPECT_EQ(client.ResponseText(), "250-first\r\n250 second\r\n");
  ASSERT_FALSE(client_log.data.empty());
  EXPECT_EQ(client_log.data.back(), "250-first\r\n250 second\r\n");
  ASSERT_FALSE(client_log.mail_info.empty());
  // The mail info is the collected response prefixed with "Response:" and two spaces.
  EXPECT_EQ(client_log.mail_info.back(), "Response:  250-first\r\n250 second\r\n");
  // "354" never arrives, so the call gives up and returns false.
  EXPECT_FALSE(client.GetServerResponse(index, "354", 1));
}

TEST_F(SocketTest, ResponseReportingRaisesPlainMessagesAsMailInfo) {
  const Pair p = Connected();
  // With reporting on, a plain (SckGeneric) message also raises mail info with the same prefix.
  client.ResponseReporting(true);
  server.SendData(Variant("hello client"), SckGeneric, p.server_index);
  ASSERT_TRUE(Pump([&] { return !client_log.data.empty(); }));
  EXPECT_EQ(client_log.mail_info, std::vector<std::string>{"Response:  hello client"});
}

TEST_F(SocketTest, HostNamesResolveToDottedAddresses) {
  EXPECT_EQ(client.IPFromHostname("localhost"), Variant("127.0.0.1"));
  // A dotted address comes back as given. An unresolvable name gives an empty Variant and logs
  // error 11001.
  EXPECT_EQ(client.IPFromHostname("127.0.0.9"), Variant("127.0.0.9"));
  EXPECT_TRUE(client.IPFromHostname("not a host name").IsEmpty());
  EXPECT_TRUE(client_log.HasError(11001));
}

TEST_F(SocketTest, VersionIsPersistedUnderItsKey) {
  PropertyBag bag;
  client.Version("2.5");
  client.WriteProperties(bag);
  EXPECT_EQ(bag.ReadProperty("WinsockVersion"), Variant("2.5"));
  // Reading the bag into the other control restores the version written by the first.
  server.ReadProperties(bag);
  EXPECT_EQ(server.Version(), "2.5");
  PropertyBag empty;
  // With "1.1" set, WriteProperties leaves the key absent from the bag.
  client.Version("1.1");
  client.WriteProperties(empty);
  EXPECT_TRUE(empty.ReadProperty("WinsockVersion").IsEmpty());
}

TEST(SocketErrorTable, SystemErrorsMapOntoTheClassicNumbers) {
  // Each row maps an errno to its classic number, and that number to its fixed text.
  const std::tuple<int, int32_t, const char*> rows[] = {
      {ECONNREFUSED, 10061, "Connection refused"},
      {ECONNRESET, 10054, "Connection reset by peer"},
      {EADDRINUSE, 10048, "Address already in use"},
      {ETIMEDOUT, 10060, "Connection timed out"},
      {EHOSTUNREACH, 10065, "No route to host"},
      {EACCES, 10013, "Permission Denied"},
      {EAGAIN, 10035, "Resource temporarily unavailable"},
      {EPIPE, 10058, "Cannot send after socket WSCloseAll"},
  };
  for (const auto& [err, number, text] : rows) {
    EXPECT_EQ(SocketErrorFromErrno(err), number) << err;
    EXPECT_EQ(SocketErrorDescription(number), text);
  }
  // SocketErrorText looks up a number directly, with no errno step.
  EXPECT_EQ(SocketErrorText(10094), "Graceful WSCloseAll in progress");
  EXPECT_EQ(SocketErrorText(10101), "Graceful WSCloseAll in progress");
  EXPECT_EQ(SocketErrorText(10105), "Unknown");
  EXPECT_EQ(SocketErrorText(11004), "Valid name, no data record of requested type");
  // An errno without a classic number keeps its own, with the system's text.
  EXPECT_EQ(SocketErrorFromErrno(ENOSPC), ENOSPC);
  EXPECT_EQ(SocketErrorDescription(ENOSPC), std::strerror(ENOSPC));
}

}  // namespace
}  // namespace corvana
