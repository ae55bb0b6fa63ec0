// MyWinsock: the socket control. Any number of IPv4 TCP sockets driven by one hidden window that
// receives their notifications, a message framing of its own between two controls, a line-oriented
// command mode, and on top of it mail sending, file transfer, ping and route tracing.
//
// Sockets. Each socket lives in a slot of the socket table (0-based index, grown by one when no
// slot is free, never shrunk; a closed socket frees its slot for the next Listen, Connect or
// Accept, which takes the lowest free index). The host sees a socket as an IWinsock object; a slot
// that is reused gets a new object, and an old object whose slot went to another socket does
// nothing any more.
//
// Notifications. Every socket is watched through the platform loop; readiness arrives as a posted
// message to the control's window: 4026 for listening sockets and those accepted from them, 4027
// for sockets opened by Connect, 514 for a socket in command mode. The loop's watches are level-
// triggered, so the control keeps the write interest off except where a write notification is owed:
// after a connection is made (it raises OnConnect) and while queued bytes wait for room. While a
// socket is being read or written its watch is suspended, so one socket is never read or written by
// two nested calls; the loop keeps serving the others.
//
// State table of a connection (StateChange is raised for every change):
//
//   Listen            -> SckListening
//   Connect / Accept  -> SckConnecting --first write notification (OnConnect)--> SckIdle
//   SckIdle  --queued bytes, writable--> SckSend --queue empty (SendComplete)--> SckIdle
//   SckIdle  --readable--> SckRecv --chunk processed--> SckIdle
//   CloseSocket with bytes still queued -> SckClosing --queue sent--> SckDisconnected (OnClose)
//   CloseSocket, peer closed, error     -> SckDisconnected (OnClose)
//
// Yielding. Long loops (sending chunk after chunk, reading a burst, waiting for a server's reply)
// run the platform loop so that other sockets and the user interface stay alive; inside tight
// loops the control yields at most once a millisecond, which keeps the cost of yielding below that
// of the system calls it interleaves with. Waits use the real clock, whatever clock the
// Application runs on.
//
// Errors. Nothing throws to the host: a failing call reports OnError(Index, number, text) with the
// socket error numbers of net/winsock_errors.h (Index -1 when no socket is involved), keeps the
// last error in ErrNo/ErrorDesc, and returns -1, 0, false or an empty value.
//
// Life time. Any handler may destroy the control or close the socket it is called for; the
// control checks after every event and every yield and stops touching what is gone.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/framework/event.h>
#include <corvana/framework/variant.h>
#include <corvana/platform/window.h>

namespace corvana {

class Application;
class PropertyBag;
class MyWinsock;
class TlsChannel;
class IcmpEcho;

enum EnumSckState : int32_t {
  SckDisconnected = 0,
  SckListening = 1,
  SckConnecting = 2,
  SckIdle = 3,
  SckSend = 4,
  SckRecv = 5,
  SckClosing = 6,
  SckBound = 10,
  SckERROR = -1,
};

enum EnumCommandTypes : int32_t {
  SckGeneric = -1,  // raw bytes, no frame
  SckDataArrival = 0,
  SckRequestArrival = 1,
  SckInfoArrival = 2,
};

enum EnumMailPriority : int32_t {
  xpHighest = 1,
  xpHigh = 2,
  xpNormal = 3,
  xpLow = 4,
  xpLowest = 5,
};

// Notification message numbers.
inline constexpr uint32_t kSckMsgListen = 4026;   // listening sockets and the sockets accepted from them
inline constexpr uint32_t kSckMsgConnect = 4027;  // sockets opened by Connect
inline constexpr uint32_t kSckMsgCommand = 514;   // a socket in command mode

// Notification masks (which events a socket is registered for).
enum SocketEventBits : uint32_t {
  kSckRead = 1,
  kSckWrite = 2,
  kSckOob = 4,
  kSckAccept = 8,
  kSckConnect = 16,
  kSckClose = 32,
};
inline constexpr uint32_t kSckMaskAll = 59;      // read, write, accept, connect, close
inline constexpr uint32_t kSckMaskData = 35;     // read, write, close
inline constexpr uint32_t kSckMaskCommand = 33;  // read, close

// The chunk the send loop and the receive routine work in: progress is reported per chunk, and
// the plain-message rule looks at chunks. One system call moves up to kSckIo bytes.
inline constexpr size_t kSckChunk = 8192;
inline constexpr size_t kSckIo = 64 * 1024;

// One socket of the control as the host sees it.
class IWinsock {
 public:
  int32_t SocketHandle() const { return handle_; }
  int32_t Index() const { return index_; }
  EnumSckState State() const { return state_; }
  // The notification message the socket uses now (4026, 4027 or 514).
  uint32_t MessageNumber() const { return message_; }
  const std::string& Tag() const { return tag_; }
  void Tag(std::string value) { tag_ = std::move(value); }
  int32_t value() const { return value_; }
  void value(int32_t v) { value_ = v; }
  double BytesReceived() const { return bytes_received_; }
  double BytesSent() const { return bytes_sent_; }

  std::string LocalhostName() const { return HostOf(End::Local); }
  std::string LocalIP() const { return IpOf(End::Local); }
  int32_t LocalPort() const { return PortOf(End::Local); }
  std::string RemoteHostName() const { return HostOf(End::Peer); }
  std::string RemoteIP() const { return IpOf(End::Peer); }
  int32_t RemotePort() const { return PortOf(End::Peer); }

  // These act through the parent control on this socket's index; -1 / nothing once the socket's
  // slot belongs to another socket or the control is gone.
  int32_t SendData(const Variant& Data, EnumCommandTypes CommandType = SckDataArrival);
  void SendCommand(std::string_view cmdText);
  void CloseSocket();

 private:
  friend class MyWinsock;
  enum class End { Local, Peer };
  MyWinsock* Parent() const;
  std::optional<in_addr> EndAddress(End end, int32_t* port = nullptr) const;
  std::string HostOf(End end) const;
  std::string IpOf(End end) const;
  int32_t PortOf(End end) const;

  MyWinsock* parent_ = nullptr;
  std::optional<Liveness::Guard> parent_alive_;
  int32_t handle_ = 0;
  int32_t index_ = -1;
  uint32_t message_ = 0;
  EnumSckState state_ = SckDisconnected;
  std::string tag_;
  int32_t value_ = 0;
  double bytes_received_ = 0;
  double bytes_sent_ = 0;
};

using SocketRef = std::shared_ptr<IWinsock>;

class MyWinsock {
 public:
  // The notification window is a hidden child of `parent`, or a hidden, never-activated pop-up
  // window when there is no parent.
  explicit MyWinsock(Application& app, Window* parent = nullptr);
  // Closes every socket without raising events.
  ~MyWinsock();
  MyWinsock(const MyWinsock&) = delete;
  MyWinsock& operator=(const MyWinsock&) = delete;

  // --- life cycle ---
  void InitProperties();
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  // --- sockets ---
  // Port 0 takes any free port (LocalPort tells which). Returns the index or -1.
  int32_t Listen(int32_t Port);
  // Takes the connection announced by ConnectionRequest into a slot; only valid while that event
  // is being raised (a connection not accepted by then is refused).
  int32_t Accept(int32_t RequestID);
  int32_t Connect(std::string_view RemoteHost, int32_t RemotePort);
  // Queues data (framed unless SckGeneric) and starts sending; returns the bytes queued or -1.
  int32_t SendData(const Variant& Data, EnumCommandTypes CommandType = SckDataArrival, int32_t Index = 0);
  // Sends one command line directly and puts the socket in command mode.
  void SendCommand(std::string_view cmdText, int32_t Index = 0);
  // Waits, running the loop, until the response text contains strAnswer or intdelay seconds pass.
  bool GetServerResponse(int32_t Index, std::string_view strAnswer, int32_t intdelay);
  void CloseSocket(int32_t Index);
  // Closes every socket (listening ones included), raising OnClose for each.
  void Disconnect();
  // The dotted address of a host (Empty, with OnError, when it cannot be resolved).
  Variant IPFromHostname(std::string_view hostname);

  // --- mail (SMTP) ---
  Variant SendMail(std::string_view SMTPServer, std::string_view strFrom, std::string_view strTo,
                   std::string_view StrSubject, std::string_view StrMessage, EnumMailPriority Priority = xpNormal,
                   bool SendAsHTML = false, std::string_view AttactFileName = {}, std::string_view StrCC = {},
                   std::string_view StrBCC = {});
  Variant SendMailX(std::string_view SMTPServer, std::string_view smtp_UserName, std::string_view smtp_Password,
                    std::string_view strFrom, std::string_view strTo, std::string_view StrSubject,
                    std::string_view StrMessage, EnumMailPriority Priority = xpNormal, bool SendAsHTML = false,
                    std::string_view AttactFileName = {}, std::string_view StrCC = {}, std::string_view StrBCC = {},
                    int32_t SMTP_Port = 25);

  // --- ping and route tracing ---
  // The status of the echo reply (0 for an answer), or -1 when no echo could be sent.
  int32_t Ping(std::string_view hostname, int32_t DataSize = 32);
  // The hop number at which the target answered; 0 when it was not reached in 30 hops; -1 when
  // the host could not be resolved or no echo could be sent.
  int32_t Tracert(std::string_view hostname);

  // --- file transfer (FTP, passive mode) ---
  bool DownloadFile(std::string_view FTPServer, std::string_view UserID, std::string_view Password,
                    std::string_view RemoteFolder, std::string_view RemoteFileName, std::string_view LocalFileName,
                    int32_t RemotePort = 21);
  bool UploadFile(std::string_view FTPServer, std::string_view UserID, std::string_view Password,
                  std::string_view LocalFileName, std::string_view DestFTPFolder, std::string_view RemoteFileName,
                  int32_t RemotePort = 21);

  // --- properties ---
  double BytesReceived(int32_t Index) const;
  double BytesSent(int32_t Index) const;
  // The socket object of a slot (nullptr for an index outside the table).
  SocketRef Item(int32_t Index) const;
  std::string LocalHost(int32_t Index) const;
  std::string LocalIP(int32_t Index) const;
  int32_t LocalPort(int32_t Index) const;
  std::string RemoteHost(int32_t Index) const;
  std::string RemoteIP(int32_t Index) const;
  int32_t RemotePort(int32_t Index) const;
  // Live connections accepted from listening sockets (the listening sockets are not counted).
  int32_t SocketCount() const;
  int32_t SocketHandle(int32_t Index) const;
  EnumSckState State(int32_t Index) const;
  double TotalBytesReceived() const { return total_received_; }
  double TotalBytesSent() const { return total_sent_; }
  const std::string& Version() const { return version_; }
  void Version(std::string value) { version_ = std::move(value); }
  // Slots in the table (used and free).
  int32_t SlotCount() const { return static_cast<int32_t>(slots_.size()); }

  // The last error reported.
  int32_t ErrNo() const { return err_no_; }
  const std::string& ErrorDesc() const { return error_desc_; }
  // True while a mail or file transfer runs; Connect, SendData and Ping are refused meanwhile.
  bool Busy() const { return busy_; }
  // Command mode: everything received since the last clear; otherwise the last plain message.
  const std::string& ResponseText() const { return response_; }
  void ClearResponseText() { response_.clear(); }
  // Raise every received plain message as SendMailInfo("Response:  " + text) as well.
  bool ResponseReporting() const { return response_reporting_; }
  void ResponseReporting(bool on) { response_reporting_ = on; }

  // --- settings beyond the classic interface ---
  // Mail: allow AUTH LOGIN over an unencrypted connection to a host outside the loopback network.
  // Off by default: the password would cross the network readable by anyone on the way.
  bool AllowPlainAuth() const { return allow_plain_auth_; }
  void AllowPlainAuth(bool allow) { allow_plain_auth_ = allow; }
  // Mail: a PEM file of extra certificate authorities trusted for STARTTLS (besides the system's).
  const std::string& TlsCAFile() const { return tls_ca_file_; }
  void TlsCAFile(std::string path) { tls_ca_file_ = std::move(path); }
  // Ping and route tracing: how long to wait for each echo (2700 ms unless changed).
  int32_t EchoTimeout() const { return echo_timeout_ms_; }
  void EchoTimeout(int32_t ms) { echo_timeout_ms_ = ms < 1 ? 1 : ms; }
  // The revision number the mail header "X-Mailer" of SendMailX ends with.
  int32_t AppRevision() const { return app_revision_; }
  void AppRevision(int32_t revision) { app_revision_ = revision; }

  // Runs the loop until `done` returns true or `timeout_ms` pass (real time); between rounds it
  // sleeps until a socket of any control on this Application is ready, for at most 10 ms. Returns
  // whether `done` became true.
  bool PumpUntil(const std::function<bool()>& done, int timeout_ms);

  Window& NotificationWindow() { return window_; }
  Application& App() const { return app_; }

  struct Events {
    Event<int32_t> ConnectionRequest;                                    // RequestID
    Event<int32_t, SocketRef> OnClose;                                   // Index, Sck
    Event<int32_t, SocketRef> OnConnect;                                 // Index, Sck
    Event<int32_t, SocketRef> SendComplete;                              // Index, Sck
    Event<int32_t, std::string, SocketRef> DataArrival;                  // Index, Data, Sck
    Event<int32_t, std::string, SocketRef> RequestArrival;               // Index, Data, Sck
    Event<int32_t, std::string, SocketRef> InfoArrival;                  // Index, Data, Sck
    Event<int32_t, int32_t, std::string> OnError;                        // Index, ErrorNo, ErrDescription
    Event<int32_t, int32_t, int32_t, float> ReceiveProgress;             // Index, BytesRecv, BytesRemaining, Percentage
    Event<int32_t, int32_t, int32_t, float> SendProgress;                // Index, BytesSent, BytesRemaining, Percentage
    Event<int32_t, EnumSckState, SocketRef> StateChange;                 // Index, NewState, Sck
    Event<std::string, int32_t, int32_t, uint8_t, std::string> PingResponce;     // IpAddress, DataSize, TripTime, TTL, ErrorDesc
    Event<std::string, int32_t, int32_t, uint8_t, std::string> TracertResponce;  // IpAddress, HopNumber, TripTime, TTL, ErrorDesc
    Event<std::string> TracertInfo;                                      // Info
    Event<std::string> SendMailInfo;                                     // Info
    Event<int32_t> SendMailProgress;                                     // Progress
    Event<int32_t> FTPUploadProgress;                                    // Progress
  } on;

 private:
  struct Segment;
  struct Slot;
  struct MailJob;
  struct FtpJob;
  struct EchoOutcome;
  friend class IWinsock;

  enum class ReplyStatus { Received, Refused, Closed, TimedOut };

  // Marks the control busy for a mail or transfer session, and closes the session's socket and
  // clears the modes when the session ends, however it ends.
  class SessionScope {
   public:
    explicit SessionScope(MyWinsock& owner);
    ~SessionScope();
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;
    void Attach(int32_t index);

   private:
    MyWinsock& owner_;
    Liveness::Guard alive_;
    int32_t index_ = -1;
    uint64_t generation_ = 0;
  };

  // Slots and notifications.
  Slot* SlotAt(int32_t index) const;
  // read(socket object of the slot), or the fallback for an index outside the table.
  template <class R, class F>
  R OnSocket(int32_t index, R fallback, F read) const;
  Slot* SlotOfFd(int fd) const;
  Slot& AllocateSlot(int fd, uint32_t message);
  void SetState(Slot& slot, EnumSckState state);
  void Arm(Slot& slot, uint32_t mask);
  void Suspend(Slot& slot);
  void Rewatch(Slot& slot);
  intptr_t HandleMessage(Message& msg);
  void OnNotification(int fd, uint32_t flags);
  void AcceptPending(Slot& slot);
  void ReceiveRoutine(Slot& slot);
  void CommandReceive(Slot& slot);
  // Raises the events for what the frame reader has; false once the socket or control is gone.
  bool DeliverItems(Slot& slot, uint64_t generation);
  void RunSendLoop(Slot& slot);
  ssize_t SendChunk(Slot& slot);
  bool SendNow(Slot& slot, const char* data, size_t size);
  ssize_t RawRecv(Slot& slot, void* buffer, size_t size);
  void CloseNow(Slot& slot, bool raise_events);
  void PeerClosed(Slot& slot);
  void FailSocket(Slot& slot, int32_t number);
  bool StillThere(const Slot& slot, uint64_t generation) const;
  bool IsOpen(int32_t index) const;

  // Internal forms that ignore the busy flag (sessions use them).
  int32_t ConnectInternal(std::string_view host, int32_t port);
  int32_t QueueData(const Variant& data, EnumCommandTypes type, int32_t index, bool check_busy);

  // Sessions (mail, file transfer).
  bool WaitForIdle(int32_t index, int timeout_ms);
  // Clears the response text and sends one command line (CR LF is added); false once the socket
  // is gone.
  bool SessionCommand(int32_t index, std::string_view command);
  // Waits for a final reply line ("NNN text") with one of `codes`; a final reply of 400 or more
  // is a refusal. Reports "Response:  " + the response text. On success the reply (up to its
  // final line) moves from the response text to last_reply_.
  ReplyStatus AwaitReply(int32_t index, std::initializer_list<int> codes, int timeout_ms);
  Variant RunMailSession(const MailJob& job);
  bool StartTls(int32_t index, const std::string& server, const std::string& greeting);
  bool RunFtpSession(FtpJob& job);
  bool SendAllBlocking(int fd, const char* data, size_t size, int timeout_ms);

  void ReportError(int32_t index, int32_t number, std::string description = {});
  void ReportErrno(int32_t index, int err);
  void Info(std::string line);
  void Yield();
  void WaitForSockets(int timeout_ms, int extra_fd = -1, short extra_events = 0);

  // One echo, with the loop running while it waits.
  EchoOutcome Echo(IcmpEcho& echo, in_addr target, int ttl, size_t data_size);

  Application& app_;
  Liveness liveness_;
  Window window_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<int> pending_requests_;  // accepted connections waiting for Accept() in ConnectionRequest

  std::string response_;
  std::string last_reply_;  // the text of the reply the last successful AwaitReply matched, up to its final line
  double total_received_ = 0;
  double total_sent_ = 0;
  std::string version_ = "1.1";
  int32_t err_no_ = 0;
  std::string error_desc_;

  bool busy_ = false;
  bool mail_progress_ = false;
  bool upload_progress_ = false;
  bool response_reporting_ = false;
  int32_t session_index_ = -1;

  bool allow_plain_auth_ = false;
  std::string tls_ca_file_;
  int32_t echo_timeout_ms_ = 2700;
  int32_t app_revision_ = 0;

  int64_t last_yield_us_ = 0;
};

}  // namespace corvana
