/*
 * Implements the base DataConnection: the connection string's parsing and rebuilding, the open and
 * closed state, and the rule that hides passwords. Setting ConnectionString parses the text into
 * an ordered list of key and value pairs; ConnectionSetting looks keys up there without regard to
 * case, and the getter reassembles the list, quoting values that need it. Open may replace the
 * string and adds User ID and Password; Close drops password keys unless Persist Security Info was
 * true. Execute and OpenSchema check the state and then refuse, and OpenRecordset accepts only a
 * path to an existing regular file.
 */
#include <corvana/data/recordset/connection.h>

#include <filesystem>

#include <corvana/data/recordset/recordset.h>
#include <corvana/data/recordset/recordset_table.h>

namespace corvana {

namespace {

using recordset_detail::CompareTextNoCase;

// Only spaces and tabs count as blanks here.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsPasswordKey(std::string_view key) {
  return CompareTextNoCase(key, "Password") == 0 || CompareTextNoCase(key, "Pwd") == 0;
}

// "Key=Value;Key2=\"quoted; value\";Key3={braced}": values may be quoted with "..." or '...'
// (the quote doubled inside) or braced {...} ("}}" inside), so that they can hold ';'.
std::vector<std::pair<std::string, std::string>> ParseConnectionString(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> settings;
  size_t i = 0;
  while (i < text.size()) {
    const size_t eq = text.find('=', i);
    const size_t semi = text.find(';', i);
    // No '=' before the next ';' means the segment has no key. Blank segments such as ";;" or a
    // trailing ';' are skipped; anything else is an error.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      if (!Trim(text.substr(i, semi == std::string_view::npos ? std::string_view::npos : semi - i)).empty()) {
        ThrowAdoError(adErrInvalidArgument, "ConnectionString", "a setting without '='");
      }
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    const std::string key(Trim(text.substr(i, eq - i)));
    if (key.empty()) ThrowAdoError(adErrInvalidArgument, "ConnectionString", "a setting without a name");
    i = eq + 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string value;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'' || text[i] == '{')) {
      const char open = text[i];
      const char close = open == '{' ? '}' : open;
      ++i;
      for (;;) {
        if (i >= text.size()) ThrowAdoError(adErrInvalidArgument, "ConnectionString", "unclosed quote in '" + key + "'");
        if (text[i] == close) {
          // A doubled closing character is a literal one: {a}}b} reads as a}b.
          if (i + 1 < text.size() && text[i + 1] == close) {
            value += close;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      // After the closing quote only blanks may come before the ';'.
      while (i < text.size() && text[i] != ';') {
        if (text[i] != ' ' && text[i] != '\t') {
          ThrowAdoError(adErrInvalidArgument, "ConnectionString", "text after the quoted value of '" + key + "'");
        }
        ++i;
      }
    } else {
      // An unquoted value runs to the next ';' and is trimmed, so it cannot hold ';'.
      const size_t end = text.find(';', i);
      value = std::string(Trim(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i)));
      i = end == std::string_view::npos ? text.size() : end;
    }
    if (i < text.size()) ++i;  // the ';'
    bool replaced = false;
    // The first position is kept with the last value: "a=1;A=2" yields one setting, a=2.
    for (auto& [k, v] : settings) {
      if (CompareTextNoCase(k, key) == 0) {
        v = value;  // a repeated keyword: the last one counts
        replaced = true;
      }
    }
    if (!replaced) settings.emplace_back(key, std::move(value));
  }
  return settings;
}

std::string QuoteValue(const std::string& value) {
  // The value goes out bare when parsing it back would return it unchanged: no delimiter or quote
  // characters and no blanks at its ends.
  if (value.find_first_of(";\"'{}=") == std::string::npos && Trim(value).size() == value.size()) return value;
  // Double quotes are used unless the value holds one; the chosen quote is doubled inside, so a
  // value holding both still parses back whole.
  const char quote = value.find('"') == std::string::npos ? '"' : '\'';
  std::string out(1, quote);
  for (char c : value) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

bool IsTrue(std::string_view value) {
  // "True" or "Yes" in any case, or exactly "1"; anything else, the empty string included, is
  // false.
  return CompareTextNoCase(value, "True") == 0 || CompareTextNoCase(value, "Yes") == 0 || value == "1";
}

}  // namespace

void DataConnection::RequireOpen(std::string_view operation) const {
  if (!open_) ThrowAdoError(adErrInvalidConnection, operation);
}

void DataConnection::ConnectionString(std::string_view value) {
  if (open_) ThrowAdoError(adErrObjectOpen, "ConnectionString");
  settings_ = ParseConnectionString(value);
  // Both flags are re-read from the new string, but a string without Provider keeps the provider
  // set earlier.
  persistSecurityInfo_ = IsTrue(ConnectionSetting("Persist Security Info"));
  const std::string provider = ConnectionSetting("Provider");
  if (!provider.empty()) provider_ = provider;
}

std::string DataConnection::ConnectionString() const {
  std::string out;
  for (const auto& [key, value] : settings_) {
    // Password keys are left out only while open and not persisted; before Open they still show.
    if (open_ && !persistSecurityInfo_ && IsPasswordKey(key)) continue;
    if (!out.empty()) out += ';';
    out += key;
    out += '=';
    out += QuoteValue(value);
  }
  return out;
}

std::string DataConnection::ConnectionSetting(std::string_view keyword) const {
  for (const auto& [key, value] : settings_) {
    if (CompareTextNoCase(key, keyword) == 0) return value;
  }
  return {};
}

void DataConnection::Provider(std::string_view value) {
  if (open_) ThrowAdoError(adErrObjectOpen, "Provider");
  provider_ = std::string(value);
}

void DataConnection::Open(std::string_view connectionString, std::string_view userId, std::string_view password, int32_t) {
  if (open_) ThrowAdoError(adErrObjectOpen, "Open");
  // An empty argument keeps the settings already made.
  if (!connectionString.empty()) ConnectionString(connectionString);
  // Replaces the value of the first key that matches in any case, else appends the pair.
  auto set = [&](std::string_view key, std::string_view value) {
    for (auto& [k, v] : settings_) {
      if (CompareTextNoCase(k, key) == 0) {
        v = std::string(value);
        return;
      }
    }
    settings_.emplace_back(std::string(key), std::string(value));
  };
  if (!userId.empty()) set("User ID", userId);
  if (!password.empty()) set("Password", password);
  // The base class makes no connection; opening only records the settings.
  open_ = true;
}

void DataConnection::Close() {
  if (!open_) ThrowAdoError(adErrObjectClosed, "Close");
  open_ = false;
  // Dropping the keys here is what makes the password unavailable to ConnectionSetting after
  // Close.
  if (!persistSecurityInfo_) std::erase_if(settings_, [](const auto& s) { return IsPasswordKey(s.first); });
}

std::shared_ptr<Recordset> DataConnection::Execute(std::string_view, int32_t*, int32_t) {
  // The state check comes first, so a closed connection reports that error rather than the missing
  // feature.
  RequireOpen("Execute");
  ThrowAdoError(adErrFeatureNotAvailable, "Execute", "this connection has no query engine");
}

std::shared_ptr<Recordset> DataConnection::OpenSchema(SchemaEnum, const Variant&) {
  RequireOpen("OpenSchema");
  ThrowAdoError(adErrFeatureNotAvailable, "OpenSchema", "this connection has no schema");
}

void DataConnection::OpenRecordset(Recordset& recordset, std::string_view source, CursorTypeEnum cursorType,
                               LockTypeEnum lockType, int32_t) {
  RequireOpen("Recordset.Open");
  std::error_code ec;
  // The error_code overload turns a missing or unreadable path into false instead of throwing.
  if (!std::filesystem::is_regular_file(std::filesystem::path(source), ec)) {
    ThrowAdoError(adErrFeatureNotAvailable, "Recordset.Open", "this connection can only open saved recordset files");
  }
  // The source is passed on as a file name with adCmdFile.
  recordset.Open(Variant(source), nullptr, cursorType, lockType, adCmdFile);
}

}  // namespace corvana
