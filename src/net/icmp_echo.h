// IcmpEcho: one ICMP echo socket that sends echo requests and recognises the answers to them.
//
// It opens a datagram ICMP socket where the system allows unprivileged echo (ping_group_range),
// and a raw ICMP socket otherwise. Answers are matched to the outstanding request by identifier
// and sequence number: an echo reply, or an error (time exceeded, destination unreachable) whose
// quoted header is our request. With a datagram socket the kernel delivers those errors through
// the socket's error queue, with the router's address as the offender; with a raw socket they
// arrive as ICMP messages whose source is the router.
//
// Status numbers are the echo service's IP_STATUS values, so callers report what the historical
// echo service reported.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvana {

inline constexpr int32_t kIpSuccess = 0;
inline constexpr int32_t kIpDestNetUnreachable = 11002;
inline constexpr int32_t kIpDestHostUnreachable = 11003;
inline constexpr int32_t kIpDestProtocolUnreachable = 11004;
inline constexpr int32_t kIpDestPortUnreachable = 11005;
inline constexpr int32_t kIpRequestTimedOut = 11010;
inline constexpr int32_t kIpBadRoute = 11012;
inline constexpr int32_t kIpTtlExpiredTransit = 11013;
inline constexpr int32_t kIpTtlExpiredReassembly = 11014;
inline constexpr int32_t kIpParameterProblem = 11015;
inline constexpr int32_t kIpGeneralFailure = 11050;

// The largest echo payload accepted.
inline constexpr int32_t kMaxEchoData = 65500;

struct EchoAnswer {
  int32_t status = kIpRequestTimedOut;
  in_addr from{};  // the host that answered: the target, or a router on the way
  uint8_t ttl = 0; // time-to-live of the answer as it arrived
};

class IcmpEcho {
 public:
  IcmpEcho() = default;
  ~IcmpEcho();
  IcmpEcho(const IcmpEcho&) = delete;
  IcmpEcho& operator=(const IcmpEcho&) = delete;

  // 0, or errno of the last attempt (EACCES/EPERM when neither kind of socket is allowed).
  int Open();
  int Fd() const { return fd_; }
  bool IsDatagram() const { return datagram_; }
  // Sends one echo request with `data_size` bytes of "A"; 0 or errno.
  int Send(in_addr target, int ttl, size_t data_size);
  // Reads everything waiting on the socket; true once an answer to the last request was read.
  bool Read(EchoAnswer& answer);

 private:
  bool ReadOne(EchoAnswer& answer, bool& more);
  bool ReadErrorQueue(EchoAnswer& answer);

  int fd_ = -1;
  bool datagram_ = false;
  uint16_t id_ = 0;
  uint16_t sequence_ = 0;
  in_addr target_{};
  std::vector<uint8_t> buffer_;  // one received datagram
};

}  // namespace corvana
