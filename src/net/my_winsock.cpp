// The socket table, the notifications, the send loop and the receive routine of MyWinsock.
//
// Invariants kept here:
//  - A slot is in use while its fd is >= 0; its IWinsock then carries the same handle. Closing a
//    slot bumps its generation before any event is raised, so every loop that raised an event or
//    yielded asks StillThere(slot, generation) before it touches the slot again (a handler may
//    close the socket, and another may reuse the slot for a new one).
//  - A socket has a platform watch exactly while it is open and not suspended. Its interest is
//    "readable" always and "writable" only while a write notification is owed: in SckConnecting
//    (the first one raises OnConnect) and while bytes are queued. The loop's watches report
//    readiness as long as it lasts, so an interest that nothing would act on must not exist.
//  - Every notification either consumes the readiness it reports (reads, accepts, sends) or
//    changes the interest; otherwise a waiting loop would spin on it.
#include <corvana/net/my_winsock.h>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <corvana/framework/property_bag.h>
#include <corvana/net/my_winsock_internal.h>
#include <corvana/net/frame.h>
#include <corvana/net/socket_util.h>
#include <corvana/net/tls_channel.h>
#include <corvana/net/winsock_errors.h>
#include <corvana/platform/application.h>

namespace corvana {

namespace {

// Receive calls for one readable notification before the loop gets its turn again.
constexpr int kReadsPerNotification = 8;
// Connections accepted for one notification of a listening socket.
constexpr int kAcceptsPerNotification = 64;
// The shortest time between two yields inside a tight loop.
constexpr int64_t kYieldIntervalUs = 1000;
// Payloads up to this size are copied into the send queue; larger ones are held by reference.
constexpr size_t kCopyLimit = 16 * 1024;
// Timer that re-opens a listening socket after accept() failed for want of descriptors.
constexpr uintptr_t kAcceptRetryTimerBase = 0x5C00000;
constexpr int kAcceptRetryMs = 100;

// Every control of this thread, so a waiting control also wakes for its neighbours' sockets.
thread_local std::vector<MyWinsock*> t_controls;

// A whole of zero or less counts as complete. Otherwise 250 of 1000 gives 25.0.
float Percent(int64_t part, int64_t whole) {
  return whole <= 0 ? 100.0f : static_cast<float>(static_cast<double>(part) * 100.0 / static_cast<double>(whole));
}

// Byte counts are int64, but the events carry int32, so values are clamped to the int32 range.
int32_t ClampLong(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }


// A handle of 0 means a closed socket here, which is why fd must be greater than 0. Only IPv4
// addresses count as known.
bool LocalAddress(int fd, sockaddr_in& out) {
  socklen_t len = sizeof out;
  return fd > 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&out), &len) == 0 && out.sin_family == AF_INET;
}

bool PeerAddress(int fd, sockaddr_in& out) {
  socklen_t len = sizeof out;
  return fd > 0 && getpeername(fd, reinterpret_cast<sockaddr*>(&out), &len) == 0 && out.sin_family == AF_INET;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// IWinsock

MyWinsock* IWinsock::Parent() const {
  // A destroyed control fails the liveness check, so socket objects that outlive it return nullptr
  // instead of a dangling pointer.
  if (parent_ == nullptr || !parent_alive_ || !parent_alive_->Alive()) return nullptr;
  // A socket object whose slot went to another socket no longer speaks for that slot.
  if (parent_->Item(index_).get() != this) return nullptr;
  return parent_;
}

// The address is read from the live descriptor on each call, and port is filled only when the
// address is known.
std::optional<in_addr> IWinsock::EndAddress(End end, int32_t* port) const {
  sockaddr_in a{};
  const bool known = end == End::Local ? LocalAddress(handle_, a) : PeerAddress(handle_, a);
  if (!known) return std::nullopt;
  if (port) *port = ntohs(a.sin_port);
  return a.sin_addr;
}

std::string IWinsock::HostOf(End end) const {
  const auto a = EndAddress(end);
  return a ? HostNameOf(*a) : std::string();
}
std::string IWinsock::IpOf(End end) const {
  const auto a = EndAddress(end);
  return a ? AddressText(*a) : std::string();
}
// Returns 0 when the end's address cannot be read.
int32_t IWinsock::PortOf(End end) const {
  int32_t port = 0;
  EndAddress(end, &port);
  return port;
}

int32_t IWinsock::SendData(const Variant& Data, EnumCommandTypes CommandType) {
  MyWinsock* parent = Parent();
  // Returns -1 without raising an error when the socket object no longer belongs to a live
  // control.
  return parent ? parent->SendData(Data, CommandType, index_) : -1;
}
void IWinsock::SendCommand(std::string_view cmdText) {
  if (MyWinsock* parent = Parent()) parent->SendCommand(cmdText, index_);
}
void IWinsock::CloseSocket() {
  if (MyWinsock* parent = Parent()) parent->CloseSocket(index_);
}

// ---------------------------------------------------------------------------------------------
// Construction

MyWinsock::MyWinsock(Application& app, Window* parent)
    : app_(app), window_(app, MessageWindowOptions(parent, "MyWinsock")) {
  // Every message for the control's hidden window, including descriptor notifications and timers,
  // goes through HandleMessage.
  window_.SetHandler([this](Message& msg) { return HandleMessage(msg); });
  // The thread-local list lets WaitForSockets poll the sockets of every control of this thread.
  t_controls.push_back(this);
}

// No events are raised here. Socket objects that callers still hold are left with handle 0 and the
// Disconnected state.
MyWinsock::~MyWinsock() {
  std::erase(t_controls, this);
  for (auto& slot : slots_) {
    if (slot->fd < 0) continue;
    if (slot->watch_id != 0) app_.UnwatchDescriptor(slot->watch_id);
    close(slot->fd);
    slot->fd = -1;
    if (slot->sock) {
      slot->sock->handle_ = 0;
      slot->sock->state_ = SckDisconnected;
    }
  }
  // Connections that were accepted but never taken through Accept are closed as well.
  for (int fd : pending_requests_) close(fd);
}

void MyWinsock::InitProperties() { version_ = "1.1"; }

// When the bag has no WinsockVersion, "1.1" is used.
void MyWinsock::ReadProperties(const PropertyBag& bag) { version_ = bag.Read<std::string>("WinsockVersion", "1.1"); }

void MyWinsock::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty("WinsockVersion", Variant(version_), Variant("1.1"));
}

// ---------------------------------------------------------------------------------------------
// Errors, info, yielding

void MyWinsock::ReportError(int32_t index, int32_t number, std::string description) {
  // With no description given, the standard text for the number is used.
  if (description.empty()) description = SocketErrorDescription(number);
  err_no_ = number;
  error_desc_ = description;
  // err_no_ and error_desc_ are set before the event, so a handler can read them.
  on.OnError.Raise(index, number, description);
}

void MyWinsock::ReportErrno(int32_t index, int err) { ReportError(index, SocketErrorFromErrno(err)); }

void MyWinsock::Info(std::string line) { on.SendMailInfo.Raise(line); }

// DoEvents runs at most once per kYieldIntervalUs (1 ms). A call 300 µs after the last yield
// returns without pumping.
void MyWinsock::Yield() {
  const int64_t now = SteadyUs();
  if (now - last_yield_us_ < kYieldIntervalUs) return;
  last_yield_us_ = now;
  app_.DoEvents();
}

// Polls the watched descriptors of every control on the same application, plus an optional extra
// descriptor, so a wait wakes for its neighbours' sockets too. The result is ignored; DoEvents
// dispatches whatever became ready.
void MyWinsock::WaitForSockets(int timeout_ms, int extra_fd, short extra_events) {
  std::vector<pollfd> fds;
  for (MyWinsock* control : t_controls) {
    if (&control->app_ != &app_) continue;
    for (const auto& slot : control->slots_) {
      if (slot->fd < 0 || slot->watch_id == 0) continue;
      short events = 0;
      // The poll events follow the watch interest, so a socket with no write interest cannot wake
      // the wait for writability.
      if (slot->watch_interest & kFdReadable) events |= POLLIN;
      if (slot->watch_interest & kFdWritable) events |= POLLOUT;
      fds.push_back(pollfd{slot->fd, events, 0});
    }
  }
  if (extra_fd >= 0) fds.push_back(pollfd{extra_fd, extra_events, 0});
  // With no descriptors, poll simply sleeps for the timeout.
  poll(fds.empty() ? nullptr : fds.data(), fds.size(), timeout_ms);
}

// Runs events until done returns true or timeout_ms runs out. Between pumps it waits on the
// sockets for at most 10 ms.
bool MyWinsock::PumpUntil(const std::function<bool()>& done, int timeout_ms) {
  const Liveness::Guard self = liveness_.Watch();
  const int64_t deadline = SteadyMs() + timeout_ms;
  for (;;) {
    if (done()) return true;
    app_.DoEvents();
    // If a handler destroyed the control during DoEvents, the loop ends here with one last check
    // of done.
    if (!self) return done();
    if (done()) return true;
    const int64_t remaining = deadline - SteadyMs();
    if (remaining <= 0) return false;
    // The loop has just pumped, so Yield calls from handlers within the next millisecond do not
    // pump again.
    last_yield_us_ = SteadyUs();
    WaitForSockets(static_cast<int>(std::min<int64_t>(remaining, 10)));
  }
}

// ---------------------------------------------------------------------------------------------
// Slots and watches

MyWinsock::Slot* MyWinsock::SlotAt(int32_t index) const {
  // Returns nullptr for an index out of range; a slot that exists may still be closed (fd < 0).
  if (index < 0 || index >= static_cast<int32_t>(slots_.size())) return nullptr;
  return slots_[static_cast<size_t>(index)].get();
}

MyWinsock::Slot* MyWinsock::SlotOfFd(int fd) const {
  for (const auto& slot : slots_)
    if (slot->fd == fd) return slot.get();
  return nullptr;
}

// The generation changes in AllocateSlot and CloseNow, so a saved generation shows whether the
// slot still holds the same socket.
bool MyWinsock::StillThere(const Slot& slot, uint64_t generation) const {
  return slot.generation == generation && slot.fd >= 0;
}

bool MyWinsock::IsOpen(int32_t index) const {
  const Slot* slot = SlotAt(index);
  return slot != nullptr && slot->fd >= 0;
}

// Picks a slot that already holds this fd, else the first closed slot, else a new one at the end.
// slots_ holds pointers, so a slot keeps its index and address while others are added.
MyWinsock::Slot& MyWinsock::AllocateSlot(int fd, uint32_t message) {
  Slot* chosen = nullptr;
  for (auto& slot : slots_)
    if (slot->fd == fd) chosen = slot.get();
  if (chosen == nullptr) {
    for (auto& slot : slots_) {
      if (slot->fd < 0) {
        chosen = slot.get();
        break;
      }
    }
  }
  int32_t index;
  if (chosen == nullptr) {
    slots_.push_back(std::make_unique<Slot>());
    chosen = slots_.back().get();
    index = static_cast<int32_t>(slots_.size() - 1);
  } else {
    index = static_cast<int32_t>(std::find_if(slots_.begin(), slots_.end(),
                                              [&](const auto& s) { return s.get() == chosen; }) -
                                 slots_.begin());
  }
  Slot& slot = *chosen;
  // The previous socket's watch is dropped; the caller arms the new one.
  if (slot.watch_id != 0) app_.UnwatchDescriptor(slot.watch_id);
  slot.watch_id = 0;
  slot.watch_interest = 0;
  slot.fd = fd;
  // The generation is bumped so that loops working on an earlier socket in this slot see it as
  // gone.
  ++slot.generation;
  slot.listening = false;
  slot.suspended = false;
  slot.mask = kSckMaskAll;
  slot.reader.Reset();
  slot.queue.clear();
  slot.queued_total = slot.sent_total = 0;
  slot.tls.reset();
  // A fresh socket object is made for every allocation, so an object a handler kept from the
  // earlier socket no longer passes Parent().
  slot.sock = std::make_shared<IWinsock>();
  slot.sock->parent_ = this;
  slot.sock->parent_alive_.emplace(liveness_.Watch());
  slot.sock->handle_ = fd;
  slot.sock->index_ = index;
  slot.sock->message_ = message;
  return slot;
}

// The socket and index are copied before the event, so the event's arguments stay valid even if a
// handler closes or reuses the slot.
void MyWinsock::SetState(Slot& slot, EnumSckState state) {
  SocketRef sck = slot.sock;
  int32_t index = sck->index_;
  sck->state_ = state;
  on.StateChange.Raise(index, state, sck);
}

// Computes the interest the invariants require: none while closed or suspended, readable
// otherwise, and writable only for a socket that is not listening and is either connecting or has
// queued bytes with the write mask on.
void MyWinsock::Rewatch(Slot& slot) {
  uint32_t interest = 0;
  if (slot.fd >= 0 && !slot.suspended) {
    interest = kFdReadable;
    const EnumSckState state = slot.sock->state_;
    if (!slot.listening && (state == SckConnecting || (!slot.queue.empty() && (slot.mask & kSckWrite))))
      interest |= kFdWritable;
  }
  // Nothing changes when the interest is the same and a watch exists exactly when there is
  // interest; this avoids a new watch on every call.
  if (interest == slot.watch_interest && (slot.watch_id != 0) == (interest != 0)) return;
  if (slot.watch_id != 0) app_.UnwatchDescriptor(slot.watch_id);
  slot.watch_id = 0;
  slot.watch_interest = interest;
  // The watch posts message_ with the fd and readiness flags to the window, which leads to
  // OnNotification.
  if (interest != 0) slot.watch_id = app_.WatchDescriptor(slot.fd, interest, window_, slot.sock->message_);
}

// Sets the mask before Rewatch, because the mask decides whether queued bytes make the socket
// watch for writability.
void MyWinsock::Arm(Slot& slot, uint32_t mask) {
  slot.mask = mask;
  slot.suspended = false;
  Rewatch(slot);
}

// Drops the watch so that no notification re-enters a socket while a loop on it yields.
void MyWinsock::Suspend(Slot& slot) {
  slot.suspended = true;
  Rewatch(slot);
}

// ---------------------------------------------------------------------------------------------
// Notifications

intptr_t MyWinsock::HandleMessage(Message& msg) {
  switch (msg.number) {
    case kSckMsgListen:
    case kSckMsgConnect:
    case kSckMsgCommand:
      OnNotification(static_cast<int>(msg.wParam), static_cast<uint32_t>(msg.lParam));
      return 0;
    case WM_TIMER:
      // Timer ids from kAcceptRetryTimerBase upward stand for slot indices. The timer is killed
      // first because it is meant to fire once.
      if (msg.TimerId() >= kAcceptRetryTimerBase && msg.TimerId() < kAcceptRetryTimerBase + slots_.size()) {
        window_.KillTimer(msg.TimerId());
        // The listening socket is re-armed only if the slot still listens; a closed slot is left
        // alone.
        if (Slot* slot = SlotAt(static_cast<int32_t>(msg.TimerId() - kAcceptRetryTimerBase));
            slot && slot->listening && slot->fd >= 0)
          Arm(*slot, kSckMaskAll);
      }
      return 0;
    default:
      return window_.Default(msg);
  }
}

// Handles one readiness notification: a listening socket accepts, a lone error fails the socket,
// writability completes a connect or runs the send loop, and readability delivers data.
void MyWinsock::OnNotification(int fd, uint32_t flags) {
  Slot* found = SlotOfFd(fd);
  // A notification queued before its socket was suspended or closed is stale.
  if (found == nullptr || found->suspended) return;
  Slot& slot = *found;
  const Liveness::Guard self = liveness_.Watch();
  const uint64_t generation = slot.generation;

  // Every notification of a listening socket means pending connections.
  if (slot.listening) {
    AcceptPending(slot);
    return;
  }
  // An error with nothing left to read: SO_ERROR gives the cause, and ECONNRESET stands in when it
  // reads 0.
  if ((flags & kFdError) && !(flags & (kFdReadable | kFdHangup))) {
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    FailSocket(slot, SocketErrorFromErrno(err != 0 ? err : ECONNRESET));
    return;
  }
  if (flags & kFdWritable) {
    switch (slot.sock->state_) {
      case SckConnecting: {
        // The connection is usable: the host hears of it once.
        SocketRef sck = slot.sock;
        int32_t index = sck->index_;
        on.OnConnect.Raise(index, sck);
        // The OnConnect handler may close the socket or destroy the control, so both are checked
        // before the slot is touched.
        if (!self || !StillThere(slot, generation)) return;
        // The handler may already have moved the state on, for example by sending; only a socket
        // still connecting becomes idle.
        if (slot.sock->state_ == SckConnecting) SetState(slot, SckIdle);
        if (!self || !StillThere(slot, generation)) return;
        // Writable interest came only from the connecting state, so it is withdrawn here unless
        // bytes are queued.
        Rewatch(slot);
        break;
      }
      case SckIdle:
      case SckClosing:
        RunSendLoop(slot);
        if (!self || !StillThere(slot, generation)) return;
        break;
      default:
        break;
    }
  }
  if (flags & (kFdReadable | kFdHangup | kFdError)) {
    // The send loop may have suspended the socket, so reading waits until it re-arms.
    if (slot.suspended) return;
    if (slot.sock->state_ == SckClosing) {
      // Closing: what still arrives is not delivered, but the peer's close ends the linger.
      char sink[kSckChunk];
      const ssize_t n = RawRecv(slot, sink, sizeof sink);
      if (n == 0 || (n < 0 && !WouldBlock(errno))) CloseNow(slot, true);
      return;
    }
    // A socket in command mode takes every readable notification; a data socket reads only while
    // idle.
    if (slot.sock->message_ == kSckMsgCommand) {
      CommandReceive(slot);
    } else if (slot.sock->state_ == SckIdle) {
      ReceiveRoutine(slot);
    }
  }
}

// Offers each new connection through ConnectionRequest, with its fd as the request id. A
// connection the handler does not take with Accept during the event is closed right after it.
void MyWinsock::AcceptPending(Slot& slot) {
  const Liveness::Guard self = liveness_.Watch();
  const uint64_t generation = slot.generation;
  const int32_t index = slot.sock->index_;
  for (int round = 0; round < kAcceptsPerNotification; ++round) {
    const int fd = accept4(slot.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      const int err = errno;
      if (WouldBlock(err)) return;
      // These errors concern only the one connection that failed, so accepting goes on.
      if (err == ECONNABORTED || err == EINTR || err == EPROTO) continue;
      // Out of descriptors or buffers: the connection waits in the backlog; try again shortly
      // instead of spinning on a listening socket that stays readable.
      Suspend(slot);
      // The slot index picks the timer id, which HandleMessage maps back to this slot.
      window_.SetTimer(kAcceptRetryTimerBase + static_cast<uintptr_t>(index), kAcceptRetryMs);
      ReportErrno(index, err);
      return;
    }
    pending_requests_.push_back(fd);
    int32_t request = fd;
    on.ConnectionRequest.Raise(request);
    // A destroyed control has already closed the pending descriptors in its destructor.
    if (!self) return;  // the destructor closed what was pending
    auto it = std::find(pending_requests_.begin(), pending_requests_.end(), fd);
    if (it != pending_requests_.end()) {
      pending_requests_.erase(it);
      close(fd);
    }
    // A handler may have closed the listening socket; accepting stops then.
    if (!StillThere(slot, generation)) return;
  }
}

// ---------------------------------------------------------------------------------------------
// Sockets

int32_t MyWinsock::Listen(int32_t Port) {
  // Port 0 is accepted and lets the system pick a port; the upper limit is 65534.
  if (Port < 0 || Port > 65534) {
    ReportError(-1, kSckErrAddressNotAvailable);
    return -1;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ReportErrno(-1, errno);
    return -1;
  }
  const int on_flag = 1;
  // SO_REUSEADDR lets the port be bound again while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on_flag, sizeof on_flag);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<uint16_t>(Port));
  // The backlog is the system's maximum: with both ends in one thread, a short backlog would make
  // a blocking Connect wait for an Accept that cannot run until it returns.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, SOMAXCONN) != 0 ||
      !SetNonBlocking(fd, true)) {
    const int err = errno;
    close(fd);
    ReportErrno(-1, err);
    return -1;
  }
  // AllocateSlot may pick an existing slot, so the index is read from the slot and not assumed.
  Slot& slot = AllocateSlot(fd, kSckMsgListen);
  slot.listening = true;
  const int32_t index = slot.sock->index_;
  Arm(slot, kSckMaskAll);
  SetState(slot, SckListening);
  return index;
}

// RequestID is the descriptor that AcceptPending offered. An id that is unknown or was already
// taken is refused.
int32_t MyWinsock::Accept(int32_t RequestID) {
  auto it = std::find(pending_requests_.begin(), pending_requests_.end(), RequestID);
  if (it == pending_requests_.end()) {
    ReportError(-1, kSckErrInvalidArgument);
    return -1;
  }
  pending_requests_.erase(it);
  const int fd = RequestID;
  const int on_flag = 1;
  // TCP_NODELAY sends short writes, such as protocol commands, without batching delay.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on_flag, sizeof on_flag);
  // Accepted connections are tagged with kSckMsgListen, which is how SocketCount recognises them.
  Slot& slot = AllocateSlot(fd, kSckMsgListen);
  slot.sock->bytes_received_ = slot.sock->bytes_sent_ = 0;
  const int32_t index = slot.sock->index_;
  // The state is set before Arm so that Rewatch adds writable interest; the first writable
  // notification then raises OnConnect.
  slot.sock->state_ = SckConnecting;
  Arm(slot, kSckMaskAll);
  SetState(slot, SckConnecting);
  return index;
}

int32_t MyWinsock::Connect(std::string_view RemoteHost, int32_t RemotePort) {
  // While busy_ is set, new connections are refused with already-in-progress.
  if (busy_) {
    ReportError(-1, kSckErrAlreadyInProgress);
    return -1;
  }
  return ConnectInternal(RemoteHost, RemotePort);
}

int32_t MyWinsock::ConnectInternal(std::string_view host, int32_t port) {
  // Port 0 is refused for outgoing connections.
  if (port < 1 || port > 65534) {
    ReportError(-1, kSckErrAddressNotAvailable);
    return -1;
  }
  in_addr target{};
  if (const int32_t rc = ResolveIPv4(host, target); rc != 0) {
    ReportError(-1, rc);
    return -1;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ReportErrno(-1, errno);
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr = target;
  address.sin_port = htons(static_cast<uint16_t>(port));
  int rc;
  // connect runs while the socket is still blocking, so this call returns only after the
  // handshake; non-blocking mode is turned on afterwards.
  do {
    rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 || !SetNonBlocking(fd, true)) {
    const int err = errno;
    close(fd);
    ReportErrno(-1, err);
    return -1;
  }
  const int on_flag = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on_flag, sizeof on_flag);
  Slot& slot = AllocateSlot(fd, kSckMsgConnect);
  const int32_t index = slot.sock->index_;
  // The connection is already complete; the connecting state makes the first writable notification
  // raise OnConnect as it does for accepted sockets.
  slot.sock->state_ = SckConnecting;
  Arm(slot, kSckMaskAll);
  SetState(slot, SckConnecting);
  return index;
}

// Steps happen in a fixed order: the watch is dropped, TLS is shut down, the descriptor is closed
// and the generation bumped, all before any event. Running loops then see the slot as gone before
// a handler can reuse it.
void MyWinsock::CloseNow(Slot& slot, bool raise_events) {
  if (slot.fd < 0) return;
  if (slot.watch_id != 0) app_.UnwatchDescriptor(slot.watch_id);
  slot.watch_id = 0;
  slot.watch_interest = 0;
  if (slot.tls) slot.tls->Shutdown();
  slot.tls.reset();
  close(slot.fd);
  slot.fd = -1;
  ++slot.generation;
  slot.listening = false;
  slot.suspended = false;
  slot.reader.Reset();
  slot.queue.clear();
  slot.queued_total = slot.sent_total = 0;
  SocketRef sck = slot.sock;
  int32_t index = sck->index_;
  sck->handle_ = 0;
  // Without events the state changes silently; the destructor-like paths use this.
  if (!raise_events) {
    sck->state_ = SckDisconnected;
    return;
  }
  // From here on the slot may be reused by a handler: only the local copies are used.
  const Liveness::Guard self = liveness_.Watch();
  sck->state_ = SckDisconnected;
  EnumSckState state = SckDisconnected;
  on.StateChange.Raise(index, state, sck);
  if (!self) return;
  on.OnClose.Raise(index, sck);
}

// The error event comes first. The socket is closed only if it is still the same one afterwards; a
// handler may already have closed or replaced it.
void MyWinsock::FailSocket(Slot& slot, int32_t number) {
  const Liveness::Guard self = liveness_.Watch();
  const uint64_t generation = slot.generation;
  ReportError(slot.sock->index_, number);
  if (!self || !StillThere(slot, generation)) return;
  CloseNow(slot, true);
}

// A clean close between frames only closes. A close inside a frame first reports the connection as
// aborted.
void MyWinsock::PeerClosed(Slot& slot) {
  if (slot.reader.InFrame()) {
    // The peer went away in the middle of a frame: the partial message is dropped, not delivered.
    const Liveness::Guard self = liveness_.Watch();
    const uint64_t generation = slot.generation;
    ReportError(slot.sock->index_, kSckErrConnectionAborted);
    if (!self || !StillThere(slot, generation)) return;
  }
  CloseNow(slot, true);
}

// With bytes still queued on a connected socket, the socket enters the closing state and closes
// once the queue is empty. Otherwise it closes at once.
void MyWinsock::CloseSocket(int32_t Index) {
  Slot* slot = SlotAt(Index);
  if (slot == nullptr || slot->fd < 0) {
    ReportError(Index, kSckErrNotSocket);
    return;
  }
  const EnumSckState state = slot->sock->state_;
  if (!slot->queue.empty() && (state == SckIdle || state == SckSend || state == SckRecv)) {
    // Bytes the host queued are still delivered; the socket closes once they are out.
    slot->mask |= kSckWrite;
    const uint64_t generation = slot->generation;
    SetState(*slot, SckClosing);
    // In the send and receive states a running loop owns the watch and re-arms it when it
    // finishes, so it is not touched here.
    if (StillThere(*slot, generation) && state != SckSend && state != SckRecv) Rewatch(*slot);
    return;
  }
  CloseNow(*slot, true);
}

// Closes pending requests and every open slot with events, and stops if a handler destroys the
// control.
void MyWinsock::Disconnect() {
  const Liveness::Guard self = liveness_.Watch();
  for (int fd : pending_requests_) close(fd);
  pending_requests_.clear();
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = *slots_[i];
    if (slot.fd < 0) continue;
    // SHUT_WR sends the peer a FIN before the descriptor closes; listening sockets have no peer.
    if (!slot.listening) shutdown(slot.fd, SHUT_WR);
    CloseNow(slot, true);
    if (!self) return;
  }
}

Variant MyWinsock::IPFromHostname(std::string_view hostname) {
  in_addr address{};
  if (const int32_t rc = ResolveIPv4(hostname, address); rc != 0) {
    ReportError(-1, rc);
    // An empty Variant signals failure after the error was reported.
    return Variant();
  }
  return Variant(AddressText(address));
}

// ---------------------------------------------------------------------------------------------
// Sending

int32_t MyWinsock::SendData(const Variant& Data, EnumCommandTypes CommandType, int32_t Index) {
  return QueueData(Data, CommandType, Index, true);
}

// Queues data for the send loop. It checks busy_ when asked, the slot, the connected state and the
// command type; framed types get a frame header in front of the payload.
int32_t MyWinsock::QueueData(const Variant& data, EnumCommandTypes type, int32_t index, bool check_busy) {
  if (check_busy && busy_) {
    ReportError(index, kSckErrAlreadyInProgress);
    return -1;
  }
  Slot* slot = SlotAt(index);
  if (slot == nullptr || slot->fd < 0) {
    ReportError(index, kSckErrNotSocket);
    return -1;
  }
  const EnumSckState state = slot->sock->state_;
  if (state != SckIdle && state != SckSend && state != SckRecv) {
    ReportError(index, kSckErrNotConnected);
    return -1;
  }
  if (type < SckGeneric || type > SckInfoArrival) {
    ReportError(index, kSckErrInvalidArgument);
    return -1;
  }
  Variant payload = data;
  // Values that are neither string nor byte array are converted to their string form.
  if (!payload.IsString() && !payload.IsByteArray()) payload = Variant(CStr(data));
  const std::string_view bytes = payload.IsByteArray()
                                     ? std::string_view(reinterpret_cast<const char*>(payload.ByteArray().data()),
                                                        payload.ByteArray().size())
                                     : payload.StringView();
  // An empty payload is refused, so every queued item holds at least one byte.
  if (bytes.empty()) {
    ReportError(index, kSckErrInvalidArgument);
    return -1;
  }
  // Framed payloads are limited to 2^31 bytes; generic data has no limit here.
  if (type != SckGeneric && bytes.size() > (size_t(1) << 31)) {
    ReportError(index, kSckErrMessageTooLong);
    return -1;
  }
  // Returns the owned byte buffer at the end of the queue and starts a new segment when the last
  // one holds a shared payload, so the bytes keep their order.
  auto tail = [&]() -> std::string& {
    if (slot->queue.empty() || !slot->queue.back().shared.IsEmpty()) slot->queue.emplace_back();
    return slot->queue.back().bytes;
  };
  size_t queued = bytes.size();
  if (type != SckGeneric) {
    const auto header = MakeFrameHeader(static_cast<uint8_t>(type), bytes.size());
    tail().append(reinterpret_cast<const char*>(header.data()), header.size());
    queued += header.size();
  }
  // Small payloads are copied next to their header. A larger one, say 20 KiB, stays in the moved
  // Variant, and the segment reads from it.
  if (bytes.size() <= kCopyLimit) {
    tail().append(bytes);
  } else {
    Segment segment;
    segment.shared = std::move(payload);
    slot->queue.push_back(std::move(segment));
  }
  // queued_total includes the header, so send progress counts the bytes that go on the wire.
  slot->queued_total += static_cast<int64_t>(queued);
  slot->mask |= kSckWrite;
  // While suspended, the running loop re-arms at its end and picks up the new bytes then.
  if (!slot->suspended) Rewatch(*slot);
  // Sending happens in the send loop, which the write notification starts.
  Yield();
  // Returns the bytes queued, clamped to int32.
  return static_cast<int32_t>(std::min<size_t>(queued, INT32_MAX));
}

// Advances through the front segments and drops each finished one. n must not exceed the queued
// bytes, because front() of an empty queue is not checked.
void MyWinsock::Slot::Consume(size_t n) {
  while (n > 0) {
    Segment& front = queue.front();
    const size_t take = std::min(n, front.Remaining());
    front.offset += take;
    n -= take;
    if (front.Remaining() == 0) queue.pop_front();
  }
}

ssize_t MyWinsock::SendChunk(Slot& slot) {
  // The TLS channel writes one contiguous buffer, so up to kSckChunk bytes are copied from the
  // queued segments into a staging buffer.
  if (slot.tls) {
    char staging[kSckChunk];
    size_t filled = 0;
    for (const Segment& segment : slot.queue) {
      const std::string_view view = segment.View().substr(segment.offset);
      const size_t take = std::min(view.size(), sizeof staging - filled);
      std::memcpy(staging + filled, view.data(), take);
      filled += take;
      if (filled == sizeof staging) break;
    }
    const ssize_t n = slot.tls->Write(staging, filled);
    if (n <= 0) return -1;
    slot.Consume(static_cast<size_t>(n));
    return n;
  }
  // Without TLS, up to 64 segments and kSckIo bytes go out as one gather write straight from the
  // queue.
  iovec iov[64];
  int count = 0;
  size_t total = 0;
  for (const Segment& segment : slot.queue) {
    if (count == 64 || total == kSckIo) break;
    const std::string_view view = segment.View().substr(segment.offset);
    const size_t take = std::min(view.size(), kSckIo - total);
    iov[count++] = iovec{const_cast<char*>(view.data()), take};
    total += take;
  }
  msghdr msg{};
  msg.msg_iov = iov;
  msg.msg_iovlen = static_cast<size_t>(count);
  ssize_t n;
  do {
    n = sendmsg(slot.fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  // A send of 0 bytes counts as a failure too.
  if (n <= 0) return -1;
  slot.Consume(static_cast<size_t>(n));
  return n;
}

// Sends the queue while the socket accepts bytes. The socket moves from Idle to Send with its
// watch suspended, so yields cannot re-enter it. Afterwards it closes a closing socket, or raises
// SendComplete, returns to Idle and re-arms.
void MyWinsock::RunSendLoop(Slot& slot) {
  EnumSckState state = slot.sock->state_;
  if ((state != SckIdle && state != SckClosing) || slot.queue.empty()) return;
  const Liveness::Guard self = liveness_.Watch();
  const uint64_t generation = slot.generation;
  SocketRef sck = slot.sock;
  int32_t index = sck->index_;
  auto gone = [&] { return !self || !StillThere(slot, generation); };

  if (state == SckIdle) {
    SetState(slot, SckSend);
    if (gone()) return;
  }
  // Suspension keeps notifications for this socket out of the DoEvents calls that Yield makes.
  Suspend(slot);
  while (!slot.queue.empty()) {
    const ssize_t n = SendChunk(slot);
    if (n < 0) {
      const int err = errno;
      // The break still re-arms below; with bytes queued, the interest includes writable and the
      // loop resumes later.
      if (WouldBlock(err)) break;  // the socket's buffer is full: the write notification resumes
      FailSocket(slot, SocketErrorFromErrno(err));
      return;
    }
    // One system call moves up to kSckIo bytes; the host hears of them chunk by chunk.
    for (size_t done = 0; done < static_cast<size_t>(n);) {
      const size_t piece = std::min(kSckChunk, static_cast<size_t>(n) - done);
      done += piece;
      sck->bytes_sent_ += static_cast<double>(piece);
      total_sent_ += static_cast<double>(piece);
      slot.sent_total += static_cast<int64_t>(piece);
      Yield();
      if (gone()) return;
      int32_t sent = ClampLong(slot.sent_total);
      int32_t remaining = ClampLong(slot.queued_total - slot.sent_total);
      float percentage = Percent(slot.sent_total, slot.queued_total);
      on.SendProgress.Raise(index, sent, remaining, percentage);
      if (gone()) return;
      // Mail and upload progress are raised only for the session socket and only when their flags
      // are on.
      if (index == session_index_ && (mail_progress_ || upload_progress_)) {
        int32_t progress = static_cast<int32_t>(percentage);
        if (mail_progress_) on.SendMailProgress.Raise(progress);
        if (upload_progress_ && self) on.FTPUploadProgress.Raise(progress);
        if (gone()) return;
      }
    }
  }
  if (slot.queue.empty()) {
    if (sck->state_ == SckClosing) {
      CloseNow(slot, true);
      return;
    }
    on.SendComplete.Raise(index, sck);
    if (gone()) return;
    // A SendComplete handler may have queued more; the totals are reset only when the queue is
    // still empty.
    if (slot.queue.empty()) slot.queued_total = slot.sent_total = 0;
  }
  if (sck->state_ == SckSend) {
    SetState(slot, SckIdle);
    if (gone()) return;
  }
  // Arm turns suspension off and sets the data mask, which restores read interest and, for
  // anything still queued, write interest.
  Arm(slot, kSckMaskData);
}

// Writes synchronously, outside the queue. On would-block it waits up to 100 ms at a time, for at
// most 30 seconds in all, without running the event loop.
bool MyWinsock::SendNow(Slot& slot, const char* data, size_t size) {
  const int64_t deadline = SteadyMs() + 30000;
  size_t done = 0;
  while (done < size) {
    ssize_t n;
    if (slot.tls) {
      n = slot.tls->Write(data + done, size - done);
    } else {
      do {
        n = send(slot.fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      } while (n < 0 && errno == EINTR);
    }
    if (n > 0) {
      done += static_cast<size_t>(n);
      slot.sock->bytes_sent_ += static_cast<double>(n);
      total_sent_ += static_cast<double>(n);
      continue;
    }
    const int err = errno;
    if (n < 0 && WouldBlock(err) && SteadyMs() < deadline) {
      // A command line is short: the socket's buffer takes it at once unless the peer stopped
      // reading, so this waits without running the loop.
      pollfd p{slot.fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    // A real error keeps its errno; a full buffer that never drains before the deadline reports a
    // timeout.
    FailSocket(slot, SocketErrorFromErrno(n < 0 && !WouldBlock(err) ? err : ETIMEDOUT));
    return false;
  }
  return true;
}

// Short commands are written at once and switch the socket to command mode. Commands of kSckChunk
// bytes or more are queued as generic data, and the socket stays in data mode.
void MyWinsock::SendCommand(std::string_view cmdText, int32_t Index) {
  Slot* slot = SlotAt(Index);
  if (slot == nullptr || slot->fd < 0) {
    ReportError(Index, kSckErrNotSocket);
    return;
  }
  const EnumSckState state = slot->sock->state_;
  // Unlike SendData, a command is also allowed while the socket is still connecting.
  if (state != SckIdle && state != SckSend && state != SckRecv && state != SckConnecting) {
    ReportError(Index, kSckErrNotConnected);
    return;
  }
  if (cmdText.size() >= kSckChunk) {
    QueueData(Variant(cmdText), SckGeneric, Index, false);
    return;
  }
  const Liveness::Guard self = liveness_.Watch();
  const uint64_t generation = slot->generation;
  auto gone = [&] { return !self || !StillThere(*slot, generation); };
  SetState(*slot, SckSend);
  if (gone()) return;
  if (!SendNow(*slot, cmdText.data(), cmdText.size()) || gone()) return;
  SetState(*slot, SckIdle);
  if (gone()) return;
  // From now on readable notifications go to CommandReceive instead of ReceiveRoutine.
  slot->sock->message_ = kSckMsgCommand;
  // A new watch so the notifications carry the command-mode number from now on.
  if (slot->watch_id != 0) app_.UnwatchDescriptor(slot->watch_id);
  slot->watch_id = 0;
  slot->watch_interest = 0;
  Arm(*slot, kSckMaskCommand);
  SocketRef sck = slot->sock;
  int32_t index = Index;
  on.SendComplete.Raise(index, sck);
}

// ---------------------------------------------------------------------------------------------
// Receiving

ssize_t MyWinsock::RawRecv(Slot& slot, void* buffer, size_t size) {
  // Through TLS, reads return decrypted bytes; otherwise the raw receive is retried when
  // interrupted.
  if (slot.tls) return slot.tls->Read(buffer, size);
  ssize_t n;
  do {
    n = recv(slot.fd, buffer, size, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  return n;
}

// Pulls items from the frame reader until it needs more bytes. It returns false once the slot is
// gone or failed, so the caller must stop.
bool MyWinsock::DeliverItems(Slot& slot, uint64_t generation) {
  const Liveness::Guard self = liveness_.Watch();
  SocketRef sck = slot.sock;
  int32_t index = sck->index_;
  auto gone = [&] { return !self || !StillThere(slot, generation); };
  for (;;) {
    FrameReader::Item item = slot.reader.Next();
    switch (item.kind) {
      case FrameReader::Kind::NeedMore:
        return true;
      case FrameReader::Kind::Plain: {
        // Plain data replaces response_, so GetServerResponse sees only the latest plain message.
        response_ = item.data;
        on.DataArrival.Raise(index, item.data, sck);
        if (gone()) return false;
        if (response_reporting_) Info("Response:  " + response_);
        break;
      }
      case FrameReader::Kind::Progress: {
        int32_t received = ClampLong(item.received);
        int32_t remaining = ClampLong(item.total - item.received);
        float percentage = Percent(item.received, item.total);
        on.ReceiveProgress.Raise(index, received, remaining, percentage);
        break;
      }
      case FrameReader::Kind::Message: {
        int32_t received = ClampLong(item.total);
        int32_t remaining = 0;
        float percentage = 100.0f;
        on.ReceiveProgress.Raise(index, received, remaining, percentage);
        if (gone()) return false;
        // The frame type picks which arrival event delivers a complete message.
        if (item.type == SckRequestArrival) {
          on.RequestArrival.Raise(index, item.data, sck);
        } else if (item.type == SckInfoArrival) {
          on.InfoArrival.Raise(index, item.data, sck);
        } else {
          on.DataArrival.Raise(index, item.data, sck);
        }
        break;
      }
      // A bad frame length or type ends the connection; the bytes after it cannot be trusted to be
      // in step.
      case FrameReader::Kind::BadLength:
        FailSocket(slot, kSckErrMessageTooLong);
        return false;
      case FrameReader::Kind::BadType:
        FailSocket(slot, kSckErrConnectionAborted);
        return false;
    }
    // One check here covers the events raised in the cases above.
    if (gone()) return false;
  }
}

// Reads up to kReadsPerNotification rounds in the receive state with the watch suspended, hands
// the bytes to the frame reader and its events, then returns to idle and re-arms.
void MyWinsock::ReceiveRoutine(Slot& slot) {
  if (slot.sock->state_ != SckIdle) return;
  const Liveness::Guard self = liveness_.Watch();
  const uint64_t generation = slot.generation;
  SocketRef sck = slot.sock;
  int32_t index = sck->index_;
  auto gone = [&] { return !self || !StillThere(slot, generation); };

  SetState(slot, SckRecv);
  if (gone()) return;
  Suspend(slot);
  if (!slot.buffer) slot.buffer = std::make_unique<char[]>(kSckIo);
  for (int round = 0; round < kReadsPerNotification; ++round) {
    // A large frame is received straight into its payload, everything else through the buffer.
    // Either way one system call takes up to kSckIo bytes, which are then handled chunk by chunk
    // as if each chunk of kSckChunk bytes had been a receive of its own: the plain-message rule
    // and the progress events see the same chunks as with small receives.
    const int64_t missing = slot.reader.PayloadMissing();
    // Direct mode is used when at least one chunk of the current frame's payload is still missing;
    // then the bytes go straight into the payload without a copy.
    const bool direct = missing >= static_cast<int64_t>(kSckChunk);
    const size_t want = direct ? static_cast<size_t>(std::min<int64_t>(missing, kSckIo)) : kSckIo;
    const int64_t before = direct ? slot.reader.PayloadReceived() : 0;
    ssize_t n;
    if (direct) {
      char* space = slot.reader.PayloadSpace(want);
      n = RawRecv(slot, space, want);
      // On failure 0 bytes are committed, so the reader's payload state stays as it was.
      slot.reader.CommitPayload(n > 0 ? static_cast<size_t>(n) : 0);
    } else {
      n = RawRecv(slot, slot.buffer.get(), want);
    }
    if (n < 0) {
      const int err = errno;
      if (WouldBlock(err)) break;
      FailSocket(slot, SocketErrorFromErrno(err));
      return;
    }
    if (n == 0) {
      PeerClosed(slot);
      return;
    }
    sck->bytes_received_ += static_cast<double>(n);
    total_received_ += static_cast<double>(n);
    Yield();
    if (gone()) return;
    if (direct) {
      // The chunks before the last only report progress.
      const int64_t total = before + slot.reader.PayloadMissing() + n;
      for (int64_t at = before + static_cast<int64_t>(kSckChunk); at < before + n;
           at += static_cast<int64_t>(kSckChunk)) {
        int32_t received = ClampLong(at);
        int32_t remaining = ClampLong(total - at);
        float percentage = Percent(at, total);
        on.ReceiveProgress.Raise(index, received, remaining, percentage);
        if (gone()) return;
      }
      if (!DeliverItems(slot, generation)) return;
    } else {
      for (size_t at = 0; at < static_cast<size_t>(n); at += kSckChunk) {
        const size_t piece = std::min(kSckChunk, static_cast<size_t>(n) - at);
        slot.reader.Feed(std::string_view(slot.buffer.get() + at, piece));
        if (!DeliverItems(slot, generation)) return;
      }
    }
    const bool more_buffered = slot.tls && slot.tls->HasPending();
    // A short read means the socket is drained; only bytes that TLS already decrypted justify
    // another round.
    if (static_cast<size_t>(n) < want && !more_buffered) break;
  }
  if (sck->state_ == SckRecv) {
    SetState(slot, SckIdle);
    if (gone()) return;
  }
  // Arm re-enables the watch that was suspended for the loop.
  Arm(slot, kSckMaskData);
  // Decrypted bytes the socket no longer signals: ask for another round.
  if (slot.tls && slot.tls->HasPending()) window_.Post(sck->message_, slot.fd, kFdReadable);
}

// Command mode: one receive per notification. The bytes are appended to response_, and the whole
// accumulated text goes out in DataArrival.
void MyWinsock::CommandReceive(Slot& slot) {
  const Liveness::Guard self = liveness_.Watch();
  const uint64_t generation = slot.generation;
  SocketRef sck = slot.sock;
  int32_t index = sck->index_;
  Suspend(slot);
  char buffer[kSckChunk];
  const ssize_t n = RawRecv(slot, buffer, sizeof buffer);
  if (n < 0) {
    const int err = errno;
    if (WouldBlock(err)) {
      // On would-block the socket is re-armed with its current mask.
      Arm(slot, slot.mask);
      return;
    }
    FailSocket(slot, SocketErrorFromErrno(err));
    return;
  }
  if (n == 0) {
    PeerClosed(slot);
    return;
  }
  sck->bytes_received_ += static_cast<double>(n);
  total_received_ += static_cast<double>(n);
  response_.append(buffer, static_cast<size_t>(n));
  std::string text = response_;
  on.DataArrival.Raise(index, text, sck);
  if (!self || !StillThere(slot, generation)) return;
  Arm(slot, slot.mask);
  // As in ReceiveRoutine, bytes held inside TLS need a posted notification.
  if (slot.tls && slot.tls->HasPending()) window_.Post(kSckMsgCommand, slot.fd, kFdReadable);
}

// Pumps events until response_ contains strAnswer or intdelay seconds pass; a negative delay means
// no waiting. Index is not used.
bool MyWinsock::GetServerResponse(int32_t Index, std::string_view strAnswer, int32_t intdelay) {
  (void)Index;
  const Liveness::Guard self = liveness_.Watch();
  const std::string answer(strAnswer);
  const bool found = PumpUntil([&] { return response_.find(answer) != std::string::npos; },
                               std::max(0, intdelay) * 1000);
  // If a handler destroyed the control, members are no longer touched.
  if (!self) return found;
  Info("Response:  " + response_);
  return found;
}

// ---------------------------------------------------------------------------------------------
// Properties

SocketRef MyWinsock::Item(int32_t Index) const {
  // Returns nullptr for an index out of range; a closed slot still returns its last socket object.
  const Slot* slot = SlotAt(Index);
  return slot ? slot->sock : nullptr;
}

// Reads one property of a slot's socket object and returns fallback when there is none.
template <class R, class F>
R MyWinsock::OnSocket(int32_t index, R fallback, F read) const {
  const Slot* slot = SlotAt(index);
  return slot && slot->sock ? read(*slot->sock) : fallback;
}

double MyWinsock::BytesReceived(int32_t Index) const {
  return OnSocket(Index, 0.0, [](const IWinsock& s) { return s.BytesReceived(); });
}
double MyWinsock::BytesSent(int32_t Index) const {
  return OnSocket(Index, 0.0, [](const IWinsock& s) { return s.BytesSent(); });
}
std::string MyWinsock::LocalHost(int32_t Index) const {
  return OnSocket(Index, std::string(), [](const IWinsock& s) { return s.LocalhostName(); });
}
std::string MyWinsock::LocalIP(int32_t Index) const {
  return OnSocket(Index, std::string(), [](const IWinsock& s) { return s.LocalIP(); });
}
int32_t MyWinsock::LocalPort(int32_t Index) const {
  return OnSocket(Index, 0, [](const IWinsock& s) { return s.LocalPort(); });
}
std::string MyWinsock::RemoteHost(int32_t Index) const {
  return OnSocket(Index, std::string(), [](const IWinsock& s) { return s.RemoteHostName(); });
}
std::string MyWinsock::RemoteIP(int32_t Index) const {
  return OnSocket(Index, std::string(), [](const IWinsock& s) { return s.RemoteIP(); });
}
int32_t MyWinsock::RemotePort(int32_t Index) const {
  return OnSocket(Index, 0, [](const IWinsock& s) { return s.RemotePort(); });
}
int32_t MyWinsock::SocketHandle(int32_t Index) const {
  return OnSocket(Index, 0, [](const IWinsock& s) { return s.SocketHandle(); });
}
EnumSckState MyWinsock::State(int32_t Index) const {
  return OnSocket(Index, SckDisconnected, [](const IWinsock& s) { return s.State(); });
}

// Counts accepted connections in states from connecting through closing. It relies on the order of
// the enum values; sockets switched to command mode are no longer counted.
int32_t MyWinsock::SocketCount() const {
  int32_t count = 0;
  for (const auto& slot : slots_) {
    if (slot->fd < 0 || slot->listening || !slot->sock || slot->sock->message_ != kSckMsgListen) continue;
    const EnumSckState state = slot->sock->state_;
    if (state >= SckConnecting && state <= SckClosing) ++count;
  }
  return count;
}

}  // namespace corvana
