// The socket table's records, shared by the files that implement MyWinsock (sockets, mail, file
// transfer, ping). Not part of the public interface.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include <corvana/net/frame.h>
#include <corvana/net/my_winsock.h>
#include <corvana/net/tls_channel.h>

namespace corvana {

// One queued piece of outgoing bytes: copied bytes, or a large payload held by its Variant.
struct MyWinsock::Segment {
  std::string bytes;
  Variant shared;
  size_t offset = 0;

  std::string_view View() const {
    if (shared.IsEmpty()) return bytes;
    if (shared.IsByteArray()) {
      const auto& b = shared.ByteArray();
      return {reinterpret_cast<const char*>(b.data()), b.size()};
    }
    return shared.StringView();
  }
  size_t Remaining() const { return View().size() - offset; }
};

struct MyWinsock::Slot {
  SocketRef sock;
  int fd = -1;
  uint64_t generation = 0;
  bool listening = false;
  bool suspended = false;
  int watch_id = 0;
  uint32_t watch_interest = 0;
  uint32_t mask = 0;
  FrameReader reader;
  std::deque<Segment> queue;
  int64_t queued_total = 0;  // bytes queued since the send record was last emptied
  int64_t sent_total = 0;
  std::unique_ptr<TlsChannel> tls;
  std::unique_ptr<char[]> buffer;  // receive buffer of kSckIo bytes, made on the first receive

  // Drops `n` sent bytes from the front of the queue.
  void Consume(size_t n);
};

}  // namespace corvana
