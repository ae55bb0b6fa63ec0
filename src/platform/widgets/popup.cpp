/*
 * Implements a drop-down panel that closes by itself: a hidden pop-up window owned by the anchor's
 * form, which Open places next to the anchor and shows and Close hides again. While the panel is
 * open, one input filter of the Application watches button presses and Enter/Escape. Hooks on the
 * anchor's form, on the anchor and (with take_focus) on the panel turn moves, resizes,
 * deactivation and the anchor's destruction into a Close with a reason. Close removes the filter
 * and every hook before hiding. The shared life_ flag lets posted tasks, and the OnClose call,
 * notice a panel that was destroyed in the meantime.
 */
#include <corvana/platform/widgets/popup.h>

#include <algorithm>

#include <corvana/platform/keys.h>

namespace corvana {

namespace {

// Each ConsumeReleaseOf stores its filter here, replacing the previous handle; the filter reaches
// its own handle through this variable to remove itself.
thread_local InputFilterHandle t_release_filter;

// The panel starts as a hidden pop-up owned by the anchor's root window, so it belongs to the form
// and not to the control. Negative sizes become 0, the position is set later by Open, and the
// panel can be activated only with take_focus.
WindowOptions PanelOptions(Window& anchor, int width, int height, const PopupPanelOptions& options) {
  WindowOptions o;
  o.kind = WindowKind::Popup;
  o.owner = &anchor.Root();
  o.bounds = Rect::FromSize(0, 0, std::max(width, 0), std::max(height, 0));
  o.title = "Popup";
  o.visible = false;
  o.activatable = options.take_focus;
  o.background = options.background;
  return o;
}

}  // namespace

// Covers button-down and double-click of the left, right and middle buttons; releases and the
// wheel do not count.
bool IsButtonPress(uint32_t number) {
  return number == WM_LBUTTONDOWN || number == WM_RBUTTONDOWN || number == WM_MBUTTONDOWN ||
         number == WM_LBUTTONDBLCLK || number == WM_RBUTTONDBLCLK || number == WM_MBUTTONDBLCLK;
}

// The filter swallows the first matching release and then removes itself. If another press arrives
// first, the filter removes itself without consuming, so a release that never comes cannot eat a
// later click.
void ConsumeReleaseOf(Application& app, uint32_t press) {
  // Button-down numbers are release - 1, double clicks release + 1.
  uint32_t release = (press == WM_LBUTTONDBLCLK || press == WM_RBUTTONDBLCLK || press == WM_MBUTTONDBLCLK)
                         ? press - 1
                         : press + 1;
  t_release_filter = app.AddInputFilter([release](Window&, Message& m) {
    if (m.number == release) {
      t_release_filter.Remove();
      return true;
    }
    // A new press came before the release: the filter gives up and lets this press through.
    if (IsButtonPress(m.number)) t_release_filter.Remove();
    return false;
  });
}

// The panel goes below the anchor unless its bottom, less overlap, would pass screen.bottom; then
// it goes above. It is then shifted left to fit the right edge, and finally clamped to the left
// and top edges. Example: anchor top 500 and bottom 520, height 200, overlap 0, screen bottom 600:
// 520 + 200 > 600, so y = 500 - 200 = 300.
Rect PopupPanel::Place(const Rect& anchor, int width, int height, const Rect& screen, int overlap) {
  int x = anchor.left;
  int y = anchor.bottom;
  if (y + height - overlap > screen.bottom) y = anchor.top - height;
  if (x + width > screen.right) x = screen.right - width;
  x = std::max(x, screen.left);
  y = std::max(y, screen.top);
  return Rect::FromSize(x, y, width, height);
}

PopupPanel::PopupPanel(Window& anchor, int width, int height, PopupPanelOptions options)
    : anchor_(&anchor), options_(options), window_(anchor.App(), PanelOptions(anchor, width, height, options)) {}

// Clearing life_ first makes posted tasks, and a Close running further up the stack, stop touching
// the panel; with OnClose dropped, destruction reports no close.
PopupPanel::~PopupPanel() {
  *life_ = false;
  OnClose = nullptr;
  Close();
}

// Keeps the current top-left corner, and an open panel is resized in place without being placed
// again.
void PopupPanel::Size(int width, int height) {
  Rect b = window_.Bounds();
  window_.Bounds(Rect::FromSize(b.left, b.top, std::max(width, 0), std::max(height, 0)));
}

// The panel window itself and any window whose root is the panel window count as content.
bool PopupPanel::InPanel(const Window& target) const { return &target.Root() == &window_; }

// Matches the anchor or any of its descendants; false once the anchor is gone.
bool PopupPanel::OnAnchor(const Window& target) const {
  Window* anchor = anchor_.Get();
  return anchor != nullptr && (&target == anchor || anchor->IsAncestorOf(target));
}

// When the panel is already open this returns true without placing it again.
bool PopupPanel::Open() {
  Window* anchor = anchor_.Get();
  if (anchor == nullptr || !anchor->IsShowing() || !window_.IsAlive()) return false;
  if (open_) return true;
  Application& app = window_.App();
  // Within the usable part of the anchor's display: a panel never opens under a task bar.
  const Rect anchor_bounds = anchor->ScreenBounds();
  window_.Bounds(Place(anchor_bounds, window_.Width(), window_.Height(), app.GetScreen().MonitorOf(anchor_bounds).work_area,
                       options_.overlap));
  // open_ is set before the hooks and Show, so a Close set off by any of them clears it again and
  // Open then returns false.
  open_ = true;
  // Sees every input message the Application routes, for as long as the panel is open.
  filter_ = app.AddInputFilter([this](Window& target, Message& msg) { return Filter(target, msg); });
  Window& form = anchor->Root();
  // Each hook lets the form handle the message first (next) and only then reacts. Without
  // take_focus, the form losing activation closes the panel; any move or resize of the form closes
  // it as OwnerMoved.
  form_hook_ = form.AddHook({WM_MOVE, WM_SIZE, WM_ACTIVATE}, [this](Message& msg, HookNext& next) {
    intptr_t result = next(msg);
    if (msg.number == WM_ACTIVATE) {
      if (!options_.take_focus && msg.wParam == WA_INACTIVE) Close(PopupCloseReason::Deactivated);
    } else {
      Close(PopupCloseReason::OwnerMoved);
    }
    return result;
  });
  // Closes while the anchor is still handling its WM_DESTROY, before it is gone.
  anchor_hook_ = anchor->AddHook({WM_DESTROY}, [this](Message& msg, HookNext& next) {
    intptr_t result = next(msg);
    Close(PopupCloseReason::AnchorDestroyed);
    return result;
  });
  if (options_.take_focus) {
    // The active panel losing activation closes it, except while anchor_press_ marks a press on
    // the anchor that activates the anchor's form.
    activation_hook_ = window_.AddHook({WM_ACTIVATE}, [this](Message& msg, HookNext& next) {
      intptr_t result = next(msg);
      if (msg.wParam == WA_INACTIVE && !anchor_press_) Close(PopupCloseReason::Deactivated);
      return result;
    });
  }
  window_.BringToTop();
  window_.Show();
  if (open_ && options_.take_focus) {
    Window* focus = app.FocusedWindow();
    // Focus that a handler already moved into the panel during Show is kept; otherwise the panel
    // window takes it.
    if (focus == nullptr || !InPanel(*focus)) window_.SetFocus();
  }
  return open_;
}

// A closed panel ignores further calls. The filter and hooks go before Hide, so messages sent
// while hiding reach none of them.
void PopupPanel::Close(PopupCloseReason reason) {
  if (!open_) return;
  open_ = false;
  filter_.Remove();
  activation_hook_.Remove();
  form_hook_.Remove();
  anchor_hook_.Remove();
  // Hide can run handlers that destroy the panel; the weak copy tells whether the panel survived.
  std::weak_ptr<bool> life = life_;
  window_.Hide();
  if (life.expired() || !*life.lock()) return;
  if (OnClose) {
    auto callback = OnClose;  // the callback may destroy the panel, and with it OnClose
    callback(reason);
  }
}

void PopupPanel::CloseAfterKey(PopupCloseReason reason) {
  // The key's translated character is queued right after the key: a task that queues the closing
  // behind it lets both reach the panel or the anchor first.
  Application& app = window_.App();
  std::weak_ptr<bool> life = life_;
  app.PostTask([this, life, reason, &app] {
    app.PostTask([this, life, reason] {
      // Skipped when the panel was destroyed before the task ran; a panel that is already closed
      // makes Close do nothing.
      if (auto alive = life.lock(); alive && *alive) Close(reason);
    });
  });
}

// Consumes nothing except an outside press when consume_outside_click is on; presses in the panel
// and all keys go on to their targets.
bool PopupPanel::Filter(Window& target, Message& msg) {
  if (!open_) return false;
  if (IsButtonPress(msg.number)) {
    if (InPanel(target)) return false;
    if (OnAnchor(target)) {
      // The press activates the anchor's form, which deactivates the panel; that must not close
      // it, since the anchor decides what its own press means.
      anchor_press_ = true;
      // anchor_press_ is cleared by a posted task, so it stays set while this press and the
      // activation it causes are handled.
      std::weak_ptr<bool> life = life_;
      window_.App().PostTask([this, life] {
        if (auto alive = life.lock(); alive && *alive) anchor_press_ = false;
      });
      return false;
    }
    Application& app = window_.App();
    bool consume = options_.consume_outside_click;
    // Only a consumed press takes its release with it; an unconsumed press and its release both
    // reach the window clicked.
    if (consume) ConsumeReleaseOf(app, msg.number);
    Close(PopupCloseReason::OutsideClick);
    return consume;
  }
  if (msg.number == WM_KEYDOWN && (msg.VirtualKey() == VK_RETURN || msg.VirtualKey() == VK_ESCAPE)) {
    Window* anchor = anchor_.Get();
    // Enter or Escape in the panel, or anywhere in the anchor's form, closes the panel; the same
    // keys in other windows are ignored, and the key itself is never consumed.
    if (InPanel(target) || (anchor != nullptr && &target.Root() == &anchor->Root()))
      CloseAfterKey(msg.VirtualKey() == VK_RETURN ? PopupCloseReason::Enter : PopupCloseReason::Escape);
  }
  return false;
}

}  // namespace corvana
