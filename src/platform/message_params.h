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

#include <corvana/platform/geometry.h>
#include <corvana/platform/messages.h>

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

// Sends a message whose lParam is the payload of `value` for the duration of the call and returns
// the receiver's answer; the receiver may have changed `value` (unless T is const).
template <class T, class W>
intptr_t SendPayload(W& window, uint32_t number, intptr_t wParam, T& value) {
  MessagePayload<T> payload(value);
  return window.Send(number, wParam, payload.Param());
}

// The payload of type T a message carries when it is message `number`, or nullptr.
template <class T>
T* PayloadFor(const Message& msg, uint32_t number) {
  return msg.number == number ? PayloadOf<T>(msg.lParam) : nullptr;
}

// --- structures messages carry ---

// WM_GETMINMAXINFO: what maximising gives and the sizes the user may size the window to. Sizes
// are the window's client size (the platform's windows have no non-client area). The sender fills
// in the defaults: maximised = the work area of the window's display, tracking from 1 x 1 to the
// display's size.
struct MinMaxInfo {
  Point maxSize;
  Point maxPosition;
  Point minTrackSize;
  Point maxTrackSize;
};

// WM_WINDOWPOSCHANGING / WM_WINDOWPOSCHANGED of a top-level window: the new position and size in
// screen coordinates. A receiver of CHANGING may change them or set SWP_NOMOVE / SWP_NOSIZE to keep
// the old ones.
struct WindowPos {
  intptr_t hwnd = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  uint32_t flags = 0;
};

// WM_NCCALCSIZE: rgrc[0] the proposed window rectangle, to be turned into the client rectangle;
// rgrc[1] the old window rectangle, rgrc[2] the old client rectangle.
struct NcCalcSizeParams {
  Rect rgrc[3];
  WindowPos* lppos = nullptr;
};

inline MinMaxInfo* MinMaxInfoOf(const Message& msg) { return PayloadFor<MinMaxInfo>(msg, WM_GETMINMAXINFO); }
// WM_WINDOWPOSCHANGING: writable; WM_WINDOWPOSCHANGED: read only.
inline WindowPos* WindowPosOf(const Message& msg) { return PayloadFor<WindowPos>(msg, WM_WINDOWPOSCHANGING); }
inline const WindowPos* ChangedWindowPosOf(const Message& msg) {
  return PayloadFor<const WindowPos>(msg, WM_WINDOWPOSCHANGED);
}
inline NcCalcSizeParams* NcCalcSizeOf(const Message& msg) { return PayloadFor<NcCalcSizeParams>(msg, WM_NCCALCSIZE); }

// The number of a registered message: the same name gives the same number everywhere in the
// process (every thread, every Application), from kFirstRegisteredMessage on. Names compare exactly.
// Throws Error 5 for an empty name or when the range is used up.
uint32_t RegisterWindowMessage(std::string_view name);

// --- window text (WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH) ---
// WM_SETTEXT: lParam = payload of a const std::string (UTF-8); a window that keeps text returns 1.
// WM_GETTEXT: lParam = payload of a std::string that receives the text; returns its length.
// WM_GETTEXTLENGTH: returns the length. Lengths count characters (code points).
bool SetWindowText(Window& window, std::string_view text);
std::string GetWindowText(Window& window);
size_t GetWindowTextLength(Window& window);

}  // namespace corvana
