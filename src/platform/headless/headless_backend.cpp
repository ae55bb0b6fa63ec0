/*
 * A desktop that exists only in memory: native windows are records in a map plus a bottom-to-top
 * stacking list, and each record keeps its spec, state and the image last presented to it. Test
 * calls build input events from held state (cursor, modifier mask, mouse buttons, lock keys),
 * queue them in pending_ and run the attached Application's DoEvents at once. The queue is handed
 * over only through Wait. ScreenShot lays the presented images of visible windows over a plain
 * desktop colour, and Now reads either steady time since construction or a virtual value that only
 * SetVirtualNow moves.
 */
#include <corvana/platform/headless/headless_backend.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <corvana/platform/application.h>
#include <corvana/platform/compose.h>
#include <corvana/platform/error.h>
#include <corvana/platform/keys.h>
#include <corvana/platform/png_writer.h>
#include <corvana/platform/window.h>

namespace corvana {

namespace {

int64_t SteadyMs() {
  using namespace std::chrono;
  // Raw steady_clock milliseconds; Now subtracts the value taken at construction, so a real clock
  // starts near 0.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Generic and left/right codes map to the same bit, so KeyDown(VK_LSHIFT) sets kModShift too; any
// other key gives 0, which leaves the mask unchanged under both |= and &= ~.
uint32_t ModifierOf(int vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: return kModShift;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return kModCtrl;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return kModAlt;
    default: return 0;
  }
}

// Decodes UTF-8; a malformed byte comes out as U+FFFD and decoding resumes at the next byte.
std::vector<char32_t> CodePoints(const std::string& utf8) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t extra;
    char32_t cp;
    // The lead byte fixes how many continuation bytes follow and gives its payload bits. Example
    // "é" = C3 A9: extra 1, cp 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    if (c < 0x80) {
      extra = 0, cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      // Bytes 0x80-0xBF and 0xF8-0xFF match no lead pattern, so a stray continuation byte becomes
      // one U+FFFD.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // All `extra` continuation bytes must lie inside the string; a sequence cut off at the end
    // yields U+FFFD for its lead byte, and its leftover bytes then hit the stray-byte branch.
    bool ok = i + extra < utf8.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

}  // namespace

// The origin taken here makes real-clock times relative to this backend's construction.
HeadlessBackend::HeadlessBackend(Rect screen, ClockKind clock)
    : screen_(screen), clock_(clock), real_origin_ms_(SteadyMs()) {}

// ---------------------------------------------------------------------------------------------
// Injected input

void HeadlessBackend::Inject(NativeEvent event) {
  // Injection needs app_, which is null until an Application takes this backend. Because DoEvents
  // runs on this thread, the event has been routed by the time a helper returns.
  if (app_ == nullptr) throw Error(kErrInvalidArgument, "No Application uses this backend", "HeadlessBackend");
  pending_.push_back(event);
  app_->DoEvents();
}

NativeEvent HeadlessBackend::InputEvent(NativeEventKind kind) const {
  // window stays 0, so by the header's contract position is read in screen coordinates.
  NativeEvent e;
  e.kind = kind;
  e.position = cursor_;
  e.modifiers = modifiers_;
  return e;
}

void HeadlessBackend::MouseMove(Point screen) {
  cursor_ = screen;
  Inject(InputEvent(NativeEventKind::MouseMove));
}

void HeadlessBackend::MouseMove(const Window& window, Point client) { MouseMove(window.ClientToScreen(client)); }

void HeadlessBackend::MouseDown(MouseButton button) {
  // The bit follows MouseButton's order (Left 1, Right 2, Middle 4).
  buttons_held_ |= 1u << static_cast<int>(button);
  NativeEvent e = InputEvent(NativeEventKind::MouseDown);
  e.button = button;
  Inject(e);
}

void HeadlessBackend::MouseUp(MouseButton button) {
  buttons_held_ &= ~(1u << static_cast<int>(button));
  NativeEvent e = InputEvent(NativeEventKind::MouseUp);
  e.button = button;
  Inject(e);
}

// Three separate injections, each dispatched before the next is queued.
void HeadlessBackend::Click(Point screen, MouseButton button) {
  MouseMove(screen);
  MouseDown(button);
  MouseUp(button);
}

void HeadlessBackend::Click(const Window& window, Point client, MouseButton button) {
  Click(window.ClientToScreen(client), button);
}

void HeadlessBackend::MouseWheel(int delta) {
  NativeEvent e = InputEvent(NativeEventKind::MouseWheel);
  e.wheel_delta = delta;
  Inject(e);
}

void HeadlessBackend::KeyDown(int virtual_key) {
  modifiers_ |= ModifierOf(virtual_key);
  // Lock keys toggle on KeyDown only, so PressKey(VK_CAPITAL) flips caps once.
  if (virtual_key == VK_CAPITAL) locks_.caps = !locks_.caps;
  if (virtual_key == VK_NUMLOCK) locks_.num = !locks_.num;
  if (virtual_key == VK_SCROLL) locks_.scroll = !locks_.scroll;
  NativeEvent e = InputEvent(NativeEventKind::KeyDown);
  e.key = virtual_key;
  Inject(e);
}

void HeadlessBackend::KeyUp(int virtual_key) {
  modifiers_ &= ~ModifierOf(virtual_key);
  NativeEvent e = InputEvent(NativeEventKind::KeyUp);
  e.key = virtual_key;
  Inject(e);
}

void HeadlessBackend::PressKey(int virtual_key) {
  KeyDown(virtual_key);
  KeyUp(virtual_key);
}

void HeadlessBackend::Char(char32_t code_point) {
  NativeEvent e = InputEvent(NativeEventKind::Char);
  e.character = code_point;
  Inject(e);
}

void HeadlessBackend::TypeText(const std::string& utf8) {
  // Only Char events are sent, with no KeyDown/KeyUp; malformed bytes arrive as U+FFFD.
  for (char32_t cp : CodePoints(utf8)) Char(cp);
}

void HeadlessBackend::SendNativeEvent(const NativeEvent& event) {
  // The record's bounds follow the reported move or resize before the Application sees the event.
  // Moved keeps the size and Resized keeps the position: bounds {10,20,110,70} with a Resized of
  // 200x80 become {10,20,210,100}. The event is injected even for an unknown id.
  if (event.kind == NativeEventKind::Moved || event.kind == NativeEventKind::Resized) {
    auto it = natives_.find(event.window);
    if (it != natives_.end()) {
      Rect& b = it->second.desc.bounds;
      b = event.kind == NativeEventKind::Moved
              ? Rect::FromSize(event.bounds.left, event.bounds.top, b.Width(), b.Height())
              : Rect::FromSize(b.left, b.top, event.bounds.Width(), event.bounds.Height());
    }
  }
  Inject(event);
}

// ---------------------------------------------------------------------------------------------
// Native windows

NativeWindowId HeadlessBackend::CreateNativeWindow(const NativeWindowSpec& desc) {
  // The counter only grows, so ids are not reused; a new window goes on top of the stacking order.
  NativeWindowId id = next_native_++;
  natives_[id].desc = desc;
  stacking_.push_back(id);
  return id;
}

void HeadlessBackend::DestroyNativeWindow(NativeWindowId id) {
  natives_.erase(id);
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), id), stacking_.end());
  // Forgets the focus too, so no destroyed id stays focused.
  if (focused_native_ == id) focused_native_ = 0;
}

void HeadlessBackend::SetNativeTitle(NativeWindowId id, const std::string& title) {
  if (auto it = natives_.find(id); it != natives_.end()) it->second.desc.title = title;
}

void HeadlessBackend::SetNativeBounds(NativeWindowId id, const Rect& screen_bounds) {
  if (auto it = natives_.find(id); it != natives_.end()) it->second.desc.bounds = screen_bounds;
}

void HeadlessBackend::SetNativeVisible(NativeWindowId id, bool visible) {
  if (auto it = natives_.find(id); it != natives_.end()) it->second.desc.visible = visible;
}

void HeadlessBackend::SetNativeOpacity(NativeWindowId id, uint8_t opacity) {
  if (auto it = natives_.find(id); it != natives_.end()) it->second.desc.opacity = opacity;
}

void HeadlessBackend::RestackNativeWindows(std::span<const NativeWindowId> bottom_to_top) {
  // The order is replaced whole; ids with no record are skipped by ScreenShot.
  stacking_.assign(bottom_to_top.begin(), bottom_to_top.end());
}

void HeadlessBackend::Present(NativeWindowId id, const PixelBuffer& composed) {
  auto it = natives_.find(id);
  if (it == natives_.end()) return;
  it->second.presented = composed;
  ++it->second.present_count;
  // A full present marks the whole image as changed.
  it->second.changed.assign(1, Rect{0, 0, composed.width, composed.height});
}

void HeadlessBackend::PresentChanged(NativeWindowId id, const PixelBuffer& composed, std::span<const Rect> changed) {
  auto it = natives_.find(id);
  if (it == natives_.end()) return;
  NativeRecord& native = it->second;
  // A size change, or the first present into an empty buffer, takes the full path, so CopyArea
  // only ever sees buffers of one size.
  if (native.presented.width != composed.width || native.presented.height != composed.height) {
    Present(id, composed);
    return;
  }
  CopyArea(native.presented, composed, changed);
  ++native.present_count;
  // Keeps just the rectangles of the latest present.
  native.changed.assign(changed.begin(), changed.end());
}

void HeadlessBackend::SetNativeFrame(NativeWindowId id, FrameStyle style) {
  // Pop-ups stay borderless: a frame change for them is ignored.
  if (auto it = natives_.find(id); it != natives_.end() && it->second.desc.kind != WindowKind::Popup)
    it->second.desc.frame = style;
}

void HeadlessBackend::SetNativeResizable(NativeWindowId id, bool resizable) {
  if (auto it = natives_.find(id); it != natives_.end()) it->second.desc.resizable = resizable;
}

void HeadlessBackend::SetNativeHitTester(NativeWindowId id, HitTester tester) {
  // Only whether a tester is set is recorded; it is never called.
  if (auto it = natives_.find(id); it != natives_.end()) it->second.has_hit_tester = static_cast<bool>(tester);
}

void HeadlessBackend::SetNativeTopmost(NativeWindowId id, bool topmost) {
  if (auto it = natives_.find(id); it != natives_.end()) it->second.desc.topmost = topmost;
}

void HeadlessBackend::SetNativeOwner(NativeWindowId id, NativeWindowId owner) {
  if (auto it = natives_.find(id); it != natives_.end()) it->second.desc.owner = owner;
}

void HeadlessBackend::SetNativeState(NativeWindowId id, WindowState state) {
  if (auto it = natives_.find(id); it != natives_.end()) it->second.state = state;
}

std::vector<MonitorInfo> HeadlessBackend::Monitors() {
  // With no monitors configured, the screen is reported whole as the primary one.
  if (monitors_.empty()) return {MonitorInfo{screen_, screen_, true}};
  return monitors_;
}

const HeadlessBackend::NativeRecord* HeadlessBackend::Native(NativeWindowId id) const {
  auto it = natives_.find(id);
  return it == natives_.end() ? nullptr : &it->second;
}

PixelBuffer HeadlessBackend::ScreenShot() const {
  // Window bounds are shifted by the screen origin: a window at left 100 on a screen whose left is
  // -50 lands at x 150. A window never presented has an empty image and adds nothing.
  PixelBuffer shot(screen_.Width(), screen_.Height(), desktop_pixel_);
  for (NativeWindowId id : stacking_) {
    auto it = natives_.find(id);
    if (it == natives_.end() || !it->second.desc.visible) continue;
    const Rect& b = it->second.desc.bounds;
    BlendOnto(shot, b.left - screen_.left, b.top - screen_.top, it->second.presented, it->second.desc.opacity);
  }
  return shot;
}

void HeadlessBackend::SaveWindowPng(const Window& window, const std::string& path) {
  // Composes afresh from the window, so hidden or never-presented windows can be saved too.
  SavePng(Compose(window), path);
}

// ---------------------------------------------------------------------------------------------
// Loop, services, clock

void HeadlessBackend::Wait(std::span<pollfd> fds, int timeout_ms, std::vector<NativeEvent>& events) {
  for (pollfd& p : fds) p.revents = 0;
  // Queued input makes this a non-blocking look, so descriptors are polled but never waited on.
  if (!pending_.empty()) timeout_ms = 0;
  events.insert(events.end(), pending_.begin(), pending_.end());
  pending_.clear();
  if (fds.empty()) {
    // A virtual clock moves only through SetVirtualNow, so sleeping would not bring any timer
    // closer.
    if (timeout_ms == 0 || clock_ == ClockKind::Virtual) return;
    // Nothing can arrive: injected input comes from this very thread.
    if (timeout_ms < 0)
      throw Error(kErrInvalidArgument, "The loop would wait forever: nothing can wake a headless desktop",
                  "HeadlessBackend::Wait");
    // Sleeps the real-clock timeout.
    poll(nullptr, 0, timeout_ms);  // a real-clock timer is due then
    return;
  }
  // On a poll failure the revents are cleared again, so no descriptor is reported ready.
  if (poll(fds.data(), fds.size(), timeout_ms) < 0)
    for (pollfd& p : fds) p.revents = 0;
}

void HeadlessBackend::PlaySound(const std::string& wav_path) {
  // Every request is logged; only a path naming an existing regular file counts as played and
  // becomes current_sound_. The error_code overload keeps an unreadable path from throwing.
  sound_requests_.push_back(wav_path);
  std::error_code ec;
  if (wav_path.empty() || !std::filesystem::is_regular_file(wav_path, ec)) return;
  sounds_played_.push_back(wav_path);
  current_sound_ = wav_path;
}

int64_t HeadlessBackend::Now() { return clock_ == ClockKind::Virtual ? virtual_now_ : SteadyMs() - real_origin_ms_; }

void HeadlessBackend::SetVirtualNow(int64_t ms) {
  if (clock_ != ClockKind::Virtual)
    throw Error(kErrInvalidArgument, "This backend runs on the real clock", "HeadlessBackend::SetVirtualNow");
  // The max keeps a virtual clock monotonic: asking for 500 after 1000 leaves it at 1000.
  virtual_now_ = std::max(virtual_now_, ms);
}

}  // namespace corvana
