// Socket control throughput on the loopback interface, each against a plain blocking socket loop
// moving the same bytes in the same run.
//
//   FramedMessages   100,000 framed 100-byte messages from one control to another (one thread,
//                    the platform loop driving both ends); every message counted on arrival.
//   PlainMessages    the same 100,000 frames (105 bytes each): a writer thread with one blocking
//                    send() per frame, the reader counting frames out of 8192-byte recv() calls.
//   FramedBulk       one 100 MB frame between two controls, delivered whole as one DataArrival.
//   PlainBulk        the same 100 MB: a writer thread sending pieces of 64 KiB, the reader receiving
//                    into a fresh 100 MB buffer 64 KiB at a time (the control's system-call size).
//   ManyConnections  200 connections opened, accepted and each answered once.
//
// The plain loops use two threads (blocking calls need one per end), the controls one: the ratio
// is the control's whole cost, its single thread included. Targets: framed messages at 0.7 of the
// plain rate, the bulk transfer at 0.9.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <corvana/net/my_winsock.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>

namespace corvana {
namespace {

constexpr int kMessages = 100000;
constexpr size_t kMessageSize = 100;
constexpr size_t kBulkSize = 100u * 1024 * 1024;

// Two controls on one real-clock Application, connected.
struct ControlPair {
  ControlPair()
      : app(std::make_unique<HeadlessBackend>(Rect{0, 0, 100, 100}, ClockKind::Real)), server(app), client(app) {
    const int32_t listener = server.Listen(0);
    server.on.ConnectionRequest += [this](int32_t& id) { server_index = server.Accept(id); };
    client_index = client.Connect("127.0.0.1", server.LocalPort(listener));
    client.PumpUntil([&] { return server_index >= 0 && server.State(server_index) == SckIdle &&
                                  client.State(client_index) == SckIdle; },
                     5000);
  }
  Application app;
  MyWinsock server;
  MyWinsock client;
  int32_t server_index = -1;
  int32_t client_index = -1;
};

// Two connected blocking TCP sockets on the loopback interface.
struct PlainPair {
  PlainPair() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    writer = socket(AF_INET, SOCK_STREAM, 0);
    connect(writer, reinterpret_cast<sockaddr*>(&a), sizeof a);
    reader = accept(listener, nullptr, nullptr);
    close(listener);
    const int on = 1;
    setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(reader, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~PlainPair() {
    close(writer);
    close(reader);
  }
  int writer = -1;
  int reader = -1;
};

void SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

std::string FrameBytes(size_t payload) {
  std::string frame(5 + payload, 'm');
  const uint32_t field = static_cast<uint32_t>(payload - 1);
  std::memcpy(frame.data(), &field, 4);  // little-endian machine
  frame[4] = 0;
  return frame;
}

void FramedMessages(benchmark::State& state) {
  ControlPair pair;
  int received = 0;
  size_t wrong = 0;
  pair.server.on.DataArrival += [&](int32_t&, std::string& data, SocketRef&) {
    ++received;
    wrong += data.size() != kMessageSize;
  };
  const Variant message(std::string(kMessageSize, 'm'));
  for (auto _ : state) {
    received = 0;
    for (int i = 0; i < kMessages; ++i) pair.client.SendData(message, SckDataArrival, pair.client_index);
    pair.client.PumpUntil([&] { return received == kMessages; }, 60000);
    if (received != kMessages || wrong != 0) state.SkipWithError("messages were lost or damaged");
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.SetBytesProcessed(state.iterations() * kMessages * int64_t(kMessageSize + 5));
}
BENCHMARK(FramedMessages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void PlainMessages(benchmark::State& state) {
  PlainPair pair;
  const std::string frame = FrameBytes(kMessageSize);
  std::string buffer(8192, '\0');
  for (auto _ : state) {
    std::thread writer([&] {
      for (int i = 0; i < kMessages; ++i) SendAll(pair.writer, frame.data(), frame.size());
    });
    int frames = 0;
    size_t into_frame = 0;  // bytes of the current frame seen so far
    size_t frame_size = 0;
    uint8_t header[5];
    while (frames < kMessages) {
      const ssize_t n = recv(pair.reader, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        if (into_frame < 5) {
          header[into_frame++] = static_cast<uint8_t>(buffer[size_t(at++)]);
          if (into_frame == 5) {
            uint32_t field;
            std::memcpy(&field, header, 4);
            frame_size = 5 + size_t(field) + 1;
          }
          continue;
        }
        const size_t take = std::min(frame_size - into_frame, size_t(n - at));
        into_frame += take;
        at += static_cast<ssize_t>(take);
        if (into_frame == frame_size) {
          ++frames;
          into_frame = 0;
        }
      }
    }
    writer.join();
    if (frames != kMessages) state.SkipWithError("frames were lost");
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.SetBytesProcessed(state.iterations() * kMessages * int64_t(kMessageSize + 5));
}
BENCHMARK(PlainMessages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void FramedBulk(benchmark::State& state) {
  ControlPair pair;
  size_t received = 0;
  bool intact = true;
  pair.server.on.DataArrival += [&](int32_t&, std::string& data, SocketRef&) {
    received = data.size();
    intact = data.front() == 'b' && data.back() == 'e';
  };
  std::string bytes(kBulkSize, 'b');
  bytes.back() = 'e';
  const Variant payload(std::move(bytes));
  for (auto _ : state) {
    received = 0;
    pair.client.SendData(payload, SckDataArrival, pair.client_index);
    pair.client.PumpUntil([&] { return received != 0; }, 60000);
    if (received != kBulkSize || !intact) state.SkipWithError("the transfer was lost or damaged");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kBulkSize + 5));
}
BENCHMARK(FramedBulk)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void PlainBulk(benchmark::State& state) {
  PlainPair pair;
  std::string bytes(kBulkSize, 'b');
  bytes.back() = 'e';
  const std::string header = FrameBytes(kBulkSize).substr(0, 5);
  for (auto _ : state) {
    std::thread writer([&] {
      SendAll(pair.writer, header.data(), header.size());
      for (size_t at = 0; at < bytes.size(); at += kSckIo)
        SendAll(pair.writer, bytes.data() + at, std::min<size_t>(kSckIo, bytes.size() - at));
    });
    std::unique_ptr<char[]> target(new char[kBulkSize + 5]);
    size_t got = 0;
    while (got < kBulkSize + 5) {
      const ssize_t n = recv(pair.reader, target.get() + got, std::min<size_t>(kSckIo, kBulkSize + 5 - got), 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    writer.join();
    if (got != kBulkSize + 5 || target[kBulkSize + 4] != 'e') state.SkipWithError("the transfer was lost");
    benchmark::DoNotOptimize(target.get());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kBulkSize + 5));
}
BENCHMARK(PlainBulk)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void ManyConnections(benchmark::State& state) {
  constexpr int kConnections = 200;
  for (auto _ : state) {
    Application app(std::make_unique<HeadlessBackend>(Rect{0, 0, 100, 100}, ClockKind::Real));
    MyWinsock server(app);
    MyWinsock client(app);
    const int32_t listener = server.Listen(0);
    server.on.ConnectionRequest += [&](int32_t& id) { server.Accept(id); };
    server.on.DataArrival += [&](int32_t& index, std::string&, SocketRef&) {
      server.SendData(Variant("ack"), SckDataArrival, index);
    };
    int answers = 0;
    client.on.DataArrival += [&](int32_t&, std::string&, SocketRef&) { ++answers; };
    std::vector<int32_t> indexes;
    for (int i = 0; i < kConnections; ++i) indexes.push_back(client.Connect("127.0.0.1", server.LocalPort(listener)));
    client.PumpUntil([&] { return server.SocketCount() == kConnections; }, 10000);
    client.PumpUntil([&] { return std::all_of(indexes.begin(), indexes.end(),
                                              [&](int32_t i) { return client.State(i) == SckIdle; }); },
                     10000);
    for (int32_t index : indexes) client.SendData(Variant("hello"), SckDataArrival, index);
    client.PumpUntil([&] { return answers == kConnections; }, 10000);
    if (answers != kConnections) state.SkipWithError("connections were not all served");
  }
  state.SetItemsProcessed(state.iterations() * kConnections);
}
BENCHMARK(ManyConnections)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace corvana
