// Mail sending: the SMTP dialogue of SendMail and SendMailX, run inside the call on the control's
// command mode, with a transcript raised line by line through SendMailInfo.
//
// Dialogue (SendMailX; SendMail greets with HELO, never logs in and waits 30 s for each reply):
//
//   connect, wait for the socket to be idle     "Command :  Open Connection to " / "Response:  Connected to "
//   220 greeting (10 s)
//   EHLO user name -> 250 (10 s)
//   [server offers STARTTLS] STARTTLS -> 220, TLS handshake, EHLO again -> 250
//   [no TLS and the server is not on the loopback network] stop unless AllowPlainAuth
//   AUTH LOGIN -> 334 (1 s), user name in Base64 -> 334 (1 s), password in Base64 -> 235 (10 s)
//   MAIL FROM:<sender> -> 250 (30 s); RCPT TO:<each of To, Cc, Bcc> -> 250/251 (30 s)
//   DATA -> 354 (30 s); the block; 250 (30 s); QUIT without waiting
//
// The response text is cleared before every command and a wait looks for a final reply line of
// its own ("250 ...", not "250-..."), so a reply can never be taken from an earlier command's text,
// and a refusal (4xx/5xx) ends the session at once instead of running into a time-out. The
// password goes over the wire only; no transcript line, error text or log carries it.
#include <arpa/inet.h>
#include <poll.h>

#include <cstring>

#include <corvana/framework/format.h>
#include <corvana/net/mail_message.h>
#include <corvana/net/my_winsock.h>
#include <corvana/net/my_winsock_internal.h>
#include <corvana/net/socket_util.h>
#include <corvana/net/tls_channel.h>
#include <corvana/net/winsock_errors.h>
#include <corvana/platform/application.h>
#include <corvana/util/base64.h>

namespace corvana {

namespace {

constexpr const char* kTimedOutLine = "Error   :  SMTP service error, timed out while waiting for response.";

bool OffersStartTls(std::string_view response) {
  size_t start = 0;
  while (start < response.size()) {
    size_t end = response.find('\n', start);
    if (end == std::string_view::npos) end = response.size();
    std::string_view line = response.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= 12 && (line[3] == '-' || line[3] == ' ')) {
      std::string keyword(line.substr(4));
      for (char& c : keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (keyword == "STARTTLS") return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

struct MyWinsock::MailJob {
  std::string server;
  int32_t port = 25;
  bool authenticate = false;
  std::string user;
  std::string password;
  std::string greeting;  // the HELO/EHLO name
  std::string mailer;
  std::string from, to, subject, message, attachment, cc, bcc;
  EnumMailPriority priority = xpNormal;
  bool html = false;
  int reply_timeout_ms = 30000;  // the waits for 220/250/354
  int greeting_timeout_ms = 10000;
};

// ---------------------------------------------------------------------------------------------
// Session plumbing shared with the file transfer

MyWinsock::SessionScope::SessionScope(MyWinsock& owner) : owner_(owner), alive_(owner.liveness_.Watch()) {
  owner_.busy_ = true;
  owner_.response_.clear();
}

void MyWinsock::SessionScope::Attach(int32_t index) {
  index_ = index;
  if (Slot* slot = owner_.SlotAt(index)) generation_ = slot->generation;
  owner_.session_index_ = index;
}

MyWinsock::SessionScope::~SessionScope() {
  if (!alive_) return;
  owner_.busy_ = false;
  owner_.mail_progress_ = false;
  owner_.upload_progress_ = false;
  owner_.session_index_ = -1;
  if (Slot* slot = owner_.SlotAt(index_); slot && owner_.StillThere(*slot, generation_)) owner_.CloseNow(*slot, true);
}

bool MyWinsock::WaitForIdle(int32_t index, int timeout_ms) {
  return PumpUntil([&] { return !IsOpen(index) || State(index) == SckIdle; }, timeout_ms) && IsOpen(index);
}

bool MyWinsock::SessionCommand(int32_t index, std::string_view command) {
  if (!IsOpen(index)) return false;
  response_.clear();
  std::string line(command);
  line += "\r\n";
  SendCommand(line, index);
  return IsOpen(index);
}

MyWinsock::ReplyStatus MyWinsock::AwaitReply(int32_t index, std::initializer_list<int> codes, int timeout_ms) {
  const Liveness::Guard self = liveness_.Watch();
  ReplyStatus status = ReplyStatus::TimedOut;
  size_t consumed = 0;
  auto scan = [&] {
    size_t start = 0;
    while (start < response_.size()) {
      const size_t end = response_.find('\n', start);
      if (end == std::string::npos) break;  // an unfinished line is not a reply yet
      std::string_view line(response_.data() + start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const bool final_line = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                              std::isdigit(static_cast<unsigned char>(line[1])) &&
                              std::isdigit(static_cast<unsigned char>(line[2])) && (line.size() == 3 || line[3] == ' ');
      if (final_line) {
        const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
        if (std::find(codes.begin(), codes.end(), code) != codes.end()) {
          status = ReplyStatus::Received;
          consumed = end + 1;
          last_reply_ = response_.substr(0, consumed);
          return true;
        }
        if (code >= 400) {
          status = ReplyStatus::Refused;
          return true;
        }
      }
      start = end + 1;
    }
    if (!IsOpen(index)) {
      status = ReplyStatus::Closed;
      return true;
    }
    return false;
  };
  PumpUntil(scan, timeout_ms);
  if (!self) return ReplyStatus::Closed;
  Info("Response:  " + response_);
  if (!self) return ReplyStatus::Closed;
  if (status == ReplyStatus::Received) response_.erase(0, std::min(consumed, response_.size()));
  return status;
}

// ---------------------------------------------------------------------------------------------
// Mail

namespace {

// What SendMail and SendMailX share: the message and its addresses.
template <class Job>
Job MessageJob(std::string_view server, std::string_view from, std::string_view to, std::string_view subject,
               std::string_view message, EnumMailPriority priority, bool html, std::string_view attachment,
               std::string_view cc, std::string_view bcc) {
  Job job;
  job.server = server;
  job.from = from;
  job.to = to;
  job.subject = subject;
  job.message = message;
  job.priority = priority;
  job.html = html;
  job.attachment = attachment;
  job.cc = cc;
  job.bcc = bcc;
  return job;
}

}  // namespace

Variant MyWinsock::SendMail(std::string_view SMTPServer, std::string_view strFrom, std::string_view strTo,
                            std::string_view StrSubject, std::string_view StrMessage, EnumMailPriority Priority,
                            bool SendAsHTML, std::string_view AttactFileName, std::string_view StrCC,
                            std::string_view StrBCC) {
  MailJob job = MessageJob<MailJob>(SMTPServer, strFrom, strTo, StrSubject, StrMessage, Priority, SendAsHTML,
                                    AttactFileName, StrCC, StrBCC);
  job.port = 25;
  job.greeting = HeloNameOf(strFrom);
  job.mailer = "Corvana 2007, Build 12.24.0.";
  job.greeting_timeout_ms = 30000;
  return RunMailSession(job);
}

Variant MyWinsock::SendMailX(std::string_view SMTPServer, std::string_view smtp_UserName,
                             std::string_view smtp_Password, std::string_view strFrom, std::string_view strTo,
                             std::string_view StrSubject, std::string_view StrMessage, EnumMailPriority Priority,
                             bool SendAsHTML, std::string_view AttactFileName, std::string_view StrCC,
                             std::string_view StrBCC, int32_t SMTP_Port) {
  MailJob job = MessageJob<MailJob>(SMTPServer, strFrom, strTo, StrSubject, StrMessage, Priority, SendAsHTML,
                                    AttactFileName, StrCC, StrBCC);
  job.port = SMTP_Port;
  job.authenticate = true;
  job.user = smtp_UserName;
  job.password = smtp_Password;
  job.greeting = smtp_UserName;
  job.mailer = "Corvana2006, Build 11.24.0." + std::to_string(app_revision_);
  job.greeting_timeout_ms = 10000;
  return RunMailSession(job);
}

Variant MyWinsock::RunMailSession(const MailJob& job) {
  const Liveness::Guard self = liveness_.Watch();
  if (busy_) {
    ReportError(-1, kSckErrAlreadyInProgress);
    return Variant(int32_t(0));
  }
  // Everything that goes into a command is checked before anything is sent: a line break in an
  // address would otherwise add commands of the caller's choosing to the dialogue.
  const std::string sender = MailboxOf(job.from);
  std::vector<std::string> recipients;
  for (const std::string* list : {&job.to, &job.cc, &job.bcc})
    for (const std::string& entry : SplitAddressList(*list)) recipients.push_back(MailboxOf(entry));
  auto refuse = [&](const std::string& what) {
    Info("Error   :  " + what);
    if (self) ReportError(-1, kSckErrInvalidArgument);
    return Variant(int32_t(0));
  };
  if (!IsSafeMailbox(sender)) return refuse("Invalid sender address: " + HeaderText(job.from));
  if (recipients.empty()) return refuse("No recipient address.");
  for (const std::string& mailbox : recipients)
    if (!IsSafeMailbox(mailbox)) return refuse("Invalid recipient address: " + HeaderText(mailbox));
  if (job.greeting.empty() || job.greeting.find_first_of("\r\n") != std::string::npos ||
      job.user.find_first_of("\r\n") != std::string::npos)
    return refuse("Invalid greeting name.");

  SessionScope session(*this);
  const int64_t started = SteadyMs();
  auto timed_out = [&]() {
    if (self) Info(kTimedOutLine);
    return Variant(int32_t(0));
  };
  // A wait that did not end with the awaited reply ends the session.
  auto await = [&](std::initializer_list<int> codes, int timeout_ms, int32_t index) -> bool {
    const ReplyStatus status = AwaitReply(index, codes, timeout_ms);
    if (!self) return false;
    if (status == ReplyStatus::Received) return true;
    if (status == ReplyStatus::Refused) {
      std::string reply = response_;
      while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
      Info("Error   :  SMTP service error, the server refused: " + reply);
    } else if (status == ReplyStatus::Closed) {
      Info("Error   :  SMTP service error, the server closed the connection.");
    } else {
      Info(kTimedOutLine);
    }
    return false;
  };

  Info("Command :  Open Connection to " + job.server);
  if (!self) return Variant(int32_t(0));
  const int32_t index = ConnectInternal(job.server, job.port);
  if (!self) return Variant(int32_t(0));
  if (index < 0) {
    Info("Error   :  Cannot connect to " + job.server);
    return Variant(int32_t(0));
  }
  session.Attach(index);
  if (!WaitForIdle(index, 2000)) {
    if (self) Info("Error   :  Cannot connect to " + job.server);
    return Variant(int32_t(0));
  }
  Info("Response:  Connected to " + job.server);
  if (!self) return Variant(int32_t(0));

  // Servers refuse clients that talk before the greeting, so both methods wait for it.
  if (!await({220}, job.greeting_timeout_ms, index)) return Variant(int32_t(0));
  const char* hello = job.authenticate ? "EHLO " : "HELO ";
  Info(std::string("Command :  ") + hello + job.greeting);
  if (!self || !SessionCommand(index, hello + job.greeting)) return timed_out();
  if (!await({250}, job.authenticate ? 10000 : job.reply_timeout_ms, index)) return Variant(int32_t(0));

  if (job.authenticate) {
    Slot* slot = SlotAt(index);
    bool encrypted = false;
    if (OffersStartTls(last_reply_)) {
      if (!StartTls(index, job.server, job.greeting)) return Variant(int32_t(0));
      encrypted = true;
    }
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    slot = SlotAt(index);
    const bool loopback = slot && getpeername(slot->fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 &&
                          IsLoopback(peer.sin_addr);
    if (!encrypted && !loopback && !allow_plain_auth_) {
      Info("Error   :  Login refused: " + job.server +
           " offers no encryption (STARTTLS), so the password would cross the network readable. Set "
           "AllowPlainAuth to send it anyway.");
      if (self) SessionCommand(index, "QUIT");
      return Variant(int32_t(0));
    }
    Info("Command :  Sending Login Authentication...");
    if (!self || !SessionCommand(index, "AUTH LOGIN")) return timed_out();
    if (!await({334}, 1000, index)) return Variant(int32_t(0));
    if (!SessionCommand(index, Base64Encode(job.user))) return timed_out();
    if (!await({334}, 1000, index)) return Variant(int32_t(0));
    if (!SessionCommand(index, Base64Encode(job.password))) return timed_out();
    // The login's outcome is awaited: a refused password must not go on to report a sent mail.
    if (!await({235}, 10000, index)) return Variant(int32_t(0));
  }

  Info("Command :  MAIL FROM: " + sender);
  if (!self || !SessionCommand(index, "MAIL FROM: <" + sender + ">")) return timed_out();
  if (!await({250}, job.reply_timeout_ms, index)) return Variant(int32_t(0));
  for (const std::string& mailbox : recipients) {
    Info("Command :  RCPT TO: " + mailbox);
    if (!self || !SessionCommand(index, "RCPT TO: <" + mailbox + ">")) return timed_out();
    if (!await({250, 251}, job.reply_timeout_ms, index)) return Variant(int32_t(0));
  }
  Info("Command :  DATA");
  if (!self || !SessionCommand(index, "DATA")) return timed_out();
  if (!await({354}, job.reply_timeout_ms, index)) return Variant(int32_t(0));

  MailContent content;
  content.originating_ip = LocalIP(index);
  content.sender_mailbox = sender;
  content.priority = job.priority;
  content.mailer = job.mailer;
  content.from = job.from;
  content.to = job.to;
  content.cc = job.cc;
  content.subject = job.subject;
  content.date = MailDateText();
  content.text = job.message;
  content.html = job.html;
  content.attachment_path = job.attachment;
  std::string block;
  std::string error;
  if (!BuildMailBlock(content, block, error)) {
    Info("Error   :  " + error);
    return Variant(int32_t(0));
  }
  response_.clear();
  mail_progress_ = true;
  if (QueueData(Variant(block), SckGeneric, index, false) < 0 || !self) return Variant(int32_t(0));
  // The block leaves through the send loop; a peer that stops taking bytes for a minute ends it.
  int64_t last_progress = SteadyMs();
  double last_sent = BytesSent(index);
  PumpUntil(
      [&] {
        Slot* slot = SlotAt(index);
        if (slot == nullptr || slot->fd < 0 || slot->queue.empty()) return true;
        if (BytesSent(index) != last_sent) {
          last_sent = BytesSent(index);
          last_progress = SteadyMs();
        }
        return SteadyMs() - last_progress > 60000;
      },
      24 * 3600 * 1000);
  if (!self) return Variant(int32_t(0));
  mail_progress_ = false;
  Slot* slot = SlotAt(index);
  if (slot == nullptr || slot->fd < 0 || !slot->queue.empty()) return timed_out();
  // The server's verdict on the message itself.
  if (!await({250}, job.reply_timeout_ms, index)) return Variant(int32_t(0));

  SessionCommand(index, "QUIT");
  Info("Command :  QUIT");
  if (!self) return Variant(int32_t(0));
  Info("Response:  221 Closing connection");
  if (!self) return Variant(int32_t(0));
  const int64_t elapsed = SteadyMs() - started;
  Info("Info    :  Email has been sent! (" + Format(Variant(static_cast<double>(elapsed)), "#,##0") +
       " ms taken [" + Format(Variant(Date(static_cast<double>(elapsed) / 86400000.0)), "hh:mm:ss") + "]).");
  return Variant(int32_t(1));
}

bool MyWinsock::StartTls(int32_t index, const std::string& server, const std::string& greeting) {
  const Liveness::Guard self = liveness_.Watch();
  Info("Command :  STARTTLS");
  if (!self || !SessionCommand(index, "STARTTLS")) return false;
  const ReplyStatus status = AwaitReply(index, {220}, 10000);
  if (!self) return false;
  if (status != ReplyStatus::Received) {
    Info(status == ReplyStatus::TimedOut ? kTimedOutLine
                                         : "Error   :  SMTP service error, the server did not start TLS.");
    return false;
  }
  Slot* slot = SlotAt(index);
  if (slot == nullptr || slot->fd < 0) return false;
  const uint64_t generation = slot->generation;
  // No notification may read the socket while the handshake owns it.
  Suspend(*slot);
  std::string error;
  std::unique_ptr<TlsChannel> channel = TlsChannel::Client(slot->fd, server, tls_ca_file_, error);
  bool done = false;
  const int64_t deadline = SteadyMs() + 10000;
  while (channel && !done) {
    const TlsChannel::Status step = channel->Handshake(error);
    if (step == TlsChannel::Status::Done) {
      done = true;
      break;
    }
    if (step == TlsChannel::Status::Failed) break;
    if (SteadyMs() >= deadline) {
      error = "the TLS handshake timed out";
      break;
    }
    app_.DoEvents();
    if (!self) return false;
    if (!StillThere(*slot, generation)) return false;
    WaitForSockets(10, slot->fd, step == TlsChannel::Status::WantRead ? POLLIN : POLLOUT);
  }
  if (!done) {
    Info("Error   :  Cannot encrypt the connection to " + server + ": " + error);
    return false;
  }
  slot->tls = std::move(channel);
  Arm(*slot, kSckMaskCommand);
  Info("Info    :  Connection encrypted (" + slot->tls->Description() + ")");
  if (!self) return false;
  // What the server said before TLS no longer counts: greet it again over the encrypted session.
  Info("Command :  EHLO " + greeting);
  if (!self || !SessionCommand(index, "EHLO " + greeting)) return false;
  const ReplyStatus again = AwaitReply(index, {250}, 10000);
  if (!self) return false;
  if (again != ReplyStatus::Received) {
    Info(kTimedOutLine);
    return false;
  }
  return true;
}

}  // namespace corvana
