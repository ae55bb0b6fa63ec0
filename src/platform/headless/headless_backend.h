// HeadlessBackend: a desktop that lives in memory, for tests and for rendering without a display.
//
// Native windows are records (bounds, visibility, title, opacity, stacking, the last presented
// image); the screen is their composition on a desktop colour. The clock is virtual by default
// and moves only through Application::AdvanceClock (or a modal loop waiting for its next timer).
// The clipboard is a string; sounds are recorded instead of played.
//
// Input is injected: each call queues a native event and lets the attached Application run
// everything pending (DoEvents), the way a real loop would go idle after each user action. Mouse
// positions are screen coordinates or a window's client coordinates; modifier keys held down with
// KeyDown stay held for later mouse and key events until their KeyUp.
//
// Displays. By default the screen is one display whose work area is all of it; SetMonitors gives
// a desktop of several displays or with panels (a task bar that shortens the work area). The first
// display listed is the primary one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <corvana/platform/backend.h>

namespace corvana {

class Window;

class HeadlessBackend : public Backend {
 public:
  struct NativeRecord {
    NativeWindowSpec desc;  // kept current: bounds, title, visibility, opacity
    PixelBuffer presented;  // the last composed image presented
    int present_count = 0;
    std::vector<Rect> changed;  // what the last present copied (the whole image for Present)
    WindowState state = WindowState::Normal;  // the last state the Application set
    bool has_hit_tester = false;
  };

  explicit HeadlessBackend(Rect screen = Rect{0, 0, 1024, 768}, ClockKind clock = ClockKind::Virtual);

  // --- injected input ---
  void MouseMove(Point screen);
  void MouseMove(const Window& window, Point client);
  void MouseDown(MouseButton button = MouseButton::Left);
  void MouseUp(MouseButton button = MouseButton::Left);
  // Move, press and release at a point.
  void Click(Point screen, MouseButton button = MouseButton::Left);
  void Click(const Window& window, Point client, MouseButton button = MouseButton::Left);
  void MouseWheel(int delta);
  void KeyDown(int virtual_key);
  void KeyUp(int virtual_key);
  void PressKey(int virtual_key);  // down and up
  void Char(char32_t code_point);
  void TypeText(const std::string& utf8);  // one Char per code point
  // A native window event as the desktop would report it (Close, Moved, Resized, ...).
  void SendNativeEvent(const NativeEvent& event);

  // --- state tests look at or set ---
  // The desktop's displays, primary first; an empty list goes back to the one whole screen.
  void SetMonitors(std::vector<MonitorInfo> monitors) { monitors_ = std::move(monitors); }
  void SetLockKeys(LockKeyState state) { locks_ = state; }
  uint32_t HeldModifiers() const { return modifiers_; }
  // Every PlaySound call, in order, and the files that actually played (existing files).
  const std::vector<std::string>& SoundRequests() const { return sound_requests_; }
  const std::vector<std::string>& SoundsPlayed() const { return sounds_played_; }
  // What plays now: the last sound started and not stopped (the playback never ends by itself).
  const std::string& CurrentSound() const { return current_sound_; }
  const NativeRecord* Native(NativeWindowId id) const;
  const std::vector<NativeWindowId>& Stacking() const { return stacking_; }
  NativeWindowId FocusedNative() const { return focused_native_; }
  bool MouseCaptured() const { return mouse_captured_; }
  // The virtual screen: the desktop colour under every shown native window's last presented image,
  // bottom to top, each blended by its alpha and opacity.
  PixelBuffer ScreenShot() const;
  void DesktopPixel(uint32_t pixel) { desktop_pixel_ = pixel; }
  // The composed image of any window (also hidden ones) written as PNG.
  static void SaveWindowPng(const Window& window, const std::string& path);

  // --- Backend ---
  void Attach(Application& app) override { app_ = &app; }
  NativeWindowId CreateNativeWindow(const NativeWindowSpec& desc) override;
  void DestroyNativeWindow(NativeWindowId id) override;
  void SetNativeTitle(NativeWindowId id, const std::string& title) override;
  void SetNativeBounds(NativeWindowId id, const Rect& screen_bounds) override;
  void SetNativeVisible(NativeWindowId id, bool visible) override;
  void SetNativeOpacity(NativeWindowId id, uint8_t opacity) override;
  void RestackNativeWindows(std::span<const NativeWindowId> bottom_to_top) override;
  void ActivateNativeWindow(NativeWindowId id) override { focused_native_ = id; }
  void Present(NativeWindowId id, const PixelBuffer& composed) override;
  void PresentChanged(NativeWindowId id, const PixelBuffer& composed, std::span<const Rect> changed) override;
  void SetNativeFrame(NativeWindowId id, FrameStyle style) override;
  void SetNativeResizable(NativeWindowId id, bool resizable) override;
  void SetNativeHitTester(NativeWindowId id, HitTester tester) override;
  void SetNativeTopmost(NativeWindowId id, bool topmost) override;
  void SetNativeOwner(NativeWindowId id, NativeWindowId owner) override;
  void SetNativeState(NativeWindowId id, WindowState state) override;
  bool PointerButtonsDown() override { return buttons_held_ != 0; }
  void Wait(std::span<pollfd> fds, int timeout_ms, std::vector<NativeEvent>& events) override;
  Point CursorPosition() override { return cursor_; }
  void SetCursorPosition(Point screen) override { cursor_ = screen; }
  void CaptureMouse(bool captured) override { mouse_captured_ = captured; }
  LockKeyState LockKeys() override { return locks_; }
  Rect ScreenBounds() override { return screen_; }
  std::vector<MonitorInfo> Monitors() override;
  std::string ClipboardText() override { return clipboard_; }
  void SetClipboardText(const std::string& utf8) override { clipboard_ = utf8; }
  void PlaySound(const std::string& wav_path) override;
  void StopSound() override { current_sound_.clear(); }
  ClockKind Clock() const override { return clock_; }
  int64_t Now() override;
  void SetVirtualNow(int64_t ms) override;

 private:
  void Inject(NativeEvent event);
  // An input event at the cursor with the modifiers held now.
  NativeEvent InputEvent(NativeEventKind kind) const;

  Application* app_ = nullptr;
  Rect screen_;
  ClockKind clock_;
  int64_t virtual_now_ = 0;
  int64_t real_origin_ms_ = 0;
  Point cursor_;
  uint32_t modifiers_ = 0;
  uint32_t buttons_held_ = 0;
  std::vector<MonitorInfo> monitors_;
  LockKeyState locks_;
  bool mouse_captured_ = false;
  std::string clipboard_;
  std::vector<std::string> sound_requests_;
  std::vector<std::string> sounds_played_;
  std::string current_sound_;
  std::vector<NativeEvent> pending_;
  std::map<NativeWindowId, NativeRecord> natives_;
  std::vector<NativeWindowId> stacking_;
  NativeWindowId next_native_ = 1;
  NativeWindowId focused_native_ = 0;
  uint32_t desktop_pixel_ = 0xFF3A6EA5u;

  // --- mouse pointer: recorded, so tests see which shape the desktop was asked to show ---
 public:
  void SetPointer(const PointerShape& shape) override {
    pointer_ = shape;
    ++pointer_changes_;
  }
  const PointerShape& CurrentPointer() const { return pointer_; }
  int PointerChanges() const { return pointer_changes_; }

 private:
  PointerShape pointer_;
  int pointer_changes_ = 0;
};

}  // namespace corvana
