// A socket echo server and its client, both on the socket control (MyWinsock): the server sends
// every message it receives back to its sender; the client sends one and prints the answer.
//
//   socket_echo server PORT                  serves until interrupted
//   socket_echo client HOST PORT TEXT        sends TEXT, prints the echo; exit 0 when it matches
//   socket_echo --selftest                   a server and a client in one process, on loopback
// The two ends speak the control's own message framing, so each message arrives whole.
#include <corvana/corvana.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace corvana;

namespace {

constexpr int kAnswerTimeoutMs = 5000;

void ReportErrors(MyWinsock& winsock, const char* who) {
  winsock.on.OnError += [who](int32_t& index, int32_t& number, std::string& text) {
    std::fprintf(stderr, "%s: socket %d: error %d: %s\n", who, index, number, text.c_str());
  };
}

// Accepts every connection and echoes what arrives on it. Returns the listening port, 0 on failure.
int32_t Serve(MyWinsock& server, int32_t port) {
  ReportErrors(server, "server");
  server.on.ConnectionRequest += [&server](int32_t& requestId) { server.Accept(requestId); };
  server.on.DataArrival += [&server](int32_t& index, std::string& data, SocketRef&) {
    server.SendData(Variant(data), SckDataArrival, index);
  };
  const int32_t listener = server.Listen(port);
  return listener < 0 ? 0 : server.LocalPort(listener);
}

// Sends `text` to host:port and waits for the echo; true when the same text came back.
bool AskEcho(MyWinsock& client, const std::string& host, int32_t port, const std::string& text) {
  ReportErrors(client, "client");
  std::string answer;
  bool failed = false;
  client.on.DataArrival += [&](int32_t&, std::string& data, SocketRef&) { answer = data; };
  client.on.OnError += [&](int32_t&, int32_t&, std::string&) { failed = true; };
  const int32_t index = client.Connect(host, port);
  if (index < 0) return false;
  // The connection is usable once it is idle: OnConnect has been raised by then.
  client.PumpUntil([&] { return failed || client.State(index) == SckIdle; }, kAnswerTimeoutMs);
  if (!failed && client.SendData(Variant(text), SckDataArrival, index) > 0)
    client.PumpUntil([&] { return failed || !answer.empty(); }, kAnswerTimeoutMs);
  client.CloseSocket(index);
  std::printf("sent \"%s\", received \"%s\"\n", text.c_str(), answer.c_str());
  return answer == text;
}

int Usage() {
  std::fputs("usage: socket_echo server PORT | client HOST PORT TEXT | --selftest\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  Application app(std::make_unique<HeadlessBackend>(Rect{0, 0, 640, 480}, ClockKind::Real));
  if (mode == "server" && argc == 3) {
    MyWinsock server(app);
    const int32_t port = Serve(server, std::atoi(argv[2]));
    if (port == 0) return EXIT_FAILURE;
    std::printf("echo server on port %d\n", port);
    std::fflush(stdout);
    return app.Run();
  }
  if (mode == "client" && argc == 5) {
    MyWinsock client(app);
    return AskEcho(client, argv[2], std::atoi(argv[3]), argv[4]) ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  if (mode == "--selftest" && argc == 2) {
    MyWinsock server(app);
    MyWinsock client(app);
    const int32_t port = Serve(server, 0);
    return port != 0 && AskEcho(client, "127.0.0.1", port, "Hello, echo!") ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  return Usage();
}
