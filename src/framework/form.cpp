// The form host: its window, the records of its controls (control, extender), tab order and the
// dialog-key routing every key of a control passes through first.
#include <corvana/framework/form.h>

#include <algorithm>
#include <cctype>

#include <corvana/framework/control_registry.h>
#include <corvana/framework/send_keys.h>
#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/keys.h>
#include <corvana/render/font.h>
#include <corvana/render/surface.h>

namespace corvana {

namespace {

// The letter range checked is uppercase 'A'..'Z' only, and digits are '0'..'9'. Any other key code
// never routes an access key through the keydown path of DialogKey.
bool IsAccessKeyVirtualKey(int vk) { return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'); }

// Only ASCII 'A'..'Z' are lowered; every other code point, accented letters included, comes back
// unchanged. Swallow and access-key comparisons are therefore case-blind only for ASCII.
char32_t FoldAscii(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// A null control, or one without a window, counts as unusable. This lets DialogKey pass an unset
// default or cancel button straight in.
bool IsUsable(const Control* control) {
  const Window* w = control ? control->GetWindow() : nullptr;
  return w && w->IsShowing() && w->IsEnabledForInput();
}

}  // namespace

bool IsControlName(std::string_view name) {
  // "Command1" passes, while "", "1st" or any 41-character name fail. The first character must be
  // a letter and the rest letters, digits or underscores.
  if (name.empty() || name.size() > 40) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Rounds to the nearest pixel, symmetrically about zero. 22 twips gives 29/15 = 1 pixel, 23 gives
// 30/15 = 2, and -23 gives -2.
int TwipsToPixels(int twips) { return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15); }

// ---------------------------------------------------------------------------------------------
// Extender

Rect Extender::PixelBounds() const {
  // A control with no window reads as an empty rectangle, so all its twip properties read 0.
  const Window* w = control_->GetWindow();
  return w ? w->Bounds() : Rect{};
}

void Extender::PixelBounds(const Rect& r) {
  // Ignored while the control has no window.
  if (Window* w = control_->GetWindow()) w->Bounds(r);
}

int Extender::Left() const { return PixelsToTwips(PixelBounds().left); }
int Extender::Top() const { return PixelsToTwips(PixelBounds().top); }
int Extender::Width() const { return PixelsToTwips(PixelBounds().Width()); }
int Extender::Height() const { return PixelsToTwips(PixelBounds().Height()); }

// Each single setter reads the other three values back from the window and moves all four. Values
// therefore pass through pixels: Left(20) stores 1 pixel and reads back as 15.
void Extender::Left(int twips) { Move(twips, Top(), Width(), Height()); }
void Extender::Top(int twips) { Move(Left(), twips, Width(), Height()); }
void Extender::Width(int twips) { Move(Left(), Top(), twips, Height()); }
void Extender::Height(int twips) { Move(Left(), Top(), Width(), twips); }

void Extender::Move(int left, int top, int width, int height) {
  // Throws before anything changes; only negative sizes are rejected, negative positions are
  // allowed.
  if (width < 0 || height < 0) throw Error(kErrBadPropertyValue, "Invalid property value: a negative size", name_);
  PixelBounds(Rect::FromSize(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)));
}

void Extender::Visible(bool value) {
  visible_ = value;
  // Hiding takes effect at once. Showing waits while the form is hidden, because Form::Show later
  // shows every control whose visible_ is set.
  if (!value) {
    control_->Hide();
  } else if (form_->Visible()) {
    control_->Show();
  }
}

int Extender::TabIndex() const {
  const auto& order = form_->tab_order_;
  // A control absent from the order reports order.size(), one past the last index.
  return static_cast<int>(std::find(order.begin(), order.end(), control_) - order.begin());
}

void Extender::TabIndex(int value) {
  if (value < 0) throw Error(kErrBadPropertyValue, "Invalid property value: TabIndex " + std::to_string(value), name_);
  auto& order = form_->tab_order_;
  order.erase(std::find(order.begin(), order.end(), control_));
  // The index is clamped after the erase. With order [a, b, c], setting c to 0 gives [c, a, b],
  // and setting a to 10 gives [b, c, a].
  size_t at = std::min(static_cast<size_t>(value), order.size());
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), control_);
}

bool Extender::Default() const { return form_->default_button_ == control_; }
// The form rejects controls that do not act as buttons and notifies the old and new holders.
void Extender::Default(bool value) { form_->SetDefault(control_, value); }
bool Extender::Cancel() const { return form_->cancel_button_ == control_; }
void Extender::Cancel(bool value) { form_->SetCancel(control_, value); }

// ---------------------------------------------------------------------------------------------
// Form

Form::Form(Application& app, const FormOptions& options) : app_(&app), name_(options.Name), user_mode_(options.UserMode) {
  // The window is always created hidden; Show() paints it first and then makes it visible.
  window_ = std::make_unique<Window>(
      app, WindowOptions{.kind = WindowKind::TopLevel,
                         .bounds = Rect::FromSize(TwipsToPixels(options.Left), TwipsToPixels(options.Top),
                                                  TwipsToPixels(options.Width), TwipsToPixels(options.Height)),
                         .title = options.Caption,
                         .visible = false});
  // Every window message, including keys aimed at the form itself, goes through OnMessage.
  window_->SetHandler([this](Message& msg) { return OnMessage(msg); });
}

Form::~Form() {
  // Inner controls before their containers: the reverse of the order they were added in.
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) (*it)->control->Terminate();
  // The button pointers and the tab order are cleared before records_ frees the controls they
  // point at.
  default_button_ = nullptr;
  cancel_button_ = nullptr;
  tab_order_.clear();
  records_.clear();
  // The handler is detached so the window, destroyed as a member after this body, no longer calls
  // into this form.
  window_->SetHandler(nullptr);
}

intptr_t Form::OnMessage(Message& msg) {
  // Any exception stops here and the message yields 0, so nothing propagates out through the
  // platform's dispatch.
  try {
    if (msg.IsKeyMessage()) {  // the form itself has the focus: no control to offer the key to
      DialogKey(nullptr, msg);
      return 0;
    }
    switch (msg.number) {
      case WM_PAINT:
        Paint();
        return 0;
      case WM_CLOSE:
        Close();
        return 0;
      case WM_SIZE:
        on.Resize.Raise();
        return 0;
      default:
        // Messages not handled above get the window's default processing.
        return window_->Default(msg);
    }
  } catch (...) {
    return 0;
  }
}

void Form::Paint() {
  // Draws straight into the backing store. The colour goes through ResolveColor, so system colour
  // values such as the default back_color_ are resolved first.
  Surface surface(window_->BackingStore());
  surface.FillRect(window_->ClientRect(), ResolveColor(back_color_));
}

void Form::BackColor(OLE_COLOR value) {
  back_color_ = value;
  // Repaints at once, then each control re-reads its ambient BackColor.
  Paint();
  for (Control* c : Controls()) c->AmbientChanged("BackColor");
}

void Form::ForeColor(OLE_COLOR value) {
  fore_color_ = value;
  for (Control* c : Controls()) c->AmbientChanged("ForeColor");
}

void Form::Font(const FontDesc& value) {
  font_ = value;
  for (Control* c : Controls()) c->AmbientChanged("Font");
}

void Form::ColorScheme(XPTheme value) {
  color_scheme_ = value;
  for (Control* c : Controls()) {
    // Only controls whose class has a ColorScheme property are touched. A control that throws is
    // reported through ErrorSkipped, and the remaining controls still get the scheme.
    if (c->Class().FindByName("ColorScheme") == nullptr) continue;
    try {
      c->SetProperty("ColorScheme", PropertyValue(Variant(static_cast<int32_t>(value))));
    } catch (const std::exception& e) {
      ErrorSkipped(*c, "ColorScheme", e.what());
    }
  }
}

void Form::UserMode(bool value) {
  // An unchanged value notifies no control.
  if (value == user_mode_) return;
  user_mode_ = value;
  for (Control* c : Controls()) c->AmbientChanged("UserMode");
}

void Form::ScaleMode(int16_t value) {
  // Only twips, points and pixels are accepted; the value is used by ScaleFromPixels.
  if (value != vbTwips && value != vbPoints && value != vbPixels)
    throw Error(kErrBadPropertyValue, "Invalid property value: ScaleMode " + std::to_string(value), name_);
  scale_mode_ = value;
}

int Form::Left() const { return PixelsToTwips(window_->Bounds().left); }
int Form::Top() const { return PixelsToTwips(window_->Bounds().top); }
int Form::Width() const { return PixelsToTwips(window_->Width()); }
int Form::Height() const { return PixelsToTwips(window_->Height()); }

void Form::Move(int left, int top, int width, int height) {
  if (width < 0 || height < 0) throw Error(kErrBadPropertyValue, "Invalid property value: a negative size", name_);
  window_->Bounds(
      Rect::FromSize(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)));
}

void Form::Show() {
  // An already visible form is only brought to the front.
  if (window_->Visible()) {
    app_->Activate(window_.get());
    return;
  }
  // Showing a control can run handlers that destroy this form. The guard then turns false, and the
  // loop returns without touching members.
  Liveness::Guard self = liveness_.Watch();
  // Painted before the window appears so the first frame already has the background.
  Paint();
  window_->Show();
  for (Control* c : Controls()) {
    if (Find(*c)->extender->Visible()) c->Show();
    if (!self) return;
  }
  // Only when nothing on the form has the focus, for example on the first show, does the first
  // usable control in tab order get it.
  if (ActiveControl() == nullptr) SelectNextControl(Direction::Forward);
}

void Form::Hide() {
  // The owner is enabled before the modal form goes, so the activation can go back to it.
  std::vector<WindowRef> disabled = std::move(modal_disabled_);
  // The member is emptied before any window is enabled and before EndModal. A nested ShowModal
  // started from there begins with an empty list.
  modal_disabled_.clear();
  for (WindowRef& ref : disabled)
    if (Window* w = ref.Get()) w->Enabled(true);
  window_->Hide();
  // Only a modal form ends the loop, passing whatever modal_result_ holds at that moment.
  if (modal_) {
    modal_ = false;
    app_->EndModal(modal_result_);
  }
}

intptr_t Form::ShowModal(Form* owner) {
  // Also refuses a form already visible non-modally.
  if (modal_ || window_->Visible()) throw Error(kErrAlreadyShown, "Form already displayed; can't show modally", name_);
  // Without an owner, the active window is used. The form's own window, or a window that is not
  // top-level, means no owner and no centring.
  Window* owner_window = owner != nullptr ? &owner->GetWindow() : app_->ActiveWindow();
  if (owner_window == window_.get() || (owner_window != nullptr && owner_window->Kind() != WindowKind::TopLevel))
    owner_window = nullptr;
  // WindowRef is used so Get() later returns null if the owner or the previously focused window is
  // destroyed during the loop.
  WindowRef owner_ref(owner_window);
  WindowRef focus_before(app_->FocusedWindow());
  Liveness::Guard self = liveness_.Watch();

  window_->Owner(owner_window);
  if (owner_window != nullptr) {
    // Centred on the owner, kept inside the work area of the owner's display.
    const Rect o = owner_window->ScreenBounds();
    const Rect work = app_->GetScreen().MonitorOf(o).work_area;
    const int w = window_->Width(), h = window_->Height();
    // Example: owner at left 100 with width 800 and a form width of 400 give x = 100 + 200 = 300.
    // With work.right = 1000 and x = 700, the clamp gives min(700, 600) = 600. work.left wins when
    // the form is wider than the work area.
    int x = o.left + (o.Width() - w) / 2;
    int y = o.top + (o.Height() - h) / 2;
    x = std::max(work.left, std::min(x, work.right - w));
    y = std::max(work.top, std::min(y, work.bottom - h));
    window_->Move(x, y, w, h);
  }
  modal_result_ = 0;
  modal_ = true;
  // modal_ is already set, so a handler that closes the form during Show ends the modal state
  // through Hide.
  Show();
  if (!self) return kModalCancel;
  // Iterates a copy of the window list. Windows already disabled are skipped, so only what this
  // form disabled is re-enabled later. Windows owned by this form, directly or through a chain of
  // owners, stay enabled.
  for (Window* w : std::vector<Window*>(app_->TopLevelWindows())) {
    if (w == window_.get() || !w->Enabled()) continue;
    bool owned = false;
    for (Window* o = w->Owner(); o != nullptr && !owned; o = o->Owner()) owned = o == window_.get();
    if (owned) continue;
    modal_disabled_.emplace_back(w);
    w->Enabled(false);
  }
  // The loop runs only if Show left the form both modal and visible.
  if (modal_ && window_->Visible()) app_->RunModal();
  // A form destroyed inside the loop reports kModalCancel and touches no member.
  if (!self) return kModalCancel;
  if (modal_) Hide();  // the loop ended for another reason (Quit)
  // The owner is reactivated only if it still exists and is showing. The focus then returns to the
  // window that had it before ShowModal.
  if (Window* back = owner_ref.Get(); back != nullptr && back->IsShowing()) app_->Activate(back);
  if (Window* focus = focus_before.Get()) focus->SetFocus();
  return modal_result_;
}

bool Form::Close() {
  Liveness::Guard self = liveness_.Watch();
  int16_t cancel = 0;
  try {
    // cancel is read back after Raise: a handler that makes it nonzero keeps the form open.
    on.Unload.Raise(cancel);
  } catch (...) {
    // An Unload handler that fails does not keep the form open.
  }
  // A form destroyed by its own Unload handler counts as closed.
  if (!self) return true;
  if (cancel != 0) return false;
  // A result set before closing is kept; only a modal form without one gets kModalCancel.
  if (modal_ && modal_result_ == 0) modal_result_ = kModalCancel;
  Hide();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Controls

Control& Form::Add(std::string_view typeName, std::string name, const Placement& placement,
                   const ControlRegistry& registry) {
  // Errors for an unknown type come from registry.Create. The result is placed as a new instance,
  // without a bag.
  return Insert(registry.Create(typeName), std::move(name), placement, nullptr);
}

Control& Form::Insert(std::unique_ptr<Control> control, std::string name, const Placement& placement,
                      const PropertyBag* bag) {
  // All checks run before the form changes, so a failed Insert leaves records_ and the tab order
  // as they were.
  if (!control) throw Error(kErrObjectNotSet, "Object variable or With block variable not set", name_);
  if (!IsControlName(name)) throw Error(kErrBadPropertyValue, "Invalid property value: \"" + name + "\" is not a control name", name_);
  // The check is case-insensitive through Controls(name), so "cmdOK" and "CMDOK" collide.
  if (Controls(name) != nullptr) throw Error(kErrDuplicateControlName, "There is already a control with the name \"" + name + "\"", name_);
  Control* container = placement.Container;
  // A container must already be a control of this form, and its class must carry is_container.
  if (container != nullptr && (Find(*container) == nullptr || !container->Class().Traits().is_container))
    throw Error(kErrInvalidArgument, "Invalid procedure call or argument: \"" + name + "\" cannot be placed in that container", name_);
  if (placement.Width < 0 || placement.Height < 0)
    throw Error(kErrBadPropertyValue, "Invalid property value: a negative size for \"" + name + "\"", name_);

  auto record = std::make_unique<Record>();
  record->control = std::move(control);
  Control& made = *record->control;
  // Extender's constructor is private to Form, hence new rather than make_unique.
  record->extender.reset(new Extender(*this, made, std::move(name), container));
  record->extender->visible_ = placement.Visible;
  // The placement is converted to pixels; the parent is the container's window when it has one.
  made.Attach(*this, ParentWindowFor(container),
              Rect::FromSize(TwipsToPixels(placement.Left), TwipsToPixels(placement.Top),
                             TwipsToPixels(placement.Width), TwipsToPixels(placement.Height)));
  // The record and the tab-order entry exist before property initialisation. Property code can
  // already find its extender, and the new control comes last in tab order.
  records_.push_back(std::move(record));
  tab_order_.push_back(&made);

  // Property initialisation may remove the control; if it does, alive is false and the control is
  // not shown.
  Liveness::Guard alive = made.Watch();
  if (bag != nullptr) {
    made.ReadProperties(*bag);
  } else {
    made.InitProperties();
  }
  // A control added while the form is hidden is shown later by Form::Show.
  if (alive && window_->Visible() && placement.Visible) made.Show();
  return made;
}

void Form::Remove(Control& control) {
  if (Find(control) == nullptr) throw Error(kErrInvalidArgument, "Invalid procedure call or argument: not a control of " + name_, name_);
  // Controls inside this one are removed first, recursively, walking a snapshot of the controls.
  for (Control* inner : Controls()) {
    if (Record* r = Find(*inner); r && r->extender->Container() == &control) Remove(*inner);
  }
  // The default is cleared through SetDefault so DisplayAsDefault notifications go out; the cancel
  // button is just forgotten.
  if (default_button_ == &control) SetDefault(&control, false);
  if (cancel_button_ == &control) cancel_button_ = nullptr;
  tab_order_.erase(std::remove(tab_order_.begin(), tab_order_.end(), &control), tab_order_.end());
  auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r->control.get() == &control; });
  // The record leaves records_ before Terminate, so Find no longer sees the control during
  // Terminate. The control and its extender are freed at doomed.reset().
  std::unique_ptr<Record> doomed = std::move(*it);
  records_.erase(it);
  doomed->control->Terminate();
  doomed.reset();
  // Removing a control can change which control is active, so the default button's look is
  // rechecked.
  UpdateDefaultLook();
}

Control* Form::Controls(std::string_view name) const {
  for (const auto& r : records_)
    if (StrComp(r->extender->Name(), name, vbTextCompare) == 0) return r->control.get();
  return nullptr;
}

std::vector<Control*> Form::Controls() const {
  std::vector<Control*> out;
  out.reserve(records_.size());
  for (const auto& r : records_) out.push_back(r->control.get());
  return out;
}

Form::Record* Form::Find(const Control& control) const {
  for (const auto& r : records_)
    if (r->control.get() == &control) return r.get();
  return nullptr;
}

Extender& Form::ExtenderOf(const Control& control) {
  Record* r = Find(control);
  if (r == nullptr) throw Error(kErrInvalidArgument, "Invalid procedure call or argument: not a control of " + name_, name_);
  return *r->extender;
}

// Shares the lookup and its error with the non-const overload, which changes nothing.
const Extender& Form::ExtenderOf(const Control& control) const { return const_cast<Form*>(this)->ExtenderOf(control); }

// Returns a copy, so callers may iterate while the tab order changes.
std::vector<Control*> Form::TabOrder() const { return tab_order_; }

Window& Form::ParentWindowFor(Control* container) {
  // A container without a window falls back to the form's window.
  if (container != nullptr && container->GetWindow() != nullptr) return *container->GetWindow();
  return *window_;
}

Control* Form::ActiveControl() const {
  // While another window is active, no control counts as active.
  if (app_->ActiveWindow() != window_.get()) return nullptr;
  // Walks outward from the focused window; the nearest window that belongs to a control wins. A
  // control inside a frame is therefore reported instead of the frame.
  for (const Window* w = app_->FocusedWindow(); w != nullptr; w = w->Parent()) {
    for (const auto& r : records_)
      if (r->control->GetWindow() == w) return r->control.get();
  }
  return nullptr;
}

bool Form::CanTakeFocus(const Control& control) const {
  return control.Class().Traits().can_get_focus && IsUsable(&control);
}

bool Form::SelectNextControl(Direction direction) {
  const size_t n = tab_order_.size();
  if (n == 0) return false;
  Control* active = ActiveControl();
  auto at = std::find(tab_order_.begin(), tab_order_.end(), active);
  bool forward = direction == Direction::Forward;
  // Without a focused control the walk starts just outside the list, at its first or last entry.
  size_t start = at == tab_order_.end() ? (forward ? n - 1 : 0) : static_cast<size_t>(at - tab_order_.begin());
  for (size_t step = 1; step <= n; ++step) {
    // Trace with n = 3 and no active control. Forward starts at 2, and step 1 gives (2 + 1) % 3 =
    // 0. Backward starts at 0, and step 1 gives (0 + 3 - 1) % 3 = 2.
    size_t i = forward ? (start + step) % n : (start + n - step % n) % n;
    Control* c = tab_order_[i];
    // Coming back round to the active control means no other control qualified; it is not
    // refocused.
    if (c == active) break;
    // Skips controls with TabStop off, classes that cannot take focus, and hidden or disabled
    // ones.
    if (!Find(*c)->extender->TabStop() || !CanTakeFocus(*c)) continue;
    c->SetFocus();
    return true;
  }
  return false;
}

void Form::SetDefault(Control* control, bool value) {
  // Only a button-like control can become the default, but any control can clear itself.
  if (value && !control->Class().Traits().acts_as_button)
    throw Error(kErrNotSupported, "Object doesn't support this property or method: Default", control->TypeName());
  Control* old = default_button_;
  if (value) {
    default_button_ = control;
  } else if (default_button_ == control) {
    default_button_ = nullptr;
  }
  // If the holder is unchanged, nothing is notified.
  if (old == default_button_) return;
  // default_shown_ is recomputed so later UpdateDefaultLook calls compare against the current
  // holder.
  default_shown_ = default_button_ != nullptr && AmbientDisplayAsDefault(*default_button_);
  if (old) old->AmbientChanged("DisplayAsDefault");
  if (default_button_) default_button_->AmbientChanged("DisplayAsDefault");
}

void Form::SetCancel(Control* control, bool value) {
  if (value && !control->Class().Traits().acts_as_button)
    throw Error(kErrNotSupported, "Object doesn't support this property or method: Cancel", control->TypeName());
  if (value) {
    cancel_button_ = control;
  } else if (cancel_button_ == control) {
    cancel_button_ = nullptr;
  }
}

void Form::UpdateDefaultLook() {
  bool shown = default_button_ != nullptr && AmbientDisplayAsDefault(*default_button_);
  // Notifies only when the shown state flips, for example when focus moves from a text box to
  // another button-like control.
  if (shown == default_shown_) return;
  default_shown_ = shown;
  default_button_->AmbientChanged("DisplayAsDefault");
}

// ---------------------------------------------------------------------------------------------
// ControlHost

std::string Form::AmbientDisplayName(const Control& control) const {
  const Record* r = Find(control);
  // A control not on this form gets an empty name.
  return r ? r->extender->Name() : std::string();
}

bool Form::AmbientDisplayAsDefault(const Control& control) const {
  if (&control != default_button_) return false;
  Control* active = ActiveControl();
  // The default button shows as default while focus is nowhere, on itself, or on a control that
  // does not act as a button. It does not while another button-like control holds the focus, since
  // Enter would then press that control.
  return active == nullptr || active == &control || !active->Class().Traits().acts_as_button;
}

// 100 pixels give 100 in pixels, 75 in points and 1500 in twips; any mode other than pixels or
// points uses twips.
float Form::ScaleFromPixels(int pixels) const {
  switch (scale_mode_) {
    case vbPixels: return static_cast<float>(pixels);
    case vbPoints: return static_cast<float>(pixels) * 0.75f;
    default: return static_cast<float>(pixels) * 15.0f;
  }
}

void Form::ControlPropertyChanged(Control& control, std::string_view key) {
  std::string name = AmbientDisplayName(control);
  // Copied into owned strings because the event carries std::string.
  std::string k(key);
  try {
    on.PropertyChanged.Raise(name, k);
  } catch (...) {
    // A failing listener does not undo the change.
  }
}

void Form::ControlFocusChanged(Control& /*control*/, bool /*focused*/) { UpdateDefaultLook(); }

void Form::ErrorSkipped(Control& control, std::string_view where, std::string_view description) {
  // The source reads as the control name, a colon and the step, e.g. "Command1: ColorScheme".
  std::string source = AmbientDisplayName(control) + ": " + std::string(where);
  std::string text(description);
  try {
    on.ErrorSkipped.Raise(source, text);
  } catch (...) {
    // Reporting must not raise what it reports.
  }
}

// true means the form used the key and the control must not process it.
bool Form::PreTranslateKey(Control& control, Message& msg) { return DialogKey(&control, msg); }

bool Form::Preview(Message& msg) {
  // Handlers see only the Shift, Ctrl and Alt bits.
  int16_t shift = static_cast<int16_t>(CurrentKeyModifiers(*app_) & (vbShiftMask | vbCtrlMask | vbAltMask));
  try {
    switch (msg.number) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYUP: {
        // code is read back after the handlers. 0 consumes the message; any other value is written
        // back, so a replaced key reaches the control.
        int16_t code = static_cast<int16_t>(msg.wParam);
        bool down = msg.number == WM_KEYDOWN || msg.number == WM_SYSKEYDOWN;
        (down ? on.KeyDown : on.KeyUp).Raise(code, shift);
        if (code == 0) return true;
        msg.wParam = code;
        return false;
      }
      case WM_CHAR: {
        char32_t c = msg.Character();
        // Characters above 0x7FFF do not fit in int16_t and are offered as '?'. For them, the
        // message keeps its original character.
        int16_t ascii = c <= 0x7FFF ? static_cast<int16_t>(c) : int16_t('?');
        on.KeyPress.Raise(ascii);
        if (ascii == 0) return true;
        if (c <= 0x7FFF) msg.wParam = ascii;
        return false;
      }
      default:
        return false;
    }
  } catch (...) {
    // A failing preview handler does not consume the key.
    return false;
  }
}

bool Form::DialogKey(Control* control, Message& msg) {
  if (msg.number == WM_CHAR || msg.number == WM_SYSCHAR) {
    // The swallow mark covers only the next character message: it is cleared whether or not this
    // one matches.
    char32_t swallow = std::exchange(swallow_char_, 0);
    // The comparison is case-folded: after a plain 'a' access key, the following 'A' or 'a' is
    // dropped.
    if (swallow != 0 && FoldAscii(msg.Character()) == FoldAscii(swallow)) return true;
  } else if (msg.number == WM_KEYDOWN || msg.number == WM_SYSKEYDOWN) {
    // A new keydown ends any pending swallow, so an unrelated character is not dropped.
    swallow_char_ = 0;
  }
  Liveness::Guard self = liveness_.Watch();
  if (key_preview_ && Preview(msg)) return true;
  // If a preview handler destroyed the form, the key is consumed without touching members.
  if (!self) return true;

  if (msg.number == WM_SYSCHAR) {
    // Access keys outside the letters and digits arrive only as characters.
    char32_t c = msg.Character();
    // ASCII characters are handled on their keydown through the virtual key, so only non-ASCII
    // characters are routed here.
    if (c < 0x80) return false;
    std::string key;
    AppendUtf8(key, c);
    // Matched against AccessKeys as a lowercased UTF-8 string.
    return RouteAccessKey(LCase(key), c <= 0x7FFF ? static_cast<int16_t>(c) : int16_t('?'));
  }
  // Only keydowns go on; key-ups and other messages reach the control.
  if (msg.number != WM_KEYDOWN && msg.number != WM_SYSKEYDOWN) return false;

  const int vk = msg.VirtualKey();
  const uint32_t mods = CurrentKeyModifiers(*app_);
  const bool alt = (mods & kModAlt) != 0;
  const bool ctrl = (mods & kModCtrl) != 0;
  // A control that wants the key keeps it, before any Tab, Enter, Escape or access-key handling.
  if (control != nullptr && control->WantsKey(vk)) return false;
  switch (vk) {
    case VK_TAB:
      if (alt || ctrl) return false;
      // The tab character that follows is swallowed.
      swallow_char_ = 9;
      SelectNextControl((mods & kModShift) ? Direction::Backward : Direction::Forward);
      return true;
    case VK_RETURN:
    case VK_ESCAPE: {
      if (alt || ctrl) return false;
      Control* target = nullptr;
      if (vk == VK_ESCAPE) {
        target = cancel_button_;
      } else {
        // Enter presses the focused control itself when it acts as a button, else the default
        // button; Escape presses only the cancel button.
        target = control && control->Class().Traits().acts_as_button ? control : default_button_;
      }
      // With no target, or a hidden or disabled one, the key goes on to the control.
      if (!IsUsable(target)) return false;
      swallow_char_ = vk == VK_RETURN ? 13 : 27;
      target->AccessKeyPress(vk == VK_RETURN ? 13 : 27);
      return true;
    }
    default:
      break;
  }
  // Ctrl with a letter or digit is never an access key.
  if (!IsAccessKeyVirtualKey(vk) || ctrl) return false;
  // Without Alt, a plain letter routes only when the focused control takes no characters. From the
  // form itself (control null), plain letters always route.
  if (!alt && control != nullptr && control->WantsCharacters()) return false;
  // The uppercase virtual-key code becomes the lowercase character used as the key.
  char key = static_cast<char>(FoldAscii(static_cast<char32_t>(vk)));
  if (!RouteAccessKey(std::string(1, key), key)) return false;
  // After a plain-key access key, the character that follows is swallowed, unless routing
  // destroyed the form.
  if (!alt && self) swallow_char_ = static_cast<char32_t>(key);
  return true;
}

bool Form::RouteAccessKey(std::string_view key, int16_t keyAscii) {
  const size_t n = tab_order_.size();
  if (key.empty() || n == 0) return false;
  auto at = std::find(tab_order_.begin(), tab_order_.end(), ActiveControl());
  // The search starts after the active control and wraps, so repeated presses cycle among several
  // owners. With no active control it starts at index 0.
  size_t start = at == tab_order_.end() ? 0 : static_cast<size_t>(at - tab_order_.begin()) + 1;
  for (size_t k = 0; k < n; ++k) {
    Control* c = tab_order_[(start + k) % n];
    // AccessKeys must equal the lowercase key exactly.
    if (c->AccessKeys() != key || !IsUsable(c)) continue;
    const ControlTraits& traits = c->Class().Traits();
    if (traits.forward_focus) {
      // Focus goes to the control after the owner, as if Tab were pressed while it had the focus.
      auto pos = std::find(tab_order_.begin(), tab_order_.end(), c) - tab_order_.begin();
      // step < n means the owner itself is never chosen. true is returned even when no later
      // control took the focus.
      for (size_t step = 1; step < n; ++step) {
        Control* next = tab_order_[(static_cast<size_t>(pos) + step) % n];
        if (Find(*next)->extender->TabStop() && CanTakeFocus(*next)) {
          next->SetFocus();
          break;
        }
      }
      return true;
    }
    // Focusing can run handlers that remove c; AccessKeyPress is sent only if c still exists.
    Liveness::Guard alive = c->Watch();
    if (traits.can_get_focus) c->SetFocus();
    if (alive) c->AccessKeyPress(keyAscii);
    return true;
  }
  return false;
}

}  // namespace corvana
