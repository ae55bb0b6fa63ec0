/*
 * IPv4 helpers shared by the network code: turning names or dotted text into addresses and back, a
 * reverse lookup, the non-blocking flag, and two monotonic clocks. ResolveIPv4 tries a literal
 * address first, then rejects implausible names, and only then calls getaddrinfo.
 */
#include <corvana/net/socket_util.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <corvana/net/winsock_errors.h>

namespace corvana {

// Labels are counted between dots. "a..b" and ".a" fail on an empty label, and so does a
// 64-character label. A trailing dot, as in "example.com.", passes because only a label ending at
// a dot is checked.
bool IsPlausibleHostName(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  size_t label = 0;
  for (char c : name) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
      continue;
    }
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok || ++label > 63) return false;
  }
  return true;
}

int32_t ResolveIPv4(std::string_view host, in_addr& address) {
  const std::string text(host);
  if (inet_pton(AF_INET, text.c_str(), &address) == 1) return 0;
  if (!IsPlausibleHostName(host)) return kSckErrHostNotFound;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // The socket type limits the list to one entry per address, not one per protocol.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  const int rc = getaddrinfo(text.c_str(), nullptr, &hints, &result);
  if (rc != 0) return SocketErrorFromResolver(rc, errno);
  // Keeps 11004 when the list holds no AF_INET entry.
  int32_t status = 11004;
  for (addrinfo* ai = result; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family == AF_INET) {
      address = reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr;
      status = 0;
      break;
    }
  }
  // The first IPv4 address is copied out before the list is freed.
  freeaddrinfo(result);
  return status;
}

std::string AddressText(in_addr address) {
  // Zero-filled, so a failed conversion yields an empty string.
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

// After ntohl the top byte is the first octet, so every 127.x.x.x address matches.
bool IsLoopback(in_addr address) { return (ntohl(address.s_addr) >> 24) == 127; }

std::string HostNameOf(in_addr address) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr = address;
  char host[NI_MAXHOST] = {};
  if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, 0) != 0)
    return AddressText(address);
  return host;
}

bool SetNonBlocking(int fd, bool on) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  // Only O_NONBLOCK changes; the other status flags are written back as read.
  return fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

// The epoch is unspecified, so only differences between two readings mean anything.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace corvana
