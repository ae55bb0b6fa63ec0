// Typed message payloads: how a message carries more than two numbers without handing out raw
// addresses.
//
// Some messages pass a structure or a string (WM_SETTEXT, WM_GETTEXT, EM_REPLACESEL, WM_MEASUREITEM,
// WM_DRAWITEM). The sender wraps the value in a MessagePayload for the duration of the Send and puts
// Param() into lParam; the receiver asks PayloadOf<T>(lParam), which answers only while that exact
// value is registered under type T by a live MessagePayload on this thread. A number that does not
// name a live payload of the right type (a forged lParam, a payload posted and gone before delivery,
// a const value asked for as writable) reads as nullptr, never as memory.
//
// Invariant: payloads nest like the Sends that carry them; each registration ends when its scope
// does. Lookups walk the registrations newest first, so their cost is the nesting depth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace corvana {

class Window;

namespace detail {
void RegisterPayload(const void* value, const std::type_info& type, bool is_const);
void UnregisterPayload(const void* value);
bool IsLivePayload(const void* value, const std::type_info& type, bool want_writable);
}  // namespace detail

template <class T>
class MessagePayload {
 public:
  explicit MessagePayload(T& value) : value_(&value) {
    detail::RegisterPayload(value_, typeid(T), std::is_const_v<T>);
  }
  ~MessagePayload() { detail::UnregisterPayload(value_); }
  MessagePayload(const MessagePayload&) = delete;
  MessagePayload& operator=(const MessagePayload&) = delete;

  intptr_t Param() const { return reinterpret_cast<intptr_t>(value_); }

 private:
  T* value_;
};

// The live payload of type T named by a message parameter, or nullptr. Ask for `const T` to read a
// payload registered either way.
template <class T>
T* PayloadOf(intptr_t param) {
  using Plain = std::remove_const_t<T>;
  const void* p = reinterpret_cast<const void*>(param);
  if (p == nullptr || !detail::IsLivePayload(p, typeid(Plain), !std::is_const_v<T>)) return nullptr;
  return const_cast<T*>(static_cast<const Plain*>(p));
}

// --- window text (WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH) ---
// WM_SETTEXT: lParam = payload of a const std::string (UTF-8); a window that keeps text returns 1.
// WM_GETTEXT: lParam = payload of a std::string that receives the text; returns its length.
// WM_GETTEXTLENGTH: returns the length. Lengths count characters (code points).
bool SetWindowText(Window& window, std::string_view text);
std::string GetWindowText(Window& window);
size_t GetWindowTextLength(Window& window);

}  // namespace corvana
