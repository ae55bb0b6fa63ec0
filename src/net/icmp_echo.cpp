/*
 * Sends ICMP echo requests and recognises the answers to the latest one. It uses an unprivileged
 * datagram ICMP socket when the system allows one and a raw ICMP socket otherwise. Open picks the
 * socket kind and records it in datagram_. Send sets the TTL, drains whatever is already queued
 * through Read, bumps sequence_ and records target_ before it sends. Read calls ReadOne until the
 * socket is empty. ReadOne parses an echo reply, or on a raw socket an ICMP error that quotes our
 * request; on a datagram socket it turns to ReadErrorQueue for errors the kernel queued. Only an
 * answer that matches the outstanding sequence number fills the EchoAnswer.
 */
#include <corvana/net/icmp_echo.h>

#include <linux/errqueue.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace corvana {

namespace {

// The Internet checksum: the bytes are summed as big-endian 16-bit words, the carries are folded
// back into the low 16 bits, and the ones' complement is returned. For the bytes 08 00 00 00 the
// sum is 0x0800, which gives 0xF7FF.
uint16_t Checksum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  // The condition i + 1 < size stops before a lone last byte, so the loop never reads past the
  // buffer.
  for (size_t i = 0; i + 1 < size; i += 2) sum += uint32_t(data[i]) << 8 | data[i + 1];
  // An odd trailing byte counts as the high half of a word whose low half is zero.
  if (size & 1) sum += uint32_t(data[size - 1]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  // Folding leaves a sum of at most 0xFFFF, so the complement fits in 16 bits.
  return static_cast<uint16_t>(~sum);
}

// Reads a big-endian (network order) 16-bit field.
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Maps an ICMP type and code to an IP_STATUS value. Destination-unreachable codes that are not
// listed become host unreachable, and types that are not listed become a general failure.
int32_t StatusOf(uint8_t type, uint8_t code) {
  switch (type) {
    case ICMP_ECHOREPLY: return kIpSuccess;
    case ICMP_DEST_UNREACH:
      switch (code) {
        case ICMP_NET_UNREACH: case ICMP_NET_UNKNOWN: case ICMP_NET_ANO: case ICMP_NET_UNR_TOS:
          return kIpDestNetUnreachable;
        case ICMP_PROT_UNREACH: return kIpDestProtocolUnreachable;
        case ICMP_PORT_UNREACH: return kIpDestPortUnreachable;
        case ICMP_SR_FAILED: return kIpBadRoute;
        default: return kIpDestHostUnreachable;
      }
    // Only the fragment-reassembly code of time exceeded gets its own status; every other code
    // means the TTL ran out in transit.
    case ICMP_TIME_EXCEEDED: return code == ICMP_EXC_FRAGTIME ? kIpTtlExpiredReassembly : kIpTtlExpiredTransit;
    case ICMP_PARAMETERPROB: return kIpParameterProblem;
    default: return kIpGeneralFailure;
  }
}

// One recvmsg() with room for the sender's address and the ancillary data.
struct Receipt {
  sockaddr_in from{};
  // The buffer is aligned for cmsghdr so that CMSG_FIRSTHDR and CMSG_NXTHDR can walk it directly.
  alignas(cmsghdr) uint8_t control[512];
  iovec iov{};
  msghdr msg{};

  // The header is rebuilt on each call because recvmsg overwrites msg_namelen and msg_controllen
  // with the lengths it used. A reused header would offer shrinking buffers.
  ssize_t Receive(int fd, uint8_t* data, size_t size, int flags) {
    iov = iovec{data, size};
    msg = msghdr{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    return recvmsg(fd, &msg, flags);
  }
};

}  // namespace

// The descriptor is closed only if Open succeeded.
IcmpEcho::~IcmpEcho() {
  if (fd_ >= 0) close(fd_);
}

// Returns at once when a socket is already open, so repeated calls keep the same socket,
// identifier and sequence.
int IcmpEcho::Open() {
  if (fd_ >= 0) return 0;
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd_ >= 0) {
    // The kernel assigns the identifier of a datagram ICMP socket and passes it only its own
    // replies, so id_ stays unused in that mode and ReadOne checks only the sequence number.
    datagram_ = true;
    const int on = 1;
    // IP_RECVERR makes the kernel queue ICMP errors for this socket on its error queue, which
    // ReadErrorQueue reads. IP_RECVTTL attaches each reply's TTL as an IP_TTL control message,
    // which ReadOne reads.
    setsockopt(fd_, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    setsockopt(fd_, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
    return 0;
  }
  fd_ = socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
  // The errno returned here comes from the raw attempt; the result of the datagram attempt is not
  // kept.
  if (fd_ < 0) return errno;
  datagram_ = false;
  std::random_device seed;
  // A raw socket sees every ICMP message reaching the host, so a random identifier keeps this
  // socket's replies apart from those of other pingers.
  id_ = static_cast<uint16_t>(seed());
  return 0;
}

int IcmpEcho::Send(in_addr target, int ttl, size_t data_size) {
  if (fd_ < 0) return EBADF;
  // The TTL is set for each request; a small TTL makes a router on the way answer with time
  // exceeded.
  if (setsockopt(fd_, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0) return errno;
  // Answers to earlier requests (a late reply of a timed-out hop) must not count for this one.
  EchoAnswer stale;
  // Draining runs before sequence_ is bumped, so whatever it reads is matched against the old
  // sequence and thrown away.
  Read(stale);
  // The counter wraps from 65535 to 0 because it is 16 bits wide.
  ++sequence_;
  target_ = target;
  // An 8-byte ICMP header followed by data_size bytes of 'A'.
  std::vector<uint8_t> packet(8 + data_size, uint8_t('A'));
  packet[0] = ICMP_ECHO;
  packet[1] = 0;
  // The checksum field must be zero while the checksum is computed over the packet.
  packet[2] = packet[3] = 0;
  packet[4] = uint8_t(id_ >> 8);
  packet[5] = uint8_t(id_);
  packet[6] = uint8_t(sequence_ >> 8);
  packet[7] = uint8_t(sequence_);
  const uint16_t sum = Checksum(packet.data(), packet.size());  // the kernel redoes it for datagrams
  packet[2] = uint8_t(sum >> 8);
  packet[3] = uint8_t(sum);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = target;
  // Only the return value of sendto is checked; any answer is collected later through Read.
  if (sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) return errno;
  return 0;
}

// Keeps reading while ReadOne reports that something was consumed. The guard caps one call at 256
// receives. When several answers match, the last one read is left in answer.
bool IcmpEcho::Read(EchoAnswer& answer) {
  bool found = false;
  for (int guard = 0; guard < 256; ++guard) {
    bool more = false;
    if (ReadOne(answer, more)) found = true;
    if (!more) break;
  }
  return found;
}

// The kernel queues each error together with a copy of the datagram that caused it; that copy
// lands in data.
bool IcmpEcho::ReadErrorQueue(EchoAnswer& answer) {
  uint8_t data[512];
  Receipt receipt;
  const ssize_t n = receipt.Receive(fd_, data, sizeof data, MSG_ERRQUEUE | MSG_DONTWAIT);
  msghdr& msg = receipt.msg;
  if (n < 0) return false;
  // The queued datagram is our own request as it was sent.
  if (n < 8 || data[0] != ICMP_ECHO || Read16(data + 6) != sequence_) return false;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
    const auto* ee = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
    // Error-queue entries that did not come from an ICMP message, such as local errors, are
    // skipped.
    if (ee->ee_origin != SO_EE_ORIGIN_ICMP) continue;
    const auto* offender = reinterpret_cast<const sockaddr_in*>(SO_EE_OFFENDER(ee));
    answer.status = StatusOf(ee->ee_type, ee->ee_code);
    // The offender is the router or host that sent the ICMP error; if it is not IPv4 the target
    // stands in.
    answer.from = offender->sin_family == AF_INET ? offender->sin_addr : target_;
    // An error answer has no reply TTL, so 0 is reported.
    answer.ttl = 0;
    return true;
  }
  return false;
}

// more is set to true whenever a datagram or a queued error was consumed, which tells Read to try
// again.
bool IcmpEcho::ReadOne(EchoAnswer& answer, bool& more) {
  more = false;
  if (fd_ < 0) return false;
  // 70000 bytes hold the largest IPv4 datagram (65535 bytes), IP header included.
  buffer_.resize(70000);
  uint8_t* buffer = buffer_.data();
  Receipt receipt;
  const ssize_t n = receipt.Receive(fd_, buffer, buffer_.size(), MSG_DONTWAIT);
  msghdr& msg = receipt.msg;
  const sockaddr_in& from = receipt.from;
  if (n < 0) {
    // A datagram socket reports a queued ICMP error as a failing receive.
    if (datagram_ && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      more = true;
      return ReadErrorQueue(answer);
    }
    // When nothing is waiting in the normal queue, an error may still sit in the error queue.
    if (datagram_ && ReadErrorQueue(answer)) return true;
    return false;
  }
  more = true;
  const uint8_t* icmp = buffer;
  size_t size = static_cast<size_t>(n);
  uint8_t ttl = 0;
  if (datagram_) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
      // The IP_RECVTTL option is delivered as a control message of type IP_TTL that holds an int.
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) {
        int value = 0;
        std::memcpy(&value, CMSG_DATA(c), sizeof value);
        ttl = static_cast<uint8_t>(value);
      }
    }
  } else {
    if (size < 20) return false;
    // A raw receive includes the IP header, whose length is the low nibble of the first byte times
    // 4. For example, 0x45 gives 20 bytes.
    const size_t header = size_t(buffer[0] & 0x0F) * 4;
    if (header < 20 || size < header + 8) return false;
    // Byte 8 of the IP header is its TTL.
    ttl = buffer[8];
    icmp += header;
    size -= header;
  }
  if (size < 8) return false;
  const uint8_t type = icmp[0];
  if (type == ICMP_ECHOREPLY) {
    if (Read16(icmp + 6) != sequence_) return false;
    // On a raw socket the identifier and the source must match too, because replies to other
    // processes and hosts arrive on the same socket.
    if (!datagram_ && (Read16(icmp + 4) != id_ || from.sin_addr.s_addr != target_.s_addr)) return false;
    answer.status = kIpSuccess;
    answer.from = from.sin_addr;
    answer.ttl = ttl;
    return true;
  }
  // A datagram socket delivers only echo replies; its errors come through the error queue.
  if (datagram_) return false;
  if (type != ICMP_DEST_UNREACH && type != ICMP_TIME_EXCEEDED && type != ICMP_PARAMETERPROB) return false;
  // The error quotes the IP header and the first 8 bytes of the request it concerns.
  const uint8_t* quoted = icmp + 8;
  const size_t quoted_size = size - 8;
  if (quoted_size < 20) return false;
  const size_t inner_header = size_t(quoted[0] & 0x0F) * 4;
  if (inner_header < 20 || quoted_size < inner_header + 8) return false;
  const uint8_t* inner = quoted + inner_header;
  // Byte 9 of the quoted IP header is its protocol. The quoted ICMP header must be our own echo
  // request, with our identifier and current sequence.
  if (quoted[9] != IPPROTO_ICMP || inner[0] != ICMP_ECHO || Read16(inner + 4) != id_ ||
      Read16(inner + 6) != sequence_)
    return false;
  answer.status = StatusOf(type, icmp[1]);
  answer.from = from.sin_addr;
  answer.ttl = ttl;
  return true;
}

}  // namespace corvana
