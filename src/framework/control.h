// Control: the base of every windowed control, and ControlHost, what a control asks of its host.
//
// A control is a property table (framework/property_table.h), a Paint(Surface&, curStat) and a few
// overrides. The base owns the control's window and runs the contract every control shares:
//
//   Created (constructor) -> Attach (the host gives it a window) -> InitProperties (a new
//   instance) or ReadProperties (restored from a bag) -> Show (first paint) -> Live (property
//   assignments, input, resizes; WriteProperties any number of times) -> Terminate (destructor,
//   or the host removing it).
//
// Painting. Every state change paints the whole control, at once, into the window's backing store
// (the persistent image); the Application presents it after the current message. ReDraw(curStat,
// Force) is the only way in, with its skip rules, in this order:
//   1. EffectiveState may replace curStat (a toggled-down button paints pressed);
//   2. Force false, caption unchanged and curStat equal to LastState: nothing is painted;
//   3. ScaleHeight 0 or RedrawEnabled false (DisableRefresh until Refresh): nothing is painted;
//   4. LastState and LastCaption take the new values, then Paint runs.
// Mouse moves that change nothing call ReDraw with Force false and so cost one comparison.
// Paint reads state and never changes it.
//
// Property assignments follow one pattern: store, pass to the window where the value lives there,
// recompute what depends on it, ReDraw(LastState, Force), report PropertyChanged(key). Restoring
// from a bag stores fields only: no repaint, no change report (the first paint comes from Show).
//
// Resize: re-entry is ignored; sizes below the class's minimum (13 x 13 pixels unless the class
// says otherwise) are corrected silently; ScaleWidth/ScaleHeight are recomputed, Layout runs, the
// window shape is rebuilt and the control is painted in state 0.
//
// Input. The window's messages become the host's events with the host's parameters: Button (1
// left, 2 right, 4 middle), Shift (1 Shift, 2 Ctrl, 4 Alt), X and Y in the host's scale units.
// A press gives the focus to a control that can take it (before MouseDown is raised). The base
// captures the mouse on every press and releases it when the last button goes up, and
// calls HandleClick after a left press and release inside the control's shape. Key messages are
// first offered to the host (Tab, Enter, Escape, access keys, key preview). The default handlers
// raise the pass-through event and do nothing else; controls override the handlers and call the
// Raise helpers where their order asks (framework/push_control.h has the button's behaviour).
//
// Hover tracking. In run mode (the host's UserMode) the control hooks its own window's timer
// message (275) and routes every tick to HandleTimer; StartHoverTimer/StopHoverTimer run the
// class's poll timer (id and interval from ControlTraits). In design mode there is no hook and no
// hover timer. Controls that react to hover and press hold a HoverTracker (framework/
// hover_tracker.h), which keeps hot part, press, poll and repeat; leaving run mode resets it. The
// control sees its tracker only as a HotPartSource (below), so this header needs nothing of the
// tracker's: the tracker builds on the control, never the other way round.
//
// Failures. Errors inside painting, property procedures, restoring and event handlers are caught
// at this boundary and dropped (the host hears of them through ErrorSkipped); the step after the
// failing one still runs. Errors the caller must see (SetProperty with a bad name or value, index
// errors of the controls' own methods) are raised as they are.
//
// Liveness. Any event handler may destroy the control (a form closed from a Click). Every raise
// goes through Raise(), which reports whether the control still lives; handlers return at once when
// it does not.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/framework/event.h>
#include <corvana/framework/paint_state.h>
#include <corvana/framework/property_bag.h>
#include <corvana/framework/property_table.h>
#include <corvana/framework/variant.h>
#include <corvana/platform/geometry.h>
#include <corvana/platform/messages.h>
#include <corvana/platform/region.h>
#include <corvana/platform/window.h>
#include <corvana/render/color.h>
#include <corvana/render/font_desc.h>
#include <corvana/render/picture.h>
#include <corvana/render/surface.h>

namespace corvana {

class Control;

// The parts of a control a hover tracker tells apart: small positive numbers the control chooses
// (the scroll bar's arrows, thumb and track). A control without parts uses kWholeControl; kNoPart
// means "none".
inline constexpr int kNoPart = 0;
inline constexpr int kWholeControl = 1;

// What a control reads of the hover tracker it holds: the hot part, which is the paint input
// "hover", and the reset when run mode ends. HoverTracker is the one implementation; it registers
// itself with its control on construction and leaves on destruction.
class HotPartSource {
 public:
  int HotPart() const { return hot_part_; }
  bool Hot() const { return hot_part_ != kNoPart; }
  // Everything back to rest: hot none, timers off.
  virtual void Reset() = 0;

 protected:
  HotPartSource() = default;
  ~HotPartSource() = default;
  HotPartSource(const HotPartSource&) = delete;
  HotPartSource& operator=(const HotPartSource&) = delete;

  int hot_part_ = kNoPart;
};

// The host's scale modes: the units of the mouse events' X and Y.
enum ScaleModeConstants : int16_t { vbTwips = 1, vbPoints = 2, vbPixels = 3 };

// The mouse-event Button values and the Shift bits the host passes on.
inline constexpr int16_t vbLeftButton = 1;
inline constexpr int16_t vbRightButton = 2;
inline constexpr int16_t vbMiddleButton = 4;
inline constexpr int16_t vbShiftMask = 1;
inline constexpr int16_t vbCtrlMask = 2;
inline constexpr int16_t vbAltMask = 4;

// What a control asks of whoever holds it: a form, or a control holding inner controls. Every
// member has the answer a host without opinions would give, so a small host overrides only what it
// knows.
class ControlHost {
 public:
  virtual ~ControlHost() = default;

  // Ambient properties.
  virtual bool AmbientUserMode() const { return true; }
  virtual std::string AmbientDisplayName(const Control& /*control*/) const { return {}; }
  virtual FontDesc AmbientFont() const { return FontDesc{}; }
  virtual OLE_COLOR AmbientBackColor() const { return 0x8000000Fu; }
  virtual OLE_COLOR AmbientForeColor() const { return 0x80000012u; }
  // The control is the host's default button and shows itself so.
  virtual bool AmbientDisplayAsDefault(const Control& /*control*/) const { return false; }
  // Pixels of the control's window in the host's scale units (the mouse events' X and Y).
  virtual float ScaleFromPixels(int pixels) const { return static_cast<float>(pixels) * 15.0f; }

  // A key message offered before the control sees it (Tab, Enter, Escape, access keys, key
  // preview). The host may change the message; true means it used the key and the control must
  // not see it.
  virtual bool PreTranslateKey(Control& /*control*/, Message& /*msg*/) { return false; }
  virtual void ControlPropertyChanged(Control& /*control*/, std::string_view /*key*/) {}
  virtual void ControlFocusChanged(Control& /*control*/, bool /*focused*/) {}
  // An error caught and dropped at the framework boundary.
  virtual void ErrorSkipped(Control& /*control*/, std::string_view /*where*/, std::string_view /*description*/) {}
  // Every control the host holds, for controls that act on their neighbours (option groups).
  virtual std::vector<Control*> HostedControls() const { return {}; }
};

// The access key a caption defines: "&Save" gives "s", "Save && E&xit" gives "x", "Save && Exit"
// none. Only the first ampersand and, after a doubled one, the next are looked at. The key is the
// lower-cased character (UTF-8); empty when there is none.
std::string AccessKeyOf(std::string_view caption);

// The window shapes of the controls that cut their corners: the standard shape leaves out the one
// corner pixel at each corner; the wide shape eight pixels per corner (a 4-pixel run along each
// edge and the pixel diagonal inside it).
enum class CornerCut { Standard, Wide };
Region CutCornerRegion(int width, int height, CornerCut cut);

class Control {
 public:
  // The events every control raises from its window. Controls add their own by deriving:
  //   struct Events : Control::Events { Event<> Click; };  Events on;
  struct Events {
    Event<int16_t, int16_t, float, float> MouseDown;
    Event<int16_t, int16_t, float, float> MouseMove;
    Event<int16_t, int16_t, float, float> MouseUp;
    Event<int16_t, int16_t> KeyDown;
    Event<int16_t, int16_t> KeyUp;
    Event<int16_t> KeyPress;
    // Extender events: the control gained or lost the focus.
    Event<> GotFocus;
    Event<> LostFocus;
  };

  // Named values of ReDraw's Force argument.
  static constexpr bool kForce = true;
  static constexpr bool kUnlessUnchanged = false;

  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual const ControlClass& Class() const = 0;
  const std::string& TypeName() const { return Class().Name(); }

  // --- life cycle, host side ---
  // Creates the control's window, hidden, as a child of `parent` with `bounds` in pixels.
  void Attach(ControlHost& host, Window& parent, const Rect& bounds);
  bool IsAttached() const { return window_ != nullptr && window_->IsAlive(); }
  // A new instance: every property takes its initial value.
  void InitProperties();
  // Restores every row of the table (read defaults for absent keys) without change reports.
  void ReadProperties(const PropertyBag& bag);
  // Writes every row with its write default (rows without one always; null pictures never).
  void WriteProperties(PropertyBag& bag) const;
  // Makes the window visible and paints it for the first time (and again each time it is shown).
  void Show();
  void Hide();
  // Releases everything the control holds; the destructor calls it. Idempotent.
  void Terminate();
  // The host tells of an ambient change ("UserMode", "DisplayAsDefault", "BackColor", "Font").
  void AmbientChanged(std::string_view name);
  // The host routes an access key (or Enter/Escape to its default/cancel button: 13/27).
  void AccessKeyPress(int16_t keyAscii);

  // Keys the control handles itself instead of the host (Tab, Enter, Escape); and whether plain
  // characters are its input (otherwise a plain letter may act as an access key).
  virtual bool WantsKey(int /*virtualKey*/) const { return false; }
  virtual bool WantsCharacters() const { return false; }

  // --- properties by name (the gallery's --set, scripting) ---
  // Raise 438 for an unknown name and the conversion errors (13, 6) for an unfit value.
  Variant GetProperty(std::string_view name) const;
  void SetProperty(std::string_view name, const Variant& value);
  void SetProperty(std::string_view name, const PropertyValue& value);

  // --- members every control exposes ---
  intptr_t hwnd() const { return window_ ? window_->Handle() : 0; }
  // The device context: a surface over the persistent image.
  Surface hDC();
  Window* GetWindow() { return window_.get(); }
  const Window* GetWindow() const { return window_.get(); }
  void About();
  void Refresh();
  void DisableRefresh() { redraw_enabled_ = false; }
  void ReDraw(uint8_t curStat, bool Force);

  bool Enabled() const { return enabled_; }
  void Enabled(bool value);
  const FontDesc& Font() const { return font_; }
  void Font(const FontDesc& value);
  XPTheme ColorScheme() const { return color_scheme_; }
  void ColorScheme(XPTheme value);
  bool ColorSchemeAllowed() const { return color_scheme_allowed_; }
  void ColorSchemeAllowed(bool value);
  int16_t MousePointer() const { return mouse_pointer_; }
  void MousePointer(int16_t value);
  const PicturePtr& MouseIcon() const { return mouse_icon_; }
  void MouseIcon(const PicturePtr& value);
  bool RightToLeft() const { return right_to_left_; }
  void RightToLeft(bool value);
  bool Unicode() const { return unicode_; }
  void Unicode(bool value);
  void SetFocus();

  // --- state ---
  bool HasFocus() const { return has_focus_; }
  // A part of the control is hot (its tracker's hot state; never for a control without one).
  bool IsHovering() const { return hover_tracker_ != nullptr && hover_tracker_->Hot(); }
  bool RedrawEnabled() const { return redraw_enabled_; }
  uint8_t LastState() const { return last_state_; }
  int ScaleWidth() const { return scale_width_; }
  int ScaleHeight() const { return scale_height_; }
  // Copy of the host's UserMode taken when the properties were initialised or restored.
  bool RunMode() const { return run_mode_; }
  // The access key of the caption as last set (lower case, empty for none).
  const std::string& AccessKeys() const { return access_keys_; }
  ControlHost* Host() const { return host_; }
  Liveness::Guard Watch() const { return liveness_.Watch(); }

  // --- ambient properties as the host reports them (host-less defaults without one) ---
  bool AmbientUserMode() const;
  std::string AmbientDisplayName() const;
  FontDesc AmbientFont() const;
  OLE_COLOR AmbientBackColor() const;
  bool AmbientDisplayAsDefault() const;

 protected:
  // `events` is the derived class's `on` member; it is not touched during construction.
  explicit Control(Events& events);

  // --- what a control class supplies ---
  // Paints the whole client area for the state. Errors are skipped by the caller.
  virtual void Paint(Surface& surface, uint8_t curStat) const = 0;
  // The caption compared by ReDraw's skip rule and scanned for the access key.
  virtual std::string_view CaptionText() const { return {}; }
  virtual uint8_t EffectiveState(uint8_t curStat) const { return curStat; }
  // Re-measures caption and pictures (after resizes, font, caption and picture changes).
  virtual void Layout() {}
  virtual void RebuildBackground() {}
  // The window's shape for a client size; nullopt for the plain rectangle.
  virtual std::optional<Region> WindowShape(int /*width*/, int /*height*/) const { return std::nullopt; }
  // Resets the scheme-dependent colours after ColorScheme changed.
  virtual void ResetSchemeColors() {}
  // Extra steps after the table's rows (initial values that depend on each other, extra keys).
  virtual void OnInitProperties() {}
  virtual void OnReadProperties(const PropertyBag& /*bag*/) {}
  virtual void OnWriteProperties(PropertyBag& /*bag*/) const {}
  virtual void OnAmbientChanged(std::string_view name);
  // --- message handlers; the defaults raise the pass-through event only ---
  virtual void HandleMouseDown(int16_t button, int16_t shift, float x, float y);
  virtual void HandleMouseMove(int16_t button, int16_t shift, float x, float y);
  virtual void HandleMouseUp(int16_t button, int16_t shift, float x, float y);
  // A left press and release inside the control.
  virtual void HandleClick() {}
  // The second press of a left double click (no MouseDown is raised for it).
  virtual void HandleDoubleClick(int16_t /*shift*/, float /*x*/, float /*y*/) {}
  virtual void HandleKeyDown(int16_t keyCode, int16_t shift);
  virtual void HandleKeyUp(int16_t keyCode, int16_t shift);
  virtual void HandleKeyPress(int16_t keyAscii);
  virtual void HandleAccessKeyPress(int16_t /*keyAscii*/) {}
  // Sets HasFocus and repaints with ReDraw(LastState, Force).
  virtual void HandleFocus(bool gained);
  // Every timer message of the window (run mode only).
  virtual void HandleTimer(uintptr_t /*id*/) {}

  // --- helpers for the handlers and setters ---
  // Raises an event; false when a handler destroyed the control. A handler's exception is dropped.
  // An event nobody handles cannot destroy the control, so it is not raised at all: mouse moves
  // raise MouseMove on every control they cross, and the check is inline where they do.
  template <class... A, class... U>
  bool Raise(Event<A...>& event, U&... args) {
    return !event.HasHandlers() || RaiseWatched(event, args...);
  }
  bool RaiseMouseDown(int16_t& button, int16_t& shift, float& x, float& y) {
    return Raise(events_.MouseDown, button, shift, x, y);
  }
  bool RaiseMouseMove(int16_t& button, int16_t& shift, float& x, float& y) {
    return Raise(events_.MouseMove, button, shift, x, y);
  }
  bool RaiseMouseUp(int16_t& button, int16_t& shift, float& x, float& y) {
    return Raise(events_.MouseUp, button, shift, x, y);
  }
  bool RaiseKeyDown(int16_t& keyCode, int16_t& shift) { return Raise(events_.KeyDown, keyCode, shift); }
  bool RaiseKeyUp(int16_t& keyCode, int16_t& shift) { return Raise(events_.KeyUp, keyCode, shift); }
  bool RaiseKeyPress(int16_t& keyAscii) { return Raise(events_.KeyPress, keyAscii); }

  // Runs one step of a property procedure or reaction; an error is dropped (and reported to the
  // host). False when the control did not survive the step.
  template <class F>
  bool Guarded(std::string_view where, F&& step) {
    Liveness::Guard self = liveness_.Watch();
    try {
      step();
    } catch (...) {
      if (self) SkipError(where, std::current_exception());
    }
    return self.Alive();
  }
  void SkipError(std::string_view where, std::exception_ptr error);

  // Reports a change to the host with the persistence key.
  void PropertyChanged(std::string_view key);
  // The end of a property assignment: ReDraw(LastState, Force), then PropertyChanged with the key
  // the table gives the property (the name itself when the table has none).
  void Changed(std::string_view propertyName);
  // Recomputes the access key from CaptionText().
  void UpdateAccessKeys();

  bool CursorOver() const;
  void StartHoverTimer();
  void StopHoverTimer();
  bool HoverTimerRunning() const;
  // Plays a wave file through the Application without waiting; empty plays nothing.
  void PlaySoundFile(const std::string& path);
  // Queues key strokes to the focused window ("{Tab}", "+{Tab}").
  void SendKeys(std::string_view keys);
  // Processes the pending messages once, so that a paint shows at once. False when the control
  // died meanwhile.
  bool ProcessPendingMessages();
  // Captures the mouse and arms the click of the current left press.
  void BeginPress();
  // The inputs every paint state embeds, from the current members. `visual` is the control's own
  // reading of its state; a disabled control always paints Disabled.
  PaintCommon CommonPaintInputs(VisualState visual) const;

  // State shared with the handlers of derived controls.
  bool redraw_enabled_ = true;
  uint8_t last_state_ = 0;
  std::string last_caption_;
  int scale_width_ = 0;
  int scale_height_ = 0;
  bool has_focus_ = false;
  int16_t last_mouse_button_ = 0;
  int16_t last_key_ = 0;
  bool run_mode_ = true;

  bool enabled_ = true;
  FontDesc font_;
  XPTheme color_scheme_ = xpBlue;
  bool color_scheme_allowed_ = true;
  int16_t mouse_pointer_ = 0;
  PicturePtr mouse_icon_;
  bool right_to_left_ = false;
  bool unicode_ = false;

 private:
  friend class HoverTracker;

  template <class... A, class... U>
  [[gnu::noinline]] bool RaiseWatched(Event<A...>& event, U&... args) {
    Liveness::Guard self = liveness_.Watch();
    try {
      event.Raise(args...);
    } catch (...) {
      if (self) SkipError("event handler", std::current_exception());
    }
    return self.Alive();
  }

  enum class ResizePaint { Paint, Defer };

  intptr_t OnMessage(Message& msg);
  intptr_t Dispatch(Message& msg);
  void DispatchMouse(Message& msg);
  void DispatchKey(Message& msg);
  void Resize(ResizePaint paint);
  void PaintNow(uint8_t curStat);
  void UpdateRunMode();
  void RestoreRow(const PropertyInfo& row, const PropertyValue& value);
  float ScaleUnits(int pixels) const;
  int16_t ShiftState() const;

  Events& events_;
  ControlHost* host_ = nullptr;
  void ApplyPointer();

  std::unique_ptr<Window> window_;
  MessageHook timer_hook_;
  std::string access_keys_;
  bool in_resize_ = false;
  bool click_armed_ = false;
  // The tracker the control holds, if any; it registers and unregisters itself.
  HotPartSource* hover_tracker_ = nullptr;
  Liveness liveness_;
};

}  // namespace corvana
