// Form: the host of controls. A top-level window with its ambient properties, the extender of every
// control it holds, tab order, default and cancel buttons, dialog keys and access keys.
//
// Controls. Add<T>(name, placement) creates a control as a new instance (InitProperties); Insert
// takes a made control and, with a bag, restores it instead (ReadProperties), which is what form
// files do. Names are unique on a form, compared without regard to case. A control may sit inside a
// container control (a frame): its window is a child of the container's window and its extender
// position is in the container's client area. A container is removed with the controls inside it.
//
// Extender. Left, Top, Width and Height are in twips (15 per pixel), read from the control's window,
// so a size the control corrected (13 x 13 pixels at least) reads back corrected. Visible, TabIndex,
// TabStop, Default and Cancel are the form's. TabIndex values are 0 .. n-1 without gaps: setting one
// moves the control to that place and shifts the others, as the host does.
//
// Keys. Every key message of a control is first offered to the form (ControlHost::PreTranslateKey):
//   - KeyPreview on: the form's KeyDown, KeyUp and KeyPress run first; a handler that sets the key
//     to 0 keeps it from the control.
//   - Tab / Shift+Tab: the focus moves to the next / previous control in tab order (TabStop, can
//     take the focus, showing, enabled), wrapping around.
//   - Enter: the focused control when it acts as a button, else the default button, gets
//     AccessKeyPress(13); Escape gives the cancel button AccessKeyPress(27).
//   - Alt+letter or digit, and the plain letter while the focused control does not take
//     characters: the control whose caption owns that access key gets the focus and
//     AccessKeyPress; a control that forwards its focus (a label) passes the focus to the control
//     after it in tab order instead. Among several owners, the first after the focused control in
//     tab order wins.
// A control that wants Tab, Enter or Escape itself (WantsKey) keeps them. The character message
// that follows a key the form used is swallowed too.
//
// Showing. Show() makes the window visible, shows every control whose Visible is set (their first
// paint) and, when nothing on the form has the focus, focuses the first control in tab order.
// Close() raises Unload; unless a handler sets Cancel the form is hidden (and a ShowModal loop
// ends). The native close button, the window manager's close and Alt+F4 do the same.
//
// Modal forms. ShowModal(owner) shows the form owned by `owner` (by default the active form),
// centred on it within its display's work area, and runs a modal loop until the form is hidden or
// closed. Meanwhile every other top-level window of the Application except the ones the modal form
// owns is disabled, so the owner and its sibling forms take no input; pressing on one of them, or
// the desktop activating one, brings the modal form forward instead. Modal forms nest: each one
// disables what was enabled when it came up and enables exactly that again when it goes. Once it
// is hidden the owner is active again and the focus is back on the window that had it before.
// ShowModal returns ModalResult(): the value set before hiding, or kModalCancel when the form was
// closed without one (its close button, the window manager, Alt+F4, Close()).
//
// Errors a control skipped (paint, property procedures, event handlers) are raised as the form's
// ErrorSkipped event, for diagnostics; nothing else is done with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/framework/control.h>
#include <corvana/framework/event.h>
#include <corvana/framework/property_bag.h>
#include <corvana/platform/window.h>
#include <corvana/render/color.h>
#include <corvana/render/font_desc.h>

namespace corvana {

class Application;
class ControlRegistry;
class Form;

// A control or form name: a letter, then letters, digits and underscores, at most 40 in all.
bool IsControlName(std::string_view name);

// Twips (15 per pixel) to pixels, rounded to the nearest pixel; and back.
int TwipsToPixels(int twips);
constexpr int PixelsToTwips(int pixels) { return pixels * 15; }

// Where a new control goes: position and size in twips inside its container.
struct Placement {
  int Left = 0;
  int Top = 0;
  int Width = 1215;
  int Height = 375;
  Control* Container = nullptr;  // nullptr: the form itself
  bool Visible = true;
};

// What ShowModal returns for a modal form closed without a result: the Cancel button's value.
inline constexpr intptr_t kModalCancel = 2;

struct FormOptions {
  std::string Name = "Form1";
  std::string Caption = "Form1";
  // Outer position and size in twips.
  int Left = 0;
  int Top = 0;
  int Width = 4800;
  int Height = 3600;
  bool UserMode = true;
};

// The form's side of one control: the extender properties.
class Extender {
 public:
  const std::string& Name() const { return name_; }
  Control& Object() const { return *control_; }
  Control* Container() const { return container_; }

  int Left() const;
  void Left(int twips);
  int Top() const;
  void Top(int twips);
  int Width() const;
  void Width(int twips);
  int Height() const;
  void Height(int twips);
  void Move(int left, int top, int width, int height);
  bool Visible() const { return visible_; }
  void Visible(bool value);
  int TabIndex() const;
  void TabIndex(int value);
  bool TabStop() const { return tab_stop_; }
  void TabStop(bool value) { tab_stop_ = value; }
  // Only one default and one cancel button per form: setting one clears the other holder.
  bool Default() const;
  void Default(bool value);
  bool Cancel() const;
  void Cancel(bool value);

 private:
  friend class Form;
  Extender(Form& form, Control& control, std::string name, Control* container)
      : form_(&form), control_(&control), name_(std::move(name)), container_(container) {}
  Rect PixelBounds() const;
  void PixelBounds(const Rect& r);

  Form* form_;
  Control* control_;
  std::string name_;
  Control* container_;
  bool visible_ = true;
  bool tab_stop_ = true;
};

class Form : public ControlHost {
 public:
  struct Events {
    Event<> Resize;
    Event<int16_t> Unload;                 // Cancel
    Event<int16_t, int16_t> KeyDown;       // KeyCode, Shift (with KeyPreview)
    Event<int16_t, int16_t> KeyUp;
    Event<int16_t> KeyPress;               // KeyAscii
    Event<std::string, std::string> PropertyChanged;  // control name, persistence key
    Event<std::string, std::string> ErrorSkipped;     // where (control name: step), description
  } on;

  Form(Application& app, const FormOptions& options = {});
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& App() const { return *app_; }
  Window& GetWindow() { return *window_; }
  const Window& GetWindow() const { return *window_; }
  intptr_t hwnd() const { return window_->Handle(); }

  // --- form properties ---
  const std::string& Name() const { return name_; }
  void Name(const std::string& value) { name_ = value; }
  const std::string& Caption() const { return window_->Title(); }
  void Caption(const std::string& value) { window_->Title(value); }
  OLE_COLOR BackColor() const { return back_color_; }
  void BackColor(OLE_COLOR value);
  OLE_COLOR ForeColor() const { return fore_color_; }
  void ForeColor(OLE_COLOR value);
  const FontDesc& Font() const { return font_; }
  void Font(const FontDesc& value);
  // The scheme of the form's suite controls: setting it assigns it to every control that has a
  // ColorScheme property (each control's ColorSchemeAllowed still applies).
  XPTheme ColorScheme() const { return color_scheme_; }
  void ColorScheme(XPTheme value);
  // Stores the scheme without assigning it to the controls (a form file being loaded).
  void StoreColorScheme(XPTheme value) { color_scheme_ = value; }
  bool UserMode() const { return user_mode_; }
  void UserMode(bool value);
  int16_t ScaleMode() const { return scale_mode_; }
  void ScaleMode(int16_t value);
  bool KeyPreview() const { return key_preview_; }
  void KeyPreview(bool value) { key_preview_ = value; }
  // Outer bounds in twips.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void Move(int left, int top, int width, int height);

  void Show();
  void Hide();
  bool Visible() const { return window_->Visible(); }
  // Shows the form modal to `owner` (nullptr: the active form, if any) and runs a modal loop until
  // it is closed or hidden; returns ModalResult(). Error 400 when the form is already shown.
  intptr_t ShowModal(Form* owner = nullptr);
  bool IsModal() const { return modal_; }
  intptr_t ModalResult() const { return modal_result_; }
  void ModalResult(intptr_t value) { modal_result_ = value; }
  // Raises Unload; false when a handler cancelled.
  bool Close();

  // --- controls ---
  template <class T>
  T& Add(std::string name, const Placement& placement = {}) {
    auto control = std::make_unique<T>();
    T& made = *control;
    Insert(std::move(control), std::move(name), placement, nullptr);
    return made;
  }
  // Creates a control of a registered type by name (error 429 for an unknown type).
  Control& Add(std::string_view typeName, std::string name, const Placement& placement,
               const ControlRegistry& registry);
  // Places a made control: restored from `bag` when given, else a new instance. Raises 727 for a
  // name in use, 380 for a name that is not an identifier, 5 for a container that is not a
  // container control of this form.
  Control& Insert(std::unique_ptr<Control> control, std::string name, const Placement& placement,
                  const PropertyBag* bag);
  // Destroys a control, and first every control inside it. Safe from the control's own events.
  void Remove(Control& control);
  // By name (case-insensitive); nullptr when there is none.
  Control* Controls(std::string_view name) const;
  // In the order they were added.
  std::vector<Control*> Controls() const;
  size_t ControlCount() const { return records_.size(); }
  Extender& ExtenderOf(const Control& control);
  const Extender& ExtenderOf(const Control& control) const;
  std::vector<Control*> TabOrder() const;
  // The control holding the focus (or whose inner window holds it); nullptr for none.
  Control* ActiveControl() const;
  Control* DefaultButton() const { return default_button_; }
  Control* CancelButton() const { return cancel_button_; }
  enum class Direction { Forward, Backward };
  // Moves the focus to the next control in tab order; false when no control can take it.
  bool SelectNextControl(Direction direction);

  // --- ControlHost ---
  bool AmbientUserMode() const override { return user_mode_; }
  std::string AmbientDisplayName(const Control& control) const override;
  FontDesc AmbientFont() const override { return font_; }
  OLE_COLOR AmbientBackColor() const override { return back_color_; }
  OLE_COLOR AmbientForeColor() const override { return fore_color_; }
  bool AmbientDisplayAsDefault(const Control& control) const override;
  float ScaleFromPixels(int pixels) const override;
  bool PreTranslateKey(Control& control, Message& msg) override;
  void ControlPropertyChanged(Control& control, std::string_view key) override;
  void ControlFocusChanged(Control& control, bool focused) override;
  void ErrorSkipped(Control& control, std::string_view where, std::string_view description) override;
  std::vector<Control*> HostedControls() const override { return Controls(); }

 private:
  friend class Extender;
  struct Record {
    std::unique_ptr<Control> control;
    std::unique_ptr<Extender> extender;
    bool shown = false;
  };

  intptr_t OnMessage(Message& msg);
  bool DialogKey(Control* control, Message& msg);
  bool Preview(Message& msg);
  bool RouteAccessKey(std::string_view key, int16_t keyAscii);
  bool CanTakeFocus(const Control& control) const;
  Record* Find(const Control& control) const;
  Window& ParentWindowFor(Control* container);
  void ShowControl(Record& record);
  void SetDefault(Control* control, bool value);
  void SetCancel(Control* control, bool value);
  void UpdateDefaultLook();
  void Paint();

  Application* app_;
  std::string name_;
  std::unique_ptr<Window> window_;
  std::vector<std::unique_ptr<Record>> records_;
  std::vector<Control*> tab_order_;
  Control* default_button_ = nullptr;
  Control* cancel_button_ = nullptr;
  bool default_shown_ = false;
  OLE_COLOR back_color_ = 0x8000000Fu;
  OLE_COLOR fore_color_ = 0x80000012u;
  FontDesc font_;
  XPTheme color_scheme_ = xpBlue;
  bool user_mode_ = true;
  int16_t scale_mode_ = vbTwips;
  bool key_preview_ = false;
  char32_t swallow_char_ = 0;
  bool modal_ = false;
  intptr_t modal_result_ = 0;
  std::vector<WindowRef> modal_disabled_;  // what this modal form disabled, enabled again when it goes
  Liveness liveness_;
};

}  // namespace corvana
