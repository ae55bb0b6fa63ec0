// The pieces of an outgoing mail: address lists, the header texts, and the DATA block as it goes
// over the wire.
//
// Block layout (CR LF ends every line):
//   X-Originating-IP, X-Originating-Email, X-Sender, X-Priority, X-Mailer, From, To, [Cc],
//   Subject, Date headers;
//   without an attachment: MIME headers only when the text needs them (HTML, or bytes outside
//   ASCII, which are sent as UTF-8), an empty line, the text;
//   with an attachment: a multipart/mixed body with the boundary "simpleboundary": the text part
//   ("text/plain" or "text/html", iso-8859-1 and 7bit for ASCII text, utf-8 and 8bit otherwise),
//   then the file as application/octet-stream in Base64 lines of 76 characters, then the closing
//   boundary;
//   finally "." on a line of its own.
// The text's line ends are made CR LF, header values lose their line breaks (a value cannot add
// headers), and every line that starts with "." gets a second one (the receiver removes it), so
// a text line "." can never end the message early.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace corvana {

// "a@x; B <b@y>;" -> {"a@x", "B <b@y>"}: entries split at ";", trimmed, empty ones dropped.
std::vector<std::string> SplitAddressList(std::string_view list);
// The mailbox of an entry: the text between "<" and ">" (or the end) when there is a "<",
// otherwise the whole entry; trimmed.
std::string MailboxOf(std::string_view entry);
// Whether a mailbox can go into "MAIL FROM:<...>" / "RCPT TO:<...>" as it is: not empty, at most
// 254 bytes, no blanks, control characters, "<" or ">".
bool IsSafeMailbox(std::string_view mailbox);
// The greeting name of an unauthenticated session: the part of the sender before "@", taken from
// inside "<...>" when the sender has one.
std::string HeloNameOf(std::string_view from);

// The "Date:" value for a moment: "Tue, 04 Mar 2025 09:05:01 +0100" (local time, English names).
std::string MailDateText(std::time_t when);
// The same for now.
std::string MailDateText();
// The attachment's name as it appears in the Content-Type "name" parameter and in the
// Content-Disposition "filename" parameter: the file's own name (no folders), quotes and
// backslashes escaped, control characters dropped, and as an RFC 2047 encoded word when it has
// bytes outside ASCII. Both forms are the same text; both exist because headers carry it twice.
std::string AttachmentContentName(std::string_view path);
std::string AttachmentFileName(std::string_view path);

// A header value on one line: CR and LF become blanks; with bytes outside ASCII the value becomes
// an RFC 2047 encoded word (for Subject).
std::string HeaderText(std::string_view value);
std::string EncodedHeaderText(std::string_view value);

// Line ends made CR LF and lines starting with "." doubled.
std::string NormalizeAndStuff(std::string_view text);

struct MailContent {
  std::string originating_ip;
  std::string sender_mailbox;
  int priority = 3;
  std::string mailer;
  std::string from, to, cc, subject;
  std::string date;
  std::string text;
  bool html = false;
  std::string attachment_path;  // empty: no attachment
};

// The whole DATA block, ending with "." CR LF. False (and `error`) when the attachment cannot be
// read; the file is read in pieces and encoded as it is read.
bool BuildMailBlock(const MailContent& content, std::string& block, std::string& error);

}  // namespace corvana
