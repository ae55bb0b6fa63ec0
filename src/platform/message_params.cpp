#include "platform/message_params.h"

#include <vector>

#include "platform/window.h"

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
  for (auto it = t_payloads.rbegin(); it != t_payloads.rend(); ++it) {
    if (it->value == value) {
      t_payloads.erase(std::next(it).base());
      return;
    }
  }
}

bool IsLivePayload(const void* value, const std::type_info& type, bool want_writable) {
  for (auto it = t_payloads.rbegin(); it != t_payloads.rend(); ++it)
    if (it->value == value && *it->type == type) return !(want_writable && it->is_const);
  return false;
}

}  // namespace detail

bool SetWindowText(Window& window, std::string_view text) {
  const std::string value(text);
  MessagePayload<const std::string> payload(value);
  return window.Send(WM_SETTEXT, 0, payload.Param()) != 0;
}

std::string GetWindowText(Window& window) {
  std::string value;
  MessagePayload<std::string> payload(value);
  window.Send(WM_GETTEXT, 0, payload.Param());
  return value;
}

size_t GetWindowTextLength(Window& window) { return static_cast<size_t>(window.Send(WM_GETTEXTLENGTH)); }

}  // namespace corvana
