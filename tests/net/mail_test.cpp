// Mail: the message block on its own, and whole sessions against an aiosmtpd server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <corvana/net/mail_message.h>
#include "net_fixture.h"
#include "netns.h"
#include <corvana/util/base64.h>

namespace corvana {
namespace {

using nettest::PeerProcess;
using nettest::ReadFile;
using nettest::TempDir;
using nettest::WriteFile;

// Splits on CR LF only, so a bare LF stays inside a line; a trailing CR LF adds no empty last
// entry, while "a\r\n\r\nb" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// --- addresses and texts ---

TEST(MailAddresses, ListsSplitAtSemicolonsAndMailboxesComeFromAngleBrackets) {
  // Entries are trimmed and empty ones between semicolons are dropped.
  EXPECT_EQ(SplitAddressList(" a@x.org ; Bob <b@y.org>;;"), (std::vector<std::string>{"a@x.org", "Bob <b@y.org>"}));
  EXPECT_TRUE(SplitAddressList("").empty());
  const std::pair<const char*, const char*> mailboxes[] = {
      {"a@x.org", "a@x.org"}, {"Bob <b@y.org>", "b@y.org"}, {"\"Doe, J\" < j@d.org >", "j@d.org"}, {"<c@z>", "c@z"}};
  for (const auto& [entry, mailbox] : mailboxes) EXPECT_EQ(MailboxOf(entry), mailbox) << entry;
  // The HELO name is the mailbox's local part, taken from the angle brackets when they are
  // present.
  EXPECT_EQ(HeloNameOf("john@example.com"), "john");
  EXPECT_EQ(HeloNameOf("John Smith <jsmith@example.com>"), "jsmith");
}

TEST(MailAddresses, MailboxesThatCouldAlterTheDialogueAreUnsafe) {
  // Empty mailboxes, line breaks, spaces, tabs and angle brackets are all refused.
  for (const char* bad : {"", "a@b\r\nRCPT TO:<x@y>", "a b@c", "a<b@c", "a@b>", "tab\t@x"})
    EXPECT_FALSE(IsSafeMailbox(bad)) << bad;
  for (const char* good : {"a@b", "first.last+tag@sub.example.org"}) EXPECT_TRUE(IsSafeMailbox(good)) << good;
}

TEST(MailTexts, TheDateHeaderIsRfc5322InLocalTime) {
  // TZ is saved so it can be restored after the test; both zones format the same instant,
  // 1700000000.
  const char* old_tz = std::getenv("TZ");
  const std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(MailDateText(1700000000), "Tue, 14 Nov 2023 22:13:20 +0000");
  setenv("TZ", "EST5", 1);
  tzset();
  EXPECT_EQ(MailDateText(1700000000), "Tue, 14 Nov 2023 17:13:20 -0500");
  // Restoring or removing TZ and calling tzset keeps the change from reaching other tests.
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(MailTexts, AttachmentNamesAreTheFilesOwnNameQuotedSafely) {
  // The name is the last path part after either separator; quotes are escaped, CR and LF removed,
  // and non-ASCII names become a UTF-8 base64 encoded word.
  const std::pair<const char*, const char*> rows[] = {
      {"/tmp/out/report 1.pdf", "report 1.pdf"},
      {"C:\\docs\\x.txt", "x.txt"},
      {"/tmp/say \"hi\".txt", "say \\\"hi\\\".txt"},
      {"/tmp/bad\r\nname.txt", "badname.txt"},
      {"/tmp/r\xC3\xA9sum\xC3\xA9.txt", "=?UTF-8?B?csOpc3Vtw6kudHh0?="},
  };
  for (const auto& [path, name] : rows) {
    EXPECT_EQ(AttachmentContentName(path), name) << path;
    EXPECT_EQ(AttachmentFileName(path), name) << path;
  }
}

TEST(MailTexts, LineEndsBecomeCrLfAndLeadingDotsAreDoubled) {
  // Bare LF and bare CR each become CR LF, and each line that starts with a dot gets a second dot.
  EXPECT_EQ(NormalizeAndStuff(".start\nmid\r\n.\r\nend\r.x"), "..start\r\nmid\r\n..\r\nend\r\n..x");
  // HeaderText replaces CR and LF each with a space, so a header value cannot start a new header
  // line.
  EXPECT_EQ(HeaderText("Hi\r\nBcc: someone@x"), "Hi  Bcc: someone@x");
  EXPECT_EQ(EncodedHeaderText("Gr\xC3\xBC\xC3\x9F"
                              "e"),
            "=?UTF-8?B?R3LDvMOfZQ==?=");
}

// A fixed date keeps built blocks identical from run to run.
MailContent SampleContent() {
  MailContent c;
  c.originating_ip = "127.0.0.1";
  c.sender_mailbox = "me@here.org";
  c.priority = 2;
  c.mailer = "Corvana 2007, Build 12.24.0.";
  c.from = "Me <me@here.org>";
  c.to = "you@there.org";
  c.subject = "Numbers";
  c.date = "Tue, 14 Nov 2023 22:13:20 +0000";
  c.text = "Line one\n.hidden line\nlast";
  return c;
}

TEST(MailBlock, WithoutAttachmentTheHeadersAnEmptyLineAndTheTextFollowEachOther) {
  MailContent c = SampleContent();
  std::string block, error;
  ASSERT_TRUE(BuildMailBlock(c, block, error));
  // The block ends with the lone "." that closes SMTP DATA, and ".hidden line" is dot-stuffed.
  EXPECT_EQ(Lines(block), (std::vector<std::string>{
                              "X-Originating-IP: [127.0.0.1]",
                              "X-Originating-Email: [me@here.org]",
                              "X-Sender: me@here.org",
                              "X-Priority: 2",
                              "X-Mailer: Corvana 2007, Build 12.24.0.",
                              "From: Me <me@here.org>",
                              "To: you@there.org",
                              "Subject: Numbers",
                              "Date: Tue, 14 Nov 2023 22:13:20 +0000",
                              "",
                              "Line one",
                              "..hidden line",
                              "last",
                              ".",
                          }));
}

// HTML text with non-ASCII bytes gets an HTML content type in UTF-8 and 8bit transfer encoding.
TEST(MailBlock, CcHtmlAndNonAsciiTextGetTheirHeaders) {
  MailContent c = SampleContent();
  c.cc = "copy@there.org";
  c.html = true;
  c.text = "<p>Gr\xC3\xBC\xC3\x9F"
           "e</p>";
  std::string block, error;
  ASSERT_TRUE(BuildMailBlock(c, block, error));
  const auto lines = Lines(block);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Cc: copy@there.org"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Content-Type: text/html; charset=\"utf-8\""), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Content-Transfer-Encoding: 8bit"), lines.end());
}

TEST(MailBlock, AnAttachmentIsAMultipartInBase64LinesOfSeventySix) {
  TempDir dir;
  std::string bytes(5000, '\0');
  std::mt19937 rng(3);
  for (char& b : bytes) b = static_cast<char>(rng());
  const std::string path = dir.File("data.bin");
  WriteFile(path, bytes);
  MailContent c = SampleContent();
  c.attachment_path = path;
  std::string block, error;
  ASSERT_TRUE(BuildMailBlock(c, block, error)) << error;
  const auto lines = Lines(block);
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  const auto mime = at("MIME-Version: 1.0");
  ASSERT_LT(size_t(mime), lines.size());
  // The boundary text is fixed, and the close marker "--simpleboundary--" is found after the
  // base64 lines.
  EXPECT_EQ(lines[size_t(mime) + 1], "Content-Type: multipart/mixed; boundary =\"simpleboundary\"");
  EXPECT_EQ(lines[size_t(mime) + 2], "");
  EXPECT_EQ(lines[size_t(mime) + 3], "This is a multi-part message in MIME format.");
  EXPECT_EQ(lines[size_t(mime) + 5], "--simpleboundary");
  EXPECT_EQ(lines[size_t(mime) + 6], "Content-Type: text/plain; charset=\"iso-8859-1\"");
  EXPECT_EQ(lines[size_t(mime) + 7], "Content-Transfer-Encoding: 7bit");
  const auto part = at("Content-Type: application/octet-stream; name=\"data.bin\"");
  ASSERT_LT(size_t(part), lines.size());
  EXPECT_EQ(lines[size_t(part) - 1], "--simpleboundary");
  EXPECT_EQ(lines[size_t(part) + 1], "Content-Transfer-Encoding: base64");
  EXPECT_EQ(lines[size_t(part) + 2], "Content-Disposition: attachment; filename=\"data.bin\"");
  EXPECT_EQ(lines[size_t(part) + 3], "");
  std::string encoded;
  size_t i = size_t(part) + 4;
  // Base64 lines run up to the closing boundary, each at most 76 characters, and decode back to
  // the file's bytes.
  for (; i < lines.size() && lines[i] != "--simpleboundary--"; ++i) {
    EXPECT_LE(lines[i].size(), 76u);
    encoded += lines[i];
  }
  EXPECT_EQ(Base64DecodeToString(encoded), bytes);
  // Only the closing boundary and the final "." follow the encoded lines.
  ASSERT_EQ(i + 2, lines.size());
  EXPECT_EQ(lines.back(), ".");
}

TEST(MailBlock, AMissingAttachmentIsAnError) {
  MailContent c = SampleContent();
  c.attachment_path = "/nonexistent/file.bin";
  std::string block, error;
  EXPECT_FALSE(BuildMailBlock(c, block, error));
  // The error names the missing path.
  EXPECT_NE(error.find("/nonexistent/file.bin"), std::string::npos);
}

// --- sessions ---

// What the server recorded of one message.
struct Received {
  // Envelope sender, recipients, login and TLS use as the server wrote them, one item per line.
  std::string envelope;
  std::string content;
};

// SetUp only checks for aiosmtpd; each test starts its own server with StartServer, so options
// such as TLS or another namespace can differ.
class MailServerTest : public nettest::NetTest {
 protected:
  static constexpr const char* kUser = "mailuser";
  static constexpr const char* kPassword = "S3cret-pa55";

  void SetUp() override {
    if (!nettest::PythonHasModule("aiosmtpd")) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  }

  // Starts the server; with TLS it gets a certificate for 127.0.0.1 from a CA in the temp folder.
  void StartServer(bool tls = false, const std::string& host = "127.0.0.1", int port = 0,
                   const std::string& netns = {}) {
    std::vector<std::string> argv;
    // Inside a network namespace the server runs through the ip tool's "netns exec"; network_ip_
    // must be set first.
    if (!netns.empty()) argv = {network_ip_, "netns", "exec", netns};
    argv.insert(argv.end(), {nettest::SystemPython(), nettest::SourceDir() + "/tests/net/peers/smtp_server.py",
                             "--host", host, "--port", std::to_string(port), "--user", kUser, "--password",
                             kPassword, "--out", dir.Path()});
    if (tls) {
      const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                              "-subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
                              dir.File("key.pem") + " -out " + dir.File("cert.pem") + " >/dev/null 2>&1";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << "openssl could not make a certificate";
      argv.insert(argv.end(), {"--cert", dir.File("cert.pem"), "--key", dir.File("key.pem")});
    }
    std::string failure;
    port_ = peer.Start(argv, failure);
    ASSERT_NE(port_, 0) << failure;
  }

  // Reads message-1, message-2 and so on until the first missing .env file, so messages come in
  // the server's numbering order.
  std::vector<Received> Messages() const {
    std::vector<Received> out;
    for (int n = 1;; ++n) {
      const std::string base = dir.File("message-" + std::to_string(n));
      if (access((base + ".env").c_str(), R_OK) != 0) break;
      out.push_back({ReadFile(base + ".env"), ReadFile(base + ".eml")});
    }
    return out;
  }

  Variant SendX(const std::string& to, const std::string& cc = "", const std::string& bcc = "",
                const std::string& text = "Hello.", const std::string& attachment = "",
                const std::string& password = kPassword, const std::string& server = "127.0.0.1") {
    // Every mail has the same sender, subject and high priority; the remaining parameters vary per
    // test.
    return client.SendMailX(server, kUser, password, "Sender <sender@corvana.test>", to, "Test mail", text, xpHigh,
                            false, attachment, cc, bcc, port_);
  }

  // Transcript lines without the server's reply texts, which depend on the server.
  std::vector<std::string> Commands() const {
    // Unlike the FTP helper, the prefix stays and error lines are kept too.
    std::vector<std::string> out;
    for (const std::string& l : client_log.mail_info)
      if (l.rfind("Command :  ", 0) == 0 || l.rfind("Error", 0) == 0) out.push_back(l);
    return out;
  }

  TempDir dir;
  PeerProcess peer;
  int port_ = 0;
  std::string network_ip_;
};

TEST_F(MailServerTest, AnAuthenticatedMailReachesTheServerWithEveryRecipient) {
  StartServer();
  // The result is a Variant holding int32 1 on success and 0 on failure.
  EXPECT_EQ(SendX("one@corvana.test; Two <two@corvana.test>", "cc@corvana.test", "hidden@corvana.test"),
            Variant(int32_t(1)));
  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            "Command :  Open Connection to 127.0.0.1",
                            "Command :  EHLO mailuser",
                            "Command :  Sending Login Authentication...",
                            "Command :  MAIL FROM: sender@corvana.test",
                            "Command :  RCPT TO: one@corvana.test",
                            "Command :  RCPT TO: two@corvana.test",
                            "Command :  RCPT TO: cc@corvana.test",
                            "Command :  RCPT TO: hidden@corvana.test",
                            "Command :  DATA",
                            "Command :  QUIT",
                        }));
  // mail_info holds every command, response and info line in order.
  const auto& info = client_log.mail_info;
  EXPECT_EQ(info[1], "Response:  Connected to 127.0.0.1");
  ASSERT_GE(info.size(), 3u);
  EXPECT_EQ(info[info.size() - 2], "Response:  221 Closing connection");
  EXPECT_EQ(info.back().rfind("Info    :  Email has been sent! (", 0), 0u) << info.back();
  EXPECT_NE(info.back().find(" ms taken [00:00:0"), std::string::npos) << info.back();
  // Every command is followed by the reply it waited for.
  for (size_t i = 0; i + 1 < info.size(); ++i)
    if (info[i].rfind("Command :  RCPT", 0) == 0) EXPECT_EQ(info[i + 1].rfind("Response:  250", 0), 0u);

  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  // Bcc recipients get a RCPT TO like the others, in To, Cc, Bcc order.
  EXPECT_EQ(messages[0].envelope,
            "from sender@corvana.test\nto one@corvana.test\nto two@corvana.test\nto cc@corvana.test\n"
            "to hidden@corvana.test\nlogin mailuser\ntls no\n");
  const auto lines = Lines(messages[0].content);
  EXPECT_EQ(lines[0], "X-Originating-IP: [127.0.0.1]");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Cc: cc@corvana.test"), lines.end());
  // A Bcc address must never show up as a header in the delivered content.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Bcc: hidden@corvana.test"), lines.end());
  // SendMailX writes its own X-Mailer text, unlike the one in SampleContent.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "X-Mailer: Corvana2006, Build 11.24.0.0"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "X-Priority: 2"), lines.end());
  EXPECT_FALSE(client.Busy());
}

TEST_F(MailServerTest, ThePasswordNeverAppearsInTheTranscript) {
  StartServer();
  ASSERT_EQ(SendX("one@corvana.test"), Variant(int32_t(1)));
  const std::string transcript = client_log.Transcript();
  // AUTH LOGIN sends the password in base64, so both forms are searched for.
  EXPECT_EQ(transcript.find(kPassword), std::string::npos);
  EXPECT_EQ(transcript.find(Base64Encode(std::string_view(kPassword))), std::string::npos);
  for (const std::string& text : client_log.error_texts) EXPECT_EQ(text.find(kPassword), std::string::npos);
}

TEST_F(MailServerTest, AnEmptyCcWritesNoCcLineAndSendsNoExtraRecipient) {
  StartServer();
  ASSERT_EQ(SendX("one@corvana.test"), Variant(int32_t(1)));
  int rcpt = 0;
  for (const std::string& l : Commands()) rcpt += l.rfind("Command :  RCPT", 0) == 0;
  EXPECT_EQ(rcpt, 1);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].content.find("\r\nCc:"), std::string::npos);
}

TEST_F(MailServerTest, TextLinesStartingWithADotArriveUnchanged) {
  StartServer();
  // Dot lines, a lone dot and a line already starting with two dots must survive stuffing and the
  // server's unstuffing.
  const std::string text = ".first\r\n.\r\nmiddle\n..two dots\nend";
  ASSERT_EQ(SendX("one@corvana.test", "", "", text), Variant(int32_t(1)));
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string& content = messages[0].content;
  const size_t body = content.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos);
  // Bare LF becomes CR LF and the body gains a final CR LF before the closing dot.
  EXPECT_EQ(content.substr(body + 4), ".first\r\n.\r\nmiddle\r\n..two dots\r\nend\r\n");
}

TEST_F(MailServerTest, AnAttachmentArrivesAsItsBytes) {
  StartServer();
  std::string bytes(200000, '\0');
  std::mt19937 rng(11);
  for (char& b : bytes) b = static_cast<char>(rng());
  WriteFile(dir.File("photo.jpg"), bytes);
  ASSERT_EQ(SendX("one@corvana.test", "", "", "See attached.", dir.File("photo.jpg")), Variant(int32_t(1)));
  // Attachment sends report progress, ending at 100.
  EXPECT_FALSE(client_log.mail_progress.empty());
  EXPECT_EQ(client_log.mail_progress.back(), 100);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string& content = messages[0].content;
  const std::string marker = "filename=\"photo.jpg\"\r\n\r\n";
  const size_t start = content.find(marker);
  ASSERT_NE(start, std::string::npos);
  const size_t end = content.find("--simpleboundary--", start);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(Base64DecodeToString(content.substr(start + marker.size(), end - start - marker.size())), bytes);
}

TEST_F(MailServerTest, AWrongPasswordEndsTheSessionWithoutSending) {
  StartServer();
  EXPECT_EQ(SendX("one@corvana.test", "", "", "x", "", "wrong"), Variant(int32_t(0)));
  ASSERT_FALSE(client_log.mail_info.empty());
  EXPECT_EQ(client_log.mail_info.back().rfind("Error   :  SMTP service error, the server refused: 535", 0), 0u)
      << client_log.mail_info.back();
  EXPECT_TRUE(Messages().empty());
  const auto commands = Commands();
  // After the 535 refusal the session stops before MAIL FROM.
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "Command :  MAIL FROM: sender@corvana.test"), commands.end());
  EXPECT_FALSE(client.Busy());
  // The slot may already be gone; if it is still there it must be closed.
  EXPECT_EQ(client.SlotCount() > 0 ? client.State(0) : SckDisconnected, SckDisconnected);
}

TEST_F(MailServerTest, AddressesWithLineBreaksAreRefusedBeforeConnecting) {
  StartServer();
  EXPECT_EQ(SendX("one@corvana.test\r\nRCPT TO: evil@corvana.test"), Variant(int32_t(0)));
  // The CR LF in the recipient would add a RCPT command; the check runs before any slot is made.
  EXPECT_EQ(client.SlotCount(), 0) << "nothing was connected";
  ASSERT_EQ(client_log.mail_info.size(), 1u);
  EXPECT_EQ(client_log.mail_info[0].rfind("Error   :  Invalid recipient address", 0), 0u);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MailServerTest, AServerOfferingStartTlsGetsTheLoginEncrypted) {
  StartServer(/*tls=*/true);
  client.TlsCAFile(dir.File("cert.pem"));
  // An attachment makes the block span many TLS records.
  std::string bytes(300000, '\0');
  std::mt19937 rng(5);
  for (char& b : bytes) b = static_cast<char>(rng());
  WriteFile(dir.File("over-tls.bin"), bytes);
  ASSERT_EQ(SendX("one@corvana.test", "", "", "Encrypted.", dir.File("over-tls.bin")), Variant(int32_t(1)))
      << client_log.Transcript();
  const auto commands = Commands();
  ASSERT_GE(commands.size(), 4u);
  // EHLO is sent again after STARTTLS, and the login only follows inside the encrypted connection.
  EXPECT_EQ(commands[1], "Command :  EHLO mailuser");
  EXPECT_EQ(commands[2], "Command :  STARTTLS");
  EXPECT_EQ(commands[3], "Command :  EHLO mailuser");
  EXPECT_EQ(commands[4], "Command :  Sending Login Authentication...");
  bool encrypted = false;
  for (const auto& l : client_log.mail_info) encrypted |= l.rfind("Info    :  Connection encrypted (TLS", 0) == 0;
  EXPECT_TRUE(encrypted);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  // The server records that the login used TLS.
  EXPECT_NE(messages[0].envelope.find("login mailuser\ntls yes\n"), std::string::npos);
  const std::string& content = messages[0].content;
  const std::string marker = "filename=\"over-tls.bin\"\r\n\r\n";
  const size_t start = content.find(marker);
  ASSERT_NE(start, std::string::npos);
  const size_t end = content.find("--simpleboundary--", start);
  EXPECT_EQ(Base64DecodeToString(content.substr(start + marker.size(), end - start - marker.size())), bytes);
}

TEST_F(MailServerTest, AnUntrustedCertificateStopsTheSessionBeforeTheLogin) {
  StartServer(/*tls=*/true);
  // Without TlsCAFile the self-signed certificate is not accepted and nothing is sent.
  EXPECT_EQ(SendX("one@corvana.test"), Variant(int32_t(0)));
  ASSERT_FALSE(client_log.mail_info.empty());
  EXPECT_EQ(client_log.mail_info.back().rfind("Error   :  Cannot encrypt the connection to 127.0.0.1: the server's "
                                              "certificate was not accepted",
                                              0),
            0u)
      << client_log.mail_info.back();
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MailServerTest, TheControlIsBusyWhileAMailIsSent) {
  StartServer();
  int32_t connect_result = 0;
  int32_t send_result = 0;
  bool tried = false;
  // Runs once, when DATA is logged: while the mail is under way Connect and SendData on the same
  // control return -1 and report error 10037.
  client.on.SendMailInfo += [&](std::string& line) {
    if (tried || line.rfind("Command :  DATA", 0) != 0) return;
    tried = true;
    EXPECT_TRUE(client.Busy());
    connect_result = client.Connect("127.0.0.1", port_);
    send_result = client.SendData(Variant("x"), SckGeneric, 0);
  };
  ASSERT_EQ(SendX("one@corvana.test"), Variant(int32_t(1)));
  EXPECT_TRUE(tried);
  EXPECT_EQ(connect_result, -1);
  EXPECT_EQ(send_result, -1);
  EXPECT_TRUE(client_log.HasError(10037));
  EXPECT_FALSE(client.Busy());
}

TEST_F(MailServerTest, AHandlerMayDestroyTheControlInTheMiddleOfASession) {
  StartServer();
  for (const char* stop_at : {"Response:  Connected", "Command :  RCPT", "Command :  DATA", "Command :  QUIT"}) {
    auto mailer = std::make_unique<MyWinsock>(app);
    bool destroyed = false;
    // Destroys the control from its own event at each stop point; the "mailer" check stops a
    // second reset.
    mailer->on.SendMailInfo += [&](std::string& line) {
      if (line.rfind(stop_at, 0) == 0 && mailer) {
        mailer.reset();
        destroyed = true;
      }
    };
    const Variant result = mailer->SendMailX("127.0.0.1", kUser, kPassword, "s@corvana.test", "one@corvana.test",
                                             "Gone", "Text", xpNormal, false, "", "", "", port_);
    EXPECT_TRUE(destroyed) << stop_at;
    // SendMailX must return 0 when its control goes away in the middle.
    EXPECT_EQ(result, Variant(int32_t(0))) << stop_at;
  }
}

TEST_F(MailServerTest, PlainSendMailGreetsWithTheSendersNameOnPortTwentyFive) {
  // Port 25 needs root; a loopback address of its own keeps parallel runs apart.
  std::mt19937 rng(static_cast<unsigned>(getpid()));
  // A host in 127.77.x.y chosen from the process id keeps parallel runs apart.
  const std::string host = "127.77." + std::to_string(rng() % 250 + 1) + "." + std::to_string(rng() % 250 + 1);
  if (geteuid() != 0) GTEST_SKIP() << "port 25 needs root";
  StartServer(false, host, 25);
  EXPECT_EQ(client.SendMail(host, "Jane <jane@corvana.test>", "one@corvana.test", "Plain", "Body text"),
            Variant(int32_t(1)))
      << client_log.Transcript();
  const auto commands = Commands();
  ASSERT_GE(commands.size(), 2u);
  // Plain SendMail greets with HELO and the local part of the sender, and never logs in.
  EXPECT_EQ(commands[1], "Command :  HELO jane");
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "Command :  Sending Login Authentication..."), commands.end());
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].content.find("X-Mailer: Corvana 2007, Build 12.24.0.\r\n"), std::string::npos);
  EXPECT_EQ(messages[0].content.rfind("X-Originating-IP: [127.", 0), 0u);
}

TEST_F(MailServerTest, AServerThatNeverGreetsTimesOutAfterTenSeconds) {
  int port = 0;
  // This socket listens but never sends a greeting.
  nettest::RawSocket silent = nettest::RawSocket::ListenLoopback(port);
  port_ = port;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(SendX("one@corvana.test"), Variant(int32_t(0)));
  const auto waited = std::chrono::steady_clock::now() - started;
  // The wait is checked to be between 9.9 and 20 seconds.
  EXPECT_GE(waited, std::chrono::milliseconds(9900));
  EXPECT_LT(waited, std::chrono::seconds(20));
  ASSERT_FALSE(client_log.mail_info.empty());
  EXPECT_EQ(client_log.mail_info.back(), "Error   :  SMTP service error, timed out while waiting for response.");
}

TEST_F(MailServerTest, NobodyListeningIsACannotConnect) {
  int port = 0;
  { nettest::RawSocket probe = nettest::RawSocket::ListenLoopback(port); }
  port_ = port;
  EXPECT_EQ(SendX("one@corvana.test"), Variant(int32_t(0)));
  EXPECT_EQ(client_log.mail_info, (std::vector<std::string>{"Command :  Open Connection to 127.0.0.1",
                                                            "Error   :  Cannot connect to 127.0.0.1"}));
  EXPECT_TRUE(client_log.HasError(10061));
}

TEST_F(MailServerTest, NoPlainLoginToAServerOutsideTheLoopbackNetwork) {
  // The server runs in the host namespace of a test network, and each send runs in the client
  // namespace, so the server is not on loopback.
  nettest::TestNetwork network;
  if (!network.Ready()) GTEST_SKIP() << "no test network: " << network.Reason();
  network_ip_ = network.IpPath();
  StartServer(false, nettest::TestNetwork::kHost, 2525, network.HostNamespace());
  struct Outcome {
    Variant result;
    std::vector<std::string> transcript;
  };
  auto send = [&](bool allow) {
    Outcome outcome;
    EXPECT_TRUE(network.InClient([&] {
      Application app(nettest::RealClockDesktop());
      MyWinsock mailer(app);
      mailer.AllowPlainAuth(allow);
      mailer.on.SendMailInfo += [&](std::string& line) { outcome.transcript.push_back(line); };
      outcome.result = mailer.SendMailX(nettest::TestNetwork::kHost, kUser, kPassword, "s@corvana.test",
                                        "one@corvana.test", "Remote", "Text", xpNormal, false, "", "", "", port_);
    }));
    return outcome;
  };
  // With plain login not allowed, an unencrypted session to that host stops before the login and
  // no mail arrives.
  const Outcome refused = send(false);
  EXPECT_EQ(refused.result, Variant(int32_t(0)));
  ASSERT_FALSE(refused.transcript.empty());
  EXPECT_EQ(refused.transcript.back().rfind("Error   :  Login refused: 198.18.3.2 offers no encryption", 0), 0u)
      << refused.transcript.back();
  EXPECT_TRUE(Messages().empty());

  // Allowing plain login lets the same session through, so one message is stored.
  const Outcome allowed = send(true);
  EXPECT_EQ(allowed.result, Variant(int32_t(1)));
  EXPECT_EQ(Messages().size(), 1u);
}

}  // namespace
}  // namespace corvana
