// Ping and route tracing: ICMP echoes sent inside the call, the loop running while each waits.
//
// Ping sends one echo with time-to-live 255; Tracert sends one echo per hop with time-to-live 1,
// 2, ... 30 and reports who answered (the router whose time-exceeded message came back, or the
// target itself, which ends the trace). Every outcome is an event, never an exception.
//
// Return values: Ping gives the echo status (0 answered, 11010 timed out, 11002-11005 unreachable,
// 11013 time-to-live expired; -1 when no echo could be sent). Tracert gives the hop number at
// which the target answered, 0 when it was not reached, -1 when nothing could be sent.
#include <arpa/inet.h>
#include <poll.h>

#include <corvana/net/icmp_echo.h>
#include <corvana/net/my_winsock.h>
#include <corvana/net/socket_util.h>
#include <corvana/net/winsock_errors.h>
#include <corvana/platform/application.h>

namespace corvana {

namespace {

// The most hops Tracert probes; the same value is printed in the "Tracing route" line.
constexpr int kMaxHops = 30;
constexpr int32_t kTracertDataSize = 32;

// Only Ping calls this, and only for non-success statuses; any code without a case, including
// unlisted unreachable variants, reads "General failure".
std::string StatusText(int32_t status) {
  switch (status) {
    case kIpDestNetUnreachable: return "Destination net unreachable";
    case kIpDestHostUnreachable: return "Destination host unreachable";
    case kIpDestProtocolUnreachable: return "Destination protocol unreachable";
    case kIpDestPortUnreachable: return "Destination port unreachable";
    case kIpBadRoute: return "Bad route";
    case kIpTtlExpiredTransit: return "TTL expired in transit";
    case kIpTtlExpiredReassembly: return "TTL expired during reassembly";
    case kIpParameterProblem: return "Parameter problem";
    default: return "General failure";
  }
}

}  // namespace

// When err is nonzero nothing was sent and answered stays false; err 0 with answered false means
// the deadline passed or the object went away.
struct MyWinsock::EchoOutcome {
  int err = 0;            // errno when the echo could not be sent
  bool answered = false;
  EchoAnswer answer;
  int32_t trip_ms = 0;
};

// Runs one echo while keeping the application responsive, and returns early when an event handler
// destroys this object. The timeout is read before the first DoEvents, so a handler that changes
// echo_timeout_ms_ does not affect this echo. The clock starts after that pump, so handler time is
// not counted in the trip.
MyWinsock::EchoOutcome MyWinsock::Echo(IcmpEcho& echo, in_addr target, int ttl, size_t data_size) {
  const Liveness::Guard self = liveness_.Watch();
  EchoOutcome outcome;
  const int timeout_ms = echo_timeout_ms_;
  app_.DoEvents();
  // DoEvents may run handlers that delete this object, so after each pump only the guard is
  // checked before any member is touched.
  if (!self) return outcome;
  const int64_t started = SteadyUs();
  outcome.err = echo.Send(target, ttl, data_size);
  if (outcome.err != 0) return outcome;
  // Microseconds: a 1000 ms timeout gives started + 1,000,000.
  const int64_t deadline = started + int64_t(timeout_ms) * 1000;
  for (;;) {
    // Read comes before the deadline test, so the socket is checked once more after the final wait
    // before a timeout is declared.
    if (echo.Read(outcome.answer)) {
      outcome.answered = true;
      // Truncated to whole milliseconds: 1,499 µs becomes 1 ms.
      outcome.trip_ms = static_cast<int32_t>((SteadyUs() - started) / 1000);
      break;
    }
    const int64_t now = SteadyUs();
    if (now >= deadline) break;
    app_.DoEvents();
    if (!self) return outcome;
    // Rounded up, so 1 µs left waits 1 ms instead of 0. If the pump used up the time, continue
    // gives one last Read before breaking. Each wait is capped at 10 ms so events keep flowing.
    const int64_t left_ms = (deadline - SteadyUs() + 999) / 1000;
    if (left_ms <= 0) continue;
    WaitForSockets(static_cast<int>(std::min<int64_t>(left_ms, 10)), echo.Fd(), POLLIN);
  }
  // This last pump may destroy the object, so callers test their own guard after Echo returns.
  app_.DoEvents();
  return outcome;
}

int32_t MyWinsock::Ping(std::string_view hostname, int32_t DataSize) {
  const Liveness::Guard self = liveness_.Watch();
  // A call made while busy_ is set raises no PingResponce event; it reports
  // kSckErrAlreadyInProgress and returns -1.
  if (busy_) {
    ReportError(-1, kSckErrAlreadyInProgress);
    return -1;
  }
  std::string address_text(hostname);
  int32_t size = DataSize;
  int32_t trip = 0;
  uint8_t ttl = 0;
  // Captures by reference, so events see address_text, trip and ttl as they are when raised.
  // Before resolution the name is shown as given; after it, the dotted address.
  auto respond = [&](std::string description) {
    on.PingResponce.Raise(address_text, size, trip, ttl, description);
  };
  in_addr target{};
  if (ResolveIPv4(hostname, target) != 0) {
    respond("Unable to resolve host");
    return -1;
  }
  address_text = AddressText(target);
  // Checked after resolution, so even this event carries the dotted address.
  if (DataSize < 0 || DataSize > kMaxEchoData) {
    respond("Invalid echo data size");
    return -1;
  }
  IcmpEcho echo;
  if (const int err = echo.Open(); err != 0) {
    respond(SocketErrorDescription(SocketErrorFromErrno(err)));
    return -1;
  }
  const EchoOutcome outcome = Echo(echo, target, 255, static_cast<size_t>(DataSize));
  if (!self) return -1;
  if (outcome.err != 0) {
    respond(SocketErrorDescription(SocketErrorFromErrno(outcome.err)));
    return -1;
  }
  if (!outcome.answered) {
    respond("Request timed out [" + address_text + "].");
    return kIpRequestTimedOut;
  }
  // The answer may come from a router instead of the target, for example with an unreachable
  // status. The event names that sender and has an empty description on success.
  std::string from = AddressText(outcome.answer.from);
  trip = outcome.trip_ms;
  ttl = outcome.answer.ttl;
  std::string description;
  if (outcome.answer.status != kIpSuccess)
    description = StatusText(outcome.answer.status) + " [" + address_text + "].";
  on.PingResponce.Raise(from, size, trip, ttl, description);
  return outcome.answer.status;
}

int32_t MyWinsock::Tracert(std::string_view hostname) {
  const Liveness::Guard self = liveness_.Watch();
  // "Trace complete." follows every outcome except the cases where the object was destroyed
  // mid-trace.
  auto complete = [&](int32_t result) {
    if (self) {
      std::string info = "Trace complete.";
      on.TracertInfo.Raise(info);
    }
    return result;
  };
  auto respond = [&](std::string address, int32_t hop, int32_t trip, uint8_t ttl, std::string description) {
    on.TracertResponce.Raise(address, hop, trip, ttl, description);
  };
  in_addr target{};
  if (ResolveIPv4(hostname, target) != 0) {
    respond(std::string(hostname), 0, 0, 0, "Unable to resolve host");
    return complete(-1);
  }
  const std::string address_text = AddressText(target);
  std::string info = "Tracing route to " + std::string(hostname) + " [" + address_text + "]\r\nover a maximum of " +
                     std::to_string(kMaxHops) + " hops";
  on.TracertInfo.Raise(info);
  if (!self) return -1;
  IcmpEcho echo;
  if (const int err = echo.Open(); err != 0) {
    respond(address_text, 0, 0, 0, SocketErrorDescription(SocketErrorFromErrno(err)));
    return complete(-1);
  }
  int32_t reached = 0;
  // busy_ is tested before each hop, so a trace stops between hops once it becomes set.
  for (int hop = 1; hop <= kMaxHops && !busy_; ++hop) {
    const EchoOutcome outcome = Echo(echo, target, hop, kTracertDataSize);
    if (!self) return -1;
    // A send failure on one hop is reported, and the trace goes on to the next TTL.
    if (outcome.err != 0) {
      respond(address_text, hop, 0, 0, SocketErrorDescription(SocketErrorFromErrno(outcome.err)));
    } else if (!outcome.answered || outcome.trip_ms > echo_timeout_ms_) {
      respond(std::string(), hop, 0, 0, "Request timed out.");
    } else {
      respond(AddressText(outcome.answer.from), hop, outcome.trip_ms, outcome.answer.ttl, std::string());
      // Only an answer from the target's own address ends the trace. Routers answering with
      // time-exceeded have other addresses, so the TTL keeps rising until kMaxHops.
      if (outcome.answer.from.s_addr == target.s_addr) {
        reached = hop;
        if (!self) return -1;
        break;
      }
    }
    if (!self) return -1;
  }
  return complete(reached);
}

}  // namespace corvana
