/*
 * Keeps this thread's stack of live message payloads, matched by address, exact type and
 * constness, and gives out process-wide numbers for registered message names. MessagePayload
 * pushes and pops entries here, and PayloadOf asks IsLivePayload. The window-text helpers wrap a
 * string in a payload for the length of one Send.
 */
#include <corvana/platform/message_params.h>

#include <map>
#include <mutex>
#include <vector>

#include <corvana/platform/error.h>
#include <corvana/platform/window.h>

namespace corvana {

namespace detail {

namespace {
struct Registration {
  const void* value;
  const std::type_info* type;
  bool is_const;
};
thread_local std::vector<Registration> t_payloads;
}  // namespace

void RegisterPayload(const void* value, const std::type_info& type, bool is_const) {
  t_payloads.push_back(Registration{value, &type, is_const});
}

void UnregisterPayload(const void* value) {
  // Only the newest entry for the address is removed, so a value wrapped twice unwinds one scope
  // at a time. std::next(it).base() is the forward iterator to that same element.
  for (auto it = t_payloads.rbegin(); it != t_payloads.rend(); ++it) {
    if (it->value == value) {
      t_payloads.erase(std::next(it).base());
      return;
    }
  }
}

bool IsLivePayload(const void* value, const std::type_info& type, bool want_writable) {
  // An entry with the same address but another type is passed over; a const registration refuses a
  // writable request.
  for (auto it = t_payloads.rbegin(); it != t_payloads.rend(); ++it)
    if (it->value == value && *it->type == type) return !(want_writable && it->is_const);
  return false;
}

}  // namespace detail

uint32_t RegisterWindowMessage(std::string_view name) {
  if (name.empty()) throw Error(kErrInvalidArgument, "Invalid procedure call or argument: a message needs a name", "RegisterWindowMessage");
  // Shared by every thread's Application: the one lock of the window system, held only for a lookup.
  static std::mutex mutex;
  static std::map<std::string, uint32_t, std::less<>> numbers;
  std::lock_guard<std::mutex> lock(mutex);
  // The lookup comes first, so a known name keeps its number even after the range is used up.
  auto it = numbers.find(name);
  if (it != numbers.end()) return it->second;
  if (numbers.size() >= 0x4000)
    throw Error(kErrInvalidArgument, "Invalid procedure call or argument: no registered message numbers are left", "RegisterWindowMessage");
  // Numbers follow registration order: the first name gets kFirstRegisteredMessage and the third
  // gets kFirstRegisteredMessage + 2.
  uint32_t number = kFirstRegisteredMessage + static_cast<uint32_t>(numbers.size());
  numbers.emplace(std::string(name), number);
  return number;
}

bool SetWindowText(Window& window, std::string_view text) {
  const std::string value(text);
  MessagePayload<const std::string> payload(value);
  return window.Send(WM_SETTEXT, 0, payload.Param()) != 0;
}

std::string GetWindowText(Window& window) {
  std::string value;
  MessagePayload<std::string> payload(value);
  // The Send's answer is ignored. The text is whatever the receiver wrote into value, and it stays
  // empty if nothing did.
  window.Send(WM_GETTEXT, 0, payload.Param());
  return value;
}

size_t GetWindowTextLength(Window& window) { return static_cast<size_t>(window.Send(WM_GETTEXTLENGTH)); }

}  // namespace corvana
