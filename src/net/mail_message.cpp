/*
 * Builds the parts of an outgoing SMTP message: it parses address lists, derives the greeting
 * name, makes header values fit on one line or encodes them, and assembles the DATA block.
 * BuildMailBlock collects the headers through a local line helper and passes header text, body
 * text and part headers through NormalizeAndStuff, which makes line ends CR LF and doubles leading
 * dots. An attachment is streamed in pieces through a MIME Base64 encoder that appends straight to
 * the block. The helpers in the anonymous namespace shape attachment names into quoted or encoded
 * parameter values.
 */
#include <corvana/net/mail_message.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <corvana/util/base64.h>

namespace corvana {

namespace {

constexpr std::string_view kBoundary = "simpleboundary";

// Only spaces and tabs are trimmed; CR, LF and other whitespace stay.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The whole text becomes one Base64 encoded word with the UTF-8 charset.
std::string EncodedWord(std::string_view utf8) { return "=?UTF-8?B?" + Base64Encode(utf8) + "?="; }

std::string BaseName(std::string_view path) {
  // Both slash kinds separate folders, so "C:\a\b.txt" and "/a/b.txt" both give "b.txt". A path
  // ending in a slash gives an empty name.
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Control characters are removed first. A name that still has non-ASCII bytes becomes an encoded
// word without escaping; an ASCII name has each quote and backslash prefixed with a backslash, so
// a"b becomes a\"b.
std::string QuotedParameter(std::string_view path) {
  std::string name;
  for (char c : BaseName(path)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) continue;
    name.push_back(c);
  }
  if (!IsAscii(name)) return EncodedWord(name);
  std::string quoted;
  for (char c : name) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted;
}

}  // namespace

// The condition start <= size lets the text after the last ";" be examined even when it is empty.
// For example, "a;;b;" gives {"a", "b"}.
std::vector<std::string> SplitAddressList(std::string_view list) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view entry = Trim(list.substr(start, end - start));
    if (!entry.empty()) entries.emplace_back(entry);
    start = end + 1;
  }
  return entries;
}

// The last ">" closes the address, and a missing ">" means the address runs to the end. For
// example, "B <b@y>" gives "b@y", and "x@y" with no "<" gives "x@y".
std::string MailboxOf(std::string_view entry) {
  const size_t open = entry.find('<');
  if (open == std::string_view::npos) return std::string(Trim(entry));
  std::string_view inner = entry.substr(open + 1);
  const size_t close = inner.rfind('>');
  if (close != std::string_view::npos) inner = inner.substr(0, close);
  return std::string(Trim(inner));
}

bool IsSafeMailbox(std::string_view mailbox) {
  // An empty mailbox and one longer than 254 bytes are both refused.
  if (mailbox.empty() || mailbox.size() > 254) return false;
  return std::none_of(mailbox.begin(), mailbox.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F || c == '<' || c == '>';
  });
}

std::string HeloNameOf(std::string_view from) {
  std::string_view source = from;
  if (const size_t open = from.find('<'); open != std::string_view::npos) source = from.substr(open + 1);
  const size_t at = source.find('@');
  return std::string(Trim(source.substr(0, at)));
}

std::string MailDateText(std::time_t when) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  // localtime_r fills tm_gmtoff with the local offset east of UTC in seconds.
  localtime_r(&when, &local);
  // The offset is printed as a sign followed by hours and minutes; -330 minutes prints as "-0530".
  const long offset_minutes = local.tm_gmtoff / 60;
  const long magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday],
                local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                local.tm_sec, offset_minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

std::string MailDateText() { return MailDateText(std::time(nullptr)); }

std::string AttachmentContentName(std::string_view path) { return QuotedParameter(path); }
std::string AttachmentFileName(std::string_view path) { return QuotedParameter(path); }

// Each CR and each LF becomes its own blank, so a CR LF pair turns into two blanks.
std::string HeaderText(std::string_view value) {
  std::string out(value);
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

// Line breaks are replaced before the ASCII check, so an encoded word never contains a raw CR or
// LF.
std::string EncodedHeaderText(std::string_view value) {
  const std::string line = HeaderText(value);
  return IsAscii(line) ? line : EncodedWord(line);
}

// A lone CR, a lone LF and a CR LF pair each become exactly one CR LF. Any line that starts with
// "." gets a second dot. For example, "a\n.b\r\r\n" becomes "a\r\n..b\r\n\r\n".
std::string NormalizeAndStuff(std::string_view text) {
  std::string out;
  // The reservation adds about one extra byte per 32 for the CRs and dots that may be inserted.
  out.reserve(text.size() + text.size() / 32 + 4);
  // The text starts at the beginning of a line, so a leading "." is doubled too.
  bool line_start = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
      line_start = true;
      continue;
    }
    if (line_start && c == '.') out.push_back('.');
    out.push_back(c);
    line_start = false;
  }
  return out;
}

bool BuildMailBlock(const MailContent& content, std::string& block, std::string& error) {
  const bool ascii_text = IsAscii(content.text);
  std::string head;
  // Appends name, value and CR LF to head. The value is added as given, so callers pass it through
  // HeaderText where it could hold line breaks.
  auto line = [&head](std::string_view name, std::string_view value) {
    head.append(name).append(value).append("\r\n");
  };
  line("X-Originating-IP: [", content.originating_ip + "]");
  line("X-Originating-Email: [", content.sender_mailbox + "]");
  line("X-Sender: ", content.sender_mailbox);
  line("X-Priority: ", std::to_string(content.priority));
  line("X-Mailer: ", HeaderText(content.mailer));
  line("From: ", HeaderText(content.from));
  line("To: ", HeaderText(content.to));
  if (!content.cc.empty()) line("Cc: ", HeaderText(content.cc));
  line("Subject: ", EncodedHeaderText(content.subject));
  line("Date: ", content.date);

  // ASCII-only text is labelled iso-8859-1 with 7bit; anything else is labelled utf-8 with 8bit.
  const std::string text_type = std::string("text/") + (content.html ? "html;" : "plain;") + " charset=" +
                                (ascii_text ? "\"iso-8859-1\"" : "\"utf-8\"");
  const std::string text_encoding = ascii_text ? "7bit" : "8bit";
  std::string body = NormalizeAndStuff(content.text);
  // This makes sure the text ends with CR LF so that the closing "." or the next boundary starts a
  // line of its own. An empty text becomes just CR LF.
  if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0) body += "\r\n";

  if (content.attachment_path.empty()) {
    // Plain ASCII text with no attachment is sent with no MIME headers at all.
    if (content.html || !ascii_text) {
      line("MIME-Version: ", "1.0");
      line("Content-Type: ", text_type);
      line("Content-Transfer-Encoding: ", text_encoding);
    }
    // The blank line separates the headers from the body, and the final ".\r\n" ends DATA.
    block = NormalizeAndStuff(head) + "\r\n" + body + ".\r\n";
    return true;
  }

  // The file is opened before any MIME header is added, so a missing file returns false with block
  // untouched.
  std::ifstream file(content.attachment_path, std::ios::binary);
  if (!file) {
    error = "cannot read the attachment " + content.attachment_path;
    return false;
  }
  line("MIME-Version: ", "1.0");
  // The boundary is the fixed string of kBoundary; nothing checks whether it occurs in the text.
  line("Content-Type: multipart/mixed;", std::string(" boundary =\"") + std::string(kBoundary) + "\"");
  head += "\r\n";
  // The preamble line is read only by clients without MIME support.
  line("This is a multi-part message in MIME format.", "");
  head += "\r\n";
  line("--", kBoundary);
  line("Content-Type: ", text_type);
  line("Content-Transfer-Encoding: ", text_encoding);
  head += "\r\n";
  // body was already normalised, so only head goes through NormalizeAndStuff here.
  block = NormalizeAndStuff(head) + body;

  std::string part;
  part.append("--").append(kBoundary).append("\r\n");
  part.append("Content-Type: application/octet-stream; name=\"")
      .append(AttachmentContentName(content.attachment_path))
      .append("\"\r\n");
  part.append("Content-Transfer-Encoding: base64\r\n");
  part.append("Content-Disposition: attachment; filename=\"")
      .append(AttachmentFileName(content.attachment_path))
      .append("\"\r\n\r\n");
  // The part headers are normalised like the rest, which makes their line ends CR LF.
  block += NormalizeAndStuff(part);

  Base64Encoder encoder(Base64Lines::Mime);
  // The piece size is a multiple of 57 bytes, the input of one 76-character Base64 line, and a
  // multiple of 3.
  char piece[57 * 1024];
  // The last read sets failbit at end of file but still reports its bytes through gcount, so the
  // tail is encoded before the loop stops.
  while (file) {
    file.read(piece, sizeof piece);
    const std::streamsize got = file.gcount();
    if (got > 0) encoder.Update(piece, static_cast<size_t>(got), block);
  }
  // bad() separates a real read error from the normal end of file. On this path block already
  // holds the partial message.
  if (file.bad()) {
    error = "cannot read the attachment " + content.attachment_path;
    return false;
  }
  // Finish flushes the bytes the encoder still holds and the last short line.
  encoder.Finish(block);
  block.append("--").append(kBoundary).append("--\r\n");
  // Base64 lines need no dot-stuffing because the Base64 alphabet has no ".".
  block += ".\r\n";
  return true;
}

}  // namespace corvana
