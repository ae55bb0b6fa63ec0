// Menus: the menu model, a form's menu bar, pop-up menus, and the messages of the menu loop.
//
// Model. A Menu is a list of MenuItems; it has a handle (unique on its thread, never reused) that the
// messages carry and Menu::FromHandle turns back into the menu. An item has a command id, a caption
// ("&Open\tCtrl+O": '&' marks the access key, "&&" is a literal '&', a tab starts the shortcut
// text), type bits (separator, owner-drawn, right-justified, column break, radio check), state
// bits (checked, disabled), a sub-menu, a Shortcut, and an application data value of any type.
//
// The menu loop. Opening a menu bar entry (click, Alt+access key, Alt or F10 then arrows) or a pop-up
// menu (TrackPopupMenu, OpenPopupMenu) starts the loop of this thread; only one runs at a time.
// The owner window (the form of a menu bar, the window given to TrackPopupMenu) receives, in order:
//   WM_ENTERMENULOOP   wParam = 1 for a pop-up menu, 0 for the menu bar
//   WM_INITMENU        wParam = the bar menu's handle (menu bar only)
//   WM_MENUSELECT      whenever an item becomes highlighted: wParam = the item's id (its index when
//                      it opens a sub-menu) | MF_* flags << 16, lParam = the menu's handle
//   WM_INITMENUPOPUP   before a drop-down or sub-menu opens: wParam = its handle, lParam = the index
//                      of the item that opened it (the owner may still change the items here)
//   WM_MEASUREITEM     then, for each owner-drawn item of that menu, lParam = MeasureItemStruct
//   WM_MENUWINDOW      the menu window is made and not shown yet: wParam = its window handle,
//                      lParam = the menu's handle (hooks install themselves on it here)
//   WM_DRAWITEM        while a menu window (or the bar) paints, for each owner-drawn item,
//                      lParam = DrawItemStruct; an owner that returns 0 leaves the item to the
//                      default look
//   WM_MENUCHAR        a typed character that matches no access key: wParam = the character |
//                      MF_POPUP << 16 (0 on the bar), lParam = the menu's handle; the answer is an
//                      item index | MNC_* << 16
//   WM_UNINITMENUPOPUP as each open menu closes (deepest first): wParam = its handle
//   WM_MENUSELECT      with wParam = 0xFFFF << 16 and lParam 0: the loop is ending
//   WM_EXITMENULOOP    wParam as for WM_ENTERMENULOOP
//   WM_COMMAND         posted after the loop when an item was chosen: wParam = its id, lParam 0
// A shortcut key pressed in the bar's form sends WM_COMMAND at once with 1 << 16 in wParam.
//
// Keys while the loop runs go to the loop, whatever has the focus: Up/Down move the highlight
// (separators skipped, wrapping), Right opens a sub-menu or moves to the next bar entry, Left
// closes a sub-menu or moves to the previous bar entry, Enter chooses, Escape closes one level,
// Alt or F10 ends the loop, a character chooses the item with that access key (or cycles between
// several). Mouse: moving highlights, resting on an item with a sub-menu opens it after
// kSubmenuDelayMs, a press on such an item opens it at once, releasing either button on an enabled
// command chooses it, a press anywhere outside the menus ends the loop and is consumed (with its
// release). The loop also ends when the owner's form is deactivated or the owner destroyed.
//
// Menu windows are pop-up windows (topmost, never activated) owned by the owner's form; hooks reach
// them through WM_MENUWINDOW or OpenMenuWindows(). Their client area holds a one-pixel border, a
// kMenuFrame frame and the items in columns (MFT_MENUBREAK starts a column). The menu bar is a child
// window strip at the top of its form (rows wrap when the form is narrow).
//
// Owner drawing never hands out raw memory: WM_MEASUREITEM and WM_DRAWITEM carry typed payloads
// (platform/message_params.h) read with MeasureItemOf / DrawItemOf; DrawItemStruct carries the
// pixels of the window being painted (target) with the item's rectangle and clip, which the render
// layer wraps in a Surface (render/menu_paint.h).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/message_params.h>
#include <corvana/platform/messages.h>
#include <corvana/platform/text_renderer.h>
#include <corvana/platform/window.h>

namespace corvana {

class Menu;

// --- item type bits (MenuItem::type) ---
inline constexpr uint32_t MFT_STRING = 0;
inline constexpr uint32_t MFT_MENUBARBREAK = 0x20;  // new column (with a dividing line)
inline constexpr uint32_t MFT_MENUBREAK = 0x40;     // new column; new row in the menu bar
inline constexpr uint32_t MFT_OWNERDRAW = 0x100;
inline constexpr uint32_t MFT_RADIOCHECK = 0x200;   // a check shows as a dot
inline constexpr uint32_t MFT_SEPARATOR = 0x800;
inline constexpr uint32_t MFT_RIGHTJUSTIFY = 0x4000;  // menu bar: this entry and the rest go right
// --- item state bits (MenuItem::state) ---
inline constexpr uint32_t MFS_GRAYED = 0x3;
inline constexpr uint32_t MFS_DISABLED = MFS_GRAYED;
inline constexpr uint32_t MFS_CHECKED = 0x8;
inline constexpr uint32_t MFS_DEFAULT = 0x1000;
// --- WM_MENUSELECT / WM_MENUCHAR flags (high word) ---
inline constexpr uint32_t MF_GRAYED = 0x1;
inline constexpr uint32_t MF_DISABLED = 0x2;
inline constexpr uint32_t MF_CHECKED = 0x8;
inline constexpr uint32_t MF_POPUP = 0x10;
inline constexpr uint32_t MF_HILITE = 0x80;
inline constexpr uint32_t MF_OWNERDRAW = 0x100;
inline constexpr uint32_t MF_SEPARATOR = 0x800;
inline constexpr uint32_t MF_MOUSESELECT = 0x8000;
// --- WM_MENUCHAR answers (high word) ---
inline constexpr intptr_t MNC_IGNORE = 0;
inline constexpr intptr_t MNC_CLOSE = 1;
inline constexpr intptr_t MNC_EXECUTE = 2;
inline constexpr intptr_t MNC_SELECT = 3;
// --- owner drawing ---
inline constexpr uint32_t ODT_MENU = 1;
inline constexpr uint32_t ODA_DRAWENTIRE = 1;
inline constexpr uint32_t ODA_SELECT = 2;
inline constexpr uint32_t ODS_SELECTED = 0x1;
inline constexpr uint32_t ODS_GRAYED = 0x2;
inline constexpr uint32_t ODS_DISABLED = 0x4;
inline constexpr uint32_t ODS_CHECKED = 0x8;
inline constexpr uint32_t ODS_DEFAULT = 0x20;
inline constexpr uint32_t ODS_HOTLIGHT = 0x40;
inline constexpr uint32_t ODS_INACTIVE = 0x80;
// --- TrackPopupMenu flags ---
inline constexpr uint32_t TPM_LEFTALIGN = 0x0;
inline constexpr uint32_t TPM_CENTERALIGN = 0x4;
inline constexpr uint32_t TPM_RIGHTALIGN = 0x8;
inline constexpr uint32_t TPM_TOPALIGN = 0x0;
inline constexpr uint32_t TPM_VCENTERALIGN = 0x10;
inline constexpr uint32_t TPM_BOTTOMALIGN = 0x20;
inline constexpr uint32_t TPM_RETURNCMD = 0x100;  // return the chosen id instead of posting WM_COMMAND

// Sent to the owner when a menu window has been made (see above). The platform has no number of its
// own for this, so it takes one from the top of the user range, away from the numbers controls use.
inline constexpr uint32_t WM_MENUWINDOW = 0x7F00;

inline constexpr int kMenuFrame = 3;          // border and padding around the items of a menu window
inline constexpr int kSubmenuDelayMs = 400;   // resting time before a sub-menu opens or closes


struct Shortcut {
  int key = 0;             // virtual-key code, 0 for none
  uint32_t modifiers = 0;  // kModShift | kModCtrl | kModAlt
  explicit operator bool() const { return key != 0; }
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};
// "Ctrl+S", "Shift+F1", "Del", "Ctrl+Shift+Ins"; "" for none.
std::string ShortcutText(Shortcut shortcut);

struct MenuItem {
  uint32_t id = 0;
  std::string caption;
  uint32_t type = MFT_STRING;
  uint32_t state = 0;
  std::shared_ptr<Menu> submenu;
  Shortcut shortcut;
  std::any data;

  bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
  bool IsOwnerDrawn() const { return (type & MFT_OWNERDRAW) != 0; }
  bool Enabled() const { return (state & MFS_GRAYED) == 0; }
  bool Checked() const { return (state & MFS_CHECKED) != 0; }
  // The caption as shown: with "\t" and the shortcut's text added when the caption has no tab.
  std::string DisplayCaption() const;

  static MenuItem Command(uint32_t id, std::string caption, Shortcut shortcut = {});
  static MenuItem Popup(std::string caption, std::shared_ptr<Menu> submenu);
  static MenuItem Separator();
};

// A caption's text before the tab with its access key resolved.
struct Mnemonic {
  std::string text;         // '&' markers removed, "&&" as "&"
  size_t underline = std::string::npos;  // character index of the access key in `text`
  char32_t key = 0;         // the access key, lower-cased; 0 for none
};
Mnemonic ParseMnemonic(std::string_view caption);

class Menu : public std::enable_shared_from_this<Menu> {
 public:
  static std::shared_ptr<Menu> Create();
  // The live menu with this handle made on this thread, or nullptr.
  static std::shared_ptr<Menu> FromHandle(intptr_t handle);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  intptr_t Handle() const { return handle_; }
  size_t Count() const { return items_.size(); }
  // Throws Error kErrSubscriptOutOfRange for an index past the end.
  MenuItem& Item(size_t index);
  const MenuItem& Item(size_t index) const;
  const std::vector<MenuItem>& Items() const { return items_; }
  size_t Append(MenuItem item);
  void Insert(size_t index, MenuItem item);  // index == Count() appends
  void Remove(size_t index);
  void Clear() { items_.clear(); }
  std::optional<size_t> IndexOf(uint32_t id) const;
  // The item with this command id here or in a sub-menu (searched depth first), or nullptr.
  MenuItem* FindCommand(uint32_t id);
  // The enabled command item whose shortcut this is, here or in an enabled sub-menu, or nullptr.
  const MenuItem* FindShortcut(Shortcut shortcut) const;
  bool CheckItem(uint32_t id, bool checked);
  bool EnableItem(uint32_t id, bool enabled);

 private:
  struct Private {};

 public:
  explicit Menu(Private);

 private:
  MenuItem* FindCommand(uint32_t id, int depth);
  const MenuItem* FindShortcut(Shortcut shortcut, int depth) const;

  intptr_t handle_;
  std::vector<MenuItem> items_;
};

// --- owner-draw payloads ---
struct MeasureItemStruct {
  uint32_t CtlType = ODT_MENU;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  int itemWidth = 0;   // filled with the default look's size before the message
  int itemHeight = 0;
  std::any* itemData = nullptr;
  Menu* menu = nullptr;
  size_t itemIndex = 0;
  bool inMenuBar = false;
};

struct DrawItemStruct {
  uint32_t CtlType = ODT_MENU;
  uint32_t CtlID = 0;
  uint32_t itemID = 0;
  uint32_t itemAction = ODA_DRAWENTIRE;
  uint32_t itemState = 0;      // ODS_* bits
  Window* hwndItem = nullptr;  // the menu window or the menu bar being painted
  PixelBuffer* target = nullptr;  // its pixels
  Rect rcItem;                 // the item, in target coordinates
  Rect clip;                   // what the item may paint (rcItem within the target)
  std::any* itemData = nullptr;
  Menu* menu = nullptr;
  size_t itemIndex = 0;
  bool inMenuBar = false;
};

// The payload of a WM_MEASUREITEM / WM_DRAWITEM being delivered, or nullptr for any other message.
MeasureItemStruct* MeasureItemOf(const Message& msg);
DrawItemStruct* DrawItemOf(const Message& msg);
// The menu a message's parameter names (WM_INITMENUPOPUP's wParam, WM_MENUSELECT's lParam, ...).
inline std::shared_ptr<Menu> MenuOf(intptr_t param) { return Menu::FromHandle(param); }

// The default look: plain, system-like. Colours are 0x00BBGGRR.
struct MenuLook {
  TextRendererPtr font;  // null: BlockTextRenderer::Default()
  uint32_t back = 0xFFFFFF;
  uint32_t text = 0x000000;
  uint32_t highlight = 0xC56A31;       // RGB(49, 106, 197)
  uint32_t highlight_text = 0xFFFFFF;
  uint32_t disabled_text = 0x99A8AC;   // RGB(172, 168, 153)
  uint32_t border = 0x99A8AC;
  uint32_t separator = 0x99A8AC;
  uint32_t bar_back = 0xD8E9EC;        // RGB(236, 233, 216)

  const TextRenderer& Font() const { return font ? *font : *BlockTextRenderer::Default(); }
};

// A form's menu bar: a strip at the top of the form's client area.
class MenuBar {
 public:
  MenuBar(Window& form, std::shared_ptr<Menu> menu, MenuLook look = {});
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  Window& GetWindow() { return window_; }
  // The form, or nullptr once it was destroyed.
  Window* Form() const { return form_.Get(); }
  const std::shared_ptr<Menu>& GetMenu() const { return menu_; }
  void SetMenu(std::shared_ptr<Menu> menu);
  const MenuLook& Look() const { return look_; }
  void Look(MenuLook look);
  // Height of the strip: the form lays its own client area out below it.
  int Height() const { return window_.Height(); }
  // After changing the bar's items: lays out and repaints.
  void Refresh();
  // The entry's rectangle in the bar's client coordinates (empty for an index past the end).
  Rect ItemRect(size_t index) const;
  // Opens an entry's drop-down as a click does; with select_first also highlights its first item.
  void Open(size_t index, bool select_first = false);
  // Runs the command of an enabled item with this shortcut (WM_COMMAND, 1 << 16); false if none.
  bool HandleShortcut(Shortcut shortcut);

 private:
  friend class MenuSession;
  intptr_t HandleMessage(Message& msg);
  bool FilterInput(Window& target, Message& msg);
  // Starts the menu loop on an entry; false when the form is gone.
  bool StartLoop(int index, bool open, bool select_first, bool by_mouse);
  void Layout();
  void Paint();
  int ItemAt(Point client) const;

  WindowRef form_;
  Window window_;
  std::shared_ptr<Menu> menu_;
  MenuLook look_;
  std::vector<Rect> rects_;
  int hot_ = -1;  // the entry drawn highlighted (set by the running loop)
  bool alt_armed_ = false;
  MessageHook form_hook_;
  InputFilterHandle filter_;
};

// Shows a pop-up menu at a screen point and runs the menu loop until it ends (a modal loop of the
// Application). Returns the chosen id, 0 when nothing was chosen. Unless TPM_RETURNCMD is given the
// owner is also posted WM_COMMAND for it. The TPM_*ALIGN flags place the menu around the point;
// it is moved to stay on the screen.
uint32_t TrackPopupMenu(const std::shared_ptr<Menu>& menu, uint32_t flags, Point screen, Window& owner,
                        const MenuLook& look = {});
// The same without waiting: the loop runs in the Application's loop and the choice arrives as
// WM_COMMAND. False when the menu is empty or the owner is not a live window.
bool OpenPopupMenu(const std::shared_ptr<Menu>& menu, uint32_t flags, Point screen, Window& owner,
                   const MenuLook& look = {});
// Whether a menu loop runs on this thread; ends it (nothing chosen).
bool MenuLoopActive();
void EndMenu();
// The menu windows shown by the running loop, outermost first.
std::vector<Window*> OpenMenuWindows();

}  // namespace corvana
