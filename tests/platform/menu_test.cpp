/*
 * Exercises the menu model, the menu bar attached to a form, the modal menu loop driven by keys
 * and mouse, owner drawing and pop-up menus on a headless desktop. The fixture builds a form with
 * a child window and a bar of File (holding a grayed Save, a separator and a Recent submenu), Edit
 * and a right-justified Help. The form's handler logs every menu-loop message by name, in order,
 * together with the full Message and each WM_COMMAND wParam. Tests drive input through the desktop
 * and then compare that log and its payloads. A test can answer messages ahead of the default
 * handling through owner_handler.
 */
#include <corvana/platform/widgets/menu.h>

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include <corvana/platform/error.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// Command ids are grouped by menu through the hundreds digit: File 1xx, Recent 2xx, Edit 3xx, Help
// 4xx.
constexpr uint32_t kOpen = 101, kSave = 102, kExit = 103, kOne = 201, kTwo = 202, kUndo = 301, kCopy = 302,
                   kAbout = 401;

// Any message outside this list yields an empty name, which the form handler uses to leave it out
// of the log.
std::string MenuMessageName(uint32_t number) {
  switch (number) {
    case WM_ENTERMENULOOP: return "ENTERMENULOOP";
    case WM_EXITMENULOOP: return "EXITMENULOOP";
    case WM_INITMENU: return "INITMENU";
    case WM_INITMENUPOPUP: return "INITMENUPOPUP";
    case WM_UNINITMENUPOPUP: return "UNINITMENUPOPUP";
    case WM_MENUSELECT: return "MENUSELECT";
    case WM_MENUCHAR: return "MENUCHAR";
    case WM_MEASUREITEM: return "MEASUREITEM";
    case WM_DRAWITEM: return "DRAWITEM";
    case WM_MENUWINDOW: return "MENUWINDOW";
    case WM_COMMAND: return "COMMAND";
    default: return "";
  }
}

// Bar geometry with the block renderer: entries are 7 pixels a character plus 12, 19 high; drop-down
// items 19 high (separators 9) inside a 3-pixel frame. The form's client area starts at (100, 100).
class MenuTest : public HeadlessTest {
 protected:
  // The child at (250, 150) lies inside the form's client area, away from the bar and the
  // drop-downs, so clicks and keys aimed at it show whether the menu loop swallowed them.
  MenuTest() {
    form = MakeForm(Rect::FromSize(100, 100, 400, 300));
    child = MakeChild(*form, Rect::FromSize(250, 150, 100, 50));
    child->SetHandler([this](Message& m) {
      if (m.IsMouseMessage() || m.IsKeyMessage()) child_input.push_back(m.number);
      return child->Default(m);
    });
    // The name log and the Message log are pushed together, so an index into one finds the same
    // message in the other. An owner_handler result of zero falls through to Default, so a handler
    // cannot use zero as a deliberate answer.
    form->SetHandler([this](Message& m) -> intptr_t {
      std::string name = MenuMessageName(m.number);
      if (!name.empty()) {
        messages.push_back(name);
        received.push_back(m);
      }
      if (m.number == WM_COMMAND) commands.push_back(m.wParam);
      if (owner_handler) {
        intptr_t r = owner_handler(m);
        if (r != 0) return r;
      }
      return form->Default(m);
    });
    // The menus are filled before the bar is made, so the bar lays out the complete tree on
    // construction.
    recent = Menu::Create();
    recent->Append(MenuItem::Command(kOne, "&One"));
    recent->Append(MenuItem::Command(kTwo, "&Two"));
    file = Menu::Create();
    file->Append(MenuItem::Command(kOpen, "&Open", Shortcut{'O', kModCtrl}));
    MenuItem save = MenuItem::Command(kSave, "&Save");
    // Save stays grayed in every test, so the tests can check that a disabled item is still
    // highlighted but cannot be chosen.
    save.state = MFS_GRAYED;
    file->Append(save);
    file->Append(MenuItem::Separator());
    file->Append(MenuItem::Popup("&Recent", recent));
    file->Append(MenuItem::Command(kExit, "E&xit"));
    edit = Menu::Create();
    edit->Append(MenuItem::Command(kUndo, "&Undo"));
    MenuItem copy = MenuItem::Command(kCopy, "&Copy");
    copy.state = MFS_CHECKED;
    edit->Append(copy);
    help = Menu::Create();
    help->Append(MenuItem::Command(kAbout, "&About"));
    bar_menu = Menu::Create();
    bar_menu->Append(MenuItem::Popup("&File", file));
    bar_menu->Append(MenuItem::Popup("&Edit", edit));
    MenuItem help_entry = MenuItem::Popup("&Help", help);
    // MFT_RIGHTJUSTIFY pushes Help against the right edge of the bar, which ItemRect(2) checks
    // below.
    help_entry.type |= MFT_RIGHTJUSTIFY;
    bar_menu->Append(help_entry);
    bar = std::make_unique<MenuBar>(*form, bar_menu);
    // Running pending events leaves each test starting from an idle, already laid-out form.
    app.DoEvents();
  }

  ~MenuTest() override {
    // A loop still open ends before the recorders its messages go to.
    EndMenu();
    // The bar is released here, while the form and the recorders it reports to still exist.
    bar.reset();
  }

  // Every modifier stays down for the whole key press and is released in the same order it was
  // pressed.
  void Press(int vk, std::initializer_list<int> modifiers = {}) {
    for (int m : modifiers) desktop->KeyDown(m);
    desktop->PressKey(vk);
    for (int m : modifiers) desktop->KeyUp(m);
  }
  // Alt pressed and released alone.
  void TapAlt() {
    // Alt pressed and released with no key in between enters the loop in bar mode without opening
    // a drop-down.
    desktop->KeyDown(VK_MENU);
    desktop->KeyUp(VK_MENU);
  }
  void ClickScreen(Point p) {
    app.AdvanceClock(1000);  // never a double click with the previous press
    desktop->Click(p);
  }
  // Screen centre of item `index` of the open menu window `level`.
  Point ItemCenter(size_t level, int top, int height = 19) {
    // at() throws when fewer menu windows are open, so a misplaced click fails loudly. `top` is a
    // client offset that includes the 3-pixel frame. For example, ItemCenter(0, 3 + 19) lands at y
    // 31, the middle of the second item.
    Window* w = OpenMenuWindows().at(level);
    return w->ClientToScreen(Point{20, top + height / 2});
  }
  std::vector<intptr_t> Commands() {
    // WM_COMMAND arrives after the loop has ended, so pending events are run before the list is
    // read.
    app.DoEvents();
    return commands;
  }

  std::unique_ptr<Window> form, child;
  std::shared_ptr<Menu> bar_menu, file, edit, help, recent;
  std::unique_ptr<MenuBar> bar;
  std::vector<std::string> messages;
  std::vector<Message> received;
  std::vector<intptr_t> commands;
  std::vector<uint32_t> child_input;
  std::function<intptr_t(Message&)> owner_handler;
};

// --- model -----------------------------------------------------------------------------------

TEST(MenuModel, CaptionsShortcutsAndHandles) {
  struct Row {
    const char* caption;
    const char* text;
    size_t underline;
    char32_t key;
  };
  // A doubled ampersand yields a literal one. In "Fish && &Chips" the text becomes "Fish & Chips"
  // and the underline is at index 7, the C, with key 'c'. Without an ampersand the underline is
  // npos and the key is 0. The last row checks that the key is a whole code point rather than a
  // byte.
  for (Row row : {Row{"&File", "File", 0, 'f'}, Row{"E&xit", "Exit", 1, 'x'}, Row{"Fish && &Chips", "Fish & Chips", 7, 'c'},
                  Row{"None", "None", std::string::npos, 0}, Row{"&\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", 0, 0xC9}}) {
    Mnemonic m = ParseMnemonic(row.caption);
    EXPECT_EQ(m.text, row.text) << row.caption;
    EXPECT_EQ(m.underline, row.underline) << row.caption;
    EXPECT_EQ(m.key, row.key) << row.caption;
  }
  EXPECT_EQ(ShortcutText(Shortcut{'S', kModCtrl}), "Ctrl+S");
  EXPECT_EQ(ShortcutText(Shortcut{VK_F1, kModShift}), "Shift+F1");
  EXPECT_EQ(ShortcutText(Shortcut{VK_DELETE, kModCtrl | kModShift}), "Ctrl+Shift+Del");
  // With no tab in the caption, DisplayCaption appends a tab and the shortcut's text. When the
  // caption already holds a tab, as on the next line, it is kept and the shortcut is not shown.
  EXPECT_EQ(MenuItem::Command(1, "&Open", Shortcut{'O', kModCtrl}).DisplayCaption(), "&Open\tCtrl+O");
  EXPECT_EQ(MenuItem::Command(1, "&Open\tF3", Shortcut{'O', kModCtrl}).DisplayCaption(), "&Open\tF3");

  auto menu = Menu::Create();
  menu->Append(MenuItem::Command(5, "Five"));
  // While the menu is alive, its handle maps back to the very same shared object.
  EXPECT_EQ(Menu::FromHandle(menu->Handle()), menu);
  // Item(1) is out of range on a one-item menu.
  EXPECT_THROW(menu->Item(1), Error);
  try {
    menu->Remove(3);
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrSubscriptOutOfRange);
  }
  intptr_t handle = menu->Handle();
  // Once the last owner lets go, the handle no longer resolves, so the handle registry does not
  // keep a menu alive.
  menu.reset();
  EXPECT_EQ(Menu::FromHandle(handle), nullptr);
}

TEST_F(MenuTest, CommandsAreFoundInSubMenusAndShortcutsSkipDisabledItems) {
  // kTwo sits two levels below the bar, so both FindCommand and CheckItem search submenus
  // recursively.
  EXPECT_EQ(bar_menu->FindCommand(kTwo)->caption, "&Two");
  EXPECT_TRUE(bar_menu->CheckItem(kTwo, true));
  EXPECT_TRUE(recent->Item(1).Checked());
  EXPECT_EQ(bar_menu->FindShortcut(Shortcut{'O', kModCtrl})->id, kOpen);
  // Once Open is disabled, FindShortcut no longer reports it, so its Ctrl+O no longer matches.
  bar_menu->EnableItem(kOpen, false);
  EXPECT_EQ(bar_menu->FindShortcut(Shortcut{'O', kModCtrl}), nullptr);
}

// --- the bar ----------------------------------------------------------------------------------

TEST_F(MenuTest, TheBarLaysOutItsEntriesAndRightJustifiesTheLast) {
  EXPECT_EQ(bar->Height(), 19);
  // "File" has 4 characters, giving 4 * 7 + 12 = 40 pixels. Edit follows at 40..80, and Help, also
  // 40 wide, is pushed to 360..400 against the 400-pixel client width.
  EXPECT_EQ(bar->ItemRect(0), (Rect{0, 0, 40, 19}));
  EXPECT_EQ(bar->ItemRect(1), (Rect{40, 0, 80, 19}));
  EXPECT_EQ(bar->ItemRect(2), (Rect{360, 0, 400, 19}));
  form->Move(100, 100, 90, 300);  // too narrow: the bar wraps and grows
  EXPECT_EQ(bar->Height(), 38);
  // At a width of 90, Help no longer fits after Edit's right edge at 80. It wraps onto a second
  // 19-pixel row and stays right-justified at 50..90.
  EXPECT_EQ(bar->ItemRect(2), (Rect{50, 19, 90, 38}));
}

TEST_F(MenuTest, KeyboardNavigationRunsTheLoopMessagesInOrder) {
  TapAlt();
  EXPECT_TRUE(MenuLoopActive());
  Press(VK_DOWN);   // opens File, highlights Open
  Press(VK_DOWN);   // Save (disabled, still highlighted)
  Press(VK_DOWN);   // the separator is skipped: Recent
  Press(VK_RIGHT);  // opens Recent, highlights One
  Press(VK_DOWN);   // Two
  Press(VK_RETURN);
  EXPECT_FALSE(MenuLoopActive());
  // Commands() is read before the log is checked because it runs the events that deliver the
  // posted COMMAND.
  EXPECT_EQ(Commands(), (std::vector<intptr_t>{MakeWParam(kTwo, 0)}));
  EXPECT_EQ(messages, (std::vector<std::string>{"ENTERMENULOOP", "INITMENU", "MENUSELECT", "INITMENUPOPUP",
                                                "MENUWINDOW", "MENUSELECT", "MENUSELECT", "MENUSELECT",
                                                "INITMENUPOPUP", "MENUWINDOW", "MENUSELECT", "MENUSELECT",
                                                "UNINITMENUPOPUP", "UNINITMENUPOPUP", "MENUSELECT", "EXITMENULOOP",
                                                "COMMAND"}));
  // The selections named the items: File (index 0, a pop-up), Open, Save (grayed), Recent (index 3).
  EXPECT_EQ(received[0].wParam, 0);  // ENTERMENULOOP from the bar
  // In the bar, pop-up entries are identified by position rather than id. Here position 0 is File,
  // and lParam is the menu that holds the entry.
  EXPECT_EQ(received[2].wParam, MakeWParam(0, MF_HILITE | MF_POPUP));
  EXPECT_EQ(received[2].lParam, bar_menu->Handle());
  // INITMENUPOPUP carries the handle of the drop-down about to open in wParam.
  EXPECT_EQ(received[3].wParam, file->Handle());
  EXPECT_EQ(received[5].wParam, MakeWParam(kOpen, MF_HILITE));
  // A grayed item is reported with both MF_GRAYED and MF_DISABLED, and still with MF_HILITE.
  EXPECT_EQ(received[6].wParam, MakeWParam(kSave, MF_HILITE | MF_GRAYED | MF_DISABLED));
  EXPECT_EQ(received[7].wParam, MakeWParam(3, MF_HILITE | MF_POPUP));
  // Recent opens from position 3 of File, because the separator counts as a position.
  EXPECT_EQ(received[8].lParam, MakeLParam(3, 0));
  EXPECT_EQ(received[12].wParam, recent->Handle());  // the deepest closes first
  // A MENUSELECT with 0xFFFF flags and a zero lParam marks the menu closing, just before
  // EXITMENULOOP.
  EXPECT_EQ(received[14].wParam, MakeWParam(0, 0xFFFF));
  EXPECT_EQ(received[14].lParam, 0);
  // The loop consumes every key, so the child never sees one.
  EXPECT_TRUE(child_input.empty());  // the keys never reached the focus
}

TEST_F(MenuTest, AltWithAnAccessKeyOpensAnEntryAndAnotherChoosesAnItem) {
  desktop->KeyDown(VK_MENU);
  // Alt with 'f' opens File through its mnemonic. Inside the loop a plain 'x' then chooses Exit by
  // its access key, with no Alt needed.
  desktop->Char('f');
  desktop->KeyUp(VK_MENU);
  ASSERT_EQ(OpenMenuWindows().size(), 1u);
  desktop->Char('x');
  EXPECT_EQ(Commands(), (std::vector<intptr_t>{MakeWParam(kExit, 0)}));
}

TEST_F(MenuTest, EscapeClosesOneLevelAtATime) {
  TapAlt();
  Press(VK_RIGHT);  // Edit, in bar mode
  Press(VK_DOWN);
  EXPECT_EQ(OpenMenuWindows().size(), 1u);
  // The first Escape closes only the drop-down and leaves the loop in bar mode. The second Escape
  // ends the loop.
  Press(VK_ESCAPE);
  EXPECT_TRUE(OpenMenuWindows().empty());
  EXPECT_TRUE(MenuLoopActive());
  Press(VK_ESCAPE);
  EXPECT_FALSE(MenuLoopActive());
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTest, ADisabledItemCannotBeChosen) {
  TapAlt();
  Press(VK_DOWN);
  Press(VK_DOWN);  // Save
  // Neither Return nor a click on the grayed Save ends the loop, so EndMenu has to close it.
  Press(VK_RETURN);
  EXPECT_TRUE(MenuLoopActive());
  desktop->Click(ItemCenter(0, 3 + 19));
  EXPECT_TRUE(MenuLoopActive());
  EndMenu();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTest, MouseClicksOpenAnEntryAndChooseAnItem) {
  // Client point (20, 9) lies within File's bar entry, which spans 0..40 across and 19 down.
  ClickScreen(Point{100 + 20, 100 + 9});  // File
  ASSERT_EQ(OpenMenuWindows().size(), 1u);
  // The drop-down opens just below the bar, at 100 + 19. Its height is 3 + 19 + 19 + 9 + 19 + 19 +
  // 3 = 91: five items, one of them a 9-pixel separator, inside the frame.
  EXPECT_EQ(OpenMenuWindows()[0]->ScreenBounds(), Rect::FromSize(100, 119, 148, 91));
  desktop->MouseMove(Point{100 + 60, 100 + 9});  // over Edit: its drop-down replaces File's
  ASSERT_EQ(OpenMenuWindows().size(), 1u);
  // Edit's drop-down is aligned with Edit's entry at 100 + 40.
  EXPECT_EQ(OpenMenuWindows()[0]->ScreenBounds().left, 140);
  desktop->Click(ItemCenter(0, 3));  // Undo
  EXPECT_EQ(Commands(), (std::vector<intptr_t>{MakeWParam(kUndo, 0)}));
}

TEST_F(MenuTest, AMouseChoiceRunsTheLoopMessagesInOrder) {
  ClickScreen(Point{100 + 20, 100 + 9});                   // File
  // Exit's top is 69: the frame, then Open, Save, the separator and Recent.
  desktop->Click(ItemCenter(0, 3 + 19 + 19 + 9 + 19));  // Exit
  EXPECT_EQ(Commands(), (std::vector<intptr_t>{MakeWParam(kExit, 0)}));
  EXPECT_EQ(messages, (std::vector<std::string>{"ENTERMENULOOP", "INITMENU", "MENUSELECT", "INITMENUPOPUP",
                                                "MENUWINDOW", "MENUSELECT", "UNINITMENUPOPUP", "MENUSELECT",
                                                "EXITMENULOOP", "COMMAND"}));
  // Selections made with the mouse carry MF_MOUSESELECT, which the keyboard path in the earlier
  // test does not.
  EXPECT_EQ(received[2].wParam, MakeWParam(0, MF_HILITE | MF_POPUP | MF_MOUSESELECT));
  EXPECT_EQ(received[5].wParam, MakeWParam(kExit, MF_HILITE | MF_MOUSESELECT));
  EXPECT_EQ(received[5].lParam, file->Handle());
}

TEST_F(MenuTest, RestingOnASubMenuOpensItAfterTheDelay) {
  ClickScreen(Point{100 + 20, 100 + 9});
  // Moving onto Recent only arms the submenu timer. The submenu opens exactly when kSubmenuDelayMs
  // has passed, not one millisecond earlier.
  desktop->MouseMove(ItemCenter(0, 3 + 19 + 19 + 9));  // Recent
  EXPECT_EQ(OpenMenuWindows().size(), 1u);
  app.AdvanceClock(kSubmenuDelayMs - 1);
  EXPECT_EQ(OpenMenuWindows().size(), 1u);
  app.AdvanceClock(1);
  ASSERT_EQ(OpenMenuWindows().size(), 2u);
  // The submenu overlaps its parent's right edge by the frame width.
  EXPECT_EQ(OpenMenuWindows()[1]->ScreenBounds().left, 100 + 148 - kMenuFrame);
  desktop->MouseMove(ItemCenter(1, 3 + 19));  // Two
  // Pressing and releasing at the current pointer position chooses Two, just as a Click does.
  desktop->MouseDown();
  desktop->MouseUp();
  EXPECT_EQ(Commands(), (std::vector<intptr_t>{MakeWParam(kTwo, 0)}));
}

TEST_F(MenuTest, APressOutsideEndsTheLoopAndIsConsumed) {
  ClickScreen(Point{100 + 20, 100 + 9});
  ASSERT_TRUE(MenuLoopActive());
  // ClickScreen advances the clock, so this press is not taken as a double click with the one that
  // opened File.
  ClickScreen(child->ClientToScreen(Point{5, 5}));
  EXPECT_FALSE(MenuLoopActive());
  EXPECT_TRUE(OpenMenuWindows().empty());
  // The press that ended the loop is consumed, and no command is sent.
  EXPECT_TRUE(child_input.empty());
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(messages.back(), "EXITMENULOOP");
  ClickScreen(child->ClientToScreen(Point{5, 5}));
  // Only that one press is swallowed: the next click on the child gets through.
  EXPECT_FALSE(child_input.empty());  // the next one gets through
}

TEST_F(MenuTest, AShortcutSendsItsCommandFromAnywhereInTheForm) {
  std::vector<int> child_keys;
  // The hook on the child logs every WM_KEYDOWN before passing it on, which shows which keys
  // reached the focus.
  MessageHook keys = child->AddHook({WM_KEYDOWN}, [&](Message& m, HookNext& next) {
    child_keys.push_back(m.VirtualKey());
    return next(m);
  });
  child->SetFocus();
  Press('O', {VK_CONTROL});
  // The list is read without Commands(), so no events are run. The command must therefore have
  // been sent during the key press itself. A high word of 1 marks a shortcut rather than a menu
  // choice.
  EXPECT_EQ(commands, (std::vector<intptr_t>{MakeWParam(kOpen, 1)}));  // sent at once, not posted
  EXPECT_EQ(child_keys, (std::vector<int>{VK_CONTROL}));                // the O was taken
  Press('P', {VK_CONTROL});  // no such shortcut: the key goes on to the focus
  EXPECT_EQ(commands.size(), 1u);
  // Ctrl reaches the child both times, but only the unmatched P follows it.
  EXPECT_EQ(child_keys, (std::vector<int>{VK_CONTROL, VK_CONTROL, 'P'}));
}

TEST_F(MenuTest, AnUnmatchedCharacterAsksTheOwner) {
  owner_handler = [](Message& m) -> intptr_t {
    // An answer of MNC_EXECUTE with position 4 runs the fifth item of File, Exit, because the
    // separator counts as a position.
    if (m.number == WM_MENUCHAR && LoWord(m.wParam) == 'z') return MakeLParam(4, MNC_EXECUTE);
    return 0;
  };
  TapAlt();
  Press(VK_DOWN);
  desktop->Char('z');
  EXPECT_EQ(Commands(), (std::vector<intptr_t>{MakeWParam(kExit, 0)}));
  auto it = std::find(messages.begin(), messages.end(), "MENUCHAR");
  ASSERT_NE(it, messages.end());
  // The two logs share their indices, so the position of the name finds the matching Message.
  const Message& m = received[static_cast<size_t>(it - messages.begin())];
  EXPECT_EQ(HiWord(m.wParam), MF_POPUP);
  EXPECT_EQ(m.lParam, file->Handle());
}

// --- owner drawing ------------------------------------------------------------------------------

TEST_F(MenuTest, AnOwnerDrawnItemIsMeasuredBeforeItIsDrawn) {
  // Open is made owner-drawn and given a std::any payload that the measure request must hand back.
  file->Item(0).type |= MFT_OWNERDRAW;
  file->Item(0).data = std::string("payload");
  std::vector<std::string> order;
  intptr_t kept_param = 0;
  owner_handler = [&](Message& m) -> intptr_t {
    if (MeasureItemStruct* mis = MeasureItemOf(m)) {
      order.push_back("measure");
      EXPECT_EQ(mis->itemID, kOpen);
      EXPECT_EQ(std::any_cast<std::string>(*mis->itemData), "payload");
      EXPECT_EQ(mis->itemHeight, 19);  // the default look's size comes filled in
      EXPECT_FALSE(mis->inMenuBar);
      // The owner's 200 x 30 size becomes rcItem {3, 3, 203, 33} inside the 3-pixel frame. The
      // window is then 3 + 200 + 3 wide.
      mis->itemWidth = 200;
      mis->itemHeight = 30;
      kept_param = m.lParam;
      return 1;
    }
    if (DrawItemStruct* dis = DrawItemOf(m)) {
      order.push_back((dis->itemState & ODS_SELECTED) ? "draw selected" : "draw");
      EXPECT_EQ(dis->rcItem, (Rect{3, 3, 203, 33}));
      EXPECT_EQ(dis->hwndItem, OpenMenuWindows().at(0));
      // The fill is 5 pixels larger than the item on every side, so the pixel checks below prove
      // that drawing is clipped to rcItem.
      FillPixels(*dis->target, dis->clip, dis->rcItem.Inflate(5, 5), 0xFFFF0000u);
      return 1;
    }
    return 0;
  };
  ClickScreen(Point{100 + 20, 100 + 9});
  // Opening the menu causes one measure followed by one draw, and no other draw.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "measure");
  EXPECT_EQ(order[1], "draw");
  // A request structure stays reachable only while its message is being handled.
  EXPECT_EQ(PayloadOf<MeasureItemStruct>(kept_param), nullptr);  // the payload lived for the message only
  Window* menu_window = OpenMenuWindows().at(0);
  EXPECT_EQ(menu_window->Width(), 3 + 200 + 3);
  const PixelBuffer& pixels = menu_window->BackingStore();
  EXPECT_EQ(pixels.At(3, 3), 0xFFFF0000u);
  EXPECT_EQ(pixels.At(202, 32), 0xFFFF0000u);
  EXPECT_EQ(pixels.At(203, 32), 0xFFFFFFFFu);  // clipped to the item
  EXPECT_EQ(pixels.At(3, 33), 0xFFFFFFFFu);
  // Point (50, 10) lies inside the owner-drawn item. Hovering it redraws the item in the selected
  // state.
  desktop->MouseMove(menu_window->ClientToScreen(Point{50, 10}));
  EXPECT_EQ(order.back(), "draw selected");
}

// The owner returns 0 for every message, so the owner-drawn Undo falls back to the default
// drawing.
TEST_F(MenuTest, AnOwnerThatDoesNotDrawLeavesTheDefaultLook) {
  edit->Item(0).type |= MFT_OWNERDRAW;
  TapAlt();
  Press(VK_RIGHT);
  Press(VK_DOWN);  // Undo highlighted
  app.DoEvents();
  Window* w = OpenMenuWindows().at(0);
  const PixelBuffer& pixels = w->BackingStore();
  EXPECT_EQ(pixels.At(0, 0), 0xFFACA899u);   // border
  EXPECT_EQ(pixels.At(3, 3), 0xFF316AC5u);   // highlighted Undo
  EXPECT_EQ(pixels.At(3, 3 + 19), 0xFFFFFFFFu);
  // The tick of the checked Copy item: 7 x 7, its rows centred on the item.
  int mark_x = 3 + (20 - 7) / 2;
  int mark_y = 3 + 19 + 9 - 3;
  // The top row is set only at its right end, while the third row is set at its left end.
  EXPECT_EQ(pixels.At(mark_x + 6, mark_y), 0xFF000000u);
  EXPECT_EQ(pixels.At(mark_x, mark_y), 0xFFFFFFFFu);
  EXPECT_EQ(pixels.At(mark_x, mark_y + 2), 0xFF000000u);
  // Text of "Undo" in the highlight text colour; its U underlined one row below the baseline.
  EXPECT_EQ(pixels.At(3 + 22 + 1, 3 + 3 + 5), 0xFFFFFFFFu);
  // The underline is one character wide at 7 pixels: it covers x 25 under the U but not x 32 under
  // the next letter.
  EXPECT_EQ(pixels.At(3 + 22, 3 + 3 + 11), 0xFFFFFFFFu);
  EXPECT_EQ(pixels.At(3 + 22 + 7, 3 + 3 + 11), 0xFF316AC5u);
}

TEST_F(MenuTest, HooksReachMenuWindowsWhenTheyAreMade) {
  std::vector<MessageHook> hooks;
  int paints = 0;
  owner_handler = [&](Message& m) -> intptr_t {
    // WM_MENUWINDOW arrives while the menu window is still hidden, so the owner can resize it and
    // hook it before the first paint.
    if (m.number == WM_MENUWINDOW) {
      Window* w = app.FromHandle(m.wParam);
      EXPECT_NE(w, nullptr);
      EXPECT_FALSE(w->Visible());
      EXPECT_EQ(Menu::FromHandle(m.lParam), file);
      w->Move(w->Bounds().left, w->Bounds().top, w->Width() + 4, w->Height() + 4);  // room for a shadow
      hooks.push_back(w->AddHook({WM_PAINT}, [&paints, w](Message& msg, HookNext& next) {
        intptr_t r = next(msg);
        ++paints;
        FillPixels(w->BackingStore(), w->ClientRect(),
                   Rect{w->Width() - 4, 4, w->Width(), w->Height()}, 0xFF808080u);
        return r;
      }));
    }
    return 0;
  };
  ClickScreen(Point{100 + 20, 100 + 9});
  // The window paints only once, after the hook is attached, and the hook's grey strip sits at the
  // right edge of the widened window.
  EXPECT_EQ(paints, 1);
  Window* w = OpenMenuWindows().at(0);
  EXPECT_EQ(w->Width(), 148 + 4);
  EXPECT_EQ(w->BackingStore().At(w->Width() - 1, 10), 0xFF808080u);
  EndMenu();
  // Destroying the menu window at EndMenu detaches the hooks that were added to it.
  EXPECT_FALSE(hooks.at(0).Attached());
}

// --- pop-up menus ----------------------------------------------------------------------------

TEST_F(MenuTest, TrackPopupMenuReturnsTheChosenCommand) {
  // TrackPopupMenu blocks until the loop ends, so its input is queued beforehand and runs inside
  // the loop. The first Down highlights Undo and the second highlights Copy.
  app.PostTask([&] {
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_RETURN);
  });
  EXPECT_EQ(TrackPopupMenu(edit, TPM_RETURNCMD, Point{300, 300}, *form), kCopy);
  // With TPM_RETURNCMD the choice is only returned, and no WM_COMMAND is sent.
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(received[0].number, WM_ENTERMENULOOP);
  // A pop-up loop reports 1 in ENTERMENULOOP where the bar reports 0, and it sends no INITMENU
  // before INITMENUPOPUP.
  EXPECT_EQ(received[0].wParam, 1);
  EXPECT_EQ(received[1].number, WM_INITMENUPOPUP);

  app.PostTask([&] { Press(VK_ESCAPE); });
  // Cancelling returns 0.
  EXPECT_EQ(TrackPopupMenu(edit, 0, Point{300, 300}, *form), 0u);
  app.PostTask([&] {
    desktop->Char('u');
  });
  // Without TPM_RETURNCMD the chosen id is still returned, and the WM_COMMAND is sent as well.
  EXPECT_EQ(TrackPopupMenu(edit, 0, Point{300, 300}, *form), kUndo);
  EXPECT_EQ(Commands(), (std::vector<intptr_t>{MakeWParam(kUndo, 0)}));
}

TEST_F(MenuTest, AColumnBreakStartsANewColumnOfItems) {
  auto menu = Menu::Create();
  for (uint32_t i = 0; i < 25; ++i) {
    MenuItem item = MenuItem::Command(500 + i, "Item");
    // Items 10 and 20 carry the break flag, so the columns hold 10, 10 and 5 items.
    if (i > 0 && i % 10 == 0) item.type |= MFT_MENUBREAK;
    menu->Append(item);
  }
  ASSERT_TRUE(OpenPopupMenu(menu, 0, Point{10, 10}, *form));
  Window* w = OpenMenuWindows().at(0);
  // Three columns of 10, 10 and 5 items, each as wide as "Item" needs: 22 + 28 + 16.
  EXPECT_EQ(w->Width(), 3 + 3 * 66 + 3);
  EXPECT_EQ(w->Height(), 3 + 10 * 19 + 3);
  Press(VK_END);  // the last item, at the bottom of the third column
  app.DoEvents();
  // Item 24 is row 4 of the third column, whose left edge is at 3 + 2 * 66. The row below it is
  // empty.
  EXPECT_EQ(w->BackingStore().At(3 + 2 * 66 + 1, 3 + 4 * 19 + 1), 0xFF316AC5u);
  EXPECT_EQ(w->BackingStore().At(3 + 2 * 66 + 1, 3 + 5 * 19 + 1), 0xFFFFFFFFu);
  EndMenu();
}

TEST_F(MenuTest, APopUpMenuIsPlacedAroundThePointAndKeptOnTheScreen) {
  struct Row {
    Point at;
    uint32_t flags;
    Rect expected;
  };
  // The Edit menu is 3 + 80 + 3 = 86 pixels... measured: see the width below.
  ASSERT_TRUE(OpenPopupMenu(edit, 0, Point{300, 300}, *form));
  Rect r = OpenMenuWindows().at(0)->ScreenBounds();
  EndMenu();
  int w = r.Width();
  int h = r.Height();
  EXPECT_EQ(h, 3 + 19 + 19 + 3);
  // With TPM_RIGHTALIGN | TPM_BOTTOMALIGN the point becomes the bottom-right corner. Flags of 0
  // place the point at the top-left unless the menu would leave the screen. The last row is
  // shifted left so its right edge rests at 800.
  for (Row row : {Row{{300, 300}, TPM_LEFTALIGN, Rect::FromSize(300, 300, w, h)},
                  Row{{300, 300}, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, Rect::FromSize(300 - w, 300 - h, w, h)},
                  Row{{300, 590}, 0, Rect::FromSize(300, 590 - h, w, h)},  // flipped above the point
                  Row{{790, 10}, 0, Rect::FromSize(800 - w, 10, w, h)}}) {
    ASSERT_TRUE(OpenPopupMenu(edit, row.flags, row.at, *form));
    EXPECT_EQ(OpenMenuWindows().at(0)->ScreenBounds(), row.expected);
    EndMenu();
  }
}

TEST_F(MenuTest, TheBarMayGoDuringItsLoopAndMayOutliveItsForm) {
  ClickScreen(Point{100 + 20, 100 + 9});
  ASSERT_TRUE(MenuLoopActive());
  // Destroying the bar in the middle of its loop ends the loop.
  bar.reset();
  EXPECT_FALSE(MenuLoopActive());
  bar = std::make_unique<MenuBar>(*form, bar_menu);
  form.reset();
  // Once the form is gone, the bar's Refresh, Open and HandleShortcut do nothing: HandleShortcut
  // reports no match and no loop starts.
  bar->Refresh();
  bar->Open(0);
  EXPECT_FALSE(bar->HandleShortcut(Shortcut{'O', kModCtrl}));
  EXPECT_FALSE(MenuLoopActive());
}

TEST_F(MenuTest, DeactivatingTheFormEndsTheLoop) {
  ClickScreen(Point{100 + 20, 100 + 9});
  ASSERT_TRUE(MenuLoopActive());
  desktop->SendNativeEvent(NativeEvent{.kind = NativeEventKind::Deactivated, .window = form->NativeId()});
  EXPECT_FALSE(MenuLoopActive());
  EXPECT_TRUE(OpenMenuWindows().empty());
}

TEST_F(MenuTest, DestroyingTheOwnerEndsTheLoop) {
  // The pop-up is owned by the child, so destroying the child ends its loop and closes its
  // windows.
  ASSERT_TRUE(OpenPopupMenu(edit, 0, Point{300, 300}, *child));
  EXPECT_TRUE(MenuLoopActive());
  child.reset();
  EXPECT_FALSE(MenuLoopActive());
  EXPECT_TRUE(OpenMenuWindows().empty());
  Press(VK_DOWN);  // keys flow normally again
}

}  // namespace
