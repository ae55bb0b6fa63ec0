// Backend: everything the window system needs from outside the process's memory.
//
// The Application keeps the whole window tree, focus, capture, timers and message queues in memory
// and asks its Backend only for what a desktop (or a test double of one) must provide: native
// windows for top-level and pop-up windows, a place to show their composed pixels, native input,
// the cursor, the clipboard, sound and the clock. A backend never sees child windows, hooks or
// controls; it knows native windows by the ids it handed out.
//
// Contract every implementation keeps:
//  - One Application drives one Backend on one thread; no call is made concurrently.
//  - Coordinates are pixels. Native window bounds are in screen coordinates and describe the
//    client area (whatever frame the desktop draws lies outside them).
//  - Wait() is the only call that may block. It returns as soon as a native event is available,
//    one of the given descriptors is ready, or the timeout passes; it never dispatches anything
//    itself, it appends translated events to `events` for the Application to route.
//  - Native events carry virtual-key codes (platform/keys.h), the modifier mask below and mouse
//    positions either in a native window's client coordinates or in screen coordinates.
//    Modifier keys arrive as KeyDown/KeyUp of VK_SHIFT, VK_CONTROL and VK_MENU (not the left/right
//    codes); `modifiers` on every input event is authoritative for what is held.
//  - Char events carry typed text only. The Application itself adds the characters of Enter, Escape,
//    Tab, Backspace and Ctrl+letter after their KeyDown, so a backend must not report those as Char.
//  - Present() receives the complete composed image of a top-level window; pixels outside the
//    window's region have alpha 0, everything else alpha 0xFF. A backend that cannot shape its
//    windows may ignore alpha. PresentChanged() receives the same complete image and the
//    rectangles outside which it equals the image presented last; a backend may copy and show
//    only those (the Application passes the whole image whenever its size changed, the native
//    window is new or the desktop lost its pixels).
//  - Sound playback never blocks and never fails loudly: a new sound cuts the one playing; a missing
//    or unreadable file plays nothing.
//  - The clock is monotonic milliseconds. A real clock follows the system; a virtual clock moves only
//    when the Application calls SetVirtualNow() (tests advance it through Application::AdvanceClock).
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <corvana/platform/geometry.h>
#include <corvana/platform/pixel_buffer.h>

namespace corvana {

class Application;

// Identifies a native window of one backend; 0 is never a valid id.
using NativeWindowId = uint64_t;

enum class WindowKind {
  Child,     // lives inside a parent window; no native window of its own
  TopLevel,  // a form: framed, titled, activatable
  Popup,     // borderless (drop-down panels, menus, tool tips); may have an owner
};

// Modifier mask carried by native key and mouse events; the values are the host's Shift-argument
// bits so they can be passed on to event handlers unchanged.
enum ModifierMask : uint32_t {
  kModShift = 1,
  kModCtrl = 2,
  kModAlt = 4,
};

enum class MouseButton { Left, Right, Middle };

// Minimised, shown normally, or filling the work area of its display.
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// The frame part under a point of a window, numbered like the platform's non-client hit-test
// codes so a form skin's WM_NCHITTEST answers map one to one.
enum class HitArea : int {
  Client = 1,
  Caption = 2,
  Left = 10,
  Right = 11,
  Top = 12,
  TopLeft = 13,
  TopRight = 14,
  Bottom = 15,
  BottomLeft = 16,
  BottomRight = 17,
};

// Answers the hit area for a point in client coordinates. Backends call it while they collect
// native events: it must only answer, never create, destroy or change windows.
using HitTester = std::function<HitArea(Point client)>;

// One area of a window's frame; HitTesterFromRegions turns a list of them into a tester.
struct HitRegion {
  Rect area;  // client coordinates
  HitArea hit = HitArea::Caption;
};

// A tester that answers the first region containing the point, Client elsewhere.
inline HitTester HitTesterFromRegions(std::vector<HitRegion> regions) {
  return [regions = std::move(regions)](Point client) {
    for (const HitRegion& r : regions)
      if (r.area.Contains(client)) return r.hit;
    return HitArea::Client;
  };
}

enum class FrameStyle {
  Framed,      // title bar and sizing border drawn by the desktop
  Borderless,  // no desktop frame: the window paints its own (see SetNativeHitTester)
};

struct NativeWindowSpec {
  WindowKind kind = WindowKind::TopLevel;
  std::string title;
  Rect bounds;                       // client area in screen coordinates
  bool visible = false;
  uint8_t opacity = 255;             // 0 transparent .. 255 opaque
  NativeWindowId owner = 0;          // stays above its owner; 0 for none
  bool topmost = false;              // above every window that is not topmost
  bool activatable = true;           // false: showing or clicking it never takes the focus
  bool skip_taskbar = false;         // no task-bar entry (pop-ups never have one)
  bool tool_window = false;          // a tool window: small frame, no task-bar entry
  FrameStyle frame = FrameStyle::Framed;  // pop-ups are always borderless
  bool resizable = true;             // framed windows: the user may size it
};

enum class NativeEventKind {
  MouseMove,
  MouseDown,
  MouseUp,
  MouseWheel,
  KeyDown,
  KeyUp,
  Char,         // text input: one Unicode code point
  Close,        // the user asked to close the window (title-bar button, window manager)
  Minimized,    // the desktop minimised the window (the user, the task bar, the window manager)
  Maximized,    // the desktop maximised it
  Restored,     // the desktop brought it back from minimised or maximised
  MouseLeft,    // the pointer left the window
  Moved,        // the desktop moved the window: bounds.left/top are the new position
  Resized,      // the desktop resized the window: bounds width/height are the new size
  Activated,    // the window received the desktop's input focus
  Deactivated,  // the window lost it
  Exposed,      // the desktop lost the window's pixels: present it again
  Quit,         // the session asks the application to end
};

struct NativeEvent {
  NativeEventKind kind = NativeEventKind::MouseMove;
  NativeWindowId window = 0;      // 0: not tied to a window; mouse positions are then screen coordinates
  Point position;                 // mouse events: client coordinates of `window` (screen when window == 0)
  MouseButton button = MouseButton::Left;
  int wheel_delta = 0;            // multiples of 120 per notch, positive away from the user
  int key = 0;                    // virtual-key code for KeyDown/KeyUp
  char32_t character = 0;         // Char
  uint32_t modifiers = 0;         // ModifierMask bits held at the time of the event
  Rect bounds;                    // Moved/Resized: new client area in screen coordinates
};

enum class ClockKind { Real, Virtual };

// One display of the desktop: its whole area and the part windows may use (without panels and
// docks), both in screen coordinates.
struct MonitorInfo {
  Rect bounds;
  Rect work_area;
  bool primary = false;
};

struct LockKeyState {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Called once by the Application that takes this backend, before any other call.
  virtual void Attach(Application& app) { (void)app; }

  // --- native windows (top-level and pop-up windows only) ---
  virtual NativeWindowId CreateNativeWindow(const NativeWindowSpec& desc) = 0;
  virtual void DestroyNativeWindow(NativeWindowId id) = 0;
  virtual void SetNativeTitle(NativeWindowId id, const std::string& title) = 0;
  virtual void SetNativeBounds(NativeWindowId id, const Rect& screen_bounds) = 0;
  virtual void SetNativeVisible(NativeWindowId id, bool visible) = 0;
  virtual void SetNativeOpacity(NativeWindowId id, uint8_t opacity) = 0;
  // The full stacking order of the visible and hidden native windows, bottom first. A backend that
  // can only raise windows raises them in this order.
  virtual void RestackNativeWindows(std::span<const NativeWindowId> bottom_to_top) = 0;
  // Gives the window the desktop's input focus (the Application has already made it active).
  virtual void ActivateNativeWindow(NativeWindowId id) = 0;
  // Shows the composed image of a window; the buffer is the window's client size.
  virtual void Present(NativeWindowId id, const PixelBuffer& composed) = 0;
  // The same, when only `changed` (disjoint rectangles in client coordinates) differs from the last
  // image presented for the window.
  virtual void PresentChanged(NativeWindowId id, const PixelBuffer& composed, std::span<const Rect> changed) {
    (void)changed;
    Present(id, composed);
  }
  // Removes or restores the desktop's frame of a window (pop-ups are always borderless).
  virtual void SetNativeFrame(NativeWindowId id, FrameStyle style) { (void)id, (void)style; }
  // Whether the user may size a framed window.
  virtual void SetNativeResizable(NativeWindowId id, bool resizable) { (void)id, (void)resizable; }
  // Declares where a borderless window's own caption and sizing borders are, so the desktop moves
  // and sizes it when they are dragged; an empty tester removes it.
  virtual void SetNativeHitTester(NativeWindowId id, HitTester tester) { (void)id, (void)tester; }
  // Moves a window into or out of the band above every window that is not topmost.
  virtual void SetNativeTopmost(NativeWindowId id, bool topmost) { (void)id, (void)topmost; }
  // Keeps a window above another one (0: no owner).
  virtual void SetNativeOwner(NativeWindowId id, NativeWindowId owner) { (void)id, (void)owner; }
  // Minimises a window or brings it back; maximising is done by the Application, which sets the
  // bounds to the work area itself, so Maximized only tells the desktop what the window is.
  virtual void SetNativeState(NativeWindowId id, WindowState state) { (void)id, (void)state; }
  // Whether a mouse button is held anywhere on the screen (also while the desktop drags a window).
  virtual bool PointerButtonsDown() { return false; }

  // --- input ---
  // Waits up to timeout_ms (-1: no limit, 0: just look) for native events or descriptor readiness,
  // fills each pollfd's revents like poll(2) and appends the translated native events.
  virtual void Wait(std::span<pollfd> fds, int timeout_ms, std::vector<NativeEvent>& events) = 0;
  virtual Point CursorPosition() = 0;  // screen coordinates
  virtual void SetCursorPosition(Point screen) = 0;
  // While captured, the backend keeps reporting mouse events that happen outside its windows.
  virtual void CaptureMouse(bool captured) = 0;
  virtual LockKeyState LockKeys() = 0;
  virtual Rect ScreenBounds() = 0;
  // The displays, primary first. A backend that knows of one screen only reports it whole.
  virtual std::vector<MonitorInfo> Monitors() { return {MonitorInfo{ScreenBounds(), ScreenBounds(), true}}; }

  // --- services ---
  virtual std::string ClipboardText() = 0;
  virtual void SetClipboardText(const std::string& utf8) = 0;
  virtual void PlaySound(const std::string& wav_path) = 0;
  virtual void StopSound() = 0;

  // --- clock ---
  virtual ClockKind Clock() const = 0;
  virtual int64_t Now() = 0;  // milliseconds, monotonic
  // Moves a virtual clock forward to `ms`; real clocks reject it with an Error.
  virtual void SetVirtualNow(int64_t ms) = 0;

  // --- mouse pointer (platform/pointer.h decides which one shows) ---
  // A standard pointer (the host's MousePointer numbers 0-15) or, with id 99, an image whose pixel
  // at hot_spot is the point that clicks. Two shapes are the same when id, image object and hot spot
  // are: a backend may keep what it made for an image for as long as the shape is shown.
  struct PointerShape {
    int id = 0;
    std::shared_ptr<const PixelBuffer> image;
    Point hot_spot;
    friend bool operator==(const PointerShape&, const PointerShape&) = default;
  };
  // Shows the shape while the pointer is over the application's windows. A backend that cannot
  // change the pointer, or cannot show a shape, keeps the arrow.
  virtual void SetPointer(const PointerShape& shape) { (void)shape; }
};

}  // namespace corvana
