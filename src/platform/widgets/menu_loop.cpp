// The menu loop, menu windows and the menu bar (see platform/menu.h for the protocol).
//
// One MenuSession runs at a time on a thread (t_session). It owns the open menu windows (levels_,
// outermost first), takes all key input and watches all mouse input through an input filter of the
// Application, and talks to its owner window with the messages of the protocol. Every message sent
// to the owner may end the session (EndMenu, destroying the owner, ...), so after each one the code
// checks Active() and stops; entry points hold a shared_ptr to the session so that it outlives the
// call that ends it.
//
// States: popup loop (levels_[0] is the pop-up menu; closing it ends the loop) or bar loop
// (bar_hot_ is the highlighted bar entry; levels_ are its drop-down and sub-menus; with no level open
// the bar itself has the keyboard, "bar mode").
#include <algorithm>

#include <corvana/platform/keys.h>
#include <corvana/platform/widgets/menu.h>
#include <corvana/platform/widgets/menu_look.h>
#include <corvana/platform/widgets/popup.h>

namespace corvana {

// Declared ahead of its definition because t_session, just below, already names it.
class MenuSession;

namespace {
// The one session running on this thread. The shared ownership keeps a session alive between input
// messages. Begin sets it and End clears it, so MenuLoopActive, EndMenu and OpenMenuWindows all go
// through it.
thread_local std::shared_ptr<MenuSession> t_session;
// Timer id used on each level window to delay opening, closing or switching a sub-menu until the
// pointer has rested on an item.
constexpr uintptr_t kSubmenuTimer = 1;

// Folds only ASCII A–Z to lower case by adding 32 ('A' 65 becomes 'a' 97). Every other character,
// including non-ASCII letters, comes back unchanged before it is compared with access keys.
char32_t LowerAscii(char32_t ch) { return (ch >= 'A' && ch <= 'Z') ? ch + 32 : ch; }

// Only separators are excluded here. Disabled items can still be highlighted; Choose, BarMouseUp
// and the level's button-up case check Enabled separately before ending with an id.
bool Selectable(const MenuItem& item) { return !item.IsSeparator(); }

// Level windows start hidden; OpenLevel shows them only after the owner has had WM_MENUWINDOW.
// They are owned by the owner's root window and cannot be activated, so opening one does not
// deactivate the form, which the WM_ACTIVATE hook in Begin would treat as the end of the loop.
WindowOptions MenuWindowOptions(Window& owner_root, const Rect& bounds, const MenuLook& look) {
  WindowOptions options;
  options.kind = WindowKind::Popup;
  options.owner = &owner_root;
  options.bounds = bounds;
  options.title = "Menu";
  options.visible = false;
  options.topmost = true;
  options.activatable = false;
  options.double_clicks = false;
  options.background = RgbToPixel(look.back);
  return options;
}

// Moves the rectangle without resizing it. Left and top win when it is larger than the screen.
// Example: on a screen 0..1024 wide, left 1000 and right 1100 give dx = -76, so the result runs
// 924..1024. If the rectangle is wider than the screen, the second test overrides dx so that the
// left edge sits on screen.left.
Rect KeepOnScreen(Rect r, const Rect& screen) {
  int dx = 0;
  int dy = 0;
  if (r.right > screen.right) dx = screen.right - r.right;
  if (r.left + dx < screen.left) dx = screen.left - r.left;
  if (r.bottom > screen.bottom) dy = screen.bottom - r.bottom;
  if (r.top + dy < screen.top) dy = screen.top - r.top;
  return r.Offset(dx, dy);
}

}  // namespace

// One open menu: its window, the places of its items, the highlighted item.
struct MenuLevel {
  std::shared_ptr<Menu> menu;
  std::unique_ptr<Window> window;
  // One rectangle per menu item, in the level window's client coordinates and indexed like the
  // menu's items; LayOut fills them.
  std::vector<Rect> rects;
  // Per item, where the shortcut column starts, relative to the item rectangle's left edge. All
  // items of one column share the same value.
  std::vector<int> shortcut_x;
  // Index of the highlighted item, or -1 for none.
  int hot = -1;
  // Compared with the parent level's hot index to tell whether the open child belongs to the item
  // now highlighted.
  size_t parent_index = 0;  // the item (of the level above, or the bar entry) that opened it
};

// Every entry point takes shared_from_this, so a session must already be owned by a shared_ptr
// before any method runs. StartPopupSession and MenuBar::StartLoop create it with make_shared for
// that reason.
class MenuSession : public std::enable_shared_from_this<MenuSession> {
 public:
  // AtPoint places a pop-up at a screen point and honours the TPM alignment flags. RightOf places
  // a sub-menu beside its parent item. Below places a bar drop-down under its entry.
  enum class Placement { AtPoint, RightOf, Below };

  // owner_ is a WindowRef, so it reads as null once the owner window is destroyed; Active relies
  // on that.
  MenuSession(Window& owner, MenuBar* bar, MenuLook look, uint32_t flags)
      : app_(&owner.App()), owner_(&owner), bar_(bar), look_(std::move(look)), flags_(flags) {}

  bool Ended() const { return ended_; }
  uint32_t Result() const { return result_; }
  MenuBar* Bar() const { return bar_; }
  int BarHot() const { return bar_hot_; }
  bool HasLevels() const { return !levels_.empty(); }
  // Set only by TrackPopupMenu around its RunModal call, so that End knows it must also call
  // EndModal.
  void Waiting(bool waiting) { waiting_ = waiting; }
  std::vector<Window*> Windows() const {
    std::vector<Window*> out;
    for (const auto& level : levels_) out.push_back(level->window.get());
    return out;
  }

  // Begin(1) tells the owner through WM_ENTERMENULOOP that this is a pop-up loop. The anchor is a
  // zero-size rectangle at the point. If no window opens (for example because the owner emptied
  // the menu in WM_INITMENUPOPUP) while the session still runs, it ends without a choice, so that
  // a loop with no window does not hold the keyboard.
  void StartPopup(const std::shared_ptr<Menu>& menu, Point screen) {
    auto self = shared_from_this();
    if (!Begin(1)) return;
    if (!OpenLevel(menu, 0, Rect{screen.x, screen.y, screen.x, screen.y}, Placement::AtPoint) && Active()) End(0);
  }

  // In a bar loop the owner first gets WM_INITMENU with the bar menu's handle; only then is the
  // entry highlighted and, if `open`, its drop-down shown.
  void StartBar(int index, bool open, bool select_first, bool by_mouse) {
    auto self = shared_from_this();
    if (!Begin(0)) return;
    SendOwner(WM_INITMENU, bar_->GetMenu()->Handle(), 0);
    if (!Active()) return;
    SelectBarItem(index, open, select_first, by_mouse);
  }

  // Ends the loop; `command` is the chosen id (0: none).
  void End(uint32_t command) {
    // Guards against re-entry. The messages End itself sends (WM_UNINITMENUPOPUP, WM_MENUSELECT,
    // WM_EXITMENULOOP) may lead back to EndMenu. ending_ also makes Active false, so any work
    // still unwinding in an outer call stops.
    if (ending_) return;
    auto self = shared_from_this();
    ending_ = true;
    // Filter and hooks go first, so no input, destroy or activation message reaches the session
    // while it tears down.
    filter_.Remove();
    owner_hook_.Remove();
    form_hook_.Remove();
    while (!levels_.empty()) CloseDeepest();
    if (bar_ != nullptr) {
      // Clears the bar's highlight and repaints it, since the bar entry stays drawn hot only while
      // a loop runs.
      bar_->hot_ = -1;
      bar_->window_.Invalidate();
    }
    // A WM_MENUSELECT with 0xFFFF flags and a null menu handle tells the owner that the menu has
    // closed.
    SendOwner(WM_MENUSELECT, MakeWParam(0, 0xFFFF), 0);
    // wParam is 1 for a pop-up loop and 0 for a bar loop, matching what Begin sent with
    // WM_ENTERMENULOOP.
    SendOwner(WM_EXITMENULOOP, bar_ == nullptr ? 1 : 0, 0);
    result_ = command;
    // The command is posted rather than sent, so the owner handles it after the loop has unwound.
    // With TPM_RETURNCMD nothing is posted and the caller gets the id only from Result. It is sent
    // only when the owner is alive and the command is nonzero.
    if (Window* owner = owner_.Get(); owner != nullptr && command != 0 && !(flags_ & TPM_RETURNCMD))
      owner->Post(WM_COMMAND, MakeWParam(static_cast<int>(command), 0), 0);
    ended_ = true;
    // Cleared only while it still points at this session, so ending an older session never drops a
    // newer one.
    if (t_session == self) t_session.reset();
    // Makes TrackPopupMenu's RunModal return once the choice is known.
    if (waiting_) {
      waiting_ = false;
      app_->EndModal(command);
    }
  }

  // --- bar ---
  void SelectBarItem(int index, bool open, bool select_first, bool by_mouse = true) {
    auto self = shared_from_this();
    const std::shared_ptr<Menu> menu = bar_->GetMenu();
    if (index < 0 || static_cast<size_t>(index) >= menu->Count()) return;
    while (!levels_.empty()) {
      CloseDeepest();
      if (!Active()) return;
    }
    bar_hot_ = index;
    bar_->hot_ = index;
    bar_->window_.Invalidate();
    SendMenuSelect(*menu, static_cast<size_t>(index), by_mouse);
    if (!Active() || !open) return;
    OpenBarDropDown(select_first);
  }

  // Disabled entries and entries without a sub-menu stay highlighted with no drop-down. The
  // entry's rectangle is moved to screen coordinates. Example: r = {10,0,60,20} with a screen
  // origin of (110,50) is offset by (100,50), giving {110,50,160,70}.
  void OpenBarDropDown(bool select_first) {
    const std::shared_ptr<Menu> menu = bar_->GetMenu();
    if (bar_hot_ < 0 || static_cast<size_t>(bar_hot_) >= menu->Count()) return;
    const MenuItem& item = menu->Item(static_cast<size_t>(bar_hot_));
    if (!item.submenu || !item.Enabled()) return;
    Rect r = bar_->ItemRect(static_cast<size_t>(bar_hot_));
    Point origin = bar_->window_.ClientToScreen(Point{r.left, r.top});
    std::shared_ptr<Menu> sub = item.submenu;
    // select_first highlights the first selectable item, which keyboard opening uses.
    if (OpenLevel(sub, static_cast<size_t>(bar_hot_), r.Offset(origin.x - r.left, origin.y - r.top), Placement::Below) &&
        select_first)
      MoveHot(levels_.size() - 1, +1, true);
  }

  // Pressing the entry that is already hot while its drop-down is open ends the whole loop, so a
  // second click closes the menu. A press on empty bar space (index -1) does nothing.
  void BarMouseDown(int index) {
    auto self = shared_from_this();
    if (index == bar_hot_ && !levels_.empty()) {
      End(0);
      return;
    }
    if (index >= 0) SelectBarItem(index, true, false);
  }

  // Sliding along the bar switches entries. A drop-down opens for the new entry only if one was
  // already open, so in bar mode the pointer only moves the highlight.
  void BarMouseMove(int index) {
    if (index < 0 || index == bar_hot_) return;
    SelectBarItem(index, !levels_.empty(), false);
  }

  // A release chooses only a plain enabled entry, and only the one already highlighted. Releasing
  // on an entry with a drop-down leaves it open.
  void BarMouseUp(int index) {
    const std::shared_ptr<Menu> menu = bar_->GetMenu();
    if (index < 0 || index != bar_hot_ || static_cast<size_t>(index) >= menu->Count()) return;
    const MenuItem& item = menu->Item(static_cast<size_t>(index));
    if (!item.submenu && item.Enabled() && Selectable(item)) End(item.id);
  }

  // --- input ---
  bool Filter(Window& target, Message& msg) {
    // While End runs, all input passes through untouched.
    if (ending_) return false;
    auto self = shared_from_this();
    if (msg.IsKeyMessage()) {
      OnKey(msg);
      return true;
    }
    if (!msg.IsMouseMessage()) return false;
    Window& root = target.Root();
    for (const auto& level : levels_)
      if (level->window.get() == &root) return false;
    if (bar_ != nullptr && &target == &bar_->window_) return false;
    if (IsButtonPress(msg.number)) {
      // The release that belongs to this press is passed to ConsumeReleaseOf before the loop ends
      // with no choice.
      ConsumeReleaseOf(*app_, msg.number);
      End(0);
    } else if (msg.number == WM_MOUSEMOVE && !levels_.empty()) {
      MenuLevel& deepest = *levels_.back();
      if (deepest.hot >= 0) {
        deepest.hot = -1;
        deepest.window->Invalidate();
      }
    }
    return true;
  }

  // Message handler of every level window. A window that is no longer in levels_, or any message
  // that arrives while ending, falls back to default handling.
  intptr_t LevelMessage(Window& window, Message& msg) {
    auto self = shared_from_this();
    size_t index = levels_.size();
    for (size_t i = 0; i < levels_.size(); ++i)
      if (levels_[i]->window.get() == &window) index = i;
    if (index == levels_.size() || ending_) return window.Default(msg);
    switch (msg.number) {
      case WM_PAINT:
        PaintLevel(index);
        return 0;
      case WM_MOUSEMOVE:
        // Over a separator or outside the items ItemAt gives -1, and Hover then clears the
        // highlight.
        Hover(index, ItemAt(index, msg.MousePosition()), true);
        return 0;
      // A press opens an enabled sub-menu at once instead of waiting for the timer. The timer is
      // killed so that SyncSubmenu does not act on it later, and a child that already belongs to
      // this item is left open.
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN: {
        int item = ItemAt(index, msg.MousePosition());
        if (item < 0) return 0;
        Hover(index, item, true);
        if (!Active()) return 0;
        const MenuItem& it = levels_[index]->menu->Item(static_cast<size_t>(item));
        if (it.submenu && it.Enabled()) {
          levels_[index]->window->KillTimer(kSubmenuTimer);
          bool open = levels_.size() > index + 1 && levels_[index + 1]->parent_index == static_cast<size_t>(item);
          if (!open) {
            CloseAbove(index);
            if (Active()) OpenSubmenu(index, false);
          }
        }
        return 0;
      }
      // A release chooses an enabled item without a sub-menu. This lets press, drag and release
      // pick an item, while releasing on a sub-menu item keeps the menus open.
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        int item = ItemAt(index, msg.MousePosition());
        if (item < 0) return 0;
        const MenuItem& it = levels_[index]->menu->Item(static_cast<size_t>(item));
        if (!it.submenu && it.Enabled()) End(it.id);
        return 0;
      }
      case WM_TIMER:
        // The timer is killed first so it fires once per rest, and then the open sub-menu is
        // brought into line with the highlight.
        if (msg.TimerId() == kSubmenuTimer) {
          window.KillTimer(kSubmenuTimer);
          SyncSubmenu(index);
          return 0;
        }
        return window.Default(msg);
      default:
        return window.Default(msg);
    }
  }

  // Ends any other session on this thread first, so only one runs at a time. The filter and hooks
  // hold only a weak_ptr: they never keep the session alive, and once it is gone they do nothing.
  // Returns false if the owner ended the loop or was destroyed while it handled WM_ENTERMENULOOP.
  bool Begin(intptr_t popup) {
    auto self = shared_from_this();
    if (t_session && t_session != self) t_session->End(0);
    t_session = self;
    std::weak_ptr<MenuSession> weak = self;
    filter_ = app_->AddInputFilter([weak](Window& target, Message& msg) {
      auto s = weak.lock();
      return s && s->Filter(target, msg);
    });
    // The loop ends before the owner's own WM_DESTROY handling runs.
    owner_hook_ = owner_->AddHook({WM_DESTROY}, [weak](Message& msg, HookNext& next) {
      if (auto s = weak.lock()) s->End(0);
      return next(msg);
    });
    // Another window (of this application or, through the backend, of another) becoming active
    // ends the loop, as a press outside the menus does.
    form_hook_ = owner_->Root().AddHook({WM_ACTIVATE}, [weak](Message& msg, HookNext& next) {
      // The root window handles its deactivation first; the loop ends afterwards.
      intptr_t result = next(msg);
      if (msg.wParam == WA_INACTIVE)
        if (auto s = weak.lock()) s->End(0);
      return result;
    });
    SendOwner(WM_ENTERMENULOOP, popup, 0);
    return Active();
  }

 private:
  // Checked after every message sent to the owner. It ends the session itself once the owner
  // window is gone.
  bool Active() {
    if (ending_) return false;
    if (!owner_) {
      End(0);
      return false;
    }
    return true;
  }

  // Returns 0 once the owner is gone.
  intptr_t SendOwner(uint32_t number, intptr_t wParam, intptr_t lParam) {
    Window* owner = owner_.Get();
    return owner ? owner->Send(number, wParam, lParam) : 0;
  }

  // Example: the item at index 2 that has a sub-menu gives a low word of 2 and flags
  // MF_HILITE|MF_POPUP. A plain item with id 105 gives 105. The menu's handle goes in lParam.
  void SendMenuSelect(const Menu& menu, size_t index, bool by_mouse) {
    const MenuItem& item = menu.Item(index);
    uint32_t flags = MF_HILITE | (item.submenu ? MF_POPUP : 0) | (!item.Enabled() ? MF_GRAYED | MF_DISABLED : 0) |
                     (item.Checked() ? MF_CHECKED : 0) | (item.IsOwnerDrawn() ? MF_OWNERDRAW : 0) |
                     (item.IsSeparator() ? MF_SEPARATOR : 0) | (by_mouse ? MF_MOUSESELECT : 0);
    int low = item.submenu ? static_cast<int>(index) : static_cast<int>(item.id);
    SendOwner(WM_MENUSELECT, MakeWParam(low, static_cast<int>(flags)), menu.Handle());
  }

  // Opens a menu window for `menu`; false when it was not opened (empty menu, session ended).
  bool OpenLevel(std::shared_ptr<Menu> menu, size_t parent_index, const Rect& anchor, Placement placement) {
    // Lets the owner fill or change the menu before it is measured. The low word of lParam is the
    // parent index. The item count is checked afterwards because the owner may have emptied the
    // menu.
    SendOwner(WM_INITMENUPOPUP, menu->Handle(), MakeLParam(static_cast<int>(parent_index), 0));
    if (!Active() || menu->Count() == 0) return false;
    auto level = std::make_unique<MenuLevel>();
    level->menu = menu;
    level->parent_index = parent_index;
    // LayOut fails only when the session ended while an owner-drawn item was being measured.
    if (!LayOut(*level)) return false;

    int width = 0;
    int height = 0;
    // Items start at kMenuFrame, so the furthest edge plus kMenuFrame puts an equal frame on the
    // right and bottom.
    for (const Rect& r : level->rects) {
      width = std::max(width, r.right);
      height = std::max(height, r.bottom);
    }
    width += kMenuFrame;
    height += kMenuFrame;
    Rect screen = app_->GetScreen().Bounds();
    Rect bounds;
    switch (placement) {
      case Placement::AtPoint: {
        int x = anchor.left;
        int y = anchor.top;
        // Alignment flags move the window relative to the point. Without a vertical flag, a menu
        // that would run past the screen bottom flips above the point. Example: a point at y 700,
        // a height of 200 and a screen bottom of 768 give y = 500.
        if (flags_ & TPM_CENTERALIGN) x -= width / 2;
        if (flags_ & TPM_RIGHTALIGN) x -= width;
        if (flags_ & TPM_VCENTERALIGN) y -= height / 2;
        if (flags_ & TPM_BOTTOMALIGN) y -= height;
        if (!(flags_ & (TPM_VCENTERALIGN | TPM_BOTTOMALIGN)) && y + height > screen.bottom) y = anchor.top - height;
        bounds = Rect::FromSize(x, y, width, height);
        break;
      }
      case Placement::RightOf: {
        // The sub-menu overlaps its parent's frame. If it would run off the right edge, it flips
        // to the parent's left side. Subtracting kMenuFrame from the top lines its first item up
        // with the parent item.
        const Rect& parent = levels_.back()->window->Bounds();
        int x = parent.right - kMenuFrame;
        if (x + width > screen.right) x = parent.left - width + kMenuFrame;
        bounds = Rect::FromSize(x, anchor.top - kMenuFrame, width, height);
        break;
      }
      case Placement::Below: {
        // The drop-down hangs under the bar entry, or sits above it when there is no room below.
        int y = anchor.bottom;
        if (y + height > screen.bottom) y = anchor.top - height;
        bounds = Rect::FromSize(anchor.left, y, width, height);
        break;
      }
    }
    bounds = KeepOnScreen(bounds, screen);
    // The owner is alive here: Active was true after the last message sent to it.
    Window* owner = owner_.Get();
    level->window = std::make_unique<Window>(*app_, MenuWindowOptions(owner->Root(), bounds, look_));
    std::weak_ptr<MenuSession> weak = shared_from_this();
    Window* raw = level->window.get();
    // The handler holds only a weak reference, so after the session is gone the window falls back
    // to its default handling.
    raw->SetHandler([weak, raw](Message& msg) -> intptr_t {
      auto s = weak.lock();
      return s ? s->LevelMessage(*raw, msg) : raw->Default(msg);
    });
    // Stored before WM_MENUWINDOW, so OpenMenuWindows already includes the new window while the
    // owner handles that message.
    levels_.push_back(std::move(level));
    SendOwner(WM_MENUWINDOW, raw->Handle(), menu->Handle());
    if (!Active()) return false;
    raw->Show();
    return Active();
  }

  // Measures the items (asking the owner for owner-drawn ones) and places them in columns.
  bool LayOut(MenuLevel& level) {
    // owner marks owner-drawn cells, which set the column width but are left out of the text and
    // shortcut columns.
    struct Cell {
      int width = 0;
      int height = 0;
      int text = 0;
      int shortcut = 0;
      bool owner = false;
    };
    const Menu& menu = *level.menu;
    std::vector<Cell> cells(menu.Count());
    for (size_t i = 0; i < menu.Count(); ++i) {
      const MenuItem& item = menu.Item(i);
      menu_look::PopupMeasure m = menu_look::MeasurePopupItem(item, look_);
      cells[i] = Cell{m.width, m.height, m.text_width, m.shortcut_width, item.IsOwnerDrawn()};
      if (!item.IsOwnerDrawn()) continue;
      // The owner receives the default size as a starting value and may change it. Negative
      // answers are clamped to 0.
      MeasureItemStruct mis;
      mis.itemID = item.id;
      mis.itemWidth = m.width;
      mis.itemHeight = m.height;
      mis.itemData = &level.menu->Item(i).data;
      mis.menu = level.menu.get();
      mis.itemIndex = i;
      {
        // The braces end the payload right after the send, before anything else runs.
        MessagePayload<MeasureItemStruct> payload(mis);
        SendOwner(WM_MEASUREITEM, 0, payload.Param());
      }
      if (!Active()) return false;
      // Stops measuring if the owner removed items during the send.
      if (i >= menu.Count()) break;
      cells[i].width = std::max(mis.itemWidth, 0);
      cells[i].height = std::max(mis.itemHeight, 0);
    }
    level.rects.assign(menu.Count(), Rect{});
    level.shortcut_x.assign(menu.Count(), 0);
    // Items are cut into columns: an item flagged MFT_MENUBREAK or MFT_MENUBARBREAK starts a new
    // one. end starts at begin + 1, so a flag on a column's first item never makes an empty
    // column.
    size_t begin = 0;
    int x = kMenuFrame;
    while (begin < cells.size()) {
      size_t end = begin + 1;
      while (end < cells.size() && !(menu.Item(end).type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) ++end;
      int text = 0;
      int shortcut = 0;
      int width = 0;
      for (size_t i = begin; i < end; ++i) {
        width = std::max(width, cells[i].width);
        if (!cells[i].owner) {
          text = std::max(text, cells[i].text);
          shortcut = std::max(shortcut, cells[i].shortcut);
        }
      }
      // Example: with a widest text of 80 and a widest shortcut of 40, shortcut_x = 22 + 80 + 20 =
      // 122 and the width is at least 122 + 40 + 16 = 178. With no shortcuts the gap is dropped:
      // 22 + 80 + 20 + 16 - 20 = 118.
      int shortcut_x = menu_look::kTextLeft + text + menu_look::kShortcutGap;
      width = std::max(width, shortcut_x + shortcut + menu_look::kArrowWidth - (shortcut ? 0 : menu_look::kShortcutGap));
      int y = kMenuFrame;
      // Items are stacked down from kMenuFrame, each as wide as its column.
      for (size_t i = begin; i < end; ++i) {
        level.rects[i] = Rect::FromSize(x, y, width, cells[i].height);
        level.shortcut_x[i] = shortcut_x;
        y += cells[i].height;
      }
      x += width;
      begin = end;
    }
    return true;
  }

  // Repaints the whole level: background, a one-pixel border and then each item. Owner-drawn items
  // go to the owner through WM_DRAWITEM. A nonzero reply means the owner drew the item; zero falls
  // back to the default look. alive notices if the window is destroyed during that send.
  void PaintLevel(size_t index) {
    MenuLevel& level = *levels_[index];
    Window& window = *level.window;
    WindowRef alive(&window);
    PixelBuffer& buffer = window.BackingStore();
    Rect client = window.ClientRect();
    FillPixels(buffer, client, client, RgbToPixel(look_.back));
    uint32_t border = RgbToPixel(look_.border);
    FillPixels(buffer, client, Rect{0, 0, client.right, 1}, border);
    FillPixels(buffer, client, Rect{0, client.bottom - 1, client.right, client.bottom}, border);
    FillPixels(buffer, client, Rect{0, 0, 1, client.bottom}, border);
    FillPixels(buffer, client, Rect{client.right - 1, 0, client.right, client.bottom}, border);
    std::shared_ptr<Menu> menu = level.menu;
    // Bounded by both counts, since the menu can change after layout.
    for (size_t i = 0; i < menu->Count() && i < level.rects.size(); ++i) {
      const MenuItem& item = menu->Item(i);
      bool hot = static_cast<int>(i) == level.hot;
      if (item.IsOwnerDrawn()) {
        DrawItemStruct dis;
        dis.itemID = item.id;
        dis.itemState = (hot ? ODS_SELECTED : 0) | (!item.Enabled() ? ODS_GRAYED | ODS_DISABLED : 0) |
                        (item.Checked() ? ODS_CHECKED : 0) | ((item.state & MFS_DEFAULT) ? ODS_DEFAULT : 0);
        dis.hwndItem = &window;
        dis.target = &buffer;
        dis.rcItem = level.rects[i];
        dis.clip = level.rects[i].Intersect(client);
        dis.itemData = &menu->Item(i).data;
        dis.menu = menu.get();
        dis.itemIndex = i;
        intptr_t drawn;
        {
          MessagePayload<DrawItemStruct> payload(dis);
          drawn = SendOwner(WM_DRAWITEM, 0, payload.Param());
        }
        // Painting stops if the window was destroyed, the session is ending or the item was
        // removed during the send.
        if (!alive || ending_ || i >= menu->Count()) return;
        if (drawn != 0) continue;
      }
      menu_look::PaintPopupItem(buffer, client, menu->Item(i), level.rects[i], hot, level.shortcut_x[i], look_);
    }
  }

  // The first rectangle that contains the point decides. A separator gives -1, the same as empty
  // space.
  int ItemAt(size_t index, Point p) const {
    const MenuLevel& level = *levels_[index];
    for (size_t i = 0; i < level.rects.size() && i < level.menu->Count(); ++i)
      if (level.rects[i].Contains(p)) return Selectable(level.menu->Item(i)) ? static_cast<int>(i) : -1;
    return -1;
  }

  // The pointer (or a key) highlights `item` (-1: nothing) in a level.
  void Hover(size_t index, int item, bool by_mouse) {
    MenuLevel& level = *levels_[index];
    bool child_open = levels_.size() > index + 1;
    if (item < 0) {
      // Leaving the items keeps the highlight of an item whose sub-menu is open.
      if (level.hot >= 0 && !(child_open && levels_[index + 1]->parent_index == static_cast<size_t>(level.hot))) {
        level.hot = -1;
        level.window->Invalidate();
      }
      return;
    }
    // When the pointer comes back to the hot item while a child is open, the pending timer is
    // cancelled so the open sub-menu stays.
    if (item == level.hot) {
      if (by_mouse && child_open) level.window->KillTimer(kSubmenuTimer);
      return;
    }
    level.hot = item;
    level.window->Invalidate();
    std::shared_ptr<Menu> menu = level.menu;
    Window* window = level.window.get();
    SendMenuSelect(*menu, static_cast<size_t>(item), by_mouse);
    // The owner's WM_MENUSELECT handling may have closed or replaced levels. The timer is set only
    // if this level still holds the same window.
    if (!Active() || index >= levels_.size() || levels_[index]->window.get() != window) return;
    // The timer runs when the new item has a sub-menu, so it can open, or when a child is open, so
    // it can close or switch.
    if (by_mouse && (child_open || menu->Item(static_cast<size_t>(item)).submenu))
      window->SetTimer(kSubmenuTimer, kSubmenuDelayMs);
  }

  // After the pointer rested: the open sub-menu of a level follows its highlighted item.
  void SyncSubmenu(size_t index) {
    MenuLevel& level = *levels_[index];
    int hot = level.hot;
    bool wants = hot >= 0 && static_cast<size_t>(hot) < level.menu->Count() &&
                 level.menu->Item(static_cast<size_t>(hot)).submenu &&
                 level.menu->Item(static_cast<size_t>(hot)).Enabled();
    bool open = levels_.size() > index + 1 && levels_[index + 1]->parent_index == static_cast<size_t>(hot);
    // When the open child already belongs to the hot item, only the levels below that child are
    // closed.
    if (wants && open) {
      CloseAbove(index + 1);
      return;
    }
    // Otherwise every deeper level closes, and the hot item's sub-menu opens if it has an enabled
    // one.
    CloseAbove(index);
    if (wants && Active()) OpenSubmenu(index, false);
  }

  // Keyboard callers pass select_first so the new level starts with its first selectable item
  // highlighted.
  void OpenSubmenu(size_t index, bool select_first) {
    MenuLevel& level = *levels_[index];
    if (level.hot < 0) return;
    const MenuItem& item = level.menu->Item(static_cast<size_t>(level.hot));
    if (!item.submenu || !item.Enabled()) return;
    Rect r = level.rects[static_cast<size_t>(level.hot)];
    Point origin = level.window->ClientToScreen(Point{r.left, r.top});
    std::shared_ptr<Menu> sub = item.submenu;
    if (OpenLevel(sub, static_cast<size_t>(level.hot), r.Offset(origin.x - r.left, origin.y - r.top),
                  Placement::RightOf) &&
        select_first)
      MoveHot(levels_.size() - 1, +1, true);
  }

  // The level leaves levels_ before its window is destroyed and before the owner hears of it, so
  // handlers running during WM_UNINITMENUPOPUP see a consistent list. The handle is read first
  // because the level goes away with reset. The parent is repainted because its highlight may now
  // be drawn differently. Callers check Active afterwards.
  void CloseDeepest() {
    std::unique_ptr<MenuLevel> level = std::move(levels_.back());
    levels_.pop_back();
    intptr_t handle = level->menu->Handle();
    level.reset();
    SendOwner(WM_UNINITMENUPOPUP, handle, 0);
    if (!levels_.empty()) levels_.back()->window->Invalidate();
  }

  // Closes the levels deeper than `index`.
  void CloseAbove(size_t index) {
    // Example: with three levels, CloseAbove(0) closes levels 2 and 1, stopping early if the
    // session ends.
    while (levels_.size() > index + 1) {
      CloseDeepest();
      if (!Active()) return;
    }
  }

  // Searches cyclically for the next selectable item, with at most n tries, so a menu of only
  // separators changes nothing. From no highlight, a forward step with wrap_from_none starts at -1
  // and reaches the first item. Otherwise the search starts at n, so a backward step reaches the
  // last item. Example: n = 4, step -1 gives (4 - 1 + 4) % 4 = 3.
  void MoveHot(size_t index, int step, bool wrap_from_none) {
    MenuLevel& level = *levels_[index];
    const Menu& menu = *level.menu;
    size_t n = menu.Count();
    if (n == 0) return;
    int start = level.hot;
    if (start < 0) start = wrap_from_none && step > 0 ? -1 : static_cast<int>(n);
    for (size_t tries = 0; tries < n; ++tries) {
      // Adding n keeps the value non-negative: from 0 with step -1 and n = 4, the result is (0 - 1
      // + 4) % 4 = 3.
      start = (start + step + static_cast<int>(n)) % static_cast<int>(n);
      if (Selectable(menu.Item(static_cast<size_t>(start)))) {
        Hover(index, start, false);
        return;
      }
    }
  }

  // Keyboard choice. An enabled item with a sub-menu opens it with its first item highlighted. Any
  // other enabled item ends the loop with its id. Disabled items and separators are ignored.
  void Choose(size_t index, int item) {
    if (item < 0) return;
    MenuLevel& level = *levels_[index];
    const MenuItem& it = level.menu->Item(static_cast<size_t>(item));
    if (!Selectable(it) || !it.Enabled()) return;
    if (it.submenu) {
      Hover(index, item, false);
      if (!Active()) return;
      CloseAbove(index);
      if (Active()) OpenSubmenu(index, true);
      return;
    }
    End(it.id);
  }

  // Entries with a drop-down open it with the first item selected. Plain entries end the loop with
  // their id. Disabled entries are ignored.
  void ChooseBar(int index) {
    const std::shared_ptr<Menu> menu = bar_->GetMenu();
    if (index < 0 || static_cast<size_t>(index) >= menu->Count()) return;
    const MenuItem& item = menu->Item(static_cast<size_t>(index));
    if (!item.Enabled()) return;
    if (item.submenu) {
      SelectBarItem(index, true, true, false);
    } else {
      End(item.id);
    }
  }

  // Wraps around the bar. Example: with 5 entries and entry 4 hot, +1 selects entry 0. When a
  // drop-down was open, the new entry's drop-down opens with its first item selected. Otherwise
  // only the highlight moves.
  void StepBar(int step) {
    size_t n = bar_->GetMenu()->Count();
    if (n == 0) return;
    int next = ((bar_hot_ < 0 ? 0 : bar_hot_) + step + static_cast<int>(n)) % static_cast<int>(n);
    bool open = !levels_.empty();
    SelectBarItem(next, open, open, false);
  }

  void OnKey(const Message& msg) {
    // Key-ups are swallowed by Filter but otherwise ignored. Characters go to access-key matching,
    // and key-downs are handled by virtual key below.
    if (msg.number == WM_KEYUP || msg.number == WM_SYSKEYUP) return;
    if (msg.number == WM_CHAR || msg.number == WM_SYSCHAR) {
      OnChar(msg.Character());
      return;
    }
    size_t deepest = levels_.empty() ? 0 : levels_.size() - 1;
    switch (msg.VirtualKey()) {
      case VK_MENU:
      // Alt or F10 during a loop ends it without a choice.
      case VK_F10:
        End(0);
        return;
      case VK_ESCAPE:
        // Escape closes one level at a time. In a bar loop, closing the drop-down leaves bar mode.
        // In bar mode, or at the single level of a pop-up, it ends the loop.
        if (levels_.empty() || (levels_.size() == 1 && bar_ == nullptr))
          End(0);
        else
          CloseDeepest();
        return;
      case VK_UP:
      case VK_DOWN: {
        int step = msg.VirtualKey() == VK_DOWN ? 1 : -1;
        if (!levels_.empty()) {
          MoveHot(deepest, step, true);
        } else if (bar_ != nullptr) {
          OpenBarDropDown(false);
          if (Active() && !levels_.empty()) MoveHot(levels_.size() - 1, step, true);
        }
        return;
      }
      case VK_LEFT:
        // Left closes a sub-menu. At the drop-down level, or in bar mode, it moves to the previous
        // bar entry. In a one-level pop-up it does nothing.
        if (levels_.size() > 1)
          CloseDeepest();
        else if (bar_ != nullptr)
          StepBar(-1);
        return;
      case VK_RIGHT:
        // Right opens the hot item's sub-menu with its first item selected. Otherwise, in a bar
        // loop, it moves to the next bar entry.
        if (!levels_.empty() && levels_[deepest]->hot >= 0) {
          const MenuItem& item = levels_[deepest]->menu->Item(static_cast<size_t>(levels_[deepest]->hot));
          if (item.submenu && item.Enabled()) {
            OpenSubmenu(deepest, true);
            return;
          }
        }
        if (bar_ != nullptr) StepBar(+1);
        return;
      case VK_RETURN:
        if (!levels_.empty())
          Choose(deepest, levels_[deepest]->hot);
        else if (bar_ != nullptr)
          ChooseBar(bar_hot_);
        return;
      case VK_HOME:
      case VK_END:
        if (!levels_.empty()) {
          // Clearing the highlight first makes MoveHot start from none, so Home reaches the first
          // selectable item and End the last.
          levels_[deepest]->hot = -1;
          MoveHot(deepest, msg.VirtualKey() == VK_HOME ? 1 : -1, true);
        }
        return;
      default:
        return;
    }
  }

  void OnChar(char32_t ch) {
    // Control characters below 0x20 are ignored.
    if (ch < 0x20) return;
    bool in_level = !levels_.empty();
    if (!in_level && bar_ == nullptr) return;
    // Characters act on the deepest level, or on the bar in bar mode.
    std::shared_ptr<Menu> menu = in_level ? levels_.back()->menu : bar_->GetMenu();
    int hot = in_level ? levels_.back()->hot : bar_hot_;
    char32_t key = LowerAscii(ch);
    std::vector<int> matches;
    for (size_t i = 0; i < menu->Count(); ++i)
      if (Selectable(menu->Item(i)) && menu_look::SplitCaption(menu->Item(i)).label.key == key)
        matches.push_back(static_cast<int>(i));
    int target = -1;
    bool execute = false;
    // A single match executes at once. With several matches, each press moves to the next match
    // after the current highlight and wraps. Example: with matches {1,4,6}, hot 4 moves to 6 and
    // hot 6 moves to 1.
    if (matches.size() == 1) {
      target = matches[0];
      execute = true;
    } else if (matches.size() > 1) {
      auto next = std::upper_bound(matches.begin(), matches.end(), hot);
      target = next == matches.end() ? matches.front() : *next;
    } else {
      // With no match the owner is asked. The low word carries the character, the high word is
      // MF_POPUP inside a level, and lParam is the menu handle. The high word of the answer
      // decides: execute, select, close, or ignore.
      intptr_t answer = SendOwner(WM_MENUCHAR, MakeWParam(static_cast<int>(ch), in_level ? MF_POPUP : 0),
                                  menu->Handle());
      if (!Active()) return;
      switch (HiWord(answer)) {
        case MNC_EXECUTE: target = LoWord(answer), execute = true; break;
        case MNC_SELECT: target = LoWord(answer); break;
        case MNC_CLOSE: End(0); return;
        default: return;
      }
      if (static_cast<size_t>(target) >= menu->Count()) return;
      // Gives up if the owner's handling closed the deepest level or put a different menu there.
      if (in_level && (levels_.empty() || levels_.back()->menu != menu)) return;
    }
    if (in_level) {
      size_t index = levels_.size() - 1;
      if (execute)
        Choose(index, target);
      else
        Hover(index, target, false);
    } else if (execute) {
      ChooseBar(target);
    } else {
      // In bar mode a selection only moves the highlight; no drop-down opens.
      SelectBarItem(target, false, false, false);
    }
  }

  Application* app_;
  // Reads as null once the owner window is destroyed.
  WindowRef owner_;
  // Null in pop-up loops. The bar's destructor and SetMenu end any session that points at it.
  MenuBar* bar_;
  MenuLook look_;
  uint32_t flags_;
  // Outermost first. Each level owns its window, which is destroyed when the level is.
  std::vector<std::unique_ptr<MenuLevel>> levels_;
  int bar_hot_ = -1;
  InputFilterHandle filter_;
  MessageHook owner_hook_;
  MessageHook form_hook_;
  // ending_ is set when End starts; ended_ is set once End has finished its work.
  bool ending_ = false;
  bool ended_ = false;
  bool waiting_ = false;
  // The chosen id, or 0 when none was chosen.
  uint32_t result_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Free functions

namespace {

// An empty menu or a dead owner gives nullptr and starts no session. A returned session may
// already have ended during its start.
std::shared_ptr<MenuSession> StartPopupSession(const std::shared_ptr<Menu>& menu, uint32_t flags, Point screen,
                                               Window& owner, const MenuLook& look) {
  if (!menu || menu->Count() == 0 || !owner.IsAlive()) return nullptr;
  auto session = std::make_shared<MenuSession>(owner, nullptr, look, flags);
  session->StartPopup(menu, screen);
  return session;
}

}  // namespace

// Blocks in RunModal until End calls EndModal. If the session ended while starting, the modal loop
// is skipped. Returns the chosen id or 0. Without TPM_RETURNCMD the id is also posted to the owner
// as WM_COMMAND.
uint32_t TrackPopupMenu(const std::shared_ptr<Menu>& menu, uint32_t flags, Point screen, Window& owner,
                        const MenuLook& look) {
  Application& app = owner.App();
  std::shared_ptr<MenuSession> session = StartPopupSession(menu, flags, screen, owner, look);
  if (!session) return 0;
  if (!session->Ended()) {
    session->Waiting(true);
    app.RunModal();
    // Quit, or another modal loop's end, returned early: the menu ends without a choice.
    session->Waiting(false);
    if (!session->Ended()) session->End(0);
  }
  return session->Result();
}

bool OpenPopupMenu(const std::shared_ptr<Menu>& menu, uint32_t flags, Point screen, Window& owner,
                   const MenuLook& look) {
  // Returns without waiting. TPM_RETURNCMD is cleared so the choice always arrives as WM_COMMAND,
  // and t_session keeps the session alive meanwhile. Returns true when a session was started, even
  // if it has already ended.
  std::shared_ptr<MenuSession> session = StartPopupSession(menu, flags & ~TPM_RETURNCMD, screen, owner, look);
  return session != nullptr;
}

bool MenuLoopActive() { return t_session != nullptr; }

void EndMenu() {
  // The local copy keeps the session alive while End clears t_session.
  if (std::shared_ptr<MenuSession> session = t_session) session->End(0);
}

std::vector<Window*> OpenMenuWindows() { return t_session ? t_session->Windows() : std::vector<Window*>{}; }

// ---------------------------------------------------------------------------------------------
// Menu bar

namespace {

// The bar starts as a child of the form, spanning its full width and one item high. Layout sets
// its real height.
WindowOptions BarOptions(Window& form, const MenuLook& look) {
  WindowOptions options;
  options.parent = &form;
  options.bounds = Rect{0, 0, form.Width(), menu_look::ItemHeight(look)};
  options.background = RgbToPixel(look.bar_back);
  return options;
}

}  // namespace

// A null menu is replaced by an empty one. The WM_SIZE hook re-lays out after the form has handled
// its resize, and only when the widths differ. The input filter handles Alt, F10 and shortcuts
// while no loop runs.
MenuBar::MenuBar(Window& form, std::shared_ptr<Menu> menu, MenuLook look)
    : form_(&form), window_(form.App(), BarOptions(form, look)), menu_(menu ? std::move(menu) : Menu::Create()),
      look_(std::move(look)) {
  window_.SetHandler([this](Message& msg) { return HandleMessage(msg); });
  form_hook_ = form.AddHook({WM_SIZE}, [this](Message& msg, HookNext& next) {
    intptr_t result = next(msg);
    if (window_.IsAlive() && form_ && window_.Width() != form_->Width()) Layout();
    return result;
  });
  filter_ = form.App().AddInputFilter([this](Window& target, Message& msg) { return FilterInput(target, msg); });
  Layout();
}

// A running session keeps a plain pointer to this bar, so it is ended first.
MenuBar::~MenuBar() {
  if (t_session && t_session->Bar() == this) t_session->End(0);
}

void MenuBar::SetMenu(std::shared_ptr<Menu> menu) {
  // A running loop shows the old menu's entries, so it is ended before the menu is replaced.
  if (t_session && t_session->Bar() == this) t_session->End(0);
  menu_ = menu ? std::move(menu) : Menu::Create();
  Layout();
}

void MenuBar::Look(MenuLook look) {
  look_ = std::move(look);
  Layout();
}

void MenuBar::Refresh() { Layout(); }

// Out of range gives an empty rectangle.
Rect MenuBar::ItemRect(size_t index) const { return index < rects_.size() ? rects_[index] : Rect{}; }

// Switches a running loop of this bar to the entry; otherwise a new loop starts with the drop-down
// open.
void MenuBar::Open(size_t index, bool select_first) {
  if (index >= menu_->Count()) return;
  if (t_session && t_session->Bar() == this) {
    t_session->SelectBarItem(static_cast<int>(index), true, select_first, false);
    return;
  }
  StartLoop(static_cast<int>(index), true, select_first, false);
}

// Fails only if the form or the bar window is gone. The session keeps itself alive through
// t_session, so true is returned even if it ended at once.
bool MenuBar::StartLoop(int index, bool open, bool select_first, bool by_mouse) {
  Window* form = form_.Get();
  if (form == nullptr || !window_.IsAlive()) return false;
  auto session = std::make_shared<MenuSession>(*form, this, look_, 0);
  session->StartBar(index, open, select_first, by_mouse);
  return true;
}

// Sent synchronously with a high word of 1, as for a shortcut. Returns false when no item has the
// shortcut, so the key goes on.
bool MenuBar::HandleShortcut(Shortcut shortcut) {
  const MenuItem* item = menu_->FindShortcut(shortcut);
  if (item == nullptr || !form_) return false;
  form_->Send(WM_COMMAND, MakeWParam(static_cast<int>(item->id), 1), 0);
  return true;
}

// Wraps entries into rows. A new row starts at a break flag or when an entry would overflow the
// width, but never before a row's first entry, so an entry wider than the bar gets a row to
// itself. From the first MFT_RIGHTJUSTIFY entry of a row on, the entries shift right until the
// last one ends at the bar's edge. Rows are at least one item high, and every entry takes its
// row's height.
void MenuBar::Layout() {
  if (!window_.IsAlive()) return;
  int width = form_ ? form_->Width() : window_.Width();
  int row_height = menu_look::ItemHeight(look_);
  std::vector<Rect> rects(menu_->Count());
  WindowRef alive(&window_);
  int x = 0;
  int y = 0;
  int line_height = row_height;
  size_t row_begin = 0;
  int justify_from = -1;
  auto finish_row = [&](size_t row_end) {
    if (justify_from >= 0 && row_end > 0) {
      // Example: with a width of 800 and the row's last entry ending at 500, the justified entries
      // move right by 300. A row that already overflows is not moved.
      int shift = width - rects[row_end - 1].right;
      for (size_t k = static_cast<size_t>(justify_from); k < row_end; ++k)
        if (shift > 0) rects[k] = rects[k].Offset(shift, 0);
    }
    for (size_t k = row_begin; k < row_end; ++k) rects[k].bottom = rects[k].top + line_height;
    justify_from = -1;
  };
  for (size_t i = 0; i < menu_->Count(); ++i) {
    const MenuItem& item = menu_->Item(i);
    menu_look::PopupMeasure m = menu_look::MeasureBarItem(item, look_);
    int w = m.width;
    int h = m.height;
    if (item.IsOwnerDrawn()) {
      MeasureItemStruct mis;
      mis.itemID = item.id;
      mis.itemWidth = w;
      mis.itemHeight = h;
      mis.itemData = &menu_->Item(i).data;
      mis.menu = menu_.get();
      mis.itemIndex = i;
      mis.inMenuBar = true;
      {
        MessagePayload<MeasureItemStruct> payload(mis);
        if (form_) form_->Send(WM_MEASUREITEM, 0, payload.Param());
      }
      // Gives up if the bar was destroyed or the menu shrank during the send. rects_ then keeps
      // its old layout.
      if (!alive || i >= menu_->Count()) return;
      w = std::max(mis.itemWidth, 0);
      h = std::max(mis.itemHeight, 0);
    }
    // Example: with a width of 300, x at 250 and w at 80, 330 > 300 starts a new row.
    bool breaks = i > row_begin && ((item.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) || x + w > width);
    if (breaks) {
      finish_row(i);
      y += line_height;
      x = 0;
      line_height = row_height;
      row_begin = i;
    }
    if ((item.type & MFT_RIGHTJUSTIFY) && justify_from < 0) justify_from = static_cast<int>(i);
    rects[i] = Rect::FromSize(x, y, w, h);
    line_height = std::max(line_height, h);
    x += w;
  }
  finish_row(menu_->Count());
  rects_ = std::move(rects);
  int height = y + line_height;
  window_.Bounds(Rect{0, 0, width, height});
  window_.Invalidate();
}

// The point is in the bar's client coordinates. A separator gives -1.
int MenuBar::ItemAt(Point client) const {
  for (size_t i = 0; i < rects_.size() && i < menu_->Count(); ++i)
    if (rects_[i].Contains(client)) return Selectable(menu_->Item(i)) ? static_cast<int>(i) : -1;
  return -1;
}

// Like PaintLevel, but a hot owner-drawn entry also gets ODS_HOTLIGHT and the owner is told it is
// in the bar. hot_ is set by the session.
void MenuBar::Paint() {
  PixelBuffer& buffer = window_.BackingStore();
  Rect client = window_.ClientRect();
  FillPixels(buffer, client, client, RgbToPixel(look_.bar_back));
  WindowRef alive(&window_);
  std::shared_ptr<Menu> menu = menu_;
  for (size_t i = 0; i < menu->Count() && i < rects_.size(); ++i) {
    const MenuItem& item = menu->Item(i);
    bool hot = static_cast<int>(i) == hot_;
    if (item.IsOwnerDrawn()) {
      DrawItemStruct dis;
      dis.itemID = item.id;
      dis.itemState = (hot ? ODS_SELECTED | ODS_HOTLIGHT : 0) | (!item.Enabled() ? ODS_GRAYED | ODS_DISABLED : 0);
      dis.hwndItem = &window_;
      dis.target = &buffer;
      dis.rcItem = rects_[i];
      dis.clip = rects_[i].Intersect(client);
      dis.itemData = &menu->Item(i).data;
      dis.menu = menu.get();
      dis.itemIndex = i;
      dis.inMenuBar = true;
      intptr_t drawn;
      {
        MessagePayload<DrawItemStruct> payload(dis);
        drawn = form_ ? form_->Send(WM_DRAWITEM, 0, payload.Param()) : 0;
      }
      if (!alive || i >= menu->Count() || i >= rects_.size()) return;
      if (drawn != 0) continue;
    }
    menu_look::PaintBarItem(buffer, client, menu->Item(i), rects_[i], hot, look_);
  }
}

intptr_t MenuBar::HandleMessage(Message& msg) {
  // A running session is used only if it belongs to this bar.
  std::shared_ptr<MenuSession> session = t_session && t_session->Bar() == this ? t_session : nullptr;
  switch (msg.number) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_LBUTTONDOWN:
    // A double-click is handled like a press.
    case WM_LBUTTONDBLCLK: {
      int index = ItemAt(msg.MousePosition());
      if (session) {
        session->BarMouseDown(index);
      } else if (index >= 0) {
        // With no loop running, a click on an entry starts one with that entry's drop-down open.
        StartLoop(index, true, false, true);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (session) session->BarMouseMove(ItemAt(msg.MousePosition()));
      return 0;
    case WM_LBUTTONUP:
      if (session) session->BarMouseUp(ItemAt(msg.MousePosition()));
      return 0;
    default:
      return window_.Default(msg);
  }
}

bool MenuBar::FilterInput(Window& target, Message& msg) {
  Window* form = form_.Get();
  // Acts only while no loop runs, the bar and form are alive, and the message is for the form's
  // window tree. Returning true swallows the message.
  if (t_session || !window_.IsAlive() || form == nullptr || &target.Root() != &form->Root()) return false;
  if (msg.IsMouseMessage()) {
    // A mouse press disarms Alt; mouse messages always pass on.
    if (IsButtonPress(msg.number)) alt_armed_ = false;
    return false;
  }
  switch (msg.number) {
    case WM_SYSKEYDOWN:
      if (msg.VirtualKey() == VK_MENU) {
        // Pressing Alt arms it, and key repeats leave it as it is. Only a release with nothing in
        // between enters bar mode.
        if (!msg.IsKeyRepeat()) alt_armed_ = true;
        return false;
      }
      alt_armed_ = false;
      // F10 without Shift enters bar mode on the first entry, with nothing opened. Shift+F10 falls
      // through to the shortcut lookup.
      if (msg.VirtualKey() == VK_F10 && !form->App().IsKeyDown(VK_SHIFT) && menu_->Count() > 0)
        return StartLoop(0, false, false, false);
      return HandleShortcut(Shortcut{msg.VirtualKey(), form->App().ModifierState()});
    case WM_SYSKEYUP:
      // Alt pressed and released alone highlights the first entry without opening it.
      if (msg.VirtualKey() == VK_MENU && alt_armed_) {
        alt_armed_ = false;
        return menu_->Count() > 0 && StartLoop(0, false, false, false);
      }
      return false;
    case WM_SYSCHAR: {
      alt_armed_ = false;
      // Alt plus a character opens the first entry in order whose access key matches, with its
      // first item selected.
      char32_t key = LowerAscii(msg.Character());
      for (size_t i = 0; i < menu_->Count(); ++i) {
        const MenuItem& item = menu_->Item(i);
        if (Selectable(item) && menu_look::SplitCaption(item).label.key == key)
          return StartLoop(static_cast<int>(i), true, true, false);
      }
      return false;
    }
    case WM_KEYDOWN:
      alt_armed_ = false;
      // Any other key-down is swallowed only when it matches a shortcut.
      return HandleShortcut(Shortcut{msg.VirtualKey(), form->App().ModifierState()});
    default:
      alt_armed_ = false;
      return false;
  }
}

}  // namespace corvana
