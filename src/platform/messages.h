// Message: what every window receives. A number and two pointer-sized parameters, numbered and
// packed the way the platform's window messages are, so algorithms written against those messages
// map one to one onto handlers here.
//
// Packing (the helpers below read and build it):
//   mouse buttons and moves  wParam = MK_* key state, lParam = client x | client y << 16 (signed 16-bit)
//   WM_MOUSEWHEEL            wParam = MK_* state | delta << 16 (signed, 120 per notch),
//                            lParam = SCREEN x | y << 16
//   WM_KEYDOWN/UP, SYSKEY*   wParam = virtual-key code, lParam = repeat count 1 | bit 30 previous state
//                            | bit 31 transition (set on key up)
//   WM_CHAR, WM_SYSCHAR      wParam = Unicode code point
//   WM_SIZE                  wParam = SIZE_RESTORED / SIZE_MINIMIZED / SIZE_MAXIMIZED,
//                            lParam = width | height << 16
//   WM_MOVE                  lParam = x | y << 16 of the client area in the parent's (screen's) coordinates
//   WM_SETFOCUS              wParam = handle of the window that lost the focus (0 for none)
//   WM_KILLFOCUS             wParam = handle of the window that gets the focus (0 for none)
//   WM_CAPTURECHANGED        lParam = handle of the window that takes the capture (0 on release)
//   WM_ENABLE, WM_SHOWWINDOW wParam = 1 for enabled / shown, 0 otherwise
//   WM_ACTIVATE              wParam = WA_ACTIVE or WA_INACTIVE, lParam = handle of the other window
//   WM_NCACTIVATE            wParam = 1 when the title is to look active, 0 inactive
//   WM_SYSCOMMAND            wParam = SC_* command, lParam = screen x | y << 16 of the pointer
//   WM_GETMINMAXINFO         lParam = payload of a MinMaxInfo the receiver may change
//   WM_WINDOWPOSCHANGING/ED  lParam = payload of a WindowPos (changeable while CHANGING)
//   WM_MOUSELEAVE            no parameters; posted once per TrackMouseLeave
//   WM_TIMER                 wParam = timer id
//   fd watch notifications   wParam = descriptor, lParam = FdEvent bits (see application.h)
// Window handles are Window::Handle() values; Application::FromHandle turns them back into windows.
#pragma once

#include <cstdint>

#include <corvana/platform/geometry.h>

namespace corvana {

inline constexpr uint32_t WM_NULL = 0;
inline constexpr uint32_t WM_CREATE = 1;
inline constexpr uint32_t WM_DESTROY = 2;
inline constexpr uint32_t WM_MOVE = 3;
inline constexpr uint32_t WM_SIZE = 5;
inline constexpr uint32_t WM_ACTIVATE = 6;
inline constexpr uint32_t WM_SETFOCUS = 7;
inline constexpr uint32_t WM_KILLFOCUS = 8;
inline constexpr uint32_t WM_ENABLE = 10;
// Text of a window: lParam is a payload (platform/message_params.h); use SetWindowText/GetWindowText.
inline constexpr uint32_t WM_SETTEXT = 12;
inline constexpr uint32_t WM_GETTEXT = 13;
inline constexpr uint32_t WM_GETTEXTLENGTH = 14;
inline constexpr uint32_t WM_PAINT = 15;
inline constexpr uint32_t WM_CLOSE = 16;
inline constexpr uint32_t WM_QUIT = 18;
inline constexpr uint32_t WM_SHOWWINDOW = 24;
inline constexpr uint32_t WM_GETMINMAXINFO = 36;
inline constexpr uint32_t WM_DRAWITEM = 43;
inline constexpr uint32_t WM_MEASUREITEM = 44;
inline constexpr uint32_t WM_WINDOWPOSCHANGING = 70;
inline constexpr uint32_t WM_WINDOWPOSCHANGED = 71;
// wParam = handle of the window clicked, lParam = screen x | y << 16 (-1 when asked from the keyboard).
inline constexpr uint32_t WM_CONTEXTMENU = 123;
// The last message a top-level or pop-up window receives, after WM_DESTROY and its children.
inline constexpr uint32_t WM_NCDESTROY = 130;
// lParam = payload of an NcCalcSizeParams (message_params.h).
inline constexpr uint32_t WM_NCCALCSIZE = 131;
// lParam = screen x | y << 16; the answer is a HitArea value.
inline constexpr uint32_t WM_NCHITTEST = 132;
inline constexpr uint32_t WM_NCACTIVATE = 134;
inline constexpr uint32_t WM_KEYDOWN = 256;
inline constexpr uint32_t WM_KEYUP = 257;
inline constexpr uint32_t WM_CHAR = 258;
inline constexpr uint32_t WM_SYSKEYDOWN = 260;
inline constexpr uint32_t WM_SYSKEYUP = 261;
inline constexpr uint32_t WM_SYSCHAR = 262;
// wParam = control id | notification code << 16 (0 for a menu item, 1 for a shortcut key),
// lParam = handle of the control window (0 for menus).
inline constexpr uint32_t WM_COMMAND = 273;
inline constexpr uint32_t WM_SYSCOMMAND = 274;
inline constexpr uint32_t WM_TIMER = 275;
inline constexpr uint32_t WM_INITMENU = 278;
inline constexpr uint32_t WM_INITMENUPOPUP = 279;
inline constexpr uint32_t WM_MENUSELECT = 287;
inline constexpr uint32_t WM_MENUCHAR = 288;
inline constexpr uint32_t WM_UNINITMENUPOPUP = 293;
inline constexpr uint32_t WM_MOUSEMOVE = 512;
inline constexpr uint32_t WM_LBUTTONDOWN = 513;
inline constexpr uint32_t WM_LBUTTONUP = 514;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 515;
inline constexpr uint32_t WM_RBUTTONDOWN = 516;
inline constexpr uint32_t WM_RBUTTONUP = 517;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 518;
inline constexpr uint32_t WM_MBUTTONDOWN = 519;
inline constexpr uint32_t WM_MBUTTONUP = 520;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 521;
inline constexpr uint32_t WM_MOUSEWHEEL = 522;
inline constexpr uint32_t WM_ENTERMENULOOP = 529;
inline constexpr uint32_t WM_EXITMENULOOP = 530;
// The end of a move or size the user made (sent after the last WM_MOVE / WM_SIZE of it).
inline constexpr uint32_t WM_EXITSIZEMOVE = 532;
inline constexpr uint32_t WM_CAPTURECHANGED = 533;
inline constexpr uint32_t WM_ENTERSIZEMOVE = 561;
inline constexpr uint32_t WM_MOUSELEAVE = 675;
// Clipboard and undo requests to a window that edits text.
inline constexpr uint32_t WM_CUT = 768;
inline constexpr uint32_t WM_COPY = 769;
inline constexpr uint32_t WM_PASTE = 770;
inline constexpr uint32_t WM_CLEAR = 771;
inline constexpr uint32_t WM_UNDO = 772;
// First number free for a program's own messages (the socket notifications 4026/4027 live here).
inline constexpr uint32_t WM_USER = 1024;
// Numbers handed out by Application::RegisterMessage.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;

// Mouse key-state bits in wParam of mouse messages.
inline constexpr uint32_t MK_LBUTTON = 1;
inline constexpr uint32_t MK_RBUTTON = 2;
inline constexpr uint32_t MK_SHIFT = 4;
inline constexpr uint32_t MK_CONTROL = 8;
inline constexpr uint32_t MK_MBUTTON = 16;

inline constexpr intptr_t SIZE_RESTORED = 0;
inline constexpr intptr_t SIZE_MINIMIZED = 1;
inline constexpr intptr_t SIZE_MAXIMIZED = 2;
inline constexpr intptr_t WA_INACTIVE = 0;
inline constexpr intptr_t WA_ACTIVE = 1;

// WM_SYSCOMMAND commands. The low four bits are the platform's own; compare wParam & 0xFFF0.
inline constexpr intptr_t SC_SIZE = 61440;
inline constexpr intptr_t SC_MOVE = 61456;
inline constexpr intptr_t SC_DRAGMOVE = 61458;  // SC_MOVE | 2: move with the pointer, as a caption drag
inline constexpr intptr_t SC_MINIMIZE = 61472;
inline constexpr intptr_t SC_MAXIMIZE = 61488;
inline constexpr intptr_t SC_CLOSE = 61536;
inline constexpr intptr_t SC_RESTORE = 61728;

// WindowPos::flags.
inline constexpr uint32_t SWP_NOSIZE = 0x1;
inline constexpr uint32_t SWP_NOMOVE = 0x2;
inline constexpr int WHEEL_DELTA = 120;

inline constexpr uint16_t LoWord(intptr_t v) { return uint16_t(uintptr_t(v) & 0xFFFF); }
inline constexpr uint16_t HiWord(intptr_t v) { return uint16_t((uintptr_t(v) >> 16) & 0xFFFF); }
// Packs two 16-bit values; negative coordinates survive as signed 16-bit halves.
inline constexpr intptr_t MakeLParam(int lo, int hi) {
  return intptr_t(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}
inline constexpr intptr_t MakeWParam(int lo, int hi) { return MakeLParam(lo, hi); }
inline constexpr intptr_t PointToLParam(Point p) { return MakeLParam(p.x, p.y); }
inline constexpr Point PointFromLParam(intptr_t l) { return Point{int16_t(LoWord(l)), int16_t(HiWord(l))}; }

struct Message {
  uint32_t number = WM_NULL;
  intptr_t wParam = 0;
  intptr_t lParam = 0;

  // Mouse messages: the position (client coordinates; screen for WM_MOUSEWHEEL).
  Point MousePosition() const { return PointFromLParam(lParam); }
  // Mouse messages: MK_* bits.
  uint32_t MouseKeys() const { return LoWord(wParam); }
  // WM_MOUSEWHEEL: signed delta, WHEEL_DELTA per notch.
  int WheelDelta() const { return int16_t(HiWord(wParam)); }
  // Key messages: the virtual-key code.
  int VirtualKey() const { return int(wParam); }
  bool IsKeyRepeat() const { return (uintptr_t(lParam) & (uintptr_t(1) << 30)) != 0; }
  // WM_CHAR: the code point.
  char32_t Character() const { return char32_t(wParam); }
  // WM_TIMER: the timer id.
  uintptr_t TimerId() const { return uintptr_t(wParam); }
  // WM_SIZE: the new client size.
  int Width() const { return LoWord(lParam); }
  int Height() const { return HiWord(lParam); }
  // WM_ENABLE / WM_SHOWWINDOW: the new state.
  bool Flag() const { return wParam != 0; }
  // WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE: the other window's handle; WM_CAPTURECHANGED: the
  // new capturer.
  intptr_t OtherWindow() const {
    return number == WM_CAPTURECHANGED || number == WM_ACTIVATE ? lParam : wParam;
  }

  // WM_SYSCOMMAND: the command without the platform's low bits; a 16-bit value read back as
  // negative (SC_CLOSE as -4000) names the same command.
  intptr_t SysCommand() const { return intptr_t(LoWord(wParam) & 0xFFF0); }

  bool IsMouseMessage() const {
    return (number >= WM_MOUSEMOVE && number <= WM_MOUSEWHEEL);
  }
  bool IsKeyMessage() const { return number >= WM_KEYDOWN && number <= WM_SYSCHAR; }
};

}  // namespace corvana
