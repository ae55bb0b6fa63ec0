// SdlBackend: the window system's backend on a real desktop, through SDL2.
//
// Top-level windows become framed, resizable desktop windows; pop-up windows become borderless
// windows kept above their owner (on X11 non-activatable pop-ups are override-redirect windows, so
// neither showing nor clicking them moves the keyboard focus away from the form that owns them).
// Composed images are copied into each window's framebuffer surface and the last one is kept, so a
// window the desktop asks to repaint (expose) is repainted here without waking the Application.
//
// Waiting. Wait() is single-threaded. On X11 it polls the display connection together with the
// caller's descriptors, so input wakes it at once. Other SDL event sources (audio device hot-plug,
// non-X11 video drivers, and X11 before the first window exists) are looked at every 100 ms on X11
// and every 10 ms elsewhere: that is the latency bound for them.
//
// Echoes. Moving, sizing or activating a window programmatically makes the desktop report the
// change back. Moved/Resized events equal to the bounds last set or reported are dropped, so the
// Application only hears about changes the user made.
//
// Hit testing (borderless windows that still move and size). A window may carry a hit tester that
// answers, for a point in its client area, which frame part lies there. On a button press in a
// Caption or border area the desktop starts moving or sizing the window and no MouseDown is
// reported. The tester is called from inside Wait() and must only answer; it must not create,
// destroy or change windows.
//
// States. Minimising and restoring go through the window manager (SDL_MinimizeWindow and
// SDL_RestoreWindow) and come back as Minimized/Restored events the Application ignores when it
// already is in that state. Maximising a borderless window is only its bounds (the Application sets
// the work area); a framed one asks the window manager.
//
// Sound. The audio device is opened on the first PlaySound. Wave files are converted to the
// device's format and queued; a new sound clears the queue first. A missing or unreadable file, or
// a machine without an audio device, plays nothing and raises nothing.
//
// SDL is process-wide: one SdlBackend may exist at a time, and it must be used on the thread that
// created it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <corvana/platform/backend.h>

namespace corvana {

class SdlBackend final : public Backend {
 public:
  // Opens the display. Throws Error (with SDL's reason) when there is none.
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // --- beyond the Backend contract ---
  // The opacity last set, whether or not the desktop can show it.
  uint8_t NativeOpacity(NativeWindowId id) const;
  // The client area as the desktop reports it now, in screen coordinates.
  Rect NativeBounds(NativeWindowId id) const;
  // The desktop's handle of the window (the X11 window id), 0 when the video driver is not X11.
  uint64_t NativeHandle(NativeWindowId id) const;
  // The name of SDL's video driver ("x11", "wayland", ...).
  std::string VideoDriver() const;
  // Milliseconds of sound still queued for playing; 0 when silent or without an audio device.
  int SoundRemainingMs() const;

  // --- Backend ---
  NativeWindowId CreateNativeWindow(const NativeWindowSpec& desc) override;
  void DestroyNativeWindow(NativeWindowId id) override;
  void SetNativeTitle(NativeWindowId id, const std::string& title) override;
  void SetNativeBounds(NativeWindowId id, const Rect& screen_bounds) override;
  void SetNativeVisible(NativeWindowId id, bool visible) override;
  void SetNativeOpacity(NativeWindowId id, uint8_t opacity) override;
  void RestackNativeWindows(std::span<const NativeWindowId> bottom_to_top) override;
  void ActivateNativeWindow(NativeWindowId id) override;
  void Present(NativeWindowId id, const PixelBuffer& composed) override;
  void PresentChanged(NativeWindowId id, const PixelBuffer& composed, std::span<const Rect> changed) override;
  void SetNativeFrame(NativeWindowId id, FrameStyle style) override;
  void SetNativeResizable(NativeWindowId id, bool resizable) override;
  // Throws Error when the desktop cannot move windows for the application.
  void SetNativeHitTester(NativeWindowId id, HitTester tester) override;
  void SetNativeTopmost(NativeWindowId id, bool topmost) override;
  void SetNativeOwner(NativeWindowId id, NativeWindowId owner) override;
  void SetNativeState(NativeWindowId id, WindowState state) override;
  bool PointerButtonsDown() override;
  void Wait(std::span<pollfd> fds, int timeout_ms, std::vector<NativeEvent>& events) override;
  Point CursorPosition() override;
  void SetCursorPosition(Point screen) override;
  void CaptureMouse(bool captured) override;
  LockKeyState LockKeys() override;
  Rect ScreenBounds() override;
  std::vector<MonitorInfo> Monitors() override;
  std::string ClipboardText() override;
  void SetClipboardText(const std::string& utf8) override;
  void PlaySound(const std::string& wav_path) override;
  void StopSound() override;
  ClockKind Clock() const override { return ClockKind::Real; }
  int64_t Now() override;
  void SetVirtualNow(int64_t ms) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;

  // --- mouse pointer (sdl_pointer.cpp): system cursors, and colour cursors made from images ---
 public:
  void SetPointer(const PointerShape& shape) override;

 private:
  struct Pointers;
  std::shared_ptr<Pointers> pointers_;  // made on first use; shared_ptr so this header needs no definition
};

// The backend the gallery uses when a display is available; throws Error when there is none.
std::unique_ptr<SdlBackend> CreateSdlBackend();

}  // namespace corvana
